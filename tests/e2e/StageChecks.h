// Checks shared by the stage-by-stage end-to-end tests: the whole line tables of a block compared
// with the lines a test expects, segment by segment (rectangle, rule kind and width).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "context/FormAnalyzer.h"

struct SegWant {
    int x1, y1, x2, y2;
    int kind;
    int width;
};
using LineWant = std::vector<SegWant>;

inline void ExpectLines(const CFormAnalyzer &ctx, int b, bool bHor,
                        const std::vector<LineWant> &want)
{
    const char *side = bHor ? "horizontal" : "vertical";
    const int nLines = bHor ? ctx.n_pnHorLineNum[b] : ctx.n_pnVerLineNum[b];
    ASSERT_EQ(nLines, static_cast<int>(want.size())) << side << " lines";
    for (int j = 0; j < nLines; ++j) {
        const int nSegs = bHor ? ctx.n_ppnHorSegNum[b][j] : ctx.n_ppnVerSegNum[b][j];
        const LineSegment *pSegs = bHor ? ctx.n_pppHorLines[b][j] : ctx.n_pppVerLines[b][j];
        ASSERT_EQ(nSegs, static_cast<int>(want[j].size())) << side << " line " << j << " segments";
        for (int k = 0; k < nSegs; ++k) {
            const LineSegment &s = pSegs[k];
            const SegWant &w = want[j][k];
            SCOPED_TRACE(testing::Message() << side << " line " << j << " segment " << k);
            EXPECT_EQ(s.nX1, w.x1);
            EXPECT_EQ(s.nY1, w.y1);
            EXPECT_EQ(s.nX2, w.x2);
            EXPECT_EQ(s.nY2, w.y2);
            EXPECT_EQ(s.nRuleKind, w.kind);
            EXPECT_EQ(s.nLineWidth, w.width);
        }
    }
}
