// An index over the lines of one side of a block (its vertical lines, say) for the searches that
// look, in line order, for the segments meeting a segment of the other side. Two segments can
// meet only when they come within JUNCTION_TOLERANCE of each other; a plain walk tries every
// segment of every line, which makes a search as long as the block's whole table. The index keeps
// each line's extent across the lines (the union of its segments' nX1..nX2 for vertical lines)
// with running bounds over the lines, and running bounds along each line over its segments, so
// that a walk passes over every line and segment that can't come near without looking at them,
// and meets the others in the order of the plain walk. Lines need not be in order for that; in
// order, a walk looks at little more than the lines that come near.
//
// It describes the tables as they stand when it is built and holds while the indexed side is not
// edited (a stage that edits only the other side may keep it, one that edits a segment widens
// it). Small tables are indexed in the object itself; larger ones need a block from the heap.
#pragma once

#include <algorithm>

#include "context/FormAnalyzer.h"

class CrossingIndex {
  public:
    CrossingIndex() = default;
    ~CrossingIndex();
    CrossingIndex(const CrossingIndex &) = delete;
    CrossingIndex &operator=(const CrossingIndex &) = delete;

    // Indexes the vertical (bVertical) or horizontal lines of block b as they stand. Returns 0
    // after "Not enough memory!" when the index can't get its memory (it then walks plainly).
    int Build(const CFormAnalyzer &ctx, int b, bool bVertical);
    // No index: every walk tries every segment of every line, as a single search may as well.
    void Plain(const CFormAnalyzer &ctx, int b, bool bVertical);
    // Whether this is still the table of block b's lines that was indexed (a removed block puts
    // the next one in its place).
    bool Describes(const CFormAnalyzer &ctx, int b) const;
    // Whether any line has a segment, so that a plain walk would try at least one pair.
    bool HasSegments() const { return m_bAnySegment; }

    // Calls visit(v, i) for segment i of line v, lines first to last (bForward) or last to
    // first, each line's segments first to last, skipping only segments that lie too far from
    // rect (a rectangle of the other side) to meet it, until visit returns true. Returns whether
    // a visit ended the walk.
    template <typename Visit> bool Walk(const FormRect &rect, bool bForward, Visit visit) const
    {
        return WalkFrom(bForward ? 0 : m_nLines - 1, rect, bForward, visit);
    }
    // The same walk, beginning at line vFirst.
    template <typename Visit>
    bool WalkFrom(int vFirst, const FormRect &rect, bool bForward, Visit visit) const;
    // The walk over the segments of line v alone.
    template <typename Visit> bool WalkLine(int v, const FormRect &rect, Visit visit) const;
    // Whether any segment of line v may come near rect.
    bool MayMeet(int v, const FormRect &rect) const;
    // A rectangle over line v's extent across the lines, unbounded along them: every segment of
    // the other side that meets line v comes near it. Unbounded both ways without an index.
    FormRect Extent(int v) const;
    // For the searches that place a line by its segment 0 alone: every line before the first one
    // returned has segment 0 wholly before rect across the lines, and every line after the last
    // one returned has it wholly after. Without an index, the first and the last line.
    int FirstLineNotBefore(const FormRect &rect) const;
    int LastLineNotAfter(const FormRect &rect) const;
    // A stage that edits segment i of line v keeps the index by widening its bounds over the
    // segment's new extents. Bounds that are wider than the segments only let more segments be
    // looked at, never fewer, so the walks stay exact.
    void Widen(int v, int i);

  private:
    // Which coordinates run across the indexed lines and which along them.
    int CrossLow(const LineSegment &s) const { return m_bVertical ? s.nX1 : s.nY1; }
    int CrossHigh(const LineSegment &s) const { return m_bVertical ? s.nX2 : s.nY2; }
    int AlongLow(const LineSegment &s) const { return m_bVertical ? s.nY1 : s.nX1; }
    int AlongHigh(const LineSegment &s) const { return m_bVertical ? s.nY2 : s.nX2; }
    void Reset(const CFormAnalyzer &ctx, int b, bool bVertical);
    int FirstLineReaching(int nLow) const;           // first v whose running high reaches nLow
    int LastLineStartingBy(int nHigh) const;         // last v whose running low is at most nHigh
    int FirstSegmentReaching(int v, int nLow) const; // flat index, within line v's segments
    template <typename Visit>
    bool WalkSegments(int v, int nAlongLow, int nAlongHigh, Visit &visit) const;
    // The ranges a segment of the indexed side must reach to come within the tolerance of rect.
    int Low(const FormRect &r) const
    {
        return (m_bVertical ? r.nLeft : r.nTop) - JUNCTION_TOLERANCE;
    }
    int High(const FormRect &r) const
    {
        return (m_bVertical ? r.nRight : r.nBottom) + JUNCTION_TOLERANCE;
    }
    int AlongLow(const FormRect &r) const
    {
        return (m_bVertical ? r.nTop : r.nLeft) - JUNCTION_TOLERANCE;
    }
    int AlongHigh(const FormRect &r) const
    {
        return (m_bVertical ? r.nBottom : r.nRight) + JUNCTION_TOLERANCE;
    }

    static constexpr int INLINE_INTS = 1024;

    LineSegment *const *m_ppLines = nullptr; // the indexed table
    const int *m_pnSegNum = nullptr;
    int m_nLines = 0;
    bool m_bVertical = true;
    bool m_bIndexed = false;
    bool m_bAnySegment = false;
    // Per line: its extent across, the highest high of lines 0..v, the lowest low of lines v..
    // and the first of its segments in the per-segment arrays (one more entry at the end). Per
    // segment: the highest along-high of its line's segments up to it, the lowest along-low of
    // the line's segments from it on.
    int *m_pnLineLow = nullptr;
    int *m_pnLineHigh = nullptr;
    int *m_pnPrefixHigh = nullptr;
    int *m_pnSuffixLow = nullptr;
    int *m_pnSegStart = nullptr;
    int *m_pnFirstPrefixHigh = nullptr; // the highest high of the segments 0 of lines 0..v
    int *m_pnFirstSuffixLow = nullptr;  // the lowest low of the segments 0 of lines v..end
    int *m_pnSegPrefixHigh = nullptr;
    int *m_pnSegSuffixLow = nullptr;
    int *m_pnHeap = nullptr;
    long m_nHeapInts = 0;
    int m_anInline[INLINE_INTS];
};

template <typename Visit>
bool CrossingIndex::WalkSegments(int v, int nAlongLow, int nAlongHigh, Visit &visit) const
{
    const int nEnd = m_pnSegStart[v + 1];
    for (int i = FirstSegmentReaching(v, nAlongLow); i < nEnd && m_pnSegSuffixLow[i] <= nAlongHigh;
         ++i)
        if (visit(v, i - m_pnSegStart[v]))
            return true;
    return false;
}

template <typename Visit>
bool CrossingIndex::WalkLine(int v, const FormRect &rect, Visit visit) const
{
    if (!m_bIndexed) {
        for (int i = 0; i < m_pnSegNum[v]; ++i)
            if (visit(v, i))
                return true;
        return false;
    }
    return MayMeet(v, rect) && WalkSegments(v, AlongLow(rect), AlongHigh(rect), visit);
}

template <typename Visit>
bool CrossingIndex::WalkFrom(int vFirst, const FormRect &rect, bool bForward, Visit visit) const
{
    if (!m_bIndexed) {
        for (int v = vFirst; v >= 0 && v < m_nLines; v += bForward ? 1 : -1)
            for (int i = 0; i < m_pnSegNum[v]; ++i)
                if (visit(v, i))
                    return true;
        return false;
    }
    const int nLow = Low(rect), nHigh = High(rect);
    const int nAlongLow = AlongLow(rect), nAlongHigh = AlongHigh(rect);
    if (bForward) {
        // Lines before the first are all short of the range; from a line whose running low lies
        // beyond it, every later line does too.
        for (int v = std::max(vFirst, FirstLineReaching(nLow));
             v < m_nLines && m_pnSuffixLow[v] <= nHigh; ++v)
            if (m_pnLineHigh[v] >= nLow && m_pnLineLow[v] <= nHigh &&
                WalkSegments(v, nAlongLow, nAlongHigh, visit))
                return true;
    } else {
        for (int v = std::min(vFirst, LastLineStartingBy(nHigh));
             v >= 0 && m_pnPrefixHigh[v] >= nLow; --v)
            if (m_pnLineHigh[v] >= nLow && m_pnLineLow[v] <= nHigh &&
                WalkSegments(v, nAlongLow, nAlongHigh, visit))
                return true;
    }
    return false;
}
