// Component extraction: the first pass over the working image. Each row becomes black runs (small
// white gaps inside a byte closed), and runs of consecutive rows that touch, corners included,
// are linked into 8-connected components. Afterwards n_pComps holds one bounding box and run count
// per component and n_ppCompRuns one run list per component, numbered in the raster order of
// their first run. A run list holds its runs in the order they were attached: a row's runs as the
// rows go by, and when two components meet, the later one's runs after the earlier one's.
//
// Inside the pass a component keeps the number it was given when it started; components that are
// merged away leave an empty slot, and the slots are closed up once at the end (or when the pass
// stops on exhausted memory). The surviving components keep their order, so the table comes out
// exactly as if every merge had removed its entry at once, without moving the table on every
// merge. Labels on the runs of the two live rows are resolved through a forest of merged numbers.
// A merge never copies the larger side: a component's runs are a chain of pieces (run lists of
// components that joined it, in the order they joined), new runs go to the last piece, and a
// component larger than the one it joins is linked in as pieces rather than copied. Each chain
// becomes one list when the slots are closed up. A comb of teeth each older than the last, which
// joins the growing component into every tooth in turn, so costs no more than any other page.
#include <cstdint>
#include <cstring>

#include "components/WordGaps.h"
#include "context/FormAnalyzer.h"

namespace {
// Room for the runs of a new component's list; lists double from there. Most components of a
// speckled page never grow past one or two runs, and two runs fill the smallest heap block.
constexpr int FIRST_RUN_CAPACITY = 2;

const char *const MSG_NO_MEMORY = "Not enough memory!";
const char *const MSG_ROW_RUNS = "Not enough memory ---vek!--1";
const char *const MSG_TOUCHING_RUNS = "Not enough memory ---vek!--2";
const char *const MSG_RUN_LIST_TABLE = "Not enough memory--4";
const char *const MSG_COMPONENT_RUNS = "Not enough memory--5";
const char *const MSG_PREVIOUS_ROW = "Not enough memory ---vek!--7";

// What the pass keeps per component number besides the context's tables. The number's run list
// in n_ppCompRuns is one piece of a chain.
struct ComponentSlot {
    int nParent;    // the number it was merged into; itself while it is alive
    int nPieceRuns; // runs in its run list
    int nNext;      // the number whose run list comes next in the chain; -1 at its end
    int nLast;      // for a live component, the number whose run list ends its chain
};

class ComponentPass {
public:
    explicit ComponentPass(CFormAnalyzer &ctx) : m_ctx(ctx) {}
    ~ComponentPass()
    {
        PlatformFree(m_pCur);
        PlatformFree(m_pPrev);
        PlatformFree(m_pnTouch);
        PlatformFree(m_pSlots);
    }
    ComponentPass(const ComponentPass &) = delete;
    ComponentPass &operator=(const ComponentPass &) = delete;

    int Run();

private:
    int Start();
    void ScanRow(const unsigned char *pRow, int nY);
    int LinkRow();
    int StartComponent(RowRun &run);
    int Reserve(int nComp, int nRunNum);
    int AppendRun(int nComp, const RowRun &run);
    int Merge(int nSurvivor, int nOther);
    int Find(int nComp);
    int JoinPieces(int nComp, bool bReport);
    int CloseUp(bool bReport);
    void ComputeBoxes();

    void Emit(int nX1, int nX2, int nY)
    {
        m_pCur[m_nCur++] = RowRun{nX1, nX2, nY, -1};
    }

    CFormAnalyzer &m_ctx;
    RowRun *m_pCur = nullptr;  // runs of the row being linked
    RowRun *m_pPrev = nullptr; // runs of the row above, with their labels
    int m_nCur = 0;
    int m_nPrev = 0;
    int *m_pnTouch = nullptr;  // components of the previous-row runs that touch the current run
    ComponentSlot *m_pSlots = nullptr;
    int m_nTableCapacity = 0; // entries n_pComps, n_ppCompRuns and m_pSlots have room for
};

// The context's tables with room for one entry, and the row buffers. A row has at most two runs
// per byte (each run ends in some byte, and a byte holds at most two runs), so the buffers are
// sized for the worst row once and never grow.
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
    m_nTableCapacity = 1;

    const int nBytes = m_ctx.n_nBytesPerLine > 0 ? m_ctx.n_nBytesPerLine : 0;
    const size_t nRowCapacity = 2 * static_cast<size_t>(nBytes);
    m_pCur = static_cast<RowRun *>(PlatformCalloc(nRowCapacity, sizeof(RowRun)));
    if (!m_pCur) {
        PlatformReport(MSG_ROW_RUNS);
        return 0;
    }
    m_pnTouch = static_cast<int *>(PlatformCalloc(nRowCapacity, sizeof(int)));
    if (!m_pnTouch) {
        PlatformReport(MSG_TOUCHING_RUNS);
        return 0;
    }
    m_pPrev = static_cast<RowRun *>(PlatformCalloc(nRowCapacity, sizeof(RowRun)));
    if (!m_pPrev) {
        PlatformReport(MSG_PREVIOUS_ROW);
        return 0;
    }
    return 1;
}

// The runs of one row, left to right, eight bytes at a time: the word's byte gaps are closed,
// and its edges (a pixel whose colour differs from the pixel on its left) alternately open and
// close a run; the pixel left of the row counts as white. At most one run is open across a word
// boundary. All 8 x bytes-per-row positions are read: black spare bits at the end of a row make
// runs too; past the row the last word is white.
void ComponentPass::ScanRow(const unsigned char *pRow, int nY)
{
    const int nBytes = m_ctx.n_nBytesPerLine;
    int nOpen = -1;          // first column of the run that is still open; -1 when none is
    uint64_t nCarry = 0;     // the previous word's last pixel, in the top bit
    m_nCur = 0;
    for (int i = 0; i < nBytes; i += 8) {
        const uint64_t nWord = LoadRowWord(pRow + i, nBytes - i);
        if ((nWord | nCarry) == 0)
            continue; // white, and no run open
        const uint64_t nClosed = CloseGapsInBytes(nWord);
        uint64_t nEdges = nClosed ^ ((nClosed >> 1) | nCarry);
        nCarry = nClosed << 63;
        const int x = 8 * i;
        if (nOpen >= 0 && nEdges) { // the first edge ends the run that came in open
            const int k = FirstPixel(nEdges);
            nEdges ^= (uint64_t(1) << 63) >> k;
            Emit(nOpen, x + k - 1, nY);
            nOpen = -1;
        }
        while (nEdges) { // the rest come in pairs: a start, then the first white after it
            const int k = FirstPixel(nEdges);
            nEdges ^= (uint64_t(1) << 63) >> k;
            if (!nEdges) {
                nOpen = x + k;
                break;
            }
            const int e = FirstPixel(nEdges);
            nEdges ^= (uint64_t(1) << 63) >> e;
            Emit(x + k, x + e - 1, nY);
        }
    }
    if (nOpen >= 0)
        Emit(nOpen, 8 * nBytes - 1, nY);
}

int ComponentPass::Find(int nComp)
{
    while (m_pSlots[nComp].nParent != nComp) {
        m_pSlots[nComp].nParent = m_pSlots[m_pSlots[nComp].nParent].nParent;
        nComp = m_pSlots[nComp].nParent;
    }
    return nComp;
}

// The room a run list has: it starts with FIRST_RUN_CAPACITY runs and doubles whenever a run
// would not fit, so it is the least such size that holds the list's runs.
int Capacity(int nRunNum)
{
    int nCapacity = FIRST_RUN_CAPACITY;
    while (nCapacity < nRunNum)
        nCapacity *= 2;
    return nCapacity;
}

// Makes room for nRunNum runs in the run list of number nComp, doubling its capacity.
int ComponentPass::Reserve(int nComp, int nRunNum)
{
    const int nCapacity = Capacity(m_pSlots[nComp].nPieceRuns);
    if (nRunNum <= nCapacity)
        return 1;
    void *pRuns = PlatformRealloc(m_ctx.n_ppCompRuns[nComp],
                                  static_cast<size_t>(Capacity(nRunNum)) * sizeof(CompRun));
    if (!pRuns) {
        PlatformReport(MSG_COMPONENT_RUNS);
        return 0;
    }
    m_ctx.n_ppCompRuns[nComp] = static_cast<CompRun *>(pRuns);
    return 1;
}

// The run goes to the last piece of the component's chain.
int ComponentPass::AppendRun(int nComp, const RowRun &run)
{
    const int nLast = m_pSlots[nComp].nLast;
    ComponentSlot &piece = m_pSlots[nLast];
    if (!Reserve(nLast, piece.nPieceRuns + 1))
        return 0;
    m_ctx.n_ppCompRuns[nLast][piece.nPieceRuns++] = CompRun{run.nX1, run.nX2, run.nY};
    ++m_ctx.n_pComps[nComp].nRunNum;
    return 1;
}

// A new component at the end of the table, its list holding the run. The component count grows
// only once every table has its entry.
int ComponentPass::StartComponent(RowRun &run)
{
    const int n = m_ctx.n_nCompNum;
    if (n == m_nTableCapacity) {
        const size_t nCapacity = 2 * static_cast<size_t>(m_nTableCapacity);
        void *pLists = PlatformRealloc(m_ctx.n_ppCompRuns, nCapacity * sizeof(CompRun *));
        if (!pLists) {
            PlatformReport(MSG_RUN_LIST_TABLE);
            return 0;
        }
        m_ctx.n_ppCompRuns = static_cast<CompRun **>(pLists);
        void *pComps = PlatformRealloc(m_ctx.n_pComps, nCapacity * sizeof(ComponentRecord));
        if (!pComps) {
            PlatformReport(MSG_NO_MEMORY);
            return 0;
        }
        m_ctx.n_pComps = static_cast<ComponentRecord *>(pComps);
        void *pSlots = PlatformRealloc(m_pSlots, nCapacity * sizeof(ComponentSlot));
        if (!pSlots) {
            PlatformReport(MSG_NO_MEMORY);
            return 0;
        }
        m_pSlots = static_cast<ComponentSlot *>(pSlots);
        m_nTableCapacity = static_cast<int>(nCapacity);
    }
    CompRun *pRuns =
        static_cast<CompRun *>(PlatformMalloc(FIRST_RUN_CAPACITY * sizeof(CompRun)));
    if (!pRuns) {
        PlatformReport(MSG_NO_MEMORY);
        return 0;
    }
    pRuns[0] = CompRun{run.nX1, run.nX2, run.nY};
    m_ctx.n_ppCompRuns[n] = pRuns;
    m_ctx.n_pComps[n] = ComponentRecord{0, 0, 0, 0, 1, 0};
    m_pSlots[n] = ComponentSlot{n, 1, -1, n};
    m_ctx.n_nCompNum = n + 1;
    run.nLabel = n;
    return 1;
}

// Puts the other component's runs after the survivor's and leaves its slot empty; runs that
// still carry its number find the survivor through the forest. A component no larger than the
// survivor has its runs copied to the end of the survivor's last piece (a run is copied only into
// a component at least twice as large as its own, so no more often than the table doubles); a
// larger one has its chain linked after the survivor's, so it is not copied at all.
int ComponentPass::Merge(int nSurvivor, int nOther)
{
    ComponentSlot &dst = m_pSlots[nSurvivor];
    ComponentSlot &src = m_pSlots[nOther];
    const int nOtherRuns = m_ctx.n_pComps[nOther].nRunNum;
    if (nOtherRuns <= m_ctx.n_pComps[nSurvivor].nRunNum) {
        ComponentSlot &last = m_pSlots[dst.nLast];
        if (!Reserve(dst.nLast, last.nPieceRuns + nOtherRuns))
            return 0;
        for (int p = nOther; p >= 0; p = m_pSlots[p].nNext) {
            std::memcpy(m_ctx.n_ppCompRuns[dst.nLast] + last.nPieceRuns, m_ctx.n_ppCompRuns[p],
                        static_cast<size_t>(m_pSlots[p].nPieceRuns) * sizeof(CompRun));
            last.nPieceRuns += m_pSlots[p].nPieceRuns;
            PlatformFree(m_ctx.n_ppCompRuns[p]);
            m_ctx.n_ppCompRuns[p] = nullptr;
        }
    } else {
        m_pSlots[dst.nLast].nNext = nOther;
        dst.nLast = src.nLast;
    }
    m_ctx.n_pComps[nSurvivor].nRunNum += nOtherRuns;
    m_ctx.n_pComps[nOther].nRunNum = 0;
    src.nParent = nSurvivor;
    return 1;
}

// Links the current row's runs to the previous row's. Touching means overlapping or meeting at a
// corner. Both rows are ordered left to right and their runs are apart, so a previous-row run
// that ends left of the current run's start (less one) can touch no later current run either:
// the search resumes past such runs and stops at the first run that starts beyond (plus one).
int ComponentPass::LinkRow()
{
    int nResume = 0;
    for (int c = 0; c < m_nCur; ++c) {
        RowRun &cur = m_pCur[c];
        while (nResume < m_nPrev && m_pPrev[nResume].nX2 + 1 < cur.nX1)
            ++nResume;
        int nTouch = 0;
        int nSurvivor = -1;
        for (int p = nResume; p < m_nPrev && m_pPrev[p].nX1 - 1 <= cur.nX2; ++p) {
            const int nComp = Find(m_pPrev[p].nLabel);
            m_pnTouch[nTouch++] = nComp;
            if (nSurvivor < 0 || nComp < nSurvivor)
                nSurvivor = nComp;
        }
        if (nTouch == 0) {
            if (!StartComponent(cur))
                return 0;
            continue;
        }
        // The earliest component survives; the others join it in the order they were met.
        for (int t = 0; t < nTouch; ++t) {
            const int nComp = Find(m_pnTouch[t]);
            if (nComp != nSurvivor && !Merge(nSurvivor, nComp))
                return 0;
        }
        if (!AppendRun(nSurvivor, cur))
            return 0;
        cur.nLabel = nSurvivor;
    }
    return 1;
}

// Makes the chain of live component nComp one run list. The largest piece keeps its block (grown
// when it has too little room): its runs move up to their place and the other pieces' runs are
// copied around them, in chain order, and their lists are released, so that the largest list is
// never held twice. When the block can't grow, the component keeps its first piece's runs alone
// (reported when bReport) and the function returns 0.
int ComponentPass::JoinPieces(int nComp, bool bReport)
{
    ComponentSlot &first = m_pSlots[nComp];
    if (first.nNext < 0)
        return 1;
    int nLargest = nComp, nBefore = 0, nAt = 0;
    for (int p = nComp; p >= 0; nAt += m_pSlots[p].nPieceRuns, p = m_pSlots[p].nNext)
        if (m_pSlots[p].nPieceRuns > m_pSlots[nLargest].nPieceRuns) {
            nLargest = p;
            nBefore = nAt;
        }
    const int nTotal = m_ctx.n_pComps[nComp].nRunNum;
    const int nLargestRuns = m_pSlots[nLargest].nPieceRuns;
    CompRun *pRuns = m_ctx.n_ppCompRuns[nLargest];
    if (Capacity(nLargestRuns) < nTotal) {
        pRuns = static_cast<CompRun *>(
            PlatformRealloc(pRuns, static_cast<size_t>(nTotal) * sizeof(CompRun)));
        if (!pRuns) {
            if (bReport)
                PlatformReport(MSG_COMPONENT_RUNS);
            for (int p = first.nNext; p >= 0; p = m_pSlots[p].nNext) {
                PlatformFree(m_ctx.n_ppCompRuns[p]);
                m_ctx.n_ppCompRuns[p] = nullptr;
            }
            first.nNext = -1;
            m_ctx.n_pComps[nComp].nRunNum = first.nPieceRuns;
            return 0;
        }
    }
    std::memmove(pRuns + nBefore, pRuns, static_cast<size_t>(nLargestRuns) * sizeof(CompRun));
    nAt = 0;
    for (int p = nComp; p >= 0; p = m_pSlots[p].nNext) {
        const int nRuns = m_pSlots[p].nPieceRuns;
        if (p != nLargest) {
            std::memcpy(pRuns + nAt, m_ctx.n_ppCompRuns[p],
                        static_cast<size_t>(nRuns) * sizeof(CompRun));
            PlatformFree(m_ctx.n_ppCompRuns[p]);
        }
        m_ctx.n_ppCompRuns[p] = nullptr;
        nAt += nRuns;
    }
    m_ctx.n_ppCompRuns[nComp] = pRuns;
    first.nNext = -1;
    first.nLast = nComp;
    first.nPieceRuns = nTotal;
    return 1;
}

// Joins every live component's chain into one list, then closes up the slots of merged
// components, keeping the survivors in order. Returns 0 when a chain could not be joined (the
// first such failure reported when bReport); the table is valid either way.
int ComponentPass::CloseUp(bool bReport)
{
    if (!m_ctx.n_ppCompRuns || !m_ctx.n_pComps || !m_pSlots)
        return 1;
    int nJoined = 1;
    for (int i = 0; i < m_ctx.n_nCompNum; ++i)
        if (m_pSlots[i].nParent == i && !JoinPieces(i, bReport && nJoined))
            nJoined = 0;
    int nLive = 0;
    for (int i = 0; i < m_ctx.n_nCompNum; ++i) {
        if (m_pSlots[i].nParent != i)
            continue;
        m_ctx.n_ppCompRuns[nLive] = m_ctx.n_ppCompRuns[i];
        m_ctx.n_pComps[nLive] = m_ctx.n_pComps[i];
        ++nLive;
    }
    m_ctx.n_nCompNum = nLive;
    return nJoined;
}

void ComponentPass::ComputeBoxes()
{
    for (int i = 0; i < m_ctx.n_nCompNum; ++i) {
        ComponentRecord &comp = m_ctx.n_pComps[i];
        const CompRun *pRuns = m_ctx.n_ppCompRuns[i];
        comp.nLeft = pRuns[0].nX1;
        comp.nRight = pRuns[0].nX2;
        comp.nTop = comp.nBottom = pRuns[0].nY;
        for (int r = 1; r < comp.nRunNum; ++r) {
            const CompRun &run = pRuns[r];
            if (run.nX1 < comp.nLeft)
                comp.nLeft = run.nX1;
            if (run.nX2 > comp.nRight)
                comp.nRight = run.nX2;
            if (run.nY < comp.nTop)
                comp.nTop = run.nY;
            if (run.nY > comp.nBottom)
                comp.nBottom = run.nY;
        }
    }
}

int ComponentPass::Run()
{
    if (!Start())
        return 0;
    const int nRows = (m_ctx.n_pImage && m_ctx.n_nBytesPerLine > 0) ? m_ctx.n_nHeight : 0;
    for (int y = 0; y < nRows; ++y) {
        ScanRow(m_ctx.n_pImage + static_cast<size_t>(y) * m_ctx.n_nBytesPerLine, y);
        if (!LinkRow()) {
            // What was linked so far stays, as a valid table for release; the failure has been
            // reported already.
            CloseUp(false);
            return 0;
        }
        RowRun *pSwap = m_pPrev;
        m_pPrev = m_pCur;
        m_pCur = pSwap;
        m_nPrev = m_nCur;
    }
    if (!CloseUp(true))
        return 0;
    ComputeBoxes();
    return 1;
}
} // namespace

// Builds the component table from the working image. Returns 1, or 0 after an out-of-memory
// message; the table then holds what was linked before the failed step (boxes not computed) and
// is released by the context as usual.
int CFormAnalyzer::ExtractComponents()
{
    ComponentPass pass(*this);
    return pass.Run();
}
