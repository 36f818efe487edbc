// Construction and destruction of the analysis context.
#include "context/FormAnalyzer.h"

// The lengths start at their values for 300 dpi; PrepareImage sets them from the resolution.
CFormAnalyzer::CFormAnalyzer()
    : n_nBlockNum(0), n_pppHorLines(nullptr), n_pnHorLineNum(nullptr), n_ppnHorSegNum(nullptr),
      n_pppVerLines(nullptr), n_pnVerLineNum(nullptr), n_ppnVerSegNum(nullptr),
      n_pppRealCells(nullptr), n_ppnRealCellNum(nullptr), n_pppRTFCells(nullptr),
      n_ppnRTFCellNum(nullptr), n_pppCrossPoints(nullptr), n_nCompNum(0), n_ppCompRuns(nullptr),
      n_pComps(nullptr), n_pImage(nullptr), n_hImage(nullptr), n_nBytesPerLine(0), n_nHeight(0),
      n_nWidth(0), n_nImgWidth(0), n_nImgHeight(0), n_nSkew(0), n_fTwipsPerPixel(1.0f),
      n_nFourMM(47), n_nSpanMM(11), n_nOneMM(11), n_nHorThick(11), n_nVerThick(11),
      n_bShadingFilter(0), n_pSkew(nullptr), n_pHiddenDots(nullptr), n_nHiddenDots(0),
      n_bDotsShown(true)
{
}

// The cell and cross point tables are sized by the line counts, so they go before the lines.
CFormAnalyzer::~CFormAnalyzer()
{
    ReadPageAsItIs(); // a page whose dots are hidden gets them back on every way out
    FreeImage();
    FreeCrossPoints();
    FreeRealCells();
    FreeRTFCells();
    FreeComponents();
    FreeLines();
}
