// The compiled half of the Python package: turns numpy pages into the library's packed layout,
// runs the per-call analysis, the skew estimate and the cell cutter, and hands back plain Python
// data (tuples, lists, numpy arrays). The package's Python half builds the friendly objects.
//
// Threads: the internal entries keep no module state, so this module releases the interpreter
// lock around all pixel work (packing, analysis, cutting) and pages can be analysed on several
// threads at once.
//
// Messages: the library reports through one process-wide handler. The module registers its own
// handler once, at import, and every entry below installs a collector of its own thread for the
// length of its library call; the handler appends each text to the collector of the thread that
// caused it. Concurrent calls therefore never see each other's messages, and no call changes the
// handler. A report made outside any call of this module (none is expected) goes to standard
// error in the library's default form.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "context/Records.h"
#include "interface/PageTables.h"
#include "ostrane.h"
#include "platform/Platform.h"

namespace py = pybind11;

namespace {

thread_local std::vector<std::string> *t_pMessages = nullptr;

void OSTRANE_CALL CollectMessage(const char *pszText, void *)
{
    const char *text = pszText ? pszText : "";
    if (!t_pMessages) {
        std::fprintf(stderr, "ostrane: %s\n", text);
        return;
    }
    // The handler is called from inside the library, which must not see an exception.
    try {
        t_pMessages->emplace_back(text);
    } catch (...) {
    }
}

// The collector of one call on this thread; nests, so an entry called from another keeps both.
class MessageScope {
  public:
    MessageScope() : m_pPrevious(t_pMessages) { t_pMessages = &m_messages; }
    ~MessageScope() { t_pMessages = m_pPrevious; }
    MessageScope(const MessageScope &) = delete;
    MessageScope &operator=(const MessageScope &) = delete;

    // A call that failed for want of memory without saying so (the skew, say, stops quietly
    // when the image block can't be had) still fails with the library's plain exhaustion text,
    // rather than looking as if the page held nothing.
    void NoteQuietExhaustion(bool bFailed, bool bExhausted)
    {
        if (bFailed && bExhausted && m_messages.empty())
            m_messages.emplace_back("Not enough memory!");
    }

    py::list Take() const
    {
        py::list out;
        for (const std::string &text : m_messages)
            out.append(py::str(text));
        return out;
    }

  private:
    std::vector<std::string> m_messages;
    std::vector<std::string> *m_pPrevious;
};

// A page in the library's layout: 1 = black, most significant bit leftmost, (width + 7) / 8
// bytes a row, the spare bits of a row's last byte white. Its bytes are those of a numpy array
// (see NewPackedPage), so the page the analysis erases is handed back without another copy.
struct PackedPage {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    unsigned char *bits = nullptr;
};

// Where a call's page comes from, read while the interpreter lock is held: a 2-D bool or uint8
// array to pack (non-zero = black), or rows already packed in the library's layout (a PBM
// file's raster, say), which are copied with the spare bits of each row cleared.
struct PageSource {
    const unsigned char *data = nullptr;
    py::ssize_t rowStride = 0;
    py::ssize_t colStride = 0;
    int width = 0;
    int height = 0;
    bool bPacked = false;
};

void CheckSides(py::ssize_t w, py::ssize_t h)
{
    if (h <= 0 || w <= 0)
        throw py::value_error("page is empty");
    if (h > MAX_PAGE_SIDE || w > MAX_PAGE_SIDE)
        throw py::value_error("page sides above 10000 pixels are refused");
}

// Checks a page as the Python half already does, so that a direct call fails just as clearly.
// Without a width the array holds pixels; with one, packed rows of (width + 7) / 8 bytes or more.
PageSource SourceOf(const py::array &page, const py::object &width)
{
    const char kind = page.dtype().kind();
    if (!((kind == 'b' || kind == 'u') && page.itemsize() == 1))
        throw py::type_error("page must be a numpy array of bool or uint8 (non-zero = black)");
    if (page.ndim() != 2)
        throw py::value_error("page must be a 2-D array (height, width)");
    PageSource src;
    src.data = static_cast<const unsigned char *>(page.data());
    src.rowStride = page.strides(0);
    src.colStride = page.strides(1);
    if (width.is_none()) {
        CheckSides(page.shape(1), page.shape(0));
        src.width = static_cast<int>(page.shape(1));
    } else {
        const long w = width.cast<long>();
        CheckSides(w, page.shape(0));
        if (kind != 'u' || page.shape(1) < (w + 7) / 8 || src.colStride != 1)
            throw py::value_error("packed rows must be uint8 bytes, (width + 7) / 8 or more a row");
        src.width = static_cast<int>(w);
        src.bPacked = true;
    }
    src.height = static_cast<int>(page.shape(0));
    return src;
}

// Eight one-byte pixels (any non-zero value black) to one byte of the page, leftmost pixel in
// the most significant bit: each byte's "non-zero" goes to its bit 0, and one product gathers
// the eight bits into the top byte (their positions never coincide, so nothing carries).
inline unsigned char PackEight(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t nonZero = ((((v & low7) + low7) | v) >> 7) & 0x0101010101010101ULL;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return static_cast<unsigned char>((nonZero * 0x0102040810204080ULL) >> 56);
#else
    return static_cast<unsigned char>((nonZero * 0x8040201008040201ULL) >> 56);
#endif
}

// A new (height, bytesPerLine) uint8 array for the source's page, which `page` describes;
// made while the interpreter lock is held, filled by LoadPage without it.
py::array_t<unsigned char> NewPackedPage(const PageSource &src, PackedPage &page)
{
    page.width = src.width;
    page.height = src.height;
    page.bytesPerLine = (src.width + 7) / 8;
    py::array_t<unsigned char> out({page.height, page.bytesPerLine});
    page.bits = out.mutable_data();
    return out;
}

// Fills the page from the source; runs without the interpreter lock.
void LoadPage(const PageSource &src, const PackedPage &out)
{
    std::memset(out.bits, 0, static_cast<size_t>(out.bytesPerLine) * out.height);
    const int usedBits = src.width % 8 ? src.width % 8 : 8; // of a row's last byte
    const unsigned char lastMask = static_cast<unsigned char>(0xFF << (8 - usedBits));
    for (int y = 0; y < src.height; ++y) {
        const unsigned char *row = src.data + y * src.rowStride;
        unsigned char *dst = out.bits + static_cast<size_t>(y) * out.bytesPerLine;
        if (src.bPacked) {
            std::memcpy(dst, row, out.bytesPerLine);
            dst[out.bytesPerLine - 1] &= lastMask;
        } else if (src.colStride == 1) {
            int x = 0;
            for (; x + 8 <= src.width; x += 8)
                *dst++ = PackEight(row + x);
            for (int k = 0; x < src.width; ++x, ++k)
                if (row[x])
                    *dst |= static_cast<unsigned char>(0x80 >> k);
        } else {
            for (int x = 0; x < src.width; ++x)
                if (row[x * src.colStride])
                    dst[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
}

py::tuple RectTuple(const FormRect &r)
{
    return py::make_tuple(r.nLeft, r.nTop, r.nRight, r.nBottom);
}

py::tuple CellTuple(const CellRecord &c)
{
    return py::make_tuple(c.nLeftLine, c.nTopLine, c.nRightLine, c.nBottomLine, c.nLeft, c.nTop,
                          c.nRight, c.nBottom, c.nLeftRule, c.nTopRule, c.nRightRule, c.nBottomRule,
                          c.nLeftWidth, c.nTopWidth, c.nRightWidth, c.nBottomWidth, c.nDiagonal,
                          c.nFirstPiece);
}

// One table: (rows, columns, box, [row: [cell tuple, ...], ...]).
py::tuple TableTuple(const FormStructure &form, const FormRect &box)
{
    py::list rows;
    for (int r = 0; r < form.nRowNum; ++r) {
        py::list cells;
        for (int c = 0; c < form.pnCellNum[r]; ++c)
            cells.append(CellTuple(form.ppCells[r][c]));
        rows.append(cells);
    }
    return py::make_tuple(form.nRowNum, form.nColNum, RectTuple(box), rows);
}

struct TablesGuard {
    FormTables *p = nullptr;
    ~TablesGuard() { FreeFormTables(&p); }
};

// analyze(page, resolution, single_block, shading_filter, width=None) -> (found, tables, packed
// erased page, messages). The page is loaded and analysed without the interpreter lock; on success the
// packed copy is the erased page, otherwise it is the page unchanged.
py::tuple Analyze(const py::array &page, int nResolution, bool bSingleBlock, bool bShadingFilter,
                  const py::object &width)
{
    const PageSource src = SourceOf(page, width);
    PackedPage packed;
    py::array_t<unsigned char> erased = NewPackedPage(src, packed);
    TablesGuard tables;
    MessageScope messages;
    int found = 0;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        LoadPage(src, packed);
        PlatformTakeExhaustion(); // a mark left by an earlier call of this thread
        found = AnalyzePageTables(packed.bits, packed.width, packed.height, nResolution,
                                  bSingleBlock ? 1 : 0, bShadingFilter ? 1 : 0, &tables.p);
        exhausted = PlatformTakeExhaustion();
    }
    messages.NoteQuietExhaustion(!found, exhausted);
    py::list out;
    if (found)
        for (int t = 0; t < tables.p->nTableNum; ++t)
            out.append(TableTuple(tables.p->pTables[t], tables.p->pBoxes[t]));
    return py::make_tuple(found != 0, out, erased, messages.Take());
}

// skew(page, resolution, width=None) -> (found, scale, skew, messages).
py::tuple Skew(const py::array &page, int nResolution, const py::object &width)
{
    const PageSource src = SourceOf(page, width);
    PackedPage packed;
    py::array_t<unsigned char> storage = NewPackedPage(src, packed);
    MessageScope messages;
    int found = 0, scale = 0, skew = 0;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        LoadPage(src, packed);
        PlatformTakeExhaustion();
        found = GetFormSkew(packed.bits, packed.width, packed.height, nResolution, &scale, &skew);
        exhausted = PlatformTakeExhaustion();
    }
    messages.NoteQuietExhaustion(!found, exhausted);
    return py::make_tuple(found != 0, scale, skew, messages.Take());
}

// cut_cell(page, (left, top, right, bottom), width=None) -> (image or None, widened rect,
// messages). The image is (bottom - top + 1, bytes * 8) bool, True = black.
py::tuple CutCell(const py::array &page, const py::tuple &rectArg, const py::object &width)
{
    const PageSource src = SourceOf(page, width);
    if (rectArg.size() != 4)
        throw py::value_error("a rectangle is (left, top, right, bottom)");
    FormRect rect{rectArg[0].cast<int>(), rectArg[1].cast<int>(), rectArg[2].cast<int>(),
                  rectArg[3].cast<int>()};
    PackedPage packed;
    py::array_t<unsigned char> storage = NewPackedPage(src, packed);
    MessageScope messages;
    unsigned char *pCell = nullptr;
    int done = 0;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        LoadPage(src, packed);
        PlatformTakeExhaustion();
        done = CutCellImage(packed.bits, packed.width, packed.height, packed.bytesPerLine, &rect,
                            &pCell);
        exhausted = PlatformTakeExhaustion();
    }
    messages.NoteQuietExhaustion(!done, exhausted);
    if (!done)
        return py::make_tuple(py::none(), RectTuple(rect), messages.Take());
    const int rows = rect.nBottom - rect.nTop + 1;
    const int bytes = (rect.nRight - rect.nLeft + 1) / 8;
    py::array_t<bool> image({rows, bytes * 8});
    bool *dst = image.mutable_data();
    {
        py::gil_scoped_release unlocked;
        for (int i = 0; i < rows * bytes; ++i)
            for (int k = 0; k < 8; ++k)
                dst[i * 8 + k] = (pCell[i] >> (7 - k)) & 1;
        ReleaseCellImage(pCell);
    }
    return py::make_tuple(image, RectTuple(rect), messages.Take());
}

py::array_t<unsigned char> Pack(const py::array &page, const py::object &width)
{
    const PageSource src = SourceOf(page, width);
    PackedPage packed;
    py::array_t<unsigned char> out = NewPackedPage(src, packed);
    {
        py::gil_scoped_release unlocked;
        LoadPage(src, packed);
    }
    return out;
}
} // namespace

// Every entry takes a page of pixels (2-D bool or uint8, non-zero = black), or, with `width`
// given, rows already packed in the library's layout.
PYBIND11_MODULE(_ostrane, m)
{
    m.doc() = "Compiled core of the ostrane package; use the ostrane module instead.";
    SetFormMessageHandler(CollectMessage, nullptr);

    m.attr("MAX_PAGE_SIDE") = MAX_PAGE_SIDE;
    m.def("pack", &Pack, py::arg("page"), py::arg("width") = py::none(),
          "The page in the library's layout: (height, (width + 7) // 8) uint8.");
    m.def("analyze", &Analyze, py::arg("page"), py::arg("resolution"), py::arg("single_block"),
          py::arg("shading_filter"), py::arg("width") = py::none(), "(found, tables, packed erased page, messages)");
    m.def("skew", &Skew, py::arg("page"), py::arg("resolution"), py::arg("width") = py::none(),
          "(found, scale, skew, messages)");
    m.def("cut_cell", &CutCell, py::arg("page"), py::arg("rect"), py::arg("width") = py::none(),
          "(image or None, widened rect, messages)");
    // For tests of the exhaustion paths: the n-th allocation request of the library from now on
    // fails, once; a negative n disarms the switch.
    m.def(
        "_fail_allocation_after", [](long n) { PlatformFailAllocationAfter(n); }, py::arg("n"));
}
