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

// The pieces of one band along its length, as FindProfileRuns cuts the band's profile: stretches
// of black come in order of their first entry (a run of the band, or a row's black across it),
// and a stretch that starts at most PROFILE_RUN_JOIN_DISTANCE entries past the piece's last
// entry joins the piece (an overlapping one always does). Each piece counts its black pixels,
// the sum of the profile over it. Taking the stretches straight from the runs spares a profile
// as long as the band and the walks over it.
struct BandPiece {
    int nFirst = 0;
    int nLast = 0;
    int nBlack = 0;
    bool bOpen = false;

    // Whether a stretch that starts at nStart joins the open piece.
    bool Joins(int nStart) const { return bOpen && nStart - nLast <= PROFILE_RUN_JOIN_DISTANCE; }
    void Start(int nStart, int nEnd, int nCount)
    {
        nFirst = nStart;
        nLast = nEnd;
        nBlack = nCount;
        bOpen = true;
    }
    void Extend(int nEnd, int nCount)
    {
        nLast = nEnd > nLast ? nEnd : nLast;
        nBlack += nCount;
    }
};

// Per band: its place in the band list and its open piece.
constexpr size_t BAND_SCRATCH_BYTES = sizeof(ProfileRange) + sizeof(BandPiece);

// Per-block scratch, obtained once per block and shared by all its bands.
struct BlockScratch {
    int *pnRowStart;   // H + 1: the sorted runs of row r are pnRowStart[r] .. pnRowStart[r + 1] - 1
    int *pnRowProfile; // H: black pixels per row
    int *pnColProfile; // W + 1: black pixels per column (one slot of slack for the differences)
    int *pnRowCursor;  // H: per row, where its next run goes while the list is dealt into rows
    ProfileRange *pBands; // max(W, H)
    CompRun *pRunCopy;    // room for all the block's runs: the rows while the list is sorted,
                          // then one band's runs in column order
    BandPiece *pPieces;   // max(W, H): each band's open piece while the rows are walked
    void *pWork;          // the work block that holds pBands, pPieces and pRunCopy
    size_t nWorkHeld;
};

void FreeScratch(BlockScratch &s)
{
    PlatformFree(s.pnRowStart);
    PlatformReturnWorkBlock(s.pWork, s.nWorkHeld);
    s.pnRowStart = nullptr;
    s.pWork = nullptr;
}

// The profiles and cursors come zero-filled from the heap; the bands and the run copy, which are
// written before they are read, come from a work block. The context still holds the component
// pass's block for its lists, so this is a second one, which the thread keeps beside that one
// for its next page.
bool AllocScratch(BlockScratch &s, int W, int H, int nRuns)
{
    const int nLong = W > H ? W : H;
    int *pnInts = static_cast<int *>(PlatformCalloc((H + 1) + H + (W + 1) + H, sizeof(int)));
    size_t nHeld = 0;
    void *pWork = PlatformTakeWorkBlock(static_cast<size_t>(nLong) * BAND_SCRATCH_BYTES +
                                            static_cast<size_t>(nRuns) * sizeof(CompRun),
                                        &nHeld);
    if (!pnInts || !pWork) {
        PlatformFree(pnInts);
        PlatformReturnWorkBlock(pWork, nHeld);
        return false;
    }
    s.pnRowStart = pnInts;
    s.pnRowProfile = s.pnRowStart + (H + 1);
    s.pnColProfile = s.pnRowProfile + H;
    s.pnRowCursor = s.pnColProfile + (W + 1);
    s.pWork = pWork;
    s.nWorkHeld = nHeld;
    s.pBands = static_cast<ProfileRange *>(pWork);
    s.pPieces = reinterpret_cast<BandPiece *>(s.pBands + nLong);
    s.pRunCopy = reinterpret_cast<CompRun *>(s.pPieces + nLong);
    return true;
}

bool RunBefore(const CompRun &a, const CompRun &b)
{
    return a.nY < b.nY || (a.nY == b.nY && a.nX1 < b.nX1);
}

// A function object rather than a function, so that the sorts inline it.
struct RunLeftOf {
    bool operator()(const CompRun &a, const CompRun &b) const { return a.nX1 < b.nX1; }
};

// Rows of at most this many runs (every row of rulings and writing) are sorted by insertion;
// longer ones, as a dense page gives, by comparison.
constexpr int SHORT_ROW = 16;

// Copies the n runs of pSrc to pDst and sorts them there by column, unless they come in column
// order already, as most rows of a component do.
void CopySortedByComparison(const CompRun *pSrc, int n, CompRun *pDst)
{
    std::copy(pSrc, pSrc + n, pDst);
    if (!std::is_sorted(pDst, pDst + n, RunLeftOf()))
        std::sort(pDst, pDst + n, RunLeftOf());
}

// Copies the n runs of pSrc to pDst in column order. Called once per row, so the short path
// stays inline.
inline void CopyInColumnOrder(const CompRun *pSrc, int n, CompRun *pDst)
{
    if (n > SHORT_ROW) {
        CopySortedByComparison(pSrc, n, pDst);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const CompRun run = pSrc[i];
        int j = i;
        for (; j > 0 && pDst[j - 1].nX1 > run.nX1; --j)
            pDst[j] = pDst[j - 1];
        pDst[j] = run;
    }
}

// Counts, in one pass over the list as it stands, each row's runs (into pnRowStart[r + 1]) and
// black pixels, and the column differences: none of it depends on the order. The counts start
// from the zeros of a fresh scratch. Says whether every run lies in the block's rows.
bool CountRuns(const CompRun *pRuns, int nRuns, int left, int top, int H, BlockScratch &s)
{
    for (int k = 0; k < nRuns; ++k) {
        const CompRun &run = pRuns[k];
        const int r = run.nY - top;
        if (r < 0 || r >= H)
            return false;
        ++s.pnRowStart[r + 1];
        s.pnRowProfile[r] += run.nX2 - run.nX1 + 1;
        ++s.pnColProfile[run.nX1 - left];
        --s.pnColProfile[run.nX2 - left + 1];
    }
    return true;
}

// A run outside the block's rows, which block selection never leaves: the whole list is sorted by
// comparison, to the same order, and the index is built by walking the rows from the top, which
// takes in the runs of each row until one of another row stands next.
void IndexSortedByComparison(CompRun *pRuns, int nRuns, int left, int top, int W, int H,
                             BlockScratch &s)
{
    std::sort(pRuns, pRuns + nRuns, RunBefore);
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
}

// Sorts the run list by row and column and builds the row index and both profiles. Runs of one
// row never overlap, so the order is unique, and it is reached without comparing runs of
// different rows: the runs are counted per row, dealt into their rows in the run copy, and each
// row goes back sorted by column. Column counts go through differences, so the work is per run,
// not per pixel.
void IndexRuns(CompRun *pRuns, int nRuns, int left, int top, int W, int H, BlockScratch &s)
{
    if (CountRuns(pRuns, nRuns, left, top, H, s)) {
        int *pnNext = s.pnRowCursor;
        for (int r = 0; r < H; ++r) {
            s.pnRowStart[r + 1] += s.pnRowStart[r];
            pnNext[r] = s.pnRowStart[r];
        }
        for (int k = 0; k < nRuns; ++k)
            s.pRunCopy[pnNext[pRuns[k].nY - top]++] = pRuns[k];
        for (int r = 0; r < H; ++r)
            CopyInColumnOrder(s.pRunCopy + s.pnRowStart[r], s.pnRowStart[r + 1] - s.pnRowStart[r],
                              pRuns + s.pnRowStart[r]);
    } else {
        IndexSortedByComparison(pRuns, nRuns, left, top, W, H, s);
    }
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

// A segment as extraction makes it: its box, a single rule, the mean thickness of its piece's
// profile entries (whole pixels) in twips, every junction field 0.
// Rounding: the mean is the integer quotient (rounded down). The width is that mean times the
// twips per pixel (a float, widened to double exactly); an int below 2^24 times a float's 24-bit
// mantissa is exact in a double, so the only rounding is the cast's truncation toward zero, to
// whole twips, the same on every build.
LineSegment MakeSegment(int x1, int y1, int x2, int y2, const BandPiece &piece,
                        float fTwipsPerPixel)
{
    const int nMean = piece.nBlack / (piece.nLast - piece.nFirst + 1);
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

// Hands a band's stretches, in column order, to its piece: a stretch that joins the open piece
// extends it; otherwise the open piece becomes a segment of line j and the stretch opens the next.
// A null stretch (nStart < 0) closes the band.
struct HorBandPieces {
    CFormAnalyzer &ctx;
    int b, j, left, top, rs, re;
    BandPiece piece;

    bool Take(int nStart, int nEnd, int nCount)
    {
        if (nStart >= 0 && piece.Joins(nStart)) {
            piece.Extend(nEnd, nCount);
            return true;
        }
        if (piece.bOpen) {
            const LineSegment seg = MakeSegment(left + piece.nFirst, top + rs, left + piece.nLast,
                                                top + re, piece, ctx.n_fTwipsPerPixel);
            if (!AppendSegment(ctx.n_pppHorLines[b][j], ctx.n_ppnHorSegNum[b][j], seg))
                return false;
        }
        if (nStart >= 0)
            piece.Start(nStart, nEnd, nCount);
        return true;
    }
};

// A band's stretches from its runs in column order: each run is a stretch, overlapping ones join.
bool TakeBandRuns(HorBandPieces &pieces, const CompRun *pRuns, int nBandRuns, BlockScratch &s)
{
    CopyInColumnOrder(pRuns, nBandRuns, s.pRunCopy);
    for (int i = 0; i < nBandRuns; ++i) {
        const CompRun &run = s.pRunCopy[i];
        if (!pieces.Take(run.nX1 - pieces.left, run.nX2 - pieces.left, run.nX2 - run.nX1 + 1))
            return false;
    }
    return pieces.Take(-1, -1, 0);
}

// The same stretches from the band's own column profile, built through differences in the run
// copy: for a band crowded with runs (a shaded area gives bands of many thousands) one walk over
// its columns costs less than ordering the runs. The stretches are the profile's covered columns,
// each counting the black it covers, which is what the runs in column order give: runs that
// overlap or touch make one covered stretch, and a piece joins what lies within its reach either
// way.
bool TakeBandProfile(HorBandPieces &pieces, const CompRun *pRuns, int nBandRuns, int W,
                     BlockScratch &s)
{
    int *pnProfile = reinterpret_cast<int *>(s.pRunCopy);
    std::fill(pnProfile, pnProfile + W + 1, 0);
    for (int i = 0; i < nBandRuns; ++i) {
        ++pnProfile[pRuns[i].nX1 - pieces.left];
        --pnProfile[pRuns[i].nX2 - pieces.left + 1];
    }
    int nCover = 0;
    int nStart = -1;
    int nBlack = 0;
    for (int x = 0; x <= W; ++x) {
        nCover += pnProfile[x];
        if (nCover > 0) {
            if (nStart < 0) {
                nStart = x;
                nBlack = 0;
            }
            nBlack += nCover;
        } else if (nStart >= 0) {
            if (!pieces.Take(nStart, x - 1, nBlack))
                return false;
            nStart = -1;
        }
    }
    return pieces.Take(-1, -1, 0);
}

// Horizontal lines: one per band of the row profile, cut along the band's columns. The band's
// runs, taken in column order, are the stretches of its column profile.
bool ExtractHorLines(CFormAnalyzer &ctx, int b, const CompRun *pRuns, int left, int top, int W,
                     int H, BlockScratch &s)
{
    int nBands = 0;
    ctx.FindLineBands(s.pnRowProfile, H, s.pBands, &nBands);
    if (!AllocLines(nBands, ctx.n_pppHorLines[b], ctx.n_ppnHorSegNum[b], ctx.n_pnHorLineNum[b]))
        return false;
    // The profile takes the run copy's room, so a band uses it when its runs' copy would be at
    // least as large: then the walk over the columns costs at most a few steps per run.
    const size_t nProfileBytes = (static_cast<size_t>(W) + 1) * sizeof(int);
    for (int j = 0; j < nBands; ++j) {
        const int rs = s.pBands[j].nFirst;
        const int re = s.pBands[j].nLast;
        const int k0 = s.pnRowStart[rs];
        const int nBandRuns = s.pnRowStart[re + 1] - k0;
        HorBandPieces pieces = {ctx, b, j, left, top, rs, re, BandPiece()};
        const bool bCrowded = static_cast<size_t>(nBandRuns) * sizeof(CompRun) >= nProfileBytes;
        if (!(bCrowded ? TakeBandProfile(pieces, pRuns + k0, nBandRuns, W, s)
                       : TakeBandRuns(pieces, pRuns + k0, nBandRuns, s)))
            return false;
    }
    return true;
}

// Appends the open piece of vertical band j, columns x1..x2, to the band's line as a segment.
bool AppendVerPiece(CFormAnalyzer &ctx, int b, int j, int x1, int x2, int top,
                    const BandPiece &piece)
{
    const LineSegment seg = MakeSegment(x1, top + piece.nFirst, x2, top + piece.nLast, piece,
                                        ctx.n_fTwipsPerPixel);
    return AppendSegment(ctx.n_pppVerLines[b][j], ctx.n_ppnVerSegNum[b][j], seg);
}

// Vertical lines: one per band of the column profile, cut along the band's rows. Each row's black
// across the band is one stretch of its row profile. The rows are walked once, top to bottom, each
// against every band, left to right, with each band's open piece kept aside; a band's segments so
// go to its line in row order. The runs of a row are sorted and apart, so a run that ends left of
// one band ends left of every later one too: the row's cursor only moves on, and a row is done
// once its runs are.
bool ExtractVerLines(CFormAnalyzer &ctx, int b, const CompRun *pRuns, int left, int top, int W,
                     int H, BlockScratch &s)
{
    int nBands = 0;
    ctx.FindLineBands(s.pnColProfile, W, s.pBands, &nBands);
    if (!AllocLines(nBands, ctx.n_pppVerLines[b], ctx.n_ppnVerSegNum[b], ctx.n_pnVerLineNum[b]))
        return false;
    // From here on the bands hold page columns, as the runs do.
    ProfileRange *const pBands = s.pBands;
    const ProfileRange *const pBandsEnd = pBands + nBands;
    BandPiece *pPieces = s.pPieces;
    for (int j = 0; j < nBands; ++j) {
        pBands[j].nFirst += left;
        pBands[j].nLast += left;
        pPieces[j] = BandPiece();
    }
    for (int r = 0; r < H; ++r) {
        const CompRun *pRun = pRuns + s.pnRowStart[r];
        const CompRun *const pRowEnd = pRuns + s.pnRowStart[r + 1];
        BandPiece *pPiece = pPieces;
        for (const ProfileRange *pBand = pBands; pBand < pBandsEnd && pRun < pRowEnd;
             ++pBand, ++pPiece) {
            const int x1 = pBand->nFirst;
            const int x2 = pBand->nLast;
            while (pRun < pRowEnd && pRun->nX2 < x1)
                ++pRun;
            // Every run from the cursor on ends at or right of x1, so one that starts by x2
            // overlaps the band.
            int nBlack = 0;
            for (const CompRun *pOver = pRun; pOver < pRowEnd && pOver->nX1 <= x2; ++pOver) {
                const int a = pOver->nX1 > x1 ? pOver->nX1 : x1;
                const int e = pOver->nX2 < x2 ? pOver->nX2 : x2;
                nBlack += e - a + 1;
            }
            if (nBlack == 0)
                continue;
            BandPiece &piece = *pPiece;
            if (piece.Joins(r)) {
                piece.Extend(r, nBlack);
                continue;
            }
            if (piece.bOpen &&
                !AppendVerPiece(ctx, b, static_cast<int>(pBand - pBands), x1, x2, top, piece))
                return false;
            piece.Start(r, r, nBlack);
        }
    }
    for (int j = 0; j < nBands; ++j)
        if (pPieces[j].bOpen &&
            !AppendVerPiece(ctx, b, j, pBands[j].nFirst, pBands[j].nLast, top, pPieces[j]))
            return false;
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
    CompRun *pRuns = ctx.ComponentRuns(b);

    BlockScratch s = {};
    if (!AllocScratch(s, W, H, comp.nRunNum)) {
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
// Rounding: the height is an int held exactly in a double; height / total is rounded to the
// nearest double. That rounding never decides the comparison: a quotient of such integers that
// is not exactly 2.5 lies at least 1 / (2 total) from it, far more than one rounding step, and
// one that is exactly 2.5 is computed exactly.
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
