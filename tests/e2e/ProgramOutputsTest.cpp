// The program's outputs as a careless or hostile user meets them: names that are devices, fifos
// or links, standard output that fails, name fields in the inputs' own names, interrupts in the
// middle of a batch, very long names; and the habits of the command line (`-`, folders made as
// needed, --quiet, checked option values, plain wording).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cli/ImageFixtures.h"
#include "cli/ScratchDirs.h"
#include "e2e/ProgramRuns.h"
#include "support/TestPage.h"

namespace {
using namespace fixtures;
using json = nlohmann::json;

const std::string SAMPLE = std::string(OSTRANE_SOURCE_DIR) + "/examples/form.pbm";

// Runs `ostrane ARGS REDIRECTS` in a shell; standard output is read unless REDIRECTS sends it
// elsewhere.
ProgramRun Ostrane(const std::string &args, const std::string &redirects = "")
{
    const std::string errors = ScratchDir() + "outputs-stderr.txt";
    return RunCommand(std::string("'") + OSTRANE_CLI_PATH + "' " + args + " 2>" + Quoted(errors) +
                          " " + redirects,
                      errors);
}

std::string FreshDir(const std::string &name) { return EmptyDir("outputs-" + name); }

bool Exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A 2 x 2 table at 300 dpi, with a blot of writing.
TestPage SmallTable()
{
    TestPage page(400, 300);
    DrawGrid(page, {40, 200, 360}, {40, 150, 260}, 3);
    page.FillRect(80, 80, 100, 100);
    return page;
}

// A page of a single cell: one rule around it.
TestPage OneCell()
{
    TestPage page(400, 300);
    DrawGrid(page, {40, 360}, {40, 260}, 3);
    return page;
}

std::string Page(const std::string &dir, const std::string &name = "page.pbm",
                 const TestPage &page = SmallTable())
{
    const std::string path = dir + "/" + name;
    WriteBytes(path, PbmOf(page));
    return path;
}

// ---- option values and standard output --------------------------------------------------------

TEST(ProgramOutputs, OptionValuesAndOutputNamesAreCheckedFirst)
{
    const std::string dir = FreshDir("usage");
    const std::string page = Quoted(Page(dir)), other = Quoted(Page(dir, "other.pbm"));
    const std::string overlay = " --overlay " + Quoted(dir + "/o.png") + " ";
    struct {
        std::string args, says;
    } cases[] = {
        {"analyze --overlay-scale nan" + overlay + page, "'nan' is out of range"},
        {"analyze --overlay-scale inf" + overlay + page, "'inf' is out of range"},
        {"analyze --overlay-scale -1" + overlay + page, "out of range"},
        {"analyze --overlay-scale 0" + overlay + page, "out of range"},
        {"analyze --overlay-scale 1e400" + overlay + page, "out of range"},
        {"analyze --overlay-scale half" + overlay + page, "'half' is not a number"},
        {"analyze --dpi abc " + page, "--dpi: 'abc' is not a whole number"},
        {"analyze --dpi 300x " + page, "not a whole number"},
        {"analyze --dpi 99999999999999999999 " + page, "not a whole number"},
        {"skew --dpi 5000 " + page, "5000 is out of range (75 to 1200)"},
        {"analyze --jobs many " + page, "--jobs: 'many' is not a whole number"},
        {"analyze --overlay " + Quoted(dir + "/o.jpg") + " " + page, "should end in .png"},
        {"analyze --overlay " + Quoted(dir + "/o") + " " + page, "should end in .png"},
        {"analyze --json - --erased - " + page, "only one output can go to standard output"},
        {"analyze --cells - " + page, "--cells"},
        {"analyze --erased - " + page + " " + other, "one page only"},
    };
    for (const auto &c : cases) {
        ProgramRun run = Ostrane(c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"other.pbm", "page.pbm"}));
}

// `-` names standard output for any one output of one page; the text report then keeps off it.
TEST(ProgramOutputs, ADashIsStandardOutput)
{
    const std::string dir = FreshDir("dash");
    const std::string page = Page(dir);
    ProgramRun file = Ostrane("analyze -q --erased " + Quoted(dir + "/e.pbm") + " " + Quoted(page));
    ASSERT_EQ(file.status, 0) << file.err;
    ProgramRun erased = Ostrane("analyze --erased - " + Quoted(page));
    EXPECT_EQ(erased.status, 0) << erased.err;
    EXPECT_EQ(erased.out, ReadBytes(dir + "/e.pbm")); // the PBM alone, no report mixed in
    ProgramRun tiff = Ostrane("analyze --erased - " + Quoted(page), "| cat");
    EXPECT_EQ(tiff.out.substr(0, 2), "P4"); // through a pipe as well
    ProgramRun overlay = Ostrane("analyze --overlay - " + Quoted(page));
    EXPECT_EQ(overlay.status, 0) << overlay.err;
    EXPECT_EQ(overlay.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    ProgramRun html = Ostrane("analyze --html - " + Quoted(page));
    EXPECT_EQ(html.out.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"e.pbm", "page.pbm"}));
}

// Results that cannot reach standard output (a full device, a closed stream) are a failure said
// once, never a silent success.
TEST(ProgramOutputs, FailingStandardOutputIsAnError)
{
    const std::string dir = FreshDir("stdout");
    const std::string page = Quoted(Page(dir));
    std::vector<std::pair<std::string, std::string>> cases = {
        {"analyze " + page, ">&-"},
        {"analyze --json - " + page, ">&-"},
        {"skew " + page, ">&-"},
    };
    if (geteuid() == 0) { // a full device of our own: writes to it fail with ENOSPC
        const std::string full = dir + "/full";
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        for (const char *args : {"analyze ", "analyze --jsonl ", "analyze --erased - ",
                                 "analyze --overlay - ", "skew --json - "})
            cases.push_back({args + page, ">" + Quoted(full)});
        cases.push_back({"analyze -q --json " + Quoted(full) + " " + page, ""});
    }
    for (const auto &[args, redirect] : cases) {
        ProgramRun run = Ostrane(args, redirect);
        EXPECT_EQ(run.status, 1) << args << " " << redirect << "\n" << run.err;
        EXPECT_TRUE(run.err.find("standard output") != std::string::npos ||
                    run.err.find("full: write failed") != std::string::npos)
            << args << " " << redirect << "\n"
            << run.err;
        EXPECT_NE(run.err.find(redirect == ">&-" ? "Bad file descriptor" : "No space left"),
                  std::string::npos)
            << args << " " << redirect << "\n"
            << run.err;
    }
}

// ---- names that are not plain files ---------------------------------------------------------

TEST(ProgramOutputs, DevicesFifosAndLinksAsOutputs)
{
    const std::string dir = FreshDir("special");
    const std::string page = Page(dir), other = Page(dir, "other.pbm");
    struct stat st;

    ASSERT_EQ(symlink("results.json", (dir + "/link.json").c_str()), 0);
    ProgramRun linked =
        Ostrane("analyze -q --json " + Quoted(dir + "/link.json") + " " + Quoted(page));
    EXPECT_EQ(linked.status, 0) << linked.err;
    ASSERT_EQ(lstat((dir + "/link.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(json::parse(ReadBytes(dir + "/results.json"), nullptr, false).is_array());

    ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0644), 0);
    std::string piped;
    std::thread reader([&] { piped = ReadBytes(dir + "/fifo.png"); });
    ProgramRun fifo =
        Ostrane("analyze -q --erased " + Quoted(dir + "/fifo.png") + " " + Quoted(page));
    reader.join();
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(piped.substr(0, 8), "\x89PNG\r\n\x1a\n");
    ASSERT_EQ(lstat((dir + "/fifo.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    if (geteuid() == 0) { // a null device of our own takes every output of a batch, and stays one
        const std::string null = Quoted(dir + "/null");
        ASSERT_EQ(mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ProgramRun run = Ostrane("analyze -q --json " + null + " --erased " + null + " --overlay " +
                                 null + " " + Quoted(page) + " " + Quoted(other));
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(lstat((dir + "/null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    for (const std::string &name : Listing(dir))
        EXPECT_NE(name.front(), '.') << name;
}

// The fields of a name are put in once, and a stem of ".." cannot lead out of the folder.
TEST(ProgramOutputs, InputNamesAreNotReadAsPatterns)
{
    const std::string dir = FreshDir("fields");
    mkdir((dir + "/x{page}").c_str(), 0755);
    const std::string braces = Page(dir, "x{page}/f.pbm"), dots = Page(dir, "...");
    ProgramRun run = Ostrane("analyze -q --erased '{dir}/{stem}-e.pbm' " + Quoted(braces));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Exists(dir + "/x{page}/f-e.pbm"));
    EXPECT_FALSE(Exists(dir + "/x1"));
    mkdir((dir + "/out").c_str(), 0755);
    ProgramRun escape =
        Ostrane("analyze -q --erased " + Quoted(dir + "/out/{stem}/e.pbm") + " " + Quoted(dots));
    EXPECT_EQ(escape.status, 0) << escape.err;
    EXPECT_TRUE(Exists(dir + "/out/.../e.pbm"));
    EXPECT_FALSE(Exists(dir + "/e.pbm"));
}

// Output folders are made as needed; names as long as the system takes work.
TEST(ProgramOutputs, FoldersAreMadeAndLongNamesWork)
{
    const std::string dir = FreshDir("folders");
    const std::string a = Page(dir, "a.pbm"), b = Page(dir, "b.pbm");
    ProgramRun run =
        Ostrane("analyze -q --erased " + Quoted(dir + "/clean/{stem}.tif") + " --cells " +
                Quoted(dir + "/cells/{stem}") + " " + Quoted(a) + " " + Quoted(b));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Listing(dir + "/clean"), (std::vector<std::string>{"a.tif", "b.tif"}));
    EXPECT_FALSE(Listing(dir + "/cells/b").empty());
    for (size_t length : {250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".png";
        ProgramRun longName =
            Ostrane("analyze -q --overlay " + Quoted(dir + "/" + name) + " " + Quoted(a));
        EXPECT_EQ(longName.status, 0) << longName.err;
        EXPECT_TRUE(Exists(dir + "/" + name)) << length;
    }
}

// ---- interrupts -----------------------------------------------------------------------------

// SIGINT or SIGTERM in the middle of a batch: no temporary file is left, and every output is the
// old file or the whole new one.
TEST(ProgramOutputs, AnInterruptedBatchLeavesOldOrWholeFiles)
{
    const std::string dir = FreshDir("interrupt");
    const std::string page = dir + "/one.pbm";
    WriteBytes(page, ReadBytes(SAMPLE));
    ProgramRun whole = Ostrane("analyze -q --erased " + Quoted(dir + "/whole.tif") + " --overlay " +
                               Quoted(dir + "/whole.png") + " " + Quoted(page));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string newTif = ReadBytes(dir + "/whole.tif");
    const std::string newPng = ReadBytes(dir + "/whole.png");
    for (int signal : {SIGINT, SIGTERM}) {
        const std::string out = FreshDir("interrupt-out");
        std::vector<std::string> args = {
            OSTRANE_CLI_PATH, "analyze",           "-q",        "--jobs",           "2",
            "--erased",       out + "/{stem}.tif", "--overlay", out + "/{stem}.png"};
        const int pages = 40;
        for (int i = 0; i < pages; ++i) {
            const std::string name = "p" + std::to_string(i);
            args.push_back(dir + "/" + name + ".pbm");
            if (!Exists(args.back())) {
                ASSERT_EQ(link(page.c_str(), args.back().c_str()), 0);
            }
            WriteBytes(out + "/" + name + ".tif", "old");
            WriteBytes(out + "/" + name + ".png", "old");
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<char *> argv;
            for (std::string &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Waits until the batch is under way (the first page's outputs replaced), then stops it.
        while (ReadBytes(out + "/p0.png") == "old" && waitpid(child, nullptr, WNOHANG) == 0)
            usleep(1000);
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        int replaced = 0;
        for (const std::string &name : Listing(out)) {
            ASSERT_NE(name.front(), '.') << "left behind: " << name;
            const std::string bytes = ReadBytes(out + "/" + name);
            const bool png = name.substr(name.size() - 4) == ".png";
            EXPECT_TRUE(bytes == "old" || bytes == (png ? newPng : newTif)) << name;
            replaced += bytes != "old";
        }
        EXPECT_EQ(Listing(out).size(), 2u * pages);
        EXPECT_GE(replaced, 1);
        if (WIFSIGNALED(status)) { // (a batch that ended first has nothing to show)
            EXPECT_EQ(WTERMSIG(status), signal);
        }
    }
}

// ---- habits ---------------------------------------------------------------------------------

TEST(ProgramOutputs, QuietKeepsOnlyFailures)
{
    const std::string dir = FreshDir("quiet");
    const std::string a = Page(dir, "a.pbm"), b = Page(dir, "b.pbm");
    ProgramRun good = Ostrane("analyze --quiet --erased " + Quoted(dir + "/{stem}-e.pbm") + " " +
                              Quoted(a) + " " + Quoted(b));
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(good.err, ""); // no default resolution note, no summary
    EXPECT_TRUE(Exists(dir + "/b-e.pbm"));
    WriteBytes(dir + "/bad.pbm", "P4\n10 10\n");
    ProgramRun bad = Ostrane("skew -q " + Quoted(a) + " " + Quoted(dir + "/bad.pbm"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find("bad.pbm"), std::string::npos);
    ProgramRun json = Ostrane("analyze -q --json - " + Quoted(a));
    EXPECT_TRUE(json::parse(json.out, nullptr, false).is_array()); // asked for, so written
}

TEST(ProgramOutputs, CountsAreWordedAsSaid)
{
    const std::string dir = FreshDir("wording");
    ProgramRun run = Ostrane("analyze " + Quoted(Page(dir, "one.pbm", OneCell())));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 table\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("table 1: 1 row x 1 column, 1 cell, box"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("row 0: 1 cell\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(": 0 cells"), std::string::npos) << run.out;
}
} // namespace
