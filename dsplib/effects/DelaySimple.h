#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/common/NoteValueTable.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// A plain time delay, mono or stereo (chosen at construction): each output
// is its input delayed by "DelayTimeSec" or by a tempo-synchronised note
// value, from 1 sample to 4 s. A time change glides (40 ms time constant)
// and is read with linear interpolation while it moves or is modulated;
// at rest the read is a whole number of samples.
//
// Audio thread only; lines and the buffer are sized in SetSampleRateImpl.
class DelaySimple : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kDelayTimeSec = 0, // seconds, plain = normalised
        kMidiSync,         // plain 0.5 or more: time from the tempo
        kDelayTimeSynced,  // index into the note-value table
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kTimeInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr float kMaxSeconds = 4.0f;
    static constexpr float kDefaultTempo = 100.0f;
    static constexpr double kLongestNoteAtReset = 4.0; // whole notes

    DelaySimple(const std::string& name, bool stereo);
    ~DelaySimple() override;

    // Working values, for inspection.
    double GetDelay() const noexcept { return mCurrent; }
    double GetDelayTarget() const noexcept { return mTarget; }
    int32_t GetLargest() const noexcept { return mLargest; }
    int32_t GetSmallest() const noexcept { return mSmallest; }
    bool IsStereo() const noexcept { return mStereo; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    void RenderBlock(ProcessBlock& block) noexcept;
    double ClampDelay(double samples) const noexcept;
    // A reset halves a note value above kLongestNoteAtReset whole notes
    // until it is no longer above it; a block takes the value as it is.
    double SyncedSamples(float plainIndex, bool halveLongNotes = false) const noexcept;

    std::array<float, kNoteValueTable.size()> mNoteValues = kNoteValueTable;
    bool mStereo;
    float mSampleRate = 44100.0f;
    uint32_t mBlockSize = 44;
    float mTempo = kDefaultTempo;
    int32_t mLargest = 176400;
    int32_t mSmallest = 1;
    std::array<DelayLine, 2> mLines;
    double mCurrent = 0.0;
    double mTarget = 0.0;
    double mCoefficient = 0.0;
    bool mSynchronised = false;
    simd::AlignedFloatVector mDelayBuffer;
};

} // namespace Velkaro::dsp
