/*
 * Delays one or two channels by a time in seconds or by a note value at the host tempo. For each
 * engine block RenderBlock finds the target delay, fills a per-frame row that glides towards it,
 * and then runs each channel through its own line using that shared row. SetSampleRateImpl has to
 * come first to size the lines and the row. ResetImpl sets the delay without a glide, and mCurrent
 * carries it from block to block.
 */
#include "dsplib/effects/DelaySimple.h"

#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kGlideTime = 0.2; // s: five time constants
constexpr int32_t kDelaySimpleLineMargin = 2;

std::vector<ModuleParameter> DelaySimpleParameterRecords()
{
    // The order has to match the Parameter enum, which indexes these records.
    std::vector<ModuleParameter> records;
    records.emplace_back("DelayTimeSec");
    records.emplace_back("MidiSync");
    records.emplace_back("DelayTimeSynced", static_cast<uint32_t>(kNoteValueTable.size()), 0.0f, 1.0f);
    return records;
}

} // namespace

DelaySimple::DelaySimple(const std::string& name, bool stereo)
    : UnitModule(name, kNumInputs, kNumOutputs, DelaySimpleParameterRecords()), mStereo(stereo)
{
}

DelaySimple::~DelaySimple() = default;

// Sizes the lines and the per-frame row, so the render path itself does not have to allocate.
void DelaySimple::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mBlockSize = GetEngineBlockSize(rate);
    const ModuleParameter& time = GetParameterRecord(kDelayTimeSec);
    mLargest = static_cast<int32_t>(std::max(kMaxSeconds, time.GetHigh()) * rate);
    // RenderBlock reads a line before writing to it, so one sample is the shortest delay a line
    // can give; a low end of 0 s is raised to that.
    mSmallest = std::max(1, static_cast<int32_t>(time.GetLow() * rate));
    // A mono instance asks for one channel and never reads or writes the second line, so that line
    // gets no storage.
    for (uint32_t c = 0; c < 2; ++c)
        mLines[c].SetSize(c == 0 || mStereo ? mLargest + kDelaySimpleLineMargin : 0);
    // The exponent gives a 40 ms time constant: after 0.2 s about 0.7 % of a jump is left.
    mCoefficient = 1.0 - std::exp(-5.0 / (kGlideTime * static_cast<double>(rate)));
    mDelayBuffer.assign(mBlockSize, 0.0f);
}

double DelaySimple::ClampDelay(double samples) const noexcept
{
    // NaN gives the shortest delay.
    const double low = static_cast<double>(mSmallest);
    const double high = static_cast<double>(mLargest);
    return samples > low ? (samples < high ? samples : high) : low;
}

double DelaySimple::SyncedSamples(float plainIndex, bool halveLongNotes) const noexcept
{
    double value = mNoteValues[static_cast<size_t>(PlainToIndex(plainIndex, kLastNoteValue))];
    // The comparison is strict: 8 whole notes are halved to 4, and 4 stay as they are.
    while (halveLongNotes && value > kLongestNoteAtReset)
        value *= 0.5;
    // mTempo is always a positive finite number (see RenderBlock). The
    // product is formed before the division, so note values that are whole
    // numbers of samples come out as such.
    const double fs = static_cast<double>(mSampleRate);
    const double samples = value * kSecondsPerWholeNoteAtOneBpm * fs / static_cast<double>(mTempo);
    // Caps the time at 4 s. A result below the shortest delay is raised later by ClampDelay.
    return std::clamp(samples, 0.0, static_cast<double>(kMaxSeconds) * fs);
}

void DelaySimple::ResetImpl(bool) noexcept
{
    for (DelayLine& line : mLines)
        line.Clear();
    // Has to be known before the delay is computed, because it selects the source of the time.
    mSynchronised = GetParameter(kMidiSync) > 0.5f;
    // Uses the last valid tempo heard, or the default before any block. If the next block brings
    // another tempo, the delay glides to it from here.
    const double delay = mSynchronised ? SyncedSamples(GetParamValue(kDelayTimeSynced), true)
                                       : static_cast<double>(GetParamValue(kDelayTimeSec)) * mSampleRate;
    // Held to the line like every later delay.
    mCurrent = ClampDelay(delay);
    mTarget = mCurrent;
}

// Switching the sync source only changes the next target, so the delay glides across.
bool DelaySimple::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kMidiSync))
        mSynchronised = GetParamValue(kMidiSync) >= 0.5f;
    return true;
}

bool DelaySimple::ProcessImpl(ProcessBlock& block) noexcept
{
    // The pieces must not exceed mBlockSize, the length of mDelayBuffer.
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void DelaySimple::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    if (std::isfinite(block.mTempo) && block.mTempo > 0.0f)
        mTempo = block.mTempo;
    const bool modulated = IsInputConnected(block, kTimeInput);

    // Time in samples.
    double target;
    if (mSynchronised)
        target = SyncedSamples(GetParameterRecord(kDelayTimeSynced).GetModulatedValue(block, kTimeInput));
    else
        target = static_cast<double>(GetParameterRecord(kDelayTimeSec).GetModulatedValue(block, kTimeInput)) *
                 mSampleRate;
    target = ClampDelay(target);
    mTarget = target;

    float* delay = mDelayBuffer.data();
    // Decided before the glide runs, so the block in which the delay lands is still interpolated
    // throughout.
    const bool moving = target != mCurrent;
    if (moving)
    {
        // Lets the exponential glide finish: below this step size the delay becomes exactly the
        // target, and later blocks can use whole-sample reads.
        const double threshold = std::max(std::fabs(target) * 1e-12, 1e-15);
        double current = mCurrent;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const double step = (target - current) * mCoefficient;
            current = std::fabs(step) < threshold ? target : current + step;
            delay[i] = static_cast<float>(current);
        }
        mCurrent = current;
    }
    else
        std::fill_n(delay, frames, static_cast<float>(mCurrent));

    // A mono instance computes one channel and copies it to output 1.
    const StereoChannels channels = StereoChannels::Resolve(block, mStereo ? 2u : 1u);
    const bool atRest = !moving && !modulated;
    for (uint32_t c = 0; c < channels.mCount; ++c)
    {
        DelayLine& line = mLines[c];
        const float* in = channels.mIn[c];
        float* out = channels.mOut[c];
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = FlushTiny(in[i]);
            const float d = delay[i];
            float y;
            if (atRest)
                y = d < 1.0f ? x : line.ReadInt(static_cast<int32_t>(d));
            else
            {
                // mCurrent starts at 0, so without a reset the first frames can lie below one
                // sample; the input then passes straight through. A delay of 10.25 splits into 10
                // samples and a fraction of 0.25.
                const int32_t whole = static_cast<int32_t>(d);
                y = whole <= 0 ? x : line.Read(whole, DelayLine::kLinear, d - static_cast<float>(whole));
            }
            // Written after the read, so a delay of 1 returns the previous frame's input.
            line.Write(x);
            out[i] = y;
        }
    }
    channels.CompleteOutputs(0, frames);
}

} // namespace Velkaro::dsp
