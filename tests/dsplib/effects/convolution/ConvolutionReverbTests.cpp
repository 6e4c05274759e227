// ctest-labels: tsan
#include "dsplib/effects/convolution/ConvolutionReverb.h"

#include "ConvolutionReference.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace convolutiontest;
using Channel = ConvolutionReverb::Channel;
using Reverb = ConvolutionReverb;

// Impulses by name, served to the reverb in place of sound files.
class ImpulseLibrary
{
public:
    // One served file as the reader hands it out: both channels, the rate it was recorded at, and
    // whether the read succeeds. Setting readable to false makes the reader report failure while
    // the sample data stays in place, so the same entry can be made to load later.
    struct Entry
    {
        std::vector<float> left;
        std::vector<float> right; // empty: a mono file
        float rate = 48000.0f;
        bool readable = true;
    };

    // Replaces an entry of the same name, but leaves its read count alone. The lock is needed
    // because the reverb's loader thread may be inside the reader while a test changes the
    // library.
    void Put(const std::string& name, Entry entry)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries[name] = std::move(entry);
    }
    // Expects a name that was Put before: operator[] would otherwise create an empty entry under
    // it.
    void SetReadable(const std::string& name, bool readable)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries[name].readable = readable;
    }
    // Counts reader calls for the name, including those that reported failure. A name that was
    // never read gives 0, and the lookup does not insert it.
    int Reads(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mReads.find(name);
        return found == mReads.end() ? 0 : found->second;
    }
    void SetDelay(std::chrono::milliseconds delay) { mDelayMs = static_cast<int>(delay.count()); }
    bool Started() const { return mStarted.load(); }

    // The returned function keeps a pointer to this library, so the library must outlive every
    // reverb that was given it.
    Reverb::ImpulseReader Reader()
    {
        return [this](const std::string& path, Channel& left, Channel& right, float& rate)
        {
            // Set ahead of the delay, so a test can tell that a read has begun while it is still
            // sleeping.
            mStarted = true;
            if (mDelayMs.load() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(mDelayMs.load()));
            // Locked only after the sleep: a test can still query counts or change entries while a
            // slow read is being simulated.
            std::lock_guard<std::mutex> lock(mMutex);
            // Counted before the lookup, so a read of an unknown or unreadable name shows up in
            // Reads as well. FailedLoadKeepsThePreviousImpulseAndCanBeRetried waits on exactly
            // that count.
            ++mReads[path];
            auto found = mEntries.find(path);
            if (found == mEntries.end() || !found->second.readable)
                return false;
            left.assign(found->second.left.begin(), found->second.left.end());
            // An empty right channel is passed on as empty; that is how the reverb learns that the
            // file is mono.
            right.assign(found->second.right.begin(), found->second.right.end());
            rate = found->second.rate;
            return true;
        };
    }

private:
    mutable std::mutex mMutex;
    std::map<std::string, Entry> mEntries;
    std::map<std::string, int> mReads;
    std::atomic<int> mDelayMs{0};
    std::atomic<bool> mStarted{false};
};

// Drives a reverb with engine-sized blocks; offline by default, so every
// partition is computed inside the process call and results are exact.
class ReverbRig
{
public:
    // A missing channel is a null pointer. The input count stays 2 even for a mono input, whereas
    // the output count drops to 1 along with its pointer. The block points into this object's own
    // pointer arrays, so a rig must not be copied or moved once built.
    ReverbRig(Reverb& reverb, float rate, bool stereoIn, bool stereoOut)
        : mReverb(reverb), mFrames(GetEngineBlockSize(rate)), mIn(2, mFrames), mOut(2, mFrames)
    {
        mInputs[0] = mIn.GetChannel(0);
        mInputs[1] = stereoIn ? mIn.GetChannel(1) : nullptr;
        mOutputs[0] = mOut.GetChannel(0);
        mOutputs[1] = stereoOut ? mOut.GetChannel(1) : nullptr;
        mBlock.mInputs = mInputs;
        mBlock.mOutputs = mOutputs;
        mBlock.mNumInputs = 2;
        mBlock.mNumOutputs = stereoOut ? 2 : 1;
        mBlock.mOffline = 1;
    }

    // Makes the following blocks run as in live playback: they no longer wait for loads, and
    // partitions may still be on the workers when Process returns. Only tests that do not compare
    // exact samples use it.
    void SetRealtime() { mBlock.mOffline = 0; }
    uint32_t Frames() const { return mFrames; }

    // One block from position start of the signals; appends the outputs.
    void Block(const std::vector<float>& left, const std::vector<float>& right, std::size_t start)
    {
        for (uint32_t i = 0; i < mFrames; ++i)
        {
            mIn.GetChannel(0)[i] = start + i < left.size() ? left[start + i] : 0.0f;
            mIn.GetChannel(1)[i] = start + i < right.size() ? right[start + i] : 0.0f;
            // A value no test signal comes near: a sample the reverb fails to write stands out as
            // 777 in the recorded output. With a mono output the right channel is never handed
            // over, so Right() then holds nothing but this filler.
            mOut.GetChannel(0)[i] = mOut.GetChannel(1)[i] = 777.0f;
        }
        mBlock.mNumFrames = mFrames;
        mReverb.Process(mBlock);
        for (uint32_t i = 0; i < mFrames; ++i)
        {
            mLeft.push_back(mOut.GetChannel(0)[i]);
            mRight.push_back(mOut.GetChannel(1)[i]);
        }
    }

    // Continues from the current position up to the end of the given signal, so a later call must
    // pass the whole signal from its beginning, not just the new part. Only whole blocks are run,
    // with zeros past the end: 100 samples at 48 frames per block record 144. A signal no longer
    // than what was already played does nothing.
    void Run(const std::vector<float>& left, const std::vector<float>& right = {})
    {
        for (std::size_t start = mLeft.size(); start < left.size(); start += mFrames)
            Block(left, right, start);
    }

    // Frames processed so far, which is also the index in the signal where Run goes on.
    std::size_t Position() const { return mLeft.size(); }
    const std::vector<float>& Left() const { return mLeft; }
    const std::vector<float>& Right() const { return mRight; }

private:
    Reverb& mReverb;
    uint32_t mFrames;
    AudioBuffer mIn;
    AudioBuffer mOut;
    float* mInputs[2];
    float* mOutputs[2];
    ProcessBlock mBlock;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

// Polls about once a millisecond until the condition holds or the limit has passed. The condition
// is evaluated at least once and may have side effects; one test processes an audio block in it on
// every poll.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = Velkaro::Testing::kWaitBound)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool AllFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The reverb's equal-power gains at "Wet" 1, as the module computes them.
const double kFullWetDry = std::cos(1.0f * 1.5707964f);
// The float argument picks the float overload, so the rounding is that of single precision. The
// constant is slightly above pi/2, which leaves the dry gain at about -4.4e-8 instead of 0;
// Expected therefore keeps the dry term.
const double kFullWetWet = std::sin(1.0f * 1.5707964f);

// The output a fully wet reverb should give: gain is a linear factor, not decibels, and delay is
// in samples. Before the delay has passed the wet part is zero. The convolved signal must hold at
// least dry.size() - delay samples.
std::vector<double> Expected(const std::vector<float>& dry, const std::vector<double>& convolved, double gain,
                             std::size_t delay = 0)
{
    std::vector<double> y(dry.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = kFullWetDry * dry[i] + kFullWetWet * gain * (i >= delay ? convolved[i - delay] : 0.0);
    return y;
}

class ConvolutionReverbFixture : public ::testing::Test
{
protected:
    // Builds a fresh reverb without giving it a sample rate: tests choose parameters and the
    // impulse first and then call SetSampleRate, which loads the impulse and starts with those
    // settings in place. It may be called again within a test; the library keeps its entries and
    // read counts.
    void Make(float rate = 48000.0f)
    {
        mRate = rate;
        mReverb = std::make_unique<Reverb>("Conv");
        mReverb->SetImpulseReader(mLibrary.Reader());
    }

    // Declared before the reverb so that it is destroyed after it: the loader thread may be inside
    // the library's reader until the reverb's destructor has joined it.
    ImpulseLibrary mLibrary;
    std::unique_ptr<Reverb> mReverb;
    float mRate = 48000.0f;
};

TEST_F(ConvolutionReverbFixture, NamesItsNineParameters)
{
    Make();
    const char* names[] = {"Conv_Wet",
                           "Conv_IRGain",
                           "Conv_PreDelayMs",
                           "Conv_Decay",
                           "Conv_Stretch",
                           "Conv_LengthFactor",
                           "Conv_EngineCrossfadeDuration",
                           "Conv_ImpulseUpdateBehaviour",
                           "Conv_ImpulseUpdatePollingTime"};
    ASSERT_EQ(mReverb->GetParameterCount(), Reverb::kParameterCount);
    // The index order is part of what is checked: each name must sit at the position its
    // enumerator gives.
    for (uint32_t i = 0; i < Reverb::kParameterCount; ++i)
        EXPECT_EQ(mReverb->GetParameterName(i), names[i]);
    EXPECT_FLOAT_EQ(mReverb->GetParamValue(Reverb::kStretch), 1.0f);
    EXPECT_FLOAT_EQ(mReverb->GetParamValue(Reverb::kImpulseUpdatePollingTime), 500.0f);
    EXPECT_FLOAT_EQ(mReverb->GetParamValue(Reverb::kDecay), 1.0f);
    EXPECT_FLOAT_EQ(mReverb->GetParamValue(Reverb::kWet), 0.0f);
}

// Each record after construction, and its plain value at both ends and the
// middle of the knob: linear ranges, and two steps for the update behaviour.
TEST_F(ConvolutionReverbFixture, RecordsStartAndRangeAsTheirTableSays)
{
    Make();
    const struct
    {
        uint32_t index;
        // Plain values, not knob positions: the first as constructed, the others after the
        // normalized value was set to 0, 0.5 and 1. For the stretch range of 0.1 to 2 the middle
        // is 0.1 + 0.5 * 1.9 = 1.05.
        float initial, atZero, atHalf, atOne;
    } cases[] = {
        {Reverb::kWet, 0.0f, 0.0f, 0.5f, 1.0f},
        {Reverb::kIRGain, 0.0f, -40.0f, 0.0f, 40.0f},
        {Reverb::kPreDelayMs, 0.0f, 0.0f, 500.0f, 1000.0f},
        {Reverb::kDecay, 1.0f, 0.0f, 0.5f, 1.0f},
        {Reverb::kStretch, 1.0f, 0.1f, 1.05f, 2.0f},
        {Reverb::kLengthFactor, 1.0f, 0.0f, 0.5f, 1.0f},
        {Reverb::kEngineCrossfadeDuration, 1.0f, 0.0f, 0.5f, 1.0f},
        {Reverb::kImpulseUpdateBehaviour, 0.0f, 0.0f, 1.0f, 1.0f},
        {Reverb::kImpulseUpdatePollingTime, 500.0f, 100.0f, 550.0f, 1000.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << mReverb->GetParameterName(c.index));
        // Relative for large values with an absolute floor for small ones: 1e-6 around 0, about
        // 1e-3 around 1000.
        const auto tolerance = [](float expected) { return 1e-6f * (1.0f + std::fabs(expected)); };
        EXPECT_NEAR(mReverb->GetParamValue(c.index), c.initial, tolerance(c.initial));
        mReverb->SetParameter(c.index, 0.0f);
        EXPECT_NEAR(mReverb->GetParamValue(c.index), c.atZero, tolerance(c.atZero));
        // Half way is also where the two-step update behaviour must already have switched: its
        // table row expects 1 here, not 0.5.
        mReverb->SetParameter(c.index, 0.5f);
        EXPECT_NEAR(mReverb->GetParamValue(c.index), c.atHalf, tolerance(c.atHalf));
        mReverb->SetParameter(c.index, 1.0f);
        EXPECT_NEAR(mReverb->GetParamValue(c.index), c.atOne, tolerance(c.atOne));
    }
}

// At "Wet" 0 the dry gain is cos(0) = 1 and the wet gain sin(0) = 0, so the output must equal the
// input bit for bit. An impulse is loaded all the same, since without a running convolver the
// comparison would say nothing about the wet path being silenced.
TEST_F(ConvolutionReverbFixture, DefaultWetPassesTheInputUnchanged)
{
    Make();
    mLibrary.Put("room", {DecayingImpulse(3000, 1), {}, 48000.0f, true});
    mReverb->SetImpulse("room", false, 0.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, true, true);
    const std::vector<float> left = NoiseSignal(4800, 0.5f, 2);
    const std::vector<float> right = NoiseSignal(4800, 0.5f, 3);
    rig.Run(left, right);
    ASSERT_TRUE(mReverb->HasConvolver());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ(rig.Left()[i], left[i]) << i;
        ASSERT_EQ(rig.Right()[i], right[i]) << i;
    }
}

// Without an impulse the wet path is the (pre-delayed) input. The dry and wet
// gains glide to cos and sin of "Wet" x pi/2 through one-pole smoothers of
// 2 ms ticked per sample, so the output of a constant 1 is their sum.
TEST_F(ConvolutionReverbFixture, DryAndWetGainsGlideThroughTwoMillisecondSmoothers)
{
    Make();
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, true, true);
    const std::size_t before = rig.Frames() * 4;
    const std::size_t frames = rig.Frames() * 6;
    // Four blocks at the initial "Wet" of 0, so the glide starts from a dry gain of exactly 1 and
    // a wet gain of 0.
    rig.Run(std::vector<float>(before, 1.0f), std::vector<float>(before, 1.0f));
    mReverb->SetParameter(Reverb::kWet, 0.5f);
    rig.Run(std::vector<float>(before + frames, 1.0f), std::vector<float>(before + frames, 1.0f));
    const double dry = std::cos(0.5 * 1.5707964);
    const double wet = std::sin(0.5 * 1.5707964);
    // The 2 ms cover five time constants, hence the factor 0.2: at 48 kHz the time constant is 0.2
    // * 96 = 19.2 samples, and each tick keeps about 0.949 of the remaining distance.
    const double keep = std::exp(-1.0 / (0.2 * 0.002 * mRate));
    for (std::size_t j = 0; j < frames; ++j)
    {
        // The share of the way still to go. The exponent is j + 1 because the smoother has already
        // ticked once when the first sample after the change is computed.
        const double left = std::pow(keep, static_cast<double>(j + 1));
        // The dry gain falls from 1 to 0.7071 while the wet gain rises from 0 to 0.7071. With a
        // constant 1 on both paths the output climbs from 1 towards 1.414.
        const double expected = dry + (1.0 - dry) * left + wet * (1.0 - left);
        ASSERT_NEAR(rig.Left()[before + j], expected, 1e-5) << j;
        ASSERT_NEAR(rig.Right()[before + j], expected, 1e-5) << j;
    }
}

// Which channels are connected. MonoFile has stereo input and output like Stereo; only its impulse
// has a single channel.
enum class Layout
{
    Stereo,
    MonoInStereoOut,
    StereoInMonoOut,
    MonoFile,
};

struct WetCase
{
    const char* name;
    Layout layout;
    std::size_t impulseLength;
    float gainDb;
    float preDelayMs; // a whole number of samples at 48 kHz
};

// GoogleTest finds this overload by argument lookup and uses it to print the case, in place of a
// dump of the struct's bytes.
void PrintTo(const WetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConvolutionReverbAtFullWet : public ConvolutionReverbFixture,
                                   public ::testing::WithParamInterface<WetCase>
{
};

// Settings made before SetSampleRate hold from the very first sample. The expected signal has no
// glide in gain or pre-delay, so moving them behind that call would make the comparison fail at
// the start.
TEST_P(ConvolutionReverbAtFullWet, ConvolvesThePreDelayedInputWithTheScaledImpulse)
{
    const WetCase& c = GetParam();
    Make();
    const std::vector<float> hl = DecayingImpulse(c.impulseLength, 11);
    const std::vector<float> hr = DecayingImpulse(c.impulseLength, 12);
    const bool monoFile = c.layout == Layout::MonoFile;
    mLibrary.Put("hall", {hl, monoFile ? std::vector<float>{} : hr, 48000.0f, true});
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetParameterPlain(Reverb::kIRGain, c.gainDb);
    mReverb->SetParameterPlain(Reverb::kPreDelayMs, c.preDelayMs);
    mReverb->SetImpulse("hall", false, 0.0f);
    mReverb->SetSampleRate(mRate);

    const bool stereoIn = c.layout == Layout::Stereo || c.layout == Layout::StereoInMonoOut || monoFile;
    const bool stereoOut = c.layout != Layout::StereoInMonoOut;
    ReverbRig rig(*mReverb, mRate, stereoIn, stereoOut);
    const std::vector<float> left = NoiseSignal(c.impulseLength + 3000, 0.5f, 13);
    const std::vector<float> right = NoiseSignal(c.impulseLength + 3000, 0.5f, 14);
    rig.Run(left, right);
    ASSERT_TRUE(mReverb->HasConvolver());

    // Decibels to a linear factor: -6 dB gives about 0.501, 0 dB gives 1.
    const double gain = std::pow(10.0, c.gainDb / 20.0);
    // At 48 samples per millisecond 10 ms become 480 samples. The cast drops any fraction, which
    // is why the cases use pre-delays of whole samples.
    const std::size_t delay = static_cast<std::size_t>(c.preDelayMs * 48.0f);
    const std::vector<double> expectedL =
        Expected(left, DirectConvolution(left, hl, left.size()), gain, delay);
    // Scaled by the loudest expected sample, because single-precision convolution error grows with
    // the signal level; the constant keeps the bound above zero for very quiet output.
    const double tolerance = 3e-5 * Peak(expectedL) + 1e-6;
    EXPECT_LT(MaxError(rig.Left(), expectedL), tolerance);
    if (!stereoOut)
        return;
    // With one input connected the left signal drives both outputs, so the right output is the
    // left input through the right impulse. A mono file is the mirror case: two inputs through the
    // same impulse.
    const std::vector<float>& rightIn = stereoIn ? right : left;
    const std::vector<float>& rightImpulse = monoFile ? hl : hr;
    const std::vector<double> expectedR =
        Expected(rightIn, DirectConvolution(rightIn, rightImpulse, left.size()), gain, delay);
    EXPECT_LT(MaxError(rig.Right(), expectedR), tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConvolutionReverbAtFullWet,
    ::testing::Values(WetCase{"StereoHeadOnly", Layout::Stereo, 1500, 0.0f, 0.0f},
                      WetCase{"StereoWithStages", Layout::Stereo, 6000, 0.0f, 0.0f},
                      WetCase{"MonoInStereoOut", Layout::MonoInStereoOut, 3000, 0.0f, 0.0f},
                      WetCase{"StereoInMonoOut", Layout::StereoInMonoOut, 3000, 0.0f, 0.0f},
                      WetCase{"MonoFileOnBothChannels", Layout::MonoFile, 3000, 0.0f, 0.0f},
                      WetCase{"GainAndPreDelay", Layout::Stereo, 2500, -6.0f, 10.0f},
                      // The shortest pre-delay that is not bypassed: two samples.
                      WetCase{"TwoSamplePreDelay", Layout::Stereo, 1500, 0.0f, 2.0f / 48.0f}));

// While the pre-delay is bypassed its lines still take the input, so a long
// pre-delay chosen afterwards reads what was played before it. Without an
// impulse the wet path is the pre-delayed input itself: a jump to 1000 ms
// reaches back past the change within the first blocks, and silent lines
// would make the wet output silent there.
TEST_F(ConvolutionReverbFixture, PreDelayChosenAfterABypassReadsThePlayedHistory)
{
    Make();
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, false, false);
    const std::vector<float> x = NoiseSignal(96000, 0.5f, 31);
    const std::size_t change = 48000;
    rig.Run(std::vector<float>(x.begin(), x.begin() + change));
    mReverb->SetParameterPlain(Reverb::kPreDelayMs, 1000.0f);
    // The whole signal is passed again, but Run resumes at the change, so only the second half is
    // played here.
    rig.Run(x);

    // Root mean square over the half-open range [from, to), which must not be empty.
    auto rms = [](const std::vector<float>& v, std::size_t from, std::size_t to)
    {
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += static_cast<double>(v[i]) * v[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    // The window runs from 50 ms to 500 ms after the change. The delay glides with a time constant
    // of 1920 samples, so at its start it is already about 34200 samples and the read lies well
    // before the change; at its end the read is still some 24000 samples before it. Levels are
    // compared, not samples, because the moving read distorts the noise.
    const std::size_t from = change + 2400;
    const std::size_t to = change + 24000;
    EXPECT_GT(rms(rig.Left(), from, to), 0.5 * rms(x, from, to));
}

// A new pre-delay glides there through a one-pole smoother of 0.2 s (five
// time constants), ticked per sample. Read on a ramp, whose four-point read
// at delay d returns i - d exactly, the output shows the delay itself.
TEST_F(ConvolutionReverbFixture, PreDelayGlidesToANewTimeOverAFifthOfASecond)
{
    Make();
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetSampleRate(mRate);
    mReverb->Reset(true);
    constexpr double kTargetMs = 100.0;
    // Set after SetSampleRate and Reset, so the delay has to glide from 0. Chosen before the rate
    // it would apply at once, as the onset test below relies on.
    mReverb->SetParameterPlain(Reverb::kPreDelayMs, static_cast<float>(kTargetMs));
    ReverbRig rig(*mReverb, mRate, false, false);
    std::vector<float> ramp(static_cast<std::size_t>(0.3 * mRate));
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    rig.Run(ramp);

    const double target = kTargetMs * 0.001 * mRate;
    // 0.04 s, which is 1920 samples at 48 kHz, against a target of 4800 samples.
    const double timeConstant = 0.2 / 5.0 * mRate;
    // From the first sample whose delayed read lies within the ramp.
    for (auto i = static_cast<std::size_t>(target); i < ramp.size(); ++i)
    {
        // Equal to target * (1 - e^(-n / timeConstant)) after n ticks, with expm1 keeping
        // precision for small n. At i = 4800 that is about 4406 samples, still some 400 short of
        // the target.
        const double delay = target * -std::expm1(-static_cast<double>(i + 1) / timeConstant);
        // Input sample i has the value i, so the output is the position being read and i minus the
        // output is the delay in samples.
        ASSERT_NEAR(static_cast<double>(i) - rig.Left()[i], delay, 0.05) << i;
    }
}

// Without an impulse the wet path is the pre-delayed input alone; the lines
// hold the longest pre-delay, 1000 ms, whole.
TEST_F(ConvolutionReverbFixture, PreDelayMovesTheWetOnsetByItsTimeUpToASecond)
{
    const struct
    {
        float rate;
        float ms;
        std::size_t onset;
    } cases[] = {{48000.0f, 250.0f, 12000}, {48000.0f, 1000.0f, 48000}, {44100.0f, 1000.0f, 44100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.ms << " ms at " << c.rate);
        Make(c.rate);
        mReverb->SetParameter(Reverb::kWet, 1.0f);
        mReverb->SetParameterPlain(Reverb::kPreDelayMs, c.ms);
        mReverb->SetSampleRate(c.rate);
        ReverbRig rig(*mReverb, c.rate, false, false);
        // Two blocks longer than the delay, so the delayed click still falls inside the recorded
        // output.
        std::vector<float> x(c.onset + 2 * rig.Frames(), 0.0f);
        x[0] = 1.0f;
        rig.Run(x);
        std::size_t onset = 0;
        // The first sample of at least half the click's height counts as the onset. The check on
        // its value afterwards makes sure the click arrives whole and is not spread over
        // neighbours by interpolation.
        while (onset < x.size() && std::fabs(rig.Left()[onset]) < 0.5f)
            ++onset;
        EXPECT_EQ(onset, c.onset);
        EXPECT_NEAR(rig.Left()[c.onset], 1.0f, 1e-6f);
    }
}

TEST_F(ConvolutionReverbFixture, LengthFactorZeroKeepsTheFirstSampleOnly)
{
    Make();
    std::vector<float> h = DecayingImpulse(4000, 21);
    // Gives the one sample that survives a known value, so the expected wet signal is simply the
    // input times 0.5. A factor of 0 must shorten the impulse to one sample, not to none.
    h[0] = 0.5f;
    mLibrary.Put("plate", {h, {}, 48000.0f, true});
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetParameterPlain(Reverb::kLengthFactor, 0.0f);
    mReverb->SetImpulse("plate", false, 0.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, false, false);
    const std::vector<float> x = NoiseSignal(2400, 0.5f, 22);
    rig.Run(x);
    const std::vector<double> expected = Expected(x, DirectConvolution(x, {0.5f}, x.size()), 1.0);
    EXPECT_LT(MaxError(rig.Left(), expected), 1e-6);
}

// Stretching keeps the sum of the impulse: 1000 samples of 1 become 2000 samples of 0.5. A single
// click as input makes the output the stretched impulse itself.
TEST_F(ConvolutionReverbFixture, StretchTwoDoublesTheLengthAndHalvesTheLevel)
{
    Make();
    mLibrary.Put("box", {std::vector<float>(1000, 1.0f), {}, 48000.0f, true});
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetParameterPlain(Reverb::kStretch, 2.0f);
    mReverb->SetImpulse("box", false, 0.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, false, false);
    std::vector<float> x(4800, 0.0f);
    x[0] = 1.0f;
    rig.Run(x);
    const std::vector<float>& y = rig.Left();
    // The probes stay 200 samples away from both ends of the stretched box, where resampling an
    // abrupt edge leaves ripple. The loop after this one checks that nothing follows the new end
    // at 2000.
    for (std::size_t i : {200u, 1000u, 1800u})
        EXPECT_NEAR(y[i], 0.5f, 0.03f) << i;
    for (std::size_t i : {2200u, 3000u})
        EXPECT_NEAR(y[i], 0.0f, 0.01f) << i;
}

// The decay fade is laid over the impulse per second of the impulse as it
// plays, also when the convolution runs at a divided rate.
class ConvolutionReverbDecay : public ConvolutionReverbFixture, public ::testing::WithParamInterface<float>
{
};

TEST_P(ConvolutionReverbDecay, FadesByEToTheMinusFivePerSecondAtDecayZero)
{
    const float rate = GetParam();
    Make(rate);
    // Already at the engine rate: nothing is resampled.
    const float engineRate = rate > 48000.0f ? 48000.0f : rate;
    // A constant 0.4 s impulse, so any slope in the response can only come from the decay fade. It
    // is longer than the 0.35 s that are played, which keeps its end out of the measurement.
    mLibrary.Put(
        "flat",
        {std::vector<float>(static_cast<std::size_t>(0.4f * engineRate), 0.5f), {}, engineRate, true});
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetParameter(Reverb::kDecay, 0.0f);
    mReverb->SetImpulse("flat", false, 0.0f);
    mReverb->SetSampleRate(rate);
    ReverbRig rig(*mReverb, rate, false, false);
    std::vector<float> x(static_cast<std::size_t>(0.35f * rate), 0.0f);
    x[0] = 1.0f;
    rig.Run(x);
    const auto at = [&](double seconds)
    {
        // Averaged over 1 ms against the resampler's ripple.
        const std::size_t from = static_cast<std::size_t>(seconds * rate);
        const std::size_t count = static_cast<std::size_t>(0.001 * rate);
        double sum = 0.0;
        for (std::size_t i = from; i < from + count; ++i)
            sum += rig.Left()[i];
        return sum / static_cast<double>(count);
    };
    // The probes are 0.2 s apart, so the fade between them is e^(-5 * 0.2) = e^-1, about 0.368.
    // Taking the ratio cancels the impulse level and any constant gain of the resampling.
    EXPECT_NEAR(at(0.3) / at(0.1), std::exp(-1.0), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Rates, ConvolutionReverbDecay, ::testing::Values(48000.0f, 96000.0f, 192000.0f));

struct DecimationCase
{
    float rate;
    // The expected divider of the module rate: 2 at 96000 Hz runs the convolution at 48000 Hz. An
    // undivided rate is reported as 0, not 1.
    uint32_t factor;
};

class ConvolutionReverbDecimation : public ConvolutionReverbFixture,
                                    public ::testing::WithParamInterface<DecimationCase>
{
};

TEST_P(ConvolutionReverbDecimation, RunsTheEngineAtOrBelow48kHz)
{
    const DecimationCase c = GetParam();
    Make(c.rate);
    mLibrary.Put("tiny", {DecayingImpulse(256, 31), {}, 48000.0f, true});
    mReverb->SetImpulse("tiny", false, 0.0f);
    mReverb->SetSampleRate(c.rate);
    EXPECT_EQ(mReverb->GetDecimationFactor(), c.factor);
    ReverbRig rig(*mReverb, c.rate, true, true);
    rig.Run(NoiseSignal(rig.Frames() * 4, 0.5f, 32));
    ASSERT_TRUE(mReverb->HasConvolver());
    // The factor is also stored with the convolver, so this checks that the installed one was
    // built for the factor the module reports.
    EXPECT_EQ(mReverb->GetCurrentConvolver()->mDecimation, c.factor);
}

INSTANTIATE_TEST_SUITE_P(Rates, ConvolutionReverbDecimation,
                         ::testing::Values(DecimationCase{44100.0f, 0}, DecimationCase{48000.0f, 0},
                                           DecimationCase{88200.0f, 2}, DecimationCase{96000.0f, 2},
                                           DecimationCase{176400.0f, 4}, DecimationCase{192000.0f, 4},
                                           DecimationCase{48001.0f, 0}, DecimationCase{96002.0f, 0},
                                           DecimationCase{96004.0f, 4}, DecimationCase{96006.0f, 6}));

// "ImpulseUpdateBehaviour" 1 rebuilds a changed impulse only when the count
// of samples since the last poll passes "ImpulseUpdatePollingTime"; 0
// rebuilds it in the block that changed it. Offline, each block waits for
// the loads it queued, so the reads counted are those of the blocks run.
TEST_F(ConvolutionReverbFixture, PolledUpdatesRebuildOncePerPollingPeriod)
{
    Make();
    mLibrary.Put("room", {DecayingImpulse(256, 61), {}, 48000.0f, true});
    mReverb->SetParameterPlain(Reverb::kImpulseUpdateBehaviour, 1.0f);
    mReverb->SetParameterPlain(Reverb::kImpulseUpdatePollingTime, 100.0f); // 4800 samples
    mReverb->SetImpulse("room", false, 0.0f);
    mReverb->SetSampleRate(mRate);
    // The first load happens inside SetSampleRate: the file has been read once before any block
    // was processed.
    ASSERT_EQ(mLibrary.Reads("room"), 1);
    ReverbRig rig(*mReverb, mRate, false, false);
    // The block counts below are worked out for 48 frames: 100 blocks are exactly one period of
    // 4800 samples.
    ASSERT_EQ(rig.Frames(), 48u);
    const std::vector<float> silence(4800 * 3, 0.0f);
    const auto runBlocks = [&](std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            rig.Block(silence, silence, rig.Position());
    };

    // The gain is part of the prepared impulse, so changing it calls for a rebuild, and each
    // rebuild reads the file again. That makes the read count a measure of rebuilds.
    mReverb->SetParameterPlain(Reverb::kIRGain, -6.0f);
    runBlocks(100); // 4800 samples: not past the period yet
    EXPECT_EQ(mReverb->GetPollingPeriod(), 4800u);
    EXPECT_EQ(mLibrary.Reads("room"), 1);
    runBlocks(1); // 4848
    EXPECT_EQ(mLibrary.Reads("room"), 2);

    // The count starts again from 48 at that poll.
    mReverb->SetParameterPlain(Reverb::kIRGain, -12.0f);
    // 48 + 99 * 48 = 4800, which again only reaches the period; the block after it makes 4848 and
    // passes it.
    runBlocks(99);
    EXPECT_EQ(mLibrary.Reads("room"), 2);
    runBlocks(1);
    EXPECT_EQ(mLibrary.Reads("room"), 3);

    // Back to immediate updates: a single block is enough, although the polling count has only
    // just restarted.
    mReverb->SetParameterPlain(Reverb::kImpulseUpdateBehaviour, 0.0f);
    mReverb->SetParameterPlain(Reverb::kIRGain, -18.0f);
    runBlocks(1);
    EXPECT_EQ(mLibrary.Reads("room"), 4);
}

TEST_F(ConvolutionReverbFixture, FailedLoadKeepsThePreviousImpulseAndCanBeRetried)
{
    Make();
    const std::vector<float> good = DecayingImpulse(1000, 41);
    const std::vector<float> other = DecayingImpulse(1000, 42);
    mLibrary.Put("good", {good, {}, 48000.0f, true});
    mLibrary.Put("later", {other, {}, 48000.0f, false});
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    mReverb->SetImpulse("good", false, 0.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, false, false);
    const std::vector<float> x = NoiseSignal(9600, 0.5f, 43);
    rig.Block(x, {}, 0);
    const Reverb::Convolver* before = mReverb->GetCurrentConvolver();
    ASSERT_NE(before, nullptr);

    // The call only accepts the name; whether the file can be read turns out later on the loader,
    // so it returns true here too.
    ASSERT_TRUE(mReverb->SetImpulse("later", false, mRate));
    rig.Block(x, {}, rig.Position()); // hands the request to the loader
    ASSERT_TRUE(WaitFor([&] { return mLibrary.Reads("later") == 1; }));
    // The count rises inside the reader, before it has returned its failure. The pause gives the
    // loader time to finish with the failed request before the checks on the convolver.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rig.Run(std::vector<float>(x.begin(), x.begin() + 4800));
    EXPECT_EQ(mReverb->GetCurrentConvolver(), before);
    EXPECT_FALSE(mReverb->IsCrossfading());
    const std::vector<double> expected = Expected(x, DirectConvolution(x, good, x.size()), 1.0);
    // Compared from the very first sample up to the 4800 played, so this also shows that the
    // failed request left no gap or fade in the sound.
    EXPECT_LT(MaxError(rig.Left(), expected), 3e-5 * Peak(expected));

    // The failed name was not taken for loaded: once readable it loads (in
    // the block that asks for it, offline).
    mLibrary.SetReadable("later", true);
    ASSERT_TRUE(mReverb->SetImpulse("later", false, mRate));
    rig.Block(x, {}, rig.Position());
    EXPECT_EQ(mLibrary.Reads("later"), 2);
    // One block after the install the fade is still running: the crossfade duration is left at its
    // initial 1 s, and a block is only 48 samples.
    EXPECT_TRUE(mReverb->IsCrossfading());
}

// Offline, a new impulse fades in from the block that asked for it, however
// long the loader takes to prepare it: the render is the same every time.
TEST_F(ConvolutionReverbFixture, NewImpulseFadesInOverTheCrossfadeDurationFromTheBlockThatAskedForIt)
{
    for (const int loaderMs : {0, 40})
    {
        SCOPED_TRACE(std::to_string(loaderMs) + " ms to load");
        Make();
        const std::vector<float> oldImpulse = DecayingImpulse(2500, 51);
        const std::vector<float> newImpulse = DecayingImpulse(2500, 52);
        mLibrary.Put("old", {oldImpulse, {}, 48000.0f, true});
        mLibrary.Put("new", {newImpulse, {}, 48000.0f, true});
        constexpr float kFade = 0.01f; // s
        mReverb->SetParameter(Reverb::kWet, 1.0f);
        // This parameter ranges from 0 to 1, so the normalized value equals the plain one: 0.01 s,
        // or 480 samples.
        mReverb->SetParameter(Reverb::kEngineCrossfadeDuration, kFade);
        mReverb->SetImpulse("old", false, 0.0f);
        mReverb->SetSampleRate(mRate);
        ReverbRig rig(*mReverb, mRate, false, false);
        const std::vector<float> x = NoiseSignal(12000, 0.5f, 53);
        // 60 blocks are 2880 samples, more than the 2500 of the old impulse, so the old
        // reverberation is at full length when the change comes.
        for (int b = 0; b < 60; ++b)
            rig.Block(x, {}, rig.Position());

        // Switched on only now, so that loading the old impulse is not slowed down; it is set back
        // to 0 at the end for the next round.
        mLibrary.SetDelay(std::chrono::milliseconds(loaderMs));
        ASSERT_TRUE(mReverb->SetImpulse("new", false, mRate));
        const std::size_t start = rig.Position(); // the request, and the install, in this block
        rig.Run(x);
        EXPECT_FALSE(mReverb->IsCrossfading());
        mLibrary.SetDelay(std::chrono::milliseconds(0));

        // The new engine starts from silence at the install.
        std::vector<float> fromStart(x);
        // Silencing the input before the install models a convolver without history: it must not
        // ring with anything played earlier, while the old one goes on with its full past.
        std::fill(fromStart.begin(), fromStart.begin() + static_cast<std::ptrdiff_t>(start), 0.0f);
        const std::vector<double> oldWet = DirectConvolution(x, oldImpulse, x.size());
        const std::vector<double> newWet = DirectConvolution(fromStart, newImpulse, x.size());
        const double step = 1.0 / (static_cast<double>(kFade) * mRate);
        std::vector<double> expected(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            // The ramp has already made one step at the first sample of the block: it starts at
            // 1/480 and reaches 1 at start + 479.
            const double ramp = i < start ? 0.0 : std::min(1.0, static_cast<double>(i - start + 1) * step);
            // The two wet signals are blended linearly, not at equal power, and the dry and wet
            // gains are applied after the blend.
            expected[i] = kFullWetDry * x[i] + kFullWetWet * ((newWet[i] - oldWet[i]) * ramp + oldWet[i]);
        }
        EXPECT_LT(MaxError(rig.Left(), expected), 3e-5 * Peak(expected));
    }
}

// Three convolvers in quick succession: the first fades in, the second waits
// and is replaced by the third, which fades in after the first.
TEST_F(ConvolutionReverbFixture, NewestOfQueuedImpulsesWinsAndAResetPromotesIt)
{
    Make();
    mReverb->SetParameter(Reverb::kEngineCrossfadeDuration, 0.002f);
    mReverb->SetSampleRate(mRate);
    // Builds a convolver by hand, bypassing the loader, so the installs below happen in a known
    // order with no file or thread involved. The last two arguments are the decimation factor, 0
    // for none, and the module rate it is prepared for.
    auto make = [&](uint32_t seed)
    {
        const std::vector<float> h = DecayingImpulse(500, seed);
        auto convolver =
            std::make_shared<Reverb::Convolver>(h, h, ConvoEngineConfig::MakeDefault(h.size(), 48), 0, mRate);
        convolver->mEngine.SetSampleRate(mRate);
        return convolver;
    };
    const auto first = make(61), second = make(62), third = make(63);
    // All three arrive before any block is processed. The first starts fading in and stays the
    // next convolver, and the third takes the waiting place from the second.
    mReverb->InstallConvolver(first);
    mReverb->InstallConvolver(second);
    mReverb->InstallConvolver(third);
    EXPECT_EQ(mReverb->GetNextConvolver(), first.get());
    EXPECT_TRUE(mReverb->HasPendingConvolver());

    ReverbRig rig(*mReverb, mRate, false, false);
    // 144 samples: the 96-sample fade of the first ends after two blocks, and the third block is
    // only the first half of the next fade. The third convolver is therefore still the next one,
    // not yet the current one, in the checks below.
    const std::vector<float> x = NoiseSignal(48 * 3, 0.5f, 64);
    rig.Run(x); // the first fade (96 samples) ends
    EXPECT_EQ(mReverb->GetCurrentConvolver(), first.get());
    EXPECT_EQ(mReverb->GetNextConvolver(), third.get());
    EXPECT_FALSE(mReverb->HasPendingConvolver());
    // Only the test's own pointer is left, so the reverb let go of the second convolver when it
    // was replaced.
    EXPECT_EQ(second.use_count(), 1); // never installed

    const auto fourth = make(65);
    mReverb->InstallConvolver(fourth);
    // At this point the third is fading in and the fourth is waiting. The reset goes straight to
    // the newest and ends the fade, instead of stopping at the third.
    mReverb->Reset(false);
    EXPECT_EQ(mReverb->GetCurrentConvolver(), fourth.get());
    EXPECT_FALSE(mReverb->IsCrossfading());

    // A convolver prepared for another rate is not installed.
    auto stale = make(66);
    stale->mModuleRate = 44100.0f;
    // With the crossfade left on, an accepted convolver would first become the next one, as the
    // first did above, and the check on the current one would not notice it.
    stale->mCrossfade = false;
    mReverb->InstallConvolver(stale);
    EXPECT_EQ(mReverb->GetCurrentConvolver(), fourth.get());
}

TEST_F(ConvolutionReverbFixture, TeardownDuringALoadIsClean)
{
    for (int round = 0; round < 2; ++round)
    {
        Make();
        mLibrary.Put("slow", {DecayingImpulse(30000, 71), {}, 44100.0f, true}); // resampled too
        mLibrary.SetDelay(std::chrono::milliseconds(100));
        mReverb->SetSampleRate(mRate);
        ASSERT_TRUE(mReverb->SetImpulse("slow", true, mRate));
        ReverbRig rig(*mReverb, mRate, true, true);
        // An offline block would wait for the load it queued, and the teardown below could then no
        // longer overlap with it.
        rig.SetRealtime();
        rig.Block(NoiseSignal(48, 0.5f, 72), {}, 0);
        ASSERT_TRUE(WaitFor([&] { return mLibrary.Started(); }));
        // The second round calls Terminate before the destructor, the first goes straight to the
        // destructor, so both ways of shutting down are covered.
        if (round == 1)
            mReverb->Terminate();
        mReverb.reset(); // joins the loader in the middle of its read
        mLibrary.SetDelay(std::chrono::milliseconds(0));
    }
}

TEST_F(ConvolutionReverbFixture, TeardownWhileWorkersComputeIsClean)
{
    Make();
    mLibrary.Put("long", {DecayingImpulse(100000, 81), DecayingImpulse(100000, 82), 48000.0f, true});
    mReverb->SetParameter(Reverb::kWet, 0.5f);
    mReverb->SetImpulse("long", false, 0.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, true, true);
    rig.SetRealtime();
    // Live blocks without pauses: 1.5 s of audio pushed through as fast as possible against a
    // 100000-sample impulse, so work may still be queued when the reverb is destroyed right
    // afterwards.
    rig.Run(NoiseSignal(48 * 1500, 0.5f, 83), NoiseSignal(48 * 1500, 0.5f, 84));
    EXPECT_TRUE(mReverb->HasConvolver());
    mReverb.reset();
}

TEST_F(ConvolutionReverbFixture, ImpulseChosenFromAnotherThreadWhileProcessing)
{
    Make();
    mLibrary.Put("a", {DecayingImpulse(800, 91), {}, 48000.0f, true});
    mLibrary.Put("b", {DecayingImpulse(800, 92), {}, 48000.0f, true});
    mReverb->SetParameter(Reverb::kWet, 1.0f);
    // No fade, so a newly loaded impulse does not have to wait for a running crossfade and swaps
    // can follow each other quickly.
    mReverb->SetParameter(Reverb::kEngineCrossfadeDuration, 0.0f);
    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, true, true);
    rig.SetRealtime();
    std::atomic<bool> done{false};
    std::thread controller(
        [&]
        {
            for (int i = 0; i < 20; ++i)
            {
                mReverb->SetImpulse(i % 2 == 0 ? "a" : "b", true, mRate);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // The last choice is fixed, so "b" is what the reverb must end up asking for however
            // the earlier choices were timed.
            mReverb->SetImpulse("b", true, mRate);
            done = true;
        });
    const std::vector<float> x = NoiseSignal(48, 0.5f, 93);
    // Each round replays the same 48 samples from index 0; only the swapping of impulses matters
    // here, not the signal.
    while (!done)
        rig.Block(x, x, 0);
    controller.join();
    // Every choice travelled to the audio thread and on to the loader.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            // Polling has to keep processing blocks, because a choice is passed to the loader, and
            // its result taken over, by the processing side.
            rig.Block(x, x, 0);
            return mReverb->HasConvolver() && mReverb->GetQueuedInstallCount() == 0;
        }));
    // How many of the choices lead to a read depends on timing, so only a lower bound can be
    // checked.
    EXPECT_GT(mLibrary.Reads("b"), 0);
    EXPECT_TRUE(AllFinite(rig.Left()));
}

TEST_F(ConvolutionReverbFixture, RefusesNamesLongerThan256Bytes)
{
    Make();
    const std::string longest(256, 'x');
    const std::string tooLong(257, 'x');
    mLibrary.Put(longest, {DecayingImpulse(64, 17), {}, 48000.0f, true});
    // The name that is too long is stored as well, so a request for it would find a file and be
    // counted; the zero count at the end then really means it was not asked for.
    mLibrary.Put(tooLong, {DecayingImpulse(64, 18), {}, 48000.0f, true});
    bool refused = true;
    EXPECT_NO_THROW(refused = !mReverb->SetImpulse(tooLong, false, 0.0f));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(mReverb->SetImpulse(std::string(100000, 'y'), false, 0.0f));
    // The limit is inclusive: exactly 256 bytes are accepted, also right after two refusals.
    EXPECT_TRUE(mReverb->SetImpulse(longest, false, 0.0f));

    mReverb->SetSampleRate(mRate);
    ReverbRig rig(*mReverb, mRate, true, true);
    rig.Run(NoiseSignal(4800, 0.5f, 19), NoiseSignal(4800, 0.5f, 20));
    EXPECT_TRUE(mReverb->HasConvolver());
    // The refused names never travelled: only the accepted one was read.
    EXPECT_GT(mLibrary.Reads(longest), 0);
    EXPECT_EQ(mLibrary.Reads(tooLong), 0);
}

// "ImpulseUpdateBehaviour" 1 with a polling period of 0 samples (no rate yet,
// or a rate below 10 Hz) rebuilds at every block instead of dividing by 0.
TEST_F(ConvolutionReverbFixture, PollingPeriodOfZeroSamplesDoesNotDivideByZero)
{
    Make();
    mLibrary.Put("any", {DecayingImpulse(64, 101), {}, 48000.0f, true});
    mReverb->SetParameter(Reverb::kImpulseUpdateBehaviour, 1.0f);
    mReverb->SetImpulse("any", false, 0.0f);
    {
        // The rate given to the rig only sets its block size; the reverb itself has not been told
        // a rate yet.
        ReverbRig rig(*mReverb, 48000.0f, false, false); // before any rate
        for (int b = 0; b < 3; ++b)
        {
            // Changing the gain from block to block keeps an impulse update outstanding, so the
            // polling check is actually reached.
            mReverb->SetParameterPlain(Reverb::kIRGain, static_cast<float>(b));
            rig.Block(NoiseSignal(48, 0.5f, 102), {}, 0);
        }
    }
    // At 1 Hz the initial polling time of 500 ms is half a sample, which truncates to a period of
    // 0.
    mReverb->SetSampleRate(1.0f);
    EXPECT_EQ(mReverb->GetPollingPeriod(), 0u);
    ReverbRig rig(*mReverb, 1.0f, false, false);
    for (int b = 0; b < 5; ++b)
    {
        mReverb->SetParameterPlain(Reverb::kIRGain, static_cast<float>(b));
        rig.Block(NoiseSignal(4, 0.5f, 103), {}, 0);
    }
    EXPECT_TRUE(AllFinite(rig.Left()));
}

// Every parameter at either end of its range, and at NaN, at a plain and a
// divided rate.
struct RangeCase
{
    uint32_t parameter;
    // Knob position from 0 to 1, or NaN. The test later switches to 1 minus this value, which
    // swaps the two ends and leaves NaN as NaN.
    float normalized;
    float rate;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << "parameter" << c.parameter << "_at" << c.normalized << "_" << c.rate;
}

class ConvolutionReverbRangeEnds : public ConvolutionReverbFixture,
                                   public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(ConvolutionReverbRangeEnds, OutputStaysFinite)
{
    const RangeCase c = GetParam();
    Make(c.rate);
    // Recorded at 44100 Hz, which differs from both tested rates, so the resampling of the impulse
    // is exercised in every case.
    mLibrary.Put("ir", {DecayingImpulse(3000, 111), DecayingImpulse(3000, 112), 44100.0f, true});
    // Between the extremes, so that dry and wet both reach the output. When "Wet" itself is the
    // parameter under test, the value set below replaces this one.
    mReverb->SetParameter(Reverb::kWet, 0.7f);
    mReverb->SetImpulse("ir", false, 0.0f);
    mReverb->SetParameter(c.parameter, c.normalized);
    mReverb->SetSampleRate(c.rate);
    ReverbRig rig(*mReverb, c.rate, true, true);
    const std::vector<float> x = NoiseSignal(static_cast<std::size_t>(0.05f * c.rate), 0.9f, 113);
    rig.Run(x, x);
    // The other end, changed while running (a rebuild for impulse settings).
    mReverb->SetParameter(c.parameter, 1.0f - c.normalized);
    // 20 blocks after the change give an update time to be built and to start fading in; offline,
    // the blocks wait for the loads they queue.
    for (int b = 0; b < 20; ++b)
        rig.Block(x, x, 0);
    for (float v : rig.Left())
        ASSERT_TRUE(std::isfinite(v));
    for (float v : rig.Right())
        ASSERT_TRUE(std::isfinite(v));
}

std::vector<RangeCase> RangeCases()
{
    std::vector<RangeCase> cases;
    // Runs over the parameter count, so a parameter added later is covered without touching this
    // list. Each one gets three values at two rates: six cases.
    for (uint32_t p = 0; p < Reverb::kParameterCount; ++p)
        for (float v : {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()})
            for (float rate : {48000.0f, 96000.0f})
                cases.push_back({p, v, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Parameters, ConvolutionReverbRangeEnds, ::testing::ValuesIn(RangeCases()));

} // namespace
} // namespace Velkaro::dsp
