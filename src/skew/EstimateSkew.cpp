// The skew estimate: from the long runs of component 0 (the widest one), line-like groups are
// built by linking runs of consecutive rows; a straight line is fitted through the centre rows of
// each of the widest groups, and the slopes of the well-fitting ones are averaged into n_nSkew,
// in rows descended per 2000 columns (positive when a line's right end lies lower on the page).
//
// The groups are linked like components, with a looser touch (3 pixels instead of 1) and only
// between runs of rows exactly one apart. Every table here is scratch, in one work block that
// goes back to the thread on return.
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

// A selected run while the groups are linked; its row is the one whose span of the row index
// holds it.
struct LineRun {
    int nX1;
    int nX2;
    int nLabel; // its row while it is selected, then its group's number
};

// The columns a line group spans, while the groups are chosen.
struct GroupSpan {
    int nLeft;
    int nRight;
};

// A group wide enough to be measured.
struct Candidate {
    int nGroup; // its live number
    int nWidth; // its right column - its left column + 1
};

// How the runs that cover a group's columns change from the column before: a run adds its row
// and itself at its first column and takes them away past its last. Summed from the left, the
// steps give each column the sum of the rows of the runs that cover it, and their number. Row
// numbers are integers, so the sums are exact, as they would be in double precision, and the
// order in which the runs are added makes no difference.
struct ColumnStep {
    long long nRowSum;
    int nRunNum;
};

// The scratch of one estimate, one work block that the thread keeps between pages, so that a
// page's estimate finds its memory touched already. Its tables, for a component of N runs over
// R rows and C columns:
//   pnRowStart   R + 1 ints: where each row's selected runs begin;
//   pRuns        N selected runs at most, in row order, then column order;
//   pCopy        16 N bytes: the component's N runs, copied out of the component table (the
//                list itself is left as it is, unwritten where it was), read until the runs are
//                selected; then the room the selected runs are dealt through where the list is
//                out of order; then, while the groups are linked, each group number's span, and
//                the candidates after them (8 bytes each, N numbers at most); last, the measured
//                groups' slots (an int per number) over the spans;
//   pnParent     N group numbers at most: the number a number was merged into, then each
//                number's live number;
//   pColumns     the column steps of the measured groups, C + 1 for each.
struct SkewScratch {
    void *pBlock = nullptr;
    size_t nHeld = 0;
    int *pnRowStart = nullptr;
    LineRun *pRuns = nullptr;
    CompRun *pCopy = nullptr;
    int *pnParent = nullptr;
    ColumnStep *pColumns = nullptr;
    ~SkewScratch() { PlatformReturnWorkBlock(pBlock, nHeld); }

    bool Take(int nRuns, int nRows, int nColumns)
    {
        const size_t n = static_cast<size_t>(nRuns);
        const size_t nRowBytes = (static_cast<size_t>(nRows) + 1) * sizeof(int);
        const size_t nRunBytes = n * sizeof(LineRun);
        const size_t nCopyBytes = n * std::max(sizeof(CompRun), sizeof(GroupSpan) + sizeof(Candidate));
        const size_t nParentBytes = n * sizeof(int);
        const size_t nColumnBytes =
            MAX_MEASURED_LINES * (static_cast<size_t>(nColumns) + 1) * sizeof(ColumnStep);
        pBlock = PlatformTakeWorkBlock(
            nColumnBytes + nRowBytes + nRunBytes + nCopyBytes + nParentBytes, &nHeld);
        if (!pBlock)
            return false;
        // The column steps first, on the block's own alignment; every later table holds ints.
        unsigned char *p = static_cast<unsigned char *>(pBlock);
        pColumns = reinterpret_cast<ColumnStep *>(p);
        pnRowStart = reinterpret_cast<int *>(p += nColumnBytes);
        pRuns = reinterpret_cast<LineRun *>(p += nRowBytes);
        pCopy = reinterpret_cast<CompRun *>(p += nRunBytes);
        pnParent = reinterpret_cast<int *>(p + nCopyBytes);
        return true;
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

// Links the selected runs (row y's from pRuns[pnRowStart[y]], in column order) into groups and
// returns how many group numbers were handed out. A row's runs link only to the runs of the row
// just above. Each search through the row above begins where the previous linked run of the row
// last found a touching run (at the row's first run for the first one), passes over runs that
// end too far left to touch this run or any later one, and stops at the first run that starts
// beyond reach. Several touching groups merge into the earliest; merged numbers resolve through
// pnParent, and a number is never merged into a later one. The columns each live number's group
// spans are kept in pSpans, a merged group's joining its survivor's.
int LinkGroups(LineRun *pRuns, const int *pnRowStart, int nRows, int *pnParent, GroupSpan *pSpans)
{
    int nGroups = 0;
    for (int y = 0; y < nRows; ++y) {
        const int nRowBegin = pnRowStart[y];
        const int nRowEnd = pnRowStart[y + 1];
        const int nPrevBegin = y > 0 ? pnRowStart[y - 1] : nRowBegin;
        const int nPrevEnd = nRowBegin;
        const bool bLinkable = nPrevEnd > nPrevBegin;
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
                pSpans[nGroups] = GroupSpan{cur.nX1, cur.nX2};
                cur.nLabel = nGroups++;
                continue;
            }
            GroupSpan &span = pSpans[nSurvivor];
            for (int p = nFrom; p <= nLastTouched; ++p) {
                if (!RunsTouch(cur, pRuns[p]))
                    continue;
                const int nMerged = FindGroup(pnParent, pRuns[p].nLabel);
                if (nMerged == nSurvivor)
                    continue;
                span.nLeft = std::min(span.nLeft, pSpans[nMerged].nLeft);
                span.nRight = std::max(span.nRight, pSpans[nMerged].nRight);
                pnParent[nMerged] = nSurvivor;
            }
            span.nLeft = std::min(span.nLeft, cur.nX1);
            span.nRight = std::max(span.nRight, cur.nX2);
            cur.nLabel = nSurvivor;
            nStart = nLastTouched;
        }
    }
    return nGroups;
}

// The groups at least MIN_MEASURED_WIDTH wide, in the order of their numbers (that of their
// first runs), into pCandidates; returns their number. On the way every number's entry of
// pnParent becomes its group's live number: a merged number points to an earlier one, which one
// ascending walk has settled already.
int ListCandidates(int *pnParent, int nNumbers, const GroupSpan *pSpans, Candidate *pCandidates)
{
    int nCandidates = 0;
    for (int g = 0; g < nNumbers; ++g) {
        if (pnParent[g] != g) {
            pnParent[g] = pnParent[pnParent[g]];
            continue;
        }
        const int nWidth = pSpans[g].nRight - pSpans[g].nLeft + 1;
        if (nWidth >= MIN_MEASURED_WIDTH)
            pCandidates[nCandidates++] = Candidate{g, nWidth};
    }
    return nCandidates;
}

// Puts the widest candidates first, by exchanges that leave equal widths in place, and returns
// how many are measured: the widest, while each is at least half as wide as the one before it,
// MAX_MEASURED_LINES at most. Only the front places are ever measured, and place i is final once
// its pass is done, so the later passes are skipped.
// The narrower groups stay out of the exchanges: a pass moves the record widths it meets
// one place of theirs on along the row, so leaving out groups that are narrower than every
// candidate changes neither which candidates come first nor their order.
int ChooseMeasured(Candidate *pCandidates, int nCandidates)
{
    const int nSorted = std::min(nCandidates - 1, MAX_MEASURED_LINES);
    for (int i = 0; i < nSorted; ++i)
        for (int j = i + 1; j < nCandidates; ++j)
            if (pCandidates[i].nWidth < pCandidates[j].nWidth)
                std::swap(pCandidates[i], pCandidates[j]);
    int nTaken = 0;
    while (nTaken < MAX_MEASURED_LINES && nTaken < nCandidates &&
           (nTaken == 0 || 2 * pCandidates[nTaken].nWidth >= pCandidates[nTaken - 1].nWidth))
        ++nTaken;
    return nTaken;
}

// Fits the centre line of one group from its column steps (nWidth + 1 of them, the group's left
// column first): slope in rows per column and the quality of the fit.
// Rounding: the least-squares sums are doubles, added column by column from the left, so the
// order of the additions is fixed, and every operation is rounded to the nearest double (SSE2 on
// the 32-bit build too, and no multiply-add fused: README, Windows DLL). A column's centre row
// is its integer row sum over its run count, rounded; x and x * x are exact; the centred sums
// subtract rounded quotients. The slope and the quality, doubles, are rounded to the nearest
// float; sqrt and fabs are exact or correctly rounded.
void FitCentreLine(const ColumnStep *pColumns, int nWidth, float *pfSlope, float *pfQuality)
{
    long long nRowSum = 0;
    int nRunNum = 0;
    double n = 0, dSx = 0, dSy = 0, dSxx = 0, dSxy = 0, dSyy = 0;
    for (int x = 0; x < nWidth; ++x) {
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

// The mean length of the runs that are long enough to point somewhere, rounded down, into
// *pnMean; says whether there is any.
bool MeanCountedLength(const CompRun *pRuns, int nRuns, long long *pnMean)
{
    long long nLengthSum = 0;
    int nCounted = 0;
    for (int r = 0; r < nRuns; ++r) {
        const int nLength = pRuns[r].nX2 - pRuns[r].nX1 + 1;
        const bool bCounted = nLength >= MIN_COUNTED_RUN;
        nLengthSum += bCounted ? nLength : 0;
        nCounted += bCounted;
    }
    if (nCounted == 0)
        return false;
    *pnMean = nLengthSum / nCounted;
    return true;
}
// The runs of the copy at least nMean long, ordered by row, then by first column, into s.pRuns,
// with the row index. They are taken in the list's order, counted per row
// and checked for that order on the way, without a branch (on a textured page the choice goes
// either way run by run). A component's list is in that order but for the parts that joined it;
// then the runs are dealt into their rows through the copy's room, and each row is put in column
// order where it is not already. A row's runs are apart, so the order is unique.
void SelectRuns(SkewScratch &s, int nCompRuns, long long nMean, int nTop, int nRows)
{
    int *pnRowStart = s.pnRowStart;
    std::memset(pnRowStart, 0, (static_cast<size_t>(nRows) + 1) * sizeof(int));
    int nSelected = 0;
    unsigned long long nLastKey = 0; // row + 1 and first column of the last selected run
    bool bInOrder = true;
    for (int r = 0; r < nCompRuns; ++r) {
        const CompRun run = s.pCopy[r];
        const bool bSelected = run.nX2 - run.nX1 + 1 >= nMean;
        const int y = run.nY - nTop;
        const unsigned long long nKey = static_cast<unsigned long long>(y + 1) << 32 |
                                        static_cast<unsigned int>(run.nX1);
        bInOrder &= !bSelected || nKey > nLastKey;
        nLastKey = bSelected ? nKey : nLastKey;
        pnRowStart[y + 1] += bSelected;
        s.pRuns[nSelected] = LineRun{run.nX1, run.nX2, y}; // the row stands in for the label
        nSelected += bSelected;
    }
    for (int y = 0; y < nRows; ++y)
        pnRowStart[y + 1] += pnRowStart[y];
    if (bInOrder)
        return;
    // Dealing moves each row's start on to its end, which is the next row's start: one shift
    // puts every start back.
    LineRun *pDealt = reinterpret_cast<LineRun *>(s.pCopy);
    for (int r = 0; r < nSelected; ++r)
        pDealt[pnRowStart[s.pRuns[r].nLabel]++] = s.pRuns[r];
    for (int y = nRows; y > 0; --y)
        pnRowStart[y] = pnRowStart[y - 1];
    pnRowStart[0] = 0;
    std::copy(pDealt, pDealt + nSelected, s.pRuns);
    const auto byColumn = [](const LineRun &a, const LineRun &b) { return a.nX1 < b.nX1; };
    for (int y = 0; y < nRows; ++y)
        if (!std::is_sorted(s.pRuns + pnRowStart[y], s.pRuns + pnRowStart[y + 1], byColumn))
            std::sort(s.pRuns + pnRowStart[y], s.pRuns + pnRowStart[y + 1], byColumn);
}
} // namespace

// Sets n_nSkew from the run list of component 0. Returns 1 when an estimate was made (0 when the
// component has no run of 3 pixels or more, or no measured line fits well) and 0 when no line
// group is 300 pixels wide, or after "Not enough memory!" (n_nSkew then stays as it was).
int CFormAnalyzer::EstimateSkew()
{
    if (n_nCompNum <= 0 || !n_ppCompRuns || !n_pComps)
        return 1;
    const ComponentRecord &comp = n_pComps[0];
    const int nCompRuns = comp.nRunNum;
    if (nCompRuns <= 0)
        return 1; // no run to count
    const int nTop = comp.nTop;
    const int nRows = comp.nBottom - nTop + 1;
    SkewScratch s;
    if (!s.Take(nCompRuns, nRows, comp.nRight - comp.nLeft + 1)) {
        // A component with no run to count needs no scratch: that answer stays the same.
        long long nMean = 0;
        if (!MeanCountedLength(ComponentRuns(0), nCompRuns, &nMean))
            return 1;
        PlatformReport("Not enough memory!");
        return 0;
    }
    CopyRunList(n_ppCompRuns[0], nCompRuns, s.pCopy);
    long long nMean = 0;
    if (!MeanCountedLength(s.pCopy, nCompRuns, &nMean))
        return 1;

    SelectRuns(s, nCompRuns, nMean, nTop, nRows);
    const int *pnRowStart = s.pnRowStart;
    GroupSpan *pSpans = reinterpret_cast<GroupSpan *>(s.pCopy);
    const int nNumbers = LinkGroups(s.pRuns, pnRowStart, nRows, s.pnParent, pSpans);
    Candidate *pCandidates = reinterpret_cast<Candidate *>(pSpans + nNumbers);
    const int nCandidates = ListCandidates(s.pnParent, nNumbers, pSpans, pCandidates);
    const int nTaken = ChooseMeasured(pCandidates, nCandidates);
    if (nTaken == 0) {
        n_nSkew = 0;
        return 0;
    }

    // The measured groups' column steps, from one pass over the rows: the slot of a run's live
    // number (-1 for the others) and its group's left column send the run to its steps.
    int *pnSlot = reinterpret_cast<int *>(s.pCopy);
    int anLeft[MAX_MEASURED_LINES];
    ColumnStep *apSteps[MAX_MEASURED_LINES];
    ColumnStep *pNext = s.pColumns;
    for (int t = 0; t < nTaken; ++t) {
        anLeft[t] = pSpans[pCandidates[t].nGroup].nLeft; // read before the slots cover the spans
        apSteps[t] = pNext;
        pNext += pCandidates[t].nWidth + 1;
    }
    std::fill(pnSlot, pnSlot + nNumbers, -1);
    for (int t = 0; t < nTaken; ++t)
        pnSlot[pCandidates[t].nGroup] = t;
    std::memset(s.pColumns, 0, static_cast<size_t>(pNext - s.pColumns) * sizeof(ColumnStep));
    for (int y = 0; y < nRows; ++y)
        for (int r = pnRowStart[y]; r < pnRowStart[y + 1]; ++r) {
            const LineRun &run = s.pRuns[r];
            const int t = pnSlot[s.pnParent[run.nLabel]];
            if (t < 0)
                continue;
            ColumnStep &first = apSteps[t][run.nX1 - anLeft[t]];
            ColumnStep &past = apSteps[t][run.nX2 - anLeft[t] + 1];
            first.nRowSum += nTop + y;
            ++first.nRunNum;
            past.nRowSum -= nTop + y;
            --past.nRunNum;
        }

    double dSlopeSum = 0.0;
    int nFitting = 0;
    for (int t = 0; t < nTaken; ++t) {
        float fSlope = 0.0f;
        float fQuality = 0.0f;
        FitCentreLine(apSteps[t], pCandidates[t].nWidth, &fSlope, &fQuality);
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
