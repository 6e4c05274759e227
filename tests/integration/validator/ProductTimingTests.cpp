// ctest-labels: tsan
// tsan-shards: 4
// When the instrument sounds, in-process through its VST3 and VST2 entries: a
// note struck where the host starts playing sounds at the same frame however
// long the host ran before and whatever its block size, in every instance;
// the same automation renders the same bytes twice and is heard from the
// frame it was sent for; the host learns of a latency that changes with the
// rate; the last of several states set before a block is the one that plays;
// blocks of any length the host sets up for play; an offline render through
// the effects is the same however the host came to it.
#include "BundleHost.h"
#include "RestartWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

// The first frame louder than a trace, or -1 when none is.
int FirstSoundingFrame(const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-6f)
            return static_cast<int>(i);
    return -1;
}

// The first frame at which two renders differ by more than `tolerance`, or
// -1 when none does.
int FirstDifferentFrame(const std::vector<float>& a, const std::vector<float>& b, float tolerance = 0.0f)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return static_cast<int>(i);
    return a.size() == b.size() ? -1 : static_cast<int>(n);
}

std::string TitleOf(const Vst::ParameterInfo& info)
{
    std::string title;
    for (const Vst::TChar* c = info.title; *c != 0 && c < info.title + 128; ++c)
        title += static_cast<char>(*c);
    return title;
}

// The id of the host-visible parameter titled `title`; -1 when none is.
int64_t ParameterId(CVst3Instance& instance, const std::string& title)
{
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if (TitleOf(info) == title)
            return info.id;
    return -1;
}

struct SSetUp
{
    double mRate;
    int mBlock;
    int32 mMode;
};

std::string Describe(const SSetUp& setUp)
{
    return std::to_string(static_cast<int>(setUp.mRate)) + " Hz, blocks of " + std::to_string(setUp.mBlock) +
           (setUp.mMode == Vst::kOffline ? ", offline" : ", real time");
}

const SSetUp kSetUps[] = {
    {44100.0, 64, Vst::kRealtime},   {48000.0, 512, Vst::kRealtime}, {48000.0, 100, Vst::kOffline},
    {96000.0, 1000, Vst::kRealtime}, {88200.0, 37, Vst::kOffline},
};

// The host ran for a while before it started playing (a host processes
// while its transport stands); the note at the first frame it plays sounds
// at the same frame whatever that while was and whatever the host's block
// size, in a new instance each time: the reported latency after it, plus
// what the engine's voice itself takes to start.
TEST(ProductTiming, NoteAtThePlayStartSoundsAtOneFrameForEachRate)
{
    const double rates[] = {44100.0, 48000.0, 96000.0};
    const int blocks[] = {37, 64, 100, 512, 1000};
    for (const double rate : rates)
    {
        int firstOnset = -1;
        for (const int block : blocks)
        {
            for (const int standingBlocks : {-1, 0, 3})
            {
                // -1: an offline render, which has no standing transport:
                // its stream starts with its first block.
                const int32 mode = standingBlocks < 0 ? Vst::kOffline : Vst::kRealtime;
                const SSetUp setUp{rate, block, mode};
                SCOPED_TRACE(Describe(setUp) + ", " + std::to_string(standingBlocks) + " blocks standing");
                CVst3Instance instance;
                ASSERT_TRUE(instance.IsValid());
                ASSERT_TRUE(instance.Start(setUp.mRate, setUp.mBlock, setUp.mMode));
                const int latency = static_cast<int>(instance.Processor()->getLatencySamples());
                ASSERT_GT(latency, 0);
                if (standingBlocks > 0)
                    instance.Render(standingBlocks * block, block, {}, {}, false);
                const SStereo out = instance.Render(8 * latency + block, block, {NoteOn(69, 0.8f, 0)});
                const int onset = FirstSoundingFrame(out.mLeft);
                ASSERT_GE(onset, latency) << "the note is silent or early";
                // The engine's voice starts within two of its blocks.
                EXPECT_LT(onset, 3 * latency);
                if (firstOnset < 0)
                    firstOnset = onset;
                EXPECT_EQ(onset, firstOnset);
            }
        }
    }
}

// A note later in the stream sounds as far after the first as it was struck
// after it, when both fall at the start of an engine block of the stream.
TEST(ProductTiming, NotesWholeEngineBlocksApartSoundAsFarApart)
{
    for (const SSetUp& setUp : kSetUps)
    {
        SCOPED_TRACE(Describe(setUp));
        CVst3Instance first;
        CVst3Instance second;
        ASSERT_TRUE(first.IsValid() && second.IsValid());
        ASSERT_TRUE(first.Start(setUp.mRate, setUp.mBlock, setUp.mMode));
        ASSERT_TRUE(second.Start(setUp.mRate, setUp.mBlock, setUp.mMode));
        const int latency = static_cast<int>(first.Processor()->getLatencySamples());
        const int later = 7 * latency;
        const SStereo a = first.Render(later + 8 * latency, setUp.mBlock, {NoteOn(69, 0.8f, 0)});
        const SStereo b = second.Render(later + 8 * latency, setUp.mBlock, {NoteOn(69, 0.8f, later)});
        const int onsetA = FirstSoundingFrame(a.mLeft);
        const int onsetB = FirstSoundingFrame(b.mLeft);
        ASSERT_GE(onsetA, 0);
        EXPECT_EQ(onsetB, onsetA + later);
    }
}

// Automation of the master volume, with a held chord: steps and ramps at
// offsets inside the host blocks.
std::vector<CVst3Instance::SParamPoint> VolumeScript(Vst::ParamID volume, int frames)
{
    std::vector<CVst3Instance::SParamPoint> points;
    for (int at = 37, step = 0; at < frames; at += 1531, ++step)
    {
        const double value = step % 2 == 0 ? 0.35 : 0.9;
        points.push_back({volume, at, value});
        points.push_back({volume, at + 1, value});
    }
    return points;
}

std::vector<Vst::Event> Chord(int frames)
{
    std::vector<Vst::Event> events;
    for (const int pitch : {57, 64, 69})
    {
        events.push_back(NoteOn(pitch, 0.8f, 11));
        events.push_back(NoteOff(pitch, frames * 3 / 4));
    }
    return events;
}

TEST(ProductTiming, SameAutomationRendersTheSameBytesTwice)
{
    for (const SSetUp& setUp : kSetUps)
    {
        SCOPED_TRACE(Describe(setUp));
        std::vector<SStereo> renders;
        for (int run = 0; run < 2; ++run)
        {
            CVst3Instance instance;
            ASSERT_TRUE(instance.IsValid());
            ASSERT_TRUE(instance.Start(setUp.mRate, setUp.mBlock, setUp.mMode));
            const int64_t volume = ParameterId(instance, "Master Volume");
            ASSERT_GE(volume, 0) << "no master volume parameter";
            const int frames = static_cast<int>(setUp.mRate / 2);
            renders.push_back(instance.Render(frames, setUp.mBlock, Chord(frames),
                                              VolumeScript(static_cast<Vst::ParamID>(volume), frames)));
            EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        }
        EXPECT_GT(Rms(renders[0].mLeft), 1e-3) << "the chord is silent";
        EXPECT_EQ(FirstDifferentFrame(renders[0].mLeft, renders[1].mLeft), -1);
        EXPECT_EQ(FirstDifferentFrame(renders[0].mRight, renders[1].mRight), -1);
    }
}

// A step of the master volume sent for frame N of a host block: the output
// is the unchanged render's up to N (delayed by the latency) and has moved
// within one engine block of it, the engine's own control period.
TEST(ProductTiming, VolumeStepIsHeardFromTheFrameItWasSentFor)
{
    for (const SSetUp& setUp : kSetUps)
    {
        SCOPED_TRACE(Describe(setUp));
        const int frames = static_cast<int>(setUp.mRate / 4);
        // Inside a host block and off the engine's block grid.
        const int step = 5 * setUp.mBlock + setUp.mBlock / 2 + 1 + (setUp.mBlock < 64 ? 1000 : 0);
        std::vector<SStereo> renders;
        int latency = 0;
        for (const bool stepped : {false, true})
        {
            CVst3Instance instance;
            ASSERT_TRUE(instance.IsValid());
            ASSERT_TRUE(instance.Start(setUp.mRate, setUp.mBlock, setUp.mMode));
            latency = static_cast<int>(instance.Processor()->getLatencySamples());
            const int64_t volume = ParameterId(instance, "Master Volume");
            ASSERT_GE(volume, 0);
            const auto id = static_cast<Vst::ParamID>(volume);
            // Both renders are sent the value before the step again, so they
            // differ in the step alone.
            std::vector<CVst3Instance::SParamPoint> points{{id, 0, 0.9}, {id, step - 1, 0.9}};
            if (stepped)
                points.push_back({id, step, 0.2});
            renders.push_back(instance.Render(frames, setUp.mBlock, Chord(4 * frames), points));
        }
        ASSERT_GT(Rms(renders[0].mLeft), 1e-3) << "the chord is silent";
        // A value sent again unchanged may move the output by rounding.
        const int moved = FirstDifferentFrame(renders[0].mLeft, renders[1].mLeft, 1e-4f);
        ASSERT_GE(moved, 0) << "the step is not heard";
        EXPECT_GE(moved, step + latency) << "heard before it was sent for";
        EXPECT_LE(moved, step + 2 * latency) << "heard late";
    }
}

// While it plays nothing a host hands its parameter changes over in process
// calls without audio; the next block sounds with them, as if they had come
// with its first frame.
TEST(ProductTiming, ValuesAHostSendsWithoutAudioAreHeardFromTheNextBlock)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kFrames = 24000;
    constexpr double kQuiet = 0.2;
    std::vector<SStereo> renders;
    for (const int way : {0, 1, 2}) // untouched, sent without audio, sent with the first frame
    {
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        ASSERT_TRUE(instance.Start(kRate, kBlock));
        const int64_t volume = ParameterId(instance, "Master Volume");
        ASSERT_GE(volume, 0);
        const auto id = static_cast<Vst::ParamID>(volume);
        std::vector<CVst3Instance::SParamPoint> points;
        if (way == 1)
        {
            EXPECT_TRUE(instance.Flush({{id, 0, kQuiet}})) << "the call without audio was refused";
        }
        if (way == 2)
            points.push_back({id, 0, kQuiet});
        renders.push_back(instance.Render(kFrames, kBlock, Chord(kFrames), points));
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    }
    const float untouched = Rms(renders[0].mLeft);
    const float flushed = Rms(renders[1].mLeft);
    const float withAudio = Rms(renders[2].mLeft);
    ASSERT_GT(untouched, 1e-3) << "the chord is silent";
    ASSERT_LT(withAudio, 0.5f * untouched) << "the lower volume is not heard at all";
    EXPECT_NEAR(flushed, withAudio, 0.02f * withAudio) << "untouched " << untouched;
}

// A host set up for blocks of 8192 or 16384 frames plays them: a chord
// struck and let go inside one such block sounds, ends, and sounds at the
// frames it does in 512-frame blocks, sample for sample, in real time and
// offline.
TEST(ProductTiming, LongHostBlocksPlayTheirNotesAtTheirFrames)
{
    constexpr double kRate = 48000.0;
    constexpr int kFrames = 3 * 16384;
    std::vector<Vst::Event> chord;
    for (const int pitch : {57, 64, 69})
    {
        chord.push_back(NoteOn(pitch, 0.8f, 1000));
        chord.push_back(NoteOff(pitch, 9000));
    }
    // Struck on the last frame of the first long block, let go in the next.
    chord.push_back(NoteOn(72, 0.8f, 16383));
    chord.push_back(NoteOff(72, 20000));
    for (const int32 mode : {Vst::kRealtime, Vst::kOffline})
    {
        const auto render = [&](int block)
        {
            CVst3Instance instance;
            EXPECT_TRUE(instance.IsValid());
            EXPECT_TRUE(instance.Start(kRate, block, mode));
            SStereo out = instance.Render(kFrames, block, chord);
            EXPECT_TRUE(instance.AllProcessCallsSucceeded());
            return out;
        };
        const SStereo expected = render(512);
        ASSERT_GT(Rms(expected.mLeft, 1000, 9000), 1e-3) << "the chord is silent";
        // The chord has ended well before the second note, and that note
        // well before the end.
        ASSERT_LT(Peak(expected.mLeft, 15000, 16383), 1e-4f) << "the chord does not end";
        ASSERT_LT(Peak(expected.mLeft, kFrames - 4096), 1e-4f) << "the last note does not end";
        for (const int block : {8192, 16384})
        {
            SCOPED_TRACE(std::to_string(block) + "-frame blocks" +
                         (mode == Vst::kOffline ? ", offline" : ", real time"));
            const SStereo out = render(block);
            EXPECT_EQ(FirstDifferentFrame(out.mLeft, expected.mLeft), -1);
            EXPECT_EQ(FirstDifferentFrame(out.mRight, expected.mRight), -1);
        }
    }
}

// A sound through the effect slots: a plate reverb in the first, a chorus
// in the second, the chain fully wet.
std::vector<char> EffectsState()
{
    CVst3Instance source;
    EXPECT_TRUE(source.IsValid());
    const std::pair<const char*, double> settings[] = {
        {"FX1 Effect Type", 1.0 / 11.0},
        {"FX2 Effect Type", 3.0 / 11.0},
        {"Global FX Dry/Wet", 1.0},
        {"FX1 Dry/Wet", 0.6},
        {"FX2 Dry/Wet", 0.7},
    };
    for (const auto& [title, value] : settings)
    {
        const int64_t id = ParameterId(source, title);
        EXPECT_GE(id, 0) << title;
        source.Controller()->setParamNormalized(static_cast<Vst::ParamID>(id), value);
    }
    return source.GetState();
}

// The same session rendered offline gives the same samples however the
// host came to render it: set up for offline rendering from the start, or
// after playing in real time for a while (a short while, a long one, one
// past the effects' rest) and then telling the offline mode block by block,
// in blocks of 512 or of 256 frames. Automation of the chorus mix and the
// master volume is heard at its frames in each.
TEST(ProductTiming, OfflineRenderWithEffectsIsTheSameHoweverTheHostGotThere)
{
    constexpr double kRate = 48000.0;
    constexpr int kFrames = 2 * 48000;
    const std::vector<char> state = EffectsState();
    ASSERT_FALSE(state.empty());
    std::vector<Vst::Event> notes;
    for (const int pitch : {57, 64, 69})
    {
        notes.push_back(NoteOn(pitch, 0.8f, 4800));
        notes.push_back(NoteOff(pitch, 40000));
    }
    struct SPath
    {
        const char* mName;
        double mRealTimeSeconds; // below 0: set up offline from the start
        int mBlock;
    };
    const SPath paths[] = {{"offline from the set-up", -1.0, 512},
                           {"0.3 s in real time first", 0.3, 512},
                           {"1.7 s in real time first", 1.7, 512},
                           {"6 s in real time first", 6.0, 512},
                           {"0.3 s in real time first, 256-frame blocks", 0.3, 256}};
    std::vector<SStereo> renders;
    for (const SPath& path : paths)
    {
        SCOPED_TRACE(path.mName);
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        ASSERT_EQ(instance.SetState(state), kResultOk);
        const bool fromSetUp = path.mRealTimeSeconds < 0.0;
        ASSERT_TRUE(instance.Start(kRate, path.mBlock, fromSetUp ? Vst::kOffline : Vst::kRealtime));
        if (!fromSetUp)
        {
            // The transport stands while the host plays in real time.
            instance.Render(static_cast<int>(path.mRealTimeSeconds * kRate), path.mBlock, {}, {}, false);
            instance.SetProcessMode(Vst::kOffline);
            instance.Locate(0.0);
        }
        const auto mix = static_cast<Vst::ParamID>(ParameterId(instance, "FX2 Dry/Wet"));
        const auto volume = static_cast<Vst::ParamID>(ParameterId(instance, "Master Volume"));
        // Steps, each sent for two frames inside a host block of either size,
        // after the value held until then.
        const std::vector<CVst3Instance::SParamPoint> points = {{mix, 0, 0.7},        {mix, 20000, 0.7},
                                                                {mix, 20001, 0.2},    {volume, 0, 0.9},
                                                                {volume, 30100, 0.9}, {volume, 30101, 0.5}};
        renders.push_back(instance.Render(kFrames, path.mBlock, notes, points));
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    }
    ASSERT_GT(Rms(renders[0].mLeft, 4800, 40000), 1e-3) << "the chord is silent";
    // The reverb rings on after the chord.
    ASSERT_GT(Rms(renders[0].mLeft, 42000, 60000), 1e-4) << "no reverb is heard";
    for (size_t k = 1; k < renders.size(); ++k)
    {
        SCOPED_TRACE(paths[k].mName);
        EXPECT_EQ(FirstDifferentFrame(renders[k].mLeft, renders[0].mLeft), -1);
        EXPECT_EQ(FirstDifferentFrame(renders[k].mRight, renders[0].mRight), -1);
    }
}

// A host that bounces offline first runs blocks with its transport standing
// (silent, no notes) for as long as its own set-up takes, then rolls: the
// render is the same however many blocks stood before it. The reverb's and
// the chorus's modulation, the smoothers and the engine's blocks start with
// the roll.
TEST(ProductTiming, OfflineRenderIsTheSameHoweverLongTheTransportStoodBeforeIt)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 1024;
    constexpr int kFrames = 2 * 48000;
    const std::vector<char> state = EffectsState();
    ASSERT_FALSE(state.empty());
    std::vector<Vst::Event> notes;
    for (const int pitch : {57, 64, 69})
    {
        notes.push_back(NoteOn(pitch, 0.8f, 4800));
        notes.push_back(NoteOff(pitch, 40000));
    }
    std::vector<SStereo> renders;
    const int standing[] = {0, 1, 2, 95, 96, 97};
    for (const int blocks : standing)
    {
        SCOPED_TRACE(std::to_string(blocks) + " blocks standing first");
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        ASSERT_EQ(instance.SetState(state), kResultOk);
        ASSERT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        instance.Locate(-768.0);
        instance.SetRolling(false);
        instance.Render(blocks * kBlock, kBlock, {});
        instance.SetRolling(true);
        const auto mix = static_cast<Vst::ParamID>(ParameterId(instance, "FX2 Dry/Wet"));
        renders.push_back(instance.Render(kFrames, kBlock, notes, {{mix, 0, 0.7}, {mix, 30000, 0.2}}));
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    }
    ASSERT_GT(Rms(renders[0].mLeft, 4800, 40000), 1e-3) << "the chord is silent";
    for (size_t k = 1; k < renders.size(); ++k)
    {
        SCOPED_TRACE(std::to_string(standing[k]) + " blocks standing first");
        EXPECT_EQ(FirstDifferentFrame(renders[k].mLeft, renders[0].mLeft), -1);
        EXPECT_EQ(FirstDifferentFrame(renders[k].mRight, renders[0].mRight), -1);
    }
}

// The latency is the engine's block at the host's rate: the host is told when
// a new rate changes it, and only then.
TEST(ProductTiming, HostIsToldWhenTheRateChangesTheLatency)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    CRestartWatcher watcher;
    instance.Controller()->setComponentHandler(&watcher);
    ASSERT_TRUE(instance.Start(48000.0, 512));
    const uint32 at48 = instance.Processor()->getLatencySamples();
    const int told = watcher.mLatencyChanges.load();
    instance.Stop();
    ASSERT_TRUE(instance.Start(48000.0, 256));
    EXPECT_EQ(instance.Processor()->getLatencySamples(), at48);
    EXPECT_EQ(watcher.mLatencyChanges.load(), told) << "told of a latency that stayed";
    instance.Stop();
    ASSERT_TRUE(instance.Start(96000.0, 512));
    EXPECT_NE(instance.Processor()->getLatencySamples(), at48);
    EXPECT_EQ(watcher.mLatencyChanges.load(), told + 1);
    instance.Stop();
    instance.Controller()->setComponentHandler(nullptr);
}

// The VST2 entry reports the same latency as its initial delay, and tells the
// host when a new rate changes it.
TEST(ProductTiming, Vst2InitialDelayIsTheLatency)
{
    constexpr int kIOChanged = 13;
    int at48 = 0;
    int at96 = 0;
    {
        // Gone before the effect opens: the effect's close leaves the module.
        CVst3Instance reference;
        ASSERT_TRUE(reference.IsValid());
        ASSERT_TRUE(reference.Start(48000.0, 512));
        at48 = static_cast<int>(reference.Processor()->getLatencySamples());
        ASSERT_TRUE(reference.Start(96000.0, 512));
        at96 = static_cast<int>(reference.Processor()->getLatencySamples());
    }
    ASSERT_NE(at48, at96);

    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(48000.0f, 512);
    EXPECT_EQ(effect.Effect()->initialDelay, at48);
    effect.Call(effMainsChanged, 0, 0);
    CVst2Effect::ResetHostCalls();
    effect.Start(96000.0f, 512);
    EXPECT_EQ(effect.Effect()->initialDelay, at96);
    EXPECT_EQ(CVst2Effect::HostCallCount(kIOChanged), 1);
}

// A host restoring a project may set a state more than once before it next
// processes (the state an instance starts with, then the project's). The
// last state set is the one that plays, whichever thread set each one, and
// it is the state the host saves next.
TEST(ProductTiming, LastStateSetBeforeTheNextBlockIsTheOneThatPlays)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    std::vector<char> quiet;
    std::vector<char> loud;
    {
        CVst3Instance source;
        ASSERT_TRUE(source.IsValid());
        ASSERT_TRUE(source.Start(kRate, kBlock, Vst::kOffline));
        const int64_t volume = ParameterId(source, "Master Volume");
        const int64_t tune = ParameterId(source, "Master Tune");
        ASSERT_TRUE(volume >= 0 && tune >= 0);
        const auto set = [&](double volumeValue, double tuneValue)
        {
            source.Controller()->setParamNormalized(static_cast<Vst::ParamID>(volume), volumeValue);
            source.Controller()->setParamNormalized(static_cast<Vst::ParamID>(tune), tuneValue);
        };
        set(0.15, 0.3);
        quiet = source.GetState();
        set(0.9, 0.6);
        loud = source.GetState();
    }
    ASSERT_FALSE(quiet.empty() || loud.empty());
    ASSERT_NE(quiet, loud);

    const auto playAfter = [&](const std::vector<const std::vector<char>*>& states, bool firstOnAThread,
                               std::vector<char>& saved)
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        EXPECT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        // The host has processed before.
        instance.Render(4 * kBlock, kBlock, {});
        for (size_t i = 0; i < states.size(); ++i)
        {
            if (i == 0 && firstOnAThread)
            {
                tresult result = kResultFalse;
                std::thread host([&] { result = instance.SetState(*states[i]); });
                host.join();
                EXPECT_EQ(result, kResultOk);
            }
            else
                EXPECT_EQ(instance.SetState(*states[i]), kResultOk);
        }
        saved = instance.GetState();
        return instance.Render(static_cast<int>(kRate / 2), kBlock, Chord(static_cast<int>(kRate)));
    };
    std::vector<char> savedReference;
    const SStereo reference = playAfter({&loud}, false, savedReference);
    ASSERT_GT(Rms(reference.mLeft), 1e-3) << "the chord is silent";
    for (const bool firstOnAThread : {false, true})
    {
        SCOPED_TRACE(firstOnAThread ? "first state from another thread" : "both from this thread");
        std::vector<char> saved;
        const SStereo out = playAfter({&quiet, &loud}, firstOnAThread, saved);
        EXPECT_EQ(FirstDifferentFrame(out.mLeft, reference.mLeft), -1) << "what plays is not the last state";
        EXPECT_EQ(FirstDifferentFrame(out.mRight, reference.mRight), -1);
        EXPECT_EQ(saved, savedReference) << "what the host saves is not the last state";
    }
}

} // namespace

// The normalised value of item `item` of the host-visible list parameter
// titled `title`; -1 when there is no such list.
double ItemValue(CVst3Instance& instance, const std::string& title, int item)
{
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if (TitleOf(info) == title && info.stepCount >= item && info.stepCount > 0)
            return static_cast<double>(item) / static_cast<double>(info.stepCount);
    return -1.0;
}

// A chord held from the song's start with the arpeggiator stepping eighths
// of the host's tempo, offline: its first step sounds where the chord does
// without the arpeggiator (within a frame or so: one note of the chord
// crosses the onset's threshold a little after all three), at every rate and
// host block size, whether the host starts at the song's start or plays a
// pre-roll (negative song positions) ahead of it; never a step later.
// One test per rate, which run side by side: each renders 30 times.
class ProductTimingArpeggio : public testing::TestWithParam<double>
{
};

TEST_P(ProductTimingArpeggio, ArpeggioHeldFromTheSongStartSoundsItsFirstStepThere)
{
    const double rate = GetParam();
    const int blocks[] = {37, 64, 512, 1000, 1024};
    for (const int block : blocks)
        for (const int preRoll : {0, 1000, 1024})
        {
            SCOPED_TRACE(Describe({rate, block, Vst::kOffline}) + ", pre-roll of " + std::to_string(preRoll));
            const auto render = [&](bool arpeggiated)
            {
                CVst3Instance instance;
                EXPECT_TRUE(instance.IsValid());
                EXPECT_TRUE(instance.Start(rate, block, Vst::kOffline));
                std::vector<CVst3Instance::SParamPoint> points;
                if (arpeggiated)
                {
                    // "1/8 bar" of the synced rates.
                    const std::pair<const char*, int> settings[] = {
                        {"Arp On/Off", 1}, {"Arp Midi Sync", 1}, {"Arp Rate Synced", 5}};
                    for (const auto& [title, item] : settings)
                    {
                        const int64_t id = ParameterId(instance, title);
                        const double value =
                            std::string(title) == "Arp Midi Sync" ? 1.0 : ItemValue(instance, title, item);
                        EXPECT_GE(id, 0) << title;
                        EXPECT_GE(value, 0.0) << title;
                        points.push_back({static_cast<Vst::ParamID>(id), 0, value});
                    }
                }
                std::vector<Vst::Event> chord;
                for (const int pitch : {57, 60, 64})
                    chord.push_back(NoteOn(pitch, 0.8f, preRoll));
                instance.SeekTo(-preRoll);
                const SStereo out =
                    instance.Render(preRoll + static_cast<int>(0.5 * rate), block, chord, points);
                EXPECT_TRUE(instance.AllProcessCallsSucceeded());
                return FirstSoundingFrame(out.mLeft);
            };
            const int plain = render(false);
            ASSERT_GE(plain, 0) << "the chord is silent";
            EXPECT_NEAR(render(true), plain, 2) << "the first step is not at the chord's start";
        }
}

INSTANTIATE_TEST_SUITE_P(ProductTiming, ProductTimingArpeggio, testing::Values(44100.0, 48000.0, 96000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });
