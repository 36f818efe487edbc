/* What both sides of the Windows interface test run on every sample page, and how they write it
 * down: the Linux reference writer calls the shared library directly, the Windows host calls the
 * DLL through the addresses GetProcAddress gave it, and both pass them in a FormApi. One line per
 * fact, every field of every record included, so that the host can compare its run with the
 * reference line by line.
 *
 * Per page, in this order:
 *     page <name> <width> <height> <resolution> <hash of the page>
 *     skew <result> <scale> <skew>
 *     structure <result> [<rows> <cols>]
 *     erased <hash of the page after the structure call>
 *     row <r> <cells>                                 for each row
 *     cell <r> <c> lines <4> rect <4> rules <4> widths <4> diagonal <d> first <f>
 *     cut <r> <c> <result> <widened rect> <hash of the cell image>
 *     freed <result> <null|set>
 *     message <text>                                  wherever the library reports one
 * The hashes are 32-bit FNV-1a over the page or image bytes.
 *
 * Plain C, so that the host is built with the C compiler, as a host program would be.
 */
#ifndef OSTRANE_PAGE_REPORT_H
#define OSTRANE_PAGE_REPORT_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostrane.h"

typedef int(OSTRANE_CALL *GetFormStructureFn)(unsigned char *, int, int, int, FormStructure **);
typedef int(OSTRANE_CALL *FreeFormStructureFn)(FormStructure **);
typedef int(OSTRANE_CALL *FormCellExtractFn)(unsigned char **, FormRect *);
typedef int(OSTRANE_CALL *GetFormSkewFn)(const unsigned char *, int, int, int, int *, int *);
typedef void(OSTRANE_CALL *SetFormMessageHandlerFn)(FormMessageHandler, void *);

typedef struct FormApi {
    GetFormStructureFn pfnGetFormStructure;
    FreeFormStructureFn pfnFreeFormStructure;
    FormCellExtractFn pfnFormCellExtract;
    GetFormSkewFn pfnGetFormSkew;
    SetFormMessageHandlerFn pfnSetFormMessageHandler;
} FormApi;

static unsigned int ReportHash(const unsigned char *pBytes, size_t nBytes)
{
    unsigned int h = 2166136261u;
    size_t i;
    for (i = 0; i < nBytes; ++i) {
        h ^= pBytes[i];
        h *= 16777619u;
    }
    return h & 0xFFFFFFFFu;
}

/* The library's messages go into the report where they happen; pUser is the report's file. */
static void OSTRANE_CALL ReportMessage(const char *pszText, void *pUser)
{
    fprintf((FILE *)pUser, "message %s\n", pszText);
}

static void ReportCell(FILE *out, int r, int c, const CellRecord *k)
{
    fprintf(out,
            "cell %d %d lines %d %d %d %d rect %d %d %d %d rules %d %d %d %d "
            "widths %d %d %d %d diagonal %d first %d\n",
            r, c, k->nLeftLine, k->nTopLine, k->nRightLine, k->nBottomLine, k->nLeft, k->nTop,
            k->nRight, k->nBottom, k->nLeftRule, k->nTopRule, k->nRightRule, k->nBottomRule,
            k->nLeftWidth, k->nTopWidth, k->nRightWidth, k->nBottomWidth, k->nDiagonal,
            k->nFirstPiece);
}

/* Cuts the cell's inner rectangle out of the page the structure call kept. */
static void ReportCut(const FormApi *api, FILE *out, int r, int c, const CellRecord *k)
{
    FormRect rect;
    unsigned char *pBits = NULL;
    int ok;
    rect.nLeft = k->nLeft;
    rect.nTop = k->nTop;
    rect.nRight = k->nRight;
    rect.nBottom = k->nBottom;
    ok = api->pfnFormCellExtract(&pBits, &rect);
    fprintf(out, "cut %d %d %d %d %d %d %d", r, c, ok, rect.nLeft, rect.nTop, rect.nRight,
            rect.nBottom);
    if (ok && pBits) {
        const size_t nBytes =
            (size_t)(rect.nBottom - rect.nTop + 1) * (size_t)((rect.nRight - rect.nLeft + 1) / 8);
        fprintf(out, " %08x", ReportHash(pBits, nBytes));
    }
    fputc('\n', out);
}

/* Runs the skew estimate, the structure analysis and the cut-out of every cell on a copy of the
 * page and writes what came back. Leaves the message handler set to ReportMessage on `out`.
 * Returns 0 only when the copy of the page could not be made. */
static int ReportPage(const FormApi *api, FILE *out, const char *pszName,
                      const unsigned char *pPage, int nWidth, int nHeight, int nResolution)
{
    const size_t nBytes = (size_t)nHeight * (size_t)((nWidth + 7) / 8);
    unsigned char *pCopy = (unsigned char *)malloc(nBytes ? nBytes : 1);
    FormStructure *pForm = NULL;
    int nScale = -1, nSkew = -1, ok, r, c;
    if (!pCopy)
        return 0;
    memcpy(pCopy, pPage, nBytes);
    fprintf(out, "page %s %d %d %d %08x\n", pszName, nWidth, nHeight, nResolution,
            ReportHash(pCopy, nBytes));
    api->pfnSetFormMessageHandler(ReportMessage, out);

    ok = api->pfnGetFormSkew(pCopy, nWidth, nHeight, nResolution, &nScale, &nSkew);
    fprintf(out, "skew %d %d %d\n", ok, nScale, nSkew);

    ok = api->pfnGetFormStructure(pCopy, nWidth, nHeight, nResolution, &pForm);
    fprintf(out, "structure %d", ok);
    if (pForm)
        fprintf(out, " %d %d", pForm->nRowNum, pForm->nColNum);
    fputc('\n', out);
    fprintf(out, "erased %08x\n", ReportHash(pCopy, nBytes));
    if (pForm) {
        for (r = 0; r < pForm->nRowNum; ++r) {
            fprintf(out, "row %d %d\n", r, pForm->pnCellNum[r]);
            for (c = 0; c < pForm->pnCellNum[r]; ++c)
                ReportCell(out, r, c, &pForm->ppCells[r][c]);
        }
        /* The cut-outs after the whole record: each one releases the one before. */
        for (r = 0; r < pForm->nRowNum; ++r)
            for (c = 0; c < pForm->pnCellNum[r]; ++c)
                ReportCut(api, out, r, c, &pForm->ppCells[r][c]);
        ok = api->pfnFreeFormStructure(&pForm);
        fprintf(out, "freed %d %s\n", ok, pForm ? "set" : "null");
    }
    free(pCopy);
    return 1;
}

#endif /* OSTRANE_PAGE_REPORT_H */
