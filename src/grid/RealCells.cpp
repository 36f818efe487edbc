// The cell stage and the real cells. A real cell is a rectangle of the grid bounded by a top and
// a bottom horizontal line and a left and a right vertical line whose four corners are closing
// junctions; it may span several rows and columns. The stage rebuilds the cross points from the
// final lines, finds the real cells of every block (row array i holds those whose top line is
// horizontal line i, left to right), tests each table's top-left cell for a diagonal stroke
// (erasing it from the working image when found), and splits the real cells into RTF cells.
#include <algorithm>
#include <cstdint>

#include "context/FormAnalyzer.h"
#include "grid/CellTable.h"

// Stops with 0 at the first table that can't be obtained; the partly built tables stay valid for
// the context's release.
int CFormAnalyzer::BuildCells()
{
    if (!AllocCrossPoints() || !FillCrossPoints())
        return 0;
    if (!AllocRealCells())
        return 0;
    FindRealCells();
    MarkDiagonalCells();
    if (!AllocRTFCells())
        return 0;
    return BuildRTFCells();
}

int CFormAnalyzer::AllocRealCells()
{
    static const CellTableTexts texts = {
        "Not enough memory!--n_pppRealCells", "Not enough memory!--n_ppnRealCellNum",
        "Not enough memory!--n_pppRealCells[i]", "Not enough memory!--n_pppRealCell[i][j]",
        "Not enough memory!--n_pppRealCellNum[i]"};
    return AllocCellTable(*this, n_pppRealCells, n_ppnRealCellNum, texts);
}

// A corner closes a cell on a side when both of the cell's borders leave the junction towards
// the cell.
int CFormAnalyzer::IsTopLeftCorner(int nCode)
{
    return HasRightArm(nCode) && HasDownArm(nCode);
}

int CFormAnalyzer::IsTopRightCorner(int nCode)
{
    return HasLeftArm(nCode) && HasDownArm(nCode);
}

int CFormAnalyzer::IsBottomLeftCorner(int nCode)
{
    return HasRightArm(nCode) && HasUpArm(nCode);
}

int CFormAnalyzer::IsBottomRightCorner(int nCode)
{
    return HasLeftArm(nCode) && HasUpArm(nCode);
}

namespace {
// From a top-left corner at (i, j), the nearest bottom line k that closes the left side and, for
// it, the nearest right line m that closes both right corners. Returns 0 when no k gives a cell.
int FindCellCorners(CFormAnalyzer &ctx, int b, int i, int j, int *pnBottom, int *pnRight)
{
    CrossPoint **cp = ctx.n_pppCrossPoints[b];
    const int nHor = ctx.n_pnHorLineNum[b], nVer = ctx.n_pnVerLineNum[b];
    for (int k = i + 1; k < nHor; ++k) {
        if (!ctx.IsBottomLeftCorner(cp[k][j].nCode))
            continue;
        for (int m = j + 1; m < nVer; ++m) {
            if (ctx.IsTopRightCorner(cp[i][m].nCode) && ctx.IsBottomRightCorner(cp[k][m].nCode)) {
                *pnBottom = k;
                *pnRight = m;
                return 1;
            }
        }
    }
    return 0;
}

// The cell (i, j, k, m): its left and top borders are the segments named by the cross point of
// its top-left corner, its right and bottom borders those of its bottom-right corner.
CellRecord MakeRealCell(CFormAnalyzer &ctx, int b, int i, int j, int k, int m)
{
    const CrossPoint &tl = ctx.n_pppCrossPoints[b][i][j];
    const CrossPoint &br = ctx.n_pppCrossPoints[b][k][m];
    const LineSegment &l = ctx.n_pppVerLines[b][j][tl.nVerSeg];
    const LineSegment &t = ctx.n_pppHorLines[b][i][tl.nHorSeg];
    const LineSegment &r = ctx.n_pppVerLines[b][m][br.nVerSeg];
    const LineSegment &u = ctx.n_pppHorLines[b][k][br.nHorSeg];
    CellRecord c;
    c.nLeftLine = j;
    c.nTopLine = i;
    c.nRightLine = m;
    c.nBottomLine = k;
    c.nLeft = l.nX2 + 1;
    c.nTop = t.nY2 + 1;
    c.nRight = r.nX1 - 1;
    c.nBottom = u.nY1 - 1;
    c.nLeftRule = l.nRuleKind;
    c.nTopRule = t.nRuleKind;
    c.nRightRule = r.nRuleKind;
    c.nBottomRule = u.nRuleKind;
    c.nLeftWidth = l.nLineWidth;
    c.nTopWidth = t.nLineWidth;
    c.nRightWidth = r.nLineWidth;
    c.nBottomWidth = u.nLineWidth;
    c.nDiagonal = 0;
    c.nFirstPiece = 1;
    return c;
}

// The window of row r of a diagonal search: about 4 mm of the row, starting half a window before
// the point of the corner-to-corner diagonal in that row, clipped to the rectangle.
void DiagonalWindow(int nLeft, int nRight, int w, int h, int half, int r, int *pnX1, int *pnX2)
{
    const int c = static_cast<int>(static_cast<int64_t>(r) * w / h);
    *pnX1 = std::min(nLeft + std::max(c - half, 0), nRight);
    *pnX2 = std::min(*pnX1 + 2 * half, nRight);
}
} // namespace

// The cursor moves to a found cell's right line, so the next cell of the row begins there; the
// cells of one row never overlap and never outnumber the row's room.
int CFormAnalyzer::FindRealCells()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        const int nHor = n_pnHorLineNum[b], nVer = n_pnVerLineNum[b];
        for (int i = 0; i + 1 < nHor; ++i) {
            int j = 0;
            while (j < nVer - 1) {
                int k = 0, m = 0;
                if (!IsTopLeftCorner(n_pppCrossPoints[b][i][j].nCode) ||
                    !FindCellCorners(*this, b, i, j, &k, &m)) {
                    ++j;
                    continue;
                }
                int &nCount = n_ppnRealCellNum[b][i];
                n_pppRealCells[b][i][nCount] = MakeRealCell(*this, b, i, j, k, m);
                ++nCount;
                j = m;
            }
        }
    }
    return 1;
}

// Only the first cell of row 0 is tested, and only when it is the grid's top-left cell. An empty
// row 0 leaves its zero-filled first slot, whose one-pixel rectangle fails the size test.
int CFormAnalyzer::MarkDiagonalCells()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        if (n_pnHorLineNum[b] < 2 || n_pnVerLineNum[b] < 2)
            continue;
        CellRecord &c = n_pppRealCells[b][0][0];
        if (c.nLeftLine == 0 && c.nTopLine == 0)
            c.nDiagonal = FindDiagonalStroke(c.nLeft, c.nTop, c.nRight, c.nBottom) ? 1 : 0;
    }
    return 1;
}

// A stroke from the top-left to the bottom-right corner of the rectangle shows as ink near the
// diagonal in more than two thirds of its rows. Cells smaller than 4 mm (and never smaller than 8
// pixels) are not tested. A stroke found is erased from the working copy of the page only.
int CFormAnalyzer::FindDiagonalStroke(int nLeft, int nTop, int nRight, int nBottom)
{
    const int w = nRight - nLeft + 1;
    const int h = nBottom - nTop + 1;
    const int nMinimum = std::max(n_nFourMM, 8);
    if (w < nMinimum || h < nMinimum || !n_pImage)
        return 0;
    const int half = n_nFourMM / 2;
    int hits = 0;
    for (int r = 0; r < h; ++r) {
        int x1 = 0, x2 = 0;
        DiagonalWindow(nLeft, nRight, w, h, half, r, &x1, &x2);
        if (CountBlackPixels(x1, nTop + r, x2, nTop + r) > 0)
            ++hits;
    }
    if (hits <= (2 * h) / 3)
        return 0;
    // The stroke is erased from a working copy, never from the caller's page; without one (its
    // block could not be obtained, which has been reported) the stroke stays.
    unsigned char *pImage = WritableImage();
    if (!pImage)
        return 1;
    for (int r = 0; r < h; ++r) {
        int x1 = 0, x2 = 0;
        DiagonalWindow(nLeft, nRight, w, h, half, r, &x1, &x2);
        // A clearing that can't get its scratch row has reported it; the rest still go.
        EraseRect(pImage, n_nImgWidth, n_nImgHeight, x1, nTop + r, x2, nTop + r);
    }
    return 1;
}
