#include <gtest/gtest.h>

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
