// What the band marking reads of the page's packed rows: whether a row holds ink, and how wide a
// component of a stretch of rows can be at most. No allocation: the OR of a band's rows is held
// on the stack, a row being no longer than the widest page.
#pragma once

#include <cstdint>
#include <cstring>

#include "components/WordGaps.h"
#include "context/Records.h"
#include "shading/PageWords.h"

namespace bands {
// Whether row bytes p[0 .. n - 1] hold a black pixel: four words at a time, then the words left,
// then the last bytes as one word.
inline bool RowInked(const unsigned char *p, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t a, b, c, d;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        std::memcpy(&c, p + i + 16, 8);
        std::memcpy(&d, p + i + 24, 8);
        if (a | b | c | d)
            return true;
    }
    uint64_t nInk = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        nInk |= w;
    }
    uint64_t nLast = 0;
    std::memcpy(&nLast, p + i, static_cast<size_t>(n - i));
    return (nInk | nLast) != 0;
}

// The columns of a stretch of rows that hold ink in any of them, as a row of the page's bytes.
// A component of the stretch (with white rows above and below it) never crosses a column white
// in all its rows once their short gaps are closed as the component pass closes them, so it is
// no wider than the longest run of such inked columns.
class InkedColumns {
public:
    // A row longer than the widest page (which is refused before any stage) would be answered
    // as wide as can be.
    explicit InkedColumns(int nBytesPerLine)
        : m_bTooLong(nBytesPerLine > static_cast<int>(sizeof m_anWords)),
          m_nBytes(m_bTooLong ? 0 : nBytesPerLine), m_nWords((m_nBytes + 7) / 8)
    {
        std::memset(m_anWords, 0, static_cast<size_t>(m_nWords) * sizeof(uint64_t));
    }

    // Adds a row's ink; says whether it held any.
    bool Add(const unsigned char *pRow)
    {
        uint64_t nInk = 0;
        int i = 0;
        for (; 8 * i + 8 <= m_nBytes; ++i) {
            uint64_t w;
            std::memcpy(&w, pRow + 8 * i, 8);
            m_anWords[i] |= w;
            nInk |= w;
        }
        if (8 * i < m_nBytes) {
            uint64_t w = 0;
            std::memcpy(&w, pRow + 8 * i, static_cast<size_t>(m_nBytes - 8 * i));
            m_anWords[i] |= w;
            nInk |= w;
        }
        return nInk != 0;
    }

    // The widest a component of the rows added can be: right minus left column of the longest
    // run of inked columns, -1 when no column is inked. Runs are read with their short white
    // gaps inside a byte closed; closing the rows' OR closes every gap any of its rows closes.
    // Bits past the page's width count as columns, which can only widen the answer.
    int WidestSpan() const
    {
        if (m_bTooLong)
            return MAX_PAGE_SIDE;
        uint64_t anClosed[sizeof m_anWords / sizeof(uint64_t)];
        for (int i = 0; i < m_nWords; ++i)
            anClosed[i] = CloseGapsInBytes(m_anWords[i]); // each byte stays where it was
        int nWidest = -1;
        ForEachRowRun(reinterpret_cast<const unsigned char *>(anClosed), m_nBytes, 0,
                      8 * m_nBytes - 1, [&nWidest](int x1, int x2) {
                          nWidest = x2 - x1 > nWidest ? x2 - x1 : nWidest;
                      });
        return nWidest;
    }

private:
    bool m_bTooLong;
    int m_nBytes;
    int m_nWords;
    uint64_t m_anWords[(MAX_PAGE_SIDE + 63) / 64];
};
} // namespace bands
