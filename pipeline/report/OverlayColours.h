// The overlay's colours, shared by the picture of the page and its legend.
#pragma once

#include "ostrane.h"

struct Colour {
    unsigned char r, g, b;
};

const Colour WHITE = {255, 255, 255};
const Colour INK = {190, 190, 190};
const Colour RULING = {60, 120, 230};
const Colour DIAGONAL_TINT = {255, 236, 170};
const Colour DIAGONAL_STROKE = {0, 0, 0};

// A cell side's colour by its kind of ruling; LINE_NONE is a border the analysis added.
inline Colour BorderColour(int rule)
{
    switch (rule) {
    case LINE_NONE:
        return {230, 0, 0};
    case LINE_SINGLE:
        return {0, 160, 0};
    case LINE_DOUBLE:
        return {240, 130, 0};
    case LINE_THICKTHIN:
        return {210, 0, 210};
    case LINE_THINTHICK:
        return {120, 0, 200};
    case LINE_TRIPLE:
        return {150, 80, 20};
    case LINE_DOTTED:
        return {0, 170, 200};
    default:
        return {0, 0, 0};
    }
}
