// The ostrane program as a user runs it: every input format, every output, batches, bad files,
// exit status and messages. Each result is checked against the library run on the same pixels.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "cli/ImageFixtures.h"
#include "cli/ScratchDirs.h"
#include "e2e/ProgramRuns.h"
#include "interface/PageTables.h"
#include "ostrane.h"
#include "support/TestPage.h"

namespace {
using namespace fixtures;
using json = nlohmann::json;

// Resolution in pixels per metre, the unit of the library calls and of the PNG fixtures' ppm: 300
// / 0.0254 = 11811.02, kept as a whole number. The TIFF and JPEG fixtures and the --dpi option
// take dots per inch instead, so the two must not be mixed. Back in dots per inch it is 299.9994,
// which the program is expected to report as 300.
const int RES_300 = 11811;
const std::string SAMPLE = std::string(OSTRANE_SOURCE_DIR) + "/examples/form.pbm";
const std::string SKEWED = std::string(OSTRANE_SOURCE_DIR) + "/examples/skewed.pbm";

// Runs the program with the arguments (shell words of our own making).
ProgramRun Ostrane(const std::string &args)
{
    // One file serves every run: the shell's 2> empties it and RunCommand reads it after the
    // command has ended, so runs must follow one another and never overlap. The arguments go into
    // the command as they stand, so callers wrap each path in Quoted.
    const std::string errors = ScratchDir() + "ostrane-stderr.txt";
    // Grouped, so that the messages of every command of a chain reach the file.
    return RunCommand(std::string("('") + OSTRANE_CLI_PATH + "' " + args + ") 2>'" + errors + "'",
                      errors);
}

// The standard output of a shell command.
std::string Shell(const std::string &command)
{
    // The exit status is dropped and a popen that fails gives an empty string, so a caller learns
    // of trouble only from text that differs from what it expects. Standard error is not caught
    // here; use Ostrane where the messages matter.
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A fresh, empty directory for one test's files.
std::string FreshDir(const std::string &name) { return EmptyDir("program-" + name); }

// Exceptions are switched off in the parser: text that is not JSON gives a discarded value, for
// which is_array() is false. Tests can then assert on that and print the raw output, instead of
// ending in an exception that hides it.
json ParseJson(const std::string &text)
{
    return json::parse(text, nullptr, false);
}

// Counts line ends, not lines begun: "a\nb" gives 1. A count of 1 for a message therefore also
// says that the message was closed with a newline.
int Lines(const std::string &text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// A 3 x 3 table with 3-pixel rules at 300 dpi: cell (0, 2) spans two rows, cell (2, 0) two
// columns; a blot and a stroke of writing in two cells.
TestPage TablePage()
{
    // The rules start at the listed coordinates and run three pixels to the right or down, so the
    // upright at 360 covers x 360 to 362 and the top rule covers y 40 to 42. The pixel positions
    // in later tests (the clears below, the overlay's probes) follow from these numbers and must
    // change with them.
    TestPage page(640, 480);
    DrawGrid(page, {40, 200, 360, 600}, {40, 160, 280, 440}, 3);
    // Takes out the piece of the rule at y 160 that lies strictly between the uprights at 360 and
    // 600. Both uprights stay whole; only cells (0, 2) and (1, 2) lose the border between them and
    // become one cell over two rows.
    for (int y = 160; y <= 162; ++y)
        for (int x = 363; x <= 599; ++x)
            page.Clear(x, y);
    // The same for the upright at x 200 below the rule at 280 (which ends at 282) and above the
    // one at 440, so columns 0 and 1 of the last row become one cell.
    for (int y = 283; y <= 439; ++y)
        for (int x = 200; x <= 202; ++x)
            page.Clear(x, y);
    // Both ends of a filled rectangle are included, so this blot is 41 x 41 pixels. It stands
    // clear of the rules in cell (0, 0), so it survives their erasing and can be looked for
    // afterwards.
    page.FillRect(80, 80, 120, 120);
    page.FillRect(400, 300, 450, 310);
    return page;
}

// The library's own analysis of the page, as the program runs it.
struct Reference {
    // Owned by this object and released by its destructor. A copy would hold the same pointer and
    // release it a second time, so hand a Reference on by reference only, as ExpectPageMatches
    // does.
    FormTables *tables = nullptr;
    // Begins as a copy of the page, because the analysis takes the rules out of the very bits it
    // is given. The caller's page stays as drawn and can still be written to a file or compared
    // with the erased one.
    TestPage erased{0, 0};
    Reference(const TestPage &page, int resolution, int single = 0) : erased(page)
    {
        // The return value is not looked at. A test that goes on to read the tables asserts first
        // that the pointer is no longer null, which is what a failed analysis would leave.
        AnalyzePageTables(erased.data(), erased.width, erased.height, resolution, single, 1,
                          &tables);
    }
    ~Reference() { FreeFormTables(&tables); }
};

// The words of the JSON format, spelt out here independently of the program, so that a changed
// word there fails ExpectTable. A new rule constant in the library needs its own case, or it is
// compared as "unknown".
const char *Kind(int rule)
{
    switch (rule) {
    case LINE_NONE:
        return "none";
    case LINE_SINGLE:
        return "single";
    case LINE_DOUBLE:
        return "double";
    case LINE_THICKTHIN:
        return "thick-thin";
    case LINE_THINTHICK:
        return "thin-thick";
    case LINE_TRIPLE:
        return "triple";
    case LINE_DOTTED:
        return "dotted";
    default:
        return "unknown";
    }
}

// Serves pixel boxes and grid line numbers alike. The object must hold all four keys: operator[]
// on a const json does not add a missing one, and reading it is outside the library's contract.
void ExpectRect(const json &rect, int left, int top, int right, int bottom)
{
    EXPECT_EQ(rect["left"], left);
    EXPECT_EQ(rect["top"], top);
    EXPECT_EQ(rect["right"], right);
    EXPECT_EQ(rect["bottom"], bottom);
}

// Every field of every cell of the JSON table against the library's record; `scale` maps the
// record's pixels to the page's (1, or the factor of a halved page).
void ExpectTable(const json &table, const FormStructure &form, const FormRect &box, int scale = 1)
{
    // Boxes include their right and bottom pixels, so the two ends scale differently: with a scale
    // of 2, record pixel 10 covers page pixels 20 and 21, and a left side of 10 becomes 20 while a
    // right side of 10 becomes 21. With a scale of 1 both give the value unchanged.
    auto lo = [scale](int v) { return v * scale; };
    auto hi = [scale](int v) { return v * scale + scale - 1; };
    EXPECT_EQ(table["rows"], form.nRowNum);
    EXPECT_EQ(table["columns"], form.nColNum);
    ExpectRect(table["box"], lo(box.nLeft), lo(box.nTop), hi(box.nRight), hi(box.nBottom));
    // Asserted, not merely expected, because the loops below index the array by the library's
    // counts and would run past the end of a shorter one. The assertion leaves this helper only;
    // the calling test goes on.
    ASSERT_EQ(table["cells"].size(), static_cast<size_t>(form.nRowNum));
    for (int r = 0; r < form.nRowNum; ++r) {
        ASSERT_EQ(table["cells"][r].size(), static_cast<size_t>(form.pnCellNum[r])) << "row " << r;
        for (int c = 0; c < form.pnCellNum[r]; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            const CellRecord &k = form.ppCells[r][c];
            const json &cell = table["cells"][r][c];
            EXPECT_EQ(cell["row"], r);
            EXPECT_EQ(cell["column"], k.nLeftLine);
            EXPECT_EQ(cell["colspan"], k.nRightLine - k.nLeftLine);
            ExpectRect(cell["lines"], k.nLeftLine, k.nTopLine, k.nRightLine, k.nBottomLine);
            ExpectRect(cell["inner"], lo(k.nLeft), lo(k.nTop), hi(k.nRight), hi(k.nBottom));
            const json &b = cell["borders"];
            EXPECT_EQ(b["left"]["kind"], Kind(k.nLeftRule));
            EXPECT_EQ(b["top"]["kind"], Kind(k.nTopRule));
            EXPECT_EQ(b["right"]["kind"], Kind(k.nRightRule));
            EXPECT_EQ(b["bottom"]["kind"], Kind(k.nBottomRule));
            // Widths are compared without `scale`, unlike the boxes: for a halved page too the
            // JSON is expected to carry the widths the library measured on the reduced page.
            EXPECT_EQ(b["left"]["width"], k.nLeftWidth);
            EXPECT_EQ(b["top"]["width"], k.nTopWidth);
            EXPECT_EQ(b["right"]["width"], k.nRightWidth);
            EXPECT_EQ(b["bottom"]["width"], k.nBottomWidth);
            // The record's flags are integers while the JSON holds booleans, and json does not
            // count true and 1 as equal. The comparison with 0 makes a bool of each flag first.
            EXPECT_EQ(cell["diagonal"], k.nDiagonal != 0);
            EXPECT_EQ(cell["first_piece"], k.nFirstPiece != 0);
        }
    }
}

// For pages analysed at their own size; a halved page calls ExpectTable itself with its factor.
// The count is settled before the loop because pTables and pBoxes are walked side by side with the
// JSON array. A page without tables passes when its array is empty.
void ExpectPageMatches(const json &page, const Reference &reference)
{
    ASSERT_NE(reference.tables, nullptr);
    ASSERT_TRUE(page["tables"].is_array());
    ASSERT_EQ(page["tables"].size(), static_cast<size_t>(reference.tables->nTableNum));
    for (int t = 0; t < reference.tables->nTableNum; ++t)
        ExpectTable(page["tables"][t], reference.tables->pTables[t], reference.tables->pBoxes[t]);
}

// ---- usage ----------------------------------------------------------------------------------

TEST(Program, HelpAndUsageErrors)
{
    ProgramRun help = Ostrane("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("analyze"), std::string::npos);
    EXPECT_NE(help.out.find("skew"), std::string::npos);
    ProgramRun analyzeHelp = Ostrane("analyze --help");
    EXPECT_EQ(analyzeHelp.status, 0);
    EXPECT_NE(analyzeHelp.out.find("--overlay"), std::string::npos);

    const std::string dir = FreshDir("usage");
    const std::string page = dir + "/page.pbm", other = dir + "/other.pbm";
    WriteBytes(page, PbmOf(TablePage()));
    WriteBytes(other, PbmOf(TablePage()));
    // Three cases name the input itself as the output, one of them by way of "/./", so comparing
    // names as plain text would not be enough to refuse them. {dir} is the same for two pages of
    // one folder, so a pattern with it alone is refused like one without fields.
    struct {
        std::string args, says;
    } cases[] = {
        {"", ""},
        {"frobnicate " + Quoted(page), ""},
        {"analyze", "PAGE"},
        {"analyze --dpi zero " + Quoted(page), "--dpi"},
        {"analyze --dpi 0 " + Quoted(page), "--dpi"},
        {"analyze --dpi 50 " + Quoted(page), "--dpi"}, // the library would take it at 300 dpi
        {"skew --dpi 2400 " + Quoted(page), "--dpi"},
        {"analyze --threshold 300 " + Quoted(page), "--threshold"},
        {"analyze --jobs 0 " + Quoted(page), "--jobs"},
        {"analyze --bogus " + Quoted(page), "--bogus"},
        {"skew --erased out.pbm " + Quoted(page), "--erased"},
        {"analyze --erased " + Quoted(dir + "/out.gif") + " " + Quoted(page), ".pbm, .png"},
        {"analyze --overlay " + Quoted(dir + "/o.png") + " " + Quoted(page) + " " + Quoted(other),
         "{stem}"},
        {"analyze --erased " + Quoted(page) + " " + Quoted(page), "--in-place"},
        {"analyze --erased " + Quoted(dir + "/./page.pbm") + " " + Quoted(page), "--in-place"},
        {"skew --json " + Quoted(page) + " " + Quoted(page), "--in-place"},
        {"analyze --html " + Quoted(dir + "/{dir}.html") + " " + Quoted(page) + " " + Quoted(other),
         "{stem}"},
    };
    // Status 2 stands for a command line that is refused, as against 1 for a page that failed.
    // Standard output must stay empty, so that a script reading it never takes part of a message
    // for results.
    for (const auto &c : cases) {
        ProgramRun run = Ostrane(c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_EQ(ReadBytes(page), PbmOf(TablePage())); // refused before anything was written
}

// The long options of the program and of each command, read from their help: the first column
// of each option line ("  -j,--jobs N   ...").
std::set<std::string> LongOptionsInHelp()
{
    // A set, because the three help texts may share options. Only lines closed by a newline are
    // read, and options are found by the layout of the help, so a change of its indentation has to
    // be followed here.
    std::set<std::string> options;
    for (const char *args : {"--help", "analyze --help", "skew --help"}) {
        const ProgramRun help = Ostrane(args);
        EXPECT_EQ(help.status, 0) << args;
        size_t start = 0;
        for (size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = help.out.substr(start, end - start);
            if (line.compare(0, 3, "  -") != 0)
                continue;
            // Cuts out the first column and closes it with a comma, so that the last name ends
            // like the others. From "  -j,--jobs N" comes "-j,--jobs,", whose pieces are "-j" and
            // "--jobs"; only the second goes into the set. Where no blank follows the names the
            // count becomes huge and substr takes the rest of the line.
            std::string names = line.substr(2, line.find_first_of(" \t", 2) - 2) + ",";
            for (size_t at = 0, comma; (comma = names.find(',', at)) != std::string::npos;
                 at = comma + 1)
                if (names.compare(at, 2, "--") == 0)
                    options.insert(names.substr(at, comma - at));
        }
    }
    return options;
}

// True when `text` holds `option` as a whole word (--output, not only --output-images).
bool NamesOption(const std::string &text, const std::string &option)
{
    // Looks at every occurrence, since the first may be the start of a longer option: in
    // "--output-images --output" the first match is followed by '-' and passed over, the second
    // ends the text and counts. The end of the text is treated as a blank.
    for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
        // The cast is needed because isalnum is undefined for negative values, which a char above
        // 127 can be, and these texts may hold such bytes.
        if (!std::isalnum(static_cast<unsigned char>(after)) && after != '-')
            return true;
    }
    return false;
}

// Every long option the program takes is in its manual page and its bash completion, so an
// option added without a word there fails here.
TEST(Program, TheManualPageAndTheCompletionKnowEveryOption)
{
    const std::set<std::string> options = LongOptionsInHelp();
    // Guards the parsing of the help: were it to find nothing, the loops below would have nothing
    // to check and the test would pass. These three options must come out of it before the rest is
    // believed.
    ASSERT_TRUE(options.count("--output") && options.count("--pages") &&
                options.count("--version"));
    for (const char *file : {"docs/ostrane.1", "tools/completion/ostrane.bash"}) {
        std::string text = ReadBytes(std::string(OSTRANE_SOURCE_DIR) + "/" + file);
        // Erases the backslash only, so "\-\-jobs" becomes "--jobs". Each round removes the match
        // it found, so searching from the start again comes to an end.
        for (size_t at; (at = text.find("\\-")) != std::string::npos;)
            text.erase(at, 1); // roff's minus sign
        for (const std::string &option : options)
            EXPECT_TRUE(NamesOption(text, option)) << option << " is not in " << file;
    }
}

// Two input files of one name in different folders, their outputs named by {stem}: every output
// made per page or per file would be one file for both, so the run is refused before any page is
// read, naming the output and both inputs. With {dir} they are told apart.
TEST(Program, InputsOfOneNameNeverShareAnOutput)
{
    const std::string twin = FreshDir("twin");
    // The folder "out" is left unmade on purpose: the listing after each refused run then shows
    // whether the program created anything at all.
    mkdir((twin + "/a").c_str(), 0755);
    mkdir((twin + "/b").c_str(), 0755);
    const std::string a = twin + "/a/x.pbm", b = twin + "/b/x.pbm";
    WriteBytes(a, PbmOf(TablePage()));
    WriteBytes(b, PbmOf(TablePage()));
    const std::string both = " " + Quoted(a) + " " + Quoted(b);
    auto out = [&](const std::string &name) { return Quoted(twin + "/out/" + name); };
    struct {
        std::string args; // the options and the inputs
        std::string output, says;
    } cases[] = {
        {"--erased " + out("{stem}.png") + both, "x.png", "both " + a + " and " + b},
        {"--overlay " + out("{stem}.png") + both, "x.png", "both " + a + " and " + b},
        {"--cells " + out("{stem}") + both, "x", "both " + a + " and " + b},
        {"--html " + out("{stem}.html") + both, "x.html", "both " + a + " and " + b},
        {"--output " + out("{stem}.csv") + both, "x.csv", "both " + a + " and " + b},
        {"--output " + out("{stem}.md") + both, "x.md", "both " + a + " and " + b},
        {"--output " + out("{stem}.html") + both, "x.html", "both " + a + " and " + b},
        {"--output " + out("{stem}.json") + both, "x.json", "both " + a + " and " + b},
        {"--output " + out("{stem}.xlsx") + both, "x.xlsx", "both " + a + " and " + b},
        // Two outputs of one page, two workbooks of one file.
        {"--erased " + out("{stem}.png") + " --overlay " + out("{stem}.png") + " " + Quoted(a),
         "x.png", "twice for " + a},
        {"--output " + out("{stem}.xlsx") + " --output " + out("{stem}.xlsx") + " " + Quoted(a),
         "x.xlsx", "twice for " + a},
    };
    for (const auto &c : cases) {
        ProgramRun run = Ostrane("analyze " + c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.err;
        const std::string said = twin + "/out/" + c.output + " would be written";
        EXPECT_NE(run.err.find(said), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
        // A refusal must come before output folders are made as well as before files are written,
        // so only the two input folders may be there.
        EXPECT_EQ(Listing(twin), (std::vector<std::string>{"a", "b"})) << c.args;
    }
    // The same input named twice would also give one output twice, yet it has a message of its own
    // that says what the user did, instead of naming two equal paths.
    ProgramRun given =
        Ostrane("analyze --erased " + out("{stem}.png") + " " + Quoted(a) + " " + Quoted(a));
    EXPECT_EQ(given.status, 2);
    EXPECT_NE(given.err.find(a + " is given twice"), std::string::npos) << given.err;

    // {dir} tells them apart: a workbook each, in a folder made for it.
    ProgramRun apart = Ostrane("analyze -q --output '{dir}/out/{stem}.xlsx'" + both);
    // {dir} stands for the folder of the input, so the two workbooks go to a/out and b/out, and
    // the shared stem no longer matters.
    EXPECT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(Listing(twin + "/a/out"), std::vector<std::string>{"x.xlsx"});
    EXPECT_EQ(Listing(twin + "/b/out"), std::vector<std::string>{"x.xlsx"});
}

// ---- every format ---------------------------------------------------------------------------

struct FormatCase {
    const char *file;
    // Writes the page to the path in this row's format and returns false when that fails, which
    // the test asserts on before it runs the program.
    std::function<bool(const std::string &, const TestPage &)> write;
    const char *resolutionFrom; // "file" when the file states 300 dpi, else "default"
    // True for grey and colour files, which must be reduced to black and white: the JSON's
    // "binarised" then holds something. For files of one bit a pixel it must be null.
    bool binarised;
};

// Each row becomes a test named after `file`, so the file names must differ even after their signs
// are turned into underscores. A row whose file states no resolution (the PBM, PGM and PPM files,
// the TIFF with no dpi set, the JPEG given 0) expects "default".
const FormatCase FORMATS[] = {
    {"page.pbm", [](auto &f, auto &p) { return WriteBytes(f, PbmOf(p)); }, "default", false},
    {"page.pgm",
     [](auto &f, auto &p) {
         const std::vector<unsigned char> grey = GreyOf(p);
         WriteBytes(f, "P5\n" + std::to_string(p.width) + " " + std::to_string(p.height) +
                           "\n255\n" + std::string(grey.begin(), grey.end()));
         return true;
     },
     "default", true},
    {"page.ppm",
     [](auto &f, auto &p) {
         const std::vector<unsigned char> rgb = RgbOf(p);
         WriteBytes(f, "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) +
                           "\n255\n" + std::string(rgb.begin(), rgb.end()));
         return true;
     },
     "default", true},
    {"bits.png",
     [](auto &f, auto &p) {
         PngSpec s = PngBits(p);
         s.ppm = RES_300;
         return WritePng(f, s);
     },
     "file", false},
    {"grey.png",
     [](auto &f, auto &p) {
         PngSpec s;
         s.width = p.width, s.height = p.height, s.rows = GreyOf(p), s.ppm = RES_300;
         return WritePng(f, s);
     },
     "file", true},
    {"g4.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffBits(p, COMPRESSION_CCITTFAX4);
         t.dpi = 300;
         return WriteTiff(f, {t});
     },
     "file", false},
    {"grey.tif",
     [](auto &f, auto &p) {
         TiffPage t;
         t.width = p.width, t.height = p.height, t.bits = 8, t.photometric = PHOTOMETRIC_MINISBLACK;
         t.compression = COMPRESSION_LZW, t.rows = GreyOf(p), t.dpi = 300;
         return WriteTiff(f, {t});
     },
     "file", true},
    {"rgb.tif",
     [](auto &f, auto &p) {
         TiffPage t;
         t.width = p.width, t.height = p.height, t.bits = 8, t.samples = 3;
         t.photometric = PHOTOMETRIC_RGB, t.compression = COMPRESSION_PACKBITS, t.rows = RgbOf(p);
         return WriteTiff(f, {t});
     },
     "default", true},
    {"grey.jpg",
     [](auto &f, auto &p) { return WriteJpeg(f, p.width, p.height, 1, GreyOf(p), 300, 100); },
     "file", true},
    {"colour.jpg",
     [](auto &f, auto &p) { return WriteJpeg(f, p.width, p.height, 3, RgbOf(p), 0, 100); },
     "default", true},
};

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, GiveTheTablesOfTheSamePixels)
{
    const FormatCase &c = GetParam();
    const TestPage page = TablePage();
    const std::string path = FreshDir(std::string("format-") + c.file) + "/" + c.file;
    ASSERT_TRUE(c.write(path, page));
    ProgramRun run = Ostrane("analyze --json - " + Quoted(path));
    ASSERT_EQ(run.status, 0) << run.err;
    const json pages = ParseJson(run.out);
    ASSERT_TRUE(pages.is_array()) << run.out;
    ASSERT_EQ(pages.size(), 1u);
    const json &p = pages[0];
    EXPECT_EQ(p["schema"], 1);
    EXPECT_EQ(p["file"], path);
    EXPECT_EQ(p["width"], page.width);
    EXPECT_EQ(p["height"], page.height);
    EXPECT_EQ(p["resolution"]["dpi"], 300);
    EXPECT_EQ(p["resolution"]["from"], c.resolutionFrom);
    EXPECT_EQ(p["binarised"].is_null(), !c.binarised);
    // Made from the drawn page, not from the file read back, so a reader that shifts, inverts or
    // crops the pixels shows up as different boxes. One resolution serves all rows, since a file
    // that states none is taken at 300 dpi too.
    const Reference reference(page, RES_300);
    ExpectPageMatches(p, reference);
    // The page without a stated resolution is taken at 300 dpi, and the program says so.
    EXPECT_EQ(run.err.find("300 dpi") != std::string::npos,
              std::string(c.resolutionFrom) == "default")
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Formats, testing::ValuesIn(FORMATS),
                         [](const testing::TestParamInfo<FormatCase> &info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "g4.tif" becomes "g4_tif".
                             std::string name = info.param.file;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(Program, SingleBlockGivesWhatGetFormStructureGives)
{
    const TestPage page = TablePage();
    const std::string path = FreshDir("single") + "/page.pbm";
    WriteBytes(path, PbmOf(page));
    ProgramRun run = Ostrane("analyze --single-block --dpi 300 --json - " + Quoted(path));
    ASSERT_EQ(run.status, 0) << run.err;
    const json pages = ParseJson(run.out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["resolution"]["from"], "option");
    // GetFormStructure erases rules from the bits it is given, so it works on a copy.
    TestPage copy = page;
    FormStructure *form = nullptr;
    ASSERT_EQ(GetFormStructure(copy.data(), copy.width, copy.height, RES_300, &form), 1);
    ASSERT_EQ(pages[0]["tables"].size(), 1u);
    const json &table = pages[0]["tables"][0];
    // GetFormStructure returns no box for its table, so the JSON's own box is handed in and the
    // box comparison holds by itself. What is tested here is the rest: the counts, spans, inner
    // boxes and borders.
    ExpectTable(
        table, *form,
        {table["box"]["left"], table["box"]["top"], table["box"]["right"], table["box"]["bottom"]});
    // The spans of the real cells: (0, 2) over two rows, (2, 0) over two columns.
    EXPECT_EQ(table["cells"][0][2]["rowspan"], 2);
    // A cell over two rows has a record in each of them. Both pieces state the full span of 2, and
    // first_piece tells the upper one from its continuation, so a reader who wants real cells
    // counts first pieces only.
    EXPECT_EQ(table["cells"][1][2]["rowspan"], 2);
    EXPECT_EQ(table["cells"][1][2]["first_piece"], false);
    EXPECT_EQ(table["cells"][2][0]["colspan"], 2);
    FreeFormStructure(&form);
}

// Lines that make no cell: GetFormStructure gives 1 and a record without cells (and erases the
// lines), which the program reports as no table, the erasing kept.
TEST(Program, LinesWithoutACellAreNoTable)
{
    struct Case {
        const char *name;
        void (*draw)(TestPage &);
    };
    const Case cases[] = {
        {"one rule", [](TestPage &p) { p.HLine(100, 700, 300, 4); }},
        {"two rules", [](TestPage &p) {
             p.HLine(100, 700, 100, 4);
             p.HLine(100, 700, 400, 4);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(800, 600);
        c.draw(page);
        // The library erases the lines from the copy, while the page keeps them and is what the
        // program gets. At the end the program's erased file is held against this copy.
        TestPage copy = page;
        FormStructure *form = nullptr;
        ASSERT_EQ(GetFormStructure(copy.data(), copy.width, copy.height, RES_300, &form), 1);
        // The record may still have rows, so emptiness is judged by adding up the cells of each
        // row, not by nRowNum.
        int cells = 0;
        for (int r = 0; r < form->nRowNum; ++r)
            cells += form->pnCellNum[r];
        EXPECT_EQ(cells, 0);
        FreeFormStructure(&form);

        const std::string dir = FreshDir("no-cell"), path = dir + "/page.pbm";
        WriteBytes(path, PbmOf(page));
        const ProgramRun run = Ostrane("analyze --single-block --dpi 300 --json - --erased " +
                                       Quoted(dir + "/erased.pbm") + " " + Quoted(path));
        ASSERT_EQ(run.status, 0) << run.err;
        const json pages = ParseJson(run.out);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(pages[0]["tables"].empty()) << pages[0]["tables"].dump();
        EXPECT_EQ(ReadBytes(dir + "/erased.pbm"), PbmOf(copy)); // the library's erasing
    }
}

// A resolution the library does not take (it would analyse at 300 dpi without a word) is not
// reported as the one used: the page is taken at 300 dpi, and the program says why.
TEST(Program, FileResolutionsOutsideTheLibrarysRangeAreTakenAt300Dpi)
{
    const TestPage page = TablePage();
    const std::string dir = FreshDir("resolution-range");
    const Reference reference(page, RES_300);
    // Two values outside the accepted 75 to 1200 dpi and the two limits, which are inside. A PNG
    // stores whole pixels per metre: 75 dpi is 2952.76 and 1200 dpi is 47244.09, so what is read
    // back is only close to the limit and must still be accepted and reported as the round figure.
    const struct {
        double ppm;
        const char *from;
        int dpi;
    } cases[] = {{50 / 0.0254, "default", 300},
                 {2400 / 0.0254, "default", 300},
                 {75 / 0.0254, "file", 75},
                 {1200 / 0.0254, "file", 1200}};
    for (const auto &c : cases) {
        PngSpec spec = PngBits(page);
        spec.ppm = c.ppm;
        const std::string path = dir + "/page.png";
        ASSERT_TRUE(WritePng(path, spec));
        ProgramRun run = Ostrane("analyze --json - " + Quoted(path));
        ASSERT_EQ(run.status, 0) << run.err;
        const json p = ParseJson(run.out)[0];
        EXPECT_EQ(p["resolution"]["from"], c.from) << c.ppm;
        EXPECT_EQ(p["resolution"]["dpi"], c.dpi) << c.ppm;
        const bool noted = run.err.find("dpi; the page is taken at 300 dpi") != std::string::npos;
        EXPECT_EQ(noted, std::string(c.from) == "default") << run.err;
        // The reference was made at 300 dpi, so only the rows taken at that resolution can be held
        // against it; at 75 and 1200 dpi the resolution fields are the whole check.
        if (c.dpi == 300)
            ExpectPageMatches(p, reference);
    }
}

// ---- outputs --------------------------------------------------------------------------------

TEST(Program, TheErasedPageRoundTripsInEachFormat)
{
    const TestPage page = TablePage();
    const std::string dir = FreshDir("erased");
    const std::string path = dir + "/page.png";
    PngSpec spec = PngBits(page);
    spec.ppm = RES_300;
    ASSERT_TRUE(WritePng(path, spec));
    // Three runs in one shell line: the arguments themselves close the first command and add "&&
    // 'program' ..." twice. The status is that of the first run to fail, and Ostrane's parentheses
    // send the messages of all three to the one file.
    ProgramRun run =
        Ostrane("analyze --erased " + Quoted(dir + "/e.pbm") + " " + Quoted(path) + " && '" +
                OSTRANE_CLI_PATH + "' analyze --erased " + Quoted(dir + "/e.png") + " " +
                Quoted(path) + " && '" + OSTRANE_CLI_PATH + "' analyze --erased " +
                Quoted(dir + "/e.tif") + " " + Quoted(path));
    ASSERT_EQ(run.status, 0) << run.err;
    const Reference reference(page, RES_300);
    ASSERT_NE(reference.tables, nullptr);
    EXPECT_LT(reference.erased.CountBlack(), page.CountBlack()); // the rules are gone

    EXPECT_EQ(ReadBytes(dir + "/e.pbm"), PbmOf(reference.erased));
    PngImage png;
    ASSERT_TRUE(ReadPng(dir + "/e.png", png));
    EXPECT_EQ(png.depth, 1);
    // The resolution has to travel from the input to the output. Without it the erased page would
    // be taken at the default when it is read again.
    EXPECT_EQ(png.ppm, RES_300);
    EXPECT_EQ(PageOfPng(png).bits, reference.erased.bits);
    TestPage tiff(0, 0);
    TiffInfo info;
    ASSERT_TRUE(ReadTiffBits(dir + "/e.tif", 0, tiff, info));
    EXPECT_EQ(info.compression, COMPRESSION_CCITTFAX4);
    // A TIFF holds the resolution here in dots per inch, and 11811 pixels per metre is 299.9994 of
    // them, so the value is compared with a tolerance instead of exactly.
    EXPECT_NEAR(info.dpi, 300, 0.01);
    EXPECT_EQ(tiff.bits, reference.erased.bits);
    // Fed back in, the erased page holds no table any more.
    ProgramRun again = Ostrane("analyze " + Quoted(dir + "/e.tif"));
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("no table found"), std::string::npos) << again.out;
}

// The page's rows come first, pixel for pixel; below them a legend names the border colours.
TEST(Program, TheOverlayIsAPictureOfThePage)
{
    const TestPage page = TablePage();
    const std::string dir = FreshDir("overlay");
    WriteBytes(dir + "/page.pbm", PbmOf(page));
    ProgramRun run =
        Ostrane("analyze --overlay " + Quoted(dir + "/o.png") + " " + Quoted(dir + "/page.pbm") +
                " && '" + OSTRANE_CLI_PATH + "' analyze --overlay-scale 0.5 --overlay " +
                Quoted(dir + "/half.png") + " " + Quoted(dir + "/page.pbm") + " && '" +
                OSTRANE_CLI_PATH + "' analyze --overlay-scale 0.05 --overlay " +
                Quoted(dir + "/tiny.png") + " " + Quoted(dir + "/page.pbm"));
    ASSERT_EQ(run.status, 0) << run.err;
    PngImage png;
    ASSERT_TRUE(ReadPng(dir + "/o.png", png));
    EXPECT_EQ(png.width, page.width);
    ASSERT_GT(png.height, page.height);
    EXPECT_EQ(png.colour, PNG_COLOR_TYPE_RGB);
    // Reads three bytes a pixel, so it fits RGB images only, and x and y must lie inside the
    // picture.
    auto pixel = [](const PngImage &image, int x, int y) {
        const unsigned char *p = &image.rows[y][3 * x];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(png, 100, 100), (std::vector<int>{190, 190, 190})); // the blot: page content
    EXPECT_EQ(pixel(png, 10, 10), (std::vector<int>{255, 255, 255}));   // paper
    const std::vector<int> rule = pixel(png, 120, 41);                  // an erased rule
    EXPECT_GT(rule[2], rule[0] + 100) << "blue";
    // The cell's outline runs just inside it, green for a single rule.
    std::vector<int> green;
    // The rule ends at y 42, so the search starts right below it and takes any row up to 49. This
    // leaves the program free in how far inside the cell it draws the outline, as long as green
    // clearly outweighs red.
    for (int y = 43; y < 50; ++y)
        if (pixel(png, 120, y)[1] > pixel(png, 120, y)[0] + 100)
            green = pixel(png, 120, y);
    ASSERT_FALSE(green.empty());
    // The legend: a square of each of the seven border colours, the page's green among them,
    // and nothing of the page's own colours (its grey writing, its blue rulings).
    auto legendColours = [&](const PngImage &image, int from) {
        // Gathers the colours below the page, where `from` is the first row of the legend. Pixels
        // with equal red, green and blue are left out, which drops paper and black or grey
        // lettering, and the set keeps each remaining colour once.
        std::set<std::vector<int>> colours;
        for (int y = from; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::vector<int> c = pixel(image, x, y);
                if (c[0] != c[1] || c[1] != c[2])
                    colours.insert(c);
            }
        return colours;
    };
    const std::set<std::vector<int>> colours = legendColours(png, page.height);
    // Seven is also the number of kinds that Kind names, from "none" to "dotted". An exact count
    // means that blended shades, such as smoothed edges would bring in, are not allowed either.
    EXPECT_EQ(colours.size(), 7u);
    EXPECT_EQ(colours.count(green), 1u);
    EXPECT_EQ(colours.count(rule), 0u);
    PngImage half;
    ASSERT_TRUE(ReadPng(dir + "/half.png", half));
    EXPECT_EQ(half.width, page.width / 2);
    ASSERT_GT(half.height, page.height / 2);
    // The legend must show the very same colours at half size, so its squares cannot come from
    // shrinking the finished picture with blending.
    EXPECT_EQ(legendColours(half, page.height / 2), colours);
    // Too narrow for the longest name: the page alone.
    PngImage tiny;
    ASSERT_TRUE(ReadPng(dir + "/tiny.png", tiny));
    EXPECT_EQ(tiny.width, page.width / 20);
    EXPECT_EQ(tiny.height, page.height / 20);
}

TEST(Program, CellImagesAreWhatFormCellExtractCuts)
{
    TestPage page = TablePage();
    const std::string dir = FreshDir("cells");
    WriteBytes(dir + "/page.pbm", PbmOf(page));
    ProgramRun run = Ostrane("analyze --single-block --cells " + Quoted(dir + "/cells") + " " +
                             Quoted(dir + "/page.pbm"));
    ASSERT_EQ(run.status, 0) << run.err;
    // FormCellExtract is handed a box but no page, so it depends on the GetFormStructure call
    // here. Keep another analysis from coming between this call and the loop below.
    FormStructure *form = nullptr;
    ASSERT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &form), 1);
    int cells = 0;
    for (int r = 0; r < form->nRowNum; ++r)
        for (int c = 0; c < form->pnCellNum[r]; ++c) {
            const CellRecord &k = form->ppCells[r][c];
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            FormRect rect = {k.nLeft, k.nTop, k.nRight, k.nBottom};
            unsigned char *bits = nullptr;
            ASSERT_EQ(FormCellExtract(&bits, &rect), 1);
            // Measured only after the extraction, because the box goes in by address and may come
            // back changed. Both ends are included, hence the + 1.
            const int width = rect.nRight - rect.nLeft + 1, height = rect.nBottom - rect.nTop + 1;
            PngImage png;
            // The file name carries the number of the grid line at the cell's left, not the index
            // in the row: the second piece of the last row is t1-r2-c2.png. Each piece has a file,
            // so the lower part of a cell over two rows has one too.
            ASSERT_TRUE(ReadPng(dir + "/cells/t1-r" + std::to_string(r) + "-c" +
                                    std::to_string(k.nLeftLine) + ".png",
                                png));
            EXPECT_EQ(png.width, width);
            EXPECT_EQ(png.height, height);
            EXPECT_TRUE(SamePixels(PageOfPng(png), bits, width, height, width / 8));
            ++cells;
        }
    EXPECT_EQ(cells, 8); // 3 + 3 + 2 pieces
    FreeFormStructure(&form);
}

TEST(Program, TheHtmlPageShowsTheRealCells)
{
    const std::string dir = FreshDir("html");
    WriteBytes(dir + "/page.pbm", PbmOf(TablePage()));
    ProgramRun run =
        Ostrane("analyze --html " + Quoted(dir + "/t.html") + " " + Quoted(dir + "/page.pbm"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = ReadBytes(dir + "/t.html");
    // Counts occurrences as plain text. "<td" without its closing bracket also matches cells with
    // attributes, while "</td>" does not contain it.
    auto count = [&](const std::string &what) {
        int n = 0;
        for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<table>"), 1);
    EXPECT_EQ(count("<td"), 7); // eight pieces, seven real cells
    // Once only: the lower piece of the cell over two rows must not be written as a <td> of its
    // own, or the columns after it would be pushed aside.
    EXPECT_EQ(count("rowspan=\"2\""), 1);
    EXPECT_EQ(count("colspan=\"2\""), 1);
    EXPECT_EQ(count("data:image/png;base64,"), 7);
}

// ---- pages, batches -------------------------------------------------------------------------

TEST(Program, MultiPageFilesAndBatchesInInputOrder)
{
    const TestPage page = TablePage();
    TestPage blank(200, 100);
    const std::string dir = FreshDir("batch");
    ASSERT_TRUE(WriteTiff(dir + "/a.tif", {TiffBits(page, COMPRESSION_CCITTFAX4),
                                           TiffBits(blank, COMPRESSION_CCITTFAX4)}));
    // The header promises 20 x 20 pixels, which is 3 bytes a row and 60 in all, and nothing
    // follows it. It stands between two good files to show that a failure does not stop the batch.
    WriteBytes(dir + "/bad.pbm", "P4\n20 20\n");
    WriteBytes(dir + "/c.pbm", PbmOf(page));
    const std::string args = "analyze --jobs 3 --jsonl --erased " +
                             Quoted(dir + "/out/{stem}.png") + " " + Quoted(dir + "/a.tif") + " " +
                             Quoted(dir + "/bad.pbm") + " " + Quoted(dir + "/c.pbm");
    mkdir((dir + "/out").c_str(), 0755);
    ProgramRun run = Ostrane(args);
    EXPECT_EQ(run.status, 1) << run.err; // one page failed
    // Two lines for the pages of a.tif, one for the file that failed and one for c.pbm. With three
    // jobs the pages may be finished in another order, so the checks by index below also prove
    // that the lines are put back into the order of the inputs.
    ASSERT_EQ(Lines(run.out), 4) << run.out;
    std::vector<json> lines;
    size_t start = 0;
    for (size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(ParseJson(run.out.substr(start, end - start)));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["file"], dir + "/a.tif");
    EXPECT_EQ(lines[0]["page"], 1);
    EXPECT_EQ(lines[0]["pages"], 2);
    EXPECT_EQ(lines[0]["tables"].size(), 1u);
    EXPECT_EQ(lines[1]["page"], 2);
    EXPECT_EQ(lines[1]["tables"].size(), 0u);
    EXPECT_EQ(lines[2]["file"], dir + "/bad.pbm");
    EXPECT_NE(lines[2]["error"].get<std::string>().find("truncated"), std::string::npos);
    EXPECT_EQ(lines[3]["file"], dir + "/c.pbm");
    const Reference reference(page, RES_300);
    ExpectPageMatches(lines[0], reference);
    ExpectPageMatches(lines[3], reference);
    // The failure named with its file, the resolution told once, then the summary.
    EXPECT_NE(run.err.find("ostrane: " + dir + "/bad.pbm: truncated pixel data\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("ostrane: 4 pages, 2 tables, 1 failed"), std::string::npos) << run.err;
    int told = 0;
    // Two files without a resolution of their own were analysed, yet the note about 300 dpi may
    // appear once only. Steps on by one character after each match, so every occurrence is
    // counted.
    for (size_t at = run.err.find("300 dpi"); at != std::string::npos;
         at = run.err.find("300 dpi", at + 1))
        ++told;
    EXPECT_EQ(told, 1) << run.err;
    // The pages of the TIFF get their page number in the output name.
    PngImage png;
    // A file of several pages gets "-1" and "-2" behind its stem, a file of one page keeps the
    // plain name, and a page that failed leaves no output.
    EXPECT_TRUE(ReadPng(dir + "/out/a-1.png", png));
    EXPECT_TRUE(ReadPng(dir + "/out/a-2.png", png));
    EXPECT_TRUE(ReadPng(dir + "/out/c.png", png));
    EXPECT_FALSE(ReadPng(dir + "/out/bad.png", png));

    // The readable report names the pages of a multi-page file.
    ProgramRun text = Ostrane("analyze " + Quoted(dir + "/a.tif"));
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find(dir + "/a.tif page 1 of 2: 640 x 480 pixels"), std::string::npos);
    EXPECT_NE(text.out.find(dir + "/a.tif page 2 of 2: 200 x 100 pixels at 300 dpi (assumed), no "
                                  "table found"),
              std::string::npos)
        << text.out;
}

// Halves a page as the program must: a pixel is black when any of its 2 x 2 is.
TestPage Halved(const TestPage &page)
{
    // Rounds up, so that an odd last column or row is kept: a width of 5 gives 3, and column 4
    // lands in column 2.
    TestPage half((page.width + 1) / 2, (page.height + 1) / 2);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.Get(x, y))
                half.Set(x / 2, y / 2);
    return half;
}

TEST(Program, PagesAboveTheLibrarysLimitAreAnalysedHalved)
{
    // The table stands far to the right, so a box left in halved coordinates could not pass: the
    // left rule at 9040 is at 4520 on the reduced page and must be reported at full size again.
    TestPage page(10400, 480);
    DrawGrid(page, {9040, 9200, 9360, 9600}, {40, 160, 280, 440}, 3);
    page.FillRect(9080, 80, 9120, 120);
    const std::string dir = FreshDir("large");
    WriteBytes(dir + "/wide.pbm", PbmOf(page));
    ProgramRun run = Ostrane("analyze --json - --erased " + Quoted(dir + "/e.pbm") + " " +
                             Quoted(dir + "/wide.pbm"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json pages = ParseJson(run.out);
    ASSERT_EQ(pages.size(), 1u);
    const json &p = pages[0];
    EXPECT_EQ(p["width"], 10400);
    EXPECT_EQ(p["reduced"]["factor"], 2);
    EXPECT_EQ(p["reduced"]["width"], 5200);
    EXPECT_EQ(p["reduced"]["dpi"], 150);
    // The resolution shrinks with the page: 11811 / 2 = 5905.5, which lround takes to 5906, or 150
    // dpi. A different rounding here could give the library other thresholds than the program
    // gives it.
    const Reference reference(Halved(page), static_cast<int>(std::lround(RES_300 / 2.0)));
    ASSERT_NE(reference.tables, nullptr);
    ASSERT_EQ(p["tables"].size(), static_cast<size_t>(reference.tables->nTableNum));
    ExpectTable(p["tables"][0], reference.tables->pTables[0], reference.tables->pBoxes[0], 2);
    // The rules are erased from the page at its own resolution; the writing stays.
    TestPage erased(page.width, page.height);
    const std::string pbm = ReadBytes(dir + "/e.pbm");
    // Equal size, for a page of equal dimensions, means a header of equal length. Only then are
    // the last bits.size() bytes the pixel rows, which the next line takes without parsing the
    // header.
    ASSERT_EQ(pbm.size(), PbmOf(page).size());
    erased.bits.assign(pbm.end() - page.bits.size(), pbm.end());
    EXPECT_EQ(erased.CountBlack(9040, 40, 9602, 42), 0);
    EXPECT_EQ(erased.CountBlack(9360, 40, 9362, 442), 0);
    EXPECT_EQ(erased.CountBlack(9080, 80, 9120, 120), 41 * 41);
}

// A page sheared as a skewed scan is: column x moves down by slope * x.
TestPage Sheared(const TestPage &page, double slope)
{
    // The shift is measured from the middle column, so the left half moves up and the right half
    // down. On TablePage with a slope of 0.02, x = 40 moves by -5.6, rounded to -6, and x = 602 by
    // 5.64, rounded to 6; the margin of 40 pixels keeps the table on the page.
    TestPage out(page.width, page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.Get(x, y))
                out.Set(x, y + static_cast<int>(std::lround(slope * (x - page.width / 2))));
    return out;
}

TEST(Program, DeskewTurnsASkewedPageLevelFirst)
{
    const std::string dir = FreshDir("deskew");
    WriteBytes(dir + "/skewed.pbm", PbmOf(Sheared(TablePage(), 0.02)));
    ProgramRun skew = Ostrane("skew " + Quoted(dir + "/skewed.pbm"));
    EXPECT_EQ(skew.status, 0) << skew.err;
    EXPECT_NE(skew.out.find("/2000 (1.1"), std::string::npos) << skew.out; // 0.02 = 40/2000
    ProgramRun run = Ostrane("analyze --deskew --json - " + Quoted(dir + "/skewed.pbm"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json pages = ParseJson(run.out);
    ASSERT_EQ(pages.size(), 1u);
    const json &d = pages[0]["deskew"];
    EXPECT_EQ(d["measured"], true);
    EXPECT_EQ(d["rotated"], true);
    // The skew is given in 2000ths: 0.02 x 2000 = 40, and the arc tangent of 0.02 is 1.146
    // degrees. The tolerance allows for a shear made of whole pixel steps.
    EXPECT_NEAR(d["skew"].get<int>(), 40, 2);
    EXPECT_NEAR(d["degrees"].get<double>(), 1.146, 0.06);
    ASSERT_EQ(pages[0]["tables"].size(), 1u);
    const json &table = pages[0]["tables"][0];
    EXPECT_EQ(table["rows"], 3);
    EXPECT_EQ(table["columns"], 3);
    // Level again: the top rule's cells start within a pixel or two of one another.
    const int first = table["cells"][0][0]["inner"]["top"],
              last = table["cells"][0][2]["inner"]["top"];
    EXPECT_LE(std::abs(first - last), 2);
    // A level page is left as it is.
    WriteBytes(dir + "/level.pbm", PbmOf(TablePage()));
    ProgramRun level = Ostrane("analyze --deskew --json - " + Quoted(dir + "/level.pbm"));
    const json levelPages = ParseJson(level.out);
    ASSERT_EQ(levelPages.size(), 1u);
    // Asking for deskewing must not cost a level page anything: it is not rotated, and its tables
    // are the same as without the option.
    EXPECT_EQ(levelPages[0]["deskew"]["rotated"], false);
    ExpectPageMatches(levelPages[0], Reference(TablePage(), RES_300));
}

TEST(Program, MeasuresSkewOnTheSamplesAndPlainPages)
{
    ProgramRun run = Ostrane("skew --dpi 300 " + Quoted(SKEWED) + " --json -");
    EXPECT_EQ(run.status, 0) << run.err;
    const json pages = ParseJson(run.out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["skew"]["skew"], 24); // 0.012 x 2000
    EXPECT_EQ(pages[0]["skew"]["scale"], 2000);

    // A plain page with a level rule 350 pixels long: shorter than 32 mm at 300 dpi, so nothing
    // is measured there, but long enough at 100 dpi. The program exits 0 either way.
    std::string plain = "P1\n350 3\n";
    // P1 is the plain text form, with a digit for each pixel. Only the middle row is black, which
    // makes a rule one pixel thick across the whole width.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 350; ++x)
            plain += y == 1 ? "1 " : "0 ";
        plain += "\n";
    }
    const std::string path = FreshDir("skew") + "/rule.pbm";
    WriteBytes(path, plain);
    // The same 350 pixels are 88.9 mm at 100 dpi but 29.6 mm at 300 dpi, so only the stated
    // resolution decides whether the rule is long enough to measure. "skew 0/2000" is a measured
    // level page, which must stay distinct from no measurement.
    ProgramRun level = Ostrane("skew --dpi 100 " + Quoted(path));
    EXPECT_EQ(level.status, 0);
    EXPECT_NE(level.out.find("skew 0/2000"), std::string::npos) << level.out;
    ProgramRun shortRule = Ostrane("skew " + Quoted(path));
    EXPECT_EQ(shortRule.status, 0);
    EXPECT_NE(shortRule.out.find("no skew measured"), std::string::npos) << shortRule.out;
}

// A page skewed by more than half a degree, analysed as it is, gets a hint to deskew it; a level
// page, a page deskewed and a quiet run do not.
TEST(Program, HintsAtDeskewOnlyWhereTheSkewHurts)
{
    const struct {
        std::string args;
        bool hint;
    } cases[] = {
        {"analyze " + Quoted(SKEWED), true}, // 0.69 degrees
        {"analyze " + Quoted(SAMPLE), false},    {"analyze --deskew " + Quoted(SKEWED), false},
        {"analyze -q " + Quoted(SKEWED), false}, {"skew " + Quoted(SKEWED), false},
    };
    for (const auto &c : cases) {
        ProgramRun run = Ostrane(c.args);
        EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
        // Both the figure and the option must be there, since a hint that does not say what to do
        // is no use. The sample's slope of 0.012 is an angle of 0.69 degrees, above the half
        // degree from which the hint is given.
        const bool hint = run.err.find("skewed by 0.69 degrees") != std::string::npos &&
                          run.err.find("--deskew") != std::string::npos;
        EXPECT_EQ(hint, c.hint) << c.args << "\n" << run.err;
    }
}

TEST(Program, AnalyzesTheSamplePage)
{
    ProgramRun run = Ostrane("analyze " + Quoted(SAMPLE));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("table 1: 15 rows x 5 columns, 75 cells"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("row 14: 5 cells"), std::string::npos);
    EXPECT_NE(run.out.find("bottom double/"), std::string::npos); // the rule under the header
}

TEST(Program, SaysSoWhenThereIsNoTable)
{
    const std::string path = FreshDir("blank") + "/blank.pbm";
    // Sixteen pixels take 2 bytes a row, so two rows need 4 bytes, and zero bits are white in a
    // PBM. The bytes are added as a counted string because a literal read as a C string would end
    // at its first zero.
    WriteBytes(path, std::string("P4\n16 2\n") + std::string(4, '\0'));
    ProgramRun run = Ostrane("analyze " + Quoted(path));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("no table found"), std::string::npos) << run.out;
}

// ---- outputs replace files safely -----------------------------------------------------------

TEST(Program, OutputsReplaceFilesWholeAndTheInputOnlyWhenAllowed)
{
    const std::string dir = FreshDir("replace");
    const TestPage page = TablePage();
    WriteBytes(dir + "/page.pbm", PbmOf(page));
    WriteBytes(dir + "/out.json", "old");
    ProgramRun run =
        Ostrane("analyze --json " + Quoted(dir + "/out.json") + " " + Quoted(dir + "/page.pbm"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ParseJson(ReadBytes(dir + "/out.json")).is_array());
    EXPECT_NE(run.out.find("table 1: 3 rows x 3 columns"), std::string::npos); // text goes on

    // The pattern resolves to the input's own path, which is refused as a usage error without
    // --in-place.
    ProgramRun inPlace = Ostrane("analyze --in-place --erased " + Quoted(dir + "/{stem}.pbm") +
                                 " " + Quoted(dir + "/page.pbm"));
    ASSERT_EQ(inPlace.status, 0) << inPlace.err;
    // The program reads the page and then replaces it, so the file must hold the complete erased
    // page. The temporary Reference lives to the end of the statement, long enough for its
    // `erased` to be read.
    EXPECT_EQ(ReadBytes(dir + "/page.pbm"), PbmOf(Reference(page, RES_300).erased));
    // Nothing but the two files: no temporary file is left behind.
    EXPECT_EQ(Shell("ls -A " + Quoted(dir)), "out.json\npage.pbm\n");
    // An output that cannot be written fails the page, naming the file.
    WriteBytes(dir + "/page.pbm", PbmOf(page));
    // out.json is a plain file, so no folder of that name can be made and the output below it must
    // fail, whatever rights the user has. The page was written afresh beforehand, as the run in
    // place had erased the rules that give the one table expected below.
    ProgramRun blocked = Ostrane("analyze --json - --erased " + Quoted(dir + "/out.json/e.png") +
                                 " " + Quoted(dir + "/page.pbm"));
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find(dir + "/out.json/e.png: cannot create"), std::string::npos)
        << blocked.err;
    const json pages = ParseJson(blocked.out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["tables"].size(), 1u); // the results stand
    EXPECT_NE(pages[0]["error"].get<std::string>().find("cannot create"), std::string::npos);
}

// ---- bad files ------------------------------------------------------------------------------

// A valid file of each kind, for the cases that spoil one.
std::string ValidPng()
{
    // Goes through a file because the fixture writes to a path, and returns the bytes for the
    // caller to alter. The check is an EXPECT since gtest's ASSERT macros can be used only in
    // functions that return void.
    const std::string path = ScratchDir() + "valid.png";
    EXPECT_TRUE(WritePng(path, PngBits(TablePage())));
    return ReadBytes(path);
}
std::string ValidTiff()
{
    const std::string path = ScratchDir() + "valid.tif";
    TiffPage page = TiffBits(TablePage(), COMPRESSION_CCITTFAX4);
    // A second strip would move the offsets and byte counts out of the directory into arrays
    // elsewhere, and CorruptStrip, which reads both straight from their entries, would take a
    // pointer for the strip's place.
    page.rowsPerStrip = page.height; // one strip, whose place the directory holds itself
    EXPECT_TRUE(WriteTiff(path, {page}));
    return ReadBytes(path);
}
std::string ValidJpeg()
{
    const TestPage page = TablePage();
    const std::string path = ScratchDir() + "valid.jpg";
    EXPECT_TRUE(WriteJpeg(path, page.width, page.height, 1, GreyOf(page), 300));
    return ReadBytes(path);
}

// Overwrites two bytes with the high one first, as PNG and JPEG store numbers: 40001 is 0x9C41 and
// becomes 9C 41. The string must already reach that far, as nothing is inserted.
void PutBig16(std::string &bytes, size_t at, unsigned v)
{
    bytes[at] = static_cast<char>(v >> 8);
    bytes[at + 1] = static_cast<char>(v);
}
void PutBig32(std::string &bytes, size_t at, unsigned v)
{
    PutBig16(bytes, at, v >> 16);
    PutBig16(bytes, at + 2, v & 0xFFFF);
}
// Starts from the last byte, which weighs most: 41 9C gives 0x9C41, or 40001. The cast to unsigned
// char keeps a byte above 0x7F from being widened as a negative number and spoiling the higher
// bits; n may be 4 at most.
unsigned Little(const std::string &bytes, size_t at, int n)
{
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A PNG whose header claims 40001 pixels across, with its checksum made good.
std::string HugePng()
{
    std::string png = ValidPng();
    // The width follows the 8 bytes of signature and the header chunk's length and type, 4 bytes
    // each. The checksum at 29 covers the type and the 13 data bytes, 17 bytes from 12 on; it has
    // to be made again, or the file would be refused as corrupt before its size is considered.
    PutBig32(png, 16, 40001);
    PutBig32(png, 29,
             static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef *>(png.data() + 12), 17)));
    return png;
}

// A TIFF whose first directory claims 40001 pixels across.
std::string HugeTiff()
{
    std::string tif = ValidTiff();
    // Bytes 4 to 7 hold the place of the first directory: a count of 2 bytes, then entries of 12
    // bytes with tag, type, count and value. All are read low byte first, so the fixture must be
    // written in that order.
    const unsigned ifd = Little(tif, 4, 4);
    const unsigned entries = Little(tif, ifd, 2);
    for (unsigned e = 0; e < entries; ++e) {
        const size_t at = ifd + 2 + 12 * e;
        if (Little(tif, at, 2) == TIFFTAG_IMAGEWIDTH) {
            // The entry is rewritten as one value of type LONG, whatever type it had before, so
            // that all four value bytes count. 40001 is 0x9C41, stored as 41 9C 00 00.
            tif[at + 2] = 4, tif[at + 3] = 0; // LONG
            tif[at + 4] = 1, tif[at + 5] = tif[at + 6] = tif[at + 7] = 0;
            tif[at + 8] = static_cast<char>(40001 & 0xFF);
            tif[at + 9] = static_cast<char>(40001 >> 8);
            tif[at + 10] = tif[at + 11] = 0;
        }
    }
    return tif;
}

// A JPEG whose frame header claims 40001 pixels across.
std::string HugeJpeg()
{
    std::string jpg = ValidJpeg();
    const size_t sof = jpg.find("\xFF\xC0");
    // After the two marker bytes come the length (2), the sample precision (1) and the height (2),
    // so the width starts 7 bytes from the marker. JPEG headers carry no checksum, so nothing else
    // has to be adjusted.
    PutBig16(jpg, sof + 7, 40001);
    return jpg;
}

// A G4 TIFF with garbage in the middle of its compressed strip.
std::string CorruptStrip()
{
    std::string tif = ValidTiff();
    const unsigned ifd = Little(tif, 4, 4);
    const unsigned entries = Little(tif, ifd, 2);
    unsigned offset = 0, count = 0;
    for (unsigned e = 0; e < entries; ++e) {
        const size_t at = ifd + 2 + 12 * e;
        const unsigned tag = Little(tif, at, 2), type = Little(tif, at + 2, 2);
        // Type 3 is a SHORT, which fills only the first two of the four value bytes; the other
        // types met here are read as four bytes.
        const unsigned value = Little(tif, at + 8, type == 3 ? 2 : 4);
        if (tag == TIFFTAG_STRIPOFFSETS)
            offset = value;
        if (tag == TIFFTAG_STRIPBYTECOUNTS)
            count = value;
    }
    EXPECT_GT(count, 40u);
    // Overwrites the second quarter of the strip and leaves its start intact, so decoding begins
    // well and fails on the way. The remainder is 0 for multiples of 7 only, so every seventh byte
    // is 0x00 and the others 0xFF. The size of the file and its directory stay valid.
    for (unsigned i = count / 4; i < count / 2; ++i)
        tif[offset + i] = static_cast<char>(i * 37 % 7 == 0 ? 0x00 : 0xFF);
    return tif;
}

// A PNG with one byte of its image data changed: the chunk's checksum no longer holds.
std::string CorruptPngData()
{
    std::string png = ValidPng();
    const size_t idat = png.find("IDAT");
    // The data begins 4 bytes after the start of "IDAT", so this is byte 16 of it. An exclusive or
    // with a value other than 0 is sure to change the byte, whatever it was.
    png[idat + 20] = static_cast<char>(png[idat + 20] ^ 0x55);
    return png;
}

TEST(Program, BadFilesGiveOneLineNamingTheFileAndTheReason)
{
    const std::string dir = FreshDir("bad");
    struct Case {
        std::string name, content, reason;
    };
    // Each file is spoilt in one way, so the reason named is the one meant. short.pbm has 2 of the
    // 8 bytes that 16 x 4 pixels need. huge.pbm has no pixels at all and must still be refused for
    // its size, which shows that the size is judged before the data is read.
    const Case cases[] = {
        {"notanimage.png", "GIF89a and so on", "not an image file of a known format"},
        {"empty.pbm", "", "empty file"},
        {"header.pbm", "P4\n12\n", "malformed header"},
        {"short.pbm", "P4\n16 4\n\x01\x02", "truncated pixel data"},
        {"plain.pbm", "P1\n3 1\n0 2 1\n", "malformed pixel data"},
        {"short.pgm", "P5\n4 4\n255\nab", "truncated pixel data"},
        {"plain.pgm", "P2\n2 2\n255\n0 255 0", "truncated pixel data"},
        {"above.pgm", "P2\n2 1\n100\n0 101", "above maxval"},
        {"huge.pbm", "P4\n40001 5\n", "more than 40000 on a side"},
        {"huge.png", HugePng(), "more than 40000 on a side"},
        {"huge.tif", HugeTiff(), "more than 40000 on a side"},
        {"huge.jpg", HugeJpeg(), "more than 40000 on a side"},
        {"short.png", ValidPng().substr(0, ValidPng().size() / 2), "truncated"},
        {"crc.png", CorruptPngData(), "corrupt PNG data"},
        {"short.jpg", ValidJpeg().substr(0, ValidJpeg().size() / 2), "corrupt JPEG data"},
        {"short.tif", ValidTiff().substr(0, ValidTiff().size() / 2), "TIFF"},
        {"strip.tif", CorruptStrip(), "corrupt image data"},
    };
    for (const Case &c : cases) {
        const std::string path = dir + "/" + c.name;
        WriteBytes(path, c.content);
        ProgramRun run = Ostrane("analyze " + Quoted(path));
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err; // a failed page, not a crash
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(Lines(run.err), 1) << c.name << "\n" << run.err;
        // rfind with a start of 0 can match only at the beginning, so this asks whether the
        // message starts with the program's name and the path, without searching the rest.
        EXPECT_EQ(run.err.rfind("ostrane: " + path + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << "\n" << run.err;
    }
    const std::string missing = dir + "/no-such-page.pbm";
    for (const auto &[path, reason] :
         {std::pair<std::string, std::string>{missing, "cannot open: No such file"},
          {dir, "is a directory"}}) {
        ProgramRun run = Ostrane("skew " + Quoted(path));
        EXPECT_EQ(run.status, 1);
        // The whole message is compared here, ending included. The first letter of the reason
        // picks the ending: "cannot open: No such file" goes on with " or directory", "is a
        // directory" with ", not an image file".
        EXPECT_EQ(run.err, "ostrane: " + path + ": " + reason +
                               (reason[0] == 'c' ? " or directory\n" : ", not an image file\n"));
    }
}
} // namespace
