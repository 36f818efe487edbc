// Whitens the rectangle of every segment of every block on the caller's page, leaving the writing
// and whatever else is not a ruling. A clearing that fails has already reported itself; the walk
// carries on with the next segment, and the stage still succeeds.
#include "context/FormAnalyzer.h"

int CFormAnalyzer::EraseLines(unsigned char *pImage, int nWidth, int nHeight)
{
    if (!n_pnHorLineNum || !n_pnVerLineNum)
        return 1; // no line tables, nothing found to erase
    for (int b = 0; b < n_nBlockNum; ++b)
        EraseBlockLines(b, pImage, nWidth, nHeight);
    return 1;
}
