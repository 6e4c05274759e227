// The multi-part preset loader built from GUI XML: which voices form a
// group, what a load, a move, a rename, a reset and a save of a voice do to
// the voices, the preset manager's lists, the parameters and the history.

#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"

#include <boost/any.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/preset/PresetMultiLoaderComponent.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

#include "BankParamWrapper.h"
#include "RecordingUndoSystem.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::GetInstrumentName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetLoaderComponent;
using Velkaro::JuceVelkaroLib::PresetMultiLoaderComponent;
using Velkaro::JuceVelkaroLib::PresetSavePopup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int_int;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_string;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SShared;

// Two calls with the same name give equal identities, and voices are grouped by that. Tests
// therefore choose the groups through the names alone.
PresetDataId Voice(const std::string& name)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = "Pack";
    id.mInstrumentId = 13;
    return id;
}

// A preset manager over a bank of voice parameters, whose loading brackets
// and history a test reads.
class VoicesPresetManager : public IPresetManager
{
public:
    // The bank is used by reference: loads and resets write into the caller's map, where the tests
    // read the results. The map must therefore outlive the manager.
    explicit VoicesPresetManager(std::map<std::string, float>& bank)
    {
        mPresetParamWrapper = std::make_unique<PresetTestSupport::BankWrapper>(bank, *this);
        // The preset's own name, Kit, is what a voice shows when the part list has no entry for
        // it.
        mCurrentPreset.mId = Voice("Kit");
        // Mode 1 makes the preset a multi. Grouping depends on it, since in mode 0 voices with
        // equal presets are not gathered into groups.
        mCurrentPreset.mId.mMode = 1;
    }
    // Records the call instead of passing it on to the base class, so a test can check that each
    // loading bracket is opened and closed, and for which slot.
    void SetPresetLoading(bool loading, int slot) override
    {
        mLoadingLog.push_back((loading ? "on " : "off ") + std::to_string(slot));
    }
    // A const method hands out a changeable undo system, which is why the member is mutable.
    Velkaro::WrapperLib::IUndoSystem* GetUndoSystem() const override { return &mUndo; }
    // Takes over the browser. A manager without one loads default values into the voices, which
    // some tests rely on.
    void AttachBrowser(std::unique_ptr<Velkaro::JuceVelkaroLib::PresetBrowserController> browser)
    {
        mPresetBrowserController = std::move(browser);
    }

    std::vector<std::string> mLoadingLog;
    mutable PresetTestSupport::RecordingUndoSystem mUndo;
};

// The presets a voice's menu offers, in every pack alike.
class VoicePresetsBrowser : public Velkaro::JuceVelkaroLib::PresetBrowserController
{
public:
    // The base class is built before mPresets, so the list is filled only once that constructor
    // has returned.
    VoicePresetsBrowser(IPresetManager* manager, std::vector<PresetDataId> presets)
        : PresetBrowserController("", manager, {"Tavorin"}), mPresets(std::move(presets))
    {
    }
    // Background work has to end while the overrides and mPresets still exist. In the base class's
    // destructor both would already be gone.
    ~VoicePresetsBrowser() override { StopBackgroundWork(); }
    std::vector<std::string> QueryPackNames(int32_t, int32_t, uint32_t) const override { return {"Pack"}; }
    // No types are offered, so the presets are reached through the pack alone.
    std::vector<std::string> QueryTypesOfPack(int32_t, const std::string&, int32_t, uint32_t) const override
    {
        return {};
    }
    // The filters are ignored: the same list in the same order is returned, which makes the
    // neighbours of a preset predictable when a test steps through it.
    std::vector<PresetDataId> QueryPresetsOfPack(int32_t, const std::string&, int32_t, const std::string&,
                                                 uint32_t) const override
    {
        return mPresets;
    }
    std::vector<PresetDataId> GetPresetsOfInstrument(int32_t, uint32_t) const override { return mPresets; }

    std::vector<PresetDataId> mPresets;
};

// One voice row: its loader, and the buttons and group label asked for.
std::string VoiceRow(int n, bool label, bool steps, bool single)
{
    // Numbers in titles start at 1, while the component's list of voices starts at 0: the row
    // titled 2 is GetVoices()[1].
    const std::string k = std::to_string(n);
    // The loader is the one part of a row that must exist. One test replaces the text
    // mode='single' to get another menu mode, so its spelling matters there.
    std::string row = "<presetloader title='PresetMultiLoader_Preset_Single" + k + "' x='0' y='" +
                      std::to_string(20 * n) + "' w='100' h='20' mode='single'/>";
    if (label)
        row += "<smartcomponent title='PresetMultiLoader_SC_Group" + k + "' x='110' y='0' w='20' h='20'/>";
    // Without these two buttons the voice's mPrevious and mNext are null, which the component has
    // to accept.
    if (steps)
        row += "<button title='PresetMultiLoader_Button_previous" + k +
               "' x='140' y='0' w='20' h='20'/>"
               "<button title='PresetMultiLoader_Button_next" +
               k + "' x='160' y='0' w='20' h='20'/>";
    if (single)
        row += "<button title='PresetMultiLoader_Button_Single" + k + "' x='180' y='0' w='20' h='20'/>";
    return row;
}

// Holds the parameter bank, a manager over it and a log of the signals. A test sets the voices
// first, then builds the loader, then acts on it and reads the results from these three.
class PresetMultiLoaderTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        // The base class must run first, because the builder used below is its work.
        TreeFixture::SetUp();
        // Registers the real button class, so that a voice's button pointers can refer to buttons
        // with a toggle state and a click.
        mComponents.Add("button", [](const Node*, const std::string& name, SShared&)
                        { return std::unique_ptr<SmartComponent>(std::make_unique<Button>(name, true)); });
        mBuilder->GetShared().mPresetManager = &mManager;
    }

    // Builds a loader of the voices' rows, beside the save dialog it needs,
    // and finds it.
    PresetMultiLoaderComponent* BuildLoader(const std::string& rows, int count = 3, bool savePopup = true)
    {
        // The dialogs are children of the same tree as the loader. Leaving them out gives the case
        // in which the build has to be refused.
        const std::string popup =
            savePopup ? "<preset-save-popup title='PresetSavePopup' x='50' y='50' w='300' h='140' hide='1'>"
                        "<label title='Toolbar_Save_Title' x='10' y='10' w='280' h='20'/>"
                        "<textbox title='Save Preset Name Editor' x='10' y='40' w='280' h='24'/>"
                        "<button title='Save Buttons Ok' x='10' y='100' w='80' h='24'/>"
                        "<button title='Save Buttons Cancel' x='100' y='100' w='80' h='24'/>"
                        "</preset-save-popup>"
                        "<message-popup title='MessagePopup' x='0' y='0' w='300' h='150' hide='1'>"
                        "<button title='MessagePopup Title' x='10' y='10' w='280' h='20'/>"
                        "<label title='MessagePopup Message' x='10' y='40' w='280' h='50'/>"
                        "<button title='MessagePopup Buttons 1' x='10' y='110' w='80' h='30'/>"
                        "<button title='MessagePopup Buttons 2' x='100' y='110' w='80' h='30'/>"
                        "</message-popup>"
                      : "";
        WriteGui("multi_gui.xml", "<rootnode><components x='0' y='0' w='400' h='300'>"
                                  "<presetmultiloader title='Voices' x='0' y='0' w='400' h='300' nb-child='" +
                                      std::to_string(count) + "'>" + rows + "</presetmultiloader>" + popup +
                                      "</components></rootnode>");
        // A fresh tree and builder for every build.
        mBuilder.reset();
        // The old builder was given a plain pointer to the old root, so it is gone before that
        // root is replaced.
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mSlotIndex);
        // A new builder knows neither the component types nor the manager, so both are handed over
        // again for every build.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        if (!Build("multi_gui.xml"))
            return nullptr;
        auto* loader = dynamic_cast<PresetMultiLoaderComponent*>(Component("Voices"));
        // Listening starts after the build, so signals sent while the tree was being made are not
        // in the log.
        if (loader != nullptr)
            Listen(*loader);
        return loader;
    }

    // Writes four different signals into one list, so a test can check their order across signals
    // as well as their values.
    void Listen(PresetMultiLoaderComponent& loader)
    {
        SignalSlotEntry entry;
        ASSERT_TRUE(loader.GetSignal("Children_State_Changed", entry));
        // The entry holds a pointer to the signal in a boost::any. The cast must name the exact
        // type, otherwise it throws bad_any_cast. The same applies to the three casts below.
        boost::any_cast<SignalOf<e_void_int_int>*>(entry.value)
            ->connect([this](int voice, int on)
                      { mSignals.push_back("state " + std::to_string(voice) + "=" + std::to_string(on)); });
        ASSERT_TRUE(loader.GetSignal("CurrentGroupChanged_PresetName", entry));
        boost::any_cast<SignalOf<e_void_string>*>(entry.value)
            ->connect([this](const std::string& name) { mSignals.push_back("name " + name); });
        ASSERT_TRUE(loader.GetSignal("CurrentGroupChanged_Id", entry));
        boost::any_cast<SignalOf<e_void_string>*>(entry.value)
            ->connect([this](const std::string& id) { mSignals.push_back("group " + id); });
        ASSERT_TRUE(loader.GetSignal("SingleWasReset", entry));
        boost::any_cast<SignalOf<e_void_int>*>(entry.value)
            ->connect([this](int voice) { mSignals.push_back("reset " + std::to_string(voice)); });
    }

    // Writes straight into the current preset and tells no one. A loader that already exists shows
    // the change only after CurrentPresetChanged, so this is called before building.
    void SetVoices(const std::vector<std::string>& names, int32_t mode = 1)
    {
        PresetData& current = mManager.GetCurrentPresetRef();
        current.mId.mMode = mode;
        // Earlier parts are removed, which also lets one test run several cases on the same
        // manager.
        current.mSlots.clear();
        for (const std::string& name : names)
            current.mSlots.push_back(Voice(name));
    }

    // Group ids count from 0 here, whereas the signals, labels and menus show them counted from 1.
    static std::vector<int32_t> Groups(const PresetMultiLoaderComponent& loader)
    {
        std::vector<int32_t> groups;
        for (const auto& voice : loader.GetVoices())
            groups.push_back(voice.mGroupId);
        return groups;
    }

    // The voices' values all differ, and none equals 0.5, the default. A value found after an
    // action therefore tells where it came from. The bank is declared before the manager, which
    // keeps a reference to it.
    std::map<std::string, float> mBank{
        {"Voice1_Cutoff", 0.1f}, {"Voice2_Cutoff", 0.2f}, {"Voice3_Cutoff", 0.3f}, {"Global", 0.9f}};
    VoicesPresetManager mManager{mBank};
    std::vector<std::string> mSignals;
    // The part slot the built GUI belongs to; 0 is the preset itself.
    int mSlotIndex = 0;
};

// Gives each voice a group label, but the step buttons to the first voice alone, so both forms of
// row are present.
std::string LabelledRows(int count)
{
    std::string rows;
    for (int n = 1; n <= count; ++n)
        rows += VoiceRow(n, true, n == 1, false);
    return rows;
}

TEST_F(PresetMultiLoaderTest, TheBuilderMakesTheVoicesAndRefusesAVoiceWithoutLoader)
{
    SetVoices({"A", "B", "A"});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(loader->GetVoices().size(), 3u);
    // This reference points into the first tree and is not used after the next BuildLoader call
    // below, which destroys that tree.
    const auto& first = loader->GetVoices()[0];
    EXPECT_NE(first.mPrevious, nullptr);
    EXPECT_NE(first.mNext, nullptr);
    EXPECT_EQ(loader->GetVoices()[1].mNext, nullptr) << "optional buttons may be missing";
    EXPECT_FALSE(first.mLoader->FollowsCurrentPreset()) << "the voices' loaders are shown by the component";

    // Two voices are announced but one row is given. The build must fail and name the loader it
    // could not find.
    EXPECT_EQ(BuildLoader(VoiceRow(1, true, false, false), 2), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("PresetMultiLoader_Preset_Single2"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_NE(BuildLoader("", 0), nullptr) << "no voices is allowed";
    // The rows are complete here, so the refusal can only come from the missing save dialog.
    EXPECT_EQ(BuildLoader(LabelledRows(3), 3, false), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("preset save popup"), std::string::npos)
        << mBuilder->GetLastError();
}

// The GUI of part slot n shows the parts of that slot's preset, the last
// slot included; a slot the preset lacks falls back to the preset's parts.
// A voice past the end of the list shows the level's own preset.
TEST_F(PresetMultiLoaderTest, TheGuiOfAPartSlotShowsThatSlotsParts)
{
    SetVoices({"A", "B"});
    PresetData& current = mManager.GetCurrentPresetRef();
    current.mId.mName = "Whole";
    // One list of parts for each slot, the first belonging to slot 1. The names differ from those
    // of the slots themselves, so the shown text tells which level was read.
    current.mSlotPresetLists = {{Voice("X"), Voice("W")}, {Voice("Y"), Voice("Z")}};
    // Three voices are shown for two parts. For slot 1 the list gives X and W, and the third voice
    // falls back to the slot's own preset, A. Slot 3 does not exist, so the voices show A and B,
    // and the third one the preset itself, Whole.
    const struct
    {
        int slot;
        std::vector<std::string> shown;
    } cases[] = {{1, {"X", "W", "A"}}, {2, {"Y", "Z", "B"}}, {3, {"A", "B", "Whole"}}};
    for (const auto& c : cases)
    {
        // BuildLoader passes this on to the builder, so it must be set before the call.
        mSlotIndex = c.slot;
        PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
        ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
        std::vector<std::string> shown;
        for (const auto& voice : loader->GetVoices())
            shown.push_back(voice.mIdentity.mName);
        EXPECT_EQ(shown, c.shown) << c.slot;
    }
}

TEST_F(PresetMultiLoaderTest, VoicesWithTheSamePresetFormAGroupOnlyInAMulti)
{
    struct Case
    {
        const char* mWhat;
        std::vector<std::string> mVoices;
        int32_t mMode;
        std::string mRows;
        // Expected group ids, counted from 0. The text "group 1" in the signals below means the
        // group with id 0.
        std::vector<int32_t> mGroups;
        std::vector<std::string> mSignals;
    };
    // A voice joins the first earlier voice with an equal preset, otherwise it opens the next
    // group: A, B, A gives 0, 1, 0. It is the joining voice's own label that matters, so an
    // unlabelled second A opens group 1, while a labelled A may join an unlabelled one. Where
    // parts run out, both remaining voices show Kit and so share group 1.
    const std::vector<Case> cases{
        {"labelled multi",
         {"A", "B", "A"},
         1,
         LabelledRows(3),
         {0, 1, 0},
         {"state 0=1", "state 1=0", "state 2=1", "name A", "group 1"}},
        {"single level",
         {"A", "B", "A"},
         0,
         LabelledRows(3),
         {0, 0, 0},
         {"state 0=1", "state 1=0", "state 2=0", "name A", "group 1"}},
        {"a voice without a label joins no earlier group",
         {"A", "A", "A"},
         1,
         VoiceRow(1, true, false, false) + VoiceRow(2, false, false, false) + VoiceRow(3, true, false, false),
         {0, 1, 0},
         {"state 0=1", "state 1=0", "state 2=1", "name A", "group 1"}},
        {"a labelled voice joins an earlier unlabelled one",
         {"A", "A", "B"},
         1,
         VoiceRow(1, false, false, false) + VoiceRow(2, true, false, false) + VoiceRow(3, true, false, false),
         {0, 0, 1},
         {"state 0=1", "state 1=1", "state 2=0", "name A", "group 1"}},
        {"more voices than parts show the level's preset",
         {"A"},
         1,
         LabelledRows(3),
         {0, 1, 1},
         {"state 0=1", "state 1=0", "state 2=0", "name A", "group 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        SetVoices(c.mVoices, c.mMode);
        PresetMultiLoaderComponent* loader = BuildLoader(c.mRows);
        ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
        // Building has already filled the log, so it is emptied to leave what the next call sends.
        mSignals.clear();
        loader->CurrentPresetChanged();
        EXPECT_EQ(Groups(*loader), c.mGroups);
        EXPECT_EQ(mSignals, c.mSignals);
        for (const auto& voice : loader->GetVoices())
            if (voice.mGroupLabel != nullptr)
                EXPECT_EQ(voice.mGroupLabel->GetText(), std::to_string(voice.mGroupId + 1));
    }
    // The tree of the last case is still standing. Its third voice has no part and shows the
    // preset's own name, so this check depends on which case comes last in the table.
    EXPECT_EQ(dynamic_cast<PresetMultiLoaderComponent*>(Component("Voices"))
                  ->GetVoices()[2]
                  .mLoader->GetShownText(),
              "Kit");
}

TEST_F(PresetMultiLoaderTest, AnEmptyPartListDisablesTheLoadersAndHidesTheirControls)
{
    // An empty list is different from a list that is too short. There the surplus voices stay in
    // use with the preset's identity; here the loaders are disabled as well.
    SetVoices({});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(2), 2);
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    for (const auto& voice : loader->GetVoices())
    {
        EXPECT_FALSE(voice.mLoader->isEnabled());
        EXPECT_EQ(voice.mLoader->GetShownText(), "Kit");
        EXPECT_FALSE(voice.mGroupLabel->isVisible());
    }
    // Checked on the first voice because the other row has no step buttons.
    EXPECT_FALSE(loader->GetVoices()[0].mNext->isVisible());
}

TEST_F(PresetMultiLoaderTest, LoadingIntoOneVoiceLoadsItsWholeGroupAsOneUndoableChange)
{
    SetVoices({"A", "B", "A"});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    // Leaves in the log just what the load sends.
    mSignals.clear();
    // The loader announces the user's choice; no browser: the voices get
    // their defaults.
    loader->GetVoices()[2].mLoader->SetPreset(Voice("Drums"), true);
    const PresetData& current = mManager.GetCurrentPreset();
    // The choice was made in voice 3, yet voice 1 changes with it because both held A. Voice 2 is
    // in another group and keeps B.
    EXPECT_EQ(current.mSlots[0].mName, "Drums");
    EXPECT_EQ(current.mSlots[1].mName, "B");
    EXPECT_EQ(current.mSlots[2].mName, "Drums");
    EXPECT_EQ(loader->GetVoices()[0].mLoader->GetShownText(), "Drums");
    // 0.5 is the default value. Voices 1 and 3 get it, while voice 2 keeps its 0.2.
    EXPECT_FLOAT_EQ(mBank.at("Voice1_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(mBank.at("Voice2_Cutoff"), 0.2f);
    EXPECT_FLOAT_EQ(mBank.at("Voice3_Cutoff"), 0.5f);
    // One begin and one end surround the changes of both voices, so a single undo takes back the
    // whole group. The name in it uses the group number counted from 1.
    EXPECT_EQ(mManager.mUndo.mLog, (std::vector<std::string>{"begin Group 1 Load : Drums", "end"}));
    EXPECT_TRUE(mManager.IsModified());
    EXPECT_EQ(mSignals.back(), "group 1");
}

TEST_F(PresetMultiLoaderTest, AVoiceMovedToAnotherGroupTakesItsPresetAndValuesAndCanBeUndone)
{
    SetVoices({"A", "B", "A"});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();

    // Voice first, then group, both counted from 0: the second voice goes into the first group.
    loader->AssignGroupId(1, 0);
    EXPECT_EQ(Groups(*loader), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(mManager.GetCurrentPreset().mSlots[1].mName, "A");
    // The values are copied from a voice already in the group. A reload of preset A would have
    // lost edits made to it and would give 0.5 here.
    EXPECT_FLOAT_EQ(mBank.at("Voice2_Cutoff"), 0.1f) << "voice 1's values";
    // The copy runs inside one loading bracket, which has to be closed again afterwards.
    EXPECT_EQ(mManager.mLoadingLog, (std::vector<std::string>{"on 0", "off 0"}));
    ASSERT_EQ(mManager.mUndo.mChanges.size(), 1u);
    EXPECT_EQ(mManager.mUndo.mChanges[0].mDescription, "Assign Voice 2 to Group : 2 --> 1");

    // Back into its former group, now free: it keeps its preset under a
    // name of its own. The replay records nothing.
    mManager.mUndo.Undo();
    // Undo replays the move in the other direction. If the voice came back with the name A it
    // would be grouped with the other two at once, so it gets the name "A (1)".
    EXPECT_EQ(Groups(*loader), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(loader->GetVoices()[1].mIdentity.mName, "A (1)");
    // Still one entry: had the replay been recorded, each undo would add a change to the history.
    EXPECT_EQ(mManager.mUndo.mChanges.size(), 1u);

    // Out of range: nothing happens and nothing is recorded.
    loader->AssignGroupId(1, 3);
    // Group 3 and voice 5 are both past the end for three voices, so each argument is checked by a
    // call of its own.
    loader->AssignGroupId(5, 0);
    EXPECT_EQ(mManager.mUndo.mChanges.size(), 1u);
    std::vector<std::string> items;
    const juce::PopupMenu menu = loader->BuildGroupMenu(0);
    // Entries with the id 0, such as separators, cannot be chosen and are left out. The others
    // have ids from 1, since JUCE reports 0 when a menu is closed without a choice.
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
        if (item.getItem().itemID != 0)
            items.push_back(std::to_string(item.getItem().itemID) + " " + item.getItem().text.toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"1 G1: A", "2 G2: A (1)", "3 Create New group"}));

    // Every group taken: there is no new group to create.
    loader->AssignGroupId(2, 2);
    // The entry checked below depends on this state: three voices in three groups leave no id
    // free.
    ASSERT_EQ(Groups(*loader), (std::vector<int32_t>{0, 1, 2}));
    const juce::PopupMenu full = loader->BuildGroupMenu(0);
    bool offered = false;
    for (juce::PopupMenu::MenuItemIterator item(full); item.next();)
        if (item.getItem().text == "Create New group")
        {
            // Notes that the entry was met at all. Without it, a menu that lacked the entry would
            // pass, because the check in this loop would never run.
            offered = true;
            EXPECT_FALSE(item.getItem().isEnabled);
        }
    EXPECT_TRUE(offered);
}

TEST_F(PresetMultiLoaderTest, GroupsAreSteppedWithoutWrappingPastDisabledOnes)
{
    // Three different presets give three groups with one voice each, so a voice's button stands
    // for its whole group.
    SetVoices({"A", "B", "C"});
    std::string rows;
    for (int n = 1; n <= 3; ++n)
        rows += VoiceRow(n, true, false, true);
    PresetMultiLoaderComponent* loader = BuildLoader(rows);
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    for (const auto& voice : loader->GetVoices())
        voice.mSingle->SetToggleState(true);
    // Takes group 1 out of the stepping, leaving 0 and 2.
    loader->GetVoices()[1].mSingle->SetToggleState(false);

    struct Step
    {
        const char* mSlot;
        int32_t mGroup;
    };
    // The steps build on each other from group 0: next skips 1 and lands on 2, next again comes
    // round to 0, previous goes to 2, and previous again returns to 0.
    for (const Step& step : {Step{"EditNextGroup", 2}, Step{"EditNextGroup", 0}, Step{"EditPreviousGroup", 2},
                             Step{"EditPreviousGroup", 0}})
    {
        SignalSlotEntry entry;
        ASSERT_TRUE(loader->GetSlot(step.mSlot, entry));
        // The slot is stored as a std::function taking a string, and the cast must match that
        // type. The text passed in is empty because the direction lies in the slot's name.
        boost::any_cast<std::function<void(const std::string&)>>(entry.value)("");
        EXPECT_EQ(loader->GetCurrentGroupId(), step.mGroup) << step.mSlot;
    }

    // Only one enabled group: it stays current and its signals go again.
    for (const int voice : {0, 2})
        loader->GetVoices()[static_cast<std::size_t>(voice)].mSingle->SetToggleState(false);
    // Emptied so that the last signal below can only come from the following call.
    mSignals.clear();
    loader->ChangeCurrentGroup(1);
    EXPECT_EQ(loader->GetCurrentGroupId(), 0);
    // Listeners are told again even though the group did not change, so code that connects here
    // must tolerate repeated values.
    EXPECT_EQ(mSignals.back(), "group 1");
}

TEST_F(PresetMultiLoaderTest, RenamingAVoiceRenamesItsGroupAndMarksThePresetModified)
{
    SetVoices({"A", "B", "A"});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    // The voice is given by its index, so 2 is the third voice. Voice 1 shares its preset and has
    // to follow, or the rename would split the group.
    loader->SetSingleName("Lead", 2);
    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.mSlots[0].mName, "Lead");
    EXPECT_EQ(current.mSlots[1].mName, "B");
    EXPECT_EQ(current.mSlots[2].mName, "Lead");
    EXPECT_TRUE(mManager.IsModified());
    // The star marks the preset as modified, and it appears on the other voice of the group too.
    EXPECT_EQ(loader->GetVoices()[0].mLoader->GetShownText(), "Lead*");
    ASSERT_EQ(mManager.mUndo.mChanges.size(), 2u) << "one step per voice of the group";
    // The text names the voice on which the rename was made, counted from 1, with its old and new
    // name.
    EXPECT_EQ(mManager.mUndo.mChanges[0].mDescription, "Single 3 rename : A --> Lead");

    // Takes the mark away, so that the next check shows the second call setting it again.
    mManager.SetModified(false);
    loader->SetSingleName("Lead", 2);
    EXPECT_EQ(mManager.mUndo.mChanges.size(), 2u) << "the same name records nothing";
    EXPECT_TRUE(mManager.IsModified()) << "but is written";
    // No voice has the index 7. The call must leave the names alone and not reach past the list.
    loader->SetSingleName("Other", 7);
    EXPECT_EQ(current.mSlots[0].mName, "Lead");
}

TEST_F(PresetMultiLoaderTest, AResetReturnsTheVoicesParametersToTheirDefaults)
{
    SetVoices({"A", "B", "A"});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    mSignals.clear();
    // The reset touches one voice by its index: its value goes from 0.2 to the default 0.5, and
    // voice 1 keeps 0.1.
    loader->ResetVoice(1);
    EXPECT_FLOAT_EQ(mBank.at("Voice2_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(mBank.at("Voice1_Cutoff"), 0.1f);
    // This signal passes the index counted from 0, unlike the group signals, and it is sent before
    // any other.
    EXPECT_EQ(mSignals.front(), "reset 1");
    EXPECT_EQ(loader->GetVoices()[1].mLoader->GetShownText(), "") << "the voice's loader shows no preset";
    EXPECT_EQ(mManager.mLoadingLog, (std::vector<std::string>{"on 0", "off 0"}));
}

TEST_F(PresetMultiLoaderTest, ASavedVoiceIsWrittenAsASinglePresetOfChildZero)
{
    namespace fs = std::filesystem;
    SetVoices({"A", "B", "A"});
    // Only the second voice gets a save button, so the row is put together by hand between the two
    // others.
    const std::string rows = LabelledRows(1) + VoiceRow(2, true, false, false) +
                             "<button title='PresetMultiLoader_Button_save2' x='0' y='0' w='9' h='9'/>" +
                             VoiceRow(3, true, false, false);
    PresetMultiLoaderComponent* loader = BuildLoader(rows);
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    const fs::path root = mResources / "Presets";
    // Files go below the test's own resource folder. It does not exist yet, so its absence shows
    // that nothing was written.
    mManager.mPresetsRootFolder = root.string();

    // The dialog's answer does not say which voice is meant. That comes from the button pressed
    // earlier, and without one the save is ignored.
    loader->OnSaveValidated(Voice("Saved"));
    EXPECT_FALSE(fs::exists(root)) << "no save button was pressed";

    const auto& second = loader->GetVoices()[1];
    ASSERT_NE(second.mSave, nullptr);
    // Calls the handler directly, as if the button had reported a click. This is what notes the
    // voice to be saved.
    loader->ComponentClicked(second.mSave, smartcomponent_test::MakeMouseEvent(*second.mSave, {1.0f, 1.0f}));
    EXPECT_EQ(loader->GetSaveVoice(), 1);
    // A refused empty name must not forget the voice: the next call succeeds without another
    // click.
    loader->OnSaveValidated(Voice(""));
    EXPECT_FALSE(fs::exists(root)) << "a save without a name writes nothing";

    loader->OnSaveValidated(Voice("Saved"));
    std::vector<fs::path> written;
    // Walking a folder that does not exist would throw, so a save that wrote nothing is caught by
    // the count below instead.
    if (fs::exists(root))
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().filename() == "Saved")
                written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    PresetData saved;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(written[0].string(), saved, false));
    // Voice 2's 0.2 is stored under Voice1_Cutoff. The map must hold nothing more, so neither the
    // other voices' values nor Global may slip into a single preset.
    EXPECT_EQ(saved.mParameterValues, (std::map<std::string, float>{{"Voice1_Cutoff", 0.2f}}))
        << "voice 2's values as those of a single preset's first voice";
    // The current preset is a multi of mode 1, but a saved voice is a single preset without parts.
    EXPECT_EQ(saved.mId.mMode, 0);
    EXPECT_TRUE(saved.mSlots.empty());
    EXPECT_EQ(mManager.GetCurrentPreset().mSlots[1].mName, "Saved") << "the voice now holds the saved preset";
}

TEST_F(PresetMultiLoaderTest, AVoiceWhoseSaveFailsKeepsItsPresetAndItsEdits)
{
    namespace fs = std::filesystem;
    SetVoices({"A", "B", "A"});
    const std::string rows = LabelledRows(1) + VoiceRow(2, true, false, false) +
                             "<button title='PresetMultiLoader_Button_save2' x='0' y='0' w='9' h='9'/>" +
                             VoiceRow(3, true, false, false);
    PresetMultiLoaderComponent* loader = BuildLoader(rows);
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    const fs::path root = mResources / "Presets";
    mManager.mPresetsRootFolder = root.string();
    // A folder where the file would go: the write cannot replace it.
    const fs::path target =
        PresetDataId::GetFilePath(Voice("Saved"), (root / GetInstrumentName(13)).string());
    // The path comes from the same function that names preset files, so the folder blocks exactly
    // the place where the file would go.
    fs::create_directories(target);

    const auto& second = loader->GetVoices()[1];
    loader->ComponentClicked(second.mSave, smartcomponent_test::MakeMouseEvent(*second.mSave, {1.0f, 1.0f}));
    // Read after the click and before the save, so the comparison covers the save alone.
    const float edited = mBank.at("Voice2_Cutoff");
    loader->OnSaveValidated(Voice("Saved"));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(mManager.GetCurrentPreset().mSlots[1].mName, "B") << "the voice keeps the preset it held";
    // Tests for a text beginning with B, since a star for unsaved changes may follow the name.
    EXPECT_EQ(loader->GetVoices()[1].mLoader->GetShownText().rfind("B", 0), 0u);
    // Had the voice been reloaded in spite of the failure, this would have become the default or a
    // stored value.
    EXPECT_FLOAT_EQ(mBank.at("Voice2_Cutoff"), edited) << "nothing reloaded over the voice's edits";
}

TEST_F(PresetMultiLoaderTest, AVoicesSaveButtonOpensTheSaveDialogWhoseSaveWritesThatVoice)
{
    namespace fs = std::filesystem;
    SetVoices({"A", "B", "A"});
    const std::string rows = LabelledRows(1) + VoiceRow(2, true, false, false) +
                             "<button title='PresetMultiLoader_Button_save2' x='0' y='0' w='9' h='9'/>" +
                             VoiceRow(3, true, false, false);
    PresetMultiLoaderComponent* loader = BuildLoader(rows);
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    // The dialog is found by the fixed name that its class declares, which the title in the test's
    // XML has to match.
    auto* popup = dynamic_cast<PresetSavePopup*>(Component(PresetSavePopup::kName));
    ASSERT_NE(popup, nullptr);
    const fs::path root = mResources / "Presets";
    mManager.mPresetsRootFolder = root.string();

    Button& save = *loader->GetVoices()[1].mSave;
    // Here the click has to go all the way: it notes the voice and opens the dialog with that
    // voice's number and present name.
    loader->ComponentClicked(&save, smartcomponent_test::MakeMouseEvent(save, {1.0f, 1.0f}));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitle(), "Save As (Voice 2)");
    EXPECT_EQ(popup->GetNameBox()->GetValue(), "B");

    // Replaces the suggested name B, so the file and the voice can be told from the state before.
    popup->GetNameBox()->SetText("Saved");
    // This time the answer comes from the dialog itself, which must call back the loader that
    // opened it. The tests above call that step directly.
    popup->ComponentClicked(popup->GetSaveButton(),
                            smartcomponent_test::MakeMouseEvent(*popup->GetSaveButton(), {1.0f, 1.0f}));
    EXPECT_FALSE(popup->isVisible());
    // The folders are the instrument's name, User, the pack and then the preset's name, which is
    // the file name without any extension.
    EXPECT_TRUE(fs::exists(root / "Velkaro Voices" / "User" / "Pack" / "Saved"));
    EXPECT_EQ(mManager.GetCurrentPreset().mSlots[1].mName, "Saved");
}

TEST_F(PresetMultiLoaderTest, StepButtonsLeaveAMultiPresetPastItsLastPartOrEnterItAtItsFirst)
{
    // Mode 1 makes this entry a multi, so stepping has to deal with its parts, while its two
    // neighbours are single presets.
    PresetDataId ensemble = Voice("Ensemble");
    ensemble.mMode = 1;
    // Attached before the build, with the order Before, Ensemble, After, which is the order the
    // step buttons follow.
    mManager.AttachBrowser(std::make_unique<VoicePresetsBrowser>(
        &mManager, std::vector<PresetDataId>{Voice("Before"), ensemble, Voice("After")}));
    SetVoices({"A", "B", "C"});
    PresetMultiLoaderComponent* loader = BuildLoader(LabelledRows(3));
    ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
    const auto& first = loader->GetVoices()[0];
    ASSERT_NE(first.mNext, nullptr);
    ASSERT_NE(first.mPrevious, nullptr);
    const auto click = [&](SmartComponent* button) {
        loader->ComponentClicked(button, smartcomponent_test::MakeMouseEvent(*button, {1.0f, 1.0f}));
    };

    // The voices' instrument gives its multi presets twelve parts: the
    // step goes from the last of them to the next preset.
    first.mLoader->SetPreset(ensemble, false);
    click(first.mNext);
    EXPECT_EQ(first.mLoader->GetShownText(), "After");
    // The step before moved the loader to After, so the starting point is set again for the other
    // direction.
    first.mLoader->SetPreset(ensemble, false);
    click(first.mPrevious);
    EXPECT_EQ(first.mLoader->GetShownText(), "Before");
    // The loader stands on Before, so this step enters the multi from the front.
    click(first.mNext);
    EXPECT_EQ(first.mLoader->GetShownText(), "Ensemble");
    // The name is the same for all parts, so the menu's entry is asked which one was reached: it
    // has to be the first, with index 0.
    EXPECT_EQ(first.mLoader->GetPopupMenu().GetCurrentEntry().mPartIndex, 0);
}

TEST_F(PresetMultiLoaderTest, AWholeMultiPresetIsNeverLoadedIntoOneVoiceButItsPartsAre)
{
    // A multi is refused when the menu deals in whole presets, in the modes all and multi. From a
    // single-mode menu the same choice means one of its parts, whatever its index, and is loaded.
    // A single preset fits in a voice from any menu shown here.
    const struct
    {
        const char* what;
        const char* mode;
        int32_t presetMode;
        int32_t part;
        bool loads;
    } cases[] = {
        {"part 0 from a single-mode menu", "single", 1, 0, true},
        {"part 1 from a single-mode menu", "single", 1, 1, true},
        {"a whole multi from a menu of whole presets", "all", 1, 0, false},
        {"a multi from a multi-mode menu", "multi", 1, 0, false},
        {"a single preset from a menu of whole presets", "all", 0, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An earlier case may have loaded Ensemble into the voice, so each case starts again from
        // A, B and C.
        SetVoices({"A", "B", "C"});
        std::string rows = LabelledRows(3);
        // Only the first match is replaced, which changes the menu of voice 1 and leaves the other
        // two in single mode.
        const std::string single = "mode='single'";
        rows.replace(rows.find(single), single.size(), std::string("mode='") + c.mode + "'");
        PresetMultiLoaderComponent* loader = BuildLoader(rows);
        ASSERT_NE(loader, nullptr) << mBuilder->GetLastError();
        // The manager is shared by all cases, and entries left from an earlier load would make a
        // refused one look accepted.
        mManager.mUndo.mLog.clear();
        PresetLoaderComponent& first = *loader->GetVoices()[0].mLoader;
        PresetDataId chosen = Voice("Ensemble");
        chosen.mMode = c.presetMode;
        // The part has to be chosen first, because the next call announces the choice and the load
        // happens within it.
        first.GetPopupMenu().SetCurrentPartIndex(c.part);
        first.SetPreset(chosen, true);
        EXPECT_EQ(mManager.GetCurrentPreset().mSlots[0].mName, c.loads ? "Ensemble" : "A");
        // After a refusal the loader must go back to showing A, although it had just been given
        // another preset.
        EXPECT_EQ(first.GetShownText(), c.loads ? "Ensemble" : "A");
        // A refused preset may not leave an empty step in the history either.
        EXPECT_EQ(mManager.mUndo.mLog.empty(), !c.loads);
    }
}

} // namespace
} // namespace BuilderTest
