/*
 * Computes running bounds over one side of a block's line table, so that walks can start by binary
 * search and stop early. Reset points the object at the context's own arrays without copying them,
 * so they must stay in place while it is used. Build derives the bounds from them, and the
 * searches read those bounds. Without an index the line searches offer the full range, which costs
 * time but loses no candidate. Widen keeps the bounds valid after a segment is edited.
 */
#include "lines/CrossingIndex.h"

#include <algorithm>
#include <climits>

CrossingIndex::~CrossingIndex()
{
    PlatformFree(m_pnHeap);
}

void CrossingIndex::Reset(const CFormAnalyzer &ctx, int b, bool bVertical)
{
    m_bVertical = bVertical;
    m_ppLines = bVertical ? ctx.n_pppVerLines[b] : ctx.n_pppHorLines[b];
    m_pnSegNum = bVertical ? ctx.n_ppnVerSegNum[b] : ctx.n_ppnHorSegNum[b];
    m_nLines = bVertical ? ctx.n_pnVerLineNum[b] : ctx.n_pnHorLineNum[b];
    // Stays false until Build has finished, so a Build that runs out of memory leaves plain walks.
    m_bIndexed = false;
    m_bAnySegment = false;
    for (int v = 0; v < m_nLines && !m_bAnySegment; ++v)
        m_bAnySegment = m_pnSegNum[v] > 0;
}

void CrossingIndex::Plain(const CFormAnalyzer &ctx, int b, bool bVertical)
{
    Reset(ctx, b, bVertical);
}

bool CrossingIndex::Describes(const CFormAnalyzer &ctx, int b) const
{
    if (b < 0 || b >= ctx.n_nBlockNum)
        return false;
    const LineSegment *const *ppLines = m_bVertical ? ctx.n_pppVerLines[b] : ctx.n_pppHorLines[b];
    const int nLines = m_bVertical ? ctx.n_pnVerLineNum[b] : ctx.n_pnHorLineNum[b];
    // Compares only the table's address and line count; an edited segment goes unnoticed here.
    return ppLines == m_ppLines && nLines == m_nLines;
}

int CrossingIndex::Build(const CFormAnalyzer &ctx, int b, bool bVertical)
{
    Reset(ctx, b, bVertical);
    long nSegments = 0;
    for (int v = 0; v < m_nLines; ++v)
        nSegments += m_pnSegNum[v];
    // Seven ints per line, one closing entry for m_pnSegStart and two ints per segment: 10 lines
    // with 30 segments need 70 + 1 + 60 = 131, which fits the inline array.
    const long nInts = 7L * m_nLines + 1 + 2 * nSegments;
    int *pnInts = m_anInline;
    if (nInts > INLINE_INTS) {
        if (nInts > m_nHeapInts) {
            // The old contents are not needed, so the block goes before a larger one is requested.
            // Zeroing the size keeps a failed request from leaving a false capacity for the next
            // Build.
            PlatformFree(m_pnHeap);
            m_nHeapInts = 0;
            m_pnHeap = static_cast<int *>(PlatformMalloc(static_cast<size_t>(nInts) * sizeof(int)));
            if (!m_pnHeap) {
                PlatformReport("Not enough memory!");
                return 0;
            }
            m_nHeapInts = nInts;
        }
        pnInts = m_pnHeap;
    }
    m_pnLineLow = pnInts;
    m_pnLineHigh = m_pnLineLow + m_nLines;
    m_pnPrefixHigh = m_pnLineHigh + m_nLines;
    m_pnSuffixLow = m_pnPrefixHigh + m_nLines;
    m_pnSegStart = m_pnSuffixLow + m_nLines;
    m_pnFirstPrefixHigh = m_pnSegStart + m_nLines + 1;
    m_pnFirstSuffixLow = m_pnFirstPrefixHigh + m_nLines;
    m_pnSegPrefixHigh = m_pnFirstSuffixLow + m_nLines;
    m_pnSegSuffixLow = m_pnSegPrefixHigh + nSegments;

    int nAt = 0;
    for (int v = 0; v < m_nLines; ++v) {
        const LineSegment *pSegs = m_ppLines[v];
        const int n = m_pnSegNum[v];
        // A line without segments reaches nothing.
        int nLow = INT_MAX, nHigh = INT_MIN;
        int nAlongHigh = INT_MIN;
        m_pnSegStart[v] = nAt;
        for (int i = 0; i < n; ++i) {
            nLow = std::min(nLow, CrossLow(pSegs[i]));
            nHigh = std::max(nHigh, CrossHigh(pSegs[i]));
            nAlongHigh = std::max(nAlongHigh, AlongHigh(pSegs[i]));
            // Along-highs 20, 15, 60 are stored as 20, 20, 60: sorted, and so searchable, even
            // when the segments are not.
            m_pnSegPrefixHigh[nAt + i] = nAlongHigh;
        }
        int nAlongLow = INT_MAX;
        for (int i = n - 1; i >= 0; --i) {
            nAlongLow = std::min(nAlongLow, AlongLow(pSegs[i]));
            m_pnSegSuffixLow[nAt + i] = nAlongLow;
        }
        m_pnLineLow[v] = nLow;
        m_pnLineHigh[v] = nHigh;
        nAt += n;
    }
    m_pnSegStart[m_nLines] = nAt;
    // A line without segments is passed over by the searches: it counts as lying nowhere.
    for (int v = 0; v < m_nLines; ++v) {
        const int nFirstHigh = m_pnSegNum[v] > 0 ? CrossHigh(m_ppLines[v][0]) : INT_MIN;
        m_pnFirstPrefixHigh[v] =
            v == 0 ? nFirstHigh : std::max(m_pnFirstPrefixHigh[v - 1], nFirstHigh);
    }
    for (int v = m_nLines - 1; v >= 0; --v) {
        const int nFirstLow = m_pnSegNum[v] > 0 ? CrossLow(m_ppLines[v][0]) : INT_MAX;
        m_pnFirstSuffixLow[v] =
            v == m_nLines - 1 ? nFirstLow : std::min(m_pnFirstSuffixLow[v + 1], nFirstLow);
    }
    // Line highs 12, 50, 48 give running highs 12, 50, 50. The loop after this one works from the
    // end: lows 10, 47, 45 give 10, 45, 45.
    for (int v = 0; v < m_nLines; ++v)
        m_pnPrefixHigh[v] =
            v == 0 ? m_pnLineHigh[0] : std::max(m_pnPrefixHigh[v - 1], m_pnLineHigh[v]);
    for (int v = m_nLines - 1; v >= 0; --v)
        m_pnSuffixLow[v] =
            v == m_nLines - 1 ? m_pnLineLow[v] : std::min(m_pnSuffixLow[v + 1], m_pnLineLow[v]);
    m_bIndexed = true;
    return 1;
}

bool CrossingIndex::MayMeet(int v, const FormRect &rect) const
{
    return !m_bIndexed || (m_pnLineHigh[v] >= Low(rect) && m_pnLineLow[v] <= High(rect));
}

FormRect CrossingIndex::Extent(int v) const
{
    // Far enough to be unbounded, near enough that the tolerance can't overflow.
    const int nFar = INT_MAX / 2;
    if (!m_bIndexed)
        return FormRect{-nFar, -nFar, nFar, nFar};
    const int nLow = m_pnLineLow[v], nHigh = m_pnLineHigh[v];
    return m_bVertical ? FormRect{nLow, -nFar, nHigh, nFar} : FormRect{-nFar, nLow, nFar, nHigh};
}

int CrossingIndex::FirstLineNotBefore(const FormRect &rect) const
{
    if (!m_bIndexed)
        return 0;
    const int nLow = m_bVertical ? rect.nLeft : rect.nTop;
    return static_cast<int>(
        std::lower_bound(m_pnFirstPrefixHigh, m_pnFirstPrefixHigh + m_nLines, nLow) -
        m_pnFirstPrefixHigh);
}

int CrossingIndex::LastLineNotAfter(const FormRect &rect) const
{
    if (!m_bIndexed)
        return m_nLines - 1;
    // Takes the line before the first running low above nHigh: lows 10, 48, 88 and a rectangle
    // ending at 60 give 2 - 1 = 1. The result is -1 when all lie after it.
    const int nHigh = m_bVertical ? rect.nRight : rect.nBottom;
    return static_cast<int>(
               std::upper_bound(m_pnFirstSuffixLow, m_pnFirstSuffixLow + m_nLines, nHigh) -
               m_pnFirstSuffixLow) -
           1;
}

// Each running bound is raised (lowered) where it lies short of the segment's new extent, as far
// as it does: past that point it is at least as wide already.
void CrossingIndex::Widen(int v, int i)
{
    if (!m_bIndexed)
        return;
    // Read from the table, so the segment must already hold its new coordinates. The segment
    // counts must be unchanged, since m_pnSegStart is not rebuilt.
    const LineSegment &seg = m_ppLines[v][i];
    const int nLow = CrossLow(seg), nHigh = CrossHigh(seg);
    m_pnLineLow[v] = std::min(m_pnLineLow[v], nLow);
    m_pnLineHigh[v] = std::max(m_pnLineHigh[v], nHigh);
    for (int u = v; u < m_nLines && m_pnPrefixHigh[u] < nHigh; ++u)
        m_pnPrefixHigh[u] = nHigh;
    for (int u = v; u >= 0 && m_pnSuffixLow[u] > nLow; --u)
        m_pnSuffixLow[u] = nLow;
    if (i == 0) {
        for (int u = v; u < m_nLines && m_pnFirstPrefixHigh[u] < nHigh; ++u)
            m_pnFirstPrefixHigh[u] = nHigh;
        for (int u = v; u >= 0 && m_pnFirstSuffixLow[u] > nLow; --u)
            m_pnFirstSuffixLow[u] = nLow;
    }
    const int nAlongLow = AlongLow(seg), nAlongHigh = AlongHigh(seg);
    const int k = m_pnSegStart[v] + i;
    // Stays inside line v's entries, because the running bounds start afresh with each line.
    for (int u = k; u < m_pnSegStart[v + 1] && m_pnSegPrefixHigh[u] < nAlongHigh; ++u)
        m_pnSegPrefixHigh[u] = nAlongHigh;
    for (int u = k; u >= m_pnSegStart[v] && m_pnSegSuffixLow[u] > nAlongLow; --u)
        m_pnSegSuffixLow[u] = nAlongLow;
}

// Both running bounds grow with v, so each search is a binary one.
int CrossingIndex::FirstLineReaching(int nLow) const
{
    // The caller has already taken the tolerance off nLow. A result of m_nLines means no line
    // reaches it, and the forward walk ends at once.
    return static_cast<int>(std::lower_bound(m_pnPrefixHigh, m_pnPrefixHigh + m_nLines, nLow) -
                            m_pnPrefixHigh);
}

int CrossingIndex::LastLineStartingBy(int nHigh) const
{
    return static_cast<int>(std::upper_bound(m_pnSuffixLow, m_pnSuffixLow + m_nLines, nHigh) -
                            m_pnSuffixLow) -
           1;
}

int CrossingIndex::FirstSegmentReaching(int v, int nLow) const
{
    // Searches line v's entries alone, as the bounds are not sorted from one line to the next.
    // When no segment reaches nLow the result is the end of that range, so WalkSegments visits
    // nothing.
    return static_cast<int>(std::lower_bound(m_pnSegPrefixHigh + m_pnSegStart[v],
                                             m_pnSegPrefixHigh + m_pnSegStart[v + 1], nLow) -
                            m_pnSegPrefixHigh);
}
