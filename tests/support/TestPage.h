// A packed 1-bit page for tests: drawing helpers that write black pixels in the library's layout
// (1 = black, most significant bit = leftmost pixel, (width + 7) / 8 bytes per row).
#pragma once

#include <string>
#include <vector>

struct TestPage {
    int width;
    int height;
    int bytesPerRow;
    std::vector<unsigned char> bits;

    TestPage(int w, int h);

    unsigned char *data() { return bits.data(); }
    const unsigned char *data() const { return bits.data(); }

    // Pixels outside the page are ignored by the setters and read as white.
    void Set(int x, int y);
    void Clear(int x, int y);
    bool Get(int x, int y) const;

    // Inclusive rectangles.
    void FillRect(int left, int top, int right, int bottom);
    void HLine(int x1, int x2, int y, int thickness = 1); // rows y .. y + thickness - 1
    void VLine(int x, int y1, int y2, int thickness = 1); // columns x .. x + thickness - 1
    void FrameRect(int left, int top, int right, int bottom, int thickness = 1);
    // A straight stroke from (x0, y0) to (x1, y1), `thickness` rows thick below the centre line.
    void Line(int x0, int y0, int x1, int y1, int thickness = 1);

    int CountBlack(int left, int top, int right, int bottom) const;
    int CountBlack() const { return CountBlack(0, 0, width - 1, height - 1); }
};

// A ruled grid: horizontal rules at the rows ys spanning xs.front() .. xs.back(), vertical rules
// at the columns xs spanning ys.front() .. ys.back(), each `thickness` pixels thick.
void DrawGrid(TestPage &page, const std::vector<int> &xs, const std::vector<int> &ys,
              int thickness);

// The page flipped left to right.
TestPage MirroredPage(const TestPage &page);

// Pixels per metre for a resolution in dots per inch, as the program rounds it.
int PixelsPerMetre(int dpi);
