#include <gtest/gtest.h>

#include <climits>

#include "context/FormAnalyzer.h"

namespace {

FormRect R(int l, int t, int r, int b)
{
    return FormRect{l, t, r, b};
}

struct JunctionCase {
    const char *what;
    FormRect hor;
    FormRect ver;
    int nCode;
};

// The horizontal segment of most cases: columns 100..200, rows 100..102.
const FormRect H = {100, 100, 200, 102};

const JunctionCase kCases[] = {
    // Meeting tolerance: a gap of exactly 5 still meets, 6 does not, on each of the four sides.
    {"vertical starts 5 below", H, R(150, 107, 152, 200), JUNCTION_TOPTEE},
    {"vertical starts 6 below", H, R(150, 108, 152, 200), JUNCTION_NONE},
    {"vertical ends 5 above", H, R(150, 0, 152, 95), JUNCTION_BOTTOMTEE},
    {"vertical ends 6 above", H, R(150, 0, 152, 94), JUNCTION_NONE},
    {"vertical 5 right of the end", H, R(205, 50, 207, 150), JUNCTION_RIGHTTEE},
    {"vertical 6 right of the end", H, R(206, 50, 207, 150), JUNCTION_NONE},
    {"vertical 5 left of the start", H, R(93, 50, 95, 150), JUNCTION_LEFTTEE},
    {"vertical 6 left of the start", H, R(93, 50, 94, 150), JUNCTION_NONE},

    // Up arm: the vertical's top must be 5 or more above the horizontal's top.
    {"top 4 above: no up arm", H, R(150, 96, 152, 200), JUNCTION_TOPTEE},
    {"top 5 above: up arm", H, R(150, 95, 152, 200), JUNCTION_CROSS},
    // Without an up arm the down arm is not looked at: a short stub is still a top T.
    {"no up arm, no down arm", H, R(150, 96, 152, 104), JUNCTION_TOPTEE},

    // Down arm: the bottom must be 6 or more below the horizontal's bottom.
    {"bottom 5 below: no down arm", H, R(150, 50, 152, 107), JUNCTION_BOTTOMTEE},
    {"bottom 6 below: down arm", H, R(150, 50, 152, 108), JUNCTION_CROSS},

    // Left arm: the horizontal must start 5 or more left of the vertical's left edge.
    {"start 4 left: no left arm", H, R(104, 50, 106, 150), JUNCTION_LEFTTEE},
    {"start 5 left: left arm", H, R(105, 50, 107, 150), JUNCTION_CROSS},

    // Right arm: the horizontal must end 6 or more right of the vertical's right edge.
    {"end 5 right: no right arm", H, R(193, 50, 195, 150), JUNCTION_RIGHTTEE},
    {"end 6 right: right arm", H, R(192, 50, 194, 150), JUNCTION_CROSS},
    // Without a left arm the right arm is not looked at: a horizontal stub reads as leaving right.
    {"stub through a vertical", R(100, 100, 103, 102), R(100, 50, 102, 150), JUNCTION_LEFTTEE},

    // The remaining shapes.
    {"top-right corner", H, R(198, 100, 200, 200), JUNCTION_TOPRIGHT},
    {"bottom-left corner", H, R(100, 0, 102, 102), JUNCTION_BOTTOMLEFT},
    {"bottom-right corner", H, R(198, 0, 200, 102), JUNCTION_BOTTOMRIGHT},

    // A vertical that starts on the horizontal 20 pixels from its left end and runs down, the
    // horizontal going on 100 pixels to the right: a top T; at the very left end: a corner.
    {"20 pixels in", R(100, 100, 222, 102), R(120, 100, 122, 300), JUNCTION_TOPTEE},
    {"at the left end", R(100, 100, 222, 102), R(100, 100, 102, 300), JUNCTION_TOPLEFT},

    {"equal rectangles", H, H, JUNCTION_TOPLEFT},
    // Signed comparisons: negative coordinates behave like any others.
    {"negative coordinates", R(-200, -102, -100, -100), R(-150, -300, -148, -95),
     JUNCTION_BOTTOMTEE},
};

TEST(JunctionCode, ClassifiesEveryCase)
{
    CFormAnalyzer ctx;
    for (const JunctionCase &c : kCases)
        EXPECT_EQ(c.nCode, ctx.GetJunctionCode(c.hor, c.ver)) << c.what;
}

TEST(JunctionCode, ArmPredicatesFollowTheShapes)
{
    CFormAnalyzer ctx;
    //                           code: 0  1  2  3  4  5  6  7  8  9
    const int kLeft[10] = {0, 0, 1, 0, 1, 0, 1, 1, 1, 1};
    const int kRight[10] = {0, 1, 0, 1, 0, 1, 0, 1, 1, 1};
    const int kUp[10] = {0, 0, 0, 1, 1, 1, 1, 0, 1, 1};
    const int kDown[10] = {0, 1, 1, 0, 0, 1, 1, 1, 0, 1};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(kLeft[c], ctx.HasLeftArm(c)) << c;
        EXPECT_EQ(kRight[c], ctx.HasRightArm(c)) << c;
        EXPECT_EQ(kUp[c], ctx.HasUpArm(c)) << c;
        EXPECT_EQ(kDown[c], ctx.HasDownArm(c)) << c;
    }
}

TEST(JunctionCode, OutOfRangeCodesHaveNoArms)
{
    CFormAnalyzer ctx;
    for (int c : {-1, 10, 11, 255, 256, 265, INT_MIN, INT_MAX}) {
        EXPECT_EQ(0, ctx.HasLeftArm(c)) << c;
        EXPECT_EQ(0, ctx.HasRightArm(c)) << c;
        EXPECT_EQ(0, ctx.HasUpArm(c)) << c;
        EXPECT_EQ(0, ctx.HasDownArm(c)) << c;
    }
}

} // namespace
