// ostrane: the command-line program over the library.
//
//   ostrane analyze [OPTIONS] PAGE...   the ruled tables of each page, with pictures and JSON
//   ostrane skew [OPTIONS] PAGE...      the skew of each page
//
// Exit status: 0 when every page was read and analysed (whether or not it held a table), 1 when a
// page failed, 2 on a usage error.
#include "commands/Commands.h"
#include "options/Options.h"
#include "write/AtomicFile.h"

int main(int argc, char **argv)
{
    ProgramOptions options;
    const int status = ParseOptions(argc, argv, options);
    if (status >= 0)
        return status;
    NoteFileCreationMode();
    return options.command == "analyze" ? RunAnalyze(options) : RunSkew(options);
}
