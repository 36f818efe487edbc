// The memory budget of a batch: pages take their share from the header's size and wait for one
// another only when they would not fit together; a page larger than the budget runs alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "prepare/PageMemory.h"

namespace {

TEST(PageMemory, PagesShareTheBudgetAndALargeOneRunsAlone)
{
    PageMemoryBudget budget(100);
    EXPECT_TRUE(budget.TryTake(60));
    EXPECT_FALSE(budget.TryTake(60)); // 120 would not fit
    EXPECT_TRUE(budget.TryTake(40));
    budget.Give(60);
    EXPECT_TRUE(budget.TryTake(60));
    budget.Give(60);
    budget.Give(40);
    EXPECT_TRUE(budget.TryTake(500)); // alone, a page may take more than the whole budget
    EXPECT_FALSE(budget.TryTake(1));  // and nothing runs beside it
    budget.Give(500);
    EXPECT_TRUE(budget.TryTake(100));
    budget.Give(100);
}

TEST(PageMemory, AWaitingPageGoesOnWhenAnotherGivesBack)
{
    PageMemoryBudget budget(100);
    budget.Take(80);
    std::atomic<bool> taken{false};
    std::thread waiting([&] {
        budget.Take(50);
        taken = true;
    });
    // It cannot have taken its share: 130 would not fit, and the budget says so now.
    EXPECT_FALSE(budget.TryTake(30));
    EXPECT_FALSE(taken);
    budget.Give(80);
    waiting.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(budget.TryTake(60)); // the waiting page holds its 50
    budget.Give(50);
}

TEST(PageMemory, APageCostsItsBitsSeveralTimesAndItsHeldGrey)
{
    ImageHeader bilevel;
    bilevel.width = 2480;
    bilevel.height = 3508;
    bilevel.bilevel = true;
    ImageHeader grey = bilevel;
    grey.bilevel = false;
    const size_t bits = size_t(310) * 3508;
    EXPECT_GE(PageWorkingBytes(bilevel), 2 * bits); // the page and its erased copy at least
    EXPECT_EQ(PageWorkingBytes(grey), PageWorkingBytes(bilevel) + size_t(2480) * 3508);
    ImageHeader huge = grey;
    huge.width = huge.height = 40000; // counted, then read again: its grey is not held whole
    EXPECT_LT(PageWorkingBytes(huge), size_t(40000) * 40000);
    EXPECT_GT(DefaultBatchMemory(), size_t(0));
}
} // namespace
