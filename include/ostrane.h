/* ostrane.h - the ruled table structure of a scanned 1-bit form page.
 *
 * The interface has two parts. The analyzer (ostrane_... names, first below) is the one to use:
 * every call works on a handle of its own, so threads that each hold a handle analyse pages at
 * the same time, and every call returns a result code with its reason kept on the handle. The
 * compatibility layer (GetFormStructure and its companions, at the end) keeps the functions that
 * programs written for the first releases call; it works on one process-wide handle, so use it
 * from one thread at a time.
 *
 * Usage:
 *
 *     ostrane_analyzer *a = ostrane_create();                  // one per thread
 *     if (ostrane_analyze(a, page, width, height) == OSTRANE_OK) {
 *         for (int t = 0; t < ostrane_table_count(a); ++t) {
 *             ostrane_table table;
 *             ostrane_get_table(a, t, &table);
 *             for (int i = 0; i < table.cell_count; ++i) {
 *                 ostrane_cell cell;
 *                 ostrane_image image;
 *                 ostrane_get_cell(a, t, i, &cell);         // a whole cell, with its spans
 *                 ostrane_cut_cell(a, t, i, &image);        // its content, ruling lines erased
 *             }
 *         }
 *     } else {
 *         fprintf(stderr, "%s\n", ostrane_errmsg(a));
 *     }
 *     ostrane_free(a);
 *
 * The page: 1 bit per pixel, 1 = black, most significant bit = leftmost pixel, (width + 7) / 8
 * bytes per row, rows back to back, row 0 at the top. Widths and heights above 10000 are refused.
 * Resolutions are in pixels per metre (dpi / 0.0254: 11811 is 300 dpi).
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

/* ---------------------------------------------------------------------------------------------
 * Version. The macros give the header a program was built with; ostrane_version_number() and
 * ostrane_version() the library it runs with.
 */
#define OSTRANE_VERSION_MAJOR 0
#define OSTRANE_VERSION_MINOR 2
#define OSTRANE_VERSION_PATCH 0
#define OSTRANE_VERSION_NUMBER \
    (OSTRANE_VERSION_MAJOR * 10000 + OSTRANE_VERSION_MINOR * 100 + OSTRANE_VERSION_PATCH)
#define OSTRANE_VERSION_STRING "0.2.0"

OSTRANE_API int ostrane_version_number(void); /* OSTRANE_VERSION_NUMBER of the library */
OSTRANE_API const char *ostrane_version(void);  /* "0.2.0" */

/* ---------------------------------------------------------------------------------------------
 * Result codes. Every ostrane_... call that can fail returns one and keeps it, with a message
 * saying why, on its handle until the next call on that handle.
 */
enum {
    OSTRANE_OK = 0,
    OSTRANE_NO_TABLE = 1,       /* the page holds no table: the call worked, there is nothing */
    OSTRANE_NO_RULING = 2,      /* skew: no ruling on the page is long enough to measure */
    OSTRANE_BAD_ARGUMENT = 3,   /* a NULL pointer, a side of 0 or less, a value out of range */
    OSTRANE_PAGE_TOO_LARGE = 4, /* a side above OSTRANE_MAX_SIDE pixels */
    OSTRANE_NO_MEMORY = 5,      /* memory ran out; the page is unchanged and nothing leaked */
    OSTRANE_NO_PAGE = 6         /* a cut-out asked of a handle whose last analysis failed */
};
#define OSTRANE_MAX_SIDE 10000

/* A fixed English text for a result code ("no table found", ...); never NULL. */
OSTRANE_API const char *ostrane_errstr(int code);

/* Kinds of ruling on a cell's side; the same numbers as the LINE_... kinds below. */
enum {
    OSTRANE_RULE_NONE = 0,       /* no stroke on the page: a border the analysis added */
    OSTRANE_RULE_SINGLE = 1,
    OSTRANE_RULE_DOUBLE = 2,
    OSTRANE_RULE_THICK_THIN = 6, /* a thick rule with a thin one below it, or right of it */
    OSTRANE_RULE_THIN_THICK = 7,
    OSTRANE_RULE_TRIPLE = 8,
    OSTRANE_RULE_DOTTED = 9      /* a row of dots or dashes (per-table analysis only) */
};
/* "none", "single", "double", "thick-thin", "thin-thick", "triple", "dotted"; "unknown" for any
   other number. */
OSTRANE_API const char *ostrane_rule_name(int kind);

/* The sides of a cell, as indices of ostrane_cell's rule and width arrays. */
enum { OSTRANE_LEFT = 0, OSTRANE_TOP = 1, OSTRANE_RIGHT = 2, OSTRANE_BOTTOM = 3 };

typedef struct ostrane_rect {
    int left, top, right, bottom; /* inclusive page pixels */
} ostrane_rect;

/* ---------------------------------------------------------------------------------------------
 * The analyzer: an opaque handle that holds a call's settings, its results, the page it analysed
 * (erased of its ruling lines, for the cut-outs) and its result code and messages. A handle is
 * used by one thread at a time; handles are independent of each other and of the compatibility
 * layer, so any number of threads may each work on their own handle at once.
 */
typedef struct ostrane_analyzer ostrane_analyzer;

/* A new handle with the default settings; NULL when memory ran out. */
OSTRANE_API ostrane_analyzer *ostrane_create(void);
/* Releases the handle and everything it holds; NULL is fine. */
OSTRANE_API void ostrane_free(ostrane_analyzer *analyzer);

/* Settings, kept on the handle for every later call. */
enum {
    OSTRANE_SETTING_SINGLE_BLOCK = 1,   /* 0 (default): every table of the page on its own;
                                           1: every ruling of the page gathered in one table, as
                                           GetFormStructure does */
    OSTRANE_SETTING_SHADING_FILTER = 2, /* 1 (default): dot textures (grey shading) and the
                                           writing in them are not taken for rulings; 0: off.
                                           The single table ignores it. */
    OSTRANE_SETTING_RESOLUTION = 3      /* pixels per metre, 2952 to 47244 (75 to 1200 dpi);
                                           default 11811 (300 dpi) */
};
/* OSTRANE_OK, or OSTRANE_BAD_ARGUMENT for an unknown setting or a value out of its range (the
   setting then keeps its value). */
OSTRANE_API int ostrane_set(ostrane_analyzer *analyzer, int setting, int value);
OSTRANE_API int ostrane_get(ostrane_analyzer *analyzer, int setting, int *value);

/* Analyses the page with the handle's settings. OSTRANE_OK: the tables are on the handle, the
   ruling lines of every table reported are erased from page, and the handle keeps a copy of the
   erased page for the cut-outs. Any other code: no table on the handle, no page kept, and page
   unchanged. The results stay until the next ostrane_analyze or ostrane_free on the handle. */
OSTRANE_API int ostrane_analyze(ostrane_analyzer *analyzer, unsigned char *page, int width,
                                int height);

/* The last analysis's tables, in reading order (top, then left); 0 after a failed one. */
OSTRANE_API int ostrane_table_count(const ostrane_analyzer *analyzer);

typedef struct ostrane_table {
    int rows, columns; /* grid rows and columns: the horizontal and vertical lines less one */
    ostrane_rect box;  /* the table's bounding rectangle */
    int cell_count;    /* whole cells, for ostrane_get_cell and ostrane_cut_cell */
} ostrane_table;
/* OSTRANE_OK, or OSTRANE_BAD_ARGUMENT for a table number outside 0..count-1 or a NULL out. */
OSTRANE_API int ostrane_get_table(ostrane_analyzer *analyzer, int table, ostrane_table *out);

/* A whole cell: a cell spanning rows or columns is one record. Its grid lines are column ..
   column + colspan (left to right) and row .. row + rowspan (top to bottom). */
typedef struct ostrane_cell {
    int row, column;     /* top grid row and left grid column */
    int rowspan, colspan;
    ostrane_rect inner;  /* inside its borders: top piece's top to bottom piece's bottom */
    int rule[4];         /* OSTRANE_RULE_... kind per side, indexed by OSTRANE_LEFT... */
    int width[4];        /* each side's width: twips as measured, pixels for an added line */
    int diagonal;        /* 1 when the cell holds a corner-to-corner stroke */
} ostrane_cell;
/* The cells of a table in reading order of their top-left corners. OSTRANE_OK, or
   OSTRANE_BAD_ARGUMENT for a number out of range or a NULL out. */
OSTRANE_API int ostrane_get_cell(ostrane_analyzer *analyzer, int table, int cell,
                                 ostrane_cell *out);

/* The same table as the compatibility layer's record: a cell spanning rows is listed once in
   each of its rows ("pieces"). The record stays the handle's, valid until the next
   ostrane_analyze or ostrane_free; NULL for a table number out of range. */
struct FormStructure;
OSTRANE_API const struct FormStructure *ostrane_table_pieces(const ostrane_analyzer *analyzer,
                                                             int table);

/* A 1-bit image kept by the handle: rows of bytes_per_row bytes, 1 = black, most significant
   bit leftmost; the spare bits of each row's last byte are white. */
typedef struct ostrane_image {
    const unsigned char *bits;
    int width, height, bytes_per_row;
    ostrane_rect rect; /* where it lies on the page */
} ostrane_image;

/* Cuts a whole cell's inner rectangle out of the erased page of the last analysis: exactly its
   pixels, its left column in the first bit of every row. A degenerate cell (inner rectangle of
   width or height below 1) gives OSTRANE_OK and an empty image (0 x 0, bits NULL). The image stays
   the handle's until the next cut-out, ostrane_analyze or ostrane_free. OSTRANE_NO_PAGE when the
   last analysis failed, OSTRANE_BAD_ARGUMENT for a number out of range. */
OSTRANE_API int ostrane_cut_cell(ostrane_analyzer *analyzer, int table, int cell,
                                 ostrane_image *out);
/* The same for any rectangle, which must lie inside the page (OSTRANE_BAD_ARGUMENT otherwise). */
OSTRANE_API int ostrane_cut_rect(ostrane_analyzer *analyzer, ostrane_rect rect, ostrane_image *out);
/* The whole erased page of the last analysis, without a copy; it stays the handle's. */
OSTRANE_API int ostrane_erased_page(ostrane_analyzer *analyzer, ostrane_image *out);

/* The page's skew at the handle's resolution: *skew / *scale (the scale is 2000) rows a ruling
   descends per column, positive when its right end lies lower. The page is only read, and the
   handle's tables stay as they are. OSTRANE_NO_RULING when nothing is long enough to measure
   (*skew and *scale then untouched). */
OSTRANE_API int ostrane_skew(ostrane_analyzer *analyzer, const unsigned char *page, int width,
                             int height, int *skew, int *scale);

/* The code of the handle's last call, and why: a sentence naming what went wrong ("resolution
   100 is outside 2952..47244 pixels per metre", ...), or ostrane_errstr's text of the code. The
   text stays the handle's until its next call. A NULL handle gives OSTRANE_BAD_ARGUMENT. */
OSTRANE_API int ostrane_errcode(const ostrane_analyzer *analyzer);
OSTRANE_API const char *ostrane_errmsg(const ostrane_analyzer *analyzer);

/* Every text the library reported during the handle's last call ("Not enough memory!", "No
   Enough Memory" for a ruling that could not be erased, ...), in order; a call can report and
   still succeed. They go to the handle only, never to the process-wide message handler. The
   first OSTRANE_MAX_MESSAGES are kept, each cut at OSTRANE_MAX_MESSAGE_LENGTH bytes. */
#define OSTRANE_MAX_MESSAGES 32
#define OSTRANE_MAX_MESSAGE_LENGTH 127
OSTRANE_API int ostrane_message_count(const ostrane_analyzer *analyzer);
OSTRANE_API const char *ostrane_message(const ostrane_analyzer *analyzer, int index);

/* ---------------------------------------------------------------------------------------------
 * The compatibility layer: the functions of the first releases, unchanged in what they give.
 * Every function returns 1 on success and 0 on failure (a null page or out-pointer, a side of 0
 * or less: 0 without touching anything). They share one process-wide handle (the last analysed
 * page for FormCellExtract) and one message handler: use them from one thread at a time.
 * A successful GetFormStructure erases the ruling lines it found from the caller's page; a failed
 * one leaves the page untouched.
 */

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
