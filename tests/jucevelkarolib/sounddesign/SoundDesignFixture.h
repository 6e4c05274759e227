#pragma once

// A scratch presets root written by the preset writer, indexed by a preset
// browser controller, under a preset manager that keeps its text
// preferences in memory and names each preset's "Sample" string value as
// the sample file it uses. The message thread is this test's thread; the
// tool's worker threads post to it, so waits pump messages.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/preset/BankParamWrapper.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace sound_design_test
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::FileToExport;
using Velkaro::JuceVelkaroLib::GetInstrumentName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::SoundDesignerModeController;

constexpr uint32_t kInstrument = 53;

// The shipped resources of the source tree, where the factory samples lie,
// as the resources folder while it lives; the earlier folder after.
class ScopedShippedResources
{
public:
    ScopedShippedResources()
        : mResources(CSingleton<Velkaro::Resources>::GetInstance()),
          mEarlier(mResources->GetResourcesFolder())
    {
        mResources->SetResourcesFolder(std::string(TAVORIN_SOURCE_DIR) + "/resources");
    }
    ~ScopedShippedResources() { mResources->SetResourcesFolder(mEarlier); }
    ScopedShippedResources(const ScopedShippedResources&) = delete;
    ScopedShippedResources& operator=(const ScopedShippedResources&) = delete;

private:
    Velkaro::Resources* mResources;
    std::string mEarlier;
};

// An instance without parameters that tells each preset save as it begins.
class SaveWatcher : public PresetTestSupport::BankWrapper
{
public:
    SaveWatcher(std::map<std::string, float>& bank, IPresetManager& manager, std::function<void()> onSave)
        : BankWrapper(bank, manager), mOnSave(std::move(onSave))
    {
    }
    void MakeSamplesPortable(PresetData&) override { mOnSave(); }

private:
    std::function<void()> mOnSave;
};

class SoundDesignManager : public IPresetManager
{
public:
    // onSave runs, on the message thread, at each save of a preset file.
    void WatchSaves(std::function<void()> onSave)
    {
        mPresetParamWrapper = std::make_unique<SaveWatcher>(mNoParameters, *this, std::move(onSave));
    }
    bool GetTextPreference(const std::string& name, std::string& value) const override
    {
        const auto found = mPreferences.find(name);
        if (found == mPreferences.end())
            return false;
        value = found->second;
        return true;
    }
    void SetTextPreference(const std::string& name, const std::string& value, bool) override
    {
        mPreferences[name] = value;
    }
    void AddFilesToExport(PresetData& preset, std::vector<FileToExport>& files, bool) override
    {
        const auto sample = preset.mStringValues.find("Sample");
        if (sample == preset.mStringValues.end())
            return;
        FileToExport file;
        file.mSourcePath = sample->second;
        file.mBundlePath = fs::path(sample->second).filename().string();
        file.mRootFolder = GetInstrumentName(preset.mId.mInstrumentId);
        files.push_back(file);
    }
    // The per-instrument hook: which presets it was given, at which index.
    void CheckInstrumentPreset(Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResultContainer&,
                               const PresetData& preset, int32_t index) override
    {
        mInstrumentChecks.emplace_back(preset.mId.mName, index);
    }
    bool IsSoundDesignMode() const override { return mSoundDesignMode; }
    bool IsSoundDesignActive() const override { return mSoundDesignActive; }
    // An instance whose parameters are bank: the edits that go through the
    // running instance reach it.
    void UseInstance(std::map<std::string, float>& bank)
    {
        mPresetParamWrapper = std::make_unique<PresetTestSupport::BankWrapper>(bank, *this);
    }
    // As the plug-in applies a preset as its state: the values and the part
    // slots; the preset it reports as current keeps its identity.
    bool ApplyPresetDataAsState(const PresetData& preset) override
    {
        mCurrentPreset.mSlots = preset.mSlots;
        mCurrentPreset.mSlotPresetLists = preset.mSlotPresetLists;
        return true;
    }
    bool ReloadMacrosOfSlot(uint32_t slot, uint32_t macroIndex, bool oneMacro) override
    {
        mMacroReloads.push_back({slot, macroIndex, oneMacro});
        return true;
    }
    struct MacroReload
    {
        uint32_t mSlot;
        uint32_t mMacro;
        bool mOneMacro;
        bool operator==(const MacroReload& other) const
        {
            return mSlot == other.mSlot && mMacro == other.mMacro && mOneMacro == other.mOneMacro;
        }
    };
    std::vector<MacroReload> mMacroReloads;
    std::map<std::string, std::string> mPreferences;
    std::vector<std::pair<std::string, int32_t>> mInstrumentChecks;
    std::map<std::string, float> mNoParameters;
    bool mSoundDesignMode = false;
    // Saves by identity go to the factory folders.
    bool mSoundDesignActive = false;
};

struct PresetRecipe
{
    std::string pack;
    std::string name;
    std::string designer = "Ada";
    std::string type = "Keys";
    std::string comment;
    std::string sample; // a path, or empty
    uint32_t instrument = kInstrument;
    std::map<std::string, float> values = {{"Volume", 0.5f}};
    std::map<std::string, std::string> strings;
};

class SoundDesignTree : public ::testing::Test
{
protected:
    // The toolkit lives for the test: its timer thread, which the tool's
    // tasks and popups start, ends with it rather than running into the
    // program's exit.
    juce::ScopedJuceInitialiser_GUI mJuce;

    void SetUp() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        mManager.mPresetsRootFolder = (mRoot.GetPath() / "Presets").string();
        fs::create_directories(mExport);
        mManager.mPreferences[SoundDesignerModeController::kExportFolderPreference] = mExport.string();
    }

    fs::path FileOf(const PresetRecipe& recipe) const
    {
        return fs::path(mManager.mPresetsRootFolder) / GetInstrumentName(recipe.instrument) / "User" /
               recipe.pack / recipe.name;
    }

    fs::path Write(const PresetRecipe& recipe)
    {
        PresetData preset;
        preset.mId.mName = recipe.name;
        preset.mId.mPackName = recipe.pack;
        preset.mId.mInstrumentId = recipe.instrument;
        preset.mId.mSoundDesigner = recipe.designer;
        preset.mId.mType = preset.mId.mLegacyType = recipe.type;
        preset.mId.mComment = recipe.comment;
        preset.mParameterValues = recipe.values;
        for (const auto& [name, text] : recipe.strings)
            preset.mStringValues[name] = text;
        if (!recipe.sample.empty())
            preset.mStringValues["Sample"] = recipe.sample;
        const fs::path file = FileOf(recipe);
        EXPECT_TRUE(IPresetManager::WritePresetFile(file.string(), preset)) << file;
        return file;
    }

    // Writes the presets, then indexes the root with a new browser.
    void MakeTree(const std::vector<PresetRecipe>& recipes)
    {
        for (const PresetRecipe& recipe : recipes)
            Write(recipe);
        std::vector<std::string> instruments{GetInstrumentName(kInstrument)};
        for (const PresetRecipe& recipe : recipes)
            if (recipe.instrument != kInstrument)
                instruments.push_back(GetInstrumentName(recipe.instrument));
        mManager.SetPresetBrowserController(
            std::make_unique<PresetBrowserController>("", &mManager, instruments));
        ASSERT_TRUE(mManager.GetPresetBrowserController().WaitForDatabase(Velkaro::Testing::kWaitBound));
    }

    // A mono 16-bit PCM WAV of 64 samples, written byte by byte.
    fs::path MakeWav(const std::string& name)
    {
        const fs::path path = mRoot.GetPath() / "Samples" / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&out](uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.put(static_cast<char>(v >> (8 * i)));
        };
        const auto u16 = [&out](uint16_t v)
        {
            out.put(static_cast<char>(v));
            out.put(static_cast<char>(v >> 8));
        };
        const uint32_t samples = 64;
        out.write("RIFF", 4);
        u32(36 + samples * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(44100);
        u32(44100 * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(samples * 2);
        for (uint32_t i = 0; i < samples; ++i)
            u16(static_cast<uint16_t>(static_cast<int16_t>(i * 300)));
        return path;
    }

    // Runs a controller task to its end and acknowledges it as the bottom
    // bar's timer does.
    static void RunToEnd(SoundDesignerModeController& controller, SoundDesignerModeController::Task task)
    {
        controller.RunTask(std::move(task));
        ASSERT_TRUE(dialog_test::PumpUntil(
            [&] { return controller.GetTaskState() == SoundDesignerModeController::kFinished; }));
        ASSERT_TRUE(controller.AcknowledgeTask());
    }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs a command; its standard output, and its exit code in code.
    static std::string Run(const std::string& command, int* code = nullptr)
    {
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return output;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, n);
        const int status = pclose(pipe);
        if (code != nullptr)
            *code = WEXITSTATUS(status);
        return output;
    }

    static std::string Quote(const std::string& text)
    {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-sounddesign"};
    fs::path mExport = mRoot.GetPath() / "Export";
    SoundDesignManager mManager;
};

} // namespace sound_design_test
