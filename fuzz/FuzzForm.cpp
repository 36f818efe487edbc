// Fuzz target of the C interface: one page from the input (FormInput.h), analysed by every entry
// point in the order a host uses them. Besides the sanitizers' own findings it stops on a broken
// promise of the interface: a failed call that changed the page or left a record behind, a
// successful one that drew on the page or gave out a record that cannot be walked, a cut-out
// that does not match its rectangle, a skew without its scale.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FormInput.h"
#include "ostrane.h"

using namespace fuzzform;

namespace {
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "fuzz_form: broken promise at line %d: %s\n", __LINE__,      \
                         #condition);                                                          \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

void OSTRANE_CALL Discard(const char *, void *) {}

struct FreeBlock {
    void operator()(unsigned char *p) const { std::free(p); }
};
using Block = std::unique_ptr<unsigned char, FreeBlock>;

// A heap block of exactly n bytes (n may be 0: the block is then real but has no byte to read),
// so that the sanitizer sees any access beyond the page.
Block CopyOf(const std::vector<unsigned char> &bytes)
{
    Block block(static_cast<unsigned char *>(std::malloc(bytes.size())));
    FUZZ_CHECK(block != nullptr);
    if (!bytes.empty())
        std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

volatile unsigned sink; // keeps the reads of the records from being optimised away

// The cell image that the library last handed out: it stays the library's, and is released by
// the next cut-out or the next successful analysis.
unsigned char *cellImage = nullptr;

// What the out-pointers hold before a call, to see that a failed call resets them.
struct {
    FormStructure form;
    FormTables tables;
} notSet;

// Cuts a rectangle and checks the cut-out: on success the rectangle was valid for a page of
// width x height, comes back widened to whole bytes, and every byte of the image can be read.
void Extract(FormRect rect, int width, int height)
{
    const FormRect asked = rect;
    unsigned char *before = cellImage;
    const int ok = FormCellExtract(&cellImage, &rect);
    FUZZ_CHECK(ok == 0 || ok == 1);
    const bool valid = asked.nLeft >= 0 && asked.nTop >= 0 && asked.nLeft <= asked.nRight &&
                       asked.nTop <= asked.nBottom && asked.nRight < width &&
                       asked.nBottom < height;
    if (!ok) {
        if (!valid) // refused before anything changes
            FUZZ_CHECK(cellImage == before && std::memcmp(&rect, &asked, sizeof rect) == 0);
        return;
    }
    FUZZ_CHECK(valid && cellImage != nullptr);
    FUZZ_CHECK(rect.nLeft == asked.nLeft / 8 * 8 && rect.nRight == asked.nRight / 8 * 8 + 7);
    FUZZ_CHECK(rect.nTop == asked.nTop && rect.nBottom == asked.nBottom);
    const size_t bytes = static_cast<size_t>(rect.nBottom - rect.nTop + 1) *
                         ((rect.nRight - rect.nLeft + 1) / 8);
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += cellImage[i];
    sink = sum;
}

// Walks a record as a host would, reading every cell, and cuts out every cell.
void WalkStructure(const FormStructure &form, int width, int height)
{
    FUZZ_CHECK(form.nRowNum >= 0 && form.nColNum >= 0);
    FUZZ_CHECK(form.nRowNum == 0 || (form.pnCellNum && form.ppCells));
    for (int r = 0; r < form.nRowNum; ++r) {
        FUZZ_CHECK(form.pnCellNum[r] >= 0);
        FUZZ_CHECK(form.pnCellNum[r] == 0 || form.ppCells[r]);
        for (int c = 0; c < form.pnCellNum[r]; ++c) {
            CellRecord cell;
            std::memcpy(&cell, &form.ppCells[r][c], sizeof cell);
            sink = cell.nLeftLine + cell.nTopLine + cell.nRightLine + cell.nBottomLine +
                   cell.nLeftRule + cell.nTopRule + cell.nRightRule + cell.nBottomRule +
                   cell.nLeftWidth + cell.nTopWidth + cell.nRightWidth + cell.nBottomWidth +
                   cell.nDiagonal + cell.nFirstPiece;
            Extract({cell.nLeft, cell.nTop, cell.nRight, cell.nBottom}, width, height);
        }
    }
}

// A successful analysis only clears pixels: every black pixel of the result was black before.
void CheckOnlyCleared(const unsigned char *after, const std::vector<unsigned char> &before)
{
    for (size_t i = 0; i < before.size(); ++i)
        FUZZ_CHECK((after[i] & ~before[i]) == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetFormMessageHandler(Discard, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FormInput in = DecodeFormInput(data, size);
    const bool readable = !in.page.empty();

    // The one-block analysis, its cells and a rectangle straight from the input.
    {
        Block page = CopyOf(in.page);
        FormStructure *form = &notSet.form; // must come back null on failure
        const int ok = GetFormStructure(in.nullPage ? nullptr : page.get(), in.width, in.height,
                                        in.resolution, &form);
        FUZZ_CHECK(ok == 0 || ok == 1);
        if (ok) {
            FUZZ_CHECK(readable && !in.nullPage && form != nullptr);
            cellImage = nullptr; // released by the successful analysis
            CheckOnlyCleared(page.get(), in.page);
            WalkStructure(*form, in.width, in.height);
            Extract(in.rect, in.width, in.height);
        } else {
            FUZZ_CHECK(form == nullptr);
            FUZZ_CHECK(in.page.empty() || std::memcmp(page.get(), in.page.data(), in.page.size()) == 0);
        }
        FUZZ_CHECK(FreeFormStructure(&form) == 1 && form == nullptr);
    }

    // Every table on its own.
    {
        Block page = CopyOf(in.page);
        FormTables *tables = &notSet.tables;
        const int ok = GetFormTables(in.nullPage ? nullptr : page.get(), in.width, in.height,
                                     in.resolution, &tables);
        FUZZ_CHECK(ok == 0 || ok == 1);
        if (ok) {
            FUZZ_CHECK(readable && !in.nullPage && tables != nullptr);
            cellImage = nullptr;
            CheckOnlyCleared(page.get(), in.page);
            FUZZ_CHECK(tables->nTableNum >= 1 && tables->pTables && tables->pBoxes);
            for (int t = 0; t < tables->nTableNum; ++t) {
                const FormRect &box = tables->pBoxes[t];
                sink = box.nLeft + box.nTop + box.nRight + box.nBottom;
                WalkStructure(tables->pTables[t], in.width, in.height);
            }
        } else {
            FUZZ_CHECK(tables == nullptr);
            FUZZ_CHECK(in.page.empty() || std::memcmp(page.get(), in.page.data(), in.page.size()) == 0);
        }
        FUZZ_CHECK(FreeFormTables(&tables) == 1 && tables == nullptr);
    }

    // The skew only reads the page.
    {
        Block page = CopyOf(in.page);
        int scale = -7, skew = -7;
        const int ok = GetFormSkew(in.nullPage ? nullptr : page.get(), in.width, in.height,
                                   in.resolution, &scale, &skew);
        FUZZ_CHECK(ok == 0 || ok == 1);
        if (ok)
            FUZZ_CHECK(readable && !in.nullPage && scale == 2000);
        else
            FUZZ_CHECK(scale == -7 && skew == -7);
        FUZZ_CHECK(in.page.empty() || std::memcmp(page.get(), in.page.data(), in.page.size()) == 0);
    }
    return 0;
}
