// The structure drivers: the stages of the analysis in their fixed order, with the checks between
// them. The first stage that says stop ends the analysis with 0, and the caller's page is then
// untouched: only line erasing, the last stage, writes to it.
#include <iterator>

#include "context/FormAnalyzer.h"

namespace {
using Stage = int (CFormAnalyzer::*)();

// The stages that work on the blocks, in order.
const Stage BLOCK_STAGES[] = {
    &CFormAnalyzer::ExtractLines,      &CFormAnalyzer::VerifyLines,
    &CFormAnalyzer::MergeDoubleLines,  &CFormAnalyzer::MergeCloseLines,
    &CFormAnalyzer::ResolveFreeEnds,   &CFormAnalyzer::CompleteGrid,
    &CFormAnalyzer::ExtendCornerLines, &CFormAnalyzer::BuildCells,
};

// The same for the shading mode: the rules are measured on the blocks without their dots, and
// dotted rules join them; the cells (the diagonal stroke test) read the page as it is.
const Stage SHADED_BLOCK_STAGES[] = {
    &CFormAnalyzer::ReadBlocksWithoutDots, &CFormAnalyzer::ExtractLines,
    &CFormAnalyzer::VerifyLines,           &CFormAnalyzer::ReadPageAsItIs,
    &CFormAnalyzer::AddDottedRules,        &CFormAnalyzer::MergeDoubleLines,
    &CFormAnalyzer::MergeCloseLines,       &CFormAnalyzer::ResolveFreeEnds,
    &CFormAnalyzer::CompleteGrid,          &CFormAnalyzer::ExtendCornerLines,
    &CFormAnalyzer::BuildCells,
};
} // namespace

// The set-up and the components, common to both drivers, and the skew when it is asked for.
int CFormAnalyzer::StartAnalysis(const unsigned char *pImage, int nWidth, int nHeight,
                                 int nResolution, bool bTableBands)
{
    // The page is read where it is (a refused size ends the analysis quietly); a stage that
    // writes to it gets a working copy first.
    if (!ReadPageInPlace(pImage, nWidth, nHeight, nResolution))
        return 0;
    if (!bTableBands) {
        if (!ExtractComponents())
            return 0;
        if (n_pSkew)
            EstimateComponentSkew(n_pSkew);
        return n_nCompNum > 0;
    }
    unsigned char abRead[MAX_PAGE_SIDE]; // the page is no taller, or it was refused
    int nSkippedWidth = -1;
    MarkTableBands(abRead, n_pSkew ? &nSkippedWidth : nullptr);
    if (!ExtractComponentsInRows(abRead))
        return 0;
    if (n_pSkew) {
        // The skew for the program's hint is that of the page's widest component, which may lie
        // in a band left out: then every row is read after all.
        if (!SkewNeedsNoSkippedBand(nSkippedWidth) && !ExtractComponents())
            return 0;
        EstimateComponentSkew(n_pSkew);
    }
    return n_nCompNum > 0;
}

// One block: every stage up to the cells, the caller's page only read. After block selection the
// check is on the blocks; after every later stage on the components, which fall to 0 when the
// last block goes with its last line.
int CFormAnalyzer::AnalyzeStructure(const unsigned char *pImage, int nWidth, int nHeight,
                                    int nResolution)
{
    if (!StartAnalysis(pImage, nWidth, nHeight, nResolution))
        return 0;
    if (!SelectBlocks() || n_nBlockNum == 0)
        return 0;
    for (Stage stage : BLOCK_STAGES)
        if (!(this->*stage)() || n_nCompNum == 0)
            return 0;
    return 1;
}

int CFormAnalyzer::AnalyzeForm(unsigned char *pImage, int nWidth, int nHeight, int nResolution)
{
    if (!AnalyzeStructure(pImage, nWidth, nHeight, nResolution))
        return 0;
    return EraseLines(pImage, nWidth, nHeight) != 0;
}

// One block per table. Some stages answer 0 when block 0 alone has no line left; here every
// block counts, so the driver goes on while any block is left and stops only on exhausted memory.
// The page is only read: the shading mode hides dots on it for a while, and a stop shows them
// again. The components are those of the bands of the page that can hold a table: the lines of
// writing between them are never linked.
int CFormAnalyzer::AnalyzeTables(const unsigned char *pImage, int nWidth, int nHeight,
                                 int nResolution)
{
    if (!StartAnalysis(pImage, nWidth, nHeight, nResolution, true))
        return 0;
    PlatformTakeExhaustion();
    if (!SelectTableBlocks() || n_nBlockNum == 0)
        return 0;
    const Stage *pFirst =
        n_bShadingFilter ? std::begin(SHADED_BLOCK_STAGES) : std::begin(BLOCK_STAGES);
    const Stage *pEnd = n_bShadingFilter ? std::end(SHADED_BLOCK_STAGES) : std::end(BLOCK_STAGES);
    for (const Stage *p = pFirst; p != pEnd; ++p) {
        (this->*(*p))();
        if (PlatformTakeExhaustion() || n_nBlockNum == 0) {
            ReadPageAsItIs(); // the caller's page as it came
            return 0;
        }
    }
    return 1;
}
