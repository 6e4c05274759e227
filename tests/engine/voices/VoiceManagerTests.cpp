/*
 * Drives the voice allocator IVoiceManager through a subclass that makes no sound, and checks
 * which voices end up carrying which notes. RunScript turns a short text of steps into calls on
 * that subclass, whose hooks write what the allocator asked for into a log. Time passes only where
 * a test says so: the stamp moves on AdvanceStamp, and a killed or released voice stays busy until
 * its finished flag is set and CollectFinishedVoices runs. The table rows share one parameterised
 * test; the tests after it put the allocator under larger loads or call it directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/voices/IVoiceManager.h"

namespace
{

using Velkaro::engine::IVoiceManager;
using Velkaro::engine::NoteEntry;

// An owner that sounds nothing: it records the hook calls and reports a
// voice finished only when the test says so.
class RecordingManager : public IVoiceManager<32>
{
public:
    void StartVoice(std::uint32_t voice, const NoteEntry& note, bool legato) noexcept override
    {
        // Nothing else clears this flag. If it stayed set from the voice's previous note, the new
        // note would be reported finished at the next collect.
        mFinished[voice] = false;
        // Each entry begins with a space, so expected logs do too: a kill followed by a restart on
        // note 60 reads " kill0 start0:60". A trailing L marks a legato start.
        mLog << " start" << voice << ":" << int(note.mNote) << (legato ? "L" : "");
    }
    bool IsVoiceFinished(std::uint32_t voice) noexcept override { return mFinished[voice]; }
    void ReleaseVoice(std::uint32_t voice) noexcept override { mLog << " release" << voice; }
    void KillVoice(std::uint32_t voice) noexcept override { mLog << " kill" << voice; }
    void OnVoiceFreed(std::uint32_t voice) noexcept override { mLog << " free" << voice; }

    // What the owner does per block and per note event.
    void Press(std::uint8_t note, std::uint8_t velocity = 100, std::uint8_t channel = 0)
    {
        // The key goes into the held stack before a voice is chosen, and Lift takes it out before
        // NoteOff. When a mono note-off looks for a key to return to, the one just let go is
        // therefore no longer in the stack.
        PressKey(note, velocity, channel);
        NoteOn(note, velocity, channel);
    }
    void Lift(std::uint8_t note, std::uint8_t channel = 0)
    {
        LiftKey(note, channel);
        // While hold is on, the key still leaves the stack but no note-off is sent, so its voice
        // is not released here.
        if (GetHold() == 0)
            NoteOff(note, channel);
    }
    // A voice that was released or killed falls silent.
    void FinishSilencing()
    {
        // Runs over all 32 voices whatever the polyphony, since voices above a lowered limit can
        // still be sounding. It only sets flags; freeing a voice or starting its queued note waits
        // for CollectFinishedVoices.
        for (std::uint32_t v = 0; v < 32; ++v)
        {
            const auto& info = GetVoiceInfo(v);
            // A voice that is neither released nor killed keeps sounding, so a held note survives
            // a "silence" step.
            if (info.mActive != 0 && (info.mReleased != 0 || info.mKilled != 0))
                mFinished[v] = true;
        }
    }

    // Active voices in list order: voice:note, R released, K killed, >n queued note.
    std::string Active() const
    {
        // Gives an empty string when no voice is active. A stolen voice shows its old note until
        // the queued one starts: "0:60K>67" is voice 0 still on 60, killed, with 67 waiting.
        std::ostringstream out;
        for (std::uint32_t k = 0; k < GetActiveCount(); ++k)
        {
            const std::uint32_t v = GetActiveVoice(k);
            const auto& info = GetVoiceInfo(v);
            // The int conversion makes the note print as a number even where its type is a
            // character-sized integer.
            out << (k ? " " : "") << v << ":" << int(info.mNote) << (info.mReleased ? "R" : "")
                << (info.mKilled ? "K" : "");
            if (GetPendingNote(v).mPending)
                out << ">" << int(GetPendingNote(v).mNote);
        }
        return out.str();
    }

    std::ostringstream mLog;
    // Starts all false, so no voice finishes until a step or a test sets its flag.
    std::array<bool, 32> mFinished{};
};

// Steps: "on N", "off N", "ch C" (channel of the following notes, 0 at
// first), "block" (next stamp), "silence" (released and
// killed voices finish), "finish V", "collect", "poly N", "mono", "legato",
// "reuse", "stealmode1", "clearlog".
void RunScript(RecordingManager& manager, const std::string& script)
{
    std::istringstream in(script);
    std::string word;
    // Local to one call, so a second script on the same manager starts on channel 0 again.
    std::uint8_t channel = 0;
    // Notes with no "block" between them share a stamp, which is how the table sets up ties for
    // stealing. A step whose number is missing or unreadable fails its own branch, falls through
    // the rest and ends in FAIL, which leaves this function but not the calling test.
    while (in >> word)
    {
        int value = 0;
        if (word == "on" && in >> value)
            manager.Press(static_cast<std::uint8_t>(value), 100, channel);
        else if (word == "off" && in >> value)
            manager.Lift(static_cast<std::uint8_t>(value), channel);
        else if (word == "ch" && in >> value)
            channel = static_cast<std::uint8_t>(value);
        else if (word == "block")
            manager.AdvanceStamp();
        else if (word == "silence")
            manager.FinishSilencing();
        else if (word == "finish" && in >> value)
            manager.mFinished[value] = true;
        else if (word == "collect")
            manager.CollectFinishedVoices();
        else if (word == "poly" && in >> value)
            manager.SetPolyphony(static_cast<std::uint32_t>(value));
        else if (word == "mono")
            manager.SetMono(1);
        else if (word == "legato")
            manager.SetLegato(1);
        else if (word == "reuse")
            manager.SetSameNoteReuse(1);
        else if (word == "stealmode1")
            manager.SetStealMode(1);
        else if (word == "clearlog")
            manager.mLog.str("");
        else
            FAIL() << "bad step " << word;
    }
}

// One row of the table: a script and the state it must lead to.
struct Scenario
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    const char* script; // runs on a manager set up as a zone sets it (same-note reuse off)
    const char* active; // Active() afterwards
    // An empty string is not the same as null: it demands that no hook was called at all.
    const char* log;    // hook calls after the last "clearlog", or null to skip
};

// Two rows traced. In the first, 60 takes voice 0, which is freed by the collect; 62 then takes
// voice 1 and not 0, because the search goes on from the cursor. In the row with "poly 1 on 60
// block on 62 collect", the steal kills voice 0 and queues 62; the first collect changes nothing
// as the voice has not finished, and only "finish 0 collect" yields " start0:62". A voice already
// released gets no second release, so the row with three strikes of 60 logs release1 and release2
// alone.
const Scenario kScenarios[] = {
    {"FreeVoicesAreHandedOutRoundRobinNotLowestFirst", "on 60 block off 60 silence collect block on 62",
     "1:62", nullptr},
    {"CursorWrapsModuloThePolyphony",
     "poly 2 on 60 block on 62 block off 60 off 62 silence collect block on 64", "0:64", nullptr},
    {"RepeatedNoteTakesTheNextFreeVoiceInAZone", "on 60 block off 60 block on 60", "0:60R 1:60", nullptr},
    {"SameNoteReuseRestartsTheVoiceStillSoundingIt",
     "reuse on 60 block off 60 block clearlog on 60 silence collect", "0:60", " kill0 start0:60"},
    {"SameNoteReuseTakesTheFreeVoiceThatLastPlayedIt",
     "reuse on 60 block on 62 block off 60 off 62 silence collect block on 62", "1:62", nullptr},
    {"StealTakesTheOldestVoiceAndQueuesTheNote", "poly 3 on 60 block on 62 block on 64 block clearlog on 67",
     "0:60K>67 1:62 2:64", " kill0"},
    {"StealPrefersTheOldestReleasedVoice",
     "poly 3 on 60 block on 62 block on 64 block off 64 off 62 block on 67", "0:60 1:62RK>67 2:64R", nullptr},
    {"StealAmongEqualStampsTakesTheLowestVoice", "poly 4 on 60 on 62 on 64 on 65 on 67",
     "0:60K>67 1:62 2:64 3:65", nullptr},
    {"QueuedNoteStartsOnlyWhenTheKilledVoiceHasFinished",
     "poly 1 on 60 block on 62 collect block clearlog finish 0 collect", "0:62", " start0:62"},
    {"QueuedNoteWhoseKeyWasLetGoIsDroppedAndTheVoiceFreed",
     "poly 1 on 60 block on 62 block off 62 silence clearlog collect", "", " free0"},
    {"RestruckKeyDoesNotStartTheStaleQueuedNoteASecondTime",
     "poly 2 on 60 block on 62 block on 64 block off 64 block on 64 silence collect block off 64 silence "
     "collect",
     "1:62", nullptr},
    {"NoteOffReleasesEveryVoiceItsKeyStarted", "on 60 block off 60 on 60 block on 60 block clearlog off 60",
     "0:60R 1:60R 2:60R", " release1 release2"},
    {"NoteOffLeavesTheSameNoteOnAnotherChannelSounding", "on 60 block ch 1 on 60 block clearlog off 60",
     "0:60 1:60R", " release1"},
    {"QueuedNoteOfAKeyStillDownOnAnotherChannelStarts",
     "poly 1 on 60 block ch 1 on 60 block ch 0 off 60 silence collect", "0:60", nullptr},
    {"NoteOffScansAllVoicesWhateverThePolyphony",
     "on 60 block on 62 block on 64 block poly 1 clearlog off 64", "0:60 1:62 2:64R", " release2"},
    {"NoteOffForANoteNobodyPlaysDoesNothing", "on 60 block clearlog off 61", "0:60", ""},
    {"StealModeOneRestartsTheOldestVoiceInPlace", "stealmode1 poly 2 on 60 block on 62 block clearlog on 64",
     "0:64 1:62", " start0:64L"},
    {"MonoLegatoMovesToTheNewKeyAndBackToTheHeldOne", "mono legato on 60 block clearlog on 64 block off 64",
     "0:60", " start0:64L start0:60L"},
    {"MonoLegatoReleasesWhenTheLastKeyGoesUp",
     "mono legato on 60 block on 64 block off 64 block clearlog off 60", "0:60R", " release0"},
    {"MonoRetriggersByKillingAndQueuing", "mono on 60 block clearlog on 64 finish 0 collect", "0:64",
     " kill0 start0:64"},
    {"MonoReturnsToTheHeldKey",
     "mono on 60 block on 64 silence collect block clearlog off 64 silence collect", "0:60",
     " kill0 start0:60"},
    {"MonoReturnsToTheHeldKeyWhenTheNewKeyIsLetGoBeforeItSounds",
     "mono on 60 block on 64 block off 64 silence collect", "0:60", nullptr},
    {"MonoNoteOffForAKeyVoiceZeroIsNotPlayingDoesNothing",
     "mono on 60 block on 62 block off 62 silence collect block clearlog off 64", "0:60", ""},
    {"MonoReleasedVoiceIsRestartedByTheNextKey",
     "mono on 60 block off 60 block clearlog on 64 silence collect", "0:64", " kill0 start0:64"},
};

class VoiceManagerScenario : public ::testing::TestWithParam<Scenario>
{
};

// Each row gets its own manager, so no voice, key or stamp carries over from one row to the next.
TEST_P(VoiceManagerScenario, EndsInTheExpectedVoices)
{
    const Scenario& scenario = GetParam();
    RecordingManager manager;
    // Set before the script runs, so that a "reuse" step can still switch it on.
    manager.SetSameNoteReuse(0); // as a zone sets it
    RunScript(manager, scenario.script);
    EXPECT_EQ(manager.Active(), scenario.active);
    // Comparing a string with a null pointer is undefined, so the null rows have to be skipped
    // here.
    if (scenario.log != nullptr)
    {
        EXPECT_EQ(manager.mLog.str(), scenario.log);
    }
}

// The generator puts the row's name in place of an index, so one row can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(VoiceManager, VoiceManagerScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// Writes a script that presses count keys from note 30 upwards and leaves them all down. For 32
// the notes are 30 to 61, and the block after each gives every voice its own stamp, so the oldest
// is never a tie.
std::string PlayAndRelease(int count)
{
    std::ostringstream script;
    for (int i = 0; i < count; ++i)
        script << "on " << 30 + i << " block ";
    return script.str();
}

TEST(VoiceManager, ThirtyThirdNoteStealsTheOldestOfThirtyTwo)
{
    RecordingManager manager;
    manager.SetSameNoteReuse(0);
    RunScript(manager, PlayAndRelease(32));
    // The steal below needs every voice taken; with one still free, note 90 would simply use it.
    ASSERT_EQ(manager.GetActiveCount(), 32u);
    RunScript(manager, "clearlog on 90");
    EXPECT_EQ(manager.mLog.str(), " kill0");
    // Once voice 0 finishes, the queued 90 starts in it, so the count stays at 32. Voice 0 now
    // holds a newer note, which leaves voice 1 as the oldest.
    RunScript(manager, "finish 0 collect");
    EXPECT_EQ(manager.GetVoiceInfo(0).mNote, 90);
    EXPECT_EQ(manager.GetActiveCount(), 32u);
    // The next steal skips nothing queued and takes the next oldest.
    RunScript(manager, "block clearlog on 91");
    EXPECT_EQ(manager.mLog.str(), " kill1");
}

TEST(VoiceManager, EveryVoiceBecomesFreeAfterAllKeysGoUp)
{
    // Random-ish traffic: whatever the order, once every key is up and every
    // voice has finished, nothing stays assigned.
    RecordingManager manager;
    manager.SetSameNoteReuse(0);
    manager.SetPolyphony(4);
    // The generator needs a seed other than zero, since shifts and exclusive-ors of zero give zero
    // for ever. A fixed seed makes each run the same.
    std::uint32_t state = 12345;
    std::array<bool, 128> down{};
    for (int step = 0; step < 4000; ++step)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Eight notes, 60 to 67, compete for four voices, so presses often have to steal.
        const auto note = static_cast<std::uint8_t>(60 + state % 8);
        manager.AdvanceStamp();
        // The array mirrors which keys are down, so presses and lifts of a note strictly
        // alternate.
        if (down[note])
            manager.Lift(note);
        else
            manager.Press(note);
        down[note] = !down[note];
        // Voices fall silent on only about a third of the steps, so killed and released voices and
        // queued notes pile up in between.
        if (state % 3 == 0)
            manager.FinishSilencing();
        manager.CollectFinishedVoices();
    }
    for (std::uint8_t note = 0; note < 128; ++note)
        if (down[note])
            manager.Lift(note);
    // One round is enough: with every key up, a queued note is dropped at the collect instead of
    // starting and needing a second round.
    manager.FinishSilencing();
    manager.CollectFinishedVoices();
    EXPECT_EQ(manager.GetActiveCount(), 0u) << manager.Active();
}

TEST(VoiceManager, ClearVoicesKeepsHeldKeysAndForgetsVoices)
{
    RecordingManager manager;
    RunScript(manager, "on 60 block on 64 block on 67");
    manager.ClearVoices();
    EXPECT_EQ(manager.GetActiveCount(), 0u);
    EXPECT_EQ(manager.GetCursor(), 0u);
    // Voice 1 had played 64. The value 255 lies outside the note range 0 to 127, so it can't match
    // a note that is struck later.
    EXPECT_EQ(manager.GetVoiceInfo(1).mLastNote, 255);
    EXPECT_EQ(manager.GetVoiceInfo(1).mStartStamp, RecordingManager::kNoStamp);
    EXPECT_EQ(manager.GetHeldCount(), 3u);
    EXPECT_TRUE(manager.IsKeyDown(64, 0));
}

TEST(VoiceManager, HeldNoteStackKeepsEachKeyOnceOldestFirst)
{
    RecordingManager manager;
    // PressKey alone touches the held stack and starts no voice. The second press of 60 must not
    // add an entry: after 64 is lifted, only 60 and 67 remain.
    manager.PressKey(60, 1, 0);
    manager.PressKey(64, 2, 0);
    manager.PressKey(60, 3, 0);
    manager.PressKey(67, 4, 0);
    manager.LiftKey(64, 0);
    ASSERT_EQ(manager.GetHeldCount(), 2u);
    EXPECT_EQ(manager.GetHeldNote(0).mNote, 60);
    EXPECT_EQ(manager.GetHeldNote(1).mNote, 67);
    EXPECT_FALSE(manager.IsKeyDown(64, 0));
    // A note down on two channels stays in the stack until both let it go.
    manager.PressKey(60, 5, 1);
    manager.LiftKey(60, 0);
    EXPECT_TRUE(manager.IsKeyDown(60, 1));
    EXPECT_EQ(manager.GetHeldNote(0).mNote, 60);
    manager.LiftKey(60, 1);
    ASSERT_EQ(manager.GetHeldCount(), 1u);
    EXPECT_EQ(manager.GetHeldNote(0).mNote, 67);
    // 67 is still down here, so a count of 128 and not 129 shows that it was not entered twice.
    for (int note = 0; note < 128; ++note)
        manager.PressKey(static_cast<std::uint8_t>(note), 1, 0);
    EXPECT_EQ(manager.GetHeldCount(), 128u);
}

TEST(VoiceManager, SameNoteVoiceLimitTakesTheOldestVoiceOnThatNote)
{
    RecordingManager manager;
    manager.SetSameNoteReuse(0);
    manager.SetSameNoteVoiceLimit(2, true);
    // Voice 0 is already released when the second strike of 60 takes voice 2, so the last "off 60"
    // logs only release2. Most of the 32 voices are free at the third strike; the limit of two
    // alone forces the kill.
    RunScript(manager, "on 60 block on 62 block off 60 on 60 block clearlog off 60 on 60");
    // Voices 0 and 2 carry note 60; the third strike takes the older, voice 0.
    EXPECT_EQ(manager.mLog.str(), " release2 kill0");
}

TEST(VoiceManager, AssignmentStampsAndListsTheVoiceOnce)
{
    RecordingManager manager;
    manager.AdvanceStamp();
    // The second call reuses voice 5 and replaces its note without listing it again. Voice 2 is
    // assigned last yet comes first, because the list runs by voice number and not by time.
    manager.AssignVoice(5, 70, 90, 3, false);
    manager.AssignVoice(5, 71, 90, 3, false);
    manager.AssignVoice(2, 72, 90, 3, false);
    ASSERT_EQ(manager.GetActiveCount(), 2u);
    EXPECT_EQ(manager.GetActiveVoice(0), 2u);
    EXPECT_EQ(manager.GetActiveVoice(1), 5u);
    const auto& info = manager.GetVoiceInfo(5);
    EXPECT_EQ(info.mNote, 71);
    EXPECT_EQ(info.mChannel, 3);
    // The single AdvanceStamp before the assignments makes their stamp 2.
    EXPECT_EQ(info.mStartStamp, 2u);
    EXPECT_EQ(info.mLastNote, 71);
}

} // namespace
