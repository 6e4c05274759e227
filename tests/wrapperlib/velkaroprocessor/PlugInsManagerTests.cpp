// ctest-labels: tsan
#include "EmptiedSetLog.h"
#include "HostingFixtures.h"
#include "LoggedMessage.h"

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/TestEngineSetLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{

using namespace Velkaro::WrapperLib;
using namespace Velkaro::WrapperLib::Testing;

// The name "engine" and the id 0 are repeated in expected log lines and in the InitPlugin calls
// below, so changing them here changes those too.
std::vector<ProcessorEntry> OneProcessor(const std::string& file)
{
    return {ProcessorEntry{file, "engine", 0, true}};
}

// A manager taken through the whole loading sequence: library folder, description, hosting
// parameters, then the factories. The constructor asserts nothing; it keeps both results, so that
// a test can also study a load that fails.
struct LoadedSlots
{
    // The file counts only when no processors are given; otherwise the list describes everything,
    // as in the test of the failed load.
    explicit LoadedSlots(const std::string& file, std::vector<ProcessorEntry> processors = {})
    {
        // Must come before the factories are loaded, since the entries carry bare file names that
        // are looked up in this folder.
        manager.SetLibraryFolders({TAVORIN_TEST_ENGINE_DIR});
        initOk = manager.Init(&store, processors.empty() ? OneProcessor(file) : std::move(processors));
        manager.SetHostingParams(&params);
        loadOk = manager.LoadPlugInsFactories();
    }

    // The store and the parameters are declared before the manager, which is handed their
    // addresses, so they are destroyed after it.
    ParameterStore store;
    TableHostingParams params;
    PlugInsManager manager;
    bool initOk = false;
    bool loadOk = false;
};

// Each row loads one library into a manager of its own and checks the load's result, the log and
// what slot 0 then holds.
TEST(PlugInsManager, LoadsWorkingLibrariesAndSurvivesBrokenOnes)
{
    struct Case
    {
        std::string file;
        bool loads;
        // Whether the slot must hold a MultiPlugInHandler, the handler with a second engine in
        // front, rather than a plain PlugInHandler.
        bool multi;
    };
    const Case cases[] = {
        {TestEngineFile("good"), true, false},
        {"./" + TestEngineFile("good"), true, false}, // found again without "./"
        {TestEngineFile("preprocessor"), true, true},
        {TestEngineFile("nosymbol"), false, false},
        {TestEngineFile("nullfactory"), false, false},
        {TestEngineFile("hugeblock"), false, false}, // refuses its set-up: the slot stays empty
        {"libnotThere.so", false, false},
        {"libtestEngine_goo.so", false, false}, // a prefix of a real name is not that name
        {"", false, false},
    };
    Velkaro::Testing::TempRoot root("tavorin-slots");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\ninternal debug\n");
        LoadedSlots slots(c.file);
        // Describing a processor succeeds even when its library cannot be loaded; that shows only
        // in the loading step.
        ASSERT_TRUE(slots.initOk);
        EXPECT_EQ(slots.loadOk, c.loads);
        // On a surprise the whole log is printed, with each line's full length in brackets and its
        // text cut at 300 characters. ADD_FAILURE does not stop the test, so every line comes out.
        if (slots.loadOk != c.loads)
            for (const std::string& line : log.GetLines())
                ADD_FAILURE() << "[" << line.size() << "] " << line.substr(0, 300);
        // A library that does not load always says why.
        if (!c.loads)
            EXPECT_TRUE(log.Contains("internal", "error", "could not load the engine") ||
                        log.Contains("internal", "error", "could not set up the engine"));
        // The slot exists whether or not its engine loaded: the count comes from the description.
        EXPECT_EQ(slots.manager.GetSlotCount(), 1u);
        PlugInHandler* handler = slots.manager.GetHandler(0);
        if (!c.loads)
        {
            EXPECT_EQ(handler, nullptr);
            // An empty slot answers -1, since 0 is a real processor id.
            EXPECT_EQ(slots.manager.GetProcessorIdOfSlot(0), -1);
            continue;
        }
        ASSERT_NE(handler, nullptr);
        EXPECT_TRUE(handler->IsInitialized());
        // The dynamic type is what tells the two kinds apart, as GetHandler returns the base class
        // for both.
        EXPECT_EQ(dynamic_cast<MultiPlugInHandler*>(handler) != nullptr, c.multi);
        EXPECT_EQ(slots.manager.GetProcessorIdOfSlot(0), 0);
        EXPECT_EQ(handler->GetLatency(), 32u);
        // The preprocessor library puts two engines of three keys each behind one handler, so 3 +
        // 3 = 6.
        EXPECT_EQ(handler->GetKeyCount(), c.multi ? 6u : 3u);
    }
}

// One processor gets one slot; two or three get three. Callers must therefore not take the slot
// count for the processor count.
TEST(PlugInsManager, SlotCountFollowsTheProcessorCount)
{
    const std::string good = TestEngineFile("good");
    struct Case
    {
        std::vector<ProcessorEntry> processors;
        uint32_t slots;
    };
    const Case cases[] = {
        {{{good, "a", 0, true}}, 1},
        {{{good, "a", 0, true}, {good, "b", 1, false}}, 3},
        {{{good, "a", 0, true}, {good, "b", 1, false}, {good, "c", 2, false}}, 3},
    };
    for (const Case& c : cases)
    {
        ParameterStore store;
        PlugInsManager manager;
        // The description alone settles the count: no folder is set and no library is loaded here.
        ASSERT_TRUE(manager.Init(&store, c.processors));
        EXPECT_EQ(manager.GetSlotCount(), c.slots);
    }
}

// The rows break one rule each: an entry without a name, a single entry whose id is 1 instead of
// 0, and two entries that share id 0. A library that cannot be found is no reason for Init to
// refuse, so the file name plays no part in it.
TEST(PlugInsManager, RefusesBadProcessorDescriptions)
{
    ParameterStore store;
    const std::vector<ProcessorEntry> bad[] = {
        {{"lib.so", "", 0, true}},
        {{"lib.so", "a", 1, true}},
        {{"lib.so", "a", 0, true}, {"lib.so", "b", 0, false}},
    };
    for (const auto& processors : bad)
    {
        PlugInsManager manager;
        EXPECT_FALSE(manager.Init(&store, processors));
    }
}

// What goes wrong while the engines are described, loaded and put into
// slots says so in its own words.
TEST(PlugInsManager, LoadingFailuresSayWhyInTheirOwnWords)
{
    const std::string good = TestEngineFile("good");
    struct Case
    {
        const char* what;
        std::vector<ProcessorEntry> processors;
        // What the case does once the manager is set up; its result.
        std::function<bool(PlugInsManager&)> act;
        bool result;
        // Needed beside the result because one failure can log in two categories: the missing
        // library has one row for "process" and one for "internal".
        const char* category;
        const char* head; // the message, or how it begins
        const char* tail; // how it ends; the whole message when head is empty
    };
    const auto load = [](PlugInsManager& manager) { return manager.LoadPlugInsFactories(); };
    // "Loaded twice" expects true although an error is logged: the second load does nothing and
    // counts as a success. The two bad slots differ in wording: 3 is past the three slots a
    // manager can have, while 1 is only past the single slot of this one, so that message adds the
    // size.
    const Case cases[] = {
        {"unnamed processor",
         {{good, "", 0, true}},
         nullptr,
         false,
         "description",
         "",
         "one of the processor is bad"},
        {"described again after loading", OneProcessor(good),
         [](PlugInsManager& manager)
         {
             ParameterStore store;
             // The && keeps a failed load from passing for the refusal under test: Init would then
             // not run, and its "twice the same" line would not be in the log.
             return manager.LoadPlugInsFactories() &&
                    manager.Init(&store, OneProcessor(TestEngineFile("good")));
         },
         false, "description",
         "twice the same \n[LOG] ## desc.mProcessorId = 0\n[LOG] ## desc.mProcessorInstanceName = engine\n "
         "ProcessorDescriptor state:\n ProcessorDescriptor idx0 Type:",
         ""},
        {"loaded twice", OneProcessor(good),
         [](PlugInsManager& manager)
         { return manager.LoadPlugInsFactories() && manager.LoadPlugInsFactories(); },
         true, "internal", "", "Plugins already loaded, no need to reload"},
        {"library not there", OneProcessor("libnotThere.so"), load, false, "process", "",
         "unable to find lib: libnotThere.so"},
        {"library not there", OneProcessor("libnotThere.so"), load, false, "internal", "",
         "could not load the engine \n[LOG] ## processor_name.c_str() = engine"},
        {"no factory entry", OneProcessor(TestEngineFile("nosymbol")), load, false, "process",
         "Factory Create Error : ", ""},
        {"no factory", OneProcessor(TestEngineFile("nullfactory")), load, false, "process", "",
         "ERROR : Factory could not be created"},
        {"no factory, put into a slot", OneProcessor(TestEngineFile("nullfactory")),
         [](PlugInsManager& manager)
         {
             // The result is dropped because this load is bound to fail; the case is about what
             // InitPlugin says when it is called all the same.
             manager.LoadPlugInsFactories();
             // The arguments are processor, slot and instrument. Instrument 53 is one that is not
             // driven through the first-generation form.
             return manager.InitPlugin(0, 0, 53);
         },
         false, "process", "", "invalid handler 0 for mPlugInFactories"},
        {"slot 3", OneProcessor(good),
         [](PlugInsManager& manager)
         { return manager.LoadPlugInsFactories() && manager.InitPlugin(0, 3, 53); },
         false, "process", "", "invalid processor slot id:3"},
        {"slot beyond the slots", OneProcessor(good),
         [](PlugInsManager& manager)
         { return manager.LoadPlugInsFactories() && manager.InitPlugin(0, 1, 53); },
         false, "process", "", "invalid processor slot id:1 (mSlotIdToProcessorIdCache Size:1)"},
        {"unknown processor", OneProcessor(good),
         [](PlugInsManager& manager)
         { return manager.LoadPlugInsFactories() && manager.InitPlugin(5, 0, 53); },
         false, "process", "", "invalid processorid 5 for mPlugInFactories"},
    };
    Velkaro::Testing::TempRoot root("tavorin-slots");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velkaro::Testing::LogCapture log(
            root.GetPath(), "LogInRelease 1\nprocess debug\ninternal debug\ndescription debug\n");
        ParameterStore store;
        TableHostingParams params;
        PlugInsManager manager;
        manager.SetLibraryFolders({TAVORIN_TEST_ENGINE_DIR});
        // Kept rather than asserted, because for the row without an action this is the result
        // under test.
        const bool described = manager.Init(&store, c.processors);
        manager.SetHostingParams(&params);
        // Rows with an action are judged by it, rows without one by Init. Either way the call is
        // made before the log is read on the next line.
        EXPECT_EQ(c.act ? c.act(manager) : described, c.result);
        EXPECT_TRUE(LoggedError(log, c.category, c.head, c.tail));
    }
}

// With a single processor only slot 0 exists. Filling another slot is refused, and asking about
// one gives null or -1, never a read past the slots.
TEST(PlugInsManager, SlotIndicesAreCheckedAgainstTheRealSlots)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    EXPECT_FALSE(slots.manager.InitPlugin(0, 3, 53));
    EXPECT_FALSE(slots.manager.InitPlugin(0, 1, 53)); // one processor: one slot
    EXPECT_EQ(slots.manager.GetHandler(1), nullptr);
    EXPECT_EQ(slots.manager.GetProcessorIdOfSlot(7), -1);
}

// Two processors make three slots, and only the first processor has a library. The test follows
// what a failure does to a slot that is in use and to one that was never filled.
TEST(PlugInsManager, FailedLoadLeavesTheSlotEmpty)
{
    const std::string good = TestEngineFile("good");
    LoadedSlots slots(good, {{good, "a", 0, true}, {"libnotThere.so", "b", 1, false}});
    // The overall result is false although processor 0 loaded and slot 0 is in use, so a false
    // here does not mean that no slot can play.
    EXPECT_FALSE(slots.loadOk);
    ASSERT_NE(slots.manager.GetHandler(0), nullptr);
    // Processor 0 goes into slot 1 as well, so that the slot holds something that the failing call
    // below has to remove.
    ASSERT_TRUE(slots.manager.InitPlugin(0, 1, 53));
    EXPECT_NE(slots.manager.GetHandler(1), nullptr);
    // Processor 1 has no factories: the slot is emptied, not half-updated.
    EXPECT_FALSE(slots.manager.InitPlugin(1, 1, 53));
    EXPECT_EQ(slots.manager.GetHandler(1), nullptr);
    EXPECT_EQ(slots.manager.GetProcessorIdOfSlot(1), -1);
    // Processor 9 was never described; slot 2 was empty before and must still be empty after the
    // refusal.
    EXPECT_FALSE(slots.manager.InitPlugin(9, 2, 53));
    EXPECT_EQ(slots.manager.GetProcessorIdOfSlot(2), -1);
    // Emptying an empty slot is fine.
    EXPECT_TRUE(slots.manager.InitPlugin(-1, 2, 53));
}

// The binding reads a descriptor's flag word through the hosting view,
// which passes the bits on as they are: each bit the binding tests is the
// descriptor's bit of that name ("savedinstate" 0x1, "savedinpreset" 0x2,
// 0x4, "ignoreonload" 0x10, "optimizeload" 0x800).
TEST(PlugInsManager, BindingFlagsAreTheDescriptorsFlagBits)
{
    // The value is written out a third time as a plain number, so that moving the binding's bit
    // and the descriptor's bit together still fails. In the third row the two constants have
    // different names but the same bit.
    struct Case
    {
        const char* what;
        uint32_t binding;
        uint64_t descriptor;
        uint32_t value;
    };
    const Case cases[] = {
        {"savedinstate", HostingParamInfo::kSavedInState, ParamDescriptor::kSavedInState, 0x1},
        {"savedinpreset", HostingParamInfo::kSavedInPreset, ParamDescriptor::kSavedInPreset, 0x2},
        {"0x4", HostingParamInfo::kFlag4, ParamDescriptor::kSavedInPrefFile, 0x4},
        {"ignoreonload", HostingParamInfo::kIgnoreOnLoad, ParamDescriptor::kIgnoreOnLoad, 0x10},
        {"optimizeload", HostingParamInfo::kOptimizeLoad, ParamDescriptor::kOptimizeLoad, 0x800},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.binding, c.value) << c.what;
        EXPECT_EQ(c.descriptor, c.value) << c.what;
    }
}

// One instrument of the table is driven through the first-generation form
// whatever its engine reports: its handler keeps only the first three fields
// of the engine's information and no generation, so it is set up without a
// block size and processed without the rebufferizer.
TEST(PlugInsManager, OneInstrumentIsDrivenThroughTheFirstGenerationForm)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    // A copy, not a reference: slot 0 is filled again below, and for instrument 16 its handler
    // then reports a generation and a latency of 0.
    const Velkaro::Processor::ProcessorInfo reported = slots.manager.GetHandler(0)->GetInfo();
    // The engine must itself report a later generation, or a 0 below would not show that the
    // handler had dropped it.
    ASSERT_GE(reported.mVersion, 2u);
    struct Case
    {
        int32_t instrument;
        bool firstForm;
    };
    // The neighbours 15 and 17 pin the special case to 16 alone. Because 16 runs first, the rows
    // after it also show that the form does not stick to the slot.
    for (const Case c : {Case{16, true}, Case{15, false}, Case{17, false}, Case{53, false}})
    {
        SCOPED_TRACE(c.instrument);
        ASSERT_TRUE(slots.manager.InitPlugin(0, 0, c.instrument));
        // Fetched anew in each pass, after the slot has been filled; a pointer from the pass
        // before must not be relied on.
        const PlugInHandler* handler = slots.manager.GetHandler(0);
        ASSERT_NE(handler, nullptr);
        const Velkaro::Processor::ProcessorInfo& info = handler->GetInfo();
        EXPECT_EQ(info.mParameterNumber, reported.mParameterNumber);
        EXPECT_EQ(info.mOutputChannels, reported.mOutputChannels);
        EXPECT_EQ(info.mInputChannels, reported.mInputChannels);
        EXPECT_EQ(info.mVersion, c.firstForm ? 0u : reported.mVersion);
        EXPECT_EQ(info.mLatency, c.firstForm ? 0u : reported.mLatency);
        EXPECT_EQ(handler->GetRebufferizer().IsInitialised(), !c.firstForm);
    }
}

// A value the message thread hands the engine directly waits while the audio
// side holds the slot, and goes through once it is released.
TEST(PlugInsManager, DirectEngineSetsWaitWhileTheAudioSideHoldsTheSlot)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    ASSERT_TRUE(slots.manager.InitPlugin(0, 0, 53));
    ProcessorSlotFlags& flags = slots.manager.GetSlotFlags(0);
    // The test's own thread plays the audio side and takes the slot before the second thread
    // starts, so that thread finds it held.
    ASSERT_TRUE(flags.TryTakeForAudio());
    std::atomic<bool> done{false};
    std::thread control(
        [&]
        {
            slots.manager.SetEngineParameter(0, 0, 0.5f);
            done = true;
        });
    // Gives the second thread time to reach the wait. If it starts late, the value is not through
    // either, so a slow machine cannot fail the check below.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // An EXPECT, not an ASSERT: leaving the function here would destroy a thread that is still
    // joinable, which terminates the program.
    EXPECT_FALSE(done.load());
    // Has to come before the join, as the other thread goes on only once the slot is released.
    flags.ReleaseFromAudio();
    control.join();
    EXPECT_TRUE(done.load());
    // The waiting side took the slot for its own call and must have given it back, so the audio
    // side can take it again.
    EXPECT_EQ(flags.mBusy.load(), ProcessorSlotFlags::kFree);
    EXPECT_TRUE(flags.TryTakeForAudio());
    flags.ReleaseFromAudio();
}

// A list parameter maps an item to an engine step through a table, so the two directions are
// checked with tables that fit the engine, leave its range or hold one item.
TEST(PlugInHandler, ListValuesConvertBetweenItemsAndEngineSteps)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    const PlugInHandler& handler = *slots.manager.GetHandler(0);
    // Item and step are the same number here, so these rows show the scaling alone, without a
    // remapping.
    static const int32_t kFourSteps[] = {0, 1, 2, 3};
    static const int32_t kOutOfRange[] = {0, 7};
    // The engine's list (key 1) has four values: 3 is its last, 4 is past it.
    static const int32_t kLastValue[] = {0, 3};
    static const int32_t kPastTheValues[] = {0, 4};
    static const int32_t kSingle[] = {0};
    // The reference keeps only a pointer to the table, so the tables must outlive it, which is why
    // they are static. The count has to match the table's length, as the lookup does not check its
    // index.
    const auto listOf = [](uint32_t key, const int32_t* values, uint32_t count)
    {
        EngineParamRef ref;
        ref.engineKey = key;
        ref.isList = true;
        ref.itemCount = count;
        ref.context = values;
        ref.processorValueAt = [](const void* context, uint32_t i)
        { return static_cast<const int32_t*>(context)[i]; };
        return ref;
    };
    struct Case
    {
        EngineParamRef ref;
        float value;
        PlugInHandler::PacketStatus status;
        float engineValue;
    };
    EngineParamRef plain;
    plain.engineKey = 0;
    EngineParamRef unknown;
    unknown.engineKey = 99;
    // With four items 0.5 falls on item 2, whose step 2 of 0 to 3 is 2/3 for the engine. In {0, 3}
    // the value 1.0 picks the second item, step 3, so 3/3 = 1. In {0, 7} and {0, 4} it picks a
    // step the engine's four values do not have. A plain value is clamped: 7.0 becomes 1.0.
    const Case cases[] = {
        {plain, 0.3f, PlugInHandler::PacketStatus::Ok, 0.3f},
        {plain, 7.0f, PlugInHandler::PacketStatus::Ok, 1.0f},
        {listOf(1, kFourSteps, 4), 0.5f, PlugInHandler::PacketStatus::Ok, 2.0f / 3.0f},
        {listOf(1, kFourSteps, 4), 1.0f, PlugInHandler::PacketStatus::Ok, 1.0f},
        {listOf(1, kOutOfRange, 2), 1.0f, PlugInHandler::PacketStatus::UnmappableValue, -5.0f},
        {listOf(1, kLastValue, 2), 1.0f, PlugInHandler::PacketStatus::Ok, 1.0f},
        {listOf(1, kPastTheValues, 2), 1.0f, PlugInHandler::PacketStatus::UnmappableValue, -5.0f},
        {listOf(0, kSingle, 1), 0.7f, PlugInHandler::PacketStatus::Ok, 0.0f},
        {unknown, 0.5f, PlugInHandler::PacketStatus::UnknownKey, -5.0f},
    };
    for (const Case& c : cases)
    {
        // The -5.0 is a value no conversion yields, so finding it afterwards shows that a refused
        // conversion left the packet's value alone.
        Velkaro::Processor::ParamValueChange packet{0, 0, -5.0f};
        EXPECT_EQ(handler.MakeParameterPacket(c.ref, packet, c.value), c.status);
        EXPECT_FLOAT_EQ(packet.mValue, c.engineValue);
        // The same conversion with a plain yes or no; unlike the status, its result does not tell
        // an unknown key from a value that cannot be mapped.
        EXPECT_EQ(handler.CreateParameterPacket(c.ref, packet, c.value),
                  c.status == PlugInHandler::PacketStatus::Ok);
    }
    {
        // The refusal names what it could not map, each value on its own line.
        Velkaro::Testing::TempRoot root("tavorin-unmappable");
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
        Velkaro::Processor::ParamValueChange packet{0, 0, -5.0f};
        EXPECT_FALSE(handler.CreateParameterPacket(listOf(1, kOutOfRange, 2), packet, 1.0f));
        EXPECT_TRUE(log.Contains("parameters", "error", "wrong value to map"));
        // The mapped value 7 is the second item of the table. The last two entries stop at the
        // equals sign, so only the presence of those values is checked.
        for (const char* watched : {"[LOG] ## processor_values_size = 2", "[LOG] ## _desc_value_mapped = 7",
                                    "[LOG] ## paraminfo.mValuesNb = ", "[LOG] ## desc.mName = "})
            EXPECT_TRUE(log.Contains("parameters", "error", watched)) << watched;
        EXPECT_TRUE(log.Contains("parameters", "error", "couldnot map"));
    }
    // And back: engine step 3 of 4 is the last item; one item is always 0.
    EXPECT_FLOAT_EQ(handler.ScaleIProcessorValueToParam(listOf(1, kFourSteps, 4), 1.0f), 1.0f);
    // Of four steps 0.4 falls on step 1, which is item 1 of 0 to 3, so 1/3.
    EXPECT_FLOAT_EQ(handler.ScaleIProcessorValueToParam(listOf(1, kFourSteps, 4), 0.4f), 1.0f / 3.0f);
    // A list of one item has no span to scale by, since 1 - 1 is 0, and must still give 0 rather
    // than a division's result.
    EXPECT_FLOAT_EQ(handler.ScaleIProcessorValueToParam(listOf(0, kSingle, 1), 0.0f), 0.0f);
}

// A conversion can hand back what it compared instead of a bare failure, and the log line is then
// written from that record by a separate call.
TEST(PlugInHandler, FailedConversionsKeepWhatTheyComparedForTheLog)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    const PlugInHandler& handler = *slots.manager.GetHandler(0);
    // The engine's key 1 has the steps 0 to 3. Only step 0 has an item here, as 7 is not a step at
    // all.
    static const int32_t kGap[] = {0, 7};
    EngineParamRef gap;
    gap.engineKey = 1;
    gap.isList = true;
    gap.itemCount = 2;
    gap.context = kGap;
    gap.processorValueAt = [](const void* context, uint32_t i)
    { return static_cast<const int32_t*>(context)[i]; };
    EngineParamRef unknown = gap;
    unknown.engineKey = 99;
    using Fault = PlugInHandler::MappingFault;
    struct Case
    {
        const char* what;
        EngineParamRef ref;
        float engineValue;
        Fault::Kind kind;
        std::vector<std::string> lines;
    };
    // The values fit a range cut into four equal parts: 0.6 * 4 = 2.4 is step 2, which no item
    // has, while 0.2 * 4 = 0.8 is step 0, the first item. Rounding 0.2 * 3 = 0.6 to the nearest
    // step would give 1 and make a fault of the last row.
    const Case cases[] = {
        // The engine declares four steps; step 2 belongs to no item.
        {"no item",
         gap,
         0.6f,
         Fault::Kind::NoItemForEngineValue,
         {"[ ScaleIProcessorValueToParam ] wrong value to map", "[LOG] ## inDesc.mName = Mode",
          "[LOG] ## processor_values_size = 2", "[LOG] ## processor_int = 2", "[LOG] ## info.mValuesNb = 4",
          "[LOG] ## nb_processor_values = 4"}},
        {"unknown key",
         unknown,
         0.6f,
         Fault::Kind::UnknownKey,
         {"processor param id 99 (Mode) not found on audio engine"}},
        {"mapped", gap, 0.2f, Fault::Kind::None, {}},
    };
    for (const Case& c : cases)
    {
        Velkaro::Testing::TempRoot root("tavorin-engine-value");
        Velkaro::Testing::LogCapture log(root.GetPath(),
                                         "LogInRelease 1\nparameters debug\ninternal debug\n");
        Fault fault;
        // All three rows return 0, the mapped one because it lands on item 0. The value alone
        // cannot show a failure, so a caller has to look at the fault.
        EXPECT_FLOAT_EQ(handler.ScaleIProcessorValueToParam(c.ref, c.engineValue, &fault), 0.0f) << c.what;
        EXPECT_EQ(fault.mKind, c.kind) << c.what;
        // The parameter's name is passed in here and turns up in the expected lines.
        PlugInHandler::LogMappingFault(fault, "Mode");
        // An unknown key is logged under "internal", a value that cannot be mapped under
        // "parameters".
        for (const std::string& line : c.lines)
            EXPECT_TRUE(
                log.Contains(c.kind == Fault::Kind::UnknownKey ? "internal" : "parameters", "error", line))
                << c.what << ": " << line;
        // A fault of kind None must not write the mapping line.
        if (c.lines.empty())
            EXPECT_FALSE(log.Contains("parameters", "error", "wrong value to map")) << c.what;
    }
    {
        // A list without items has no item to fall on: the line carries the
        // item and the list's size, and no operation tag of its own.
        Velkaro::Testing::TempRoot root("tavorin-empty-list");
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
        EngineParamRef empty = gap;
        // The table is still attached, but with a count of 0 none of its entries may be used.
        empty.itemCount = 0;
        Velkaro::Processor::ParamValueChange packet{};
        Fault fault;
        EXPECT_EQ(handler.MakeParameterPacket(empty, packet, 0.5f, &fault),
                  PlugInHandler::PacketStatus::UnmappableValue);
        // Distinct from NoItemForEngineValue: here the way from item to engine fails because there
        // is no item, not because a step has none.
        EXPECT_EQ(fault.mKind, Fault::Kind::NoItem);
        PlugInHandler::LogMappingFault(fault, "Mode");
        for (const char* line :
             {"wrong value to map", "[LOG] ## _tmp = 0", "[LOG] ## processor_values_size = 0"})
            EXPECT_TRUE(log.Contains("parameters", "error", line)) << line;
        // The bracket would be the end of an operation tag such as "[ ScaleIProcessorValueToParam
        // ]", which the other direction does write.
        EXPECT_FALSE(log.Contains("parameters", "error", "] wrong value to map"));
    }
}

// One handler gives both engines a single range of keys: the first engine keeps 0 to 2, and the
// second one's keys are shifted up by the first one's count.
TEST(PlugInHandler, PreProcessorKeysFollowTheFirstProcessorsKeys)
{
    LoadedSlots slots(TestEngineFile("preprocessor"));
    ASSERT_TRUE(slots.loadOk);
    auto* handler = dynamic_cast<MultiPlugInHandler*>(slots.manager.GetHandler(0));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetKeyOffset(), 3u);
    int32_t key = -1;
    // The name lookup already returns the shifted key, so callers can pass it straight to
    // SetParameter and GetParameter.
    ASSERT_TRUE(handler->GetParamIdFromName("GainPre", key));
    EXPECT_EQ(key, 3);
    ASSERT_TRUE(handler->SetParameter(3, 0.25f));
    // Set after key 3 and to another value: if both keys reached the same engine parameter, this
    // call would overwrite the 0.25 read back below.
    ASSERT_TRUE(handler->SetParameter(0, 0.75f));
    float first = 0.0f;
    float second = 0.0f;
    ASSERT_TRUE(handler->GetParameter(0, first));
    ASSERT_TRUE(handler->GetParameter(3, second));
    EXPECT_EQ(first, 0.75f);
    EXPECT_EQ(second, 0.25f);
}

// One binding with a parameter of each sort: a float that is read back, one ignored on load, a
// data parameter, one of another processor, and a reserved one that the engine lacks.
TEST(PlugInsManager, BindingMatchesNamesSendsValuesAndListsEngineListeners)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    HostingParamInfo listener;
    listener.engineListener = true;
    HostingParamInfo ignored;
    ignored.flags = HostingParamInfo::kIgnoreOnLoad | HostingParamInfo::kSavedInState;
    HostingParamInfo data;
    data.floatValue = false;
    data.engineListener = true;
    data.flags = HostingParamInfo::kSavedInState;
    HostingParamInfo otherProcessor;
    // Binding processor 0 has to pass this one over. Its engine name is unknown to the engine and
    // would otherwise make the binding fail.
    otherProcessor.processorIndex = 1;
    HostingParamInfo notSent;
    const uint32_t gain = slots.params.Add(0, false, "Gain", "Gain", listener);
    const uint32_t mode = slots.params.Add(0, false, "Mode", "Mode", ignored);
    const uint32_t text = slots.params.Add(0, true, "Text", "Text", data);
    slots.params.Add(0, false, "Elsewhere", "Nowhere", otherProcessor);
    slots.params.Add(0, false, "GuiOnly", "", notSent);
    const uint32_t reserved = slots.params.Add(0, true, "Reserved", "NotInEngine");
    // The mark is what lets a name unknown to the engine through: the binding still succeeds and
    // only stops sending the parameter. Without it the unknown name fails the binding, as a later
    // test shows.
    slots.params.mReservedWithin[{0, HostingIndexOfParam(reserved) | kInternalParamBit}] = true;
    slots.store.mValues[gain] = 0.125f;
    slots.store.mValues[mode] = 1.0f;
    // One byte more than a readout record holds inline, so the record has to own its data.
    const std::string bytes(17, 'x');
    slots.store.mData[text].assign(bytes.begin(), bytes.end());

    ASSERT_TRUE(slots.manager.BindParameters(0, 0));
    PlugInHandler& handler = *slots.manager.GetHandler(0);
    float value = 0.0f;
    ASSERT_TRUE(handler.GetParameter(0, value));
    EXPECT_EQ(value, 0.125f);
    ASSERT_TRUE(handler.GetParameter(1, value));
    EXPECT_EQ(value, 0.0f) << "an ignore-on-load parameter is bound but not sent";
    HostingParamInfo info;
    ASSERT_TRUE(slots.params.Describe(mode, info));
    // The key was found by name and written back into the parameter's description, although the
    // parameter's value was not sent.
    EXPECT_EQ(info.engine.engineKey, 1u);
    ASSERT_TRUE(slots.params.Describe(reserved, info));
    EXPECT_FALSE(info.transmittedToProcessor) << "a reserved parameter the engine lacks is no longer sent";

    const ReadoutLists& lists = slots.manager.SwapReadoutLists();
    ASSERT_EQ(lists.size(), 1u);
    // Text and Gain are the two engine listeners; Mode is bound but not read back. Text comes
    // first although it was added after Gain, so a record's place does not follow the order of
    // adding.
    ASSERT_EQ(lists[0].mFirst.size(), 2u);
    EXPECT_EQ(lists[0].RecordOf(lists[0].mFirst[0]).mForm, ReadoutRecord::kOwnedData); // 17 bytes
    EXPECT_EQ(lists[0].RecordOf(lists[0].mFirst[1]).mForm, ReadoutRecord::kFloat);

    // The engine's value comes back through the readout.
    ASSERT_TRUE(handler.SetParameter(0, 0.875f));
    // Two steps bring an engine value across: the refresh reads it from the engine, the swap hands
    // the filled lists to the reader.
    ASSERT_TRUE(slots.manager.RefreshSlotReadout(0));
    const ReadoutLists& after = slots.manager.SwapReadoutLists();
    // The stored value is still 0.125, so 0.875 can only have come from the engine.
    EXPECT_EQ(after[0].RecordOf(after[0].mFirst[1]).mValue, 0.875f);
    EXPECT_EQ(after[0].RecordOf(after[0].mFirst[0]).mSize, 17u);
}

// What a load hands the engine shows in the read-backs of a block that
// started after it, never in those of a block already running: those read
// the engine before the load's values reached it.
TEST(PlugInsManager, ReadoutsCountAfterADropOnlyFromABlockStartedAfterIt)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    HostingParamInfo listener;
    listener.engineListener = true;
    slots.params.Add(0, false, "Gain", "Gain", listener);
    ASSERT_TRUE(slots.manager.BindParameters(0, 0));
    PlugInHandler& handler = *slots.manager.GetHandler(0);
    // One full round of block start, refresh and swap first, so that nothing left over from the
    // binding is waiting when the drop is made.
    slots.manager.NoteBlockStart();
    ASSERT_TRUE(slots.manager.RefreshSlotReadout(0));
    slots.manager.SwapReadoutLists();

    // A block is under way when the load is done: its read-back is no
    // read-back after the load, whatever it read.
    slots.manager.NoteBlockStart();
    // The drop comes after the block start just above, so the block under way counts as older than
    // the drop.
    slots.manager.DropReadouts();
    ASSERT_TRUE(handler.SetParameter(0, 0.75f));
    ASSERT_TRUE(slots.manager.RefreshSlotReadout(0));
    // The two questions differ on purpose: there is something new to take over, but it comes from
    // a block that started before the drop, even though it already read 0.75.
    EXPECT_TRUE(slots.manager.HasNewReadouts());
    EXPECT_FALSE(slots.manager.HasReadoutsAfterDrop());

    // The next block reads back and publishes though nothing moved since.
    slots.manager.NoteBlockStart();
    // The engine still holds the 0.75 that the refresh before read, so this readout must be
    // published because of the new block, not because of a change.
    ASSERT_TRUE(slots.manager.RefreshSlotReadout(0));
    EXPECT_TRUE(slots.manager.HasReadoutsAfterDrop());
    const ReadoutLists& after = slots.manager.SwapReadoutLists();
    ASSERT_EQ(after[0].mFirst.size(), 1u);
    EXPECT_EQ(after[0].RecordOf(after[0].mFirst[0]).mValue, 0.75f);
}

// One unknown engine name makes the whole binding answer false, but does not undo the parameters
// that were found.
TEST(PlugInsManager, BindingFailsForAnEngineNameTheEngineDoesNotKnow)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    slots.params.Add(0, false, "Gain", "Gain");
    slots.params.Add(0, false, "Typo", "Gian");
    EXPECT_FALSE(slots.manager.BindParameters(0, 0));
    HostingParamInfo info;
    ASSERT_TRUE(slots.params.Describe(0, info));
    EXPECT_EQ(info.engine.engineKey, 0u) << "the other parameters are still bound";
}

// The limit is checked from both sides: 16 bytes are kept inside the record, 17 make it own a
// buffer.
TEST(PlugInsManager, DataParameterOfSixteenBytesStaysInTheRecord)
{
    for (std::size_t size : {16u, 17u})
    {
        LoadedSlots slots(TestEngineFile("good"));
        ASSERT_TRUE(slots.loadOk);
        HostingParamInfo data;
        data.floatValue = false;
        data.engineListener = true;
        // Being kept in presets puts the listener into the first list; with neither storage flag
        // it would be in the second.
        data.flags = HostingParamInfo::kSavedInPreset;
        const uint32_t text = slots.params.Add(0, true, "Text", "Text", data);
        slots.store.mData[text].assign(size, 'y');
        ASSERT_TRUE(slots.manager.BindParameters(0, 0));
        const ReadoutLists& lists = slots.manager.SwapReadoutLists();
        ASSERT_EQ(lists[0].mFirst.size(), 1u);
        EXPECT_EQ(lists[0].RecordOf(lists[0].mFirst[0]).mForm,
                  size <= 16 ? ReadoutRecord::kInlineData : ReadoutRecord::kOwnedData);
    }
}

// A binding that follows no new processor keeps the readout lists and only
// resends values: those of the selected storage kind, and of a parameter
// marked for optimised loading only once it was set. An internal engine
// listener kept neither in the state nor in presets reads out through the
// second list.
TEST(PlugInsManager, ARebindingKeepsTheReadoutAndResendsOnlySelectedValues)
{
    LoadedSlots slots(TestEngineFile("good"));
    ASSERT_TRUE(slots.loadOk);
    HostingParamInfo listener;
    listener.engineListener = true;
    // Kept in the state only: selector 0 resends it, selector 1 does not. The last step of the
    // test rests on this.
    listener.flags = HostingParamInfo::kSavedInState;
    HostingParamInfo optimised;
    optimised.flags = HostingParamInfo::kSavedInState | HostingParamInfo::kOptimizeLoad;
    // No storage flag is set, which is what sends this listener to the second list.
    HostingParamInfo display;
    display.floatValue = false;
    display.engineListener = true;
    const uint32_t gain = slots.params.Add(0, false, "Gain", "Gain", listener);
    const uint32_t mode = slots.params.Add(0, false, "Mode", "Mode", optimised);
    const uint32_t text = slots.params.Add(0, true, "Text", "Text", display);
    slots.store.mValues[gain] = 0.25f;
    slots.store.mValues[mode] = 0.5f;
    slots.store.mData[text].assign(4, 'z');

    ASSERT_TRUE(slots.manager.BindParameters(0, 0));
    PlugInHandler& handler = *slots.manager.GetHandler(0);
    float value = 0.0f;
    ASSERT_TRUE(handler.GetParameter(1, value));
    EXPECT_EQ(value, 0.5f) << "the first binding sends every value";
    const ReadoutLists& first = slots.manager.SwapReadoutLists();
    // Gain alone: Mode is sent to the engine but is no listener, so it has no record.
    ASSERT_EQ(first[0].mFirst.size(), 1u);
    ASSERT_EQ(first[0].mSecond.size(), 1u);
    EXPECT_EQ(first[0].RecordOf(first[0].mSecond[0]).mForm, ReadoutRecord::kInlineData);

    // Moves the engine away from the stored value, so that an unwanted resend of 0.9 would show in
    // the read below.
    ASSERT_TRUE(handler.SetParameter(1, 0.0f));
    slots.store.mValues[gain] = 0.75f;
    slots.store.mValues[mode] = 0.9f;
    ASSERT_TRUE(slots.manager.BindParameters(0, 0));
    ASSERT_TRUE(handler.GetParameter(0, value));
    EXPECT_EQ(value, 0.75f);
    ASSERT_TRUE(handler.GetParameter(1, value));
    EXPECT_EQ(value, 0.0f) << "an optimised parameter never set is not resent";
    const ReadoutLists& kept = slots.manager.SwapReadoutLists();
    EXPECT_EQ(kept[0].mFirst.size(), 1u);
    EXPECT_EQ(kept[0].mSecond.size(), 1u);

    // Marks the parameter as set, which is the one thing that differs from the binding before; now
    // its 0.9 must reach the engine.
    slots.store.mChanged[mode] = true;
    ASSERT_TRUE(slots.manager.BindParameters(0, 0));
    ASSERT_TRUE(handler.GetParameter(1, value));
    EXPECT_EQ(value, 0.9f);

    // The engine still holds 0.75 from the second binding, so finding that value shows that the
    // 0.125 was not sent.
    slots.store.mValues[gain] = 0.125f;
    ASSERT_TRUE(slots.manager.BindParameters(0, 1));
    ASSERT_TRUE(handler.GetParameter(0, value));
    EXPECT_EQ(value, 0.75f) << "selector 1 sends only what presets keep";
}

// A binding tells the engine that a load is under way: the loading marker
// goes to 1 before anything else is sent and back to 0 after the last
// value; in between, before the values, all sounds are cut by a 1-then-0
// pulse. Both controls are found by their reserved names.
TEST(PlugInsManager, BindingWrapsTheValuesInTheLoadingMarkerAfterASoundOffPulse)
{
    const std::string file = TestEngineFile("good");
    LoadedSlots slots(file);
    ASSERT_TRUE(slots.loadOk);
    // Ignored on load, so the two controls are not sent among the values, and each of their logged
    // calls belongs to the marker or the pulse.
    HostingParamInfo control;
    control.flags = HostingParamInfo::kIgnoreOnLoad;
    HostingParamInfo data;
    data.floatValue = false;
    data.flags = HostingParamInfo::kSavedInState;
    // The reserved names are the instrument's own; the engine knows the two controls as Mode,
    // index 1, and Gain, index 0. These are the indices expected below.
    slots.params.Add(0, true, "PresetLoading", "Mode", control);
    slots.params.Add(0, false, "VST3_CtrlAllSoundsOff", "Gain", control);
    const uint32_t text = slots.params.Add(0, true, "Text", "Text", data);
    slots.store.mData[text].assign(5, 'q');
    // Taken after the library has loaded, so that calls made while loading do not count.
    TestEngineSetLog& log = EmptiedSetLog(file);

    for (int binding = 0; binding < 2; ++binding)
    {
        SCOPED_TRACE(binding == 0 ? "binding a new processor" : "binding again");
        // Only the count is reset. Old calls stay in the array, so nothing beyond the count may be
        // read.
        log.mCount.store(0);
        ASSERT_TRUE(slots.manager.BindParameters(0, 0));
        struct Expected
        {
            uint32_t index;
            float value;
            bool data;
        };
        // For a data call the logged value is the size, here the five bytes of Text. A first
        // binding makes six calls, since the data goes out twice, and a second one makes five.
        std::vector<Expected> expected = {
            {1, 1.0f, false}, // loading marker on
            {0, 1.0f, false}, // sound-off pulse
            {0, 0.0f, false}, //
            {2, 5.0f, true},  // the values
        };
        // A first binding sends the value as it binds it, then with the
        // current values.
        if (binding == 0)
            expected.push_back({2, 5.0f, true});
        // Added last, after the extra data call, because the marker may go off only when the final
        // value is through.
        expected.push_back({1, 0.0f, false}); // loading marker off
        std::string calls;
        // The count can run past the calls the log has room for, so the smaller of the two bounds
        // the reading. The text is only there to explain a failure.
        for (uint32_t i = 0; i < std::min(log.mCount.load(), TestEngineSetLog::kCapacity); ++i)
            calls += " " + std::to_string(log.mCalls[i].mIndex) + (log.mCalls[i].mData ? ":data " : ":") +
                     std::to_string(log.mCalls[i].mValue);
        // An ASSERT, because with fewer calls than expected the loop below would compare entries
        // left by an earlier binding.
        ASSERT_EQ(log.mCount.load(), expected.size()) << calls;
        for (uint32_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(log.mCalls[i].mIndex, expected[i].index) << "call " << i;
            EXPECT_EQ(log.mCalls[i].mValue, expected[i].value) << "call " << i;
            EXPECT_EQ(log.mCalls[i].mData, expected[i].data) << "call " << i;
        }
    }
}

// Without the reserved controls in the instrument nothing but the values is
// sent.
TEST(PlugInsManager, BindingWithoutTheReservedControlsSendsOnlyTheValues)
{
    const std::string file = TestEngineFile("good");
    LoadedSlots slots(file);
    ASSERT_TRUE(slots.loadOk);
    const uint32_t gain = slots.params.Add(0, false, "Gain", "Gain");
    slots.store.mValues[gain] = 0.25f;
    TestEngineSetLog& log = EmptiedSetLog(file);
    ASSERT_TRUE(slots.manager.BindParameters(0, 0));
    // The float goes out once even in a first binding, unlike the data parameter of the test
    // above, and neither a marker nor a pulse surrounds it.
    ASSERT_EQ(log.mCount.load(), 1u);
    EXPECT_EQ(log.mCalls[0].mIndex, 0u);
    EXPECT_EQ(log.mCalls[0].mValue, 0.25f);
}

} // namespace
