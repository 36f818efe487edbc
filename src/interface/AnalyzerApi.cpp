// The analyzer handle: its life, its settings, the analysis of a page and the reading of its
// results. The analysis takes the same road as the compatibility layer; what it hands out (every
// table, and the whole cells of each) stays on the handle.
#include <new>

#include "context/FormAnalyzer.h"
#include "interface/Analyzer.h"
#include "interface/WholeCells.h"

namespace {
// Pixels per metre are dpi divided by 0.0254, rounded down: 75 dpi gives 2952.7 and so 2952, 1200
// dpi gives 47244, 300 dpi gives 11811. Both bounds are accepted values.
constexpr int MIN_RESOLUTION = 2952;      // px/m, about 75 dpi
constexpr int MAX_RESOLUTION = 47244;     // px/m, 1200 dpi
constexpr int DEFAULT_RESOLUTION = 11811; // px/m, 300 dpi

// Zeroing the record after the frees lets the same table be released again without a double free.
// Either array may still be null here, as when a handle is released before its first analysis.
void ReleaseCells(WholeCellTable &cells)
{
    PlatformFree(cells.pCells);
    PlatformFree(cells.pnFirstCell);
    cells = WholeCellTable{};
}

// The tables and their whole cells, both obtained before the page is touched.
class AnalyzerHandOut final : public HandOut {
  public:
    // There is no destructor: after a successful Build these blocks belong to whoever takes the
    // pointers, and until then only Release frees them.
    FormTables *pTables = nullptr;
    WholeCellTable cells{};

    // Each exit other than BUILT leaves nothing allocated, so the caller calls Release only after
    // BUILT.
    int Build(const CFormAnalyzer &ctx, bool bSingleBlock) override
    {
        pTables = BuildTables(ctx, bSingleBlock);
        if (!pTables)
            return OUT_OF_MEMORY;
        if (pTables->nTableNum == 0) {
            Release();
            return NOTHING;
        }
        // The pieces give an upper bound for the whole cells, which are counted only while they
        // are laid out. A cell over three rows leaves three pieces but fills one slot, so some
        // room may stay unused.
        int nPieces = 0;
        for (int t = 0; t < pTables->nTableNum; ++t)
            nPieces += CountPieces(pTables->pTables[t]);
        cells.pCells = static_cast<ostrane_cell *>(
            PlatformMalloc(static_cast<size_t>(nPieces) * sizeof(ostrane_cell)));
        cells.pnFirstCell = static_cast<int *>(
            PlatformMalloc(static_cast<size_t>(pTables->nTableNum + 1) * sizeof(int)));
        if (!cells.pCells || !cells.pnFirstCell) {
            Release();
            return OUT_OF_MEMORY;
        }
        // Running total of the cells laid out, which is also where the next table starts. Tables
        // of 4 and 6 cells give pnFirstCell 0, 4, 10; the closing entry lets the last table's
        // count be found by subtraction like the others.
        int nCells = 0;
        for (int t = 0; t < pTables->nTableNum; ++t) {
            cells.pnFirstCell[t] = nCells;
            nCells += LayOutWholeCells(pTables->pTables[t], cells.pCells + nCells, nullptr);
        }
        cells.pnFirstCell[pTables->nTableNum] = nCells;
        return BUILT;
    }
    // Needs pTables set, since the table count is read from it; Build gets here only once
    // BuildTables has succeeded. The cell arrays may be missing.
    void Release() override
    {
        ReleaseTables(pTables, pTables->nTableNum);
        pTables = nullptr;
        ReleaseCells(cells);
    }
};

// Null handles, handles without results and indexes out of range all fail here, so callers may
// index pTables and pBoxes straight after it.
bool IsTable(const ostrane_analyzer *a, int table)
{
    return a && a->pTables && table >= 0 && table < a->pTables->nTableNum;
}

// IsTable must come first, because it guards the read of pnFirstCell[table + 1]. With starts 0, 4,
// 10, table 1 has cells 0 to 5.
bool IsCell(const ostrane_analyzer *a, int table, int cell)
{
    return IsTable(a, table) && cell >= 0 &&
           cell < a->cells.pnFirstCell[table + 1] - a->cells.pnFirstCell[table];
}
} // namespace

// The results of the last analysis and the cut-out of its page: released before the next
// analysis and with the handle.
void ReleaseResults(ostrane_analyzer *a)
{
    // A new handle, or one whose last analysis failed, has no tables record to read the count
    // from, hence the 0.
    ReleaseTables(a->pTables, a->pTables ? a->pTables->nTableNum : 0);
    a->pTables = nullptr;
    ReleaseCells(a->cells);
    PlatformFree(a->pCut);
    a->pCut = nullptr;
}

// The pointer leads into the handle's own array and dies with the next ReleaseResults. With starts
// 0, 4, 10, cell 2 of table 1 is pCells[6].
const ostrane_cell *WholeCell(const ostrane_analyzer *a, int table, int cell)
{
    return IsCell(a, table, cell) ? &a->cells.pCells[a->cells.pnFirstCell[table] + cell] : nullptr;
}

extern "C" OSTRANE_API ostrane_analyzer *ostrane_create(void)
{
    void *pMemory = PlatformCalloc(1, sizeof(ostrane_analyzer));
    if (!pMemory)
        return nullptr;
    // Value initialisation leaves every pointer null and every count zero, the state the release
    // functions expect. The memory comes from the platform allocator, so it goes back through
    // PlatformFree and not delete.
    auto *a = new (pMemory) ostrane_analyzer{};
    a->nShadingFilter = 1;
    a->nResolution = DEFAULT_RESOLUTION;
    CallScope call(a); // a fresh handle says "not an error"
    return a;
}

extern "C" OSTRANE_API void ostrane_free(ostrane_analyzer *analyzer)
{
    if (!analyzer)
        return;
    // What the handle owns goes before the handle itself, since the pointers are read from it.
    ReleaseResults(analyzer);
    ReleaseRetainedPage(&analyzer->page);
    PlatformFree(analyzer);
}

extern "C" OSTRANE_API int ostrane_set(ostrane_analyzer *analyzer, int setting, int value)
{
    if (!analyzer)
        return OSTRANE_BAD_ARGUMENT;
    CallScope call(analyzer);
    switch (setting) {
    case OSTRANE_SETTING_SINGLE_BLOCK:
    case OSTRANE_SETTING_SHADING_FILTER:
        // A refused value leaves the setting as it was.
        if (value != 0 && value != 1)
            return call.Finish(OSTRANE_BAD_ARGUMENT, "setting %d is 0 or 1, not %d", setting,
                               value);
        (setting == OSTRANE_SETTING_SINGLE_BLOCK ? analyzer->nSingleBlock
                                                 : analyzer->nShadingFilter) = value;
        return call.Finish(OSTRANE_OK);
    case OSTRANE_SETTING_RESOLUTION:
        if (value < MIN_RESOLUTION || value > MAX_RESOLUTION)
            return call.Finish(OSTRANE_BAD_ARGUMENT,
                               "resolution %d is outside %d..%d pixels per metre (75 to 1200 dpi)",
                               value, MIN_RESOLUTION, MAX_RESOLUTION);
        analyzer->nResolution = value;
        return call.Finish(OSTRANE_OK);
    default:
        return call.Finish(OSTRANE_BAD_ARGUMENT, "no setting has the number %d", setting);
    }
}

extern "C" OSTRANE_API int ostrane_get(ostrane_analyzer *analyzer, int setting, int *value)
{
    // No CallScope is opened here, so reading a setting keeps the code, error text and messages of
    // the previous call.
    if (!analyzer || !value)
        return OSTRANE_BAD_ARGUMENT;
    switch (setting) {
    case OSTRANE_SETTING_SINGLE_BLOCK:
        *value = analyzer->nSingleBlock;
        return OSTRANE_OK;
    case OSTRANE_SETTING_SHADING_FILTER:
        *value = analyzer->nShadingFilter;
        return OSTRANE_OK;
    case OSTRANE_SETTING_RESOLUTION:
        *value = analyzer->nResolution;
        return OSTRANE_OK;
    default:
        return OSTRANE_BAD_ARGUMENT;
    }
}

// The previous results go first, whatever this call gives: a failed call leaves no tables and no
// page, so that nothing on the handle can be taken for this page's. The block of the kept page
// passes to this page when the call succeeds.
extern "C" OSTRANE_API int ostrane_analyze(ostrane_analyzer *analyzer, unsigned char *page,
                                           int width, int height)
{
    if (!analyzer)
        return OSTRANE_BAD_ARGUMENT;
    CallScope call(analyzer);
    ReleaseResults(analyzer);
    if (!page) {
        // ReleaseResults keeps the retained page, so each failing exit has to drop it separately.
        ReleaseRetainedPage(&analyzer->page);
        return call.Finish(OSTRANE_BAD_ARGUMENT, "the page is NULL");
    }
    if (width <= 0 || height <= 0) {
        ReleaseRetainedPage(&analyzer->page);
        return call.Finish(OSTRANE_BAD_ARGUMENT,
                           "the page is %d x %d pixels: both sides must be 1 or more", width,
                           height);
    }
    if (width > OSTRANE_MAX_SIDE || height > OSTRANE_MAX_SIDE) {
        ReleaseRetainedPage(&analyzer->page);
        return call.Finish(OSTRANE_PAGE_TOO_LARGE,
                           "the page is %d x %d pixels: sides above %d are refused", width, height,
                           OSTRANE_MAX_SIDE);
    }
    AnalyzerHandOut handOut;
    const AnalysisRequest request{page,
                                  width,
                                  height,
                                  analyzer->nResolution,
                                  analyzer->nSingleBlock != 0,
                                  analyzer->nShadingFilter != 0};
    // On failure the hand-out owns nothing, but the handle may still hold the page of an earlier
    // analysis, which must go.
    if (!AnalyzeAndHandOut(request, handOut, &analyzer->page)) {
        ReleaseRetainedPage(&analyzer->page);
        // Both failures come back as 0; the allocation failures counted during this scope tell
        // them apart.
        if (call.RanOutOfMemory())
            return call.Finish(OSTRANE_NO_MEMORY,
                               "memory ran out while analysing the page; the page is unchanged");
        return call.Finish(OSTRANE_NO_TABLE);
    }
    // Ownership passes to the handle by plain copy. Nothing is leaked by overwriting, as
    // ReleaseResults emptied these fields at the start of the call.
    analyzer->pTables = handOut.pTables;
    analyzer->cells = handOut.cells;
    return call.Finish(OSTRANE_OK);
}

extern "C" OSTRANE_API int ostrane_table_count(const ostrane_analyzer *analyzer)
{
    return analyzer && analyzer->pTables ? analyzer->pTables->nTableNum : 0;
}

extern "C" OSTRANE_API int ostrane_get_table(ostrane_analyzer *analyzer, int table,
                                             ostrane_table *out)
{
    if (!IsTable(analyzer, table) || !out)
        return OSTRANE_BAD_ARGUMENT;
    // Structures and boxes are parallel arrays under one table index.
    const FormStructure &form = analyzer->pTables->pTables[table];
    const FormRect &box = analyzer->pTables->pBoxes[table];
    out->rows = form.nRowNum;
    out->columns = form.nColNum;
    out->box = {box.nLeft, box.nTop, box.nRight, box.nBottom};
    out->cell_count = analyzer->cells.pnFirstCell[table + 1] - analyzer->cells.pnFirstCell[table];
    return OSTRANE_OK;
}

extern "C" OSTRANE_API int ostrane_get_cell(ostrane_analyzer *analyzer, int table, int cell,
                                            ostrane_cell *out)
{
    // WholeCell checks the handle and both indexes; out is written only on success.
    const ostrane_cell *pCell = WholeCell(analyzer, table, cell);
    if (!pCell || !out)
        return OSTRANE_BAD_ARGUMENT;
    *out = *pCell;
    return OSTRANE_OK;
}

extern "C" OSTRANE_API const struct FormStructure *
ostrane_table_pieces(const ostrane_analyzer *analyzer, int table)
{
    // The result is borrowed from the handle: it ends with the next ostrane_analyze, even a
    // failing one, or with ostrane_free.
    return IsTable(analyzer, table) ? &analyzer->pTables->pTables[table] : nullptr;
}
