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

// Ardour plays a song from its start with a pre-roll of its own: the blocks
// before the song's first frame are already rolling, at positions below 0,
// cut where its cycles fall, and the keys come a latency ahead of what is
// heard; it keeps its musical time in ticks, 1920 a quarter, and gives the
// musical position rounded to one (up to 25 frames at 96 kHz) beside the
// exact sample position. Wherever it started rolling, a key held from the
// song's start steps on its own frame: up to the second step the arpeggio
// plays what the key alone plays without the arpeggiator, sample for
// sample, and the second step starts where it starts without a pre-roll.
TEST(ProductArpeggioChord, AKeyHeldFromTheSongsStartStepsOnItsFrameWhereverTheHostStartedRolling)
{
    struct SCase
    {
        double mRate;
        int mPreRoll;   // frames the host rolls before the keys' block, at least the latency
        int mTicks = 0; // ticks a quarter the musical position is rounded to; 0: exact
    };
    const SCase cases[] = {
        {44100.0, 0},         {44100.0, 768},        {44100.0, 1024},      {44100.0, 3001},
        {44100.0, 768, 1920}, {44100.0, 1024, 1920}, {48000.0, 0},         {48000.0, 768},
        {48000.0, 1024},      {48000.0, 3001},       {48000.0, 768, 1920}, {48000.0, 1024, 1920},
        {96000.0, 0},         {96000.0, 768},        {96000.0, 1024},      {96000.0, 3001},
        {96000.0, 768, 1920}, {96000.0, 1024, 1920},
    };
    // The heard song (the output after the latency) with the key held from
    // its start: a block up to the keys' block, the keys' block, as long as
    // the latency, then the host's usual blocks.
    const auto heard = [](const SCase& c, bool arpeggiated)
    {
        std::vector<float> song;
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        if (!instance.IsValid() || !instance.Start(c.mRate, 1024, Vst::kOffline))
            return song;
        const int latency = static_cast<int>(instance.Processor()->getLatencySamples());
        EXPECT_GT(latency, 0);
        std::vector<CVst3Instance::SParamPoint> points = ArpeggiateEighths(instance);
        if (!arpeggiated)
            for (const Vst::ParameterInfo& info : instance.Parameters())
                if (TitleOf(info) == "Arp On/Off")
                {
                    instance.Controller()->setParamNormalized(info.id, 0.0);
                    for (CVst3Instance::SParamPoint& point : points)
                        if (point.mId == info.id)
                            point.mValue = 0.0;
                }
        const int preRoll = std::max(c.mPreRoll, latency);
        instance.SeekTo(-preRoll);
        instance.RoundMusicalPositionToTicks(c.mTicks);
        std::vector<float> out;
        const auto add = [&](int frames, const std::vector<Vst::Event>& keys,
                             const std::vector<CVst3Instance::SParamPoint>& at)
        {
            const SStereo block = instance.Render(frames, frames, keys, at);
            out.insert(out.end(), block.mLeft.begin(), block.mLeft.end());
        };
        if (preRoll > latency)
            add(preRoll - latency, {}, points);
        add(latency, {NoteOn(kLow, 0.8f, 0)},
            preRoll > latency ? std::vector<CVst3Instance::SParamPoint>{} : points);
        const SStereo rest = instance.Render(static_cast<int>(0.3 * c.mRate), kBlock, {});
        out.insert(out.end(), rest.mLeft.begin(), rest.mLeft.end());
        song.assign(out.begin() + preRoll, out.end());
        return song;
    };
    // The first frame at which the arpeggio leaves the key's own note: the
    // second step's.
    const auto secondStep = [&](const SCase& c)
    {
        const std::vector<float> stepped = heard(c, true);
        const std::vector<float> held = heard(c, false);
        for (size_t i = 0; i < std::min(stepped.size(), held.size()); ++i)
            if (stepped[i] != held[i])
                return static_cast<int>(i);
        return -1;
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(
            std::to_string(static_cast<int>(c.mRate)) + " Hz, a pre-roll of " + std::to_string(c.mPreRoll) +
            (c.mTicks > 0 ? ", the musical position in " + std::to_string(c.mTicks) + " ticks a quarter"
                          : std::string()));
        const int second = secondStep(c);
        const int due = secondStep({c.mRate, 0});
        ASSERT_GT(due, static_cast<int>(0.9 * kStep * c.mRate))
            << "without a pre-roll, the arpeggio leaves the key's note before its second step";
        EXPECT_EQ(second, due) << "the arpeggio leaves the key's own note at frame " << second
                               << " of the heard song, its second step without a pre-roll at " << due;
    }
}

} // namespace
