// Sets up a component table directly, the way component extraction leaves it: one entry per
// shape, its runs row by row and its bounding box. A shape is a union of filled rectangles.
#pragma once

#include <vector>

#include "context/FormAnalyzer.h"

using Shape = std::vector<FormRect>;

// Replaces the context's components by the given shapes, in order, on the C heap.
void SetComponents(CFormAnalyzer &ctx, const std::vector<Shape> &shapes);

// A frame of the given outer box drawn with lines `thickness` pixels wide.
Shape Frame(int left, int top, int right, int bottom, int thickness);

// Black pixels of component i, from its run list.
int ComponentPixels(const CFormAnalyzer &ctx, int i);
