// The arpeggiator's chord changed while one of its steps sounds: a key
// pressed in the middle of a step joins the sequence in its place and the
// next step goes on from the note sounding; a key let go leaves it. Heard
// through the VST3 entry of the built binary, step by step, by the level of
// each note's fundamental.
#include "HeardNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Velkaro::PluginChecks::HeardNotes;
using namespace Steinberg;

// At the test host's 120 beats a minute, "1/8 bar" steps every quarter
// second.
constexpr double kStep = 0.25;

// The arpeggiator on, stepping eighths of a bar in time with the host, and a
// short release: the points a host sends with the first block.
std::vector<CVst3Instance::SParamPoint> ArpeggiateEighths(CVst3Instance& instance)
{
    std::vector<CVst3Instance::SParamPoint> points;
    for (const Vst::ParameterInfo& info : instance.Parameters())
    {
        const std::string title = TitleOf(info);
        double normalized = -1.0;
        if (title == "Arp On/Off" || title == "Arp Midi Sync")
            normalized = 1.0;
        else if (title == "Arp Rate Synced")
            normalized = 5.0 / info.stepCount;
        else if (title == "Global Amp Env Release")
            normalized = instance.Controller()->plainParamToNormalized(info.id, 0.01);
        if (normalized < 0.0)
            continue;
        instance.Controller()->setParamNormalized(info.id, normalized);
        points.push_back({info.id, 0, normalized});
    }
    EXPECT_EQ(points.size(), 4u) << "a parameter of the arpeggiator or the release is missing";
    return points;
}

// The note each step plays: the loudest of the three in the step's middle.
std::vector<int> StepsHeard(const std::vector<float>& out, int steps)
{
    std::vector<int> heard;
    for (int s = 0; s < steps; ++s)
    {
        int loudest = 0;
        double level = 0.0;
        for (const int note : kNotes)
        {
            const double l = LevelOf(out, s * kStep + 0.05, s * kStep + 0.2, note);
            if (l > level)
            {
                level = l;
                loudest = note;
            }
        }
        heard.push_back(level > 1e-3 ? loudest : 0);
    }
    return heard;
}

TEST(ProductArpeggioChord, AKeyPressedOrLetGoDuringAStepChangesTheStepsAfterIt)
{
    struct SCase
    {
        const char* mName;
        std::vector<Vst::Event> mKeys;
        std::vector<int> mSteps;
    };
    const SCase cases[] = {
        {"two keys held",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kHigh, 0.8f, 0)},
         {kLow, kHigh, kLow, kHigh, kLow, kHigh}},
        {"a key pressed during the third step",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kHigh, 0.8f, 0), NoteOn(kMid, 0.8f, Frame(2.5 * kStep))},
         {kLow, kHigh, kLow, kMid, kHigh, kLow}},
        {"a key let go during the second step",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOn(kHigh, 0.8f, 0),
          NoteOff(kHigh, Frame(1.5 * kStep))},
         {kLow, kMid, kLow, kMid, kLow, kMid}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        const SStereo out = instance.Render(Frame(6 * kStep), kBlock, c.mKeys, ArpeggiateEighths(instance));
        EXPECT_EQ(StepsHeard(out.mLeft, 6), c.mSteps);
    }
}

// A host looping its song jumps back to the loop's start on every pass: the
// chord pressed at the frame it jumps to starts the sequence there, however
// short the stretch played before the jump.
TEST(ProductArpeggioChord, AChordAtTheSongPositionJumpedBackToStartsItsFirstStepThere)
{
    const int blocksBefore[] = {1, 2, 3, 5, 10, 20, 47, 60};
    for (const int blocks : blocksBefore)
    {
        SCOPED_TRACE("blocks played before the jump: " + std::to_string(blocks));
        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        instance.Render(blocks * kBlock, kBlock, {}, ArpeggiateEighths(instance));
        instance.SeekTo(0.0);
        const SStereo out =
            instance.Render(Frame(6 * kStep), kBlock, {NoteOn(kLow, 0.8f, 0), NoteOn(kHigh, 0.8f, 0)});
        EXPECT_EQ(StepsHeard(out.mLeft, 6), (std::vector<int>{kLow, kHigh, kLow, kHigh, kLow, kHigh}));
    }
}

// A host that compensates the latency the plug-in reports runs it that many
// frames ahead of what is heard: the transport position it gives a block is
// the song position its output is heard at, while the notes it sends are the
// song's a latency later. The chord held from the song's start starts its
// first step where a plain note pressed there starts, and the next step a
// step's length later, at every rate and in real time as offline.
TEST(ProductArpeggioChord, TheStepsStartWithAPlainNoteInAHostThatCompensatesTheLatency)
{
    struct SCase
    {
        double mRate;
        int32 mMode;
    };
    const SCase cases[] = {
        {44100.0, Vst::kOffline},  {48000.0, Vst::kOffline},  {96000.0, Vst::kOffline},
        {44100.0, Vst::kRealtime}, {48000.0, Vst::kRealtime}, {96000.0, Vst::kRealtime},
    };
    // The heard song (the output after the latency) with the keys held from
    // its start.
    const auto heard = [](const SCase& c, bool arpeggiated, const std::vector<Vst::Event>& keys)
    {
        std::vector<float> song;
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        if (!instance.IsValid() || !instance.Start(c.mRate, kBlock, c.mMode))
            return song;
        const int latency = static_cast<int>(instance.Processor()->getLatencySamples());
        EXPECT_GT(latency, 0);
        instance.SeekTo(-latency);
        std::vector<CVst3Instance::SParamPoint> points;
        if (arpeggiated)
            points = ArpeggiateEighths(instance);
        const SStereo out = instance.Render(static_cast<int>(0.3 * c.mRate), kBlock, keys, points);
        song.assign(out.mLeft.begin() + latency, out.mLeft.end());
        return song;
    };
    const auto firstSounding = [](const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > 1e-6f)
                return static_cast<int>(i);
        return -1;
    };
    const std::vector<Vst::Event> chord = {NoteOn(kLow, 0.8f, 0), NoteOn(kHigh, 0.8f, 0)};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mRate)) + " Hz, " +
                     (c.mMode == Vst::kOffline ? "offline" : "real time"));
        const int plain = firstSounding(heard(c, false, chord));
        const std::vector<float> arpeggio = heard(c, true, chord);
        const int stepped = firstSounding(arpeggio);
        ASSERT_GE(plain, 0) << "the plain chord is silent";
        ASSERT_GE(stepped, 0) << "the arpeggiated chord is silent";
        EXPECT_LE(std::abs(stepped - plain), 4) << "the first step starts at frame " << stepped
                                                << " of the heard song, a plain note at " << plain;
        // The lower key alone plays what the chord plays up to the second
        // step, which the chord gives to its upper key.
        const std::vector<float> lowerOnly = heard(c, true, {NoteOn(kLow, 0.8f, 0)});
        int second = -1;
        for (size_t i = 0; i < std::min(arpeggio.size(), lowerOnly.size()) && second < 0; ++i)
            if (std::fabs(arpeggio[i] - lowerOnly[i]) > 1e-6f)
                second = static_cast<int>(i);
        const int due = static_cast<int>(std::lround(kStep * c.mRate)) + plain;
        EXPECT_LE(std::abs(second - due), 4)
            << "the second step starts at frame " << second << " of the heard song, due at " << due;
    }
}

} // namespace
