// Which parameter a host's MIDI controller reaches: the per-channel
// parameters while MPE is on, within the zone its note channels span, and
// the named controllers, which reach the part whose MIDI channel hears them.

#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamValue;

// Registers one made-up instrument in the shared descriptor array, loads it into slot 0 of a
// controller and asks that controller which parameter id a MIDI channel and controller number lead
// to. RoutingInstrument fills the tables, RoutingController hands their index to the slot, and the
// fixture creates and ends a controller for each test. The tests write settings through Set, then
// compare Routed with an id found by name or computed by Helper. Settings stay in force from one
// table row to the next, so a row writes the ones it varies.
constexpr std::int16_t kPitchBend = 129;

// Per-channel parameters for channel 1 and the master channel, a named
// pitch bend with its two part-only twins, the MIDI CC helpers, the MPE
// settings and the two parts' channel lists ("All", then channels 1 to 16).
int32_t RoutingInstrument()
{
    // The lambda runs on the first call only. Later controllers in the same process get the same
    // index back instead of adding another instrument to the array.
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        // The new entry goes behind the existing ones but never at index 0: an empty array gives
        // index 1 and size 2, one with five entries gives index 5 and size 6. The entry exists
        // only after the resize, so the reference is taken last.
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto visible = [&](const std::string& name, bool helper)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.0f);
            tables.AddVstDescriptor(d, helper);
        };
        for (const char* name : {"Timbre 1", "Slide 1", "Global Timbre", "Global Bend", "VST3_PitchBend",
                                 "OnlySlot1_VST3_PitchBend", "OnlySlot2_VST3_PitchBend"})
            visible(name, false);
        // 2080 is 16 channels times 130 controller numbers, 0 to 129. Helper computes ids from
        // this layout, so the helpers must be added in one unbroken run, channel by channel.
        for (int i = 0; i < 2080; ++i)
            visible("MIDI CC helper " + std::to_string(i), true);
        const auto internal = [&](const std::string& name, bool channels)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.0f);
            if (channels)
            {
                d.mIsList = true;
                // Item 0 is "All" and item k is channel k, which makes 17 items. Channels divides
                // by that 17, so the two must change together.
                auto& items = d.CreateItemList(tables).mItemNames;
                items.push_back("All");
                for (int channel = 1; channel <= 16; ++channel)
                    items.push_back(std::to_string(channel));
            }
            tables.AddInternalDescriptor(d);
        };
        for (const char* name : {"MPE_Enabled", "MPE_GlobalChannel", "MPE_SlideCC", "MPE_NoteChannelsNb"})
            internal(name, false);
        internal("Slot1_MidiChannel", true);
        internal("Slot2_MidiChannel", true);
        // Channel -1 holds the master's entries, reached from channel 0 or 15 depending on the
        // zone. An entry for 74 follows the slide setting: with slide at 118, controller 118
        // reaches "Timbre 1" and 74 no longer does.
        tables.AddChannelMidiControllerParam("Timbre 1", 1, 74);
        tables.AddChannelMidiControllerParam("Slide 1", 1, 1);
        tables.AddChannelMidiControllerParam("Global Timbre", -1, 74);
        tables.AddChannelMidiControllerParam("Global Bend", -1, kPitchBend);
        tables.AddReservedMidiControllerParam("VST3_PitchBend", kPitchBend);
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

class RoutingController final : public Velkaro::WrapperLib::BaseController
{
protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, RoutingInstrument());
    }
};

class ControllerRouting : public ::testing::Test
{
protected:
    // Runs once, before the first fixture object and therefore before any mRoot is created.
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-routing"); }

    void SetUp() override
    {
        auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
        // The resources object is shared by the whole process, so the old folder is kept for
        // TearDown to put back.
        mPreviousResources = resources->GetResourcesFolder();
        resources->SetResourcesFolder(mRoot.GetPath().string());
        mPlugin = new RoutingController();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override
    {
        // The controller is reference counted: release gives up the reference that new created, so
        // terminate has to come first and no delete follows.
        mPlugin->terminate();
        mPlugin->release();
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mPreviousResources);
    }

    std::int64_t IdOf(const std::string& name) const
    {
        // A failed look-up is recorded without stopping the test, and 0 is returned. The wider
        // signed return type lets ids be compared with the -1 of Routed.
        std::uint32_t id = 0;
        EXPECT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    std::int64_t Helper(int channel, int controller) const
    {
        // Channels count from 0 here: channel 1 with controller 74 is 130 + 74 = 204 places after
        // the first helper.
        return IdOf("MIDI CC helper 0") + channel * 130 + controller;
    }
    void Set(const std::string& name, float value)
    {
        ParamValue v(value);
        // A failed assertion leaves only this function; the calling test carries on.
        ASSERT_TRUE(mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin,
                                           static_cast<std::uint32_t>(IdOf(name)), v))
            << name;
    }
    // The value that selects item k of a part's 17 channel items.
    static float Channels(int item) { return (static_cast<float>(item) + 0.5f) / 17.0f; }
    // The id the host is told, or -1 when the controller reaches nothing.
    std::int64_t Routed(std::int16_t channel, std::int16_t controller)
    {
        Steinberg::Vst::ParamID id = 0;
        return mPlugin->getMidiControllerAssignment(0, channel, controller, id) == Steinberg::kResultOk
                   ? static_cast<std::int64_t>(id)
                   : -1;
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-routing-files"};
    std::string mPreviousResources;
    RoutingController* mPlugin = nullptr;
};

// Eight note channels (0.5 × 15, plus one); the slide controller at 74
// (0.6208 × 120) unless a case moves it.
TEST_F(ControllerRouting, WithMpeOnAControllerReachesItsChannelsParameterWithinTheZone)
{
    struct Case
    {
        const char* label;
        float upperZone;
        float slide;
        std::int16_t channel;
        std::int16_t controller;
        const char* parameter; // nullptr: the helper of channel and controller; "" nothing
    };
    // With eight note channels the lower zone has master 0 and notes 1 to 8, the upper one master
    // 15 and notes 7 to 14. Channels 9 and 6 lie just outside and expect nothing, not even a
    // helper. A slide value of 0.99 gives 118.8, which selects controller 118.
    const Case cases[] = {
        {"note channel", 0.0f, 0.6208f, 1, 74, "Timbre 1"},
        {"master channel", 0.0f, 0.6208f, 0, 74, "Global Timbre"},
        {"last note channel", 0.0f, 0.6208f, 8, 74, nullptr},
        {"beyond the lower zone", 0.0f, 0.6208f, 9, 74, ""},
        {"upper master channel", 1.0f, 0.6208f, 15, 74, "Global Timbre"},
        {"lowest upper channel", 1.0f, 0.6208f, 7, 74, nullptr},
        {"below the upper zone", 1.0f, 0.6208f, 6, 74, ""},
        {"the slide controller", 0.0f, 0.99f, 1, 118, "Timbre 1"},
        {"74 while another slides", 0.0f, 0.99f, 1, 74, nullptr},
        {"a controller of its own", 0.0f, 0.99f, 1, 1, "Slide 1"},
        {"the master's pitch bend", 0.0f, 0.6208f, 0, kPitchBend, "Global Bend"},
        // Not in the channel's map: the named controller.
        {"a note channel's pitch bend", 0.0f, 0.6208f, 2, kPitchBend, "VST3_PitchBend"},
    };
    Set("MPE_Enabled", 1.0f);
    Set("MPE_NoteChannelsNb", 0.5f);
    for (const Case& c : cases)
    {
        Set("MPE_GlobalChannel", c.upperZone);
        Set("MPE_SlideCC", c.slide);
        // The null test must come first, because the second test reads through the pointer.
        const std::int64_t expected = c.parameter == nullptr ? Helper(c.channel, c.controller)
                                      : *c.parameter == '\0' ? -1
                                                             : IdOf(c.parameter);
        EXPECT_EQ(Routed(c.channel, c.controller), expected) << c.label;
    }
    // The last row left the lower zone and slide 74 in place, so this is the first row's question
    // again with only MPE changed: the answer moves from "Timbre 1" to the helper.
    Set("MPE_Enabled", 0.0f);
    EXPECT_EQ(Routed(1, 74), Helper(1, 74)) << "MPE off";
}

TEST_F(ControllerRouting, ANamedControllerReachesThePartsThatHearItsChannel)
{
    struct Case
    {
        int part1; // channel item: 0 all, else channel item - 1
        int part2;
        std::int16_t channel;
        const char* parameter; // nullptr: nothing
    };
    // Item 4 hears channel 3, counted from 0. In the second row both parts hear it and the common
    // parameter answers; on channel 2 only part 2, set to all, is left, so its twin answers.
    const Case cases[] = {
        {0, 0, 5, "VST3_PitchBend"},
        {4, 0, 3, "VST3_PitchBend"},
        {4, 0, 2, "OnlySlot2_VST3_PitchBend"},
        {0, 4, 2, "OnlySlot1_VST3_PitchBend"},
        {4, 5, 3, "OnlySlot1_VST3_PitchBend"},
        {4, 5, 4, "OnlySlot2_VST3_PitchBend"},
        {4, 5, 5, nullptr},
    };
    for (const Case& c : cases)
    {
        // Channels aims at the middle of an item's share of the range: item 4 is 4.5 / 17, about
        // 0.265, which keeps rounding away from items 3 and 5.
        Set("Slot1_MidiChannel", Channels(c.part1));
        Set("Slot2_MidiChannel", Channels(c.part2));
        // When no part listens the answer is -1, although a helper for channel 5 and pitch bend
        // exists, 779 places after the first.
        EXPECT_EQ(Routed(c.channel, kPitchBend), c.parameter == nullptr ? -1 : IdOf(c.parameter))
            << "parts " << c.part1 << "/" << c.part2 << " channel " << c.channel;
    }
}

} // namespace
