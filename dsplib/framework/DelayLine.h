#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace Velkaro::dsp
{

// Circular float buffer with a write position and reads at integer or
// fractional delays. Delay convention: a delay of 1 reads the newest sample,
// a delay of the size (or 0) the oldest; any delay wraps modulo the size.
// A fractional read at delay d with fraction f lies between delay d (f = 0)
// and d + 1 (f = 1).
//
// SetSize allocates (constructor or sample-rate set-up); the rest is
// noexcept and allocation-free. Must be sized before it is read or written.
// The storage comes zeroed from fresh pages (basictools/ZeroedMemory.h), so
// a large line the program never writes costs no zeroing pass and no
// resident memory; a clear zeroes only what was written since the last one.
// A write of +0 outside the slots stored since the last clear is left out:
// the slot already holds +0, so what the line reads is the same bits, and a
// line that has heard only silence (or a short sound amid silence) keeps
// the rest of its pages untouched, before the sound as after it; nor does
// its clear touch them.
// The lines of one module may share one such block (DelayLineBlock).
class DelayLine
{
    friend class DelayLineBlock;

public:
    enum Interpolation : int32_t
    {
        kNone = 0,
        kLinear = 1,
        kPolynomial = 2, // four-point fifth-order polynomial
        kAllpass = 3,    // stateful: one all-pass read per written sample
    };

    DelayLine() = default;
    virtual ~DelayLine();

    DelayLine(const DelayLine& other);
    DelayLine& operator=(const DelayLine& other);
    DelayLine(DelayLine&& other) noexcept;
    DelayLine& operator=(DelayLine&& other) noexcept;

    // n samples, all 0; write position and all-pass state 0.
    void SetSize(int32_t size);
    void Clear() noexcept;

    void Write(float x) noexcept
    {
        if ((mPosition >= mStoredFrom && mPosition < mWritten) || std::bit_cast<uint32_t>(x) != 0u)
        {
            mData[mPosition] = x;
            mStoredFrom = std::min(mStoredFrom, mPosition);
            mWritten = std::max(mWritten, mPosition + 1);
        }
        if (++mPosition >= mSize)
            mPosition = 0;
    }

    float ReadInt(int32_t delay) const noexcept
    {
        return mData[Wrap(static_cast<int64_t>(mPosition) - delay)];
    }
    // Types other than 1, 2 and 3 read without interpolation.
    float Read(int32_t delay, int32_t type, float fraction) noexcept;

    int32_t GetSize() const noexcept { return mSize; }
    int32_t GetWritePosition() const noexcept { return mPosition; }
    // Slots before this one that may hold anything but +0; every slot from
    // here on holds +0 and has not been stored since the last clear.
    int32_t GetWrittenExtent() const noexcept { return mWritten; }
    // The first slot that may hold anything but +0 (the extent itself when
    // nothing was stored): none before it was stored since the last clear.
    int32_t GetStoredFrom() const noexcept { return std::min(mStoredFrom, mWritten); }

protected:
    static constexpr int32_t kNoneStored = 0x7fffffff;

    int32_t Wrap(int64_t index) const noexcept
    {
        int64_t wrapped = index % mSize;
        if (wrapped < 0)
            wrapped += mSize;
        return static_cast<int32_t>(wrapped);
    }

    // Storage of mSize floats (null when empty): the line's own, or a part
    // of a DelayLineBlock's block when mOwned is false.
    float* mData = nullptr;
    int32_t mSize = 0;
    bool mOwned = true;
    int32_t mPosition = 0;
    // Slots stored since the last clear lie in [mStoredFrom, mWritten);
    // mStoredFrom is the largest index while none is.
    int32_t mStoredFrom = kNoneStored;
    int32_t mWritten = 0;
    float mAllpassState = 0.0f;
};

// One zeroed block for all the lines of a module. A line alone that is
// shorter than the mapping size takes its storage from the heap, cleared,
// and so resident at once; a module of many short lines (a reverb's tank,
// a chorus's voices) that a slot holds but never plays would keep them all
// resident. In one mapped block they cost nothing until the module writes
// them. Copies of the lines own their storage (a copied block is empty), so
// a module that holds a block stays copyable. Not for the audio thread.
class DelayLineBlock
{
public:
    DelayLineBlock() = default;
    ~DelayLineBlock();
    DelayLineBlock(const DelayLineBlock&) noexcept {}
    DelayLineBlock& operator=(const DelayLineBlock& other) noexcept;
    DelayLineBlock(DelayLineBlock&& other) noexcept;
    DelayLineBlock& operator=(DelayLineBlock&& other) noexcept;

    // Gives lines[i] sizes[i] samples, all 0 (a size below 0 counts as 0),
    // write position and all-pass state 0, each part of one new block; the
    // block the lines had before goes. Throws std::bad_alloc (the lines are
    // then empty).
    void SizeLines(DelayLine* const* lines, const int32_t* sizes, std::size_t count);

    std::size_t GetBytes() const noexcept { return mBytes; }

private:
    void Release() noexcept;

    void* mBlock = nullptr;
    std::size_t mBytes = 0;
};

// A DelayLine used as a Schroeder all-pass section with a fixed base delay,
// optionally modulated by a fractional offset.
class AllpassDelay : public DelayLine
{
public:
    AllpassDelay() = default;

    void SetUp(int32_t length, int32_t delay, float gain);
    void SetDelay(int32_t samples) noexcept { mDelay = samples; }
    void SetGain(float gain) noexcept { mGain = gain; }

    float ProcessSample(float x) noexcept;
    // Delay = base delay + offset, read with the given interpolation type; a
    // total at or below 0 reads the newest sample.
    float ProcessModulated(int32_t type, float x, float offset) noexcept;

    float GetGain() const noexcept { return mGain; }
    int32_t GetDelay() const noexcept { return mDelay; }
    int32_t GetLength() const noexcept { return mLength; }

private:
    float mGain = 0.0f;
    int32_t mDelay = 0;
    int32_t mLength = 0;
};

} // namespace Velkaro::dsp
