// ostrane: the command-line program over the library.
//
//   ostrane analyze [OPTIONS] PAGE...   the ruled tables of each page, with pictures and JSON
//   ostrane skew [OPTIONS] PAGE...      the skew of each page
//
// Exit status: 0 when every page was read and analysed (whether or not it held a table), 1 when a
// page failed or a result could not be written, 2 on a usage error.
#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The pages of a batch are much alike, so the memory one page has freed is kept for the next
// instead of going back to the system: by default its large blocks (the page, its copies, the
// library's tables) are mapped afresh and returned on every page, and the page faults of taking
// them again cost about a third as much as the analysis of a text page. Blocks up to 32 MB (a page
// at the library's size limit is 12.5 MB) come from the heap, whose top is trimmed only beyond
// 64 MB. The peak stays what the pages need at once.
void KeepFreedMemoryForTheNextPage()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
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
    KeepFreedMemoryForTheNextPage();
    return options.command == "analyze" ? RunAnalyze(options) : RunSkew(options);
}
