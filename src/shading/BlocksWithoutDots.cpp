// The blocks without their dots. Grey shading printed or scanned in 1 bit is a texture of dots,
// and ink of a texture looks to the rule measurements like ink of a rule: rows of dots make bands,
// dots in a gap bridge it, dots beyond a line's end extend it. Here every block is read again
// with its isolated dots removed: a black pixel of the block stays only when it lies in a
// horizontal or a vertical black run of at least MIN_KEPT_RUN_MM. A ruling keeps every pixel (its
// runs along it are long, and so are its runs across it where it is thicker than that), writing
// keeps its strokes, a texture loses its dots.
//
// Those pixels are hidden, and so is every small component inside a block's reach: a component
// narrower and shorter than the run length holds no such run, so it is a dot (or a speck)
// whatever its shape. Other components (writing in the cells) stay as they are. Each block's run
// list is rebuilt without them, so line extraction counts no dot either. The components and block
// boxes were found on the page as it is, before this: cutting slanted strokes into slivers first
// would make them pass the block tests.
//
// The dots are hidden on the page itself, which the per-table analysis erases at its end anyway:
// the words they lie in are listed, cleared, and set again (ReadPageAsItIs) before anything reads
// the page as it is, on every way out of the analysis. A copy of the page would cost more than
// the whole filter on a clean page.
//
// The cost follows the block's runs, not the page's area, and is the filter's whole cost on a
// clean page: most of a table's runs are where its vertical rules cross a row. A run of the list
// is read a word of 64 pixels at a time. In a run at least as long as the run length, the page's
// black runs shorter than that are found by eroding the word (a run that reaches the word's end
// is measured into the next); a shorter run is short throughout. The short pixels are tested
// vertically: the AND of the rows above and below, grown a row at a time and stopped as soon as
// no bit is left, tells which lie in a long enough vertical run. Where such a run goes on below
// the tested row (a vertical rule), it is followed to its end once, and the rows it covers need
// no test of their own; a row made only of such runs, as between two horizontal rules, serves as
// a pattern, and the rows below with the very same runs are only compared with it.
//
// A texture's rows are read otherwise, as the runs a word holds are many: a row with at least
// two runs a word is read a word of the page at a time, each word once, and tested down the
// page through a stretch of rows of its word column at a time (the windows of the run length
// ANDed and ORed by doubling), which a texture's rows, one under the other, all ask for. When
// the row's runs are all the page's runs between its ends, its pixels there are read as they
// lie, and a row that loses pixels has its runs found again as one row. A block of many
// components (a random texture's clusters) is first put in row order, so that its rows come
// whole.
#include <climits>
#include <cstddef>
#include <cstring>

#include "components/WordGaps.h"
#include "context/FormAnalyzer.h"
#include "shading/PageWords.h"
#include "shading/SmallComponents.h"

namespace {

// Pixels kept by the filter lie in a black run of at least this length, in millimetres: shading
// dots and their small clusters are shorter both ways, strokes of writing and rules are not.
constexpr double MIN_KEPT_RUN_MM = 1.0;

// The bits of columns x1 .. x2 within the word of 64 columns that starts at column base.
uint64_t ColumnBits(int base, int x1, int x2)
{
    const int p1 = x1 > base ? x1 - base : 0;
    const int p2 = x2 < base + 63 ? x2 - base : 63;
    return FromBit(p1) & (~0ull << (63 - p2));
}

// What is known of one word column: the bits of nMask are black in every row nFrom .. nUntil, a
// vertical run of at least the run length.
struct ColumnRun {
    int nFrom = 1, nUntil = 0;
    uint64_t nMask = 0;
    uint64_t Covering(int y) const { return y >= nFrom && y <= nUntil ? nMask : 0; }
};

// A word column holds two such runs: a slanted rule steps sideways, and for a while its pixels
// lie in the run of the rows above the step and in the run of the rows below it.
struct ColumnRuns {
    ColumnRun run[2];
    uint64_t Covering(int y) const { return run[0].Covering(y) | run[1].Covering(y); }
};

// The pixels of one word column that lie in a vertical black run of the run length, for a
// stretch of rows from nFrom on: a texture's rows, one under the other, ask for every word.
struct ColumnStretch {
    static constexpr int kRows = 32;
    int nFrom = INT_MIN / 2;
    uint64_t anKept[kRows];
};

class ShortRunTest {
public:
    ShortRunTest(const CFormAnalyzer &ctx, int nLength, ColumnRuns *pColumns,
                 ColumnStretch *pStretches)
        : m_pPage(ctx.n_pImage), m_nBpl(ctx.n_nBytesPerLine), m_nHeight(ctx.n_nHeight),
          m_nLength(nLength), m_pColumns(pColumns), m_pStretches(pStretches)
    {
    }

    // The bits of row y, word column w, known to lie in a long vertical run: the rows of a
    // vertical rule after its first.
    uint64_t Covering(int y, int w) const { return m_pColumns[w].Covering(y); }
    // The bits of m not known so; the first run is asked first, the second only when needed.
    uint64_t NotCovered(int y, int w, uint64_t m) const
    {
        const ColumnRuns &c = m_pColumns[w];
        m &= ~c.run[0].Covering(y);
        return m ? m & ~c.run[1].Covering(y) : 0;
    }
    // For bits m known so: a row down to which the runs that know them reach (while no run is
    // added). A run that knows none of them sets no bound: after a texture, the run of a vertical
    // rule's rows below it is often the second, the first one having ended at the texture's end.
    int KnownUntil(int y, int w, uint64_t m) const
    {
        const ColumnRuns &c = m_pColumns[w];
        const uint64_t first = c.run[0].Covering(y);
        if (!(m & ~first))
            return c.run[0].nUntil;
        if (!(m & first))
            return c.run[1].nUntil;
        return c.run[0].nUntil < c.run[1].nUntil ? c.run[0].nUntil : c.run[1].nUntil;
    }

    // Counts the vertical runs added to what is known: while it stays the same, what was known
    // still is.
    int Added() const { return m_nAdded; }

    // The bits of m (row y, word column w) that lie in a vertical black run of the run length.
    // A bit in a run of two rows or more is black in the row above or the one below: most dots
    // of a texture are not, and are done with those two rows. The others are read off the word
    // column's stretch of rows where it has one (a dark texture's), else down the page; chains
    // down the page longer than nStretchAt rows that leave nothing known give the column a
    // stretch (sooner in a texture's row, whose next rows all ask).
    // covered: Covering(y, w), which the caller has at hand (0 for a texture's row).
    uint64_t Kept(int y, int w, uint64_t m, uint64_t covered, int nStretchAt)
    {
        const uint64_t rest = m & ~covered;
        if (!rest)
            return m & covered;
        const uint64_t above = y > 0 ? Word(y - 1, w) : 0;
        const uint64_t below = y + 1 < m_nHeight ? Word(y + 1, w) : 0;
        if (!(rest & (above | below)))
            return m & covered;
        const ColumnStretch &c = m_pStretches[w];
        if (y >= c.nFrom && y < c.nFrom + ColumnStretch::kRows)
            return (m & covered) | (rest & c.anKept[y - c.nFrom]);
        return (m & covered) | KeptInRuns(y, w, rest, nStretchAt);
    }

    // The longest run length the test takes, a word (1 mm at the highest resolution the page
    // set-up accepts is below it).
    static constexpr int kMaxLength = 64;

private:
    // The bits of m (none known) that lie in a vertical black run of the run length; a run found
    // to go on below row y is added to what is known.
    __attribute__((noinline)) uint64_t KeptInRuns(int y, int w, uint64_t m, int nStretchAt)
    {
        ColumnRuns &known = m_pColumns[w];
        uint64_t kept = 0;
        // up[j]: the bits black in rows y - j .. y; down[j] the same below. A bit is kept when
        // some j has it in up[j] and in down[L - 1 - j]: L black rows through row y.
        uint64_t up[kMaxLength], down[kMaxLength];
        const int nUp = Chain(y, w, m, -1, up), nDown = Chain(y, w, m, +1, down);
        const uint64_t below = nDown < m_nLength ? 0 : down[m_nLength - 1];
        // Long chains that leave nothing known: a dark texture, whose next rows ask the same.
        // They are read off a stretch of the column's rows from the next one on.
        if (!below && nUp + nDown > nStretchAt && y + 1 < m_nHeight)
            FillStretch(y + 1, w, m_pStretches[w]);
        // No bit is black in more than nUp + nDown - 1 rows through row y: a dot is done here.
        if (nUp + nDown - 1 < m_nLength)
            return kept;
        for (int j = m_nLength - nDown; j < nUp; ++j)
            kept |= up[j] & down[m_nLength - 1 - j];
        if (below) {
            // A vertical run from row y down: followed to the row where its first bit ends.
            const int nLast = LastRowHolding(y + m_nLength - 1, w, below);
            // It takes the place of the run that ends first.
            ColumnRun &slot = known.run[0].nUntil <= known.run[1].nUntil ? known.run[0]
                                                                          : known.run[1];
            slot.nFrom = y;
            slot.nUntil = nLast;
            slot.nMask = below;
            ++m_nAdded;
        }
        return kept;
    }

    // The last row from y on whose word w holds every bit of m, as row y does. A vertical rule
    // is followed down the page here, a row a step: the bytes are compared as they lie.
    int LastRowHolding(int y, int w, uint64_t m) const
    {
        if (w * 8 + 8 <= m_nBpl) {
            const uint64_t raw = SwapRowOrder(m);
            const unsigned char *p = m_pPage + static_cast<size_t>(y) * m_nBpl + w * 8;
            for (; y + 1 < m_nHeight; ++y) {
                p += m_nBpl;
                uint64_t v;
                std::memcpy(&v, p, 8);
                if ((v & raw) != raw)
                    break;
            }
            return y;
        }
        while (y + 1 < m_nHeight && (Word(y + 1, w) & m) == m)
            ++y;
        return y;
    }

    uint64_t Word(int y, int w) const
    {
        return LoadRowWord(m_pPage + static_cast<size_t>(y) * m_nBpl, m_nBpl, w * 8);
    }

    // pOut[j] for j = 0 .. n - 1, the bits of m black in the j rows beyond row y as well; the
    // count n (at most the run length) of those that are not empty.
    int Chain(int y, int w, uint64_t m, int step, uint64_t *pOut) const
    {
        pOut[0] = m;
        // The rows read: those beyond y on the page, at most the run length less one.
        const int nBeyond = step < 0 ? y : m_nHeight - 1 - y;
        const int n = nBeyond < m_nLength ? nBeyond + 1 : m_nLength;
        int j = 1;
        if (w * 8 + 8 <= m_nBpl) {
            // A word within the row: its bytes are read as they lie, a row a step.
            const ptrdiff_t nStep = step < 0 ? -static_cast<ptrdiff_t>(m_nBpl) : m_nBpl;
            const unsigned char *p = m_pPage + static_cast<size_t>(y) * m_nBpl + w * 8;
            for (; j < n; ++j) {
                p += nStep;
                uint64_t v;
                std::memcpy(&v, p, 8);
                m &= SwapRowOrder(v);
                if (!m)
                    break;
                pOut[j] = m;
            }
            return j;
        }
        for (int r = y + step; j < n; ++j, r += step) {
            m &= Word(r, w);
            if (!m)
                break;
            pOut[j] = m;
        }
        return j;
    }

    // The stretch of rows y .. y + kRows - 1 of word column w: a pixel lies in a vertical run of
    // L rows when one of the L windows of L rows that hold it is black throughout. The ANDs of
    // the windows, and then the ORs over them, are taken by doubling: a window of 2k rows is two
    // of k, and one of L rows two overlapping ones of the largest power of two in L.
    __attribute__((noinline)) void FillStretch(int y, int w, ColumnStretch &c) const
    {
        constexpr int kRows = ColumnStretch::kRows;
        const int L = m_nLength;
        // Rows y - L + 1 .. y + kRows + L - 2; rows off the page are white.
        uint64_t a[kRows + 2 * kMaxLength];
        const int y0 = y - (L - 1), n = kRows + 2 * (L - 1);
        if (w * 8 + 8 <= m_nBpl && y0 >= 0 && y0 + n <= m_nHeight) {
            const unsigned char *p = m_pPage + static_cast<size_t>(y0) * m_nBpl + w * 8;
            for (int i = 0; i < n; ++i, p += m_nBpl) {
                uint64_t v;
                std::memcpy(&v, p, 8);
                a[i] = SwapRowOrder(v);
            }
        } else {
            for (int i = 0; i < n; ++i)
                a[i] = y0 + i >= 0 && y0 + i < m_nHeight ? Word(y0 + i, w) : 0;
        }
        int k = 1;
        for (; 2 * k <= L; k *= 2)
            for (int i = 0; i + k < n; ++i)
                a[i] &= a[i + k];
        // a[i]: the window of L rows from row y0 + i, for i up to n - L.
        const int nWindows = n - L + 1;
        if (k < L)
            for (int i = 0; i < nWindows; ++i)
                a[i] &= a[i + L - k];
        // Row y + j lies in the windows from j to j + L - 1.
        for (k = 1; 2 * k <= L; k *= 2)
            for (int i = 0; i + k < nWindows; ++i)
                a[i] |= a[i + k];
        for (int j = 0; j < kRows; ++j)
            c.anKept[j] = a[j] | a[j + L - k];
        c.nFrom = y;
    }

    const unsigned char *m_pPage;
    int m_nBpl, m_nHeight, m_nLength;
    ColumnRuns *m_pColumns;
    ColumnStretch *m_pStretches;
    int m_nAdded = 0;
};

} // namespace

// Bits the filter hides: eight bytes of the page from byte nByte on, in a row word's order. The
// eight bytes lie within the page (a row's last word is moved back from the page's end), so that
// hiding and showing are a load and a store.
struct HiddenWord {
    size_t nByte;
    uint64_t nBits;
};

namespace {

// The list of hidden words, grown as the filter finds them: how many a page gives is known only
// once it is done, and most pages hide few.
class HiddenList {
public:
    HiddenList(const HiddenList &) = delete;
    HiddenList &operator=(const HiddenList &) = delete;
    HiddenList() = default;
    ~HiddenList() { PlatformFree(m_p); }

    // nPageBytes: the size of the page the words lie in.
    bool Open(size_t nRoom, int nBytesPerLine, size_t nPageBytes)
    {
        m_nBpl = nBytesPerLine;
        m_nPageBytes = nPageBytes;
        m_nRoom = nRoom > 0 ? nRoom : 1;
        m_p = static_cast<HiddenWord *>(PlatformMalloc(m_nRoom * sizeof(HiddenWord)));
        return m_p != nullptr;
    }
    // False when memory ran out; the list is then kept as it was.
    // The bits of word nWord of row nRow (LoadRowWord's order); those past the row's end are
    // none.
    bool Add(int nRow, int nWord, uint64_t nBits)
    {
        if (m_n == m_nRoom && !Grow())
            return false;
        size_t nByte = static_cast<size_t>(nRow) * m_nBpl + static_cast<size_t>(nWord) * 8;
        if (m_nPageBytes >= 8 && nByte + 8 > m_nPageBytes) {
            nBits >>= 8 * (nByte + 8 - m_nPageBytes);
            nByte = m_nPageBytes - 8;
        }
        m_p[m_n++] = HiddenWord{nByte, nBits};
        return true;
    }
    size_t Count() const { return m_n; }
    // The list goes to the caller, who frees it.
    HiddenWord *Release()
    {
        HiddenWord *p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    bool Grow()
    {
        auto *p = static_cast<HiddenWord *>(PlatformRealloc(m_p, 2 * m_nRoom * sizeof(HiddenWord)));
        if (!p)
            return false;
        m_p = p;
        m_nRoom *= 2;
        return true;
    }
    HiddenWord *m_p = nullptr;
    size_t m_n = 0, m_nRoom = 0;
    int m_nBpl = 0;
    size_t m_nPageBytes = 0;
};

// The bits of word a that lie in a horizontal black run shorter than nLength (at most 64); p and n
// are the words left and right of it, each masked like a to the columns of one run of the list,
// or all three as the page holds them.
// A run that reaches the left or right end of a is measured into the neighbour (a neighbour all
// black makes it long enough); what is left lies inside a, and is found by eroding it and
// growing it again. Inside a horizontal rule a is all black, at its ends the runs reach out.
OSTRANE_ALWAYS_INLINE uint64_t ShortRowBits(uint64_t p, uint64_t a, uint64_t n, int nLength)
{
    if (a == ~0ull)
        return 0;
    const int nLead = __builtin_clzll(~a), nTrail = __builtin_ctzll(~a);
    if (nLead > 0 && nLead + (p == ~0ull ? 64 : __builtin_ctzll(~p)) >= nLength)
        a &= FromBit(nLead);
    if (nTrail > 0 && nTrail + (n == ~0ull ? 64 : __builtin_clzll(~n)) >= nLength)
        a &= ~0ull << nTrail;
    if (!a)
        return 0;
    uint64_t e = a;
    int k = 1;
    for (; 2 * k <= nLength; k *= 2) {
        e &= e << k; // e: a black in columns c .. c + 2k - 1
        if (!e)
            return a; // no run as long: the dots of a texture are done here
    }
    if (k < nLength)
        e &= e << (nLength - k);
    uint64_t kept = e;
    for (k = 1; 2 * k <= nLength; k *= 2)
        kept |= kept >> k;
    if (k < nLength)
        kept |= kept >> (nLength - k);
    return a & ~kept;
}

// Whether the n runs of pRuns are those of pPattern, moved to row y. A run's two columns are
// compared as one word: the rows of a table are compared run by run all the way down.
bool SameRuns(const CompRun *pRuns, const CompRun *pPattern, int n, int y)
{
    static_assert(offsetof(CompRun, nX2) == offsetof(CompRun, nX1) + sizeof(int),
                  "the columns of a run lie side by side");
    for (int k = 0; k < n; ++k) {
        uint64_t a, b;
        std::memcpy(&a, &pRuns[k].nX1, sizeof a);
        std::memcpy(&b, &pPattern[k].nX1, sizeof b);
        if (a != b || pRuns[k].nY != y)
            return false;
    }
    return true;
}

// The marks of a block's runs: a run kept as it is, one whose pixels are read again, one known to
// have lost them all (a texture's dots, most of its runs), and the runs of a texture's row that
// are read again all together, from its first run's first column to its last run's last: its
// first run bears kRow, the others kRowRest.
constexpr unsigned char kKept = 0, kChanged = 1, kGone = 2, kRow = 3, kRowRest = 4;

// Gives the n marks from p on the mark m (n at least 1). A word of a texture has a few runs:
// stores of eight, four, two bytes, overlapping, cost less than a call.
inline void FillMarks(unsigned char *p, int n, unsigned char m)
{
    const uint64_t v = 0x0101010101010101ull * m;
    if (n >= 8) {
        for (int k = 0; k + 8 < n; k += 8)
            std::memcpy(p + k, &v, 8);
        std::memcpy(p + n - 8, &v, 8);
    } else if (n >= 4) {
        std::memcpy(p, &v, 4);
        std::memcpy(p + n - 4, &v, 4);
    } else if (n >= 2) {
        std::memcpy(p, &v, 2);
        std::memcpy(p + n - 2, &v, 2);
    } else {
        *p = m;
    }
}

// A row of a texture has several runs in every word, most of them dots: it is read a word of the
// page at a time instead of a run at a time, each word once, whatever the number of runs and of
// components in it.
constexpr int TEXTURE_RUNS_PER_WORD = 2;

// The runs of a row of the list from i on that may be a texture's: their end, the first and last
// of their columns, and the end of the runs read to tell (up to the run that ends them).
struct RowOfList {
    int nEnd, nX1, nX2, nRead;
};

// The runs from i on that make a texture's stretch of run i's row: at least four, at least
// TEXTURE_RUNS_PER_WORD a word spanned. In a row of the list in column order, the stretch ends
// where four words of white come (between shaded cells and the plain ones beside them, where a
// vertical rule crosses on its own); a row out of order is taken whole. nEnd is -1 when they
// are not one.
__attribute__((noinline)) RowOfList TextureRowEnd(const CompRun *pRuns, int i, int nRuns)
{
    const int y = pRuns[i].nY;
    // A table's row has a run where each vertical rule crosses it, most often fewer than four.
    if (nRuns - i < 4 || pRuns[i + 3].nY != y)
        return RowOfList{-1, 0, 0, i + 1};
    // Run b after run a, less than four words of white after it.
    auto near = [](const CompRun &a, const CompRun &b) {
        return static_cast<unsigned>(b.nX1 - a.nX2 - 1) < 4u * 64u;
    };
    // Four runs a step while all four lie in the row, each near the one before (a texture's
    // stretch has hundreds).
    int j = i + 1;
    for (; nRuns - j >= 4; j += 4) {
        const CompRun *p = pRuns + j;
        if (!((p[0].nY == y) & (p[1].nY == y) & (p[2].nY == y) & (p[3].nY == y) &
              near(p[-1], p[0]) & near(p[0], p[1]) & near(p[1], p[2]) & near(p[2], p[3])))
            break;
    }
    bool bInOrder = true;
    for (; j < nRuns && pRuns[j].nY == y; ++j) {
        if (pRuns[j].nX1 <= pRuns[j - 1].nX2) {
            bInOrder = false;
            break;
        }
        if (!near(pRuns[j - 1], pRuns[j]))
            break;
    }
    int x1 = pRuns[i].nX1, x2 = pRuns[j - 1].nX2;
    if (!bInOrder) {
        // The runs of several components: the row whole, its columns from all its runs.
        while (j < nRuns && pRuns[j].nY == y)
            ++j;
        for (int k = i; k < j; ++k) {
            x1 = pRuns[k].nX1 < x1 ? pRuns[k].nX1 : x1;
            x2 = pRuns[k].nX2 > x2 ? pRuns[k].nX2 : x2;
        }
    }
    const int nWords = (x2 >> 6) - (x1 >> 6) + 1;
    const bool bTexture = j - i >= 4 && j - i >= TEXTURE_RUNS_PER_WORD * nWords;
    return RowOfList{bTexture ? j : -1, x1, x2, j};
}

// The runs i .. j - 1 of a texture's row (TextureRowEnd), read a word at a time: the pixels in
// no long enough run are listed and the runs marked, all alike. When they are every run of the
// page between their first column and their last, the words' black pixels there are theirs, and
// when the list has them in order, a row that loses pixels is read again as a row; else their
// columns are gathered in pnMask (zero for the row's words, and left so) and each run is read
// again. False when memory ran out.
__attribute__((noinline)) bool FilterTextureRow(const unsigned char *pRow, int bpl,
                                                const CompRun *pRuns, int i, RowOfList row,
                                                int nLength, ShortRunTest &shortRuns,
                                                HiddenList &hidden, uint64_t *pnMask,
                                                unsigned char *pMarks)
{
    const int j = row.nEnd, y = pRuns[i].nY, x1 = row.nX1, x2 = row.nX2;
    const int w1 = x1 >> 6, w2 = x2 >> 6;
    // The page's runs there, found as the component pass finds them, counted by their starts.
    int nRunsThere = 0;
    uint64_t nCarry = 0; // the last column of the word before was black
    for (int w = w1; w <= w2; ++w) {
        const uint64_t c =
            CloseGapsInBytes(LoadRowWord(pRow, bpl, w * 8)) & ColumnBits(w * 64, x1, x2);
        nRunsThere += PortableBits::Count(c & ~((c >> 1) | (nCarry << 63)));
        nCarry = c & 1;
    }
    const bool bWhole = nRunsThere == j - i;
    for (int k = i; k < j && !bWhole; ++k) {
        const int a = pRuns[k].nX1, z = pRuns[k].nX2;
        if (a >> 6 == z >> 6) { // most runs: a dot, in one word
            pnMask[a >> 6] |= FromBit(a & 63) & (~0ull << (63 - (z & 63)));
            continue;
        }
        for (int w = a >> 6; w <= z >> 6; ++w)
            pnMask[w] |= ColumnBits(w * 64, a, z);
    }
    // A black run of the page that holds a pixel of the runs lies in them whole, so the words
    // are read as they are.
    bool bAny = false, bAll = true, bRoom = true;
    uint64_t prev = w1 > 0 ? LoadRowWord(pRow, bpl, (w1 - 1) * 8) : 0;
    uint64_t cur = LoadRowWord(pRow, bpl, w1 * 8);
    for (int w = w1; w <= w2; ++w) {
        const uint64_t next = LoadRowWord(pRow, bpl, (w + 1) * 8);
        uint64_t ink = cur & ColumnBits(w * 64, x1, x2);
        if (!bWhole) {
            ink &= pnMask[w];
            pnMask[w] = 0;
        }
        if (ink && bRoom) {
            const uint64_t covered = shortRuns.Covering(y, w);
            const uint64_t test = ShortRowBits(prev, cur, next, nLength) & ink & ~covered;
            const uint64_t removed =
                test ? test & ~shortRuns.Kept(y, w, test, 0, nLength / 2) : 0;
            if (removed) {
                bRoom = hidden.Add(y, w, removed);
                bAny = true;
            }
            bAll = bAll && removed == ink;
        }
        prev = cur;
        cur = next;
    }
    const bool bInOrder = bWhole && x1 == pRuns[i].nX1 && x2 == pRuns[j - 1].nX2;
    FillMarks(pMarks + i, j - i, !bAny ? kKept : bAll ? kGone : bInOrder ? kRowRest : kChanged);
    if (bAny && !bAll && bInOrder)
        pMarks[i] = kRow;
    return bRoom;
}

// Lists the pixels of block b that lie in no long enough run, a word at a time, and marks in
// pChanged the runs that lose pixels. The bits of one row's word gather until a run of another
// word comes (the dots of a texture are tested together), and the runs that gave bits to a word
// with pixels to hide are marked. False when memory ran out. Kept out of line: inside its
// caller the loop's state leaves the registers, and the loop is the filter's cost.
__attribute__((noinline)) bool FilterBlock(CFormAnalyzer &ctx, int b, int nLength,
                                           ShortRunTest &shortRuns, HiddenList &hidden,
                                           uint64_t *pnRowMask, unsigned char *pChanged)
{
    const CompRun *pRuns = ctx.ComponentRuns(b);
    const int nRuns = ctx.n_pComps[b].nRunNum;
    const int bpl = ctx.n_nBytesPerLine;
    int nRow = -1, nWord = -1; // the word whose bits gather in nBits
    // The page's word there, once read (bInk).
    uint64_t nInk = 0;
    bool bInk = false;
    int nFirstRun = 0, nLastRun = 0; // and the runs that gave them
    uint64_t nBits = 0;
    // The columns of the word's later short runs, read with the page only when the word is done
    // (nBits is then not empty).
    uint64_t nSpans = 0;
    // While every run of the word is a short one within it (bAllShort), the columns of those
    // before nSpans: when the word loses all their pixels, so do they, and their mark says so.
    uint64_t nShortSpans = 0;
    bool bAllShort = false;
    bool bRoom = true;
    auto flush = [&]() {
        if (!nBits)
            return;
        const uint64_t word =
            bInk ? nInk
                 : LoadRowWord(ctx.n_pImage + static_cast<size_t>(nRow) * bpl, bpl, nWord * 8);
        const uint64_t covered = shortRuns.Covering(nRow, nWord);
        if (nSpans) {
            nBits |= nSpans & ~covered & word;
            nShortSpans |= nSpans;
            nSpans = 0;
        }
        const uint64_t removed =
            nBits & ~shortRuns.Kept(nRow, nWord, nBits, covered, nLength + nLength / 2);
        nBits = 0;
        if (!removed)
            return;
        bRoom = bRoom && hidden.Add(nRow, nWord, removed);
        // The runs that gave bits to the word: those since the word began.
        const unsigned char mark = bAllShort && removed == (nShortSpans & word) ? kGone : kChanged;
        FillMarks(pChanged + nFirstRun, nLastRun - nFirstRun + 1, mark);
    };
    // Bits of run i in word w of row y: a word of its own when it is not the one gathering.
    auto gather = [&](int i, int y, int w, uint64_t bits) {
        if (y != nRow || w != nWord) {
            flush();
            nRow = y;
            nWord = w;
            bInk = false;
            nFirstRun = i;
        }
        nLastRun = i;
        nBits |= bits;
    };
    // Between two horizontal rules a table's rows are alike: the same short runs, where its
    // vertical rules cross, each known to lie in a vertical run. Such a row is kept as the
    // pattern, and a later row that begins with the very same runs, down to where those
    // vertical runs end and while no other run is added to what is known, is only compared with
    // it: its runs give words without bits to test, as they would one by one.
    // A row of runs, and how far down what is known of its runs reaches (-1 once one of them is
    // not known).
    struct RowOfRuns {
        int nFirst = 0, nCount = 0, nRow = -1, nUntil = -1, nAdded = -1;
    } pattern, row;
    // Run i, whose words had no bits, begins a row: when the row is the pattern's, its other
    // runs are passed over, and so are the rows after it that are the pattern's as well, one
    // after the other (each would leave the same state as the one before, but for its place);
    // the last of their runs is returned. Else i.
    auto SkipPattern = [&](int i) {
        const int n = pattern.nCount;
        int y = pRuns[i].nY;
        if (nBits || n < 2 || y <= pattern.nRow || y > pattern.nUntil ||
            pattern.nAdded != shortRuns.Added() || nRuns - i < n ||
            !SameRuns(pRuns + i, pRuns + pattern.nFirst, n, y))
            return i;
        int nStart = i;
        for (int j = i + n; nRuns - j >= n; j += n) {
            const int yNext = pRuns[j].nY;
            if (yNext == y || yNext <= pattern.nRow || yNext > pattern.nUntil ||
                !SameRuns(pRuns + j, pRuns + pattern.nFirst, n, yNext))
                break;
            nStart = j;
            y = yNext;
        }
        // The word the last run ends in gathers since the first run of those before that lie
        // wholly in it, or since the one before them that ends in it.
        const int nLast = nStart + n - 1;
        const int w = pRuns[nLast].nX2 >> 6;
        int k = nLast;
        while (k > nStart + 1 && pRuns[k].nX1 >> 6 == w && pRuns[k - 1].nX2 >> 6 == w)
            --k;
        if (!(k == nStart + 1 && pRuns[k].nX1 >> 6 == w && pRuns[nStart].nX2 >> 6 == w))
            nFirstRun = k;
        else if (nStart > i)
            nFirstRun = nStart; // the word the row's first run ended in goes on, as in row i
        nRow = y;
        nWord = w;
        bInk = false;
        nLastRun = nLast;
        bAllShort = false;
        row = RowOfRuns{nStart, 0, y, -1, shortRuns.Added()}; // the pattern stays
        return nLast;
    };
    std::memset(pChanged, kKept, static_cast<size_t>(nRuns));
    const unsigned char *pPage = ctx.n_pImage;
    int nTextureRead = 0; // the runs before it were read to tell whether they are a texture's
    // When the runs from i on are a texture's stretch, reads them a word at a time (the word
    // gathering so far done without them), moves i to the stretch's last run and says so; when
    // memory runs out there, bRoom goes false and i to the list's last run.
    auto ReadTexture = [&](int &i) {
        const RowOfList texture = TextureRowEnd(pRuns, i, nRuns);
        nTextureRead = texture.nRead;
        if (texture.nEnd <= i)
            return false;
        if (nBits)
            flush();
        const unsigned char *pRow = pPage + static_cast<size_t>(pRuns[i].nY) * bpl;
        bRoom = FilterTextureRow(pRow, bpl, pRuns, i, texture, nLength, shortRuns, hidden,
                                 pnRowMask, pChanged);
        // Nothing gathers, and the row is no pattern.
        nRow = -1;
        row.nUntil = -1;
        i = bRoom ? texture.nEnd - 1 : nRuns - 1;
        return true;
    };
    for (int i = 0; i < nRuns; ++i) {
        const CompRun run = pRuns[i];
        bool bStartsRow = false;
        if (run.nY != row.nRow) {
            if (row.nUntil > row.nRow && row.nAdded == shortRuns.Added()) {
                pattern = row;
                pattern.nCount = i - row.nFirst;
            }
            row = RowOfRuns{i, 0, run.nY, INT_MAX, shortRuns.Added()};
            bStartsRow = true;
            // A row that starts densely (eight runs within two words) may be a texture's.
            if (nRuns - i > 8 && pRuns[i + 7].nY == run.nY &&
                (pRuns[i + 7].nX2 >> 6) - (run.nX1 >> 6) < 2 && i >= nTextureRead &&
                ReadTexture(i))
                continue;
        }
        const int w1 = run.nX1 >> 6, w2 = run.nX2 >> 6;
        if (w1 == w2 && run.nX2 - run.nX1 + 1 < nLength) {
            // Most runs: short, in one word. Bits already known to lie in a vertical run (the
            // rows of a vertical rule after its first) need no reading.
            const uint64_t span = FromBit(run.nX1 & 63) & (~0ull << (63 - (run.nX2 & 63)));
            const uint64_t bits = shortRuns.NotCovered(run.nY, w1, span);
            // Pixels to test past the runs already read for the row: the stretch from here may
            // be a texture's.
            if (bits && i >= nTextureRead && ReadTexture(i))
                continue;
            if (run.nY != nRow || w1 != nWord) {
                if (nBits)
                    flush();
                nRow = run.nY;
                nWord = w1;
                bInk = false;
                nFirstRun = i;
                nShortSpans = 0;
                bAllShort = true;
            }
            nShortSpans |= span;
            nLastRun = i;
            if (bits) {
                nInk = LoadRowWord(pPage + static_cast<size_t>(run.nY) * bpl, bpl, w1 * 8);
                bInk = true;
                nBits |= bits & nInk;
                row.nUntil = -1;
                // The dots of a texture, or the short runs of a row with them: the word's next
                // short runs only add their columns. What is known of the word column cannot
                // change before the word is done, and the row already counts as not known. When
                // the word has bits to test, theirs are read with it; else at once.
                const int nBase = w1 << 6, y = run.nY;
                const CompRun *p = pRuns + i + 1, *pEnd = pRuns + nRuns;
                uint64_t spans = 0;
                auto gatherSpans = [&]() {
                    for (; p < pEnd && p->nY == y; ++p) {
                        const unsigned a = static_cast<unsigned>(p->nX1 - nBase);
                        const unsigned z = static_cast<unsigned>(p->nX2 - nBase);
                        if (a > 63 || z > 63 || static_cast<int>(z - a) + 1 >= nLength)
                            break;
                        spans |= FromBit(static_cast<int>(a)) & (~0ull << (63 - z));
                    }
                };
                if (nBits) {
                    gatherSpans();
                    nSpans |= spans;
                } else {
                    gatherSpans();
                    nBits = shortRuns.NotCovered(y, w1, spans) & nInk;
                    nShortSpans |= spans;
                }
                i = static_cast<int>(p - pRuns) - 1;
                nLastRun = i;
                continue;
            }
            const int nUntil = shortRuns.KnownUntil(run.nY, w1, span);
            if (nUntil < row.nUntil)
                row.nUntil = nUntil;
            if (bStartsRow)
                i = SkipPattern(i);
            continue;
        }
        // The word may go on past this run, which is then one of its runs.
        bAllShort = false;
        const unsigned char *pSrc = pPage + static_cast<size_t>(run.nY) * bpl;
        if (run.nX2 - run.nX1 + 1 < nLength) {
            // Every black run within it is short, and it covers two words.
            bool bKnown = true;
            for (int w = w1; w <= w2; ++w) {
                const uint64_t span = ColumnBits(w * 64, run.nX1, run.nX2);
                uint64_t bits = shortRuns.NotCovered(run.nY, w, span);
                if (bits) {
                    bits &= LoadRowWord(pSrc, bpl, w * 8);
                    bKnown = false;
                } else {
                    const int nUntil = shortRuns.KnownUntil(run.nY, w, span);
                    if (nUntil < row.nUntil)
                        row.nUntil = nUntil;
                }
                gather(i, run.nY, w, bits);
            }
            if (!bKnown)
                row.nUntil = -1;
            else if (bStartsRow)
                i = SkipPattern(i);
            continue;
        }
        row.nUntil = -1;
        // The run may close white gaps within a byte: its black runs are the page's, and only
        // those shorter than the run length are tested.
        uint64_t prev = 0;
        uint64_t cur = ColumnBits(w1 * 64, run.nX1, run.nX2) & LoadRowWord(pSrc, bpl, w1 * 8);
        for (int w = w1; w <= w2; ++w) {
            const uint64_t next = w < w2 ? ColumnBits((w + 1) * 64, run.nX1, run.nX2) &
                                               LoadRowWord(pSrc, bpl, (w + 1) * 8)
                                         : 0;
            const uint64_t bits = ShortRowBits(prev, cur, next, nLength);
            if (bits)
                gather(i, run.nY, w, bits);
            prev = cur;
            cur = next;
        }
    }
    flush();
    return bRoom;
}

// A block of many components (the clusters of a random texture that block selection joined)
// lists its runs component by component, so that a row of the texture lies in many pieces of the
// list. Such a list is put in row order first, the order within a row kept, and the filter reads
// each row's runs together: line extraction sorts the list anyway. False when memory ran out.
bool PutInRowOrder(CompRun *pRuns, int nRuns, int nHeight)
{
    // Where the list goes back up the page, a run in eight is enough to tell. A table drawn with
    // few components (a frame, pieces of rules) is left as it is: its rows between two rules
    // are alike in the list, which the filter passes over quickly.
    int nBreaks = 0;
    for (int k = 8; k < nRuns; k += 8)
        nBreaks += pRuns[k].nY < pRuns[k - 8].nY;
    if (nBreaks * 128 <= nRuns)
        return true;
    size_t nHeld = 0;
    void *pWork = PlatformTakeWorkBlock((static_cast<size_t>(nHeight) + 1) * sizeof(int) +
                                            static_cast<size_t>(nRuns) * sizeof(CompRun),
                                        &nHeld);
    if (!pWork)
        return false;
    auto *pnStart = static_cast<int *>(pWork);
    auto *pCopy = reinterpret_cast<CompRun *>(pnStart + nHeight + 1);
    std::memset(pnStart, 0, (static_cast<size_t>(nHeight) + 1) * sizeof(int));
    for (int k = 0; k < nRuns; ++k)
        ++pnStart[pRuns[k].nY + 1];
    for (int y = 1; y < nHeight; ++y)
        pnStart[y] += pnStart[y - 1];
    for (int k = 0; k < nRuns; ++k)
        pCopy[pnStart[pRuns[k].nY]++] = pRuns[k];
    std::memcpy(pRuns, pCopy, static_cast<size_t>(nRuns) * sizeof(CompRun));
    PlatformReturnWorkBlock(pWork, nHeld);
    return true;
}

// Calls f(i) for every small component i within the reach of a block (once per block it is
// near), until f returns false.
template <typename F>
void ForEachSmallNearBlock(const CFormAnalyzer &ctx, const SmallComponents &small, int nLength,
                           F f)
{
    const int m = CFormAnalyzer::SHADING_BLOCK_MARGIN;
    for (int b = 0; b < ctx.n_nBlockNum; ++b) {
        const ComponentRecord &k = ctx.n_pComps[b];
        bool bGoOn = true;
        // A small component is less than nLength rows tall: its top lies this near the block.
        small.ForEachFrom(k.nTop - m - nLength, k.nBottom + m, [&](int i) {
            const ComponentRecord &c = ctx.n_pComps[i];
            if (bGoOn && c.nRight >= k.nLeft - m && c.nLeft <= k.nRight + m &&
                c.nBottom >= k.nTop - m && c.nTop <= k.nBottom + m)
                bGoOn = f(i);
        });
        if (!bGoOn)
            return;
    }
}

// The end of the stretch of runs after i that bear mark m (most often i's own), nRuns at most.
// The marks are read eight at a time: a texture's runs are gone in long stretches, and a table's
// kept.
inline int EndOfMarks(const unsigned char *pMarks, int i, int nRuns, unsigned char m)
{
    const uint64_t all = 0x0101010101010101ull * m;
    for (++i; i + 8 <= nRuns; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, pMarks + i, 8);
        // The marks in a row word's order: the first in the top byte.
        const uint64_t other = SwapRowOrder(eight) ^ all;
        if (other)
            return i + __builtin_clzll(other) / 8;
    }
    while (i < nRuns && pMarks[i] == m)
        ++i;
    return i;
}

// The block's new run list as it is written: runs pNew .. pOut, room until pEnd. Passed by
// value, so that the writing loop keeps it in registers.
struct NewRuns {
    CompRun *pNew, *pOut, *pEnd;
};

// Doubles the room of a list that is full; pNew is null (the list freed) when memory ran out.
__attribute__((noinline)) NewRuns GrowNewRuns(NewRuns l)
{
    const size_t n = static_cast<size_t>(l.pOut - l.pNew);
    const size_t nRoom = static_cast<size_t>(l.pEnd - l.pNew);
    auto *p = static_cast<CompRun *>(PlatformRealloc(l.pNew, 2 * nRoom * sizeof(CompRun)));
    if (!p) {
        PlatformFree(l.pNew);
        return NewRuns{nullptr, nullptr, nullptr};
    }
    return NewRuns{p, p + n, p + 2 * nRoom};
}

// Adds n runs, with room for one more after them.
__attribute__((noinline)) NewRuns AddRuns(NewRuns l, const CompRun *pRuns, size_t n)
{
    while (l.pNew && static_cast<size_t>(l.pEnd - l.pOut) <= n)
        l = GrowNewRuns(l);
    if (l.pNew) {
        std::memcpy(l.pOut, pRuns, n * sizeof(CompRun));
        l.pOut += n;
    }
    return l;
}

// The runs of the remaining pixels of a changed run within one word, from its bits left,
// written from pOut on up to pLast at most; null when they do not fit.
inline CompRun *WriteWordRuns(CompRun *pOut, const CompRun *pLast, uint64_t left, int nBase, int y)
{
    while (left) {
        if (pOut > pLast)
            return nullptr;
        const int nStart = __builtin_clzll(left);
        const uint64_t white = ~left & FromBit(nStart);
        const int nEnd = white ? __builtin_clzll(white) : 64;
        *pOut++ = CompRun{nBase + nStart, nBase + nEnd - 1, y};
        left &= white ? FromBit(nEnd) : 0;
    }
    return pOut;
}

// The runs of the page in the columns of run, a run across words (a row of a texture that lost
// its dots, where a run of the list becomes hundreds), written from pOut on up to pLast at most;
// null as soon as they do not fit. They are read off the run's words, a run that reaches a
// word's end carried into the next.
__attribute__((noinline)) CompRun *WriteRowRuns(CompRun *pOut, const CompRun *pLast,
                                                 const unsigned char *pRow, int bpl, CompRun run)
{
    const int w1 = run.nX1 >> 6, w2 = run.nX2 >> 6;
    int nOpen = -1; // the first column of a run that reached the end of the word before
    for (int w = w1; w <= w2; ++w) {
        const int nBase = w * 64;
        uint64_t left = LoadRowWord(pRow, bpl, w * 8);
        if (w == w1)
            left &= FromBit(run.nX1 & 63);
        if (w == w2)
            left &= ~0ull << (63 - (run.nX2 & 63));
        left = CloseGapsInBytes(left);
        if (nOpen >= 0 && !(left >> 63)) {
            if (pOut > pLast)
                return nullptr;
            *pOut++ = CompRun{nOpen, nBase - 1, run.nY};
            nOpen = -1;
        }
        while (left) {
            const int nStart = __builtin_clzll(left);
            const uint64_t white = ~left & FromBit(nStart);
            if (!white) {
                if (nOpen < 0)
                    nOpen = nBase + nStart;
                break;
            }
            if (pOut > pLast)
                return nullptr;
            const int nEnd = __builtin_clzll(white);
            *pOut++ = CompRun{nOpen >= 0 ? nOpen : nBase + nStart, nBase + nEnd - 1, run.nY};
            nOpen = -1;
            left &= FromBit(nEnd);
        }
    }
    if (nOpen >= 0) {
        if (pOut > pLast)
            return nullptr;
        *pOut++ = CompRun{nOpen, run.nX2, run.nY};
    }
    return pOut;
}

// The same runs added to l, with room made first for as many as the run's pixels can give.
NewRuns AddRowRuns(NewRuns l, const unsigned char *pRow, int bpl, CompRun run)
{
    const ptrdiff_t n = (run.nX2 - run.nX1 + 2) / 2;
    while (l.pNew && l.pEnd - l.pOut <= n)
        l = GrowNewRuns(l);
    if (l.pNew)
        l.pOut = WriteRowRuns(l.pOut, l.pEnd - 1, pRow, bpl, run);
    return l;
}

// The bits of the page in the columns of run, a run within one word, its short gaps closed as the
// run finding closes them, and where that word starts.
inline uint64_t WordLeft(const unsigned char *pRow, int bpl, CompRun run, int &nBase)
{
    nBase = run.nX1 & ~63;
    const uint64_t span = FromBit(run.nX1 & 63) & (~0ull << (63 - (run.nX2 & 63)));
    const uint64_t left = span & LoadRowWord(pRow, bpl, nBase >> 3);
    // What is left of a texture's dot is most often one piece, which no closing changes.
    const bool bPieces = ((left + (left & (~left + 1))) & left) != 0;
    return bPieces ? CloseGapsInBytes(left) : left;
}

// The block's run list again, from the page with its dots hidden: a run that lost no pixel is
// kept as it is (in-byte gaps closed), the others give way to the runs of their remaining pixels,
// found as the component pass finds runs (white gaps of up to 3 pixels inside a byte closed), so
// that line extraction reads runs of one kind. A dark texture that keeps its pixels would
// otherwise come back as a run per pixel where the pass found one per byte.
//
// The list is rewritten where it is while what is written fits before the run read next: most
// pages change a few runs, each into one, and a texture loses most of its runs. Kept runs are
// then not copied at all until a run goes, and moved down after. The first changed run that
// splits into more runs than there is room for starts a new list, written from there on in one
// pass, its room grown as it fills. A new list is a large block that the next page asks for
// again, which costs the system's fresh pages each time, so a texture's row is tried in place
// first as well. Returns 0 when memory ran out (the analysis stops then); the list is left a
// list of the block's runs, not all of them filtered.
int RebuildBlockRuns(CFormAnalyzer &ctx, int b, const unsigned char *pChanged)
{
    CompRun *pRuns = ctx.ComponentRuns(b);
    const int nRuns = ctx.n_pComps[b].nRunNum;
    const int bpl = ctx.n_nBytesPerLine;
    int nOut = 0, i = 0;
    while (i < nRuns) {
        const unsigned char mark = pChanged[i];
        if (mark == kRow) {
            // Written here up to the row's own last run. When they do not fit, the row's ends
            // are put back where the new list reads them (its first run's first column, its
            // last run's last), and the new list starts with it.
            const int nEnd = EndOfMarks(pChanged, i, nRuns, kRowRest); // the row's other runs
            const CompRun row{pRuns[i].nX1, pRuns[nEnd - 1].nX2, pRuns[i].nY};
            const unsigned char *pRow = ctx.n_pImage + static_cast<size_t>(row.nY) * bpl;
            const CompRun *pEnd = WriteRowRuns(pRuns + nOut, pRuns + nEnd - 1, pRow, bpl, row);
            if (!pEnd) {
                pRuns[i] = row;
                pRuns[nEnd - 1] = row;
                break;
            }
            nOut = static_cast<int>(pEnd - pRuns);
            i = nEnd;
            continue;
        }
        if (mark != kChanged) {
            const int nEnd = EndOfMarks(pChanged, i, nRuns, mark);
            if (mark == kKept && nOut != i)
                std::memmove(pRuns + nOut, pRuns + i,
                             static_cast<size_t>(nEnd - i) * sizeof(CompRun));
            if (mark == kKept)
                nOut += nEnd - i;
            i = nEnd;
            continue;
        }
        // A changed run: its runs may be written up to its own place.
        const CompRun run = pRuns[i];
        const unsigned char *pRow = ctx.n_pImage + static_cast<size_t>(run.nY) * bpl;
        const CompRun *pEnd = nullptr;
        if (run.nX1 >> 6 != run.nX2 >> 6) {
            pEnd = WriteRowRuns(pRuns + nOut, pRuns + i, pRow, bpl, run);
        } else {
            int nBase = 0;
            const uint64_t left = WordLeft(pRow, bpl, run, nBase);
            pEnd = WriteWordRuns(pRuns + nOut, pRuns + i, left, nBase, run.nY);
        }
        if (!pEnd) {
            pRuns[i] = run; // read again into the new list
            break;
        }
        nOut = static_cast<int>(pEnd - pRuns);
        ++i;
    }
    if (i == nRuns) {
        ctx.n_pComps[b].nRunNum = nOut;
        return 1;
    }
    // Room for what is written and twice the runs left, since a texture's rows split into more
    // runs than they had.
    const size_t nRoom = static_cast<size_t>(nOut) + 2 * static_cast<size_t>(nRuns - i) + 16;
    auto *pNew = static_cast<CompRun *>(PlatformMalloc(nRoom * sizeof(CompRun)));
    if (!pNew) {
        std::memmove(pRuns + nOut, pRuns + i, static_cast<size_t>(nRuns - i) * sizeof(CompRun));
        ctx.n_pComps[b].nRunNum = nOut + nRuns - i;
        PlatformReport("Not enough memory!");
        return 0;
    }
    std::memcpy(pNew, pRuns, static_cast<size_t>(nOut) * sizeof(CompRun));
    NewRuns l{pNew, pNew + nOut, pNew + nRoom};
    for (; i < nRuns && l.pNew; ++i) {
        if (pChanged[i] == kGone) {
            i = EndOfMarks(pChanged, i, nRuns, kGone) - 1;
            continue;
        }
        if (pChanged[i] == kRow) {
            const int nEnd = EndOfMarks(pChanged, i, nRuns, kRowRest); // the row's other runs
            const CompRun row{pRuns[i].nX1, pRuns[nEnd - 1].nX2, pRuns[i].nY};
            l = AddRowRuns(l, ctx.n_pImage + static_cast<size_t>(row.nY) * bpl, bpl, row);
            i = nEnd - 1;
            continue;
        }
        if (pChanged[i] == kKept) {
            // A stretch of kept runs (a table's rows) is copied at once.
            const int nEnd = EndOfMarks(pChanged, i, nRuns, kKept);
            l = AddRuns(l, pRuns + i, static_cast<size_t>(nEnd - i));
            i = nEnd - 1;
            continue;
        }
        const CompRun run = pRuns[i];
        const unsigned char *pRow = ctx.n_pImage + static_cast<size_t>(run.nY) * bpl;
        if (run.nX1 >> 6 != run.nX2 >> 6) {
            l = AddRowRuns(l, pRow, bpl, run);
            continue;
        }
        // Within one word, as a texture's dots are: most are gone or whole, and the rest are
        // read off the word, with room for every other pixel a run.
        int nBase = 0;
        const uint64_t left = WordLeft(pRow, bpl, run, nBase);
        while (l.pNew && l.pEnd - l.pOut <= 32)
            l = GrowNewRuns(l);
        if (l.pNew)
            l.pOut = WriteWordRuns(l.pOut, l.pEnd - 1, left, nBase, run.nY);
    }
    if (!l.pNew) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    PlatformFree(ctx.n_ppCompRuns[b]);
    ctx.n_ppCompRuns[b] = l.pNew;
    ctx.n_pComps[b].nRunNum = static_cast<int>(l.pOut - l.pNew);
    return 1;
}
} // namespace

int CFormAnalyzer::ReadBlocksWithoutDots()
{
    int nLength = static_cast<int>(MIN_KEPT_RUN_MM * n_nOneMM + 0.5);
    if (nLength < 2)
        nLength = 2;
    if (nLength > ShortRunTest::kMaxLength)
        nLength = ShortRunTest::kMaxLength;

    // The components narrower and shorter than the run length: dots, whatever their shape.
    SmallComponents small;
    if (!small.Open(*this, [nLength](const ComponentRecord &c) {
            return c.nRight - c.nLeft + 1 < nLength && c.nBottom - c.nTop + 1 < nLength;
        })) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    // The work: the list of hidden words, kept until the dots are shown again, and, used here
    // only, what is known of each word column and a mark per run of every block.
    const size_t nColumns = (static_cast<size_t>(n_nBytesPerLine) + 7) / 8;
    size_t nAllRuns = 0;
    for (int b = 0; b < n_nBlockNum; ++b)
        nAllRuns += n_pComps[b].nRunNum;
    // The list starts with room for a word per four runs, about twice what a page of shading
    // fills; what a clean page leaves unused is never touched.
    HiddenList hidden;
    auto *pColumns = static_cast<ColumnRuns *>(PlatformMalloc(
        nColumns * (sizeof(ColumnRuns) + sizeof(ColumnStretch) + sizeof(uint64_t)) + nAllRuns +
        1));
    if (!pColumns || !hidden.Open(nAllRuns / 4 + 64, n_nBytesPerLine,
                                        static_cast<size_t>(n_nBytesPerLine) * n_nHeight)) {
        PlatformFree(pColumns);
        PlatformReport("Not enough memory!");
        return 0;
    }
    auto *pStretches = reinterpret_cast<ColumnStretch *>(pColumns + nColumns);
    for (size_t w = 0; w < nColumns; ++w) {
        pColumns[w] = ColumnRuns{};
        pStretches[w].nFrom = ColumnStretch{}.nFrom;
    }
    auto *pnRowMask = reinterpret_cast<uint64_t *>(pStretches + nColumns);
    std::memset(pnRowMask, 0, nColumns * sizeof(uint64_t));
    auto *pChanged = reinterpret_cast<unsigned char *>(pnRowMask + nColumns);

    // What goes: the blocks' pixels outside long runs, then the small components near a block,
    // all listed from the page as it is before any of it is hidden.
    ShortRunTest test(*this, nLength, pColumns, pStretches);
    bool bRoom = true;
    size_t nRunsBefore = 0;
    for (int b = 0; b < n_nBlockNum && bRoom; ++b) {
        bRoom = PutInRowOrder(ComponentRuns(b), n_pComps[b].nRunNum, n_nHeight) &&
                FilterBlock(*this, b, nLength, test, hidden, pnRowMask, pChanged + nRunsBefore);
        nRunsBefore += n_pComps[b].nRunNum;
    }
    const size_t nBlockHidden = hidden.Count();
    if (bRoom)
        ForEachSmallNearBlock(*this, small, nLength, [&](int i) {
            const CompRun *pRuns = ComponentRuns(i);
            for (int k = 0; k < n_pComps[i].nRunNum && bRoom; ++k) {
                const unsigned char *pRow =
                    n_pImage + static_cast<size_t>(pRuns[k].nY) * n_nBytesPerLine;
                for (int w = pRuns[k].nX1 >> 6; w <= pRuns[k].nX2 >> 6 && bRoom; ++w) {
                    const uint64_t bits = ColumnBits(w * 64, pRuns[k].nX1, pRuns[k].nX2) &
                                          LoadRowWord(pRow, n_nBytesPerLine, w * 8);
                    if (bits)
                        bRoom = hidden.Add(pRuns[k].nY, w, bits);
                }
            }
            return bRoom;
        });
    if (!bRoom) {
        PlatformFree(pColumns);
        PlatformReport("Not enough memory!");
        return 0;
    }

    n_nHiddenDots = hidden.Count();
    n_pHiddenDots = hidden.Release();
    ShowDots(false);

    // The small components are no block's pixels, so only the block's own hidden pixels change
    // its list.
    nRunsBefore = 0;
    for (int b = 0; b < n_nBlockNum && nBlockHidden > 0; ++b) {
        const int nRuns = n_pComps[b].nRunNum;
        const unsigned char *pMarks = pChanged + nRunsBefore;
        nRunsBefore += nRuns;
        if ((std::memchr(pMarks, kChanged, nRuns) || std::memchr(pMarks, kGone, nRuns) ||
             std::memchr(pMarks, kRow, nRuns)) &&
            !RebuildBlockRuns(*this, b, pMarks)) {
            PlatformFree(pColumns);
            return 0; // the driver shows the dots again
        }
    }
    PlatformFree(pColumns);
    return 1;
}

void CFormAnalyzer::ShowDots(bool bShow)
{
    if (!n_pHiddenDots || n_bDotsShown == bShow)
        return;
    n_bDotsShown = bShow;
    const size_t nPageBytes = static_cast<size_t>(n_nBytesPerLine) * n_nHeight;
    if (nPageBytes < 8) {
        // A page of fewer than eight bytes has its words cut at its end.
        const int nCut = static_cast<int>(nPageBytes);
        for (size_t k = 0; k < n_nHiddenDots; ++k) {
            const HiddenWord &h = n_pHiddenDots[k];
            const uint64_t w = LoadRowWord(n_pImage, nCut, static_cast<int>(h.nByte));
            StoreRowWord(n_pImage, nCut, static_cast<int>(h.nByte),
                         bShow ? w | h.nBits : w & ~h.nBits);
        }
        return;
    }
    const HiddenWord *pEnd = n_pHiddenDots + n_nHiddenDots;
    auto apply = [&](auto op) {
        for (const HiddenWord *h = n_pHiddenDots; h < pEnd; ++h) {
            uint64_t w;
            std::memcpy(&w, n_pImage + h->nByte, 8);
            w = op(w, SwapRowOrder(h->nBits));
            std::memcpy(n_pImage + h->nByte, &w, 8);
        }
    };
    if (bShow)
        apply([](uint64_t w, uint64_t bits) { return w | bits; });
    else
        apply([](uint64_t w, uint64_t bits) { return w & ~bits; });
}

// The later stages read the page as it is: the hidden dots come back, and their list goes.
int CFormAnalyzer::ReadPageAsItIs()
{
    ShowDots(true);
    PlatformFree(n_pHiddenDots);
    n_pHiddenDots = nullptr;
    n_nHiddenDots = 0;
    n_bDotsShown = true;
    return 1;
}
