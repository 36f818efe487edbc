/* ostrane.h - the ruled table structure of a scanned 1-bit form page.
 *
 * Usage:
 *
 *     FormStructure *form = NULL;
 *     if (GetFormStructure(page, width, height, 11811, &form)) {   // 11811 px/m = 300 dpi
 *         for (int r = 0; r < form->nRowNum; ++r)
 *             for (int c = 0; c < form->pnCellNum[r]; ++c) {
 *                 const CellRecord *cell = &form->ppCells[r][c];
 *                 FormRect rect = { cell->nLeft, cell->nTop, cell->nRight, cell->nBottom };
 *                 unsigned char *bits = NULL;
 *                 if (FormCellExtract(&bits, &rect)) { ... rect is widened to whole bytes ... }
 *             }
 *         FreeFormStructure(&form);
 *     }
 *
 * The page: 1 bit per pixel, 1 = black, most significant bit = leftmost pixel, (width + 7) / 8
 * bytes per row, rows back to back, row 0 at the top. Widths and heights above 10000 are refused.
 * The resolution is in pixels per metre (dpi / 0.0254). A successful GetFormStructure erases the
 * ruling lines it found from the caller's page; a failed one leaves the page untouched.
 *
 * Every function returns 1 on success and 0 on failure. The library keeps a little module state
 * (the last analysed page for FormCellExtract, the message handler): use it from one thread at a
 * time.
 */
#ifndef OSTRANE_H
#define OSTRANE_H

#if defined(_WIN32) && !defined(_WIN64)
#define OSTRANE_CALL __stdcall
#else
#define OSTRANE_CALL
#endif

#if defined(_WIN32)
/* The DLL lists its exports in its module-definition file, under the decorated stdcall names that
   hosts look up; a dllexport here would add a second, differently decorated name for each. */
#define OSTRANE_API
#else
#define OSTRANE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One cell: 18 ints, in this order. Line indices count the table's horizontal lines from the top
   and its vertical lines from the left; the inner rectangle is inclusive page pixels. */
typedef struct CellRecord {
    int nLeftLine, nTopLine, nRightLine, nBottomLine;
    int nLeft, nTop, nRight, nBottom;
    int nLeftRule, nTopRule, nRightRule, nBottomRule;     /* LINE_... kinds */
    int nLeftWidth, nTopWidth, nRightWidth, nBottomWidth; /* twips, or pixels for added lines */
    int nDiagonal, nFirstPiece;
} CellRecord;

/* The table: nRowNum rows, row r holding pnCellNum[r] cells in ppCells[r], left to right. */
typedef struct FormStructure {
    int nRowNum, nColNum;
    int *pnCellNum;
    CellRecord **ppCells;
} FormStructure;

typedef struct FormRect {
    int nLeft, nTop, nRight, nBottom; /* inclusive */
} FormRect;

/* Kinds of ruling in the ...Rule fields. */
enum {
    LINE_NONE = 0,      /* no stroke on the page: a border the analysis added */
    LINE_SINGLE = 1,
    LINE_DOUBLE = 2,
    LINE_THICKTHIN = 6,
    LINE_THINTHICK = 7,
    LINE_TRIPLE = 8,
    LINE_DOTTED = 9     /* a row of dots or dashes; only the per-table analysis reports it */
};

/* Analyses the page; on success stores a new record in *ppForm (release it with
   FreeFormStructure), erases the found ruling lines from pImage and keeps the erased page for
   FormCellExtract. On failure stores NULL and leaves the page as it was. */
OSTRANE_API int OSTRANE_CALL GetFormStructure(unsigned char *pImage, int nWidth, int nHeight,
                                              int nResolution, FormStructure **ppForm);

/* Releases a record and sets *ppForm to NULL; a NULL record (or ppForm) is fine. Returns 1. */
OSTRANE_API int OSTRANE_CALL FreeFormStructure(FormStructure **ppForm);

/* Cuts the rectangle out of the page kept by the last successful GetFormStructure. The left and
   right edges are widened to whole bytes and written back; the new image, (bottom - top + 1) rows
   of (right - left + 1) / 8 bytes, goes to *ppCellImage and stays the library's: it is released
   by the next FormCellExtract or the next successful GetFormStructure. */
OSTRANE_API int OSTRANE_CALL FormCellExtract(unsigned char **ppCellImage, FormRect *pRect);

/* Estimates the page's skew as *pnSkew / *pnScale (the scale is always 2000): the rows a ruling
   descends per column, positive when its right end lies lower. The page is only read. */
OSTRANE_API int OSTRANE_CALL GetFormSkew(const unsigned char *pImage, int nWidth, int nHeight,
                                         int nResolution, int *pnScale, int *pnSkew);

/* Every table of the page, each analysed as its own block, in reading order (top, then left).
   GetFormStructure reports one block that gathers every ruling of the page; GetFormTables keeps
   separate tables apart and leaves stray rules that belong to no table on the page. */
typedef struct FormTables {
    int nTableNum;
    FormStructure *pTables; /* nTableNum records, built like GetFormStructure's */
    FormRect *pBoxes;       /* each table's bounding rectangle */
} FormTables;

/* Same conventions as GetFormStructure: 1 and a new record (release it with FreeFormTables), the
   lines of every table erased and the erased page kept for FormCellExtract; or 0, a NULL record
   and the page unchanged. A page without any table gives 0. */
OSTRANE_API int OSTRANE_CALL GetFormTables(unsigned char *pImage, int nWidth, int nHeight,
                                           int nResolution, FormTables **ppTables);

/* Releases a record and sets *ppTables to NULL; a NULL record (or ppTables) is fine. Returns 1. */
OSTRANE_API int OSTRANE_CALL FreeFormTables(FormTables **ppTables);

/* Messages ("Not enough memory!", ...) go to this handler; NULL restores the default, which
   writes "ostrane: <text>" and a newline to standard error (on Windows: a message box with the
   stop icon). */
typedef void(OSTRANE_CALL *FormMessageHandler)(const char *pszText, void *pUser);
OSTRANE_API void OSTRANE_CALL SetFormMessageHandler(FormMessageHandler pfnHandler, void *pUser);

#ifdef __cplusplus
}
#endif

#endif /* OSTRANE_H */
