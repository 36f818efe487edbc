// Component extraction: the first pass over the working image. Each row becomes black runs (small
// white gaps inside a byte closed), and runs of consecutive rows that touch, corners included,
// are linked into 8-connected components. Afterwards n_pComps holds one bounding box and run count
// per component and n_ppCompRuns one run list per component, numbered in the raster order of
// their first run. A run list holds its runs in the order they were attached: a row's runs as the
// rows go by, and when two components meet, the later one's runs after the earlier one's.
//
// Inside the pass every run goes once into one store, in raster order, and nothing is copied or
// grown per component while the page is read. Each component number keeps its box, its run count
// and the first and last run of its list; the store chains every run to the run before it in
// its list, so that attaching a run, or a whole component when two meet, only links it on.
// A component keeps the number it was given when it started. Only the two live rows carry
// component labels, in two row-sized buffers that take turns; they are resolved through a forest
// of merged numbers. Rather than a row per run, the store keeps where each row's runs start.
// After the last row the table gets the surviving numbers in order, each with a list block of
// exactly its run count; the lists are written from the chains when a stage first reads them
// (see components/ComponentStore.h), and the store stays with the context for that.
#include <cstdint>
#include <cstring>

#include "components/RowEdges.h"
#include "context/FormAnalyzer.h"

#if defined(__GNUC__)
#define OSTRANE_NEVER_INLINE __attribute__((noinline))
#else
#define OSTRANE_NEVER_INLINE
#endif

namespace {
// The store's first room: FIRST_ROW_RUNS runs a row, which holds the runs of most pages (a dense
// form has some 33 a row, at 300 dpi as at 600) without the copying of growth, but at least
// FIRST_STORE_CAPACITY runs; it doubles from there.
constexpr size_t FIRST_STORE_CAPACITY = 16384;
constexpr size_t FIRST_ROW_RUNS = 40;
// The arrays of the store per run: its edge pair and the run before it in its list.
constexpr size_t STORE_INTS_PER_RUN = 3;

const char *const MSG_NO_MEMORY = "Not enough memory!";
const char *const MSG_ROW_RUNS = "Not enough memory ---vek!--1";
const char *const MSG_TOUCHING_RUNS = "Not enough memory ---vek!--2";
const char *const MSG_RUN_LIST_TABLE = "Not enough memory--4";
const char *const MSG_COMPONENT_RUNS = "Not enough memory--5";

// What the pass keeps per component number. The context's tables are made from the slots of the
// surviving numbers when the page is done, so that numbers merged away never take room there.
struct ComponentSlot {
    int nParent;  // the number it was merged into; itself while it is alive
    int nRunNum;  // runs in its list; 0 once merged away
    int nFirst;   // store index of its list's first run
    int nLast;    // and of its last
    int nLeft;    // its box, with one past its right column
    int nEnd;
    int nTop;
    int nBottom;
};

class ComponentPass {
public:
    ComponentPass(CFormAnalyzer &ctx, const unsigned char *pbRead) : m_ctx(ctx), m_pbRead(pbRead)
    {
    }
    ~ComponentPass()
    {
        PlatformReturnWorkBlock(m_pStore, m_nStoreBytes);
        PlatformFree(m_pnTouch);
        PlatformFree(m_pSlots);
    }
    ComponentPass(const ComponentPass &) = delete;
    ComponentPass &operator=(const ComponentPass &) = delete;

    int Run();

private:
    int Start();
    // Room in the store for the runs of the next row, whatever they are: checked for every row,
    // so the check stays inline and only the growth is a call.
    int ReserveRow()
    {
        if (m_pStore && static_cast<size_t>(m_nCurStart) + static_cast<size_t>(m_nRowCapacity) <=
                            m_nStoreCapacity)
            return 1;
        return GrowStore();
    }
    int GrowStore();
    size_t FirstStoreCapacity() const;
    void Place(void *pStore, size_t nBytes);
    size_t RowStartInts() const;
    int ScanRow(const unsigned char *pRow);
    // Called once per row, apart from the row loop, so that its own loop has the registers.
    OSTRANE_NEVER_INLINE int LinkRow();
    OSTRANE_NEVER_INLINE int GrowSlots();
    void Merge(int nSurvivor, int nOther);
    OSTRANE_NEVER_INLINE int JoinTouching(const int *pnEdge, const int *pnLabel,
                                          const int *pnPrevEnd, int nEnd, int nComp);
    int Find(int nComp);
    int CopyOut(bool bReport);

    CFormAnalyzer &m_ctx;
    const unsigned char *m_pbRead; // per row, whether it is read; null for every row
    // The store, one entry per run of the page in raster order: the run's columns as an edge pair
    // (first column, one past the last) and the run before it in its list; ahead of them, the
    // store index of each row's first run, and after the last row the run count, from which the
    // lists are written with each run's row. The arrays share one working block, which goes to
    // the context with the table, and from there back to the thread.
    void *m_pStore = nullptr;
    size_t m_nStoreBytes = 0;
    int *m_pnRowStart = nullptr;
    int *m_pnEdges = nullptr;
    int *m_pnPrev = nullptr;
    size_t m_nStoreCapacity = 0; // runs the store has room for
    int m_nRowCapacity = 0;      // the most runs a row can have
    int m_nRows = 0;             // rows read so far
    int m_nCurStart = 0;         // store index of the first run of the row being linked
    int m_nPrevStart = 0;        // the same for the row above
    int m_nCur = 0;
    int m_nPrev = 0;
    int *m_pnTouch = nullptr; // components of the previous-row runs that touch the current run
    // The component each run of the row being linked was attached to, and the same for the row
    // above; both in the block of m_pnTouch, swapped as a row is done.
    int *m_pnCurLabel = nullptr;
    int *m_pnPrevLabel = nullptr;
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
    m_nRowCapacity = 2 * nBytes + 2;
    m_pnTouch = static_cast<int *>(
        PlatformMalloc(3 * static_cast<size_t>(m_nRowCapacity) * sizeof(int)));
    if (!m_pnTouch) {
        PlatformReport(MSG_TOUCHING_RUNS);
        return 0;
    }
    m_pnCurLabel = m_pnTouch + m_nRowCapacity;
    m_pnPrevLabel = m_pnCurLabel + m_nRowCapacity;
    return ReserveRow();
}

// Entries of the row-start table: one per row of the page and one for the end.
size_t ComponentPass::RowStartInts() const
{
    return static_cast<size_t>(m_ctx.n_nHeight > 0 ? m_ctx.n_nHeight : 0) + 1;
}

// Lays the store's arrays out in a block of nBytes: the row starts, the edge pairs with the
// entries that listing a row's edges may write past them, then the runs before.
void ComponentPass::Place(void *pStore, size_t nBytes)
{
    const size_t nRowStarts = RowStartInts();
    m_pStore = pStore;
    m_nStoreBytes = nBytes;
    m_nStoreCapacity = (nBytes / sizeof(int) - ROW_EDGES_OVERRUN - nRowStarts) / STORE_INTS_PER_RUN;
    m_pnRowStart = static_cast<int *>(pStore);
    m_pnEdges = m_pnRowStart + nRowStarts;
    m_pnPrev = m_pnEdges + 2 * m_nStoreCapacity + ROW_EDGES_OVERRUN;
}

size_t ComponentPass::FirstStoreCapacity() const
{
    const size_t nRowRuns = static_cast<size_t>(m_nRowCapacity) < FIRST_ROW_RUNS
                                ? static_cast<size_t>(m_nRowCapacity)
                                : FIRST_ROW_RUNS;
    const size_t nPageRuns = (RowStartInts() - 1) * nRowRuns;
    return nPageRuns > FIRST_STORE_CAPACITY ? nPageRuns : FIRST_STORE_CAPACITY;
}

// A store with room for the runs of the next row, the runs so far moved over.
int ComponentPass::GrowStore()
{
    const size_t nNeeded = static_cast<size_t>(m_nCurStart) + static_cast<size_t>(m_nRowCapacity);
    size_t nCapacity = m_pStore ? 2 * m_nStoreCapacity : FirstStoreCapacity();
    if (nCapacity < nNeeded)
        nCapacity = nNeeded;
    size_t nHeld = 0;
    void *pStore =
        PlatformTakeWorkBlock(
            (STORE_INTS_PER_RUN * nCapacity + ROW_EDGES_OVERRUN + RowStartInts()) * sizeof(int),
            &nHeld);
    if (!pStore) {
        PlatformReport(MSG_ROW_RUNS);
        return 0;
    }
    void *pOld = m_pStore;
    const size_t nOldBytes = m_nStoreBytes;
    const int *pnOldRowStart = m_pnRowStart, *pnOldEdges = m_pnEdges;
    const int *pnOldPrev = m_pnPrev;
    Place(pStore, nHeld);
    const size_t nRuns = static_cast<size_t>(m_nCurStart);
    if (pOld) {
        std::memcpy(m_pnRowStart, pnOldRowStart, static_cast<size_t>(m_nRows) * sizeof(int));
        std::memcpy(m_pnEdges, pnOldEdges, 2 * nRuns * sizeof(int));
        std::memcpy(m_pnPrev, pnOldPrev, nRuns * sizeof(int));
        PlatformReturnWorkBlock(pOld, nOldBytes);
    }
    return 1;
}

// The runs of one row into the store, as edge pairs; returns their count.
int ComponentPass::ScanRow(const unsigned char *pRow)
{
    int *const pnRowEdges = m_pnEdges + 2 * static_cast<size_t>(m_nCurStart);
    return ListRowEdges(pRow, m_ctx.n_nBytesPerLine, pnRowEdges) / 2;
}

int ComponentPass::Find(int nComp)
{
    while (m_pSlots[nComp].nParent != nComp) {
        m_pSlots[nComp].nParent = m_pSlots[m_pSlots[nComp].nParent].nParent;
        nComp = m_pSlots[nComp].nParent;
    }
    return nComp;
}

// Room for one more component number; says whether there is.
int ComponentPass::GrowSlots()
{
    const size_t nCapacity = 2 * static_cast<size_t>(m_nSlotCapacity);
    void *pSlots = PlatformRealloc(m_pSlots, nCapacity * sizeof(ComponentSlot));
    if (!pSlots) {
        PlatformReport(MSG_RUN_LIST_TABLE);
        return 0;
    }
    m_pSlots = static_cast<ComponentSlot *>(pSlots);
    m_nSlotCapacity = static_cast<int>(nCapacity);
    return 1;
}

// The other component's chain goes after the survivor's and its slot is left empty; runs that
// still carry its number find the survivor through the forest. The survivor started earlier, so
// its top is the smaller one already.
void ComponentPass::Merge(int nSurvivor, int nOther)
{
    ComponentSlot &dst = m_pSlots[nSurvivor];
    ComponentSlot &src = m_pSlots[nOther];
    src.nParent = nSurvivor;
    m_pnPrev[src.nFirst] = dst.nLast;
    dst.nLast = src.nLast;
    dst.nRunNum += src.nRunNum;
    src.nRunNum = 0;
    dst.nLeft = src.nLeft < dst.nLeft ? src.nLeft : dst.nLeft;
    dst.nEnd = src.nEnd > dst.nEnd ? src.nEnd : dst.nEnd;
    dst.nBottom = src.nBottom > dst.nBottom ? src.nBottom : dst.nBottom;
}

// A run that touches more than one run of the row above, the first of them the one at pnEdge
// (labelled at pnLabel, of component nComp) and the others up to the run's edge nEnd: the earliest
// component survives and the others join it in the order they were met. Returns the survivor.
// Rare on any page, so kept out of the row loop.
int ComponentPass::JoinTouching(const int *pnEdge, const int *pnLabel, const int *pnPrevEnd,
                                int nEnd, int nComp)
{
    int nTouch = 0;
    int nSurvivor = nComp;
    m_pnTouch[nTouch++] = nComp;
    for (pnEdge += 2, ++pnLabel; pnEdge < pnPrevEnd && pnEdge[0] <= nEnd; pnEdge += 2, ++pnLabel) {
        const int nOther = Find(*pnLabel);
        m_pnTouch[nTouch++] = nOther;
        if (nOther < nSurvivor)
            nSurvivor = nOther;
    }
    for (int t = 0; t < nTouch; ++t) {
        const int nOther = Find(m_pnTouch[t]);
        if (nOther != nSurvivor)
            Merge(nSurvivor, nOther);
    }
    return nSurvivor;
}

// Links the current row's runs to the previous row's. A run's edge pair [b, e) holds columns b to
// e - 1; two runs of neighbouring rows touch, corners included, when each one's end reaches the
// other's start: e' >= b and b' <= e. Both rows are ordered left to right and their runs are
// apart, so a previous-row run that ends before the current run's start can touch no later
// current run either: the search resumes past such runs and stops at the first run that starts
// beyond. It always stops by the row's last run, once a run starting past that one's end has been
// set aside. When a new component can't be entered, the row ends at the runs linked before it.
int ComponentPass::LinkRow()
{
    // Everything the loop reads is held locally: the stores below go through int pointers and
    // would otherwise make the compiler read the members again after each one.
    const int nPrev = m_nPrev, nCurStart = m_nCurStart, nCurEnd = m_nCurStart + m_nCur;
    const int y = m_nRows;
    const int *const pnPrevEdges = m_pnEdges + 2 * static_cast<size_t>(m_nPrevStart);
    const int *const pnPrevEnd = pnPrevEdges + 2 * static_cast<size_t>(nPrev);
    const int nLastPrevEnd = nPrev > 0 ? pnPrevEnd[-1] : -1;
    const int *pnCurEdge = m_pnEdges + 2 * static_cast<size_t>(nCurStart);
    int *pnLabel = m_pnCurLabel;
    int *const pnChain = m_pnPrev; // [run]: the run before it in its list
    ComponentSlot *pSlots = m_pSlots;
    int nSlotNum = m_nSlotNum;
    // The edge pair and the label of the first previous-row run left to test.
    const int *pnResume = pnPrevEdges;
    const int *pnResumeLabel = m_pnPrevLabel;
    for (int nRun = nCurStart; nRun < nCurEnd; ++nRun, pnCurEdge += 2, ++pnLabel) {
        const int b = pnCurEdge[0], e = pnCurEdge[1];
        if (b <= nLastPrevEnd) {
            while (pnResume[1] < b) {
                pnResume += 2;
                ++pnResumeLabel;
            }
            if (pnResume[0] <= e) {
                // A label was a live number when it was written; only a merge since makes it
                // stale, and its slot says so.
                int nComp = *pnResumeLabel;
                if (pSlots[nComp].nParent != nComp)
                    nComp = Find(nComp);
                // Past the row's last run stands the current row's first, which starts by e:
                // the bound is tested only when that start says to.
                if (pnResume[2] <= e && pnResume + 2 < pnPrevEnd)
                    nComp = JoinTouching(pnResume, pnResumeLabel, pnPrevEnd, e, nComp);
                // The run goes to the end of the component's list and into its box. Rows come
                // in order, so the run's row is the box's bottom.
                ComponentSlot &slot = pSlots[nComp];
                pnChain[nRun] = slot.nLast;
                slot.nLast = nRun;
                ++slot.nRunNum;
                slot.nLeft = b < slot.nLeft ? b : slot.nLeft;
                slot.nEnd = e > slot.nEnd ? e : slot.nEnd;
                slot.nBottom = y;
                *pnLabel = nComp;
                continue;
            }
        }
        // A new component number, holding the run.
        if (nSlotNum == m_nSlotCapacity) {
            if (!GrowSlots()) {
                m_nSlotNum = nSlotNum;
                m_nCur = nRun - nCurStart; // the runs linked so far
                return 0;
            }
            pSlots = m_pSlots;
        }
        pSlots[nSlotNum] = ComponentSlot{nSlotNum, 1, nRun, nRun, b, e, y, y};
        *pnLabel = nSlotNum++;
    }
    m_nSlotNum = nSlotNum;
    return 1;
}

// Makes the context's tables from the surviving numbers, in order: each gets its box and, for its
// run list, a one-entry block marked as not written and naming its last run. One group of blocks
// holds these and the room for every list of more than one run, so that a speckled page costs one
// request rather than one per speck and writing a list later never fails. The store and the
// group go to the context for the lists to be written from. When the tables or the group can't
// be obtained the table is left empty, the failure is reported when bReport, and the result is 0.
int ComponentPass::CopyOut(bool bReport)
{
    if (!m_ctx.n_ppCompRuns || !m_ctx.n_pComps || !m_pSlots)
        return 1;
    if (m_pnRowStart)
        m_pnRowStart[m_nRows] = m_nCurStart; // the end of the last row read
    int nLive = 0;
    size_t nBlocks = 0, nBlockBytes = 0;
    for (int i = 0; i < m_nSlotNum; ++i)
        if (m_pSlots[i].nRunNum > 0) {
            ++nLive;
            ++nBlocks;
            nBlockBytes += sizeof(CompRun);
            if (m_pSlots[i].nRunNum > 1) {
                ++nBlocks;
                nBlockBytes += static_cast<size_t>(m_pSlots[i].nRunNum) * sizeof(CompRun);
            }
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
    PlatformBlockGroup *pLists = PlatformOpenBlockGroup(nBlocks, nBlockBytes);
    if (!pLists) {
        if (bReport)
            PlatformReport(MSG_COMPONENT_RUNS);
        return 0;
    }
    int nListed = 0;
    for (int i = 0; i < m_nSlotNum; ++i) {
        const ComponentSlot &slot = m_pSlots[i];
        if (slot.nRunNum == 0)
            continue;
        CompRun *pRuns = static_cast<CompRun *>(PlatformTakeFromGroup(pLists, sizeof(CompRun)));
        pRuns[0] = CompRun{UNWRITTEN_RUN_LIST, slot.nLast, 0};
        m_ctx.n_ppCompRuns[nListed] = pRuns;
        m_ctx.n_pComps[nListed] =
            ComponentRecord{slot.nLeft, slot.nEnd - 1, slot.nTop, slot.nBottom, slot.nRunNum, 0};
        ++nListed;
    }
    m_ctx.n_nCompNum = nLive;
    m_ctx.n_compStore =
        ComponentStore{m_pStore, m_nStoreBytes, m_pnEdges, m_pnRowStart, m_nRows, m_pnPrev,
                       pLists, nLive};
    m_pStore = nullptr; // the context's now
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
        m_pnRowStart[y] = m_nCurStart;
        m_nCur = !m_pbRead || m_pbRead[y]
                     ? ScanRow(m_ctx.n_pImage + static_cast<size_t>(y) * m_ctx.n_nBytesPerLine)
                     : 0;
        const int nLinked = LinkRow();
        int *const pnDone = m_pnPrevLabel; // the row above is linked to for the last time
        m_pnPrevLabel = m_pnCurLabel;
        m_pnCurLabel = pnDone;
        m_nPrevStart = m_nCurStart;
        m_nPrev = m_nCur;
        m_nCurStart += m_nCur;
        ++m_nRows;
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
    return ExtractComponentsInRows(nullptr);
}

// The same from the rows that pbRead marks (every row when it is null); a row left out reads as
// white. The one body of both keeps the pass a local object, whose fields then stay in registers.
int CFormAnalyzer::ExtractComponentsInRows(const unsigned char *pbRead)
{
    ComponentPass pass(*this, pbRead);
    return pass.Run();
}
