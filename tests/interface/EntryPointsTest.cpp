/*
 * Pins down what callers of the public functions can rely on when arguments are bad, a page is too
 * large, memory runs out or the page is blank. Outputs are preloaded with recognisable values,
 * which lets a test tell an untouched output from a cleared one: a refused size or a failed
 * analysis nulls the structure pointer, while the skew keeps its old value. MessageCapture
 * collects reports for as long as it lives, and the last test shows where they go without it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ostrane.h"
#include "platform/Platform.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
// Never dereferenced; it only shows whether a call has overwritten the pointer.
FormStructure *const SENTINEL = reinterpret_cast<FormStructure *>(0x1234);

TEST(EntryPoints, BadArgumentsGiveZeroAndTouchNothing)
{
    TestPage page(64, 64);
    page.FrameRect(4, 4, 60, 60, 2);
    const std::vector<unsigned char> before = page.bits;
    MessageCapture messages;

    FormStructure *pForm = SENTINEL;
    EXPECT_EQ(GetFormStructure(nullptr, 64, 64, 11811, &pForm), 0);
    EXPECT_EQ(GetFormStructure(page.data(), 64, 64, 11811, nullptr), 0);
    // Each pair has one dimension that is zero or negative. The sentinel is set again every round
    // because the previous call has already nulled the pointer.
    for (auto size : {std::pair<int, int>{0, 64}, {64, 0}, {-1, 64}, {64, -8}}) {
        pForm = SENTINEL;
        EXPECT_EQ(GetFormStructure(page.data(), size.first, size.second, 11811, &pForm), 0);
        EXPECT_EQ(pForm, nullptr);
    }

    // Each call below has exactly one bad argument, and neither marker may change, even where its
    // own pointer was valid.
    int nScale = 7, nSkew = 9;
    EXPECT_EQ(GetFormSkew(nullptr, 64, 64, 11811, &nScale, &nSkew), 0);
    EXPECT_EQ(GetFormSkew(page.data(), 64, 64, 11811, nullptr, &nSkew), 0);
    EXPECT_EQ(GetFormSkew(page.data(), 64, 64, 11811, &nScale, nullptr), 0);
    EXPECT_EQ(GetFormSkew(page.data(), 0, 64, 11811, &nScale, &nSkew), 0);
    EXPECT_EQ(GetFormSkew(page.data(), 64, -1, 11811, &nScale, &nSkew), 0);
    EXPECT_EQ(nScale, 7);
    EXPECT_EQ(nSkew, 9);

    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(page.bits, before);
}

TEST(EntryPoints, OversizedPagesAreRefusedSilently)
{
    // Only the first row needs to exist: the size is refused before the page is read.
    std::vector<unsigned char> row(1251, 0xFF);
    MessageCapture messages;
    FormStructure *pForm = SENTINEL;
    // A row of 10001 pixels takes (10001 + 7) / 8 = 1251 bytes, exactly the buffer.
    EXPECT_EQ(GetFormStructure(row.data(), 10001, 1, 11811, &pForm), 0);
    EXPECT_EQ(pForm, nullptr);
    int nScale = 7, nSkew = 9;
    // Here the page would need 10001 rows of one byte, far more than the buffer holds, so the
    // height too must be refused before any row is read.
    EXPECT_EQ(GetFormSkew(row.data(), 1, 10001, 11811, &nScale, &nSkew), 0);
    EXPECT_EQ(nScale, 7);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(row, std::vector<unsigned char>(1251, 0xFF));
}

// Both drivers read the page where it is and ask for no image block at the start: the first
// request of each is the component pass's, reported as such, and the page stays as it was.
TEST(EntryPoints, TheFirstRequestIsTheComponentPassesOnBothPaths)
{
    TestPage page(64, 64);
    page.FrameRect(4, 4, 60, 60, 2);
    {
        MessageCapture messages;
        FormStructure *pForm = SENTINEL;
        PlatformFailAllocationAfter(1);
        const std::vector<unsigned char> before = page.bits;
        EXPECT_EQ(GetFormStructure(page.data(), 64, 64, 11811, &pForm), 0);
        // The injected failure is global and would otherwise carry over into the second half of
        // the test.
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(pForm, nullptr);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
        EXPECT_EQ(page.bits, before);
    }
    {
        MessageCapture messages;
        int nScale = 7, nSkew = 9;
        PlatformFailAllocationAfter(1);
        EXPECT_EQ(GetFormSkew(page.data(), 64, 64, 11811, &nScale, &nSkew), 0);
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
        EXPECT_EQ(nSkew, 9);
    }
}

TEST(EntryPoints, FreeingNothingSucceeds)
{
    FormStructure *pForm = nullptr;
    // Both a null structure and a null address count as success, so a caller may free
    // unconditionally after a failed GetFormStructure.
    EXPECT_EQ(FreeFormStructure(&pForm), 1);
    EXPECT_EQ(FreeFormStructure(nullptr), 1);
}

TEST(EntryPoints, AnEmptyPageHasNoTable)
{
    TestPage page(100, 100);
    FormStructure *pForm = SENTINEL;
    EXPECT_EQ(GetFormStructure(page.data(), 100, 100, 11811, &pForm), 0);
    EXPECT_EQ(pForm, nullptr);
    EXPECT_EQ(FreeFormStructure(&pForm), 1);
}

TEST(MessageHandler, DefaultsToStandardErrorAndCanBeRestored)
{
    // Passing null selects the default output, so the test does not depend on a handler installed
    // earlier.
    SetFormMessageHandler(nullptr, nullptr);
    testing::internal::CaptureStderr();
    PlatformReport("Not enough memory!");
    // The default output adds the prefix and the newline; a handler receives the bare text, as the
    // capture below shows.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ostrane: Not enough memory!\n");
    {
        MessageCapture messages;
        // A second capture may start only because GetCapturedStderr ended the first one.
        testing::internal::CaptureStderr();
        PlatformReport("Nothing in this image!");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Nothing in this image!"});
    }
}
} // namespace
