// The Windows form of the platform layer, checked on Windows itself (under Wine in the build):
// the image block is a moveable, zero-filled global block that stays locked while the context
// lives, the failure switch fails it like any heap request, and reports reach the handler; and
// the build's arithmetic is the one it was configured for (SSE2, each operation rounded to its
// type, as on x86-64). The Linux suites can't see these files; GoogleTest isn't part of the cross
// toolchain, hence the plain checks.
//     platform_test.exe
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "platform/Platform.h"

namespace {
int g_nPassed = 0, g_nFailed = 0;

void Check(bool bOk, const char *pszWhat)
{
    if (bOk) {
        ++g_nPassed;
    } else {
        ++g_nFailed;
        std::printf("FAILED  %s\n", pszWhat);
    }
}
#define CHECK(cond) Check((cond), #cond)

std::vector<std::string> g_texts;
void OSTRANE_CALL Collect(const char *pszText, void *pUser)
{
    static_cast<std::vector<std::string> *>(pUser)->emplace_back(pszText);
}

UINT LockCount(PlatformImageHandle h)
{
    return GlobalFlags(static_cast<HGLOBAL>(h)) & GMEM_LOCKCOUNT;
}

void ImageBlockIsAZeroFilledMoveableGlobalBlock()
{
    PlatformImageHandle h = PlatformAllocImageBlock(5000);
    CHECK(h != nullptr);
    if (!h)
        return;
    CHECK(GlobalSize(static_cast<HGLOBAL>(h)) >= 5000);
    CHECK(LockCount(h) == 0); // a moveable block counts its locks; a fixed one never does
    unsigned char *p = PlatformLockImageBlock(h);
    CHECK(p != nullptr && LockCount(h) == 1);
    bool bZero = p != nullptr;
    for (int i = 0; p && i < 5000; ++i)
        bZero = bZero && p[i] == 0;
    CHECK(bZero);
    PlatformUnlockImageBlock(h);
    CHECK(LockCount(h) == 0);
    PlatformFreeImageBlock(h);
}

// An empty page still gets a block that locks to an address.
void ImageBlockOfNoBytesLocks()
{
    PlatformImageHandle h = PlatformAllocImageBlock(0);
    CHECK(h != nullptr);
    CHECK(h && PlatformLockImageBlock(h) != nullptr);
    if (h) {
        PlatformUnlockImageBlock(h);
        PlatformFreeImageBlock(h);
    }
}

void FailureSwitchFailsTheImageBlock()
{
    const long start = PlatformAllocationCount();
    PlatformFailAllocationAfter(2);
    void *pHeap = PlatformMalloc(8);
    PlatformImageHandle hFailed = PlatformAllocImageBlock(64); // the second request
    PlatformImageHandle hNext = PlatformAllocImageBlock(64);
    CHECK(pHeap != nullptr);
    CHECK(hFailed == nullptr);
    CHECK(hNext != nullptr);
    CHECK(PlatformAllocationCount() - start == 3);
    PlatformFree(pHeap);
    PlatformFreeImageBlock(hNext);
}

// The context keeps its page in the block, locked, and gives it back when it is destroyed; when
// the block can't be had, the set-up says so and the context is still sound to destroy.
void ContextHoldsThePageInALockedBlock()
{
    const unsigned char page[4 * 3] = {0x80, 0x00, 0x01, 0xFF, 0x00, 0x10,
                                       0x00, 0x00, 0x00, 0x0F, 0xF0, 0x01};
    {
        CFormAnalyzer ctx;
        CHECK(ctx.PrepareImage(page, 32, 3, 11811) == 1);
        CHECK(ctx.n_hImage != nullptr && LockCount(ctx.n_hImage) == 1);
        CHECK(ctx.n_pImage != nullptr && std::memcmp(ctx.n_pImage, page, sizeof page) == 0);
    }
    {
        CFormAnalyzer ctx;
        PlatformFailAllocationAfter(1);
        CHECK(ctx.PrepareImage(page, 32, 3, 11811) == 0);
        CHECK(ctx.n_hImage == nullptr);
    }
}

void ReportsReachTheHandler()
{
    std::vector<std::string> texts;
    PlatformSetMessageHandler(Collect, &texts);
    PlatformReport("Not enough memory!");
    PlatformSetMessageHandler(Collect, &g_texts);
    CHECK(texts.size() == 1 && texts[0] == "Not enough memory!");
}
// Built with the library's flags (cmake/windows/): with SSE2 arithmetic no intermediate keeps
// extended precision. 10 - 0.8 * 5 is 6 when the product is rounded to double first (0.8 * 5
// rounds to exactly 4), and just below 6 when it is kept at x87 precision, where truncation then
// gives 5: the rounding that once moved a trimmed rule's edge by a pixel.
void ArithmeticIsTheConfiguredOne()
{
#if OSTRANE_EXPECT_SSE_MATH
    static_assert(__FLT_EVAL_METHOD__ == 0, "float and double are evaluated in their own types");
    const int nExpected = 6;
#else
    const int nExpected = 5;
#endif
    volatile double dShare = 0.8;
    volatile int nThick = 5, nEnd = 10;
    const int nEdge = static_cast<int>(nEnd - dShare * nThick);
    std::printf("platform: floating-point evaluation method %d, 10 - 0.8 * 5 truncates to %d\n",
                static_cast<int>(__FLT_EVAL_METHOD__), nEdge);
    CHECK(nEdge == nExpected);
}
} // namespace

int main()
{
    // No report may open a message box here: a handler is set before anything runs.
    PlatformSetMessageHandler(Collect, &g_texts);
    ImageBlockIsAZeroFilledMoveableGlobalBlock();
    ImageBlockOfNoBytesLocks();
    FailureSwitchFailsTheImageBlock();
    ContextHoldsThePageInALockedBlock();
    ReportsReachTheHandler();
    ArithmeticIsTheConfiguredOne();
    for (const std::string &text : g_texts)
        std::printf("FAILED  unexpected report: %s\n", text.c_str());
    g_nFailed += static_cast<int>(g_texts.size());
    std::printf("platform: %d passed, %d failed\n", g_nPassed, g_nFailed);
    return g_nFailed == 0 ? 0 : 1;
}
