// Output files: their names from the patterns, atomic replacement, and the page writers read
// back with the image libraries themselves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "export/XlsxExport.h"
#include "write/AtomicFile.h"
#include "write/ImageWriters.h"
#include "write/TemporaryFiles.h"
#include "options/OutputPaths.h"
#include "cli/ImageFixtures.h"
#include "cli/ScratchDirs.h"

namespace {
using namespace fixtures;

std::string FreshDir(const std::string &name) { return EmptyDir(name); }

TEST(OutputPaths, PatternsNameTheFilesOfABatch)
{
    struct {
        const char *pattern, *input;
        int page, pages;
        const char *expected;
    } cases[] = {
        {"out.png", "scans/a.tif", 1, 1, "out.png"},
        {"out/{stem}.png", "scans/a.tif", 1, 1, "out/a.png"},
        {"{dir}/{stem}-erased.pbm", "scans/a.b.tif", 1, 1, "scans/a.b-erased.pbm"},
        {"{dir}/{stem}.png", "a.tif", 1, 1, "./a.png"},
        {"{stem}-{page}.png", "a.tif", 3, 5, "a-3.png"},
        {"{stem}.png", "a.tif", 2, 5, "a-2.png"},     // several pages and no {page}
        {"cells/{stem}", "a.tif", 4, 5, "cells/a-4"}, // a directory name has no extension
        {"out.d/cells", "a.tif", 2, 2, "out.d/cells-2"},
        {".hidden", "a.tif", 2, 2, ".hidden-2"},
        // The fields are put in once: the input's own name is not read as a pattern.
        {"{dir}/{stem}-e.pbm", "x{page}/f.pbm", 1, 1, "x{page}/f-e.pbm"},
        {"out/{stem}.png", "{stem}{dir}.tif", 2, 3, "out/{stem}{dir}-2.png"},
        // A stem of ".." would lead out of the folder: the file's whole name stands instead.
        {"out/{stem}/e.pbm", "scans/...", 1, 1, "out/.../e.pbm"},
        {"out/{stem}.pbm", "..", 1, 1, "out/...pbm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandOutputPath(c.pattern, c.input, c.page, c.pages), c.expected) << c.pattern;
    EXPECT_TRUE(NamesEachFile("out/{stem}.png"));
    EXPECT_FALSE(NamesEachFile("{dir}/out.png"));
}

TEST(OutputPaths, TwoNamesOfOneFileAreTheSame)
{
    const std::string dir = FreshDir("canonical");
    // Of the paths compared below, page.pbm exists while new.png and sub do not, so the canonical
    // form must also work for a file yet to be written.
    WriteBytes(dir + "/page.pbm", "P4\n1 1\n\x80");
    EXPECT_EQ(CanonicalPath(dir + "/page.pbm"), CanonicalPath(dir + "/./sub/../page.pbm"));
    EXPECT_EQ(CanonicalPath(dir + "/new.png"), CanonicalPath(dir + "//new.png"));
    EXPECT_NE(CanonicalPath(dir + "/page.pbm"), CanonicalPath(dir + "/page.png"));
}

// Both roads: an unnamed temporary file linked into place, and a named one where the file system
// has no unnamed files.
class AtomicFileRoads : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { PreferNamedTemporaryFiles(GetParam()); }
    void TearDown() override { PreferNamedTemporaryFiles(false); }
    std::string Dir(const std::string &name)
    {
        return FreshDir(name + (GetParam() ? "-named" : "-unnamed"));
    }
};

std::string Written(const std::string &path, const std::string &text)
{
    AtomicFile file;
    std::string error = file.Open(path);
    if (!error.empty())
        return error;
    std::fputs(text.c_str(), file.Stream());
    return file.Commit();
}

TEST_P(AtomicFileRoads, ReplacesTheFileOnlyWhenCommitted)
{
    const std::string dir = Dir("atomic");
    const std::string path = dir + "/out.txt";
    WriteBytes(path, "old");
    {
        AtomicFile file;
        ASSERT_EQ(file.Open(path), "");
        std::fputs("half-written", file.Stream());
        std::fflush(file.Stream());
        EXPECT_EQ(ReadBytes(path), "old"); // readers still see the old file
    }                                      // dropped without a commit
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(Written(path, "new"), "");
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.txt"});
    // Missing folders are made; a file where a folder should be is a failure that says so.
    EXPECT_EQ(Written(dir + "/new/deeper/out.txt", "x"), "");
    EXPECT_EQ(ReadBytes(dir + "/new/deeper/out.txt"), "x");
    EXPECT_NE(Written(path + "/out.txt", "x").find("Not a directory"), std::string::npos);
}

// A name of the longest length a directory takes: its temporary name must fit as well.
TEST_P(AtomicFileRoads, NamesUpToTheSystemsLimit)
{
    const std::string dir = Dir("long");
    for (size_t length : {240u, 250u, 255u}) {
        const std::string path = dir + "/" + std::string(length - 4, 'n') + ".png";
        EXPECT_EQ(Written(path, "long"), "") << length;
        EXPECT_EQ(ReadBytes(path), "long") << length;
    }
    EXPECT_EQ(Listing(dir).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Both, AtomicFileRoads, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "Named" : "Unnamed";
                         });

// What is at the output's name decides how it is written: a link is followed and stays a link, a
// fifo and a character device are written as they are, a directory or a block device is refused.
TEST(AtomicFile, DevicesFifosAndLinksAreNotReplacedByFiles)
{
    const std::string dir = FreshDir("special");
    struct stat st;

    WriteBytes(dir + "/target.txt", "old");
    ASSERT_EQ(symlink("target.txt", (dir + "/link.txt").c_str()), 0);
    EXPECT_EQ(Written(dir + "/link.txt", "through"), "");
    ASSERT_EQ(lstat((dir + "/link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(dir + "/target.txt"), "through");
    ASSERT_EQ(symlink("made.txt", (dir + "/dangling.txt").c_str()), 0);
    EXPECT_EQ(Written(dir + "/dangling.txt", "made"), "");
    EXPECT_EQ(ReadBytes(dir + "/made.txt"), "made");
    ASSERT_EQ(symlink("loop.txt", (dir + "/loop.txt").c_str()), 0);
    EXPECT_NE(Written(dir + "/loop.txt", "x").find("link"), std::string::npos);

    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    std::string fromFifo;
    std::thread reader([&] { fromFifo = ReadBytes(dir + "/fifo"); });
    EXPECT_EQ(Written(dir + "/fifo", "piped"), "");
    reader.join();
    EXPECT_EQ(fromFifo, "piped");
    ASSERT_EQ(lstat((dir + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    EXPECT_NE(Written(dir, "x").find("directory"), std::string::npos);
    if (geteuid() == 0) { // device nodes of our own: the null device's and a block device's numbers
        ASSERT_EQ(mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        EXPECT_EQ(Written(dir + "/null", "gone"), "");
        ASSERT_EQ(lstat((dir + "/null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        ASSERT_EQ(mknod((dir + "/loop0").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
        EXPECT_NE(Written(dir + "/loop0", "x").find("block device"), std::string::npos);
        ASSERT_EQ(lstat((dir + "/loop0").c_str(), &st), 0);
        EXPECT_TRUE(S_ISBLK(st.st_mode));
        // A full device: the reason of the failed write is kept.
        ASSERT_EQ(mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        EXPECT_NE(Written(dir + "/full", "x").find("No space left"), std::string::npos);
    }
    std::vector<std::string> names = Listing(dir);
    for (const std::string &name : names)
        EXPECT_NE(name.front(), '.') << name; // no temporary file left
}

// A page of one table of 200 x 20 cells, each with a text: a workbook that takes a while to write.
PageResult LargeTablePage()
{
    PageResult page;
    page.dpi = 300;
    page.hasText = true;
    TableResult table;
    table.rowCount = 200;
    table.columnCount = 20;
    for (int r = 0; r < table.rowCount; ++r) {
        table.rows.emplace_back();
        for (int c = 0; c < table.columnCount; ++c) {
            CellRecord k{};
            k.nLeftLine = c, k.nTopLine = r, k.nRightLine = c + 1, k.nBottomLine = r + 1;
            k.nLeft = 100 * c, k.nTop = 50 * r, k.nRight = k.nLeft + 90, k.nBottom = k.nTop + 40;
            k.nLeftRule = k.nTopRule = k.nRightRule = k.nBottomRule = LINE_SINGLE;
            k.nFirstPiece = 1;
            table.rows.back().push_back(k);
            table.texts.push_back({"cell " + std::to_string(r) + "/" + std::to_string(c), 90});
        }
    }
    page.tables.push_back(table);
    return page;
}

// An interrupt in the middle of writing leaves the old file or the whole new one and nothing
// else, on the road of named temporary files (the unnamed ones have no name to leave); the
// process still ends by the signal. Each way of writing: a stream held open half-written, and a
// workbook, whose writer opens the temporary file by its name, written over and over.
TEST(AtomicFile, InterruptsRemoveNamedTemporaryFiles)
{
    struct {
        const char *name, *output;
        void (*write)(const std::string &path); // never returns
    } cases[] = {
        {"stream", "out.txt",
         [](const std::string &path) {
             AtomicFile file;
             if (file.Open(path).empty()) {
                 std::fputs("half", file.Stream());
                 std::fflush(file.Stream());
             }
             for (;;)
                 pause();
         }},
        {"workbook", "out.xlsx",
         [](const std::string &path) {
             const PageResult page = LargeTablePage();
             for (;;)
                 WriteWorkbook(path, {&page});
         }},
    };
    for (const auto &c : cases)
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const std::string dir = FreshDir("interrupt");
            const std::string path = dir + "/" + c.output;
            WriteBytes(path, "old");
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                PreferNamedTemporaryFiles(true);
                RemoveTemporaryFilesOnSignals();
                c.write(path);
                _exit(0);
            }
            // Interrupted while its temporary file is there.
            while (Listing(dir).size() < 2 && waitpid(child, nullptr, WNOHANG) == 0)
                usleep(200);
            kill(child, signal);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << c.name << signal;
            EXPECT_EQ(Listing(dir), std::vector<std::string>{c.output}) << c.name << signal;
            const std::string bytes = ReadBytes(path);
            EXPECT_TRUE(bytes == "old" ||
                        (std::string(c.name) == "workbook" && bytes.substr(0, 4) == "PK\x03\x04"))
                << c.name << signal;
        }
}

Bitmap DrawnPage()
{
    // 61 columns leave three spare bits in the last byte of a row (61 = 7 x 8 + 5). The strokes
    // are lopsided on purpose: a mirrored page would move column 60, and one turned upside down
    // would move the pixel at (0, 0).
    Bitmap page;
    page.Allocate(61, 17);
    for (int x = 0; x < 61; ++x)
        page.Set(x, 8);
    for (int y = 0; y < 17; ++y)
        page.Set(60, y);
    page.Set(0, 0);
    return page;
}

TestPage AsTestPage(const Bitmap &page)
{
    TestPage t(page.width, page.height);
    // The packed bytes are taken over as they stand, so both page types must lay out their rows
    // alike.
    t.bits = page.bits;
    return t;
}

TEST(PageWriters, EachFormatReadsBackAsThePage)
{
    const std::string dir = FreshDir("writers");
    const Bitmap page = DrawnPage();
    // 300 dpi in pixels per metre: 300 / 0.0254 = 11811.02, rounded to the whole number that PNG
    // stores.
    const double ppm = 11811;

    ASSERT_EQ(WritePageFile(dir + "/p.pbm", page, ppm), "");
    EXPECT_EQ(ReadBytes(dir + "/p.pbm"), PbmOf(AsTestPage(page)));

    // The upper-case extension must still choose the PNG writer.
    ASSERT_EQ(WritePageFile(dir + "/p.PNG", page, ppm), "");
    PngImage png;
    ASSERT_TRUE(ReadPng(dir + "/p.PNG", png));
    EXPECT_EQ(png.depth, 1);
    EXPECT_EQ(png.colour, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.ppm, 11811);
    EXPECT_EQ(PageOfPng(png).bits, page.bits);

    ASSERT_EQ(WritePageFile(dir + "/p.tiff", page, ppm), "");
    TestPage tiff(0, 0);
    TiffInfo info;
    ASSERT_TRUE(ReadTiffBits(dir + "/p.tiff", 0, tiff, info));
    EXPECT_EQ(info.compression, COMPRESSION_CCITTFAX4);
    EXPECT_NEAR(info.dpi, 300, 0.01);
    EXPECT_EQ(tiff.bits, page.bits);

    EXPECT_NE(WritePageFile(dir + "/p.gif", page, ppm), "");
    // The three files are the PBM, PNG and TIFF; the refused .gif must not add a fourth.
    EXPECT_EQ(Listing(dir).size(), 3u); // no temporary file left behind
}

TEST(PageWriters, PngInMemoryAndRgbPictures)
{
    const std::string dir = FreshDir("pictures");
    std::vector<unsigned char> memory;
    ASSERT_EQ(EncodePngPage(DrawnPage(), 0, memory), "");
    // Stops the test here if the output is too short, as the next line reads eight bytes from its
    // start.
    ASSERT_GT(memory.size(), 8u);
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + 8), "\x89PNG\r\n\x1a\n");

    std::vector<unsigned char> rgb(5 * 3 * 3, 0);
    // Three bytes per pixel, row by row: (2, 1) is pixel 1 x 5 + 2 = 7, so its red is byte 21.
    // Read back by rows, the same byte is number 2 x 3 = 6 of row 1.
    rgb[3 * 7 + 0] = 200; // pixel (2, 1)
    ASSERT_EQ(WritePngRgb(dir + "/rgb.png", 5, 3, rgb, 0), "");
    PngImage png;
    ASSERT_TRUE(ReadPng(dir + "/rgb.png", png));
    EXPECT_EQ(png.width, 5);
    EXPECT_EQ(png.height, 3);
    EXPECT_EQ(png.colour, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.rows[1][6], 200);
    EXPECT_EQ(png.ppm, 0);
}
} // namespace
