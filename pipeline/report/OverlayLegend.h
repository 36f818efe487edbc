// The overlay's legend: a strip below the picture of the page that names the colour of each kind
// of ruling (single, double, thick-thin, thin-thick, triple, dotted, and a border the analysis
// added), each name beside a square of its colour, on as many lines as the width needs. The
// letters grow with the picture so that they stay legible at the page's scale; a picture too
// narrow for the longest name gets no legend.
#pragma once

#include <cstddef>
#include <vector>

class OverlayLegend {
  public:
    explicit OverlayLegend(int width);

    int Height() const { return height_; } // 0: no legend
    const unsigned char *Row(int y) const { return &rgb_[std::size_t(y) * width_ * 3]; }

  private:
    int width_, height_ = 0;
    std::vector<unsigned char> rgb_;
};
