/* The Windows side of the interface test: a 32-bit host program written as the library's users
 * write theirs. It loads the DLL with LoadLibrary, finds its functions under their decorated
 * stdcall names with GetProcAddress, checks the layout of the records that cross the boundary,
 * runs every page of the Linux reference through the DLL and compares its report of each page with
 * the reference line by line.
 *     host.exe DLL REFERENCEDIR
 * REFERENCEDIR holds reference.txt and the pages (<name>.pbm) that the Linux writer left there;
 * the host's own report goes to REFERENCEDIR/windows.txt. The last line counts the pages that
 * matched and those that did not. A message handler is set before the first call, so the library
 * never opens a message box.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "PageReport.h"

/* Messages outside the pages (none are expected) go to standard error, never to a dialog. */
static void OSTRANE_CALL QuietHandler(const char *pszText, void *pUser)
{
    (void)pUser;
    fprintf(stderr, "host: library message outside a page: %s\n", pszText);
}

static int CheckLayout(void)
{
    int ok = 1;
#define EXPECT_LAYOUT(what, expected)                                                              \
    if ((size_t)(what) != (size_t)(expected)) {                                                    \
        fprintf(stderr, "host: %s is %u, expected %u\n", #what, (unsigned)(what),                  \
                (unsigned)(expected));                                                             \
        ok = 0;                                                                                    \
    }
    EXPECT_LAYOUT(sizeof(void *), 4);
    EXPECT_LAYOUT(sizeof(FormStructure), 16);
    EXPECT_LAYOUT(offsetof(FormStructure, pnCellNum), 8);
    EXPECT_LAYOUT(offsetof(FormStructure, ppCells), 12);
    EXPECT_LAYOUT(sizeof(CellRecord), 72);
    EXPECT_LAYOUT(offsetof(CellRecord, nLeft), 16);
    EXPECT_LAYOUT(offsetof(CellRecord, nLeftRule), 32);
    EXPECT_LAYOUT(offsetof(CellRecord, nLeftWidth), 48);
    EXPECT_LAYOUT(offsetof(CellRecord, nFirstPiece), 68);
    EXPECT_LAYOUT(sizeof(FormRect), 16);
#undef EXPECT_LAYOUT
    return ok;
}

/* An address from GetProcAddress, as the generic function pointer that casts to any other. */
typedef void (*AnyFunction)(void);

static AnyFunction FindFunction(HMODULE hDll, const char *pszName, int *pOk)
{
    FARPROC pfn = GetProcAddress(hDll, pszName);
    if (!pfn) {
        fprintf(stderr, "host: the DLL exports no %s (error %lu)\n", pszName,
                (unsigned long)GetLastError());
        *pOk = 0;
    }
    return (AnyFunction)pfn;
}

/* The lines of a text file, each without its line end; NULL when the file can't be read. */
typedef struct Lines {
    char *pText;
    char **ppLine;
    int nCount;
} Lines;

static int ReadLines(const char *pszPath, Lines *pLines)
{
    FILE *f = fopen(pszPath, "rb");
    long nSize;
    int n = 0;
    char *p;
    memset(pLines, 0, sizeof *pLines);
    if (!f)
        return 0;
    fseek(f, 0, SEEK_END);
    nSize = ftell(f);
    fseek(f, 0, SEEK_SET);
    pLines->pText = (char *)malloc((size_t)nSize + 1);
    if (!pLines->pText || fread(pLines->pText, 1, (size_t)nSize, f) != (size_t)nSize) {
        fclose(f);
        return 0;
    }
    fclose(f);
    pLines->pText[nSize] = '\0';
    for (p = pLines->pText; *p; ++p)
        n += *p == '\n';
    pLines->ppLine = (char **)malloc(sizeof(char *) * (size_t)(n + 1));
    if (!pLines->ppLine)
        return 0;
    for (p = pLines->pText; *p;) {
        char *pEnd = strchr(p, '\n');
        if (pEnd) {
            *pEnd = '\0';
            if (pEnd > p && pEnd[-1] == '\r')
                pEnd[-1] = '\0';
        }
        pLines->ppLine[pLines->nCount++] = p;
        if (!pEnd)
            break;
        p = pEnd + 1;
    }
    return 1;
}

static void FreeLines(Lines *pLines)
{
    free(pLines->ppLine);
    free(pLines->pText);
}

/* A page as the Linux writer stores it: "P4\n<width> <height>\n" and the packed rows. */
static unsigned char *ReadPage(const char *pszPath, int *pnWidth, int *pnHeight)
{
    FILE *f = fopen(pszPath, "rb");
    unsigned char *pPage = NULL;
    size_t nBytes;
    if (!f)
        return NULL;
    if (fscanf(f, "P4 %d %d", pnWidth, pnHeight) == 2 && *pnWidth > 0 && *pnHeight > 0 &&
        fgetc(f) == '\n') {
        nBytes = (size_t)*pnHeight * (size_t)((*pnWidth + 7) / 8);
        pPage = (unsigned char *)malloc(nBytes);
        if (pPage && fread(pPage, 1, nBytes, f) != nBytes) {
            free(pPage);
            pPage = NULL;
        }
    }
    fclose(f);
    return pPage;
}

/* Index of the next "page" line at or after i, or the line count. */
static int NextPage(const Lines *pLines, int i)
{
    while (i < pLines->nCount && strncmp(pLines->ppLine[i], "page ", 5) != 0)
        ++i;
    return i;
}

/* Compares the two reports page by page; prints the first differing line of each page that
 * differs, and the count. Returns the number of pages that differ. */
static int ComparePages(const Lines *pExpected, const Lines *pActual, int *pnPages)
{
    int nFailed = 0, e = NextPage(pExpected, 0), a = NextPage(pActual, 0);
    *pnPages = 0;
    while (e < pExpected->nCount) {
        const int eEnd = NextPage(pExpected, e + 1);
        const int aEnd = a < pActual->nCount ? NextPage(pActual, a + 1) : a;
        int i, nDiffering = 0, nFirst = -1;
        ++*pnPages;
        for (i = 0; i < eEnd - e || i < aEnd - a; ++i) {
            const char *pszE = i < eEnd - e ? pExpected->ppLine[e + i] : "(nothing)";
            const char *pszA = i < aEnd - a ? pActual->ppLine[a + i] : "(nothing)";
            if (strcmp(pszE, pszA) != 0) {
                if (nFirst < 0) {
                    nFirst = i;
                    printf("DIFFERS %s\n  linux:   %s\n  windows: %s\n", pExpected->ppLine[e], pszE,
                           pszA);
                }
                ++nDiffering;
            }
        }
        if (nDiffering) {
            printf("  (%d of %d lines differ)\n", nDiffering, eEnd - e);
            ++nFailed;
        } else {
            printf("same    %s (%d lines)\n", pExpected->ppLine[e], eEnd - e);
        }
        e = eEnd;
        a = aEnd;
    }
    if (a < pActual->nCount) {
        printf("DIFFERS the DLL's report has pages beyond the reference: %s\n", pActual->ppLine[a]);
        ++nFailed;
    }
    return nFailed;
}

int main(int argc, char **argv)
{
    char szPath[MAX_PATH * 2], szOutPath[MAX_PATH * 2];
    HMODULE hDll;
    FormApi api;
    Lines expected, actual;
    FILE *out;
    int ok = 1, i, nPages = 0, nFailed;

    if (argc != 3) {
        fprintf(stderr, "usage: host.exe DLL REFERENCEDIR\n");
        return 2;
    }
    if (!CheckLayout())
        return 1;

    hDll = LoadLibraryA(argv[1]);
    if (!hDll) {
        fprintf(stderr, "host: LoadLibrary(%s) failed (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    api.pfnGetFormStructure = (GetFormStructureFn)FindFunction(hDll, "_GetFormStructure@20", &ok);
    api.pfnFreeFormStructure = (FreeFormStructureFn)FindFunction(hDll, "_FreeFormStructure@4", &ok);
    api.pfnFormCellExtract = (FormCellExtractFn)FindFunction(hDll, "_FormCellExtract@8", &ok);
    api.pfnGetFormSkew = (GetFormSkewFn)FindFunction(hDll, "_GetFormSkew@24", &ok);
    api.pfnSetFormMessageHandler =
        (SetFormMessageHandlerFn)FindFunction(hDll, "_SetFormMessageHandler@8", &ok);
    if (!ok)
        return 1;
    api.pfnSetFormMessageHandler(QuietHandler, NULL);

    snprintf(szPath, sizeof szPath, "%s/reference.txt", argv[2]);
    if (!ReadLines(szPath, &expected)) {
        fprintf(stderr, "host: cannot read %s\n", szPath);
        return 1;
    }
    snprintf(szOutPath, sizeof szOutPath, "%s/windows.txt", argv[2]);
    out = fopen(szOutPath, "w");
    if (!out) {
        fprintf(stderr, "host: cannot write %s\n", szOutPath);
        return 1;
    }
    for (i = 0; i < expected.nCount; ++i) {
        char szName[256];
        int nWidth, nHeight, nResolution, nPageWidth = 0, nPageHeight = 0;
        unsigned char *pPage;
        if (sscanf(expected.ppLine[i], "page %255s %d %d %d", szName, &nWidth, &nHeight,
                   &nResolution) != 4)
            continue;
        snprintf(szPath, sizeof szPath, "%s/%s.pbm", argv[2], szName);
        pPage = ReadPage(szPath, &nPageWidth, &nPageHeight);
        if (!pPage || nPageWidth != nWidth || nPageHeight != nHeight) {
            fprintf(stderr, "host: cannot read the page %s\n", szPath);
            free(pPage);
            fclose(out);
            return 1;
        }
        ReportPage(&api, out, szName, pPage, nWidth, nHeight, nResolution);
        free(pPage);
    }
    api.pfnSetFormMessageHandler(QuietHandler, NULL);
    fclose(out);
    FreeLibrary(hDll);

    if (!ReadLines(szOutPath, &actual)) {
        fprintf(stderr, "host: cannot read back %s\n", szOutPath);
        return 1;
    }
    nFailed = ComparePages(&expected, &actual, &nPages);
    FreeLines(&expected);
    FreeLines(&actual);
    printf("windows: %d passed, %d failed\n", nPages - nFailed, nFailed);
    return nPages > 0 && nFailed == 0 ? 0 : 1;
}
