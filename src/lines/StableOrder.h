// Stable ordering of a table in place, without scratch memory: the ascending runs the entries
// already form are merged pair by pair until one is left. Each merge cuts the longer run in half,
// cuts the other where that half's first key falls, lets the two middle parts change places and
// merges each side the same way, with exchanges only. Entries with equal keys keep their order,
// so the result is exactly that of an exchange or insertion sort, but a table of two runs (two
// ordered tables put one after the other) is ordered in O(n log n) rather than O(n^2) moves.
#pragma once

#include <algorithm>

// Merges the ordered runs p[lo..mid) and p[mid..hi) in place.
template <typename T, typename Less> void MergeRunsInPlace(T *p, int lo, int mid, int hi, Less less)
{
    if (lo >= mid || mid >= hi)
        return;
    if (hi - lo == 2) {
        if (less(p[mid], p[lo]))
            std::swap(p[lo], p[mid]);
        return;
    }
    int cut1, cut2;
    if (mid - lo > hi - mid) {
        cut1 = lo + (mid - lo) / 2;
        cut2 = static_cast<int>(std::lower_bound(p + mid, p + hi, p[cut1], less) - p);
    } else {
        cut2 = mid + (hi - mid) / 2;
        cut1 = static_cast<int>(std::upper_bound(p + lo, p + mid, p[cut2], less) - p);
    }
    std::rotate(p + cut1, p + mid, p + cut2);
    const int newMid = cut1 + (cut2 - mid);
    MergeRunsInPlace(p, lo, cut1, newMid, less);
    MergeRunsInPlace(p, newMid, cut2, hi, less);
}

// The end of the ascending run that begins at lo.
template <typename T, typename Less> int AscendingRunEnd(const T *p, int lo, int n, Less less)
{
    int i = lo + 1;
    while (i < n && !less(p[i], p[i - 1]))
        ++i;
    return i;
}

// Orders p[0..n) by less, equal entries keeping their order.
template <typename T, typename Less> void SortStableInPlace(T *p, int n, Less less)
{
    for (bool bMerged = true; bMerged;) {
        bMerged = false;
        for (int lo = 0; lo < n;) {
            const int mid = AscendingRunEnd(p, lo, n, less);
            if (mid == n)
                break;
            const int hi = AscendingRunEnd(p, mid, n, less);
            MergeRunsInPlace(p, lo, mid, hi, less);
            bMerged = true;
            lo = hi;
        }
    }
}
