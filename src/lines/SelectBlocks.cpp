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
    for (int i = 0; i < n_nCompNum;) {
        const ComponentRecord &c = n_pComps[i];
        const int w = c.nRight - c.nLeft + 1;
        const int h = c.nBottom - c.nTop + 1;
        if (w <= 1 && h <= 1) {
            DeleteComponent(i); // the next component moves into place i
            continue;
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

    // Each pass merges the second candidate into the first; the next one moves into place 1.
    while (n_nBlockNum > 1) {
        if (!MergeComponents(0, 1))
            return 0;
        --n_nBlockNum;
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
        CountComponentRows(n_ppCompRuns[i], c, rect, anCounts);
        for (int r = 0; r <= nBottom - nTop; ++r)
            nBlack += anCounts[r];
    }
    return nBlack <= (w * h) / 10 ? 1 : 0;
}
