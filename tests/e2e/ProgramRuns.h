// Running the program from the end-to-end tests: a shell command whose standard output is read
// and whose standard error the command itself sends to a file.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "cli/ImageFixtures.h"

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program did not exit normally (a crash)
    std::string out, err;
};

inline std::string Quoted(const std::string &path)
{
    return "'" + path + "'";
}

// Runs the shell command, which sends the program's standard error to errorsPath.
inline ProgramRun RunCommand(const std::string &command, const std::string &errorsPath)
{
    ProgramRun run;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
    const int raw = pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = fixtures::ReadBytes(errorsPath);
    return run;
}
