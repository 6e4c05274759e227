// How a host routes MIDI controllers into the instrument (IMidiMapping) and
// how MIDI learn publishes assignments, through the real plug-in object.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/interfaces/MidiAssignmentData.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::Vst::IMidiMapping;
using Steinberg::Vst::ParamID;

// Records the host notifications the plug-in object sends.
class RecordingHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(ParamID, Steinberg::Vst::ParamValue) override
    {
        return kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        mRestarts.push_back(flags);
        return kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    // The handler lives on the test's stack, so both counting methods return a constant and
    // nothing here deletes it. A test that installs it has to detach it from the controller before
    // it goes out of scope.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Restart flags in the order they arrived. The size tells how many times the host was notified
    // and the last element tells why.
    std::vector<Steinberg::int32> mRestarts;
};

// Adds lookups on top of the controller fixture: the host's routing interface, writes to reserved
// parameters by name, and the helper ids that plain controllers are expected to map to.
class ZamMidiMapping : public ZamControllerFixture
{
protected:
    // Asks the controller for the interface the way a host would, instead of casting mController,
    // so the query itself is tested on each use.
    IMidiMapping& Mapping()
    {
        void* object = nullptr;
        EXPECT_EQ(mController->queryInterface(IMidiMapping::iid, &object), kResultOk);
        auto* mapping = static_cast<IMidiMapping*>(object);
        // Gives back the reference that queryInterface took, so callers need not release anything.
        // The returned reference is borrowed and must not outlive the controller, so tests call
        // this again instead of storing it.
        mapping->release();
        return *mapping;
    }

    // Writes with the internal origin, not as a host edit. A failed ASSERT_TRUE returns from this
    // helper only: the test is marked as failed, but its body carries on.
    void SetReserved(const std::string& name, float value)
    {
        WrapperLib::ParamValue number(value);
        ASSERT_TRUE(mController->SetParamValue(WrapperLib::InternalOrigin, IdOf(name), number)) << name;
    }

    // The normalised value that selects list item k of a reserved list.
    float ItemValue(const std::string& name, int item)
    {
        // The half step aims at the middle of the item's range, so rounding cannot tip the value
        // into a neighbour. In a list of 17 items, item 3 gives 3.5 / 17, about 0.206, between the
        // borders 3 / 17 and 4 / 17.
        const auto count = mController->GetDescriptorProxy().GetDescriptor(IdOf(name)).GetItemCount();
        EXPECT_GT(count, static_cast<std::size_t>(item)) << name;
        return (static_cast<float>(item) + 0.5f) / static_cast<float>(count);
    }

    // The expected id comes from the controller and not from a number written here. The signed
    // 64-bit result holds any 32-bit ParamID unchanged, so tests widen the host's id before
    // comparing.
    std::int64_t Helper(int controller, int channel) const
    {
        return mController->GetMidiCCHelperId(controller, channel);
    }
};

// One routing question from the host, and whether it should be answered. The expected id is not
// stored, because a routed case is compared with Helper for the same controller and channel.
struct RouteCase
{
    // Becomes part of the generated test name, so it must be unique in the table and use only
    // characters that are valid in a C++ identifier.
    const char* mLabel;
    Steinberg::int32 mBus;
    Steinberg::int16 mChannel;
    Steinberg::Vst::CtrlNumber mController;
    bool mRouted;
};

class ZamMidiRoutes : public ZamMidiMapping, public testing::WithParamInterface<RouteCase>
{
};

TEST_P(ZamMidiRoutes, PlainControllersReachTheirHelperAndEverythingElseIsRefused)
{
    const RouteCase& c = GetParam();
    // Starts from an arbitrary non-zero value, so a call that reports success without writing the
    // id does not pass by leaving a plausible zero behind.
    ParamID id = 0xDEADBEEFu;
    const auto result = Mapping().getMidiControllerAssignment(c.mBus, c.mChannel, c.mController, id);
    if (!c.mRouted)
    {
        // For a refused route only the result code is checked; what the call leaves in id is not
        // part of the expectation.
        EXPECT_EQ(result, kResultFalse);
        return;
    }
    ASSERT_EQ(result, kResultOk);
    EXPECT_EQ(static_cast<std::int64_t>(id), Helper(c.mController, c.mChannel));
}

// The routed rows sit on the limits: controllers 0 and 127, channels 0 and 15. Each refused row
// breaks one condition: a controller number beyond the plain ones, a channel just past either end,
// or a bus other than 0.
const RouteCase kRoutes[] = {
    {"Cc7OnChannel2", 0, 2, 7, true},     {"Cc0OnChannel15", 0, 15, 0, true},
    {"Cc127OnChannel0", 0, 0, 127, true}, {"Controller131", 0, 0, 131, false},
    {"Channel16", 0, 16, 7, false},       {"NegativeChannel", 0, -1, 7, false},
    {"SecondBus", 1, 0, 7, false},
};

INSTANTIATE_TEST_SUITE_P(Host, ZamMidiRoutes, testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(ZamMidiMapping, PitchBendAndAftertouchReachTheirOwnParameters)
{
    // These controllers have named parameters of their own, so the expected id is looked up by
    // name and not through Helper. Sustain is an ordinary controller number, yet it is also routed
    // to a named parameter.
    const struct
    {
        Steinberg::Vst::CtrlNumber mController;
        const char* mParameter;
    } cases[] = {{Steinberg::Vst::kPitchBend, "VST3_PitchBend"},
                 {Steinberg::Vst::kAfterTouch, "VST3_AfterTouch"},
                 {Steinberg::Vst::kCtrlSustainOnOff, "VST3_CtrlSustainOnOff"}};
    for (const auto& c : cases)
    {
        ParamID id = 0;
        ASSERT_EQ(Mapping().getMidiControllerAssignment(0, 3, c.mController, id), kResultOk) << c.mParameter;
        EXPECT_EQ(id, IdOf(c.mParameter)) << c.mParameter;
        // An id that matches by name is not enough: the host will write to it, so a parameter
        // object must exist behind it as well.
        EXPECT_NE(mController->GetParameterById(id), nullptr) << "the host got an id with no parameter";
    }
}

// A host without a program list of its own sends a program change as this
// controller number: it reaches the program-change parameter of its channel.
TEST_F(ZamMidiMapping, AProgramChangeReachesItsChannelsProgramParameter)
{
    // The first, a middle and the last channel. The channel number is appended to the parameter
    // name, so channel 3 must give VST_ProgramChange3.
    for (const Steinberg::int16 channel : {0, 3, 15})
    {
        ParamID id = 0xDEADBEEFu;
        ASSERT_EQ(Mapping().getMidiControllerAssignment(0, channel, Steinberg::Vst::kCtrlProgramChange, id),
                  kResultOk)
            << "channel " << channel;
        EXPECT_EQ(id, IdOf("VST_ProgramChange" + std::to_string(channel))) << "channel " << channel;
    }
    ParamID id = 0;
    // Channel 16 is one past the last channel, and the call after it uses a second bus. Program
    // changes are refused under the same limits as the plain controllers in kRoutes.
    EXPECT_EQ(Mapping().getMidiControllerAssignment(0, 16, Steinberg::Vst::kCtrlProgramChange, id),
              kResultFalse);
    EXPECT_EQ(Mapping().getMidiControllerAssignment(1, 0, Steinberg::Vst::kCtrlProgramChange, id),
              kResultFalse);

    // The channel filter leaves other channels' program changes out, as it
    // does their controllers.
    SetReserved("MIDI Channel", ItemValue("MIDI Channel", 3));
    EXPECT_EQ(Mapping().getMidiControllerAssignment(0, 2, Steinberg::Vst::kCtrlProgramChange, id), kResultOk);
    // With item 3 the filter passes channel index 2 (3 - 1), so this id is the one for channel 2
    // while channel 0 is refused below.
    EXPECT_EQ(id, IdOf("VST_ProgramChange2"));
    EXPECT_EQ(Mapping().getMidiControllerAssignment(0, 0, Steinberg::Vst::kCtrlProgramChange, id),
              kResultFalse);
}

TEST_F(ZamMidiMapping, AChannelFilterRoutesOnlyItsChannel)
{
    // Item 0 is every channel; item 3 is channel 2 only.
    SetReserved("MIDI Channel", ItemValue("MIDI Channel", 3));
    ParamID id = 0;
    EXPECT_EQ(Mapping().getMidiControllerAssignment(0, 2, 7, id), kResultOk);
    EXPECT_EQ(static_cast<std::int64_t>(id), Helper(7, 2));
    EXPECT_EQ(Mapping().getMidiControllerAssignment(0, 0, 7, id), kResultFalse);

    // Going back to item 0 must reopen channel 0, which was refused a moment ago. This shows that
    // the filter is read at each query and that a refusal does not stick.
    SetReserved("MIDI Channel", ItemValue("MIDI Channel", 0));
    EXPECT_EQ(Mapping().getMidiControllerAssignment(0, 0, 7, id), kResultOk);
}

TEST_F(ZamMidiMapping, LearnSelectsOnlyHostParametersThatAreAssignable)
{
    // The precondition for the rest of the test: if this parameter lost its assignable flag, the
    // selections below would fail for a reason that has nothing to do with learn mode.
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    ASSERT_TRUE(mController->GetDescriptorProxy().GetDescriptor(cutoff).HasAllFlags(
        WrapperLib::ParamDescriptor::kMidiAssignable));

    // The last argument is what differs from the next selection. With false, the selection is not
    // taken as a learn target and the target stays at -1, which means none.
    mController->SetLastSelectedParameterId(cutoff, false, false);
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1) << "selected while learn mode is off";

    mController->SetLastSelectedParameterId(cutoff, false, true);
    EXPECT_TRUE(mController->IsMidiLearnOn());
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), static_cast<std::int32_t>(cutoff));

    // The internal parameter is selected while cutoff is already the target. That way the check
    // tells a refused selection, which keeps cutoff, from one that replaces the target or clears
    // it.
    std::uint32_t internal = 0;
    ASSERT_TRUE(mController->GetDescriptorProxy().FindParamIdByName(0, "MIDI Channel", internal));
    mController->SetLastSelectedParameterId(internal, false, true);
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), static_cast<std::int32_t>(cutoff))
        << "an internal parameter took the learn target";

    mController->ClearMidiLearnSelection();
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);
}

// The GUI sees the plug-in object only through its MIDI assignment manager
// interface; every answer comes from the same parameters the plug-in uses.
TEST_F(ZamMidiMapping, TheAssignmentManagerInterfaceAnswersFromThePluginsParameters)
{
    JuceVelkaroLib::IMidiAssignmentManager& manager = *mController->GetMidiAssignmentManager();
    // The interface passes parameter ids as signed 32-bit values, which leaves -1 free to mean no
    // parameter. That is why the unsigned ids are cast before each comparison.
    EXPECT_EQ(manager.GetMidiLearnOnParamId(), static_cast<std::int32_t>(IdOf("MIDI Assign")));
    EXPECT_EQ(manager.GetAssignmentDataParamId(),
              static_cast<std::int32_t>(IdOf("ParamIdMidiAssignmentChanged")));
    // The values lie on both sides of the border: 127 is the last plain controller, 128 is
    // aftertouch and 129 is pitch bend. Each special number must answer true to its own question
    // and false to the other.
    const struct
    {
        std::int32_t mController;
        bool mAftertouch, mPitchBend;
    } kinds[] = {{0, false, false}, {127, false, false}, {128, true, false}, {129, false, true}};
    for (const auto& k : kinds)
    {
        EXPECT_EQ(manager.IsAfterTouchController(k.mController), k.mAftertouch) << k.mController;
        EXPECT_EQ(manager.IsPitchBendController(k.mController), k.mPitchBend) << k.mController;
    }
    // 130 controllers are the 128 plain ones plus aftertouch and pitch bend, numbered 0 to 129,
    // for 16 channels. A layout without those two extra numbers, or with one channel fewer, is
    // refused.
    EXPECT_TRUE(manager.IsAssignmentLayoutSupported(16, 130));
    EXPECT_FALSE(manager.IsAssignmentLayoutSupported(16, 128));
    EXPECT_FALSE(manager.IsAssignmentLayoutSupported(15, 130));

    // Switched on through the interface and read from the controller, then switched off and read
    // back through the interface, to show that both look at the same learn state.
    manager.SetMidiLearnOn(true);
    EXPECT_TRUE(mController->IsMidiLearnOn());
    manager.SetMidiLearnOn(false);
    EXPECT_FALSE(manager.IsMidiLearnOn());

    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    // Keeps the targets in the order they are announced. The other callbacks are empty because the
    // interface requires them but this test makes no claim about them.
    struct Listener final : JuceVelkaroLib::MidiConfigManager::IListener
    {
        void OnCurrentConfigChanged() override {}
        void OnLearnSelectionChanged(std::int32_t paramId) override { mTargets.push_back(paramId); }
        void OnAssignmentChanged(std::int32_t, std::int32_t, std::int32_t, float, float) override {}
        void OnAssignmentRangeChanged(std::int32_t, std::int32_t, float, float) override {}
        std::vector<std::int32_t> mTargets;
    } listener;
    manager.AddListener(&listener);
    manager.SetMidiLearnParam(static_cast<std::int32_t>(cutoff));
    EXPECT_EQ(manager.GetMidiLearnParam(), static_cast<std::int32_t>(cutoff));
    manager.SetMidiLearnParam(-1);
    EXPECT_EQ(manager.GetMidiLearnParam(), -1);
    // The listener is a local object, so it is removed before it goes out of scope; otherwise the
    // manager would be left with a dangling pointer.
    manager.RemoveListener(&listener);
    // The whole sequence is compared, so a missing, repeated or extra notification fails: one for
    // choosing cutoff, then one with -1 for clearing it.
    EXPECT_EQ(listener.mTargets, (std::vector<std::int32_t>{static_cast<std::int32_t>(cutoff), -1}));

    // The name returned here is the display name, which differs from the internal name that IdOf
    // takes for the same parameter.
    EXPECT_EQ(manager.GetParamNameForId(cutoff), "Global Filter Cutoff");
    EXPECT_EQ(manager.GetParamNameForId(0xFFFFFFF0u), "");
}

// The learn list deletes and lists through the same interface.
TEST_F(ZamMidiMapping, DeletingAConfigurationDropsTheLearnSelection)
{
    JuceVelkaroLib::IMidiAssignmentManager& manager = *mController->GetMidiAssignmentManager();
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    // The configuration has to exist and be current before the learn target is set, so that the
    // deletion below removes the one in use. These steps are asserted because the later checks
    // mean nothing without them.
    ASSERT_TRUE(manager.AddOrReplaceConfig("Mine", JuceVelkaroLib::MidiConfigData()));
    ASSERT_TRUE(manager.SetCurrentConfig("Mine"));
    manager.SetMidiLearnParam(static_cast<std::int32_t>(cutoff));
    ASSERT_EQ(manager.GetMidiLearnParam(), static_cast<std::int32_t>(cutoff));
    // A result of zero or more counts as success. Deleting the current configuration also clears
    // the learn target and makes "Empty" the current one.
    EXPECT_GE(manager.DeleteConfig("Mine"), 0);
    EXPECT_EQ(manager.GetMidiLearnParam(), -1);
    EXPECT_EQ(manager.GetCurrentConfigName(), "Empty");
}

TEST_F(ZamMidiMapping, TheAssignableParametersAreTheHostParametersMarkedAssignable)
{
    JuceVelkaroLib::IMidiAssignmentManager& manager = *mController->GetMidiAssignmentManager();
    const std::vector<std::uint32_t> ids = manager.GetMidiAssignableParamIds(0);
    // Finding a known assignable parameter also proves that the list is not empty; with an empty
    // list the loop below would pass without checking anything.
    EXPECT_NE(std::find(ids.begin(), ids.end(), IdOf("GlobalParams_FilterFreq")), ids.end());
    for (const std::uint32_t id : ids)
    {
        EXPECT_FALSE(WrapperLib::ParameterIds::IsInternal(id)) << id;
        EXPECT_TRUE(mController->GetDescriptorProxy().GetDescriptor(id).HasAllFlags(
            WrapperLib::ParamDescriptor::kMidiAssignable))
            << id;
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "slot order, then description order";
}

TEST_F(ZamMidiMapping, AssignmentsArePublishedAndTheHostIsToldToReadTheRoutingAgain)
{
    RecordingHandler handler;
    // Installed before the first assignment, so that the restart count starts at zero and covers
    // just the changes made in this test.
    mController->setComponentHandler(&handler);
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    const std::uint32_t published = IdOf("ParamIdMidiAssignmentChanged");
    // The change is published as the raw bytes of a MidiAssignmentData held in a parameter value.
    // The copy happens only when the size matches exactly, so memcpy cannot read past the stored
    // data.
    const auto readPublished = [&]
    {
        WrapperLib::MidiAssignmentData change;
        auto* param = mController->GetParameterById(published);
        EXPECT_NE(param, nullptr);
        if (param != nullptr && param->GetValue().GetSize() == sizeof change)
            std::memcpy(&change, param->GetValue().GetData(), sizeof change);
        return change;
    };

    // Controller 21 on channel 4 is assigned to cutoff. The published record must carry these
    // numbers, and the host must get a single restart with the MIDI assignment flag.
    ASSERT_TRUE(mController->SetMIDICCAssigned(cutoff, 21, 4, false, true));
    auto change = readPublished();
    EXPECT_EQ(change.mParamId, static_cast<std::int32_t>(cutoff));
    EXPECT_EQ(change.mController, 21);
    EXPECT_EQ(change.mChannel, 4);
    ASSERT_EQ(handler.mRestarts.size(), 1u);
    EXPECT_EQ(handler.mRestarts.back(), Steinberg::Vst::kMidiCCAssignmentChanged);

    // A controller and channel of -1 remove the assignment. The record still names the parameter,
    // its range is back at 0 to 1, and the host is notified a second time.
    ASSERT_TRUE(mController->SetMIDICCAssigned(cutoff, -1, -1, false, true));
    change = readPublished();
    EXPECT_EQ(change.mParamId, static_cast<std::int32_t>(cutoff));
    EXPECT_EQ(change.mController, -1);
    EXPECT_EQ(change.mChannel, -1);
    EXPECT_EQ(change.mMinimum, 0.0f);
    EXPECT_EQ(change.mMaximum, 1.0f);
    EXPECT_EQ(handler.mRestarts.size(), 2u);

    // Nothing is assigned any more, so the same removal returns false. The restart count stays at
    // 2, which means the host is not asked to reread a routing that did not change.
    EXPECT_FALSE(mController->SetMIDICCAssigned(cutoff, -1, -1, false, true))
        << "removing nothing changed something";
    EXPECT_EQ(handler.mRestarts.size(), 2u);
    // Detaches the handler before it is destroyed at the end of the scope.
    mController->setComponentHandler(nullptr);
}

// A host's program change and bank select reach the preset side only on
// the channel "MIDI Channel" lets through (item 0: every channel, item n:
// channel n - 1); elsewhere a program change is an ordinary value.
TEST_F(ZamMidiMapping, ProgramChangesAndBankSelectsAreCountedOnTheFilteredChannel)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    // The statistics are stored as text under a category and a key. An entry that does not exist
    // yet is read as 0, so the first counted event still shows up as an increase of one.
    const auto count = [presets](const char* key)
    {
        const auto& statistics = presets->GetStatistics();
        const auto category = statistics.find("Preset");
        if (category == statistics.end() || category->second.count(key) == 0)
            return 0;
        return std::stoi(category->second.at(key));
    };
    // The messages go to channel 3. Item 0 lets it through, item 4 stands for channel 3 (4 - 1)
    // and lets it through, and item 5 stands for channel 4 and keeps it out.
    const struct
    {
        int mFilterItem;
        bool mCounted;
    } cases[] = {{0, true}, {4, true}, {5, false}};
    const ParamID programOnChannel3 = IdOf("VST_ProgramChange3");
    for (const auto& c : cases)
    {
        SetReserved("MIDI Channel", ItemValue("MIDI Channel", c.mFilterItem));
        // Taken anew in each pass, because the counters keep growing over the passes and just the
        // difference made by this pass matters.
        const int programs = count("CC Program Change");
        const int banks = count("CC MSB");
        // On the host's UI thread, here the message thread: off it, the
        // program change waits for the message thread (another test).
        Steinberg::tresult result = kResultFalse;
        OnMessageThread([&] { result = mController->setParamNormalized(programOnChannel3, 5.0 / 127.0); });
        if (c.mCounted)
            EXPECT_EQ(result, kResultOk) << c.mFilterItem;
        // The second pass sends the same program value as the first and still has to count: the
        // bank select that ended the first pass lies between them, and without it a repeated
        // program loads nothing.
        EXPECT_EQ(count("CC Program Change"), programs + (c.mCounted ? 1 : 0)) << c.mFilterItem;
        // Controller 0 is the high part of a MIDI bank select and controller 32, sent next, the
        // low part. Both writes must be accepted even when the channel is filtered out; just the
        // counter of the high part shows the filter.
        EXPECT_EQ(mController->setParamNormalized(static_cast<ParamID>(Helper(0, 3)), 2.0 / 127.0),
                  kResultOk);
        EXPECT_EQ(count("CC MSB"), banks + (c.mCounted ? 1 : 0)) << c.mFilterItem;
        EXPECT_EQ(mController->setParamNormalized(static_cast<ParamID>(Helper(32, 3)), 2.0 / 127.0),
                  kResultOk);
    }
}

// Makes one char from each UTF-16 unit, so the text comes back unchanged only if it is ASCII. The
// limit of 128 ends the loop for a full buffer that has no terminator.
std::string Utf8Of(const Steinberg::Vst::String128 text)
{
    std::string out;
    for (std::size_t i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Lists the presets in the source tree, giving the tests an expected program order: the index in
// this list is the program number. The build has to define TAVORIN_SOURCE_DIR.
std::vector<WrapperLib::FactoryProgram> ShippedFactoryPrograms()
{
    return WrapperLib::ListFactoryPrograms(std::string(TAVORIN_SOURCE_DIR) +
                                           "/resources/Presets/Tavorin/Factory");
}

// The host's preset menu is the factory library, each preset under its name
// and pack, and the program-change parameters lead the host to it.
TEST_F(ZamMidiMapping, TheHostsProgramListNamesTheFactoryPresets)
{
    void* object = nullptr;
    ASSERT_EQ(mController->queryInterface(Steinberg::Vst::IUnitInfo::iid, &object), kResultOk);
    auto* units = static_cast<Steinberg::Vst::IUnitInfo*>(object);
    // The reference from the query is returned at once; the pointer stays usable because the
    // fixture's controller is alive for the whole test.
    units->release();

    ASSERT_EQ(units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(Utf8Of(list.name), "ProgramList");
    const auto shipped = ShippedFactoryPrograms();
    // The exact size is pinned because the program numbers written in these tests depend on it.
    // Adding or removing a factory preset means updating this number and checking the indices
    // below.
    ASSERT_EQ(shipped.size(), 34u);
    // Asserted, not merely expected, because the loop below uses the host's count to index
    // shipped.
    ASSERT_EQ(list.programCount, static_cast<Steinberg::int32>(shipped.size()));
    for (Steinberg::int32 i = 0; i < list.programCount; ++i)
    {
        Steinberg::Vst::String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, i, name), kResultOk) << i;
        EXPECT_EQ(Utf8Of(name), shipped[static_cast<std::size_t>(i)].GetTitle()) << i;
    }
    // The loop above compares two lists that could both change order together. These fixed
    // positions catch a reordering, which would make a program number saved by a host load another
    // preset.
    for (const auto& [index, title] : {std::pair<int, const char*>{5, "Init (Basics)"},
                                       {11, "Saw Bass (Basses)"},
                                       {32, "Warm Pad (Pads)"}})
        EXPECT_EQ(shipped[static_cast<std::size_t>(index)].GetTitle(), title);

    // Hosts find the list through the unit of the first parameter flagged
    // as the program change.
    const Steinberg::Vst::ParamID programId = IdOf("VST_ProgramChange0");
    Steinberg::Vst::ParameterInfo program{};
    bool listed = false;
    // The loop condition tests listed before the next read, so program still holds the matching
    // parameter's info when the loop ends.
    for (Steinberg::int32 i = 0; i < mController->getParameterCount() && !listed; ++i)
        listed = mController->getParameterInfo(i, program) == kResultOk && program.id == programId;
    ASSERT_TRUE(listed);
    EXPECT_NE(program.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange, 0);
    bool found = false;
    // Follows the path a host takes: from the parameter to its unit id, from that unit to its
    // program list id, which must be the list read above.
    for (Steinberg::int32 u = 0; u < units->getUnitCount(); ++u)
    {
        Steinberg::Vst::UnitInfo unit{};
        ASSERT_EQ(units->getUnitInfo(u, unit), kResultOk);
        if (unit.id == program.unitId)
        {
            found = true;
            EXPECT_EQ(unit.programListId, list.id);
        }
    }
    EXPECT_TRUE(found);
}

// Without a playlist, a host's program p of its list (p / (count - 1))
// loads that factory preset; one sent off the message thread loads when
// the message thread next applies the host's values.
TEST_F(ZamMidiMapping, AProgramChangeLoadsThatFactoryPreset)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    const auto shipped = ShippedFactoryPrograms();
    // The highest program number, 33 for 34 presets, is what normalises a program: program 11 is
    // sent as 11 / 33, about 0.333, and program 33 as exactly 1.
    const double last = static_cast<double>(shipped.size() - 1);
    const ParamID programParam = IdOf("VST_ProgramChange0");
    const auto current = [presets] { return presets->GetCurrentPreset().mId.mName; };
    // Neighbouring entries differ, since sending the current program again loads nothing. Init,
    // the preset a fresh instance starts with, comes later in the list so that choosing it is a
    // real change.
    for (const auto& [program, loaded] : {std::pair<int, const char*>{11, "Saw Bass"},
                                          {0, "Arp Bass"},
                                          {33, "Wind Pad"},
                                          {5, "Init"},
                                          {32, "Warm Pad"}})
    {
        Steinberg::tresult result = kResultFalse;
        OnMessageThread([&] { result = mController->setParamNormalized(programParam, program / last); });
        EXPECT_EQ(result, kResultOk) << loaded;
        EXPECT_EQ(current(), loaded) << program;
    }

    // This thread is not the message thread: the load waits for it.
    EXPECT_EQ(mController->setParamNormalized(programParam, 11 / last), kResultOk);
    // Runs the message thread's timer step by hand, which applies the value left waiting by the
    // call above.
    OnMessageThread([&] { mController->OnProcessDataTimer(); });
    EXPECT_EQ(current(), "Saw Bass");
    // Applied once.
    OnMessageThread([&] { mController->setParamNormalized(programParam, 32 / last); });
    // If the waiting program 11 had not been used up by the first timer step, this one would load
    // Saw Bass again over Warm Pad.
    OnMessageThread([&] { mController->OnProcessDataTimer(); });
    EXPECT_EQ(current(), "Warm Pad");

    // The parameter reads as the program chosen; a host writing that value
    // back (restoring its saved controls) loads nothing, unless a bank
    // select came in between.
    EXPECT_NEAR(mController->getParamNormalized(programParam), 32 / last, 1e-6);
    // The counter tells a reload from no load at all, which the preset name cannot do when the
    // same program is sent twice.
    const auto loads = [presets]
    {
        const auto& statistics = presets->GetStatistics();
        const auto category = statistics.find("Preset");
        if (category == statistics.end() || category->second.count("CC Program Change") == 0)
            return 0;
        return std::stoi(category->second.at("CC Program Change"));
    };
    const int before = loads();
    OnMessageThread([&] { mController->setParamNormalized(programParam, 32 / last); });
    EXPECT_EQ(loads(), before) << "the same program loaded again";
    // Nor does a bank select that repeats the bank the helper holds, as a
    // host restoring its controls writes it back; another bank does.
    OnMessageThread([&] { mController->setParamNormalized(static_cast<ParamID>(Helper(0, 0)), 0.0); });
    // The first write makes sure the helper holds bank 0, whatever came before, and this one
    // repeats it. Neither may count as a new bank for the program change that follows.
    OnMessageThread([&] { mController->setParamNormalized(static_cast<ParamID>(Helper(0, 0)), 0.0); });
    OnMessageThread([&] { mController->setParamNormalized(programParam, 32 / last); });
    EXPECT_EQ(loads(), before) << "a repeated bank select let the same program load";
    OnMessageThread([&]
                    { mController->setParamNormalized(static_cast<ParamID>(Helper(0, 0)), 1.0 / 127.0); });
    OnMessageThread([&] { mController->setParamNormalized(programParam, 32 / last); });
    // Exactly one more load: the move to bank 1, sent as 1 / 127, lets the unchanged program
    // through a single time.
    EXPECT_EQ(loads(), before + 1) << "a bank select did not let the same program load";
}

// A fresh instance's program-change parameters read as the program of the
// preset it starts with.
TEST_F(ZamMidiMapping, TheProgramParametersStartAtTheInitialPreset)
{
    const auto shipped = ShippedFactoryPrograms();
    const auto init =
        std::find_if(shipped.begin(), shipped.end(), [](const auto& p) { return p.mName == "Init"; });
    ASSERT_NE(init, shipped.end());
    // Init is program 5 of 34, so the expected value is 5 / 33, about 0.152. It is computed from
    // the position found, and checked on the first and the last channel.
    const double expected =
        static_cast<double>(init - shipped.begin()) / static_cast<double>(shipped.size() - 1);
    for (const char* name : {"VST_ProgramChange0", "VST_ProgramChange15"})
        EXPECT_NEAR(mController->getParamNormalized(IdOf(name)), expected, 1e-6) << name;
}

// The program-change parameters step through the host's program list: a
// host that steps one (its generic editor's list, or program numbers
// converted with the step count) sends step / step count, which is the
// program its text names and the program the change loads.
TEST_F(ZamMidiMapping, TheProgramParametersStepThroughTheProgramListByName)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    const auto shipped = ShippedFactoryPrograms();
    // Parameter info is read by index, so finding an id takes a scan. A miss is recorded as a
    // failure and returns zeroed info, because a lambda that returns a value cannot use the ASSERT
    // macros.
    const auto infoOf = [this](ParamID id)
    {
        Steinberg::Vst::ParameterInfo info{};
        for (Steinberg::int32 i = 0; i < mController->getParameterCount(); ++i)
            if (mController->getParameterInfo(i, info) == kResultOk && info.id == id)
                return info;
        ADD_FAILURE() << "no parameter info for " << id;
        return Steinberg::Vst::ParameterInfo{};
    };
    for (const char* name : {"VST_ProgramChange0", "VST_ProgramChange15"})
        EXPECT_EQ(infoOf(IdOf(name)).stepCount, static_cast<Steinberg::int32>(shipped.size()) - 1) << name;

    const ParamID programParam = IdOf("VST_ProgramChange0");
    const Steinberg::int32 steps = infoOf(programParam).stepCount;
    // Guards the division below: a zeroed info from a failed lookup would have a step count of 0.
    ASSERT_GT(steps, 0);
    for (const auto& [step, loaded] :
         {std::pair<int, const char*>{11, "Saw Bass"}, {0, "Arp Bass"}, {32, "Warm Pad"}, {33, "Wind Pad"}})
    {
        SCOPED_TRACE(loaded);
        // The same value is used for the text, the plain number and the load, so the three must
        // agree. Step 11 of 33 must read as the title of program 11, convert to 11 and load Saw
        // Bass.
        const double value = static_cast<double>(step) / steps;
        const std::string& title = shipped[static_cast<std::size_t>(step)].GetTitle();
        Steinberg::Vst::String128 text{};
        ASSERT_EQ(mController->getParamStringByValue(programParam, value, text), kResultOk);
        EXPECT_EQ(Utf8Of(text), title);
        std::vector<Steinberg::Vst::TChar> typed(title.begin(), title.end());
        // The string is handed over as a bare pointer, so the terminator has to be added by hand.
        typed.push_back(0);
        double read = -1.0;
        ASSERT_EQ(mController->getParamValueByString(programParam, typed.data(), read), kResultOk);
        // Compared exactly, with no tolerance: turning the title back into a value must give the
        // same double as step / steps, so a host that goes through the text ends on the same
        // program.
        EXPECT_EQ(read, value);
        EXPECT_EQ(mController->normalizedParamToPlain(programParam, value), step);

        Steinberg::tresult result = kResultFalse;
        // Sent on the message thread so that the preset is loaded by the time the call returns and
        // can be checked without a timer step.
        OnMessageThread([&] { result = mController->setParamNormalized(programParam, value); });
        EXPECT_EQ(result, kResultOk);
        EXPECT_EQ(presets->GetCurrentPreset().mId.mName, loaded) << "step " << step << " of " << steps;
    }
}

} // namespace
} // namespace Velkaro::ZamTests
