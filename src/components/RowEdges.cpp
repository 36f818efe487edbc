// The row edge listing compiled twice: for any processor, and, on x86, for processors with the
// bit counting instructions, which count a word's edges in one step instead of a dozen. Both give
// the same list; the choice is made once, from what the processor says it has.
#include "components/RowEdges.h"

namespace {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("popcnt,bmi"))) int ListRowEdgesNative(const unsigned char *pRow,
                                                              int nBytes, int *pnEdges)
{
    return ListRowEdgesWith<NativeBits>(pRow, nBytes, pnEdges);
}

bool HasNativeBits()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}

const bool g_bNativeBits = HasNativeBits();
#endif
} // namespace

int ListRowEdges(const unsigned char *pRow, int nBytes, int *pnEdges)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (g_bNativeBits)
        return ListRowEdgesNative(pRow, nBytes, pnEdges);
#endif
    return ListRowEdgesWith<PortableBits>(pRow, nBytes, pnEdges);
}
