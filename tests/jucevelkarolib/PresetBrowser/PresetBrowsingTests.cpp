// Browsing the result list from a controller keyboard: the highlighted
// entry and its steps, validate, previous and next, and the timed
// selection, over a small presets tree written by the preset writer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/ITextToSpeechManager.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/support/TempRoot.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::GetInstrumentName;
using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;

// Used both for the preset's id and, through GetInstrumentName, for its folder and the browser's
// instrument list, which have to agree.
constexpr uint32_t kBrowsedInstrument = 53;

// Records every load; a preset named mRefused does not load.
class BrowsingLoadRecorder final : public IPresetManager
{
public:
    bool Load(PresetData& preset, int slot) override
    {
        // Noted before the refusal is decided, so a failed attempt shows up in mLoads as well.
        mLoads.push_back(preset.mId.mName + "@" + std::to_string(slot));
        if (preset.mId.mName == mRefused)
            return false;
        // Previous and next start from the current preset, so a successful load has to replace it.
        // A refused one leaves it as it was.
        GetCurrentPresetRef() = preset;
        return true;
    }
    std::vector<std::string> mLoads;
    std::string mRefused;
};

// Writes to a vector of the fixture, because the browser owns the recorder and the texts have to
// stay readable from the test.
class BrowsingSpeechRecorder final : public Velkaro::JuceVelkaroLib::ITextToSpeechManager
{
public:
    explicit BrowsingSpeechRecorder(std::vector<std::string>& spoken) : mSpoken(spoken) {}
    void SpeakText(const std::string& text) override { mSpoken.push_back(text); }
    std::vector<std::string>& mSpoken;
};

// Four user presets in two packs; the results are ordered by name.
class PresetBrowsingTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE delivers timers and messages on the message thread; the test pumps them itself, so
        // its own thread takes that role.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        mManager.mPresetsRootFolder = (mRoot.GetPath() / "Presets").string();
        // The packs alternate so that ordering by name differs from ordering by pack.
        for (const auto& [pack, name] : std::vector<std::pair<std::string, std::string>>{
                 {"Keys", "Alpha"}, {"Pads", "Bravo"}, {"Keys", "Charlie"}, {"Pads", "Delta"}})
        {
            PresetData preset;
            preset.mId.mName = name;
            preset.mId.mInstrumentId = kBrowsedInstrument;
            preset.mParameterValues = {{"Volume", 0.5f}};
            // Gives for instance "User/Keys/Alpha" below the instrument's folder. The pack name is
            // not set in the preset's id, only in this path.
            const fs::path file = fs::path(mManager.mPresetsRootFolder) /
                                  GetInstrumentName(kBrowsedInstrument) / "User" / pack / name;
            ASSERT_TRUE(IPresetManager::WritePresetFile(file.string(), preset)) << file;
        }
        // Comes after the files are written, so that the new browser finds all four.
        MakeBrowser();
    }

    // A browser of its own for each case, nothing highlighted yet.
    void MakeBrowser()
    {
        // Installed in the manager, which finds the files to load through it.
        mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            "", &mManager, std::vector<std::string>{GetInstrumentName(kBrowsedInstrument)}));
        mBrowser = &mManager.GetPresetBrowserController();
        // The database is filled in the background, so the results are counted only after the
        // wait. The cases rely on exactly four rows: Alpha, Bravo, Charlie, Delta.
        ASSERT_TRUE(mBrowser->WaitForDatabase(std::chrono::seconds(20)));
        ASSERT_EQ(mBrowser->GetResultIds().size(), 4u);
        mBrowser->SetTextToSpeechManager(std::make_unique<BrowsingSpeechRecorder>(mSpoken));
        mBrowser->mSpeechOn = true;
    }

    // Makes name (empty: a preset that is not in the results) the preset
    // the manager has loaded.
    void Loaded(const std::string& name)
    {
        PresetDataId& id = mManager.GetCurrentPresetRef().mId;
        // Cleared first, so an empty name leaves an id that matches no row.
        id = PresetDataId();
        if (name.empty())
            return;
        for (const PresetDataId& row : mBrowser->GetResultIds())
            if (row.mName == name)
                id = row;
        // Catches a name that no row has, which would otherwise pass for the case of nothing
        // loaded.
        ASSERT_EQ(id.mName, name);
    }

    // Delivers messages until done says so or two seconds have passed.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the first pump and once more on return, so success on the
        // very last pump still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < end)
            dialog_test::PumpMessages(5);
        return done();
    }

    // Members are destroyed in reverse order: the manager goes first with its browser and speech
    // recorder, then the vector the recorder refers to, then the folder.
    Velkaro::Testing::TempRoot mRoot{"tavorin-preset-browsing"};
    std::vector<std::string> mSpoken;
    BrowsingLoadRecorder mManager;
    PresetBrowserController* mBrowser = nullptr;
};

TEST_F(PresetBrowsingTree, BrowseStepsMoveTheHighlightAndStopAtTheEnds)
{
    struct Step
    {
        int32_t step;
        float fraction;
    };
    // In the fraction case from Bravo, 0.3 makes no step, and 0.3 more gives 0.6, past 0.55, so
    // Charlie. After a whole step to Delta, -0.3 twice leads back to Charlie. The closing 0.5 does
    // nothing: the sum starts afresh after a step, since a leftover 0.4 would have made 0.9. In
    // the last case, 1 with 0.6 counts as two steps, Alpha to Charlie.
    const struct
    {
        const char* what;
        std::string loaded;
        std::vector<Step> steps;
        std::vector<std::string> highlighted; // after each step; "" none
    } cases[] = {
        {"forward from nothing starts at the first",
         "",
         {{1, 0}, {1, 0}, {-1, 0}, {-1, 0}},
         {"Alpha", "Bravo", "Alpha", "Alpha"}},
        {"back from nothing starts at the last", "", {{-1, 0}, {-1, 0}}, {"Delta", "Charlie"}},
        {"a longer step from nothing", "", {{3, 0}}, {"Charlie"}},
        {"no step from nothing highlights nothing", "", {{0, 0}}, {""}},
        {"the loaded preset is the start", "Charlie", {{1, 0}, {1, 0}, {0, 0}}, {"Delta", "Delta", "Delta"}},
        {"fractions add up to a whole step at 0.55",
         "Bravo",
         {{0, 0.3f}, {0, 0.3f}, {1, 0}, {0, -0.3f}, {0, -0.3f}, {0, 0.5f}},
         {"Bravo", "Charlie", "Delta", "Delta", "Charlie", "Charlie"}},
        {"a fraction adds to the step it comes with",
         "Alpha",
         {{1, 0.6f}, {-1, -0.6f}},
         {"Charlie", "Alpha"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new browser forgets the highlight and the summed fraction of the case before. Loaded
        // has to follow it, as it searches the new browser's results.
        MakeBrowser();
        Loaded(c.loaded);
        std::vector<std::string> seen;
        for (const Step& s : c.steps)
        {
            const HardwareDisplayName record = mBrowser->BrowsePresets(s.step, s.fraction);
            EXPECT_EQ(record, mBrowser->GetHighlightedDisplayName());
            seen.push_back(record.name);
        }
        EXPECT_EQ(seen, c.highlighted);
    }
}

TEST_F(PresetBrowsingTree, AStepShowsPackAndNameAndIsSpoken)
{
    // From nothing, the first step lands on the first row, so two steps reach the second, Bravo.
    EXPECT_EQ(mBrowser->BrowsePresets(2, 0.0f), (HardwareDisplayName{"Pads", "Bravo"}));
    EXPECT_EQ(mBrowser->mSpokenPrefix, "Browsing presets, ");
    EXPECT_TRUE(mBrowser->mSpokenPrefixChanged);
    // The two spaces are expected: the prefix ends in one and another precedes the name. Only the
    // row arrived at is spoken, not Alpha on the way.
    EXPECT_EQ(mSpoken, std::vector<std::string>{"Browsing presets,  Bravo"});
    EXPECT_TRUE(mManager.mLoads.empty()) << "browsing loads nothing";
    // Leaving filter browsing answers the highlighted preset.
    mBrowser->mFilterBrowsing = true;
    EXPECT_EQ(mBrowser->ActivateFilterPreset(), (HardwareDisplayName{"Pads", "Bravo"}));
    EXPECT_FALSE(mBrowser->mFilterBrowsing);
}

TEST_F(PresetBrowsingTree, ValidateLoadsTheHighlightedPresetOnly)
{
    mBrowser->ValidateHighlighted();
    EXPECT_TRUE(mManager.mLoads.empty()) << "nothing highlighted, nothing loaded";
    // Three steps from nothing end on the third row, Charlie.
    mBrowser->BrowsePresets(3, 0.0f);
    mBrowser->ValidateHighlighted();
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Charlie@0"});
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mPackName, "Keys");
    // The next steps start from the preset now loaded.
    EXPECT_EQ(mBrowser->SelectNextPreset(false).first.name, "Delta");
}

TEST_F(PresetBrowsingTree, PreviousAndNextLoadTheNeighboursOfTheLoadedPreset)
{
    // At the end without going round, nothing is loaded and the answer is false, yet the highlight
    // is on the loaded Delta. A refused load also answers false, but it leaves the highlight on
    // the preset that was tried.
    const struct
    {
        const char* what;
        std::string loaded;
        bool next;
        bool wrap;
        std::string refused;
        std::vector<std::string> loads;
        std::string highlighted;
        bool answer;
    } cases[] = {
        {"next", "Bravo", true, true, "", {"Charlie@0"}, "Charlie", true},
        {"previous", "Bravo", false, false, "", {"Alpha@0"}, "Alpha", true},
        {"next past the end goes round", "Delta", true, true, "", {"Alpha@0"}, "Alpha", true},
        {"previous past the start goes round", "Alpha", false, true, "", {"Delta@0"}, "Delta", true},
        {"without going round the end stays", "Delta", true, false, "", {}, "Delta", false},
        {"next of a preset not listed is the first", "", true, false, "", {"Alpha@0"}, "Alpha", true},
        {"previous of a preset not listed is the last", "", false, false, "", {"Delta@0"}, "Delta", true},
        {"a preset that does not load", "Bravo", true, true, "Charlie", {"Charlie@0"}, "Charlie", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeBrowser();
        Loaded(c.loaded);
        // The manager outlives the browsers made for each case, so its record has to be emptied
        // here. An empty mRefused refuses none of the presets, as all have names.
        mManager.mLoads.clear();
        mManager.mRefused = c.refused;
        const auto [record, loaded] =
            c.next ? mBrowser->SelectNextPreset(c.wrap) : mBrowser->SelectPreviousPreset(c.wrap);
        EXPECT_EQ(mManager.mLoads, c.loads);
        EXPECT_EQ(record.name, c.highlighted);
        EXPECT_EQ(mBrowser->GetHighlightedDisplayName().name, c.highlighted);
        EXPECT_EQ(loaded, c.answer);
    }
}

TEST_F(PresetBrowsingTree, TheTimedSelectionLoadsTheHighlightWhenItsTimerFires)
{
    // 0.4 is below 0.55, so nothing is highlighted, but it stays in the sum. If the selections
    // below kept it, the later 0.3 would make 0.7 and step on to Charlie.
    mBrowser->BrowsePresets(0, 0.4f);
    // This highlights Alpha and starts the timer at 10; the second call moves on to Bravo. With
    // false alone the interval is 1000, as checked further down, so 10 shows that the second call
    // did not restart it.
    mBrowser->SelectPresetWithTimeout(1, true);
    mBrowser->SelectPresetWithTimeout(1, false);
    // The first selection's timer keeps running.
    EXPECT_EQ(mBrowser->getTimerInterval(PresetBrowserController::kSelectionTimer), 10);
    EXPECT_EQ(mBrowser->GetHighlightedDisplayName().name, "Bravo");
    // The fraction summed before was dropped: this one alone makes no step.
    EXPECT_EQ(mBrowser->BrowsePresets(0, 0.3f).name, "Bravo");
    // The timer's callback needs this thread to deliver messages, so nothing can load before the
    // pumping starts.
    EXPECT_TRUE(mManager.mLoads.empty()) << "not before the timer fires";
    ASSERT_TRUE(PumpUntil([this] { return !mManager.mLoads.empty(); }));
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Bravo@0"});
    // The selection fires once: the timer is stopped by the time the preset has loaded.
    EXPECT_FALSE(mBrowser->isTimerRunning(PresetBrowserController::kSelectionTimer));

    // A stopped selection loads nothing.
    mManager.mLoads.clear();
    mBrowser->SelectPresetWithTimeout(1, false);
    EXPECT_EQ(mBrowser->getTimerInterval(PresetBrowserController::kSelectionTimer), 1000);
    mBrowser->stopTimer(PresetBrowserController::kSelectionTimer);
    dialog_test::PumpMessages(30);
    EXPECT_TRUE(mManager.mLoads.empty());
}

TEST_F(PresetBrowsingTree, AReloadedSlotBringsTheHighlightToItsPreset)
{
    // Puts the highlight on Alpha, which no case expects, so the first reload has to move it.
    mBrowser->BrowsePresets(1, 0.0f);
    struct Case
    {
        int slot;
        std::string highlighted;
    };
    PresetData& current = mManager.GetCurrentPresetRef();
    Loaded("Delta");
    // Row 2 is Charlie, counted from 0, while the current preset itself is Delta.
    current.mSlots = {mBrowser->GetResultIds()[2]};
    // Slot 0 stands for the current preset and slot 1 for the first element of mSlots. Slots 2 and
    // -1 have no preset and leave the highlight on Charlie, which is why they come last.
    for (const Case& c : {Case{0, "Delta"}, Case{1, "Charlie"}, Case{2, "Charlie"}, Case{-1, "Charlie"}})
    {
        mBrowser->SlotReloaded(c.slot);
        EXPECT_EQ(mBrowser->GetHighlightedDisplayName().name, c.highlighted) << c.slot;
    }
    // The slot's preset is the current one too: next steps from it.
    mManager.mLoads.clear();
    // Bravo comes just before Charlie; a step that still started from Delta would have loaded
    // Charlie instead.
    mBrowser->SelectPreviousPreset(false);
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Bravo@0"});
}

} // namespace
