// A small form analysed a thousand times in one process (with a crowd of tiny tables and a patch
// of noise now and then): every call gives what the first one gave (records, erased pages, cell
// cut-outs, skew), nothing is reported, and the library holds no more heap blocks after the last
// round than after the first, none once its retained images are released.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interface/ModuleState.h"
#include "ostrane.h"
#include "platform/Platform.h"
#include "support/HostilePages.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
const int RES_300 = 11811;
const int ROUNDS = 1000;

// A small ruled form: a spanning cell, a double rule, a diagonal, writing, specks below it.
TestPage SmallForm()
{
    TestPage page(640, 420);
    DrawGrid(page, {40, 200, 360, 600}, {40, 120, 200, 280, 380}, 2);
    page.HLine(40, 601, 125, 2);
    for (int y = 202; y < 280; ++y) // no rule between columns 1 and 2 in row 2
        page.Clear(200, y), page.Clear(201, y);
    page.Line(43, 43, 198, 118, 2);
    for (int i = 0; i < 40; ++i) {
        const int x = 220 + (i % 10) * 12, y = 140 + (i / 10) * 14;
        page.FillRect(x, y, x + 2, y + 9);
    }
    const TestPage specks = MakeNoisePage(page.width, 60, 2, 3); // specks below the table
    std::memcpy(page.data() + static_cast<size_t>(page.height - 60) * page.bytesPerRow,
                specks.data(), specks.bits.size());
    return page;
}

// Everything one round hands out, flattened for comparison.
struct Round {
    int nStructure = -1, nTables = -1, nSkew = -1, nScale = 0, nSkewValue = 0, nCut = -1;
    std::vector<int> form;   // rows, columns, cell counts, then every cell's 18 ints
    std::vector<int> tables; // the same per table, with its box
    std::vector<unsigned char> erased, erasedByTables, cut;
    bool operator==(const Round &o) const
    {
        return nStructure == o.nStructure && nTables == o.nTables && nSkew == o.nSkew &&
               nScale == o.nScale && nSkewValue == o.nSkewValue && nCut == o.nCut &&
               form == o.form && tables == o.tables && erased == o.erased &&
               erasedByTables == o.erasedByTables && cut == o.cut;
    }
};

void Flatten(const FormStructure &f, std::vector<int> &out)
{
    out.push_back(f.nRowNum);
    out.push_back(f.nColNum);
    for (int r = 0; r < f.nRowNum; ++r) {
        out.push_back(f.pnCellNum[r]);
        const int *p = reinterpret_cast<const int *>(f.ppCells[r]);
        out.insert(out.end(), p, p + f.pnCellNum[r] * 18);
    }
}

Round Analyse(const TestPage &original)
{
    Round r;
    TestPage page = original;
    FormStructure *pForm = nullptr;
    r.nStructure = GetFormStructure(page.data(), page.width, page.height, RES_300, &pForm);
    if (pForm) {
        Flatten(*pForm, r.form);
        if (pForm->nRowNum > 0 && pForm->pnCellNum[0] > 0) {
            const CellRecord &c = pForm->ppCells[0][0];
            FormRect rect = {c.nLeft, c.nTop, c.nRight, c.nBottom};
            unsigned char *pCell = nullptr;
            r.nCut = FormCellExtract(&pCell, &rect);
            if (r.nCut == 1)
                r.cut.assign(pCell, pCell + (rect.nBottom - rect.nTop + 1) *
                                                (rect.nRight / 8 - rect.nLeft / 8 + 1));
        }
    }
    FreeFormStructure(&pForm);
    r.erased = page.bits;

    page = original;
    FormTables *pTables = nullptr;
    r.nTables = GetFormTables(page.data(), page.width, page.height, RES_300, &pTables);
    for (int t = 0; pTables && t < pTables->nTableNum; ++t) {
        const FormRect &box = pTables->pBoxes[t];
        r.tables.insert(r.tables.end(), {box.nLeft, box.nTop, box.nRight, box.nBottom});
        Flatten(pTables->pTables[t], r.tables);
    }
    FreeFormTables(&pTables);
    r.erasedByTables = page.bits;

    r.nSkew = GetFormSkew(original.data(), original.width, original.height, RES_300, &r.nScale,
                          &r.nSkewValue);
    return r;
}

TEST(Stress, AThousandRoundsGiveTheSameResultsAndHoldNoMoreMemory)
{
    const std::vector<TestPage> pages = {SmallForm(), MakeTinyTablesPage(3, 2),
                                         MakeNoisePage(150, 150, 10, 5)};
    MessageCapture messages;
    ReleaseModuleImages();
    const long nStart = PlatformLiveBlockCount();
    std::vector<Round> first;
    for (const TestPage &page : pages)
        first.push_back(Analyse(page));
    ASSERT_EQ(first[0].nStructure, 1);
    ASSERT_EQ(first[0].nCut, 1);
    ASSERT_EQ(first[1].nTables, 1);
    // After a round, the module holds the page of the last successful analysis and one cut-out.
    const long nHeld = PlatformLiveBlockCount();
    EXPECT_LE(nHeld - nStart, 2);

    // The form every round, the other pages every tenth, to keep the test quick.
    for (int round = 1; round < ROUNDS; ++round) {
        for (size_t p = 0; p < pages.size(); ++p)
            if (p == 0 || round % 10 == 0) {
                ASSERT_TRUE(Analyse(pages[p]) == first[p]) << "round " << round << ", page " << p;
            }
        ASSERT_EQ(PlatformLiveBlockCount(), nHeld) << "round " << round;
    }
    ReleaseModuleImages();
    EXPECT_EQ(PlatformLiveBlockCount(), nStart);
    EXPECT_TRUE(messages.texts.empty());
}
} // namespace
