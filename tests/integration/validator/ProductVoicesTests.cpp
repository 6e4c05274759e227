// Which notes the instrument plays when a host sends more notes than a
// zone's polyphony allows, in the mono modes, after a host's panic and in a
// block with more events than one engine block takes or the instrument
// takes from a host block: heard through the VST3 entry of the built
// binary, by the level of each note's fundamental.
#include "HeardNotes.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Velkaro::PluginChecks::HeardNotes;
using namespace Steinberg;

struct SKey
{
    double mAt;
    int mNote;
    bool mOn;
};

struct SPlayCase
{
    const char* mName;
    double mPolyphony; // the item of "Zone 1 Polyphony"
    std::vector<SKey> mKeys;
    std::vector<SHeard> mHeard;
    double mSeconds;
};

std::vector<Vst::Event> EventsOf(const std::vector<SKey>& keys)
{
    std::vector<Vst::Event> events;
    for (const SKey& k : keys)
        events.push_back(k.mOn ? NoteOn(k.mNote, 0.8f, Frame(k.mAt)) : NoteOff(k.mNote, Frame(k.mAt)));
    return events;
}

class ProductVoices : public testing::TestWithParam<SPlayCase>
{
};

// Polyphony items: 0 mono, 1 mono legato, 2 two voices, 3 three voices.
const SPlayCase kPlayCases[] = {
    // A third key held with two voices takes the oldest note's voice: the
    // first key, still held, stays silent once the others are let go.
    {"TwoVoicesStealTheOldestNote",
     2,
     {{0.0, kLow, true},
      {0.3, kMid, true},
      {0.6, kHigh, true},
      {0.9, kMid, false},
      {0.9, kHigh, false},
      {1.2, kLow, false}},
     {{0.1, 0.28, {kLow}}, {0.4, 0.58, {kLow, kMid}}, {0.7, 0.88, {kMid, kHigh}}, {1.0, 1.18, {}}},
     1.3},
    // The same keys with three voices: nothing is taken.
    {"ThreeVoicesPlayThreeKeys",
     3,
     {{0.0, kLow, true},
      {0.3, kMid, true},
      {0.6, kHigh, true},
      {0.9, kMid, false},
      {0.9, kHigh, false},
      {1.2, kLow, false}},
     {{0.1, 0.28, {kLow}}, {0.4, 0.58, {kLow, kMid}}, {0.7, 0.88, {kLow, kMid, kHigh}}, {1.0, 1.18, {kLow}}},
     1.3},
    // Mono, the last key wins, lower or higher; letting it go returns to the
    // key still held; letting that go too ends the sound.
    {"MonoPlaysTheLastKeyAndReturnsToTheHeldOne",
     0,
     {{0.0, kMid, true},
      {0.3, kLow, true},
      {0.6, kLow, false},
      {0.9, kHigh, true},
      {1.2, kHigh, false},
      {1.5, kMid, false}},
     {{0.1, 0.28, {kMid}},
      {0.4, 0.58, {kLow}},
      {0.7, 0.88, {kMid}},
      {1.0, 1.18, {kHigh}},
      {1.3, 1.48, {kMid}},
      {1.6, 1.78, {}}},
     1.8},
    {"MonoLegatoPlaysTheLastKeyAndReturnsToTheHeldOne",
     1,
     {{0.0, kMid, true},
      {0.3, kLow, true},
      {0.6, kLow, false},
      {0.9, kHigh, true},
      {1.2, kHigh, false},
      {1.5, kMid, false}},
     {{0.1, 0.28, {kMid}},
      {0.4, 0.58, {kLow}},
      {0.7, 0.88, {kMid}},
      {1.0, 1.18, {kHigh}},
      {1.3, 1.48, {kMid}},
      {1.6, 1.78, {}}},
     1.8},
};

TEST_P(ProductVoices, PlaysTheKeysItsPolyphonyAllows)
{
    const SPlayCase& c = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(StartOffline(instance));
    Edit(instance, {{"Zone 1 Polyphony", c.mPolyphony}, {"Global Amp Env Release", 0.001}});
    const SStereo out = instance.Render(Frame(c.mSeconds), kBlock, EventsOf(c.mKeys));
    ExpectHeard(out.mLeft, c.mHeard);
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Modes, ProductVoices, testing::ValuesIn(kPlayCases),
                         [](const testing::TestParamInfo<SPlayCase>& info) { return info.param.mName; });

// A host that lowers the polyphony while three keys sound (started on
// voices 0, 1 and 2 of a fresh instance): the voices past the new count stop
// at once and the others go on; a change to mono stops them all.
TEST(ProductPolyphonyChange, VoicesPastTheNewPolyphonyStopAtOnce)
{
    struct SCase
    {
        const char* mName;
        double mPolyphony;
        std::set<int> mGoOn;
    };
    const SCase cases[] = {
        {"two voices", 2, {kLow, kMid}},
        {"three voices", 3, {kLow, kMid, kHigh}},
        {"mono", 0, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        Edit(instance, {{"Global Amp Env Release", 0.001}});
        const Vst::ParamID polyphony = IdOfTitle(instance, "Zone 1 Polyphony");
        ASSERT_NE(polyphony, Vst::kNoParamId);
        const double normalized = instance.Controller()->plainParamToNormalized(polyphony, c.mPolyphony);
        const SStereo out = instance.Render(
            Frame(1.0), kBlock, EventsOf({{0.0, kLow, true}, {0.05, kMid, true}, {0.1, kHigh, true}}),
            {{polyphony, Frame(0.5), normalized}});
        ExpectHeard(out.mLeft, {{0.2, 0.48, {kLow, kMid, kHigh}}, {0.6, 0.98, c.mGoOn}});
    }
}

// A second key in mono restarts the envelope; in mono legato the sound goes
// on at the level it had, at the new pitch. The attack is long enough that
// a restart is heard as a dip.
TEST(ProductMonoLegato, ASecondKeyRestartsTheEnvelopeOnlyWithoutLegato)
{
    struct SCase
    {
        double mPolyphony;
        bool mRestarts;
    };
    for (const SCase& c : {SCase{0, true}, SCase{1, false}})
    {
        SCOPED_TRACE(c.mRestarts ? "mono" : "mono legato");
        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        Edit(instance, {{"Zone 1 Polyphony", c.mPolyphony},
                        {"Global Amp Env Attack", 0.3},
                        {"Global Amp Env Release", 0.001}});
        const SStereo out =
            instance.Render(Frame(1.0), kBlock, EventsOf({{0.0, kMid, true}, {0.5, kLow, true}}));
        const double before = ToneLevel(out.mLeft, Frame(0.42), Frame(0.08), NoteHz(kMid));
        const double after = ToneLevel(out.mLeft, Frame(0.52), Frame(0.08), NoteHz(kLow));
        ASSERT_GT(before, 1e-3) << "the first key is silent";
        if (c.mRestarts)
            EXPECT_LT(after, before * 0.5) << "the second key did not start its attack again";
        else
            EXPECT_GT(after, before * 0.7) << "the second key started its attack again";
    }
}

// A host's panic, as the parameter the host maps its "all sounds off" or
// "all notes off" controller to (found through the plug-in's MIDI mapping)
// with the controller's value 0, while three keys are held with a long
// release: "all sounds off" silences them at once, "all notes off" lets
// them go into their release, which is then heard to end; the next key
// plays in both.
TEST(ProductPanic, TheMappedAllOffControllersEndHeldKeysAndTheNextKeyPlays)
{
    struct SCase
    {
        Vst::CtrlNumber mController;
        double mRelease;
        std::vector<SHeard> mHeard;
    };
    const std::set<int> all = {kLow, kMid, kHigh};
    const SCase cases[] = {
        {Vst::kCtrlAllSoundsOff, 3.0, {{0.1, 0.48, all}, {0.52, 0.88, {}}, {1.0, 1.18, {kLow}}}},
        {Vst::kCtrlAllNotesOff,
         0.25,
         {{0.1, 0.48, all}, {0.5, 0.55, all}, {0.8, 0.88, {}}, {1.0, 1.18, {kLow}}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("controller " + std::to_string(c.mController));
        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        Edit(instance, {{"Global Amp Env Release", c.mRelease}});
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping);
        Vst::ParamID id = Vst::kNoParamId;
        ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, c.mController, id), kResultOk);
        const std::vector<Vst::Event> keys = {NoteOn(kLow, 0.8f, 0),     NoteOn(kMid, 0.8f, 0),
                                              NoteOn(kHigh, 0.8f, 0),    NoteOn(kLow, 0.8f, Frame(0.9)),
                                              NoteOff(kLow, Frame(1.2)), NoteOff(kMid, Frame(1.2)),
                                              NoteOff(kHigh, Frame(1.2))};
        const SStereo out = instance.Render(Frame(1.3), kBlock, keys, {{id, Frame(0.5), 0.0}});
        ExpectHeard(out.mLeft, c.mHeard);
    }
}

// A host's panic at a frame inside a host block, in host blocks of one
// engine block and of several: as any value the engine takes at a block's
// start, it reaches the first engine block that starts at or after its
// frame. The chord held sounds on until that block and is silent shortly
// after it, never cut before. "All sounds off" cuts a long release; "all
// notes off" lets the keys go into a short one.
struct SPanicAtCase
{
    const char* mName;
    Vst::CtrlNumber mController;
    double mRelease;
    int mHostBlock;
    int mAt; // the panic's frame in the render
    // When not 0, the attack moves a little at this frame (the keys held
    // have passed it): a value the host block holding it carries into the
    // next.
    int mCarriedAt = 0;
};

void PrintTo(const SPanicAtCase& c, std::ostream* os)
{
    *os << c.mName;
}

class ProductPanicAt : public testing::TestWithParam<SPanicAtCase>
{
};

TEST_P(ProductPanicAt, TheChordSoundsUntilTheFirstEngineBlockFromThePanicsFrame)
{
    const SPanicAtCase& c = GetParam();
    constexpr int kEngineBlock = 48; // at 48 kHz
    CVst3Instance instance;
    ASSERT_TRUE(StartOffline(instance, 4096));
    Edit(instance, {{"Global Amp Env Release", c.mRelease}, {"Global Amp Env Attack", 0.0}});
    FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
    ASSERT_TRUE(mapping);
    Vst::ParamID id = Vst::kNoParamId;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, c.mController, id), kResultOk);
    const int latency = static_cast<int>(instance.Processor()->getLatencySamples());
    const std::vector<Vst::Event> keys = {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0),
                                          NoteOn(kHigh, 0.8f, 0)};
    std::vector<CVst3Instance::SParamPoint> points = {{id, c.mAt, 0.0}};
    if (c.mCarriedAt != 0)
    {
        const Vst::ParamID attack = IdOfTitle(instance, "Global Amp Env Attack");
        ASSERT_NE(attack, Vst::kNoParamId);
        points.insert(points.begin(),
                      {attack, c.mCarriedAt, instance.Controller()->getParamNormalized(attack) + 0.01});
    }
    const SStereo out = instance.Render(Frame(0.3), c.mHostBlock, keys, points);

    // Where the output of the first engine block from the panic's frame
    // begins.
    const int stops = (c.mAt + kEngineBlock - 1) / kEngineBlock * kEngineBlock + latency;
    const float reference =
        Rms(out.mLeft, static_cast<size_t>(stops - 1000), static_cast<size_t>(stops - 500));
    ASSERT_GT(reference, 1e-3f) << "the chord is not heard";
    EXPECT_GT(Rms(out.mLeft, static_cast<size_t>(stops - kEngineBlock), static_cast<size_t>(stops)),
              reference * 0.25f)
        << "the chord is cut before the panic reaches the engine";
    // "All sounds off" cuts at once; "all notes off" lets the keys go into
    // a release of one engine block's length.
    const int silentFrom =
        stops + (c.mController == Vst::kCtrlAllSoundsOff ? 0 : kEngineBlock) + kEngineBlock / 4;
    EXPECT_LT(Peak(out.mLeft, static_cast<size_t>(silentFrom)), reference * 1e-3f)
        << "the chord still sounds " << silentFrom - stops << " frames into the block the panic reaches";
}

INSTANTIATE_TEST_SUITE_P(
    Events, ProductPanicAt,
    testing::Values(
        SPanicAtCase{"SoundsOffInBlocksOfOneEngineBlock", Vst::kCtrlAllSoundsOff, 3.0, 48, 5000},
        SPanicAtCase{"SoundsOffInBlocksOf512", Vst::kCtrlAllSoundsOff, 3.0, 512, 5000},
        SPanicAtCase{"SoundsOffInBlocksOf4096", Vst::kCtrlAllSoundsOff, 3.0, 4096, 5000},
        SPanicAtCase{"SoundsOffOnAnEngineBlocksFirstFrame", Vst::kCtrlAllSoundsOff, 3.0, 480, 4992},
        // Carried to the next host block: from a block shorter than
        // an engine block, and from a host block's last frame.
        SPanicAtCase{"SoundsOffInBlocksShorterThanAnEngineBlock", Vst::kCtrlAllSoundsOff, 3.0, 20, 5010},
        SPanicAtCase{"SoundsOffOnAHostBlocksLastFrame", Vst::kCtrlAllSoundsOff, 3.0, 512, 5119},
        // Host blocks of half an engine block, the one before the panic's
        // carrying another value into the engine block the panic opens.
        SPanicAtCase{"SoundsOffOpeningABlockThatTookACarriedValue", Vst::kCtrlAllSoundsOff, 3.0, 24, 4992,
                     4980},
        SPanicAtCase{"NotesOffInBlocksOfOneEngineBlock", Vst::kCtrlAllNotesOff, 0.001, 48, 5000},
        SPanicAtCase{"NotesOffInBlocksOf512", Vst::kCtrlAllNotesOff, 0.001, 512, 5000},
        SPanicAtCase{"NotesOffInBlocksOf4096", Vst::kCtrlAllNotesOff, 0.001, 4096, 5000}),
    [](const auto& info) { return std::string(info.param.mName); });

// A host block holding more events than one engine block takes (a burst of
// controller messages ahead of a chord): the chord's keys wait for the next
// engine block and sound, and the note-offs at the end of the burst still
// end them, none left hanging.
TEST(ProductEventBurst, KeysBehindABurstOfControllersSoundAndEnd)
{
    constexpr int kHostBlock = 4096;
    CVst3Instance instance;
    ASSERT_TRUE(StartOffline(instance, kHostBlock));
    Edit(instance, {{"Global Amp Env Release", 0.001}});
    const auto burst = [](int at, std::vector<Vst::Event>& events)
    {
        for (int i = 0; i < 400; ++i)
        {
            Vst::Event e{};
            e.type = Vst::Event::kPolyPressureEvent;
            e.sampleOffset = at;
            e.polyPressure.channel = 0;
            e.polyPressure.pitch = static_cast<int16>(i % 128);
            e.polyPressure.pressure = 0.0f;
            events.push_back(e);
        }
    };
    std::vector<Vst::Event> events;
    burst(0, events);
    for (const int note : kNotes)
        events.push_back(NoteOn(note, 0.8f, 0));
    // The note-offs behind a second burst, at the start of the sixth host
    // block (0.43 s).
    constexpr int kOffAt = 5 * kHostBlock;
    burst(kOffAt, events);
    for (const int note : kNotes)
        events.push_back(NoteOff(note, kOffAt));
    const SStereo out = instance.Render(Frame(0.8), kHostBlock, events);
    ExpectHeard(out.mLeft, {{0.1, 0.4, {kLow, kMid, kHigh}}, {0.5, 0.78, {}}});
}

// Host blocks as short as one engine block, full of pressure messages or of
// note-offs of keys nothing plays, the last ending with the note-offs of a
// held chord: however many events wait or are past what the instrument
// takes, the chord's note-offs still end it.
struct SFloodCase
{
    const char* mName;
    int mEventsPerBlock; // in each host block of the flood
    int mBlocks;
    bool mNoteOffs = false; // note-offs on the channels above the chord's
};

void PrintTo(const SFloodCase& c, std::ostream* os)
{
    *os << c.mName;
}

class ProductEventFlood : public testing::TestWithParam<SFloodCase>
{
};

TEST_P(ProductEventFlood, NoteOffsAtTheEndOfTheFloodEndTheHeldChord)
{
    const SFloodCase& c = GetParam();
    constexpr int kHostBlock = 48;
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kHostBlock, Vst::kOffline));
    Edit(instance, {{"Global Amp Env Release", 0.001}});
    std::vector<Vst::Event> events;
    for (const int note : kNotes)
        events.push_back(NoteOn(note, 0.8f, 0));
    const auto pressures = [&](int at, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (c.mNoteOffs)
            {
                events.push_back(NoteOff(i % 128, at, 1 + (i / 128) % 15));
                continue;
            }
            Vst::Event e{};
            e.type = Vst::Event::kPolyPressureEvent;
            e.sampleOffset = at;
            e.polyPressure.channel = 0;
            e.polyPressure.pitch = static_cast<int16>(i % 128);
            e.polyPressure.pressure = 0.0f;
            events.push_back(e);
        }
    };
    // Host blocks in a row from 0.3 s; the last ends with the note-offs.
    constexpr int kFloodAt = 300 * kHostBlock;
    const int lastAt = kFloodAt + (c.mBlocks - 1) * kHostBlock;
    for (int block = 0; block + 1 < c.mBlocks; ++block)
        pressures(kFloodAt + block * kHostBlock, c.mEventsPerBlock);
    pressures(lastAt, c.mEventsPerBlock - static_cast<int>(std::size(kNotes)));
    for (const int note : kNotes)
        events.push_back(NoteOff(note, lastAt));
    const SStereo out = instance.Render(Frame(0.7), kHostBlock, events);
    ExpectHeard(out.mLeft, {{0.1, 0.29, {kLow, kMid, kHigh}}, {0.45, 0.68, {}}});
}

INSTANTIATE_TEST_SUITE_P(Events, ProductEventFlood,
                         testing::Values(
                             // As many as the instrument takes from a block (1024), block after
                             // block: the events waiting for later engine blocks fill its list,
                             // and the note-offs take the place of waiting pressure messages.
                             SFloodCase{"WaitingEventsFillTheList", 1024, 4},
                             // More in one block than the instrument takes: the note-offs at the
                             // end of the host's list are among what it takes.
                             SFloodCase{"OneBlockPastWhatTheInstrumentTakes", 2048, 1},
                             // Note-offs alone fill the list, some of them repeats: the
                             // chord's, distinct from all, take the places of repeats.
                             SFloodCase{"WaitingNoteOffsFillTheList", 1024, 4, true}),
                         [](const auto& info) { return std::string(info.param.mName); });

// A key that follows a burst of more events than one engine block (48 frames
// here) takes: it starts at its own frame when the events waiting for later
// engine blocks have all found room before its own block, and at the start
// of the first block with room for it when they have not. Heard as the
// frame its sound begins, against the same key alone.
struct SLateKeyCase
{
    const char* mName;
    int mBurst;    // pressure messages at the host block's first frame
    int mKeyFrame; // the key's frame in the host block
    int mStartsAt; // the frame the key acts at
};

void PrintTo(const SLateKeyCase& c, std::ostream* os)
{
    *os << c.mName;
}

class ProductLateKey : public testing::TestWithParam<SLateKeyCase>
{
};

// The first frame whose level passes a thousandth of the render's peak.
int OnsetOf(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (const float v : x)
        peak = std::max(peak, std::abs(v));
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > peak * 1e-3f)
            return static_cast<int>(i);
    return -1;
}

TEST_P(ProductLateKey, AKeyBehindABurstStartsWhereTheEngineTakesIt)
{
    const SLateKeyCase& c = GetParam();
    constexpr int kHostBlock = 480;
    const auto render = [&](int burst)
    {
        CVst3Instance instance;
        EXPECT_TRUE(StartOffline(instance, kHostBlock));
        Edit(instance, {{"Global Amp Env Attack", 0.0}});
        std::vector<Vst::Event> events;
        for (int i = 0; i < burst; ++i)
        {
            Vst::Event e{};
            e.type = Vst::Event::kPolyPressureEvent;
            e.sampleOffset = 0;
            e.polyPressure.channel = 0;
            e.polyPressure.pitch = static_cast<int16>(i % 128);
            e.polyPressure.pressure = 0.0f;
            events.push_back(e);
        }
        events.push_back(NoteOn(kMid, 0.8f, c.mKeyFrame));
        return instance.Render(kHostBlock * 4, kHostBlock, events).mLeft;
    };
    const int alone = OnsetOf(render(0));
    const int behind = OnsetOf(render(c.mBurst));
    ASSERT_GE(alone, c.mKeyFrame) << "the key alone is not heard";
    ASSERT_GE(behind, 0) << "the key behind the burst is not heard";
    // The key alone starts at its frame, give or take the engine's own
    // delay, which the key behind the burst shares.
    EXPECT_NEAR(behind - alone, c.mStartsAt - c.mKeyFrame, 2)
        << "the key alone starts at " << alone << ", behind the burst at " << behind;
}

INSTANTIATE_TEST_SUITE_P(Events, ProductLateKey,
                         testing::Values(
                             // 400 at frame 0: the second block takes the 146 left over
                             // and has room for the key at its frame.
                             SLateKeyCase{"KeyInTheNextBlockKeepsItsFrame", 400, 58, 58},
                             // 600: 92 still wait after the second block opens, the key
                             // behind them, so it acts as the third block opens.
                             SLateKeyCase{"KeyBehindWaitingEventsStartsTheBlockThatTakesIt", 600, 58, 96},
                             // 300 in the key's own block: it is full, and the key opens
                             // the next block behind the 46 left over.
                             SLateKeyCase{"KeyInAFullBlockStartsTheNext", 300, 10, 48},
                             // 254, as many as one block takes: the key in the same
                             // block waits for the next, one in the next keeps its frame.
                             SLateKeyCase{"KeyPastAFullBlockWaitsForTheNext", 254, 10, 48},
                             SLateKeyCase{"KeyAfterAFullBlockKeepsItsFrame", 254, 58, 58}),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
