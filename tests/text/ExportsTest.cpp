// The exports of a page's tables: CSV and Markdown to the byte, JSON schema 2, HTML with the
// text, workbooks read back (merged ranges, borders, texts that look like formulas), all of them
// agreeing on one page; unwritable outputs reported by name and reason, leaving nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "cli/ScratchDirs.h"
#include "export/CsvExport.h"
#include "export/MarkdownExport.h"
#include "export/XlsxExport.h"
#include "text/ProgramRun.h"
#include "text/TextPages.h"
#include "write/ImageWriters.h"

namespace {
using namespace textprogram;
using json = nlohmann::json;

// A table of `rows` x `columns` slots with the texts given, every border single, for the
// exports alone (no recognition).
TableResult GridTable(const std::vector<std::vector<std::string>> &texts)
{
    // The first row sets the number of columns. Every other row must have at least as many texts,
    // because texts[r][c] is not checked; an empty table throws at at(0).
    TableResult table;
    table.rowCount = static_cast<int>(texts.size());
    table.columnCount = static_cast<int>(texts.at(0).size());
    for (int r = 0; r < table.rowCount; ++r) {
        table.rows.emplace_back();
        for (int c = 0; c < table.columnCount; ++c) {
            // The braces zero every field that is not set below.
            CellRecord k{};
            // Slot (r, c) lies between grid lines c and c + 1 across and r and r + 1 down, so no
            // cell spans.
            k.nLeftLine = c, k.nTopLine = r, k.nRightLine = c + 1, k.nBottomLine = r + 1;
            // Boxes of 90 x 40 with gaps of 10 between them: slot (1, 2) has left 210, top 60,
            // right 300 and bottom 100.
            k.nLeft = 10 + 100 * c, k.nTop = 10 + 50 * r;
            k.nRight = k.nLeft + 90, k.nBottom = k.nTop + 40;
            k.nLeftRule = k.nTopRule = k.nRightRule = k.nBottomRule = LINE_SINGLE;
            k.nLeftWidth = k.nTopWidth = k.nRightWidth = k.nBottomWidth = 3;
            // Each piece is its cell's first, so there is one text per slot, and the texts are
            // added in the same row by row order as the pieces.
            k.nFirstPiece = 1;
            table.rows.back().push_back(k);
            table.texts.push_back({texts[r][c], 90});
        }
    }
    return table;
}

json ReadWorkbook(const std::string &path)
{
    // The workbook is read by a separate Python script that prints JSON, so the writer is not
    // checked against its own code.
    const ProgramRun run = RunShell(std::string("'") + OSTRANE_TEST_PYTHON + "' '" + OSTRANE_SOURCE_DIR +
                                    "/tests/text/read_workbook.py' " + Quoted(path));
    EXPECT_EQ(run.status, 0) << run.err;
    // After a failed run the result is a null json, whose size is 0, so the callers' size checks
    // stop them before they index into it.
    return run.status == 0 ? json::parse(run.out) : json();
}

TEST(Exports, CsvAndMarkdownQuoteAndEscapeAwkwardTexts)
{
    PageResult page;
    page.file = "forms/awkward.png";
    page.dpi = 300;
    page.hasText = true;
    // The first row holds texts a spreadsheet could take for formulas or numbers, the second the
    // characters that CSV must quote, the third those that Markdown must escape, and an empty
    // text.
    page.tables.push_back(GridTable({{"=SUM(A1)", "+44 20", "-5"},
                                     {"Smith, John", "say \"hi\"", "two\nlines"},
                                     {"a|b", "back\\slash", ""}}));
    // A field is quoted when it holds a comma, a quote or a line break, and quotes inside it are
    // doubled. Rows end in CR LF, while the line break inside "two\nlines" stays a single LF.
    // Texts that look like formulas go out unchanged.
    EXPECT_EQ(CsvOfTable(page.tables[0]), "=SUM(A1),+44 20,-5\r\n"
                                          "\"Smith, John\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n"
                                          "a|b,back\\slash,\r\n");
    // A table row must stay on one line, so the line break becomes <br>. The pipe and the
    // backslash each get a backslash before them, and quotes need nothing.
    EXPECT_EQ(MarkdownOfPage(page), "# forms/awkward.png\n"
                                    "\n"
                                    "## Table 1\n"
                                    "\n"
                                    "| =SUM(A1) | +44 20 | -5 |\n"
                                    "| --- | --- | --- |\n"
                                    "| Smith, John | say \"hi\" | two<br>lines |\n"
                                    "| a\\|b | back\\\\slash |  |\n");
}

TEST(Exports, WorkbookKeepsFormulaLikeTextsAsText)
{
    PageResult page;
    page.dpi = 300;
    page.hasText = true;
    page.tables.push_back(GridTable({{"=1+2", "+A1", "-A1", "@SUM(1)"}}));
    const std::string path = fixtures::ScratchDir() + "formulas.xlsx";
    ASSERT_EQ(WriteWorkbook(path, {&page}), "");
    const json book = ReadWorkbook(path);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0]["name"], "Table 1");
    const char *expected[] = {"=1+2", "+A1", "-A1", "@SUM(1)"};
    const char *columns[] = {"A1", "B1", "C1", "D1"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(book[0]["cells"][columns[c]]["value"], expected[c]);
        // The value alone would not settle it, since a formula may be read back as the same
        // characters; the type tells that the cell holds a string.
        EXPECT_EQ(book[0]["cells"][columns[c]]["type"], "s") << columns[c];
        EXPECT_EQ(book[0]["cells"][columns[c]]["border"]["left"], "thin");
    }
}

// One drawn page through the program with every export at once.
class OnePageExports : public testing::Test {
  protected:
    // Runs once before the first test of the suite. The tests share the files and the captured
    // output made here, so none of them may change these.
    static void SetUpTestSuite()
    {
        dir_ = fixtures::ScratchDir() + "exports/";
        std::filesystem::create_directories(dir_);
        page_ = dir_ + "survey.png";
        ASSERT_EQ(WritePngPage(page_, DrawTextTable(SpannedShadedTable(), 300), 300 / 0.0254),
                  "");
        // There is no --text here: naming these outputs is enough to have the text read. "--json
        // -" sends the batch report to standard output, where run_.out keeps it for the JSON and
        // workbook tests.
        run_ = Ostrane("analyze " + Quoted(page_) + " --json - --output " + Quoted(dir_ + "t.csv") +
                       " --output " + Quoted(dir_ + "t.md") + " --output " +
                       Quoted(dir_ + "t.json") + " --output " + Quoted(dir_ + "t.html") +
                       " --output " + Quoted(dir_ + "t.xlsx"));
    }
    // Static because gtest makes a new fixture object for every test, while SetUpTestSuite has no
    // object at all.
    static std::string dir_, page_;
    static ProgramRun run_;
};
std::string OnePageExports::dir_, OnePageExports::page_;
ProgramRun OnePageExports::run_;

TEST_F(OnePageExports, CsvAndMarkdownBytes)
{
    ASSERT_EQ(run_.status, 0) << run_.err;
    // Tables go to files of their own, so t.csv becomes t-t1.csv. Slots covered by a span stay as
    // empty fields, which keeps three fields in every row: the heading is followed by two commas,
    // and "South,17," ends with the slot below "2025".
    EXPECT_EQ(fixtures::ReadBytes(dir_ + "t-t1.csv"), "How healthy do you think you are?,,Year\r\n"
                                                      "Region,Visits,2024\r\n"
                                                      "North,41,2025\r\n"
                                                      "South,17,\r\n");
    // The page has one table, so there must be no second file.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "t-t2.csv"));
    // Markdown tables have no merged cells, so covered slots are left blank and the spans are told
    // in a sentence below the table, with rows and columns counted from 1.
    EXPECT_EQ(fixtures::ReadBytes(dir_ + "t.md"),
              "# " + page_ +
                  "\n\n## Table 1\n\n"
                  "| How healthy do you think you are? |  | Year |\n"
                  "| --- | --- | --- |\n"
                  "| Region | Visits | 2024 |\n"
                  "| North | 41 | 2025 |\n"
                  "| South | 17 |  |\n"
                  "\nSpanning cells: row 1, column 1 over 1 row and 2 columns; row 3, column 3 "
                  "over 2 rows and 1 column.\n");
}

TEST_F(OnePageExports, JsonSchemaTwoAgreesWithTheGridAndTheBatchReport)
{
    ASSERT_EQ(run_.status, 0) << run_.err;
    const json file = json::parse(fixtures::ReadBytes(dir_ + "t.json"));
    const json batch = json::parse(run_.out);
    ASSERT_EQ(batch.size(), 1u);
    // The batch report is an array with one entry per page; the file holds the same entry without
    // the array.
    EXPECT_EQ(batch[0], file);
    EXPECT_EQ(file["schema"], 2);
    // Each text on its real cell's first piece, the piece below a span null.
    std::map<std::pair<int, int>, json> texts;
    // Keyed by the row and column each piece states, counted from 0, not by its position in the
    // arrays.
    for (const json &row : file["tables"][0]["cells"])
        for (const json &cell : row)
            texts[{cell["row"], cell["column"]}] = cell["text"];
    EXPECT_EQ(texts.at({0, 0}), "How healthy do you think you are?");
    EXPECT_EQ(texts.at({2, 2}), "2025");
    EXPECT_TRUE(texts.at({3, 2}).is_null());
    EXPECT_EQ(texts.at({3, 1}), "17");
    for (const json &row : file["tables"][0]["cells"])
        for (const json &cell : row) {
            // A piece without text is skipped, so the confidence is read just where there is a
            // text.
            if (!cell["text"].is_null()) {
                EXPECT_GE(cell["confidence"].get<int>(), 50) << cell["text"];
            }
        }
}

TEST_F(OnePageExports, TheReportOnStandardOutputShowsEachTextOnce)
{
    // A run of its own, because the shared run printed JSON and this test needs the readable
    // report.
    const ProgramRun run = Ostrane("analyze --text " + Quoted(page_));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(", text \"How healthy do you think you are?\"\n"), std::string::npos)
        << run.out;
    // The first and the last match are the same when the text occurs once, but also when it is
    // missing; the next check rules that out.
    EXPECT_EQ(run.out.find("text \"2025\""), run.out.rfind("text \"2025\"")); // not per piece
    EXPECT_NE(run.out.find("text \"2025\""), std::string::npos);
}

TEST_F(OnePageExports, HtmlShowsTheTextWithoutCutOutsUnlessAsked)
{
    ASSERT_EQ(run_.status, 0) << run_.err;
    const std::string html = fixtures::ReadBytes(dir_ + "t.html");
    EXPECT_NE(html.find("<div class=\"text\">How healthy do you think you are?</div>"),
              std::string::npos);
    EXPECT_NE(html.find("colspan=\"2\""), std::string::npos);
    EXPECT_NE(html.find("rowspan=\"2\""), std::string::npos);
    // No images unless asked for: the shared run did not request cut-outs.
    EXPECT_EQ(html.find("<img"), std::string::npos);
}

TEST_F(OnePageExports, WorkbookMergesSpansAndDrawsTheBordersFound)
{
    ASSERT_EQ(run_.status, 0) << run_.err;
    const json book = ReadWorkbook(dir_ + "t.xlsx");
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0]["name"], "Table 1");
    // Slots counted from 0 become sheet addresses: row 0, columns 0 to 1 is A1:B1, and column 2,
    // rows 2 to 3 is C3:C4.
    EXPECT_EQ(book[0]["merged"], json({"A1:B1", "C3:C4"}));
    const json &cells = book[0]["cells"];
    EXPECT_EQ(cells["A1"]["value"], "How healthy do you think you are?");
    EXPECT_EQ(cells["C3"]["value"], "2025");
    EXPECT_EQ(cells["B3"]["value"], "41");
    // The rule under the header is drawn double, the frame 1 mm thick, the rest thin: as the
    // analysis reports them.
    const json page = json::parse(run_.out)[0];
    // From the kinds of rule the analysis reports to the border styles of the sheet. A kind that
    // is not listed makes at() throw, which fails the test. Single rules are decided by width
    // below.
    std::map<std::string, std::string> kinds = {{"double", "double"}, {"single", "thin"},
                                                {"thick-thin", "thick"}, {"thin-thick", "thick"}};
    for (const json &row : page["tables"][0]["cells"])
        for (const json &cell : row) {
            // The further pieces of a span lie inside a merged range, so just the first one is
            // compared.
            if (!cell["first_piece"])
                continue;
            // The sheet address of the piece: column 2, row 2 gives "C3". One letter is enough for
            // up to 26 columns.
            const std::string at = std::string(1, static_cast<char>('A' + cell["column"].get<int>())) +
                                   std::to_string(cell["row"].get<int>() + 1);
            const std::string top = cell["borders"]["top"]["kind"];
            const int width = cell["borders"]["top"]["width"];
            // Widths are in 1/1440 inch. A single rule of 40 is 0.71 mm and thick, one of 26 is
            // 0.46 mm and medium, one of 15 is 0.26 mm and thin. The wider limit has to be tested
            // first.
            const std::string expected =
                top != "single"                  ? kinds.at(top)
                : width * 25.4 / 1440 >= 0.7  ? "thick"
                : width * 25.4 / 1440 >= 0.45 ? "medium"
                                              : "thin";
            EXPECT_EQ(cells[at]["border"]["top"], expected) << at << " " << top << "/" << width;
        }
    // The loop compares the workbook with the report, so a mistake common to both would pass
    // there; these three borders are checked against what was drawn.
    EXPECT_EQ(cells["A2"]["border"]["top"], "double") << page["tables"][0]["cells"][1][0]["borders"].dump();
    EXPECT_EQ(cells["A1"]["border"]["top"], "thick");
    EXPECT_EQ(cells["B3"]["border"]["top"], "thin") << page["tables"][0]["cells"][2][1]["borders"].dump();
}

// The workbook goes where every output goes: through a link, which stays a link, and whole into
// a fifo (the writer seeks, so it is made in a scratch file first).
TEST(Exports, WorkbooksFollowLinksAndFillFifos)
{
    const std::string dir = fixtures::EmptyDir("workbook-roads");
    PageResult page;
    page.dpi = 300;
    page.hasText = true;
    page.tables.push_back(GridTable({{"left", "right"}}));
    // The target is relative, so it resolves in the link's own folder, and it does not exist until
    // the workbook is written.
    ASSERT_EQ(symlink("target.xlsx", (dir + "/link.xlsx").c_str()), 0);
    ASSERT_EQ(WriteWorkbook(dir + "/link.xlsx", {&page}), "");
    struct stat st;
    // lstat looks at the link itself where stat would follow it. Output renamed over the link
    // would show up here as a regular file.
    ASSERT_EQ(lstat((dir + "/link.xlsx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const json written = ReadWorkbook(dir + "/target.xlsx");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["cells"]["B1"]["value"], "right");

    ASSERT_EQ(mkfifo((dir + "/fifo.xlsx").c_str(), 0644), 0);
    std::string piped;
    // Opening a fifo waits for the other end, so the reader needs its own thread; reading and
    // writing in turn on one thread would hang.
    std::thread reader([&] { piped = fixtures::ReadBytes(dir + "/fifo.xlsx"); });
    EXPECT_EQ(WriteWorkbook(dir + "/fifo.xlsx", {&page}), "");
    // Only after the join is `piped` complete and free to be read here.
    reader.join();
    // The copy is kept outside `dir`, whose exact listing is checked below.
    const std::string copy = fixtures::ScratchDir() + "from-fifo.xlsx";
    fixtures::WriteBytes(copy, piped);
    EXPECT_EQ(ReadWorkbook(copy), written);
    // The exact listing shows that no temporary file stays behind.
    EXPECT_EQ(fixtures::Listing(dir),
              (std::vector<std::string>{"fifo.xlsx", "link.xlsx", "target.xlsx"}));
}

// An output that cannot be written is named with the reason, and leaves the old file (or none)
// and no temporary file: a folder that is a file, a file size limit that the workbook writer
// meets in the output's temporary file, a full device (the workbook copied to it from a scratch
// file).
TEST(Exports, UnwritableOutputsAreReportedByName)
{
    const std::string dir = fixtures::EmptyDir("unwritable") + "/";
    const std::string page = dir + "plain.png";
    ASSERT_EQ(WritePngPage(page, DrawTextTable(PlainTable(), 300), 300 / 0.0254), "");
    fixtures::WriteBytes(dir + "file", "not a directory");
    fixtures::WriteBytes(dir + "old.xlsx", "old");
    // The output as given, the name the message must contain, a shell prefix that sets limits, and
    // the reason expected. The two names differ for CSV, where the table's number is added.
    struct Case {
        std::string output, names, limit, says;
    };
    std::vector<Case> cases = {
        {"file/t.csv", "file/t-t1.csv", "", "Not a directory"},
        {"file/t.md", "file/t.md", "", "Not a directory"},
        {"file/t.xlsx", "file/t.xlsx", "", "Not a directory"},
        {"file/t.json", "file/t.json", "", "Not a directory"},
        // 2 blocks of 512 bytes (dash's unit) or 1024 (bash's): less than the workbook.
        {"old.xlsx", "old.xlsx", "ulimit -f 2; trap '' XFSZ; ", "File too large"},
    };
    // What the folder must hold afterwards, in name order, since it is compared with the listing
    // as a whole.
    std::vector<std::string> left = {"file", "old.xlsx", "plain.png"};
    // Making a device node takes root's rights, so this case is left out for other users. On
    // Linux, device 1, 7 is the one that /dev/full stands for.
    if (geteuid() == 0) { // a full device of our own: writes to it fail with ENOSPC
        ASSERT_EQ(mknod((dir + "full.xlsx").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        cases.push_back({"full.xlsx", "full.xlsx", "", "No space left on device"});
        // Placed between "file" and "old.xlsx" to keep the name order.
        left.insert(left.begin() + 1, "full.xlsx");
    }
    for (const Case &c : cases) {
        // The prefix runs in the same shell that starts the program, which inherits the limit and
        // the ignored signal. Without the trap, SIGXFSZ would end the program at the limit;
        // ignored, it lets the write fail with "File too large", which can be reported.
        const ProgramRun run = RunShell(c.limit + "'" + OSTRANE_CLI_PATH + "' analyze " +
                                        Quoted(page) + " --output " + Quoted(dir + c.output));
        // Status 1 is for an output that failed; the usage errors in the next test give 2.
        EXPECT_EQ(run.status, 1) << c.output << ": " << run.err;
        EXPECT_NE(run.err.find(dir + c.names + ": "), std::string::npos)
            << c.output << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.output << ": " << run.err;
    }
    // The failed write must not have touched the earlier file's content.
    EXPECT_EQ(fixtures::ReadBytes(dir + "old.xlsx"), "old");
    EXPECT_EQ(fixtures::Listing(dir), left);
}

TEST(Exports, MissingLanguageDataAndUnknownExtensionsAreUsageErrors)
{
    const std::string page = fixtures::ScratchDir() + "lang.png";
    ASSERT_EQ(WritePngPage(page, DrawTextTable(PlainTable(), 300), 300 / 0.0254), "");
    ProgramRun run = Ostrane("analyze --text --lang zzq " + Quoted(page));
    EXPECT_EQ(run.status, 2);
    // The message names the package to install, not just the language code.
    EXPECT_NE(run.err.find("tesseract-ocr-zzq"), std::string::npos) << run.err;
    // An extension without an export is refused with the list of those that have one.
    run = Ostrane("analyze --output " + Quoted(fixtures::ScratchDir() + "t.docx") + " " +
                  Quoted(page));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(".csv, .xlsx, .md, .html or .json"), std::string::npos) << run.err;
}
} // namespace
