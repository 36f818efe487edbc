/*
 * Builds component tables by hand from shapes given as filled rectangles. SetComponents paints
 * each shape into a scratch row, one row at a time, and reads the runs back, so overlapping
 * rectangles merge and no pixel is counted twice. Frame returns such an overlapping shape, and
 * ComponentPixels adds up the resulting runs.
 */
#include "ComponentTables.h"

#include <algorithm>
#include <cstdlib>

void SetComponents(CFormAnalyzer &ctx, const std::vector<Shape> &shapes)
{
    ctx.FreeComponents();
    const int n = static_cast<int>(shapes.size());
    ctx.n_nCompNum = n;
    // The spare entry keeps the request above zero bytes when there are no shapes.
    ctx.n_pComps = static_cast<ComponentRecord *>(std::calloc(n + 1, sizeof(ComponentRecord)));
    ctx.n_ppCompRuns = static_cast<CompRun **>(std::calloc(n + 1, sizeof(CompRun *)));
    for (int i = 0; i < n; ++i) {
        const Shape &shape = shapes[i];
        // A shape needs at least one rectangle, as front() on an empty vector is undefined.
        FormRect box = shape.front();
        for (const FormRect &r : shape) {
            box.nLeft = std::min(box.nLeft, r.nLeft);
            box.nTop = std::min(box.nTop, r.nTop);
            box.nRight = std::max(box.nRight, r.nRight);
            box.nBottom = std::max(box.nBottom, r.nBottom);
        }
        std::vector<CompRun> runs;
        std::vector<char> row(box.nRight - box.nLeft + 1);
        for (int y = box.nTop; y <= box.nBottom; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (const FormRect &r : shape)
                if (y >= r.nTop && y <= r.nBottom)
                    for (int x = r.nLeft; x <= r.nRight; ++x)
                        row[x - box.nLeft] = 1;
            for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                // A run starts only at a set pixel whose left neighbour is clear. With the box
                // starting at 10, the row 1 1 0 1 gives the runs 10..11 and 13..13.
                if (!row[x] || (x > 0 && row[x - 1]))
                    continue;
                int e = x;
                while (e + 1 < static_cast<int>(row.size()) && row[e + 1])
                    ++e;
                runs.push_back({box.nLeft + x, box.nLeft + e, y});
            }
        }
        ComponentRecord &c = ctx.n_pComps[i];
        c.nLeft = box.nLeft;
        c.nTop = box.nTop;
        c.nRight = box.nRight;
        c.nBottom = box.nBottom;
        c.nRunNum = static_cast<int>(runs.size());
        ctx.n_ppCompRuns[i] = static_cast<CompRun *>(std::calloc(runs.size() + 1, sizeof(CompRun)));
        std::copy(runs.begin(), runs.end(), ctx.n_ppCompRuns[i]);
    }
}

Shape Frame(int left, int top, int right, int bottom, int thickness)
{
    return {{left, top, right, top + thickness - 1},
            {left, bottom - thickness + 1, right, bottom},
            {left, top, left + thickness - 1, bottom},
            {right - thickness + 1, top, right, bottom}};
}

int ComponentPixels(const CFormAnalyzer &ctx, int i)
{
    int n = 0;
    // Run ends are inclusive, hence the + 1.
    for (int k = 0; k < ctx.n_pComps[i].nRunNum; ++k)
        n += ctx.n_ppCompRuns[i][k].nX2 - ctx.n_ppCompRuns[i][k].nX1 + 1;
    return n;
}
