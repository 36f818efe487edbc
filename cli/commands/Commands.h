// The program's two commands; each returns the exit status.
#pragma once

#include "options/Options.h"

int RunAnalyze(const ProgramOptions &options);
int RunSkew(const ProgramOptions &options);
