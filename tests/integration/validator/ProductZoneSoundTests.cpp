// A zone's sound set in a saved session, as a host brings it back: the
// host's state of one instance, its zone given a sample file of the
// musician's own, a loop or an effect, goes to a fresh instance of the
// built bundle, which renders offline. Heard by the levels of the partials
// of what it plays.
#include "HeardNotes.h"
#include "StateText.h"

#include "tests/engine/voices/SampleFileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::PluginChecks;
using namespace Velkaro::PluginChecks::HeardNotes;
using namespace Steinberg;

constexpr int kRoot = 69;
constexpr double kLowHz = 440.0;

// A folder of the musician's own samples, removed at the end of the case.
class CSampleFolder
{
public:
    CSampleFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tavorin-zone-samples-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~CSampleFolder()
    {
        std::error_code ignored;
        if (!mPath.empty())
            fs::remove_all(mPath, ignored);
    }
    CSampleFolder(const CSampleFolder&) = delete;
    CSampleFolder& operator=(const CSampleFolder&) = delete;

    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

// The state of a fresh instance with the zone's values set, and a fresh
// instance started offline that took it; what it plays of the held root
// note, from its first block.
struct SPlayed
{
    SStereo mOut;
    size_t mLatency = 0;
};

::testing::AssertionResult PlayFromState(const std::vector<std::pair<std::string, float>>& numbers,
                                         const std::vector<std::pair<std::string, std::string>>& texts,
                                         int note, double seconds, SPlayed& played)
{
    CVst3Instance original;
    if (!StartOffline(original))
        return ::testing::AssertionFailure() << "the saving instance did not start";
    original.Render(Frame(0.1), kBlock, {});
    CStateText state(original.GetState());
    if (!state.IsValid())
        return ::testing::AssertionFailure() << "the saved state does not read as the plug-in writes it";
    for (const auto& [name, value] : numbers)
        state.SetNumber(name, value);
    for (const auto& [name, value] : texts)
        state.SetText(name, value);

    CVst3Instance restored;
    if (!StartOffline(restored))
        return ::testing::AssertionFailure() << "the restoring instance did not start";
    if (restored.SetState(state.Bytes()) != kResultOk)
        return ::testing::AssertionFailure() << "the edited state was refused";
    played.mLatency = static_cast<size_t>(restored.Processor()->getLatencySamples());
    played.mOut =
        restored.Render(Frame(seconds) + static_cast<int>(played.mLatency), kBlock, {NoteOn(note, 0.8f, 0)});
    if (!restored.AllProcessCallsSucceeded())
        return ::testing::AssertionFailure() << "a process call failed";
    return ::testing::AssertionSuccess();
}

// The level of the partial at hz from `from` to `to` seconds after the note.
double Level(const std::vector<float>& x, const SPlayed& played, double from, double to, double hz)
{
    return ToneLevel(x, static_cast<size_t>(Frame(from)) + played.mLatency,
                     static_cast<size_t>(Frame(to - from)), hz);
}

voices_test::WavSpec TwoToneSpec()
{
    return voices_test::TwoToneSpec(kRate, kLowHz);
}

struct SZoneSampleCase
{
    const char* mLabel;
    const char* mFileName;
    std::function<void(const fs::path&)> mWrite;
    // The zone's values (normalised) the musician set beside the sample.
    std::vector<std::pair<std::string, float>> mSettings;
    // What is heard of the root note held for a second and a half.
    std::function<void(const SPlayed&)> mHeard;
};

void PrintTo(const SZoneSampleCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

const SZoneSampleCase kZoneSampleCases[] = {
    {"StereoFileKeepsItsChannelsApart",
     "Own Fifth.wav",
     [](const fs::path& path)
     {
         voices_test::WavSpec spec;
         spec.channels = 2;
         spec.rate = static_cast<int>(kRate);
         for (int i = 0; i < Frame(1.0); ++i)
         {
             const double phase = 2.0 * std::numbers::pi * i / kRate;
             spec.interleaved.push_back(0.5f * static_cast<float>(std::sin(kLowHz * phase)));
             spec.interleaved.push_back(0.5f * static_cast<float>(std::sin(1.5 * kLowHz * phase)));
         }
         voices_test::WriteWav(path.string(), spec);
     },
     {},
     [](const SPlayed& p)
     {
         const double leftLow = Level(p.mOut.mLeft, p, 0.1, 0.5, kLowHz);
         const double leftHigh = Level(p.mOut.mLeft, p, 0.1, 0.5, 1.5 * kLowHz);
         const double rightLow = Level(p.mOut.mRight, p, 0.1, 0.5, kLowHz);
         const double rightHigh = Level(p.mOut.mRight, p, 0.1, 0.5, 1.5 * kLowHz);
         EXPECT_GT(leftLow, 1e-3) << "the file's left channel is not heard on the left";
         EXPECT_GT(rightHigh, 1e-3) << "the file's right channel is not heard on the right";
         EXPECT_LT(leftHigh, 0.1 * leftLow) << "the right channel leaks into the left";
         EXPECT_LT(rightLow, 0.1 * rightHigh) << "the left channel leaks into the right";
     }},
    {"RawMachineFileSoundsItsTone",
     "Own Tone.joxwav",
     [](const fs::path& path)
     {
         // One second of 440 Hz at the machine's rate, a sine: its octave
         // is all but absent, unlike the saw the zone held before.
         voices_test::WriteBytes(path.string(), voices_test::RawFile(27778, voices_test::TonePayload(27778)));
     },
     {},
     [](const SPlayed& p)
     {
         const double tone = Level(p.mOut.mLeft, p, 0.1, 0.6, kLowHz);
         const double octave = Level(p.mOut.mLeft, p, 0.1, 0.6, 2.0 * kLowHz);
         EXPECT_GT(tone, 1e-3) << "the root note does not sound the file's tone";
         EXPECT_LT(octave, 0.1 * tone) << "the root note sounds another sample than the file";
         EXPECT_LT(Level(p.mOut.mLeft, p, 0.1, 0.6, kLowHz * 27778.0 / kRate), 0.1 * tone)
             << "the file plays at the render's rate, not its own";
     }},
    // The loop over the whole file: forward it starts again at the low
    // tone; back and forth it plays the high half again, backwards, and
    // reaches the low half after it.
    {"ForwardLoopStartsAgainAtItsStart",
     "Own Steps.wav",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     {},
     [](const SPlayed& p)
     {
         const double low = Level(p.mOut.mLeft, p, 0.55, 0.7, kLowHz);
         const double high = Level(p.mOut.mLeft, p, 0.55, 0.7, 2.0 * kLowHz);
         EXPECT_GT(low, 4.0 * high) << "after its end the loop does not play its start";
     }},
    {"BackAndForthLoopTurnsAtItsEnd",
     "Own Steps.wav",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     {{"KeyboardZone1_PlayDirection", 2.0f / 3.0f}},
     [](const SPlayed& p)
     {
         const double low = Level(p.mOut.mLeft, p, 0.55, 0.7, kLowHz);
         const double high = Level(p.mOut.mLeft, p, 0.55, 0.7, 2.0 * kLowHz);
         EXPECT_GT(high, 4.0 * low) << "after its end the loop does not turn back over its high half";
         const double lowAgain = Level(p.mOut.mLeft, p, 0.8, 0.95, kLowHz);
         const double highAgain = Level(p.mOut.mLeft, p, 0.8, 0.95, 2.0 * kLowHz);
         EXPECT_GT(lowAgain, 4.0 * highAgain) << "the backward pass does not reach the low half";
         const double lowThird = Level(p.mOut.mLeft, p, 1.3, 1.45, kLowHz);
         const double highThird = Level(p.mOut.mLeft, p, 1.3, 1.45, 2.0 * kLowHz);
         EXPECT_GT(highThird, 4.0 * lowThird) << "the loop does not turn forward again at its start";
     }},
    // The loop over the high half alone: without a cross-fade it plays only
    // the high tone; cross-faded over its whole length it blends in what
    // lies before its start, the low tone, as each pass nears its end.
    {"LoopWithoutCrossFadeKeepsToItself",
     "Own Steps.wav",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     {{"KeyboardZone1_Simpler_Slot1_LoopStart", 0.5f}},
     [](const SPlayed& p)
     {
         const double low = Level(p.mOut.mLeft, p, 0.6, 0.72, kLowHz);
         const double high = Level(p.mOut.mLeft, p, 0.6, 0.72, 2.0 * kLowHz);
         EXPECT_GT(high, 1e-3) << "the loop is not heard";
         EXPECT_LT(low, 0.05 * high) << "the loop plays what lies outside it";
     }},
    {"CrossFadedLoopBlendsInWhatLiesBeforeIt",
     "Own Steps.wav",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     {{"KeyboardZone1_Simpler_Slot1_LoopStart", 0.5f}, {"KeyboardZone1_Simpler_Slot1_CrossFade", 1.0f}},
     [](const SPlayed& p)
     {
         const double low = Level(p.mOut.mLeft, p, 0.6, 0.72, kLowHz);
         const double high = Level(p.mOut.mLeft, p, 0.6, 0.72, 2.0 * kLowHz);
         EXPECT_GT(high, 1e-3) << "the loop is not heard";
         EXPECT_GT(low, 0.2 * high) << "the cross-fade does not blend in the sound before the loop";
     }},
};

class ProductZoneSample : public testing::TestWithParam<SZoneSampleCase>
{
};

// The zone's sample record names the file by its absolute path; the first
// offline block after the state already plays it, and the note that block
// starts loops as the zone says.
TEST_P(ProductZoneSample, ASessionsOwnSampleSoundsAsItsZoneIsSet)
{
    const SZoneSampleCase& c = GetParam();
    CSampleFolder folder;
    ASSERT_FALSE(folder.Path().empty()) << "no folder for the samples";
    const fs::path sample = folder.Path() / c.mFileName;
    c.mWrite(sample);
    std::vector<std::pair<std::string, float>> numbers = {{"KeyboardZone1_RootNote", kRoot / 127.0f}};
    numbers.insert(numbers.end(), c.mSettings.begin(), c.mSettings.end());
    SPlayed played;
    ASSERT_TRUE(PlayFromState(numbers,
                              {{"KeyboardZone1_UserSample", CStateText::SampleRecord(sample.string())}},
                              kRoot, 1.5, played));
    c.mHeard(played);
}

INSTANTIATE_TEST_SUITE_P(Files, ProductZoneSample, testing::ValuesIn(kZoneSampleCases),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// An instance a host has just made plays a key held from its first block as
// its sound says: the starting sound's zone loops its saw, a second long,
// so the note sounds on at its level past the sample's end.
TEST(ProductZoneLoop, AKeyHeldFromTheFirstBlockLoopsTheZonesSample)
{
    CVst3Instance instance;
    ASSERT_TRUE(StartOffline(instance));
    const SStereo out = instance.Render(Frame(2.0), kBlock, {NoteOn(kRoot, 0.8f, 0)});
    const double early = Rms(out.mLeft, static_cast<size_t>(Frame(0.2)), static_cast<size_t>(Frame(0.6)));
    const double late = Rms(out.mLeft, static_cast<size_t>(Frame(1.4)), static_cast<size_t>(Frame(1.9)));
    ASSERT_GT(early, 1e-3) << "the key is not heard";
    EXPECT_GT(late, 0.7 * early) << "the held key falls silent where the zone's sample ends";
}

// A zone whose amp envelope retriggers softly (its "Hard Retrig" off, as a
// host sets it) plays the key, and the same key pressed again while its
// release still sounds goes on sounding from there: no gap at the press.
TEST(ProductZoneEnvelope, ASoftlyRetriggeredKeyGoesOnSoundingFromItsRelease)
{
    CVst3Instance instance;
    ASSERT_TRUE(StartOffline(instance));
    const Vst::ParamID retrig = IdOfTitle(instance, "Zone 1 Amp Env Hard Retrig");
    ASSERT_NE(retrig, Vst::kNoParamId) << "the zone's hard retrigger is no host parameter";
    instance.Controller()->setParamNormalized(retrig, 0.0);
    instance.Render(Frame(0.1), kBlock, {}, {{retrig, 0, 0.0}});
    const SStereo out = instance.Render(
        Frame(1.0), kBlock,
        {NoteOn(kRoot, 0.8f, 0), NoteOff(kRoot, Frame(0.5)), NoteOn(kRoot, 0.8f, Frame(0.52))});
    const auto rms = [&](double from, double to)
    { return Rms(out.mLeft, static_cast<size_t>(Frame(from)), static_cast<size_t>(Frame(to))); };
    const double held = rms(0.4, 0.5);
    ASSERT_GT(held, 1e-3) << "the key is not heard";
    for (double at = 0.52; at < 0.62; at += 0.01)
        EXPECT_GT(rms(at, at + 0.01), 0.2 * held) << "a gap " << at << " s in, after the second press";
    EXPECT_GT(rms(0.8, 0.9), 0.5 * held) << "the second press does not sound on";
}

// The normalised value of the zone filter's frequency knob for hz: 20 Hz to
// 20 kHz on an exponential curve of shape 6.
float FilterKnobFor(double hz)
{
    const double shape = 6.0;
    return static_cast<float>(std::log1p((hz - 20.0) / 19980.0 * std::expm1(shape)) / shape);
}

struct SFilterCase
{
    const char* mName;
    int mMode;
    // The gain the filter gives a partial at f, the cut-off at fc: the
    // analytic response of the first-order sections (bilinear, the low-pass
    // pre-warped), at the render's rate.
    std::function<double(double f, double fc)> mGain;
};

// The magnitude responses of the first-order sections at the render's rate.
double OnePoleLowPass(double f, double fc)
{
    const double t = std::tan(std::numbers::pi * fc / kRate);
    const double w = std::tan(std::numbers::pi * f / kRate);
    return t / std::sqrt(t * t + w * w);
}

double OnePoleHighPass(double f, double fc)
{
    const double k = std::numbers::pi * fc / kRate; // not pre-warped
    const double w = std::tan(std::numbers::pi * f / kRate);
    return w / std::sqrt(k * k + w * w);
}

// A zone effect slot set to the filter in one of its first-order modes: each
// note's fundamental comes out at the level the filter's response gives it,
// against the same note through an empty slot.
TEST(ProductZoneFilter, AFirstOrderModeShapesEachNoteAsItsResponseSays)
{
    constexpr double kCutoff = 440.0;
    const SFilterCase cases[] = {
        {"6 dB low-pass", 0, OnePoleLowPass},
        {"6 dB high-pass", 4, OnePoleHighPass},
        {"wide band-pass", 15,
         [](double f, double fc) { return 2.0 * OnePoleLowPass(f, fc) * OnePoleHighPass(f, fc); }},
    };
    // Notes two octaves apart, the middle one at the cut-off.
    const int notes[] = {45, 69, 93};
    const auto play = [&](float slotType, int mode, int note)
    {
        SPlayed played;
        EXPECT_TRUE(
            PlayFromState({{"KeyboardZone1_FX_ModuleType", slotType},
                           {"KeyboardZone1_FX_MultiModeBiquad_Mode", static_cast<float>(mode) / 15.0f},
                           {"KeyboardZone1_FX_MultiModeBiquad_Freq", FilterKnobFor(kCutoff)}},
                          {}, note, 0.6, played));
        return Level(played.mOut.mLeft, played, 0.2, 0.6, NoteHz(note));
    };
    double dry[std::size(notes)];
    for (size_t n = 0; n < std::size(notes); ++n)
    {
        dry[n] = play(0.0f, 0, notes[n]);
        ASSERT_GT(dry[n], 1e-3) << "note " << notes[n] << " is not heard through an empty slot";
    }
    for (const SFilterCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        for (size_t n = 0; n < std::size(notes); ++n)
        {
            const double expected = c.mGain(NoteHz(notes[n]), kCutoff);
            const double heard = play(1.0f, c.mMode, notes[n]) / dry[n];
            EXPECT_NEAR(heard, expected, 0.1 * expected + 0.01)
                << "note " << notes[n] << " (" << NoteHz(notes[n]) << " Hz) through the filter";
        }
    }
}

} // namespace
