// libjpeg reports errors by a long jump back into the decoding function, so that function holds
// no object with a destructor: its row buffers are plain malloc blocks released on both ways out.
#include "read/JpegReader.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "read/GreyPixels.h"

namespace {
// Progressive and multi-scan images are decoded whole before their first row comes out; beyond
// this many bytes of coefficients the decoder refuses them rather than filling the memory that
// a small file's header claims.
constexpr long MAX_DECODER_MEMORY = 1L << 30;
// Each scan of a progressive image passes over the whole image, and the decoder goes on over scans
// that repeat earlier ones: a small file of thousands of scans takes minutes. Images have a dozen
// or so.
constexpr int MAX_SCANS = 500;

struct JpegFailure {
    jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
    jmp_buf jump;
    char reason[JMSG_LENGTH_MAX + 64];
    bool warned;
};

void OnError(j_common_ptr cinfo)
{
    auto *failure = reinterpret_cast<JpegFailure *>(cinfo->err);
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) { // beyond MAX_DECODER_MEMORY
        std::snprintf(failure->reason, sizeof failure->reason,
                      "image too large to decode (it needs more than %ld MB)",
                      MAX_DECODER_MEMORY >> 20);
    } else {
        char message[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, message);
        std::snprintf(failure->reason, sizeof failure->reason, "corrupt JPEG data: %s", message);
    }
    std::longjmp(failure->jump, 1);
}

// Warnings (level -1) mean the decoder patched over damaged data; the first one is kept.
void OnMessage(j_common_ptr cinfo, int level)
{
    auto *failure = reinterpret_cast<JpegFailure *>(cinfo->err);
    if (level >= 0 || failure->warned)
        return;
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::snprintf(failure->reason, sizeof failure->reason, "corrupt JPEG data: %s", message);
    failure->warned = true;
}

// Called by the decoder as it goes; ends decoding once the image has had more scans than any image
// needs.
void OnProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor ||
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= MAX_SCANS)
        return;
    auto *failure = reinterpret_cast<JpegFailure *>(cinfo->err);
    std::snprintf(failure->reason, sizeof failure->reason,
                  "too many scans to decode (more than %d)", MAX_SCANS);
    std::longjmp(failure->jump, 1);
}

// Notes the reason when the header's size is refused. Kept out of Decode, which may hold no
// object with a destructor. An accepted size leaves the reason alone: a warning about damaged
// data in the header may already be noted there, and the page must still fail by it.
bool SizeRefused(JDIMENSION width, JDIMENSION height, JpegFailure *failure)
{
    const std::string refusal = CheckImageSize(width, height);
    if (refusal.empty())
        return false;
    std::snprintf(failure->reason, sizeof failure->reason, "%s", refusal.c_str());
    return true;
}

// Adobe's CMYK JPEGs store the inks inverted: 255 is no ink.
void GreyRowOfCmyk(const unsigned char *cmyk, int n, unsigned char *grey)
{
    for (int i = 0; i < n; ++i, cmyk += 4) {
        const unsigned k = cmyk[3];
        grey[i] = GreyOfRgb(cmyk[0] * k / 255, cmyk[1] * k / 255, cmyk[2] * k / 255);
    }
}

// Decodes the stream into the sink. Returns 1, or 0 with the reason in `failure`.
int Decode(FILE *f, RowSink *sink, JpegFailure *failure)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo); // so a failure inside jpeg_create_decompress is safe
    cinfo.err = jpeg_std_error(&failure->manager);
    failure->manager.error_exit = OnError;
    failure->manager.emit_message = OnMessage;
    unsigned char *volatile samples = nullptr;
    unsigned char *volatile grey = nullptr;
    if (setjmp(failure->jump)) {
        std::free(samples);
        std::free(grey);
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MAX_DECODER_MEMORY;
    jpeg_progress_mgr progress = {};
    progress.progress_monitor = OnProgress;
    cinfo.progress = &progress;
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    if (SizeRefused(cinfo.image_width, cinfo.image_height, failure))
        std::longjmp(failure->jump, 1);
    ImageHeader header;
    header.width = static_cast<int>(cinfo.image_width);
    header.height = static_cast<int>(cinfo.image_height);
    if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2)) {
        const double perMetre = cinfo.density_unit == 1 ? 1 / 0.0254 : 100.0;
        header.ppmX = cinfo.X_density * perMetre;
        header.ppmY = cinfo.Y_density * perMetre;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);
    samples = static_cast<unsigned char *>(
        std::malloc(static_cast<size_t>(cinfo.output_width) * cinfo.output_components));
    grey = static_cast<unsigned char *>(std::malloc(cinfo.output_width));
    if (!samples || !grey) {
        std::snprintf(failure->reason, sizeof failure->reason, "out of memory");
        std::longjmp(failure->jump, 1);
    }
    sink->Begin(header);
    while (cinfo.output_scanline < cinfo.output_height && !failure->warned) {
        JSAMPROW row = samples;
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (failure->warned)
            break;
        if (cmyk) {
            GreyRowOfCmyk(samples, header.width, grey);
            sink->Row(y, grey);
        } else {
            sink->Row(y, samples);
        }
    }
    if (failure->warned) {
        jpeg_abort_decompress(&cinfo);
        std::longjmp(failure->jump, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const bool warned = failure->warned;
    std::free(samples);
    std::free(grey);
    jpeg_destroy_decompress(&cinfo);
    return warned ? 0 : 1;
}
} // namespace

std::string ReadJpeg(const ImageSource &source, RowSink &sink)
{
    FILE *f = OpenSourceStream(source);
    if (!f)
        return std::string("cannot open: ") + std::strerror(errno);
    JpegFailure failure{};
    const int ok = Decode(f, &sink, &failure);
    std::fclose(f);
    return ok ? std::string() : std::string(failure.reason);
}
