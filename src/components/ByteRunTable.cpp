// The byte run table, computed at compile time from its rule so that it cannot drift from it.
#include "components/ByteRunTable.h"

#include <utility>

namespace {
// The widest white gap inside a byte that still counts as black.
constexpr int MAX_CLOSED_GAP = 3;

constexpr bool IsBlack(unsigned nByte, int nPos)
{
    return (nByte >> (7 - nPos)) & 1u;
}

// Walks the byte from the left, opening a run at a black pixel and extending it over every later
// black pixel that lies within MAX_CLOSED_GAP white pixels of its current end.
constexpr ByteRuns RunsOfByte(unsigned nByte)
{
    ByteRuns e{0, 0, 0, 0, 0, 0, 0};
    e.nTouchesLeft = IsBlack(nByte, 0) ? 1 : 0;
    e.nTouchesRight = IsBlack(nByte, 7) ? 1 : 0;
    int nStart = -1;
    int nEnd = -1;
    for (int nPos = 0; nPos <= 8; ++nPos) {
        const bool bBlack = nPos < 8 && IsBlack(nByte, nPos);
        if (bBlack && nStart >= 0 && nPos - nEnd - 1 <= MAX_CLOSED_GAP) {
            nEnd = nPos;
            continue;
        }
        if (!bBlack && nPos < 8)
            continue;
        // A black pixel too far from the open run, or the end of the byte: close the open run.
        if (nStart >= 0) {
            if (e.nCount == 0) {
                e.nStart0 = static_cast<uint8_t>(nStart);
                e.nEnd0 = static_cast<uint8_t>(nEnd);
            } else {
                e.nStart1 = static_cast<uint8_t>(nStart);
                e.nEnd1 = static_cast<uint8_t>(nEnd);
            }
            ++e.nCount;
        }
        nStart = nEnd = nPos;
    }
    return e;
}

template <std::size_t... B>
constexpr std::array<ByteRuns, sizeof...(B)> BuildTable(std::index_sequence<B...>)
{
    return {{RunsOfByte(static_cast<unsigned>(B))...}};
}
} // namespace

extern const std::array<ByteRuns, 256> ByteRunTable = BuildTable(std::make_index_sequence<256>{});
