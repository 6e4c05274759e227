// A zone playing a sample of the musician's own, as a host brings it back: the
// sound (the zone's sample and how it loops) is saved as the host's state and
// restored into a fresh plug-in object, which plays the note. Each case is
// heard: a stereo file keeps its two channels apart, a raw file of the older
// machine sounds its tone, a loop runs back and forth or blends across its
// seam as the zone's settings ask. With the editor open, the zone's waveform
// draws a sample shorter than it is wide through the sample's frames.

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"
#include "wrapperlib/interfaces/ParamValue.h"

#include "public.sdk/source/common/memorystream.h"
#include "tests/support/ToneLevel.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
namespace fs = std::filesystem;
using ZamTests::kRate;
using ZamTests::OnMessageThread;
using ZamTests::Stereo;

constexpr int kRoot = 69;
constexpr double kLowHz = 440.0;

std::size_t At(double seconds)
{
    return static_cast<std::size_t>(seconds * kRate);
}

// The amplitude of the partial at hz in x[from, to).
double ToneLevel(const std::vector<float>& x, std::size_t from, std::size_t to, double hz)
{
    return Testing::ToneLevel(x, from, to - from, hz, kRate);
}

voices_test::WavSpec TwoToneSpec()
{
    return voices_test::TwoToneSpec(kRate, kLowHz);
}

struct SZoneSampleCase
{
    const char* mLabel;
    // The file the zone plays, written at the given path.
    std::function<void(const fs::path&)> mWrite;
    const char* mFileName;
    // The zone's settings (normalised) the musician made.
    std::vector<std::pair<const char*, float>> mSettings;
    // What is heard of the held root note, one second from its start.
    std::function<void(const Stereo&)> mHeard;
};

void PrintTo(const SZoneSampleCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

const SZoneSampleCase kZoneSampleCases[] = {
    {"StereoFileKeepsItsChannels",
     [](const fs::path& path)
     {
         voices_test::WavSpec spec;
         spec.channels = 2;
         spec.rate = static_cast<int>(kRate);
         for (std::size_t i = 0; i < At(1.0); ++i)
         {
             const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / kRate;
             spec.interleaved.push_back(0.5f * static_cast<float>(std::sin(kLowHz * phase)));
             spec.interleaved.push_back(0.5f * static_cast<float>(std::sin(1.5 * kLowHz * phase)));
         }
         voices_test::WriteWav(path.string(), spec);
     },
     "Own Fifth.wav",
     {},
     [](const Stereo& heard)
     {
         const std::size_t from = At(0.1);
         const std::size_t to = At(0.5);
         const double leftLow = ToneLevel(heard.mLeft, from, to, kLowHz);
         const double leftHigh = ToneLevel(heard.mLeft, from, to, 1.5 * kLowHz);
         const double rightLow = ToneLevel(heard.mRight, from, to, kLowHz);
         const double rightHigh = ToneLevel(heard.mRight, from, to, 1.5 * kLowHz);
         EXPECT_GT(leftLow, 1e-3) << "the file's left channel is not heard on the left";
         EXPECT_GT(rightHigh, 1e-3) << "the file's right channel is not heard on the right";
         EXPECT_LT(leftHigh, 0.1 * leftLow) << "the right channel leaks into the left";
         EXPECT_LT(rightLow, 0.1 * rightHigh) << "the left channel leaks into the right";
     }},
    {"RawMachineFileSoundsItsTone",
     [](const fs::path& path)
     {
         // One second of 440 Hz at the machine's rate.
         voices_test::WriteBytes(path.string(), voices_test::RawFile(27778, voices_test::TonePayload(27778)));
     },
     "Own Tone.joxwav",
     {},
     [](const Stereo& heard)
     {
         EXPECT_GT(heard.Rms(0, heard.mLeft.size()), 1e-3) << "the raw file is not heard";
         const double hz = ZamTests::EstimateFundamental(heard.mLeft, At(0.1), At(0.6));
         EXPECT_NEAR(hz, kLowHz, 0.02 * kLowHz)
             << "the root note does not sound the file's tone at its pitch";
     }},
    // The loop over the whole sample: forward it starts again at the low
    // tone, back and forth it plays the high half again, backwards.
    {"ForwardLoopStartsAgainAtItsStart",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     "Own Steps.wav",
     {},
     [](const Stereo& heard)
     {
         const double low = ToneLevel(heard.mLeft, At(0.55), At(0.7), kLowHz);
         const double high = ToneLevel(heard.mLeft, At(0.55), At(0.7), 2.0 * kLowHz);
         EXPECT_GT(low, 4.0 * high) << "after its end the loop does not play its start";
     }},
    {"BackAndForthLoopTurnsAtItsEnd",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     "Own Steps.wav",
     {{"KeyboardZone1_PlayDirection", 2.0f / 3.0f}},
     [](const Stereo& heard)
     {
         const double low = ToneLevel(heard.mLeft, At(0.55), At(0.7), kLowHz);
         const double high = ToneLevel(heard.mLeft, At(0.55), At(0.7), 2.0 * kLowHz);
         EXPECT_GT(high, 4.0 * low) << "after its end the loop does not turn back over its high half";
         const double lowAgain = ToneLevel(heard.mLeft, At(0.8), At(0.95), kLowHz);
         const double highAgain = ToneLevel(heard.mLeft, At(0.8), At(0.95), 2.0 * kLowHz);
         EXPECT_GT(lowAgain, 4.0 * highAgain) << "the backward pass does not reach the low half";
     }},
    // The loop over the high half alone: without a cross-fade it plays only
    // the high tone; cross-faded over its whole length it blends in what lies
    // before its start, the low tone, as each pass nears its end.
    {"LoopWithoutCrossFadeKeepsToItself",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     "Own Steps.wav",
     {{"KeyboardZone1_Simpler_Slot1_LoopStart", 0.5f}},
     [](const Stereo& heard)
     {
         const double low = ToneLevel(heard.mLeft, At(0.6), At(0.72), kLowHz);
         const double high = ToneLevel(heard.mLeft, At(0.6), At(0.72), 2.0 * kLowHz);
         EXPECT_GT(high, 1e-3) << "the loop is not heard";
         EXPECT_LT(low, 0.05 * high) << "the loop plays what lies outside it";
     }},
    {"CrossFadedLoopBlendsInWhatLiesBeforeIt",
     [](const fs::path& path) { voices_test::WriteWav(path.string(), TwoToneSpec()); },
     "Own Steps.wav",
     {{"KeyboardZone1_Simpler_Slot1_LoopStart", 0.5f}, {"KeyboardZone1_Simpler_Slot1_CrossFade", 1.0f}},
     [](const Stereo& heard)
     {
         const double low = ToneLevel(heard.mLeft, At(0.6), At(0.72), kLowHz);
         const double high = ToneLevel(heard.mLeft, At(0.6), At(0.72), 2.0 * kLowHz);
         EXPECT_GT(high, 1e-3) << "the loop is not heard";
         EXPECT_GT(low, 0.2 * high) << "the cross-fade does not blend in the sound before the loop";
     }},
};

class ZamZoneSample : public ZamTests::ZamControllerFixture,
                      public testing::WithParamInterface<SZoneSampleCase>
{
protected:
    void TearDown() override
    {
        ZamControllerFixture::TearDown();
        std::error_code ignored;
        fs::remove_all(mSamples, ignored);
    }

    void Set(const std::string& name, float value)
    {
        OnMessageThread(
            [&]
            {
                WrapperLib::ParamValue number(value);
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf(name), number)) << name;
            });
    }

    fs::path mSamples = fs::path(GetUserSamplesRoot()) / "Zone Samples";
};

TEST_P(ZamZoneSample, ASoundRestoredFromTheHostsStatePlaysItsSampleAsSet)
{
    const SZoneSampleCase& c = GetParam();
    fs::create_directories(mSamples);
    const fs::path sample = mSamples / c.mFileName;
    c.mWrite(sample);
    OnMessageThread(
        [&]
        {
            const std::string path = sample.string();
            WrapperLib::ParamValue data(path.data(), path.size());
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
        });
    ASSERT_EQ(SamplePathOf(1), sample.string());
    Set("KeyboardZone1_RootNote", static_cast<float>(kRoot) / 127.0f);
    for (const auto& [name, value] : c.mSettings)
        Set(name, value);
    Steinberg::MemoryStream state;
    ASSERT_EQ(mController->getComponentSideState(&state), Steinberg::kResultOk);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);

    // The session reopened: a fresh plug-in object given the saved state.
    Restart();
    OnMessageThread([&] { ASSERT_EQ(mController->setComponentSideState(&state), Steinberg::kResultOk); });
    ASSERT_EQ(SamplePathOf(1), sample.string()) << "the state names the zone's sample";
    ZamTests::ZamStartProcessing(*mController);
    ZamTests::ZamPlay(*mController, {}, 0.1);
    const Stereo heard = ZamTests::ZamPlay(*mController, {{kRoot, 0.0, -1.0}}, 1.0);
    c.mHeard(heard);
}

INSTANTIATE_TEST_SUITE_P(Files, ZamZoneSample, testing::ValuesIn(kZoneSampleCases),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The zone's waveform ----

class ZamZoneWaveform : public CZamOpenEditor<juce::MouseListener>
{
protected:
    void TearDown() override
    {
        CZamOpenEditor::TearDown();
        std::error_code ignored;
        fs::remove_all(mSamples, ignored);
    }

    fs::path mSamples = fs::path(GetUserSamplesRoot()) / "Zone Samples";
};

// A sample of fewer frames than the waveform has columns: each column
// shows the sample's course between two frames. The frames rise evenly, so
// away from the ends the columns' tops lie on one straight, rising line; a
// column showing the frame before it would draw steps.
TEST_F(ZamZoneWaveform, ASampleShorterThanTheWaveformIsDrawnThroughItsFrames)
{
    // Three milliseconds: the waveform refuses a sample under one.
    constexpr int kFrames = 12;
    voices_test::WavSpec spec;
    spec.rate = 4000;
    for (int i = 0; i < kFrames; ++i)
        spec.interleaved.push_back(-0.5f + static_cast<float>(i) / static_cast<float>(kFrames - 1));
    fs::create_directories(mSamples);
    const fs::path sample = mSamples / "Own Ramp.wav";
    voices_test::WriteWav(sample.string(), spec);
    OnMessageThread(
        [&]
        {
            const std::string path = sample.string();
            WrapperLib::ParamValue data(path.data(), path.size());
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
        });

    std::vector<float> tops;
    ASSERT_TRUE(WaitOnMessageThread(
        [&]
        {
            auto* viewer = dynamic_cast<JuceVelkaroLib::SampleViewer*>(
                mController->GetUIBuilder(0)->FindComponent("Zone_1_Waveform"));
            if (viewer == nullptr || viewer->GetOutline(0).empty())
                return false;
            const auto& outline = viewer->GetOutline(0);
            tops.clear();
            for (std::size_t i = 0; i < outline.size() / 2; ++i)
                tops.push_back(outline[i].y);
            return true;
        }))
        << "the zone's waveform never drew the sample";
    ASSERT_GT(tops.size(), static_cast<std::size_t>(2 * kFrames)) << "the waveform is narrower than thought";

    // The columns whose four neighbouring frames all lie in the sample.
    const double step = static_cast<double>(kFrames) / static_cast<double>(tops.size());
    const auto first = static_cast<std::size_t>(std::ceil(1.0 / step));
    const auto last = static_cast<std::size_t>(std::floor((kFrames - 3) / step));
    const float slope = (tops[last] - tops[first]) / static_cast<float>(last - first);
    EXPECT_GT(std::abs(slope), 1e-3f) << "the rising frames are drawn flat";
    for (std::size_t i = first; i <= last; ++i)
        EXPECT_NEAR(tops[i], tops[first] + slope * static_cast<float>(i - first), 0.05f)
            << "column " << i << " of " << tops.size() << " leaves the frames' line";
}

} // namespace
} // namespace Velkaro::ZamInputTests
