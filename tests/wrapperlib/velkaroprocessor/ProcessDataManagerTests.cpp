// ctest-labels: tsan
#include "EmptiedSetLog.h"
#include "HostingFixtures.h"

#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/velkaroprocessor/PayloadRing.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TempRoot.h"
#include "tests/support/TestEngineSetLog.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

using namespace Velkaro::WrapperLib;
using namespace Velkaro::WrapperLib::Testing;
using Velkaro::Processor::ParamDataChange;
using Velkaro::Processor::ParamValueChange;
using Velkaro::Processor::VelkaroMIDIPacket;
using Velkaro::Processor::VelkaroProcessData;

// The test engine in slot 0 with its "Gain" bound, 128 on-screen keyboard
// parameters, and a process-data manager set up over them.
struct Queues
{
    // `engineListValues`: also binds the engine's list parameter "Mode" with
    // these items' engine values.
    explicit Queues(std::vector<int32_t> engineListValues = {})
    {
        slots.SetLibraryFolders({TAVORIN_TEST_ENGINE_DIR});
        EXPECT_TRUE(slots.Init(&store, {ProcessorEntry{TestEngineFile("good"), "engine", 0, true}}));
        slots.SetHostingParams(&params);
        EXPECT_TRUE(slots.LoadPlugInsFactories());
        gain = params.Add(0, false, "Gain", "Gain");
        HostingParamInfo text;
        text.floatValue = false;
        text.defaultSize = 64;
        textId = params.Add(0, true, "Text", "Text", text);
        HostingParamInfo key;
        key.processorIndex = -1;
        for (int k = 0; k < 128; ++k)
        {
            const uint32_t id = params.Add(0, true, "KeyboardNote" + std::to_string(k + 1), "", key);
            if (k == 0)
                params.mReserved[{0, 0}] = id;
        }
        if (!engineListValues.empty())
        {
            mode = params.Add(0, false, "Mode", "Mode");
            params.List(0, false).back().processorValues = std::move(engineListValues);
        }
        EXPECT_TRUE(slots.BindParameters(0, 0));
        processData.SetHostingParams(&params);
        processData.SetUp(&store);
        processData.InitSlotParameterCache(0);
        record.mOutputs = outputs;
        record.mInputs = inputs;
    }

    // The MIDI controller helpers from id 100 on (3,000 of them, slot 0), and
    // controller 7 on channel 1 assigned to the gain; true when it took.
    bool AssignControllerSevenToTheGain()
    {
        params.mFirstCC = 100;
        for (int i = 0; i < 3000; ++i)
            params.Add(0, false, "CC" + std::to_string(i), "", HostingParamInfo{});
        return store.mMidi.SetMIDICCAssigned(gain, 7, 1, false);
    }

    // Sets up slot 0's record from a host block.
    void Block(HostAudio& audio) { processData.SetUpVelkaroProcessData(audio.data, record, 0, slots); }

    ParameterStore store;
    TableHostingParams params;
    PlugInsManager slots;
    ProcessDataManager processData;
    uint32_t gain = 0;
    uint32_t textId = 0;
    uint32_t mode = 0;
    float* outputs[2]{};
    float* inputs[4]{};
    VelkaroProcessData record{};
};

// A reserved list setting of slot 0 (row `reserved`) with `items` items,
// set to `item`; its id.
uint32_t AddReservedSetting(Queues& q, uint32_t reserved, uint32_t items, uint32_t item)
{
    const uint32_t id = q.params.Add(0, false, "Setting" + std::to_string(reserved), "");
    q.params.mVst[0].back().processorValues.assign(items, 0);
    q.params.mReserved[{0, reserved}] = id;
    q.store.mValues[id] = (static_cast<float>(item) + 0.5f) / static_cast<float>(items);
    return id;
}

// Values queued by the message thread reach the engine before the host
// block's first engine block, in their order, and never as re-blocked
// automation: the queue takes exactly its capacity and is empty again after
// the block.
TEST(ProcessDataManager, QueuedValuesReachTheEngineInOrderBeforeTheBlock)
{
    Queues q;
    for (uint32_t i = 0; i < kParamInputQueueCapacity; ++i)
    {
        const float value = i + 1 == kParamInputQueueCapacity ? 0.75f : 0.25f;
        ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &value, 4, q.slots)) << i;
    }
    HostAudio audio(64);
    q.Block(audio);
    EXPECT_EQ(q.record.mParamChangeCount, 0u);
    float engine = 0.0f;
    ASSERT_TRUE(q.slots.GetHandler(0)->GetParameter(0, engine));
    EXPECT_EQ(engine, 0.75f);
}

// The host has not processed for so long that the queue is full (it set
// several states in a row, say): the value that does not fit still reaches
// the engine, after every value queued before it, so the engine holds the
// last value set and no older one is left to overwrite it.
TEST(ProcessDataManager, ValueThatFindsTheQueueFullReachesTheEngineAfterTheQueuedOnes)
{
    Queues q;
    for (uint32_t i = 0; i < kParamInputQueueCapacity; ++i)
    {
        const float value = i + 1 == kParamInputQueueCapacity ? 0.75f : 0.25f;
        ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &value, 4, q.slots)) << i;
    }
    const float last = 0.5f;
    EXPECT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &last, 4, q.slots));
    float engine = 0.0f;
    ASSERT_TRUE(q.slots.GetHandler(0)->GetParameter(0, engine));
    EXPECT_EQ(engine, 0.5f);
    HostAudio audio(64);
    q.Block(audio);
    ASSERT_TRUE(q.slots.GetHandler(0)->GetParameter(0, engine));
    EXPECT_EQ(engine, 0.5f);
    EXPECT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &last, 4, q.slots));

    // Data values likewise.
    const char older[] = "older";
    for (uint32_t i = 0; i < kMessageInputQueueCapacity; ++i)
        ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.textId, older, sizeof(older), q.slots))
            << i;
    const char newest[] = "newest";
    EXPECT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.textId, newest, sizeof(newest), q.slots));
    char back[64] = {};
    uint32_t size = sizeof(back);
    ASSERT_TRUE(q.slots.GetHandler(0)->GetParameterData(2, back, size));
    EXPECT_STREQ(back, "newest");
}

// A restored state hands the engine only the numbers it changes: one the
// engine was last sent, by the message thread or by the host's block, is not
// queued again and costs the audio thread nothing; a number the host moved
// since, a changed one and every data value are queued as any value is.
TEST(ProcessDataManager, StateValueTheEngineWasLastSentIsNotQueuedAgain)
{
    struct Case
    {
        const char* what;
        float queued;   // sent by the message thread
        float fromHost; // then by the host's block (negative: none)
        float state;
        bool sent;
        float program = -1.0f; // then set by a program a block applied
    };
    const Case cases[] = {
        {"the value the message thread sent", 0.25f, -1.0f, 0.25f, false},
        {"the value the host's block sent", 0.25f, 0.75f, 0.75f, false},
        {"a value the host moved since", 0.25f, 0.75f, 0.25f, true},
        {"another value", 0.25f, -1.0f, 0.5f, true},
        {"the value of a program a block applied", 0.25f, -1.0f, 0.75f, false, 0.75f},
        {"a value a program a block applied replaced", 0.25f, -1.0f, 0.25f, true, 0.75f},
    };
    for (const Case& c : cases)
    {
        Queues q;
        PlugInsMixer mixer{q.processData, q.slots};
        HostAudio audio(64);
        ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &c.queued, 4, q.slots)) << c.what;
        q.Block(audio);
        HostParameterChanges changes;
        if (c.fromHost >= 0.0f)
        {
            changes.Add(q.gain, {{0, static_cast<double>(c.fromHost)}});
            audio.data.inputParameterChanges = &changes;
            q.Block(audio);
            audio.data.inputParameterChanges = nullptr;
        }
        if (c.program >= 0.0f)
        {
            EngineProgram program;
            ASSERT_TRUE(q.processData.AddToEngineProgram(q.gain, &c.program, 4, q.slots, program)) << c.what;
            ASSERT_TRUE(mixer.ApplyProgram(program)) << c.what;
        }
        TestEngineSetLog& log = EmptiedSetLog(TestEngineFile("good"));
        EXPECT_TRUE(q.processData.PushChangedParamDataFromProcessorNotify(q.gain, &c.state, 4, q.slots))
            << c.what;
        q.Block(audio);
        ASSERT_EQ(log.mCount.load(), c.sent ? 1u : 0u) << c.what;
        if (c.sent)
            EXPECT_EQ(log.mCalls[0].mValue, c.state) << c.what;
    }

    Queues q;
    const char text[] = "same";
    HostAudio audio(64);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(
            q.processData.PushChangedParamDataFromProcessorNotify(q.textId, text, sizeof(text), q.slots));
        q.Block(audio);
        EXPECT_EQ(q.record.mDataChangeCount, 1u) << "data value " << i;
        q.processData.ReleaseDataChanges(0, q.record);
    }
}

TEST(ProcessDataManager, BeforeTheHostProcessesValuesGoStraightToTheEngine)
{
    Queues q;
    q.store.mStarted = false;
    const float value = 0.125f;
    ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &value, 4, q.slots));
    float engine = 0.0f;
    ASSERT_TRUE(q.slots.GetHandler(0)->GetParameter(0, engine));
    EXPECT_EQ(engine, 0.125f);
    const char text[] = "hello";
    ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.textId, text, sizeof(text), q.slots));
    char back[64] = {};
    uint32_t size = sizeof(back);
    ASSERT_TRUE(q.slots.GetHandler(0)->GetParameterData(2, back, size));
    EXPECT_STREQ(back, "hello");
}

TEST(ProcessDataManager, DataValuesTravelByQueueAndAreFreedOnTheMessageThread)
{
    Queues q;
    const char text[] = "queued";
    ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.textId, text, sizeof(text), q.slots));
    const std::string tooLong(65, 'z');
    EXPECT_FALSE(q.processData.PushParamDataFromProcessorNotify(q.textId, tooLong.data(), 65, q.slots));
    HostAudio audio(64);
    q.Block(audio);
    ASSERT_EQ(q.record.mDataChangeCount, 1u);
    EXPECT_EQ(q.record.mDataChanges[0].mId, 2u);
    EXPECT_STREQ(static_cast<const char*>(q.record.mDataChanges[0].mData), "queued");
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    EXPECT_EQ(q.record.mDataChangeCount, 0u);
    q.processData.timerCallback(); // frees the copy (checked by the leak checker)
}

TEST(ProcessDataManager, OnScreenKeyboardPlaysThroughTheMidiQueues)
{
    struct Case
    {
        uint8_t key;
        float value;
        uint8_t status;
        uint8_t velocity;
    };
    for (const Case& c :
         {Case{60, 1.0f, 0x90, 127}, Case{60, 0.5f, 0x90, 63}, Case{60, 0.0f, 0x80, 0},
          Case{60, 1.5f / 127.0f, 0x90, 1}, Case{127, 1.0f, 0x90, 127}, Case{0, 0.0f, 0x80, 0}})
    {
        SCOPED_TRACE("key " + std::to_string(c.key) + " at " + std::to_string(c.value));
        Queues q;
        const uint32_t keyId = static_cast<uint32_t>(q.params.mReserved[{0, 0}]) + c.key;
        ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(keyId, &c.value, 4, q.slots));
        HostAudio audio(64);
        q.Block(audio);
        ASSERT_EQ(q.record.mEventCount, 1u);
        EXPECT_EQ(q.record.mEvents[0].mData[0], c.status);
        EXPECT_EQ(q.record.mEvents[0].mData[1], c.key);
        EXPECT_EQ(q.record.mEvents[0].mData[2], c.velocity);
        // The part slots play slot 0's keyboard too.
        q.params.mHasInstrument[1] = true;
        VelkaroProcessData part{};
        q.processData.SetUpVelkaroProcessData(audio.data, part,
                                              HeldSlot{1, q.slots.GetHandler(0), 0, &q.slots});
        ASSERT_EQ(part.mEventCount, 1u);
        EXPECT_EQ(part.mEvents[0].mData[0], c.status);
        EXPECT_EQ(part.mEvents[0].mData[1], c.key);
    }
}

// A reserved setting of slot 0 read as an item of its list: the value's
// share of the items, clamped to the list; a centred setting counts from
// its middle item. Data that is not one float reads as below the list; an
// index past the reserved table leaves the item as it was.
TEST(ProcessDataManager, ReservedSettingsReadAsItemsOfTheirLists)
{
    struct Case
    {
        const char* what;
        uint32_t reserved;
        bool internal;
        uint32_t items;
        float value;
        uint32_t dataSize; // internal settings only
        bool centred;
        int32_t expected;
    };
    const Case cases[] = {
        {"centred, in the middle", 32, false, 25, 0.5f, 4, true, 0},
        {"centred, at the top", 32, false, 25, 1.0f, 4, true, 12},
        {"at the top, clamped", 30, false, 25, 1.0f, 4, false, 24},
        {"centred, an even count", 33, false, 4, 0.9f, 4, true, 2},
        {"the last reserved setting", 46, false, 10, 0.35f, 4, false, 3},
        {"past the reserved settings", 47, false, 10, 0.35f, 4, false, 77},
        {"an empty list", 31, false, 0, 0.7f, 4, false, 0},
        {"an internal float", 29, true, 5, 0.5f, 4, false, 2},
        {"internal data of another size", 29, true, 5, 0.9f, 8, false, 0},
        {"internal data of another size, centred", 29, true, 5, 0.9f, 8, true, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Queues q;
        const uint32_t id = q.params.Add(0, c.internal, "Setting", "");
        q.params.List(0, c.internal).back().processorValues.assign(c.items, 0);
        q.params.mReserved[{0, c.reserved}] = id;
        if (c.internal)
        {
            std::vector<uint8_t> bytes(c.dataSize, 0);
            std::memcpy(bytes.data(), &c.value, sizeof(c.value));
            q.store.mData[id] = bytes;
        }
        else
        {
            q.store.mValues[id] = c.value;
        }
        int32_t item = 77;
        q.processData.GetReservedParamItem(item, c.reserved, c.centred);
        EXPECT_EQ(item, c.expected);
    }
}

// Slot 1 plays keys 48 to 60 on every channel, two semitones up; a note
// ends on the note it started, its key's pressure in between reaching that
// note too, and while slot 0's mappings are edited no note starts but every
// note can end.
TEST(ProcessDataManager, PartSlotNotesFollowTheirRangeTranspositionAndMappingEdit)
{
    Queues q;
    q.params.mHasInstrument[1] = true;
    ParamMappingMgr mapping(nullptr, nullptr, nullptr);
    q.store.mMappingMgr = &mapping;
    const auto setting = [&q](uint32_t reserved, uint32_t items, uint32_t item)
    { return AddReservedSetting(q, reserved, items, item); };
    setting(29, 128, 48);                           // lowest key
    setting(30, 128, 60);                           // highest key
    setting(31, 17, 0);                             // every channel
    const uint32_t semitones = setting(32, 25, 14); // centred: +2
    setting(33, 9, 4);                              // centred: no octave

    struct Step
    {
        const char* what;
        uint8_t status;
        uint8_t key;
        bool editing;
        int semitoneItem; // -1 keeps the setting
        int played;       // -1: nothing reaches the engine
    };
    const Step steps[] = {
        {"note on above the range", 0x90, 62, false, -1, -1},
        {"note on below the range", 0x90, 47, false, -1, -1},
        {"note on at the lowest key", 0x90, 48, false, -1, 50},
        {"note on at the highest key", 0x90, 60, false, -1, 62},
        {"note off above the range", 0x80, 62, false, -1, 64},
        {"note on in the range", 0x90, 50, false, -1, 52},
        {"pressure after the transposition changed", 0xA0, 50, false, 12, 52},
        {"note off after the transposition changed", 0x80, 50, false, -1, 52},
        {"note on untransposed", 0x90, 50, false, -1, 50},
        {"note on while mappings are edited", 0x90, 51, true, -1, -1},
        {"note off while mappings are edited", 0x80, 50, true, -1, 50},
    };
    std::vector<VelkaroMIDIPacket> list(4);
    for (const Step& step : steps)
    {
        mapping.SetMappingEdit(0, step.editing);
        if (step.semitoneItem >= 0)
            q.store.mValues[semitones] = (static_cast<float>(step.semitoneItem) + 0.5f) / 25.0f;
        VelkaroProcessData record{};
        record.mEvents = list.data();
        q.processData.ProcessMidiEventInSlots(
            1, record, Velkaro::Processor::MakeMidiPacket(step.status, step.key, 100), false);
        ASSERT_EQ(record.mEventCount, step.played < 0 ? 0u : 1u) << step.what;
        if (step.played >= 0)
        {
            EXPECT_EQ(list[0].mData[0], step.status) << step.what;
            EXPECT_EQ(list[0].mData[1], step.played) << step.what;
        }
    }
}

// A part slot set to MIDI channel 2 takes only what arrives on that channel
// (status channel 1); the on-screen keyboard's notes, which carry no channel
// of their own, are played on it.
TEST(ProcessDataManager, PartSlotOnOneChannelTakesOnlyThatChannel)
{
    Queues q;
    q.params.mHasInstrument[1] = true;
    AddReservedSetting(q, 31, 17, 2); // MIDI channel 2

    struct Case
    {
        uint8_t status;
        bool fromQueue;
        int sent; // status reaching the engine, -1 for none
    };
    const Case cases[] = {
        {0x91, false, 0x91}, {0x81, false, 0x81}, {0x90, false, -1},
        {0x92, false, -1},   {0x90, true, 0x91},  {0x80, true, 0x81},
    };
    std::vector<VelkaroMIDIPacket> list(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("status " + std::to_string(c.status) + (c.fromQueue ? " from the keyboard" : ""));
        VelkaroProcessData record{};
        record.mEvents = list.data();
        q.processData.ProcessMidiEventInSlots(
            1, record, Velkaro::Processor::MakeMidiPacket(c.status, 60, 100), c.fromQueue);
        ASSERT_EQ(record.mEventCount, c.sent < 0 ? 0u : 1u);
        if (c.sent >= 0)
            EXPECT_EQ(list[0].mData[0], c.sent);
    }
}

// A part slot's octave setting moves its notes twelve semitones a step, on
// top of its semitones; a note moved past either end of the keyboard is
// dropped, the end keys themselves still play.
TEST(ProcessDataManager, PartSlotOctavesMoveNotesWithinTheKeyboard)
{
    Queues q;
    q.params.mHasInstrument[1] = true;
    const auto setting = [&q](uint32_t reserved, uint32_t items, uint32_t item)
    { return AddReservedSetting(q, reserved, items, item); };
    const uint32_t semitones = setting(32, 25, 12); // centred: none
    const uint32_t octaves = setting(33, 9, 4);     // centred: none

    struct Case
    {
        uint8_t key;
        int semitoneItem;
        int octaveItem;
        int played; // -1: dropped
    };
    const Case cases[] = {
        {60, 12, 5, 72},  {60, 12, 3, 48},   {100, 14, 5, 114}, {60, 12, 6, 84}, {115, 12, 5, 127},
        {116, 12, 5, -1}, {113, 14, 5, 127}, {12, 12, 3, 0},    {11, 12, 3, -1}, {14, 10, 3, 0},
    };
    std::vector<VelkaroMIDIPacket> list(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key) + ", semitone item " + std::to_string(c.semitoneItem) +
                     ", octave item " + std::to_string(c.octaveItem));
        q.store.mValues[semitones] = (static_cast<float>(c.semitoneItem) + 0.5f) / 25.0f;
        q.store.mValues[octaves] = (static_cast<float>(c.octaveItem) + 0.5f) / 9.0f;
        VelkaroProcessData record{};
        record.mEvents = list.data();
        q.processData.ProcessMidiEventInSlots(1, record, Velkaro::Processor::MakeMidiPacket(0x90, c.key, 100),
                                              false);
        ASSERT_EQ(record.mEventCount, c.played < 0 ? 0u : 1u);
        if (c.played >= 0)
            EXPECT_EQ(list[0].mData[1], c.played);
        // Each note ends, so the next case starts with nothing remembered.
        record.mEventCount = 0;
        q.processData.ProcessMidiEventInSlots(1, record, Velkaro::Processor::MakeMidiPacket(0x80, c.key, 0),
                                              false);
    }
}

// Each part slot reads its own five settings of slot 0 (key range, channel,
// semitones, octaves), never the other part's.
TEST(ProcessDataManager, EachPartSlotPlaysByItsOwnSettings)
{
    Queues q;
    q.params.mHasInstrument[1] = true;
    q.params.mHasInstrument[2] = true;
    struct Settings
    {
        uint32_t slot;
        uint32_t firstReserved;
        uint32_t low;
        uint32_t high;
        uint32_t channelItem; // 0: every channel
        uint32_t semitoneItem;
        uint32_t octaveItem;
    };
    const Settings settings[] = {
        {1, 29, 48, 60, 0, 14, 4}, // +2 semitones
        {2, 34, 36, 40, 3, 7, 5},  // channel 3, -5 semitones, +1 octave
    };
    for (const Settings& s : settings)
    {
        AddReservedSetting(q, s.firstReserved, 128, s.low);
        AddReservedSetting(q, s.firstReserved + 1, 128, s.high);
        AddReservedSetting(q, s.firstReserved + 2, 17, s.channelItem);
        AddReservedSetting(q, s.firstReserved + 3, 25, s.semitoneItem);
        AddReservedSetting(q, s.firstReserved + 4, 9, s.octaveItem);
    }
    struct Case
    {
        uint32_t slot;
        uint8_t status;
        uint8_t key;
        int played; // -1: nothing reaches the engine
    };
    const Case cases[] = {
        {1, 0x90, 48, 50}, {1, 0x92, 60, 62}, {1, 0x90, 40, -1}, {1, 0x90, 61, -1}, {2, 0x92, 36, 43},
        {2, 0x92, 40, 47}, {2, 0x92, 48, -1}, {2, 0x92, 35, -1}, {2, 0x90, 38, -1},
    };
    std::vector<VelkaroMIDIPacket> list(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", status " + std::to_string(c.status) + ", key " +
                     std::to_string(c.key));
        VelkaroProcessData record{};
        record.mEvents = list.data();
        q.processData.ProcessMidiEventInSlots(
            c.slot, record, Velkaro::Processor::MakeMidiPacket(c.status, c.key, 100), false);
        ASSERT_EQ(record.mEventCount, c.played < 0 ? 0u : 1u);
        if (c.played >= 0)
            EXPECT_EQ(list[0].mData[1], c.played);
        record.mEventCount = 0;
        q.processData.ProcessMidiEventInSlots(
            c.slot, record,
            Velkaro::Processor::MakeMidiPacket(static_cast<uint8_t>(0x80 | (c.status & 0x0F)), c.key, 0),
            false);
    }
    // A part slot without an instrument plays nothing.
    q.params.mHasInstrument[2] = false;
    VelkaroProcessData record{};
    record.mEvents = list.data();
    q.processData.ProcessMidiEventInSlots(2, record, Velkaro::Processor::MakeMidiPacket(0x92, 36, 100),
                                          false);
    EXPECT_EQ(record.mEventCount, 0u);
}

TEST(ProcessDataManager, HostEventsAreCheckedBeforeTheyBecomeMidi)
{
    struct Case
    {
        int16_t channel;
        int16_t pitch;
        float velocity;
        int32_t offset;
        bool kept;
        uint8_t data2;
        int32_t keptOffset;
    };
    const Case cases[] = {
        {0, 60, 1.0f, 5, true, 127, 5}, {3, 60, 0.5f, 0, true, 63, 0},    {15, 0, 0.0f, 0, true, 0, 0},
        {16, 60, 1.0f, 0, false, 0, 0}, {-1, 60, 1.0f, 0, false, 0, 0},   {0, 128, 1.0f, 0, false, 0, 0},
        {0, -2, 1.0f, 0, false, 0, 0},  {0, 60, 1.7f, 0, true, 127, 0},   {0, 60, -0.5f, 0, true, 0, 0},
        {0, 60, NAN, 0, true, 0, 0},    {0, 60, 1.0f, -20, true, 127, 0}, {0, 60, 1.0f, 900, true, 127, 63},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.channel << "/" << c.pitch << "/" << c.velocity << "/" << c.offset);
        Queues q;
        HostAudio audio(64);
        audio.events.NoteOn(c.channel, c.pitch, c.velocity, c.offset);
        q.Block(audio);
        ASSERT_EQ(q.record.mEventCount, c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        EXPECT_EQ(q.record.mEvents[0].mData[0], 0x90 | c.channel);
        EXPECT_EQ(q.record.mEvents[0].mData[2], c.data2);
        EXPECT_EQ(q.record.mEvents[0].mSampleOffset, c.keptOffset);
    }
}

// A host call without audio (no frames, or no output) still brings notes:
// they reach the engine once, at the first frame of the next block, ahead
// of that block's own and checked as those are.
TEST(ProcessDataManager, NotesOfAHostCallWithoutAudioStartTheNextBlock)
{
    Queues q;
    HostAudio empty(0);
    empty.events.NoteOn(0, 60, 1.0f, 7);
    empty.events.NoteOn(16, 61, 1.0f, 0); // no such channel
    empty.events.NoteOn(2, 62, 0.5f, 300);
    q.processData.CarryHostEvents(&empty.events);

    HostAudio next(64);
    next.events.NoteOn(0, 64, 1.0f, 10);
    q.Block(next);
    struct Expected
    {
        uint8_t status;
        uint8_t key;
        uint8_t velocity;
        int32_t offset;
    };
    const Expected expected[] = {{0x90, 60, 127, 0}, {0x92, 62, 63, 0}, {0x90, 64, 127, 10}};
    ASSERT_EQ(q.record.mEventCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(q.record.mEvents[i].mData[0], expected[i].status) << i;
        EXPECT_EQ(q.record.mEvents[i].mData[1], expected[i].key) << i;
        EXPECT_EQ(q.record.mEvents[i].mData[2], expected[i].velocity) << i;
        EXPECT_EQ(q.record.mEvents[i].mSampleOffset, expected[i].offset) << i;
    }

    // Taken once: the block after has none of them.
    q.processData.DropCarriedHostEvents();
    HostAudio after(64);
    q.Block(after);
    EXPECT_EQ(q.record.mEventCount, 0u);
}

// The notes a slot sat out are kept up to a block's capacity; beyond it a
// note-off still takes the place of the latest note-on, so that no note is
// left hanging, and a note-on is dropped.
TEST(ProcessDataManager, AFullStoreOfNotesASlotSatOutStillTakesTheirNoteOffs)
{
    Queues q;
    HostAudio full(64);
    for (uint32_t i = 0; i < kBlockMidiCapacity; ++i)
        full.events.NoteOn(0, static_cast<int16_t>(i % 100), 1.0f, 0);
    q.processData.KeepMissedHostEvents(0, &full.events);
    HostAudio beyond(64);
    beyond.events.NoteOff(0, 5, 3);
    beyond.events.NoteOn(0, 110, 1.0f, 4);
    q.processData.KeepMissedHostEvents(0, &beyond.events);

    HostAudio next(64);
    q.Block(next);
    ASSERT_EQ(q.record.mEventCount, kBlockMidiCapacity);
    const Velkaro::Processor::VelkaroMIDIPacket& last = q.record.mEvents[kBlockMidiCapacity - 1];
    EXPECT_EQ(last.mData[0], 0x80) << "the note-off beyond the store's capacity was lost";
    EXPECT_EQ(last.mData[1], 5);
    EXPECT_EQ(last.mSampleOffset, 0);
    EXPECT_EQ(q.record.mEvents[kBlockMidiCapacity - 2].mData[1], (kBlockMidiCapacity - 2) % 100);
}

TEST(ProcessDataManager, TooManyHostEventsAreCutAtTheListsCapacity)
{
    Queues q;
    HostAudio audio(64);
    for (int i = 0; i < 1100; ++i)
        audio.events.NoteOn(0, static_cast<int16_t>(i % 128), 1.0f);
    q.Block(audio);
    EXPECT_EQ(q.record.mEventCount, kBlockMidiCapacity);
    EXPECT_EQ(q.processData.GetOverflows().mHostMidi.load(), 76u);
}

// The note-offs at the end of too many host events are taken in place of the
// latest other events, in the host's order.
TEST(ProcessDataManager, TheNoteOffsOfTooManyHostEventsAreTaken)
{
    Queues q;
    HostAudio audio(64);
    for (int i = 0; i < 1097; ++i)
        audio.events.NoteOn(0, static_cast<int16_t>(i % 100), 1.0f);
    for (int16_t pitch : {120, 121, 122})
        audio.events.NoteOff(0, pitch, 0);
    q.Block(audio);
    ASSERT_EQ(q.record.mEventCount, kBlockMidiCapacity);
    EXPECT_EQ(q.processData.GetOverflows().mHostMidi.load(), 76u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Velkaro::Processor::VelkaroMIDIPacket& off = q.record.mEvents[kBlockMidiCapacity - 3 + i];
        EXPECT_EQ(off.mData[0], 0x80) << "note-off " << i << " was left out";
        EXPECT_EQ(off.mData[1], 120 + i);
    }
    EXPECT_EQ(q.record.mEvents[kBlockMidiCapacity - 4].mData[1], (kBlockMidiCapacity - 4) % 100)
        << "the other events keep the host's order";
}

// Host values the audio thread cannot pass on are counted there; the timer's
// line names the parameter they belong to.
TEST(ProcessDataManager, RefusedHostValuesAreLoggedByTheTimerWithTheirParametersName)
{
    struct Case
    {
        const char* what;
        const char* name;
        uint32_t engineKey; // kNoParamId: bound to nothing
        int32_t points;
        const char* category;
        const char* line;
    };
    const Case cases[] = {
        {"the block's value list is full", "Gain", 0, static_cast<int32_t>(kBlockValueChangeCapacity) + 3,
         "process", "too many param messages in input, overflow, param Gain ignored (3)"},
        {"the parameter has no engine parameter", "Loose", kNoParamId, 1, "process",
         "can't forward parameter Loose as it was not connected to a processor param (1)"},
        {"the engine does not know the parameter's key", "Stray", 987654u, 2, "parameters",
         "Failed to CreateParameterPacket for param : Stray (2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velkaro::Testing::TempRoot root("tavorin-refused-host-values");
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\nparameters debug\n");
        Queues q;
        uint32_t id = q.gain;
        if (std::string(c.name) != "Gain")
        {
            id = q.params.Add(0, false, c.name, c.name);
            q.params.mVst[0][HostingIndexOfParam(id)].info.engine.engineKey = c.engineKey;
            q.processData.InitSlotParameterCache(0);
        }
        std::vector<std::pair<Steinberg::int32, double>> points;
        for (int32_t p = 0; p < c.points; ++p)
            points.emplace_back(0, 0.5);
        HostAudio audio(64);
        HostParameterChanges changes;
        changes.Add(id, std::move(points));
        audio.data.inputParameterChanges = &changes;
        log.Clear();
        q.Block(audio);
        EXPECT_TRUE(log.GetLines().empty()) << "the audio thread wrote " << log.GetLines().front();
        q.processData.timerCallback();
        EXPECT_TRUE(log.Contains(c.category, "error", c.line)) << c.line;
    }
}

// An event or a value point the host fails to give is skipped and the rest
// are taken; the timer writes a line for what was skipped.
TEST(ProcessDataManager, HostEventsAndPointsThatCannotBeReadAreSkippedAndLogged)
{
    for (const bool points : {false, true})
    {
        SCOPED_TRACE(points ? "a value point" : "a note");
        Velkaro::Testing::TempRoot root("tavorin-unreadable-host-input");
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\n");
        Queues q;
        HostAudio audio(64);
        HostParameterChanges changes;
        if (points)
        {
            changes.Add(q.gain, {{0, 0.25}, {10, 0.5}, {20, 0.75}});
            changes.mQueues.back().mUnreadable = 1;
            audio.data.inputParameterChanges = &changes;
        }
        else
        {
            audio.events.NoteOn(0, 60, 1.0f);
            audio.events.NoteOn(0, 62, 1.0f);
            audio.events.NoteOn(0, 64, 1.0f);
            audio.events.mUnreadable = 1;
        }
        log.Clear();
        q.Block(audio);
        EXPECT_EQ(points ? q.record.mParamChangeCount : q.record.mEventCount, 2u);
        EXPECT_TRUE(log.GetLines().empty()) << "the audio thread wrote " << log.GetLines().front();
        q.processData.timerCallback();
        EXPECT_TRUE(log.Contains("process", "error", "error when reading event (1)"));
    }
}

// What a host block brings that the instrument does not play (MIDI other
// than notes, controllers included, which reach it as parameters; buses
// with more channels than it takes) leaves the audio thread without a word,
// and the timer writes a line for it.
TEST(ProcessDataManager, WhatTheHostSendsThatIsNotPlayedIsLoggedByTheTimer)
{
    const auto data = [](std::vector<Steinberg::uint8>& bytes, Steinberg::uint32 type)
    {
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kDataEvent;
        e.data.size = static_cast<Steinberg::uint32>(bytes.size());
        e.data.type = type;
        e.data.bytes = bytes.empty() ? nullptr : bytes.data();
        return e;
    };
    struct Case
    {
        const char* what;
        std::vector<Steinberg::uint8> bytes; // a data event's bytes
        Steinberg::uint32 dataType;
        int32_t eventType; // -1: a data event
        int32_t outputs;   // -1: no output bus
        int32_t inputs;
        int32_t sideChains;
        const char* category;
        const char* level;
        const char* line;
    };
    constexpr Steinberg::uint32 kOther = 1;
    constexpr int32_t kData = -1;
    std::vector<Case> cases = {
        {"pressure",
         {0xA1, 60, 30},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive Polyphonic aftertouch event : ignored (1)"},
        {"a controller",
         {0xB0, 7, 100},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive CC event : ignored (1)"},
        {"a program change",
         {0xCF, 3},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive Program change event : already processed in processor (1)"},
        {"channel pressure",
         {0xD0, 40},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive Channel Aftertouch event : ignored (1)"},
        {"a pitch bend",
         {0xE0, 0, 64},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive Pitchbend event : ignored (1)"},
        {"a controller in a system exclusive block",
         {0xB0, 7, 100},
         Steinberg::Vst::DataEvent::kMidiSysEx,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive CC event : ignored (1)"},
        {"system bytes",
         {0xF8},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive Sysex Data : ignored (1)"},
        {"an empty system exclusive block",
         {},
         Steinberg::Vst::DataEvent::kMidiSysEx,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "Receive Sysex Data : ignored (1)"},
        {"other data",
         {0x90, 60, 100},
         kOther,
         kData,
         2,
         0,
         0,
         "midi",
         "notice",
         "send data event not implemented (1)"},
        {"a note expression",
         {},
         kOther,
         Steinberg::Vst::Event::kNoteExpressionValueEvent,
         2,
         0,
         0,
         "midi",
         "info",
         "This case is not handled here, steinberg event type is 4 (1)"},
        {"six outputs",
         {},
         kOther,
         Steinberg::Vst::Event::kNoteOnEvent,
         6,
         0,
         0,
         "process",
         "info",
         "nb of channels not supported: 6 (1)"},
        {"three inputs",
         {},
         kOther,
         Steinberg::Vst::Event::kNoteOnEvent,
         2,
         3,
         0,
         "process",
         "info",
         "nb of channels not supported: 3 (1)"},
        {"a side chain of three",
         {},
         kOther,
         Steinberg::Vst::Event::kNoteOnEvent,
         2,
         2,
         3,
         "process",
         "info",
         "nb of aux channels not supported: 3 (1)"},
        {"an output bus without channels",
         {},
         kOther,
         Steinberg::Vst::Event::kNoteOnEvent,
         0,
         0,
         0,
         "process",
         "info",
         "nb of channels not supported: 0 (1)"},
        {"no output bus",
         {},
         kOther,
         Steinberg::Vst::Event::kNoteOnEvent,
         -1,
         0,
         0,
         "process",
         "info",
         "no output bus ... (1)"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velkaro::Testing::TempRoot root("tavorin-ignored-host-input");
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\nmidi debug\n");
        Queues q;
        HostAudio audio(64);
        if (c.eventType == kData)
        {
            audio.events.mEvents.push_back(data(c.bytes, c.dataType));
        }
        else if (c.eventType != Steinberg::Vst::Event::kNoteOnEvent)
        {
            Steinberg::Vst::Event e{};
            e.type = static_cast<Steinberg::uint16>(c.eventType);
            audio.events.mEvents.push_back(e);
        }
        std::vector<float> samples(64 * 6, 0.0f);
        std::vector<float*> channels(6);
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            channels[ch] = samples.data() + 64 * ch;
        Steinberg::Vst::AudioBusBuffers inputs[2]{};
        inputs[0].numChannels = c.inputs;
        inputs[0].channelBuffers32 = channels.data();
        inputs[1].numChannels = c.sideChains;
        inputs[1].channelBuffers32 = channels.data();
        if (c.inputs > 0 || c.sideChains > 0)
        {
            audio.data.numInputs = c.sideChains > 0 ? 2 : 1;
            audio.data.inputs = inputs;
        }
        audio.bus.numChannels = std::max(0, c.outputs);
        audio.bus.channelBuffers32 = channels.data();
        audio.data.numOutputs = c.outputs >= 0 ? 1 : 0;
        log.Clear();
        q.Block(audio);
        EXPECT_EQ(q.record.mEventCount, 0u);
        EXPECT_TRUE(log.GetLines().empty()) << "the audio thread wrote " << log.GetLines().front();
        q.processData.timerCallback();
        EXPECT_TRUE(log.Contains(c.category, c.level, c.line)) << c.line;
        EXPECT_EQ(log.GetLines().size(), 1u);
    }
}

TEST(ProcessDataManager, MidiChannelSelectionFiltersHostNotes)
{
    struct Case
    {
        float selection;
        int16_t channel;
        bool passes;
    };
    const Case cases[] = {
        {3.0f / 16.0f, 2, true}, {3.0f / 16.0f, 0, false}, {0.0f, 9, true}, {1.0f, 15, true}};
    for (const Case& c : cases)
    {
        Queues q;
        HostingParamInfo channel;
        channel.processorIndex = -1;
        const uint32_t id = q.params.Add(0, true, "MidiChannel", "", channel);
        q.params.mMidiChannelParam = id;
        q.store.mValues[id] = c.selection;
        HostAudio audio(64);
        audio.events.NoteOn(c.channel, 60, 1.0f);
        q.Block(audio);
        EXPECT_EQ(q.record.mEventCount, c.passes ? 1u : 0u) << c.selection << " " << c.channel;
    }
}

TEST(ProcessDataManager, AssignedControllerScalesIntoItsRange)
{
    Queues q;
    // Controller 7 on channel 1 drives the gain between 0.2 and 0.6, without
    // takeover.
    ASSERT_TRUE(q.AssignControllerSevenToTheGain());
    q.store.mMidi.SetAssignmentRange(7, 1, 0.2f, 0.6f);
    q.store.mMidi.SetAssignmentTakeoverMode(7, 1, 0);
    HostAudio audio(64);
    HostParameterChanges changes;
    changes.Add(100 + 7 + 130 * 1, {{0, 0.5}});
    changes.Add(100 + 8, {{0, 0.5}}); // not assigned: nothing
    audio.data.inputParameterChanges = &changes;
    q.Block(audio);
    ASSERT_EQ(q.record.mParamChangeCount, 1u);
    EXPECT_EQ(q.record.mParamChanges[0].mId, 0u);
    EXPECT_NEAR(q.record.mParamChanges[0].mValue, 0.2f + 0.4f * 0.5f, 0.01f);
}

// A block that follows a stretch of blocks that brought nothing (empty
// lists of values and notes, nothing queued) takes what it brings in that
// very block: a host value, an assigned controller's value (which needs the
// controller table the idle blocks never looked at), a note on the chosen
// channel, and a value the message thread queued.
TEST(ProcessDataManager, ABlockAfterAnIdleStretchTakesWhatItBrings)
{
    enum class Brings
    {
        HostValue,
        AssignedController,
        Note,
        QueuedValue
    };
    const Brings cases[] = {Brings::HostValue, Brings::AssignedController, Brings::Note, Brings::QueuedValue};
    for (const Brings brings : cases)
    {
        Queues q;
        ASSERT_TRUE(q.AssignControllerSevenToTheGain());
        q.store.mMidi.SetAssignmentRange(7, 1, 0.2f, 0.6f);
        q.store.mMidi.SetAssignmentTakeoverMode(7, 1, 0);
        HostingParamInfo channel;
        channel.processorIndex = -1;
        const uint32_t channelId = q.params.Add(0, true, "MidiChannel", "", channel);
        q.params.mMidiChannelParam = channelId;
        q.store.mValues[channelId] = 3.0f / 16.0f;
        HostParameterChanges none;
        for (int block = 0; block < 20; ++block)
        {
            HostAudio idle(64);
            idle.data.inputParameterChanges = &none;
            q.Block(idle);
            ASSERT_EQ(q.record.mParamChangeCount + q.record.mEventCount, 0u);
        }
        HostAudio audio(64);
        HostParameterChanges changes;
        audio.data.inputParameterChanges = &changes;
        const float queued = 0.75f;
        switch (brings)
        {
        case Brings::HostValue:
            changes.Add(q.gain, {{0, 0.25}});
            break;
        case Brings::AssignedController:
            changes.Add(100 + 7 + 130 * 1, {{0, 0.5}});
            break;
        case Brings::Note:
            audio.events.NoteOn(2, 60, 1.0f);
            break;
        case Brings::QueuedValue:
            ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &queued, 4, q.slots));
            break;
        }
        q.Block(audio);
        const int which = static_cast<int>(brings);
        switch (brings)
        {
        case Brings::HostValue:
            ASSERT_EQ(q.record.mParamChangeCount, 1u) << which;
            EXPECT_EQ(q.record.mParamChanges[0].mId, 0u) << which;
            EXPECT_NEAR(q.record.mParamChanges[0].mValue, 0.25f, 0.01f) << which;
            break;
        case Brings::AssignedController:
            ASSERT_EQ(q.record.mParamChangeCount, 1u) << which;
            EXPECT_EQ(q.record.mParamChanges[0].mId, 0u) << which;
            EXPECT_NEAR(q.record.mParamChanges[0].mValue, 0.2f + 0.4f * 0.5f, 0.01f) << which;
            break;
        case Brings::Note:
            EXPECT_EQ(q.record.mEventCount, 1u) << which;
            break;
        case Brings::QueuedValue:
        {
            float engine = 0.0f;
            ASSERT_TRUE(q.slots.GetHandler(0)->GetParameter(0, engine)) << which;
            EXPECT_EQ(engine, queued) << which;
            break;
        }
        }
    }
}

// A block that follows a stretch of blocks that gave nothing back (the tick
// asleep) wakes the tick for what it leaves in that very block: a value the
// engine gave back, a notification, and a count of what it could not do
// that nothing in its record shows (a host block without an output bus).
TEST(ProcessDataManager, ABlockAfterAnIdleStretchHandsOnWhatItLeaves)
{
    enum class Leaves
    {
        EngineValue,
        Notification,
        CountOnly
    };
    for (const Leaves leaves : {Leaves::EngineValue, Leaves::Notification, Leaves::CountOnly})
    {
        const int which = static_cast<int>(leaves);
        Queues q;
        q.params.mInternal[0][HostingIndexOfParam(q.textId)].info.engine.engineKey = 2;
        for (int i = 0; i < ProcessDataManager::kTicksBeforeSlowing; ++i)
            q.processData.timerCallback();
        ASSERT_TRUE(q.processData.IsTickAsleep()) << which;
        for (int block = 0; block < 20; ++block)
        {
            HostAudio idle(64);
            q.Block(idle);
            ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, idle.data, q.slots));
            ASSERT_TRUE(q.processData.IsTickAsleep()) << which << ": an idle block woke the tick";
        }
        std::vector<ParamValueChange> values = {{0, 0, 0.5f}};
        std::vector<uint8_t> bytes(8, 3);
        std::vector<ParamDataChange> notifications = {{2, 0, bytes.size(), bytes.data()}};
        HostAudio audio(64);
        if (leaves == Leaves::CountOnly)
            audio.data.numOutputs = 0;
        q.Block(audio);
        if (leaves == Leaves::EngineValue)
        {
            q.record.mOutputParamChanges = values.data();
            q.record.mOutputParamChangeCount = 1;
        }
        if (leaves == Leaves::Notification)
        {
            q.record.mOutputNotifications = notifications.data();
            q.record.mOutputNotificationCount = 1;
        }
        ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
        EXPECT_FALSE(q.processData.IsTickAsleep()) << which << ": the tick was left asleep";
        q.processData.timerCallback();
        switch (leaves)
        {
        case Leaves::EngineValue:
            EXPECT_EQ(q.store.mFromEngine.size(), 1u) << which;
            break;
        case Leaves::Notification:
            ASSERT_EQ(q.store.mDataFromEngine.size(), 1u) << which;
            EXPECT_EQ(q.store.mDataFromEngine[0].second, bytes) << which;
            break;
        case Leaves::CountOnly:
            EXPECT_EQ(q.processData.GetOverflows().mNoOutputBus.load(), 1u) << which;
            break;
        }
    }
}

// A controller that must first catch the parameter (hook or scale) waits
// for it in real time; a host rendering offline moves no controller by hand,
// so there its values apply at once.
TEST(ProcessDataManager, CatchingControllersApplyAtOnceOffline)
{
    struct Case
    {
        int32_t mode;
        int32_t offline;
        bool applies;
    };
    const Case cases[] = {{1, 0, false}, {2, 0, false}, {1, 1, true}, {2, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offline " << c.offline);
        Queues q;
        ASSERT_TRUE(q.AssignControllerSevenToTheGain());
        q.store.mMidi.SetGlobalTakeoverMode(c.mode);
        q.store.mValues[q.gain] = 0.25f; // far from where the controller stands
        q.processData.InitSlotParameterCache(0);
        q.record.mOffline = c.offline;
        HostAudio audio(64);
        HostParameterChanges changes;
        changes.Add(100 + 7 + 130 * 1, {{0, 0.9}});
        audio.data.inputParameterChanges = &changes;
        q.Block(audio);
        ASSERT_EQ(q.record.mParamChangeCount, c.applies ? 1u : 0u);
        if (c.applies)
            EXPECT_NEAR(q.record.mParamChanges[0].mValue, 0.9f, 1e-6f);
    }
}

// A relative controller steps from the value the engine last heard, also
// when the message thread sent it (a preset, a state, a macro), not only
// when the host did.
TEST(ProcessDataManager, ARelativeControllerStepsFromTheValueTheMessageThreadLastSent)
{
    Queues q;
    ASSERT_TRUE(q.AssignControllerSevenToTheGain());
    q.store.mMidi.SetAssignmentRelative(7, 1, true, false);
    q.store.mMidi.SetAssignmentTakeoverMode(7, 1, 0);
    q.store.mValues[q.gain] = 0.25f; // the value the mirror starts from
    q.processData.InitSlotParameterCache(0);
    const float sent = 0.75f;
    ASSERT_TRUE(q.processData.PushParamDataFromProcessorNotify(q.gain, &sent, 4, q.slots));
    HostAudio audio(64);
    q.Block(audio);
    // One step up: 65 of 127.
    HostParameterChanges changes;
    changes.Add(100 + 7 + 130 * 1, {{0, 65.0 / 127.0}});
    audio.data.inputParameterChanges = &changes;
    q.Block(audio);
    ASSERT_EQ(q.record.mParamChangeCount, 1u);
    EXPECT_NEAR(q.record.mParamChanges[0].mValue, sent + 1.0f / 127.0f, 0.001f);
}

TEST(ProcessDataManager, PulseParametersSendOneThenZero)
{
    Queues q;
    const uint32_t notesOff = q.params.Add(0, false, "VST3_CtrlAllNotesOff", "Mode");
    // Bound as the binding of a freshly loaded processor would.
    q.params.mVst[0][HostingIndexOfParam(notesOff)].info.engine.engineKey = 1;
    q.processData.InitSlotParameterCache(0);
    HostAudio audio(64);
    HostParameterChanges changes;
    changes.Add(notesOff, {{3, 1.0}, {40, 1.0}});
    audio.data.inputParameterChanges = &changes;
    q.Block(audio);
    ASSERT_EQ(q.record.mParamChangeCount, 4u);
    const float expected[] = {1.0f, 0.0f, 1.0f, 0.0f};
    const int32_t offsets[] = {3, 3, 40, 40};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(q.record.mParamChanges[i].mValue, expected[i]);
        EXPECT_EQ(q.record.mParamChanges[i].mSampleOffset, offsets[i]);
    }
}

TEST(ProcessDataManager, ReversedLinkChainsEndEvenWhenTheyLoop)
{
    Queues q;
    HostingParamInfo reversed;
    reversed.processorIndex = -1;
    const uint32_t first = q.params.Add(0, false, "LinkA", "", reversed);
    const uint32_t second = q.params.Add(0, false, "LinkB", "", reversed);
    q.params.mVst[0][HostingIndexOfParam(first)].info.reversedLinkMaster = second;
    q.params.mVst[0][HostingIndexOfParam(second)].info.reversedLinkMaster = first;
    const uint32_t toGain = q.params.Add(0, false, "LinkC", "", reversed);
    q.params.mVst[0][HostingIndexOfParam(toGain)].info.reversedLinkMaster = q.gain;
    HostAudio audio(64);
    HostParameterChanges changes;
    changes.Add(first, {{0, 0.3}});
    changes.Add(toGain, {{0, 0.25}});
    audio.data.inputParameterChanges = &changes;
    q.Block(audio);
    ASSERT_EQ(q.record.mParamChangeCount, 1u);
    EXPECT_EQ(q.record.mParamChanges[0].mId, 0u);
    EXPECT_FLOAT_EQ(q.record.mParamChanges[0].mValue, 0.75f);
}

// A macro source that moves each of its targets to its own value.
struct MacroTargets : ParamMappingMgr
{
    MacroTargets(uint32_t source, std::vector<uint32_t> targets)
        : ParamMappingMgr(nullptr, nullptr, nullptr), mSource(source), mTargets(std::move(targets))
    {
    }
    void ComputeMappedValues(uint32_t sourceId, float sourceValue,
                             std::vector<Velkaro::WrapperLib::MappedParamValue>& out) const noexcept override
    {
        out.clear();
        if (sourceId == mSource)
            for (const uint32_t target : mTargets)
                out.push_back({target, sourceValue});
    }
    uint32_t mSource;
    std::vector<uint32_t> mTargets;
};

// A macro source whose single line names a target of its own: the target's
// mirrored value follows the source's.
struct SingleLineMacro : MacroTargets
{
    using MacroTargets::MacroTargets;
    bool FindMappingTarget(uint32_t paramId, uint32_t& targetId,
                           uint32_t mappingIndex) const noexcept override
    {
        if (paramId != mSource || mappingIndex != 0 || mTargets.empty())
            return false;
        targetId = mTargets.front();
        return true;
    }
};

// The part slots' mirror follows what a macro of slot 0 moves there, so a
// relative controller or a takeover on the target starts from it: every
// target of a macro of several lines, the one target of a single-line
// control (the main slot's, a part slot's), and nothing of a macro whose
// target is no mappable of several lines.
TEST(ProcessDataManager, MacrosMoveTheMirrorOfTheirTargets)
{
    struct Case
    {
        const char* what;
        int32_t sourceLines;
        bool targetMappable;
        int32_t targetLines;
        uint32_t targetSlot;
        bool mirrored;
    };
    const Case cases[] = {
        {"a macro of two lines, target in slot 1", 2, true, 2, 1, true},
        {"a macro of two lines, target in slot 2", 2, true, 2, 2, true},
        {"a macro of two lines, target of one line", 2, true, 1, 1, false},
        {"a macro of two lines, target not mappable", 2, false, 2, 2, false},
        {"a single line to slot 2", 1, false, 0, 2, true},
        {"a single line to slot 0", 1, false, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Queues q;
        HostingParamInfo macro;
        macro.processorIndex = -1;
        macro.mappable = true;
        macro.mappingCount = c.sourceLines;
        const uint32_t source = q.params.Add(0, false, "Macro", "", macro);
        HostingParamInfo shown;
        shown.processorIndex = -1;
        shown.mappable = c.targetMappable;
        shown.mappingCount = c.targetLines;
        const uint32_t target = q.params.Add(c.targetSlot, false, "Target", "", shown);
        q.store.mValues[target] = 0.0f;
        q.processData.InitSlotParameterCache(c.targetSlot);
        ASSERT_EQ(q.processData.GetCachedParamValue(target), 0.0f);
        SingleLineMacro mapping(source, {target});
        q.store.mMappingMgr = &mapping;
        HostAudio audio(64);
        HostParameterChanges changes;
        changes.Add(source, {{0, 0.2}, {10, 0.7}});
        audio.data.inputParameterChanges = &changes;
        q.Block(audio);
        EXPECT_FLOAT_EQ(q.processData.GetCachedParamValue(target), c.mirrored ? 0.7f : 0.0f);
    }
}

// A macro reaches its targets at each of the host's points, each target's
// points adjacent and in time order; a target the engine does not know
// moves its reversed master instead, with the value turned over.
TEST(ProcessDataManager, AMacroMovesItsTargetsPointByPoint)
{
    struct Case
    {
        const char* what;
        bool direct;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"a reversed target", false, {0.8f, 0.4f, 0.1f}},
        {"a reversed target, then the master itself", true, {0.8f, 0.4f, 0.1f, 0.2f, 0.6f, 0.9f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Queues q;
        HostingParamInfo macro;
        macro.processorIndex = -1;
        macro.mappable = true;
        const uint32_t source = q.params.Add(0, false, "Macro", "", macro);
        HostingParamInfo reversed;
        reversed.processorIndex = -1;
        const uint32_t target = q.params.Add(0, false, "Reversed", "", reversed);
        q.params.mVst[0][HostingIndexOfParam(target)].info.reversedLinkMaster = q.gain;
        std::vector<uint32_t> targets{target};
        if (c.direct)
            targets.push_back(q.gain);
        MacroTargets mapping(source, targets);
        q.store.mMappingMgr = &mapping;
        HostAudio audio(64);
        HostParameterChanges changes;
        changes.Add(source, {{0, 0.2}, {10, 0.6}, {20, 0.9}});
        audio.data.inputParameterChanges = &changes;
        q.Block(audio);
        ASSERT_EQ(q.record.mParamChangeCount, c.expected.size());
        for (uint32_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(q.record.mParamChanges[i].mId, 0u) << i;
            EXPECT_NEAR(q.record.mParamChanges[i].mValue, c.expected[i], 1e-6f) << i;
            EXPECT_EQ(q.record.mParamChanges[i].mSampleOffset, static_cast<int32_t>(10 * (i % 3))) << i;
        }
    }
}

TEST(ProcessDataManager, NotificationsBeyondTheQueuesRoomAreCountedNotQueued)
{
    // A payload above the ring's largest is dropped only for a parameter
    // that may lose it; any other one arrives whole.
    for (const bool canLose : {true, false})
    {
        SCOPED_TRACE(canLose ? "may lose" : "may not lose");
        Queues q;
        auto& info = q.params.mInternal[0][HostingIndexOfParam(q.textId)].info;
        info.engine.engineKey = 2;
        info.canLoseMessageFromProcessor = canLose;
        std::vector<ParamDataChange> notifications(600);
        std::vector<uint8_t> small(8, 1);
        std::vector<uint8_t> huge(9000, 2);
        for (std::size_t i = 0; i < notifications.size(); ++i)
            notifications[i] = ParamDataChange{2, 0, i == 3 ? huge.size() : small.size(),
                                               i == 3 ? huge.data() : small.data()};
        HostAudio audio(64);
        q.Block(audio);
        q.record.mOutputNotifications = notifications.data();
        q.record.mOutputNotificationCount = static_cast<uint32_t>(notifications.size());
        ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
        EXPECT_EQ(q.processData.GetOverflows().mNotifications.load(), 600u - kMessageOutputQueueCapacity);
        EXPECT_EQ(q.processData.GetOverflows().mNotificationPayloads.load(), canLose ? 1u : 0u);
        q.processData.timerCallback();
        const std::size_t expected = kMessageOutputQueueCapacity - (canLose ? 1 : 0);
        ASSERT_EQ(q.store.mDataFromEngine.size(), expected);
        if (!canLose)
            EXPECT_EQ(q.store.mDataFromEngine[3].second, huge);
        q.processData.timerCallback();
        EXPECT_EQ(q.store.mDataFromEngine.size(), expected);
    }
}

TEST(ProcessDataManager, LargeNotificationsReuseTheirBlocksAndThoseBeyondThemAreCounted)
{
    Queues q;
    q.params.mInternal[0][HostingIndexOfParam(q.textId)].info.engine.engineKey = 2;
    std::vector<uint8_t> large(20000, 7);
    std::vector<uint8_t> beyond(LargePayloadPool::kBlockBytes + 1, 9);
    // More large notifications than blocks in one block: the rest are
    // counted; after the timer gave the blocks back, they serve again.
    std::vector<ParamDataChange> notifications(LargePayloadPool::kBlockCount + 2,
                                               ParamDataChange{2, 0, large.size(), large.data()});
    notifications.back() = ParamDataChange{2, 0, beyond.size(), beyond.data()};
    HostAudio audio(64);
    for (int round = 0; round < 2; ++round)
    {
        q.Block(audio);
        q.record.mOutputNotifications = notifications.data();
        q.record.mOutputNotificationCount = static_cast<uint32_t>(notifications.size());
        ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
        q.processData.timerCallback();
    }
    EXPECT_EQ(q.store.mDataFromEngine.size(), 2 * LargePayloadPool::kBlockCount);
    EXPECT_EQ(q.processData.GetOverflows().mLargePayloads.load(), 4u);
    for (const auto& [id, bytes] : q.store.mDataFromEngine)
        EXPECT_EQ(bytes, large);
}

TEST(ProcessDataManager, EngineIdsWithoutAParameterAreCountedAndTheRestDelivered)
{
    Queues q;
    std::vector<ParamValueChange> changes = {{0, 0, 0.5f}, {987654, 0, 0.25f}};
    uint8_t byte = 1;
    std::vector<ParamDataChange> notifications = {{987655, 0, 1, &byte}};
    HostAudio audio(64);
    q.Block(audio);
    q.record.mOutputParamChanges = changes.data();
    q.record.mOutputParamChangeCount = static_cast<uint32_t>(changes.size());
    q.record.mOutputNotifications = notifications.data();
    q.record.mOutputNotificationCount = 1;
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    EXPECT_EQ(q.processData.GetOverflows().mUnknownEngineIds.load(), 2u);
    EXPECT_EQ(q.processData.GetOverflows().mLastUnknownEngineId.load(), 987654u);
    q.processData.timerCallback();
    EXPECT_EQ(q.store.mFromEngine.size(), 1u);
}

// The audio thread converts an engine list value that names no item
// without logging; the timer writes the line with the numbers it compared.
TEST(ProcessDataManager, EngineValuesThatNameNoItemAreLoggedByTheTimerWithWhatTheyCompared)
{
    Velkaro::Testing::TempRoot root("tavorin-engine-mapping");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    Queues q({0, 7});
    HostingParamInfo info;
    ASSERT_TRUE(q.params.Describe(q.mode, info));
    // Engine step 2 of the four the engine declares for "Mode".
    std::vector<ParamValueChange> changes = {{info.engine.engineKey, 0, 0.6f}};
    HostAudio audio(64);
    q.Block(audio);
    q.record.mOutputParamChanges = changes.data();
    q.record.mOutputParamChangeCount = 1;
    log.Clear();
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    EXPECT_EQ(q.processData.GetOverflows().mMappingFaults.load(), 1u);
    EXPECT_TRUE(log.GetLines().empty()) << "the audio thread wrote " << log.GetLines().front();
    q.processData.timerCallback();
    for (const char* line :
         {"wrong value to map", "[LOG] ## inDesc.mName = Mode", "[LOG] ## processor_values_size = 2",
          "[LOG] ## processor_int = 2", "[LOG] ## nb_processor_values = 4"})
        EXPECT_TRUE(log.Contains("parameters", "error", line)) << line;
    log.Clear();
    q.processData.timerCallback();
    EXPECT_FALSE(log.Contains("parameters", "error", "wrong value to map")) << "one fault, one line";
}

// Refusals name where they were raised: the unit, its line and the
// operation, in front of the message.
TEST(ProcessDataManager, RefusalsCarryTheirSourceTagInFrontOfTheMessage)
{
    Velkaro::Testing::TempRoot root("tavorin-refusal-tags");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ninternal debug\n");
    Queues q;
    const std::vector<uint8_t> tooLong(65, 0);
    const float value = 0.5f;
    const struct
    {
        const char* what;
        std::function<void()> act;
        std::string operation;
        std::string message;
    } cases[] = {
        {"a second set-up", [&] { q.processData.SetUp(&q.store); }, "SetUp",
         "second call to this function processDataManager::SetUp should not happen"},
        {"an id of no slot",
         [&] { q.processData.PushParamDataFromProcessorNotify(1u << 30, &value, 4, q.slots); },
         "PushParamDataFromProcessorNotify", "out of range param id "},
        {"data longer than the parameter's",
         [&] { q.processData.PushParamDataFromProcessorNotify(q.textId, tooLong.data(), 65, q.slots); },
         "PushParamDataFromProcessorNotify", "message and data size are not coherent for param Text"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        c.act();
        // The messages hold no character that a pattern reads specially.
        const std::regex tagged("ProcessDataManager:[0-9]+ \\[ " + c.operation + " \\] " + c.message);
        bool found = false;
        for (const std::string& line : log.GetLines())
            found =
                found || (line.find(" | internal ") != std::string::npos && std::regex_search(line, tagged));
        EXPECT_TRUE(found) << c.what;
    }
}

// A value the slot's engine cannot take is refused with the controller
// route's own line, naming the parameter.
TEST(ProcessDataManager, AValueTheEngineCannotTakeIsRefusedWithTheRoutesLine)
{
    Velkaro::Testing::TempRoot root("tavorin-unbound-value");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmessage debug\n");
    Queues q;
    const uint32_t ghost = q.params.Add(0, false, "Ghost", "NoSuchEngineParameter");
    const float value = 0.5f;
    EXPECT_FALSE(q.processData.PushParamDataFromProcessorNotify(ghost, &value, 4, q.slots));
    EXPECT_TRUE(log.Contains("message", "error",
                             "PushParamDataFromProcessorNotify CreateParamPacket failed for param Ghost"));
}

// A block the engine cannot be given for want of output channels is refused
// on the audio thread without a line; the timer then writes the handler's
// line once, with the number of blocks refused.
TEST(ProcessDataManager, BlocksWithoutOutputChannelsAreLoggedByTheTimer)
{
    Velkaro::Testing::TempRoot root("tavorin-missing-outputs");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nexternal debug\n");
    Queues q;
    PlugInHandler* handler = q.slots.GetHandler(0);
    ASSERT_NE(handler, nullptr);
    struct Case
    {
        const char* what;
        bool table;       // the record has a channel table
        int32_t empty;    // the table's null channel, or -1
        uint32_t blocks;  // blocks refused before the timer runs
        std::string line; // what the timer writes
    };
    const Case cases[] = {
        {"no channel table", false, -1, 2, "Ctor failed or no output channel (2)"},
        {"second channel empty", true, 1, 1, "Output channel 1 empty (2 should have been allocated) (1)"},
        {"first channel empty", true, 0, 3, "Output channel 0 empty (2 should have been allocated) (3)"},
    };
    std::vector<float> left(64), right(64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostAudio audio(64);
        q.Block(audio);
        float* channels[2] = {left.data(), right.data()};
        if (c.empty >= 0)
            channels[c.empty] = nullptr;
        VelkaroProcessData record = q.record;
        record.mOutputs = c.table ? channels : nullptr;
        record.mOutputChannelCount = 2;
        log.Clear();
        for (uint32_t n = 0; n < c.blocks; ++n)
        {
            EXPECT_FALSE(handler->Process(&record));
            q.processData.TearDownVelkaroProcessData(0, record, audio.data, q.slots);
        }
        EXPECT_TRUE(log.GetLines().empty()) << "the audio thread wrote " << log.GetLines().front();
        q.processData.timerCallback();
        EXPECT_TRUE(log.Contains("external", "error", c.line)) << c.line;
        log.Clear();
        q.processData.timerCallback();
        EXPECT_FALSE(log.Contains("external", "error", "empty (")) << "one refusal, one line";
        EXPECT_FALSE(log.Contains("external", "error", "no output channel")) << "one refusal, one line";
    }
}

// A block torn down for a slot past every slot's storage is refused, and the
// timer, not the audio thread, says so; a slot the contents do not describe
// but storage has is refused without a word.
TEST(ProcessDataManager, TearDownOfASlotPastTheStorageIsLoggedByTheTimer)
{
    Velkaro::Testing::TempRoot root("tavorin-stranger-slot");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\n");
    const std::string line = "This function be called from the audio thread, OR the audio thread ID is wrong "
                             "which means another functions has been called from the wrong thread";
    Queues q;
    ASSERT_EQ(q.slots.GetSlotCount(), 1u);
    struct Case
    {
        uint32_t slot;
        bool logged;
    };
    for (const Case c : {Case{4, true}, Case{9, true}, Case{3, false}, Case{1, false}})
    {
        SCOPED_TRACE(c.slot);
        HostAudio audio(64);
        q.Block(audio);
        log.Clear();
        EXPECT_FALSE(q.processData.TearDownVelkaroProcessData(c.slot, q.record, audio.data, q.slots));
        EXPECT_TRUE(log.GetLines().empty()) << "the audio thread wrote " << log.GetLines().front();
        q.processData.timerCallback();
        EXPECT_EQ(log.Contains("process", "error", line + " (1)"), c.logged);
    }
}

// A plug-in object that throws while it takes an engine notification ends
// that slot's delivery for the tick with a line saying so; nothing escapes
// the timer, and the next tick delivers what was left.
TEST(ProcessDataManager, AThrowWhileDeliveringEndsTheSlotsTickWithALine)
{
    Velkaro::Testing::TempRoot root("tavorin-timer-throw");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmessage debug\n");
    Queues q;
    q.params.mInternal[0][HostingIndexOfParam(q.textId)].info.engine.engineKey = 2;
    uint8_t byte = 1;
    std::vector<ParamDataChange> notifications = {{2, 0, 1, &byte}, {2, 0, 1, &byte}};
    std::vector<ParamValueChange> changes = {{0, 0, 0.5f}};
    HostAudio audio(64);
    q.Block(audio);
    q.record.mOutputNotifications = notifications.data();
    q.record.mOutputNotificationCount = static_cast<uint32_t>(notifications.size());
    q.record.mOutputParamChanges = changes.data();
    q.record.mOutputParamChangeCount = 1;
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));

    q.store.mRefuseEngineData = true;
    q.processData.timerCallback();
    EXPECT_TRUE(
        log.Contains("message", "error", "ProcessDataManager::timerCallback working quit unexpectedly"));
    EXPECT_TRUE(log.Contains("message", "error", "[LOG] ## exception = refused by the store"));
    EXPECT_TRUE(log.Contains("message", "debug", "run ProcessDataManager::timerCallback"));
    EXPECT_TRUE(q.store.mFromEngine.empty()) << "the slot's values wait for the next tick";
    EXPECT_EQ(q.store.mTimerTicks, 1);

    q.store.mRefuseEngineData = false;
    q.processData.timerCallback();
    EXPECT_EQ(q.store.mDataFromEngine.size(), 1u) << "the notification after the refused one";
    EXPECT_EQ(q.store.mFromEngine.size(), 1u);
}

TEST(ProcessDataManager, FullOutputQueueDropsUntilTheTimerDrainsIt)
{
    Queues q;
    std::vector<ParamValueChange> changes(600, ParamValueChange{0, 0, 0.5f});
    HostAudio audio(64);
    for (int block = 0; block < 2; ++block)
    {
        q.Block(audio);
        q.record.mOutputParamChanges = changes.data();
        q.record.mOutputParamChangeCount = static_cast<uint32_t>(changes.size());
        ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    }
    EXPECT_EQ(q.processData.GetOverflows().mParamOutput.load(), 1u);
    q.processData.timerCallback();
    EXPECT_EQ(q.store.mFromEngine.size(), kParamOutputQueueCapacity);
    q.Block(audio);
    q.record.mOutputParamChanges = changes.data();
    q.record.mOutputParamChangeCount = 10;
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    q.processData.timerCallback();
    EXPECT_EQ(q.store.mFromEngine.size(), kParamOutputQueueCapacity + 10);
    EXPECT_EQ(q.store.mTimerTicks, 2);
}

// The data changes a block gives back are freed by the next tick, however
// many the release queue holds: a second block as large loses none.
TEST(ProcessDataManager, OneTickReleasesAFullQueueOfDataChanges)
{
    Queues q;
    std::vector<ParamDataChange> given(kDataReleaseQueueCapacity, ParamDataChange{2, 0, 0, nullptr});
    HostAudio audio(64);
    for (int block = 0; block < 2; ++block)
    {
        SCOPED_TRACE(block);
        q.Block(audio);
        q.record.mDataChanges = given.data();
        q.record.mDataChangeCount = static_cast<uint32_t>(given.size());
        ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
        EXPECT_EQ(q.record.mDataChangeCount, 0u);
        EXPECT_EQ(q.processData.GetOverflows().mDataRelease.load(), 0u);
        q.processData.timerCallback();
    }
}

// While its owner is still being set up, the engine's output waits in the
// queues; the first tick after that delivers all of it, in order.
TEST(ProcessDataManager, EngineOutputWaitsUntilTheOwnerIsReady)
{
    Queues q;
    q.store.mReady = false;
    std::vector<ParamValueChange> changes{{0, 0, 0.25f}, {0, 0, 0.75f}};
    HostAudio audio(64);
    q.Block(audio);
    q.record.mOutputParamChanges = changes.data();
    q.record.mOutputParamChangeCount = static_cast<uint32_t>(changes.size());
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    q.processData.timerCallback();
    EXPECT_TRUE(q.store.mFromEngine.empty());
    EXPECT_EQ(q.store.mTimerTicks, 0);
    q.store.mReady = true;
    q.processData.timerCallback();
    ASSERT_EQ(q.store.mFromEngine.size(), 2u);
    EXPECT_FLOAT_EQ(q.store.mFromEngine[0].second, 0.25f);
    EXPECT_FLOAT_EQ(q.store.mFromEngine[1].second, 0.75f);
}

// Host automation of a parameter reaches the parameters linked to it at
// their slots' next set-up, every point in order; not while a mapping is
// being edited.
TEST(ProcessDataManager, HostAutomationFollowsLinksAtTheNextBlock)
{
    for (const bool editing : {false, true})
    {
        SCOPED_TRACE(editing);
        Queues q;
        ParamMappingMgr mapping(nullptr, nullptr, nullptr);
        mapping.SetMappingEdit(2, editing);
        q.store.mMappingMgr = &mapping;
        const uint32_t mod = q.params.Add(0, false, "Mod", "");
        q.store.mLinks[mod] = {q.gain};
        HostParameterChanges changes;
        changes.Add(mod, {{0, 0.25}, {10, 0.75}});
        HostAudio automated(64);
        automated.data.inputParameterChanges = &changes;
        q.Block(automated);
        EXPECT_EQ(q.record.mParamChangeCount, 0u);
        HostAudio next(64);
        q.Block(next);
        if (editing)
        {
            EXPECT_EQ(q.record.mParamChangeCount, 0u);
            continue;
        }
        ASSERT_EQ(q.record.mParamChangeCount, 2u);
        EXPECT_EQ(q.record.mParamChanges[0].mSampleOffset, 0);
        EXPECT_FLOAT_EQ(q.record.mParamChanges[0].mValue, 0.25f);
        EXPECT_EQ(q.record.mParamChanges[1].mSampleOffset, 10);
        EXPECT_FLOAT_EQ(q.record.mParamChanges[1].mValue, 0.75f);
        EXPECT_FLOAT_EQ(q.processData.GetCachedParamValue(q.gain), 0.75f);
    }
}

// A slot the mixer holds brings its own handler: its block is set up and
// torn down with it, and the other slots' handlers are asked for only when a
// value goes on to another slot. Here every value stays in slot 0, so the
// lookup is never asked, yet host automation and its link reach the engine.
TEST(ProcessDataManager, HeldSlotsBlockUsesTheHandlerItBrings)
{
    struct CountingLookup final : SlotHandlerLookup
    {
        explicit CountingLookup(PlugInsManager& slots) : mSlots(slots) {}
        PlugInHandler* GetHandler(uint32_t slot) const noexcept override
        {
            ++mAsked;
            return mSlots.GetHandler(slot);
        }
        PlugInsManager& mSlots;
        mutable int mAsked = 0;
    };
    Queues q;
    ParamMappingMgr mapping(nullptr, nullptr, nullptr);
    q.store.mMappingMgr = &mapping;
    const uint32_t mod = q.params.Add(0, false, "Mod", "");
    q.store.mLinks[mod] = {q.gain};
    CountingLookup others(q.slots);
    PlugInHandler* handler = q.slots.GetHandler(0);
    ASSERT_NE(handler, nullptr);
    const HeldSlot held{0, handler, q.slots.GetProcessorIdOfSlot(0), &others};

    HostParameterChanges changes;
    changes.Add(q.gain, {{0, 0.5}});
    changes.Add(mod, {{4, 0.25}});
    HostAudio automated(64);
    automated.data.inputParameterChanges = &changes;
    ASSERT_TRUE(q.processData.SetUpVelkaroProcessData(automated.data, q.record, held));
    ASSERT_EQ(q.record.mParamChangeCount, 1u);
    EXPECT_FLOAT_EQ(q.record.mParamChanges[0].mValue, 0.5f);
    EXPECT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, automated.data, *handler));

    HostAudio next(64);
    ASSERT_TRUE(q.processData.SetUpVelkaroProcessData(next.data, q.record, held));
    ASSERT_EQ(q.record.mParamChangeCount, 1u);
    EXPECT_EQ(q.record.mParamChanges[0].mSampleOffset, 4);
    EXPECT_FLOAT_EQ(q.record.mParamChanges[0].mValue, 0.25f);
    EXPECT_EQ(others.mAsked, 0);

    // A slot without a handler sets up nothing.
    const HeldSlot empty{0, nullptr, -1, &others};
    EXPECT_FALSE(q.processData.SetUpVelkaroProcessData(next.data, q.record, empty));
    EXPECT_EQ(q.record.mParamChangeCount, 0u);
}

// The tick of an instance the host does not process stops once it has
// handed everything over, so that idle instances never wake; the first
// block that leaves it work, or work queued for the message thread, starts
// it again at the fast pace through the message loop. Blocks whose engine
// sent nothing, as a host's blocks of silence, let it stop as well and do
// not start it again.
TEST(ProcessDataManager, TheTickStopsWhileNoBlockLeavesItWorkAndABlockThatDoesOrAWakeStartsIt)
{
    std::vector<ParamValueChange> value = {{0, 0, 0.5f}};
    const auto block = [&value](Queues& q, HostAudio& audio, bool withValue)
    {
        q.Block(audio);
        if (withValue)
        {
            q.record.mOutputParamChanges = value.data();
            q.record.mOutputParamChangeCount = 1;
        }
        return q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots);
    };
    const auto tickUntilItStops = [](Queues& q)
    {
        for (int i = 0; i + 1 < ProcessDataManager::kTicksBeforeSlowing; ++i)
            q.processData.timerCallback();
        EXPECT_TRUE(q.processData.isTimerRunning());
        q.processData.timerCallback();
        EXPECT_FALSE(q.processData.isTimerRunning());
        EXPECT_TRUE(q.processData.IsTickAsleep());
    };
    for (const bool byBlock : {true, false})
    {
        SCOPED_TRACE(byBlock ? "woken by a block" : "woken by queued work");
        Queues q;
        EXPECT_EQ(q.processData.getTimerInterval(), ProcessDataManager::kActiveTickMs);
        tickUntilItStops(q);
        HostAudio audio(64);
        ASSERT_TRUE(block(q, audio, false));
        EXPECT_TRUE(q.processData.IsTickAsleep()) << "a block that left nothing woke the tick";
        if (byBlock)
            ASSERT_TRUE(block(q, audio, true));
        else
            q.processData.WakeTick();
        EXPECT_FALSE(q.processData.IsTickAsleep());
        ASSERT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                juce::dispatchNextMessageOnSystemQueue(true);
                return q.processData.isTimerRunning();
            }))
            << "the stopped tick did not start again";
        EXPECT_EQ(q.processData.getTimerInterval(), ProcessDataManager::kActiveTickMs);
        // Blocks that leave work at every tick keep it running.
        for (int i = 0; i < 2 * ProcessDataManager::kTicksBeforeSlowing; ++i)
        {
            ASSERT_TRUE(block(q, audio, true));
            q.processData.timerCallback();
        }
        EXPECT_TRUE(q.processData.isTimerRunning());
        EXPECT_EQ(q.processData.getTimerInterval(), ProcessDataManager::kActiveTickMs);
        EXPECT_FALSE(q.store.mFromEngine.empty()) << "the values were not handed over";
        // Blocks that leave nothing at every tick let it stop.
        for (int i = 0; i < ProcessDataManager::kTicksBeforeSlowing; ++i)
        {
            ASSERT_TRUE(block(q, audio, false));
            q.processData.timerCallback();
        }
        EXPECT_FALSE(q.processData.isTimerRunning()) << "blocks of silence kept the tick running";
        EXPECT_TRUE(q.processData.IsTickAsleep());
    }
}

// Engine values of parameters marked for realtime MIDI also go to the
// hardware output's queue; others do not. The queue is filled up to one free
// place first, so what the block adds shows as records dropped.
TEST(ProcessDataManager, RealtimeMidiValuesReachTheHardwareOutputQueue)
{
    for (const bool realtime : {true, false})
    {
        SCOPED_TRACE(realtime);
        Queues q;
        OutputMidiManager hardware(nullptr);
        q.processData.SetOutputMidiManager(&hardware);
        q.params.mVst[0][HostingIndexOfParam(q.gain)].info.realtimeMidi = realtime;
        for (std::size_t i = 0; i + 1 < OutputMidiManager::kFeedbackQueueCapacity; ++i)
            ASSERT_TRUE(hardware.AddParameterPacketOnAudioMidiOutputQueue({q.gain, 0, 0.0f}));
        const uint32_t key = q.params.mVst[0][HostingIndexOfParam(q.gain)].info.engine.engineKey;
        std::vector<ParamValueChange> changes(2, ParamValueChange{key, 0, 0.5f});
        HostAudio audio(64);
        q.Block(audio);
        q.record.mOutputParamChanges = changes.data();
        q.record.mOutputParamChangeCount = static_cast<uint32_t>(changes.size());
        ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
        EXPECT_EQ(hardware.TakeDroppedFeedbackCount(), realtime ? 1u : 0u);
        q.processData.SetOutputMidiManager(nullptr);
    }
}

// Each engine feedback stream fills its own ring as far as the ring has room;
// an engine that reports more streams than there are rings fills none.
TEST(ProcessDataManager, FeedbackStreamsFillTheirRingsAsFarAsTheyHaveRoom)
{
    Queues q;
    // 200 values each at 1000 values per second.
    q.processData.SetFeedbackStreamCount(0, 2, 1000.0f);
    ASSERT_NE(q.processData.GetFeedbackStream(0, 1), nullptr);
    EXPECT_EQ(q.processData.GetFeedbackStream(0, 2), nullptr);
    EXPECT_EQ(q.processData.GetFeedbackStream(3, 0), nullptr);
    std::vector<float> first(150, 0.25f);
    std::vector<float> second(150, 0.5f);
    float* streams[3] = {first.data(), second.data(), first.data()};
    HostAudio audio(150);
    const auto block = [&](uint32_t count)
    {
        q.Block(audio);
        q.record.mAuxOutputs = streams;
        q.record.mAuxOutputChannelCount = count;
        q.record.mFrameCount = 150;
        return q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots);
    };
    ASSERT_TRUE(block(2));
    ASSERT_TRUE(block(2));
    FeedbackStreamBuffer& ring = *q.processData.GetFeedbackStream(0, 1);
    ASSERT_EQ(ring.GetMaxValues(), 200u);
    std::vector<float> out(400, 0.0f);
    EXPECT_EQ(ring.Pop(out.data(), out.size()), 200u);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[199], 0.5f);
    EXPECT_EQ(q.processData.GetFeedbackStream(0, 0)->GetReadyCount(), 200u);

    ASSERT_TRUE(block(3));
    EXPECT_EQ(q.processData.GetOverflows().mFeedbackStreams.load(), 1u);
    EXPECT_EQ(ring.GetReadyCount(), 0u);
}

TEST(ProcessDataManager, EngineNotesReachTheHostAndLightTheKeyboard)
{
    Queues q;
    HostAudio audio(64);
    q.Block(audio);
    VelkaroMIDIPacket out[] = {Velkaro::Processor::MakeMidiPacket(0x90, 60, 100),
                               Velkaro::Processor::MakeMidiPacket(0xB0, 7, 100),
                               Velkaro::Processor::MakeMidiPacket(0x81, 61, 0)};
    out[0].mSampleOffset = 12;
    q.record.mOutputEvents = out;
    q.record.mOutputEventCount = 3;
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(0, q.record, audio.data, q.slots));
    ASSERT_EQ(audio.outputEvents.mEvents.size(), 2u);
    EXPECT_EQ(audio.outputEvents.mEvents[0].type, Steinberg::Vst::Event::kNoteOnEvent);
    EXPECT_EQ(audio.outputEvents.mEvents[0].sampleOffset, 12);
    EXPECT_FLOAT_EQ(audio.outputEvents.mEvents[0].noteOn.velocity, 100.0f / 127.0f);
    EXPECT_EQ(audio.outputEvents.mEvents[1].type, Steinberg::Vst::Event::kNoteOffEvent);
    EXPECT_EQ(audio.outputEvents.mEvents[1].noteOff.channel, 1);
    q.processData.timerCallback();
    const uint32_t first = static_cast<uint32_t>(q.params.mReserved[{0, 0}]);
    ASSERT_EQ(q.store.mFromEngine.size(), 2u);
    EXPECT_EQ(q.store.mFromEngine[0].first, first + 60);
    EXPECT_FLOAT_EQ(q.store.mFromEngine[0].second, 100.0f / 127.0f);
    EXPECT_EQ(q.store.mFromEngine[1].first, first + 61);
    EXPECT_EQ(q.store.mFromEngine[1].second, 0.0f);
}

// A part slot's notes light its keyboard at the key that was pressed, not
// at the transposed note it plays, and slot 0's keyboard at that key too.
TEST(ProcessDataManager, PartSlotNotesLightTheKeysThatWerePressed)
{
    Queues q;
    q.params.mHasInstrument[1] = true;
    const auto setting = [&q](uint32_t reserved, uint32_t items, uint32_t item)
    { return AddReservedSetting(q, reserved, items, item); };
    setting(32, 25, 14); // slot 1 two semitones up
    HostingParamInfo key;
    key.processorIndex = -1;
    for (int k = 0; k < 128; ++k)
    {
        const uint32_t id = q.params.Add(1, true, "KeyboardNote" + std::to_string(k + 1), "", key);
        if (k == 0)
            q.params.mReserved[{1, 0}] = id;
    }
    std::vector<VelkaroMIDIPacket> list(4);
    VelkaroProcessData record{};
    record.mEvents = list.data();
    q.processData.ProcessMidiEventInSlots(1, record, Velkaro::Processor::MakeMidiPacket(0x90, 50, 100),
                                          false);
    ASSERT_EQ(record.mEventCount, 1u);
    ASSERT_EQ(list[0].mData[1], 52);
    HostAudio audio(64);
    ASSERT_TRUE(q.processData.TearDownVelkaroProcessData(1, record, audio.data, *q.slots.GetHandler(0)));
    q.processData.timerCallback();
    const uint32_t first0 = static_cast<uint32_t>(q.params.mReserved[{0, 0}]);
    const uint32_t first1 = static_cast<uint32_t>(q.params.mReserved[{1, 0}]);
    std::vector<std::pair<uint32_t, float>> lit = q.store.mFromEngine;
    std::sort(lit.begin(), lit.end());
    const std::vector<std::pair<uint32_t, float>> expected = {{first0 + 50, 100.0f / 127.0f},
                                                              {first1 + 50, 100.0f / 127.0f}};
    EXPECT_EQ(lit, expected);
}

TEST(PayloadRing, AllocatesInOrderAndRefusesWhatItCannotHold)
{
    PayloadRing ring;
    EXPECT_EQ(ring.Allocate(PayloadRing::kLargestPayload + 1), nullptr);
    void* first = ring.Allocate(8192);
    ASSERT_NE(first, nullptr);
    std::vector<void*> held{first};
    while (void* next = ring.Allocate(8192))
        held.push_back(next);
    EXPECT_EQ(held.size(), 5u); // 4 x 8192 to the wrap threshold, one past it
    EXPECT_THROW(ring.Release(held[1], 8192), std::logic_error);
    EXPECT_THROW(ring.Release(nullptr, 1), std::logic_error);
    EXPECT_THROW(ring.CheckNextPayload(held[2]), std::logic_error);
    ring.CheckNextPayload(held[0]);
    ring.Release(held[0], 8192);
    // The freed room at the start is reused once the end is passed.
    void* wrapped = ring.Allocate(100);
    EXPECT_EQ(wrapped, held[0]);
}

// A ring holds its own bytes and no others; every processor data manager
// has one, and the bytes payloads never reached cost no resident memory.
TEST(PayloadRing, HoldsItsOwnBytesAndKeepsThoseNotReachedOffResidentMemory)
{
    PayloadRing ring;
    auto* start = static_cast<uint8_t*>(ring.Allocate(100));
    ASSERT_NE(start, nullptr);
    const struct
    {
        const void* payload;
        bool held;
    } cases[] = {{start, true},
                 {start + 99, true},
                 {start + PayloadRing::kBytes - 1, true},
                 {start + PayloadRing::kBytes, false},
                 {start - 1, false},
                 {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ring.Holds(c.payload), c.held) << static_cast<const uint8_t*>(c.payload) - start;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    constexpr int kCount = 32;
    std::vector<std::unique_ptr<PayloadRing>> rings;
    const long before = Velkaro::Testing::ResidentBytes();
    ASSERT_GT(before, 0);
    for (int i = 0; i < kCount; ++i)
    {
        rings.push_back(std::make_unique<PayloadRing>());
        std::memset(rings.back()->Allocate(100), 1, 100);
    }
    const long grown = Velkaro::Testing::ResidentBytes() - before;
    EXPECT_LT(grown, kCount * static_cast<long>(PayloadRing::kBytes) / 4)
        << grown / 1024 << " KiB resident for " << kCount << " rings";
#endif
}

} // namespace
