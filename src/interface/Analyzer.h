// The analyzer handle behind the ostrane_... functions, and the one road every analysing entry
// takes (the handle's, the compatibility layer's, the internal per-call entry): analyse, obtain
// everything handed out, erase, keep the erased page.
#pragma once

#include <cstddef>

#include "interface/PageTables.h"
#include "ostrane.h"
#include "platform/Platform.h"

class CFormAnalyzer;

// A page kept after an analysis, erased of its ruling lines, in the page layout; all zero when
// none is kept.
struct RetainedPage {
    unsigned char *pBits;
    int nWidth;
    int nHeight;
    int nBytesPerLine;
};

// The texts the library reported during one call, kept inline so that reporting never allocates
// (an allocation there could fail and change what the call itself sees).
struct CallMessages {
    int nCount;
    char aszTexts[OSTRANE_MAX_MESSAGES][OSTRANE_MAX_MESSAGE_LENGTH + 1];
};

// The whole cells of the tables of one analysis: table t's cells are
// pCells[pnFirstCell[t] .. pnFirstCell[t + 1] - 1].
struct WholeCellTable {
    ostrane_cell *pCells;
    int *pnFirstCell; // nTableNum + 1 entries
};

// Plain data only, so that the compatibility layer's process-wide handle is set up before any
// code runs and needs no constructor.
struct ostrane_analyzer {
    int nSingleBlock;
    int nShadingFilter;
    int nResolution;
    RetainedPage page;
    unsigned char *pCut; // the last cut-out handed out; null when none
    FormTables *pTables; // the last analysis's tables; null after a failed one
    WholeCellTable cells;
    int nCode;
    char szError[160];
    CallMessages messages;
};

// What a call hands out, obtained from the analysed context before the page is touched.
class HandOut {
  public:
    enum { BUILT = 1, OUT_OF_MEMORY = 0, NOTHING = -1 };
    // BUILT, OUT_OF_MEMORY with nothing left allocated, or NOTHING (no table to hand out: nothing
    // left allocated, the call fails quietly).
    virtual int Build(const CFormAnalyzer &ctx, bool bSingleBlock) = 0;
    // Undoes a successful Build.
    virtual void Release() = 0;

  protected:
    ~HandOut() = default;
};

struct AnalysisRequest {
    unsigned char *pImage;
    int nWidth;
    int nHeight;
    int nResolution;
    bool bSingleBlock;
    bool bShadingFilter;
    PageSkew *pSkew = nullptr; // the page's skew as GetFormSkew gives it; null: not measured
};

// Analyses the page (one block, or one per table with the shading filter as asked), builds the
// hand-out, then takes the retained page's block from pKeep (null: no page is kept), and only
// then erases the reported tables' lines from the page and copies it into pKeep. Returns 1, or 0
// with the page untouched: the analysis found nothing, or memory ran out (reported), and pKeep
// then holds what it held.
int AnalyzeAndHandOut(const AnalysisRequest &request, HandOut &handOut, RetainedPage *pKeep);

// The retained page's block: pKeep's, grown when it holds too little. pKeep holds no page from
// then on (its block is the caller's) until KeepPage. Null when it can't be had; pKeep then stays
// as it was.
unsigned char *TakeRetainedBlock(RetainedPage *pKeep, size_t nBytes);
void KeepPage(RetainedPage *pKeep, unsigned char *pBits, int nWidth, int nHeight,
              int nBytesPerLine);
void ReleaseRetainedPage(RetainedPage *pKeep);

// The tables record of the chosen blocks of an analysed context (every block with a cell, or
// block 0 alone for the single block), and its release.
FormTables *BuildTables(const CFormAnalyzer &ctx, bool bSingleBlock);
void ReleaseTables(FormTables *pTables, int nFilled);

// The results of the last analysis (tables, whole cells) and the last cut-out, released; the kept
// page stays.
void ReleaseResults(ostrane_analyzer *a);
// Whole cell `cell` of table `table` of the last analysis; null when there is no such cell.
const ostrane_cell *WholeCell(const ostrane_analyzer *a, int table, int cell);

// The compatibility layer's process-wide handle.
ostrane_analyzer &LegacyAnalyzer();

// Routes the library's reports on this thread to the handle's message list for the life of the
// object, and clears the list and the thread's failure count at its start. Nests.
class CallScope {
  public:
    explicit CallScope(ostrane_analyzer *pAnalyzer);
    ~CallScope();
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;
    // Whether an allocation request of this thread failed during the scope.
    bool RanOutOfMemory() const;
    // Ends the call with a code and its reason (printf-style; null: the code's own text).
    int Finish(int nCode, const char *pszFormat = nullptr, ...)
        __attribute__((format(printf, 3, 4)));

  private:
    ostrane_analyzer *m_pAnalyzer;
    PlatformMessageSink m_pfnPreviousSink;
    void *m_pPreviousUser;
    long m_nFailedAtStart;
};
