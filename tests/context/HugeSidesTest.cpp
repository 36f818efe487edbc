// Sides far beyond the limit, up to INT_MAX, are refused like any other oversized side: the
// derived row length is still computed (and must not overflow), nothing is allocated, and every
// entry point gives 0 with a null record.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "platform/Platform.h"

namespace {
TEST(HugeSides, IntMaxWidthIsRefusedWithoutOverflow)
{
    std::vector<unsigned char> page(16, 0xFF);
    {
        CFormAnalyzer ctx;
        const long before = PlatformAllocationCount();
        EXPECT_EQ(ctx.PrepareImage(page.data(), INT_MAX, 1, 11811), 0);
        EXPECT_EQ(ctx.n_nBytesPerLine, static_cast<int>((INT_MAX + 7LL) / 8));
        EXPECT_EQ(PlatformAllocationCount(), before);
    }
    for (auto size : {std::pair<int, int>{INT_MAX, 1}, {1, INT_MAX}, {INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        FormStructure *form = nullptr;
        EXPECT_EQ(GetFormStructure(page.data(), size.first, size.second, 11811, &form), 0);
        EXPECT_EQ(form, nullptr);
        FormTables *tables = nullptr;
        EXPECT_EQ(GetFormTables(page.data(), size.first, size.second, 11811, &tables), 0);
        EXPECT_EQ(tables, nullptr);
        int scale = 7, skew = 7;
        EXPECT_EQ(GetFormSkew(page.data(), size.first, size.second, 11811, &scale, &skew), 0);
        EXPECT_EQ(scale, 7);
        EXPECT_EQ(skew, 7);
        EXPECT_EQ(page, std::vector<unsigned char>(16, 0xFF));
    }
}
} // namespace
