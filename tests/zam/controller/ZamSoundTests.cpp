// What a musician hears from the product through the real plug-in object and
// the built engine: every knob of the editor, moved by its own widget from one
// end to the other, changes a held note; the release knob sets the tail the
// amplifier envelope's law gives; chords stay below full scale on every
// factory preset.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "pluginterfaces/gui/iplugview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

namespace fs = std::filesystem;
using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

// The product's plug-in object over the source tree's resources, playing
// through the engine library the build made.
class ZamSound : public testing::Test
{
protected:
    void SetUp() override
    {
        mController = new Zam::ZamController();
        mController->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
        ASSERT_EQ(mController->initialize(nullptr), Steinberg::kResultOk);
        ZamStartProcessing(*mController);
    }

    void TearDown() override
    {
        if (mView != nullptr)
            mView->release();
        if (mController->IsInitialized())
            mController->terminate();
        mController->release();
    }

    // Loads a factory preset of the resources as the preset menu does.
    void LoadFactoryPreset(const std::string& resource)
    {
        JuceVelkaroLib::PresetData preset;
        const std::string path = std::string(TAVORIN_SOURCE_DIR) + "/resources/" + resource;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true)) << path;
        OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(preset, 0)) << path; });
    }

    // Renders from a fresh engine start (its voices and random sources
    // restarted) for the given length.
    Stereo Play(const std::vector<SoundNote>& notes, double seconds)
    {
        return ZamPlay(*mController, notes, seconds);
    }

    // The editor, built once per test.
    JuceVelkaroLib::DeclarativeUI::UIBuilder& Editor()
    {
        if (mView == nullptr)
        {
            mView = mController->createView("editor");
            EXPECT_NE(mView, nullptr);
            EXPECT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
        }
        return *mController->GetUIBuilder(0);
    }

    // Every slider of the built editor by its name, with the parameter it
    // edits.
    std::map<std::string, std::string> EditorSliders()
    {
        std::map<std::string, std::string> sliders;
        auto& editor = Editor();
        OnMessageThread(
            [&]
            {
                SmartComponent* panel = editor.FindComponent("Filter_Panel");
                ASSERT_NE(panel, nullptr);
                juce::Component* root = panel->getTopLevelComponent();
                std::vector<juce::Component*> pending{root};
                while (!pending.empty())
                {
                    juce::Component* c = pending.back();
                    pending.pop_back();
                    for (juce::Component* child : c->getChildren())
                        pending.push_back(child);
                    auto* slider = dynamic_cast<JuceVelkaroLib::ISlider*>(c);
                    if (slider == nullptr || slider->GetBindingCount() == 0)
                        continue;
                    const std::uint32_t id = slider->GetParamIdFromIdx(0);
                    sliders[slider->getName().toStdString()] = slider->GetParamName(id);
                }
            });
        return sliders;
    }

    // Moves a knob of the editor the way a drag does: through its own
    // parameter controller, between a begin and an end of edit.
    void MoveKnob(const std::string& knob, float value)
    {
        auto& editor = Editor();
        OnMessageThread(
            [&]
            {
                auto* view = dynamic_cast<IViewControlled*>(editor.FindComponent(knob));
                ASSERT_NE(view, nullptr) << knob;
                auto* controller = view->GetParameterController(view->GetParamIdFromIdx(0));
                ASSERT_NE(controller, nullptr) << knob;
                controller->BeginEdit();
                controller->SetValue(true, value);
                controller->EndEdit();
            });
    }

    // Loads a preset (which restarts the engine: no voice of a previous
    // render sounds on, the random sources start again), moves knobs, plays.
    Stereo PlayOn(const std::string& preset, const std::vector<std::pair<const char*, float>>& knobs,
                  const std::vector<SoundNote>& notes, double seconds)
    {
        LoadFactoryPreset(preset);
        for (const auto& [knob, value] : knobs)
            MoveKnob(knob, value);
        // The values reach the engine before the first note, as they do for a
        // musician who loads a preset and then plays.
        Play({}, 0.1);
        return Play(notes, seconds);
    }

    Zam::ZamController* mController = nullptr;
    Steinberg::IPlugView* mView = nullptr;
    Testing::TempRoot mRoot{"tavorin-zam-sound"};
};

// Each knob of the editor with the other knobs it needs turned before it is
// heard (an envelope acts through its amount, an LFO rate through a
// destination), moved from 0 to 1 on Init while one note is held and then
// released.
struct KnobCase
{
    const char* mKnob;
    std::vector<std::pair<const char*, float>> mBefore;
};

const std::vector<std::pair<const char*, float>> kHalfOpenFilter = {{"Filter_Cutoff_Knob", 0.35f}};
const std::vector<std::pair<const char*, float>> kFilterEnvelope = {{"Filter_Cutoff_Knob", 0.25f},
                                                                    {"Filter_EnvAmount_Knob", 1.0f},
                                                                    {"Envelopes_FilterDecay_Knob", 0.4f},
                                                                    {"Envelopes_FilterSustain_Knob", 0.3f}};
const std::vector<std::pair<const char*, float>> kVibrato = {{"Lfo_ToPitch_Knob", 0.6f},
                                                             {"Lfo_Rate_Knob", 0.6f}};

const std::vector<std::pair<const char*, float>> kArpRunning = {{"Arp_On_Switch", 1.0f},
                                                                {"Arp_Rate_Knob", 0.8f}};
const std::vector<std::pair<const char*, float>> kArpSynced = {
    {"Arp_On_Switch", 1.0f}, {"Arp_Rate_Knob", 0.8f}, {"Arp_Sync_Switch", 1.0f}};

// Zone 1's effect slot set to a type (its menu on the effects page, 9
// types) with the voice page's effect mix open.
std::vector<std::pair<const char*, float>> ZoneEffect(int type,
                                                      std::vector<std::pair<const char*, float>> more = {})
{
    std::vector<std::pair<const char*, float>> knobs = {{"FxZone_1_Type", type / 8.0f},
                                                        {"Effects_FxDryWet_Knob", 1.0f}};
    knobs.insert(knobs.end(), more.begin(), more.end());
    return knobs;
}

const KnobCase kKnobCases[] = {
    {"Filter_Cutoff_Knob", {}},
    {"Filter_Resonance_Knob", kHalfOpenFilter},
    {"Filter_EnvAmount_Knob", kHalfOpenFilter},
    {"Filter_KeyTrack_Knob", kHalfOpenFilter},
    {"Filter_LfoAmount_Knob", {{"Filter_Cutoff_Knob", 0.35f}, {"Lfo_Rate_Knob", 0.6f}}},
    {"Filter_Velocity_Knob", kHalfOpenFilter},
    {"Amplifier_Velocity_Knob", {}},
    {"Amplifier_LfoAmount_Knob", {{"Lfo_Rate_Knob", 0.6f}}},
    {"ZoneTone_Level_Knob", {}},
    {"ZoneTone_Volume_Knob", {}},
    {"ZoneTone_Pan_Knob", {}},
    {"ZoneTone_Dac_Knob", {}},
    {"ZoneTone_Width_Knob", {}},
    {"Envelopes_FilterAttack_Knob", kFilterEnvelope},
    {"Envelopes_FilterDecay_Knob", kFilterEnvelope},
    {"Envelopes_FilterSustain_Knob", kFilterEnvelope},
    {"Envelopes_FilterRelease_Knob", kFilterEnvelope},
    {"Envelopes_AmpAttack_Knob", {}},
    {"Envelopes_AmpDecay_Knob", {{"Envelopes_AmpSustain_Knob", 0.3f}}},
    {"Envelopes_AmpSustain_Knob", {}},
    {"Envelopes_AmpRelease_Knob", {}},
    {"Lfo_Rate_Knob", {{"Lfo_ToPitch_Knob", 0.6f}}},
    {"Lfo_Delay_Knob", kVibrato},
    {"Lfo_Variation_Knob", kVibrato},
    {"Lfo_ToFilter_Knob", {{"Filter_Cutoff_Knob", 0.35f}, {"Lfo_Rate_Knob", 0.6f}}},
    {"Lfo_ToAmp_Knob", {{"Lfo_Rate_Knob", 0.6f}}},
    {"Lfo_ToPitch_Knob", {{"Lfo_Rate_Knob", 0.6f}}},
    {"Lfo_Sync_Switch", kVibrato},
    {"Effects_FxDryWet_Knob", {}},
    {"Effects_FxDelay_Knob", {}},
    {"Effects_FxReverb_Knob", {}},
    {"Effects_FxChorus_Knob", {}},
    // The global chain's settings, each heard with its effect mixed in.
    {"Effects_DelayTime_Knob", {{"Effects_FxDelay_Knob", 1.0f}, {"Effects_DelayFeedback_Knob", 0.5f}}},
    {"Effects_DelayFeedback_Knob", {{"Effects_FxDelay_Knob", 1.0f}, {"Effects_DelayTime_Knob", 0.2f}}},
    {"Effects_ReverbSize_Knob", {{"Effects_FxReverb_Knob", 1.0f}}},
    {"Effects_ChorusRate_Knob", {{"Effects_FxChorus_Knob", 1.0f}}},
    {"Arp_On_Switch", {}},
    {"Arp_Rate_Knob", {{"Arp_On_Switch", 1.0f}}},
    {"Arp_Octaves_Knob", {{"Arp_On_Switch", 1.0f}, {"Arp_Rate_Knob", 0.8f}}},
    {"Arp_Swing_Knob", {{"Arp_On_Switch", 1.0f}, {"Arp_Rate_Knob", 0.5f}}},
    {"ZoneTone_RootNote_Knob", {}},
    {"ZoneTone_Tune_Knob", {}},
    {"ZoneTone_Transpose_Knob", {}},
    {"Arp_Pattern_Knob", kArpRunning},
    {"Arp_Mode_Knob", kArpRunning},
    {"Arp_Hold_Switch", kArpRunning},
    {"Arp_Sync_Switch", kArpRunning},
    {"Arp_SyncRate_Knob", kArpSynced},
    // Steps short enough that a triplet's or a dotted note's length shows
    // within the render.
    {"Arp_SyncType_Knob",
     {{"Arp_On_Switch", 1.0f},
      {"Arp_Rate_Knob", 0.8f},
      {"Arp_Sync_Switch", 1.0f},
      {"Arp_SyncRate_Knob", 0.6f}}},
    // The global delay's synced time and the chorus depth (VOICE page).
    {"FxClock_DelaySynced_Knob",
     {{"Effects_FxDelay_Knob", 1.0f},
      {"Effects_DelayFeedback_Knob", 0.5f},
      {"FxClock_DelaySync_Switch", 1.0f}}},
    {"FxClock_ChorusDepth_Knob", {{"Effects_FxChorus_Knob", 1.0f}}},
    // The effects page: one control of each type's page, on zone 1's slot.
    {"FxChorus_Depth_Knob", ZoneEffect(1, {{"FxChorus_Freq_Knob", 0.5f}})},
    {"FxPhaser_Freq_Knob", ZoneEffect(2, {{"FxPhaser_Feedback_Knob", 0.8f}})},
    {"FxTS808_Drive_Knob", ZoneEffect(3)},
    {"FxBitCrusher_Bitdepth_Knob", ZoneEffect(4)},
    {"FxDattorro_Decay_Knob", ZoneEffect(5)},
    {"FxDelay_Feedback_Knob",
     ZoneEffect(6, {{"FxDelay_MidiSync_Switch", 0.0f}, {"FxDelay_DelayTimeMs_Knob", 0.3f}})},
    {"FxEq_LowShelf_Gain", ZoneEffect(7)},
    {"FxMultiModeBiquad_Freq_Knob", ZoneEffect(8)},
    // The performance controls: the played notes' velocity and keys on the
    // cutoff of zone 1.
    {"ModControls_Velocity_Amount",
     {{"ModControls_Velocity_Dest", 3.0f / 16.0f},
      {"ModControls_Velocity_Zone1", 1.0f},
      {"Filter_Cutoff_Knob", 0.35f}}},
    {"ModControls_Keyboard_Amount",
     {{"ModControls_Keyboard_Dest", 3.0f / 16.0f},
      {"ModControls_Keyboard_Zone1", 1.0f},
      {"Filter_Cutoff_Knob", 0.35f}}},
    {"Master_Volume_Knob", {}},
    {"Master_Tune_Knob", {}},
    {"Master_Transpose_Knob", {}},
    {"Macro 1 Knob", kHalfOpenFilter},
};

TEST_F(ZamSound, EveryKnobOfTheEditorHasASoundCase)
{
    const std::map<std::string, std::string> sliders = EditorSliders();
    ASSERT_FALSE(sliders.empty());
    std::set<std::string> listed;
    for (const KnobCase& c : kKnobCases)
        listed.insert(c.mKnob);
    for (const auto& [knob, parameter] : sliders)
    {
        // The routing editor's amounts act on a global effect slot's
        // modulation inputs, which no effect of the Init preset takes; their
        // routing is checked in ZamModMatrix.
        if (knob.rfind("ModMatrix_", 0) == 0 || knob.rfind("ModRouting_", 0) == 0)
            continue;
        // The wheels and aftertouch act only when played, which a held note
        // is not.
        if (knob == "ModControls_AfterTouch_Amount" || knob == "ModControls_PitchWheel_Amount" ||
            knob == "ModControls_ModWheel_Amount" || knob == "ModControls_BendRange_Knob")
            continue;
        // The forward/backward balance weighs the passes of the two-way play
        // directions; the Init preset's zone plays forward only, so the
        // held note cannot change with it.
        if (knob == "ZoneTone_Balance_Knob")
            continue;
        // An effect type's controls are checked on its own processing
        // (tests/dsplib, tests/engine/fx); here one control of each type's
        // page shows the page reaches the zone's slot.
        if (knob.rfind("Fx", 0) == 0 && listed.count(knob) == 0)
            continue;
        // The macro panel's knobs act through the lines of the edited macro
        // (checked in ZamMacroLearnGui); the first macro's knob, which a
        // fresh preset points at the cutoff, has its case.
        if (knob.rfind("Macro ", 0) == 0 && listed.count(knob) == 0)
            continue;
        // A value line that takes a typed number edits its knob's own
        // parameter, which that knob's case plays.
        if (listed.count(knob) == 0 && std::any_of(listed.begin(), listed.end(),
                                                   [&](const std::string& other)
                                                   {
                                                       const auto at = sliders.find(other);
                                                       return at != sliders.end() && at->second == parameter;
                                                   }))
            continue;
        EXPECT_EQ(listed.count(knob), 1u) << knob << " (" << parameter << ") has no case";
    }
}

// One knob's case on its own, so that the cases spread over the program's
// shards.
class ZamKnobSound : public ZamSound, public ::testing::WithParamInterface<KnobCase>
{
};

TEST_P(ZamKnobSound, TheKnobChangesAHeldNote)
{
    const KnobCase& c = GetParam();
    const std::map<std::string, std::string> sliders = EditorSliders();
    SCOPED_TRACE(std::string(c.mKnob) + " (" +
                 (sliders.count(c.mKnob) != 0 ? sliders.at(c.mKnob) : std::string("a switch")) + ")");
    // A case names a knob or a switch of the editor.
    bool found = sliders.count(c.mKnob) == 1;
    OnMessageThread([&] { found = found || Editor().FindComponent(c.mKnob) != nullptr; });
    ASSERT_TRUE(found) << "not in the editor";
    // Two notes: each note flips the zone's alternating pan sign, so every
    // render starts with the same sign.
    const std::vector<SoundNote> note = {{72, 0.05, 0.8}, {79, 0.05, 0.8}};
    const char* init = JuceVelkaroLib::FactoryContent::kInitPresetResource;
    auto knobs = c.mBefore;
    knobs.emplace_back(c.mKnob, 0.0f);
    const Stereo low = PlayOn(init, knobs, note, 1.4);
    // A render is repeatable, so what differs is the knob's doing.
    ASSERT_EQ(RelativeDifference(low, PlayOn(init, knobs, note, 1.4)), 0.0);
    knobs.back().second = 1.0f;
    const Stereo high = PlayOn(init, knobs, note, 1.4);
    ASSERT_GT(std::max(low.Peak(), high.Peak()), 1e-3f) << "silent";
    const double difference = RelativeDifference(low, high);
    EXPECT_GT(difference, 0.01) << Db(difference) << " dB";
}

INSTANTIATE_TEST_SUITE_P(EveryKnob, ZamKnobSound, ::testing::ValuesIn(kKnobCases),
                         [](const ::testing::TestParamInfo<KnobCase>& info)
                         {
                             std::string name;
                             for (const char* at = info.param.mKnob; *at != 0; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at)))
                                     name += *at;
                             return name;
                         });

// The amplifier envelope's release: from its start level B the output falls
// as B (1 - K(t / T)) over the release time T, K(x) = (e^(c x) - 1) / (e^c - 1)
// with the envelope's release curve c, so it reaches the level L at
// t = T ln(1 + (1 - L)(e^c - 1)) / c. The release knob's position n gives T
// through the knob's exponential law over 1 ms .. 9 s.
double ReleaseSeconds(double n)
{
    return 0.001 + (9.0 - 0.001) * (std::exp(6.76 * n) - 1.0) / (std::exp(6.76) - 1.0);
}

double SecondsToLevel(double releaseSeconds, double curve, double level)
{
    return releaseSeconds * std::log(1.0 + (1.0 - level) * (std::exp(curve) - 1.0)) / curve;
}

// The level of a render against a reference of the same note held on, in
// windows of 1 ms: the envelope that the release put on the held sound.
std::vector<double> LevelAgainst(const Stereo& released, const Stereo& held, int window)
{
    std::vector<double> levels;
    for (std::size_t at = 0; at + window <= released.mLeft.size(); at += window)
    {
        double r = 0.0, h = 0.0;
        for (std::size_t i = at; i < at + window; ++i)
        {
            r += double(released.mLeft[i]) * released.mLeft[i];
            h += double(held.mLeft[i]) * held.mLeft[i];
        }
        levels.push_back(h > 0.0 ? std::sqrt(r / h) : 0.0);
    }
    return levels;
}

TEST_F(ZamSound, TheReleaseKnobGivesTheTailOfTheEnvelopesReleaseLaw)
{
    struct Case
    {
        float mKnob;
        double mHold; // seconds before the note-off
    };
    // About 70 ms, 0.3 s, 1.2 s and 3 s.
    const Case cases[] = {{0.3f, 0.3}, {0.5f, 0.3}, {0.7f, 0.3}, {0.8378f, 0.3}};
    constexpr double kCurve = -4.5; // the amplifier envelope's release curve
    constexpr int kWindow = 48;     // 1 ms
    for (const Case& c : cases)
    {
        const double release = ReleaseSeconds(c.mKnob);
        SCOPED_TRACE("release knob " + std::to_string(c.mKnob) + " (" + std::to_string(release) + " s)");
        const char* init = JuceVelkaroLib::FactoryContent::kInitPresetResource;
        const std::vector<std::pair<const char*, float>> knob = {{"Envelopes_AmpRelease_Knob", c.mKnob}};
        const double length = c.mHold + release * 1.1 + 0.1;
        const Stereo held = PlayOn(init, knob, {{69, 0.0, -1.0}}, length);
        const Stereo released = PlayOn(init, knob, {{69, 0.0, c.mHold}}, length);
        const std::vector<double> levels = LevelAgainst(released, held, kWindow);
        for (const double db : {-6.0, -20.0, -40.0, -60.0})
        {
            const double expected = c.mHold + SecondsToLevel(release, kCurve, std::pow(10.0, db / 20.0));
            auto window = static_cast<std::size_t>(c.mHold * kRate / kWindow);
            while (window < levels.size() && levels[window] > std::pow(10.0, db / 20.0))
                ++window;
            const double reached = (window + 0.5) * kWindow / kRate;
            EXPECT_NEAR(reached, expected, 0.003 + 0.03 * release) << db << " dB";
        }
    }
}

// A host call with no frames may bring a note (hosts pass such calls on):
// the note sounds from the start of the next block, and only once.
TEST_F(ZamSound, ANoteOfAHostCallWithoutFramesSoundsInTheNextBlock)
{
    LoadFactoryPreset(JuceVelkaroLib::FactoryContent::kInitPresetResource);
    Play({}, 0.1);
    for (const bool withNote : {false, true})
    {
        SCOPED_TRACE(withNote ? "note in the empty call" : "empty call alone");
        Vst3::EventList events;
        if (withNote)
        {
            Steinberg::Vst::Event e{};
            e.type = Steinberg::Vst::Event::kNoteOnEvent;
            e.sampleOffset = 0;
            e.noteOn = {0, 69, 0.0f, 100.0f / 127.0f, 0, -1};
            events.addEvent(e);
        }
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kOffline;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = 0;
        data.inputEvents = &events;
        ASSERT_EQ(mController->process(data), Steinberg::kResultOk);
        const Stereo out = Play({}, 0.3);
        if (withNote)
            EXPECT_GT(out.Peak(), 0.01f);
        else
            EXPECT_EQ(out.Peak(), 0.0f);
    }
}

// Chords of a few notes at velocity 100 stay below full scale on every
// factory preset, with no clipper in the way: the zones' levels leave room.
TEST_F(ZamSound, ChordsStayBelowFullScaleOnEveryFactoryPreset)
{
    struct Case
    {
        const char* mPreset;
        std::vector<int> mChord;
        bool mBelowFullScale;
    };
    const std::vector<int> one = {60};
    const std::vector<int> four = {55, 60, 64, 67};
    std::vector<int> sixteen;
    for (int pitch = 48; pitch < 48 + 16 * 2; pitch += 2)
        sixteen.push_back(pitch);
    const char* init = JuceVelkaroLib::FactoryContent::kInitPresetResource;
    const Case cases[] = {
        {init, one, true},
        {init, four, true},
        {init, sixteen, false}, // reported only
        {"Presets/Tavorin/Factory/Basics/Split Bass Lead", four, true},
        {"Presets/Tavorin/Factory/Basics/Layered Organ", four, true},
        {"Presets/Tavorin/Factory/Effects/Chorus Strings", four, true},
        {"Presets/Tavorin/Factory/Arpeggios/Arp Pulse", four, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mPreset) + ", " + std::to_string(c.mChord.size()) + " notes");
        std::vector<SoundNote> chord;
        for (const int pitch : c.mChord)
            chord.push_back({pitch, 0.05, 1.5});
        const float peak = PlayOn(c.mPreset, {}, chord, 2.0).Peak();
        RecordProperty(std::string(c.mPreset) + " " + std::to_string(c.mChord.size()) + " notes peak dBFS",
                       std::to_string(Db(peak)));
        std::printf("%s, %zu notes: peak %.1f dBFS\n", c.mPreset, c.mChord.size(), Db(peak));
        EXPECT_GT(peak, 0.01f);
        if (c.mBelowFullScale)
            EXPECT_LT(peak, 1.0f) << Db(peak) << " dBFS";
    }
}

// Every factory preset, with the chord and the single note it is played
// with: a pitched preset sounds at the note (0: its sound has no one pitch,
// or the arpeggiator moves it).
struct FactoryPresetCase
{
    const char* mPreset; // <pack>/<name>
    std::vector<int> mChord;
    int mPitchedNote;
};

const std::vector<int> kTriad = {55, 60, 64, 67};
const std::vector<int> kBassChord = {36, 40, 43, 48};
const std::vector<int> kKitHits = {36, 38, 42, 46};

const FactoryPresetCase kFactoryPresetCases[] = {
    {"Basics/Init", kTriad, 60},           {"Basics/Split Bass Lead", kTriad, 60},
    {"Basics/Layered Organ", kTriad, 60},  {"Effects/Chorus Strings", kTriad, 60},
    {"Arpeggios/Arp Pulse", kTriad, 0},    {"Basics/Eight-Bit Saw", kTriad, 60},
    {"Basics/Raw Pulse", kTriad, 60},      {"Basics/Thin Pulse", kTriad, 60},
    {"Keys/Plucked Keys", kTriad, 60},     {"Keys/Electric Tines", kTriad, 60},
    {"Keys/Mallets", kTriad, 60},          {"Keys/Drawbar Organ", kTriad, 60},
    {"Keys/Harp Strings", kTriad, 60},     {"Pads/Warm Pad", kTriad, 60},
    {"Pads/String Machine", kTriad, 60},   {"Pads/Glass Pad", kTriad, 60},
    {"Pads/Eight-Bit Choir", kTriad, 60},  {"Pads/Wind Pad", kTriad, 60},
    {"Basses/Saw Bass", kBassChord, 36},   {"Basses/Square Bass", kBassChord, 36},
    {"Basses/Sub Bass", kBassChord, 36},   {"Basses/Plucked Bass", kBassChord, 36},
    {"Leads/Square Lead", kTriad, 72},     {"Leads/Pulse Lead", kTriad, 72},
    {"Leads/Vox Lead", kTriad, 60},        {"Leads/Saw Square Lead", kTriad, 72},
    {"Drums/Machine Kit", kKitHits, 0},    {"Drums/Raw Kit", kKitHits, 0},
    {"Effects/Echo Pluck", kTriad, 60},    {"Effects/Hall Pad", kTriad, 60},
    {"Effects/Noise Sweep", kTriad, 0},    {"Arpeggios/Arp Pluck", kTriad, 0},
    {"Arpeggios/Arp Bass", kBassChord, 0}, {"Arpeggios/Arp Glass", kTriad, 0},
};

void PrintTo(const FactoryPresetCase& c, std::ostream* out)
{
    *out << c.mPreset;
}

// Every factory preset has its case below.
TEST_F(ZamSound, EveryFactoryPresetHasASoundCase)
{
    std::set<std::string> listed;
    for (const FactoryPresetCase& c : kFactoryPresetCases)
        listed.insert(c.mPreset);
    for (const JuceVelkaroLib::PresetData& preset : JuceVelkaroLib::FactoryContent::MakeFactoryPresets())
        EXPECT_EQ(listed.count(preset.mId.mPackName + "/" + preset.mId.mName), 1u)
            << preset.mId.mPackName << "/" << preset.mId.mName << " has no case";
}

// Each factory preset, loaded as the preset menu loads it: a four-note chord
// at velocity 100 is heard (its RMS above a floor), stays below full scale
// on every sample, by the presets' own gain staging (no clipper is in the
// way), and holds no NaN or infinity; a held note of a pitched preset
// sounds at the note's frequency within 10 cents. One test a preset, so
// that the presets are heard side by side.
class ZamFactoryPresetSound : public ZamSound, public testing::WithParamInterface<FactoryPresetCase>
{
};

TEST_P(ZamFactoryPresetSound, SoundsCleanAudibleAndInTune)
{
    const FactoryPresetCase& c = GetParam();
    constexpr double kRmsFloorDb = -50.0;
    const std::string resource = std::string("Presets/Tavorin/Factory/") + c.mPreset;
    std::vector<SoundNote> chord;
    for (const int pitch : c.mChord)
        chord.push_back({pitch, 0.05, 1.5});
    const auto start = std::chrono::steady_clock::now();
    LoadFactoryPreset(resource);
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The first block waits for the zones' samples to load.
    Play({}, 0.1);
    const double readyMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("load ms", std::to_string(loadMs));
    RecordProperty("load until playing ms", std::to_string(readyMs));
    const Stereo sound = Play(chord, 2.0);

    std::size_t bad = 0;
    double sum = 0.0;
    float peak = 0.0f;
    for (const std::vector<float>* channel : {&sound.mLeft, &sound.mRight})
        for (const float x : *channel)
        {
            if (!std::isfinite(x))
            {
                ++bad;
                continue;
            }
            peak = std::max(peak, std::fabs(x));
            sum += double(x) * x;
        }
    const double rms = std::sqrt(sum / (2.0 * sound.mLeft.size()));
    std::printf("%-28s chord peak %6.1f dBFS rms %6.1f dBFS, load %5.1f ms, playing after %5.1f ms\n",
                c.mPreset, Db(peak), Db(rms), loadMs, readyMs);
    EXPECT_EQ(bad, 0u) << "NaN or infinite samples";
    EXPECT_LT(peak, 1.0f) << Db(peak) << " dBFS";
    EXPECT_GT(Db(rms), kRmsFloorDb);

    if (c.mPitchedNote == 0)
        return;
    LoadFactoryPreset(resource);
    Play({}, 0.1);
    const Stereo note = Play({{c.mPitchedNote, 0.0, -1.0}}, 1.2);
    const double hertz = EstimateFundamental(note.mLeft, static_cast<std::size_t>(0.4 * kRate),
                                             static_cast<std::size_t>(1.15 * kRate));
    const double cents = 1200.0 * std::log2(hertz / NoteHertz(c.mPitchedNote));
    EXPECT_NEAR(cents, 0.0, 10.0) << hertz << " Hz for note " << c.mPitchedNote;
}

INSTANTIATE_TEST_SUITE_P(FactoryPresets, ZamFactoryPresetSound, testing::ValuesIn(kFactoryPresetCases),
                         [](const auto& info)
                         {
                             std::string name = info.param.mPreset;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace Velkaro::ZamTests
