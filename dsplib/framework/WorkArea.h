#pragma once

#include "basictools/AlignedAllocator.h"

#include <cstddef>

namespace Velkaro::dsp
{

// Frames a module fills and reads back within one of its calls and never
// keeps for the next one: per-frame gains, a smoothed control. A module owns
// its area, unless its owner lends it one: the voices of a zone run one
// after another on the zone's thread, so one area serves all of them and a
// further voice costs nothing for it.
//
// Borrow and Resize belong in constructors and set-ups (SetSampleRateImpl)
// and may allocate; Data is noexcept and allocation-free. A lent area only
// grows, so it fits every borrower; a borrower asks for Data in each call
// rather than keeping the pointer, which a later borrower's growth may move.
// The lender outlives its borrowers. Not thread-safe.
class WorkArea
{
public:
    // From now on the floats are lender's, grown to hold this area's own,
    // which go: a module usable before its set-up stays so.
    void Borrow(WorkArea& lender)
    {
        if (lender.mOwn.size() < mOwn.size())
            lender.mOwn.assign(mOwn.size(), 0.0f);
        mLender = &lender;
        simd::AlignedFloatVector().swap(mOwn);
    }

    // At least floats floats, all 0 when new (a lent area keeps what it has
    // when it is large enough).
    void Resize(std::size_t floats)
    {
        if (mLender == nullptr)
            mOwn.assign(floats, 0.0f);
        else if (mLender->mOwn.size() < floats)
            mLender->mOwn.assign(floats, 0.0f);
    }

    // 16-byte aligned; null before the first Resize.
    float* Data() noexcept
    {
        simd::AlignedFloatVector& floats = mLender == nullptr ? mOwn : mLender->mOwn;
        return floats.empty() ? nullptr : floats.data();
    }

    // Zeroes the floats (a lent area's whole).
    void Clear() noexcept
    {
        simd::AlignedFloatVector& floats = mLender == nullptr ? mOwn : mLender->mOwn;
        for (float& x : floats)
            x = 0.0f;
    }

    // Floats Data holds (a lent area's whole, at least what was asked).
    std::size_t Size() const noexcept { return (mLender == nullptr ? mOwn : mLender->mOwn).size(); }

    bool IsBorrowed() const noexcept { return mLender != nullptr; }

private:
    simd::AlignedFloatVector mOwn;
    WorkArea* mLender = nullptr;
};

} // namespace Velkaro::dsp
