// ctest-labels: tsan
#include <gtest/gtest.h>

#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/LivePluginObjects.h"
#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"

#include "tests/support/LogCapture.h"
#include "tests/support/NamedHostApplication.h"
#include "tests/support/RestartRecorder.h"
#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::Testing;
using Velkaro::WrapperLib::BaseController;
using Velkaro::WrapperLib::IParamListener;
using Velkaro::WrapperLib::ParamValue;
using Velkaro::WrapperLib::LivePluginObjects::Contains;
using Ids = FixtureIds;

// gtest builds a new fixture object for each test, and this one has no members, so tests share
// nothing through it. What they do share is process-wide: the list of live plug-in objects, the
// singletons and the parameter descriptions. A test that changes one of those has to put it back,
// and the tests that count live objects first assert that the count is zero.
class BaseControllerTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. Later tests call ProgramTempRoot without an
    // argument and build their log and copy folders below the path it returns, so the named call
    // has to come before them.
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-controller"); }
};

// Keeps the value and source of every notification in order of arrival, so a test can check how
// often a parameter spoke, what it said and on whose behalf. The parameter id is dropped: a
// recorder attached to several parameters could not tell them apart.
struct Recorder : IParamListener
{
    std::vector<std::pair<float, int32_t>> calls;
    void ParamChanged(uint32_t, const ParamValue& value, int32_t source) override
    {
        // GetFloat is asked only of a float. A data value is recorded as -1.0, which lies outside
        // the 0..1 range of normalised values, so a data notification still counts as a call
        // without passing for a real number.
        calls.emplace_back(value.IsFloat() ? value.GetFloat() : -1.0f, source);
    }
};

// Two instances of one instrument hold one description of each parameter;
// what one of them changes on a parameter stays its own, and the other reads
// its parameters whole once the first is gone.
TEST_F(BaseControllerTest, InstancesShareTheirParametersDescriptions)
{
    // The first instance sits in a unique_ptr so that it can be destroyed halfway through the test
    // while the second one lives on. Both must exist together for the address comparison below to
    // mean anything.
    auto first = std::make_unique<ControllerHandle>(true);
    ControllerHandle second(true);
    for (const uint32_t id : {Ids::kVolume, Ids::kWave, Ids::kFirstHelper + 2079, Ids::kSamplePath})
    {
        const auto* mine = (*first)->GetParameterById(id);
        const auto* theirs = second->GetParameterById(id);
        ASSERT_TRUE(mine != nullptr && theirs != nullptr) << id;
        // Compares addresses, not contents: two separate descriptions with the same text would
        // fail here. The four ids cover a plain float, a stepped value, the last of the 2080 MIDI
        // helpers and a data parameter.
        EXPECT_EQ(&mine->GetDescription(), &theirs->GetDescription()) << id;
    }
    // This is a copy taken before the rename. The checks after it compare against the name as it
    // was, both while the first instance lives and after it has gone.
    const std::string waveName = second->GetParameterById(Ids::kWave)->GetName();
    (*first)->SetParamName(Ids::kWave, "Shape");
    EXPECT_EQ((*first)->GetParameterById(Ids::kWave)->GetName(), "Shape");
    EXPECT_EQ(second->GetParameterById(Ids::kWave)->GetName(), waveName);
    // From here on the second instance is the sole user among the two. If the shared description
    // or the name belonged to the first instance, the reads below would touch freed memory or
    // return the wrong text.
    first.reset();
    EXPECT_EQ(second->GetParameterById(Ids::kWave)->GetName(), waveName);
    Steinberg::Vst::ParameterInfo info{};
    // In VST3 getParameterInfo takes a position in the host's list, not an id. kWave can be passed
    // because in this instrument the two agree, which the id layout test checks. A stepCount of 3
    // means four values: 0, 1/3, 2/3 and 1.
    ASSERT_EQ(second->getParameterInfo(Ids::kWave, info), Steinberg::kResultOk);
    EXPECT_EQ(info.stepCount, 3);
}

// A renamed parameter the host lists makes the host read the titles again;
// a name it already has, or a parameter the host never sees, leaves the host
// alone (the internal one is renamed all the same).
TEST_F(BaseControllerTest, ARenameTellsTheHostOnlyOfANewNameOfAParameterItLists)
{
    struct Case
    {
        const char* label;
        uint32_t id;
        bool sameName;
        bool hostTold;
    };
    // The rows cross the two conditions, whether the host lists the parameter and whether the name
    // is new. The host is told in just one of the four combinations.
    const Case cases[] = {
        {"host-visible, new name", Ids::kWave, false, true},
        {"host-visible, same name", Ids::kWave, true, false},
        {"internal, new name", Ids::kMidiChannel, false, false},
        {"internal, same name", Ids::kMidiChannel, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ControllerHandle plugin(true);
        RestartRecorder host;
        plugin->setComponentHandler(&host);
        // For the same-name rows the current name is read back and set again, so the test does not
        // depend on what the instrument calls the parameter.
        const std::string name = c.sameName ? plugin->GetParameterById(c.id)->GetName() : "Renamed";
        plugin->SetParamName(c.id, name);
        EXPECT_EQ(plugin->GetParameterById(c.id)->GetName(), name);
        // The whole list of restart flags is compared, so a second restart call or an extra flag
        // fails the row as surely as a missing one.
        if (c.hostTold)
            EXPECT_EQ(host.mFlags, std::vector<Steinberg::int32>{Steinberg::Vst::kParamTitlesChanged});
        else
            EXPECT_TRUE(host.mFlags.empty());
        // The host is declared after the plug-in and is therefore destroyed first. Without this
        // call the controller would still hold a pointer to a dead object when its own destruction
        // begins.
        plugin->setComponentHandler(nullptr);
    }
    // An id without a parameter renames nothing and tells nobody.
    ControllerHandle plugin(true);
    RestartRecorder host;
    plugin->setComponentHandler(&host);
    plugin->SetParamName(Ids::kNoInternal, "Nothing");
    EXPECT_TRUE(host.mFlags.empty());
    plugin->setComponentHandler(nullptr);
}

TEST_F(BaseControllerTest, ParametersFollowTheDescriptorTablesAndTheIdLayout)
{
    ControllerHandle plugin(true);
    // Four parameters come from the instrument's own table. The other 2080 are the MIDI helpers:
    // 16 channels with 130 each, for controllers 0 to 127, aftertouch at 128 and pitch bend at
    // 129.
    EXPECT_EQ(plugin->getParameterCount(), 4 + 2080);
    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(plugin->getParameterInfo(Ids::kWave, info), Steinberg::kResultOk);
    EXPECT_EQ(info.id, Ids::kWave);
    EXPECT_EQ(info.stepCount, 3);
    // The default is held in single precision and widened for the host. 0.8f as a double is about
    // 0.800000012, so comparing with the literal 0.8 would fail.
    EXPECT_EQ(plugin->getParamNormalized(Ids::kVolume), static_cast<double>(0.8f));

    struct Case
    {
        uint32_t id;
        bool exists;
    };
    // The rows walk both sides of each border. Helper offset 2079 is the last one (channel 15,
    // pitch bend) and 2080 the first beyond it. An index far past the tables must fail both as a
    // host id and with the internal mark set.
    const Case cases[] = {
        {Ids::kVolume, true},
        {Ids::kFirstHelper + 2079, true},
        {Ids::kFirstHelper + 2080, false},
        {Ids::kCpu, true},
        {Ids::kMidiChannel, true},
        {Ids::kNoInternal, false},
        {2000005, false},
        {3000000, false},
        {Ids::kInternal | 3000000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin->GetParameterById(c.id) != nullptr, c.exists) << c.id;

    // An id nothing answers for is reported with what the look-up saw: the
    // id, its index, slot 0's internal parameters and the host's parameters.
    {
        Velkaro::Testing::TempRoot logRoot("tavorin-unknown-id");
        Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ninternal error\n");
        // The same number appears twice in the expected text in different forms: the id is printed
        // whole, with the internal mark in it, while the index is printed as 3000000 with the mark
        // taken off. The capture has to be open before the look-up, since the look-up itself
        // writes the lines.
        const uint32_t unknown = Ids::kInternal | 3000000;
        EXPECT_EQ(plugin->GetParameterById(unknown), nullptr);
        const std::string expected =
            "Error on read parameters \n[LOG] ## inParamId = " + std::to_string(unknown) +
            "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 3000000"
            "\n[LOG] ## mSlots[0].mInternalParameters.size() = " +
            std::to_string(plugin->GetParameterCountOfSlot(0, false)) +
            "\n[LOG] ## parameters.getParameterCount() = " + std::to_string(plugin->getParameterCount());
        EXPECT_TRUE(log.Contains("internal", "error", expected)) << ::testing::PrintToString(log.GetLines());
    }

    EXPECT_EQ(plugin->GetParameterById(Ids::kSamplePath)->GetId(), Ids::kSamplePath);
    EXPECT_EQ(DataOf(*plugin.controller, Ids::kSamplePath), "init.wav");
}

// The host's list: automatable parameters first, by rank, then the others,
// each run in the table's order; the ids are the table's positions.
TEST_F(BaseControllerTest, HostOrderPutsAutomatableParametersFirstByRank)
{
    using Velkaro::WrapperLib::ParamDescriptor;
    struct Row
    {
        int32_t flags;
        int32_t rank;
    };
    struct Case
    {
        const char* what;
        std::vector<Row> rows;
        std::vector<uint32_t> order;
    };
    const int32_t automates = ParamDescriptor::kVstCanAutomate;
    // The expected lists hold table positions. With ranks 3, 1, 3, 2 the result is 1, 3, 0, 2:
    // rank 1 sits in row 1, rank 2 in row 3, and rows 0 and 2 tie on rank 3 and keep their table
    // order. A read-only flag without the automation flag puts a row in the second run.
    const Case cases[] = {
        {"table order", {{automates, 0}, {automates, 0}, {0, 0}}, {0, 1, 2}},
        {"fixed ones move behind",
         {{0, 0}, {automates, 0}, {ParamDescriptor::kVstIsReadOnly, 0}, {automates, 0}},
         {1, 3, 0, 2}},
        {"lower rank first", {{automates, 3}, {automates, 1}, {automates, 3}, {automates, 2}}, {1, 3, 0, 2}},
        {"a fixed one's rank does not count", {{0, 1}, {0, 0}, {automates, 5}}, {2, 0, 1}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        // Only the flags and the rank are filled in; the other descriptor fields keep their
        // defaults, because these two are what the cases vary. An empty table has to give an empty
        // order.
        std::vector<ParamDescriptor> table(c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i)
        {
            table[i].mVstFlags = c.rows[i].flags;
            table[i].mHostOrder = c.rows[i].rank;
        }
        EXPECT_EQ(Velkaro::WrapperLib::HostParamTable::HostOrderOf(table), c.order) << c.what;
    }
}

TEST_F(BaseControllerTest, ReservedParametersAreFoundByNameAndMissingOnesStayUnset)
{
    ControllerHandle plugin(true);
    namespace R = Velkaro::WrapperLib::ReservedParamNames;
    EXPECT_TRUE(plugin->HasReservedInternalParam(R::kCpu, 0));
    // Compares addresses: the look-up by reserved name must give the very object the look-up by id
    // gives, so that listeners added through one are seen through the other.
    EXPECT_EQ(&plugin->GetReservedInternalParamInterface(R::kCpu, 0), plugin->GetParameterById(Ids::kCpu));
    EXPECT_TRUE(plugin->HasReservedInternalParam(R::kMidiChannel, 0));
    EXPECT_FALSE(plugin->HasReservedInternalParam(R::kMidiControllerName, 0));
    // The accessor that returns a reference has no way to say "none" and throws. The one returning
    // a pointer, two lines further on, answers null instead. Callers of the first must ask
    // HasReservedInternalParam beforehand or be ready for the exception.
    EXPECT_THROW(plugin->GetReservedInternalParamInterface(R::kMidiControllerName, 0), std::out_of_range);
    EXPECT_FALSE(plugin->HasReservedVstParam(R::kBrowsePreset, 0));
    EXPECT_EQ(plugin->GetReservedParamInterface(R::kPresetLoading, 0), nullptr);
    int32_t id = 0;
    // Two ways to miss: a reserved number the instrument has no parameter for, and a slot without
    // one. Both give false, so the id written through the pointer is to be used only after a true
    // result.
    EXPECT_FALSE(plugin->GetReservedParamId(47, &id, 0));
    EXPECT_FALSE(plugin->GetReservedParamId(0, &id, 3));
    EXPECT_FALSE(plugin->HasReservedInternalParam(R::kCpu, 1));
}

// Processor hosting reads reserved parameters by full id: an internal one
// (top bit set) must arrive as that id, not as a negative "none".
TEST_F(BaseControllerTest, HostingSeesReservedInternalParametersByTheirFullIds)
{
    ControllerHandle plugin(true);
    const Velkaro::WrapperLib::IHostingParams& hosting = plugin.controller->GetHostingParams();
    // The hosting side gets ids as 64-bit numbers. In 32 signed bits an id with its top bit set
    // would turn negative and could not be told from -1; in 64 bits it stays positive and -1 is
    // free to mean "no such parameter".
    EXPECT_EQ(hosting.GetMidiChannelParamId(), static_cast<int64_t>(Ids::kMidiChannel));
    EXPECT_EQ(hosting.GetReservedParamId(0, Velkaro::WrapperLib::ReservedParamNames::kSlotActive1),
              static_cast<int64_t>(Ids::kSlotActive1));
    // The order of arguments differs from the controller's own GetReservedParamId: here the slot
    // comes first and the reserved number second. The two -1 results are an unknown number in slot
    // 0 and a known position in a slot without parameters.
    EXPECT_EQ(hosting.GetReservedParamId(0, 46), -1);
    EXPECT_EQ(hosting.GetReservedParamId(3, 0), -1);
}

TEST_F(BaseControllerTest, SlotActiveParametersFollowTheirPartSlots)
{
    ControllerHandle plugin(true);
    // The second argument works as a switch: a nonzero value (53 here) sets the slot's parameter
    // to 1 and zero sets it to 0. Slot 1 is turned on and off again so that its 0 is a written
    // value and not merely the default.
    plugin->SetSlotActive(2, 53);
    EXPECT_EQ(plugin->GetParamValue(Ids::kSlotActive2), 1.0f);
    plugin->SetSlotActive(1, 53);
    plugin->SetSlotActive(1, 0);
    EXPECT_EQ(plugin->GetParamValue(Ids::kSlotActive1), 0.0f);
    // Nothing beyond the two-parameter range is written.
    plugin->SetSlotActive(3, 53);
    EXPECT_EQ(plugin->GetParamValue(Ids::kMidiChannel), 0.0f);
}

// Every value a caller may hand in, and what the parameter holds afterwards.
// A refused value leaves the parameter, its listeners and the engine alone.
TEST_F(BaseControllerTest, SetParamValueValidatesBeforeAnythingRecordsTheValue)
{
    ControllerHandle plugin(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        uint32_t id;
        ParamValue value;
        bool accepted;
        float heldFloat;      // for float parameters
        const char* heldData; // for data parameters
    };
    // In the refused rows the held value is the default: 0.5 for Cutoff, "init.wav" for the path
    // and "abcd" for the fixed data. Out-of-range numbers are clamped and accepted, so 1.75
    // becomes 1.0, but NaN and infinity have no sensible nearest value and are refused. Data for a
    // fixed-size parameter of 4 bytes fails at 18 bytes, while the variable-size one takes 24.
    const Case cases[] = {
        {"in range", Ids::kCutoff, ParamValue(0.25f), true, 0.25f, nullptr},
        {"above one is clamped", Ids::kCutoff, ParamValue(1.75f), true, 1.0f, nullptr},
        {"below zero is clamped", Ids::kCutoff, ParamValue(-0.5f), true, 0.0f, nullptr},
        {"not a number", Ids::kCutoff, ParamValue(nan), false, 0.5f, nullptr},
        {"infinite", Ids::kCutoff, ParamValue(std::numeric_limits<float>::infinity()), false, 0.5f, nullptr},
        {"data for a float", Ids::kCutoff, ParamValue("ab", 2), false, 0.5f, nullptr},
        {"float for data", Ids::kSamplePath, ParamValue(0.5f), false, 0.0f, "init.wav"},
        {"long data, variable size", Ids::kSamplePath, ParamValue("a/much/longer/sample.wav", 24), true, 0.0f,
         "a/much/longer/sample.wav"},
        {"too long for fixed data", Ids::kFixedData, ParamValue("abcdefghijklmnopqr", 18), false, 0.0f,
         "abcd"},
        {"fixed data of its size", Ids::kFixedData, ParamValue("wxyz", 4), true, 0.0f, "wxyz"},
        {"unknown id", Ids::kNoInternal, ParamValue(0.5f), false, 0.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new controller for each row. The refused rows expect the default value, which an
        // accepted row before them on the same object would already have replaced.
        ControllerHandle fresh(true);
        Recorder recorder;
        if (auto* param = fresh->GetParameterById(c.id))
            param->AddListener(&recorder);
        // The table is const, so the call gets a copy of its own and the row stays as written
        // whatever the call does to its argument, clamping included.
        ParamValue value = c.value;
        EXPECT_EQ(fresh->SetParamValue(Velkaro::WrapperLib::InternalOrigin, c.id, value), c.accepted)
            << c.what;
        // Works in both directions: an accepted value must have been announced and a refused one
        // must not. For the unknown id there is no parameter to listen to, so the recorder stays
        // empty, which is what a refusal expects.
        EXPECT_EQ(recorder.calls.empty(), !c.accepted) << c.what;
        if (c.heldData != nullptr)
            EXPECT_EQ(DataOf(*fresh.controller, c.id), c.heldData) << c.what;
        else if (fresh->GetParameterById(c.id) != nullptr)
            EXPECT_EQ(fresh->GetParamValue(c.id), c.heldFloat) << c.what;
        // The modified mark is the last trace a refused value could leave. It is checked for
        // refused rows alone; what an accepted value does to the mark is not stated here.
        if (!c.accepted)
            EXPECT_FALSE(fresh->GetControllerState().IsPresetModified()) << c.what;
    }
}

TEST_F(BaseControllerTest, OriginsDecideWhoIsToldAndWhatIsStored)
{
    struct Case
    {
        uint32_t origin;
        bool stored;
        bool notified;
        bool result;
    };
    // Loading a state or a preset stores quietly, without telling listeners. MIDI takeover is the
    // opposite: listeners hear the value, nothing is stored and the call returns false, so false
    // does not mean that nothing happened. The origin 12 has no name here and is treated like an
    // ordinary edit.
    const Case cases[] = {
        {Velkaro::WrapperLib::HostOrigin, true, true, true},
        {Velkaro::WrapperLib::HostStateOrigin, true, false, true},
        {Velkaro::WrapperLib::InternalOrigin, true, true, true},
        {Velkaro::WrapperLib::PresetLoadOrigin, true, false, true},
        {Velkaro::WrapperLib::MidiTakeoverOrigin, false, true, false},
        {12, true, true, true},
    };
    for (const Case& c : cases)
    {
        ControllerHandle plugin(true);
        Recorder recorder;
        plugin->GetParameterById(Ids::kVolume)->AddListener(&recorder);
        ParamValue value(0.3f);
        EXPECT_EQ(plugin->SetParamValue(c.origin, Ids::kVolume, value), c.result) << c.origin;
        // Both ways of reading must agree, the plug-in's own float and the host's normalised
        // double. For the takeover row both still give the default 0.8 even though the listener
        // below was told 0.3.
        EXPECT_EQ(plugin->GetParamValue(Ids::kVolume), c.stored ? 0.3f : 0.8f) << c.origin;
        EXPECT_EQ(plugin->getParamNormalized(Ids::kVolume),
                  c.stored ? static_cast<double>(0.3f) : static_cast<double>(0.8f))
            << c.origin;
        ASSERT_EQ(recorder.calls.size(), c.notified ? 1u : 0u) << c.origin;
        // The listener gets the origin of the call as its source, converted to a signed number, so
        // a listener can tell its own edits from those of others.
        if (c.notified)
            EXPECT_EQ(recorder.calls[0], std::make_pair(0.3f, static_cast<int32_t>(c.origin)));
    }
}

// A host that takes or refuses every edit, and counts them.
class EditCountingHost final : public Steinberg::Vst::IComponentHandler
{
public:
    explicit EditCountingHost(bool accepts) : mAccepts(accepts) {}
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        // Counted before the answer is given, so a refused edit counts as well. The tests use this
        // to tell "asked and refused" from "never asked".
        ++mEdits;
        return mAccepts ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    // The reference counts are constants because the object lives on the test's stack, and
    // releasing it must not delete it. The test has to take it out of the controller before it
    // goes out of scope.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    bool mAccepts;
    int mEdits = 0;
};

// A host-visible value of the main slot reaches the engine through the host
// only: a refused edit is not handed to the engine instead, and a macro's
// move of its target is no edit the plug-in sends anywhere (the engine
// follows the macro itself). Without any host the engine is given both.
TEST_F(BaseControllerTest, AMainSlotValueReachesTheEngineOnlyThroughTheHost)
{
    struct Case
    {
        const char* label;
        uint32_t origin;
        bool host;
        bool accepts;
        int edits;
        bool pushed;
    };
    // Edits is the number of performEdit calls the host sees, and pushed says whether the value
    // went straight to the engine. With a host present pushed is false in every row, even after a
    // refusal. Without one it is true for both origins.
    const Case cases[] = {
        {"accepted", Velkaro::WrapperLib::InternalOrigin, true, true, 1, false},
        {"refused", Velkaro::WrapperLib::InternalOrigin, true, false, 1, false},
        {"no host", Velkaro::WrapperLib::InternalOrigin, false, false, 0, true},
        {"macro target", Velkaro::WrapperLib::MacroOrigin, true, true, 0, false},
        {"macro target, refusing host", Velkaro::WrapperLib::MacroOrigin, true, false, 0, false},
        {"macro target, no host", Velkaro::WrapperLib::MacroOrigin, false, false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempRoot logRoot{"tavorin-engine-road"};
        LogCapture log(logRoot.GetPath(), "LogInRelease 1\nparameters debug\nmessage debug\n");
        ControllerHandle plugin(true);
        EditCountingHost host(c.accepts);
        if (c.host)
            plugin->setComponentHandler(&host);
        ParamValue value(0.3f);
        // The call succeeds and the parameter holds 0.3 in all six rows. A host's refusal is
        // logged but does not undo the plug-in's own value.
        EXPECT_TRUE(plugin->SetParamValue(c.origin, Ids::kCutoff, value));
        EXPECT_FLOAT_EQ(plugin->GetParamValue(Ids::kCutoff), 0.3f);
        EXPECT_EQ(host.mEdits, c.edits);
        // The fixture has no engine: a value handed to it is told as not
        // processed.
        EXPECT_EQ(log.Contains("parameters", "error", "paramdata (id:" + std::to_string(Ids::kCutoff) + ")"),
                  c.pushed);
        // Expected in just one row, where the edit was sent and the host refused it. A macro move
        // under a refusing host stays silent, since no edit was sent that could be refused.
        EXPECT_EQ(
            log.Contains("message", "warning", "could not send vst param perform edit : id 1 name Cutoff"),
            c.edits == 1 && !c.accepts);
        plugin->setComponentHandler(nullptr);
    }
}

TEST_F(BaseControllerTest, ListenerIdsStartAtTenAndAreNeverHandedOutTwice)
{
    ControllerHandle plugin(true);
    Recorder recorder;
    // The numbering runs on across parameters and goes up in steps of two: 10 for Volume, 12 for
    // Cutoff, 14 for an id that has no parameter.
    EXPECT_EQ(plugin->AddParamListener(Ids::kVolume, &recorder), 10u);
    EXPECT_EQ(plugin->AddParamListener(Ids::kCutoff, &recorder), 12u);
    // An unknown parameter still gets an id of its own.
    EXPECT_EQ(plugin->AddParamListener(Ids::kNoInternal, &recorder), 14u);
    // Moves the listener from one parameter to the other in a single call: it has to be gone from
    // the first and present on the second. The later removal must therefore name kWave, where the
    // listener now is, and not kVolume.
    plugin->ChangeRegisteredController(&recorder, Ids::kVolume, Ids::kWave);
    EXPECT_FALSE(plugin->GetParameterById(Ids::kVolume)->HasListener(&recorder));
    EXPECT_TRUE(plugin->GetParameterById(Ids::kWave)->HasListener(&recorder));
    plugin->RemoveParamListener(Ids::kWave, &recorder);
    plugin->RemoveParamListener(Ids::kCutoff, &recorder);
    EXPECT_FALSE(plugin->GetParameterById(Ids::kWave)->HasListener(&recorder));
}

TEST_F(BaseControllerTest, HostValuesOutsideTheUnitRangeAreRefused)
{
    ControllerHandle plugin(true);
    struct Case
    {
        double value;
        Steinberg::tresult result;
        double held;
    };
    // One controller serves all rows, so their order matters: the first sets 0.25 and the next
    // four must leave it there. The result codes differ among the values that change nothing.
    // Exactly -1.0 and NaN are answered with kResultOk, while -0.01 and 1.5 get kResultFalse.
    const Case cases[] = {
        {0.25, Steinberg::kResultOk, 0.25},         {-1.0, Steinberg::kResultOk, 0.25},
        {std::nan(""), Steinberg::kResultOk, 0.25}, {1.5, Steinberg::kResultFalse, 0.25},
        {-0.01, Steinberg::kResultFalse, 0.25},     {1.0, Steinberg::kResultOk, 1.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(plugin->setParamNormalized(Ids::kCutoff, c.value), c.result) << c.value;
        EXPECT_EQ(plugin->getParamNormalized(Ids::kCutoff), c.held) << c.value;
        EXPECT_FLOAT_EQ(plugin->GetParamValue(Ids::kCutoff), static_cast<float>(c.held)) << c.value;
    }
    EXPECT_EQ(plugin->setParamNormalized(Ids::kNoInternal, 0.5), Steinberg::kResultFalse);
    // The CPU parameter is internal. Asking for it through the host's getter gives 0.0 rather than
    // an error, so a zero from this call does not prove that the parameter exists.
    EXPECT_EQ(plugin->getParamNormalized(Ids::kCpu), 0.0);
}

// The "unassigned" mark of a MIDI CC helper is kept beside the parameter:
// the host keeps reading the helper's last value, inside 0..1.
TEST_F(BaseControllerTest, UnassignedHelperMarkNeverBecomesAHostValue)
{
    ControllerHandle plugin(true);
    // Channel 3, controller 7: the helpers lie channel after channel, 130 to each, which makes
    // this offset 397.
    const uint32_t helper = Ids::kFirstHelper + 3 * 130 + 7;
    ASSERT_EQ(plugin->setParamNormalized(helper, 0.6), Steinberg::kResultOk);
    // -1.0 is the mark itself. SetParamValue accepts it for a helper and does not clamp it to 0,
    // as it would a negative number for an ordinary float parameter.
    ParamValue mark(-1.0f);
    EXPECT_TRUE(plugin->SetParamValue(Velkaro::WrapperLib::HostOrigin, helper, mark));
    EXPECT_TRUE(plugin->IsMidiCCHelperUnassigned(helper));
    EXPECT_EQ(plugin->getParamNormalized(helper), 0.6);
    // A real value takes the mark away again. The two states therefore exclude each other: a
    // helper is either unassigned, with its old value still readable, or it has been given a new
    // one.
    ASSERT_EQ(plugin->setParamNormalized(helper, 0.2), Steinberg::kResultOk);
    EXPECT_FALSE(plugin->IsMidiCCHelperUnassigned(helper));
    EXPECT_EQ(plugin->getParamNormalized(helper), 0.2);
}

TEST_F(BaseControllerTest, MidiControllersMapOntoTheirHelpers)
{
    ControllerHandle plugin(true);
    struct Case
    {
        int16_t channel;
        int16_t controller;
        bool mapped;
        uint32_t id;
    };
    // A mapped id is kFirstHelper + channel * 130 + controller, so channel 15 with controller 127
    // gives offset 2077. The program change constant is 130, one past the last helper of a
    // channel. Without a bound it would land on channel 1, controller 0, which is why it has to be
    // refused.
    const Case cases[] = {
        {0, 1, true, Ids::kFirstHelper + 1},
        {15, 127, true, Ids::kFirstHelper + 15 * 130 + 127},
        {2, Steinberg::Vst::kAfterTouch, true, Ids::kFirstHelper + 2 * 130 + 128},
        {2, Steinberg::Vst::kPitchBend, true, Ids::kFirstHelper + 2 * 130 + 129},
        {16, 1, false, 0},
        {-1, 1, false, 0},
        {0, Steinberg::Vst::kCtrlProgramChange, false, 0},
    };
    Velkaro::Testing::TempRoot logRoot("tavorin-cc-lines");
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nmidi info\n");
    for (const Case& c : cases)
    {
        Steinberg::Vst::ParamID id = 0;
        EXPECT_EQ(plugin->getMidiControllerAssignment(0, c.channel, c.controller, id) == Steinberg::kResultOk,
                  c.mapped)
            << c.channel << "/" << c.controller;
        if (c.mapped)
            EXPECT_EQ(id, c.id);
    }
    // A controller no named parameter takes is said to fall to the helpers.
    for (const int cc : {1, 127, static_cast<int>(Steinberg::Vst::kPitchBend)})
        EXPECT_TRUE(log.Contains("midi", "info",
                                 "BaseController::getMidiControllerAssignment : VST reserved not defined in "
                                 "parameter for steinberg id" +
                                     std::to_string(cc)))
            << cc;
    Steinberg::Vst::ParamID id = 0;
    // Only event bus 0 is mapped. The same channel and controller that succeeded on bus 0 in the
    // first row fail on bus 1.
    EXPECT_EQ(plugin->getMidiControllerAssignment(1, 0, 1, id), Steinberg::kResultFalse);
}

// RPN and NRPN messages arrive byte by byte as controller helpers; a
// complete one sets the parameter the MIDI configuration assigns to its
// number, read as signed 14-bit data; an unassigned number changes nothing.
TEST_F(BaseControllerTest, AssignedRpnAndNrpnMessagesSetTheirParameters)
{
    ControllerHandle plugin(true);
    const std::string file = GetUserConfigFolder() + "rpn.prefmidi.xml";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadMIDIConfigs opens the file. A named stream would still be open then, possibly with the
    // text in its buffer.
    std::ofstream(file) << "<rootnode><defaultmidiconfig name=\"R\"/><midiconfig name=\"R\">"
                           "<assignment rpn=\"5\" channel=\"0\" paramid=\"0\"/>"
                           "<assignment nrpn=\"130\" channel=\"1\" paramid=\"1\"/>"
                           "</midiconfig></rootnode>";
    ASSERT_TRUE(plugin->LoadMIDIConfigs(file));
    // Sends one 7-bit MIDI byte the way a host does, as a normalised value on the helper parameter
    // of that controller and channel. Byte 32 travels as 32 / 127 = 0.252 and has to be turned
    // back into 32 on the other side.
    const auto send = [&plugin](int32_t controller, int32_t byte, int32_t channel)
    {
        plugin->setParamNormalized(
            static_cast<Steinberg::Vst::ParamID>(Ids::kFirstHelper + controller + 130 * channel),
            byte / 127.0);
    };
    struct Case
    {
        int32_t numberMsb, numberLsb, dataMsb, channel;
        bool nrpn;
        uint32_t id;
        float expected;
    };
    // A number is MSB * 128 + LSB, so 1 and 2 make 130. Data is built the same way and read as
    // signed: 32 * 128 = 4096, and 4096 / 8192 = 0.5. For 96 the data is 12288, which minus 16384
    // is -4096, or -0.5, clamped to 0. All rows use one controller, so the unassigned number 6
    // must leave the 0.5 of the first row.
    const Case cases[] = {
        {0, 5, 32, 0, false, Ids::kVolume, 0.5f}, // data 4096: +0.5
        {1, 2, 16, 1, true, Ids::kCutoff, 0.25f}, // number 130, data 2048
        {0, 6, 64, 0, false, Ids::kVolume, 0.5f}, // number 6 is not assigned: unchanged
        {0, 5, 96, 0, false, Ids::kVolume, 0.0f}, // data 12288 reads as -0.5: clamped
    };
    Velkaro::Testing::TempRoot logRoot("tavorin-rpn-lines");
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nmidi notice\n");
    for (const Case& c : cases)
    {
        // Controllers 101 and 100 carry the two halves of an RPN number, 99 and 98 those of an
        // NRPN. The number has to be complete before any data byte, since it decides which
        // parameter the data belongs to.
        send(c.nrpn ? 99 : 101, c.numberMsb, c.channel);
        send(c.nrpn ? 98 : 100, c.numberLsb, c.channel);
        // The low data byte (38) goes out before the high one (6), so both are in by the time the
        // last message arrives and the value is read.
        send(38, 0, c.channel);
        send(6, c.dataMsb, c.channel);
        EXPECT_FLOAT_EQ(plugin->GetParamValue(c.id), c.expected) << c.numberLsb << "/" << c.dataMsb;
    }
    // Each value taken is logged with its data bytes in binary and the
    // parameter it set.
    for (const std::string& line :
         {"<== MSB : 0100000 LSB : 0000000 / Param : " + std::to_string(Ids::kVolume) + " / ValueNorm : ",
          "<== MSB : 0010000 LSB : 0000000 / Param : " + std::to_string(Ids::kCutoff) + " / ValueNorm : "})
        EXPECT_TRUE(log.Contains("midi", "notice", line)) << line;
}

TEST_F(BaseControllerTest, StateRoundTripGivesASecondInstanceIdenticalParameters)
{
    ControllerHandle first(true);
    ASSERT_EQ(first->setParamNormalized(Ids::kCutoff, 0.125), Steinberg::kResultOk);
    // With a stepCount of 3, 2/3 is the third of the four wave positions. It has no exact binary
    // form, so it also tests the trip through the single-precision archive.
    ASSERT_EQ(first->setParamNormalized(Ids::kWave, 2.0 / 3.0), Steinberg::kResultOk);
    ParamValue path("samples/zone1.wav", 17);
    ASSERT_TRUE(first->SetParamValue(Velkaro::WrapperLib::InternalOrigin, Ids::kSamplePath, path));
    ParamValue meter(0.9f);
    ASSERT_TRUE(first->SetParamValue(Velkaro::WrapperLib::InternalOrigin, Ids::kNotInState, meter));
    const std::string state = StateOf(*first.controller);
    ASSERT_FALSE(state.empty());

    ControllerHandle second(true);
    ASSERT_EQ(SetStateFrom(*second.controller, state), Steinberg::kResultOk);
    // The archive holds single-precision values.
    for (uint32_t id : {Ids::kVolume, Ids::kCutoff, Ids::kWave})
        EXPECT_EQ(static_cast<float>(second->getParamNormalized(id)),
                  static_cast<float>(first->getParamNormalized(id)))
            << id;
    EXPECT_EQ(DataOf(*second.controller, Ids::kSamplePath), "samples/zone1.wav");
    // Only parameters saved in the state travel.
    EXPECT_EQ(second->getParamNormalized(Ids::kNotInState), 0.0);
    EXPECT_EQ(second->GetCurrentPresetId().mName, "STATE");
    // The state of the second instance says the same as the first one's,
    // with the identity brought into the present taxonomy on the way in.
    Velkaro::JuceVelkaroLib::PresetData normalised;
    // The first state is decoded, normalised and written again, and the second instance must
    // produce exactly that text. Comparing with the raw first state could fail over the identity,
    // although no value was lost.
    Velkaro::JuceVelkaroLib::ReadPresetDataFromString(normalised, state);
    normalised.NormaliseAndMigrate();
    EXPECT_EQ(StateOf(*second.controller), Velkaro::JuceVelkaroLib::WritePresetDataToString(normalised));
    // A third instance is fed from the second. Normalising must have no further effect once done,
    // otherwise a session would change a little with every save and reopen.
    ControllerHandle third(true);
    ASSERT_EQ(SetStateFrom(*third.controller, StateOf(*second.controller)), Steinberg::kResultOk);
    EXPECT_EQ(StateOf(*third.controller), StateOf(*second.controller)) << "a normalised state stays as it is";
}

// A state names the present preset, unless its name or its pack is empty:
// then both read "STATE".
TEST_F(BaseControllerTest, AStateOfAPresetWithoutNameOrPackIsNamedState)
{
    // A name without a pack, or a pack without a name, is not kept in part: "Lead" with an empty
    // pack is written as STATE / STATE. Half an identity never reaches the archive.
    const struct
    {
        const char* name;
        const char* pack;
        const char* writtenName;
        const char* writtenPack;
    } cases[] = {
        {"", "", "STATE", "STATE"},
        {"Lead", "", "STATE", "STATE"},
        {"", "Factory", "STATE", "STATE"},
        {"Lead", "Factory", "Lead", "Factory"},
    };
    for (const auto& c : cases)
    {
        ControllerHandle plugin(true);
        ASSERT_NE(plugin->GetPresetManager(), nullptr);
        // A reference into the preset manager's own record. The two assignments change the present
        // preset in place, without a load, and the next state written picks them up.
        auto& current = plugin->GetPresetManager()->GetCurrentPresetRef().mId;
        current.mName = c.name;
        current.mPackName = c.pack;
        Velkaro::JuceVelkaroLib::PresetData written;
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(written, StateOf(*plugin.controller));
        EXPECT_EQ(written.mId.mName, c.writtenName) << c.name << "/" << c.pack;
        EXPECT_EQ(written.mId.mPackName, c.writtenPack) << c.name << "/" << c.pack;
    }
}

// Code that only reads values sees them by id through the modifier base: a
// float as its 4 bytes, a data value as its own bytes, an unknown id as -1
// or no bytes (the changed flag of a value read is then left alone).
TEST_F(BaseControllerTest, ModifierReadsValuesAndBytesById)
{
    ControllerHandle handle(true);
    Velkaro::WrapperLib::IParametersModifier& modifier = *handle.controller;

    struct Case
    {
        const char* name;
        uint32_t id;
        float value;
        std::string bytes; // empty: no parameter
        bool changed;
    };
    float volume = 0.8f;
    // The expected text is the float's memory as it lies on this machine, because the modifier
    // hands out the stored bytes and not a printed number.
    const std::string volumeBytes(reinterpret_cast<const char*>(&volume), sizeof volume);
    const Case cases[] = {
        {"host float", Ids::kVolume, 0.8f, volumeBytes, false},
        {"inline data", Ids::kFixedData, 0.0f, "abcd", false},
        {"heap data", Ids::kSamplePath, 0.0f, "init.wav", false},
        {"no internal parameter", Ids::kNoInternal, -1.0f, "", false},
        {"no host parameter", Ids::kFirstHelper + 100000u, -1.0f, "", false},
    };
    for (const Case& c : cases)
    {
        // Starts as true so that the two outcomes can be told apart. A known parameter that nobody
        // has edited sets it to false, while an unknown id leaves it alone.
        bool changed = true;
        EXPECT_FLOAT_EQ(modifier.GetParamValue(c.id, changed), c.value) << c.name;
        EXPECT_EQ(changed, c.bytes.empty() ? true : c.changed) << c.name << ": untouched without a parameter";
        EXPECT_FLOAT_EQ(modifier.GetParamValue(c.id), c.value) << c.name;

        // Both outputs start with values the call could not plausibly return, a negative size and
        // a pointer to the size itself. Zero bytes and a null pointer for an unknown id must
        // therefore have been written by the call.
        int32_t size = -7;
        const void* data = &size;
        changed = true;
        modifier.GetParamData(c.id, size, data, changed);
        // An assertion and not an expectation, because the string built further down reads that
        // many bytes from the returned pointer.
        ASSERT_EQ(size, static_cast<int32_t>(c.bytes.size())) << c.name;
        if (c.bytes.empty())
        {
            EXPECT_EQ(data, nullptr) << c.name;
            // GetParamData clears the flag for an unknown id, whereas GetParamValue above leaves
            // it as it was. A caller that goes by the flag after GetParamValue must set it
            // beforehand.
            EXPECT_FALSE(changed) << c.name;
            continue;
        }
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(std::string(static_cast<const char*>(data), c.bytes.size()), c.bytes) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
    // kSlotCount is one past the last slot index. The query has to answer false for it instead of
    // reading beyond the slots.
    EXPECT_FALSE(modifier.IsSlotDisplayActive(Velkaro::WrapperLib::ParameterIds::kSlotCount));

    // A value set since start-up carries the changed mark in both reads.
    ParamValue edited(0.3f);
    ASSERT_TRUE(handle->SetParamValue(Velkaro::WrapperLib::InternalOrigin, Ids::kVolume, edited));
    bool changed = false;
    modifier.GetParamValue(Ids::kVolume, changed);
    EXPECT_TRUE(changed);
    int32_t size = 0;
    const void* data = nullptr;
    changed = false;
    modifier.GetParamData(Ids::kVolume, size, data, changed);
    EXPECT_TRUE(changed);
}

TEST_F(BaseControllerTest, ModifiedMarkTravelsWithTheState)
{
    for (bool modified : {false, true})
    {
        ControllerHandle first(true);
        first->SetPresetModified(modified);
        ControllerHandle second(true);
        // The receiver starts with the opposite mark, so a state that failed to carry the mark
        // would leave the wrong value and fail for true and for false alike.
        second->SetPresetModified(!modified);
        ASSERT_EQ(SetStateFrom(*second.controller, StateOf(*first.controller)), Steinberg::kResultOk);
        EXPECT_EQ(second->GetControllerState().IsPresetModified(), modified);
    }
}

// The host destroying an editor the object no longer holds is reported,
// and so is a destroyed editor the host does not name; nothing else
// changes.
TEST_F(BaseControllerTest, DestroyingAnEditorTheObjectDoesNotHoldIsReported)
{
    ControllerHandle plugin(true);
    Velkaro::Testing::TempRoot logRoot("tavorin-editor-lines");
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ngui debug\n");
    ASSERT_EQ(plugin->GetEditorGui().GetPlugView(), nullptr);
    plugin->editorDestroyed(nullptr);
    for (const char* text : {"inView is null", "mPlugView already destroyed and null"})
        EXPECT_TRUE(log.Contains("gui", "error", text)) << text;
    // This is the message for the other case, in which the object does hold a view and the host
    // passes null. No view is held here, so it must stay out of the log.
    EXPECT_FALSE(log.Contains("gui", "warning", "mPlugView != null but inView == null"));
    EXPECT_EQ(plugin->GetEditorGui().GetPlugView(), nullptr);
}

// Only the exact mark "1" restores a modified preset; any other text, or a
// state without the mark, restores it unmodified.
TEST_F(BaseControllerTest, OnlyTheMarkOneRestoresAModifiedPreset)
{
    ControllerHandle first(true);
    first->SetPresetModified(true);
    const std::string state = StateOf(*first.controller);
    ASSERT_FALSE(state.empty());
    const struct
    {
        const char* mark; // nullptr: the key is left out
        bool modified;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"true", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        // Each row decodes the untouched state again, so an erased or altered mark in one row
        // cannot carry over into the next.
        Velkaro::JuceVelkaroLib::PresetData data;
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(data, state);
        // Makes sure the key is there under exactly this name. Without the check, erasing or
        // overwriting a misspelt key would do nothing useful and several rows would pass for the
        // wrong reason.
        ASSERT_EQ(data.mStringValues.count("__STATE__RESERVED__MODIFIED"), 1u);
        if (c.mark == nullptr)
            data.mStringValues.erase("__STATE__RESERVED__MODIFIED");
        else
            data.mStringValues["__STATE__RESERVED__MODIFIED"] = c.mark;
        ControllerHandle second(true);
        // Starting from the opposite mark shows that the state really sets it. The rows that
        // expect false begin with a modified preset, which the state must clear.
        second->SetPresetModified(!c.modified);
        ASSERT_EQ(SetStateFrom(*second.controller, Velkaro::JuceVelkaroLib::WritePresetDataToString(data)),
                  Steinberg::kResultOk)
            << (c.mark ? c.mark : "no mark");
        EXPECT_EQ(second->GetControllerState().IsPresetModified(), c.modified)
            << (c.mark ? c.mark : "no mark");
    }
}

// What the engine reads back reaches the parameter it names, internal and
// data values as well as host-visible ones; an id the slot does not have
// changes nothing.
TEST_F(BaseControllerTest, EngineReadBacksReachTheParametersTheyName)
{
    using Velkaro::WrapperLib::ReadoutRecord;
    ControllerHandle handle(true);
    Velkaro::WrapperLib::PlugInHandler engine("read-back", nullptr);
    struct Case
    {
        uint32_t id;
        bool data;
        float number;
        std::string bytes;
    };
    // One row for each kind of target: a host-visible float, an internal float, data of variable
    // size and data of fixed size. The bytes of a data row are copied into the record itself, so
    // they must fit its inline buffer; the longest here has 9.
    const Case cases[] = {
        {Ids::kCutoff, false, 0.25f, {}},
        {Ids::kCpu, false, 0.75f, {}},
        {Ids::kSamplePath, true, 0.0f, "zone2.wav"},
        {Ids::kFixedData, true, 0.0f, "wxyz"},
    };
    // The read-backs come in on the message thread, where the object's own
    // tick takes the values it moved: the case hands them in there too.
    Velkaro::Testing::RunOnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                ReadoutRecord record;
                record.mDescriptorId = c.id;
                // A record carries either a number or inline bytes. The form and the size must be
                // set along with the bytes, because they tell the receiver which of the two to
                // read and how far. A float record needs only its value.
                if (c.data)
                {
                    record.mForm = ReadoutRecord::kInlineData;
                    record.mSize = static_cast<uint32_t>(c.bytes.size());
                    std::copy(c.bytes.begin(), c.bytes.end(), record.mInline);
                }
                else
                    record.mValue = c.number;
                handle->ApplyEngineOutputValue(engine, 0, record);
                if (c.data)
                    EXPECT_EQ(DataOf(*handle.controller, c.id), c.bytes) << c.id;
                else
                    EXPECT_EQ(handle->GetParamValue(c.id), c.number) << c.id;
            }
            // The whole saved state is compared before and after, which covers the saved
            // parameters at once instead of guessing which one a stray value might have hit.
            const std::string before = StateOf(*handle.controller);
            ReadoutRecord unknown;
            unknown.mDescriptorId = Ids::kNoInternal;
            unknown.mValue = 1.0f;
            handle->ApplyEngineOutputValue(engine, 0, unknown);
            EXPECT_EQ(StateOf(*handle.controller), before);
        });
}

// The part slots of a multi are part of the session: a session reopened in
// another instance brings back which presets its parts held.
TEST_F(BaseControllerTest, PartIdentitiesTravelWithTheState)
{
    ControllerHandle first(true);
    ASSERT_NE(first->GetPresetManager(), nullptr);
    Velkaro::JuceVelkaroLib::PresetDataId part;
    part.mName = "Warm Pad";
    part.mPackName = "Strings";
    // Both parts start as copies of one identity and then differ only in the name of the second. A
    // mix-up of their order would show in the names.
    first->GetPresetManager()->GetCurrentPresetRef().mSlots = {part, part};
    first->GetPresetManager()->GetCurrentPresetRef().mSlots[1].mName = "Bright Lead";
    // One list with an entry and one without. The empty list must come back too, as the lists are
    // matched to the parts by position and dropping it would shift the ones behind it.
    first->GetPresetManager()->GetCurrentPresetRef().mSlotPresetLists = {{part}, {}};
    const std::string state = StateOf(*first.controller);

    ControllerHandle second(true);
    ASSERT_EQ(SetStateFrom(*second.controller, state), Steinberg::kResultOk);
    const auto& restored = second->GetPresetManager()->GetCurrentPresetRef();
    ASSERT_EQ(restored.mSlots.size(), 2u);
    EXPECT_EQ(restored.mSlots[0].mName, "Warm Pad");
    EXPECT_EQ(restored.mSlots[1].mName, "Bright Lead");
    ASSERT_EQ(restored.mSlotPresetLists.size(), 2u);
    ASSERT_EQ(restored.mSlotPresetLists[0].size(), 1u);
    EXPECT_EQ(restored.mSlotPresetLists[0][0].mPackName, "Strings");
    EXPECT_TRUE(restored.mSlotPresetLists[1].empty());
}

// Whatever bytes arrive, nothing crashes and a state that is not one whole
// archive leaves the previous values in place.
// A host value set from a host thread reads back at once, and all the
// object does with it (its listeners, the values it saves) is done before
// the next state is written.
TEST_F(BaseControllerTest, HostValuesFromAHostThreadReadBackAtOnceAndReachTheNextState)
{
    ControllerHandle plugin(true);
    Recorder recorder;
    plugin->GetParameterById(Ids::kCutoff)->AddListener(&recorder);
    // The values 0.125, 0.5 and 0.625 are exact in binary, so they survive the way through single
    // precision and can be compared for equality. 1/3 is not, which is why its check at the end
    // goes through float on both sides.
    std::thread host(
        [&plugin]
        {
            for (const double value : {0.125, 0.5, 0.625})
            {
                EXPECT_EQ(plugin->setParamNormalized(Ids::kCutoff, value), Steinberg::kResultOk);
                EXPECT_EQ(plugin->getParamNormalized(Ids::kCutoff), value);
            }
            EXPECT_EQ(plugin->setParamNormalized(Ids::kWave, 1.0 / 3.0), Steinberg::kResultOk);
        });
    // The host thread has to be finished before the state is written and the recorder read;
    // otherwise the last value might not have been set yet.
    host.join();
    // Writing the state is what brings the outstanding work to an end, listeners included. The
    // recorder is therefore looked at after this line and not right after the join.
    const std::string state = StateOf(*plugin.controller);
    ASSERT_FALSE(recorder.calls.empty());
    // The last notification alone is checked. How many of the three values reach the listener one
    // by one is left open, but the final one must be among them and come last.
    EXPECT_FLOAT_EQ(recorder.calls.back().first, 0.625f);

    ControllerHandle second(true);
    ASSERT_EQ(SetStateFrom(*second.controller, state), Steinberg::kResultOk);
    EXPECT_EQ(static_cast<float>(second->getParamNormalized(Ids::kCutoff)), 0.625f);
    EXPECT_EQ(static_cast<float>(second->getParamNormalized(Ids::kWave)), static_cast<float>(1.0 / 3.0));
}

// A host plays on while a preset loads on the message thread: a value it
// sets meanwhile reads back at once and is set once the load is done,
// never refused and lost.
TEST_F(BaseControllerTest, AHostValueSetWhileAPresetLoadsIsSetAfterTheLoad)
{
    ControllerHandle plugin(true);
    // Sets the loading flag by hand to hold the object in the middle of a load for as long as the
    // test needs, with no real preset involved.
    plugin->SetLoadingPreset(true);
    std::thread host([&plugin]
                     { EXPECT_EQ(plugin->setParamNormalized(Ids::kCutoff, 0.375), Steinberg::kResultOk); });
    host.join();
    EXPECT_EQ(plugin->getParamNormalized(Ids::kCutoff), 0.375);
    plugin->SetLoadingPreset(false);
    // Clearing the flag does not promise that the held value has been applied by the time it
    // returns, so the test polls the parameter. 0.375 is exact in single precision, which makes
    // the equality reliable.
    EXPECT_TRUE(WaitUntil([&] { return plugin->GetParamValue(Ids::kCutoff) == 0.375f; }))
        << "the value set during the load never reached the parameter";
    const std::string state = StateOf(*plugin.controller);
    ControllerHandle second(true);
    ASSERT_EQ(SetStateFrom(*second.controller, state), Steinberg::kResultOk);
    EXPECT_EQ(static_cast<float>(second->getParamNormalized(Ids::kCutoff)), 0.375f);
}

TEST_F(BaseControllerTest, HostileStateBytesKeepThePreviousState)
{
    ControllerHandle source(true);
    ASSERT_EQ(source->setParamNormalized(Ids::kCutoff, 0.75), Steinberg::kResultOk);
    const std::string good = StateOf(*source.controller);
    ASSERT_GT(good.size(), 40u);

    // The fixed seed gives the same 3000 bytes on each run, so a failure with them can be
    // repeated.
    std::mt19937 random(1234);
    std::string noise(3000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    std::string lyingLength = good;
    // The archive writes a text as its length, a space and its characters. Two places before the
    // text is therefore the last digit of its length: "5 STATE" becomes "9 STATE", and a reader
    // that believes it runs four characters too far into what follows.
    const auto firstSpace = lyingLength.find("STATE");
    ASSERT_NE(firstSpace, std::string::npos);
    lyingLength.replace(firstSpace - 2, 1, "9");

    struct Case
    {
        const char* what;
        std::string bytes;
        Steinberg::tresult result;
    };
    // An empty state is no error and answers kResultOk, yet changes nothing. The other rows must
    // fail as a whole: a valid archive with bytes behind it is refused as well, and so is a bare
    // archive header with no content.
    const Case cases[] = {
        {"empty", std::string(), Steinberg::kResultOk},
        {"random bytes", noise, Steinberg::kResultFalse},
        {"cut in half", good.substr(0, good.size() / 2), Steinberg::kResultFalse},
        {"cut by one byte", good.substr(0, good.size() - 2), Steinberg::kResultFalse},
        {"a lying text length", lyingLength, Steinberg::kResultFalse},
        {"header only", "22 serialization::archive 10", Steinberg::kResultFalse},
        {"trailing garbage", good + "garbage", Steinberg::kResultFalse},
    };
    for (const Case& c : cases)
    {
        // A new target for each row with a value that differs from both the default 0.5 and the
        // 0.75 in the good state. The check can thus tell "kept" from "reset" and from "partly
        // read".
        ControllerHandle target(true);
        ASSERT_EQ(target->setParamNormalized(Ids::kCutoff, 0.3), Steinberg::kResultOk);
        EXPECT_EQ(SetStateFrom(*target.controller, c.bytes), c.result) << c.what;
        // The host's own double comes back unchanged. Had 0.3 passed through single precision, it
        // would read about 0.300000012 and this equality would fail.
        EXPECT_EQ(target->getParamNormalized(Ids::kCutoff), 0.3) << c.what;
        EXPECT_EQ(DataOf(*target.controller, Ids::kSamplePath), "init.wav") << c.what;
    }
    ControllerHandle target(true);
    EXPECT_EQ(target->setComponentSideState(nullptr), Steinberg::kResultOk);
    // The unaltered bytes are accepted at the end. This shows that the rows above failed because
    // of their changes and not because the source state was unreadable.
    EXPECT_EQ(SetStateFrom(*target.controller, good), Steinberg::kResultOk);
    EXPECT_EQ(target->getParamNormalized(Ids::kCutoff), 0.75);
}

// A host stream that holds more bytes than it hands over (its end lies past
// what its reads deliver, the last read failing) is said to be short, and
// what arrived is read all the same; a whole stream says nothing.
TEST_F(BaseControllerTest, AStreamShorterThanItsLengthIsReportedAndWhatArrivedIsRead)
{
    // Behaves like a plain memory stream while bytes remain. Only two answers change, the length
    // reported when seeking to the end and the result of a read past the real end. With missing
    // set to 0 both are the ordinary ones, which gives the silent case of the test.
    class ShortStream : public Steinberg::MemoryStream
    {
    public:
        ShortStream(const std::string& bytes, Steinberg::int64 missing) : mMissing(missing)
        {
            MemoryStream::write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()),
                                nullptr);
            // Writing leaves the position behind the last byte. Without going back to the start,
            // the first read would find nothing.
            MemoryStream::seek(0, kIBSeekSet, nullptr);
        }
        Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 count,
                                           Steinberg::int32* done) override
        {
            Steinberg::int64 at = 0;
            MemoryStream::tell(&at);
            // At the real end no bytes are delivered. The result is a failure if more were
            // promised and a plain success if not, and the count is set to 0 either way so that
            // the reader does not use an old one.
            if (at >= getSize())
            {
                if (done != nullptr)
                    *done = 0;
                return mMissing > 0 ? Steinberg::kResultFalse : Steinberg::kResultOk;
            }
            return MemoryStream::read(buffer, count, done);
        }
        Steinberg::tresult PLUGIN_API seek(Steinberg::int64 position, Steinberg::int32 mode,
                                           Steinberg::int64* result) override
        {
            if (mode != kIBSeekEnd)
                return MemoryStream::seek(position, mode, result);
            // The stream really moves to its true end; just the position told to the caller is
            // larger. For a state of n bytes and 100 missing, a caller measuring the length gets n
            // + 100 while its reads deliver n.
            const Steinberg::tresult done = MemoryStream::seek(position, mode, result);
            if (result != nullptr)
                *result += mMissing;
            return done;
        }

    private:
        Steinberg::int64 mMissing;
    };

    ControllerHandle source(true);
    ASSERT_EQ(source->setParamNormalized(Ids::kCutoff, 0.75), Steinberg::kResultOk);
    const std::string good = StateOf(*source.controller);
    const std::filesystem::path logFolder = ProgramTempRoot() / "short-stream-log";
    std::filesystem::create_directories(logFolder);
    for (const Steinberg::int64 missing : {Steinberg::int64{0}, Steinberg::int64{100}})
    {
        ControllerHandle target(true);
        ASSERT_EQ(target->setParamNormalized(Ids::kCutoff, 0.3), Steinberg::kResultOk);
        LogCapture log(logFolder, "LogInRelease 1\npreset error\n");
        ShortStream stream(good, missing);
        // The result is kResultOk in both rows, and the value 0.75 arrives in both. The shortfall
        // shows in the log alone, since the bytes that did arrive form a whole archive.
        EXPECT_EQ(target->setComponentSideState(&stream), Steinberg::kResultOk) << missing;
        EXPECT_EQ(log.Contains("preset", "error", "error while reading in IBstream"), missing > 0) << missing;
        EXPECT_EQ(target->getParamNormalized(Ids::kCutoff), 0.75) << missing;
    }
    std::filesystem::remove_all(logFolder);
}

// A host stream that takes fewer bytes than the state's archive holds is
// said to be short; the host still has the state it took.
TEST_F(BaseControllerTest, AShortWriteOfTheStateIsReported)
{
    class FullStream : public Steinberg::MemoryStream
    {
    public:
        explicit FullStream(Steinberg::int32 room) : mRoom(room) {}
        Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 count,
                                            Steinberg::int32* done) override
        {
            // The limit holds for a single write and is not counted down. The stream's size of
            // exactly 40 below therefore also shows that the state is handed over in one call and
            // the rest is not sent after it.
            return MemoryStream::write(buffer, std::min(count, mRoom), done);
        }

    private:
        Steinberg::int32 mRoom;
    };
    const std::filesystem::path logFolder = ProgramTempRoot() / "short-write-log";
    std::filesystem::create_directories(logFolder);
    ControllerHandle source(true);
    for (const Steinberg::int32 room : {std::numeric_limits<Steinberg::int32>::max(), 40})
    {
        LogCapture log(logFolder, "LogInRelease 1\npreset error\n");
        FullStream stream(room);
        // A short write does not turn into a failure for the host: the result stays kResultOk with
        // 40 bytes taken, and the log line is the only sign of it.
        EXPECT_EQ(source->getComponentSideState(&stream), Steinberg::kResultOk) << room;
        EXPECT_EQ(log.Contains("preset", "error", "error while writing in IBstream"), room == 40) << room;
        EXPECT_EQ(stream.getSize() == 40, room == 40) << room;
    }
    std::filesystem::remove_all(logFolder);
}

// No stream, or one without bytes, changes nothing and says which it was.
TEST_F(BaseControllerTest, AMissingOrEmptyStateStreamIsSaidSoAndChangesNothing)
{
    const std::filesystem::path logFolder = ProgramTempRoot() / "empty-state-log";
    std::filesystem::create_directories(logFolder);
    ControllerHandle target(true);
    ASSERT_EQ(target->setParamNormalized(Ids::kCutoff, 0.3), Steinberg::kResultOk);
    struct Case
    {
        const char* mWhat;
        bool mNoStream;
        bool mRead; // readState, else setState
        std::int32_t mResult;
        const char* mLine;
    };
    // The missing stream has its own wording for each entry point, while the stream without bytes
    // gives the same line for both. The results differ: setState calls it a success and readState
    // returns 2, so its caller can tell that no state was read.
    const Case cases[] = {
        {"setState without a stream", true, false, Steinberg::kResultOk, "Empty state"},
        {"setState of an empty stream", false, false, Steinberg::kResultOk, "Size null"},
        {"readState without a stream", true, true, 2, "Empty component state"},
        {"readState of an empty stream", false, true, 2, "Size null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        LogCapture log(logFolder, "LogInRelease 1\nstate notice\n");
        Steinberg::MemoryStream empty;
        Steinberg::IBStream* stream = c.mNoStream ? nullptr : &empty;
        Velkaro::JuceVelkaroLib::PresetData out;
        // A name that readState would have to overwrite. Finding it unchanged shows that the
        // output record is left alone when there is nothing to read.
        out.mId.mName = "untouched";
        const std::int32_t result =
            c.mRead ? target->readState(stream, out) : target->setComponentSideState(stream);
        EXPECT_EQ(result, c.mResult);
        EXPECT_TRUE(log.Contains("state", "notice", c.mLine));
        EXPECT_EQ(out.mId.mName, "untouched");
        EXPECT_EQ(target->getParamNormalized(Ids::kCutoff), 0.3);
    }
    std::filesystem::remove_all(logFolder);
}

TEST_F(BaseControllerTest, StateValuesOutsideTheirRangesAreClampedOrDropped)
{
    ControllerHandle source(true);
    // Starting from a real state keeps everything else valid, so the four altered entries are the
    // only thing out of order. The keys are parameter names, not ids.
    Velkaro::JuceVelkaroLib::PresetData data = source->GetControllerState().MakeStatePresetData();
    data.mParameterValues["Cutoff"] = 7.0f;
    data.mParameterValues["Volume"] = std::numeric_limits<float>::infinity();
    data.mParameterValues["Unknown"] = 0.5f;
    data.mStringValues["FixedData"] = "far too long for four bytes";
    ControllerHandle target(true);
    // A state is applied on the message thread, where the engine's
    // read-backs are taken too (setState takes it there).
    std::int32_t applied = -1;
    // The result is checked directly afterwards, so the function must have run by the time this
    // call returns. The variable starts at -1, which no longer holds once the state has been
    // applied with result 0.
    Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
        [&] { applied = target->setStateFromPresetData(data, true); });
    EXPECT_EQ(applied, 0);
    // 7.0 is clamped to 1.0, whereas infinity is dropped and leaves the default 0.8. The text is
    // too long for four bytes and is dropped whole instead of being cut to "far ", and the unknown
    // name does not make the state fail.
    EXPECT_EQ(target->getParamNormalized(Ids::kCutoff), 1.0);
    EXPECT_EQ(target->getParamNormalized(Ids::kVolume), static_cast<double>(0.8f));
    EXPECT_EQ(DataOf(*target.controller, Ids::kFixedData), "abcd");
}

// Membership, not call counts: repeated and failed calls never unbalance
// the list of live objects.
TEST_F(BaseControllerTest, LiveObjectBookkeepingSurvivesRepeatedAndFailedCalls)
{
    // Without the argument the handle makes the object but does not initialise it, so the test can
    // start with a terminate that has nothing to undo.
    ControllerHandle plugin;
    EXPECT_FALSE(Contains(plugin.controller));
    EXPECT_EQ(plugin->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(Contains(plugin.controller));
    ASSERT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    EXPECT_TRUE(Contains(plugin.controller));
    // Repeating initialize succeeds but must add neither a second entry to the list nor a second
    // set of parameters. The count taken next includes this object once.
    EXPECT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(plugin->getParameterCount(), 4 + 2080);
    const std::size_t withOne = Velkaro::WrapperLib::LivePluginObjects::Count();
    {
        ControllerHandle other(true);
        EXPECT_EQ(Velkaro::WrapperLib::LivePluginObjects::Count(), withOne + 1);
    }
    EXPECT_EQ(Velkaro::WrapperLib::LivePluginObjects::Count(), withOne);
    EXPECT_EQ(plugin->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(Contains(plugin.controller));
    EXPECT_EQ(plugin->terminate(), Steinberg::kResultOk);
    // Two terminates after two initialisations take away exactly one entry. A plain counter would
    // have gone down twice, or would still have been one too high after the first.
    EXPECT_EQ(Velkaro::WrapperLib::LivePluginObjects::Count(), withOne - 1);
    // A terminated object initialises again with its full parameter set.
    ASSERT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    EXPECT_TRUE(Contains(plugin.controller));
    EXPECT_EQ(plugin->getParameterCount(), 4 + 2080);
}

// The first instance of the process makes the GUI's look and feel the
// toolkit's default; only the last one to terminate lets it go, with the
// shared images.
TEST_F(BaseControllerTest, TheLookAndFeelIsTheDefaultWhileAnyInstanceLives)
{
    using Velkaro::JuceVelkaroLib::VLookAndFeel;
    // The test needs to own the first and the last instance of the process. An object left over
    // from an earlier test would keep the look and feel alive and make the final checks fail.
    ASSERT_EQ(Velkaro::WrapperLib::LivePluginObjects::Count(), 0u);
    // Casting the address gives null for any other look and feel, so the helper answers false
    // where a cast of the reference would throw.
    const auto isDefault = []
    { return dynamic_cast<VLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };
    ControllerHandle first(true);
    EXPECT_TRUE(isDefault());
    {
        ControllerHandle second(true);
        EXPECT_TRUE(isDefault());
        // Asks for the image manager while the second instance lives, so that there is something
        // which could wrongly vanish with it. The checks below use PeekInstance, which can answer
        // null, so that looking does not create what is being looked for.
        CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::GetInstance();
    }
    EXPECT_TRUE(isDefault()) << "another instance still lives";
    EXPECT_NE(CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::PeekInstance(), nullptr);
    ASSERT_EQ(first->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(isDefault());
    EXPECT_EQ(CSingleton<VLookAndFeel>::PeekInstance(), nullptr);
    EXPECT_EQ(CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::PeekInstance(), nullptr);
}

// The toolkit is shared by the instances of the process: the first to
// start says it sets it up, a later one that it is already there, and each
// terminate how many instances still run.
TEST_F(BaseControllerTest, StartingAndStoppingInstancesSayHowManyShareTheToolkit)
{
    ASSERT_EQ(Velkaro::WrapperLib::LivePluginObjects::Count(), 0u);
    Velkaro::Testing::TempRoot logRoot("tavorin-toolkit-lines");
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ngui notice\n");
    ControllerHandle first(true);
    EXPECT_TRUE(log.Contains("gui", "notice", "JUCE INITIALIZE GUI"));
    ControllerHandle second(true);
    // The number counts those already running and not the one that is starting, hence 1. After the
    // second one terminates it is again 1, the first. These lines are errors, and a category
    // opened at notice level lets them through.
    EXPECT_TRUE(log.Contains("gui", "error", "JUCE already initialized, 1 running."));
    ASSERT_EQ(second->terminate(), Steinberg::kResultOk);
    EXPECT_TRUE(log.Contains("gui", "error", "JUCE shutdowned asked, still 1 running."));
    EXPECT_FALSE(log.Contains("gui", "notice", "JUCE SHUTDOWN GUI"));
    ASSERT_EQ(first->terminate(), Steinberg::kResultOk);
    EXPECT_TRUE(log.Contains("gui", "notice", "JUCE SHUTDOWN GUI 0 instance"));
}

TEST_F(BaseControllerTest, DestroyingWithoutTerminateLeavesNoLiveEntry)
{
    // Made with new and held by its one initial reference. The release below destroys it without a
    // terminate, which is the case under test.
    auto* controller = new FixtureController();
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    ASSERT_TRUE(Contains(controller));
    controller->release();
    // The pointer now serves as a key to search the list with. The object behind it is gone and
    // must not be touched.
    EXPECT_FALSE(Contains(controller));
}

// The engine's output timer calls into the object: for an instance a host
// releases without terminating it, it must have stopped before the first of
// the object's destructors starts.
class TimerWatchingController final : public BaseController
{
public:
    using BaseController::RunOnMessageThread;

    explicit TimerWatchingController(bool& timerRanAtDestruction) : mTimerRan(timerRanAtDestruction)
    {
        FillFixtureInstrument();
    }
    // The destructor of the most derived class runs before those of its bases, so this is the
    // earliest moment inside destruction. If the timer is still running here, it could call into
    // an object that is already being taken apart.
    ~TimerWatchingController() override
    {
        // The timer is looked at on the message thread. The lambda captures the object by pointer,
        // which is still valid because the destructor body waits here with the base parts intact.
        RunOnMessageThread(
            [this]
            {
                const auto* data = GetProcessingObjects().GetProcessDataManager();
                mTimerRan = data != nullptr && data->isTimerRunning();
            });
    }

protected:
    bool LoadContents() override { return true; }

private:
    // Refers to a variable of the test. A member of the object could not be read after the
    // destruction it reports on.
    bool& mTimerRan;
};

TEST_F(BaseControllerTest, AnUnterminatedInstanceStopsItsEngineOutputBeforeItsDestructorsRun)
{
    // Starts as true, so a false at the end must have been written by the destructor. If the
    // object were never destroyed, the test would fail instead of passing unnoticed.
    bool timerRan = true;
    auto* controller = new TimerWatchingController(timerRan);
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    bool runningBefore = false;
    TimerWatchingController::RunOnMessageThread(
        [&]
        {
            const auto* data = controller->GetProcessingObjects().GetProcessDataManager();
            runningBefore = data != nullptr && data->isTimerRunning();
        });
    // Makes sure there is a running timer to stop; without one the final check would prove
    // nothing.
    ASSERT_TRUE(runningBefore);
    // Goes up to two references and back to one. The object lives on, so its engine output must
    // keep running. Stopping the timer at any release, and not just at the last, would silence a
    // plug-in still in use.
    controller->addRef();
    controller->release();
    bool stillRunning = false;
    TimerWatchingController::RunOnMessageThread(
        [&] { stillRunning = controller->GetProcessingObjects().GetProcessDataManager()->isTimerRunning(); });
    EXPECT_TRUE(stillRunning) << "a reference other than the last stopped the timer";
    controller->release();
    EXPECT_FALSE(timerRan);
}

TEST_F(BaseControllerTest, TemporaryFolderIsPrivateToTheUser)
{
    const std::string folder = ::GetUserConfigFolder() + "Tavorin/tmp";
    ::mkdir((::GetUserConfigFolder()).c_str(), 0777);
    ::mkdir((::GetUserConfigFolder() + "Tavorin").c_str(), 0777);
    ::mkdir(folder.c_str(), 0777);
    ::chmod(folder.c_str(), 0777);
    // The folder is opened up to everybody before this line. The chmod above is needed because
    // mkdir's mode is reduced by the process's umask. Creating the controller has to narrow a
    // folder that already exists, not just make a new one with the right mode.
    ControllerHandle plugin(true);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mask keeps the permission bits and removes the file type that st_mode also holds. 0700
    // leaves read, write and search to the owner.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(BaseControllerTest, OnlyStereoBusArrangementsAreAccepted)
{
    ControllerHandle plugin(true);
    using namespace Steinberg::Vst::SpeakerArr;
    struct Case
    {
        std::vector<Steinberg::Vst::SpeakerArrangement> inputs;
        std::vector<Steinberg::Vst::SpeakerArrangement> outputs;
        Steinberg::tresult result;
    };
    // The output must be stereo. The input may be missing or stereo, but a mono input is refused
    // even with a stereo output.
    const Case cases[] = {
        {{}, {kStereo}, Steinberg::kResultOk},         {{kStereo}, {kStereo}, Steinberg::kResultOk},
        {{kMono}, {kStereo}, Steinberg::kResultFalse}, {{}, {kEmpty}, Steinberg::kResultFalse},
        {{}, {k51}, Steinberg::kResultFalse},
    };
    for (const Case& c : cases)
    {
        // Copies, because the VST3 call takes pointers to non-const arrangements and the table is
        // const. An empty list is passed with a count of 0, so its pointer is not to be read.
        auto inputs = c.inputs;
        auto outputs = c.outputs;
        EXPECT_EQ(plugin->setBusArrangements(inputs.data(), static_cast<Steinberg::int32>(inputs.size()),
                                             outputs.data(), static_cast<Steinberg::int32>(outputs.size())),
                  c.result);
    }
}

// Slot 0's macro targets of a part start over when that part's parameters
// are made again: only map-assignable ones with one mapping whose name
// begins with "Part" and the slot's number, told as a preset load.
TEST_F(BaseControllerTest, PartMacroTargetsOfSlotZeroResetWhenTheirPartIsRebuilt)
{
    struct Case
    {
        const char* name;
        bool mapAssignable;
        int32_t nbMapping;
        uint32_t slot;
        bool reset;
    };
    // Each row that must not reset breaks a single condition: the name's part number does not fit
    // the slot, the parameter is not map-assignable, it has two mappings, or its name has no part
    // prefix.
    const Case cases[] = {
        {"Part1 Cutoff", true, 1, 1, true},  {"Part2 Cutoff", true, 1, 2, true},
        {"Part2 Cutoff", true, 1, 1, false}, {"Part1 Cutoff", false, 1, 1, false},
        {"Part1 Cutoff", true, 2, 1, false}, {"Cutoff", true, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        ControllerHandle plugin(true);
        // A reference to the description itself. Instances share their descriptions, so the
        // changes below reach beyond this one controller.
        auto& descriptor = plugin->GetDescriptorProxy().GetDescriptor(Ids::kCutoff);
        // A full copy, put back after the rebuild. Without it the altered name and mapping would
        // still be there for the next row and for later tests in the process.
        const auto saved = descriptor;
        descriptor.mName = c.name;
        descriptor.mMappable = true;
        descriptor.mMapAssignable = c.mapAssignable;
        descriptor.mNbMapping = c.nbMapping;
        ParamValue edited(0.9f);
        ASSERT_TRUE(plugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, Ids::kCutoff, edited));
        Recorder recorder;
        plugin->GetParameterById(Ids::kCutoff)->AddListener(&recorder);
        // Rebuilds the parameters of the given part slot, while the parameter being watched
        // belongs to slot 0. A reset is thus a side effect on another slot.
        plugin->CreateAndAddAllParameters(c.slot, 0);
        // The listener is taken off straight after the rebuild, so the recorder holds what the
        // rebuild caused and nothing that comes later.
        plugin->GetParameterById(Ids::kCutoff)->RemoveListener(&recorder);
        descriptor = saved;
        EXPECT_EQ(plugin->GetParamValue(Ids::kCutoff), c.reset ? 0.5f : 0.9f) << c.name << " " << c.slot;
        if (c.reset)
        {
            // Listeners are told exactly once, with the default 0.5. SetParamValue with the same
            // origin stores without telling anyone, so this notice comes on top of the plain
            // store.
            ASSERT_EQ(recorder.calls.size(), 1u) << c.name;
            EXPECT_EQ(recorder.calls[0],
                      std::make_pair(0.5f, static_cast<int32_t>(Velkaro::WrapperLib::PresetLoadOrigin)));
        }
        else
            EXPECT_TRUE(recorder.calls.empty()) << c.name << " " << c.slot;
    }
}

using NamedHost = Velkaro::Testing::NamedHostApplication;

// The AAX wrapper hands every state twice: only the second of each pair is
// applied there; any other host has each one applied.
TEST_F(BaseControllerTest, UnderTheAaxWrapperEverySecondStateIsApplied)
{
    ControllerHandle source(true);
    ASSERT_EQ(source->setParamNormalized(Ids::kCutoff, 0.125), Steinberg::kResultOk);
    const std::string state = StateOf(*source.controller);
    for (const char* hostName : {"Velkaro AAX Wrapper", "Some Host"})
    {
        const bool aax = std::string(hostName) == "Velkaro AAX Wrapper";
        NamedHost host(hostName);
        // Declared after the host, so the plug-in is destroyed first and does not outlive the host
        // it was given. It is initialised by hand because the host has to be passed in.
        ControllerHandle plugin;
        ASSERT_EQ(plugin->initialize(&host), Steinberg::kResultOk);
        EXPECT_EQ(plugin->IsAAXWrapper(), aax);
        ASSERT_EQ(SetStateFrom(*plugin.controller, state), Steinberg::kResultOk);
        // After the first hand-over the wrapper's instance still has the default 0.5, although the
        // call answered kResultOk. Any other host already reads 0.125 here. The second hand-over
        // then brings both to the same value.
        EXPECT_EQ(static_cast<float>(plugin->getParamNormalized(Ids::kCutoff)), aax ? 0.5f : 0.125f)
            << hostName;
        ASSERT_EQ(SetStateFrom(*plugin.controller, state), Steinberg::kResultOk);
        EXPECT_EQ(static_cast<float>(plugin->getParamNormalized(Ids::kCutoff)), 0.125f) << hostName;
    }
}

// A second initialize: an ordinary host gets the instance as it is; the
// wrappers that call again are told it already holds a host. Either way the
// instance stays as it was, counted once among the live objects.
TEST_F(BaseControllerTest, ARepeatedInitializeChangesNothingAndFailsOnlyUnderTheWrappers)
{
    const struct
    {
        const char* host;
        Steinberg::tresult second;
    } cases[] = {{"Some Host", Steinberg::kResultOk},
                 {"VST2 Wrapper", Steinberg::kResultFalse},
                 {"VST3-AU Wrapper", Steinberg::kResultFalse},
                 {"Standalone Velkaro", Steinberg::kResultFalse},
                 {"Velkaro AAX Wrapper", Steinberg::kResultFalse}};
    for (const auto& c : cases)
    {
        NamedHost host(c.host);
        ControllerHandle plugin;
        ASSERT_EQ(plugin->initialize(&host), Steinberg::kResultOk) << c.host;
        ASSERT_EQ(plugin->setParamNormalized(Ids::kCutoff, 0.25), Steinberg::kResultOk);
        // Taken after the first initialize, so the comparisons below measure only what the second
        // one does. The value 0.25 set just before differs from the default and would show a
        // silent reset.
        const std::size_t live = Velkaro::WrapperLib::LivePluginObjects::Count();
        const Steinberg::int32 parameters = plugin->getParameterCount();
        EXPECT_EQ(plugin->initialize(&host), c.second) << c.host;
        EXPECT_TRUE(plugin->IsInitialized()) << c.host;
        EXPECT_EQ(Velkaro::WrapperLib::LivePluginObjects::Count(), live) << c.host;
        EXPECT_EQ(plugin->getParameterCount(), parameters) << c.host;
        EXPECT_EQ(static_cast<float>(plugin->getParamNormalized(Ids::kCutoff)), 0.25f) << c.host;
    }
}

// The GUI builders know whether the plug-in runs in the maker's standalone
// application, which the host names: its dialogs are then ordinary windows,
// not kept above every other one.
TEST_F(BaseControllerTest, TheGuiBuildersKnowWhetherTheHostIsTheStandaloneApplication)
{
    const struct
    {
        const char* host;
        bool standalone;
    } cases[] = {{"Standalone Velkaro", true}, {"Some Host", false}, {"VST2 Wrapper", false}};
    for (const auto& c : cases)
    {
        NamedHost host(c.host);
        ControllerHandle plugin;
        ASSERT_EQ(plugin->initialize(&host), Steinberg::kResultOk) << c.host;
        // The builder for slot 0 has to be created first, since GetUIBuilder only looks it up. The
        // flag is then read from what the builders share.
        plugin->CreateUIBuilder(0, std::string(), nullptr);
        ASSERT_NE(plugin->GetUIBuilder(0), nullptr) << c.host;
        EXPECT_EQ(plugin->GetUIBuilder(0)->GetShared().mStandalone, c.standalone) << c.host;
    }
}

// Under one host the audio-unit wrapper sends a component state of its own:
// its float values override those of the next state, once. Every other host
// (kind or name) has its component state ignored.
class HostKindController final : public BaseController
{
public:
    explicit HostKindController(Velkaro::WrapperLib::HostKind kind) : mKind(kind) { FillFixtureInstrument(); }
    // Replaces the detection of the host, so the kind and the host's name can be varied
    // separately. That is what allows a row with the right name but the wrong kind.
    Velkaro::WrapperLib::HostKind GetHostKind() const override { return mKind; }

protected:
    bool LoadContents() override { return true; }

private:
    Velkaro::WrapperLib::HostKind mKind;
};

TEST_F(BaseControllerTest, ComponentStateOfTheWrapperUnderOneHostOverridesTheNextStateOnce)
{
    using Velkaro::WrapperLib::HostKind;
    ControllerHandle source(true);
    ASSERT_EQ(source->setParamNormalized(Ids::kCutoff, 0.25), Steinberg::kResultOk);
    // Two states from one instance, identical but for Cutoff: 0.25 in the component state and 0.75
    // in the ordinary one. Whichever value turns up later tells which state won.
    const std::string component = StateOf(*source.controller);
    ASSERT_EQ(source->setParamNormalized(Ids::kCutoff, 0.75), Steinberg::kResultOk);
    const std::string state = StateOf(*source.controller);
    struct Case
    {
        HostKind kind;
        const char* hostName;
        bool merged;
    };
    // Both conditions have to hold. The second row has the kind without the wrapper's name and the
    // third the name without the kind, and neither may merge.
    const Case cases[] = {
        {HostKind::FL, "VST3-AU Wrapper", true},
        {HostKind::FL, "Some Host", false},
        {HostKind::Reaper, "VST3-AU Wrapper", false},
    };
    for (const Case& c : cases)
    {
        NamedHost host(c.hostName);
        auto* plugin = new HostKindController(c.kind);
        ASSERT_EQ(plugin->initialize(&host), Steinberg::kResultOk);
        Steinberg::MemoryStream stream;
        stream.write(const_cast<char*>(component.data()), static_cast<Steinberg::int32>(component.size()),
                     nullptr);
        // The position is at the end after writing and has to go back to the start, or the plug-in
        // would be handed a stream that looks empty.
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(plugin->setComponentState(&stream), Steinberg::kResultOk);
        ASSERT_EQ(SetStateFrom(*plugin, state), Steinberg::kResultOk);
        EXPECT_EQ(static_cast<float>(plugin->getParamNormalized(Ids::kCutoff)), c.merged ? 0.25f : 0.75f)
            << c.hostName;
        // The same state again. The override was used up by the first one, so the state's own 0.75
        // now applies. Without that, an old component state would overrule every later session
        // load.
        ASSERT_EQ(SetStateFrom(*plugin, state), Steinberg::kResultOk);
        EXPECT_EQ(static_cast<float>(plugin->getParamNormalized(Ids::kCutoff)), 0.75f) << "only once";
        // This object is held by a bare pointer, so the test ends it by hand: first terminate,
        // then release of the one reference. Both happen before the host goes out of scope at the
        // end of the round.
        plugin->terminate();
        plugin->release();
    }
}

// Only while the "state" category logs at debug level are the state written,
// the bytes a host hands over and the state read from them copied below the
// per-user root (never into the resources folder: the installed bundle is
// not written); a stream without bytes is said to be so and copies nothing.
TEST_F(BaseControllerTest, StateCategoryAtDebugLevelCopiesStatesBelowTheUserRoot)
{
    const std::filesystem::path folder = ProgramTempRoot() / "state-copies";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path logFolder = ProgramTempRoot() / "state-copies-log";
    std::filesystem::create_directories(logFolder);
    auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
    // The resources object is shared by the whole process. Its folder is pointed at an empty one
    // for this test and set back at the end, otherwise later tests would look for their resources
    // in a deleted folder.
    const std::string previous = resources->GetResourcesFolder();
    resources->SetResourcesFolder(folder.string());
    const std::filesystem::path userRoot = GetUserDataRoot();
    ASSERT_FALSE(userRoot.empty());
    // Deletes files whose names begin with "debug_" directly below the user root. It runs before
    // the test, so that old copies cannot satisfy a check, and again afterwards. With the error
    // code given, a missing folder means an empty loop and not an exception.
    const auto removeCopies = [&userRoot]
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(userRoot, error))
            if (entry.path().filename().string().rfind("debug_", 0) == 0)
                std::filesystem::remove(entry.path(), error);
    };
    removeCopies();
    // A missing file gives the text "(absent)", which keeps it distinct from a file that exists
    // but is empty.
    const auto read = [&userRoot](const std::string& name)
    {
        std::ifstream in(userRoot / name, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(absent)");
    };

    ControllerHandle source(true);
    ASSERT_EQ(source->setParamNormalized(Ids::kCutoff, 0.25), Steinberg::kResultOk);
    ControllerHandle target(true);
    {
        // The quiet pass runs before any log capture is open, and it goes both ways, writing a
        // state and reading one. Only after it may copies appear.
        const std::string quiet = StateOf(*source.controller);
        ASSERT_EQ(SetStateFrom(*target.controller, quiet), Steinberg::kResultOk);
        EXPECT_EQ(read("debug_getStateController.bin"), "(absent)") << "nothing without debug logging";
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing without debug logging";
    }
    {
        LogCapture log(logFolder, "LogInRelease 1\nstate debug\n");
        const std::string state = StateOf(*source.controller);
        ASSERT_FALSE(state.empty());
        EXPECT_EQ(read("debug_getStateController.bin"), state);
        ASSERT_EQ(SetStateFrom(*target.controller, state), Steinberg::kResultOk);
        // The copies of incoming states carry a running number in their names. It is read after
        // the state was set, so it names the files just written.
        const int count = target->GetControllerState().GetSetStateCount();
        EXPECT_EQ(read("debug_setStateControllerIBStream" + std::to_string(count) + ".bin"), state);
        Velkaro::JuceVelkaroLib::PresetData copy;
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(
            copy, read("debug_setStateController" + std::to_string(count) + ".bin"));
        Velkaro::JuceVelkaroLib::PresetData sent;
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(sent, state);
        EXPECT_FALSE(copy.mParameterValues.empty());
        // The copy of the state that was read is compared by its decoded values. The copies of the
        // raw bytes above are compared as text, since nothing may have touched those.
        EXPECT_EQ(copy.mParameterValues, sent.mParameterValues);
        EXPECT_EQ(static_cast<float>(target->getParamNormalized(Ids::kCutoff)), 0.25f)
            << "the state is read whole after its bytes were copied";

        Steinberg::MemoryStream empty;
        EXPECT_EQ(target->setComponentSideState(&empty), Steinberg::kResultOk);
        EXPECT_TRUE(log.Contains("state", "error", "Error when writing file to stream"));
        // The next number would be used for this copy, and no file of that name may exist: a
        // stream without bytes must not leave an empty file behind.
        EXPECT_EQ(read("debug_setStateControllerIBStream" + std::to_string(count + 1) + ".bin"), "(absent)");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing is copied into the resources folder";
    removeCopies();
    resources->SetResourcesFolder(previous);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(logFolder);
}

// An instrument must report its engine's load through "CPU": one whose
// parameters lack it is refused at initialisation, with the reason logged,
// and the refused object goes without harm. (Contents files always get it
// from their loader.)
class NoCpuController final : public BaseController
{
protected:
    bool LoadContents() override
    {
        // A function-local static runs its initialiser once per process, so the extra instrument
        // is added a single time however many objects of this class are made. Later ones reuse its
        // index.
        static const int32_t index = []
        {
            auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
            // Appends behind what is there and never takes index 0: with no instrument yet, the
            // new one goes to 1 and the array grows to 2; with three, it goes to 3 and the array
            // grows to 4.
            const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
            array->Resize(at + 1);
            Velkaro::WrapperLib::ParamDescriptor d;
            d.mName = d.mDisplayName = "Volume";
            d.mDefaultValue = ParamValue(0.5f);
            array->GetAt(at).AddVstDescriptor(d, false);
            // The descriptor is used again with only the names changed, so this parameter also
            // keeps the default of 0.5. Neither of the two is called "CPU", and that is the gap
            // the test needs.
            d.mName = d.mDisplayName = "MIDI Channel";
            array->GetAt(at).AddInternalDescriptor(d);
            return static_cast<int32_t>(at);
        }();
        // Done for each object, unlike the block above: the instrument is shared, but the choice
        // of what slot 0 plays belongs to the instance.
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, index);
    }
};

TEST_F(BaseControllerTest, AnInstrumentWithoutItsLoadReportIsRefused)
{
    TempRoot logRoot("tavorin-no-cpu");
    LogCapture log(logRoot.GetPath(), "LogInRelease 1\ninternal error\n");
    auto* plugin = new NoCpuController();
    EXPECT_EQ(plugin->initialize(nullptr), Steinberg::kResultFalse);
    EXPECT_FALSE(plugin->IsInitialized());
    EXPECT_TRUE(log.Contains("internal", "error", "ParamInterface for reserved internal CPU not found"))
        << ::testing::PrintToString(log.GetLines());
    // The object is released straight after the failed initialize, without a terminate, so
    // destruction has to cope with a half-built instance.
    plugin->release();

    // The same instrument with its report plays.
    ControllerHandle fixture(true);
    // An instrument that does have the parameter still initialises in the same process, after the
    // refused one has come and gone.
    EXPECT_TRUE(fixture->IsInitialized());
}

} // namespace
