#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace {
TEST(AllocationSwitch, FailsExactlyTheNthRequestOnce)
{
    PlatformFailAllocationAfter(3);
    void *a = PlatformMalloc(8);
    void *b = PlatformCalloc(2, 4);
    void *c = PlatformMalloc(8); // the third request fails
    void *d = PlatformRealloc(a, 64);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    PlatformFree(b);
    PlatformFree(d);
}

TEST(AllocationSwitch, AFailedReallocationKeepsTheOldBlock)
{
    auto *p = static_cast<int *>(PlatformMalloc(sizeof(int)));
    ASSERT_NE(p, nullptr);
    *p = 42;
    PlatformFailAllocationAfter(1);
    EXPECT_EQ(PlatformRealloc(p, 100 * sizeof(int)), nullptr);
    EXPECT_EQ(*p, 42);
    PlatformFree(p);
}

TEST(AllocationSwitch, EveryKindOfRequestCountsAndNegativeDisarms)
{
    const long start = PlatformAllocationCount();
    void *a = PlatformMalloc(1);
    void *b = PlatformCalloc(1, 1);
    void *c = PlatformRealloc(nullptr, 1);
    PlatformImageHandle h = PlatformAllocImageBlock(16);
    EXPECT_EQ(PlatformAllocationCount() - start, 4);
    PlatformFailAllocationAfter(1);
    PlatformFailAllocationAfter(-1);
    void *e = PlatformMalloc(1);
    EXPECT_NE(e, nullptr);
    PlatformFree(a);
    PlatformFree(b);
    PlatformFree(c);
    PlatformFree(e);
    PlatformFreeImageBlock(h);
}

TEST(ImageBlock, IsZeroFilledAndStaysInPlace)
{
    PlatformImageHandle h = PlatformAllocImageBlock(1000);
    ASSERT_NE(h, nullptr);
    unsigned char *p = PlatformLockImageBlock(h);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(p[i], 0);
    PlatformUnlockImageBlock(h);
    EXPECT_EQ(PlatformLockImageBlock(h), p);
    PlatformFreeImageBlock(h);
}

TEST(ZeroLengthRequests, StillYieldARealBlock)
{
    void *a = PlatformCalloc(0, 16);
    void *b = PlatformMalloc(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    PlatformFree(a);
    PlatformFree(b);
}
} // namespace

// A thread keeps the working blocks it gave back, two at most, and hands out the largest while it
// is large enough; every take is a request the switch can fail, a kept block is not live, a larger
// request gets a new block, the smallest of three goes on return, and a block beyond the kept
// size is released on return. Another thread never sees them.
TEST(WorkBlock, IsKeptPerThreadAndStillCountsAsARequest)
{
    const long live = PlatformLiveBlockCount();
    size_t held = 0;
    void *a = PlatformTakeWorkBlock(1000, &held);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(held, 1000u);
    EXPECT_EQ(PlatformLiveBlockCount(), live + 1);
    PlatformReturnWorkBlock(a, held);
    EXPECT_EQ(PlatformLiveBlockCount(), live);

    const long requests = PlatformAllocationCount();
    void *b = PlatformTakeWorkBlock(500, &held);
    EXPECT_EQ(b, a);
    EXPECT_EQ(held, 1000u);
    EXPECT_EQ(PlatformAllocationCount(), requests + 1);
    PlatformReturnWorkBlock(b, held);

    PlatformFailAllocationAfter(1);
    EXPECT_EQ(PlatformTakeWorkBlock(500, &held), nullptr);
    EXPECT_EQ(held, 0u);
    EXPECT_TRUE(PlatformTakeExhaustion());

    void *other = a;
    std::thread([&other] {
        size_t n = 0;
        other = PlatformTakeWorkBlock(500, &n);
        PlatformReturnWorkBlock(other, n);
    }).join();
    EXPECT_NE(other, a);

    void *c = PlatformTakeWorkBlock(500, &held); // the failed take kept it for the thread
    EXPECT_EQ(c, a);
    PlatformReturnWorkBlock(c, held);
    void *d = PlatformTakeWorkBlock(4000, &held); // more than the kept block holds: a new one
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, a);
    EXPECT_EQ(held, 4000u);
    PlatformReturnWorkBlock(d, held); // kept beside the first

    size_t heldE = 0, heldF = 0, heldG = 0;
    void *e = PlatformTakeWorkBlock(16, &heldE); // the largest first
    void *f = PlatformTakeWorkBlock(16, &heldF);
    void *g = PlatformTakeWorkBlock(16, &heldG); // none kept any more: a new one
    EXPECT_EQ(e, d);
    EXPECT_EQ(heldE, 4000u);
    EXPECT_EQ(f, a);
    EXPECT_EQ(heldF, 1000u);
    EXPECT_EQ(heldG, 16u);
    EXPECT_EQ(PlatformLiveBlockCount(), live + 3);
    PlatformReturnWorkBlock(g, heldG);
    PlatformReturnWorkBlock(e, heldE);
    PlatformReturnWorkBlock(f, heldF); // in place of the 16 bytes
    EXPECT_EQ(PlatformLiveBlockCount(), live);
    e = PlatformTakeWorkBlock(16, &heldE);
    f = PlatformTakeWorkBlock(16, &heldF);
    EXPECT_EQ(heldE + heldF, 5000u);
    PlatformReturnWorkBlock(e, heldE);
    PlatformReturnWorkBlock(f, heldF);

    void *big = PlatformTakeWorkBlock(PLATFORM_KEPT_WORK_BLOCK + 1, &held);
    ASSERT_NE(big, nullptr);
    PlatformReturnWorkBlock(big, held); // released, not kept
    void *h = PlatformTakeWorkBlock(16, &held);
    EXPECT_EQ(held, 4000u);
    PlatformReturnWorkBlock(h, held);
    EXPECT_EQ(PlatformLiveBlockCount(), live);
}

// Blocks carved from a group behave as heap blocks of their own: each counts as live until it is
// released, in any order; one that must grow moves out with its contents; a group too small for a
// block refuses it; opening a group is one request the switch can fail.
TEST(BlockGroup, CarvedBlocksAreOrdinaryBlocks)
{
    const long live = PlatformLiveBlockCount();
    PlatformBlockGroup *group = PlatformOpenBlockGroup(3, 12 + 24 + 1);
    ASSERT_NE(group, nullptr);
    auto *a = static_cast<int *>(PlatformTakeFromGroup(group, 12));
    auto *b = static_cast<int *>(PlatformTakeFromGroup(group, 24));
    auto *c = static_cast<char *>(PlatformTakeFromGroup(group, 1));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(PlatformTakeFromGroup(group, 4096), nullptr);
    PlatformCloseBlockGroup(group);
    EXPECT_EQ(PlatformLiveBlockCount(), live + 3);
    for (int i = 0; i < 3; ++i)
        a[i] = 10 + i;
    for (int i = 0; i < 6; ++i)
        b[i] = 20 + i;
    *c = 'x';
    EXPECT_EQ(PlatformRealloc(a, 12), a); // room enough: stays
    auto *grown = static_cast<int *>(PlatformRealloc(a, 400 * sizeof(int)));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[0] + grown[1] + grown[2], 10 + 11 + 12);
    grown[399] = 1; // the new room is real
    EXPECT_EQ(b[5], 25); // its neighbours are untouched
    EXPECT_EQ(*c, 'x');
    PlatformFree(c);
    PlatformFree(grown);
    PlatformFree(b);
    EXPECT_EQ(PlatformLiveBlockCount(), live);

    PlatformFailAllocationAfter(1);
    EXPECT_EQ(PlatformOpenBlockGroup(1, 8), nullptr);
    EXPECT_TRUE(PlatformTakeExhaustion());
    PlatformCloseBlockGroup(PlatformOpenBlockGroup(0, 0)); // an empty group goes at once
    EXPECT_EQ(PlatformLiveBlockCount(), live);
}

TEST(ImageBlock, ACopyHoldsItsSourceAndCountsAsOneRequest)
{
    unsigned char source[300];
    for (int i = 0; i < 300; ++i)
        source[i] = static_cast<unsigned char>(i * 7);
    const long start = PlatformAllocationCount();
    PlatformImageHandle h = PlatformAllocImageBlockCopy(source, sizeof source);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PlatformAllocationCount() - start, 1);
    EXPECT_EQ(std::memcmp(PlatformLockImageBlock(h), source, sizeof source), 0);
    PlatformUnlockImageBlock(h);
    PlatformFreeImageBlock(h);
    PlatformFailAllocationAfter(1);
    EXPECT_EQ(PlatformAllocImageBlockCopy(source, sizeof source), nullptr);
    EXPECT_TRUE(PlatformTakeExhaustion());
}

// The memory of a released image block stays with its thread for the next one that fits, which
// still comes zero-filled or holding its copy; a larger one takes its place. Each is one request
// and none is live once released.
TEST(ImageBlock, ItsMemoryIsKeptForTheThreadsNextPage)
{
    const long live = PlatformLiveBlockCount();
    std::vector<unsigned char> source(5000, 0xA5);
    PlatformImageHandle h = PlatformAllocImageBlockCopy(source.data(), 300);
    ASSERT_NE(h, nullptr);
    unsigned char *const pFirst = PlatformLockImageBlock(h);
    PlatformFreeImageBlock(h);

    const long start = PlatformAllocationCount();
    h = PlatformAllocImageBlock(200);
    EXPECT_EQ(PlatformAllocationCount() - start, 1);
    EXPECT_EQ(PlatformLockImageBlock(h), pFirst);
    EXPECT_EQ(std::vector<unsigned char>(pFirst, pFirst + 200), std::vector<unsigned char>(200, 0));
    EXPECT_EQ(PlatformLiveBlockCount(), live + 1);
    PlatformFreeImageBlock(h);

    h = PlatformAllocImageBlockCopy(source.data(), source.size()); // more than it holds
    ASSERT_NE(h, nullptr);
    unsigned char *const pLarger = PlatformLockImageBlock(h);
    EXPECT_EQ(std::vector<unsigned char>(pLarger, pLarger + source.size()), source);
    PlatformFreeImageBlock(h);
    h = PlatformAllocImageBlockCopy(source.data(), 300);
    EXPECT_EQ(PlatformLockImageBlock(h), pLarger);
    PlatformFreeImageBlock(h);
    EXPECT_EQ(PlatformLiveBlockCount(), live);
}
