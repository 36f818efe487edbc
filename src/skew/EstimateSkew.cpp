// The skew estimate: from the long runs of component 0 (the widest one), line-like groups are
// built by linking runs of consecutive rows; a straight line is fitted through the centre rows of
// each of the widest groups, and the slopes of the well-fitting ones are averaged into n_nSkew,
// in rows descended per 2000 columns (positive when a line's right end lies lower on the page).
//
// The groups are linked like components, with a looser touch (3 pixels instead of 1) and only
// between runs of rows exactly one apart. Every table here is scratch, released on return.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "context/FormAnalyzer.h"

namespace {
// Runs shorter than this carry no direction and stay out of the mean run length.
constexpr int MIN_COUNTED_RUN = 3;
// Runs of consecutive rows belong to one line when they overlap or come this close.
constexpr int LINK_TOLERANCE = 3;
// A line group is measured only when it spans at least this many columns.
constexpr int MIN_MEASURED_WIDTH = 300;
// At most this many of the widest groups are measured.
constexpr int MAX_MEASURED_LINES = 5;
// Below this spread of its centre rows a group counts as a perfect fit.
constexpr double FLAT_ROW_SPREAD = 200.0;
// Fits of this quality or less stay out of the average.
constexpr float MIN_FIT_QUALITY = 0.95f;
// The skew is handed out as a fraction over this denominator.
constexpr double SKEW_SCALE = 2000.0;

// A selected run while the groups are linked.
struct LineRun {
    int nX1;
    int nX2;
    int nY;
    int nLabel; // its line group
};

// A candidate ruling line: its run list and record.
struct LineGroup {
    CompRun *pRuns;
    int nLeft;
    int nRight;
    int nTop;
    int nBottom;
    int nRunNum;
    int nWidth; // nRight - nLeft + 1
};

// How the runs that cover a group's columns change from the column before: a run adds its row
// and itself at its first column and takes them away past its last. Summed from the left, the
// steps give each column the sum of the rows of the runs that cover it, and their number. Row
// numbers are integers, so the sums are exact, as they would be in double precision.
struct ColumnStep {
    long long nRowSum;
    int nRunNum;
};

// The scratch tables of one estimate.
struct SkewScratch {
    LineRun *pRuns = nullptr;
    int *pnParent = nullptr; // group a group was merged into; itself while it is alive
    LineGroup *pGroups = nullptr;
    CompRun *pGroupRuns = nullptr; // the groups' run lists, one after another
    ColumnStep *pColumns = nullptr;
    ~SkewScratch()
    {
        PlatformFree(pRuns);
        PlatformFree(pnParent);
        PlatformFree(pGroups);
        PlatformFree(pGroupRuns);
        PlatformFree(pColumns);
    }
};

int FindGroup(int *pnParent, int n)
{
    while (pnParent[n] != n) {
        pnParent[n] = pnParent[pnParent[n]];
        n = pnParent[n];
    }
    return n;
}

bool RunsTouch(const LineRun &cur, const LineRun &prev)
{
    return cur.nX1 <= prev.nX2 + LINK_TOLERANCE && cur.nX2 >= prev.nX1 - LINK_TOLERANCE;
}

// Links the selected runs (ordered by row, then by first column) into groups and returns how
// many group numbers were handed out. A row's runs link only to the runs of the row just above.
// Each search through the row above begins where the previous linked run of the row last found
// a touching run (at the row's first run for the first one), passes over runs that end too far
// left to touch this run or any later one, and stops at the first run that starts beyond reach.
// Several touching groups merge into the earliest; merged numbers resolve through pnParent.
int LinkGroups(LineRun *pRuns, int nRuns, int *pnParent)
{
    int nGroups = 0;
    int nPrevBegin = 0;
    int nPrevEnd = 0;
    int nPrevRow = INT_MIN;
    for (int nRowBegin = 0; nRowBegin < nRuns;) {
        const int nRow = pRuns[nRowBegin].nY;
        int nRowEnd = nRowBegin;
        while (nRowEnd < nRuns && pRuns[nRowEnd].nY == nRow)
            ++nRowEnd;
        const bool bLinkable = nPrevEnd > nPrevBegin && nPrevRow == nRow - 1;
        int nStart = nPrevBegin;  // last run the previous linked run touched
        int nResume = nPrevBegin; // runs before it are out of reach for the rest of the row
        for (int c = nRowBegin; c < nRowEnd; ++c) {
            LineRun &cur = pRuns[c];
            int nSurvivor = -1;
            int nFrom = nStart;
            int nLastTouched = -1;
            if (bLinkable) {
                while (nResume < nPrevEnd && pRuns[nResume].nX2 + LINK_TOLERANCE < cur.nX1)
                    ++nResume;
                nFrom = std::max(nStart, nResume);
                for (int p = nFrom; p < nPrevEnd && pRuns[p].nX1 - LINK_TOLERANCE <= cur.nX2;
                     ++p) {
                    if (!RunsTouch(cur, pRuns[p]))
                        continue;
                    const int nGroup = FindGroup(pnParent, pRuns[p].nLabel);
                    if (nSurvivor < 0 || nGroup < nSurvivor)
                        nSurvivor = nGroup;
                    nLastTouched = p;
                }
            }
            if (nSurvivor < 0) {
                pnParent[nGroups] = nGroups;
                cur.nLabel = nGroups++;
                continue;
            }
            for (int p = nFrom; p <= nLastTouched; ++p)
                if (RunsTouch(cur, pRuns[p]))
                    pnParent[FindGroup(pnParent, pRuns[p].nLabel)] = nSurvivor;
            cur.nLabel = nSurvivor;
            nStart = nLastTouched;
        }
        nPrevBegin = nRowBegin;
        nPrevEnd = nRowEnd;
        nPrevRow = nRow;
        nRowBegin = nRowEnd;
    }
    return nGroups;
}

// Fits the centre line of one group: slope in rows per column and the quality of the fit.
// pColumns has room for the group's width plus one.
// Rounding: the least-squares sums are doubles, added column by column from the left, so the
// order of the additions is fixed, and every operation is rounded to the nearest double (SSE2 on
// the 32-bit build too, and no multiply-add fused: README, Windows DLL). A column's centre row
// is its integer row sum over its run count, rounded; x and x * x are exact; the centred sums
// subtract rounded quotients. The slope and the quality, doubles, are rounded to the nearest
// float; sqrt and fabs are exact or correctly rounded.
void FitCentreLine(const LineGroup &group, ColumnStep *pColumns, float *pfSlope, float *pfQuality)
{
    std::memset(pColumns, 0, (static_cast<size_t>(group.nWidth) + 1) * sizeof(ColumnStep));
    for (int r = 0; r < group.nRunNum; ++r) {
        const CompRun &run = group.pRuns[r];
        ColumnStep &first = pColumns[run.nX1 - group.nLeft];
        ColumnStep &past = pColumns[run.nX2 - group.nLeft + 1];
        first.nRowSum += run.nY;
        ++first.nRunNum;
        past.nRowSum -= run.nY;
        --past.nRunNum;
    }
    long long nRowSum = 0;
    int nRunNum = 0;
    double n = 0, dSx = 0, dSy = 0, dSxx = 0, dSxy = 0, dSyy = 0;
    for (int x = 0; x < group.nWidth; ++x) {
        nRowSum += pColumns[x].nRowSum;
        nRunNum += pColumns[x].nRunNum;
        if (nRunNum == 0)
            continue;
        const double dY = static_cast<double>(nRowSum) / nRunNum;
        n += 1;
        dSx += x;
        dSy += dY;
        dSxx += static_cast<double>(x) * x;
        dSxy += x * dY;
        dSyy += dY * dY;
    }
    const double dSxyC = dSxy - dSy * dSx / n;
    const double dSxxC = dSxx - dSx * dSx / n;
    const double dSyyC = dSyy - dSy * dSy / n;
    *pfSlope = static_cast<float>(dSxyC / dSxxC);
    *pfQuality =
        dSyyC < FLAT_ROW_SPREAD ? 1.0f : static_cast<float>(std::fabs(dSxyC / std::sqrt(dSyyC * dSxxC)));
}
} // namespace

// Sets n_nSkew from the run list of component 0. Returns 1 when an estimate was made (0 when the
// component has no run of 3 pixels or more, or no measured line fits well) and 0 when no line
// group is 300 pixels wide, or after "Not enough memory!" (n_nSkew then stays as it was).
int CFormAnalyzer::EstimateSkew()
{
    if (n_nCompNum <= 0 || !n_ppCompRuns || !n_pComps)
        return 1;
    const CompRun *pCompRuns = ComponentRuns(0);
    const int nCompRuns = n_pComps[0].nRunNum;

    // The mean length of the runs that are long enough to point somewhere.
    long long nLengthSum = 0;
    int nCounted = 0;
    for (int r = 0; r < nCompRuns; ++r) {
        const int nLength = pCompRuns[r].nX2 - pCompRuns[r].nX1 + 1;
        if (nLength >= MIN_COUNTED_RUN) {
            nLengthSum += nLength;
            ++nCounted;
        }
    }
    if (nCounted == 0)
        return 1;
    const long long nMean = nLengthSum / nCounted; // rounded down

    // The selected runs ordered by row, then by first column: dealt into their rows (a
    // component's list is in row order but for the parts that joined it), then each row put in
    // column order where it is not already. A row's runs are apart, so the order is unique. The
    // group numbers' array first holds the rows' places.
    SkewScratch s;
    const int nTop = n_pComps[0].nTop;
    const int nRows = n_pComps[0].nBottom - nTop + 1;
    int nSelected = 0;
    for (int r = 0; r < nCompRuns; ++r)
        if (pCompRuns[r].nX2 - pCompRuns[r].nX1 + 1 >= nMean)
            ++nSelected;
    s.pRuns = static_cast<LineRun *>(PlatformMalloc(nSelected * sizeof(LineRun)));
    s.pnParent = static_cast<int *>(
        PlatformCalloc(static_cast<size_t>(nSelected > nRows ? nSelected : nRows + 1), sizeof(int)));
    if (!s.pRuns || !s.pnParent) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    int *pnRowStart = s.pnParent;
    for (int r = 0; r < nCompRuns; ++r)
        if (pCompRuns[r].nX2 - pCompRuns[r].nX1 + 1 >= nMean)
            ++pnRowStart[pCompRuns[r].nY - nTop + 1];
    for (int y = 0; y < nRows; ++y)
        pnRowStart[y + 1] += pnRowStart[y];
    for (int r = 0; r < nCompRuns; ++r) {
        const CompRun &run = pCompRuns[r];
        if (run.nX2 - run.nX1 + 1 >= nMean)
            s.pRuns[pnRowStart[run.nY - nTop]++] = LineRun{run.nX1, run.nX2, run.nY, -1};
    }
    const auto byColumn = [](const LineRun &a, const LineRun &b) { return a.nX1 < b.nX1; };
    for (int nBegin = 0, y = 0; y < nRows; nBegin = pnRowStart[y++])
        if (!std::is_sorted(s.pRuns + nBegin, s.pRuns + pnRowStart[y], byColumn))
            std::sort(s.pRuns + nBegin, s.pRuns + pnRowStart[y], byColumn);
    const int nNumbers = LinkGroups(s.pRuns, nSelected, s.pnParent);

    // Live group numbers, in the order of their first run, become group indices (a merged number
    // always points to an earlier one, so one ascending walk settles them all).
    for (int r = 0; r < nSelected; ++r)
        s.pRuns[r].nLabel = FindGroup(s.pnParent, s.pRuns[r].nLabel);
    int nGroups = 0;
    for (int g = 0; g < nNumbers; ++g)
        s.pnParent[g] = s.pnParent[g] == g ? nGroups++ : -1;

    s.pGroups = static_cast<LineGroup *>(PlatformCalloc(nGroups, sizeof(LineGroup)));
    s.pGroupRuns = static_cast<CompRun *>(PlatformMalloc(nSelected * sizeof(CompRun)));
    if (!s.pGroups || !s.pGroupRuns) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    for (int r = 0; r < nSelected; ++r) {
        const LineRun &run = s.pRuns[r];
        LineGroup &group = s.pGroups[s.pnParent[run.nLabel]];
        if (group.nRunNum == 0) {
            group.nLeft = run.nX1;
            group.nRight = run.nX2;
            group.nTop = group.nBottom = run.nY;
        }
        group.nLeft = std::min(group.nLeft, run.nX1);
        group.nRight = std::max(group.nRight, run.nX2);
        group.nTop = std::min(group.nTop, run.nY);
        group.nBottom = std::max(group.nBottom, run.nY);
        ++group.nRunNum;
    }
    int nOffset = 0;
    for (int g = 0; g < nGroups; ++g) {
        LineGroup &group = s.pGroups[g];
        group.nWidth = group.nRight - group.nLeft + 1;
        group.pRuns = s.pGroupRuns + nOffset;
        nOffset += group.nRunNum;
        group.nRunNum = 0;
    }
    for (int r = 0; r < nSelected; ++r) {
        const LineRun &run = s.pRuns[r];
        LineGroup &group = s.pGroups[s.pnParent[run.nLabel]];
        group.pRuns[group.nRunNum++] = CompRun{run.nX1, run.nX2, run.nY};
    }

    // Widest first, by exchanges that leave equal widths in place. Only the front places are
    // ever measured, and place i is final once its pass is done, so the later passes are skipped.
    const int nSorted = std::min(nGroups - 1, MAX_MEASURED_LINES);
    for (int i = 0; i < nSorted; ++i)
        for (int j = i + 1; j < nGroups; ++j)
            if (s.pGroups[i].nWidth < s.pGroups[j].nWidth)
                std::swap(s.pGroups[i], s.pGroups[j]);

    // The widest groups, while each is at least half as wide as the one before it.
    int nTaken = 0;
    while (nTaken < MAX_MEASURED_LINES && nTaken < nGroups &&
           s.pGroups[nTaken].nWidth >= MIN_MEASURED_WIDTH &&
           (nTaken == 0 || 2 * s.pGroups[nTaken].nWidth >= s.pGroups[nTaken - 1].nWidth))
        ++nTaken;
    if (nTaken == 0) {
        n_nSkew = 0;
        return 0;
    }

    s.pColumns = static_cast<ColumnStep *>(
        PlatformMalloc((static_cast<size_t>(s.pGroups[0].nWidth) + 1) * sizeof(ColumnStep)));
    if (!s.pColumns) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    double dSlopeSum = 0.0;
    int nFitting = 0;
    for (int g = 0; g < nTaken; ++g) {
        float fSlope = 0.0f;
        float fQuality = 0.0f;
        FitCentreLine(s.pGroups[g], s.pColumns, &fSlope, &fQuality);
        if (fQuality > MIN_FIT_QUALITY) {
            dSlopeSum += fSlope;
            ++nFitting;
        }
    }
    // The float slopes are summed in double (each addition rounded to nearest), the mean and its
    // product with 2000 rounded to nearest double, and the cast truncates toward zero: a skew of
    // less than one row per 2000 columns, either way, is 0.
    n_nSkew = nFitting > 0 ? static_cast<int>(dSlopeSum / nFitting * SKEW_SCALE) : 0;
    return 1;
}
