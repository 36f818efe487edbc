// The plain records that the analysis tables hold. Field order and widths are fixed: records are
// copied whole, and CellRecord crosses the library boundary unchanged.
#pragma once

#include <cstdint>

#include "ostrane.h"

// A black run of the row pass of component extraction.
struct RowRun {
    int nX1;    // first column
    int nX2;    // last column, inclusive
    int nY;     // row
    int nLabel; // index of its component
};

// An entry of a component's run list.
struct CompRun {
    int nX1;
    int nX2;
    int nY;
};

// An entry of the component table: the bounding box (inclusive) and the run count.
struct ComponentRecord {
    int nLeft;
    int nRight;
    int nTop;
    int nBottom;
    int nRunNum;
    int nWidth; // nRight - nLeft, set only by the main-component choice of the skew path
};

// One segment of a ruling line. For a horizontal line nX1..nX2 runs along the line and nY1..nY2
// is its band; for a vertical line the reverse.
struct LineSegment {
    int nX1;
    int nY1;
    int nX2;
    int nY2;
    int nRuleKind;       // LINE_...
    int nLineWidth;      // twips as measured, or a pixel thickness where a stage sets it
    int nStartJunction;  // JunctionCode at the first crossing line met
    int nEndJunction;    // JunctionCode at the last crossing line met
    int nStartCrossSeg;  // segment index, within its line, of that first crossing
    int nEndCrossSeg;    // segment index of the last crossing
    int nStartCrossLine; // index of the first crossing line; -1 when none
    int nEndCrossLine;   // index of the last crossing line; -1 when none
    int nStartFree;      // 1 when the start runs past its first crossing or meets none
    int nEndFree;        // the same for the end
    int nSpare;
};

// How one horizontal and one vertical line of a block meet.
struct CrossPoint {
    uint8_t nCode; // JunctionCode; 0 when they do not meet
    int nHorSeg;   // segment of the horizontal line that meets the vertical one
    int nVerSeg;   // segment of the vertical line that meets the horizontal one
};

// An inclusive index range of a profile: a band of rows or columns, or a run of non-empty entries.
struct ProfileRange {
    int nFirst;
    int nLast;
};

// How a horizontal and a vertical segment meet: which arms each line has past the other.
typedef uint8_t JunctionCode;
enum {
    JUNCTION_NONE = 0,
    JUNCTION_TOPLEFT = 1,     // corner: right arm, down arm
    JUNCTION_TOPRIGHT = 2,    // corner: left arm, down arm
    JUNCTION_BOTTOMLEFT = 3,  // corner: right arm, up arm
    JUNCTION_BOTTOMRIGHT = 4, // corner: left arm, up arm
    JUNCTION_LEFTTEE = 5,     // vertical passes, horizontal leaves to the right
    JUNCTION_RIGHTTEE = 6,    // vertical passes, horizontal leaves to the left
    JUNCTION_TOPTEE = 7,      // horizontal passes, vertical leaves downwards
    JUNCTION_BOTTOMTEE = 8,   // horizontal passes, vertical leaves upwards
    JUNCTION_CROSS = 9
};

// Two segments meet when they come within this many pixels, whatever the resolution.
constexpr int JUNCTION_TOLERANCE = 5;

// The largest accepted page side, and so the length of every profile.
constexpr int MAX_PAGE_SIDE = 10000;
