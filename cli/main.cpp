// ostrane: the command-line program over the library.
//
//   ostrane analyze [OPTIONS] PAGE...   the ruled tables of each page, with pictures and JSON
//   ostrane skew [OPTIONS] PAGE...      the skew of each page
//
// Exit status: 0 when every page was read and analysed (whether or not it held a table), 1 when a
// page failed or a result could not be written, 2 on a usage error.
#include <fcntl.h>
#include <unistd.h>

#include "commands/Commands.h"
#include "options/Options.h"
#include "write/AtomicFile.h"

namespace {
// A program started with standard output (or input, or error) closed would otherwise get that
// number for the first file it opens, and write its report into an output file. Read-only
// /dev/null in its place makes every write to it fail, which the program reports.
void KeepStandardStreamsOpen()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0) {
            const int opened = open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
}
} // namespace

int main(int argc, char **argv)
{
    KeepStandardStreamsOpen();
    ProgramOptions options;
    const int status = ParseOptions(argc, argv, options);
    if (status >= 0)
        return status;
    NoteFileCreationMode();
    RemoveTemporaryFilesOnSignals();
    return options.command == "analyze" ? RunAnalyze(options) : RunSkew(options);
}
