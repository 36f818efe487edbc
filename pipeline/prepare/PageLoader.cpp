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
constexpr uint64_t MAX_HELD_GREY_PIXELS = uint64_t(100) << 20;

// Builds the page from the rows: bilevel rows as they come, grey rows at a fixed threshold, or
// (threshold 0) grey rows held with their histogram until Finish. A large grey page without a
// threshold only has its histogram counted, for a second decoding.
class PageSink : public RowSink {
  public:
    PageSink(LoadedPage &loaded, int threshold) : loaded_(loaded), threshold_(threshold) {}

    void Begin(const ImageHeader &header) override
    {
        header_ = header;
        loaded_.ppmX = header.ppmX;
        loaded_.ppmY = header.ppmY;
        loaded_.bilevel = header.bilevel;
        const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
        countOnly_ = !header.bilevel && threshold_ == 0 && pixels > MAX_HELD_GREY_PIXELS;
        if (countOnly_)
            return;
        loaded_.page.Allocate(header.width, header.height);
        if (!header.bilevel && threshold_ == 0)
            grey_.resize(pixels);
    }

    void Row(int y, const unsigned char *data) override
    {
        if (header_.bilevel) {
            std::memcpy(loaded_.page.Row(y), data, loaded_.page.bytesPerRow);
        } else if (threshold_ > 0) {
            PackGreyRow(data, header_.width, threshold_, loaded_.page.Row(y));
        } else {
            for (int x = 0; x < header_.width; ++x)
                ++histogram_[data[x]];
            if (!countOnly_)
                std::memcpy(grey_.data() + static_cast<size_t>(y) * header_.width, data,
                            header_.width);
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
};
} // namespace

std::string LoadPage(const std::string &path, ImageFormat format, int page, int threshold,
                     LoadedPage &loaded, int pdfDpi)
{
    PageSink sink(loaded, threshold);
    std::string error = ReadImagePage(path, format, page, sink, pdfDpi);
    if (!error.empty())
        return error;
    sink.Finish();
    loaded.threshold = loaded.bilevel ? 0 : sink.Threshold();
    if (sink.NeedsSecondPass()) {
        PageSink bits(loaded, loaded.threshold);
        error = ReadImagePage(path, format, page, bits, pdfDpi);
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
