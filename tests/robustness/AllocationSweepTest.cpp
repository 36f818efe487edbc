// Every allocation of the entry points made to fail, one at a time, on realistic pages: each run
// ends with 0 or 1, reports what failed, leaves the caller's page and out-pointer as a failure
// should, and leaks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interface/ModuleState.h"
#include "ostrane.h"
#include "platform/Platform.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
const int RES_300 = 11811;

// Writing-like marks: short strokes and small frames, deterministic.
void Scribble(TestPage &page, int left, int top, int right, int bottom, unsigned seed)
{
    for (int y = top; y + 12 < bottom; y += 18)
        for (int x = left; x + 10 < right; x += 14) {
            seed = seed * 1664525u + 1013904223u;
            switch ((seed >> 16) % 4) {
            case 0: page.VLine(x, y, y + 10, 2); break;
            case 1: page.HLine(x, x + 8, y + 5, 2); break;
            case 2: page.FrameRect(x, y + 3, x + 8, y + 11, 1); break;
            default: break;
            }
        }
}

// A dense form: ruled rows and columns, a double rule, a spanning cell, a diagonal, writing.
TestPage DenseForm()
{
    TestPage page(900, 700);
    DrawGrid(page, {50, 200, 400, 600, 850}, {50, 130, 210, 290, 370, 450, 530, 650}, 3);
    page.HLine(50, 852, 136, 2);                      // a second stroke under the header rule
    for (int y = 213; y < 290; ++y)                   // no rule between columns 1 and 2 in row 2
        for (int x = 400; x < 403; ++x)
            page.Clear(x, y);
    page.Line(54, 54, 198, 128, 2);                   // a diagonal in the top-left cell
    Scribble(page, 210, 140, 390, 200, 7);
    Scribble(page, 410, 300, 840, 360, 9);
    Scribble(page, 60, 540, 840, 640, 11);
    return page;
}

// The same form sheared by one row in a hundred.
TestPage SkewedForm()
{
    const TestPage flat = DenseForm();
    TestPage page(flat.width, flat.height + 12);
    for (int y = 0; y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x)
            if (flat.Get(x, y))
                page.Set(x, y + x / 100);
    return page;
}

// Writing and a heading rule, but no table.
TestPage NoTable()
{
    TestPage page(900, 500);
    page.HLine(50, 850, 40, 3);
    Scribble(page, 50, 60, 850, 480, 5);
    return page;
}

struct Page {
    const char *name;
    TestPage page;
    int nTable; // what the analysis gives when no allocation fails; -1 when it may go either way
};

std::vector<Page> Pages()
{
    return {{"dense form", DenseForm(), 1}, {"skewed form", SkewedForm(), 1},
            {"no table", NoTable(), -1}};
}

// Runs `call` once to count its allocations, then once with each of them failing. `check` sees
// every failing run's result, the messages it reported and the page as it stands after it.
// The skew path alone reports no failed image block: bSilentImageBlock lets its first request
// (the image block) fail without a message.
// Returns the result of the run in which nothing fails.
int Sweep(const std::string &name, const TestPage &original,
          const std::function<int(TestPage &)> &call,
          const std::function<void(int, const TestPage &)> &check, bool bSilentImageBlock = false)
{
    long nAllocations = 0;
    int nResult = -1;
    {
        TestPage page = original;
        const long before = PlatformAllocationCount();
        nResult = call(page);
        nAllocations = PlatformAllocationCount() - before;
    }
    EXPECT_GT(nAllocations, 0) << name;
    for (long n = 1; n <= nAllocations; ++n) {
        SCOPED_TRACE(name + ", allocation " + std::to_string(n));
        TestPage page = original;
        MessageCapture messages;
        ReleaseModuleImages();
        const long live = PlatformLiveBlockCount();
        PlatformFailAllocationAfter(n);
        const int r = call(page);
        PlatformFailAllocationAfter(-1);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        if (!(bSilentImageBlock && n == 1)) {
            EXPECT_FALSE(messages.texts.empty()) << "a failed allocation went unreported";
        }
        check(r, page);
        // Whatever the call handed out has been released by `call`; the retained page and cell
        // image belong to the module and are released here, so nothing else may be left.
        ReleaseModuleImages();
        EXPECT_EQ(PlatformLiveBlockCount(), live);
        if (::testing::Test::HasFatalFailure())
            break;
    }
    return nResult;
}

// One call of a structure entry point: its result, with the out-pointer checked on failure and
// the record released.
int CallStructure(TestPage &page)
{
    FormStructure *pForm = reinterpret_cast<FormStructure *>(0x1);
    const int r = GetFormStructure(page.data(), page.width, page.height, RES_300, &pForm);
    if (r == 0) {
        EXPECT_EQ(pForm, nullptr);
    }
    FreeFormStructure(&pForm);
    return r;
}

int CallTables(TestPage &page)
{
    FormTables *pTables = reinterpret_cast<FormTables *>(0x1);
    const int r = GetFormTables(page.data(), page.width, page.height, RES_300, &pTables);
    if (r == 0) {
        EXPECT_EQ(pTables, nullptr);
    }
    FreeFormTables(&pTables);
    return r;
}

TEST(AllocationSweep, GetFormStructureAndGetFormTables)
{
    for (auto call : {CallStructure, CallTables})
        for (const Page &p : Pages()) {
            const int r = Sweep(p.name, p.page, call, [&p](int r, const TestPage &page) {
                if (r == 0) {
                    EXPECT_EQ(page.bits, p.page.bits) << "a failed call changed the page";
                }
            });
            if (p.nTable >= 0) {
                EXPECT_EQ(r, p.nTable) << p.name;
            }
        }
}

TEST(AllocationSweep, GetFormSkew)
{
    for (const Page &p : Pages()) {
        const int r = Sweep(p.name, p.page,
              [](TestPage &page) {
                  int nScale = -7, nSkew = -9;
                  const int r =
                      GetFormSkew(page.data(), page.width, page.height, RES_300, &nScale, &nSkew);
                  if (r == 0) {
                      EXPECT_EQ(nScale, -7);
                      EXPECT_EQ(nSkew, -9);
                  }
                  return r;
              },
              [&p](int, const TestPage &page) { EXPECT_EQ(page.bits, p.page.bits); }, true);
        EXPECT_EQ(r, 1) << p.name;
    }
}

TEST(AllocationSweep, FormCellExtract)
{
    TestPage page = DenseForm();
    FormStructure *pForm = nullptr;
    ASSERT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &pForm), 1);
    const CellRecord k = pForm->ppCells[1][1];
    FreeFormStructure(&pForm);
    for (long n = 1; n <= 2; ++n) {
        MessageCapture messages;
        FormRect rect{k.nLeft, k.nTop, k.nRight, k.nBottom};
        unsigned char *pCell = nullptr;
        ASSERT_EQ(FormCellExtract(&pCell, &rect), 1);
        const long live = PlatformLiveBlockCount();
        PlatformFailAllocationAfter(n);
        EXPECT_EQ(FormCellExtract(&pCell, &rect), 0);
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(pCell, nullptr);
        EXPECT_EQ(messages.texts.size(), 1u);
        // The previous cut-out was released and the new one not kept.
        EXPECT_EQ(PlatformLiveBlockCount(), live - 1);
    }
    ReleaseModuleImages();
}
} // namespace
