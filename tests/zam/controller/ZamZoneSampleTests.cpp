// The zones panel of the product's editor, through the real plug-in object and
// the shipped GUI XML: a zone picked on its tile, the sample browser opened
// from BROWSE, a factory sample chosen in it; the zone's sample path, the
// name shown and the product's sample memory follow, and the zone plays it
// at its pitch through the voice page's filter.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowser.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowserItem.h"
#include "jucevelkarolib/src/samplebrowser/SampleList.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"

#include "zam/src/controller/gui/ZamKeyboardSelector.h"

#include "basictools/StringUtils.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "pluginterfaces/gui/iplugview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

class ZamZoneSample : public ZamControllerFixture
{
protected:
};

TEST_F(ZamZoneSample, APickedZoneTakesTheFactorySampleChosenInTheBrowser)
{
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    const std::string sine =
        std::filesystem::weakly_canonical(std::string(TAVORIN_SOURCE_DIR) +
                                          "/resources/Samples/Factory/Waveforms/Sine.wav")
            .string();

    OnMessageThread(
        [&]
        {
            auto* zone1 = Find<JuceVelkaroLib::ButtonControlled>("Zone_1_Select");
            auto* zone1ByDefault = Find<JuceVelkaroLib::ButtonControlled>("Zone_1_Default");
            auto* zone3 = Find<JuceVelkaroLib::ButtonControlled>("Zone_3_Select");
            auto* browser = Find<JuceVelkaroLib::SampleBrowser>("SampleBrowser");
            auto* name = Find<SmartComponent>("Zones_Sample_Name");
            auto* waveform = Find<JuceVelkaroLib::SampleViewer>("Zone_3_Waveform");
            ASSERT_TRUE(zone1 && zone1ByDefault && zone3 && browser && name && waveform);
            EXPECT_TRUE(zone1ByDefault->GetToggleState()) << "no zone picked yet means zone 1";
            EXPECT_FALSE(zone3->GetToggleState());

            ZamClick(*zone3);
            EXPECT_FLOAT_EQ(mController->getParamNormalized(IdOf("SelectedZone")), 3.0f / 8.0f);
            EXPECT_TRUE(zone3->GetToggleState());
            EXPECT_FALSE(zone1ByDefault->GetToggleState());
            ZamClick(*zone3);
            EXPECT_TRUE(zone3->GetToggleState()) << "a second click keeps the zone picked";
            EXPECT_EQ(name->GetText(), "No sample") << "zone 3 has no sample in the Init preset";

            EXPECT_FALSE(browser->isVisible());
            ZamClick(*Find<SmartComponent>("Zones_Browse"));
            ASSERT_TRUE(browser->isVisible());
            EXPECT_TRUE(browser->IsBrowsingFactory());
            EXPECT_EQ(browser->GetBrowsedBank(), "Waveforms") << "an empty zone shows the default bank";

            JuceVelkaroLib::SampleList* samples = browser->GetSampleList();
            ASSERT_NE(samples, nullptr);
            JuceVelkaroLib::SampleBrowserItem* item = nullptr;
            for (const auto& candidate : samples->GetItems())
                if (candidate->getName().toStdString() == sine)
                    item = candidate.get();
            std::size_t waveforms = 0;
            for (const auto& file :
                 std::filesystem::directory_iterator(std::filesystem::path(sine).parent_path()))
                if (file.path().extension() == ".wav")
                    ++waveforms;
            ASSERT_EQ(samples->GetItems().size(), waveforms) << "the bank lists each of its files once";
            ASSERT_NE(item, nullptr) << "the factory bank lists its waveforms";
            ZamClick(*item);
        });

    EXPECT_EQ(SamplePathOf(3), sine);
    EXPECT_EQ(SamplePathOf(1).find("Saw.wav") != std::string::npos, true) << "zone 1 keeps its sample";
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(Find<SmartComponent>("Zones_Sample_Name")->GetText(), "Sine");
            auto* waveform = Find<JuceVelkaroLib::SampleViewer>("Zone_3_Waveform");
            ASSERT_NE(waveform->mMemory, nullptr);
            const auto& loaded = waveform->mMemory->GetSample(2);
            EXPECT_EQ(loaded.mChannels, 1) << "the memory holds the zone's new sample";
            EXPECT_GT(loaded.mFrames, 0u);
            EXPECT_EQ(waveform->mMemory->GetPath(2), sine);
            EXPECT_EQ(waveform->mMemory->GetSample(0).mChannels, 1) << "zone 1's saw stays loaded";
        });
    view->release();
}

// The unity note a wave file's "smpl" chunk gives its sample; -1 without one.
int UnityNoteOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const auto word = [&](std::size_t at)
    {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::uint32_t size = word(at + 4);
        if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)) == "smpl" &&
            at + 8 + 16 <= bytes.size())
            return static_cast<int>(word(at + 8 + 12));
        at += 8 + size + (size & 1u);
    }
    return -1;
}

// The plug-in object rendering offline, as a host plays it, with the editor
// open over it.
class ZamZoneSampleSound : public ZamZoneSample
{
protected:
    void SetUp() override
    {
        ZamZoneSample::SetUp();
        ZamStartProcessing(*mController);
        mView = mController->createView("editor");
        ASSERT_NE(mView, nullptr);
        ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    }
    void TearDown() override
    {
        if (mView != nullptr)
            mView->release();
        ZamZoneSample::TearDown();
    }

    // A held note after the editor's last change has reached the engine.
    Stereo PlayHeld(int pitch)
    {
        ZamPlay(*mController, {}, 0.1);
        return ZamPlay(*mController, {{pitch, 0.0, -1.0}}, 1.2);
    }

    // A parameter's plain step, of a parameter of the given number of steps.
    int Plain(const std::string& name, int steps) const
    {
        return static_cast<int>(std::lround(mController->getParamNormalized(IdOf(name)) * steps));
    }

    // Turns a knob of the editor as a drag does: through its own parameter
    // controller, between a begin and an end of edit.
    void TurnKnob(const std::string& knob, float value)
    {
        auto* view = dynamic_cast<IViewControlled*>(mController->GetUIBuilder(0)->FindComponent(knob));
        ASSERT_NE(view, nullptr) << knob;
        auto* controller = view->GetParameterController(view->GetParamIdFromIdx(0));
        ASSERT_NE(controller, nullptr) << knob;
        controller->BeginEdit();
        controller->SetValue(true, value);
        controller->EndEdit();
    }

    Steinberg::IPlugView* mView = nullptr;
};

// A musician mutes zone 1 on its controls, picks zone 3, loads a factory sine
// into it from the browser and plays: the note sounds at the pitch the
// sample's root gives, only from zone 3, and turning the voice page's cutoff
// down by dragging its knob darkens it audibly.
TEST_F(ZamZoneSampleSound, APickedZonePlaysTheChosenSampleInTuneAndThroughTheCutoff)
{
    const std::string sine =
        std::filesystem::weakly_canonical(std::string(TAVORIN_SOURCE_DIR) +
                                          "/resources/Samples/Factory/Waveforms/Sine.wav")
            .string();
    constexpr int kPitch = 76;
    const auto from = static_cast<std::size_t>(0.4 * kRate);
    const auto to = static_cast<std::size_t>(1.15 * kRate);

    ASSERT_GT(Db(PlayHeld(kPitch).Rms(from, to)), -40.0) << "zone 1's saw plays on Init";
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<JuceVelkaroLib::ButtonControlled>("Zone_1_Select"));
            auto* mute = Find<JuceVelkaroLib::ButtonControlled>("ZoneSample_Mute");
            ASSERT_NE(mute, nullptr);
            EXPECT_FALSE(mute->GetToggleState());
            ZamClick(*mute);
            EXPECT_TRUE(mute->GetToggleState());
        });
    EXPECT_FLOAT_EQ(mController->getParamNormalized(IdOf("KeyboardZone1_Mute")), 1.0f);
    EXPECT_LT(PlayHeld(kPitch).Peak(), 1e-5f) << "a muted zone 1 leaves silence";

    OnMessageThread(
        [&]
        {
            ZamClick(*Find<JuceVelkaroLib::ButtonControlled>("Zone_3_Select"));
            EXPECT_FALSE(Find<JuceVelkaroLib::ButtonControlled>("ZoneSample_Mute")->GetToggleState())
                << "the mute shows zone 3's";
            ZamClick(*Find<SmartComponent>("Zones_Browse"));
            auto* browser = Find<JuceVelkaroLib::SampleBrowser>("SampleBrowser");
            ASSERT_TRUE(browser != nullptr && browser->isVisible());
            JuceVelkaroLib::SampleBrowserItem* item = nullptr;
            for (const auto& candidate : browser->GetSampleList()->GetItems())
                if (candidate->getName().toStdString() == sine)
                    item = candidate.get();
            ASSERT_NE(item, nullptr);
            ZamClick(*item);
        });
    ASSERT_EQ(SamplePathOf(3), sine);
    EXPECT_FLOAT_EQ(mController->getParamNormalized(IdOf("KeyboardZone1_Mute")), 1.0f);
    EXPECT_LT(PlayHeld(kPitch).Peak(), 1e-5f) << "an empty zone answers no key until its range is opened";

    // Zone 3 opened to every key above the lowest and every velocity on the
    // key strip and its velocity strip, looping, rooted at the sample's own
    // note, its volume up.
    const int unity = UnityNoteOf(sine);
    ASSERT_GE(unity, 0) << "the factory sample carries its root";
    OnMessageThread(
        [&]
        {
            auto* keys = Find<Zam::ZamKeyboardSelector>("Ranges_Zone3");
            auto* velocities = Find<SmartComponent>("Ranges_Velocity3");
            ASSERT_TRUE(keys != nullptr && velocities != nullptr);
            int top = 0;
            for (int key = 0; key < 128; ++key)
                if (!keys->GetKeyBounds()[static_cast<std::size_t>(key)].isEmpty())
                    top = key;
            const auto at = [&](int key)
            {
                return juce::Point<float>(
                    static_cast<float>(keys->GetKeyBounds()[static_cast<std::size_t>(key)].getCentreX()),
                    0.8f * static_cast<float>(keys->getHeight()));
            };
            ZamDrag(*keys, at(kPitch), at(top));
            const juce::Point<float> loudest(static_cast<float>(velocities->getWidth() - 1),
                                             0.5f * static_cast<float>(velocities->getHeight()));
            ZamDrag(*velocities, loudest, loudest);
            ZamClick(*Find<JuceVelkaroLib::ButtonControlled>("ZoneSample_Loop"));
            TurnKnob("ZoneTone_RootNote_Knob", static_cast<float>(unity) / 127.0f);
            TurnKnob("ZoneTone_Volume_Knob", 1.0f);
        });
    EXPECT_GE(Plain("KeyboardZone3_HighNote", 127), kPitch);
    EXPECT_EQ(Plain("KeyboardZone3_HighVel", 127), 127);
    EXPECT_EQ(Plain("KeyboardZone3_Loop", 1), 1);
    const int root = Plain("KeyboardZone3_RootNote", 127);
    EXPECT_EQ(root, unity);
    EXPECT_EQ(Plain("KeyboardZone1_RootNote", 127), 69) << "zone 1 keeps its root";

    // The generated sample holds its unity note's frequency; the zone plays
    // it transposed by the distance of the key from the zone's root.
    const double expected = NoteHertz(unity) * std::pow(2.0, (kPitch - root) / 12.0);
    const Stereo open = PlayHeld(kPitch);
    const double openRms = open.Rms(from, to);
    std::printf("zone 3 on key %d: rms %.1f dBFS\n", kPitch, Db(openRms));
    ASSERT_GT(Db(openRms), -40.0) << "zone 3 sounds at a playing level";
    const double hertz = EstimateFundamental(open.mLeft, from, to);
    EXPECT_NEAR(1200.0 * std::log2(hertz / expected), 0.0, 10.0)
        << hertz << " Hz for key " << kPitch << ", root " << root << ", sample at " << NoteHertz(unity)
        << " Hz";

    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    const double before = mController->getParamNormalized(cutoff);
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<SmartComponent>("Page_Voice_Tab"));
            auto* knob = Find<SmartComponent>("Filter_Cutoff_Knob");
            ASSERT_NE(knob, nullptr);
            EXPECT_TRUE(Find<SmartComponent>("Page_Voice")->isVisible()) << "the tab shows the voice page";
            // Downwards, as far as the knob goes.
            knob->mouseEnter(ZamMouseAt(*knob, 28.0f, 28.0f));
            knob->mouseDown(ZamMouseAt(*knob, 28.0f, 28.0f));
            knob->mouseDrag(ZamMouseAt(*knob, 28.0f, 428.0f));
            knob->mouseUp(ZamMouseAt(*knob, 28.0f, 428.0f));
        });
    const double after = mController->getParamNormalized(cutoff);
    EXPECT_LT(after, before - 0.5) << "the drag turned the cutoff down";
    const Stereo closed = PlayHeld(kPitch);
    std::printf("%.2f Hz against %.2f Hz; cutoff %.2f -> %.2f: rms %.1f -> %.1f dBFS\n", hertz, expected,
                before, after, Db(openRms), Db(closed.Rms(from, to)));
    EXPECT_LT(Db(closed.Rms(from, to)), Db(openRms) - 12.0)
        << "cutoff " << before << " -> " << after << ": " << Db(openRms) << " -> " << Db(closed.Rms(from, to))
        << " dB";
}

// The key-range rows say what each zone's keys play: a drum kit's rows name
// each hit and its key beside it, drawn in the row; a zone over many keys
// names its sample; an empty zone writes nothing.
TEST_F(ZamZoneSample, TheKeyRangeRowsNameWhatEachZonesKeysPlay)
{
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    struct Row
    {
        const char* mPreset;
        const char* mSelector;
        std::string mLabel;
    };
    const Row rows[] = {
        {"Basics/Init", "Ranges_Zone1", "Saw"},
        {"Basics/Init", "Ranges_Zone2", ""},
        {"Drums/Machine Kit", "Ranges_Zone1", "Kick " + GetNoteName(36)},
        {"Drums/Machine Kit", "Ranges_Zone4", "ClosedHat " + GetNoteName(42)},
        {"Drums/Machine Kit", "Ranges_Zone6", "Tom"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.mPreset) + ", " + row.mSelector);
        JuceVelkaroLib::PresetData preset;
        const std::string path =
            std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/" + row.mPreset;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true));
        OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(preset, 0)); });
        // The zones take their sample paths once the engine has them.
        const auto deadline = std::chrono::steady_clock::now() + Testing::kWaitBound;
        std::string label;
        do
        {
            DrainMessages();
            OnMessageThread([&] { label = Find<Zam::ZamKeyboardSelector>(row.mSelector)->GetKeyLabel(); });
        } while (label != row.mLabel && std::chrono::steady_clock::now() < deadline);
        OnMessageThread(
            [&]
            {
                ZamClick(*Find<SmartComponent>("Page_Zones_Tab"));
                auto* keys = Find<Zam::ZamKeyboardSelector>(row.mSelector);
                ASSERT_NE(keys, nullptr);
                EXPECT_EQ(keys->GetKeyLabel(), row.mLabel);
                const juce::Rectangle<int> bounds = keys->GetKeyLabelBounds();
                if (row.mLabel.empty())
                {
                    EXPECT_TRUE(bounds.isEmpty());
                    return;
                }
                ASSERT_FALSE(bounds.isEmpty());
                EXPECT_TRUE(keys->getLocalBounds().contains(bounds)) << "the label lies inside its row";
                // Drawn: the label's box holds pixels of the label's ink
                // that the same row without its sample does not.
                const juce::Image drawn = keys->createComponentSnapshot(keys->getLocalBounds(), false, 1.0f);
                int ink = 0;
                for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                    for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                        ink += drawn.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
                EXPECT_GT(ink, 10) << "the label is drawn";
            });
    }
    view->release();
}

// A user preset saved from a factory sound names the shipped sample relative
// to the resources' samples folder, never by where this installation lies:
// it plays the sample of a copy of the resources installed elsewhere, and a
// preset that still names the sample in an old bundle plays the current one.
TEST_F(ZamZoneSample, AUserPresetOfAFactorySoundFindsItsSampleWhereverTheResourcesLie)
{
    namespace fs = std::filesystem;
    auto* resources = CSingleton<Resources>::GetInstance();
    const std::string original = resources->GetResourcesFolder();
    ASSERT_FALSE(original.empty());
    struct RestoreResources
    {
        Resources* mResources;
        std::string mFolder;
        ~RestoreResources() { mResources->SetResourcesFolder(mFolder); }
    } restore{resources, original};
    const std::string bank = "Samples/Factory/Basses/SawBass.wav";
    const auto loadFile = [this](const fs::path& path)
    {
        JuceVelkaroLib::PresetData data;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path.string(), data, false, true)) << path;
        OnMessageThread([&] { ASSERT_TRUE(mController->GetPresetManager()->Load(data, 0)); });
    };

    IndexPresetLibrary();
    ASSERT_NO_FATAL_FAILURE(
        loadFile(fs::path(TAVORIN_SOURCE_DIR) / "resources/Presets/Tavorin/Factory/Basses/Saw Bass"));
    const std::string installed = fs::weakly_canonical(original + bank).string();
    ASSERT_EQ(fs::weakly_canonical(SamplePathOf(1)).string(), installed);
    OnMessageThread(
        [&]
        {
            auto* presets = mController->GetPresetManager();
            JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
            target.mId.mName = "My Saw";
            target.mId.mPackName = "My Sounds";
            target.mId.mIsFactory = false;
            ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
        });
    const fs::path saved = mPresets / "Tavorin" / "User" / "My Sounds" / "My Saw";
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(saved); })) << "the preset is saved";

    JuceVelkaroLib::PresetData stored;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), stored, false, false));
    const fs::path resourcesPath = fs::weakly_canonical(original);
    for (const char* key : {"KeyboardZone1_UserSample", "KeyboardZone1_SamplePath"})
    {
        const auto found = stored.mStringValues.find(key);
        if (found == stored.mStringValues.end())
            continue;
        const std::string text = std::string(key) == "KeyboardZone1_UserSample"
                                     ? JuceVelkaroLib::ISamplesManager::AudioSample(found->second).GetPath()
                                     : std::string(found->second.c_str());
        EXPECT_EQ(text.find(resourcesPath.string()), std::string::npos)
            << key << " names the installed place: " << text;
        EXPECT_FALSE(!text.empty() && text.front() == '/') << key << " is absolute: " << text;
    }
    ASSERT_EQ(stored.mStringValues.count("KeyboardZone1_UserSample"), 1u) << "the zone's sample is named";

    // The same resources installed elsewhere (the first installation stays
    // in place).
    const fs::path moved = mRoot.GetPath() / "elsewhere" / "Tavorin.vst3" / "Contents" / "Resources";
    fs::create_directories(moved);
    fs::copy(resourcesPath, moved, fs::copy_options::recursive);
    // The slot's actions built again find the samples where the resources
    // lie now, as a plug-in object loaded from there does.
    resources->SetResourcesFolder(moved.string());
    OnMessageThread([&] { mController->CreateAndAddAllParamActions(0, std::string()); });
    const std::string movedSample = fs::weakly_canonical(moved / bank).string();
    ASSERT_NO_FATAL_FAILURE(loadFile(saved));
    EXPECT_EQ(fs::weakly_canonical(SamplePathOf(1)).string(), movedSample)
        << "the saved preset plays the sample of the resources where they lie now";

    // A preset saved with the sample's place in an older bundle, gone or
    // still installed beside the current one.
    const fs::path kept = mRoot.GetPath() / "kept" / "Tavorin.vst3" / "Contents" / "Resources";
    fs::create_directories((kept / bank).parent_path());
    fs::copy_file(resourcesPath / bank, kept / bank);
    for (const fs::path& bundle : {fs::path("/opt/gone/Tavorin.vst3/Contents/Resources"), kept})
    {
        SCOPED_TRACE(bundle.string());
        const std::string old = (bundle / bank).string();
        JuceVelkaroLib::PresetData older = stored;
        older.mStringValues["KeyboardZone1_SamplePath"] = old;
        older.mStringValues["KeyboardZone1_UserSample"] =
            JuceVelkaroLib::ISamplesManager::AudioSample(old, 0, -1).Serialize();
        const fs::path olderFile = mPresets / "Older Saw";
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(olderFile.string(), older));
        ASSERT_NO_FATAL_FAILURE(loadFile(olderFile));
        EXPECT_EQ(fs::weakly_canonical(SamplePathOf(1)).string(), movedSample)
            << "a preset naming an old bundle's sample plays the current bundle's";
    }
}

// The product's resources installed as a bundle of the case's own, which the
// slot's samples manager takes for the installed one.
class ZamBundleSample : public ZamZoneSample
{
protected:
    void TearDown() override
    {
        ZamZoneSample::TearDown();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mSourceResources);
    }

    // The bundle's resources folder.
    static std::filesystem::path InstallBundle(const std::filesystem::path& bundle)
    {
        const std::filesystem::path resources = bundle / "Contents" / "Resources";
        std::filesystem::create_directories(resources);
        std::filesystem::copy(std::filesystem::path(TAVORIN_SOURCE_DIR) / "resources", resources,
                              std::filesystem::copy_options::recursive);
        return resources;
    }

    // The slot's actions built again find the samples where the resources
    // lie now, as a plug-in object loaded from there does.
    void UseResources(const std::filesystem::path& resources)
    {
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(resources.string());
        OnMessageThread([&] { mController->CreateAndAddAllParamActions(0, std::string()); });
    }

    // As the preset browser reads and loads a preset file.
    void LoadFile(const std::filesystem::path& path)
    {
        JuceVelkaroLib::PresetData data;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path.string(), data, true, true)) << path;
        OnMessageThread([&] { ASSERT_TRUE(mController->GetPresetManager()->Load(data, 0)); });
        DrainMessages();
    }

    // The level of a held A2, once the load has reached the engine.
    double HeldNoteDb()
    {
        ZamPlay(*mController, {}, 0.1);
        const Stereo sound = ZamPlay(*mController, {{45, 0.0, -1.0}}, 0.8);
        return Db(sound.Rms(static_cast<std::size_t>(0.2 * kRate), static_cast<std::size_t>(0.7 * kRate)));
    }

    const std::string mSourceResources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
};

// A user preset saved from a factory sound names its sample in the shipped
// banks, not in the bundle that saved it: it plays once that bundle has moved
// away; so does an older preset naming the sample by its whole path in a
// bundle that is gone.
TEST_F(ZamBundleSample, AUserPresetOfAFactorySoundPlaysAfterTheBundleMoved)
{
    namespace fs = std::filesystem;
    const std::string bank = "Samples/Factory/Basses/SawBass.wav";
    ZamStartProcessing(*mController);
    const fs::path first = InstallBundle(mRoot.GetPath() / "first" / "Tavorin.vst3");
    ASSERT_NO_FATAL_FAILURE(UseResources(first));
    IndexPresetLibrary();
    ASSERT_NO_FATAL_FAILURE(LoadFile(first / "Presets/Tavorin/Factory/Basses/Saw Bass"));
    ASSERT_EQ(fs::weakly_canonical(SamplePathOf(1)), fs::weakly_canonical(first / bank));
    OnMessageThread(
        [&]
        {
            auto* presets = mController->GetPresetManager();
            JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
            target.mId.mName = "My Saw";
            target.mId.mPackName = "My Sounds";
            target.mId.mIsFactory = false;
            ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
        });
    const fs::path saved = mPresets / "Tavorin" / "User" / "My Sounds" / "My Saw";
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(saved); })) << "the preset is saved";
    JuceVelkaroLib::PresetData stored;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), stored, false, false));
    EXPECT_EQ(stored.mStringValues["KeyboardZone1_SamplePath"], bank);
    const JuceVelkaroLib::ISamplesManager::AudioSample record(
        stored.mStringValues["KeyboardZone1_UserSample"]);
    EXPECT_EQ(record.GetPath(), "Factory/Basses/SawBass.wav") << "relative to the shipped samples folder";
    EXPECT_EQ(record.mIndexerId, 0);
    EXPECT_GE(record.mEntryIndex, 0);

    const fs::path moved = mRoot.GetPath() / "moved" / "Tavorin.vst3";
    fs::create_directories(moved.parent_path());
    fs::rename(mRoot.GetPath() / "first" / "Tavorin.vst3", moved);
    const fs::path resources = moved / "Contents" / "Resources";
    ASSERT_NO_FATAL_FAILURE(UseResources(resources));
    ASSERT_NO_FATAL_FAILURE(LoadFile(saved));
    EXPECT_EQ(fs::weakly_canonical(SamplePathOf(1)), fs::weakly_canonical(resources / bank));
    EXPECT_GT(HeldNoteDb(), -40.0) << "the saved preset plays the moved bundle's sample";

    // What older presets hold for the zone: the engine's path, the sample
    // record, or both, each naming the file in a bundle, gone or this one.
    const std::string gone = "/opt/gone/Tavorin.vst3/Contents/Resources/" + bank;
    struct Row
    {
        const char* mLabel;
        std::string mPath;
        std::string mRecord;
    };
    const Row rows[] = {
        {"path into a gone bundle", gone, ""},
        {"path into this bundle", (resources / bank).string(), ""},
        {"record into a gone bundle", "", gone},
        {"path and record into a gone bundle", gone, gone},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mLabel);
        // Zone 1 plays another sample before.
        ASSERT_NO_FATAL_FAILURE(LoadFile(resources / "Presets/Tavorin/Factory/Basics/Init"));
        ASSERT_NE(fs::weakly_canonical(SamplePathOf(1)), fs::weakly_canonical(resources / bank));
        JuceVelkaroLib::PresetData older = stored;
        for (const char* key : {"KeyboardZone1_SamplePath", "KeyboardZone1_UserSample", "UserSamplesIndexer"})
            older.mStringValues.erase(key);
        if (!row.mPath.empty())
            older.mStringValues["KeyboardZone1_SamplePath"] = row.mPath;
        if (!row.mRecord.empty())
            older.mStringValues["KeyboardZone1_UserSample"] =
                JuceVelkaroLib::ISamplesManager::AudioSample(row.mRecord, 0, -1).Serialize();
        const fs::path file = mPresets / "Tavorin" / "User" / "My Sounds" / "Older Saw";
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(file.string(), older));
        ASSERT_NO_FATAL_FAILURE(LoadFile(file));
        EXPECT_EQ(fs::weakly_canonical(SamplePathOf(1)), fs::weakly_canonical(resources / bank));
        EXPECT_GT(HeldNoteDb(), -40.0) << "the older preset plays this bundle's sample";
    }
}

} // namespace
} // namespace Velkaro::ZamTests
