// What the editor's controls say: a menu lists its parameter's items by
// name, a discrete choice shows its item at rest, and the read-out line
// shows the hovered control by its label on the page and its parameter's
// value text as the host shows it.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"
#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"
#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "jucevelkarolib/src/widgets/sliders/TextSlider.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::Combobox;
using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

// The rows of a menu as it opens now, sub-menus flattened.
std::vector<std::string> TextMenuRows(Combobox& combobox)
{
    bool changed = false;
    const juce::PopupMenu menu = combobox.BuildMenu(changed);
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (!it.getItem().isSeparator && !it.getItem().isSectionHeader)
            rows.push_back(it.getItem().text.toStdString());
    return rows;
}

bool TextIsANumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos;
}

struct TextMenuCase
{
    const char* mControl;
    std::vector<std::string> mRows; // the menu, top to bottom
    float mValue;                   // a value set, and what the box then shows
    const char* mShown;
};

void PrintTo(const TextMenuCase& c, std::ostream* out)
{
    *out << c.mControl;
}

const std::vector<std::string> kTextZoneEffects = {"None",   "Chorus", "Phaser", "Drive", "Crusher",
                                                   "Reverb", "Delay",  "EQ",     "Filter"};
const std::vector<std::string> kTextDestinations = {
    "None",      "Pitch",       "Amp Attack", "Cutoff",        "Resonance", "Amp Level",
    "LFO Rate",  "Zone Effect", "FX1 Mod 1",  "FX1 Mod 2",     "FX2 Mod 1", "FX2 Mod 2",
    "FX3 Mod 1", "FX3 Mod 2",   "Vibrato",    "LFO To Filter", "LFO To Amp"};

const TextMenuCase kTextMenus[] = {
    {"FxZone_1_Type", kTextZoneEffects, 6.0f / 8.0f, "DELAY"},
    {"FxZone_8_Type", kTextZoneEffects, 0.0f, "NONE"},
    {"ModControls_Velocity_Dest", kTextDestinations, 3.0f / 16.0f, "CUTOFF"},
    {"ModControls_ModWheel_Dest", kTextDestinations, 14.0f / 16.0f, "VIBRATO"},
    {"ZoneSample_Direction",
     {"Forward", "Backward", "Forward-Backward", "Backward-Forward"},
     1.0f,
     "BACKWARD-FORWARD"},
};

class ZamControlMenus : public ZamEditorFixture, public testing::WithParamInterface<TextMenuCase>
{
};

TEST_P(ZamControlMenus, AMenuListsItsItemsByNameAndTheBoxShowsTheChoice)
{
    const TextMenuCase& c = GetParam();
    OnMessageThread(
        [&]
        {
            auto* combobox = dynamic_cast<Combobox*>(mController->GetUIBuilder(0)->FindComponent(c.mControl));
            ASSERT_NE(combobox, nullptr) << c.mControl;
            const std::vector<std::string> rows = TextMenuRows(*combobox);
            EXPECT_EQ(rows, c.mRows);
            for (const std::string& row : rows)
                EXPECT_FALSE(TextIsANumber(row)) << "a row reads " << row;
            auto* controller = combobox->GetParameterController(combobox->GetParamIdFromIdx(0));
            controller->SetValue(true, c.mValue);
            EXPECT_EQ(combobox->GetText(), c.mShown);
        });
}

INSTANTIATE_TEST_SUITE_P(Menus, ZamControlMenus, testing::ValuesIn(kTextMenus),
                         [](const auto& info) { return std::string(info.param.mControl); });

// The read-out while the pointer rests on a control: the shown parameter's
// title and value text, exactly as the host shows them. A widget of several
// parameters shows the one under the pointer.
struct TextReadoutCase
{
    const char* mTab;
    const char* mControl;
    float mX; // where the pointer rests, as fractions of the control
    float mY;
    const char* mParam;               // the parameter the line shows
    float mValue;                     // set first
    int mMarker;                      // a sample marker's handle to rest on instead, or -1
    const char* mValueText = nullptr; // the value the line must show, where it is given
    const char* mName = nullptr;      // the name the line starts with, where it is given
};

void PrintTo(const TextReadoutCase& c, std::ostream* out)
{
    *out << c.mControl << " showing " << c.mParam;
}

const TextReadoutCase kTextReadouts[] = {
    // continuous, with a unit
    {"Page_Voice_Tab", "Filter_Cutoff_Knob", 0.5f, 0.5f, "GlobalParams_FilterFreq", 0.3f, -1},
    // time
    {"Page_Voice_Tab", "Envelopes_AmpAttack_Knob", 0.5f, 0.5f, "GlobalParams_VCAEnvA", 0.6f, -1},
    // level
    {"Page_Zones_Tab", "Master_Volume_Knob", 0.5f, 0.5f, "MasterVolume", 0.8f, -1},
    // note
    {"Page_Zones_Tab", "ZoneTone_RootNote_Knob", 0.5f, 0.5f, "KeyboardZone1_RootNote", 60.0f / 127.0f, -1},
    // a fine tune, in cents; a mix, in percent
    {"Page_Zones_Tab", "ZoneTone_Tune_Knob", 0.5f, 0.5f, "KeyboardZone1_Simpler_Fine", 0.75f, -1, "25.0 ct"},
    {"Page_Voice_Tab", "Effects_FxDelay_Knob", 0.5f, 0.5f, "FX1_Dry_Wet", 0.4f, -1, "40.0 %"},
    // the equaliser's cuts over the audio band
    {"Page_Fx_Tab", "FxEq_LowCut_Freq", 0.5f, 0.5f, "KeyboardZone1_FX_ParamEq_HPCutoff", 0.0f, -1, "20.0 Hz"},
    {"Page_Fx_Tab", "FxEq_LowCut_Freq", 0.5f, 0.5f, "KeyboardZone1_FX_ParamEq_HPCutoff", 0.5f, -1, "968 Hz"},
    {"Page_Fx_Tab", "FxEq_HighCut_Freq", 0.5f, 0.5f, "KeyboardZone1_FX_ParamEq_LPCutoff", 1.0f, -1,
     "20000 Hz"},
    // an angle, in degrees as the host shows them
    {"Page_Fx_Tab", "FxPhaser_Stereo_Knob", 0.5f, 0.5f, "KeyboardZone1_FX_Phaser_Stereo", 0.25f, -1,
     "45.0 \u00b0"},
    // a pan, by its side
    {"Page_Zones_Tab", "ZoneTone_Pan_Knob", 0.5f, 0.5f, "KeyboardZone1_VCA_Pan", 0.25f, -1, "L 50"},
    // discrete
    {"Page_Arp_Tab", "Arp_Pattern_Knob", 0.5f, 0.5f, "ArpSeq_ArpMode", 0.5f, -1},
    {"Page_Zones_Tab", "ZoneTone_Dac_Knob", 0.5f, 0.5f, "KeyboardZone1_DACMode", 1.0f, -1},
    // a key range's ends, a velocity range's ends, named by their zone's row
    {"Page_Zones_Tab", "Ranges_Zone1", 0.02f, 0.5f, "KeyboardZone1_LowNote", 0.0f, -1, nullptr,
     "ZONE 1 LOW KEY"},
    {"Page_Zones_Tab", "Ranges_Zone1", 0.98f, 0.5f, "KeyboardZone1_HighNote", 1.0f, -1, nullptr,
     "ZONE 1 HIGH KEY"},
    // (the fresh sound leaves zone 2 at 0..0: only the strip's left edge
    // is the low end's side)
    {"Page_Zones_Tab", "Ranges_Velocity2", 0.0f, 0.5f, "KeyboardZone2_LowVel", 0.0f, -1, nullptr,
     "ZONE 2 LOW VELOCITY"},
    {"Page_Zones_Tab", "Ranges_Velocity2", 0.95f, 0.5f, "KeyboardZone2_HighVel", 1.0f, -1, nullptr,
     "ZONE 2 HIGH VELOCITY"},
    // a sample's markers, by what they mark
    {"Page_Zones_Tab", "ZoneSample_Markers", 0.0f, 0.0f, "KeyboardZone1_Simpler_Slot1_TrimStart", 0.0f, 0,
     "0.0 %", "SAMPLE START"},
    {"Page_Zones_Tab", "ZoneSample_Markers", 0.0f, 0.0f, "KeyboardZone1_Simpler_Slot1_LoopStop", 1.0f, 3,
     "100 %", "LOOP END"},
};

// A knob writes its own number (its own decimals); the host formats the
// plain value its way. The line reads as the host's text when the items
// and units are the same and a number differs only in its last
// decimals: "Master Volume: -2.58 dB" for the host's "Master Volume: -2.6 dB".
// The name is the control's own (its label on the page) where it has one:
// only the value is compared.
bool TextReadsAsTheHost(const std::string& line, const std::string& host)
{
    const std::size_t colon = host.find(": ");
    const std::size_t ourColon = line.find(": ");
    if (colon == std::string::npos || ourColon == std::string::npos)
        return false;
    if (line.compare(ourColon, std::string::npos, host, colon, std::string::npos) == 0)
        return true;
    const char* ours = line.c_str() + ourColon + 2;
    const char* theirs = host.c_str() + colon + 2;
    char* oursEnd = nullptr;
    char* theirsEnd = nullptr;
    const double a = std::strtod(ours, &oursEnd);
    const double b = std::strtod(theirs, &theirsEnd);
    if (oursEnd == ours || theirsEnd == theirs || std::string(oursEnd) != std::string(theirsEnd))
        return false;
    return std::fabs(a - b) <= 0.051 + 0.001 * std::fabs(b);
}

class ZamControlReadout : public ZamEditorFixture, public testing::WithParamInterface<TextReadoutCase>
{
protected:
    // What the host shows for a parameter at a value: its title and text.
    std::string HostReadout(const std::string& name, float value)
    {
        const std::uint32_t id = IdOf(name);
        Steinberg::Vst::ParameterInfo info{};
        bool found = false;
        for (Steinberg::int32 i = 0; i < mController->getParameterCount() && !found; ++i)
            found = mController->getParameterInfo(i, info) == Steinberg::kResultOk && info.id == id;
        EXPECT_TRUE(found) << name;
        Steinberg::Vst::String128 text{};
        EXPECT_EQ(mController->getParamStringByValue(id, value, text), Steinberg::kResultOk) << name;
        return WrapperLib::ConvertUtf16ToUtf8(info.title) + ": " + WrapperLib::ConvertUtf16ToUtf8(text);
    }
};

TEST_P(ZamControlReadout, TheLineShowsTheParameterAsTheHostShowsIt)
{
    const TextReadoutCase& c = GetParam();
    JuceVelkaroLib::MessageManager* manager = nullptr;
    SmartComponent* control = nullptr;
    juce::Point<float> at;
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            manager =
                dynamic_cast<JuceVelkaroLib::MessageManager*>(builder->FindComponent("Message Manager"));
            ASSERT_NE(manager, nullptr);
            ZamClick(*builder->FindComponent(c.mTab));
            mController->setParamNormalized(IdOf(c.mParam), c.mValue);
            control = builder->FindComponent(c.mControl);
            ASSERT_NE(control, nullptr) << c.mControl;
            control->setBounds(control->getBounds()); // lays out what follows the values
            at = {static_cast<float>(control->getWidth()) * c.mX,
                  static_cast<float>(control->getHeight()) * c.mY};
            if (c.mMarker >= 0)
            {
                auto* markers = dynamic_cast<JuceVelkaroLib::SampleMarker*>(control);
                ASSERT_NE(markers, nullptr);
                const auto& handle = markers->GetHandle(c.mMarker);
                at = (handle[0] + handle[1] + handle[2]) / 3.0f;
            }
            const juce::MouseEvent rest(juce::Desktop::getInstance().getMainMouseSource(), at,
                                        juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, control, control,
                                        juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 0,
                                        false);
            control->mouseEnter(rest);
            control->mouseMove(rest);
        });
    ASSERT_NE(control, nullptr);
    const std::string expected = HostReadout(c.mParam, c.mValue);
    std::string line;
    EXPECT_TRUE(Testing::WaitUntil(
        [&]
        {
            OnMessageThread([&] { line = manager->GetNotificationLine().GetText(); });
            const bool named = c.mName == nullptr || line.rfind(std::string(c.mName) + ": ", 0) == 0;
            // The line refreshes on a timer: its name and value must both
            // settle.
            return named && TextReadsAsTheHost(line, expected);
        },
        Testing::kWaitBound))
        << "the line reads \"" << line << "\", the host shows \"" << expected << "\""
        << (c.mName != nullptr ? std::string(", named ") + c.mName : std::string());
    if (c.mValueText != nullptr)
        EXPECT_EQ(line.substr(line.find(": ") + 2), c.mValueText);
    if (c.mName != nullptr)
        EXPECT_EQ(line.rfind(std::string(c.mName) + ": ", 0), 0u)
            << "\"" << line << "\" is not named " << c.mName;
    OnMessageThread([&] { control->mouseExit(ZamMouseAt(*control, at.x, at.y)); });
}

INSTANTIATE_TEST_SUITE_P(Controls, ZamControlReadout, testing::ValuesIn(kTextReadouts),
                         [](const auto& info)
                         { return std::string(info.param.mControl) + "_" + std::to_string(info.index); });

// Values shown at rest under the zone's sound knobs: the selected zone's
// root as a note name, its tune, transposition and DAC mode, as the host
// shows them.
struct TextAtRestCase
{
    const char* mControl;
    const char* mParam; // of the zone selected, which the text follows
    int mZone;
    float mValue;
};

void PrintTo(const TextAtRestCase& c, std::ostream* out)
{
    *out << c.mControl << " on zone " << c.mZone;
}

const TextAtRestCase kTextsAtRest[] = {
    {"ZoneTone_RootNote_Value", "RootNote", 1, 69.0f / 127.0f},
    {"ZoneTone_RootNote_Value", "RootNote", 4, 61.0f / 127.0f},
    {"ZoneTone_Tune_Value", "Simpler_Fine", 2, 0.75f},
    {"ZoneTone_Transpose_Value", "Simpler_Coarse", 3, 0.25f},
    {"ZoneTone_Dac_Value", "DACMode", 5, 1.0f},
};

class ZamControlTextsAtRest : public ZamEditorFixture, public testing::WithParamInterface<TextAtRestCase>
{
};

TEST_P(ZamControlTextsAtRest, TheValueShowsAtRestForTheSelectedZone)
{
    const TextAtRestCase& c = GetParam();
    const std::string param = "KeyboardZone" + std::to_string(c.mZone) + "_" + c.mParam;
    std::string shown;
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            ZamClick(*builder->FindComponent("Zone_" + std::to_string(c.mZone) + "_Select"));
            mController->setParamNormalized(IdOf(param), c.mValue);
            SmartComponent* text = builder->FindComponent(c.mControl);
            ASSERT_NE(text, nullptr) << c.mControl;
            EXPECT_TRUE(text->isVisible());
            shown = text->GetText();
        });
    Steinberg::Vst::String128 host{};
    ASSERT_EQ(mController->getParamStringByValue(IdOf(param), c.mValue, host), Steinberg::kResultOk);
    const std::string expected = WrapperLib::ConvertUtf16ToUtf8(host);
    EXPECT_TRUE(TextReadsAsTheHost(": " + shown, ": " + expected))
        << "shows \"" << shown << "\", the host \"" << expected << "\"";
}

INSTANTIATE_TEST_SUITE_P(Controls, ZamControlTextsAtRest, testing::ValuesIn(kTextsAtRest),
                         [](const auto& info)
                         { return std::string(info.param.mControl) + "_" + std::to_string(info.index); });

// Every knob of a choice on every page (each effect type's controls
// included) shows its item's name at rest, in a value line bound to the
// same parameter that reads as the host names the item; no choice a page
// shows is a bare number.
struct TextPageCase
{
    const char* mTab;
    const char* mType; // an effect type's button clicked after the tab, or null
};

void PrintTo(const TextPageCase& c, std::ostream* out)
{
    *out << c.mTab << (c.mType != nullptr ? std::string(" ") + c.mType : std::string());
}

const TextPageCase kTextPages[] = {
    {"Page_Zones_Tab", nullptr},
    {"Page_Voice_Tab", nullptr},
    {"Page_Arp_Tab", nullptr},
    {"Page_Fx_Tab", "FxSlot_Type_Chorus"},
    {"Page_Fx_Tab", "FxSlot_Type_Phaser"},
    {"Page_Fx_Tab", "FxSlot_Type_TS808"},
    {"Page_Fx_Tab", "FxSlot_Type_BitCrusher"},
    {"Page_Fx_Tab", "FxSlot_Type_Delay"},
    {"Page_Fx_Tab", "FxSlot_Type_MultiModeBiquad"},
    {"Page_Mod_Tab", nullptr},
};

// The shown components under a component, itself left out.
void TextCollect(juce::Component& root, std::vector<juce::Component*>& out)
{
    for (juce::Component* child : root.getChildren())
        if (child->isVisible())
        {
            out.push_back(child);
            TextCollect(*child, out);
        }
}

class ZamControlChoicesAtRest : public ZamEditorFixture, public testing::WithParamInterface<TextPageCase>
{
};

TEST_P(ZamControlChoicesAtRest, EveryChoiceKnobShowsItsItemsNameUnderIt)
{
    const TextPageCase& c = GetParam();
    struct Knob
    {
        std::string mName;
        std::uint32_t mParam;
        std::string mShown; // the value line's text, empty without one
    };
    std::vector<Knob> knobs;
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            ZamClick(*builder->FindComponent(c.mTab));
            if (c.mType != nullptr)
                ZamClick(*builder->FindComponent(c.mType));
            std::vector<juce::Component*> shown;
            TextCollect(*builder->FindComponent("Page_Zones")->getTopLevelComponent(), shown);
            for (juce::Component* component : shown)
            {
                auto* knob = dynamic_cast<JuceVelkaroLib::ISlider*>(component);
                if (knob == nullptr)
                    continue;
                const std::uint32_t id = knob->GetParamIdFromIdx(0);
                auto* controller = knob->GetParameterController(id);
                if (controller == nullptr || controller->GetItemCount() <= 0)
                    continue;
                for (const std::string& item : controller->GetItemNames())
                    EXPECT_FALSE(TextIsANumber(item)) << knob->getName() << " lists " << item;
                Knob found{knob->getName().toStdString(), id, {}};
                // A value line is a text display or a value that takes a
                // typed number (which is its own line).
                for (juce::Component* other : shown)
                {
                    if (auto* text = dynamic_cast<JuceVelkaroLib::ParamTextDisplay*>(other);
                        text != nullptr && text->GetParamIdFromIdx(0) == id)
                        found.mShown = text->GetText();
                    if (auto* entry = dynamic_cast<JuceVelkaroLib::TextSlider*>(other);
                        entry != nullptr && entry->GetParamIdFromIdx(0) == id)
                        found.mShown = entry->GetText();
                }
                knobs.push_back(found);
            }
        });
    EXPECT_FALSE(knobs.empty()) << "no choice knob found";
    for (const Knob& knob : knobs)
    {
        Steinberg::Vst::String128 host{};
        ASSERT_EQ(mController->getParamStringByValue(knob.mParam,
                                                     mController->getParamNormalized(knob.mParam), host),
                  Steinberg::kResultOk)
            << knob.mName;
        EXPECT_EQ(knob.mShown, WrapperLib::ConvertUtf16ToUtf8(host))
            << knob.mName << " shows no name at rest";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ZamControlChoicesAtRest, testing::ValuesIn(kTextPages),
                         [](const auto& info) {
                             return std::string(info.param.mType != nullptr ? info.param.mType
                                                                            : info.param.mTab);
                         });

} // namespace
} // namespace Velkaro::ZamTests
