// Inputs that can be read only once: standard input ("-"), a pipe through /dev/stdin and a fifo.
// Each is read once, every page of it, and gives the results the same bytes give as a file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/ImageFixtures.h"
#include "e2e/ProgramRuns.h"
#include "support/TestPage.h"

namespace {
using namespace fixtures;
using json = nlohmann::json;

// Runs a shell command of our own making; `timeout` ends it should the program wait forever.
ProgramRun RunShell(const std::string &command)
{
    const std::string errors = ScratchDir() + "inputs-stderr.txt";
    return RunCommand("timeout 60 sh -c '" + command + "' 2>'" + errors + "'", errors);
}

const std::string PROGRAM = std::string("\"") + OSTRANE_CLI_PATH + "\"";

// The JSON records with the file's name left out, the one thing the way in may change.
json WithoutNames(json pages)
{
    for (json &page : pages)
        page.erase("file");
    return pages;
}

TEST(ProgramInputs, StandardInputPipesAndFifosAreReadOnceEveryPage)
{
    const std::string dir = ScratchDir() + "program-inputs";
    ASSERT_EQ(std::system(("rm -rf \"" + dir + "\" && mkdir -p \"" + dir + "\"").c_str()), 0);
    TestPage table(640, 480), blank(200, 100);
    DrawGrid(table, {40, 200, 360, 600}, {40, 160, 280, 440}, 3);
    const std::string pbm = dir + "/one.pbm", tif = dir + "/three.tif", fifo = dir + "/fifo";
    ASSERT_TRUE(WriteBytes(pbm, PbmOf(table)));
    ASSERT_TRUE(WriteTiff(tif, {TiffBits(table, COMPRESSION_CCITTFAX4),
                                TiffBits(blank, COMPRESSION_PACKBITS),
                                TiffBits(table, COMPRESSION_NONE)}));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string &file : {pbm, tif}) {
        SCOPED_TRACE(file);
        const ProgramRun byName = RunShell(PROGRAM + " analyze --json - \"" + file + "\"");
        ASSERT_EQ(byName.status, 0) << byName.err;
        const json expected = WithoutNames(json::parse(byName.out));
        struct Way {
            const char *what, *name; // the name the records give the input
            std::string command;
        };
        const Way ways[] = {
            {"a pipe into -", "stdin", "cat \"" + file + "\" | " + PROGRAM + " analyze --json - -"},
            {"a file redirected into -", "stdin",
             PROGRAM + " analyze --jobs 2 --json - - < \"" + file + "\""},
            {"a pipe through /dev/stdin", "/dev/stdin",
             "cat \"" + file + "\" | " + PROGRAM + " analyze --json - /dev/stdin"},
            {"a fifo", fifo.c_str(),
             "cat \"" + file + "\" > \"" + fifo + "\" & " + PROGRAM + " analyze --json - \"" +
                 fifo + "\"; wait"},
        };
        for (const Way &way : ways) {
            SCOPED_TRACE(way.what);
            const ProgramRun run = RunShell(way.command);
            ASSERT_EQ(run.status, 0) << run.err;
            const json pages = json::parse(run.out, nullptr, false);
            ASSERT_TRUE(pages.is_array()) << run.out;
            EXPECT_EQ(WithoutNames(pages), expected);
            for (const json &page : pages)
                EXPECT_EQ(page["file"], way.name);
        }
    }

    // Output names take "stdin" as the stem of standard input, a page number for each page.
    const ProgramRun named = RunShell("cat \"" + tif + "\" | " + PROGRAM + " analyze - --erased \"" + dir +
                               "/{stem}-e.pbm\"");
    ASSERT_EQ(named.status, 0) << named.err;
    struct stat st;
    for (const char *page : {"1", "2", "3"})
        EXPECT_EQ(stat((dir + "/stdin-e-" + page + ".pbm").c_str(), &st), 0) << page;
    // Messages name standard input as such; an empty one is told, not waited for.
    const ProgramRun empty = RunShell(PROGRAM + " analyze - < /dev/null");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("stdin: empty file"), std::string::npos) << empty.err;
}
} // namespace
