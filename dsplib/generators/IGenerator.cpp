#include "dsplib/generators/IGenerator.h"

#include "dsplib/generators/PlainIndex.h"

#include "basictools/Log.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& BaseParameterNames()
{
    static const std::vector<std::string> names = {
        "Mode",       "MidiSync",         "RateUnSynced",   "RateSynced", "RateSyncedType", "PhaseInit",
        "KbTracking", "KbTrackingAmount", "KbTrackingFreq", "GateIn",     "ControlRate",    "SppHardFollow",
        "Swing"};
    return names;
}

std::vector<std::string> WithBaseNames(const std::vector<std::string>& extraNames)
{
    std::vector<std::string> names = BaseParameterNames();
    names.insert(names.end(), extraNames.begin(), extraNames.end());
    return names;
}

std::vector<ModuleParameter> WithBaseRecords(std::vector<ModuleParameter> extraRecords)
{
    std::vector<ModuleParameter> records;
    records.reserve(BaseParameterNames().size() + extraRecords.size());
    for (const std::string& name : BaseParameterNames())
        records.emplace_back(name);
    for (ModuleParameter& record : extraRecords)
        records.push_back(std::move(record));
    return records;
}

// Truncation toward zero and floor without a library call on the step loop
// (baseline x86-64 has no rounding instruction). Magnitudes of 2^52 and more
// are integral already; NaN passes through unchanged.
inline double Trunc(double x) noexcept
{
    constexpr double kIntegral = 4503599627370496.0; // 2^52
    if (x > -kIntegral && x < kIntegral)
        return static_cast<double>(static_cast<int64_t>(x));
    return x;
}

inline double Floor(double x) noexcept
{
    const double t = Trunc(x);
    return t > x ? t - 1.0 : t;
}

// Fraction by truncation toward zero: negative values keep a negative
// fraction, as the retrigger placement one step before the start relies on.
inline double Frac(double x) noexcept
{
    return x - Trunc(x);
}

// Warps a position on the synced cycle grid for swing: every pair of cycles
// keeps its length, the first takes 2 x swing of it.
inline double SwingWarp(double x, double swing) noexcept
{
    const double f = 2.0 * Frac(x * 0.5);
    const double twoSwing = 2.0 * swing;
    const double warped = f < twoSwing ? f / twoSwing : (f - twoSwing) / (2.0 - twoSwing) + 1.0;
    return x - f + warped;
}

// Swing stays strictly inside 0..1: the phase engine divides by 2 x swing and
// by 2 - 2 x swing, and an owner's mapping may reach either end.
constexpr float kMinSwing = 0.001f;
constexpr float kMaxSwing = 0.999f;

// Just below the start phase: where a finished one-shot rests.
constexpr double kBelowStart = 0.000001;

// The part of a frame by which a frame's beat may fall short of a cycle's
// start and still be the frame it starts at, where that frame is the output
// and the beats come from a playing host. Its position comes in single
// precision, rounded where it started rolling and block by block after: a
// start that lies on a frame comes out a hair after that frame's beat or a
// hair before it, and would move by a frame with where the host started.
constexpr double kBoundaryReachFrames = 1.0 / 16.0;

// 1 / 261.6256 Hz (middle C): keyboard tracking is neutral there.
constexpr float kInverseMiddleC = 0.003822256f;

// The free-running phase on its fixed-point grid. Between steps the phase p
// lies in [0, 1) and the step computes b = (p + 1) + inc, p = b - 1 (or
// b - 2 past the wrap) in double precision. Once p sits on the 2^-52 grid
// that arithmetic is exact integer arithmetic on P = p 2^52: 1 + p is exact,
// the sum rounds to the 2^-52 grid below 2 and to the 2^-51 grid from 2 on,
// and both differences are exact. So P advances by R, the increment rounded
// to the grid, and a wrap rounds to the even grid (ties to a multiple of
// four). The stepped phases, triggers and counts equal those of the double
// loop bit for bit; only a tie (an increment exactly halfway between grid
// points, where the rounding would depend on P) or an off-grid phase keeps
// the double loop.
struct FixedPointPhaseStep
{
    static constexpr int64_t kOne = int64_t{1} << 52;
    int64_t increment = 0;    // R
    int64_t whole = 0;        // floor(inc 2^52)
    bool hasFraction = false; // inc 2^52 is not a whole number
    int64_t offset = 0;       // the phase offset on the grid

    // False when the block must keep the double loop.
    bool Prepare(double inc, double phase, double phaseOffset) noexcept
    {
        constexpr double kScale = 4503599627370496.0; // 2^52
        if (!(inc >= 0.0 && inc < 0.5) || !(phase >= 0.0 && phase < 1.0) ||
            !(phaseOffset >= 0.0 && phaseOffset < 1.0))
            return false;
        const double scaledPhase = phase * kScale;
        const double scaledOffset = phaseOffset * kScale;
        if (scaledPhase != static_cast<double>(static_cast<int64_t>(scaledPhase)) ||
            scaledOffset != static_cast<double>(static_cast<int64_t>(scaledOffset)))
            return false;
        const double x = inc * kScale;
        const auto floorX = static_cast<int64_t>(x);
        const double fraction = x - static_cast<double>(floorX);
        if (fraction == 0.5)
            return false;
        whole = floorX;
        hasFraction = fraction > 0.0;
        increment = floorX + (fraction > 0.5 ? 1 : 0);
        offset = static_cast<int64_t>(scaledOffset);
        return true;
    }

    // How many of the next `limit` steps from P neither wrap nor trigger
    // (each of them only adds R).
    uint32_t QuietSteps(int64_t p, uint32_t limit) const noexcept
    {
        if (increment == 0)
            return limit;
        int64_t quiet = (kOne - 1 - p) / increment;
        if (p < offset)
            quiet = std::min<int64_t>(quiet, (offset - 1 - p) / increment);
        return quiet < static_cast<int64_t>(limit) ? static_cast<uint32_t>(quiet < 0 ? 0 : quiet) : limit;
    }

    // One step from P; returns the new P and whether the step triggers.
    bool Step(int64_t& p) const noexcept
    {
        const int64_t a = kOne + p;
        int64_t next = p + increment;
        int64_t b = a + increment;
        if (next >= kOne)
        {
            // b rounds to the 2^-51 grid: the nearest even value of
            // (p - 1 + inc) 2^52, ties to a multiple of four.
            const int64_t i = p - kOne + whole;
            if ((i & 1) == 0)
                next = i;
            else if (hasFraction)
                next = i + 1;
            else
                next = ((i + 1) & 3) == 0 ? i + 1 : i - 1;
            b = next + 2 * kOne;
        }
        p = next;
        return ((a - offset) >> 52) != ((b - offset) >> 52);
    }
};

} // namespace

const std::vector<float>& IGenerator::DefaultSyncTable()
{
    static const std::vector<float> table = {8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
    return table;
}

IGenerator::IGenerator(const std::string& name, uint32_t maxInputs, uint32_t maxOutputs,
                       const std::vector<std::string>& extraNames)
    : UnitModule(name, maxInputs, maxOutputs, WithBaseNames(extraNames)), mSyncTable(DefaultSyncTable())
{
    ConfigureBaseParameters();
}

IGenerator::IGenerator(const std::string& name, uint32_t maxInputs, uint32_t maxOutputs,
                       std::vector<ModuleParameter> extraRecords)
    : UnitModule(name, maxInputs, maxOutputs, WithBaseRecords(std::move(extraRecords))),
      mSyncTable(DefaultSyncTable())
{
    ConfigureBaseParameters();
}

IGenerator::~IGenerator() = default;

void IGenerator::ConfigureBaseParameters()
{
    using namespace MappingTools;
    // Each of these marks its parameter changed, so the first Prepare reads
    // mode, sync index and type, start phase and tracking frequency.
    SetParameterDiscrete(kMode, 3u, 0.0f, 1.0f);
    SetParameterDiscrete(kRateSynced, static_cast<uint32_t>(mSyncTable.size()), 0.0f, 1.0f);
    SetParameterDiscrete(kRateSyncedType, 3u, 0.0f, 1.0f);
    SetParameterMapping(kPhaseInit, PotardMappingType::Linear, false, 0.0f, 360.0f, 1.0f, 0.5f);
    SetParameterMapping(kKbTrackingFreq, PotardMappingType::Linear, false, 1.0f, 40000.0f, 1.0f, 0.5f);
}

void IGenerator::SetRateModulation(uint32_t kind, uint32_t input) noexcept
{
    // Kind 0 per block (mode 2), 1 per sample (mode 1), 2 or anything else none.
    mRateModulationMode = kind <= kRateModulationNone ? 2 - static_cast<int32_t>(kind) : 0;
    mRateModulationInput = input;
}

void IGenerator::SetKeyboardTrackingModulation(bool enabled, uint32_t input) noexcept
{
    mKbModulationEnabled = enabled;
    mKbModulationInput = input;
}

void IGenerator::SetSyncTable(const std::vector<float>& table)
{
    const bool valid =
        !table.empty() && std::all_of(table.begin(), table.end(),
                                      [](float length) { return std::isfinite(length) && length > 0.0f; });
    if (!valid)
    {
        LogError("dsp", "IGenerator '" + GetName() +
                            "': sync table refused (empty or a length that is not positive)");
        return;
    }
    mSyncTable = table;
    SetParameterDiscrete(kRateSynced, static_cast<uint32_t>(mSyncTable.size()), 0.0f, 1.0f);
}

float IGenerator::GetFrequency() const noexcept
{
    const float rate = mRateBuffer != nullptr ? mRateBuffer[0] : mRate;
    if (!mSynced)
        return rate;
    // Before the first block the rate buffer still holds 0.
    return rate > 0.0f ? mTempo / (rate * 240.0f) : 0.0f;
}

void IGenerator::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mSecondsPerSampleDiv60 = (1.0 / 60.0) / static_cast<double>(rate);
    mBeatsPerSample = static_cast<double>(mTempo) * mSecondsPerSampleDiv60;
    mBlockSize = GetEngineBlockSize(rate);
    mWorkStorage.assign(4u * static_cast<size_t>(mBlockSize), 0.0f);
    mRateBuffer = mWorkStorage.data();
    mPhaseBuffer = mRateBuffer + mBlockSize;
    mTriggerBuffer = mPhaseBuffer + mBlockSize;
    mCycleBuffer = mTriggerBuffer + mBlockSize;
    mTriggersWritten = true;
    mRateFillCount = 0;
    mSkipped = SkippedSteps{};
}

void IGenerator::ResetImpl(bool /*full*/) noexcept
{
    mLastPlaying = false;
    Retrigger();
}

void IGenerator::Retrigger() noexcept
{
    if (mPhaseBuffer != nullptr)
    {
        std::fill_n(mPhaseBuffer, mBlockSize, 0.0f);
        std::fill_n(mCycleBuffer, mBlockSize, 0.0f);
    }
    mCycleCount = -1.0f;
    Clock() = 0.0;
    mStartPosition = 0.0;
    mResetPending = true;
}

void IGenerator::RetriggerAt(uint32_t frame) noexcept
{
    Retrigger();
    mRetriggerFrame = std::max(mRetriggerFrame, frame);
}

float IGenerator::SyncedLength(float plainIndex) const noexcept
{
    return mSyncTable[static_cast<size_t>(
        PlainToIndex(plainIndex, static_cast<int32_t>(mSyncTable.size()) - 1))];
}

void IGenerator::UpdateRate() noexcept
{
    if (mSynced)
        mRate = mSyncTypeFactor * SyncedLength(GetParamValue(kRateSynced));
    else
    {
        const float rate = GetParamValue(kRateUnSynced);
        mRate = std::isfinite(rate) ? rate : 0.0f;
    }
}

bool IGenerator::Prepare(ProcessBlock& /*block*/) noexcept
{
    if (!AnyParameterChanged() && mKbTrackingRead)
        return true;
    if (IsParameterChanged(kMode))
        mMode = PlainToIndex(GetParamValue(kMode), kFreeRunning);

    bool rateChanged = IsParameterChanged(kRateUnSynced) || IsParameterChanged(kRateSynced) ||
                       IsParameterChanged(kRateSyncedType);
    if (IsParameterChanged(kMidiSync))
    {
        mSynced = GetParamValue(kMidiSync) >= 0.5f;
        Retrigger();
        rateChanged = true;
    }
    if (rateChanged)
    {
        if (IsParameterChanged(kRateSyncedType))
        {
            const float type = GetParamValue(kRateSyncedType);
            mSyncTypeFactor = type == 1.0f ? 2.0f / 3.0f : (type == 2.0f ? 1.5f : 1.0f);
        }
        UpdateRate();
    }

    if (IsParameterChanged(kPhaseInit))
    {
        const float offset = GetParamValue(kPhaseInit) / 360.0f;
        const double shift = 1.0 + static_cast<double>(offset) - static_cast<double>(mPhaseOffset);
        mSyncedPhase = Frac(mSyncedPhase + shift);
        mFreePhase = Frac(mFreePhase + shift);
        mPhaseOffset = offset;
    }

    if (IsParameterChanged(kGateIn) && GetParamValue(kGateIn) > 0.5f && mMode != kFreeRunning)
    {
        mOneShotDone = false;
        Retrigger();
    }
    if (IsParameterChanged(kControlRate))
        mControlRate = GetParamValue(kControlRate) >= 0.5f;
    // Read once per change: the block's factor would otherwise touch the
    // record's memory in every voice's generator on every block.
    if (IsParameterChanged(kKbTracking) || !mKbTrackingRead)
    {
        mKbTracking = GetParameterRecord(kKbTracking).GetNormalizedValue() > 0.5f;
        mKbTrackingRead = true;
    }
    if (IsParameterChanged(kSppHardFollow))
        mHardFollow = GetParamValue(kSppHardFollow) >= 0.5f;
    if (IsParameterChanged(kSwing))
    {
        mSwingOn = GetParameter(kSwing) > 0.0f;
        mSwing = std::clamp(GetParamValue(kSwing) * 0.01f, kMinSwing, kMaxSwing);
    }
    return true;
}

bool IGenerator::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    if (frames == 0)
        return true;
    // The buffers hold one engine block; a longer block (or one before the
    // sample rate is set) would write past them.
    if (frames > mBlockSize)
        return false;
    BlockTiming timing;
    timing.frames = frames;
    timing.steps = mControlRate && !mStepsEveryFrame ? 1u : frames;
    timing.samplesPerStep = static_cast<double>(frames / timing.steps);

    ClearStepOutputs(block, timing);
    FollowTempo(block.mTempo);
    timing.beatsPerSample = mBeatsPerSample;
    FollowTransport(block.mPlaying, timing);
    FillRateBuffer(block, frames);
    timing.beatNow = FollowSongPosition(block.mSongPosition, timing);
    timing.keyboard = KeyboardFactor(block);
    if (mResetPending)
        PlaceRetrigger(timing);
    mRetriggerFrame = 0;

    mSkipped.steps = 0;
    if (!StepOnFixedPointGrid(block, timing))
        StepInDoubles(timing);

    // The subclass renders one value per step.
    ProcessBlock copy = block;
    copy.mNumFrames = timing.steps;
    Render(copy);
    return true;
}

void IGenerator::ClearStepOutputs(ProcessBlock& block, const BlockTiming& timing) noexcept
{
    // The trigger buffer holds a 1 only where a step triggered; a block that
    // wrote none leaves it clear for the next.
    if (mTriggersWritten)
    {
        std::fill_n(mTriggerBuffer, mBlockSize, 0.0f);
        mTriggersWritten = false;
    }
    for (uint32_t ch = 0; ch < block.mNumOutputs; ++ch)
        if (block.mOutputs != nullptr && block.mOutputs[ch] != nullptr)
            std::fill_n(block.mOutputs[ch], timing.steps, 0.0f);
}

void IGenerator::FollowTempo(float tempo) noexcept
{
    // A tempo that is not a finite, non-negative number keeps the last good
    // one: it would turn every synced phase into NaN.
    if (tempo != mTempo && std::isfinite(tempo) && tempo >= 0.0f)
    {
        mTempo = tempo;
        mBeatsPerSample = static_cast<double>(mTempo) * mSecondsPerSampleDiv60;
    }
}

void IGenerator::FollowTransport(bool playing, BlockTiming& timing) noexcept
{
    timing.playing = playing;
    timing.playingChanged = playing != mLastPlaying;
    if (timing.playingChanged)
    {
        if (playing && mMode == kFreeRunning)
            Retrigger();
        mLastPlaying = playing;
    }
}

void IGenerator::FillRateBufferConstant(uint32_t frames, float rate) noexcept
{
    const auto bits = std::bit_cast<uint32_t>(rate);
    if (bits == mRateFill && frames <= mRateFillCount)
        return;
    std::fill_n(mRateBuffer, frames, rate);
    mRateFill = bits;
    mRateFillCount = frames;
}

void IGenerator::FillRateBuffer(ProcessBlock& block, uint32_t frames) noexcept
{
    if (mRateModulationMode == 0 || !IsInputConnected(block, mRateModulationInput))
        FillRateBufferConstant(frames, mRate);
    else if (mRateModulationMode == 2)
    {
        float rate = 0.0f;
        if (mSynced)
            rate =
                mSyncTypeFactor *
                SyncedLength(GetParameterRecord(kRateSynced).GetModulatedValue(block, mRateModulationInput));
        else
            rate = GetParameterRecord(kRateUnSynced).GetModulatedValue(block, mRateModulationInput);
        FillRateBufferConstant(frames, rate);
    }
    else
    {
        mRateFillCount = 0;
        if (mSynced)
        {
            GetParameterRecord(kRateSynced).GetModulatedValueBlock(block, mRateModulationInput, mRateBuffer);
            for (uint32_t i = 0; i < frames; ++i)
                mRateBuffer[i] = mSyncTypeFactor * SyncedLength(mRateBuffer[i]);
        }
        else
            GetParameterRecord(kRateUnSynced)
                .GetModulatedValueBlock(block, mRateModulationInput, mRateBuffer);
    }
}

double IGenerator::FollowSongPosition(float songPosition, const BlockTiming& timing) noexcept
{
    const double bps = timing.beatsPerSample;
    if (songPosition != mLastSongPosition)
    {
        if (songPosition < mLastSongPosition && (!timing.playingChanged || !timing.playing))
        {
            // The host jumped back: move the clock back by the jump plus this
            // block, so the cycle grid stays continuous.
            const double jump = static_cast<double>(mLastSongPosition - songPosition) + bps * timing.frames;
            if (mMode == kFreeRunning)
            {
                if (timing.playing)
                    Clock() -= jump;
            }
            else
            {
                Clock() -= jump;
                mStartPosition -= jump;
            }
        }
        // A host's pre-roll plays ahead of the song at negative positions:
        // they are kept, so that the grid's first boundary, at 0, falls on
        // the frame the song starts at. Only a position that is no number
        // reads as the song's start.
        mLastSongPosition = std::isfinite(songPosition) ? songPosition : 0.0f;
    }
    const double lastSong = static_cast<double>(mLastSongPosition);
    if (timing.playingChanged && mMode != kFreeRunning)
    {
        if (timing.playing)
            mStartPosition = lastSong - Clock() + mStartPosition - timing.samplesPerStep * bps;
        Clock() = lastSong - timing.samplesPerStep * bps;
    }
    return timing.playing ? lastSong : Clock() + timing.samplesPerStep * bps;
}

double IGenerator::KeyboardFactor(ProcessBlock& block) noexcept
{
    float amount = 0.0f;
    if (mKbModulationEnabled && mKbModulationInput < block.mNumInputs)
        amount = GetParameterRecord(kKbTrackingAmount).GetModulatedValue(block, mKbModulationInput);
    double keyboard = 1.0;
    if (mKbTracking)
    {
        const float frequency = GetParamValue(kKbTrackingFreq);
        KeyboardCache& cache = mKeyboardCache;
        if (cache.valid && cache.amount == amount && cache.frequency == frequency && cache.synced == mSynced)
            return cache.factor;
        double exponent =
            static_cast<double>(amount) * 0.01 * std::log2(static_cast<double>(frequency * kInverseMiddleC));
        if (mSynced)
            exponent = std::round(exponent);
        keyboard = std::exp2(exponent);
        if (!std::isfinite(keyboard))
            keyboard = 1.0;
        cache = {amount, frequency, mSynced, true, keyboard};
    }
    return keyboard;
}

void IGenerator::PlaceRetrigger(BlockTiming& timing) noexcept
{
    // A retrigger inside the block holds the steps ahead of it; one step per
    // block has no frame inside it to start at.
    const uint32_t held = timing.steps > 1 ? std::min(mRetriggerFrame, timing.steps - 1) : 0u;
    // The beat of the held frame, added up as the step loop adds it.
    double beatThen = timing.beatNow;
    for (uint32_t i = 0; i < held; ++i)
        beatThen += timing.beatsPerSample;
    // One step before the start, so that the first step lands on it.
    const double offset = static_cast<double>(mPhaseOffset);
    const double keyboard = timing.keyboard;
    const double beatNow = timing.beatNow;
    const bool playing = timing.playing;
    const double r0 = static_cast<double>(mRateBuffer[0]);
    mLastRate = mRateBuffer[0];
    const double w = mSwingOn ? 0.5 / static_cast<double>(mSwing) : 1.0;
    if (mSynced)
    {
        const double stepBeats = keyboard * timing.beatsPerSample * timing.samplesPerStep;
        if (mMode == kFreeRunning && playing)
        {
            mStartPosition = 0.0;
            Clock() = beatNow - stepBeats;
            mSyncedPhase = Frac(offset + keyboard / (4.0 * r0) * beatNow) - stepBeats * w / (4.0 * r0);
        }
        else
        {
            mStartPosition = (mHardFollow && playing) ? 0.0 : beatThen;
            timing.held = held;
            Clock() = beatNow - stepBeats;
            if (mStartsOnPassedBoundary && mHardFollow && playing && mMode != kOneShot)
            {
                const double cyclesPerBeat = keyboard / (4.0 * r0);
                double x = beatThen * cyclesPerBeat;
                if (mSwingOn)
                    x = SwingWarp(x, static_cast<double>(mSwing));
                const double passed = x - Floor(x);
                // A frame more than the block, for the rounding of the
                // host's position.
                const double tolerance =
                    static_cast<double>(mBlockSize + 1) * timing.beatsPerSample * cyclesPerBeat;
                timing.startNow = passed > 0.0 && passed < tolerance;
            }
            if (mMode == kOneShot && mOneShotDone)
                mSyncedPhase = std::fmod(offset - kBelowStart + 1.0, 1.0);
            else
                mSyncedPhase = offset - stepBeats * w / (4.0 * r0);
        }
    }
    else if (!(mMode == kFreeRunning && !timing.playingChanged && playing))
    {
        timing.held = held;
        if (mMode == kOneShot && mOneShotDone)
            mFreePhase = Frac(offset - kBelowStart + 1.0);
        else
            mFreePhase =
                offset - keyboard * timing.samplesPerStep * w * r0 / static_cast<double>(mSampleRate);
    }
    mResetPending = false;
}

bool IGenerator::StepOnFixedPointGrid(ProcessBlock& block, const BlockTiming& timing) noexcept
{
    // The free-running loop on the fixed-point grid when the block allows
    // it (see FixedPointPhaseStep): a constant rate, no swing, a looping mode.
    // A rate modulated once per block is constant over the block as well;
    // the loop steps with the previous step's rate, so the rate it carries
    // in must be the block's.
    const bool constantRate = mRateModulationMode != 1 || !IsInputConnected(block, mRateModulationInput);
    const double stepScale = timing.samplesPerStep * timing.keyboard;
    FixedPointPhaseStep grid;
    if (timing.held > 0 || mSynced || mSwingOn || mMode == kOneShot ||
        mPhaseStepping != PhaseStepping::kFixedPoint || !constantRate || mLastRate != mRateBuffer[0] ||
        !grid.Prepare(static_cast<double>(mLastRate) / static_cast<double>(mSampleRate) * stepScale,
                      mFreePhase, static_cast<double>(mPhaseOffset)))
        return false;

    // The state lives in locals for the loop: the buffers are floats and
    // could otherwise alias the float members on every store.
    const uint32_t steps = timing.steps;
    float* phaseOut = mPhaseBuffer;
    float* triggerOut = mTriggerBuffer;
    float* cycleOut = mCycleBuffer;
    float cycleCount = mCycleCount;
    bool done = mOneShotDone;
    bool triggered = false;
    uint32_t first = 0;

    constexpr double kUnit = 1.0 / 4503599627370496.0; // 2^-52
    auto p = static_cast<int64_t>(mFreePhase * 4503599627370496.0);
    if (!AreStepBuffersRead())
    {
        mSkipped = {p, grid.increment, grid.whole, grid.offset, grid.hasFraction, steps};
        // Nobody reads the buffers: jump over the quiet stretches.
        for (uint32_t left = steps; left > 0;)
        {
            const uint32_t quiet = grid.QuietSteps(p, left);
            p += static_cast<int64_t>(quiet) * grid.increment;
            left -= quiet;
            if (left == 0)
                break;
            if (grid.Step(p))
            {
                cycleCount += 1.0f;
                if (cycleCount > 0.0f)
                    done = true;
            }
            --left;
        }
        first = steps;
    }
    for (; first < steps; ++first)
    {
        if (grid.Step(p))
        {
            triggerOut[first] = 1.0f;
            triggered = true;
            cycleCount += 1.0f;
            if (cycleCount > 0.0f)
                done = true;
        }
        phaseOut[first] = static_cast<float>(static_cast<double>(p) * kUnit);
        cycleOut[first] = cycleCount;
    }
    mFreePhase = static_cast<double>(p) * kUnit;
    mCycleCount = cycleCount;
    mOneShotDone = done;
    mTriggersWritten = mTriggersWritten || triggered;
    // The clock advances as the double loop advances it, one addition per
    // step after the first; the additions wait until something reads the
    // clock, which a free-running phase under a playing host never does.
    mPendingClock = {timing.beatNow, timing.beatsPerSample, steps - 1, true};
    return true;
}

void IGenerator::StepInDoubles(const BlockTiming& timing) noexcept
{
    // The state lives in locals for the loop: the buffers are floats and
    // could otherwise alias the float members on every store.
    const uint32_t steps = timing.steps;
    const double bps = timing.beatsPerSample;
    const double offset = static_cast<double>(mPhaseOffset);
    const double sampleRate = static_cast<double>(mSampleRate);
    const double swing = static_cast<double>(mSwing);
    const double keyboard = timing.keyboard;
    const double stepScale = timing.samplesPerStep * keyboard;
    const int32_t mode = mMode;
    const bool synced = mSynced;
    const bool swingOn = mSwingOn;
    const double startPosition = mStartPosition;
    const float* rates = mRateBuffer;
    float* phaseOut = mPhaseBuffer;
    float* triggerOut = mTriggerBuffer;
    mTriggersWritten = true;
    float* cycleOut = mCycleBuffer;
    double freePhase = mFreePhase;
    double syncedPhase = mSyncedPhase;
    float cycleCount = mCycleCount;
    float lastRate = mLastRate;
    bool done = mOneShotDone;
    double previousBeat = Clock();
    double beat = timing.beatNow;
    const uint32_t held = timing.held;
    const bool startNow = timing.startNow;
    const double reach = mStepsEveryFrame && timing.playing ? kBoundaryReachFrames * bps : 0.0;
    for (uint32_t i = 0; i < steps; ++i, beat += bps)
    {
        if (i < held)
        {
            // Ahead of the retrigger's frame: the phase holds one step before
            // its start, and no cycle starts.
            phaseOut[i] = static_cast<float>(synced ? syncedPhase : freePhase);
            cycleOut[i] = cycleCount;
        }
        else if (mode == kOneShot && done)
        {
            phaseOut[i] = static_cast<float>(synced ? syncedPhase : freePhase);
            cycleOut[i] = 0.0f;
        }
        else if (!synced)
        {
            double inc = static_cast<double>(lastRate) / sampleRate * stepScale;
            if (swingOn)
            {
                // Even cycles (0, 2, ...) take 2 x swing of a pair, odd ones the rest.
                const bool even = 2.0 * Frac(static_cast<double>(cycleCount) * 0.5) < 1.0;
                inc /= even ? 2.0 * swing : 2.0 - 2.0 * swing;
            }
            const double a = freePhase + 1.0;
            const double b = a + inc;
            if (Trunc(a - offset) != Trunc(b - offset))
            {
                triggerOut[i] = 1.0f;
                cycleCount += 1.0f;
                if (cycleCount > 0.0f)
                    done = true;
            }
            if (mode == kOneShot && done)
            {
                freePhase = Frac(offset + (1.0 - kBelowStart));
                triggerOut[i] = 0.0f;
            }
            else
                // The phase stays in [0, 1) from step to step, so b almost
                // always lies in [1, 2) where Frac is an exact subtraction;
                // this keeps the float-int-float round trip of the general
                // case off the phase's chain from one step to the next.
                freePhase = b >= 1.0 && b < 2.0 ? b - 1.0 : Frac(b);
            phaseOut[i] = static_cast<float>(freePhase);
            cycleOut[i] = cycleCount;
            lastRate = rates[i];
        }
        else if (mode == kOneShot)
        {
            const double rate = static_cast<double>(rates[i]);
            const double inc = stepScale / (4.0 * rate) * bps;
            const double a = syncedPhase - offset + 1.0;
            if (Trunc(a) != Trunc(a + inc))
            {
                triggerOut[i] = 1.0f;
                cycleCount += 1.0f;
                cycleOut[i] = cycleCount;
                if (cycleCount > 0.0f)
                    done = true;
            }
            if (done)
            {
                syncedPhase = Frac(offset - kBelowStart + 1.0);
                triggerOut[i] = 0.0f;
                cycleOut[i] = 0.0f;
            }
            else
                syncedPhase = Frac(syncedPhase + inc);
            phaseOut[i] = static_cast<float>(syncedPhase);
        }
        else
        {
            const double rate = static_cast<double>(rates[i]);
            const double cyclesPerBeat = keyboard / (4.0 * rate);
            const auto cyclesAt = [&](double at) noexcept
            {
                const double x = (at - startPosition) * cyclesPerBeat;
                return swingOn ? SwingWarp(x, swing) : x;
            };
            const double x1 = cyclesAt(beat);
            // Where the frames' beats count as having come to, for the
            // cycle each one is in.
            const double cycle1 = Floor(reach > 0.0 ? cyclesAt(beat + reach) : x1);
            cycleOut[i] = static_cast<float>(cycle1);
            if (cycle1 == Floor(cyclesAt(previousBeat + reach)) && !(startNow && i == held))
                syncedPhase = Frac(syncedPhase + stepScale / (4.0 * rate) * bps);
            else
            {
                triggerOut[i] = 1.0f;
                syncedPhase = Frac(x1 + offset);
                if (cycle1 > 0.0)
                    done = true;
            }
            phaseOut[i] = static_cast<float>(syncedPhase);
        }
        previousBeat = beat;
    }
    mFreePhase = freePhase;
    mSyncedPhase = syncedPhase;
    mCycleCount = cycleCount;
    mLastRate = lastRate;
    mOneShotDone = done;
    Clock() = previousBeat;
}

uint32_t IGenerator::ReplaySkippedPhases(float* phases) const noexcept
{
    constexpr double kUnit = 1.0 / 4503599627370496.0; // 2^-52
    FixedPointPhaseStep grid;
    grid.increment = mSkipped.increment;
    grid.whole = mSkipped.whole;
    grid.hasFraction = mSkipped.hasFraction;
    grid.offset = mSkipped.offset;
    int64_t p = mSkipped.start;
    for (uint32_t i = 0; i < mSkipped.steps; ++i)
    {
        grid.Step(p);
        phases[i] = static_cast<float>(static_cast<double>(p) * kUnit);
    }
    return mSkipped.steps;
}

double& IGenerator::Clock() noexcept
{
    if (mPendingClock.armed)
    {
        double beat = mPendingClock.start;
        for (uint32_t i = 0; i < mPendingClock.additions; ++i)
            beat += mPendingClock.step;
        mBeatPosition = beat;
        mPendingClock = {};
    }
    return mBeatPosition;
}

} // namespace Velkaro::dsp
