// The host's program changes and bank selects play the browser's playlists,
// and undoing a preset load brings back the playlist entry it left: through
// the real plug-in object with the shipped GUI open.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Params/UndoSystem.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::PlaylistController;
using JuceVelkaroLib::PresetData;
using Steinberg::kResultOk;

class ZamPlaylistFollow : public ZamEditorFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        IndexPresetLibrary();
        mPresetManager = mController->GetPresetManager();
        ZamEditorFixture::OpenEditor();
        // "Live" holds three factory basses. The playlist folder is the
        // process's: what an earlier test left there goes first.
        OnMessageThread(
            [&]
            {
                PlaylistController& playlists = Playlists();
                ASSERT_TRUE(playlists.DeleteAllPlaylists());
                ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, true));
                const auto read = [&](const std::vector<std::string>& names)
                {
                    std::vector<PresetData> presets;
                    for (const std::string& name : names)
                    {
                        PresetData preset;
                        EXPECT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(
                            std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/" + name, preset,
                            true, true))
                            << name;
                        presets.push_back(preset);
                    }
                    return presets;
                };
                // Another test's playlist may come back on its own (an
                // untitled one): "Live" is the last.
                mLive = static_cast<int32_t>(playlists.GetPlaylists().size()) - 1;
                playlists.AddPresetsToPlaylist(read({"Basses/Square Bass", "Basses/Sub Bass", "Basses/Saw Bass"}),
                                               mLive, -1);
                ASSERT_GE(mLive, 0);
                ASSERT_EQ(playlists.GetPlaylists()[static_cast<std::size_t>(mLive)].mEntries.size(), 3u);
                playlists.SetCurrentPlaylistIndex(mLive);
            });
    }

    PlaylistController& Playlists()
    {
        return mPresetManager->GetPresetBrowserController().GetPlaylistController();
    }

    // The host's change of a parameter, on its UI thread, and what it posted.
    Steinberg::tresult HostSets(std::uint32_t id, double value)
    {
        Steinberg::tresult result = Steinberg::kResultFalse;
        OnMessageThread([&] { result = mController->setParamNormalized(id, value); });
        DrainMessages();
        return result;
    }
    Steinberg::tresult Program(int program)
    {
        return HostSets(IdOf("VST_ProgramChange0"), program / 127.0);
    }
    Steinberg::tresult Bank(int bank)
    {
        return HostSets(static_cast<std::uint32_t>(mController->GetMidiCCHelperId(0, 0)), bank / 127.0);
    }

    std::string CurrentPreset() const { return mPresetManager->GetCurrentPreset().mId.mName; }
    // The name of the playlist entry now selected (or highlighted), empty
    // when none.
    std::string SelectedEntry(bool highlighted = false)
    {
        std::string name;
        OnMessageThread(
            [&]
            {
                const int32_t entry =
                    highlighted ? Playlists().GetHighlightedEntry() : Playlists().GetSelectedEntry();
                if (entry >= 0 && static_cast<std::size_t>(entry) < Playlists().GetEntries().size())
                    name = Playlists().GetEntries()[static_cast<std::size_t>(entry)].mName;
            });
        return name;
    }

    static void DrainMessages()
    {
        std::promise<void> done;
        juce::MessageManager::callAsync([&done] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(Testing::kWaitBound), std::future_status::ready);
    }

    WrapperLib::PresetManager* mPresetManager = nullptr;
    int32_t mLive = -1;
};

// A program change loads that preset of the current playlist; a bank select
// past the playlists changes nothing.
TEST_F(ZamPlaylistFollow, ProgramChangesAndBankSelectsPlayThePlaylists)
{
    const int past = static_cast<int>(Playlists().GetPlaylists().size());
    const struct
    {
        const char* label;
        int bank; // -1: no bank select first
        int program;
        const char* loaded;
    } steps[] = {
        {"program 1 of Live", -1, 1, "Sub Bass"},
        {"program 2 of Live", -1, 2, "Saw Bass"},
        {"a bank past the playlists, program 0", past, 0, "Square Bass"},
        {"Live's bank, program 1", mLive, 1, "Sub Bass"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.label);
        if (step.bank >= 0)
            EXPECT_EQ(Bank(step.bank), kResultOk);
        EXPECT_EQ(Program(step.program), kResultOk);
        EXPECT_EQ(Playlists().GetCurrentPlaylistIndex(), mLive);
        EXPECT_EQ(CurrentPreset(), step.loaded);
        EXPECT_EQ(SelectedEntry(), step.loaded);
    }
    // A program past the playlist's presets loads nothing.
    EXPECT_EQ(Program(7), kResultOk);
    EXPECT_EQ(CurrentPreset(), "Sub Bass");
}

// A preset load is one history step that keeps the playlist entry before
// and after it: undo and redo load the preset and move the playlist's
// highlight back and forth with it, loading nothing more.
TEST_F(ZamPlaylistFollow, UndoingAPresetLoadSelectsTheEntryItLeft)
{
    // The history takes nothing for a while after it was cleared (the
    // editor's opening loads), and merges what comes close together.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    // The playlists may have been read again meanwhile: "Live" is current.
    OnMessageThread(
        [&]
        {
            const auto& playlists = Playlists().GetPlaylists();
            for (std::size_t i = 0; i < playlists.size(); ++i)
                if (playlists[i].mName.rfind("Live", 0) == 0 && playlists[i].mEntries.size() == 3)
                    Playlists().SetCurrentPlaylistIndex(static_cast<int32_t>(i));
        });
    ASSERT_EQ(Program(0), kResultOk);
    const std::string first = SelectedEntry();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(Program(2), kResultOk);
    const std::string second = SelectedEntry();
    ASSERT_FALSE(first.empty());
    ASSERT_NE(second, first);
    ASSERT_EQ(CurrentPreset(), second);
    auto& history = mController->GetUndoSystem();
    ASSERT_TRUE(history.CanUndo());
    OnMessageThread([&] { history.Undo(); });
    DrainMessages();
    EXPECT_EQ(CurrentPreset(), first);
    EXPECT_EQ(SelectedEntry(true), first);
    OnMessageThread([&] { history.Redo(); });
    DrainMessages();
    EXPECT_EQ(CurrentPreset(), second);
    EXPECT_EQ(SelectedEntry(true), second);
}

} // namespace
} // namespace Velkaro::ZamTests
