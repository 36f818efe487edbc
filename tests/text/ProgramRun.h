// Running the program and reading its files, for the export and PDF tests.
#pragma once

#include <string>

#include "cli/ImageFixtures.h"
#include "e2e/ProgramRuns.h"

namespace textprogram {

// Runs a command line (shell words of our own making), with its standard error kept.
inline ProgramRun RunShell(const std::string &command)
{
    const std::string errors = fixtures::ScratchDir() + "stderr.txt";
    return RunCommand("(" + command + ") 2>'" + errors + "'", errors);
}

inline ProgramRun Ostrane(const std::string &args)
{
    return RunShell(std::string("'") + OSTRANE_CLI_PATH + "' " + args);
}

} // namespace textprogram
