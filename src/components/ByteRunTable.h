// The black runs inside one byte of a packed row, with the small gaps of the byte closed: one
// table lookup tells the row pass everything it needs about a byte.
//
// Bit positions count from the left: position 0 is the most significant bit (the leftmost pixel),
// position 7 the least significant. Inside a byte, a white gap of 3 pixels or fewer between two
// black pixels counts as black; gaps are closed until no two runs are that close, which leaves at
// most two runs per byte (a third would need at least eleven bits).
#pragma once

#include <array>
#include <cstdint>

struct ByteRuns {
    uint8_t nCount;        // runs in the byte: 0, 1 or 2
    uint8_t nStart0;       // first and last position of the first run
    uint8_t nEnd0;
    uint8_t nStart1;       // the same for the second run; 0 when there is none
    uint8_t nEnd1;
    uint8_t nTouchesLeft;  // 1 when the leftmost pixel (bit 7) is black
    uint8_t nTouchesRight; // 1 when the rightmost pixel (bit 0) is black
};

// Indexed by the byte value.
extern const std::array<ByteRuns, 256> ByteRunTable;
