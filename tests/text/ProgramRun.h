// Running the program and reading its files, for the export and PDF tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "cli/ImageFixtures.h"

namespace textprogram {

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out, err;
};

// Runs a command line (shell words of our own making), with its standard error kept.
inline ProgramRun RunShell(const std::string &command)
{
    ProgramRun run;
    const std::string errors = fixtures::ScratchDir() + "stderr.txt";
    FILE *p = popen(("(" + command + ") 2>'" + errors + "'").c_str(), "r");
    if (!p)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
    const int raw = pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = fixtures::ReadBytes(errors);
    return run;
}

inline ProgramRun Ostrane(const std::string &args)
{
    return RunShell(std::string("'") + OSTRANE_CLI_PATH + "' " + args);
}

inline std::string Quoted(const std::string &s)
{
    return "'" + s + "'";
}

} // namespace textprogram
