// The structure driver: the stages of the analysis in their fixed order, with the checks between
// them. The first stage that says stop ends the analysis with 0, and the caller's page is then
// untouched: only line erasing, the last stage, writes to it.
#include "context/FormAnalyzer.h"

// Every stage up to the cells. The caller's page is only read here.
int CFormAnalyzer::AnalyzeStructure(const unsigned char *pImage, int nWidth, int nHeight,
                                    int nResolution)
{
    if (!PrepareImage(pImage, nWidth, nHeight, nResolution)) {
        // A refused size is no failure worth a message; a missing image block is.
        if (nWidth <= MAX_PAGE_SIDE && nHeight <= MAX_PAGE_SIDE)
            PlatformReport("Not enough memory ---vek!--1");
        return 0;
    }
    if (!ExtractComponents() || n_nCompNum == 0)
        return 0;
    // The stages after component extraction join here as they are built.
    return 0;
}

int CFormAnalyzer::AnalyzeForm(unsigned char *pImage, int nWidth, int nHeight, int nResolution)
{
    if (!AnalyzeStructure(pImage, nWidth, nHeight, nResolution))
        return 0;
    return EraseLines(pImage, nWidth, nHeight) != 0;
}
