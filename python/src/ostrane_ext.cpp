// The compiled half of the Python package: a thin binding of the page pipeline (pipeline/), the
// same code the program runs. Page files are read and binarised by the pipeline's readers, pixels
// in memory are binarised as a grey file's are, pages are prepared (resolution, deskew) and
// analysed (halved above the library's size limit) by the pipeline, and the results come back as
// plain Python data (tuples, lists, numpy arrays, JSON text). The package's Python half builds
// the friendly objects.
//
// Threads: the pipeline keeps no state between calls, so this module releases the interpreter
// lock around all pixel work and pages can be analysed on several threads at once.
//
// Messages: the library reports through one process-wide handler. The pipeline's collector
// (analyse/LibraryMessages) is installed once, at import, and every entry below collects the
// messages of its own thread for the length of its work, so concurrent calls never see each
// other's messages.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "RunPage.h"
#include "analyse/AnalyzeTables.h"
#include "analyse/LibraryCalls.h"
#include "analyse/LibraryMessages.h"
#include "analyse/RealCells.h"
#include "context/Records.h"
#include "ostrane.h"
#include "platform/Platform.h"
#include "prepare/PageLoader.h"
#include "prepare/PreparePage.h"
#include "prepare/PageReduction.h"
#include "read/PagePlan.h"
#include "report/JsonReport.h"
#include "report/TextReport.h"
#include "text/CellEngine.h"
#include "text/RecogniseCells.h"

namespace py = pybind11;

namespace {

// The messages of one call on this thread.
class MessageScope {
  public:
    // A call that failed for want of memory without saying so (the skew, say, stops quietly
    // when the image block can't be had) still fails with the library's plain exhaustion text,
    // rather than looking as if the page held nothing.
    void NoteQuietExhaustion(bool bFailed, bool bExhausted)
    {
        if (bFailed && bExhausted && m_messages.texts.empty())
            m_messages.texts.emplace_back("Not enough memory!");
    }

    py::list Take() const
    {
        py::list out;
        for (const std::string &text : m_messages.texts)
            out.append(py::str(text));
        return out;
    }

  private:
    LibraryMessages m_messages;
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
    if (h > MAX_IMAGE_SIDE || w > MAX_IMAGE_SIDE)
        throw py::value_error("page sides above 40000 pixels are refused");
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

// One table: (rows, columns, box, [row: [cell tuple, ...], ...], [whole cell, ...],
// [row: [whole cell index of each piece, ...], ...]); a whole cell is (row, column, rowspan,
// colspan, inner rect, (left, top, right, bottom rule), (their widths), diagonal).
py::tuple TableTuple(const TableResult &table)
{
    const CellLayout layout = LayOutCells(table);
    py::list rows, owners;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        py::list cells, ownerRow;
        for (size_t i = 0; i < table.rows[r].size(); ++i) {
            cells.append(CellTuple(table.rows[r][i]));
            ownerRow.append(layout.cellOf[r][i]);
        }
        rows.append(cells);
        owners.append(ownerRow);
    }
    py::list whole;
    for (const RealCell &k : layout.cells)
        whole.append(py::make_tuple(
            k.row, k.column, k.rowspan, k.colspan, RectTuple(k.inner),
            py::make_tuple(k.rules[0], k.rules[1], k.rules[2], k.rules[3]),
            py::make_tuple(k.widths[0], k.widths[1], k.widths[2], k.widths[3]), k.diagonal));
    // The text of each whole cell, in their order: (text, confidence or None); empty when the
    // text was not asked for.
    py::list texts;
    for (const CellText &text : table.texts)
        texts.append(py::make_tuple(text.text, text.confidence >= 0
                                                   ? py::object(py::int_(text.confidence))
                                                   : py::object(py::none())));
    return py::make_tuple(table.rowCount, table.columnCount, RectTuple(table.box), rows, whole,
                          owners, texts);
}

py::list TablesOf(const PageResult &result)
{
    py::list out;
    for (const TableResult &table : result.tables)
        out.append(TableTuple(table));
    return out;
}

const char *DpiSourceName(DpiSource from)
{
    return from == DpiSource::File ? "file" : from == DpiSource::Option ? "option" : "default";
}

// How the page was prepared: a dict in the names of the program's JSON.
py::dict PreparedInfo(const PageResult &result)
{
    py::dict info;
    info["width"] = result.width;
    info["height"] = result.height;
    info["dpi"] = result.dpi;
    info["pixels_per_metre"] = std::lround(result.ppm);
    info["from"] = DpiSourceName(result.dpiFrom);
    info["factor"] = result.factor;
    info["analysed"] = py::make_tuple(result.analysedWidth, result.analysedHeight);
    const DeskewResult &d = result.deskew;
    info["deskew"] = d.requested || d.measured
                         ? py::object(py::make_tuple(d.measured, d.rotated, d.skew, d.scale,
                                                     d.degrees))
                         : py::object(py::none());
    return info;
}

// A bitmap's rows as a new (height, bytes a row) uint8 array.
py::array_t<unsigned char> ArrayOf(const Bitmap &page)
{
    py::array_t<unsigned char> out({page.height, page.bytesPerRow});
    std::memcpy(out.mutable_data(), page.bits.data(), page.bits.size());
    return out;
}

// The source's page as the pipeline's bitmap; runs without the interpreter lock.
void FillBitmap(const PageSource &src, Bitmap &page)
{
    page.Allocate(src.width, src.height);
    PackedPage view;
    view.width = page.width;
    view.height = page.height;
    view.bytesPerLine = page.bytesPerRow;
    view.bits = page.bits.data();
    LoadPage(src, view);
}

// The settings of a call: dpi 0 for "the page's own, else 300 dpi"; threshold the grey a page
// from pixels was binarised at, with whether the caller gave it.
AnalysisSettings SettingsOf(int dpi, bool bThresholdGiven, int threshold, bool bSingleBlock,
                            bool bShadingFilter, bool bDeskew)
{
    AnalysisSettings settings;
    settings.dpi = dpi;
    settings.threshold = bThresholdGiven ? threshold : 0;
    settings.singleBlock = bSingleBlock;
    settings.shadingFilter = bShadingFilter;
    settings.deskew = bDeskew;
    return settings;
}

// A page in memory made ready as the pipeline makes a file's page ready. `ppm` is what the page
// states (0 for nothing), `threshold` the grey it was binarised at (0 for a 1-bit page).
void PrepareSource(const PageSource &src, double ppm, int threshold,
                   const AnalysisSettings &settings, Bitmap &prepared, PageResult &result)
{
    LoadedPage loaded;
    FillBitmap(src, loaded.page);
    loaded.ppmX = loaded.ppmY = ppm;
    loaded.bilevel = threshold == 0;
    loaded.threshold = threshold;
    PrepareLoadedPage(loaded, settings, prepared, result);
}

// analyze(page, width, ppm, dpi, threshold, threshold_given, single_block, shading_filter,
// deskew) -> (tables, packed erased page, packed prepared page or None when it is the page as
// given, info, messages). Prepared and analysed by the pipeline without the interpreter lock;
// without a table the erased page is the page unchanged.
py::tuple Analyze(const py::array &page, const py::object &width, double ppm, int dpi,
                  int threshold, bool bThresholdGiven, bool bSingleBlock, bool bShadingFilter,
                  bool bDeskew, bool bText, const std::string &language)
{
    const PageSource src = SourceOf(page, width);
    const AnalysisSettings settings =
        SettingsOf(dpi, bThresholdGiven, threshold, bSingleBlock, bShadingFilter, bDeskew);
    MessageScope messages;
    PageResult result;
    Bitmap prepared, erased;
    bool exhausted = false;
    std::string textError;
    if (bText) {
        CellEngine *engine = nullptr; // opened here, on the thread that reads the cells below
        textError = ThreadCellEngine(language, engine);
        if (!textError.empty())
            throw py::value_error(textError);
    }
    {
        py::gil_scoped_release unlocked;
        PrepareSource(src, ppm, threshold, settings, prepared, result);
        PlatformTakeExhaustion(); // a mark left by an earlier call of this thread
        AnalyzeTables(prepared, settings, result, erased);
        exhausted = PlatformTakeExhaustion();
        if (bText)
            textError = RecogniseCells(erased, language, result);
    }
    if (!textError.empty())
        throw py::value_error(textError);
    messages.NoteQuietExhaustion(result.tables.empty(), exhausted);
    return py::make_tuple(TablesOf(result), ArrayOf(erased),
                          result.deskew.rotated ? py::object(ArrayOf(prepared))
                                                : py::object(py::none()),
                          PreparedInfo(result), messages.Take());
}

// skew(page, width, ppm, dpi) -> (found, scale, skew, messages), measured as the program
// measures it (halved above the library's size limit).
py::tuple Skew(const py::array &page, const py::object &width, double ppm, int dpi)
{
    const PageSource src = SourceOf(page, width);
    AnalysisSettings settings = SettingsOf(dpi, false, 0, false, true, false);
    settings.measureSkew = true;
    MessageScope messages;
    PageResult result;
    Bitmap prepared;
    bool exhausted = false;
    {
        py::gil_scoped_release unlocked;
        PlatformTakeExhaustion();
        PrepareSource(src, ppm, 0, settings, prepared, result);
        exhausted = PlatformTakeExhaustion();
    }
    const DeskewResult &d = result.deskew;
    messages.NoteQuietExhaustion(!d.measured, exhausted);
    return py::make_tuple(d.measured, d.scale, d.skew, messages.Take());
}

// The pages of a file as the program plans them; raises ValueError with the reader's reason.
PageTask FileTask(const std::string &path)
{
    const std::vector<PageTask> tasks = PlanPages({path});
    if (!tasks[0].error.empty())
        throw py::value_error(path + ": " + tasks[0].error);
    return tasks[0];
}

int CountPages(const std::string &path)
{
    return FileTask(path).pageCount;
}

// read_file(path, page, threshold) -> (packed page, width, ppm x, ppm y, threshold used or 0):
// page `page` (from 0) read and binarised by the pipeline (threshold 0: Otsu's).
py::tuple ReadFile(const std::string &path, int page, int threshold, int dpi)
{
    PageTask task = FileTask(path);
    if (page < 0 || page >= task.pageCount)
        throw py::index_error(path + " has " + std::to_string(task.pageCount) + " page(s), not " +
                              std::to_string(page + 1));
    LoadedPage loaded;
    std::string error;
    {
        py::gil_scoped_release unlocked;
        error = LoadPage(task.source, task.format, page, threshold, loaded,
                         dpi > 0 ? dpi : DEFAULT_PDF_DPI);
    }
    if (!error.empty())
        throw py::value_error(PageName(path, page + 1, task.pageCount) + ": " + error);
    return py::make_tuple(ArrayOf(loaded.page), loaded.page.width, loaded.ppmX, loaded.ppmY,
                          loaded.bilevel ? 0 : loaded.threshold);
}

// binarise(pixels, threshold) -> (packed page, width, threshold used): a C-contiguous uint8
// array (height, width) of grey or (height, width, 1 ... 4) of grey/colour with or without
// alpha, binarised as the program binarises a grey or colour file (threshold 0: Otsu's).
py::tuple Binarise(const py::array_t<unsigned char, py::array::c_style> &pixels, int threshold)
{
    if (pixels.ndim() != 2 && pixels.ndim() != 3)
        throw py::value_error("pixels must be (height, width) or (height, width, channels)");
    const int channels = pixels.ndim() == 3 ? static_cast<int>(pixels.shape(2)) : 1;
    if (pixels.shape(0) > MAX_IMAGE_SIDE || pixels.shape(1) > MAX_IMAGE_SIDE)
        throw py::value_error("page sides above 40000 pixels are refused");
    LoadedPage loaded;
    std::string error;
    {
        py::gil_scoped_release unlocked;
        error = LoadPixels(pixels.data(), static_cast<int>(pixels.shape(1)),
                           static_cast<int>(pixels.shape(0)), channels,
                           static_cast<long>(pixels.strides(0)), threshold, loaded);
    }
    if (!error.empty())
        throw py::value_error(error);
    return py::make_tuple(ArrayOf(loaded.page), loaded.page.width, loaded.threshold);
}

// The pages of a file through the whole pipeline, as the program's `analyze` runs them.
std::vector<PageRun> RunFile(const std::string &path, int page, const AnalysisSettings &settings)
{
    std::vector<PageTask> tasks = PlanPages({path});
    if (page >= 0) {
        if (!tasks[0].error.empty())
            page = 0;
        else if (page >= tasks[0].pageCount)
            throw py::index_error(path + " has " + std::to_string(tasks[0].pageCount) +
                                  " page(s), not " + std::to_string(page + 1));
        tasks = {tasks[page]};
    }
    std::vector<PageRun> runs(tasks.size());
    py::gil_scoped_release unlocked;
    for (size_t i = 0; i < tasks.size(); ++i)
        RunPage(tasks[i], settings, true, runs[i]);
    return runs;
}

// The settings with the cells' text asked for or not; the language is checked first, so that a
// bad one is a ValueError before any page is read.
AnalysisSettings TextSettings(AnalysisSettings settings, bool bText, const std::string &language)
{
    settings.text = bText;
    settings.language = language;
    if (bText) {
        CellEngine *engine = nullptr;
        const std::string error = ThreadCellEngine(language, engine);
        if (!error.empty())
            throw py::value_error(error);
    }
    return settings;
}

std::string RecordOf(const PageRun &run)
{
    const PageResult &r = run.result;
    const nlohmann::ordered_json record =
        run.error.empty() ? PageJson(r) : FailedPageJson(r.file, r.page, r.pageCount, run.error);
    return record.dump();
}

// page_records(path, page, dpi, threshold, single_block, shading_filter, deskew) -> [JSON
// text of each page, as the program's --jsonl writes it]; page -1 for every page.
py::list PageRecords(const std::string &path, int page, int dpi, int threshold,
                     bool bSingleBlock, bool bShadingFilter, bool bDeskew, bool bText,
                     const std::string &language)
{
    const std::vector<PageRun> runs = RunFile(
        path, page, TextSettings(SettingsOf(dpi, true, threshold, bSingleBlock, bShadingFilter,
                                            bDeskew),
                                 bText, language));
    py::list out;
    for (const PageRun &run : runs)
        out.append(py::str(RecordOf(run)));
    return out;
}

// analyze_file(...) -> [(JSON text, tables, packed erased page or None, packed page as analysed
// or None, width, notes), ...]: the same with the pages and tables for Python's objects.
py::list AnalyzeFile(const std::string &path, int page, int dpi, int threshold, bool bSingleBlock,
                     bool bShadingFilter, bool bDeskew, bool bText, const std::string &language)
{
    const std::vector<PageRun> runs = RunFile(
        path, page, TextSettings(SettingsOf(dpi, true, threshold, bSingleBlock, bShadingFilter,
                                            bDeskew),
                                 bText, language));
    py::list out;
    for (const PageRun &run : runs) {
        py::list notes;
        for (const std::string &text : run.notes)
            notes.append(py::str(text));
        const bool ok = run.error.empty();
        out.append(py::make_tuple(RecordOf(run), TablesOf(run.result),
                                  ok ? py::object(ArrayOf(run.erased)) : py::object(py::none()),
                                  ok ? py::object(ArrayOf(run.page)) : py::object(py::none()),
                                  run.page.width, notes));
    }
    return out;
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
    std::vector<unsigned char> cell;
    bool done = false;
    bool exhausted = false, copyFailed = false;
    {
        py::gil_scoped_release unlocked;
        LoadPage(src, packed);
        PlatformTakeExhaustion();
        try {
            done = LibraryCutCell(packed.bits, packed.width, packed.height, packed.bytesPerLine,
                                  rect, cell);
        } catch (const std::bad_alloc &) { // the copy of the cut-out
            copyFailed = true;
        }
        exhausted = PlatformTakeExhaustion() || copyFailed;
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
                dst[i * 8 + k] = (cell[i] >> (7 - k)) & 1;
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
    InstallLibraryMessageHandler();

    m.attr("MAX_PAGE_SIDE") = MAX_IMAGE_SIDE;
    m.attr("MAX_ANALYSED_SIDE") = MAX_ANALYSED_SIDE;
    m.attr("MIN_DPI") = MIN_ANALYSED_DPI;
    m.attr("MAX_DPI") = MAX_ANALYSED_DPI;
    m.def("pack", &Pack, py::arg("page"), py::arg("width") = py::none(),
          "The page in the library's layout: (height, (width + 7) // 8) uint8.");
    m.def("analyze", &Analyze, py::arg("page"), py::arg("width"), py::arg("ppm"),
          py::arg("dpi"), py::arg("threshold"), py::arg("threshold_given"),
          py::arg("single_block"), py::arg("shading_filter"), py::arg("deskew"),
          py::arg("text") = false, py::arg("language") = "eng",
          "(tables, packed erased page, packed deskewed page or None, info, messages)");
    m.def("skew", &Skew, py::arg("page"), py::arg("width"), py::arg("ppm"), py::arg("dpi"),
          "(found, scale, skew, messages)");
    m.def("count_pages", &CountPages, py::arg("path"), "the number of pages of an image file");
    m.def("read_file", &ReadFile, py::arg("path"), py::arg("page"), py::arg("threshold"),
          py::arg("dpi") = 0,
          "(packed page, width, ppm x, ppm y, threshold used or 0)");
    m.def("binarise", &Binarise, py::arg("pixels"), py::arg("threshold"),
          "(packed page, width, threshold used)");
    m.def("page_records", &PageRecords, py::arg("path"), py::arg("page"), py::arg("dpi"),
          py::arg("threshold"), py::arg("single_block"), py::arg("shading_filter"),
          py::arg("deskew"), py::arg("text") = false, py::arg("language") = "eng",
          "[JSON text of each page]");
    m.def("analyze_file", &AnalyzeFile, py::arg("path"), py::arg("page"), py::arg("dpi"),
          py::arg("threshold"), py::arg("single_block"), py::arg("shading_filter"),
          py::arg("deskew"), py::arg("text") = false, py::arg("language") = "eng",
          "[(JSON text, tables, erased, page, width, notes), ...]");
    m.def("cut_cell", &CutCell, py::arg("page"), py::arg("rect"), py::arg("width") = py::none(),
          "(image or None, widened rect, messages)");
    // For tests of the exhaustion paths: the n-th allocation request of the library from now on
    // fails, once; a negative n disarms the switch.
    m.def(
        "_fail_allocation_after", [](long n) { PlatformFailAllocationAfter(n); }, py::arg("n"));
}
