// The mapping manager following its reserved parameters in the plug-in
// object: the editor's tab from "MapControllerTab", map-assign mode and MIDI
// learn switching each other off, the controller keyboard's slot buttons,
// and the tab written back after a macro refresh.

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::ParamValue;

// A browser that selects the slots a keyboard's buttons ask for, when told
// to, and remembers what it was told.
class SlotSelectingBrowser final : public JuceVelkaroLib::PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    ~SlotSelectingBrowser() override { StopBackgroundWork(); }

    bool SelectSlotFromHardware(uint32_t, uint32_t slot, std::string& text) override
    {
        mAsked.push_back(slot);
        text = mText;
        return mSelects;
    }
    void OnMappingTabChanged(uint32_t tab) override { mChanged.push_back(tab); }
    void OnMappingTabRestored(uint32_t tab) override { mRestored.push_back(tab); }

    bool mSelects = true;
    std::string mText;
    std::vector<uint32_t> mAsked;
    std::vector<uint32_t> mChanged;
    std::vector<uint32_t> mRestored;
};

class MappingTabEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* presets = mHandle->GetPresetManager();
        ASSERT_NE(presets, nullptr);
        auto browser = std::make_unique<SlotSelectingBrowser>((mFolder.GetPath() / "presets.db").string(),
                                                              presets, std::vector<std::string>{});
        mBrowser = browser.get();
        presets->SetPresetBrowserController(std::move(browser));
    }

    uint32_t Id(const std::string& name)
    {
        uint32_t id = 0;
        EXPECT_TRUE(mHandle->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    void Set(const std::string& name, float value, int32_t origin = WrapperLib::InternalOrigin)
    {
        ParamValue v(value);
        mHandle->SetParamValue(static_cast<uint32_t>(origin), Id(name), v);
    }
    float Get(const std::string& name) { return mHandle->GetParamValue(Id(name)); }
    WrapperLib::ParamMappingMgr& Mapping() { return mHandle->GetParamMappingMgr(); }
    // Button b (0 Main, 1 Part 1, 2 Part 2) of the keyboard.
    void Button(int b, float value) { Set("ControllerTabSelect" + std::to_string(b + 1), value); }

    TempRoot mFolder{"tavorin-mapping-tab"};
    ControllerHandle mHandle{true};
    SlotSelectingBrowser* mBrowser = nullptr;
};

TEST_F(MappingTabEvents, TheTabValueSwitchesThePartTheEditorMaps)
{
    const struct
    {
        float value;
        uint32_t tab;
    } cases[] = {{0.3f, 0}, {0.34f, 1}, {0.5f, 1}, {0.67f, 2}, {1.0f, 2}, {0.0f, 0}};
    std::vector<uint32_t> told;
    for (const auto& c : cases)
    {
        const uint32_t before = Mapping().GetCurrentTab();
        Set("MapControllerTab", c.value);
        EXPECT_EQ(Mapping().GetCurrentTab(), c.tab) << c.value;
        EXPECT_EQ(Mapping().GetCurrentSlot(), c.tab) << c.value;
        if (c.tab != before)
            told.push_back(c.tab);
    }
    // Only a change of tab reaches the browser: 0.3 and 0.5 repeat a tab.
    EXPECT_EQ(mBrowser->mChanged, told);

    // A preset load's value is no switch of the user's, nor is a value the
    // mappings or a controller takeover write themselves.
    for (const int32_t origin : {int32_t{WrapperLib::PresetLoadOrigin}, int32_t{WrapperLib::MacroOrigin},
                                 int32_t{WrapperLib::MidiTakeoverOrigin}})
    {
        Set("MapControllerTab", 0.67f, origin);
        EXPECT_EQ(Mapping().GetCurrentTab(), 0u) << origin;
    }
}

TEST_F(MappingTabEvents, MapAssignModeAndMidiLearnSwitchEachOtherOff)
{
    Set("MIDI Assign", 1.0f);
    Set("MapAssignModeOn", 1.0f);
    EXPECT_EQ(Get("MIDI Assign"), 0.0f) << "map-assign mode ends MIDI learn";
    EXPECT_TRUE(Mapping().IsMappingMode());

    Set("MIDI Assign", 1.0f);
    EXPECT_EQ(Get("MapAssignModeOn"), 0.0f) << "MIDI learn ends map-assign mode";
    EXPECT_FALSE(Mapping().IsMappingMode());

    Set("MapAssignModeOn", 1.0f);
    Set("MIDI Assign", 0.0f);
    EXPECT_EQ(Get("MapAssignModeOn"), 1.0f) << "learn switched off leaves map-assign mode alone";
}

TEST_F(MappingTabEvents, ASlotButtonSelectsItsPartWhenReleasedAlone)
{
    mBrowser->mText = "Part 2";
    LogCapture log(mFolder.GetPath(), "LogInRelease 1\ngui debug\n");
    Button(2, 1.0f);
    EXPECT_TRUE(Mapping().IsSlotButtonHeld(2));
    EXPECT_TRUE(Mapping().GetSlotState(2).mButtonHeld) << "the flag is the slot's own";
    EXPECT_TRUE(mBrowser->mAsked.empty()) << "a press selects nothing yet";
    Button(2, 0.0f);
    EXPECT_FALSE(Mapping().IsSlotButtonHeld(2));
    EXPECT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{2}));
    EXPECT_FALSE(Mapping().IsSlotSelectPending());
    EXPECT_FLOAT_EQ(Get("MapControllerTab"), 1.0f);
    EXPECT_EQ(Mapping().GetCurrentTab(), 2u) << "the tab follows the selected slot";
    EXPECT_TRUE(log.Contains("gui", "info", "Process hw event to select slot - idx = 2"));
    EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Part 2") << "the keyboard shows the choice";

    // A browser that does not select it leaves the tab where it is.
    mBrowser->mSelects = false;
    Button(1, 1.0f);
    Button(1, 0.0f);
    EXPECT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(Mapping().GetCurrentTab(), 2u);
}

TEST_F(MappingTabEvents, ButtonGesturesThatSelectNothing)
{
    // A release of a button that was not pressed.
    Button(1, 0.0f);
    // A held button's value that is neither a press nor a release.
    Button(2, 1.0f);
    Button(2, 0.5f);
    EXPECT_TRUE(mBrowser->mAsked.empty());
    EXPECT_TRUE(Mapping().IsSlotButtonHeld(2));
    Button(2, 0.0f);
    ASSERT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{2}));
    mBrowser->mAsked.clear();
    // Both part buttons together, released in either order.
    Button(1, 1.0f);
    Button(2, 1.0f);
    Button(1, 0.0f);
    Button(2, 0.0f);
    EXPECT_TRUE(mBrowser->mAsked.empty());
    EXPECT_FALSE(Mapping().AreSlotButtonsCombined()) << "the next press starts afresh";
    Button(1, 1.0f);
    Button(1, 0.0f);
    EXPECT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{1}));
    // The main button held across such a press is consumed with it.
    Button(0, 1.0f);
    Button(1, 1.0f);
    Button(2, 1.0f);
    Button(1, 0.0f);
    Button(2, 0.0f);
    Button(0, 0.0f);
    EXPECT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{1}));

    // During map assignment a press holds nothing and is told.
    LogCapture log(mFolder.GetPath(), "LogInRelease 1\ngui debug\n");
    Set("MapAssignModeOn", 1.0f);
    Button(2, 1.0f);
    EXPECT_FALSE(Mapping().IsSlotButtonHeld(2));
    Button(2, 0.0f);
    EXPECT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(
        log.Contains("gui", "notice", "Cannot process hw event to select slot : mapping in progress"));
}

TEST_F(MappingTabEvents, APressThatTransferredSelectsNothingAndTheNextOneStartsAfresh)
{
    const struct
    {
        const char* name;
        bool combined; // both part buttons held during the press
    } cases[] = {{"transfer alone", false}, {"transfer while combined", true}};
    for (const auto& c : cases)
    {
        mBrowser->mAsked.clear();
        Button(1, 1.0f);
        if (c.combined)
            Button(2, 1.0f);
        EXPECT_FALSE(Mapping().AddUniqueId(7)) << c.name;
        Mapping().SetSlotTransferDone(true);
        Button(1, 0.0f);
        EXPECT_FALSE(Mapping().AddUniqueId(7)) << c.name << ": a release forgets the transferred ids";
        if (c.combined)
            Button(2, 0.0f);
        EXPECT_TRUE(mBrowser->mAsked.empty()) << c.name;
        EXPECT_FALSE(Mapping().IsSlotTransferDone()) << c.name;
        EXPECT_FALSE(Mapping().AreSlotButtonsCombined()) << c.name;
        Button(2, 1.0f);
        Button(2, 0.0f);
        EXPECT_EQ(mBrowser->mAsked, (std::vector<uint32_t>{2})) << c.name << ": the next press selects";
    }
}

TEST_F(MappingTabEvents, ARefreshWritesTheTabBackAndTellsTheBrowser)
{
    Set("MapControllerTab", 0.67f, WrapperLib::PresetLoadOrigin);
    Mapping().SetEnabled(true);
    Mapping().UpdateMacrosFromParameters(0);
    // A single instrument's preset: the main tab.
    EXPECT_EQ(Mapping().GetCurrentTab(), 0u);
    EXPECT_FLOAT_EQ(Get("MapControllerTab"), 0.0f);
    EXPECT_EQ(mBrowser->mRestored, (std::vector<uint32_t>{0}));
}

TEST_F(MappingTabEvents, ARefreshOfAMultiPresetShowsThePartItChose)
{
    JuceVelkaroLib::PresetDataId& id = mHandle->GetPresetManager()->GetCurrentPresetRef().mId;
    id.mInstrumentId = JuceVelkaroLib::InstrumentIds::kPresetPlayer;
    Mapping().SetEnabled(true);
    const struct
    {
        const char* what;
        int32_t layout;
        uint32_t part1, part2;
        bool fromHostState;
        float shownTab; // "MapControllerTab" before the refresh
        uint32_t tab;
    } cases[] = {
        {"only part 1 in use", 0, 0, 0, false, 0.0f, 1},
        {"both parts' instruments known", 1, 5, 6, false, 1.0f, 0},
        {"a host's state brings the editor's tab", 2, 5, 6, true, 0.7f, 2},
    };
    for (const auto& c : cases)
    {
        id.mMode = c.layout;
        id.mInstrumentPart1 = c.part1;
        id.mInstrumentPart2 = c.part2;
        id.mFromHostState = c.fromHostState;
        Set("MapControllerTab", c.shownTab, WrapperLib::PresetLoadOrigin);
        Mapping().UpdateMacrosFromParameters(0);
        EXPECT_EQ(Mapping().GetCurrentTab(), c.tab) << c.what;
        EXPECT_EQ(Mapping().GetCurrentSlot(), c.tab) << c.what;
        EXPECT_FLOAT_EQ(Get("MapControllerTab"), static_cast<float>(c.tab) * 0.33333334f) << c.what;
        EXPECT_EQ(mBrowser->mRestored.back(), c.tab) << c.what;
    }
}

} // namespace
} // namespace Velkaro::Testing
