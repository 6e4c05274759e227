// The host's program changes and bank selects play the browser's playlists,
// and undoing a preset load brings back the playlist entry it left: through
// the real plug-in object with the shipped GUI open.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "tests/support/UndoClockAhead.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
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
        WaitForPlaylistStartUp();
        // "Live" holds three factory basses. The playlist folder is the
        // process's: what an earlier test left there goes first.
        OnMessageThread(
            [&]
            {
                PlaylistController& playlists = Playlists();
                ASSERT_TRUE(playlists.DeleteAllPlaylists());
                ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, true));
                // Another test's playlist may come back on its own (an
                // untitled one): "Live" is the last.
                mLive = static_cast<int32_t>(playlists.GetPlaylists().size()) - 1;
                playlists.AddPresetsToPlaylist(
                    ReadFactory({"Basses/Square Bass", "Basses/Sub Bass", "Basses/Saw Bass"}), mLive, -1);
                ASSERT_GE(mLive, 0);
                ASSERT_EQ(playlists.GetPlaylists()[static_cast<std::size_t>(mLive)].mEntries.size(), 3u);
                playlists.SetCurrentPlaylistIndex(mLive);
            });
    }

    static std::vector<PresetData> ReadFactory(const std::vector<std::string>& names)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
        {
            PresetData preset;
            const std::filesystem::path file =
                std::filesystem::path(TAVORIN_SOURCE_DIR) / "resources/Presets/Tavorin/Factory" / name;
            EXPECT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(file.string(), preset, true, true))
                << name;
            presets.push_back(preset);
        }
        return presets;
    }

    // The end of every preset index pass runs the playlists' start-up step
    // on a timer: the first one splits the playlists it finds into projects
    // of their own, every later one merges them into the first. A playlist
    // made before it ran would be taken away by it in the middle of a test,
    // so the playlists are set up only once it has run and no run is due.
    void WaitForPlaylistStartUp()
    {
        auto& browser = mPresetManager->GetPresetBrowserController();
        int settled = 0;
        const auto deadline = std::chrono::steady_clock::now() + Testing::kWaitBound;
        while (settled < 3 && std::chrono::steady_clock::now() < deadline)
        {
            bool done = false;
            OnMessageThread(
                [&]
                {
                    done =
                        Playlists().IsSinglePlaylistMode() &&
                        !browser.isTimerRunning(JuceVelkaroLib::PresetBrowserController::kLegacyImportTimer);
                });
            settled = done ? settled + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(settled, 3) << "the playlists' start-up step did not run";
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
    // A host sends program p of the program list it was shown (one entry a
    // factory preset) as p / (count - 1).
    Steinberg::tresult Program(int program)
    {
        void* object = nullptr;
        EXPECT_EQ(mController->queryInterface(Steinberg::Vst::IUnitInfo::iid, &object), Steinberg::kResultOk);
        auto* units = static_cast<Steinberg::Vst::IUnitInfo*>(object);
        units->release();
        Steinberg::Vst::ProgramListInfo list{};
        EXPECT_EQ(units->getProgramListInfo(0, list), Steinberg::kResultOk);
        EXPECT_GT(list.programCount, 1);
        return HostSets(IdOf("VST_ProgramChange0"), program / static_cast<double>(list.programCount - 1));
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
    // The editor has settled: what its opening and the set-up posted has
    // run. The history takes nothing for a while after it was cleared and
    // merges what comes close together: its clock runs past the quiet
    // spell, and on between the two loads.
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    auto& history = mController->GetUndoSystem();
    OnMessageThread([&] { Testing::RunUndoClockAhead(history, std::chrono::milliseconds(3100)); });
    // "Live" is current, whichever place the re-reading gave it.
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
    OnMessageThread([&] { Testing::RunUndoClockAhead(history, std::chrono::milliseconds(3100 + 300)); });
    ASSERT_EQ(Program(2), kResultOk);
    const std::string second = SelectedEntry();
    ASSERT_FALSE(first.empty());
    ASSERT_NE(second, first);
    ASSERT_EQ(CurrentPreset(), second);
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

// Two playlists are two banks: a bank select moves the program changes to
// the other playlist and back, and neither playlist nor any of its entries
// is lost on the way, in memory or in the playlist files.
TEST_F(ZamPlaylistFollow, BankSelectSwitchesBetweenTwoPlaylistsAndKeepsBoth)
{
    int32_t encore = -1;
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(Playlists().CreatePlaylist("Encore", -1, true));
            encore = static_cast<int32_t>(Playlists().GetPlaylists().size()) - 1;
            Playlists().AddPresetsToPlaylist(ReadFactory({"Keys/Mallets", "Keys/Electric Tines"}), encore,
                                             -1);
        });
    ASSERT_GT(encore, mLive);
    const std::string live = Playlists().GetPlaylists()[static_cast<std::size_t>(mLive)].mName;
    const std::string second = Playlists().GetPlaylists()[static_cast<std::size_t>(encore)].mName;
    // Both playlists by name with their entry counts, as the controller
    // holds them and as its file on disk lists them; every entry's preset
    // file is still there.
    const auto expectBoth = [&]
    {
        OnMessageThread(
            [&]
            {
                const auto check =
                    [&](const std::vector<JuceVelkaroLib::PlaylistInfo>& playlists, const char* where)
                {
                    SCOPED_TRACE(where);
                    ASSERT_GT(playlists.size(), static_cast<std::size_t>(encore));
                    EXPECT_EQ(playlists[static_cast<std::size_t>(mLive)].mName, live);
                    EXPECT_EQ(playlists[static_cast<std::size_t>(mLive)].mEntries.size(), 3u);
                    EXPECT_EQ(playlists[static_cast<std::size_t>(encore)].mName, second);
                    EXPECT_EQ(playlists[static_cast<std::size_t>(encore)].mEntries.size(), 2u);
                };
                check(Playlists().GetPlaylists(), "in memory");
                std::vector<JuceVelkaroLib::PlaylistInfo> stored;
                ASSERT_TRUE(PlaylistController::ParseFromFile(Playlists().GetConcertFile(), stored));
                check(stored, "in the playlist file");
                for (const auto& playlist : Playlists().GetPlaylists())
                    for (const auto& entry : playlist.mEntries)
                        EXPECT_TRUE(std::filesystem::is_regular_file(entry.mFilePath)) << entry.mFilePath;
            });
    };
    expectBoth();
    const struct
    {
        const char* label;
        int bank; // -1: no bank select first
        int program;
        int32_t current;
        const char* loaded;
    } steps[] = {
        {"program 0 of Live", -1, 0, mLive, "Square Bass"},
        {"Encore's bank, program 1", encore, 1, encore, "Electric Tines"},
        {"program 0 of Encore", -1, 0, encore, "Mallets"},
        {"back to Live's bank, program 2", mLive, 2, mLive, "Saw Bass"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.label);
        if (step.bank >= 0)
            EXPECT_EQ(Bank(step.bank), kResultOk);
        EXPECT_EQ(Program(step.program), kResultOk);
        EXPECT_EQ(Playlists().GetCurrentPlaylistIndex(), step.current);
        EXPECT_EQ(CurrentPreset(), step.loaded);
        EXPECT_EQ(SelectedEntry(), step.loaded);
        expectBoth();
    }
}

} // namespace
} // namespace Velkaro::ZamTests
