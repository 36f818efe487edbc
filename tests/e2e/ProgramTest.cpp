// The ostrane program as a user runs it: exit status, output and messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {
struct Run {
    int status = -1;
    std::string out;
};

// Runs the program with the arguments (a shell-quoted string of our own), standard error joined.
Run Ostrane(const std::string &args)
{
    Run run;
    const std::string command = std::string("'") + OSTRANE_CLI_PATH + "' " + args + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
    const int raw = pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string TempFile(const std::string &name, const std::string &content)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

const std::string SAMPLE = std::string(OSTRANE_SOURCE_DIR) + "/examples/form.pbm";
const std::string SKEWED = std::string(OSTRANE_SOURCE_DIR) + "/examples/skewed.pbm";

TEST(Program, HelpAndUsageErrors)
{
    Run help = Ostrane("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: ostrane"), std::string::npos);
    EXPECT_EQ(Ostrane("").status, 2);
    EXPECT_EQ(Ostrane("frobnicate x.pbm").status, 2);
    EXPECT_EQ(Ostrane("analyze").status, 2);
    EXPECT_EQ(Ostrane("analyze --dpi zero '" + SAMPLE + "'").status, 2);
    EXPECT_EQ(Ostrane("analyze --bogus '" + SAMPLE + "'").status, 2);
}

TEST(Program, BadFilesNameTheFileAndTheReason)
{
    struct Case {
        std::string name, content, reason;
    };
    const Case cases[] = {
        {"notpbm.pbm", "GIF89a", "not a PBM file"},
        {"header.pbm", "P4\n12\n", "malformed PBM header"},
        {"short.pbm", "P4\n16 4\n\x01\x02", "truncated PBM data"},
        {"plain.pbm", "P1\n3 1\n0 2 1\n", "malformed PBM pixel data"},
        {"huge.pbm", "P4\n10001 5\n", "larger than 10000"},
    };
    for (const Case &c : cases) {
        const std::string path = TempFile(c.name, c.content);
        Run run = Ostrane("analyze '" + path + "'");
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.out.find(path), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
    }
    Run missing = Ostrane("skew '" + testing::TempDir() + "no-such-page.pbm'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("no-such-page.pbm: cannot open"), std::string::npos) << missing.out;
}

TEST(Program, AnalyzesTheSamplePage)
{
    Run run = Ostrane("analyze '" + SAMPLE + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("table of 15 rows x 5 columns"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("row 14: 5 cells"), std::string::npos);
}

TEST(Program, MeasuresSkewOnPlainAndBinaryPages)
{
    Run run = Ostrane("skew --dpi 300 '" + SKEWED + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("skew 2"), std::string::npos) << run.out; // 0.012 x 2000 = 24

    // A plain page with a level rule 350 pixels long: shorter than 32 mm at 300 dpi, so nothing
    // is measured there, but long enough at 100 dpi. The program exits 0 either way.
    std::string plain = "P1\n350 3\n";
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 350; ++x)
            plain += y == 1 ? "1 " : "0 ";
        plain += "\n";
    }
    const std::string path = TempFile("rule.pbm", plain);
    Run level = Ostrane("skew --dpi 100 '" + path + "'");
    EXPECT_EQ(level.status, 0);
    EXPECT_NE(level.out.find("skew 0/2000"), std::string::npos) << level.out;
    Run shortRule = Ostrane("skew '" + path + "'");
    EXPECT_EQ(shortRule.status, 0);
    EXPECT_NE(shortRule.out.find("no skew measured"), std::string::npos) << shortRule.out;
}

TEST(Program, SaysSoWhenThereIsNoTable)
{
    const std::string path = TempFile("blank.pbm", std::string("P4\n16 2\n") + std::string(4, '\0'));
    Run run = Ostrane("analyze '" + path + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("no table found"), std::string::npos) << run.out;
}
} // namespace
