// Peak memory of one GetFormStructure call on a generated A4 form page (Linux, glibc):
//     peak_memory DPI        (DPI 300 or 600)
// Run it once per page: the peaks are those of this process. Two figures:
//  - rss: the peak resident set after the call (getrusage ru_maxrss) less the resident set just
//    before it (/proc/self/statm), so the drawing's own passing peak does not count; it includes
//    the code and stack the call touches;
//  - heap: the largest number of heap bytes live at once during the call beyond those live at
//    its start, counted by this program's own malloc family over the C library's (usable sizes,
//    so allocator rounding counts); the library's tables, its working image and everything it
//    hands out come from there.
// Prints one line of key=value pairs, sizes in kilobytes.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ostrane.h"
#include "support/FormPages.h"

extern "C" {
void *__libc_malloc(size_t nBytes);
void *__libc_calloc(size_t nCount, size_t nSize);
void *__libc_realloc(void *pBlock, size_t nBytes);
void __libc_free(void *pBlock);
}

namespace {
size_t g_nLive = 0;
size_t g_nPeak = 0;

void Gained(void *p)
{
    if (p) {
        g_nLive += malloc_usable_size(p);
        if (g_nLive > g_nPeak)
            g_nPeak = g_nLive;
    }
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

long ResidentKilobytes()
{
    long nPages = 0, nResident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &nPages, &nResident) != 2)
            nResident = 0;
        std::fclose(f);
    }
    return nResident * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

extern "C" void *malloc(size_t nBytes)
{
    void *p = __libc_malloc(nBytes);
    Gained(p);
    return p;
}

extern "C" void *calloc(size_t nCount, size_t nSize)
{
    void *p = __libc_calloc(nCount, nSize);
    Gained(p);
    return p;
}

extern "C" void *realloc(void *pBlock, size_t nBytes)
{
    const size_t nOld = pBlock ? malloc_usable_size(pBlock) : 0;
    void *p = __libc_realloc(pBlock, nBytes);
    if (p || nBytes == 0)
        g_nLive -= nOld;
    Gained(p);
    return p;
}

extern "C" void free(void *pBlock)
{
    if (pBlock)
        g_nLive -= malloc_usable_size(pBlock);
    __libc_free(pBlock);
}

int main(int argc, char **argv)
{
    const int dpi = argc > 1 ? std::atoi(argv[1]) : 300;
    if (dpi != 300 && dpi != 600) {
        std::fprintf(stderr, "usage: peak_memory 300|600\n");
        return 2;
    }
    TestPage page = MakeFormPage(FormPageOptions{dpi, true, 0.0, 1});
    const long nResident = ResidentKilobytes();
    const size_t nLiveBefore = g_nLive;
    g_nPeak = g_nLive;
    FormStructure *pForm = nullptr;
    const int nResult =
        GetFormStructure(page.data(), page.width, page.height, dpi == 600 ? 23622 : 11811, &pForm);
    const long nPeak = PeakKilobytes();
    const size_t nHeapPeak = g_nPeak - nLiveBefore;
    const size_t nHeapAfter = g_nLive - nLiveBefore; // the record and the retained page
    std::printf("dpi=%d page_kb=%zu rss_before_kb=%ld rss_peak_kb=%ld call_rss_kb=%ld "
                "call_heap_peak_kb=%zu heap_kept_after_kb=%zu result=%d\n",
                dpi, page.bits.size() / 1024, nResident, nPeak, nPeak - nResident, nHeapPeak / 1024,
                nHeapAfter / 1024, nResult);
    FreeFormStructure(&pForm);
    return nResult == 1 ? 0 : 1;
}
