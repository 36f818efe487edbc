// The analyzer handle against the compatibility layer, whose results it must give on every page:
// the same tables, pieces and boxes, the same erased page, the same skew; then what only the
// handle has (whole cells with their spans, exact cut-outs, settings, result codes and messages
// of its own), and every allocation of an analysis made to fail.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interface/PageTables.h"
#include "ostrane.h"
#include "platform/Platform.h"
#include "support/FormPages.h"
#include "support/Messages.h"
#include "support/PageSets.h"
#include "support/TestPage.h"

namespace {
const int RES_300 = 11811;

struct Handle {
    ostrane_analyzer *a = ostrane_create();
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { ostrane_free(a); }
};

bool SameRecord(const FormStructure &x, const FormStructure &y)
{
    if (x.nRowNum != y.nRowNum || x.nColNum != y.nColNum)
        return false;
    for (int r = 0; r < x.nRowNum; ++r)
        if (x.pnCellNum[r] != y.pnCellNum[r] ||
            std::memcmp(x.ppCells[r], y.ppCells[r], sizeof(CellRecord) * x.pnCellNum[r]) != 0)
            return false;
    return true;
}

// The pixels of rect on a page in the library's layout, packed as a cut-out is.
std::vector<unsigned char> PixelsOf(const TestPage &page, const ostrane_rect &rect)
{
    const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    const int stride = (w + 7) / 8;
    std::vector<unsigned char> out(static_cast<size_t>(h) * stride, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (page.Get(rect.left + x, rect.top + y))
                out[static_cast<size_t>(y) * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    return out;
}

// Checks the handle's last analysis of `erased` (the caller's page after it) against the records
// of the compatibility layer: the same tables, then whole cells that account for every piece
// exactly once, and cut-outs that hold exactly the erased page's pixels.
void ExpectSameTables(const std::string &name, ostrane_analyzer *a, const FormTables &tables,
                      const TestPage &erased)
{
    ASSERT_EQ(ostrane_table_count(a), tables.nTableNum) << name;
    for (int t = 0; t < tables.nTableNum; ++t) {
        SCOPED_TRACE(name + ", table " + std::to_string(t));
        ostrane_table table;
        ASSERT_EQ(ostrane_get_table(a, t, &table), OSTRANE_OK);
        const FormStructure &pieces = tables.pTables[t];
        EXPECT_TRUE(SameRecord(*ostrane_table_pieces(a, t), pieces));
        EXPECT_EQ(table.rows, pieces.nRowNum);
        EXPECT_EQ(table.columns, pieces.nColNum);
        const FormRect &box = tables.pBoxes[t];
        EXPECT_EQ(std::vector<int>({table.box.left, table.box.top, table.box.right, table.box.bottom}),
                  std::vector<int>({box.nLeft, box.nTop, box.nRight, box.nBottom}));

        int nPieces = 0, nSpanned = 0;
        for (int r = 0; r < pieces.nRowNum; ++r)
            nPieces += pieces.pnCellNum[r];
        for (int i = 0; i < table.cell_count; ++i) {
            ostrane_cell cell;
            ASSERT_EQ(ostrane_get_cell(a, t, i, &cell), OSTRANE_OK);
            nSpanned += cell.rowspan;
            // Its top piece is the first of its row with its left line.
            const CellRecord *pTop = nullptr;
            for (int k = 0; k < pieces.pnCellNum[cell.row]; ++k)
                if (pieces.ppCells[cell.row][k].nLeftLine == cell.column)
                    pTop = &pieces.ppCells[cell.row][k];
            ASSERT_NE(pTop, nullptr) << "cell " << i;
            EXPECT_EQ(pTop->nRightLine - pTop->nLeftLine, cell.colspan);
            EXPECT_EQ(pTop->nTop, cell.inner.top);
            EXPECT_EQ(pTop->nLeft, cell.inner.left);
            ostrane_image image;
            ASSERT_EQ(ostrane_cut_cell(a, t, i, &image), OSTRANE_OK);
            if (cell.inner.right < cell.inner.left || cell.inner.bottom < cell.inner.top) {
                EXPECT_EQ(image.bits, nullptr);
                EXPECT_EQ(image.width, 0);
                continue;
            }
            EXPECT_EQ(image.width, cell.inner.right - cell.inner.left + 1);
            EXPECT_EQ(image.height, cell.inner.bottom - cell.inner.top + 1);
            const std::vector<unsigned char> expected = PixelsOf(erased, cell.inner);
            ASSERT_EQ(static_cast<size_t>(image.height) * image.bytes_per_row, expected.size());
            EXPECT_EQ(std::memcmp(image.bits, expected.data(), expected.size()), 0) << "cell " << i;
        }
        EXPECT_EQ(nSpanned, nPieces) << "every piece belongs to one whole cell";
    }
    ostrane_image page;
    ASSERT_EQ(ostrane_erased_page(a, &page), OSTRANE_OK);
    EXPECT_EQ(std::memcmp(page.bits, erased.data(), erased.bits.size()), 0) << name;
}

bool AcceptedByTheHandle(const NamedPage &p)
{
    return p.resolution >= 2952 && p.resolution <= 47244 && p.page.width <= OSTRANE_MAX_SIDE &&
           p.page.height <= OSTRANE_MAX_SIDE;
}

std::vector<NamedPage> ComparedPages()
{
    std::vector<NamedPage> pages;
    std::string missing;
    EXPECT_TRUE(DumpPages(false, std::string(OSTRANE_SOURCE_DIR) + "/examples", pages, &missing))
        << missing;
    for (FormExtra extra : {FormExtra::ShadedHeader, FormExtra::ShadedCells, FormExtra::FillInRules}) {
        FormPageOptions options;
        options.extra = extra;
        pages.push_back({"extra " + std::to_string(static_cast<int>(extra)), MakeFormPage(options),
                         RES_300});
    }
    return pages;
}

std::vector<std::string> HandleMessages(const ostrane_analyzer *a)
{
    std::vector<std::string> texts;
    for (int i = 0; i < ostrane_message_count(a); ++i)
        texts.emplace_back(ostrane_message(a, i));
    return texts;
}

// Both modes of the handle, and the shading filter off, against GetFormTables, GetFormStructure
// and the internal entry on every page of the result dump and on shaded pages; the skew against
// GetFormSkew. Each pair of calls gives the same answer and the same page, and the texts the
// process-wide handler receives from the compatibility layer reach the handle instead.
TEST(Analyzer, GivesWhatTheCompatibilityLayerGivesOnEveryPage)
{
    int nWithTables = 0, nShadingChanged = 0, nWithMessages = 0;
    MessageCapture processWide;
    for (const NamedPage &p : ComparedPages()) {
        if (!AcceptedByTheHandle(p))
            continue;
        SCOPED_TRACE(p.name);
        const int w = p.page.width, h = p.page.height;
        Handle handle;
        ostrane_analyzer *a = handle.a;
        ASSERT_EQ(ostrane_set(a, OSTRANE_SETTING_RESOLUTION, p.resolution), OSTRANE_OK);
        TestPage legacy = p.page, mine = p.page;
        // The compatibility layer's call on `legacy`, then the handle's analysis of `mine`.
        auto both = [&](const std::function<int()> &legacyCall, int nNoResult) {
            legacy = p.page;
            mine = p.page;
            processWide.texts.clear();
            const int ret = legacyCall();
            const std::vector<std::string> texts = processWide.texts;
            processWide.texts.clear();
            EXPECT_EQ(ostrane_analyze(a, mine.data(), w, h), ret ? OSTRANE_OK : nNoResult)
                << ostrane_errmsg(a);
            EXPECT_EQ(mine.bits, legacy.bits);
            EXPECT_EQ(HandleMessages(a), texts);
            EXPECT_TRUE(processWide.texts.empty());
            nWithMessages += !texts.empty();
            return ret;
        };

        // Per table, the shading filter on (the default).
        FormTables *pTables = nullptr;
        const int ret = both(
            [&] { return GetFormTables(legacy.data(), w, h, p.resolution, &pTables); },
            OSTRANE_NO_TABLE);
        if (ret)
            ExpectSameTables(p.name + " (tables)", a, *pTables, mine);
        nWithTables += ret;
        FreeFormTables(&pTables);
        const std::vector<unsigned char> erasedOn = mine.bits;

        // Per table, the shading filter off.
        ASSERT_EQ(ostrane_set(a, OSTRANE_SETTING_SHADING_FILTER, 0), OSTRANE_OK);
        const int retOff = both(
            [&] { return AnalyzePageTables(legacy.data(), w, h, p.resolution, 0, 0, &pTables); },
            OSTRANE_NO_TABLE);
        if (retOff)
            ExpectSameTables(p.name + " (no shading filter)", a, *pTables, mine);
        FreeFormTables(&pTables);
        nShadingChanged += retOff != ret || mine.bits != erasedOn;

        // One block, as GetFormStructure.
        ASSERT_EQ(ostrane_set(a, OSTRANE_SETTING_SINGLE_BLOCK, 1), OSTRANE_OK);
        FormStructure *pForm = nullptr;
        const int retOne = both(
            [&] { return GetFormStructure(legacy.data(), w, h, p.resolution, &pForm); },
            OSTRANE_NO_TABLE);
        if (retOne) {
            ostrane_table table;
            ASSERT_EQ(ostrane_get_table(a, 0, &table), OSTRANE_OK);
            FormRect box{table.box.left, table.box.top, table.box.right, table.box.bottom};
            FormTables one{1, pForm, &box};
            ExpectSameTables(p.name + " (single block)", a, one, mine);
        }
        FreeFormStructure(&pForm);

        int nScale = 0, nSkew = 0, skew = 0, scale = 0;
        processWide.texts.clear();
        const int retSkew = GetFormSkew(p.page.data(), w, h, p.resolution, &nScale, &nSkew);
        const std::vector<std::string> texts = processWide.texts;
        processWide.texts.clear();
        EXPECT_EQ(ostrane_skew(a, p.page.data(), w, h, &skew, &scale),
                  retSkew ? OSTRANE_OK : OSTRANE_NO_RULING);
        if (retSkew) {
            EXPECT_EQ(skew, nSkew);
            EXPECT_EQ(scale, nScale);
        }
        EXPECT_EQ(HandleMessages(a), texts);
        EXPECT_TRUE(processWide.texts.empty());
        nWithMessages += !texts.empty();
    }
    EXPECT_GT(nWithTables, 20);
    EXPECT_GT(nShadingChanged, 0) << "the shading filter changed nothing on any page";
    EXPECT_GT(nWithMessages, 0) << "no page showed where the messages go";
}

// A 4 x 3 grid in which one cell spans two rows and two columns and another two rows: the whole
// cells list each once, with their spans, their inner rectangle from the top piece's top to the
// bottom piece's bottom, and the kinds of their outer sides.
TEST(Analyzer, GivesWholeCellsWithTheirSpans)
{
    const std::vector<int> xs = {100, 300, 500, 700, 900}, ys = {100, 250, 400, 550};
    const int thick = 3;
    TestPage page(1000, 650);
    DrawGrid(page, xs, ys, thick);
    auto clear = [&page](int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                page.Clear(x, y);
    };
    clear(xs[1] + thick, ys[1], xs[3] - 1, ys[1] + thick - 1); // rows 0-1 join in columns 1-2
    clear(xs[2], ys[0] + thick, xs[2] + thick - 1, ys[2] - 1); // columns 1-2 join in rows 0-1
    clear(xs[3] + thick, ys[2], xs[4] - 1, ys[2] + thick - 1); // rows 1-2 join in column 3
    Handle handle;
    TestPage copy = page;
    ASSERT_EQ(ostrane_analyze(handle.a, copy.data(), page.width, page.height), OSTRANE_OK)
        << ostrane_errmsg(handle.a);
    ASSERT_EQ(ostrane_table_count(handle.a), 1);
    ostrane_table table;
    ASSERT_EQ(ostrane_get_table(handle.a, 0, &table), OSTRANE_OK);
    EXPECT_EQ(table.rows, 3);
    EXPECT_EQ(table.columns, 4);
    ASSERT_EQ(table.cell_count, 12 - 3 - 1);
    struct Span {
        int row, column, rowspan, colspan;
    };
    std::vector<Span> spans;
    for (int i = 0; i < table.cell_count; ++i) {
        ostrane_cell cell;
        ASSERT_EQ(ostrane_get_cell(handle.a, 0, i, &cell), OSTRANE_OK);
        spans.push_back({cell.row, cell.column, cell.rowspan, cell.colspan});
        if (cell.row == 0 && cell.column == 1) {
            EXPECT_EQ(cell.inner.top, ys[0] + thick);
            EXPECT_EQ(cell.inner.bottom, ys[2] - 1);
            EXPECT_EQ(cell.inner.left, xs[1] + thick);
            EXPECT_EQ(cell.inner.right, xs[3] - 1);
            for (int side : {OSTRANE_LEFT, OSTRANE_TOP, OSTRANE_RIGHT, OSTRANE_BOTTOM})
                EXPECT_EQ(cell.rule[side], OSTRANE_RULE_SINGLE) << side;
        }
    }
    const std::vector<std::vector<int>> expected = {
        {0, 0, 1, 1}, {0, 1, 2, 2}, {0, 3, 1, 1}, {1, 0, 1, 1},
        {1, 3, 2, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}};
    ASSERT_EQ(spans.size(), expected.size());
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(std::vector<int>({spans[i].row, spans[i].column, spans[i].rowspan,
                                    spans[i].colspan}),
                  expected[i])
            << "cell " << i;
    ostrane_cell cell;
    EXPECT_EQ(ostrane_get_cell(handle.a, 0, table.cell_count, &cell), OSTRANE_BAD_ARGUMENT);
    EXPECT_EQ(ostrane_get_cell(handle.a, 1, 0, &cell), OSTRANE_BAD_ARGUMENT);
}

// Every way a call can fail, with its code, a message on the handle that says why, and nothing on
// the process-wide handler; the settings keep their value after a refused one.
TEST(Analyzer, SaysWhyACallFailed)
{
    TestPage grid(400, 300);
    DrawGrid(grid, {20, 200, 380}, {20, 150, 280}, 2);
    TestPage writing(400, 300);
    for (int i = 0; i < 10; ++i)
        writing.FillRect(20 + 30 * i, 100, 30 + 30 * i, 120);
    std::vector<unsigned char> row(1251, 0xFF);
    ostrane_image image;
    ostrane_table table;
    int value = 0, skew = 5, scale = 7;

    struct Case {
        const char *what;
        std::function<int(ostrane_analyzer *)> call;
        int code;
        const char *reason; // a part of ostrane_errmsg's text
    };
    const std::vector<Case> cases = {
        {"NULL page", [](ostrane_analyzer *a) { return ostrane_analyze(a, nullptr, 10, 10); },
         OSTRANE_BAD_ARGUMENT, "NULL"},
        {"no width", [&](ostrane_analyzer *a) { return ostrane_analyze(a, grid.data(), 0, 300); },
         OSTRANE_BAD_ARGUMENT, "0 x 300"},
        {"wider than the limit",
         [&](ostrane_analyzer *a) { return ostrane_analyze(a, row.data(), 10001, 1); },
         OSTRANE_PAGE_TOO_LARGE, "10001 x 1"},
        {"no table",
         [&](ostrane_analyzer *a) { return ostrane_analyze(a, writing.data(), 400, 300); },
         OSTRANE_NO_TABLE, "no table"},
        {"a cut-out after a failed analysis",
         [&](ostrane_analyzer *a) {
             ostrane_analyze(a, writing.data(), 400, 300);
             return ostrane_cut_rect(a, ostrane_rect{0, 0, 9, 9}, &image);
         },
         OSTRANE_NO_PAGE, "no analysed page"},
        {"a rectangle off the page",
         [&](ostrane_analyzer *a) {
             TestPage copy = grid;
             ostrane_analyze(a, copy.data(), 400, 300);
             return ostrane_cut_rect(a, ostrane_rect{390, 10, 400, 20}, &image);
         },
         OSTRANE_BAD_ARGUMENT, "does not lie inside the 400 x 300 page"},
        {"a cell that is not there",
         [&](ostrane_analyzer *a) {
             TestPage copy = grid;
             ostrane_analyze(a, copy.data(), 400, 300);
             return ostrane_cut_cell(a, 0, 4, &image);
         },
         OSTRANE_BAD_ARGUMENT, "no cell 4 in table 0"},
        {"an unknown setting", [](ostrane_analyzer *a) { return ostrane_set(a, 99, 1); },
         OSTRANE_BAD_ARGUMENT, "no setting has the number 99"},
        {"a resolution out of range",
         [](ostrane_analyzer *a) { return ostrane_set(a, OSTRANE_SETTING_RESOLUTION, 100); },
         OSTRANE_BAD_ARGUMENT, "resolution 100 is outside 2952..47244"},
        {"a switch that is not 0 or 1",
         [](ostrane_analyzer *a) { return ostrane_set(a, OSTRANE_SETTING_SHADING_FILTER, 2); },
         OSTRANE_BAD_ARGUMENT, "0 or 1, not 2"},
        {"skew without a ruling",
         [&](ostrane_analyzer *a) { return ostrane_skew(a, writing.data(), 400, 300, &skew, &scale); },
         OSTRANE_NO_RULING, "long enough"},
    };
    MessageCapture processWide;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Handle handle;
        EXPECT_EQ(c.call(handle.a), c.code);
        EXPECT_EQ(ostrane_errcode(handle.a), c.code);
        EXPECT_NE(std::string(ostrane_errmsg(handle.a)).find(c.reason), std::string::npos)
            << ostrane_errmsg(handle.a);
        // The defaults survive a refused setting.
        ASSERT_EQ(ostrane_get(handle.a, OSTRANE_SETTING_RESOLUTION, &value), OSTRANE_OK);
        EXPECT_EQ(value, RES_300);
        ASSERT_EQ(ostrane_get(handle.a, OSTRANE_SETTING_SHADING_FILTER, &value), OSTRANE_OK);
        EXPECT_EQ(value, 1);
        ASSERT_EQ(ostrane_get(handle.a, OSTRANE_SETTING_SINGLE_BLOCK, &value), OSTRANE_OK);
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(skew, 5);
    EXPECT_EQ(scale, 7);
    EXPECT_TRUE(processWide.texts.empty());

    // A failed analysis leaves the page as it was and nothing of the previous page's on the handle.
    Handle handle;
    TestPage copy = grid;
    ASSERT_EQ(ostrane_analyze(handle.a, copy.data(), 400, 300), OSTRANE_OK);
    EXPECT_EQ(ostrane_table_count(handle.a), 1);
    const std::vector<unsigned char> before = writing.bits;
    EXPECT_EQ(ostrane_analyze(handle.a, writing.data(), 400, 300), OSTRANE_NO_TABLE);
    EXPECT_EQ(writing.bits, before);
    EXPECT_EQ(ostrane_table_count(handle.a), 0);
    EXPECT_EQ(ostrane_get_table(handle.a, 0, &table), OSTRANE_BAD_ARGUMENT);
    EXPECT_EQ(ostrane_table_pieces(handle.a, 0), nullptr);
    EXPECT_EQ(ostrane_erased_page(handle.a, &image), OSTRANE_NO_PAGE);
    // A successful call says so.
    EXPECT_EQ(ostrane_set(handle.a, OSTRANE_SETTING_SINGLE_BLOCK, 1), OSTRANE_OK);
    EXPECT_EQ(ostrane_errcode(handle.a), OSTRANE_OK);
    EXPECT_STREQ(ostrane_errmsg(handle.a), ostrane_errstr(OSTRANE_OK));
    // A NULL handle is refused everywhere.
    EXPECT_EQ(ostrane_analyze(nullptr, grid.data(), 400, 300), OSTRANE_BAD_ARGUMENT);
    EXPECT_EQ(ostrane_set(nullptr, OSTRANE_SETTING_SINGLE_BLOCK, 1), OSTRANE_BAD_ARGUMENT);
    EXPECT_EQ(ostrane_errcode(nullptr), OSTRANE_BAD_ARGUMENT);
    EXPECT_EQ(ostrane_table_count(nullptr), 0);
    EXPECT_EQ(ostrane_cut_cell(nullptr, 0, 0, &image), OSTRANE_BAD_ARGUMENT);
    ostrane_free(nullptr);
}

// A form with writing, a double rule, a spanning cell and a diagonal.
TestPage SweptForm()
{
    TestPage page(700, 500);
    DrawGrid(page, {40, 200, 380, 660}, {40, 120, 200, 280, 460}, 3);
    page.HLine(40, 662, 126, 2);
    for (int y = 203; y < 280; ++y)
        for (int x = 380; x < 383; ++x)
            page.Clear(x, y);
    page.Line(44, 44, 196, 118, 2);
    for (int x = 60; x < 640; x += 14)
        page.FillRect(x, 300 + (x % 5) * 6, x + 7, 330 + (x % 3) * 9);
    return page;
}

// Every allocation of an analysis and of a cut-out made to fail, one at a time: the call says
// OSTRANE_NO_MEMORY (or succeeds with the failure among its messages), a failed analysis leaves
// the page and the handle without tables, the reports stay on the handle, and freeing the handle
// gives back every block.
TEST(Analyzer, EveryFailedAllocationIsAnsweredAndNothingLeaks)
{
    const TestPage original = SweptForm();
    long nAllocations = 0;
    int nCells = 0;
    {
        Handle handle;
        TestPage page = original;
        const long before = PlatformAllocationCount();
        ASSERT_EQ(ostrane_analyze(handle.a, page.data(), page.width, page.height), OSTRANE_OK);
        ostrane_image image;
        ASSERT_EQ(ostrane_cut_cell(handle.a, 0, 1, &image), OSTRANE_OK);
        nAllocations = PlatformAllocationCount() - before;
        ostrane_table table;
        ostrane_get_table(handle.a, 0, &table);
        nCells = table.cell_count;
    }
    ASSERT_GT(nCells, 1);
    MessageCapture processWide;
    for (long n = 1; n <= nAllocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        const long live = PlatformLiveBlockCount();
        {
            Handle handle;
            ASSERT_NE(handle.a, nullptr);
            TestPage page = original;
            const long start = PlatformAllocationCount();
            PlatformFailAllocationAfter(n);
            const int code = ostrane_analyze(handle.a, page.data(), page.width, page.height);
            const bool bFailedInAnalysis = PlatformAllocationCount() - start >= n;
            const int nReports = ostrane_message_count(handle.a);
            ostrane_image image{};
            const int cut = code == OSTRANE_OK ? ostrane_cut_cell(handle.a, 0, 1, &image) : -1;
            PlatformFailAllocationAfter(-1);
            if (code != OSTRANE_OK) {
                EXPECT_EQ(code, OSTRANE_NO_MEMORY) << ostrane_errmsg(handle.a);
                EXPECT_EQ(page.bits, original.bits) << "a failed call changed the page";
                EXPECT_EQ(ostrane_table_count(handle.a), 0);
            }
            if (bFailedInAnalysis) {
                EXPECT_GT(nReports, 0) << "the failure went unreported";
            } else {
                EXPECT_EQ(cut, OSTRANE_NO_MEMORY) << "the cut-out's failure went unanswered";
                EXPECT_EQ(image.bits, nullptr);
                EXPECT_NE(std::string(ostrane_errmsg(handle.a)).find("memory ran out"),
                          std::string::npos);
            }
        }
        EXPECT_EQ(PlatformLiveBlockCount(), live);
        if (::testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_TRUE(processWide.texts.empty());
}
} // namespace
