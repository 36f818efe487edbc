// Line extraction: builds the line tables of every block from the runs of the block's own
// component. Horizontal rulings are bands of rows that carry much black; each band is cut into
// segments along its columns by the band's own column profile. Vertical rulings are found the
// same way from the columns. Only the component's runs are counted, never the image, so other ink
// inside the block's box has no effect. Each segment gets its box and its mean thickness in twips.
// Short lines of tall blocks (text strokes rather than rulings) are dropped at the end; a block
// left with no line at all goes with its component. The block's run list is left sorted by row
// and column.
#include <algorithm>

#include "context/FormAnalyzer.h"
#include "lines/BlockTableScope.h"

namespace {

// Per-block scratch, allocated once per block and shared by all its bands.
struct BlockScratch {
    int *pnRowStart;   // H + 1: the sorted runs of row r are pnRowStart[r] .. pnRowStart[r + 1] - 1
    int *pnRowProfile; // H: black pixels per row
    int *pnColProfile; // W + 1: black pixels per column (one slot of slack for the differences)
    int *pnBandProfile;   // max(W, H) + 1: the profile across one band
    int *pnRowCursor;     // H: per row, the first sorted run not left of the current band
    ProfileRange *pBands; // max(W, H)
    ProfileRange *pRuns;  // max(W, H)
};

void FreeScratch(BlockScratch &s)
{
    PlatformFree(s.pnRowStart);
    PlatformFree(s.pBands);
    s.pnRowStart = nullptr;
    s.pBands = nullptr;
}

bool AllocScratch(BlockScratch &s, int W, int H)
{
    const int nLong = W > H ? W : H;
    int *pnInts =
        static_cast<int *>(PlatformCalloc((H + 1) + H + (W + 1) + (nLong + 1) + H, sizeof(int)));
    ProfileRange *pRanges =
        static_cast<ProfileRange *>(PlatformCalloc(2 * nLong, sizeof(ProfileRange)));
    if (!pnInts || !pRanges) {
        PlatformFree(pnInts);
        PlatformFree(pRanges);
        return false;
    }
    s.pnRowStart = pnInts;
    s.pnRowProfile = s.pnRowStart + (H + 1);
    s.pnColProfile = s.pnRowProfile + H;
    s.pnBandProfile = s.pnColProfile + (W + 1);
    s.pnRowCursor = s.pnBandProfile + (nLong + 1);
    s.pBands = pRanges;
    s.pRuns = pRanges + nLong;
    return true;
}

bool RunBefore(const CompRun &a, const CompRun &b)
{
    return a.nY < b.nY || (a.nY == b.nY && a.nX1 < b.nX1);
}

// Rows of the first dealing of SortRuns: 128 rows a part, so that each dealing writes to at most
// MAX_PAGE_SIDE / 128 + 1 places at a time.
constexpr int DEAL_SHIFT = 7;
constexpr int DEAL_PARTS = 1 << DEAL_SHIFT;
constexpr int MAX_ROW_PARTS = MAX_PAGE_SIDE / DEAL_PARTS + 1;

// Deals runs p[0..n) in place into nParts parts by part(run) (0..nParts-1): a count, then every
// run swapped straight into its part. pnStart (nParts + 1 entries) receives the parts' starts;
// pnNext (nParts entries) is scratch.
template <typename Part>
void DealRuns(CompRun *p, int n, int nParts, Part part, int *pnStart, int *pnNext)
{
    for (int g = 0; g <= nParts; ++g)
        pnStart[g] = 0;
    for (int k = 0; k < n; ++k)
        ++pnStart[part(p[k]) + 1];
    for (int g = 0; g < nParts; ++g) {
        pnStart[g + 1] += pnStart[g];
        pnNext[g] = pnStart[g];
    }
    for (int g = 0; g < nParts; ++g)
        while (pnNext[g] < pnStart[g + 1]) {
            CompRun &run = p[pnNext[g]];
            const int nPart = part(run);
            if (nPart == g)
                ++pnNext[g];
            else
                std::swap(run, p[pnNext[nPart]++]);
        }
}

// Sorts the run list by row and column. Runs of one row never overlap, so the order is unique,
// and it is reached without comparing runs of different rows: the runs are dealt in place into
// parts of 128 rows, each part into its rows, and each row is sorted by column. Dealing in two
// steps keeps the places written to at a time few, which a long list needs to be quick.
// pnRowStart (H + 1 entries) ends with the rows' first runs. A run outside the block's rows,
// which block selection never leaves, makes it sort the whole list by comparison, to the same
// order.
void SortRuns(CompRun *pRuns, int nRuns, int top, int H, int *pnRowStart)
{
    for (int k = 0; k < nRuns; ++k)
        if (pRuns[k].nY < top || pRuns[k].nY >= top + H) {
            std::sort(pRuns, pRuns + nRuns, RunBefore);
            return;
        }
    int anParts[MAX_ROW_PARTS + 1], anRows[DEAL_PARTS + 1], anNext[DEAL_PARTS];
    const int nParts = (H - 1) / DEAL_PARTS + 1;
    DealRuns(
        pRuns, nRuns, nParts, [top](const CompRun &r) { return (r.nY - top) >> DEAL_SHIFT; },
        anParts, anNext);
    for (int g = 0; g < nParts; ++g) {
        CompRun *pPart = pRuns + anParts[g];
        DealRuns(
            pPart, anParts[g + 1] - anParts[g], DEAL_PARTS,
            [top](const CompRun &r) { return (r.nY - top) & (DEAL_PARTS - 1); }, anRows, anNext);
        for (int i = 0; i < DEAL_PARTS && g * DEAL_PARTS + i < H; ++i)
            pnRowStart[g * DEAL_PARTS + i] = anParts[g] + anRows[i];
    }
    pnRowStart[H] = nRuns;
    for (int r = 0; r < H; ++r)
        std::sort(pRuns + pnRowStart[r], pRuns + pnRowStart[r + 1],
                  [](const CompRun &a, const CompRun &b) { return a.nX1 < b.nX1; });
}

// Sorts the run list by row and column and builds the row index and both profiles from it.
// Column counts go through differences, so the work is per run, not per pixel.
void IndexRuns(CompRun *pRuns, int nRuns, int left, int top, int W, int H, BlockScratch &s)
{
    SortRuns(pRuns, nRuns, top, H, s.pnRowStart);
    for (int x = 0; x <= W; ++x)
        s.pnColProfile[x] = 0;
    int k = 0;
    for (int r = 0; r < H; ++r) {
        s.pnRowStart[r] = k;
        int nBlack = 0;
        for (; k < nRuns && pRuns[k].nY == top + r; ++k) {
            nBlack += pRuns[k].nX2 - pRuns[k].nX1 + 1;
            ++s.pnColProfile[pRuns[k].nX1 - left];
            --s.pnColProfile[pRuns[k].nX2 - left + 1];
        }
        s.pnRowProfile[r] = nBlack;
    }
    s.pnRowStart[H] = k;
    for (int x = 1; x < W; ++x)
        s.pnColProfile[x] += s.pnColProfile[x - 1];
}

// Gives the block nLines empty lines on one side.
bool AllocLines(int nLines, LineSegment **&ppLines, int *&pnSegNum, int &nLineNum)
{
    LineSegment **pp = static_cast<LineSegment **>(PlatformCalloc(nLines, sizeof(LineSegment *)));
    int *pn = static_cast<int *>(PlatformCalloc(nLines, sizeof(int)));
    if (!pp || !pn) {
        PlatformFree(pp);
        PlatformFree(pn);
        PlatformReport("Not enough memory!");
        return false;
    }
    ppLines = pp;
    pnSegNum = pn;
    nLineNum = nLines;
    return true;
}

// Appends one segment to a line, enlarging its array by one record.
bool AppendSegment(LineSegment *&pLine, int &nSegNum, const LineSegment &seg)
{
    void *pGrown = PlatformRealloc(pLine, (nSegNum + 1) * sizeof(LineSegment));
    if (!pGrown) {
        // The first array of a line has no report of its own; the growth of one does.
        PlatformReport(nSegNum == 0 ? "Not enough memory!" : " Not enough memory ---vek!");
        return false;
    }
    pLine = static_cast<LineSegment *>(pGrown);
    pLine[nSegNum++] = seg;
    return true;
}

// A segment as extraction makes it: its box, a single rule, the mean thickness of its profile
// entries (whole pixels) in twips, every junction field 0.
LineSegment MakeSegment(int x1, int y1, int x2, int y2, const int *pnProfile, int nFirst, int nLast,
                        float fTwipsPerPixel)
{
    int nBlack = 0;
    for (int i = nFirst; i <= nLast; ++i)
        nBlack += pnProfile[i];
    const int nMean = nBlack / (nLast - nFirst + 1);
    LineSegment seg = {};
    seg.nX1 = x1;
    seg.nY1 = y1;
    seg.nX2 = x2;
    seg.nY2 = y2;
    seg.nRuleKind = LINE_SINGLE;
    seg.nLineWidth =
        static_cast<int>(static_cast<double>(nMean) * static_cast<double>(fTwipsPerPixel));
    return seg;
}

// Horizontal lines: one per band of the row profile, cut along the band's column profile.
bool ExtractHorLines(CFormAnalyzer &ctx, int b, const CompRun *pRuns, int left, int top, int W,
                     int H, BlockScratch &s)
{
    int nBands = 0;
    ctx.FindLineBands(s.pnRowProfile, H, s.pBands, &nBands);
    if (!AllocLines(nBands, ctx.n_pppHorLines[b], ctx.n_ppnHorSegNum[b], ctx.n_pnHorLineNum[b]))
        return false;
    int *pnProfile = s.pnBandProfile;
    for (int j = 0; j < nBands; ++j) {
        const int rs = s.pBands[j].nFirst;
        const int re = s.pBands[j].nLast;
        for (int x = 0; x <= W; ++x)
            pnProfile[x] = 0;
        for (int k = s.pnRowStart[rs]; k < s.pnRowStart[re + 1]; ++k) {
            ++pnProfile[pRuns[k].nX1 - left];
            --pnProfile[pRuns[k].nX2 - left + 1];
        }
        for (int x = 1; x < W; ++x)
            pnProfile[x] += pnProfile[x - 1];

        int nRuns = 0;
        FindProfileRuns(pnProfile, W, s.pRuns, &nRuns);
        for (int i = 0; i < nRuns; ++i) {
            const int cs = s.pRuns[i].nFirst;
            const int ce = s.pRuns[i].nLast;
            const LineSegment seg = MakeSegment(left + cs, top + rs, left + ce, top + re, pnProfile,
                                                cs, ce, ctx.n_fTwipsPerPixel);
            if (!AppendSegment(ctx.n_pppHorLines[b][j], ctx.n_ppnHorSegNum[b][j], seg))
                return false;
        }
    }
    return true;
}

// Vertical lines: one per band of the column profile, cut along the band's row profile. The
// bands go left to right and the runs of a row are sorted and apart, so a run that ends left of
// one band ends left of every later one too: each row keeps a cursor past such runs, and every
// run is passed over once in all instead of once per band.
bool ExtractVerLines(CFormAnalyzer &ctx, int b, const CompRun *pRuns, int left, int top, int W,
                     int H, BlockScratch &s)
{
    int nBands = 0;
    ctx.FindLineBands(s.pnColProfile, W, s.pBands, &nBands);
    if (!AllocLines(nBands, ctx.n_pppVerLines[b], ctx.n_ppnVerSegNum[b], ctx.n_pnVerLineNum[b]))
        return false;
    int *pnProfile = s.pnBandProfile;
    for (int r = 0; r < H; ++r)
        s.pnRowCursor[r] = s.pnRowStart[r];
    for (int j = 0; j < nBands; ++j) {
        const int cs = s.pBands[j].nFirst;
        const int ce = s.pBands[j].nLast;
        const int x1 = left + cs;
        const int x2 = left + ce;
        for (int r = 0; r < H; ++r) {
            int nBlack = 0;
            int &k0 = s.pnRowCursor[r];
            while (k0 < s.pnRowStart[r + 1] && pRuns[k0].nX2 < x1)
                ++k0;
            for (int k = k0; k < s.pnRowStart[r + 1] && pRuns[k].nX1 <= x2; ++k) {
                const int a = pRuns[k].nX1 > x1 ? pRuns[k].nX1 : x1;
                const int e = pRuns[k].nX2 < x2 ? pRuns[k].nX2 : x2;
                if (e >= a)
                    nBlack += e - a + 1;
            }
            pnProfile[r] = nBlack;
        }

        int nRuns = 0;
        FindProfileRuns(pnProfile, H, s.pRuns, &nRuns);
        for (int i = 0; i < nRuns; ++i) {
            const int rs = s.pRuns[i].nFirst;
            const int re = s.pRuns[i].nLast;
            const LineSegment seg = MakeSegment(left + cs, top + rs, left + ce, top + re, pnProfile,
                                                rs, re, ctx.n_fTwipsPerPixel);
            if (!AppendSegment(ctx.n_pppVerLines[b][j], ctx.n_ppnVerSegNum[b][j], seg))
                return false;
        }
    }
    return true;
}

// Closes the gaps of lines that received no segment. The block stays even when nothing is left.
void DropEmptyLines(LineSegment **ppLines, int *pnSegNum, int &nLineNum)
{
    int nKept = 0;
    for (int j = 0; j < nLineNum; ++j) {
        if (pnSegNum[j] == 0) {
            PlatformFree(ppLines[j]);
            continue;
        }
        ppLines[nKept] = ppLines[j];
        pnSegNum[nKept] = pnSegNum[j];
        ++nKept;
    }
    nLineNum = nKept;
}

// Steps that need the run index: sort, profiles, both sides' lines, empty lines dropped.
int ExtractBlockLines(CFormAnalyzer &ctx, int b)
{
    const ComponentRecord &comp = ctx.n_pComps[b];
    const int left = comp.nLeft;
    const int top = comp.nTop;
    const int W = comp.nRight - comp.nLeft + 1;
    const int H = comp.nBottom - comp.nTop + 1;
    CompRun *pRuns = ctx.n_ppCompRuns[b];

    BlockScratch s = {};
    if (!AllocScratch(s, W, H)) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    IndexRuns(pRuns, comp.nRunNum, left, top, W, H, s);
    const bool bDone = ExtractHorLines(ctx, b, pRuns, left, top, W, H, s) &&
                       ExtractVerLines(ctx, b, pRuns, left, top, W, H, s);
    FreeScratch(s);
    if (!bDone)
        return 0;
    DropEmptyLines(ctx.n_pppHorLines[b], ctx.n_ppnHorSegNum[b], ctx.n_pnHorLineNum[b]);
    DropEmptyLines(ctx.n_pppVerLines[b], ctx.n_ppnVerSegNum[b], ctx.n_pnVerLineNum[b]);
    return 1;
}

// A line is dropped when its longest segment is short and the block is much taller than the
// line is long in total: a stroke of writing rather than a ruling. Both sides compare with the
// block's height. Says whether block b still exists.
bool FilterHorLines(CFormAnalyzer &ctx, int b)
{
    const double fHeight = ctx.n_pComps[b].nBottom - ctx.n_pComps[b].nTop;
    const int nMinLen = (3 * ctx.n_nFourMM) / 2; // 6 mm
    for (int j = 0; j < ctx.n_pnHorLineNum[b];) {
        const LineSegment *pLine = ctx.n_pppHorLines[b][j];
        int nMax = 0;
        int nTotal = 0;
        for (int k = 0; k < ctx.n_ppnHorSegNum[b][j]; ++k) {
            const int nLen = pLine[k].nX2 - pLine[k].nX1 + 1;
            nMax = nLen > nMax ? nLen : nMax;
            nTotal += nLen;
        }
        if (nMax < nMinLen && fHeight / nTotal > 2.5) {
            const int nBlocks = ctx.n_nBlockNum;
            ctx.DeleteHorLine(b, j); // the next line moves into place j
            if (ctx.n_nBlockNum < nBlocks)
                return false;
        } else {
            ++j;
        }
    }
    return true;
}

bool FilterVerLines(CFormAnalyzer &ctx, int b)
{
    const double fHeight = ctx.n_pComps[b].nBottom - ctx.n_pComps[b].nTop;
    const int nMinLen = ctx.n_nFourMM; // 4 mm
    for (int j = 0; j < ctx.n_pnVerLineNum[b];) {
        const LineSegment *pLine = ctx.n_pppVerLines[b][j];
        int nMax = 0;
        int nTotal = 0;
        for (int k = 0; k < ctx.n_ppnVerSegNum[b][j]; ++k) {
            const int nLen = pLine[k].nY2 - pLine[k].nY1 + 1;
            nMax = nLen > nMax ? nLen : nMax;
            nTotal += nLen;
        }
        if (nMax < nMinLen && fHeight / nTotal > 2.5) {
            const int nBlocks = ctx.n_nBlockNum;
            ctx.DeleteVerLine(b, j);
            if (ctx.n_nBlockNum < nBlocks)
                return false;
        } else {
            ++j;
        }
    }
    return true;
}

// The six per-block tables, zero-filled.
int AllocLineTables(CFormAnalyzer &ctx)
{
    const int n = ctx.n_nBlockNum > 0 ? ctx.n_nBlockNum : 0;
    ctx.n_pppHorLines = static_cast<LineSegment ***>(PlatformCalloc(n, sizeof(LineSegment **)));
    if (!ctx.n_pppHorLines) {
        PlatformReport("Not enough memory!--n_pppHorLines");
        return 0;
    }
    ctx.n_pnHorLineNum = static_cast<int *>(PlatformCalloc(n, sizeof(int)));
    ctx.n_ppnHorSegNum = static_cast<int **>(PlatformCalloc(n, sizeof(int *)));
    if (!ctx.n_pnHorLineNum || !ctx.n_ppnHorSegNum) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    ctx.n_pppVerLines = static_cast<LineSegment ***>(PlatformCalloc(n, sizeof(LineSegment **)));
    if (!ctx.n_pppVerLines) {
        PlatformReport("Not enough memory!--n_pppVerLines");
        return 0;
    }
    ctx.n_pnVerLineNum = static_cast<int *>(PlatformCalloc(n, sizeof(int)));
    ctx.n_ppnVerSegNum = static_cast<int **>(PlatformCalloc(n, sizeof(int *)));
    if (!ctx.n_pnVerLineNum || !ctx.n_ppnVerSegNum) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    return 1;
}

} // namespace

int CFormAnalyzer::ExtractLines()
{
    // Blocks whose lines the filters remove go one by one.
    BlockTableScope blocksOnly(*this);
    if (!AllocLineTables(*this))
        return 0;
    if (n_nBlockNum < 1)
        return 0;

    for (int b = 0; b < n_nBlockNum;) {
        if (!ExtractBlockLines(*this, b))
            return 0;
        // A block whose last line a filter removed is gone with its component; the next block
        // now has index b and is extracted in its turn.
        if (FilterHorLines(*this, b) && FilterVerLines(*this, b))
            ++b;
    }

    if (n_nBlockNum < 1)
        return 0;
    return n_pnHorLineNum[0] > 0 || n_pnVerLineNum[0] > 0 ? 1 : 0;
}
