// What the image readers deliver: a header, then the rows of one page from top to bottom, to a
// sink that builds whatever it needs from them (the page's bits, a grey histogram, ...).
#pragma once

#include <string>

// Pages claiming more pixels than this on a side are refused from their header, before anything
// is decoded: it keeps the memory of one page bounded (a 1-bit page of 40000 x 40000 is 200 MB).
constexpr int MAX_IMAGE_SIDE = 40000;

struct ImageHeader {
    int width = 0;
    int height = 0;
    // Bilevel images deliver packed rows in the page layout (1 = black); all others one grey
    // byte per pixel, 0 = black ... 255 = white, colour and transparency already folded in.
    bool bilevel = false;
    // Pixels per metre as the file states them; 0 when it states none.
    double ppmX = 0;
    double ppmY = 0;
};

class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void Begin(const ImageHeader &header) = 0;
    // Row y of the page; rows arrive in order, each exactly once.
    virtual void Row(int y, const unsigned char *data) = 0;
    // Room for the packed rows y ... y + count - 1 of a bilevel page in the sink's own storage,
    // or nullptr. A reader of raw packed rows may read them straight into it, then hands each
    // to Row with its place in the room, which spares the sink a copy.
    virtual unsigned char *RowRoom(int /*y*/, int /*count*/) { return nullptr; }
};

// The reason a header's size is refused, or an empty string when it is acceptable.
std::string CheckImageSize(long width, long height);
