// The pipeline's modules: the parts that need large libraries (the recogniser, the PDF renderer)
// are shared objects of their own, loaded at their first use, so that a run that needs neither
// does not pay for loading them at start-up. This is the one place that loads them.
//
// A module exports one C function, OSTRANE_MODULE_ENTRY, that takes the version of the pipeline
// asking and returns its table of calls, or null when it belongs to another version: the module
// and the pipeline are built together and share their types, so one of another build is refused.
#pragma once

#include <string>

#define OSTRANE_MODULE_ENTRY OstraneModuleTable
#define OSTRANE_MODULE_ENTRY_NAME "OstraneModuleTable"

#if defined(__GNUC__)
#define OSTRANE_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define OSTRANE_MODULE_EXPORT extern "C"
#endif

// Loads the module `file` (e.g. "ostrane-text.so") and returns its table. It is looked for beside
// the object that holds the pipeline (the program, a test, the Python extension: the build tree
// and the Python package keep their modules there), then in the installed modules' folder
// relative to it. Null, with the reason in `error` (what is missing, in words a user can act
// on), when it cannot be loaded; `what` names the module's work in that reason ("the cells'
// text"). A module is never unloaded.
const void *LoadModule(const char *file, const char *what, std::string &error);
