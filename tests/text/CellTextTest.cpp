// The text of every cell, read from pages with real words: exact on clean pages, a spanning cell
// read once and whole, writing on a dotted ground cleaned before it is read, one engine per
// thread however many cells and pages it reads, and a clear answer for missing language data.
#include <gtest/gtest.h>

#include <thread>

#include "RunPage.h"
#include "analyse/RealCells.h"
#include "cli/ImageFixtures.h"
#include "text/CellEngine.h"
#include "text/DotGround.h"
#include "text/RecogniseCells.h"
#include "text/TextPages.h"
#include "write/ImageWriters.h"

namespace {
// The page written as a PNG at its resolution and run through the pipeline with text.
PageRun RunTextPage(const TextTable &table, int dpi, const std::string &name)
{
    const std::string path = fixtures::ScratchDir() + name + ".png";
    // The writer takes pixels per metre, so the resolution is divided by 0.0254: 300 dpi becomes
    // about 11811. An empty string means success. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    EXPECT_EQ(WritePngPage(path, DrawTextTable(table, dpi), dpi / 0.0254), "");
    AnalysisSettings settings;
    settings.text = true;
    const std::vector<PageTask> tasks = PlanPages({path});
    PageRun run;
    RunPage(tasks.at(0), settings, true, run);
    EXPECT_EQ(run.error, "");
    return run;
}

// The texts of the table's real cells by their top-left grid slot.
std::map<std::pair<int, int>, std::string> TextsBySlot(const TableResult &table)
{
    std::map<std::pair<int, int>, std::string> texts;
    // Text number c belongs to cell number c of the layout, so both lists must keep the same
    // order; at() throws when there are fewer texts than cells. A slot covered by a span gets no
    // key here, which the span test relies on.
    const CellLayout layout = LayOutCells(table);
    for (size_t c = 0; c < layout.cells.size(); ++c)
        texts[{layout.cells[c].row, layout.cells[c].column}] = table.texts.at(c).text;
    return texts;
}

// The parameter is the page's resolution in dpi.
class CleanPageText : public testing::TestWithParam<int> {};

TEST_P(CleanPageText, EveryCellReadsExactly)
{
    const TextTable table = PlainTable();
    // The resolution in the name gives the two instances separate image files.
    const PageRun run = RunTextPage(table, GetParam(), "plain-" + std::to_string(GetParam()));
    ASSERT_EQ(run.result.tables.size(), 1u);
    const TableResult &found = run.result.tables[0];
    // The grid's size is checked first because texts.at({r, c}) below throws for a slot that holds
    // no cell.
    ASSERT_EQ(found.rowCount, 4);
    ASSERT_EQ(found.columnCount, 3);
    const auto texts = TextsBySlot(found);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(texts.at({r, c}), table.cells[r][c]) << "row " << r << ", column " << c;
    for (const CellText &text : found.texts)
        EXPECT_GT(text.confidence, 50) << text.text;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, CleanPageText, testing::Values(300, 200));

TEST(CellText, SpanningAndShadedCellsReadOnceAndWhole)
{
    const TextTable table = SpannedShadedTable();
    const PageRun run = RunTextPage(table, 300, "spanned");
    ASSERT_EQ(run.result.tables.size(), 1u);
    const TableResult &found = run.result.tables[0];
    const CellLayout layout = LayOutCells(found);
    // Texts are counted per real cell, not per slot: the table has 4 x 3 slots, but the heading
    // takes two columns and "2025" two rows.
    ASSERT_EQ(found.texts.size(), layout.cells.size());
    // 12 slots, two of them covered by a span.
    EXPECT_EQ(layout.cells.size(), 10u);
    const auto texts = TextsBySlot(found);
    EXPECT_EQ(texts.at({0, 0}), "How healthy do you think you are?");
    EXPECT_EQ(texts.at({0, 2}), "Year");
    EXPECT_EQ(texts.at({1, 0}), "Region");
    EXPECT_EQ(texts.at({2, 2}), "2025");
    EXPECT_EQ(texts.at({3, 1}), "17");
    EXPECT_EQ(texts.count({3, 2}), 0u) << "the lower piece of the span has no text of its own";
}

TEST(CellText, DotGroundIsFoundOnShadedCellsOnlyAndCleaned)
{
    const TextTable table = SpannedShadedTable();
    const Bitmap page = DrawTextTable(table, 300);
    // Pixels per millimetre: 300 / 25.4 is about 11.81.
    const double pxPerMM = 300 / 25.4;
    // Cuts a cell out by the drawing's own measures, without the analysis. The offsets of 15 mm
    // must match where DrawTextTable puts the table, and 1.5 mm is taken off each side to leave
    // the rules out. For r = 0 the top is (15 + 1.5) x 11.81, cut down to pixel 194.
    auto cut = [&](int r, int c, int colspan) {
        const int left = static_cast<int>((15 + c * table.columnMM + 1.5) * pxPerMM);
        const int top = static_cast<int>((15 + r * table.rowMM + 1.5) * pxPerMM);
        const int right = static_cast<int>((15 + (c + colspan) * table.columnMM - 1.5) * pxPerMM);
        const int bottom = static_cast<int>((15 + (r + 1) * table.rowMM - 1.5) * pxPerMM);
        return CellInside(page, {left, top, right, bottom});
    };
    // The heading is cut with colspan 2, as one picture across both of its columns; "Year" is the
    // unshaded cell beside it.
    const Bitmap shaded = cut(0, 0, 2), clean = cut(0, 2, 1);
    EXPECT_TRUE(HasDotGround(shaded, 300));
    EXPECT_FALSE(HasDotGround(clean, 300));
    EXPECT_FALSE(HasDotGround(cut(1, 0, 1), 300));
    CellEngine *engine = nullptr;
    // Fatal on failure, since the engine is dereferenced below.
    ASSERT_EQ(ThreadCellEngine("eng", engine), "");
    // The dots hide the writing from the recogniser; cleaned, it reads exactly.
    EXPECT_NE(engine->Read(shaded, 300).text, "How healthy do you think you are?");
    // The same engine and the same cut as in the reading above, so the cleaning alone accounts for
    // the difference.
    EXPECT_EQ(engine->Read(CleanDotGround(shaded, 300), 300).text,
              "How healthy do you think you are?");
    EXPECT_EQ(engine->Read(clean, 300).text, "Year");
}

TEST(CellText, OneEnginePerThreadForAllItsCellsAndPages)
{
    const std::string path = fixtures::ScratchDir() + "engines.png";
    ASSERT_EQ(WritePngPage(path, DrawTextTable(PlainTable(), 300), 300 / 0.0254), "");
    AnalysisSettings settings;
    settings.text = true;
    const PageTask task = PlanPages({path}).at(0);
    // Run by both threads at once. They share the task and settings, while each round fills a
    // fresh PageRun; 12 texts are the 4 x 3 cells of the plain table.
    auto readPages = [&] {
        for (int i = 0; i < 3; ++i) {
            PageRun run;
            RunPage(task, settings, true, run);
            EXPECT_EQ(run.result.tables.at(0).texts.size(), 12u);
        }
    };
    // Tests that ran earlier in this process may have opened engines already, so the difference is
    // checked and not the total.
    const long before = CellEnginesOpened();
    std::thread first(readPages), second(readPages);
    // Both threads must have ended before the counter is read again.
    first.join();
    second.join();
    EXPECT_EQ(CellEnginesOpened() - before, 2); // 36 cells, 6 pages, 2 threads
}

TEST(CellText, WithoutTextNoEngineAndNoTexts)
{
    const std::string path = fixtures::ScratchDir() + "structure.png";
    ASSERT_EQ(WritePngPage(path, DrawTextTable(PlainTable(), 300), 300 / 0.0254), "");
    const long before = CellEnginesOpened();
    // A new thread has no engine yet, so opening one would raise the counter. On the test's own
    // thread an engine left by an earlier test could be reused and hide it.
    std::thread worker([&] {
        PageRun run;
        RunPage(PlanPages({path}).at(0), AnalysisSettings(), true, run);
        EXPECT_FALSE(run.result.hasText);
        EXPECT_TRUE(run.result.tables.at(0).texts.empty());
    });
    worker.join();
    EXPECT_EQ(CellEnginesOpened(), before);
}

TEST(CellText, MissingOrMalformedLanguagesAreRefusedClearly)
{
    // Each expected string is a part of the message. A missing language is reported by its package
    // name, in which the underscore becomes a hyphen: "zzq_x" gives "tesseract-ocr-zzq-x". In a
    // list such as "eng+zzq_x" one missing name is enough for a refusal.
    const struct {
        const char *language;
        const char *expected;
    } cases[] = {
        {"zzq", "tesseract-ocr-zzq"},
        {"eng+zzq_x", "tesseract-ocr-zzq-x"},
        {"../eng", "not a list of language names"},
        {"eng+", "not a list of language names"},
        {"", "no language"},
    };
    for (const auto &c : cases) {
        // Set to null anew for each case, so that the last check shows a refusal hands out no
        // engine.
        CellEngine *engine = nullptr;
        const std::string error = ThreadCellEngine(c.language, engine);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.language << ": " << error;
        EXPECT_EQ(engine, nullptr);
    }
}
} // namespace
