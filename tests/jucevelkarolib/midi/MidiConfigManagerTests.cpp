// ctest-labels: tsan
#include "jucevelkarolib/src/midi/MidiConfigManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Velkaro::JuceVelkaroLib::CCAssignment;
using Velkaro::JuceVelkaroLib::MidiAssignmentConfig;
using Velkaro::JuceVelkaroLib::MidiConfigData;
using Velkaro::JuceVelkaroLib::MidiConfigManager;
using Velkaro::JuceVelkaroLib::RPNAssignment;
using Velkaro::JuceVelkaroLib::TakeoverMode;

// The starting values differ from those expected on a miss (-1, 0, 1, false, 0), so an output that
// a look-up fails to write shows up in the comparison. Keep them apart if the miss values ever
// change.
struct Assignment
{
    int32_t id = -2;
    float minimum = -1.0f;
    float maximum = -1.0f;
    bool relative = true;
    int32_t mode = -1;
    bool found = false;
};

// Hands the fields over as output arguments and gives them back as one value, so a test can check
// a whole look-up. The manager is taken as const, which lets the reader thread further down use
// the same helper.
Assignment Read(const MidiConfigManager& manager, int32_t controller, int32_t channel)
{
    Assignment a;
    a.found = manager.GetAssignment(controller, channel, a.id, a.minimum, a.maximum, a.relative, a.mode);
    return a;
}

TEST(MidiConfigManager, NothingIsAssignedUntilLearned)
{
    MidiConfigManager manager;
    // Channels 0 and 15 and controllers 0 and 129 are the ends of the table; 7 stands for an
    // ordinary controller in between.
    for (int32_t channel : {0, 15})
        for (int32_t controller : {0, 7, 129})
        {
            // A miss fills every output, so that a caller never acts on
            // what an earlier look-up left there.
            const Assignment a = Read(manager, controller, channel);
            EXPECT_FALSE(a.found);
            EXPECT_EQ(a.id, -1);
            EXPECT_EQ(a.minimum, 0.0f);
            EXPECT_EQ(a.maximum, 1.0f);
            EXPECT_FALSE(a.relative);
            EXPECT_EQ(a.mode, 0);
        }
    // Plausible values go in, so that the -1 pair checked below can come from nothing but a write
    // on the failed look-up.
    int32_t controller = 7;
    int32_t channel = 3;
    EXPECT_FALSE(manager.GetControllerForParam(42, controller, channel));
    EXPECT_EQ(controller, -1);
    EXPECT_EQ(channel, -1);
}

TEST(MidiConfigManager, LearningMovesAParameterToItsNewController)
{
    MidiConfigManager manager;
    ASSERT_TRUE(manager.SetMIDICCAssigned(42, 7, 1, false));
    EXPECT_EQ(Read(manager, 7, 1).id, 42);
    // The same parameter on a second pair is a move: the entry at 7/1 has to be free afterwards,
    // and the reverse look-up has to name 10/2 alone.
    ASSERT_TRUE(manager.SetMIDICCAssigned(42, 10, 2, false));
    EXPECT_FALSE(Read(manager, 7, 1).found);
    EXPECT_EQ(Read(manager, 10, 2).id, 42);
    int32_t controller = -1;
    int32_t channel = -1;
    ASSERT_TRUE(manager.GetControllerForParam(42, controller, channel));
    EXPECT_EQ(controller, 10);
    EXPECT_EQ(channel, 2);
    // A controller of -1 means unlearn: the parameter loses whatever pair it holds. The result
    // tells whether something was removed, so the identical call two lines on returns false.
    ASSERT_TRUE(manager.SetMIDICCAssigned(42, -1, 0, false));
    EXPECT_FALSE(Read(manager, 10, 2).found);
    EXPECT_FALSE(manager.SetMIDICCAssigned(42, -1, 0, false)) << "nothing left to remove";
    // Keys outside 130 controllers x 16 channels are refused.
    EXPECT_FALSE(manager.SetMIDICCAssigned(1, 130, 0, false));
    // Here the controller is valid and the channel is one too high, so the channel limit is tested
    // by itself. By the key formula used in these tests, channel * 130 + controller, the pair
    // gives 2080, the first number past the 130 x 16 entries.
    EXPECT_FALSE(manager.SetMIDICCAssigned(1, 0, 16, false));
    // Both halves of a pair need their own limit. Controller 130 on channel 0 has the key 130,
    // which is also the key of controller 0 on channel 1, so a check of the key alone would let it
    // through to another entry.
    EXPECT_FALSE(Read(manager, 130, 0).found);
}

TEST(MidiConfigManager, RangeIsStoredInMidiSteps)
{
    MidiConfigManager manager;
    manager.SetAssignmentRange(3, 0, 0.2f, 0.6f); // no assignment: ignored
    EXPECT_FALSE(Read(manager, 3, 0).found);
    ASSERT_TRUE(manager.SetMIDICCAssigned(5, 3, 0, false));
    // The same call now takes effect because the pair is assigned. 0.2 x 127 = 25.4 is kept as 25
    // steps and 0.6 x 127 = 76.2 as 76, which gives the fractions expected below.
    manager.SetAssignmentRange(3, 0, 0.2f, 0.6f);
    const Assignment a = Read(manager, 3, 0);
    EXPECT_FLOAT_EQ(a.minimum, 25.0f / 127.0f);
    EXPECT_FLOAT_EQ(a.maximum, 76.0f / 127.0f);
}

TEST(MidiConfigManager, TakeoverFollowsTheControllerStepByStep)
{
    // Marks a step that leaves the parameter where the previous step put it. Parameter values run
    // from 0 to 1, so -1 cannot be mistaken for one.
    constexpr float kKeep = -1.0f;
    // The steps of a case run in order on one manager, so the outcome of a step depends on the
    // ones before it: takeover remembers the last controller value and whether the parameter has
    // been picked up.
    struct Step
    {
        // A value here stands for a change from elsewhere, such as automation. In "hook moved
        // elsewhere after the pickup" the parameter jumps to 0.9, so 0.4 is refused although the
        // pickup had happened; 0.95 then passes 0.9 coming from 0.4 and is taken.
        float setTo; // the parameter's value before the call; kKeep: as left
        float incoming;
        // This is the return value of ApplyTakeover. It may be true although the value stays put,
        // as in the end stop case, where the controller reaches 1.0 and there is no travel left to
        // divide by.
        bool applied;
        float value; // the parameter's value afterwards
    };
    struct Case
    {
        const char* name;
        // The row names give the numbers: 0 none, 1 hook, 2 scale, 3 legacy relative, 4 knob, 5
        // global. Mode 5 takes its behaviour from globalMode, so "global as hook" expects what the
        // hook rows expect.
        int32_t mode;
        int32_t globalMode;
        // In the hook rows the parameter waits until the controller comes within 1/128 of it or
        // passes it between two calls. From 0.5, incoming 0.3 and then 0.6 lie on either side, so
        // 0.6 is taken; after that 0.2 is followed without any further condition.
        float start;
        std::vector<Step> steps;
    };
    // In the scale rows the first value just sets the reference. Later ones move the parameter the
    // controller's way by a share of its remaining room. For 0.8 with the controller going from
    // 0.2 to 0.3, the room is 0.2, the controller's travel left is 0.7 and its move is 0.1: 0.8 x
    // 0.2 / 0.7 x 0.1 = 0.0228571, giving 0.8228571. Downwards, 0.8 x 0.2 / 0.55 x 0.05 =
    // 0.0145455 is taken off 0.2. The smallest step row adds 1/64, so 0.1 becomes 0.115625.
    const Case cases[] = {
        {"none", 0, 0, 0.5f, {{kKeep, 0.1f, true, 0.1f}, {kKeep, 0.9f, true, 0.9f}}},
        {"knob", 4, 0, 0.5f, {{kKeep, 0.1f, true, 0.1f}}},
        {"hook from below",
         1,
         0,
         0.5f,
         {{kKeep, 0.1f, false, 0.5f},
          {kKeep, 0.3f, false, 0.5f},
          {kKeep, 0.6f, true, 0.6f},
          {kKeep, 0.2f, true, 0.2f}}},
        {"scale toward both ends",
         2,
         0,
         0.5f,
         {{kKeep, 0.0f, false, 0.5f},
          {kKeep, 0.2f, true, 0.6f},
          {kKeep, 0.6f, true, 0.6f},
          {kKeep, 0.9f, true, 0.9f}}},
        {"legacy relative from the centre",
         3,
         0,
         0.5f,
         {{kKeep, 0.0f, true, 64.0f / 127.0f},
          {kKeep, 0.5f, true, 64.0f / 127.0f},
          {kKeep, 1.0f, true, 1.0f / 127.0f}}},
        {"hook crossing",
         1,
         0,
         0.5f,
         {{kKeep, 0.2f, false, 0.5f}, {kKeep, 0.6f, true, 0.6f}, {kKeep, 0.61f, true, 0.61f}}},
        {"hook within 1/128", 1, 0, 0.5f, {{kKeep, 0.505f, true, 0.505f}}},
        {"hook moved elsewhere after the pickup",
         1,
         0,
         0.5f,
         {{kKeep, 0.5f, true, 0.5f}, {0.9f, 0.4f, false, 0.9f}, {kKeep, 0.95f, true, 0.95f}}},
        {"scale toward the top", 2, 0, 0.8f, {{kKeep, 0.2f, false, 0.8f}, {kKeep, 0.3f, true, 0.8228571f}}},
        {"scale toward the bottom",
         2,
         0,
         0.2f,
         {{kKeep, 0.6f, false, 0.2f}, {kKeep, 0.55f, true, 0.1854545f}}},
        {"scale passing the controller",
         2,
         0,
         0.1f,
         {{kKeep, 0.9f, false, 0.1f}, {kKeep, 0.95f, true, 0.95f}}},
        {"scale with the controller standing still",
         2,
         0,
         0.8f,
         {{kKeep, 0.2f, false, 0.8f}, {kKeep, 0.2f, false, 0.8f}}},
        {"legacy relative",
         3,
         0,
         0.5f,
         {{kKeep, 1.0f / 128.0f, true, 65.0f / 127.0f},
          {kKeep, 127.0f / 128.0f, true, 1.0f / 127.0f},
          {kKeep, 0.5f, true, 64.0f / 127.0f},
          {kKeep, 1.0f, true, 1.0f / 127.0f}}},
        {"global as hook", 5, 1, 0.5f, {{kKeep, 0.2f, false, 0.5f}, {kKeep, 0.6f, true, 0.6f}}},
        // The first value has nothing to have crossed from.
        {"hook from above",
         1,
         0,
         0.5f,
         {{kKeep, 0.8f, false, 0.5f}, {kKeep, 0.7f, false, 0.5f}, {kKeep, 0.4f, true, 0.4f}}},
        // room / left x |d| = 0.9 / 0.149 x 0.001 is below the smallest step.
        {"scale's smallest step",
         2,
         0,
         0.1f,
         {{kKeep, 0.85f, false, 0.1f}, {kKeep, 0.851f, true, 0.115625f}}},
        {"scale with the controller at its end stop",
         2,
         0,
         0.5f,
         {{kKeep, 0.9f, false, 0.5f}, {kKeep, 1.0f, true, 0.5f}}},
    };
    // The legacy relative rows do not add up from step to step. 1/128 gives 65/127, one step above
    // the centre of 64, yet 127/128 right after it gives 1/127 and 0.5 brings back 64/127,
    // whatever the parameter held before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new manager for each case means no pickup and no last controller value carry over from
        // the row before.
        MidiConfigManager manager;
        manager.SetGlobalTakeoverMode(c.globalMode);
        float value = c.start;
        for (const Step& step : c.steps)
        {
            // Comparing floats exactly works here because kKeep is copied into the table unchanged
            // and never calculated.
            if (step.setTo != kKeep)
                value = step.setTo;
            // ApplyTakeover writes its result through this argument. Working on a copy keeps the
            // old value at hand, so the refusal branch can show that nothing was written.
            float in = value;
            const bool applied = manager.ApplyTakeover(0, 9, 1, c.mode, in, step.incoming);
            EXPECT_EQ(applied, step.applied) << step.incoming;
            if (applied)
                value = in;
            else
                EXPECT_EQ(in, value) << "a refused value leaves the parameter alone";
            // The expected figures are decimals rounded to seven places, hence the tolerance. It
            // is far below one MIDI step of about 0.008, so a result that is off by a step still
            // fails.
            EXPECT_NEAR(value, step.value, 1e-5f) << step.incoming;
        }
    }
}

TEST(MidiConfigManager, ResetForgetsThePickup)
{
    MidiConfigManager manager;
    float value = 0.5f;
    // The controller arrives exactly at the parameter's value, so the hook picks it up on the
    // first call, with nothing to cross.
    ASSERT_TRUE(manager.ApplyTakeover(1, 2, 3, 1, value, 0.5f));
    EXPECT_EQ(manager.GetTakeoverState(1, 2 + 130 * 3).mPickedUp.load(), 1);
    manager.ResetTakeoverStates();
    EXPECT_EQ(manager.GetTakeoverState(1, 2 + 130 * 3).mPickedUp.load(), 0);
    // -1 lies outside the controller's travel and stands for "no value received yet". Left at 0.5,
    // it would count as the last position when the next value is tested for a crossing.
    EXPECT_EQ(manager.GetTakeoverState(1, 2 + 130 * 3).mLastControllerValue.load(), -1.0f);
    value = 0.5f;
    // With the pickup still in place 0.1 would be followed. After the reset it is a first value
    // again, far from 0.5, and is refused.
    EXPECT_FALSE(manager.ApplyTakeover(1, 2, 3, 1, value, 0.1f));
}

// Choosing another configuration forgets every pickup; choosing the one
// already current keeps them (its edits are dropped, its controllers not).
TEST(MidiConfigManager, ChoosingAnotherConfigurationForgetsThePickups)
{
    MidiConfigManager manager;
    ASSERT_TRUE(manager.AddOrReplaceConfig("Live", MidiConfigData()));
    ASSERT_TRUE(manager.AddOrReplaceConfig("Studio", MidiConfigData()));
    ASSERT_TRUE(manager.SetCurrentConfig("Live"));
    // Controller 2 on channel 3, written out as 2 + 130 x 3 = 392. It has to match the pair given
    // to ApplyTakeover below, or the test would look at a state that was never touched.
    const uint32_t key = 2 + 130 * 3;
    float value = 0.5f;
    ASSERT_TRUE(manager.ApplyTakeover(1, 2, 3, 1, value, 0.5f));
    // Choosing the current name again must not drop the pickup: a controller in use would
    // otherwise stop moving its parameter until it found the value again.
    ASSERT_TRUE(manager.SetCurrentConfig("Live"));
    EXPECT_EQ(manager.GetTakeoverState(1, key).mPickedUp.load(), 1) << "the same configuration again";
    ASSERT_TRUE(manager.SetCurrentConfig("Studio"));
    EXPECT_EQ(manager.GetTakeoverState(1, key).mPickedUp.load(), 0);
    EXPECT_EQ(manager.GetTakeoverState(1, key).mLastControllerValue.load(), -1.0f);
}

// The takeover mode is the plug-in's setting, not a configuration's: it
// holds through choosing, deleting and reading configurations.
TEST(MidiConfigManager, TheGlobalTakeoverModeOutlivesTheCurrentConfiguration)
{
    MidiConfigData studio;
    studio.mCCAssignments[4 + 130 * 0].mParamId = 40;
    // The order matters, as the steps share one manager: the second makes "Live" current again so
    // that the third deletes the current configuration. The lambdas return nothing because a fatal
    // assertion needs a void function, and it leaves just the lambda it stands in.
    const std::function<void(MidiConfigManager&)> steps[] = {
        [](MidiConfigManager& m) { ASSERT_TRUE(m.SetCurrentConfig("Studio")); },
        [](MidiConfigManager& m) { ASSERT_TRUE(m.SetCurrentConfig("Live")); },
        [](MidiConfigManager& m) { ASSERT_EQ(m.DeleteConfig("Live"), 0); },
    };
    MidiConfigManager manager;
    ASSERT_TRUE(manager.AddOrReplaceConfig("Live", MidiConfigData()));
    ASSERT_TRUE(manager.AddOrReplaceConfig("Studio", studio));
    ASSERT_TRUE(manager.SetCurrentConfig("Live"));
    manager.SetGlobalTakeoverMode(1);
    // The setting is never "global" itself: that one is ignored.
    manager.SetGlobalTakeoverMode(5);
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        steps[i](manager);
        // Of the configurations visited, "Studio" alone has an assignment to read. Its entry was
        // given a parameter and no mode, so the mode 1 expected here is the plug-in's setting.
        if (manager.GetCurrentConfigName() == "Studio")
        {
            const Assignment a = Read(manager, 4, 0);
            ASSERT_TRUE(a.found);
            EXPECT_EQ(a.mode, 1);
        }
        EXPECT_EQ(manager.GetCurrentConfig(false).mGlobalTakeoverMode, 1);
        // The hook holds a far controller back.
        float value = 0.5f;
        // Mode 5 refers to the global setting. Had a step reset that to 0, the value 0.1 would be
        // applied at once and the call would return true.
        EXPECT_FALSE(manager.ApplyTakeover(1, 4, 0, 5, value, 0.1f));
        // Clears the last controller value of 0.1, so that each round starts from the same state.
        manager.ResetTakeoverStates();
    }
}

// The audio side reads while learning goes on: every read sees one whole
// table (an assignment is either absent or complete with its range).
TEST(MidiConfigManager, AudioThreadReadsWholeTablesWhileAssignmentsChange)
{
    MidiConfigManager manager;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // The two threads use the manager at the same time with no lock in the test, so the look-up
    // has to cope with edits by itself. The reader counts bad results, and the one check on the
    // count comes after the join.
    std::thread audio(
        [&]
        {
            while (!done.load())
            {
                const Assignment a = Read(manager, 1, 0);
                // Each assignment made below has an id of 0 or more and the full range, so any
                // other combination on a found entry is a mix of two states. A miss is fine, since
                // the entry is free half of the time.
                if (a.found && (a.id < 0 || a.minimum != 0.0f || a.maximum != 1.0f))
                    torn.fetch_add(1);
            }
        });
    // Learning and unlearning in turn changes the table 4000 times, switching the pair that the
    // reader polls between assigned and free.
    for (int i = 0; i < 2000; ++i)
    {
        manager.SetMIDICCAssigned(static_cast<uint32_t>(i), 1, 0, false);
        manager.SetMIDICCAssigned(static_cast<uint32_t>(i), -1, 0, false);
    }
    // The flag has to be set before the join, as the reader loops until it sees it.
    done.store(true);
    audio.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FALSE(Read(manager, 1, 0).found);
}

TEST(MidiConfigManager, ConfigurationsAreStoredReplacedAndDeletedByName)
{
    MidiConfigManager manager;
    // The empty name is what a failed look-up gives back as a configuration's name, so no stored
    // configuration may bear it.
    EXPECT_FALSE(manager.AddOrReplaceConfig("", MidiConfigData())) << "a nameless configuration";
    EXPECT_TRUE(manager.GetConfigNames().empty());

    MidiConfigData a;
    a.mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mParamId = 3;
    a.mModified = true;
    ASSERT_TRUE(manager.AddOrReplaceConfig("A", a));
    // This sits between "A" and "C" so that the list check below shows two things at once: the cut
    // from 200 to 127 characters and the order after "A" is replaced.
    ASSERT_TRUE(manager.AddOrReplaceConfig(std::string(200, 'x'), MidiConfigData()));
    ASSERT_TRUE(manager.AddOrReplaceConfig("C", MidiConfigData()));
    // Replacing keeps the place in the list; long names are cut to 127.
    ASSERT_TRUE(manager.AddOrReplaceConfig("A", MidiConfigData()));
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"A", std::string(127, 'x'), "C"}));
    ASSERT_TRUE(manager.SetCurrentConfig("A"));
    EXPECT_FALSE(manager.IsCurrentConfigModified());
    EXPECT_EQ(Read(manager, 7, 0).id, -1) << "the replacement holds no assignment";

    EXPECT_EQ(manager.DeleteConfig("missing"), -1);
    // The result is the place the entry had in the list, here 2 after "A" and the long name, or -1
    // if no entry bears the name.
    EXPECT_EQ(manager.DeleteConfig("C"), 2);
    EXPECT_EQ(manager.GetCurrentConfigName(), "A") << "deleting another one keeps the current one";
    EXPECT_EQ(manager.DeleteConfig("A"), 0);
    EXPECT_FALSE(manager.HasConfig("A"));
    // Deleting the current configuration makes "Empty" current. The test never added that name, so
    // the manager has to provide it, as the HasConfig check after this one confirms.
    EXPECT_EQ(manager.GetCurrentConfigName(), "Empty");
    EXPECT_TRUE(manager.HasConfig("Empty"));
}

// Every notification as a line: "changed 3 7 0 0.00 1.00" (a removal names
// parameter -1),
// "range 7 0 0.25 0.75", "target 3", "config".
struct RecordingListener final : MidiConfigManager::IListener
{
    void OnCurrentConfigChanged() override { log.push_back("config"); }
    void OnLearnSelectionChanged(int32_t paramId) override
    {
        log.push_back("target " + std::to_string(paramId));
    }
    void OnAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, float min,
                             float max) override
    {
        // Three 32-bit numbers, two values between 0 and 1 and the word in front come to less than
        // 60 characters. snprintf would cut anything longer instead of writing past the end.
        char text[96];
        std::snprintf(text, sizeof text, "changed %d %d %d %.2f %.2f", paramId, controller, channel,
                      static_cast<double>(min), static_cast<double>(max));
        log.push_back(text);
    }
    void OnAssignmentRangeChanged(int32_t controller, int32_t channel, float minimum, float maximum) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "range %d %d %.2f %.2f", controller, channel,
                      static_cast<double>(minimum), static_cast<double>(maximum));
        log.push_back(text);
    }
    // One line per call, in the order of the calls, so comparing the log checks number, order and
    // content together. It keeps growing until a test clears it.
    std::vector<std::string> log;
};

// Names are matched byte for byte; a name no configuration bears gives the
// empty configuration, which names nothing and assigns nothing.
// A list's entry is found by the name asked for, whatever name the stored
// configuration carries itself.
TEST(MidiConfigManager, AListsEntryIsReplacedByTheNameAskedFor)
{
    std::vector<MidiConfigData> list(2);
    list[0].mName = "A";
    list[1].mName = "B";
    MidiConfigData named;
    // The record calls itself "A" but is stored under "B" and then "C". If its own name decided,
    // the first call would overwrite list[0] and the second would find "A" and append nothing.
    named.mName = "A";
    named.mModified = true;
    named.mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mParamId = 3;
    MidiConfigManager::AddOrReplaceConfigIn("B", named, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mParamId, -1) << "A stays";
    EXPECT_EQ(list[1].mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mParamId, 3);
    EXPECT_FALSE(list[1].mModified) << "a stored configuration is unmodified";
    MidiConfigManager::AddOrReplaceConfigIn("C", named, list);
    ASSERT_EQ(list.size(), 3u) << "a name none bears appends";
    EXPECT_FALSE(list[2].mModified);
}

TEST(MidiConfigManager, ConfigurationsAreFoundByTheirExactName)
{
    MidiConfigManager manager;
    EXPECT_EQ(manager.GetConfigCount(), 0u);
    MidiConfigData b;
    b.mCCAssignments[MidiAssignmentConfig::Key(9, 1)].mParamId = 12;
    ASSERT_TRUE(manager.AddOrReplaceConfig("A", MidiConfigData()));
    ASSERT_TRUE(manager.AddOrReplaceConfig("B", b));
    // The trailing space makes this a third configuration beside "B". Trimming or loose matching
    // would replace "B" and lose its assignment at 9/1.
    ASSERT_TRUE(manager.AddOrReplaceConfig("B ", MidiConfigData()));
    EXPECT_EQ(manager.GetConfigCount(), 3u);
    EXPECT_EQ(manager.GetConfig("B").mCCAssignments[MidiAssignmentConfig::Key(9, 1)].mParamId, 12);

    // Two entries are called "B", so the search has to return 1, the first of them. The manager
    // above holds a different list, but it agrees on which of the names in the table exist, so one
    // table serves both.
    std::vector<MidiConfigData> list(3);
    list[0].mName = "A";
    list[1].mName = "B";
    list[2].mName = "B";
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"A", 0}, {"B", 1}, {"b", -1}, {"A ", -1}, {"", -1}, {"C", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MidiConfigManager::FindConfigIndex(c.name, list), c.index) << "the first holder";
        EXPECT_EQ(MidiConfigManager::HasConfigIn(c.name, list), c.index != -1);
        EXPECT_EQ(manager.HasConfig(c.name), c.index != -1);
        const MidiConfigData& found = manager.GetConfig(c.name);
        // On a miss GetConfig still returns a configuration, and its empty name is how a caller
        // tells it from a stored one.
        EXPECT_EQ(found.mName, c.index == -1 ? "" : c.name);
    }
    const MidiConfigData& none = manager.GetConfig("C");
    EXPECT_TRUE(std::all_of(none.mCCAssignments.begin(), none.mCCAssignments.end(),
                            [](const CCAssignment& a) { return a.mParamId == -1; }));
}

TEST(MidiConfigManager, OnlyAnAssignedPairSetRelativeReadsAsRelative)
{
    MidiConfigManager manager;
    ASSERT_TRUE(manager.SetMIDICCAssigned(5, 3, 2, false));
    ASSERT_TRUE(manager.SetMIDICCAssigned(6, 4, 2, false));
    manager.SetAssignmentRelative(3, 2, true, false);
    // The edit is ignored because nothing is assigned there, and it must not create an entry. The
    // row {8, 2, false} below checks this.
    manager.SetAssignmentRelative(8, 2, true, false); // no assignment there
    const struct
    {
        int32_t controller;
        int32_t channel;
        // The rows that read false cover an assigned pair left absolute, an unassigned pair, the
        // right controller on the wrong channel, and negative numbers. By the key formula -1/2
        // comes to 259, which is controller 129 on channel 1, so negative input has to be turned
        // away before a key is built.
        bool relative;
    } cases[] = {{3, 2, true}, {4, 2, false}, {8, 2, false}, {3, 3, false}, {-1, 2, false}, {-1, -1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.controller) + "/" + std::to_string(c.channel));
        EXPECT_EQ(manager.IsAssignmentRelative(c.controller, c.channel, false), c.relative);
        // The last argument chooses which configuration is asked. Asking for the controller
        // configuration gives false even for 3/2, which is relative in the other one.
        EXPECT_FALSE(manager.IsAssignmentRelative(c.controller, c.channel, true))
            << "no controller configuration is current";
    }
}

// Learning on a reserved configuration renames the working copy to the first
// free "User" name, as every other edit does; the list's entry stays as it is.
TEST(MidiConfigManager, LearningOnAReservedConfigurationWorksOnTheNextFreeUserName)
{
    const struct
    {
        const char* current;
        // The names already in the list decide the new one. With "User1" and "User3" held, the gap
        // at "User2" is used and not "User4". "Mine" is not reserved, so it keeps its name
        // although it is edited too.
        std::vector<std::string> held;
        const char* renamed;
    } cases[] = {
        {"Default", {"Default"}, "User1"},
        {"Default", {"Default", "User1"}, "User2"},
        {"Empty", {"Empty", "User1", "User3"}, "User2"},
        {"Mine", {"Mine"}, "Mine"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        MidiConfigManager manager;
        for (const std::string& name : c.held)
            ASSERT_TRUE(manager.AddOrReplaceConfig(name, MidiConfigData()));
        ASSERT_TRUE(manager.SetCurrentConfig(c.current));
        // The edit itself causes the renaming. Choosing the reserved configuration before it
        // changes no name.
        ASSERT_TRUE(manager.SetMIDICCAssigned(9, 5, 0, false));
        EXPECT_EQ(manager.GetCurrentConfigName(), c.renamed);
        EXPECT_EQ(manager.GetCurrentConfig(false).mName, c.renamed);
        EXPECT_TRUE(manager.IsCurrentConfigModified());
        int32_t controller = -1;
        int32_t channel = -1;
        ASSERT_TRUE(manager.GetControllerForParam(9, controller, channel));
        EXPECT_EQ(controller, 5);
        EXPECT_EQ(channel, 0);
        // Learning changes the working copy. The list still holds the entry as it was added, and
        // so far no commit has written anything back.
        EXPECT_EQ(manager.GetConfig(c.current).mCCAssignments[MidiAssignmentConfig::Key(5, 0)].mParamId, -1)
            << "the list's entry is untouched";
    }
}

TEST(MidiConfigManager, ListenersHearOfEveryControllerThatGainsOrLosesItsParameter)
{
    struct Step
    {
        // Unsigned, while a stored id is signed with -1 for "none". 0xFFFFFFFF would turn into
        // that -1 and match the free entries when unlearning, and 0x80000005 would turn into a
        // negative id; both are refused.
        uint32_t paramId;
        int32_t controller;
        int32_t channel;
        bool changed;
        // Losses come before the gain, so a listener that mirrors the table does not see one
        // parameter on two controllers. Moving parameter 3 from 7 to 10 first tells "changed -1 7
        // 0" with the range 0 to 0, then "changed 3 10 0". Learning the pair already held tells
        // the gain alone and still returns true.
        std::vector<std::string> told;
    };
    // Parameter 3 learns controller 7, moves to 10, loses 10 to parameter 4,
    // which is then unlearned; the ids no parameter can have are refused.
    const Step steps[] = {
        {3, 7, 0, true, {"changed 3 7 0 0.00 1.00"}},
        {3, 10, 0, true, {"changed -1 7 0 0.00 0.00", "changed 3 10 0 0.00 1.00"}},
        {4, 10, 0, true, {"changed -1 10 0 0.00 0.00", "changed 4 10 0 0.00 1.00"}},
        {4, 10, 0, true, {"changed 4 10 0 0.00 1.00"}},
        {4, -1, -1, true, {"changed -1 10 0 0.00 0.00"}},
        {4, -1, -1, false, {}},
        {0xFFFFFFFFu, -1, -1, false, {}},
        {0xFFFFFFFFu, 1, 0, false, {}},
        {0x80000005u, 1, 0, false, {}},
        {5, 130, 0, false, {}},
    };
    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.paramId) + " -> " + std::to_string(step.controller));
        listener.log.clear();
        EXPECT_EQ(manager.SetMIDICCAssigned(step.paramId, step.controller, step.channel, false),
                  step.changed);
        // This is checked for the refused steps as well: a call that returns false has to leave
        // the log empty.
        EXPECT_EQ(listener.log, step.told);
    }
    EXPECT_FALSE(Read(manager, 1, 0).found) << "a refused id takes no controller";
    EXPECT_FALSE(Read(manager, 0, 0).found) << "unlearning no parameter frees no controller";

    // Without notify nobody hears of it.
    listener.log.clear();
    // The fifth argument turns notification off. The assignment is still made, as the result
    // shows.
    ASSERT_TRUE(manager.SetMIDICCAssigned(6, 2, 0, false, false));
    EXPECT_TRUE(listener.log.empty());
    manager.NotifyCurrentConfigChanged();
    EXPECT_EQ(listener.log, (std::vector<std::string>{"config"}));
    manager.RemoveListener(&listener);
    manager.NotifyCurrentConfigChanged();
    EXPECT_EQ(listener.log.size(), 1u);
}

TEST(MidiConfigManager, RangeAndModeEditsMarkTheWorkingCopyBeforeTheListenersHear)
{
    MidiConfigManager manager;
    MidiConfigData reserved;
    // The entry needs a parameter, because a range set on an unassigned pair is ignored and the
    // listener would then not be called.
    reserved.mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mParamId = 3;
    ASSERT_TRUE(manager.AddOrReplaceConfig("Default", reserved));
    ASSERT_TRUE(manager.SetCurrentConfig("Default"));
    ASSERT_FALSE(manager.IsCurrentConfigModified());

    // Asks the manager from inside the callback, so it records the state at the moment of the call
    // and not after the edit has returned. For this the manager has to answer its getters while it
    // is notifying.
    struct NameOnRange final : MidiConfigManager::IListener
    {
        explicit NameOnRange(MidiConfigManager& m) : manager(m) {}
        void OnCurrentConfigChanged() override {}
        void OnLearnSelectionChanged(int32_t) override {}
        void OnAssignmentChanged(int32_t, int32_t, int32_t, float, float) override {}
        void OnAssignmentRangeChanged(int32_t, int32_t, float, float) override
        {
            // Name and flag go into one string: "User1*" stands for a working copy that is both
            // renamed and marked as modified, while "Default" or "User1" would show that the
            // listener was told too early.
            seen = manager.GetCurrentConfigName() + (manager.IsCurrentConfigModified() ? "*" : "");
        }
        MidiConfigManager& manager;
        std::string seen;
    } listener(manager);
    manager.AddListener(&listener);
    manager.SetAssignmentRange(7, 0, 0.25f, 0.75f);
    EXPECT_EQ(listener.seen, "User1*") << "the edited reserved configuration is renamed first";
    manager.RemoveListener(&listener);

    // A mode edit reaches the list at the next commit.
    manager.SetAssignmentRelative(7, 0, true, false);
    // Writes the working copy to the list as "User1". Without this, choosing "Default" next would
    // drop both edits and "User1" could not be chosen afterwards.
    manager.CommitCurrentConfig();
    ASSERT_TRUE(manager.HasConfig("User1"));
    ASSERT_TRUE(manager.SetCurrentConfig("Default"));
    EXPECT_FALSE(manager.GetCurrentConfig(false).mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mRelative)
        << "the reserved configuration stays as it was";
    ASSERT_TRUE(manager.SetCurrentConfig("User1"));
    const CCAssignment kept = manager.GetCurrentConfig(false).mCCAssignments[MidiAssignmentConfig::Key(7, 0)];
    EXPECT_TRUE(kept.mRelative);
    // The range was rounded when it was set: 0.25 x 127 = 31.75 is kept as 32 steps, about 0.252,
    // so the comparison allows one step.
    EXPECT_NEAR(kept.mMinimum, 0.25f, 1.0f / 127.0f);
}

TEST(MidiConfigManager, EveryListenerHearsOfANewLearnSelection)
{
    MidiConfigManager manager;
    RecordingListener first;
    RecordingListener second;
    manager.AddListener(&first);
    manager.AddListener(&second);
    // If the listener were entered twice, its log would hold both lines double and the comparison
    // below would fail.
    manager.AddListener(&first); // once only
    manager.NotifyLearnSelectionChanged(42);
    // Setting the learn target tells the listeners by itself, with no separate notify call; -1
    // means no parameter is selected.
    manager.SetLearnTarget(-1);
    EXPECT_EQ(first.log, (std::vector<std::string>{"target 42", "target -1"}));
    EXPECT_EQ(second.log, first.log);
    manager.RemoveListener(&second);
    manager.NotifyLearnSelectionChanged(7);
    // Still the two lines from before it was removed, while the other listener has received the
    // third.
    EXPECT_EQ(second.log.size(), 2u);
    EXPECT_EQ(first.log.back(), "target 7");
}

TEST(MidiConfigManager, AListenerThatLeavesDuringANotificationIsNotCalledAfterwards)
{
    MidiConfigManager manager;
    RecordingListener second;
    // Told first (listeners are told in the order they came), it removes the
    // one told after it.
    struct Remover final : MidiConfigManager::IListener
    {
        // Changes the list of listeners while the manager is going through it. Going on with a
        // copy taken at the start would still call the one that has left, and that one may already
        // be destroyed.
        void OnCurrentConfigChanged() override { manager->RemoveListener(other); }
        void OnLearnSelectionChanged(int32_t) override {}
        void OnAssignmentChanged(int32_t, int32_t, int32_t, float, float) override {}
        void OnAssignmentRangeChanged(int32_t, int32_t, float, float) override {}
        MidiConfigManager* manager = nullptr;
        MidiConfigManager::IListener* other = nullptr;
    } first;
    first.manager = &manager;
    first.other = &second;
    manager.AddListener(&first);
    manager.AddListener(&second);
    manager.NotifyCurrentConfigChanged();
    EXPECT_TRUE(second.log.empty());
}

TEST(MidiConfigManager, ANewAssignmentStartsWithoutPickup)
{
    MidiConfigManager manager;
    const uint32_t key = 2 + 130 * 3;
    float value = 0.5f;
    ASSERT_TRUE(manager.ApplyTakeover(1, 2, 3, 1, value, 0.5f));
    ASSERT_EQ(manager.GetTakeoverState(1, key).mPickedUp.load(), 1);
    // Giving the pair to a parameter has to clear the pickup, since that was reached against the
    // value the pair drove before. Otherwise the first controller move would make the new
    // parameter jump.
    ASSERT_TRUE(manager.SetMIDICCAssigned(9, 2, 3, false));
    EXPECT_EQ(manager.GetTakeoverState(1, key).mPickedUp.load(), 0);
    // The same pair under the other first index, which ApplyTakeover was not called with, also has
    // to stand at "no value yet".
    EXPECT_EQ(manager.GetTakeoverState(0, key).mLastControllerValue.load(), -1.0f);
}

// The edits of one configuration record: one assignment per parameter
// whatever table it sits in, ranges kept in MIDI steps, and what a new
// entry holds.

const CCAssignment& At(const MidiConfigData& config, int32_t controller, int32_t channel)
{
    // Returns a reference into the record and not a copy, so one kept by a test shows later edits
    // of the entry.
    return config.mCCAssignments[MidiAssignmentConfig::Key(controller, channel)];
}

// Gives each channel a block of kRpnNumbers keys, so number 300 on channel 2 sits at 2 x
// kRpnNumbers + 300. The number has to be below kRpnNumbers, or the key falls into the next
// channel's block.
uint32_t RpnKey(uint32_t number, uint32_t channel)
{
    return channel * MidiConfigData::kRpnNumbers + number;
}

// A new entry jumps at once: only a configuration that names a mode gets
// another one.
TEST(MidiConfigRecord, ANewEntryIsUnassignedAbsoluteFullRangeWithoutTakeover)
{
    const CCAssignment entry;
    EXPECT_EQ(entry.mParamId, -1);
    EXPECT_FALSE(entry.mRelative);
    EXPECT_EQ(entry.mMinimum, 0.0f);
    EXPECT_EQ(entry.mMaximum, 1.0f);
    EXPECT_EQ(entry.mTakeoverMode, static_cast<int32_t>(TakeoverMode::none));

    // A record's entry after AssignCC has to match the bare default above, so assigning must not
    // bring in a mode of its own.
    MidiConfigData config;
    config.AssignCC(21, 3, 40);
    EXPECT_EQ(At(config, 21, 3).mTakeoverMode, static_cast<int32_t>(TakeoverMode::none));
}

// Whatever the parameter held before, it holds the new controller alone
// afterwards; a key held by another parameter goes to the new one.
TEST(MidiConfigRecord, AssigningAControllerFreesWhatTheParameterHeld)
{
    // One row for each kind of table the parameter may sit in beforehand. Freed means something
    // different in each: a controller's entry stays in the table with parameter -1, while an RPN
    // or NRPN entry is erased from its map.
    struct Case
    {
        const char* what;
        std::function<void(MidiConfigData&)> before;
        std::function<bool(const MidiConfigData&)> freed;
    };
    const Case cases[] = {
        {"another controller", [](MidiConfigData& c) { c.AssignCC(7, 0, 40); },
         [](const MidiConfigData& c) { return At(c, 7, 0).mParamId == -1; }},
        {"an RPN", [](MidiConfigData& c) { c.mRPNAssignments[RpnKey(300, 2)].mParamId = 40; },
         [](const MidiConfigData& c) { return c.mRPNAssignments.count(RpnKey(300, 2)) == 0; }},
        {"an NRPN", [](MidiConfigData& c) { c.mNRPNAssignments[RpnKey(9000, 15)].mParamId = 40; },
         [](const MidiConfigData& c) { return c.mNRPNAssignments.count(RpnKey(9000, 15)) == 0; }},
        {"nothing", [](MidiConfigData&) {}, [](const MidiConfigData&) { return true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MidiConfigData config;
        c.before(config);
        config.mRPNAssignments[RpnKey(1, 0)].mParamId = 41; // another parameter's stays
        // 129 on channel 15 is the last pair of the table, with the key 129 + 130 x 15 = 2079, so
        // this also covers the upper end.
        config.AssignCC(129, 15, 40);
        EXPECT_TRUE(c.freed(config));
        EXPECT_EQ(At(config, 129, 15).mParamId, 40);
        EXPECT_EQ(config.mRPNAssignments.at(RpnKey(1, 0)).mParamId, 41);
        // Counts over the whole table, since a second entry for parameter 40 on some other pair
        // would pass the checks above.
        int holders = 0;
        for (const CCAssignment& entry : config.mCCAssignments)
            holders += entry.mParamId == 40 ? 1 : 0;
        EXPECT_EQ(holders, 1);
    }
}

// A held entry given to another parameter keeps its mode but starts over
// absolute and at the full range; the parameter's own entry again is a new
// one.
TEST(MidiConfigRecord, AReassignedEntryStartsOverAndKeepsItsModeOnlyForAnotherParameter)
{
    MidiConfigData config;
    config.AssignCC(10, 1, 40);
    config.SetCCRange(10, 1, 0.25f, 0.5f);
    // Refers to the entry inside the record, so the checks below read what AssignCC has left
    // there. Range, relative flag and mode are moved off their defaults first, or a reset could
    // not be seen.
    CCAssignment& held = config.mCCAssignments[MidiAssignmentConfig::Key(10, 1)];
    held.mRelative = true;
    held.mTakeoverMode = static_cast<int32_t>(TakeoverMode::scale);

    config.AssignCC(10, 1, 41);
    EXPECT_EQ(held.mParamId, 41);
    EXPECT_FALSE(held.mRelative);
    EXPECT_EQ(held.mMinimum, 0.0f);
    EXPECT_EQ(held.mMaximum, 1.0f);
    EXPECT_EQ(held.mTakeoverMode, static_cast<int32_t>(TakeoverMode::scale));

    // Parameter 41 already holds this entry, so it is freed like anything else the parameter held
    // and then set up as new. That is why the mode goes back to none here, while the change from
    // 40 to 41 kept it.
    config.AssignCC(10, 1, 41);
    EXPECT_EQ(held.mParamId, 41);
    EXPECT_EQ(held.mTakeoverMode, static_cast<int32_t>(TakeoverMode::none));

    // A pair outside the table changes nothing.
    const MidiConfigData before = config;
    config.AssignCC(130, 0, 41);
    config.AssignCC(0, 16, 41);
    config.AssignCC(-1, 0, 41);
    // The pair has to be checked before the parameter's old entry is freed. In the opposite order
    // a refused call would leave parameter 41 with no controller.
    EXPECT_EQ(held.mParamId, 41);
    for (uint32_t key = 0; key < MidiAssignmentConfig::kNbAssignableControllers; ++key)
        EXPECT_EQ(config.mCCAssignments[key].mParamId, before.mCCAssignments[key].mParamId) << key;
}

// Ranges are kept in 1/127 steps, rounded half away from zero, within the
// controller's travel; 127 steps read back as exactly 1.
TEST(MidiConfigRecord, RangesAreKeptInMidiSteps)
{
    struct Case
    {
        float minimum;
        float maximum;
        float keptMinimum;
        float keptMaximum;
    };
    // 0.5 x 127 = 63.5 goes up to 64 and 126.49 goes down to 126. -0.3 and 1.7 are held to 0 and
    // 1. For the inverted pair 114.3 becomes 114 and 12.7 becomes 13, with no swapping of the
    // ends.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f},
        {0.2f, 0.6f, 25.0f / 127.0f, 76.0f / 127.0f},
        {63.5f / 127.0f, 0.5f, 64.0f / 127.0f, 64.0f / 127.0f}, // halves go up
        {0.5f / 127.0f, 126.49f / 127.0f, 1.0f / 127.0f, 126.0f / 127.0f},
        {-0.3f, 1.7f, 0.0f, 1.0f},
        {0.9f, 0.1f, 114.0f / 127.0f, 13.0f / 127.0f}, // an inverted range stays inverted
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.minimum) + " " + std::to_string(c.maximum));
        MidiConfigData config;
        config.AssignCC(74, 0, 5);
        config.SetCCRange(74, 0, c.minimum, c.maximum);
        EXPECT_FLOAT_EQ(At(config, 74, 0).mMinimum, c.keptMinimum);
        EXPECT_FLOAT_EQ(At(config, 74, 0).mMaximum, c.keptMaximum);
    }
    // Compared exactly and not with a tolerance: a full range has to equal 1, which other tests
    // here compare exactly as well.
    EXPECT_EQ(MidiConfigData::RangeStep(1.0f), 1.0f);

    // An unassigned controller takes no range.
    MidiConfigData config;
    config.SetCCRange(74, 0, 0.2f, 0.6f);
    EXPECT_EQ(At(config, 74, 0).mMinimum, 0.0f);
    EXPECT_EQ(At(config, 74, 0).mMaximum, 1.0f);
    EXPECT_EQ(At(config, 74, 0).mParamId, -1);
}

// Unassigning forgets the entry whole and touches no other.
TEST(MidiConfigRecord, UnassigningForgetsTheEntryAndLeavesTheOthers)
{
    MidiConfigData config;
    config.AssignCC(1, 0, 10);
    config.AssignCC(1, 1, 11);
    config.SetCCRange(1, 0, 0.5f, 0.75f);
    config.mCCAssignments[MidiAssignmentConfig::Key(1, 0)].mRelative = true;
    config.mCCAssignments[MidiAssignmentConfig::Key(1, 0)].mTakeoverMode = 1;
    // Number 6 is used three times, on two RPN channels and once as an NRPN, so a removal that
    // ignores the channel or the kind takes away too much.
    config.mRPNAssignments[RpnKey(6, 0)] = RPNAssignment{1, 0, 16383, true};
    config.mRPNAssignments[RpnKey(6, 1)].mParamId = 21;
    config.mNRPNAssignments[RpnKey(6, 0)].mParamId = 22;

    config.UnassignCC(1, 0);
    const CCAssignment& gone = At(config, 1, 0);
    EXPECT_EQ(gone.mParamId, -1);
    EXPECT_FALSE(gone.mRelative);
    EXPECT_EQ(gone.mMinimum, 0.0f);
    EXPECT_EQ(gone.mMaximum, 1.0f);
    EXPECT_EQ(gone.mTakeoverMode, 0);
    EXPECT_EQ(At(config, 1, 1).mParamId, 11);
    config.UnassignCC(2, 0); // nothing there: nothing changes
    // Out of range for a controller, yet as a key 200 would be controller 70 on channel 1, so the
    // pair has to be checked before the table is touched.
    config.UnassignCC(200, 0);
    EXPECT_EQ(At(config, 1, 1).mParamId, 11);

    struct Case
    {
        uint32_t number;
        int32_t channel;
        bool nrpn;
        // The sizes expected after the row has run. The rows share one record and build on each
        // other, starting from two RPN entries and one NRPN entry, so changing their order changes
        // the numbers.
        std::size_t rpnLeft;
        std::size_t nrpnLeft;
    };
    const Case cases[] = {
        {6, 0, false, 1, 1},     // the RPN alone, not the NRPN of the same number
        {6, 0, false, 1, 1},     // again: nothing left to remove
        {6, 5, false, 1, 1},     // another channel holds nothing
        {16384, 1, false, 1, 1}, // beyond the 14-bit numbers
        {6, 0, true, 1, 0},      {6, 1, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.channel) +
                     (c.nrpn ? " NRPN" : " RPN"));
        config.UnassignRPN(c.number, c.channel, c.nrpn);
        EXPECT_EQ(config.mRPNAssignments.size(), c.rpnLeft);
        EXPECT_EQ(config.mNRPNAssignments.size(), c.nrpnLeft);
    }
    // RPN and NRPN removals work on their own maps and have to leave the controller table as it
    // was.
    EXPECT_EQ(At(config, 1, 1).mParamId, 11);
}

} // namespace
