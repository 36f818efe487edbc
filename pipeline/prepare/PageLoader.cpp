// A grey page is held whole while its histogram is counted when it is small enough; a larger
// one is decoded twice, once for the histogram and once for the bits, so that memory stays at
// about one bit per pixel.
#include "prepare/PageLoader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "prepare/Binarise.h"
#include "read/GreyPixels.h"

namespace {
// Grey pages up to this many pixels are held in memory between histogram and threshold.

// Builds the page from the rows, which arrive in order, each once: bilevel rows as they come, grey rows at a fixed threshold, or
// (threshold 0) grey rows held with their histogram until Finish. A large grey page without a
// threshold only has its histogram counted, for a second decoding.
class PageSink : public RowSink {
  public:
    PageSink(LoadedPage &loaded, int threshold,
             const std::function<void(const ImageHeader &)> *pOnHeader = nullptr)
        : loaded_(loaded), threshold_(threshold), pOnHeader_(pOnHeader)
    {
    }

    void Begin(const ImageHeader &header) override
    {
        if (pOnHeader_ && *pOnHeader_)
            (*pOnHeader_)(header);
        header_ = header;
        loaded_.ppmX = header.ppmX;
        loaded_.ppmY = header.ppmY;
        loaded_.bilevel = header.bilevel;
        const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
        countOnly_ = !header.bilevel && threshold_ == 0 && pixels > MAX_HELD_GREY_PIXELS;
        if (countOnly_)
            return;
        // The page grows as its rows arrive: the room is only reserved here, so a small file
        // whose header claims a huge page takes no memory for the rows it never delivers.
        Bitmap &page = loaded_.page;
        page.width = header.width;
        page.height = header.height;
        page.bytesPerRow = (header.width + 7) / 8;
        page.bits.clear();
        page.bits.reserve(static_cast<size_t>(page.bytesPerRow) * header.height);
        if (!header.bilevel && threshold_ == 0)
            grey_.reserve(pixels);
    }

    unsigned char *RowRoom(int y, int count) override
    {
        Bitmap &page = loaded_.page;
        if (!header_.bilevel || page.bits.size() != static_cast<size_t>(y) * page.bytesPerRow)
            return nullptr;
        page.bits.resize(static_cast<size_t>(y + count) * page.bytesPerRow);
        return page.Row(y);
    }

    void Row(int y, const unsigned char *data) override
    {
        Bitmap &page = loaded_.page;
        if (header_.bilevel) {
            const size_t at = static_cast<size_t>(y) * page.bytesPerRow;
            if (page.bits.size() < at + page.bytesPerRow)
                page.bits.insert(page.bits.end(), data, data + page.bytesPerRow);
            else if (data != page.bits.data() + at) // not read in place
                std::memcpy(page.bits.data() + at, data, page.bytesPerRow);
        } else if (threshold_ > 0) {
            page.bits.resize(page.bits.size() + page.bytesPerRow);
            PackGreyRow(data, header_.width, threshold_,
                        page.bits.data() + page.bits.size() - page.bytesPerRow);
        } else {
            for (int x = 0; x < header_.width; ++x)
                ++histogram_[data[x]];
            if (!countOnly_)
                grey_.insert(grey_.end(), data, data + header_.width);
        }
    }

    // True when the page still needs a second decoding at Threshold().
    bool NeedsSecondPass() const { return countOnly_; }

    // Settles the threshold of a grey page and binarises the rows held.
    void Finish()
    {
        if (header_.bilevel || threshold_ > 0)
            return;
        threshold_ = OtsuThreshold(histogram_);
        if (!countOnly_)
            loaded_.page.bits.resize(static_cast<size_t>(loaded_.page.bytesPerRow) * header_.height);
        for (int y = 0; y < header_.height && !countOnly_; ++y)
            PackGreyRow(grey_.data() + static_cast<size_t>(y) * header_.width, header_.width,
                        threshold_, loaded_.page.Row(y));
        std::vector<unsigned char>().swap(grey_);
    }

    int Threshold() const { return threshold_; }

  private:
    LoadedPage &loaded_;
    int threshold_;
    ImageHeader header_;
    bool countOnly_ = false;
    uint64_t histogram_[256] = {};
    std::vector<unsigned char> grey_;
    const std::function<void(const ImageHeader &)> *pOnHeader_;
};
} // namespace

std::string LoadPage(const ImageSource &source, ImageFormat format, int page, int threshold,
                     LoadedPage &loaded, int pdfDpi,
                     const std::function<void(const ImageHeader &)> &onHeader)
{
    PageSink sink(loaded, threshold, &onHeader);
    std::string error = ReadImagePage(source, format, page, sink, pdfDpi);
    if (!error.empty())
        return error;
    sink.Finish();
    loaded.threshold = loaded.bilevel ? 0 : sink.Threshold();
    if (sink.NeedsSecondPass()) {
        PageSink bits(loaded, loaded.threshold);
        error = ReadImagePage(source, format, page, bits, pdfDpi);
    }
    return error;
}

namespace {
// Hands the caller's pixels to a sink as a reader hands a grey file's rows.
void DeliverPixels(const unsigned char *samples, const ImageHeader &header, int channels,
                   long rowStride, RowSink &sink)
{
    std::vector<unsigned char> grey(static_cast<size_t>(header.width));
    sink.Begin(header);
    for (int y = 0; y < header.height; ++y) {
        GreyRowOf8BitSamples(samples + static_cast<ptrdiff_t>(y) * rowStride, channels,
                             header.width, grey.data());
        sink.Row(y, grey.data());
    }
}
} // namespace

std::string LoadPixels(const unsigned char *samples, int width, int height, int channels,
                       long rowStride, int threshold, LoadedPage &loaded)
{
    if (channels < 1 || channels > 4)
        return "pixels must have 1 to 4 samples (grey, grey and alpha, RGB, RGB and alpha)";
    std::string error = CheckImageSize(width, height);
    if (!error.empty())
        return error;
    ImageHeader header;
    header.width = width;
    header.height = height;
    header.bilevel = false;
    PageSink sink(loaded, threshold);
    DeliverPixels(samples, header, channels, rowStride, sink);
    sink.Finish();
    loaded.threshold = sink.Threshold();
    if (sink.NeedsSecondPass()) {
        PageSink bits(loaded, loaded.threshold);
        DeliverPixels(samples, header, channels, rowStride, bits);
    }
    return "";
}
