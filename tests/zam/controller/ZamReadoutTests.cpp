// The value read-out: every control is named on the line as its label on
// the page names it; and in a freshly opened editor a control pressed and
// dragged before the mouse was ever reported over it (the editor opened
// under the pointer) still shows its name and value, without a further
// move.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <regex>
#include <string>
#include <utility>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

class ZamReadout : public ZamEditorFixture
{
protected:
    SmartComponent* Find(const std::string& name)
    {
        auto* found = mController->GetUIBuilder(0)->FindComponent(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

struct FirstDragCase
{
    const char* mControl;
    const char* mStart; // what the line starts and ends with
    const char* mEnd;
};

class ZamReadoutFirstDrag : public ZamReadout, public testing::WithParamInterface<FirstDragCase>
{
};

TEST_P(ZamReadoutFirstDrag, TheFirstDragAfterOpeningShowsTheValue)
{
    const FirstDragCase& c = GetParam();
    JuceVelkaroLib::MessageManager* manager = nullptr;
    OnMessageThread(
        [&]
        {
            manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager"));
            ASSERT_NE(manager, nullptr);
            SmartComponent* control = Find(c.mControl);
            ASSERT_NE(control, nullptr);
            // No enter and no move first: the press and one drag step only.
            control->mouseDown(ZamMouseAt(*control, 28.0f, 28.0f));
            control->mouseDrag(ZamMouseAt(*control, 28.0f, 8.0f));
        });
    ASSERT_NE(manager, nullptr);
    std::string text;
    const bool shown = Testing::WaitUntil(
        [&]
        {
            OnMessageThread([&] { text = manager->GetNotificationLine().GetText(); });
            const std::string end = c.mEnd;
            return text.rfind(c.mStart, 0) == 0 && text.size() > std::string(c.mStart).size() + end.size() &&
                   text.compare(text.size() - end.size(), end.size(), end) == 0;
        },
        std::chrono::milliseconds(1500));
    EXPECT_TRUE(shown) << "the read-out shows \"" << text << "\"";
    OnMessageThread(
        [&]
        {
            SmartComponent* control = Find(c.mControl);
            control->mouseUp(ZamMouseAt(*control, 28.0f, 8.0f));
        });
}

const FirstDragCase kFirstDrags[] = {
    {"Master_Volume_Knob", "VOLUME: ", " dB"},
    {"ZoneTone_Volume_Knob", "VOLUME: ", " dB"},
};

INSTANTIATE_TEST_SUITE_P(Controls, ZamReadoutFirstDrag, testing::ValuesIn(kFirstDrags),
                         [](const auto& info) { return std::string(info.param.mControl); });

} // namespace
} // namespace Velkaro::ZamTests

namespace Velkaro::ZamTests
{
namespace
{

bool ReadoutShownUpTo(juce::Component& c, juce::Component& root)
{
    for (juce::Component* at = &c; at != nullptr && at != &root; at = at->getParentComponent())
        if (!at->isVisible())
            return false;
    return true;
}

// Bound widgets that show no read-out of their own: meters and lights,
// the sample's name, the strip of key names, the A/B switch (its line is
// a hint), and the zone ranges and sample markers (they name the end or
// marker under the pointer, with its zone: see the control texts' table).
const std::regex kNotByLabel("(Fx)?Zone_[1-8]_(Meter|Led)|FxZone_[1-8]_Meter|Zones_Sample_Name|Ranges_.*|"
                             "ZoneSample_Markers|AB_Switch");

class ZamReadoutByLabel : public ZamReadout
{
protected:
    std::string TextOf(const std::string& name)
    {
        SmartComponent* found = mController->GetUIBuilder(0)->FindComponent(name);
        return found != nullptr ? found->GetText() : std::string();
    }

    // The label a musician reads beside the control: its slot's caption,
    // its table's column and row captions, its zone cell's number, or the
    // text on the switch itself.
    std::string LabelOf(SmartComponent& control)
    {
        const std::string title = control.getName().toStdString();
        std::smatch m;
        static const std::regex eq("FxEq_(\\w+)_(On|Freq|Gain|Q)");
        static const std::regex perf("ModControls_(\\w+?)_(Dest|Amount|Zone[1-8])");
        static const std::regex zone("(Fx)?Zone_([1-8])_(Select|Default)");
        static const std::regex zoneType("FxZone_([1-8])_Type");
        if (std::regex_match(title, m, eq))
            return TextOf("FxEq_" + m[1].str() + "_Caption") + " " +
                   TextOf("FxEq_" + m[2].str() + "_Caption");
        if (std::regex_match(title, m, perf))
            return TextOf("ModControls_" + m[1].str() + "_Name") + " " +
                   TextOf("ModControls_" + m[2].str() + "_Caption");
        if (std::regex_match(title, m, zone))
            return TextOf("FxZone_" + m[2].str() + "_Number");
        if (std::regex_match(title, m, zoneType))
            return TextOf("FxZone_" + m[1].str() + "_Number");
        if (title == "FxSlot_Zone")
            return "SELECTED ZONE";
        if (std::regex_match(title, std::regex("ModRouting_(Src|Dest)[1-6]")))
            return control.GetText();
        // A matrix amount: its source's amount, as the performance
        // controls' amounts read.
        static const std::regex matrix("ModRouting_Src([1-5])_Knob");
        if (std::regex_match(title, m, matrix))
            return TextOf("ModRouting_Src" + m[1].str()) + " " + TextOf(title.substr(0, 15) + "_Caption");
        static const std::regex suffix("_(Knob|Switch|Value)$");
        const std::string stem = std::regex_replace(title, suffix, "");
        if (const std::string caption = TextOf(stem + "_Caption"); !caption.empty())
            return caption;
        return control.GetText();
    }
};

// Values read in a unit: the equaliser's gains, band centres and cuts, the
// feedbacks and the drive, amounts in percent; a pan by its side; an angle
// in degrees; a filter's Q and the crusher's rate factor by their names; a
// setting of two positions by its words.
struct UnitShown
{
    const char* mControls;
    const char* mValue; // the value's form
};

const UnitShown kUnitsShown[] = {
    {"FxEq_(LowShelf|Band[1-8]|HighShelf)_Gain|FxTS808_Level_Knob", "-?[0-9.]+ dB"},
    {"FxEq_Band[1-8]_Freq|FxEq_(LowShelf|HighShelf)_Freq", "[0-9.]+ Hz"},
    {"Effects_DelayFeedback_Knob|Fx(Delay|Chorus|Phaser)_Feedback_Knob|FxTS808_Drive_Knob", "[0-9.]+ %"},
    {"FxEq_(LowCut|HighCut)_Freq", "[0-9.]+ Hz"},
    {"ZoneTone_(Width|Balance)_Knob|Lfo_(Variation|To\\w+)_Knob|ModControls_\\w+_Amount|ModRouting_Src[1-5]_"
     "Knob|"
     "FxDattorro_(ESize|Decay|Damping|E[DI]d[12]|EExcursion|EarlySize|EarlyMix|MSMix)_Knob|"
     "FxTS808_Tone_Knob",
     "-?[0-9.]+ %"},
    {"FxDattorro_(HP|LP)BandWith_Knob|FxDattorro_EMKFosc_Knob", "[0-9.]+ Hz"},
    {"ZoneTone_Pan_Knob", "C|[LR] [0-9]+"},
    {"FxPhaser_Stereo_Knob", "[0-9.]+ \u00b0"},
    {"FxEq_\\w+_Q|FxMultiModeBiquad_Q_Knob", "[0-9.]+ Q"},
    {"FxBitCrusher_Downsample_Knob", "[0-9.]+ x"},
    {"FxBitCrusher_StereoBC_(Knob|Value)|FxTS808_Stereo_(Knob|Value)", "Left Only|Both"},
};

struct ReadoutView
{
    const char* mTab;
    const char* mType; // an effect type shown, or null
};

const ReadoutView kReadoutViews[] = {{"Page_Zones_Tab", nullptr},
                                     {"Page_Voice_Tab", nullptr},
                                     {"Page_Arp_Tab", nullptr},
                                     {"Page_Mod_Tab", nullptr},
                                     {"Page_Fx_Tab", "FxSlot_Type_Chorus"},
                                     {"Page_Fx_Tab", "FxSlot_Type_Phaser"},
                                     {"Page_Fx_Tab", "FxSlot_Type_TS808"},
                                     {"Page_Fx_Tab", "FxSlot_Type_BitCrusher"},
                                     {"Page_Fx_Tab", "FxSlot_Type_Dattorro"},
                                     {"Page_Fx_Tab", "FxSlot_Type_Delay"},
                                     {"Page_Fx_Tab", "FxSlot_Type_ParamEq"},
                                     {"Page_Fx_Tab", "FxSlot_Type_MultiModeBiquad"}};

// Every bound control shown on every page (each effect type's controls in
// turn), hovered: the line starts with the label beside the control; a
// switch reads On or Off, a menu the item it shows, a button that picks an
// item (a zone, a matrix row) its name alone.
TEST_F(ZamReadoutByLabel, EveryControlOnEveryPageIsNamedAsItsLabel)
{
    OnMessageThread(
        [&]
        {
            auto* manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager"));
            ASSERT_NE(manager, nullptr);
            juce::Component* root = Find("Page_Zones")->getTopLevelComponent();
            int checked = 0;
            for (const ReadoutView& view : kReadoutViews)
            {
                for (const char* click : {view.mTab, view.mType})
                    if (click != nullptr)
                    {
                        SmartComponent* button = Find(click);
                        ZamClick(*button);
                        button->mouseExit(ZamMouseAt(*button));
                    }
                std::vector<juce::Component*> pending{root};
                while (!pending.empty())
                {
                    juce::Component* c = pending.back();
                    pending.pop_back();
                    for (juce::Component* child : c->getChildren())
                        pending.push_back(child);
                    auto* control = dynamic_cast<SmartComponent*>(c);
                    auto* bound = dynamic_cast<JuceVelkaroLib::DeclarativeUI::IViewControlled*>(c);
                    const std::string title = c->getName().toStdString();
                    if (control == nullptr || bound == nullptr || !ReadoutShownUpTo(*c, *root) ||
                        std::regex_match(title, kNotByLabel))
                        continue;
                    SCOPED_TRACE(std::string(view.mType != nullptr ? view.mType : view.mTab) + ": " + title);
                    const std::string label = LabelOf(*control);
                    ASSERT_FALSE(label.empty()) << "no label found beside the control";
                    const auto centre =
                        ZamMouseAt(*control, control->getWidth() / 2.0f, control->getHeight() / 2.0f);
                    control->mouseEnter(centre);
                    control->mouseMove(centre);
                    const std::string line = manager->GetNotificationLine().GetText();
                    control->mouseExit(centre);
                    ++checked;
                    EXPECT_EQ(line.rfind(label, 0), 0u)
                        << "\"" << line << "\" is not named \"" << label << "\"";
                    const std::size_t colon = line.find(": ");
                    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
                    auto* button = dynamic_cast<JuceVelkaroLib::ButtonControlled*>(c);
                    const int items =
                        bound->GetParameterController(bound->GetParamIdFromIdx(0))->GetItemCount();
                    if (button != nullptr && items > 2)
                        EXPECT_EQ(line, label) << "a button that picks an item reads as its name";
                    else if (button != nullptr)
                        EXPECT_TRUE(value == "On" || value == "Off") << "a switch reads \"" << line << "\"";
                    else if (auto* box = dynamic_cast<JuceVelkaroLib::Combobox*>(c))
                        EXPECT_EQ(value, box->GetText()) << "a menu reads as the item it shows";
                    else
                        EXPECT_FALSE(value.empty()) << "\"" << line << "\" has no value";
                    static const std::regex bare("-?[0-9]+(\\.[0-9]+)?");
                    if (button == nullptr && dynamic_cast<JuceVelkaroLib::Combobox*>(c) == nullptr &&
                        items == 0)
                        EXPECT_FALSE(std::regex_match(value, bare))
                            << "\"" << line << "\" reads a bare number";
                    for (const UnitShown& unit : kUnitsShown)
                        if (std::regex_match(title, std::regex(unit.mControls)))
                            EXPECT_TRUE(std::regex_match(value, std::regex(unit.mValue)))
                                << "\"" << line << "\" does not read as \"" << unit.mValue << "\"";
                }
            }
            EXPECT_GT(checked, 300) << "the pages' controls were not found";
        });
}

// The macro panel's controls, hovered: a destination's range by its column
// and row ("MIN 1") in percent of the target's course, a macro's knob by the
// macro's name in percent; the name box is text, with no value to read.
TEST_F(ZamReadout, TheMacroPanelsControlsReadAsThePanelLabelsThem)
{
    const struct
    {
        const char* mControl;
        const char* mLine; // the whole line's form, empty for no read-out
    } cases[] = {{"Macro Min 1 Knob", "MIN 1: [0-9.]+ %"},
                 {"Macro Max 1 Knob", "MAX 1: [0-9.]+ %"},
                 {"Macro 1 Knob", "Brightness: [0-9.]+ %"},
                 {"Macro 2 Knob", "Timbre: [0-9.]+ %"},
                 {"Macro 1 Name", ""}};
    OnMessageThread(
        [&]
        {
            auto* manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager"));
            SmartComponent* open = Find("ShowMacros");
            ASSERT_TRUE(manager && open);
            ZamClick(*open);
            open->mouseExit(ZamMouseAt(*open));
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.mControl);
                SmartComponent* control = Find(c.mControl);
                ASSERT_NE(control, nullptr);
                ASSERT_TRUE(ReadoutShownUpTo(*control, *control->getTopLevelComponent()));
                const std::string before = manager->GetNotificationLine().GetText();
                const auto centre =
                    ZamMouseAt(*control, control->getWidth() / 2.0f, control->getHeight() / 2.0f);
                control->mouseEnter(centre);
                control->mouseMove(centre);
                const std::string line = manager->GetNotificationLine().GetText();
                control->mouseExit(centre);
                if (*c.mLine == 0)
                    EXPECT_EQ(line, before) << "a text box reads \"" << line << "\"";
                else
                    EXPECT_TRUE(std::regex_match(line, std::regex(c.mLine)))
                        << "\"" << line << "\" does not read as \"" << c.mLine << "\"";
            }
        });
}

// The footer's panels open beside the read-out's well, never over it: the
// line stays readable while the macros, the matrix or MIDI learn are edited.
TEST_F(ZamReadout, NoFooterPanelCoversTheReadout)
{
    const std::pair<const char*, const char*> panels[] = {{"ShowMacros", "macroPanel"},
                                                          {"ShowModMatrix", "ModMatrix"},
                                                          {"ShowMidiLearn", "MidiLearn"},
                                                          {"ShowHistory", "History"}};
    for (const auto& [open, name] : panels)
    {
        SCOPED_TRACE(name);
        OnMessageThread(
            [&]
            {
                SmartComponent* button = Find(open);
                ZamClick(*button);
                button->mouseExit(ZamMouseAt(*button));
                SmartComponent* well = Find("Readout_Well");
                SmartComponent* panel = Find(name);
                juce::Component* top = well->getTopLevelComponent();
                ASSERT_TRUE(panel->isVisible()) << "the panel did not open";
                const juce::Rectangle<int> line = top->getLocalArea(well, well->getLocalBounds());
                const juce::Rectangle<int> over = top->getLocalArea(panel, panel->getLocalBounds());
                EXPECT_FALSE(over.intersects(line))
                    << "the panel at " << over.toString() << " covers the well at " << line.toString();
                ZamClick(*button);
                button->mouseExit(ZamMouseAt(*button));
            });
    }
}

} // namespace
} // namespace Velkaro::ZamTests
