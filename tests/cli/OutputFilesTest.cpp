// Output files: their names from the patterns, atomic replacement, and the page writers read
// back with the image libraries themselves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include "write/AtomicFile.h"
#include "write/ImageWriters.h"
#include "options/OutputPaths.h"
#include "cli/ImageFixtures.h"

namespace {
using namespace fixtures;

// The names in a directory, other than . and ..
std::vector<std::string> Listing(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::string FreshDir(const std::string &name)
{
    const std::string dir = ScratchDir() + name;
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    mkdir(dir.c_str(), 0755);
    return dir;
}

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
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandOutputPath(c.pattern, c.input, c.page, c.pages), c.expected) << c.pattern;
    EXPECT_TRUE(NamesEachFile("out/{stem}.png"));
    EXPECT_FALSE(NamesEachFile("{dir}/out.png"));
}

TEST(OutputPaths, TwoNamesOfOneFileAreTheSame)
{
    const std::string dir = FreshDir("canonical");
    WriteBytes(dir + "/page.pbm", "P4\n1 1\n\x80");
    EXPECT_EQ(CanonicalPath(dir + "/page.pbm"), CanonicalPath(dir + "/./sub/../page.pbm"));
    EXPECT_EQ(CanonicalPath(dir + "/new.png"), CanonicalPath(dir + "//new.png"));
    EXPECT_NE(CanonicalPath(dir + "/page.pbm"), CanonicalPath(dir + "/page.png"));
}

TEST(AtomicFile, ReplacesTheFileOnlyWhenCommitted)
{
    const std::string dir = FreshDir("atomic");
    const std::string path = dir + "/out.txt";
    WriteBytes(path, "old");
    {
        AtomicFile file;
        ASSERT_EQ(file.Open(path), "");
        std::fputs("half-written", file.Stream());
        EXPECT_EQ(ReadBytes(path), "old"); // readers still see the old file
    }                                      // dropped without a commit
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.txt"});
    {
        AtomicFile file;
        ASSERT_EQ(file.Open(path), "");
        std::fputs("new", file.Stream());
        EXPECT_EQ(file.Commit(), "");
    }
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.txt"});
    AtomicFile nowhere;
    EXPECT_NE(nowhere.Open(dir + "/no-such-dir/out.txt").find("cannot create"), std::string::npos);
}

Bitmap DrawnPage()
{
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
    t.bits = page.bits;
    return t;
}

TEST(PageWriters, EachFormatReadsBackAsThePage)
{
    const std::string dir = FreshDir("writers");
    const Bitmap page = DrawnPage();
    const double ppm = 11811;

    ASSERT_EQ(WritePageFile(dir + "/p.pbm", page, ppm), "");
    EXPECT_EQ(ReadBytes(dir + "/p.pbm"), PbmOf(AsTestPage(page)));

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
    EXPECT_EQ(Listing(dir).size(), 3u); // no temporary file left behind
}

TEST(PageWriters, PngInMemoryAndRgbPictures)
{
    const std::string dir = FreshDir("pictures");
    std::vector<unsigned char> memory;
    ASSERT_EQ(EncodePngPage(DrawnPage(), 0, memory), "");
    ASSERT_GT(memory.size(), 8u);
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + 8), "\x89PNG\r\n\x1a\n");

    std::vector<unsigned char> rgb(5 * 3 * 3, 0);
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
