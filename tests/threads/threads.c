/* The analyzer interface on many threads: every page analysed on one thread first, then on 8
   threads at once, each with a handle of its own, each page in three modes (per table with and
   without the shading filter, one block), in a different order on every thread; everything a
   call gives (result code, tables, whole cells, pieces, cut-outs, the erased page, the skew, the
   messages) must be what the single-thread call gave. Built and run under ThreadSanitizer by
   `make test-thread`.
       test_threads [PAGE.pbm ...]     the drawn pages, and these P4 files too */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostrane.h"

enum { THREADS = 8, ROUNDS = 2, MAX_PAGES = 16, MODES = 3 };

/* The settings of a job's mode: per table with the shading filter (the default), per table
   without it, one block. */
static const int SINGLE_BLOCK[MODES] = {0, 0, 1};
static const int SHADING_FILTER[MODES] = {1, 0, 1};
static const char *const MODE_NAMES[MODES] = {"tables", "tables, no shading filter", "one block"};

typedef struct Page {
    const char *name;
    int width, height;
    unsigned char *bits; /* (width + 7) / 8 bytes a row */
} Page;

typedef struct Job {
    const Page *page;
    int mode;
    uint64_t expected;
} Job;

static Page g_pages[MAX_PAGES];
static int g_page_count;
static Job g_jobs[MODES * MAX_PAGES];
static int g_job_count;

/* ---- pages ---- */

static Page *NewPage(const char *name, int width, int height)
{
    Page *p = &g_pages[g_page_count++];
    p->name = name;
    p->width = width;
    p->height = height;
    p->bits = calloc((size_t)height, (size_t)(width + 7) / 8);
    if (!p->bits) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }
    return p;
}

static void Fill(Page *p, int left, int top, int right, int bottom)
{
    const int stride = (p->width + 7) / 8;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            p->bits[(size_t)y * stride + x / 8] |= (unsigned char)(0x80 >> (x % 8));
}

/* A ruled grid of rows x columns cells at (x0, y0), rules `thick` pixels wide, with writing in
   some cells; `merge` > 0 leaves out the rule between two cells every `merge` cells, so that
   the table has cells spanning rows and columns. */
static void DrawGrid(Page *p, int x0, int y0, int rows, int columns, int cw, int ch, int thick,
                     int merge)
{
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int inner = r > 0 && r < rows;
            if (inner && merge && (r * columns + c) % merge == 1)
                continue; /* this cell joins the one above */
            Fill(p, x0 + c * cw, y0 + r * ch, x0 + (c + 1) * cw + thick - 1, y0 + r * ch + thick - 1);
        }
    for (int c = 0; c <= columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const int inner = c > 0 && c < columns;
            if (inner && merge && (r * (columns + 1) + c) % (merge + 2) == 0)
                continue; /* this cell joins the one on its left */
            Fill(p, x0 + c * cw, y0 + r * ch, x0 + c * cw + thick - 1, y0 + (r + 1) * ch + thick - 1);
        }
    for (int r = 0; r < rows; r += 2)
        Fill(p, x0 + cw / 4, y0 + r * ch + ch / 3, x0 + cw / 2, y0 + r * ch + ch / 2);
}

static void DrawPages(void)
{
    DrawGrid(NewPage("grid 5 x 4", 1300, 1000), 100, 100, 5, 4, 260, 150, 3, 0);
    DrawGrid(NewPage("grid with spans", 1400, 1200), 80, 90, 7, 5, 240, 140, 4, 3);
    Page *two = NewPage("two tables", 1600, 1800);
    DrawGrid(two, 100, 100, 3, 3, 400, 150, 3, 0);
    DrawGrid(two, 200, 900, 4, 2, 500, 180, 5, 2);
    Page *skewed = NewPage("sloping rules", 1500, 900);
    for (int i = 0; i < 5; ++i)
        for (int x = 100; x < 1400; ++x)
            Fill(skewed, x, 100 + 150 * i + x / 120, x, 102 + 150 * i + x / 120);
    /* A grid whose header row is shaded grey, printed as a dot every third pixel of every third
       row, with bold writing in it. */
    Page *shaded = NewPage("shaded header", 1300, 900);
    DrawGrid(shaded, 100, 100, 4, 4, 260, 160, 3, 0);
    for (int y = 104; y < 260; y += 3)
        for (int x = 104 + y % 2; x < 1140; x += 3)
            Fill(shaded, x, y, x, y);
    for (int c = 0; c < 4; ++c)
        Fill(shaded, 160 + 260 * c, 160, 260 + 260 * c, 190);
    Page *blank = NewPage("writing only", 900, 700);
    for (int i = 0; i < 20; ++i)
        Fill(blank, 100 + 30 * i, 200 + 7 * i, 115 + 30 * i, 230 + 7 * i);
}

/* The next number of a PBM header, past white space and '#' comments; -1 when there is none. */
static int HeaderNumber(FILE *f)
{
    int c = fgetc(f);
    for (;;) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = fgetc(f);
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = fgetc(f);
        else
            break;
    }
    if (c < '0' || c > '9')
        return -1;
    int n = 0;
    while (c >= '0' && c <= '9' && n < 100000) {
        n = n * 10 + (c - '0');
        c = fgetc(f);
    }
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' ? n : -1; /* one white space ends it */
}

/* A P4 file: "P4", width, height (comments between), one white space, then packed rows. */
static void ReadPbm(const char *path)
{
    FILE *f = fopen(path, "rb");
    int width = -1, height = -1;
    if (f && fgetc(f) == 'P' && fgetc(f) == '4') {
        width = HeaderNumber(f);
        height = width > 0 ? HeaderNumber(f) : -1;
    }
    if (width <= 0 || height <= 0) {
        fprintf(stderr, "%s: not a P4 file\n", path);
        exit(1);
    }
    Page *p = NewPage(path, width, height);
    const size_t n = (size_t)height * ((width + 7) / 8);
    if (fread(p->bits, 1, n, f) != n) {
        fprintf(stderr, "%s: short file\n", path);
        exit(1);
    }
    fclose(f);
}

/* ---- what a call gives, folded into one number ---- */

typedef struct Hash {
    uint64_t h;
} Hash;

static void Bytes(Hash *hash, const void *data, size_t n)
{
    const unsigned char *b = data;
    for (size_t i = 0; i < n; ++i) {
        hash->h ^= b[i];
        hash->h *= 1099511628211ull;
    }
}

static void Int(Hash *hash, int v)
{
    Bytes(hash, &v, sizeof v);
}

static void Image(Hash *hash, const ostrane_image *image)
{
    Int(hash, image->width);
    Int(hash, image->height);
    Int(hash, image->rect.left);
    Int(hash, image->rect.top);
    if (image->bits)
        Bytes(hash, image->bits, (size_t)image->height * image->bytes_per_row);
}

static void Messages(Hash *hash, const ostrane_analyzer *a)
{
    for (int i = 0; i < ostrane_message_count(a); ++i)
        Bytes(hash, ostrane_message(a, i), strlen(ostrane_message(a, i)));
    Bytes(hash, ostrane_errmsg(a), strlen(ostrane_errmsg(a)));
}

/* Runs one job on the handle with a page buffer of the caller's; *tables gets the tables found. */
static uint64_t RunJob(ostrane_analyzer *a, const Job *job, unsigned char *buffer, int *tables)
{
    const Page *p = job->page;
    const size_t n = (size_t)p->height * ((p->width + 7) / 8);
    Hash hash = {1469598103934665603ull};
    memcpy(buffer, p->bits, n);
    if (ostrane_set(a, OSTRANE_SETTING_SINGLE_BLOCK, SINGLE_BLOCK[job->mode]) != OSTRANE_OK ||
        ostrane_set(a, OSTRANE_SETTING_SHADING_FILTER, SHADING_FILTER[job->mode]) != OSTRANE_OK)
        return 0;
    const int code = ostrane_analyze(a, buffer, p->width, p->height);
    Int(&hash, code);
    Messages(&hash, a);
    Bytes(&hash, buffer, n);
    *tables = ostrane_table_count(a);
    for (int t = 0; t < *tables; ++t) {
        ostrane_table table;
        ostrane_get_table(a, t, &table);
        Bytes(&hash, &table, sizeof table);
        const FormStructure *form = ostrane_table_pieces(a, t);
        for (int r = 0; r < form->nRowNum; ++r)
            Bytes(&hash, form->ppCells[r], sizeof(CellRecord) * form->pnCellNum[r]);
        for (int i = 0; i < table.cell_count; ++i) {
            ostrane_cell cell;
            ostrane_image image;
            ostrane_get_cell(a, t, i, &cell);
            Bytes(&hash, &cell, sizeof cell);
            Int(&hash, ostrane_cut_cell(a, t, i, &image));
            Image(&hash, &image);
        }
    }
    ostrane_image page;
    if (ostrane_erased_page(a, &page) == OSTRANE_OK)
        Image(&hash, &page);
    int skew = 0, scale = 0;
    Int(&hash, ostrane_skew(a, p->bits, p->width, p->height, &skew, &scale));
    Int(&hash, skew);
    Int(&hash, scale);
    Messages(&hash, a);
    return hash.h;
}

static size_t LargestPage(void)
{
    size_t largest = 0;
    for (int i = 0; i < g_page_count; ++i) {
        const size_t n = (size_t)g_pages[i].height * ((g_pages[i].width + 7) / 8);
        if (n > largest)
            largest = n;
    }
    return largest;
}

typedef struct Worker {
    pthread_t thread;
    int index;
    int mismatches;
    int failed;
} Worker;

static void *Work(void *arg)
{
    Worker *w = arg;
    ostrane_analyzer *a = ostrane_create();
    unsigned char *buffer = malloc(LargestPage());
    if (!a || !buffer) {
        w->failed = 1;
        return NULL;
    }
    for (int round = 0; round < ROUNDS; ++round)
        for (int k = 0; k < g_job_count; ++k) {
            const Job *job = &g_jobs[(k + w->index * 3 + round) % g_job_count];
            int tables = 0;
            if (RunJob(a, job, buffer, &tables) != job->expected) {
                fprintf(stderr, "thread %d: %s (%s) differs from the single-thread call\n",
                        w->index, job->page->name, MODE_NAMES[job->mode]);
                ++w->mismatches;
            }
        }
    free(buffer);
    ostrane_free(a);
    return NULL;
}

int main(int argc, char **argv)
{
    DrawPages();
    for (int i = 1; i < argc && g_page_count < MAX_PAGES; ++i)
        ReadPbm(argv[i]);
    for (int i = 0; i < g_page_count; ++i)
        for (int mode = 0; mode < MODES; ++mode)
            g_jobs[g_job_count++] = (Job){&g_pages[i], mode, 0};

    /* The single-thread results; most pages must hold tables, or the comparison shows little. */
    ostrane_analyzer *a = ostrane_create();
    unsigned char *buffer = malloc(LargestPage());
    if (!a || !buffer)
        return 1;
    int with_tables = 0;
    for (int k = 0; k < g_job_count; ++k) {
        int tables = 0;
        g_jobs[k].expected = RunJob(a, &g_jobs[k], buffer, &tables);
        with_tables += tables > 0;
    }
    free(buffer);
    ostrane_free(a);
    if (with_tables < g_job_count / 2) {
        fprintf(stderr, "only %d of %d analyses found a table\n", with_tables, g_job_count);
        return 1;
    }

    Worker workers[THREADS];
    for (int i = 0; i < THREADS; ++i) {
        workers[i] = (Worker){0};
        workers[i].index = i;
        if (pthread_create(&workers[i].thread, NULL, Work, &workers[i]) != 0)
            return 1;
    }
    int bad = 0;
    for (int i = 0; i < THREADS; ++i) {
        pthread_join(workers[i].thread, NULL);
        bad += workers[i].mismatches + workers[i].failed;
    }
    printf("%d analyses on %d threads, %d pages with tables of %d: %s\n",
           THREADS * ROUNDS * g_job_count, THREADS, with_tables, g_job_count,
           bad ? "DIFFERENT" : "same as on one thread");
    for (int i = 0; i < g_page_count; ++i)
        free(g_pages[i].bits);
    return bad ? 1 : 0;
}
