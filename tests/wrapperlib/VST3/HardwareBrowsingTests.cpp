// Browsing presets and filters from a controller keyboard: the encoders'
// steps, the previous and next buttons and what the display shows.

#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/CenterText.h"
#include "wrapperlib/src/VST3/PresetManager.h"

#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamValue;

// Slot 0 holds only the browsing controls, host-visible, in this order.
namespace BrowsingIds
{
constexpr uint32_t kBrowsePreset = 0;
constexpr uint32_t kBrowseFilter = 1;
constexpr uint32_t kNextPreset = 2;
} // namespace BrowsingIds

int32_t BrowsingInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        for (const char* name : {"Browse Preset", "Browse Filter", "Next Preset"})
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(64.0f / 127.0f);
            tables.AddVstDescriptor(d, false);
        }
        return static_cast<int32_t>(at);
    }();
    return index;
}

class BrowsingController final : public Velkaro::WrapperLib::BaseController
{
protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, BrowsingInstrument());
    }
};

// A browser with a fixed answer to every step, recording the steps.
class CannedBrowser final : public Velkaro::JuceVelkaroLib::PresetBrowserController
{
public:
    explicit CannedBrowser(Velkaro::JuceVelkaroLib::IPresetManager* presets)
        : PresetBrowserController("", presets, {})
    {
    }
    HardwareDisplayName BrowsePresets(int32_t step, float) override
    {
        mSteps.push_back(step);
        return {"Bass", "Deep " + std::to_string(step)};
    }
    HardwareDisplayName BrowseFilters(int32_t step, float) override
    {
        mSteps.push_back(10 * step);
        return {"Types", "Pads"};
    }
    std::pair<HardwareDisplayName, bool> SelectNextPreset(bool) override
    {
        ++mNext;
        return {};
    }
    HardwareDisplayName GetHighlightedDisplayName() const override { return {"Bass", "Deep"}; }

    std::vector<int32_t> mSteps;
    int mNext = 0;
};

class HardwareBrowsingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-browsing"); }

    void SetUp() override
    {
        mPlugin = new BrowsingController();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
        auto* presets = mPlugin->GetPresetManager();
        ASSERT_NE(presets, nullptr);
        auto browser = std::make_unique<CannedBrowser>(presets);
        mBrowser = browser.get();
        presets->SetPresetBrowserController(std::move(browser));
    }
    void TearDown() override
    {
        mPlugin->terminate();
        mPlugin->release();
    }
    void Turn(uint32_t id, float value)
    {
        ParamValue v(value);
        mPlugin->SetParamValue(Velkaro::WrapperLib::MidiControllerOrigin, id, v);
    }
    std::string Shown() const { return mPlugin->GetOutputHWDisplay().GetDisplayText(); }

    Velkaro::Testing::TempRoot mRoot{"tavorin-browsing-files"};
    BrowsingController* mPlugin = nullptr;
    CannedBrowser* mBrowser = nullptr;
};

TEST_F(HardwareBrowsingTest, EncoderTurnsStepTheBrowserAndRestAgain)
{
    const float centre = 64.0f / 127.0f;
    struct Case
    {
        uint32_t id;
        float value;
        std::vector<int32_t> steps;
        std::string shown;
    };
    const std::string filterText = "<" + Velkaro::WrapperLib::CenterText("Types", 14) + ">\n" +
                                   Velkaro::WrapperLib::CenterText("Pads", 16);
    const Case cases[] = {
        {BrowsingIds::kBrowsePreset, 66.0f / 127.0f, {1}, "Preset:\n Deep 1"},
        {BrowsingIds::kBrowsePreset, 60.0f / 127.0f, {-1}, "Preset:\n Deep -1"},
        {BrowsingIds::kBrowsePreset, centre, {}, ""},
        {BrowsingIds::kBrowseFilter, 70.0f / 127.0f, {10}, filterText},
    };
    for (const Case& c : cases)
    {
        mBrowser->mSteps.clear();
        mPlugin->GetOutputHWDisplay().SendDisplayText("");
        Turn(c.id, c.value);
        EXPECT_EQ(mBrowser->mSteps, c.steps) << c.value;
        EXPECT_EQ(Shown(), c.shown) << c.value;
        // The encoder's parameter is back at rest for the next turn.
        EXPECT_FLOAT_EQ(mPlugin->GetParamValue(c.id), centre) << c.value;
    }
}

TEST_F(HardwareBrowsingTest, GenericControllersStepByTheDirectionOfTheirControl)
{
    const std::string path = mRoot.GetPath().string() + "/controllers.prefmidi.xml";
    std::ofstream(path) << R"(<rootnode><defaultcontroller name="Generic MIDI Controller"/>
        <controller name="KB" midiname="KB"/></rootnode>)";
    ASSERT_TRUE(mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
    ASSERT_EQ(mPlugin->GetOutputMidiManager()->GetCurrentControllerName(), "Generic MIDI Controller");
    struct Case
    {
        float value;
        std::vector<int32_t> steps;
    };
    // The last values are kept for the whole process: the first turn here
    // may step or only set the reference.
    Turn(BrowsingIds::kBrowseFilter, 0.3f);
    const Case cases[] = {{0.5f, {1}}, {0.2f, {-1}}, {0.2f, {-1}}, {0.9f, {1}}};
    for (const Case& c : cases)
    {
        mBrowser->mSteps.clear();
        Turn(BrowsingIds::kBrowseFilter, c.value);
        EXPECT_EQ(mBrowser->mSteps.size(), c.steps.size()) << c.value;
        if (!c.steps.empty() && !mBrowser->mSteps.empty())
            EXPECT_EQ(mBrowser->mSteps[0], 10 * c.steps[0]) << c.value;
    }
}

TEST_F(HardwareBrowsingTest, OneEncoderControllersBrowseWhatTheBrowserBrowses)
{
    const std::string path = mRoot.GetPath().string() + "/controllers.prefmidi.xml";
    std::ofstream(path) << R"(<rootnode><defaultcontroller name="One"/>
        <controller name="One" midiname="One"><flags fix_browsing_params="1"/></controller>
        <controller name="Two" midiname="Two"/></rootnode>)";
    auto& hardware = *mPlugin->GetOutputMidiManager();
    ASSERT_TRUE(hardware.LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
    struct Case
    {
        const char* controller;
        bool filterBrowsing;
        uint32_t id;
        int32_t step; // 1: presets stepped, 10: filters stepped
    };
    const Case cases[] = {
        {"One", false, BrowsingIds::kBrowseFilter, 1},  {"One", false, BrowsingIds::kBrowsePreset, 1},
        {"One", true, BrowsingIds::kBrowsePreset, 10},  {"One", true, BrowsingIds::kBrowseFilter, 10},
        {"Two", false, BrowsingIds::kBrowseFilter, 10}, {"Two", true, BrowsingIds::kBrowsePreset, 1},
    };
    int turn = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.controller << " filters " << c.filterBrowsing << " id " << c.id);
        hardware.SetCurrentControllerByName(c.controller);
        mBrowser->mFilterBrowsing = c.filterBrowsing;
        mBrowser->mSteps.clear();
        // A new value each time, so that every turn is a change.
        Turn(c.id, static_cast<float>(65 + turn++ % 8) / 127.0f);
        EXPECT_EQ(mBrowser->mSteps, std::vector<int32_t>{c.step});
    }
}

TEST_F(HardwareBrowsingTest, NextButtonSelectsAndShowsTheHighlightedPreset)
{
    Turn(BrowsingIds::kNextPreset, 1.0f);
    EXPECT_EQ(mBrowser->mNext, 1);
    EXPECT_TRUE(mBrowser->mNextHeld);
    EXPECT_EQ(Shown(), "<" + Velkaro::WrapperLib::CenterText("Bass", 14) + ">\n" +
                           Velkaro::WrapperLib::CenterText("Deep", 16));
    Turn(BrowsingIds::kNextPreset, 0.0f);
    EXPECT_EQ(mBrowser->mNext, 1);
    EXPECT_FALSE(mBrowser->mNextHeld);
}

} // namespace
