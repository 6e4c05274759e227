// The product's editor pages through the real plug-in object and the shipped
// GUI XML: the tabs show one page at a time with the master panel always in
// view, the selected zone's controls (zones and effects pages) edit the zone
// the strip selects and no other, and every engine parameter is either on a
// page or a reviewed internal.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/interfaces/ParamValue.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

    // Every parameter bound to a widget of the editor, gathered with each
    // zone selected and each destination of the matrix's routing editor
    // shown (both re-point their widgets).
    std::set<std::uint32_t> BoundParameters()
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
        OnMessageThread(
            [&]
            {
                for (int zone = 1; zone <= 8; ++zone)
                {
                    PagesClick(*Find("Zone_" + std::to_string(zone) + "_Select"));
                    collect();
                }
                for (int dest = 1; dest <= 6; ++dest)
                {
                    PagesClick(*Find("ModRouting_Dest" + std::to_string(dest)));
                    collect();
                }
            });
        return bound;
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
// controllers, as a drag does, switches clicked; a page of the effects' types
// stands for every control on it, and a type button (which the type's
// tabbed group, re-pointed with the zone, answers) is clicked.
enum class Move
{
    kDrag,
    kClick,
    kEveryControlOn,
    kTypeButton,
};

struct ZoneControl
{
    const char* mName;
    Move mMove;
};

const ZoneControl kZoneControls[] = {
    {"ZoneTone_RootNote_Knob", Move::kDrag},
    {"ZoneTone_Tune_Knob", Move::kDrag},
    {"ZoneTone_Transpose_Knob", Move::kDrag},
    {"ZoneTone_Dac_Knob", Move::kDrag},
    {"ZoneTone_Level_Knob", Move::kDrag},
    {"ZoneTone_Volume_Knob", Move::kDrag},
    {"ZoneTone_Pan_Knob", Move::kDrag},
    {"ZoneTone_Width_Knob", Move::kDrag},
    {"ZoneTone_Balance_Knob", Move::kDrag},
    {"ZoneTone_Link", Move::kClick},
    {"Lfo_Variation_Knob", Move::kDrag},
    {"ZoneSample_Markers", Move::kDrag},
    {"ZoneSample_Loop", Move::kClick},
    {"ZoneSample_Mute", Move::kClick},
    {"ZoneSample_LoopInRelease", Move::kClick},
    {"ZoneSample_Solo", Move::kClick},
    {"ZoneSample_Direction", Move::kDrag},
    {"ZoneSample_Polyphony", Move::kDrag},
    // The effects page.
    {"FxSlot_Type_Delay", Move::kTypeButton},
    {"FxSlot_Type_Phaser", Move::kTypeButton},
    {"FxType_Chorus", Move::kEveryControlOn},
    {"FxType_Phaser", Move::kEveryControlOn},
    {"FxType_TS808", Move::kEveryControlOn},
    {"FxType_BitCrusher", Move::kEveryControlOn},
    {"FxType_Dattorro", Move::kEveryControlOn},
    {"FxType_Delay", Move::kEveryControlOn},
    {"FxType_ParamEq", Move::kEveryControlOn},
    {"FxType_MultiModeBiquad", Move::kEveryControlOn},
    {"FxChorus_StereoMode_Switch", Move::kClick},
    {"FxEq_Band3_On", Move::kClick},
};

// The named control, or every bound control under it.
std::vector<SmartComponent*> ControlsOf(SmartComponent& component, Move move)
{
    if (move != Move::kEveryControlOn)
        return {&component};
    std::vector<SmartComponent*> controls;
    std::vector<juce::Component*> pending{&component};
    while (!pending.empty())
    {
        juce::Component* c = pending.back();
        pending.pop_back();
        for (juce::Component* child : c->getChildren())
            pending.push_back(child);
        if (auto* smart = dynamic_cast<SmartComponent*>(c);
            smart != nullptr && dynamic_cast<IViewControlled*>(c) != nullptr)
            controls.push_back(smart);
    }
    return controls;
}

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
            std::vector<SmartComponent*> controls;
            OnMessageThread(
                [&]
                {
                    SmartComponent* found = Find(c.mName);
                    ASSERT_NE(found, nullptr);
                    controls = ControlsOf(*found, c.mMove);
                });
            ASSERT_FALSE(controls.empty()) << c.mName << " holds no control";
            for (SmartComponent* component : controls)
            {
                SCOPED_TRACE(std::string(c.mName) + ": " + component->getName().toStdString());
                const std::vector<float> before = AllZoneValues();
                OnMessageThread(
                    [&]
                    {
                        if (c.mMove == Move::kTypeButton)
                        {
                            PagesClick(*component);
                            return;
                        }
                        auto* view = dynamic_cast<IViewControlled*>(component);
                        ASSERT_NE(view, nullptr);
                        EXPECT_EQ(ZoneOf(view->GetParamIdFromIdx(0)), zone)
                            << view->GetParamName(view->GetParamIdFromIdx(0));
                        if (c.mMove == Move::kClick)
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
                const std::vector<float> after = AllZoneValues();
                ASSERT_EQ(after.size(), before.size());
                const std::uint32_t first = FullIdOf("KeyboardZone1_Owned_FilterFreq");
                int changed = 0;
                for (std::size_t at = 0; at < after.size(); ++at)
                {
                    if (after[at] == before[at])
                        continue;
                    ++changed;
                    const std::uint32_t id = first + static_cast<std::uint32_t>(at);
                    EXPECT_EQ(ZoneOf(id), zone) << "full id " << id << " moved";
                }
                EXPECT_GT(changed, 0) << "the control moved nothing";
            }
        }
    }
}

// The selected zone's effect page is its own type's: a zone switch shows
// the new zone's type, and a type button writes that zone's type.
TEST_F(ZamEditorPages, TheEffectPageShowsTheSelectedZonesType)
{
    struct Case
    {
        int mZone;
        float mType; // normalised, 9 types
        const char* mPage;
    };
    const Case cases[] = {
        {3, 6.0f / 8.0f, "FxType_Delay"},
        {8, 5.0f / 8.0f, "FxType_Dattorro"},
        {1, 1.0f / 8.0f, "FxType_Chorus"},
    };
    for (const Case& c : cases)
    {
        WrapperLib::ParamValue type(c.mType);
        ASSERT_TRUE(mController->SetParamValue(
            2, FullIdOf("KeyboardZone" + std::to_string(c.mZone) + "_FX_ModuleType"), type));
    }
    OnMessageThread([&] { PagesClick(*Find("Page_Fx_Tab")); });
    const char* const pages[] = {"FxType_None",  "FxType_Chorus",     "FxType_Phaser",
                                 "FxType_TS808", "FxType_BitCrusher", "FxType_Dattorro",
                                 "FxType_Delay", "FxType_ParamEq",    "FxType_MultiModeBiquad"};
    for (const Case& c : cases)
        OnMessageThread(
            [&]
            {
                SCOPED_TRACE("zone " + std::to_string(c.mZone));
                PagesClick(*Find("FxZone_" + std::to_string(c.mZone) + "_Select"));
                for (const char* page : pages)
                    EXPECT_EQ(Find(page)->isVisible(), std::string(page) == c.mPage) << page;
            });
    OnMessageThread(
        [&]
        {
            PagesClick(*Find("FxZone_8_Select"));
            PagesClick(*Find("FxSlot_Type_ParamEq"));
            EXPECT_TRUE(Find("FxType_ParamEq")->isVisible());
            PagesClick(*Find("FxZone_3_Select"));
            EXPECT_TRUE(Find("FxType_Delay")->isVisible()) << "zone 3 took zone 8's type";
        });
    EXPECT_NEAR(mController->GetParamValue(FullIdOf("KeyboardZone8_FX_ModuleType")), 7.0f / 8.0f, 1e-4f);
    EXPECT_NEAR(mController->GetParamValue(FullIdOf("KeyboardZone3_FX_ModuleType")), 6.0f / 8.0f, 1e-4f);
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
    const char* const pages[] = {"Page_Zones", "Page_Voice", "Page_Arp", "Page_Fx", "Page_Mod"};
    OnMessageThread(
        [&]
        {
            EXPECT_TRUE(Find("Page_Zones")->isVisible()) << "the editor opens on the zones";
            for (const char* shown : {"Page_Voice", "Page_Arp", "Page_Fx", "Page_Mod", "Page_Zones"})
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
    {"Page_Voice_Tab", "Filter_Cutoff_Knob", 0.0f, "CUTOFF: 65.0 Hz", "", "Hz"},
    {"Page_Voice_Tab", "Envelopes_AmpAttack_Knob", 0.0f, "ATTACK: ", " ms", " s"},
    {"Page_Zones_Tab", "ZoneTone_Volume_Knob", 0.5f, "VOLUME: ", " dB", " dB"},
    {"Page_Zones_Tab", "Master_Volume_Knob", 0.5f, "VOLUME: ", " dB", " dB"},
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
            Testing::kWaitBound))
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
// a zone's after selecting that zone: the voice settings, the arpeggiator,
// the master, each zone's ranges, tuning, sample, loop, mute, solo,
// polyphony, play direction and its forward/backward balance, link to the
// voice settings, DAC, amplifier level, volume, pan and effect (its type and its type's
// controls) and the performance controls.
const char* const kReachable[] = {
    "GlobalParams_.*",
    "ArpSeq_(ArpSeqMode|ArpMode|Mode|Hold|OctaveRepeat|RateUnSynced|MidiSync|RateSynced|Swing)",
    "Master(Volume|Tune|Transpose)",
    "KeyboardZone[1-8]_(LowNote|HighNote|LowFadeNote|HighFadeNote|LowVel|HighVel|LowFadeVel|HighFadeVel|"
    "RootNote)",
    "KeyboardZone[1-8]_(Loop|Mute|DACMode|SamplePath)",
    "KeyboardZone[1-8]_(Link|Solo|Polyphony|LoopInRelease|SampleBalance|PlayDirection)",
    "KeyboardZone[1-8]_(Simpler_MainVolume|VCA_Amp|VCA_Pan|AlternateVCAPanAmt|Simpler_Fine|Simpler_Coarse|"
    "LFO_(Variation|MidiSync))",
    // The global chain's mixes and the settings the voice page shows.
    "FX1_(Dry_Wet|Delay_(DelayTimeMs|Feedback))",
    "FX2_(Dry_Wet|Dattorro_E_Size)",
    "FX3_(Dry_Wet|Chorus_Freq)",
    "KeyboardZone[1-8]_Simpler_Slot1_(TrimStart|TrimStop|LoopStart|LoopStop)",
    "KeyboardZone[1-8]_FX_(ModuleType|Bypass)",
    "KeyboardZone[1-8]_FX_Chorus_(Delay|Depth|Freq|Feedback|FBPolarity|StereoMode|Voices|LFOShape|MidiSync|"
    "RateSynced|RateSyncedType|(LPF|HPF)(fc|On))",
    "KeyboardZone[1-8]_FX_BitCrusher_(Bitdepth|Downsample|InGainCompensated|StereoBC)",
    "KeyboardZone[1-8]_FX_Delay_(DelayTimeMs|DelayFineMs|DelayTimeSynced|Feedback|MidiSync|RateSyncedType|"
    "StereoMode|StereoWidth|StereoWidthPP|HPFreq|LPFreq|VibratoMaxAmount)",
    "KeyboardZone[1-8]_FX_MultiModeBiquad_.*",
    "KeyboardZone[1-8]_FX_Phaser_(Freq|NPoles|Feedback|LFOAmount|Stereo|LFOWaveform)",
    "KeyboardZone[1-8]_FX_Phaser_LFO_(Amp|RateUnSynced|MidiSync|RateSynced|RateSyncedType|PhaseInit|Swing|"
    "Smooth|Fade|StereoSpread|Unipolar)",
    "KeyboardZone[1-8]_FX_TS808_(InGainCompensated|Drive|Tone|Level|Stereo)",
    "KeyboardZone[1-8]_FX_Dattorro_(Predelay|Decay|Damping|LPBandWith|HPBandWith|MSMix|OutputGain|Freeze)",
    "KeyboardZone[1-8]_FX_Dattorro_(E_Size|E_Excursion|E_MKFosc|E_Id[12]|E_Dd[12]|EarlyON|EarlySize|EarlyMix|"
    "InvertEarly)",
    "KeyboardZone[1-8]_FX_ParamEq_(Scale|(LP|HP)(On|Cutoff|Q)|(LF|HF)Shelv(On|Cutoff|Gain|Q))",
    "KeyboardZone[1-8]_FX_ParamEq_(PeakOn[1-8]|Peak(Cutoff|Gain|Bandwidth)([1-7]|Last))",
    "(Velocity|Keyboard|AfterTouch|PitchWheel|ModWheel)Control(Amount|Dest|EnableZone[1-8])",
    "PitchWheelAmount",
};

// Every other engine parameter, reviewed: why no page shows it.
// linked: follows a shown parameter (a zone's copy of a global setting, an
// effect type's mix, which the voice page's DRY/WET sets); routing: the
// engine's routing, which the performance controls set (the matrix's
// amounts are shown, not edited); host: for
// automation or the host's own events only; clock: an LFO's or clock's
// inner settings; player: the sample player's fixed settings; slot: the
// effect slot's fixed behaviour; voicing: an effect's fixed inner tuning;
// meter: engine output; fixed: the machine's fixed behaviour or chain;
// state: the plug-in's own state.
struct InternalName
{
    const char* mPattern;
    const char* mReason;
};

const InternalName kInternal[] = {
    {"KeyboardZone[1-8]_(Owned|Offsets)_.*", "linked"},
    {"KeyboardZone[1-8]_((Filter|VCA)_ADSR_.*|VCF_.*|LFO_(URateZAM|Delay))", "linked"},
    {"KeyboardZone[1-8]_(MasterTune|MasterTranspose|PitchWheelAmount|MTS_ContinuousUpdate)", "linked"},
    {"KeyboardZone[1-8]_(PitchBend|ModWheel|Aftertouch|(Velocity|Keyboard|Aftertouch|PitchWheel|ModWheel)"
     "ControlDest)",
     "linked"},
    {"KeyboardZone[1-8]_(VelocityControl|KeyboardContol|AftertouchControl|PitchwheelControl|ModwheelControl)"
     "Amount",
     "linked"},
    {"KeyboardZone[1-8]_Modulations_.*", "routing"},
    {"Modulations_Dst[1-6]_Src[1-5]_(Amount|Activated|SideChain|SideChainAmount)", "routing"},
    {"KeyboardZone[1-8]_FX_(Chorus_DryWet|Phaser_Gain|TS808_DryWet|BitCrusher_Wet|Dattorro_Wet|Delay_Wet)",
     "linked"},
    {"KeyboardZone[1-8]_(VelFilterQAmt|VelFilterEnvAttackAmt|VelVCAEnvAttackAmt|VCA_(Fade|VCAMinMod|"
     "VCAMaxMod))",
     "host"},
    {"KeyboardZone[1-8]_(LFO_(Mode|Rate.*|PhaseInit|KbTracking.*|GateIn|ControlRate|"
     "SppHardFollow|"
     "Swing)|TrigDelay_.*)",
     "clock"},
    {"KeyboardZone[1-8]_Simpler_(Start|Freq|KeyTrack|PhaseRetrigMode|Filter|IsStereo|SelectedSlot|)",
     "player"},
    {"KeyboardZone[1-8]_Simpler_Slot1_(Transpose|Fine|RootNote|LoopOn|LoopType|Reverse|RepeatOnce|Gain|Pan|"
     "CrossFade|TimeStretch.*)",
     "player"},
    {"KeyboardZone[1-8]_FX_(BypassUselessParam|CopyOnBypass|CrossfadeOnBypass|FadeOnModuleChange|Dry_Wet|)",
     "slot"},
    {"KeyboardZone[1-8]_FX_Phaser_LFO_(Mode|KbTracking.*|GateIn|ControlRate|SppHardFollow|Waveform|"
     "SmoothRateLinked|Stereo|SnHStereoMode)",
     "clock"},
    {"KeyboardZone[1-8]_FX_(Dattorro_(E_MDFosc|SmoothTimeDelay|SmoothTimeDelayCont|InterpType)|ParamEq_"
     "Smooth(On|TimeMs))",
     "voicing"},
    {"KeyboardZone[1-8]_(FX_TS808_ClippingLED|VoiceKiller_State|VuMeter_.*|Vu_Output|PlayheadPosition)",
     "meter"},
    {"ArpSeq_(OffOn|Pattern|OctaveRange|OctaveRangeStart)", "linked"},
    {"ArpSeq_(RateSyncedType|PhaseInit|KbTracking.*|GateIn|ControlRate|SppHardFollow)", "clock"},
    {"ArpSeq_AllowDuplicatedNotes", "fixed"},
    {"FX1_(?!Dry_Wet$|Delay_(DelayTimeMs|Feedback)$).*|FX2_(?!Dry_Wet$|Dattorro_E_Size$).*|"
     "FX3_(?!Dry_Wet$|Chorus_Freq$).*|FX_(Routing|Enable)",
     "fixed"},
    {"MPE_.*|VST3_.*|MTS_(HasMaster|Retuning_Mode)", "host"},
    {"Panic|PresetLoading|GUI Visible|SelectedZone|Open Mode|ToolTipUpdate|ToolTipText", "state"},
};

// The names of the golden parameter list, in index order.
std::vector<std::string> GoldenParameterNames()
{
    std::ifstream golden(std::string(TAVORIN_SOURCE_DIR) +
                         "/tests/engine/processor/golden/EngineParameters.txt");
    EXPECT_TRUE(golden.good());
    std::vector<std::string> names;
    std::string line;
    while (std::getline(golden, line))
    {
        const std::size_t first = line.find(" | ");
        if (first == std::string::npos || line[0] == '#')
            continue;
        const std::size_t second = line.find(" | ", first + 3);
        names.push_back(line.substr(first + 3, second - first - 3));
    }
    return names;
}

std::vector<std::regex> Compiled(const std::vector<std::string>& patterns)
{
    std::vector<std::regex> compiled;
    for (const std::string& pattern : patterns)
        compiled.emplace_back(pattern);
    return compiled;
}

TEST_F(ZamEditorPages, EveryParameterAMusicianPlaysIsBoundToAWidget)
{
    const std::set<std::uint32_t> bound = BoundParameters();
    const std::vector<std::regex> patterns =
        Compiled(std::vector<std::string>(std::begin(kReachable), std::end(kReachable)));
    std::vector<int> matched(patterns.size(), 0);
    for (const std::string& name : GoldenParameterNames())
        for (std::size_t p = 0; p < patterns.size(); ++p)
            if (std::regex_match(name, patterns[p]))
            {
                ++matched[p];
                EXPECT_EQ(bound.count(FullIdOf(name)), 1u) << name << " has no widget";
            }
    for (std::size_t p = 0; p < patterns.size(); ++p)
        EXPECT_GT(matched[p], 0) << kReachable[p] << " names no parameter";
}

// The other half: a name neither on a page nor reviewed as internal is a
// parameter nobody can reach (a new engine parameter the editor forgot); a
// name in both tables, or a reviewed row that names nothing, is a stale
// table.
TEST_F(ZamEditorPages, EveryOtherEngineParameterIsAReviewedInternal)
{
    const std::vector<std::regex> reachable =
        Compiled(std::vector<std::string>(std::begin(kReachable), std::end(kReachable)));
    std::vector<std::string> internalPatterns;
    for (const InternalName& row : kInternal)
    {
        internalPatterns.emplace_back(row.mPattern);
        EXPECT_EQ(std::string(row.mReason).find(' '), std::string::npos) << row.mPattern << ": one word";
    }
    const std::vector<std::regex> internal = Compiled(internalPatterns);
    std::vector<int> matched(internal.size(), 0);
    const std::vector<std::string> names = GoldenParameterNames();
    ASSERT_EQ(names.size(), 12652u);
    for (const std::string& name : names)
    {
        const bool played = std::any_of(reachable.begin(), reachable.end(),
                                        [&](const std::regex& r) { return std::regex_match(name, r); });
        int reviewed = 0;
        for (std::size_t p = 0; p < internal.size(); ++p)
            if (std::regex_match(name, internal[p]))
            {
                ++matched[p];
                ++reviewed;
            }
        EXPECT_TRUE(played || reviewed > 0) << name << " is neither on a page nor reviewed";
        EXPECT_FALSE(played && reviewed > 0) << name << " is on a page and listed as internal";
    }
    for (std::size_t p = 0; p < internal.size(); ++p)
        EXPECT_GT(matched[p], 0) << kInternal[p].mPattern << " names no parameter";
}

// A control a musician can drag keeps the value it is moved to: one bound to
// a parameter the engine owns (a mirror it reports back, as an effect type's
// mix or the matrix's amounts) would jump back on the next report. Each
// engine parameter's first control that takes the mouse is moved, all at
// once, then read again once the engine has answered. The footer's routing
// editor (a dialog) is walked as well.
TEST_F(ZamEditorPages, EveryEditableControlKeepsTheValueItIsMovedTo)
{
    // Every engine parameter but the engine's outputs (meters) and the zone
    // picker; each is moved once (some have two controls: the LFO's depths
    // on the voice page).
    std::set<std::uint32_t> editableIds;
    std::vector<std::regex> outputs;
    for (const InternalName& row : kInternal)
        if (std::string(row.mReason) == "meter")
            outputs.emplace_back(row.mPattern);
    for (const std::string& name : GoldenParameterNames())
    {
        std::uint32_t id = 0;
        if (name == "SelectedZone" || !mController->GetDescriptorProxy().FindFullParamIdByName(0, name, id) ||
            std::any_of(outputs.begin(), outputs.end(),
                        [&](const std::regex& r) { return std::regex_match(name, r); }))
            continue;
        editableIds.insert(id);
    }
    struct Moved
    {
        std::string mName;
        std::uint32_t mId;
        float mValue;
    };
    std::vector<Moved> moved;
    OnMessageThread(
        [&]
        {
            for (const char* page :
                 {"Page_Zones", "Page_Voice", "Page_Arp", "Page_Fx", "Page_Mod", "ModMatrix"})
            {
                std::vector<juce::Component*> pending{Find(page)};
                while (!pending.empty())
                {
                    juce::Component* c = pending.back();
                    pending.pop_back();
                    for (juce::Component* child : c->getChildren())
                        pending.push_back(child);
                    auto* view = dynamic_cast<IViewControlled*>(c);
                    bool clicks = false;
                    bool childClicks = false;
                    c->getInterceptsMouseClicks(clicks, childClicks);
                    if (view == nullptr || !clicks || view->GetBindingCount() == 0 ||
                        editableIds.erase(view->GetParamIdFromIdx(0)) == 0)
                        continue;
                    auto* controller = view->GetParameterController(view->GetParamIdFromIdx(0));
                    if (controller == nullptr)
                        continue;
                    controller->BeginEdit();
                    controller->SetValue(true, controller->GetValue() > 0.5f ? 0.2f : 0.8f);
                    controller->EndEdit();
                    moved.push_back({c->getName().toStdString(), view->GetParamIdFromIdx(0),
                                     mController->GetParamValue(view->GetParamIdFromIdx(0))});
                }
            }
        });
    ASSERT_GT(moved.size(), 100u);
    // The engine's reports come back on the message thread's timer.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < settle)
        OnMessageThread([] {});
    for (const Moved& m : moved)
        EXPECT_NEAR(mController->GetParamValue(m.mId), m.mValue, 1e-4f) << m.mName << " jumped back";
}

// The arpeggiator's on/off, hold and sync are switches: a click turns each
// on, the next one off.
TEST_F(ZamEditorPages, TheArpeggiatorsOnOffHoldAndSyncAreSwitches)
{
    const std::pair<const char*, const char*> switches[] = {
        {"Arp_On_Switch", "ArpSeq_ArpSeqMode"},
        {"Arp_Hold_Switch", "ArpSeq_Hold"},
        {"Arp_Sync_Switch", "ArpSeq_MidiSync"},
    };
    OnMessageThread([&] { PagesClick(*Find("Page_Arp_Tab")); });
    for (const auto& [name, param] : switches)
    {
        SCOPED_TRACE(name);
        for (const float expected : {1.0f, 0.0f})
        {
            OnMessageThread(
                [&]
                {
                    auto* button = dynamic_cast<JuceVelkaroLib::ButtonControlled*>(Find(name));
                    ASSERT_NE(button, nullptr) << "not a switch";
                    PagesClick(*button);
                });
            EXPECT_EQ(mController->GetParamValue(FullIdOf(param)), expected);
        }
    }
}

// A zone cell's parts: its waveform strip (drawn once the zone holds a
// sample) covers neither its copy mark nor its number; each zone's velocity
// strip edits that zone's velocities.
TEST_F(ZamEditorPages, ZoneCellsKeepTheirPartsApartAndEachVelocityStripIsItsZones)
{
    OnMessageThread(
        [&]
        {
            for (int zone = 1; zone <= 8; ++zone)
            {
                const std::string cell = "Zone_" + std::to_string(zone);
                const juce::Rectangle<int> wave = Find(cell + "_Waveform")->getBounds();
                for (const char* part : {"_Copy", "_Number", "_Led"})
                    EXPECT_FALSE(wave.intersects(Find(cell + part)->getBounds())) << cell << part;
                auto* strip = dynamic_cast<IViewControlled*>(Find("Ranges_Velocity" + std::to_string(zone)));
                ASSERT_NE(strip, nullptr);
                const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
                EXPECT_EQ(strip->GetParamIdFromIdx(0), FullIdOf(prefix + "LowVel"));
                EXPECT_EQ(strip->GetParamIdFromIdx(1), FullIdOf(prefix + "HighVel"));
            }
        });
}

// The selected zone's panels hold many controls side by side: each lies
// inside its panel and clear of the others (the markers are drawn over the
// waveform's well on purpose).
TEST_F(ZamEditorPages, TheSelectedZonesPanelsKeepTheirControlsApart)
{
    OnMessageThread(
        [&]
        {
            for (const char* panelName : {"ZoneSample_Panel", "ZoneTone_Panel"})
            {
                SCOPED_TRACE(panelName);
                SmartComponent* panel = Find(panelName);
                ASSERT_NE(panel, nullptr);
                const juce::Array<juce::Component*>& parts = panel->getChildren();
                for (int i = 0; i < parts.size(); ++i)
                {
                    const juce::String name = parts[i]->getName();
                    EXPECT_TRUE(panel->getLocalBounds().contains(parts[i]->getBounds())) << name;
                    for (int j = i + 1; j < parts.size(); ++j)
                    {
                        const juce::String other = parts[j]->getName();
                        if (name == "ZoneSample_Well" && other == "ZoneSample_Markers")
                            continue;
                        EXPECT_FALSE(parts[i]->getBounds().intersects(parts[j]->getBounds()))
                            << name << " / " << other;
                    }
                }
            }
        });
}

} // namespace
} // namespace Velkaro::ZamTests
