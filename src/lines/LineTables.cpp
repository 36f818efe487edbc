// The editing operations of the line tables. Every later stage changes lines only through these
// (or by updating fields of existing records), so they keep the tables' invariants:
//   - a line that exists has at least one segment: removing a line's last segment removes it;
//   - a block that exists has at least one line: removing its last line removes the block, and
//     with it the block's component, so that block i stays component i.
// Inserts grow an array by exactly one entry; deletions only lower the counts. An insert that
// can't get its memory reports, returns 0 and leaves the tables as they were, valid for release:
// the failed reallocation keeps the old array, and nothing is moved before every allocation of
// the insert has succeeded.
#include <cstring>

#include "context/FormAnalyzer.h"

namespace {

// One side (horizontal or vertical) of the line tables, seen as references into the context so
// that the twin operations share one body.
struct LineSide {
    LineSegment ***&pppLines;
    int *&pnLineNum;
    int **&ppnSegNum;
};

// Texts reported by the inserts of one side.
struct InsertMessages {
    const char *pszLineArray;    // growing the block's array of lines
    const char *pszCountArray;   // growing the block's array of segment counts
    const char *pszSegments;     // the new line's segment array
    const char *pszGrowSegments; // growing an existing line's segment array
};

const InsertMessages kHorMessages = {
    "Not enough memory!--n_pppHorLines[nCurBlock]",
    "Not enough memory!",
    "Not enough memory!--n_pppHorLines[nCurBlock][nCurHor]",
    "Not enough memory!--n_pppHorLines[i][j]",
};

const InsertMessages kVerMessages = {
    "Not enough memory!--n_pppVerLines[nCurBlock]",
    "Not enough memory!",
    "Not enough memory!--n_pppVerLines[nCurBlock][nCurVer]",
    "Not enough memory!--n_pppVerLines[i][j]",
};

int InsertLine(LineSide side, const InsertMessages &msg, int b, int p, int n,
               const LineSegment *pSegs)
{
    const int c = side.pnLineNum[b];

    void *pGrown = PlatformRealloc(side.pppLines[b], (c + 1) * sizeof(LineSegment *));
    if (!pGrown) {
        PlatformReport(msg.pszLineArray);
        return 0;
    }
    side.pppLines[b] = static_cast<LineSegment **>(pGrown);

    pGrown = PlatformRealloc(side.ppnSegNum[b], (c + 1) * sizeof(int));
    if (!pGrown) {
        PlatformReport(msg.pszCountArray);
        return 0;
    }
    side.ppnSegNum[b] = static_cast<int *>(pGrown);

    // The segment array comes before the shift: a failure here must leave every line where it
    // was, or the release would free one line twice and lose another.
    LineSegment *pLine = static_cast<LineSegment *>(PlatformCalloc(n, sizeof(LineSegment)));
    if (!pLine) {
        PlatformReport(msg.pszSegments);
        return 0;
    }
    if (n > 0)
        std::memcpy(pLine, pSegs, n * sizeof(LineSegment));

    std::memmove(side.pppLines[b] + p + 1, side.pppLines[b] + p, (c - p) * sizeof(LineSegment *));
    std::memmove(side.ppnSegNum[b] + p + 1, side.ppnSegNum[b] + p, (c - p) * sizeof(int));
    side.pppLines[b][p] = pLine;
    side.ppnSegNum[b][p] = n;
    side.pnLineNum[b] = c + 1;
    return 1;
}

int InsertSegment(LineSide side, const InsertMessages &msg, int b, int j, int p,
                  const LineSegment &seg)
{
    const int m = side.ppnSegNum[b][j];
    void *pGrown = PlatformRealloc(side.pppLines[b][j], (m + 1) * sizeof(LineSegment));
    if (!pGrown) {
        PlatformReport(msg.pszGrowSegments);
        return 0;
    }
    LineSegment *pLine = static_cast<LineSegment *>(pGrown);
    side.pppLines[b][j] = pLine;
    std::memmove(pLine + p + 1, pLine + p, (m - p) * sizeof(LineSegment));
    pLine[p] = seg;
    side.ppnSegNum[b][j] = m + 1;
    return 1;
}

// Removes segment k of line j; says whether the line is left empty.
bool DeleteSegment(LineSide side, int b, int j, int k)
{
    LineSegment *pLine = side.pppLines[b][j];
    const int m = side.ppnSegNum[b][j];
    std::memmove(pLine + k, pLine + k + 1, (m - 1 - k) * sizeof(LineSegment));
    return --side.ppnSegNum[b][j] == 0;
}

void DeleteLine(LineSide side, int b, int j)
{
    const int c = side.pnLineNum[b];
    PlatformFree(side.pppLines[b][j]);
    std::memmove(side.pppLines[b] + j, side.pppLines[b] + j + 1,
                 (c - 1 - j) * sizeof(LineSegment *));
    std::memmove(side.ppnSegNum[b] + j, side.ppnSegNum[b] + j + 1, (c - 1 - j) * sizeof(int));
    side.pnLineNum[b] = c - 1;
}

// Closes the gap of entry b in one per-block array of nBlockNum entries.
template <typename T> void RemoveBlockEntry(T *pTable, int nBlockNum, int b)
{
    if (pTable)
        std::memmove(pTable + b, pTable + b + 1, (nBlockNum - 1 - b) * sizeof(T));
}

} // namespace

int CFormAnalyzer::InsertHorLine(int b, int p, int n, const LineSegment *pSegs)
{
    return InsertLine({n_pppHorLines, n_pnHorLineNum, n_ppnHorSegNum}, kHorMessages, b, p, n,
                      pSegs);
}

int CFormAnalyzer::InsertVerLine(int b, int p, int n, const LineSegment *pSegs)
{
    return InsertLine({n_pppVerLines, n_pnVerLineNum, n_ppnVerSegNum}, kVerMessages, b, p, n,
                      pSegs);
}

int CFormAnalyzer::InsertHorSegment(int b, int j, int p, LineSegment seg)
{
    return InsertSegment({n_pppHorLines, n_pnHorLineNum, n_ppnHorSegNum}, kHorMessages, b, j, p,
                         seg);
}

int CFormAnalyzer::InsertVerSegment(int b, int j, int p, LineSegment seg)
{
    return InsertSegment({n_pppVerLines, n_pnVerLineNum, n_ppnVerSegNum}, kVerMessages, b, j, p,
                         seg);
}

int CFormAnalyzer::DeleteHorSegment(int b, int j, int k)
{
    if (DeleteSegment({n_pppHorLines, n_pnHorLineNum, n_ppnHorSegNum}, b, j, k))
        DeleteHorLine(b, j);
    return 1;
}

int CFormAnalyzer::DeleteVerSegment(int b, int j, int k)
{
    if (DeleteSegment({n_pppVerLines, n_pnVerLineNum, n_ppnVerSegNum}, b, j, k))
        DeleteVerLine(b, j);
    return 1;
}

int CFormAnalyzer::DeleteHorLine(int b, int j)
{
    DeleteLine({n_pppHorLines, n_pnHorLineNum, n_ppnHorSegNum}, b, j);
    if (n_pnHorLineNum[b] == 0 && n_pnVerLineNum[b] == 0)
        DeleteBlock(b);
    return 1;
}

int CFormAnalyzer::DeleteVerLine(int b, int j)
{
    DeleteLine({n_pppVerLines, n_pnVerLineNum, n_ppnVerSegNum}, b, j);
    if (n_pnHorLineNum[b] == 0 && n_pnVerLineNum[b] == 0)
        DeleteBlock(b);
    return 1;
}

// The block's lines are gone already; what is left are its two per-line arrays. The six
// per-block arrays close the gap together, and the block's component follows, so every later
// block keeps its component.
int CFormAnalyzer::DeleteBlock(int b)
{
    if (n_pppHorLines)
        PlatformFree(n_pppHorLines[b]);
    if (n_pppVerLines)
        PlatformFree(n_pppVerLines[b]);
    if (n_ppnHorSegNum)
        PlatformFree(n_ppnHorSegNum[b]);
    if (n_ppnVerSegNum)
        PlatformFree(n_ppnVerSegNum[b]);

    RemoveBlockEntry(n_pppHorLines, n_nBlockNum, b);
    RemoveBlockEntry(n_pnHorLineNum, n_nBlockNum, b);
    RemoveBlockEntry(n_ppnHorSegNum, n_nBlockNum, b);
    RemoveBlockEntry(n_pppVerLines, n_nBlockNum, b);
    RemoveBlockEntry(n_pnVerLineNum, n_nBlockNum, b);
    RemoveBlockEntry(n_ppnVerSegNum, n_nBlockNum, b);
    --n_nBlockNum;

    DeleteComponent(b);
    return 1;
}
