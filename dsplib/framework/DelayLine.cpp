/*
 * Implements a circular delay line, a shared block that can back several lines, and an all-pass
 * section built on the line. A line tracks the range of slots stored since its last clear, and
 * copying and clearing touch just that range. mOwned decides who frees the storage: the line
 * itself, or the DelayLineBlock whose memory it points into. Reads count back from mPosition, the
 * next slot to be written, so the all-pass methods read their delayed value before they write.
 */
#include "dsplib/framework/DelayLine.h"

#include "basictools/ZeroedMemory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace Velkaro::dsp
{

namespace
{

float* AllocateLine(int32_t count)
{
    return count > 0 ? static_cast<float*>(AllocateZeroed(static_cast<std::size_t>(count) * sizeof(float)))
                     : nullptr;
}

// Rebuilds the byte count that AllocateLine asked for, so callers must free before they change
// mSize.
void FreeLine(float* data, int32_t count) noexcept
{
    FreeZeroed(data, static_cast<std::size_t>(count > 0 ? count : 0) * sizeof(float));
}

} // namespace

DelayLine::~DelayLine()
{
    if (mOwned)
        FreeLine(mData, mSize);
}

// mOwned keeps its default of true, so a copy of a line that lives in a DelayLineBlock gets
// storage of its own.
DelayLine::DelayLine(const DelayLine& other)
    : mData(AllocateLine(other.mSize)), mSize(other.mSize), mPosition(other.mPosition),
      mStoredFrom(other.mStoredFrom), mWritten(other.mWritten), mAllpassState(other.mAllpassState)
{
    // The fresh storage is zero outside the stored slots already.
    if (mStoredFrom < mWritten)
        std::copy(other.mData + mStoredFrom, other.mData + mWritten, mData + mStoredFrom);
}

DelayLine& DelayLine::operator=(const DelayLine& other)
{
    if (this != &other)
    {
        // The copy is made first: if its allocation throws, this line still has its old contents.
        DelayLine copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DelayLine::DelayLine(DelayLine&& other) noexcept
    : mData(other.mData), mSize(other.mSize), mOwned(other.mOwned), mPosition(other.mPosition),
      mStoredFrom(other.mStoredFrom), mWritten(other.mWritten), mAllpassState(other.mAllpassState)
{
    // The source ends up empty and owning, so its destructor frees nothing that now belongs to
    // this line.
    other.mData = nullptr;
    other.mSize = 0;
    other.mOwned = true;
    other.mPosition = 0;
    other.mStoredFrom = kNoneStored;
    other.mWritten = 0;
}

DelayLine& DelayLine::operator=(DelayLine&& other) noexcept
{
    if (this != &other)
    {
        if (mOwned)
            FreeLine(mData, mSize);
        mData = other.mData;
        mSize = other.mSize;
        mOwned = other.mOwned;
        mPosition = other.mPosition;
        mStoredFrom = other.mStoredFrom;
        mWritten = other.mWritten;
        mAllpassState = other.mAllpassState;
        other.mData = nullptr;
        other.mSize = 0;
        other.mOwned = true;
        other.mPosition = 0;
        other.mStoredFrom = kNoneStored;
        other.mWritten = 0;
    }
    return *this;
}

void DelayLine::SetSize(int32_t size)
{
    const int32_t count = std::max(size, 0);
    // The old storage goes first, so that a resize never holds both.
    if (mOwned)
        FreeLine(mData, mSize);
    // The line is made empty before the new allocation. If that throws, the destructor does not
    // free the old storage a second time.
    mData = nullptr;
    mSize = 0;
    mOwned = true;
    mPosition = 0;
    mStoredFrom = kNoneStored;
    mWritten = 0;
    mAllpassState = 0.0f;
    mData = AllocateLine(count);
    mSize = count;
}

void DelayLine::Clear() noexcept
{
    // Slots outside the stored ones are zero, and their pages may never
    // have been touched: a clear on the audio thread must not fault them in.
    if (mData != nullptr && mStoredFrom < mWritten)
        std::fill(mData + mStoredFrom, mData + mWritten, 0.0f);
    mPosition = 0;
    mStoredFrom = kNoneStored;
    mWritten = 0;
    mAllpassState = 0.0f;
}

float DelayLine::Read(int32_t delay, int32_t type, float fraction) noexcept
{
    // The subtraction may go negative and Wrap brings it back: with size 8, position 2 and delay
    // 3, b is -1 and slot 7 is read. Higher indices are newer, so b - 1 is one sample older.
    const int64_t b = static_cast<int64_t>(mPosition) - delay;
    const float y1 = mData[Wrap(b)];
    switch (type)
    {
    case kLinear:
    {
        const float y2 = mData[Wrap(b - 1)];
        return y1 + (y2 - y1) * fraction;
    }
    case kAllpass:
    {
        const float y2 = mData[Wrap(b - 1)];
        // The coefficient runs from 1 at fraction 0 down to 0 at fraction 1, where the result is
        // y2 alone; a fraction of 0.5 gives 1/3. mAllpassState is the previous output, so an extra
        // read changes the reads that follow.
        const float a = (1.0f - fraction) / (1.0f + fraction);
        mAllpassState = y2 + a * (y1 - mAllpassState);
        return mAllpassState;
    }
    case kPolynomial:
    {
        // y0 is one sample newer than y1, while y2 and y3 are older. The curve passes through y1
        // at fraction 0 and y2 at fraction 1, with slopes (y2 - y0) / 2 and (y3 - y1) / 2 there.
        // For the samples 0, 1, 2, 3 the higher terms cancel and the result is 1 + fraction.
        const float y0 = mData[Wrap(b + 1)];
        const float y2 = mData[Wrap(b - 1)];
        const float y3 = mData[Wrap(b - 2)];
        const float c1 = (y2 - y0) * 0.5f;
        const float c2 = (y0 + y2) * 0.5f - y1;
        const float c3 = 4.5f * (y2 - y1) - 1.5f * (y3 - y0);
        const float c4 = 2.5f * (y3 - y0) - 7.5f * (y2 - y1);
        const float c5 = 3.0f * (y2 - y1) + y0 - y3;
        return ((((c5 * fraction + c4) * fraction + c3) * fraction + c2) * fraction + c1) * fraction + y1;
    }
    default:
        return y1;
    }
}

DelayLineBlock::~DelayLineBlock()
{
    Release();
}

// The order in which a module assigns its block and its lines does not matter: a line with mOwned
// false drops its old pointer without touching the memory.
DelayLineBlock& DelayLineBlock::operator=(const DelayLineBlock& other) noexcept
{
    // The lines assigned beside it own copies of their storage.
    if (this != &other)
        Release();
    return *this;
}

DelayLineBlock::DelayLineBlock(DelayLineBlock&& other) noexcept : mBlock(other.mBlock), mBytes(other.mBytes)
{
    other.mBlock = nullptr;
    other.mBytes = 0;
}

DelayLineBlock& DelayLineBlock::operator=(DelayLineBlock&& other) noexcept
{
    if (this != &other)
    {
        // After the release both members are null and 0, so the swaps also leave the source empty.
        Release();
        std::swap(mBlock, other.mBlock);
        std::swap(mBytes, other.mBytes);
    }
    return *this;
}

void DelayLineBlock::Release() noexcept
{
    FreeZeroed(mBlock, mBytes);
    mBlock = nullptr;
    mBytes = 0;
}

// The lines keep bare pointers into the block, so they must not be read or written once it is
// released. Sizes 100 and 20 take 112 and 32 floats, which puts the second line at float 112.
void DelayLineBlock::SizeLines(DelayLine* const* lines, const int32_t* sizes, std::size_t count)
{
    // Each line starts on a cache line of its own.
    constexpr std::size_t kAlignFloats = 16;
    auto floatsOf = [](int32_t size)
    {
        const auto n = static_cast<std::size_t>(std::max(size, 0));
        return (n + kAlignFloats - 1) / kAlignFloats * kAlignFloats;
    };
    // Emptying the lines first frees storage they own and drops pointers into the block released
    // next. It also resets their positions and stored ranges, which the loop below leaves alone.
    for (std::size_t i = 0; i < count; ++i)
        lines[i]->SetSize(0);
    Release();
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += floatsOf(sizes[i]);
    if (total == 0)
        return;
    // At least the mapping size, so that the block is always fresh pages.
    const std::size_t bytes = std::max(total * sizeof(float), zeroed_memory::kMappedBytes);
    mBlock = AllocateZeroed(bytes);
    mBytes = bytes;
    auto* next = static_cast<float*>(mBlock);
    for (std::size_t i = 0; i < count; ++i)
    {
        DelayLine& line = *lines[i];
        const int32_t size = std::max(sizes[i], 0);
        line.mData = size > 0 ? next : nullptr;
        line.mSize = size;
        line.mOwned = false;
        next += floatsOf(size);
    }
}

// A delay above the length is accepted and wraps: length 8 with delay 10 reads like delay 2.
void AllpassDelay::SetUp(int32_t length, int32_t delay, float gain)
{
    mLength = length;
    mDelay = delay;
    mGain = gain;
    SetSize(length);
}

float AllpassDelay::ProcessSample(float x) noexcept
{
    // When the delay equals the length this is the slot that Write overwrites below, so it has to
    // be read first.
    const float h = mData[Wrap(static_cast<int64_t>(mPosition) - mDelay)];
    // The line stores v, not x, which closes the feedback loop. With gain 0.5 a unit impulse gives
    // 0.5 at once and, one delay later, h = 1, v = -0.5 and an output of 0.75.
    const float v = x - mGain * h;
    Write(v);
    return mGain * v + h;
}

float AllpassDelay::ProcessModulated(int32_t type, float x, float offset) noexcept
{
    // Done in 64 bits so that no offset (huge, infinite or NaN) overflows:
    // anything that does not give a positive int32 delay reads the newest
    // sample.
    const double whole = std::floor(static_cast<double>(offset));
    const double total = whole + mDelay;
    float h;
    // The range test is negated as a whole because comparisons with NaN are false, which sends NaN
    // to this branch before any cast to int32.
    if (!(total > 0.0 && total <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        h = mData[Wrap(static_cast<int64_t>(mPosition) - 1)];
    else
        h = Read(static_cast<int32_t>(total), type, static_cast<float>(static_cast<double>(offset) - whole));
    const float v = x - mGain * h;
    Write(v);
    return mGain * v + h;
}

} // namespace Velkaro::dsp
