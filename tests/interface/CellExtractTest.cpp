/*
 * Checks FormCellExtract against a form image placed straight into the module's globals. A test
 * paints a TestPage, hands it to Retain, asks for a rectangle, and then compares the returned
 * bytes, the rectangle as rewritten and the messages reported. The retained form and the last
 * cut-out are module-wide state, so the fixture calls ReleaseModuleImages before installing a page
 * and again after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interface/ModuleState.h"
#include "platform/Platform.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
const char NOT_VALID[] = "Rect is not valid when extracted from the form";

// Installs a copy of the page as the retained form image, as a successful analysis would.
class CellExtract : public ::testing::Test {
protected:
    void Retain(const TestPage &page)
    {
        ReleaseModuleImages();
        // The module gets a block of its own, so the TestPage stays independent of the retained
        // image. A test that injects allocation failures must arm them after Retain, or this
        // request would be counted too.
        n_pFormImage = static_cast<unsigned char *>(PlatformMalloc(page.bits.size()));
        std::memcpy(n_pFormImage, page.data(), page.bits.size());
        n_nFormWidth = page.width;
        n_nFormHeight = page.height;
        n_nFormBytesPerLine = page.bytesPerRow;
    }
    void TearDown() override { ReleaseModuleImages(); }
};

// One rectangle and the cut-out expected for it. The bytes first and last stand at the two ends of
// each row, and are the same byte when a row is one byte wide.
struct MaskCase {
    int left, right;
    int bytes;              // bytes per row of the cut-out
    int outLeft, outRight;  // the rectangle as written back
    unsigned char first, last;
};

TEST_F(CellExtract, KeepsOnlyTheColumnsOfTheRectangleInWholeBytes)
{
    // Every pixel is black, so a zero bit in a cut-out can only come from masking. For columns 10
    // to 12 the left mask 0x3F and the right mask 0xF8 meet in one byte and leave 0x38.
    TestPage page(24, 3);
    page.FillRect(0, 0, 23, 2);
    Retain(page);
    const MaskCase cases[] = {
        {3, 12, 2, 0, 15, 0x1F, 0xF8}, // columns 3..7 of the first byte, 8..12 of the second
        {8, 15, 1, 8, 15, 0xFF, 0xFF},
        {10, 12, 1, 8, 15, 0x38, 0x38}, // one byte: both masks at once
        {0, 23, 3, 0, 23, 0xFF, 0xFF},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.left);
        // Rows 1 and 2 make a cut-out of two rows. On return the left edge is rounded down and the
        // right edge up to whole bytes, so 3..12 comes back as 0..15, while the rows stay as
        // given.
        FormRect rect{c.left, 1, c.right, 2};
        unsigned char *pCell = nullptr;
        ASSERT_EQ(FormCellExtract(&pCell, &rect), 1);
        ASSERT_NE(pCell, nullptr);
        EXPECT_EQ(rect.nLeft, c.outLeft);
        EXPECT_EQ(rect.nRight, c.outRight);
        EXPECT_EQ(rect.nTop, 1);
        EXPECT_EQ(rect.nBottom, 2);
        for (int r = 0; r < 2; ++r) {
            // Rows follow each other without padding: with two bytes per row, the second row
            // starts at pCell[2].
            EXPECT_EQ(pCell[r * c.bytes], c.first);
            EXPECT_EQ(pCell[r * c.bytes + c.bytes - 1], c.last);
        }
    }
}

TEST_F(CellExtract, CopiesTheRightRowsAndPixels)
{
    TestPage page(32, 6);
    page.Set(9, 2);
    page.Set(17, 3);
    page.Set(20, 4); // outside the rectangle's columns, inside its bytes
    Retain(page);
    // Columns 9 to 18 touch bytes 1 and 2, so each row gives two bytes. Column 9 is bit 0x40 of
    // byte 1 and lands in pCell[0]; column 17 is bit 0x40 of byte 2 and, one row down, lands in
    // pCell[3].
    FormRect rect{9, 2, 18, 3};
    unsigned char *pCell = nullptr;
    ASSERT_EQ(FormCellExtract(&pCell, &rect), 1);
    // Bytes 1 and 2 of rows 2 and 3.
    EXPECT_EQ(pCell[0], 0x40);
    EXPECT_EQ(pCell[1], 0x00);
    EXPECT_EQ(pCell[2], 0x00);
    EXPECT_EQ(pCell[3], 0x40);
}

TEST_F(CellExtract, RejectsRectanglesOutsideTheFormAndChangesNothing)
{
    TestPage page(20, 10);
    Retain(page);
    FormRect edge{0, 0, 19, 9};
    unsigned char *pCell = nullptr;
    ASSERT_EQ(FormCellExtract(&pCell, &edge), 1); // the last column and row are valid
    // The good cut-out is remembered because a rejected call must leave both the caller's pointer
    // and n_pCellIamge on it.
    unsigned char *const pPrevious = pCell;

    // Each entry breaks one condition: right edge equal to the width, bottom equal to the height,
    // negative left, negative top, left beyond right, top beyond bottom.
    const FormRect bad[] = {{0, 0, 20, 9}, {0, 0, 19, 10}, {-1, 0, 5, 5}, {0, -1, 5, 5},
                            {6, 0, 5, 5},  {0, 6, 5, 5}};
    for (FormRect rect : bad) {
        MessageCapture messages;
        const FormRect before = rect;
        EXPECT_EQ(FormCellExtract(&pCell, &rect), 0);
        EXPECT_EQ(messages.texts, std::vector<std::string>{NOT_VALID});
        EXPECT_EQ(pCell, pPrevious);
        EXPECT_EQ(n_pCellIamge, pPrevious);
        EXPECT_EQ(std::memcmp(&rect, &before, sizeof rect), 0);
    }
}

TEST_F(CellExtract, WithoutARetainedFormEveryRectangleIsRejected)
{
    ReleaseModuleImages();
    MessageCapture messages;
    // Edges are inclusive, so this is the single pixel at the origin. It would fit any page, which
    // leaves the missing form as the only reason to refuse it.
    FormRect rect{0, 0, 0, 0};
    unsigned char *pCell = nullptr;
    EXPECT_EQ(FormCellExtract(&pCell, &rect), 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{NOT_VALID});
    EXPECT_EQ(pCell, nullptr);
}

TEST_F(CellExtract, ReleasesItsOwnLastImageWhateverTheCallerHandsBack)
{
    TestPage page(16, 4);
    Retain(page);
    FormRect rect{0, 0, 7, 1};
    unsigned char *pFirst = nullptr;
    ASSERT_EQ(FormCellExtract(&pFirst, &rect), 1);
    // A caller that hands back null (or a stale pointer) neither leaks the first image nor has
    // anything released twice: the library releases its own last cut-out.
    unsigned char *pSecond = nullptr;
    ASSERT_EQ(FormCellExtract(&pSecond, &rect), 1);
    EXPECT_EQ(n_pCellIamge, pSecond);
}

// Which allocation of the call fails, counted from 1, and the message that identifies it.
struct FailureCase {
    long nFailAt;
    const char *pszMessage;
};

TEST_F(CellExtract, OutOfMemoryReleasesThePreviousImageAndReports)
{
    TestPage page(16, 4);
    Retain(page);
    for (FailureCase c : {FailureCase{1, "Not enough memory for n_pCellIamge"},
                          FailureCase{2, "Not enough memory!"}}) {
        FormRect rect{0, 0, 7, 1};
        unsigned char *pCell = nullptr;
        // A successful extraction comes first, so that pCell and n_pCellIamge are both set and the
        // null checks below prove that the failing call cleared them.
        ASSERT_EQ(FormCellExtract(&pCell, &rect), 1);
        MessageCapture messages;
        PlatformFailAllocationAfter(c.nFailAt);
        EXPECT_EQ(FormCellExtract(&pCell, &rect), 0);
        // Switched off before the next round, whose first extraction has to succeed.
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.pszMessage});
        EXPECT_EQ(pCell, nullptr);
        EXPECT_EQ(n_pCellIamge, nullptr);
        EXPECT_EQ(rect.nLeft, 0);
        EXPECT_EQ(rect.nRight, 7);
    }
}

TEST_F(CellExtract, NullArgumentsAreRefused)
{
    TestPage page(16, 4);
    Retain(page);
    FormRect rect{0, 0, 7, 1};
    unsigned char *pCell = nullptr;
    // The form is retained and the rectangle fits it, so the null argument alone explains each
    // zero.
    EXPECT_EQ(FormCellExtract(nullptr, &rect), 0);
    EXPECT_EQ(FormCellExtract(&pCell, nullptr), 0);
}
} // namespace
