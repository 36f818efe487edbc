// Component extraction: the first pass over the working image. Each row becomes black runs (small
// white gaps inside a byte closed), and runs of consecutive rows that touch, corners included,
// are linked into 8-connected components. Afterwards n_pComps holds one bounding box and run count
// per component and n_ppCompRuns one run list per component, numbered in the raster order of
// their first run. A run list holds its runs in the order they were attached: a row's runs as the
// rows go by, and when two components meet, the later one's runs after the earlier one's.
//
// Inside the pass every run goes once into one store, in raster order, and nothing is copied or
// grown per component while the page is read. A run records the component number it was attached
// to and its place in that component's list at that moment. A component keeps the number it was
// given when it started; one that is merged away records the list length of its survivor at the
// merge, which is where its own list begins inside the survivor's. Labels on the runs of the two
// live rows are resolved through a forest of merged numbers. After the last row every run's final
// place follows from those records (a survivor always has the smaller number, so one pass over
// the numbers in order resolves them), the table gets the surviving numbers in order, each with a
// run list of exactly its run count, and the runs are written to their places in one pass over
// the store. The table so comes out exactly as if every merge had copied the runs and removed its
// entry at once.
#include <cstdint>
#include <cstring>

#include "components/RowEdges.h"
#include "context/FormAnalyzer.h"

namespace {
// Room for the runs of a page's first rows in the store; it doubles from there.
constexpr size_t FIRST_STORE_CAPACITY = 16384;

const char *const MSG_NO_MEMORY = "Not enough memory!";
const char *const MSG_ROW_RUNS = "Not enough memory ---vek!--1";
const char *const MSG_TOUCHING_RUNS = "Not enough memory ---vek!--2";
const char *const MSG_RUN_LIST_TABLE = "Not enough memory--4";
const char *const MSG_COMPONENT_RUNS = "Not enough memory--5";
const char *const MSG_PREVIOUS_ROW = "Not enough memory ---vek!--7";

// What the pass keeps per component number. The context's tables are made from the slots of the
// surviving numbers when the page is done, so that numbers merged away never take room there.
struct ComponentSlot {
    int nParent;     // the number it was merged into; itself while it is alive
    int nMergedInto; // the same, kept as it was set (the forest's paths are shortened)
    int nOffset;     // where its list begins in the list of the number it was merged into
    int nRunNum;     // runs in its list; 0 once merged away
    CompRun *pRuns;  // after the page: where its list begins in its survivor's; null when none
};

class ComponentPass {
public:
    explicit ComponentPass(CFormAnalyzer &ctx) : m_ctx(ctx) {}
    ~ComponentPass()
    {
        PlatformReturnWorkBlock(m_pStore, m_nStoreBytes);
        PlatformFree(m_pnRowStart);
        PlatformFree(m_pnTouch);
        PlatformFree(m_pSlots);
    }
    ComponentPass(const ComponentPass &) = delete;
    ComponentPass &operator=(const ComponentPass &) = delete;

    int Run();

private:
    int Start();
    int ReserveRow();
    void Place(void *pStore, size_t nBytes);
    int ScanRow(const unsigned char *pRow);
    int LinkRow();
    int StartComponent(int nRun);
    void AppendRun(int nComp, int nRun);
    void Merge(int nSurvivor, int nOther);
    int Find(int nComp);
    int CopyOut(bool bReport);

    CFormAnalyzer &m_ctx;
    // The store, one entry per run of the page in raster order: the run's columns as an edge pair
    // (first column, one past the last), the component number it was attached to and its place
    // in that component's list then. Row y's runs start at entry m_pnRowStart[y]. The three
    // arrays share one working block, which the thread keeps for its next page.
    void *m_pStore = nullptr;
    size_t m_nStoreBytes = 0;
    int *m_pnEdges = nullptr;
    int *m_pnLabel = nullptr;
    int *m_pnPlace = nullptr;
    int *m_pnRowStart = nullptr;
    size_t m_nStoreCapacity = 0; // runs the store has room for
    int m_nRowCapacity = 0;      // the most runs a row can have
    int m_nRows = 0;             // rows read so far
    int m_nCurStart = 0;         // store index of the first run of the row being linked
    int m_nPrevStart = 0;        // the same for the row above
    int m_nCur = 0;
    int m_nPrev = 0;
    // Merges made while the previous row and the current row were linked. Each run's label was a
    // live number when it was written, and only a merge makes one stale.
    int m_nPrevRowMerges = 0;
    int m_nRowMerges = 0;
    int *m_pnTouch = nullptr; // components of the previous-row runs that touch the current run
    ComponentSlot *m_pSlots = nullptr;
    int m_nSlotNum = 0;      // component numbers given so far
    int m_nSlotCapacity = 0; // entries m_pSlots has room for
};

// The context's tables with room for one entry, the row buffers and the store. A row has at most
// two runs per byte (each run ends in some byte, and a byte holds at most two runs), so the row
// buffers are sized for the worst row once and never grow.
int ComponentPass::Start()
{
    m_ctx.FreeComponents();
    m_ctx.n_nCompNum = 0;
    m_ctx.n_ppCompRuns = static_cast<CompRun **>(PlatformCalloc(1, sizeof(CompRun *)));
    m_ctx.n_pComps = static_cast<ComponentRecord *>(PlatformCalloc(1, sizeof(ComponentRecord)));
    m_pSlots = static_cast<ComponentSlot *>(PlatformCalloc(1, sizeof(ComponentSlot)));
    if (!m_ctx.n_ppCompRuns || !m_ctx.n_pComps || !m_pSlots) {
        PlatformReport(MSG_NO_MEMORY);
        return 0;
    }
    m_nSlotCapacity = 1;

    const int nBytes = m_ctx.n_nBytesPerLine > 0 ? m_ctx.n_nBytesPerLine : 0;
    const int nRows = m_ctx.n_nHeight > 0 ? m_ctx.n_nHeight : 0;
    m_nRowCapacity = 2 * nBytes + 2;
    m_pnTouch = static_cast<int *>(
        PlatformMalloc(static_cast<size_t>(m_nRowCapacity) * sizeof(int)));
    if (!m_pnTouch) {
        PlatformReport(MSG_TOUCHING_RUNS);
        return 0;
    }
    m_pnRowStart = static_cast<int *>(
        PlatformMalloc((static_cast<size_t>(nRows) + 1) * sizeof(int)));
    if (!m_pnRowStart) {
        PlatformReport(MSG_PREVIOUS_ROW);
        return 0;
    }
    m_pnRowStart[0] = 0;
    return ReserveRow();
}

// Lays the store's arrays out in a block of nBytes: the edge pairs, with the three entries that
// listing a row's edges may write past them, then the labels, then the places.
void ComponentPass::Place(void *pStore, size_t nBytes)
{
    m_pStore = pStore;
    m_nStoreBytes = nBytes;
    m_nStoreCapacity = (nBytes / sizeof(int) - 4) / 4;
    m_pnEdges = static_cast<int *>(pStore);
    m_pnLabel = m_pnEdges + 2 * m_nStoreCapacity + 4;
    m_pnPlace = m_pnLabel + m_nStoreCapacity;
}

// Room in the store for the runs of the next row, whatever they are.
int ComponentPass::ReserveRow()
{
    const size_t nNeeded = static_cast<size_t>(m_nCurStart) + static_cast<size_t>(m_nRowCapacity);
    if (m_pStore && nNeeded <= m_nStoreCapacity)
        return 1;
    size_t nCapacity = m_pStore ? 2 * m_nStoreCapacity : FIRST_STORE_CAPACITY;
    if (nCapacity < nNeeded)
        nCapacity = nNeeded;
    size_t nHeld = 0;
    void *pStore = PlatformTakeWorkBlock((4 * nCapacity + 4) * sizeof(int), &nHeld);
    if (!pStore) {
        PlatformReport(MSG_ROW_RUNS);
        return 0;
    }
    void *pOld = m_pStore;
    const size_t nOldBytes = m_nStoreBytes;
    const int *pnOldEdges = m_pnEdges, *pnOldLabel = m_pnLabel, *pnOldPlace = m_pnPlace;
    Place(pStore, nHeld);
    const size_t nRuns = static_cast<size_t>(m_nCurStart);
    if (pOld) {
        std::memcpy(m_pnEdges, pnOldEdges, 2 * nRuns * sizeof(int));
        std::memcpy(m_pnLabel, pnOldLabel, nRuns * sizeof(int));
        std::memcpy(m_pnPlace, pnOldPlace, nRuns * sizeof(int));
        PlatformReturnWorkBlock(pOld, nOldBytes);
    }
    return 1;
}

// The runs of one row into the store, as edge pairs; returns their count.
int ComponentPass::ScanRow(const unsigned char *pRow)
{
    return ListRowEdges(pRow, m_ctx.n_nBytesPerLine, m_pnEdges + 2 * static_cast<size_t>(m_nCurStart)) / 2;
}

int ComponentPass::Find(int nComp)
{
    while (m_pSlots[nComp].nParent != nComp) {
        m_pSlots[nComp].nParent = m_pSlots[m_pSlots[nComp].nParent].nParent;
        nComp = m_pSlots[nComp].nParent;
    }
    return nComp;
}

void ComponentPass::AppendRun(int nComp, int nRun)
{
    m_pnLabel[nRun] = nComp;
    m_pnPlace[nRun] = m_pSlots[nComp].nRunNum++;
}

// A new component number, holding the run.
int ComponentPass::StartComponent(int nRun)
{
    const int n = m_nSlotNum;
    if (n == m_nSlotCapacity) {
        const size_t nCapacity = 2 * static_cast<size_t>(m_nSlotCapacity);
        void *pSlots = PlatformRealloc(m_pSlots, nCapacity * sizeof(ComponentSlot));
        if (!pSlots) {
            PlatformReport(MSG_RUN_LIST_TABLE);
            return 0;
        }
        m_pSlots = static_cast<ComponentSlot *>(pSlots);
        m_nSlotCapacity = static_cast<int>(nCapacity);
    }
    m_pSlots[n] = ComponentSlot{n, n, 0, 1, nullptr};
    m_pnLabel[nRun] = n;
    m_pnPlace[nRun] = 0;
    m_nSlotNum = n + 1;
    return 1;
}

// The other component's list goes after the survivor's and its slot is left empty; runs that
// still carry its number find the survivor through the forest.
void ComponentPass::Merge(int nSurvivor, int nOther)
{
    ComponentSlot &src = m_pSlots[nOther];
    src.nParent = src.nMergedInto = nSurvivor;
    src.nOffset = m_pSlots[nSurvivor].nRunNum;
    m_pSlots[nSurvivor].nRunNum += src.nRunNum;
    src.nRunNum = 0;
}

// Links the current row's runs to the previous row's. Touching means overlapping or meeting at a
// corner. Both rows are ordered left to right and their runs are apart, so a previous-row run
// that ends left of the current run's start (less one) can touch no later current run either:
// the search resumes past such runs and stops at the first run that starts beyond (plus one).
// A run's edge pair [b, e) holds columns b to e - 1. When a new component can't be entered, the
// row ends at the runs linked before it.
int ComponentPass::LinkRow()
{
    // Counts held locally: the stores below go through int pointers and would otherwise make the
    // compiler read them again after each one.
    const int nCur = m_nCur, nPrev = m_nPrev, nCurStart = m_nCurStart;
    const int *pnPrev = m_pnEdges + 2 * static_cast<size_t>(m_nPrevStart);
    const int *pnPrevLabel = m_pnLabel + m_nPrevStart;
    const int *pnCur = m_pnEdges + 2 * static_cast<size_t>(nCurStart);
    m_nPrevRowMerges = m_nRowMerges;
    m_nRowMerges = 0;
    int nResume = 0;
    for (int c = 0; c < nCur; ++c) {
        const int nRun = nCurStart + c;
        const int nX1 = pnCur[2 * c], nX2 = pnCur[2 * c + 1] - 1;
        while (nResume < nPrev && pnPrev[2 * nResume + 1] < nX1)
            ++nResume;
        int p = nResume;
        if (p == nPrev || pnPrev[2 * p] - 1 > nX2) {
            if (!StartComponent(nRun)) {
                m_nCur = c; // the runs linked so far
                return 0;
            }
            continue;
        }
        // Without a merge since the row above was begun, its labels are all live.
        const int nFirst = (m_nPrevRowMerges | m_nRowMerges) == 0 ? pnPrevLabel[p++]
                                                                  : Find(pnPrevLabel[p++]);
        if (p == nPrev || pnPrev[2 * p] - 1 > nX2) {
            AppendRun(nFirst, nRun); // one touching run: the common case
            continue;
        }
        int nTouch = 0;
        int nSurvivor = nFirst;
        m_pnTouch[nTouch++] = nFirst;
        for (; p < nPrev && pnPrev[2 * p] - 1 <= nX2; ++p) {
            const int nComp = Find(pnPrevLabel[p]);
            m_pnTouch[nTouch++] = nComp;
            if (nComp < nSurvivor)
                nSurvivor = nComp;
        }
        // The earliest component survives; the others join it in the order they were met.
        for (int t = 0; t < nTouch; ++t) {
            const int nComp = Find(m_pnTouch[t]);
            if (nComp != nSurvivor) {
                Merge(nSurvivor, nComp);
                ++m_nRowMerges;
            }
        }
        AppendRun(nSurvivor, nRun);
    }
    return 1;
}

// Makes the context's tables from the surviving numbers, in order: each gets a run list of exactly
// its run count (the lists obtained as one group of blocks, so a speckled page costs one request
// rather than one per speck), every run of the store is written to its place, and the bounding
// boxes are taken over the lists. When the tables or the lists can't be obtained the table is
// left empty, the failure is reported when bReport, and the result is 0.
int ComponentPass::CopyOut(bool bReport)
{
    if (!m_ctx.n_ppCompRuns || !m_ctx.n_pComps || !m_pSlots)
        return 1;
    int nLive = 0;
    size_t nListBytes = 0;
    for (int i = 0; i < m_nSlotNum; ++i)
        if (m_pSlots[i].nMergedInto == i) {
            ++nLive;
            nListBytes += static_cast<size_t>(m_pSlots[i].nRunNum) * sizeof(CompRun);
        }
    const size_t nEntries = nLive > 0 ? static_cast<size_t>(nLive) : 1;
    void *pRunLists = PlatformRealloc(m_ctx.n_ppCompRuns, nEntries * sizeof(CompRun *));
    if (!pRunLists) {
        if (bReport)
            PlatformReport(MSG_RUN_LIST_TABLE);
        return 0;
    }
    m_ctx.n_ppCompRuns = static_cast<CompRun **>(pRunLists);
    void *pComps = PlatformRealloc(m_ctx.n_pComps, nEntries * sizeof(ComponentRecord));
    if (!pComps) {
        if (bReport)
            PlatformReport(MSG_NO_MEMORY);
        return 0;
    }
    m_ctx.n_pComps = static_cast<ComponentRecord *>(pComps);
    PlatformBlockGroup *pLists = PlatformOpenBlockGroup(static_cast<size_t>(nLive), nListBytes);
    if (!pLists) {
        if (bReport)
            PlatformReport(MSG_COMPONENT_RUNS);
        return 0;
    }
    // Each number's list begins where its survivor's does, moved by its offset; a number is
    // merged only into a smaller one, which is resolved first.
    int nListed = 0;
    for (int i = 0; i < m_nSlotNum; ++i) {
        ComponentSlot &slot = m_pSlots[i];
        if (slot.nMergedInto != i) {
            slot.pRuns = m_pSlots[slot.nMergedInto].pRuns + slot.nOffset;
            continue;
        }
        slot.pRuns = static_cast<CompRun *>(
            PlatformTakeFromGroup(pLists, static_cast<size_t>(slot.nRunNum) * sizeof(CompRun)));
        m_ctx.n_ppCompRuns[nListed] = slot.pRuns;
        m_ctx.n_pComps[nListed] = ComponentRecord{0, 0, 0, 0, slot.nRunNum, 0};
        ++nListed;
    }
    PlatformCloseBlockGroup(pLists);
    for (int y = 0; y < m_nRows; ++y)
        for (int r = m_pnRowStart[y]; r < m_pnRowStart[y + 1]; ++r)
            m_pSlots[m_pnLabel[r]].pRuns[m_pnPlace[r]] =
                CompRun{m_pnEdges[2 * r], m_pnEdges[2 * r + 1] - 1, y};
    for (int i = 0; i < nLive; ++i) {
        const CompRun *pRuns = m_ctx.n_ppCompRuns[i];
        const int nRuns = m_ctx.n_pComps[i].nRunNum;
        int nLeft = pRuns[0].nX1, nRight = pRuns[0].nX2;
        int nTop = pRuns[0].nY, nBottom = pRuns[0].nY;
        for (int r = 1; r < nRuns; ++r) {
            nLeft = pRuns[r].nX1 < nLeft ? pRuns[r].nX1 : nLeft;
            nRight = pRuns[r].nX2 > nRight ? pRuns[r].nX2 : nRight;
            nTop = pRuns[r].nY < nTop ? pRuns[r].nY : nTop;
            nBottom = pRuns[r].nY > nBottom ? pRuns[r].nY : nBottom;
        }
        m_ctx.n_pComps[i] = ComponentRecord{nLeft, nRight, nTop, nBottom, nRuns, 0};
    }
    m_ctx.n_nCompNum = nLive;
    return 1;
}

int ComponentPass::Run()
{
    if (!Start()) {
        CopyOut(false);
        return 0;
    }
    const int nRows = (m_ctx.n_pImage && m_ctx.n_nBytesPerLine > 0) ? m_ctx.n_nHeight : 0;
    for (int y = 0; y < nRows; ++y) {
        if (!ReserveRow()) {
            CopyOut(false);
            return 0;
        }
        m_nCur = ScanRow(m_ctx.n_pImage + static_cast<size_t>(y) * m_ctx.n_nBytesPerLine);
        const int nLinked = LinkRow();
        m_nPrevStart = m_nCurStart;
        m_nPrev = m_nCur;
        m_nCurStart += m_nCur;
        m_pnRowStart[++m_nRows] = m_nCurStart;
        if (!nLinked) {
            // What was linked so far stays, as a valid table for release; the failure has been
            // reported already.
            CopyOut(false);
            return 0;
        }
    }
    return CopyOut(true);
}
} // namespace

// Builds the component table from the working image. Returns 1, or 0 after an out-of-memory
// message; the table then holds what was linked before the failed step and is released by the
// context as usual.
int CFormAnalyzer::ExtractComponents()
{
    ComponentPass pass(*this);
    return pass.Run();
}
