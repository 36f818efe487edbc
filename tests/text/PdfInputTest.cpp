// PDF input: the pages of a PDF drawn by cairo, rendered at --dpi and read with their text, a
// workbook of the selected pages in one command; damaged and password-locked files refused by
// name; the page lists of --pages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "read/PageSelection.h"
#include "text/ProgramRun.h"
#include "text/TextPages.h"

namespace {
using namespace textprogram;
using json = nlohmann::json;

// A PDF whose empty user password does not open it: a standard security handler whose check
// value matches no password.
std::string LockedPdf()
{
    // The file is built as plain text while the byte position of each object is noted, because the
    // cross-reference table and startxref must point at exact bytes. A changed body needs no other
    // edit: the positions follow from the string's size.
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    // Object numbers are index + 1, so the order here must agree with the references "2 0 R", "3 0
    // R" and "4 0 R". The 64 hex digits of /O and /U each make the 32 bytes this kind of security
    // handler expects.
    const std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'a') + "> /U <" +
            std::string(64, '5') + "> >>",
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it is where "N 0 obj" begins. The first is 9,
        // the length of the header line with its newline.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // Five entries: the free entry for object 0, then one for each of the four bodies. /Size in
    // the trailer counts the same five.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // An entry must be exactly 20 bytes, with the space before the newline counted, as readers
        // may seek to entry N by multiplication. Object 1 gives "0000000009 00000 n ", and 24
        // bytes leave room for the terminator.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<" + std::string(32, '1') + "> <" +
           std::string(32, '1') + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class PdfInput : public testing::Test {
  protected:
    // Runs once before the first test of the suite, so the tests share one PDF through the static
    // members and must leave it unchanged. Their page numbers rest on the order here: 1 plain, 2
    // spanned and shaded, 3 awkward texts.
    static void SetUpTestSuite()
    {
        dir_ = fixtures::ScratchDir() + "pdf/";
        std::filesystem::create_directories(dir_);
        pdf_ = dir_ + "forms.pdf";
        WriteTextTablePdf(pdf_, {PlainTable(), SpannedShadedTable(), AwkwardTextTable()});
    }
    static std::string dir_, pdf_;
};
std::string PdfInput::dir_, PdfInput::pdf_;

TEST_F(PdfInput, SelectedPagesToOneWorkbookInOneCommand)
{
    // {stem} stands for the input's name without its extension, so forms.pdf gives the forms.xlsx
    // read back below. The JSON goes to standard output in the same run.
    const ProgramRun run = Ostrane("analyze " + Quoted(pdf_) + " --pages 1,3 --json - --output " +
                                   Quoted(dir_ + "{stem}.xlsx"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json pages = json::parse(run.out);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]["page"], 1);
    EXPECT_EQ(pages[1]["page"], 3);
    // "page" is the number in the file and "pages" the count of the whole file, so it stays 3 with
    // two pages selected.
    EXPECT_EQ(pages[0]["pages"], 3);
    EXPECT_EQ(pages[0]["resolution"]["dpi"], 300);
    // Schema 2 is expected though --text is not given: asking for a workbook is enough to have the
    // text read. The next test, with neither, expects 1.
    EXPECT_EQ(pages[0]["schema"], 2);
    const ProgramRun book = RunShell(std::string("'") + OSTRANE_TEST_PYTHON + "' '" +
                                     OSTRANE_SOURCE_DIR + "/tests/text/read_workbook.py' " +
                                     Quoted(dir_ + "forms.xlsx"));
    ASSERT_EQ(book.status, 0) << book.err;
    const json sheets = json::parse(book.out);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0]["name"], "Page 1 Table 1");
    EXPECT_EQ(sheets[1]["name"], "Page 3 Table 1");
    // The words of the first page, as drawn; the third page's formula-like texts stay strings.
    const TextTable plain = PlainTable();
    // Grid positions count from 0 and workbook rows from 1, so r = 1, c = 2 is looked up as "C2"
    // and must hold "3.40".
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(sheets[0]["cells"][std::string(1, char('A' + c)) + std::to_string(r + 1)]["value"],
                      plain.cells[r][c]);
    EXPECT_EQ(sheets[1]["cells"]["A1"]["value"], "=SUM(A1)");
    EXPECT_EQ(sheets[1]["cells"]["A1"]["type"], "s");
}

TEST_F(PdfInput, RenderedAtTheResolutionAsked)
{
    const ProgramRun at300 = Ostrane("analyze " + Quoted(pdf_) + " --pages 2 --json -");
    const ProgramRun at150 = Ostrane("analyze " + Quoted(pdf_) + " --pages 2 --dpi 150 --json -");
    ASSERT_EQ(at300.status, 0) << at300.err;
    ASSERT_EQ(at150.status, 0) << at150.err;
    const json a = json::parse(at300.out)[0], b = json::parse(at150.out)[0];
    EXPECT_EQ(b["resolution"]["dpi"], 150);
    // Each width is rounded to whole pixels and doubling b doubles its rounding error, hence the
    // tolerance of 2. The page is 210 mm wide, about 2480 pixels at 300 dpi and 1240 at 150.
    EXPECT_NEAR(b["width"].get<int>() * 2, a["width"].get<int>(), 2);
    EXPECT_EQ(a["schema"], 1); // no text asked for
    ASSERT_EQ(a["tables"].size(), 1u);
    ASSERT_EQ(b["tables"].size(), 1u);
    EXPECT_EQ(a["tables"][0]["columns"], b["tables"][0]["columns"]);
    EXPECT_EQ(a["tables"][0]["rows"], b["tables"][0]["rows"]);
}

TEST_F(PdfInput, DamagedLockedAndMissingPagesAreNamedFailures)
{
    const std::string damaged = dir_ + "damaged.pdf", locked = dir_ + "locked.pdf";
    fixtures::WriteBytes(damaged, "%PDF-1.4\n" + std::string(200, '\x01'));
    fixtures::WriteBytes(locked, LockedPdf());
    // Empty pages means that --pages is left out. In "2,5-7" page 2 exists, yet the whole run must
    // fail, and the message names just the pages the file lacks.
    const struct {
        std::string file, pages, expected;
    } cases[] = {
        {damaged, "", "damaged PDF file"},
        {locked, "", "locked by a password"},
        {pdf_, "2,5-7", "no pages 5 to 7: the file has 3 pages"},
        {pdf_, "4", "no page 4: the file has 3 pages"},
    };
    for (const auto &c : cases) {
        const ProgramRun run = Ostrane("analyze " + Quoted(c.file) +
                                       (c.pages.empty() ? "" : " --pages " + c.pages));
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    }
}

TEST_F(PdfInput, PagesPicksTiffPagesAlike)
{
    std::vector<fixtures::TiffPage> pages;
    // The same tables in the same order as the PDF, so page numbers mean the same in both formats.
    // They are drawn at 300 dpi and tagged with it, so that the stated resolution matches the
    // pixels.
    for (const TextTable &t : {PlainTable(), SpannedShadedTable(), AwkwardTextTable()}) {
        const Bitmap bits = DrawTextTable(t, 300);
        fixtures::TiffPage page;
        page.width = bits.width;
        page.height = bits.height;
        page.dpi = 300;
        page.rows = bits.bits;
        pages.push_back(page);
    }
    const std::string tiff = dir_ + "forms.tif";
    ASSERT_TRUE(fixtures::WriteTiff(tiff, pages));
    const ProgramRun run = Ostrane("analyze " + Quoted(tiff) + " --pages 3,1 --text --json -");
    ASSERT_EQ(run.status, 0) << run.err;
    const json out = json::parse(run.out);
    ASSERT_EQ(out.size(), 2u); // in the file's order, whatever the list's
    EXPECT_EQ(out[0]["page"], 1);
    EXPECT_EQ(out[1]["page"], 3);
    EXPECT_EQ(out[0]["tables"][0]["cells"][1][0]["text"], "Apples");
    EXPECT_EQ(out[1]["tables"][0]["cells"][0][0]["text"], "=SUM(A1)");
}

TEST(PageSelection, ListsAndRanges)
{
    // Each list comes with pages it must hold and pages it must not. "7-" has no upper end, so
    // 1000 is in it. Rejected lists have no pages to try: just the parser's answer counts for
    // them.
    const struct {
        const char *text;
        bool valid;
        std::vector<int> in, out;
    } cases[] = {
        {"1,3-5", true, {1, 3, 4, 5}, {2, 6}},
        {"7-", true, {7, 8, 1000}, {6}},
        {"2", true, {2}, {1, 3}},
        {"", false, {}, {}},
        {"0", false, {}, {}},
        {"5-3", false, {}, {}},
        {"1,,2", false, {}, {}},
        {"1,", false, {}, {}},
        {"a", false, {}, {}},
        {"-3", false, {}, {}},
    };
    for (const auto &c : cases) {
        PageSelection selection;
        // The parser returns an error text, so an empty result means that the list was accepted.
        EXPECT_EQ(ParsePageSelection(c.text, selection).empty(), c.valid) << c.text;
        for (int page : c.in)
            EXPECT_TRUE(selection.Contains(page)) << c.text << " " << page;
        for (int page : c.out)
            EXPECT_FALSE(selection.Contains(page)) << c.text << " " << page;
    }
}
} // namespace
