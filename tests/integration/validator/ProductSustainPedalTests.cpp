// A host's sustain pedal (controller 64, sent as the parameter the plug-in
// maps it to) held while notes play: heard through the VST3 entry of the
// built binary, by the level of each note's fundamental.
#include "BundleHost.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Three notes none of whose fundamentals lies near another's low harmonics.
constexpr int kLow = 57;  // 220 Hz
constexpr int kMid = 62;  // 293.7 Hz
constexpr int kHigh = 66; // 370 Hz
const int kNotes[] = {kLow, kMid, kHigh};

int Frame(double seconds)
{
    return static_cast<int>(seconds * kRate);
}

// The amplitude of the partial at `hz` in x[from, from + length), by a
// Hann-windowed transform at that one frequency.
double ToneLevel(const std::vector<float>& x, size_t from, size_t length, double hz)
{
    double re = 0.0;
    double im = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(length - 1));
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
        re += w * x[from + i] * std::cos(phase);
        im -= w * x[from + i] * std::sin(phase);
        weights += w;
    }
    return 2.0 * std::hypot(re, im) / weights;
}

double LevelOf(const std::vector<float>& out, double from, double to, int note)
{
    return ToneLevel(out, static_cast<size_t>(Frame(from)), static_cast<size_t>(Frame(to - from)),
                     440.0 * std::pow(2.0, (note - 69) / 12.0));
}

std::string TitleOf(const Vst::ParameterInfo& info)
{
    std::string title;
    for (const Vst::TChar* c = info.title; *c != 0 && c < info.title + 128; ++c)
        title += static_cast<char>(*c);
    return title;
}

// A short release, so that a note let go is silent a moment later, set as a
// host sets it: the controller told, the value sent in a block of its own.
void ShortenRelease(CVst3Instance& instance)
{
    for (const Vst::ParameterInfo& info : instance.Parameters())
    {
        if (TitleOf(info) != "Global Amp Env Release")
            continue;
        const double normalized = instance.Controller()->plainParamToNormalized(info.id, 0.02);
        instance.Controller()->setParamNormalized(info.id, normalized);
        instance.Render(Frame(0.1), kBlock, {}, {{info.id, 0, normalized}});
        return;
    }
    ADD_FAILURE() << "no host parameter \"Global Amp Env Release\"";
}

struct SHeard
{
    double mFrom;
    double mTo;
    std::set<int> mSounding;
};

struct SPedalCase
{
    const char* mName;
    std::vector<Vst::Event> mKeys;
    double mPedalDown;
    double mPedalUp;
    std::vector<SHeard> mHeard;
};

// Every key goes down at the start; the pedal goes down before any key is
// let go. A key let go while the pedal is down sounds on until the pedal is
// lifted; one still down when the pedal is lifted sounds on until its own
// note-off; one pressed and let go while the pedal is down is held as well.
TEST(ProductSustainPedal, KeysLetGoWhileThePedalIsDownSoundUntilItIsLifted)
{
    const std::set<int> all = {kLow, kMid, kHigh};
    const SPedalCase cases[] = {
        {"every key let go under the pedal",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOn(kHigh, 0.8f, 0), NoteOff(kLow, Frame(0.3)),
          NoteOff(kMid, Frame(0.3)), NoteOff(kHigh, Frame(0.3))},
         0.1,
         0.8,
         {{0.15, 0.28, all}, {0.4, 0.78, all}, {0.9, 1.18, {}}}},
        {"one key still down when the pedal is lifted",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOn(kHigh, 0.8f, 0), NoteOff(kLow, Frame(0.3)),
          NoteOff(kMid, Frame(0.3)), NoteOff(kHigh, Frame(1.0))},
         0.1,
         0.6,
         {{0.15, 0.28, all}, {0.35, 0.58, all}, {0.7, 0.98, {kHigh}}, {1.1, 1.18, {}}}},
        {"a key pressed and let go under the pedal",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, Frame(0.2)), NoteOff(kMid, Frame(0.3)),
          NoteOff(kLow, Frame(0.9))},
         0.1,
         0.6,
         {{0.02, 0.1, {kLow}}, {0.35, 0.58, {kLow, kMid}}, {0.7, 0.88, {kLow}}, {1.0, 1.18, {}}}},
        {"no pedal: each key ends at its note-off",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOff(kLow, Frame(0.3)), NoteOff(kMid, Frame(0.6))},
         -1.0,
         -1.0,
         {{0.1, 0.28, {kLow, kMid}}, {0.4, 0.58, {kMid}}, {0.7, 1.18, {}}}},
    };
    for (const SPedalCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        ASSERT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        ShortenRelease(instance);
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping);
        Vst::ParamID pedal = Vst::kNoParamId;
        ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, Vst::kCtrlSustainOnOff, pedal), kResultOk);
        std::vector<CVst3Instance::SParamPoint> points;
        if (c.mPedalDown >= 0.0)
            points = {{pedal, Frame(c.mPedalDown), 1.0}, {pedal, Frame(c.mPedalUp), 0.0}};
        const SStereo out = instance.Render(Frame(1.2), kBlock, c.mKeys, points);

        double reference = 0.0;
        for (const int note : kNotes)
            reference = std::max(reference, LevelOf(out.mLeft, c.mHeard[0].mFrom, c.mHeard[0].mTo, note));
        ASSERT_GT(reference, 1e-3) << "the first stretch is silent";
        for (const SHeard& h : c.mHeard)
            for (const int note : kNotes)
            {
                const double level = LevelOf(out.mLeft, h.mFrom, h.mTo, note) / reference;
                if (h.mSounding.count(note) != 0)
                    EXPECT_GT(level, 0.1)
                        << "note " << note << " is not heard from " << h.mFrom << " s to " << h.mTo << " s";
                else
                    EXPECT_LT(level, 0.02)
                        << "note " << note << " is heard from " << h.mFrom << " s to " << h.mTo << " s";
            }
    }
}

} // namespace
