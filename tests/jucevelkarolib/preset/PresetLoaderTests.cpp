// The preset menu and the preset loader: which presets the menu offers under
// which item ids, what a choice makes current, and what the loader shows and
// announces.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml/rapidxml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "declarativeui/SmartComponentTestSupport.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/preset/PresetPopupMenu.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"

#include "BankParamWrapper.h"

using namespace Velkaro::JuceVelkaroLib;

namespace
{

// The type is always "Keys" and the instrument id keeps its default, so tests that care about
// either set it on the returned identity. The pack name and the factory flag are independent:
// ("Bell", "Factory", false) is a user preset in a pack that shares the factory pack's name.
PresetDataId MenuPreset(const std::string& name, const std::string& pack, bool factory = true,
                        int32_t mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = pack;
    id.mIsFactory = factory;
    id.mMode = mode;
    id.mType = "Keys";
    return id;
}

// A database of a few presets, in one factory pack and one user pack.
class MenuBrowser : public PresetBrowserController
{
public:
    explicit MenuBrowser(IPresetManager* manager) : PresetBrowserController("", manager, {"Tavorin"}) {}
    // Called here and not left to the base class, because by the time a base destructor runs the
    // query overrides below no longer apply and the vectors they read are destroyed.
    ~MenuBrowser() override { StopBackgroundWork(); }
    // Kind 0 answers with the one factory pack and any other kind with mUserPacks. The kind is
    // recorded as well as the query, so a test can check which kinds were asked and in what order.
    std::vector<std::string> QueryPackNames(int32_t factoryKind, int32_t mode,
                                            uint32_t instrument) const override
    {
        Asked(mode, instrument);
        mPackKindsAsked.push_back(factoryKind);
        return factoryKind == 0 ? std::vector<std::string>{"Factory"} : mUserPacks;
    }
    // The pack is ignored: each one reports the single type "Keys", so a pack menu gets one type
    // submenu beside "All Types".
    std::vector<std::string> QueryTypesOfPack(int32_t mode, const std::string&, int32_t,
                                              uint32_t instrument) const override
    {
        Asked(mode, instrument);
        return {"Keys"};
    }
    // Only the pack name filters. The pack kind and the type are ignored, so a preset named in
    // pack "Factory" is returned for a factory and for a user pack of that name, and under any
    // type asked for.
    std::vector<PresetDataId> QueryPresetsOfPack(int32_t mode, const std::string& pack, int32_t,
                                                 const std::string&, uint32_t instrument) const override
    {
        Asked(mode, instrument);
        std::vector<PresetDataId> out;
        for (const PresetDataId& id : mPresets)
            if (pack.empty() || id.mPackName == pack)
                out.push_back(id);
        return out;
    }
    std::vector<PresetDataId> GetPresetsOfInstrument(int32_t mode, uint32_t instrument) const override
    {
        Asked(mode, instrument);
        return mPresets;
    }
    // The rows the browser lists, as its last query left them.
    void ShowResults(const std::vector<PresetDataId>& ids)
    {
        std::vector<PresetResultRow> rows;
        for (const PresetDataId& id : ids)
            rows.push_back({id});
        SetResultRows(std::move(rows));
    }

    std::set<std::string> GetSelectedTypes() const override { return mSelectedTypes; }

    // The order here is the order in which the menu hands out entries, so expected ids depend on
    // it.
    std::vector<PresetDataId> mPresets;
    std::vector<std::string> mUserPacks{"Mine"};
    std::set<std::string> mSelectedTypes;
    // Every (preset mode, instrument) the database was asked for, and the
    // pack kinds of the pack-name questions.
    mutable std::vector<std::pair<int32_t, uint32_t>> mQueries;
    // Mutable, like mQueries, because the query overrides that append to it are const.
    mutable std::vector<int32_t> mPackKindsAsked;

private:
    void Asked(int32_t mode, uint32_t instrument) const { mQueries.emplace_back(mode, instrument); }
};

// Derives from the manager to reach its members directly, so a test can install a browser, an
// edited instrument or a parameter bridge one at a time and leave the rest unset.
class MenuPresetManager : public IPresetManager
{
public:
    // The reference is taken before the pointer is moved, since the local pointer is empty
    // afterwards. The manager keeps the browser, and a second call replaces it, so a reference
    // from an earlier call must not be used after that.
    MenuBrowser& Attach()
    {
        auto browser = std::make_unique<MenuBrowser>(this);
        MenuBrowser& kept = *browser;
        mPresetBrowserController = std::move(browser);
        return kept;
    }
    // Writes the id straight into the current preset and notifies nobody, so a menu or loader has
    // to be built or queried afterwards to see it.
    void SetInstrument(uint32_t instrument) { mCurrentPreset.mId.mInstrumentId = instrument; }
    // Loads then reach the bank.
    void UseBank(std::map<std::string, float>& bank)
    {
        mPresetParamWrapper = std::make_unique<PresetTestSupport::BankWrapper>(bank, *this);
    }
};

class PresetMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE expects components and menus to be used on the message thread, so the thread
        // running the test is declared to be that thread before anything is built.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        mManager.SetInstrument(53);
    }

    // Joins the name and the part index: part 1 of "Split" gives "Split#1", an unnamed preset "#0"
    // and a row from the "Filter" submenu "Found#-1". The position in the returned list plus one
    // is the entry's item id.
    std::vector<std::string> EntryNames(const PresetPopupMenu& menu) const
    {
        std::vector<std::string> names;
        for (const PresetMenuEntry& entry : menu.GetEntries())
            names.push_back(entry.mId.mName + "#" + std::to_string(entry.mPartIndex));
        return names;
    }

    MenuPresetManager mManager;
};

// No browser is attached here. The answer then differs only by the second argument, -1 for false
// and 0 for true. Since -1 is also the answer with a browser, the empty entry list is the real
// evidence that nothing was built.
TEST_F(PresetMenuTest, WithoutABrowserNothingIsBuiltAndNothingThrows)
{
    PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kByPack, false), -1);
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kByPack, true), 0);
    EXPECT_TRUE(menu.GetEntries().empty());
}

TEST_F(PresetMenuTest, EveryPresetTakesTheNextIdEvenWithoutAnItem)
{
    MenuBrowser& browser = mManager.Attach();
    // The unnamed preset stands in the middle on purpose: it must use up an id, or "Pad" would
    // move from id 3 to id 2 and a choice would pick the wrong entry.
    browser.mPresets = {MenuPreset("Bell", "Factory"), MenuPreset("", "Factory"),
                        MenuPreset("Pad", "Mine", false)};
    PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
    juce::PopupMenu built;
    ASSERT_TRUE(menu.BuildMenu(PresetPopupMenu::kAllPacks, built));
    // "Filter" is empty, then "All Types" and the one type, each over all presets.
    EXPECT_EQ(EntryNames(menu), (std::vector<std::string>{"Bell#0", "#0", "Pad#0", "Bell#0", "#0", "Pad#0"}));
    int items = 0;
    // The second argument makes the iterator descend into submenus, where the presets are. Items
    // with id 0 are skipped because JUCE uses 0 for entries that cannot be chosen, such as
    // separators and plain submenu headings.
    for (juce::PopupMenu::MenuItemIterator it(built, true); it.next();)
        if (it.getItem().itemID != 0)
        {
            // Three presets listed twice take ids 1 to 6, and the unnamed one holds ids 2 and 5.
            // Both leave remainder 2 when divided by 3, which none of the named ones do.
            EXPECT_NE(it.getItem().itemID % 3, 2) << "the unnamed preset has an id but no item";
            ++items;
        }
    // Six entries less the two unnamed ones.
    EXPECT_EQ(items, 4);
}

// "Split" has mode 1, a multi preset, and "Solo" mode 0. Listing everything gives the multi preset
// one entry. Listing singles gives it one entry for each of its two parts when children are
// wanted, and none when they are not.
TEST_F(PresetMenuTest, MultiPresetsAppearAsOneItemAsTheirPartsOrNotAtAll)
{
    mManager.SetInstrument(60);
    MenuBrowser& browser = mManager.Attach();
    browser.mPresets = {MenuPreset("Split", "Factory", true, 1), MenuPreset("Solo", "Factory")};
    const struct
    {
        int32_t mode;
        bool children;
        std::vector<std::string> entries;
    } cases[] = {
        {PresetPopupMenu::kAll, true, {"Split#0", "Solo#0"}},
        {PresetPopupMenu::kSingle, false, {"Solo#0"}},
        {PresetPopupMenu::kSingle, true, {"Split#0", "Split#1", "Solo#0"}},
    };
    for (const auto& c : cases)
    {
        // A new menu for each case, so the entries and ids start from nothing.
        PresetPopupMenu menu(mManager, c.mode, c.children);
        menu.SetShowFilterMenu(false);
        juce::PopupMenu built;
        menu.BuildPresetItems(std::string(), 2, std::string(), built);
        EXPECT_EQ(EntryNames(menu), c.entries) << c.mode << " " << c.children;
    }
    // The part index counts from zero while the label counts from one, and the wording depends on
    // the instrument: 60 numbers its parts, 7 names them.
    EXPECT_EQ(PresetPopupMenu::GetPartLabel(0, 60), "Part 1");
    EXPECT_EQ(PresetPopupMenu::GetPartLabel(1, 7), "Lower");
}

TEST_F(PresetMenuTest, TheFilterMenuRepeatsTheResultsInEveryPackUntilSwitchedOff)
{
    MenuBrowser& browser = mManager.Attach();
    browser.mPresets = {MenuPreset("Bell", "Factory")};
    browser.ShowResults({MenuPreset("Found", "Factory")});
    PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kByPack, false), -1);
    int filterEntries = 0;
    // Part index -1 marks an entry that came from the browser's results, as opposed to 0 or above
    // for a preset or part found through a pack.
    for (const PresetMenuEntry& entry : menu.GetEntries())
        if (entry.mPartIndex == -1)
            ++filterEntries;
    EXPECT_EQ(filterEntries, 3) << "all packs, the factory pack and the user pack";

    // The same menu is shown again, so this also proves that a rebuild drops the old entries: the
    // three with index -1 from the first showing would otherwise still be found.
    menu.SetShowFilterMenu(false);
    menu.ShowPopupMenu(PresetPopupMenu::kByPack, false);
    for (const PresetMenuEntry& entry : menu.GetEntries())
        EXPECT_NE(entry.mPartIndex, -1);
}

// Two different non-zero playlist values are used, so both 1 and 2 have to be left out while
// "Bell", which keeps the default, is listed.
TEST_F(PresetMenuTest, PresetsOfAPlaylistTakeNoEntry)
{
    MenuBrowser& browser = mManager.Attach();
    PresetDataId first = MenuPreset("Listed", "Factory");
    first.mPlaylistPreset = 1;
    PresetDataId second = MenuPreset("Listed Too", "Factory");
    second.mPlaylistPreset = 2;
    browser.mPresets = {MenuPreset("Bell", "Factory"), first, second};
    PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
    juce::PopupMenu built;
    menu.BuildPackMenu("Factory", 0, built);
    for (const std::string& name : EntryNames(menu))
        EXPECT_EQ(name, "Bell#0");
    // The loop above would pass on an empty list, so this makes sure that "Bell" itself was not
    // dropped too.
    EXPECT_FALSE(menu.GetEntries().empty());
}

TEST_F(PresetMenuTest, TheDatabaseIsAskedForTheEditedInstrumentAndItsPresetMode)
{
    struct Case
    {
        uint32_t edited;
        int32_t mode;
        uint32_t instrument;
    };
    // No instrument asks for any instrument; instrument 26 lists multi presets only.
    for (const Case c : {Case{53, 2, 53}, Case{0, 2, 67}, Case{26, 1, 26}, Case{13, 2, 13}})
    {
        mManager.SetInstrument(c.edited);
        // A new browser for each case, so the recorded queries hold nothing from the case before.
        MenuBrowser& browser = mManager.Attach();
        browser.mPresets = {MenuPreset("Bell", "Factory")};
        PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
        EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kByPack, false), -1);
        // An exact comparison: each kind is asked for once per menu, factory first, whatever other
        // queries are made for types and presets.
        EXPECT_EQ(browser.mPackKindsAsked, (std::vector<int32_t>{0, 1})) << "factory packs, then user packs";
        // Without this the loop below would check nothing if no query had been made.
        ASSERT_FALSE(browser.mQueries.empty());
        for (const auto& [mode, instrument] : browser.mQueries)
        {
            EXPECT_EQ(mode, c.mode) << c.edited;
            EXPECT_EQ(instrument, c.instrument) << c.edited;
        }
        EXPECT_EQ(menu.GetQueryInstrument(), static_cast<int32_t>(c.instrument));
    }
}

TEST_F(PresetMenuTest, ThePackOfTheCurrentPresetIsTickedUnderItsKind)
{
    MenuBrowser& browser = mManager.Attach();
    browser.mPresets = {MenuPreset("Bell", "Factory"), MenuPreset("Pad", "Mine", false)};
    // With two packs called "Factory", a tick decided by name alone would land on both. The
    // factory flag of the current preset has to pick between them.
    browser.mUserPacks = {"Factory", "Mine"}; // a user pack named like the factory one
    struct Case
    {
        const char* pack;
        bool factory;
        std::vector<std::string> ticked; // the ticked top-level submenus, in menu order
    };
    // Position tells the two "Factory" packs apart: {"", "Factory"} means the first submenu is not
    // ticked and the second, the user pack, is. A pack that is not listed ticks nothing.
    const Case cases[] = {
        {"Factory", true, {"Factory"}},
        {"Factory", false, {"", "Factory"}},
        {"Mine", false, {"", "", "Mine"}},
        {"Elsewhere", true, {}},
    };
    for (const Case& c : cases)
    {
        PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
        menu.SetShowFilterMenu(false);
        // Set before building, because the ticks are stored in the built menu's items.
        menu.SetCurrentId(MenuPreset("Bell", c.pack, c.factory));
        juce::PopupMenu built;
        ASSERT_TRUE(menu.BuildMenu(PresetPopupMenu::kByPack, built));
        std::vector<std::string> packs;
        std::vector<std::string> ticked;
        // Only the top level is walked here. "All Packs" is left out because it belongs to no pack
        // and would shift the positions.
        for (juce::PopupMenu::MenuItemIterator it(built, false); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text != "All Packs")
            {
                packs.push_back(it.getItem().text.toStdString());
                ticked.push_back(it.getItem().isTicked ? packs.back() : "");
            }
        EXPECT_EQ(packs, (std::vector<std::string>{"Factory", "Factory", "Mine"}));
        // Drops the blanks after the last tick, so {"Factory", "", ""} compares as {"Factory"},
        // while blanks before a tick stay and keep its position.
        while (!ticked.empty() && ticked.back().empty())
            ticked.pop_back();
        EXPECT_EQ(ticked, c.ticked) << c.pack << " " << c.factory;
    }
}

// What a pack submenu ticks: its "All Types" while the browser selects no
// type, else the current preset's type; in "Filter", the current preset.
TEST_F(PresetMenuTest, APackMenuTicksTheSelectedTypesAndTheCurrentPreset)
{
    MenuBrowser& browser = mManager.Attach();
    browser.mPresets = {MenuPreset("Bell", "Factory")};
    // "Organ" is only in the results, so "Filter" has a second row that must stay without a tick.
    browser.ShowResults({MenuPreset("Bell", "Factory"), MenuPreset("Organ", "Factory")});
    struct Case
    {
        std::set<std::string> selected;
        std::string currentType;
        std::vector<std::string> ticked; // "submenu" or "submenu/item"
    };
    // In the third case the browser selects "Pad" but "Keys" is ticked: a non-empty selection only
    // takes the tick from "All Types", and the current preset's type decides the rest. In the last
    // case the current type is "Pad", so neither the "Keys" submenu nor any "Bell" matches,
    // although the name and pack are the same.
    const Case cases[] = {
        {{}, "Keys", {"Filter/Bell", "All Types", "All Types/Bell", "Keys/Bell"}},
        {{"Keys"}, "Keys", {"Filter/Bell", "All Types/Bell", "Keys", "Keys/Bell"}},
        {{"Pad"}, "Keys", {"Filter/Bell", "All Types/Bell", "Keys", "Keys/Bell"}},
        {{"Keys"}, "Pad", {}},
    };
    for (const Case& c : cases)
    {
        browser.mSelectedTypes = c.selected;
        PresetPopupMenu menu(mManager, PresetPopupMenu::kAll, true);
        PresetDataId current = MenuPreset("Bell", "Factory");
        current.mType = c.currentType;
        menu.SetCurrentId(current);
        juce::PopupMenu built;
        menu.BuildPackMenu("Factory", 0, built);
        std::vector<std::string> ticked;
        // Walks the submenus and then one level of items inside each, so a ticked submenu is
        // recorded just before its own ticked items. This is the order the expected lists use.
        for (juce::PopupMenu::MenuItemIterator it(built, false); it.next();)
        {
            const juce::PopupMenu::Item& sub = it.getItem();
            if (sub.subMenu == nullptr)
                continue;
            if (sub.isTicked)
                ticked.push_back(sub.text.toStdString());
            for (juce::PopupMenu::MenuItemIterator inner(*sub.subMenu, false); inner.next();)
                if (inner.getItem().isTicked)
                    ticked.push_back(sub.text.toStdString() + "/" + inner.getItem().text.toStdString());
        }
        EXPECT_EQ(ticked, c.ticked) << c.currentType << " with " << c.selected.size() << " selected";
    }
}

TEST_F(PresetMenuTest, AChoiceMakesItsEntryCurrentAndAnUnknownIdIsIgnored)
{
    mManager.SetInstrument(60);
    MenuBrowser& browser = mManager.Attach();
    browser.mPresets = {MenuPreset("Split", "Factory", true, 1)};
    browser.ShowResults({MenuPreset("Found", "Factory")});
    PresetPopupMenu menu(mManager, PresetPopupMenu::kSingle, true);
    juce::PopupMenu built;
    menu.BuildPackMenu("Factory", 0, built);
    // The result row comes first as id 1. The two parts follow under "All Types" as ids 2 and 3
    // and again under the type as ids 4 and 5.
    ASSERT_EQ(EntryNames(menu),
              (std::vector<std::string>{"Found#-1", "Split#0", "Split#1", "Split#0", "Split#1"}));
    // The cases share one menu and must run in this order. Id 3 is the third entry, "Split" part
    // 1, and the ids after it (0, 6 just past the five entries, and 99) answer 0 and must leave
    // that entry current.
    const struct
    {
        int32_t id;
        int32_t answer;
        const char* name;
        int32_t part;
    } cases[] = {
        {1, 1, "Found", -1}, {3, 3, "Split", 1}, {0, 0, "Split", 1}, {6, 0, "Split", 1}, {99, 0, "Split", 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(menu.ChooseItem(c.id), c.answer) << c.id;
        EXPECT_EQ(menu.GetCurrentEntry().mId.mName, c.name) << c.id;
        EXPECT_EQ(menu.GetCurrentEntry().mPartIndex, c.part) << c.id;
    }
    // Called directly, as the manager would notify it. The entries are dropped.
    menu.PresetManagerChanged();
    EXPECT_TRUE(menu.GetEntries().empty());
}

// Adds what a loader needs to be built from its XML element, on top of the manager and instrument
// set up for the menu tests.
class PresetLoaderTest : public PresetMenuTest
{
protected:
    std::unique_ptr<PresetLoaderComponent> MakeLoader(const std::string& attributes)
    {
        // Kept in a member because rapidxml parses in place: it writes into this buffer, and the
        // document's names and values point into it. Each call overwrites the text, so nodes from
        // an earlier call must not be used again.
        mText = "<presetloader " + attributes + "/>";
        mDocument.parse<0>(mText.data());
        mShared.mPresetManager = &mManager;
        auto made = PresetLoaderComponent::Create(mDocument.first_node(), "Loader", mShared);
        // Create returns the component as a more general type. Ownership is released and taken
        // over by the new pointer in one expression, and the cast relies on Create of this class
        // making a loader.
        return std::unique_ptr<PresetLoaderComponent>(static_cast<PresetLoaderComponent*>(made.release()));
    }

    // Declared before the document that points into it, so it is destroyed after it.
    std::string mText;
    rapidxml::xml_document<char> mDocument;
    DeclarativeUI::SShared mShared;
    smartcomponent_test::Journal mJournal;
    // Refers to mJournal, which therefore has to be declared first.
    smartcomponent_test::RecordingSlots mSlots{mJournal};
};

TEST_F(PresetLoaderTest, ASetPresetShowsItsNameAndAnnouncesItOnlyWhenAsked)
{
    auto loader = MakeLoader("");
    // Recording starts before the first preset is set, so the empty journal below shows that the
    // silent call announced nothing.
    ASSERT_TRUE(smartcomponent_test::Record(*loader, mSlots, "ComponentChanged"));
    loader->SetPreset(MenuPreset("Bell", "Factory"), false);
    EXPECT_EQ(loader->GetShownText(), "Bell");
    EXPECT_TRUE(mJournal.empty());
    loader->SetPreset(MenuPreset("Pad", "Factory"), true);
    // The whole journal is compared, so one announcement carrying the loader's name, and no more,
    // is allowed for the two calls.
    EXPECT_EQ(mJournal, smartcomponent_test::Journal{"slot:TextComponentChanged=Loader"});

    auto hidden = MakeLoader("display-preset-name=\"0\" mode=\"single\"");
    hidden->SetPreset(MenuPreset("Bell", "Factory"), false);
    EXPECT_EQ(hidden->GetShownText(), "");
}

TEST_F(PresetLoaderTest, AttributesChooseHowMultiPresetsAreListed)
{
    mManager.SetInstrument(60);
    MenuBrowser& browser = mManager.Attach();
    browser.mPresets = {MenuPreset("Split", "Factory", true, 1)};
    struct Case
    {
        const char* attributes;
        int32_t listMode;
        std::vector<std::string> entries;
    };
    // With no attributes the loader lists all presets, and in "single" mode the parts are shown
    // unless the flag is "0". The mode text is case-sensitive. With the flag off the last case is
    // empty because the only preset offered is a multi preset.
    const Case cases[] = {
        {"", PresetPopupMenu::kAll, {"Split#0"}},
        {"mode=\"all\"", PresetPopupMenu::kAll, {"Split#0"}},
        {"mode=\"multi\"", PresetPopupMenu::kMulti, {"Split#0"}},
        {"mode=\"Single\"", PresetPopupMenu::kAll, {"Split#0"}}, // any other text lists all
        {"mode=\"single\"", PresetPopupMenu::kSingle, {"Split#0", "Split#1"}},
        {"mode=\"single\" display-multi-child=\"1\"", PresetPopupMenu::kSingle, {"Split#0", "Split#1"}},
        {"mode=\"single\" display-multi-child=\"0\"", PresetPopupMenu::kSingle, {}},
    };
    for (const Case& c : cases)
    {
        auto loader = MakeLoader(c.attributes);
        PresetPopupMenu& menu = loader->GetPopupMenu();
        EXPECT_EQ(menu.GetListMode(), c.listMode) << c.attributes;
        juce::PopupMenu built;
        menu.BuildPresetItems(std::string(), 2, std::string(), built);
        EXPECT_EQ(EntryNames(menu), c.entries) << c.attributes;
    }
}

TEST_F(PresetLoaderTest, HoveringAnnouncesTheShownPresetAndLeavingAnEmptyText)
{
    auto loader = MakeLoader("");
    ASSERT_TRUE(smartcomponent_test::Record(*loader, mSlots, "CurrentPresetNameHovered"));
    loader->SetPreset(MenuPreset("Bell", "Factory"), false);
    loader->mouseEnter(smartcomponent_test::MakeMouseEvent(*loader, {1.0f, 1.0f}));
    // Leaving sends the same message with an empty text, so a receiver that shows the name clears
    // it without a message of its own.
    loader->mouseExit(smartcomponent_test::MakeMouseEvent(*loader, {1.0f, 1.0f}));
    EXPECT_EQ(mJournal, (smartcomponent_test::Journal{"slot:TextCurrentPresetNameHovered=Bell",
                                                      "slot:TextCurrentPresetNameHovered="}));
}

TEST_F(PresetLoaderTest, TheModifiedMarkIsAppendedOnceAndTheHoverNamesThePart)
{
    auto loader = MakeLoader("");
    loader->SetPreset(MenuPreset("Bell", "Factory"), false);
    // Sets the flag only. The mark is added by the calls below, and the second of them must still
    // give "Bell*" and not "Bell**".
    mManager.SetModified(true);
    loader->UpdateModifiedMark();
    loader->UpdateModifiedMark();
    EXPECT_EQ(loader->GetShownText(), "Bell*");
    EXPECT_EQ(loader->GetHoverText(), "Bell");

    // Mode 1 makes this a multi preset and instrument 7 is one whose parts have names, so the
    // hover text gets the part's label after the preset name. No part was chosen, and the label is
    // that of the upper part.
    PresetDataId multi = MenuPreset("Split", "Factory", true, 1);
    multi.mInstrumentId = 7;
    loader->SetPreset(multi, false);
    EXPECT_EQ(loader->GetHoverText(), "Split Upper");
}

TEST_F(PresetLoaderTest, ALoaderOfItsOwnFollowsTheEditedPresetThroughEveryChange)
{
    // Set before the loader is made, since the loader takes its first text from the manager when
    // it is created and gets no notification for it.
    mManager.GetCurrentPresetRef().mId = MenuPreset("Init", "Factory");
    auto loader = MakeLoader("");
    EXPECT_EQ(loader->GetShownText(), "Init") << "the preset current when the editor opens";

    PresetData bass;
    bass.mId = MenuPreset("Bass", "Factory");
    PresetData init;
    init.mId = MenuPreset("Init", "Factory");
    struct Step
    {
        std::string mWhat;
        std::function<void()> mChange;
        std::string mShown;
    };
    // The steps build on each other and must stay in order. The load shows a plain name, the edit
    // adds the mark, and a second notification must not add another. Loading "Init" clears it, and
    // the conversion marks the preset as modified again.
    const std::vector<Step> steps{
        {"load", [&] { mManager.LoadPresetOnSlot(bass, 0); }, "Bass"},
        {"edit", [&] { mManager.SelectPresetInSlot(0, -1); }, "Bass*"},
        {"second edit", [&] { mManager.NotifyCurrentPresetSelected(0); }, "Bass*"},
        {"undo of the load", [&] { mManager.LoadPresetOnSlot(init, 0); }, "Init"},
        {"multi conversion", [&] { mManager.ConvertSingleOnSlot1ToMulti(); }, "Init*"},
    };
    for (const Step& step : steps)
    {
        step.mChange();
        EXPECT_EQ(loader->GetShownText(), step.mShown) << step.mWhat;
    }

    // From here on the manager's changes no longer reach the text. Loading "Bass" would show
    // "Bass", so "Init*" proves that the load was ignored.
    loader->SetFollowsCurrentPreset(false);
    mManager.LoadPresetOnSlot(bass, 0);
    EXPECT_EQ(loader->GetShownText(), "Init*") << "a loader shown by its owner stays as it was set";
}

TEST_F(PresetLoaderTest, AChoiceIsShownAndAnnouncedAndLeftToTheReceiverToLoad)
{
    namespace fs = std::filesystem;
    Velkaro::Testing::TempRoot root("tavorin-loader-choice");
    // Where a save puts a user preset of this product: the browser finds it
    // there without a database.
    mManager.mPresetsRootFolder = (fs::path(root.GetPath()) / "Presets").string();
    // The folders are product, kind, pack and name. The kind is "User" because the stored identity
    // is not a factory one, even though its pack is called "Factory".
    const fs::path path = fs::path(root.GetPath()) / "Presets" / "Tavorin" / "User" / "Factory" / "Bell";
    PresetData stored;
    stored.mId = MenuPreset("Bell", "Factory", false);
    stored.mId.mInstrumentId = 53;
    // Differs from the 0.75 in the bank, so a load of this preset would be visible as a change to
    // 0.25.
    stored.mParameterValues = {{"Cutoff", 0.25f}};
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), stored));
    std::map<std::string, float> bank{{"Cutoff", 0.75f}};
    mManager.UseBank(bank);
    MenuBrowser& browser = mManager.Attach();
    PresetDataId offered = stored.mId;
    // A copy with another name and no file behind it, so the test covers a choice that could not
    // be loaded at all.
    PresetDataId ghost = offered;
    ghost.mName = "Ghost";
    browser.mPresets = {offered, ghost};
    mManager.GetCurrentPresetRef().mId = MenuPreset("Init", "Factory");

    auto loader = MakeLoader("");
    ASSERT_TRUE(smartcomponent_test::Record(*loader, mSlots, "ComponentChanged"));
    // Returns nothing: gtest's fatal assertions leave a function with a plain return, so
    // AnswerMenu, returned from the same lambda, must give no value either.
    const auto choose = [&](const std::string& name)
    {
        PresetPopupMenu& menu = loader->GetPopupMenu();
        menu.SetShowFilterMenu(false);
        ASSERT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kAllPacks, false), -1);
        const std::vector<PresetMenuEntry>& entries = menu.GetEntries();
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k].mId.mName == name)
                return menu.AnswerMenu(static_cast<int32_t>(k + 1));
        FAIL() << name << " is not offered";
    };
    // Whether the loader follows the preset manager or is shown by its
    // owner, the choice is the loader's to show and announce, never to load.
    for (const bool follows : {true, false})
        for (const char* chosen : {"Bell", "Ghost"})
        {
            SCOPED_TRACE(std::string(chosen) + (follows ? " own" : " owned"));
            // Every round starts from the same values, because the preset shown and the journal
            // carry over from the round before.
            bank["Cutoff"] = 0.75f;
            mManager.GetCurrentPresetRef().mId = MenuPreset("Init", "Factory");
            loader->SetPreset(MenuPreset("Init", "Factory"), false);
            loader->SetFollowsCurrentPreset(follows);
            // Cleared after the set-up calls, so that only the choice itself can fill the journal.
            mJournal.clear();
            choose(chosen);
            // Together with the next check this shows that neither the parameters nor the edited
            // preset moved, while the loader's own text did.
            EXPECT_FLOAT_EQ(bank.at("Cutoff"), 0.75f);
            EXPECT_EQ(mManager.GetEditedPresetId().mName, "Init");
            EXPECT_EQ(loader->GetShownText(), chosen);
            EXPECT_EQ(loader->GetPopupMenu().GetCurrentEntry().mId.mName, chosen);
            EXPECT_EQ(mJournal, smartcomponent_test::Journal{"slot:TextComponentChanged=Loader"});
        }
}

TEST_F(PresetLoaderTest, ADisabledLoaderIgnoresAPressAndABadFlagRefusesTheElement)
{
    auto loader = MakeLoader("");
    ASSERT_TRUE(smartcomponent_test::Record(*loader, mSlots, "PresetLoader_OpenPopup"));
    loader->setEnabled(false);
    // The handler is called directly, so the loader itself has to look at its enabled state. The
    // same press after enabling shows that the silence came from that state and not from the
    // event.
    loader->mouseDown(smartcomponent_test::MakeMouseEvent(*loader, {1.0f, 1.0f}));
    EXPECT_TRUE(mJournal.empty());
    loader->setEnabled(true);
    loader->mouseDown(smartcomponent_test::MakeMouseEvent(*loader, {1.0f, 1.0f}));
    EXPECT_EQ(mJournal, smartcomponent_test::Journal{"slot:TextPresetLoader_OpenPopup=Loader"});

    // "0" and "1" are the flag values used elsewhere in these tests. Other text makes the creation
    // throw instead of falling back to a default.
    EXPECT_ANY_THROW(MakeLoader("display-multi-child=\"yes\""));
    mShared.mPresetManager = nullptr;
    EXPECT_ANY_THROW(PresetLoaderComponent::Create(mDocument.first_node(), "Loader", mShared));
}

} // namespace

namespace
{

// Uses no fixture, because the manager has to be destroyed in the middle of the test while the
// loader still exists.
TEST(PresetLoaderLifetime, ALoaderThatOutlivesItsManagerNeverReachesIt)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    auto manager = std::make_unique<MenuPresetManager>();
    manager->Attach();
    auto loader = std::make_unique<PresetLoaderComponent>("Loader", *manager, PresetPopupMenu::kAll, true);
    loader->SetPreset(MenuPreset("Bell", "Factory"), false);
    // Destroys the manager and its browser. The menu must see this as a null manager, and each
    // call below must cope with that.
    manager.reset();
    EXPECT_EQ(loader->GetPopupMenu().GetPresetManager(), nullptr);
    EXPECT_EQ(loader->GetPopupMenu().ShowPopupMenu(PresetPopupMenu::kByPack, false), -1);
    loader->UpdateModifiedMark();
    EXPECT_EQ(loader->GetShownText(), "Bell");
    // Explicit because the loader's destruction is part of the test: it must not try to unregister
    // from the manager that is already gone.
    loader.reset();
}

} // namespace
