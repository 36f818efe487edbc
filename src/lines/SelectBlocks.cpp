// Block selection: decides which components belong to the ruled structure (long components,
// thin elongated strokes, sparse mid-sized shapes such as small frames), gathers them at the
// front of the component table and merges them into component 0, the one table block.
// Afterwards n_nBlockNum is 1 when anything was found and 0 otherwise; every other component
// stays in the table. Components of a single pixel are dropped on the way.
#include "context/FormAnalyzer.h"

namespace {
// Rows of row counts that VerifyBlockRect keeps on the stack. It is reached only for shapes whose
// longer side is at most 4 mm x 4, which stays below this at every accepted resolution.
constexpr int kRowCountBuffer = 2000;
} // namespace

// Whether component i looks like part of a ruled structure; the first test that holds decides.
// Block selection for one block and for one block per table share it.
int CFormAnalyzer::IsBlockCandidate(int i)
{
    const ComponentRecord &c = n_pComps[i];
    const int w = c.nRight - c.nLeft + 1;
    const int h = c.nBottom - c.nTop + 1;
    const int F = n_nFourMM;
    // Strokes this thin are rulings whatever their length, as long as they are elongated: a
    // quarter millimetre, but never less than 5 pixels.
    const int nThin = n_nOneMM / 4 > 5 ? n_nOneMM / 4 : 5;
    const int L = w > h ? w : h;
    const int S = w > h ? h : w;
    if (L > 4 * F)
        return 1; // longer than 16 mm
    if (S <= nThin && L >= 2 * S)
        return 1;
    if (L >= 3 * S && S < n_nOneMM)
        return 1; // an elongated stroke under 1 mm thick
    if (L < (3 * F) / 2)
        return 0; // under 6 mm: a glyph or a speck
    return VerifyBlockRect(i);
}

int CFormAnalyzer::SelectBlocks()
{
    n_nBlockNum = 0;
    // Single pixels are dropped as the walk goes. Instead of closing each gap at once, every kept
    // component moves down over the gaps left so far when the walk reaches it, so it stands at
    // place i exactly where the deletions would have put it, and the table moves once in all.
    int i = 0;
    for (int r = 0; r < n_nCompNum; ++r) {
        const ComponentRecord &c = n_pComps[r];
        const int w = c.nRight - c.nLeft + 1;
        const int h = c.nBottom - c.nTop + 1;
        if (w <= 1 && h <= 1) {
            PlatformFree(n_ppCompRuns[r]);
            continue;
        }
        if (r != i) {
            n_pComps[i] = n_pComps[r];
            n_ppCompRuns[i] = n_ppCompRuns[r];
        }
        const bool bCandidate = IsBlockCandidate(i) == 1;
        if (bCandidate) {
            // The component that stood in the candidate's place was examined already.
            if (i != n_nBlockNum)
                SwapComponents(i, n_nBlockNum);
            ++n_nBlockNum;
        }
        ++i;
    }
    n_nCompNum = i;

    // The candidates stand at the front; they are merged into the first one in their order, as
    // merging the second into the first until one is left would, but with one enlargement of
    // its run list and one move of the table's tail.
    if (n_nBlockNum > 1) {
        if (!MergeComponentRange(0, n_nBlockNum))
            return 0;
        n_nBlockNum = 1;
    }
    return 1;
}

// A shape thinner than 1 mm either way passes; a thicker one passes when at most a tenth of its
// box is black, as for a frame drawn with thin lines and unlike a solid shape or a dense glyph.
int CFormAnalyzer::VerifyBlockRect(int i)
{
    const ComponentRecord &c = n_pComps[i];
    const int w = c.nRight - c.nLeft + 1;
    const int h = c.nBottom - c.nTop + 1;
    if (w <= n_nOneMM || h <= n_nOneMM)
        return 1;

    int anCounts[kRowCountBuffer];
    int nBlack = 0;
    // Block selection never passes a shape taller than the buffer; a direct caller that does gets
    // its rows counted in bands of the buffer's height.
    for (int nTop = c.nTop; nTop <= c.nBottom; nTop += kRowCountBuffer) {
        const int nBottom =
            nTop + kRowCountBuffer - 1 < c.nBottom ? nTop + kRowCountBuffer - 1 : c.nBottom;
        const FormRect rect = {c.nLeft, nTop, c.nRight, nBottom};
        CountComponentRows(ComponentRuns(i), c, rect, anCounts);
        for (int r = 0; r <= nBottom - nTop; ++r)
            nBlack += anCounts[r];
    }
    return nBlack <= (w * h) / 10 ? 1 : 0;
}
