// Whitens the rectangle of every segment of block b on the given page: first the horizontal
// lines, then the vertical ones. A clearing that fails has reported itself; the walk goes on.
#include "context/FormAnalyzer.h"

int CFormAnalyzer::EraseBlockLines(int b, unsigned char *pImage, int nWidth, int nHeight)
{
    for (int j = 0; j < n_pnHorLineNum[b]; ++j)
        for (int k = 0; k < n_ppnHorSegNum[b][j]; ++k) {
            const LineSegment &s = n_pppHorLines[b][j][k];
            EraseRect(pImage, nWidth, nHeight, s.nX1, s.nY1, s.nX2, s.nY2);
        }
    for (int j = 0; j < n_pnVerLineNum[b]; ++j)
        for (int k = 0; k < n_ppnVerSegNum[b][j]; ++k) {
            const LineSegment &s = n_pppVerLines[b][j][k];
            EraseRect(pImage, nWidth, nHeight, s.nX1, s.nY1, s.nX2, s.nY2);
        }
    return 1;
}
