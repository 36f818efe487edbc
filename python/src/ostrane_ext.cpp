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
// bytes a row, the spare bits of a row's last byte white.
struct PackedPage {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::vector<unsigned char> bits;
};

// What packing needs of a numpy page, read while the interpreter lock is held.
struct PageView {
    const unsigned char *data;
    py::ssize_t rowStride;
    py::ssize_t colStride;
    int width;
    int height;
};

// Checks a page as the Python half already does (so a direct call fails just as clearly) and
// takes its pointer and strides. bool and uint8 items are both one byte; non-zero is black.
PageView ViewPage(const py::array &page)
{
    const char kind = page.dtype().kind();
    if (!((kind == 'b' || kind == 'u') && page.itemsize() == 1))
        throw py::type_error("page must be a numpy array of bool or uint8 (non-zero = black)");
    if (page.ndim() != 2)
        throw py::value_error("page must be a 2-D array (height, width)");
    const py::ssize_t h = page.shape(0), w = page.shape(1);
    if (h <= 0 || w <= 0)
        throw py::value_error("page is empty");
    if (h > MAX_PAGE_SIDE || w > MAX_PAGE_SIDE)
        throw py::value_error("page sides above 10000 pixels are refused");
    return {static_cast<const unsigned char *>(page.data()), page.strides(0), page.strides(1),
            static_cast<int>(w), static_cast<int>(h)};
}

// Packs eight pixels at a time; runs without the interpreter lock.
void PackPage(const PageView &view, PackedPage &out)
{
    out.width = view.width;
    out.height = view.height;
    out.bytesPerLine = (view.width + 7) / 8;
    out.bits.assign(static_cast<size_t>(out.bytesPerLine) * view.height, 0);
    for (int y = 0; y < view.height; ++y) {
        const unsigned char *src = view.data + y * view.rowStride;
        unsigned char *dst = out.bits.data() + static_cast<size_t>(y) * out.bytesPerLine;
        if (view.colStride == 1) {
            int x = 0;
            for (; x + 8 <= view.width; x += 8, ++dst) {
                unsigned byte = 0;
                for (int k = 0; k < 8; ++k)
                    byte = (byte << 1) | (src[x + k] != 0);
                *dst = static_cast<unsigned char>(byte);
            }
            for (int k = 0; x < view.width; ++x, ++k)
                if (src[x])
                    *dst |= static_cast<unsigned char>(0x80 >> k);
        } else {
            for (int x = 0; x < view.width; ++x)
                if (src[x * view.colStride])
                    dst[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
}

PackedPage PackArray(const py::array &page)
{
    const PageView view = ViewPage(page);
    PackedPage packed;
    py::gil_scoped_release unlocked;
    PackPage(view, packed);
    return packed;
}

// The packed bytes as a new (height, bytesPerLine) uint8 array.
py::array_t<unsigned char> PackedArray(const PackedPage &page)
{
    py::array_t<unsigned char> out({page.height, page.bytesPerLine});
    std::memcpy(out.mutable_data(), page.bits.data(), page.bits.size());
    return out;
}

// Checks a packed page handed back by the Python half: C-contiguous uint8, rows of whole bytes
// wide enough for the width.
void CheckPacked(const py::array_t<unsigned char, py::array::c_style> &packed, int width)
{
    if (packed.ndim() != 2 || width <= 0 || packed.shape(1) != (width + 7) / 8 ||
        packed.shape(0) <= 0 || packed.shape(0) > MAX_PAGE_SIDE || width > MAX_PAGE_SIDE)
        throw py::value_error("packed page does not match its width");
}

py::tuple RectTuple(const FormRect &r)
{
    return py::make_tuple(r.nLeft, r.nTop, r.nRight, r.nBottom);
}

py::tuple CellTuple(const CellRecord &c)
{
    return py::make_tuple(c.nLeftLine, c.nTopLine, c.nRightLine, c.nBottomLine, c.nLeft, c.nTop,
                          c.nRight, c.nBottom, c.nLeftRule, c.nTopRule, c.nRightRule,
                          c.nBottomRule, c.nLeftWidth, c.nTopWidth, c.nRightWidth, c.nBottomWidth,
                          c.nDiagonal, c.nFirstPiece);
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

// analyze(page, resolution, single_block) -> (found, tables, packed erased page, messages).
// The page is packed and analysed without the interpreter lock; on success the packed copy is
// the erased page, otherwise it is the page unchanged.
py::tuple Analyze(const py::array &page, int nResolution, bool bSingleBlock)
{
    const PageView view = ViewPage(page);
    PackedPage packed;
    TablesGuard tables;
    MessageScope messages;
    int found = 0;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        PackPage(view, packed);
        PlatformTakeExhaustion(); // a mark left by an earlier call of this thread
        found = AnalyzePageTables(packed.bits.data(), packed.width, packed.height, nResolution,
                                  bSingleBlock ? 1 : 0, &tables.p);
        exhausted = PlatformTakeExhaustion();
    }
    messages.NoteQuietExhaustion(!found, exhausted);
    py::list out;
    if (found)
        for (int t = 0; t < tables.p->nTableNum; ++t)
            out.append(TableTuple(tables.p->pTables[t], tables.p->pBoxes[t]));
    return py::make_tuple(found != 0, out, PackedArray(packed), messages.Take());
}

// skew(page, resolution) -> (found, scale, skew, messages).
py::tuple Skew(const py::array &page, int nResolution)
{
    const PageView view = ViewPage(page);
    PackedPage packed;
    MessageScope messages;
    int found = 0, scale = 0, skew = 0;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        PackPage(view, packed);
        PlatformTakeExhaustion();
        found = GetFormSkew(packed.bits.data(), packed.width, packed.height, nResolution, &scale,
                            &skew);
        exhausted = PlatformTakeExhaustion();
    }
    messages.NoteQuietExhaustion(!found, exhausted);
    return py::make_tuple(found != 0, scale, skew, messages.Take());
}

// cut_cell(packed, width, (left, top, right, bottom)) -> (image or None, widened rect, messages).
// The image is (bottom - top + 1, bytes * 8) bool, True = black.
py::tuple CutCell(const py::array_t<unsigned char, py::array::c_style> &packed, int width,
                  py::tuple rectArg)
{
    CheckPacked(packed, width);
    if (rectArg.size() != 4)
        throw py::value_error("a rectangle is (left, top, right, bottom)");
    FormRect rect{rectArg[0].cast<int>(), rectArg[1].cast<int>(), rectArg[2].cast<int>(),
                  rectArg[3].cast<int>()};
    const int height = static_cast<int>(packed.shape(0));
    const int bytesPerLine = static_cast<int>(packed.shape(1));
    MessageScope messages;
    unsigned char *pCell = nullptr;
    int done = 0;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        PlatformTakeExhaustion();
        done = CutCellImage(packed.data(), width, height, bytesPerLine, &rect, &pCell);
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
} // namespace

PYBIND11_MODULE(_ostrane, m)
{
    m.doc() = "Compiled core of the ostrane package; use the ostrane module instead.";
    SetFormMessageHandler(CollectMessage, nullptr);

    m.attr("MAX_PAGE_SIDE") = MAX_PAGE_SIDE;
    m.def(
        "pack", [](const py::array &page) { return PackedArray(PackArray(page)); }, py::arg("page"),
        "Packs a 2-D bool or uint8 page (non-zero = black) into the library's 1-bit rows.");
    m.def("analyze", &Analyze, py::arg("page"), py::arg("resolution"), py::arg("single_block"),
          "(found, tables, packed erased page, messages) for a 2-D bool or uint8 page.");
    m.def("skew", &Skew, py::arg("page"), py::arg("resolution"),
          "(found, scale, skew, messages) for a 2-D bool or uint8 page.");
    m.def("cut_cell", &CutCell, py::arg("packed"), py::arg("width"), py::arg("rect"),
          "(image or None, widened rect, messages) cut out of a packed page.");
    // For tests of the exhaustion paths: the n-th allocation request of the library from now on
    // fails, once; a negative n disarms the switch.
    m.def("_fail_allocation_after", [](long n) { PlatformFailAllocationAfter(n); }, py::arg("n"));
}
