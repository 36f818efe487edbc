// Junction classification: whether a horizontal and a vertical segment meet, and in which shape
// (corner, T or cross). The answer is a JunctionCode; the four arm predicates read back from a
// code on which sides each line goes on past the other. Everything here is a pure function of its
// arguments and touches no field of the context.

#include "context/FormAnalyzer.h"

// hor is the horizontal segment's rectangle, ver the vertical one's, both inclusive. Two segments
// meet when they come within JUNCTION_TOLERANCE pixels of each other on every side (a gap of
// exactly the tolerance still meets). The arm tests are deliberately not symmetric: up and left
// arms count from the tolerance itself, down and right arms only from one pixel beyond it. On
// each line the first side decides, so a stub that only touches the other line reads as a corner.
JunctionCode CFormAnalyzer::GetJunctionCode(FormRect hor, FormRect ver)
{
    const int hl = hor.nLeft, ht = hor.nTop, hr = hor.nRight, hb = hor.nBottom;
    const int vl = ver.nLeft, vt = ver.nTop, vr = ver.nRight, vb = ver.nBottom;

    if (vt > hb + JUNCTION_TOLERANCE || ht > vb + JUNCTION_TOLERANCE ||
        vl > hr + JUNCTION_TOLERANCE || hl > vr + JUNCTION_TOLERANCE)
        return JUNCTION_NONE;

    const bool bUp = vt <= ht - JUNCTION_TOLERANCE;
    const bool bDown = vb > hb + JUNCTION_TOLERANCE;
    const bool bLeft = vl >= hl + JUNCTION_TOLERANCE;
    const bool bRight = vr < hr - JUNCTION_TOLERANCE;

    if (!bUp) // the vertical begins at the horizontal line; its lower side is not looked at
        return !bLeft ? JUNCTION_TOPLEFT : bRight ? JUNCTION_TOPTEE : JUNCTION_TOPRIGHT;
    if (bDown) // the vertical passes through
        return !bLeft ? JUNCTION_LEFTTEE : bRight ? JUNCTION_CROSS : JUNCTION_RIGHTTEE;
    // the vertical ends at the horizontal line
    return !bLeft ? JUNCTION_BOTTOMLEFT : bRight ? JUNCTION_BOTTOMTEE : JUNCTION_BOTTOMRIGHT;
}

// Each predicate is one column of the arm table; 0 and every value outside 1..9 have no arm.

int CFormAnalyzer::HasLeftArm(int nCode)
{
    switch (nCode) {
    case JUNCTION_TOPRIGHT:
    case JUNCTION_BOTTOMRIGHT:
    case JUNCTION_RIGHTTEE:
    case JUNCTION_TOPTEE:
    case JUNCTION_BOTTOMTEE:
    case JUNCTION_CROSS:
        return 1;
    default:
        return 0;
    }
}

int CFormAnalyzer::HasRightArm(int nCode)
{
    switch (nCode) {
    case JUNCTION_TOPLEFT:
    case JUNCTION_BOTTOMLEFT:
    case JUNCTION_LEFTTEE:
    case JUNCTION_TOPTEE:
    case JUNCTION_BOTTOMTEE:
    case JUNCTION_CROSS:
        return 1;
    default:
        return 0;
    }
}

int CFormAnalyzer::HasUpArm(int nCode)
{
    switch (nCode) {
    case JUNCTION_BOTTOMLEFT:
    case JUNCTION_BOTTOMRIGHT:
    case JUNCTION_LEFTTEE:
    case JUNCTION_RIGHTTEE:
    case JUNCTION_BOTTOMTEE:
    case JUNCTION_CROSS:
        return 1;
    default:
        return 0;
    }
}

int CFormAnalyzer::HasDownArm(int nCode)
{
    switch (nCode) {
    case JUNCTION_TOPLEFT:
    case JUNCTION_TOPRIGHT:
    case JUNCTION_LEFTTEE:
    case JUNCTION_RIGHTTEE:
    case JUNCTION_TOPTEE:
    case JUNCTION_CROSS:
        return 1;
    default:
        return 0;
    }
}
