// A small pixel font for the few words a picture needs to carry (the overlay's legend): lower
// case letters and '-', each 5 x 7 pixels on a cell 6 pixels wide, drawn at any whole scale.
#pragma once

constexpr int GLYPH_WIDTH = 5, GLYPH_HEIGHT = 7, GLYPH_ADVANCE = 6;

// Whether pixel (x, y) of the glyph of `c` is ink (0 <= x < 5, 0 <= y < 7, y down); a character
// the font lacks is blank.
bool GlyphPixel(char c, int x, int y);
