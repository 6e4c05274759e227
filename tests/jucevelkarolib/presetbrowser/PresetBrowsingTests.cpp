// ctest-labels: tsan
// Browsing the result list from a controller keyboard: the highlighted
// entry and its steps, validate, previous and next, the timed selection,
// and the filter views that narrow the results, over a small presets tree
// written by the preset writer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "platform/toolkit/ToolkitScope.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::GetInstrumentName;
using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;

constexpr uint32_t kBrowsedInstrument = 53;

// Records every load; a preset named mRefused does not load.
class BrowsingLoadRecorder final : public IPresetManager
{
public:
    bool Load(PresetData& preset, int slot) override
    {
        mLoads.push_back(preset.mId.mName + "@" + std::to_string(slot));
        if (preset.mId.mName == mRefused)
            return false;
        GetCurrentPresetRef() = preset;
        return true;
    }
    std::vector<std::string> mLoads;
    std::string mRefused;
};

class BrowsingSpeechRecorder final : public Velkaro::JuceVelkaroLib::ITextToSpeechManager
{
public:
    explicit BrowsingSpeechRecorder(std::vector<std::string>& spoken) : mSpoken(spoken) {}
    void SpeakText(const std::string& text) override { mSpoken.push_back(text); }
    std::vector<std::string>& mSpoken;
};

// Four user presets in two packs; the results are ordered by name. Their
// types: Bass (subtypes Hard Bass and Sub Bass) and Pad (one subtype).
class PresetBrowsingTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        mManager.mPresetsRootFolder = (mRoot.GetPath() / "Presets").string();
        const struct
        {
            const char* pack;
            const char* name;
            const char* type;
            const char* subtype;
        } presets[] = {{"Keys", "Alpha", "Bass", "Sub Bass"},
                       {"Pads", "Bravo", "Pad", "Bright Pad"},
                       {"Keys", "Charlie", "Bass", "Hard Bass"},
                       {"Pads", "Delta", "Bass", "Sub Bass"}};
        for (const auto& [pack, name, type, subtype] : presets)
        {
            PresetData preset;
            preset.mId.mName = name;
            preset.mId.mInstrumentId = kBrowsedInstrument;
            preset.mId.mType = preset.mId.mLegacyType = type;
            preset.mId.mSubtype = subtype;
            preset.mParameterValues = {{"Volume", 0.5f}};
            const fs::path file = fs::path(mManager.mPresetsRootFolder) /
                                  GetInstrumentName(kBrowsedInstrument) / "User" / pack / name;
            ASSERT_TRUE(IPresetManager::WritePresetFile(file.string(), preset)) << file;
        }
        MakeBrowser();
    }

    // A browser of its own for each case, nothing highlighted yet.
    void MakeBrowser()
    {
        // Installed in the manager, which finds the files to load through it.
        mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            "", &mManager, std::vector<std::string>{GetInstrumentName(kBrowsedInstrument)}));
        mBrowser = &mManager.GetPresetBrowserController();
        ASSERT_TRUE(mBrowser->WaitForDatabase(Velkaro::Testing::kWaitBound));
        ASSERT_EQ(mBrowser->GetResultIds().size(), 4u);
        // The filter columns list what the pass indexed.
        mBrowser->UpdateSmartFilledControllers(false);
        mBrowser->SetTextToSpeechManager(std::make_unique<BrowsingSpeechRecorder>(mSpoken));
        mBrowser->mSpeechOn = true;
    }

    // Makes name (empty: a preset that is not in the results) the preset
    // the manager has loaded.
    void Loaded(const std::string& name)
    {
        PresetDataId& id = mManager.GetCurrentPresetRef().mId;
        id = PresetDataId();
        if (name.empty())
            return;
        for (const PresetDataId& row : mBrowser->GetResultIds())
            if (row.mName == name)
                id = row;
        ASSERT_EQ(id.mName, name);
    }

    // Delivers messages until done says so.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        return dialog_test::PumpUntil(
            done, static_cast<int>(std::chrono::milliseconds(Velkaro::Testing::kWaitBound).count()));
    }

    // Up before the browser and down after it: the toolkit's timer thread,
    // which the browser's timers start, ends with the toolkit, not after the
    // program's statics are gone.
    Velkaro::Platform::ToolkitScope mJuce;
    Velkaro::Testing::TempRoot mRoot{"tavorin-preset-browsing"};
    std::vector<std::string> mSpoken;
    BrowsingLoadRecorder mManager;
    PresetBrowserController* mBrowser = nullptr;
};

// The keyboard walks what the browser's list shows: the recently opened
// presets only once the list shows them, and the variations column's choice.
TEST_F(PresetBrowsingTree, TheWalkedPresetsFollowTheRecentListAndTheVariationsColumn)
{
    auto& db = mBrowser->GetModel().GetDatabase();
    ASSERT_EQ(
        db.execute("INSERT INTO Variations (key_id, name) VALUES (901, 'Solo'), (902, 'Duo');"
                   "UPDATE Preset_Id SET time_last_open = 5 WHERE name IN ('Charlie', 'Alpha');"
                   "UPDATE Preset_Id SET instrument_variation_key_id = 901 WHERE name IN ('Alpha', 'Bravo');"
                   "UPDATE Preset_Id SET instrument_variation_key_id = 902 WHERE name = 'Delta';"),
        0);
    mBrowser->UpdateSmartFilledControllers(false);
    const auto names = [this]
    {
        std::vector<std::string> listed;
        for (const PresetDataId& id : mBrowser->GetResultIds())
            listed.push_back(id.mName);
        return listed;
    };
    struct Case
    {
        const char* mWhat;
        bool mRecent;
        std::vector<std::string> mVariations;
        std::vector<std::string> mWalked;
    };
    const Case cases[] = {
        {"everything", false, {}, {"Alpha", "Bravo", "Charlie", "Delta"}},
        {"one variation", false, {"Solo"}, {"Alpha", "Bravo"}},
        {"either variation", false, {"Solo", "Duo"}, {"Alpha", "Bravo", "Delta"}},
        // The recent list stays until another list is asked for.
        {"the recently opened ones, by name", true, {}, {"Alpha", "Charlie"}},
        {"recent and of one variation", true, {"Solo"}, {"Alpha"}},
    };
    for (const Case& c : cases)
    {
        if (c.mRecent)
            mBrowser->ShowRecent();
        else
            mBrowser->ResetFilters(false);
        mBrowser->GetFilterVariationsController().SetSelectedItems(c.mVariations, false);
        EXPECT_EQ(names(), c.mWalked) << c.mWhat;
    }
}

TEST_F(PresetBrowsingTree, BrowseStepsMoveTheHighlightAndGoRoundAtTheEnds)
{
    struct Step
    {
        int32_t step;
        float fraction;
    };
    const struct
    {
        const char* what;
        std::string loaded;
        std::vector<Step> steps;
        std::vector<std::string> highlighted; // after each step; "" none
    } cases[] = {
        {"from nothing the walk starts on the first",
         "",
         {{1, 0}, {1, 0}, {-1, 0}, {-1, 0}},
         {"Bravo", "Charlie", "Bravo", "Alpha"}},
        {"back from nothing goes round to the last", "", {{-1, 0}, {-1, 0}}, {"Delta", "Charlie"}},
        {"a longer step from nothing", "", {{3, 0}}, {"Delta"}},
        {"no step from nothing stands on the first", "", {{0, 0}}, {"Alpha"}},
        {"the loaded preset is the start and the end goes round",
         "Charlie",
         {{1, 0}, {1, 0}, {0, 0}, {-2, 0}},
         {"Delta", "Alpha", "Alpha", "Charlie"}},
        {"fractions add up to a whole step at 0.55",
         "Bravo",
         // The whole step is taken off the remainder: 0.6 leaves -0.4.
         {{0, 0.3f}, {0, 0.3f}, {1, 0}, {0, -0.3f}, {0, -0.3f}, {0, 0.5f}},
         {"Bravo", "Charlie", "Delta", "Charlie", "Charlie", "Charlie"}},
        {"fractions add up to a whole step back at -0.55",
         "Bravo",
         {{0, -0.3f}, {0, -0.3f}},
         {"Bravo", "Alpha"}},
        {"a fraction adds to the step it comes with",
         "Alpha",
         {{1, 0.6f}, {-1, -0.6f}},
         {"Charlie", "Alpha"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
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
    EXPECT_EQ(mBrowser->BrowsePresets(1, 0.0f), (HardwareDisplayName{"Pads", "Bravo"}));
    EXPECT_EQ(mBrowser->mSpokenPrefix, "Browsing presets, ");
    EXPECT_TRUE(mBrowser->mSpokenPrefixChanged);
    EXPECT_EQ(mSpoken, std::vector<std::string>{"Browsing presets,  Bravo"});
    EXPECT_TRUE(mManager.mLoads.empty()) << "browsing loads nothing";
    // Leaving filter browsing answers the highlighted preset.
    mBrowser->mFilterBrowsing = true;
    EXPECT_EQ(mBrowser->ResetNavigation(), (HardwareDisplayName{"Pads", "Bravo"}));
    EXPECT_FALSE(mBrowser->mFilterBrowsing);
}

TEST_F(PresetBrowsingTree, ValidateLoadsTheHighlightedPresetOnly)
{
    mBrowser->ValidateHighlighted();
    EXPECT_TRUE(mManager.mLoads.empty()) << "nothing highlighted, nothing loaded";
    mBrowser->BrowsePresets(2, 0.0f);
    mBrowser->ValidateHighlighted();
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Charlie@0"});
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mPackName, "Keys");
    // The next steps start from the preset now loaded.
    EXPECT_EQ(mBrowser->SelectNextPreset(false).first.name, "Delta");
}

TEST_F(PresetBrowsingTree, PreviousAndNextLoadTheNeighboursOfTheLoadedPreset)
{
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
    mBrowser->BrowsePresets(0, 0.4f);
    mBrowser->SelectPresetWithTimeout(1, false);
    EXPECT_EQ(mBrowser->getTimerInterval(PresetBrowserController::kSelectionTimer), 1000);
    mBrowser->SelectPresetWithTimeout(1, true);
    // Every step starts the wait anew, with its own delay.
    EXPECT_EQ(mBrowser->getTimerInterval(PresetBrowserController::kSelectionTimer), 10);
    EXPECT_EQ(mBrowser->GetHighlightedDisplayName().name, "Charlie");
    // The fraction summed before was dropped: this one alone makes no step.
    EXPECT_EQ(mBrowser->BrowsePresets(0, 0.3f).name, "Charlie");
    EXPECT_TRUE(mManager.mLoads.empty()) << "not before the timer fires";
    ASSERT_TRUE(PumpUntil([this] { return !mManager.mLoads.empty(); }));
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Charlie@0"});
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
    mBrowser->BrowsePresets(1, 0.0f);
    struct Case
    {
        int slot;
        std::string highlighted;
    };
    PresetData& current = mManager.GetCurrentPresetRef();
    Loaded("Delta");
    current.mSlots = {mBrowser->GetResultIds()[2]};
    for (const Case& c : {Case{0, "Delta"}, Case{1, "Charlie"}, Case{2, "Charlie"}, Case{-1, "Charlie"}})
    {
        mBrowser->SlotReloaded(c.slot);
        EXPECT_EQ(mBrowser->GetHighlightedDisplayName().name, c.highlighted) << c.slot;
    }
    // The slot's preset is the current one too: next steps from it.
    mManager.mLoads.clear();
    mBrowser->SelectPreviousPreset(false);
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Bravo@0"});
}

// The keyboard's filter controls, as the plug-in object calls them.
enum class FilterKey
{
    kCategory, // "Active Filter Category"
    kTurn,     // "Browse Filter"
    kValidate, // "Validate Filter"
    kBack,     // "Browse Back"
    kPresets,  // "Active Filter Preset"
    kClear,    // "Clear Filters": answers the highlight afterwards
};

struct FilterPress
{
    FilterKey key;
    int32_t step = 0;
    float fraction = 0.0f;
};

HardwareDisplayName PressFilterKey(PresetBrowserController& browser, const FilterPress& press)
{
    switch (press.key)
    {
    case FilterKey::kCategory:
        return browser.ActivateFilterCategory();
    case FilterKey::kTurn:
        return browser.StepFilter(press.step, press.fraction);
    case FilterKey::kValidate:
        return browser.ActivateFilter(true);
    case FilterKey::kBack:
        return browser.NavigateBack(1.0f);
    case FilterKey::kPresets:
        return browser.ResetNavigation();
    case FilterKey::kClear:
        browser.ResetFilters(true);
        return browser.GetHighlightedDisplayName();
    }
    return {};
}

std::vector<std::string> ResultNames(const PresetBrowserController& browser)
{
    std::vector<std::string> names;
    for (const PresetDataId& id : browser.GetResultIds())
        names.push_back(id.mName);
    return names;
}

TEST_F(PresetBrowsingTree, FilterControlsWalkTheViewsAndNarrowTheResults)
{
    using K = FilterKey;
    struct Step
    {
        FilterPress press;
        HardwareDisplayName shown;
    };
    const std::vector<std::string> all{"Alpha", "Bravo", "Charlie", "Delta"};
    const struct
    {
        const char* what;
        std::string loaded;
        std::vector<Step> steps;
        bool filterBrowsing; // at the end
        std::vector<std::string> results;
    } cases[] = {
        {"the types, stopping at the last one; back on the first ends navigation",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kTurn, 1}, {"Types", "Pad"}},
          {{K::kTurn, 1}, {"Types", "Pad"}},
          {{K::kTurn, -1}, {"Types", "Bass"}},
          {{K::kTurn, -1}, {}}},
         true,
         all},
        {"fractions add up to whole steps, the remainder kept",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kTurn, 0, 0.3f}, {"Types", "Bass"}},
          {{K::kTurn, 0, 0.3f}, {"Types", "Pad"}},
          {{K::kTurn, 0, -0.3f}, {"Types", "Bass"}}},
         true,
         all},
        {"the first turn enters the types",
         "",
         {{{K::kTurn, 1}, {"Types", "Bass"}}, {{K::kTurn, 1}, {"Types", "Pad"}}},
         true,
         all},
        {"a type goes on to its subtypes, a subtype to its presets",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kTurn, 1}, {"Bass", "Sub Bass"}},
          {{K::kValidate}, {"Sub Bass", ""}}},
         true,
         {"Alpha", "Delta"}},
        {"a turn on a list of presets goes back up to the types",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kValidate}, {"Hard Bass", ""}},
          {{K::kTurn, 1}, {"Types", "Bass"}}},
         true,
         all},
        {"a type with one subtype shows its presets at once",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kTurn, 1}, {"Types", "Pad"}},
          {{K::kValidate}, {"Bright Pad", ""}}},
         true,
         {"Bravo"}},
        {"the loaded preset stays highlighted when it passes the filter",
         "Delta",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kTurn, 1}, {"Bass", "Sub Bass"}},
          {{K::kValidate}, {"Sub Bass", ""}},
          {{K::kPresets}, {"Pads", "Delta"}}},
         false,
         {"Alpha", "Delta"}},
        {"a highlight the filter drops moves into the results",
         "Bravo",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kValidate}, {"Hard Bass", ""}},
          {{K::kPresets}, {"Keys", "Charlie"}}},
         false,
         {"Charlie"}},
        {"back goes up one level, applying the level above again",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kTurn, 1}, {"Bass", "Sub Bass"}},
          {{K::kValidate}, {"Sub Bass", ""}},
          {{K::kBack}, {"Bass", "Hard Bass"}},
          {{K::kBack}, {"Types", "Bass"}}},
         true,
         all},
        {"back from the presets keeps the type",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kValidate}, {"Hard Bass", ""}},
          {{K::kBack}, {"Bass", "Hard Bass"}}},
         true,
         {"Alpha", "Charlie", "Delta"}},
        {"leaving keeps the filter, entering again highlights it",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kTurn, 1}, {"Types", "Pad"}},
          {{K::kValidate}, {"Bright Pad", ""}},
          {{K::kPresets}, {"Pads", "Bravo"}},
          {{K::kCategory}, {"Types", "Pad"}}},
         true,
         {"Bravo"}},
        {"outside filter browsing validate answers the highlighted preset",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kValidate}, {"Hard Bass", ""}},
          {{K::kPresets}, {"Keys", "Charlie"}},
          {{K::kValidate}, {"Keys", "Charlie"}}},
         false,
         {"Charlie"}},
        {"with no filter and no highlight validate does nothing", "", {{{K::kValidate}, {}}}, false, all},
        {"clearing keeps the level the tree stands on",
         "",
         {{{K::kCategory}, {"Types", "Bass"}},
          {{K::kValidate}, {"Bass", "Hard Bass"}},
          {{K::kTurn, 1}, {"Bass", "Sub Bass"}},
          {{K::kValidate}, {"Sub Bass", ""}},
          {{K::kClear}, {"Sub Bass", ""}}},
         true,
         all},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeBrowser();
        Loaded(c.loaded);
        std::size_t at = 0;
        for (const Step& s : c.steps)
        {
            SCOPED_TRACE(at++);
            const HardwareDisplayName shown = PressFilterKey(*mBrowser, s.press);
            EXPECT_EQ(shown, s.shown);
            EXPECT_EQ(mBrowser->GetHighlightedDisplayName(), shown);
        }
        EXPECT_EQ(mBrowser->mFilterBrowsing, c.filterBrowsing);
        EXPECT_EQ(ResultNames(*mBrowser), c.results);
    }
    EXPECT_TRUE(mManager.mLoads.empty()) << "filters load nothing before the presets' view";
}

TEST_F(PresetBrowsingTree, TheFilterNarrowsWhatPresetStepsAndLoadsWalk)
{
    for (const FilterPress press : {FilterPress{FilterKey::kCategory}, FilterPress{FilterKey::kValidate},
                                    FilterPress{FilterKey::kTurn, 1}, FilterPress{FilterKey::kValidate}})
        PressFilterKey(*mBrowser, press);
    ASSERT_EQ(ResultNames(*mBrowser), (std::vector<std::string>{"Alpha", "Delta"}));
    EXPECT_TRUE(mBrowser->GetSelectedTypes().empty()) << "the subtype replaced the type";

    // On a list of presets the filter push loads the highlighted one when
    // the keyboard browses that list.
    EXPECT_EQ(mBrowser->BrowsePresets(5, 0.0f), (HardwareDisplayName{"Pads", "Delta"}));
    EXPECT_EQ(mBrowser->ActivateFilter(true), (HardwareDisplayName{"Sub Bass", ""}));
    EXPECT_TRUE(mManager.mLoads.empty());
    mBrowser->mBrowsingPresetList = true;
    EXPECT_EQ(mBrowser->ActivateFilter(true), (HardwareDisplayName{"Sub Bass", "Delta"}));
    EXPECT_EQ(mManager.mLoads, std::vector<std::string>{"Delta@0"});
    // Next and previous go round, or stop, inside the narrowed results.
    EXPECT_EQ(mBrowser->SelectNextPreset(true), std::make_pair(HardwareDisplayName{"Keys", "Alpha"}, true));
    EXPECT_EQ(mBrowser->SelectPreviousPreset(false),
              std::make_pair(HardwareDisplayName{"Keys", "Alpha"}, false));
    EXPECT_EQ(mManager.mLoads, (std::vector<std::string>{"Delta@0", "Alpha@0"}));

    mBrowser->ResetNavigation();
    EXPECT_EQ(ResultNames(*mBrowser), (std::vector<std::string>{"Alpha", "Delta"})) << "the filter stays";
    mBrowser->ResetFilters(true);
    EXPECT_EQ(ResultNames(*mBrowser).size(), 4u);
    EXPECT_TRUE(mBrowser->GetSelectedTypes().empty());
    EXPECT_FALSE(mBrowser->mFilterBrowsing);
    EXPECT_EQ(mBrowser->SelectNextPreset(false).first.name, "Bravo");
}

TEST_F(PresetBrowsingTree, TheSummaryCountsThePresetsOfThePresetsViewOnly)
{
    const struct
    {
        FilterPress press;
        std::string prefix; // the summary of the answer
    } steps[] = {
        {{FilterKey::kCategory}, "Browsing Types, "},
        {{FilterKey::kValidate}, "Browsing Bass, "},
        {{FilterKey::kValidate}, "Browsing Hard Bass, 1 preset, "},
        {{FilterKey::kBack}, "Browsing Bass, "},
        {{FilterKey::kTurn, 1}, "Browsing Bass, "},
        {{FilterKey::kValidate}, "Browsing Sub Bass, 2 presets, "},
        // A turn on a list of presets goes back up to the types.
        {{FilterKey::kTurn, 1}, "Browsing Types, "},
        {{FilterKey::kPresets}, "Browsing Keys, "},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.prefix);
        mBrowser->GetBrowsingSummary(PressFilterKey(*mBrowser, s.press));
        EXPECT_EQ(mBrowser->mSpokenPrefix, s.prefix);
    }
    // A filter turn announces itself; a prefix is spoken once, before the
    // next text, and a text just spoken is not repeated.
    EXPECT_EQ(mSpoken, (std::vector<std::string>{
                           "Browsing Types,  Bass", "Browsing Bass,  Hard Bass",
                           "Browsing Hard Bass, 1 preset,  ", "Browsing Bass,  Hard Bass", "Sub Bass",
                           "Browsing Sub Bass, 2 presets,  ", "Bass", "Browsing Keys,  Alpha"}));
}

} // namespace
