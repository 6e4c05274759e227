#include "dsplib/framework/WorkArea.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// Borrowers of one lender, each asking for its own size before and after it
// borrows: every one of them reads the lender's floats, which hold the
// largest size asked for (so a borrower set up for a shorter block, or not
// set up again, still fits), and the borrowers hold none of their own.
TEST(WorkArea, BorrowersShareTheLendersFloatsGrownToTheLargestAsked)
{
    struct Case
    {
        const char* mName;
        std::vector<std::size_t> mOwnBefore; // each borrower's Resize before Borrow (0: none)
        std::vector<std::size_t> mAfter;     // each borrower's Resize after Borrow (0: none)
        std::size_t mExpected;
    };
    const Case cases[] = {
        {"not set up: the constructors' sizes", {44, 44, 44}, {0, 0, 0}, 44},
        {"set up at one rate", {44, 44}, {48, 48}, 48},
        {"a shorter block later keeps the longer", {44, 44}, {192, 44}, 192},
        {"none of their own before", {0, 0}, {96, 96}, 96},
    };
    for (const Case& c : cases)
    {
        WorkArea lender;
        std::vector<WorkArea> borrowers(c.mOwnBefore.size());
        for (std::size_t i = 0; i < borrowers.size(); ++i)
        {
            if (c.mOwnBefore[i] != 0)
                borrowers[i].Resize(c.mOwnBefore[i]);
            borrowers[i].Borrow(lender);
        }
        for (std::size_t i = 0; i < borrowers.size(); ++i)
            if (c.mAfter[i] != 0)
                borrowers[i].Resize(c.mAfter[i]);
        EXPECT_EQ(lender.Size(), c.mExpected) << c.mName;
        for (WorkArea& borrower : borrowers)
        {
            EXPECT_TRUE(borrower.IsBorrowed()) << c.mName;
            EXPECT_EQ(borrower.Data(), lender.Data()) << c.mName;
            EXPECT_EQ(borrower.Size(), c.mExpected) << c.mName;
        }
        ASSERT_NE(lender.Data(), nullptr) << c.mName;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lender.Data()) % 16, 0u) << c.mName;
    }
}

// An area of its own is exactly what was asked, zeroed on every Resize.
TEST(WorkArea, AnOwnAreaIsTheSizeAskedAndStartsAtZero)
{
    WorkArea area;
    EXPECT_EQ(area.Data(), nullptr);
    area.Resize(96);
    area.Data()[95] = 3.0f;
    area.Resize(44);
    ASSERT_EQ(area.Size(), 44u);
    for (std::size_t i = 0; i < area.Size(); ++i)
        EXPECT_EQ(area.Data()[i], 0.0f) << i;
    area.Data()[7] = 2.0f;
    area.Clear();
    EXPECT_EQ(area.Data()[7], 0.0f);
    EXPECT_FALSE(area.IsBorrowed());
}

} // namespace
} // namespace Velkaro::dsp
