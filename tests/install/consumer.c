/* A library user's program: draws a 3 x 2 grid, analyses it on a handle and through the
   compatibility layer, and checks the header's version against the library's. Exit status 0 when
   everything agrees. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ostrane.h>

/* Bytes per row at one bit per pixel, rounded up to whole bytes: (800 + 7) / 8 = 100. */
enum { WIDTH = 800, HEIGHT = 600, STRIDE = (WIDTH + 7) / 8 };

/* Blackens a rectangle whose right and bottom edges are included. The leftmost pixel of a byte is
   its highest bit, so x = 100 sets 0x08 in byte 12. Nothing is clipped: coordinates must lie on
   the page. */
static void Fill(unsigned char *page, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            page[y * STRIDE + x / 8] |= (unsigned char)(0x80 >> (x % 8));
}

int main(void)
{
    if (ostrane_version_number() != OSTRANE_VERSION_NUMBER ||
        strcmp(ostrane_version(), OSTRANE_VERSION_STRING) != 0) {
        fprintf(stderr, "header %s, library %s\n", OSTRANE_VERSION_STRING, ostrane_version());
        return 1;
    }
    /* Zeroed because Fill only sets bits. */
    unsigned char *page = calloc(HEIGHT, STRIDE);
    unsigned char *copy = malloc((size_t)HEIGHT * STRIDE);
    if (!page || !copy)
        return 1;
    for (int i = 0; i <= 3; ++i)
        Fill(page, 100, 100 + 120 * i, 703, 103 + 120 * i);
    for (int i = 0; i <= 2; ++i)
        Fill(page, 100 + 300 * i, 100, 103 + 300 * i, 463);
    /* Copied before the analysis, which erases in its page, so both calls start from the same
       pixels. */
    memcpy(copy, page, (size_t)HEIGHT * STRIDE);

    ostrane_analyzer *a = ostrane_create();
    ostrane_table table;
    if (!a || ostrane_analyze(a, page, WIDTH, HEIGHT) != OSTRANE_OK ||
        ostrane_get_table(a, 0, &table) != OSTRANE_OK) {
        fprintf(stderr, "analysis: %s\n", a ? ostrane_errmsg(a) : "no handle");
        return 1;
    }
    FormStructure *form = NULL;
    const int legacy = GetFormStructure(copy, WIDTH, HEIGHT, 11811, &form);
    /* The test of legacy comes before form is read, since form starts as NULL. */
    const int ok = ostrane_table_count(a) == 1 && table.rows == 3 && table.columns == 2 &&
                   table.cell_count == 6 && legacy == 1 && form->nRowNum == 3 &&
                   form->nColNum == 2 && memcmp(page, copy, (size_t)HEIGHT * STRIDE) == 0;
    printf("ostrane %s: %d table, %d x %d, %d cells\n", ostrane_version(), ostrane_table_count(a),
           table.rows, table.columns, table.cell_count);
    FreeFormStructure(&form);
    ostrane_free(a);
    free(page);
    free(copy);
    return ok ? 0 : 1;
}
