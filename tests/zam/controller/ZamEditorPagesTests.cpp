// The product's editor pages through the real plug-in object and the shipped
// GUI XML: the tabs show one page at a time with the master panel always in
// view, and the selected zone's controls edit the zone the strip selects and
// no other.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/interfaces/ParamValue.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

// A click that also leaves, so no hover read-out stays behind.
void PagesClick(juce::Component& component)
{
    ZamClick(component);
    component.mouseExit(ZamMouseAt(component));
}

class ZamEditorPages : public ZamEditorFixture
{
protected:
    SmartComponent* Find(const std::string& name)
    {
        SmartComponent* found = mController->GetUIBuilder(0)->FindComponent(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Every zone's parameters, by full id, zone 1's first to zone 8's last.
    std::map<std::uint32_t, float> ZoneValues()
    {
        std::map<std::uint32_t, float> values;
        for (std::uint32_t id = FullIdOf("KeyboardZone1_Owned_FilterFreq");
             id <= FullIdOf("KeyboardZone8_MTS_ContinuousUpdate"); ++id)
            values[id] = mController->GetParamValue(id);
        return values;
    }

    // The zone (1 to 8) whose block holds a full id, 0 for none.
    int ZoneOf(std::uint32_t id) const
    {
        for (int zone = 1; zone <= 8; ++zone)
        {
            const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
            if (id >= FullIdOf(prefix + "Owned_FilterFreq") &&
                id <= FullIdOf(prefix + "MTS_ContinuousUpdate"))
                return zone;
        }
        return 0;
    }
};

// The selected zone's controls: knobs moved through their own parameter
// controllers, as a drag does, switches clicked.
struct ZoneControl
{
    const char* mName;
    bool mClicked;
};

const ZoneControl kZoneControls[] = {
    {"ZoneTone_RootNote_Knob", false}, {"ZoneTone_Tune_Knob", false},   {"ZoneTone_Transpose_Knob", false},
    {"ZoneTone_Dac_Knob", false},      {"ZoneTone_Volume_Knob", false}, {"ZoneTone_Pan_Knob", false},
    {"ZoneTone_Width_Knob", false},    {"Lfo_Variation_Knob", false},   {"ZoneSample_Markers", false},
    {"ZoneSample_Loop", true},         {"ZoneSample_Mute", true},
};

// Zone 3, then 8, then back to 1: each control edits the selected zone's
// parameter and leaves the seven other zones as they were.
TEST_F(ZamEditorPages, TheSelectedZonesControlsEditThatZoneOnly)
{
    for (const int zone : {3, 8, 1})
    {
        SCOPED_TRACE("zone " + std::to_string(zone));
        OnMessageThread([&] { PagesClick(*Find("Zone_" + std::to_string(zone) + "_Select")); });
        ASSERT_NEAR(mController->GetParamValue(FullIdOf("SelectedZone")), zone / 8.0f, 1e-4f);
        for (const ZoneControl& c : kZoneControls)
        {
            SCOPED_TRACE(c.mName);
            const std::map<std::uint32_t, float> before = ZoneValues();
            OnMessageThread(
                [&]
                {
                    SmartComponent* component = Find(c.mName);
                    auto* view = dynamic_cast<IViewControlled*>(component);
                    ASSERT_NE(view, nullptr);
                    EXPECT_EQ(ZoneOf(view->GetParamIdFromIdx(0)), zone)
                        << view->GetParamName(view->GetParamIdFromIdx(0));
                    if (c.mClicked)
                    {
                        PagesClick(*component);
                        return;
                    }
                    auto* controller = view->GetParameterController(view->GetParamIdFromIdx(0));
                    ASSERT_NE(controller, nullptr);
                    const float value = controller->GetValue() > 0.5f ? 0.2f : 0.8f;
                    controller->BeginEdit();
                    controller->SetValue(true, value);
                    controller->EndEdit();
                });
            const std::map<std::uint32_t, float> after = ZoneValues();
            int changed = 0;
            for (const auto& [id, value] : after)
            {
                if (value == before.at(id))
                    continue;
                ++changed;
                EXPECT_EQ(ZoneOf(id), zone) << "full id " << id << " moved";
            }
            EXPECT_GT(changed, 0) << "the control moved nothing";
        }
    }
}

// "SelectedZone" set to none (as a loaded state may) shows zone 1 in the
// strip; the zone controls go back to zone 1 with it.
TEST_F(ZamEditorPages, NoZoneSelectedPutsTheControlsOnZoneOne)
{
    const auto zoneOfVolume = [&]
    {
        int zone = 0;
        OnMessageThread(
            [&]
            {
                auto* view = dynamic_cast<IViewControlled*>(Find("ZoneTone_Volume_Knob"));
                ASSERT_NE(view, nullptr);
                zone = ZoneOf(view->GetParamIdFromIdx(0));
            });
        return zone;
    };
    OnMessageThread([&] { PagesClick(*Find("Zone_3_Select")); });
    EXPECT_EQ(zoneOfVolume(), 3);
    WrapperLib::ParamValue none(0.0f);
    ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("SelectedZone"), none));
    OnMessageThread([&] {});
    EXPECT_EQ(zoneOfVolume(), 1);
}

// The sample's name shows the selected zone's sample.
TEST_F(ZamEditorPages, TheSampleNameShowsTheSelectedZonesSample)
{
    const std::string path =
        std::string(TAVORIN_SOURCE_DIR) + "/resources/Samples/Factory/Waveforms/Sine.wav";
    WrapperLib::ParamValue data(path.data(), path.size());
    ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone8_SamplePath"), data));
    OnMessageThread(
        [&]
        {
            SmartComponent* name = Find("Zones_Sample_Name");
            ASSERT_NE(name, nullptr);
            const std::string zone1 = name->GetText();
            EXPECT_NE(zone1, "Sine") << "zone 1 plays another sample in the Init preset";
            PagesClick(*Find("Zone_8_Select"));
            EXPECT_EQ(name->GetText(), "Sine");
            PagesClick(*Find("Zone_3_Select"));
            EXPECT_EQ(name->GetText(), "No sample");
            PagesClick(*Find("Zone_1_Select"));
            EXPECT_EQ(name->GetText(), zone1);
        });
}

// A tab shows its page and hides the others; the master panel stays.
TEST_F(ZamEditorPages, ATabShowsItsPageAndTheMasterPanelStays)
{
    const char* const pages[] = {"Page_Zones", "Page_Voice", "Page_Arp"};
    OnMessageThread(
        [&]
        {
            EXPECT_TRUE(Find("Page_Zones")->isVisible()) << "the editor opens on the zones";
            for (const char* shown : {"Page_Voice", "Page_Arp", "Page_Zones"})
            {
                PagesClick(*Find(std::string(shown) + "_Tab"));
                for (const char* page : pages)
                    EXPECT_EQ(Find(page)->isVisible(), std::string(page) == shown) << shown << ": " << page;
                EXPECT_TRUE(Find("Master_Panel")->isVisible()) << shown;
            }
        });
}

// The read-out line shows the hovered control's name and value with its
// unit, and follows a drag (on its refresh timer).
struct ReadoutCase
{
    const char* mTab;
    const char* mControl;
    float mValue;
    const char* mHovered; // the read-out's start and end on hover
    const char* mHoveredEnd;
    const char* mDraggedEnd; // after dragging the knob to its top
};

const ReadoutCase kReadouts[] = {
    {"Page_Voice_Tab", "Filter_Cutoff_Knob", 0.0f, "Global Filter Cutoff: 65.0 Hz", "", "Hz"},
    {"Page_Voice_Tab", "Envelopes_AmpAttack_Knob", 0.0f, "Global Amp Env Attack: ", " ms", " s"},
    {"Page_Zones_Tab", "ZoneTone_Volume_Knob", 0.5f, "Zone 1 Sample Volume: ", " dB", " dB"},
    {"Page_Zones_Tab", "Master_Volume_Knob", 0.5f, "Master Volume: ", " dB", " dB"},
};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ZamEditorPages, TheReadoutShowsTheHoveredOrDraggedValueWithItsUnit)
{
    JuceVelkaroLib::MessageManager* manager = nullptr;
    OnMessageThread([&]
                    { manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager")); });
    ASSERT_NE(manager, nullptr);
    const auto line = [&]
    {
        std::string text;
        OnMessageThread([&] { text = manager->GetNotificationLine().GetText(); });
        return text;
    };
    for (const ReadoutCase& c : kReadouts)
    {
        SCOPED_TRACE(c.mControl);
        SmartComponent* control = nullptr;
        std::string hovered;
        OnMessageThread(
            [&]
            {
                PagesClick(*Find(c.mTab));
                control = Find(c.mControl);
                auto* view = dynamic_cast<IViewControlled*>(control);
                ASSERT_NE(view, nullptr);
                view->GetParameterController(view->GetParamIdFromIdx(0))->SetValue(true, c.mValue);
                control->mouseEnter(ZamMouseAt(*control, 28.0f, 28.0f));
                hovered = manager->GetNotificationLine().GetText();
                control->mouseDown(ZamMouseAt(*control, 28.0f, 28.0f));
                control->mouseDrag(ZamMouseAt(*control, 28.0f, -172.0f));
            });
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(hovered.rfind(c.mHovered, 0), 0u) << hovered;
        EXPECT_TRUE(EndsWith(hovered, c.mHoveredEnd)) << hovered;
        // The line refreshes on a timer and may pass through other texts; a
        // drag goes on sending its moves meanwhile.
        const std::string name = hovered.substr(0, hovered.find(": ") + 2);
        std::string dragged;
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                OnMessageThread([&] { control->mouseDrag(ZamMouseAt(*control, 28.0f, -172.0f)); });
                dragged = line();
                return dragged != hovered && dragged.rfind(name, 0) == 0 && EndsWith(dragged, c.mDraggedEnd);
            },
            std::chrono::milliseconds(3000)))
            << "hovered " << hovered << ", then " << dragged;
        OnMessageThread(
            [&]
            {
                control->mouseUp(ZamMouseAt(*control, 28.0f, -172.0f));
                control->mouseExit(ZamMouseAt(*control, 28.0f, -172.0f));
            });
    }
}

// The engine parameters a musician plays, as patterns over the golden
// parameter list: each name they match is bound to a widget of the editor,
// a zone's after selecting that zone. Engine internals (the arpeggiator's
// playing state, the zones' offsets and modulation plumbing) are not listed.
const char* const kReachable[] = {
    "GlobalParams_.*",
    "ArpSeq_(ArpSeqMode|ArpMode|Mode|Hold|OctaveRepeat|RateUnSynced|MidiSync|RateSynced|Swing)",
    "Master(Volume|Tune|Transpose)",
    "KeyboardZone[1-8]_(LowNote|HighNote|LowFadeNote|HighFadeNote|RootNote|Loop|Mute|DACMode)",
    "KeyboardZone[1-8]_(Simpler_MainVolume|VCA_Pan|AlternateVCAPanAmt|Simpler_Fine|Simpler_Coarse|LFO_"
    "Variation)",
    "KeyboardZone[1-8]_Simpler_Slot1_(TrimStart|TrimStop|LoopStart|LoopStop)",
};

TEST_F(ZamEditorPages, EveryParameterAMusicianPlaysIsBoundToAWidget)
{
    std::set<std::uint32_t> bound;
    const auto collect = [&]
    {
        juce::Component* root = Find("Page_Zones")->getTopLevelComponent();
        std::vector<juce::Component*> pending{root};
        while (!pending.empty())
        {
            juce::Component* c = pending.back();
            pending.pop_back();
            for (juce::Component* child : c->getChildren())
                pending.push_back(child);
            if (auto* view = dynamic_cast<IViewControlled*>(c))
                for (std::size_t i = 0; i < view->GetBindingCount(); ++i)
                    bound.insert(view->GetBinding(i).paramId);
        }
    };
    for (int zone = 1; zone <= 8; ++zone)
        OnMessageThread(
            [&]
            {
                PagesClick(*Find("Zone_" + std::to_string(zone) + "_Select"));
                collect();
            });

    std::ifstream golden(std::string(TAVORIN_SOURCE_DIR) +
                         "/tests/engine/processor/golden/EngineParameters.txt");
    ASSERT_TRUE(golden.good());
    std::vector<std::regex> patterns;
    for (const char* pattern : kReachable)
        patterns.emplace_back(pattern);
    std::vector<int> matched(patterns.size(), 0);
    std::string line;
    while (std::getline(golden, line))
    {
        const std::size_t first = line.find(" | ");
        if (first == std::string::npos || line[0] == '#')
            continue;
        const std::size_t second = line.find(" | ", first + 3);
        const std::string name = line.substr(first + 3, second - first - 3);
        for (std::size_t p = 0; p < patterns.size(); ++p)
            if (std::regex_match(name, patterns[p]))
            {
                ++matched[p];
                EXPECT_EQ(bound.count(FullIdOf(name)), 1u) << name << " has no widget";
            }
    }
    for (std::size_t p = 0; p < patterns.size(); ++p)
        EXPECT_GT(matched[p], 0) << kReachable[p] << " names no parameter";
    for (int zone = 1; zone <= 8; ++zone)
    {
        const std::string path = "KeyboardZone" + std::to_string(zone) + "_SamplePath";
        EXPECT_EQ(bound.count(FullIdOf(path)), 1u) << path << " has no widget";
    }
}

} // namespace
} // namespace Velkaro::ZamTests
