// Line tables of ruled grids for the grid and cell tests, set up directly in a context.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "support/LineTables.h"
#include "support/TestPage.h"

// A horizontal segment from column x1 to x2 occupying rows y .. y + t - 1, and the vertical twin.
inline LineSegment HSeg(int x1, int x2, int y, int t = 2)
{
    return Seg(x1, y, x2, y + t - 1);
}

inline LineSegment VSeg(int x, int y1, int y2, int t = 2)
{
    return Seg(x, y1, x + t - 1, y2);
}

// Every field of a segment's rectangle, for comparisons that print well.
inline std::array<int, 4> RectOf(const LineSegment &s)
{
    return {s.nX1, s.nY1, s.nX2, s.nY2};
}

// The lines of a complete grid: a horizontal line at each row of ys spanning the vertical lines,
// a vertical line at each column of xs spanning the horizontal ones, all t pixels thick. Line i
// of each kind gets the width 10 + i (horizontal) or 20 + i (vertical) so that cells show which
// line each of their borders came from.
inline void AddGrid(CFormAnalyzer &ctx, int b, const std::vector<int> &xs,
                    const std::vector<int> &ys, int t = 2)
{
    const int right = xs.back() + t - 1, bottom = ys.back() + t - 1;
    for (size_t i = 0; i < ys.size(); ++i) {
        LineSegment s = HSeg(xs.front(), right, ys[i], t);
        s.nLineWidth = 10 + static_cast<int>(i);
        AddHorLine(ctx, b, {s});
    }
    for (size_t j = 0; j < xs.size(); ++j) {
        LineSegment s = VSeg(xs[j], ys.front(), bottom, t);
        s.nLineWidth = 20 + static_cast<int>(j);
        AddVerLine(ctx, b, {s});
    }
}

// The 18 fields of a cell as one array, so that a mismatch shows every field.
inline std::array<int, 18> FieldsOf(const CellRecord &c)
{
    std::array<int, 18> a;
    static_assert(sizeof(CellRecord) == sizeof(a), "CellRecord is 18 ints");
    std::memcpy(a.data(), &c, sizeof c);
    return a;
}

// The real cells (or RTF cells) of one row as (left line, top line, right line, bottom line).
inline std::vector<std::array<int, 4>> CellLines(CellRecord *const *ppRows, const int *pnCounts,
                                                 int r)
{
    std::vector<std::array<int, 4>> v;
    for (int q = 0; q < pnCounts[r]; ++q) {
        const CellRecord &c = ppRows[r][q];
        v.push_back({c.nLeftLine, c.nTopLine, c.nRightLine, c.nBottomLine});
    }
    return v;
}

// The working image of a context as a page, for pixel checks.
inline TestPage WorkingImage(const CFormAnalyzer &ctx)
{
    TestPage page(ctx.n_nWidth, ctx.n_nHeight);
    std::memcpy(page.data(), ctx.n_pImage, page.bits.size());
    return page;
}
