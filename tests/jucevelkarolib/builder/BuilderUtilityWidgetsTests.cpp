/*
 * Checks the utility widgets in two ways. The group, drop, veil, meter and about widgets come out
 * of a GUI file built before each test, are looked up by title and then driven with events or
 * parameter values. The colour picker is constructed directly, without a GUI file. Changes that
 * travel through the message loop are awaited by pumping, the others are checked straight after
 * the call. The picker tests share one file in the desktop folder, which their fixture deletes
 * after each of them.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Paths.h"
#include "jucevelkarolib/src/declarativeui/ColorSelector.h"
#include "jucevelkarolib/src/declarativeui/CpuMeter.h"
#include "jucevelkarolib/src/declarativeui/DropComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentOver.h"
#include "jucevelkarolib/src/widgets/info/AboutPanel.h"
#include "tests/jucevelkarolib/builder/GroupComponentsTestSupport.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"

namespace
{

namespace fs = std::filesystem;
using namespace group_test;
using Velkaro::JuceVelkaroLib::DeclarativeUI::AboutPanel;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ColorSelector;
using Velkaro::JuceVelkaroLib::DeclarativeUI::CpuMeter;
using Velkaro::JuceVelkaroLib::DeclarativeUI::DropComponentMouseGroup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponentMouseGroup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponentOver;

const fs::path kUtilityGui =
    fs::path(TAVORIN_TEST_DATA_DIR) / "builder" / "fixtures" / "utility" / "utility_gui.xml";

// The fixture GUI of the utility widgets, built with parameter 7 (the
// processor load) known to the builder.
class UtilityWidgetsTest : public BuilderTest::TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        fs::copy_file(kUtilityGui, mResources / "utility_gui.xml", fs::copy_options::overwrite_existing);
        // Registered before the build; the meter test expects the built meter to hold exactly one
        // binding, the one to this index.
        mBuilder->mParameters[7] = BuilderTest::FakeParameter{"CPU", {}, 0.0f, "0"};
        mRoot->setBounds(0, 0, 400, 300);
        ASSERT_TRUE(Build("utility_gui.xml")) << mBuilder->GetLastError();
    }

    void TearDown() override
    {
        // Queued messages run here, while the widgets they may concern still exist; the base
        // teardown comes after.
        Pump();
        TreeFixture::TearDown();
    }
};

TEST_F(UtilityWidgetsTest, ElementsBuildTheirOwnClasses)
{
    struct Case
    {
        const char* name;
        // A type cannot be stored in a table, so each row carries its own dynamic_cast as a
        // captureless lambda, which converts to this plain function pointer.
        bool (*isExpected)(SmartComponent*);
    };
    const Case cases[] = {
        {"group", [](SmartComponent* c) { return dynamic_cast<SmartComponentMouseGroup*>(c) != nullptr; }},
        {"drop", [](SmartComponent* c) { return dynamic_cast<DropComponentMouseGroup*>(c) != nullptr; }},
        {"veil", [](SmartComponent* c) { return dynamic_cast<SmartComponentOver*>(c) != nullptr; }},
        {"cpu", [](SmartComponent* c) { return dynamic_cast<CpuMeter*>(c) != nullptr; }},
        {"About", [](SmartComponent* c) { return dynamic_cast<AboutPanel*>(c) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        SmartComponent* component = Component(c.name);
        // Stops at a missing title, so that a null from the cast below can only mean a wrong
        // class.
        ASSERT_NE(component, nullptr) << c.name;
        EXPECT_TRUE(c.isExpected(component)) << c.name;
    }
    // Children are walked like any component's.
    EXPECT_EQ(Component("group")->GetAttachedComponentCount(), 2u);
    EXPECT_NE(Component("veil_child"), nullptr);
}

TEST_F(UtilityWidgetsTest, ConnectedGroupsHideTheirTipAfterTheBuildAndShowItOnEntering)
{
    ASSERT_NE(Component("group_tip"), nullptr);
    EXPECT_FALSE(Component("group_tip")->isVisible());
    EXPECT_FALSE(Component("drop_tip")->isVisible());

    // Both groups must have hidden their tips by now, otherwise seeing the tip after this event
    // would prove nothing. The effect may arrive through the message loop, hence the pumping.
    Deliver(*Component("group_b"), true);
    EXPECT_TRUE(PumpUntil([&] { return Component("group_tip")->isVisible(); })) << "entering shows the tip";
    Deliver(*Component("group_b"), false);
    EXPECT_TRUE(PumpUntil([&] { return !Component("group_tip")->isVisible(); })) << "leaving hides the tip";

    auto* drop = dynamic_cast<DropComponentMouseGroup*>(Component("drop"));
    ASSERT_NE(drop, nullptr);
    // Called directly as the drag container would, and checked without pumping: the tip has to be
    // visible when the call returns.
    drop->itemDragEnter({juce::var("item"), mRoot.get(), {3, 3}});
    EXPECT_TRUE(Component("drop_tip")->isVisible());
}

TEST_F(UtilityWidgetsTest, CpuMeterShowsWholePercentagesOnlyWhenTheyChange)
{
    struct Step
    {
        float value;
        const char* text;
    };
    // The first 0 after creation is no change: the meter still shows nothing.
    const Step steps[] = {{0.0f, ""},    {0.999f, "99%"}, {0.995f, "99%"},
                          {0.5f, "50%"}, {0.0f, "0%"},    {1.0f, "100%"}};
    auto* meter = dynamic_cast<CpuMeter*>(Component("cpu"));
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->GetBindingCount(), 1u);
    int textChanges = 0;
    // Connected after the build, so only the changes made by the loop below are counted.
    NamedSignal<e_void_void>(*meter, "TextChangedVoid")->connect([&] { ++textChanges; });
    int expectedChanges = 0;
    // Starts empty like the text of a fresh meter, so the first step counts as no change. The six
    // steps then expect four signals: 99%, 50%, 0% and 100%.
    std::string previous;
    for (const Step& step : steps)
    {
        // The value goes in first because OnParameterChanged is told only the index. Percentages
        // are cut, not rounded: 0.999 gives 99%, and 0.995 after it gives the same text and so no
        // signal.
        mBuilder->mParameters[7].value = step.value;
        meter->OnParameterChanged(7);
        EXPECT_EQ(meter->GetText(), step.text) << step.value;
        if (previous != step.text)
            ++expectedChanges;
        previous = step.text;
    }
    EXPECT_EQ(textChanges, expectedChanges);
}

TEST_F(UtilityWidgetsTest, AboutPanelFillsOnlyItsEmptyLabels)
{
    struct Case
    {
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {"About_Name", "Tavorin"},
        {"About_BuildArch", "64"},
        {"About_BuildTime", "nightly"},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(Component(c.label), nullptr) << c.label;
        EXPECT_EQ(Component(c.label)->GetText(), c.text) << c.label;
    }
    ASSERT_NE(Component("About_Version"), nullptr);
    // Only the shape of the version is checked, so a new release does not break the test. The
    // whole text must match: three numbers joined by dots.
    EXPECT_TRUE(
        std::regex_match(Component("About_Version")->GetText(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << Component("About_Version")->GetText();
}

TEST_F(UtilityWidgetsTest, AboutPanelHidesOnAClickOnItsContent)
{
    auto* panel = dynamic_cast<AboutPanel*>(Component("About"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetContent(), nullptr);
    panel->Show("");
    // The panel must be seen open first, or its being hidden at the end would not show that the
    // click did it.
    ASSERT_TRUE(panel->isVisible());
    SmartComponent& content = *panel->GetContent();
    // Press and release both land on the content, and the result is checked without pumping, so
    // the panel has to hide within these calls.
    content.mouseDown(MakeEvent(content));
    content.mouseUp(MakeEvent(content));
    EXPECT_FALSE(panel->isVisible());
}

// ---- colour picker

class ColorSelectorTest : public BuilderTest::Fixture
{
protected:
    // The path the picker writes to. It lies outside the test's own resources, so it has to be
    // removed separately.
    static fs::path ColourFile()
    {
        std::string desktop;
        GetSpecialFolder(SpecialFolder::Desktop, desktop);
        return fs::path(desktop) / ColorSelector::kFileName;
    }

    void TearDown() override
    {
        // With an error code the removal does not throw. A test that wrote no file is fine too:
        // removing a missing file is not an error.
        std::error_code ignored;
        fs::remove(ColourFile(), ignored);
        Fixture::TearDown();
    }
};

TEST_F(ColorSelectorTest, KeysStepThroughTheEntriesWrappingAround)
{
    struct Case
    {
        int from;
        int step;
        int expected;
    };
    // With three entries, one step back from 0 lands on 2 and one step on from 2 lands on 0.
    const Case cases[] = {{0, -1, 2}, {2, 1, 0}, {1, 1, 2}, {1, -1, 0}};
    ColorSelector selector(false);
    for (const char* name : {"one", "two", "three"})
        selector.AddEntry(name, juce::Colours::black);
    for (const Case& c : cases)
    {
        selector.SetCurrentIndex(c.from);
        selector.MoveCurrentEntry(c.step);
        EXPECT_EQ(selector.GetCurrentIndex(), c.expected) << c.from << " " << c.step;
    }
    // Without entries there is nothing to wrap around; the index must read -1 after a step.
    ColorSelector empty(false);
    empty.MoveCurrentEntry(1);
    EXPECT_EQ(empty.GetCurrentIndex(), -1);
}

TEST_F(ColorSelectorTest, EditingTheColourRewritesTheFileBeforeSignalling)
{
    ColorSelector selector(false);
    // No entry was added, yet the checks below expect one called MyColor in opaque red.
    selector.ShowAsBuilt();
    EXPECT_EQ(selector.getName(), "Color Selector : MyColor");
    EXPECT_EQ(selector.GetColourSelector().getCurrentColour().getARGB(), 0xFFFF0000u);
    EXPECT_EQ(selector.getWidth(), ColorSelector::kWidth);

    std::vector<std::string> seen;
    NamedSignal<e_void_void>(selector, "ColorChanged")
        ->connect(
            [&]
            {
                // The file is read inside the slot, so its contents show that the write came
                // before the signal.
                std::ifstream file(ColourFile(), std::ios::binary);
                seen.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            });
    // The change message is delivered through the message loop, which is why the next line pumps.
    selector.GetColourSelector().setCurrentColour(juce::Colour(0xFF0000FFu), juce::sendNotification);
    EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); })) << "the colour is written";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "MyColor : ff0000ff\n");
    EXPECT_EQ(selector.GetEntries()[0].colour.getARGB(), 0xFF0000FFu);
}

TEST_F(ColorSelectorTest, ColoursAreWrittenWithoutLeadingZeros)
{
    ColorSelector selector(false);
    // An alpha of 0A loses its zero in the file, giving the seven digits a2a2a2a, while the opaque
    // entry keeps all eight.
    selector.AddEntry("dim", juce::Colour(0x0A2A2A2Au));
    selector.AddEntry("grey", juce::Colour(0xFF2A2A2Au));
    // Calling the listener directly writes the file at once, with no pumping; the entries come out
    // in the order they were added.
    selector.changeListenerCallback(nullptr);
    std::ifstream file(ColourFile(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "dim : a2a2a2a\ngrey : ff2a2a2a\n");
}

} // namespace
