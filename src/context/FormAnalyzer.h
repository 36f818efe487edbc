// CFormAnalyzer: everything one analysis of one page needs. Every analysing entry point builds one
// as a local object, runs its stages on it and destroys it before returning. The stages are its
// operations; each returns 1 to go on and 0 to stop. Every member is public so that tests can set
// up any state and drive any stage on its own.
#pragma once

#include <cstdint>

#include "components/ComponentStore.h"
#include "context/Records.h"
#include "interface/EraseRect.h"
#include "lines/ProfileRuns.h"
#include "platform/Platform.h"
#include "verify/Projection.h"

struct HiddenWord; // a word of the page whose dots the shading mode hides
struct PageSkew;   // a skew estimate handed out with a table analysis

class CFormAnalyzer {
public:
    CFormAnalyzer();
    virtual ~CFormAnalyzer();

    CFormAnalyzer(const CFormAnalyzer &) = delete;
    CFormAnalyzer &operator=(const CFormAnalyzer &) = delete;

    // ---- fields, in their documented order ----
    int n_nBlockNum;                  // table blocks: the first n_nBlockNum components
    LineSegment ***n_pppHorLines;     // [block][line] -> n_ppnHorSegNum[b][j] segments
    int *n_pnHorLineNum;              // [block]
    int **n_ppnHorSegNum;             // [block][line]
    LineSegment ***n_pppVerLines;
    int *n_pnVerLineNum;
    int **n_ppnVerSegNum;
    CellRecord ***n_pppRealCells;     // [block][row slot] -> room for n_pnVerLineNum[b] cells
    int **n_ppnRealCellNum;           // [block][row slot]
    CellRecord ***n_pppRTFCells;
    int **n_ppnRTFCellNum;
    CrossPoint ***n_pppCrossPoints;   // [block][hor line][ver line]
    int n_nCompNum;                   // connected components
    CompRun **n_ppCompRuns;           // [component] -> its run list
    ComponentRecord *n_pComps;        // [component]
    unsigned char *n_pImage;          // the page the stages read: the caller's page until a stage
                                      // writes (WritableImage), then a working copy locked for the
                                      // context's life
    PlatformImageHandle n_hImage;     // its block; null while there is none
    int n_nBytesPerLine;
    int n_nHeight;
    int n_nWidth;
    int n_nImgWidth;                  // the same width, as passed to the pixel primitives
    int n_nImgHeight;
    int n_nSkew;                      // skew estimate in units of 1/2000
    float n_fTwipsPerPixel; // 1440 / (px per metre * 0.0254), rounded to the nearest float
    int n_nFourMM;                    // 4 mm in pixels
    int n_nSpanMM;                    // 1 mm in pixels, read by line verification
    int n_nOneMM;                     // 1 mm in pixels
    int n_nHorThick;                  // mean horizontal line thickness + 1
    int n_nVerThick;                  // mean vertical line thickness + 1
    int16_t n_wProfile[MAX_PAGE_SIDE]; // scratch profile of the projections
    ComponentStore n_compStore;       // the runs the component lists are written from
    int n_bShadingFilter;             // per-table analysis only: dot textures are not rulings
    PageSkew *n_pSkew;                // not null: the analysis also estimates the skew into it
    HiddenWord *n_pHiddenDots;        // the words of the page whose dots are hidden
    size_t n_nHiddenDots;
    bool n_bDotsShown;                // false while they are hidden

    // ---- context: set-up and release ----
    int SetUpPage(int nWidth, int nHeight, int nResolution);
    int PrepareImage(const unsigned char *pImage, int nWidth, int nHeight, int nResolution);
    int ReadPageInPlace(const unsigned char *pImage, int nWidth, int nHeight, int nResolution);
    unsigned char *WritableImage();
    int FreeImage();
    int FreeCrossPoints();
    int FreeRealCells();
    int FreeRTFCells();
    int FreeComponents();
    int FreeLines();

    // ---- bands: the stretches of rows that can hold a table ----
    // Sets pbRead[y] (one entry per row) to 1 for the rows of every band of the page tall enough
    // to hold a table, 0 for the others; nothing is allocated and nothing can fail. With
    // pnSkippedWidth, also says how wide a component of the bands left out can be at most (right
    // minus left column of the longest run of columns inked in one of them), -1 when none is
    // left out.
    void MarkTableBands(unsigned char *pbRead, int *pnSkippedWidth = nullptr);
    // The same for the skew's main component: 1 for the rows of every stretch of inked rows
    // (between white rows) whose ink could make a component as wide as the main one must be, 0
    // for the others. Says whether a row with ink was left out.
    bool MarkSkewBands(unsigned char *pbRead);

    // ---- components ----
    int ExtractComponents();
    // The same from the rows pbRead marks (one entry per row) only; the others count as white.
    int ExtractComponentsInRows(const unsigned char *pbRead);
    // Component i's run list, written from the component store if no stage has read it yet.
    CompRun *ComponentRuns(int i);
    // The same for one of the context's list blocks held elsewhere, with its run count.
    CompRun *WriteRunList(CompRun *&pRuns, int nRunNum);
    // A copy of such a list into pOut, leaving the list as it is.
    void CopyRunList(const CompRun *pRuns, int nRunNum, CompRun *pOut) const;
    // The same copy, written straight from the store if no stage has read it; the list's block
    // is then released.
    void MoveRunList(CompRun *pRuns, int nRunNum, CompRun *pOut);
    void ReleaseComponentStore();
    int SwapComponents(int i, int j);
    int DeleteComponent(int k);
    int SelectMainComponent();
    int MainComponent() const;
    // The width (right minus left column) from which the widest component is measured: 32 mm.
    int MinMainWidth() const { return 8 * n_nFourMM; }

    // ---- skew ----
    int AnalyzeSkew(const unsigned char *pImage, int nWidth, int nHeight, int nResolution,
                    int *pnScale, int *pnSkew);
    int EstimateSkew();
    void EstimateComponentSkew(PageSkew *pSkew);
    // Whether the components read give the whole page's main component (and so its skew),
    // though bands as wide as nSkippedWidth were left out.
    bool SkewNeedsNoSkippedBand(int nSkippedWidth) const;

    // ---- lines: block selection ----
    int SelectBlocks();
    int IsBlockCandidate(int i);
    int VerifyBlockRect(int i);
    // One block per table: candidates grouped by nearness, each group of at least 8 mm on both
    // sides merged into one block, the blocks in reading order.
    int SelectTableBlocks();
    // The smallest width and height of such a group (8 mm); the bands that can hold a table
    // are those at least this high.
    int MinTableSide() const { return 2 * n_nFourMM; }
    // How far beyond a block's box, in pixels, the shading mode reads: the stages read a few
    // pixels around a block (the bands beside a segment, the widened gap rectangles), so small
    // components this near a block are cleared with its dots; the bands keep it in their gaps.
    static constexpr int SHADING_BLOCK_MARGIN = 8;
    int MergeComponentRange(int nFirst, int nCount);
    int MergeComponents(int nDst, int nSrc);

    // ---- lines: line tables ----
    int InsertHorLine(int b, int p, int n, const LineSegment *pSegs);
    int InsertVerLine(int b, int p, int n, const LineSegment *pSegs);
    int InsertHorSegment(int b, int j, int p, LineSegment seg);
    int InsertVerSegment(int b, int j, int p, LineSegment seg);
    int DeleteHorSegment(int b, int j, int k);
    int DeleteVerSegment(int b, int j, int k);
    int DeleteHorLine(int b, int j);
    int DeleteVerLine(int b, int j);
    int DeleteBlock(int b);

    // ---- lines: line extraction ----
    int ExtractLines();
    int FindLineBands(const int *pProfile, int n, ProfileRange *pBands, int *pnCount);

    // ---- verify: projections through the context ----
    int CountBlackPixels(int l, int t, int r, int b);
    int CountBlackAboveBelow(int l, int t, int r, int b);
    int CountBlackLeftRight(int l, int t, int r, int b);
    int CountNonEmptyColumns(int l, int t, int r, int b);
    int CountNonEmptyRows(int l, int t, int r, int b);

    // ---- verify: line verification and segment checks ----
    int VerifyLines();
    int CanBridgeHorGap(FormRect a, FormRect gap, FormRect bRect);
    int CanBridgeVerGap(FormRect a, FormRect gap, FormRect bRect);
    int VerifySegments();
    int ComputeLineThickness();
    int IsHorLineSegment(int x1, int y1, int x2, int y2);
    int IsVerLineSegment(int x1, int y1, int x2, int y2);
    int TrimThickSegments();

    // ---- shading: dot textures are not rulings ----
    // The blocks read without their isolated dots (hidden on the page, each block's run list
    // rebuilt without them), until ReadPageAsItIs shows them again; ShowDots shows or hides
    // them for a while in between.
    int ReadBlocksWithoutDots();
    int ReadPageAsItIs();
    void ShowDots(bool bShow);
    // After the segment checks: segments without a solid run of 4 mm go, unless dotted.
    int KeepSolidSegments();
    int IsDottedHorSegment(int b, int x1, int y1, int x2, int y2);
    int IsDottedVerSegment(int b, int x1, int y1, int x2, int y2);
    // Chains of small dots along a row or column of a block become its dotted lines.
    int AddDottedRules();

    // ---- cleanup: junction classification ----
    JunctionCode GetJunctionCode(FormRect hor, FormRect ver);
    int HasLeftArm(int nCode);
    int HasRightArm(int nCode);
    int HasUpArm(int nCode);
    int HasDownArm(int nCode);

    // ---- cleanup: multiple rules, close lines, free ends ----
    int MergeDoubleLines();
    int MergeCloseLines();
    int MergeHorSegments(int b, int j);
    int MergeVerSegments(int b, int j);
    int SwapSegments(LineSegment *p, LineSegment *q);
    int ResolveFreeEnds();

    // ---- cleanup: junction update and line search ----
    int ComputeHorSegJunctions(int b, int j, int k);
    int ComputeVerSegJunctions(int b, int j, int k);
    int FindFirstVerSegment(int b, FormRect rect, int *pnLine, int *pnSeg);
    int FindLastVerSegment(int b, FormRect rect, int *pnLine, int *pnSeg);
    int FindFirstHorSegment(int b, FormRect rect, int *pnLine, int *pnSeg);
    int FindLastHorSegment(int b, FormRect rect, int *pnLine, int *pnSeg);

    // ---- grid: completion and cross points ----
    int CompleteGrid();
    int ComputeSegmentJunctions();
    int AllocCrossPoints();
    int FillCrossPoints();
    int UpdateCrossPoint(int b, int i, int j);
    int ExtendCornerLines();

    // ---- grid: cells ----
    int BuildCells();
    int AllocRealCells();
    int FindRealCells();
    int MarkDiagonalCells();
    int FindDiagonalStroke(int nLeft, int nTop, int nRight, int nBottom);
    int IsTopLeftCorner(int nCode);
    int IsTopRightCorner(int nCode);
    int IsBottomLeftCorner(int nCode);
    int IsBottomRightCorner(int nCode);
    int AllocRTFCells();
    int BuildRTFCells();

    // ---- interface: the structure driver and line erasing ----
    // AnalyzeForm is AnalyzeStructure (every stage up to the cells, the page only read) followed
    // by EraseLines on the caller's page; GetFormStructure runs the two halves itself so that it
    // can obtain everything it hands out before the page is changed.
    int AnalyzeForm(unsigned char *pImage, int nWidth, int nHeight, int nResolution);
    int AnalyzeStructure(const unsigned char *pImage, int nWidth, int nHeight, int nResolution);
    // Every table of the page, each its own block; the page only read.
    int AnalyzeTables(const unsigned char *pImage, int nWidth, int nHeight, int nResolution);
    // The set-up and the components; with bTableBands, those of the bands that can hold a
    // table only.
    int StartAnalysis(const unsigned char *pImage, int nWidth, int nHeight, int nResolution,
                      bool bTableBands = false);
    int EraseBlockLines(int b, unsigned char *pImage, int nWidth, int nHeight);
    int EraseLines(unsigned char *pImage, int nWidth, int nHeight);
};
