// The component table holds the blocks first and every other component after them. A block that
// goes takes its component with it, and every later entry moves down one place, so a stage that
// removes many blocks one at a time would move the whole table as often. Such a stage sets the
// other components aside for its duration instead: while the scope lives, the table ends after
// the last block, a removal moves only the blocks after it, and the components set aside move
// down once, over all the places freed, when the scope ends (on every path out of the stage).
// The table then stands exactly as the removals one by one would have left it. The stage must
// look at blocks only, and add none.
#pragma once

#include <cstring>

#include "context/FormAnalyzer.h"

class BlockTableScope {
  public:
    explicit BlockTableScope(CFormAnalyzer &ctx)
        : m_ctx(ctx), m_nBlocks(ctx.n_nBlockNum), m_nOthers(ctx.n_nCompNum - ctx.n_nBlockNum)
    {
        if (m_nOthers > 0)
            ctx.n_nCompNum = ctx.n_nBlockNum;
    }
    ~BlockTableScope()
    {
        if (m_nOthers <= 0)
            return;
        const int nLeft = m_ctx.n_nBlockNum;
        if (nLeft < m_nBlocks && m_ctx.n_pComps && m_ctx.n_ppCompRuns) {
            std::memmove(m_ctx.n_pComps + nLeft, m_ctx.n_pComps + m_nBlocks,
                         static_cast<size_t>(m_nOthers) * sizeof(ComponentRecord));
            std::memmove(m_ctx.n_ppCompRuns + nLeft, m_ctx.n_ppCompRuns + m_nBlocks,
                         static_cast<size_t>(m_nOthers) * sizeof(CompRun *));
        }
        m_ctx.n_nCompNum = nLeft + m_nOthers;
    }
    BlockTableScope(const BlockTableScope &) = delete;
    BlockTableScope &operator=(const BlockTableScope &) = delete;

  private:
    CFormAnalyzer &m_ctx;
    const int m_nBlocks; // blocks when the scope began; the others stand after them
    const int m_nOthers; // components set aside
};
