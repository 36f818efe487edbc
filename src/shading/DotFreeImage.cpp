// The blocks without their dots. Grey shading printed or scanned in 1 bit is a texture of dots,
// and ink of a texture looks to the rule measurements like ink of a rule: rows of dots make bands,
// dots in a gap bridge it, dots beyond a line's end extend it. Here every block is read again
// with its isolated dots removed: a black pixel stays only when it lies in a horizontal or a
// vertical black run of at least MIN_KEPT_RUN_MM. A ruling keeps every pixel (its runs along it
// are long, and so are its runs across it where it is thicker than that), writing keeps its
// strokes, a texture loses its dots.
//
// The result is a page-sized image that holds the filtered pixels around every block (white
// elsewhere, where no stage looks); it becomes the image the stages read until the page is read
// as it is again (ReadPageAsItIs). Each block's run list is rebuilt from it, so line extraction
// counts no dot either. The components and block boxes were found on the page as it is, before
// this: cutting slanted strokes into slivers first would make them pass the block tests.
//
// The vertical runs are found for all the pixels of a block at once, a byte of pixels per
// operation, by opening the block's rows (an erosion and a dilation by the run length, each in a
// few doubling steps). The horizontal runs come from scanning each row's words for runs.
#include <cstring>

#include "context/FormAnalyzer.h"
#include "shading/PageWords.h"

namespace {

// Pixels kept by the filter lie in a black run of at least this length, in millimetres: shading
// dots and their small clusters are shorter both ways, strokes of writing and rules are not.
constexpr double MIN_KEPT_RUN_MM = 1.0;

// The stages read a few pixels around a block's box (the bands above and below a segment, the
// widened gap rectangles); the filtered image covers this margin beyond it.
constexpr int BLOCK_MARGIN = 8;

struct Region {
    int nTop, nBottom;      // rows of the output, inclusive
    int nFirstByte, nBytes; // bytes of each row
};

Region BlockRegion(const CFormAnalyzer &ctx, int b)
{
    const ComponentRecord &c = ctx.n_pComps[b];
    Region r;
    r.nTop = c.nTop - BLOCK_MARGIN > 0 ? c.nTop - BLOCK_MARGIN : 0;
    r.nBottom = c.nBottom + BLOCK_MARGIN < ctx.n_nHeight ? c.nBottom + BLOCK_MARGIN
                                                          : ctx.n_nHeight - 1;
    const int nLeft = c.nLeft - BLOCK_MARGIN > 0 ? c.nLeft - BLOCK_MARGIN : 0;
    int nLast = (c.nRight + BLOCK_MARGIN) / 8;
    if (nLast >= ctx.n_nBytesPerLine)
        nLast = ctx.n_nBytesPerLine - 1;
    r.nFirstByte = nLeft / 8;
    r.nBytes = nLast - r.nFirstByte + 1;
    return r;
}

// Rows of the scratch are whole words, so the steps work a word at a time.
size_t StrideWords(int nBytes) { return (static_cast<size_t>(nBytes) + 7) / 8; }

// dst[i] op= src[i] over n words; the loops are plain so that the compiler widens them.
void AndRow(uint64_t *pDst, const uint64_t *pSrc, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        pDst[i] &= pSrc[i];
}

void OrRow(uint64_t *pDst, const uint64_t *pSrc, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        pDst[i] |= pSrc[i];
}

// In place over nRows rows of nWords: row y becomes the AND of rows y .. y + nLength - 1, rows
// whose window passes the last row white (what lies below is white page or unread rows whose
// results are not used).
void ErodeDown(uint64_t *pRows, int nRows, size_t nWords, int nLength)
{
    int nSpan = 1;
    while (nSpan * 2 <= nLength) {
        for (int y = 0; y + nSpan < nRows; ++y)
            AndRow(pRows + y * nWords, pRows + (y + nSpan) * nWords, nWords);
        for (int y = nRows - nSpan > 0 ? nRows - nSpan : 0; y < nRows; ++y)
            std::memset(pRows + y * nWords, 0, nWords * sizeof(uint64_t));
        nSpan *= 2;
    }
    // Two overlapping windows of nSpan cover nLength rows.
    const int nRest = nLength - nSpan;
    if (nRest > 0) {
        for (int y = 0; y + nRest < nRows; ++y)
            AndRow(pRows + y * nWords, pRows + (y + nRest) * nWords, nWords);
        for (int y = nRows - nRest > 0 ? nRows - nRest : 0; y < nRows; ++y)
            std::memset(pRows + y * nWords, 0, nWords * sizeof(uint64_t));
    }
}

// The mirror: row y becomes the OR of rows y - nLength + 1 .. y.
void DilateDown(uint64_t *pRows, int nRows, size_t nWords, int nLength)
{
    int nSpan = 1;
    while (nSpan * 2 <= nLength) {
        for (int y = nRows - 1; y - nSpan >= 0; --y)
            OrRow(pRows + y * nWords, pRows + (y - nSpan) * nWords, nWords);
        nSpan *= 2;
    }
    const int nRest = nLength - nSpan;
    if (nRest > 0)
        for (int y = nRows - 1; y - nRest >= 0; --y)
            OrRow(pRows + y * nWords, pRows + (y - nRest) * nWords, nWords);
}

// Sets columns x1 .. x2 of a packed row.
void FillRowBits(unsigned char *pRow, int x1, int x2)
{
    const int b1 = x1 >> 3, b2 = x2 >> 3;
    const unsigned char first = static_cast<unsigned char>(0xFFu >> (x1 & 7));
    const unsigned char last = static_cast<unsigned char>(0xFFu << (7 - (x2 & 7)));
    if (b1 == b2) {
        pRow[b1] |= first & last;
        return;
    }
    pRow[b1] |= first;
    if (b2 > b1 + 1)
        std::memset(pRow + b1 + 1, 0xFF, b2 - b1 - 1);
    pRow[b2] |= last;
}

// Writes the filtered pixels of one block's region into the dot-free image. pScratch holds room
// for the region's rows and the rows a run length beyond it on either side.
void FilterRegion(const CFormAnalyzer &ctx, const Region &r, int nLength, uint64_t *pScratch,
                  unsigned char *pOut)
{
    const int bpl = ctx.n_nBytesPerLine;
    const unsigned char *pPage = ctx.n_pPageImage;
    const int nFirst = r.nTop - (nLength - 1) > 0 ? r.nTop - (nLength - 1) : 0;
    const int nLast = r.nBottom + (nLength - 1) < ctx.n_nHeight ? r.nBottom + (nLength - 1)
                                                                 : ctx.n_nHeight - 1;
    const int nRows = nLast - nFirst + 1;
    const size_t nWords = StrideWords(r.nBytes);
    for (int y = 0; y < nRows; ++y) {
        uint64_t *pRow = pScratch + y * nWords;
        pRow[nWords - 1] = 0;
        std::memcpy(pRow, pPage + static_cast<size_t>(nFirst + y) * bpl + r.nFirstByte, r.nBytes);
    }
    // The vertical opening: black where a window of nLength black rows covers the pixel.
    ErodeDown(pScratch, nRows, nWords, nLength);
    DilateDown(pScratch, nRows, nWords, nLength);

    for (int y = r.nTop; y <= r.nBottom; ++y) {
        unsigned char *pRow = pOut + static_cast<size_t>(y) * bpl;
        std::memcpy(pRow + r.nFirstByte, pScratch + (y - nFirst) * nWords, r.nBytes);
        // The horizontal runs: whole, measured on the row even past the region's edges.
        const unsigned char *pSrc = pPage + static_cast<size_t>(y) * bpl;
        const int x0 = r.nFirstByte * 8;
        const int x1 = (r.nFirstByte + r.nBytes) * 8 - 1;
        ForEachRowRun(pSrc, bpl, x0, x1, [&](int nStart, int nEnd) {
            if (RunLength(pSrc, bpl, nStart, nEnd, nLength) >= nLength)
                FillRowBits(pRow, nStart, nEnd);
        });
    }
}

// The block's run list again, from the dot-free image: a run whose pixels all stayed is kept as
// it is (in-byte gaps closed), the others give way to the runs of their remaining pixels.
// Returns 0 when memory ran out; the old list is then kept.
int RebuildBlockRuns(CFormAnalyzer &ctx, int b)
{
    const CompRun *pRuns = ctx.ComponentRuns(b);
    const int nRuns = ctx.n_pComps[b].nRunNum;
    const int bpl = ctx.n_nBytesPerLine;
    auto kept = [&](const CompRun &run) {
        const size_t o = static_cast<size_t>(run.nY) * bpl;
        return !AnyRemoved(ctx.n_pPageImage + o, ctx.n_pDotFreeImage + o, run.nX1, run.nX2);
    };
    int nNew = 0;
    for (int i = 0; i < nRuns; ++i) {
        if (kept(pRuns[i])) {
            ++nNew;
            continue;
        }
        const unsigned char *pRow = ctx.n_pDotFreeImage + static_cast<size_t>(pRuns[i].nY) * bpl;
        ForEachRowRun(pRow, bpl, pRuns[i].nX1, pRuns[i].nX2, [&](int, int) { ++nNew; });
    }
    // A block keeps a list of at least one entry, as every component does.
    auto *pNew = static_cast<CompRun *>(PlatformMalloc((nNew > 0 ? nNew : 1) * sizeof(CompRun)));
    if (!pNew) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    int n = 0;
    for (int i = 0; i < nRuns; ++i) {
        const CompRun run = pRuns[i];
        if (kept(run)) {
            pNew[n++] = run;
            continue;
        }
        const unsigned char *pRow = ctx.n_pDotFreeImage + static_cast<size_t>(run.nY) * bpl;
        ForEachRowRun(pRow, bpl, run.nX1, run.nX2,
                      [&](int nStart, int nEnd) { pNew[n++] = CompRun{nStart, nEnd, run.nY}; });
    }
    PlatformFree(ctx.n_ppCompRuns[b]);
    ctx.n_ppCompRuns[b] = pNew;
    ctx.n_pComps[b].nRunNum = n;
    return 1;
}
} // namespace

int CFormAnalyzer::ReadBlocksWithoutDots()
{
    const size_t nPageBytes = static_cast<size_t>(n_nHeight) * n_nBytesPerLine;
    int nLength = static_cast<int>(MIN_KEPT_RUN_MM * n_nOneMM + 0.5);
    if (nLength < 2)
        nLength = 2;
    size_t nScratch = 0;
    for (int b = 0; b < n_nBlockNum; ++b) {
        const Region r = BlockRegion(*this, b);
        const size_t n = (r.nBottom - r.nTop + 1 + 2 * (nLength - 1)) * StrideWords(r.nBytes);
        nScratch = n > nScratch ? n : nScratch;
    }
    n_pDotFreeImage = static_cast<unsigned char *>(PlatformCalloc(nPageBytes, 1));
    auto *pScratch = static_cast<uint64_t *>(PlatformMalloc(nScratch * sizeof(uint64_t)));
    if (!n_pDotFreeImage || !pScratch) {
        PlatformFree(pScratch);
        PlatformReport("Not enough memory!");
        return 0;
    }
    n_pPageImage = n_pImage;
    for (int b = 0; b < n_nBlockNum; ++b)
        FilterRegion(*this, BlockRegion(*this, b), nLength, pScratch, n_pDotFreeImage);
    PlatformFree(pScratch);
    for (int b = 0; b < n_nBlockNum; ++b)
        if (!RebuildBlockRuns(*this, b))
            return 0;
    n_pImage = n_pDotFreeImage;
    return 1;
}

int CFormAnalyzer::ReadPageAsItIs()
{
    if (n_pPageImage)
        n_pImage = n_pPageImage;
    return 1;
}

int CFormAnalyzer::FreeDotFreeImage()
{
    if (n_pPageImage && n_pImage == n_pDotFreeImage)
        n_pImage = n_pPageImage;
    PlatformFree(n_pDotFreeImage);
    n_pDotFreeImage = nullptr;
    n_pPageImage = nullptr;
    return 1;
}
