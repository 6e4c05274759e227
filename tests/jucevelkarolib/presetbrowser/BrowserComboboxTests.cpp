// The combo box of packs and types over the real builder and browser
// controller: what its menus offer and how they are numbered, what a chosen
// entry does to the text box, the selected type and the owner's listeners,
// a new subtype typed and abandoned, enablement and the room it makes for
// its button, and the GUIs it refuses.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace BuilderTest
{
namespace
{

namespace Lib = Velkaro::JuceVelkaroLib;
using Lib::BrowserCombobox;

// Writes the XML of a combo box with its two children. The text box spans 0 to 180 and the button
// 180 to 210, filling the width of 210; the widths expected in the tests below start from these.
std::string ComboElement(const std::string& itemType, const std::string& textAttributes = "",
                         const std::string& comboAttributes = "")
{
    std::string element = std::string("<") + Views::kBrowserComboboxElement +
                          R"( title="combo" x="0" y="200" w="210" h="20" )" + comboAttributes;
    // An empty item type leaves the attribute out altogether, which is what the NoItemType case
    // needs to provoke the missing-attribute error.
    if (!itemType.empty())
        element += " item-type=\"" + itemType + "\"";
    return element + R"(><textbox title="combo text" x="0" y="0" w="180" h="20" )" + textAttributes +
           R"(/><button title="combo button" x="180" y="0" w="30" h="20"/></)" +
           Views::kBrowserComboboxElement + ">";
}

// What the owner of the combo box hears.
class ComboOwnerListener : public UI::ISmartComponentListener
{
public:
    ComboOwnerListener() : UI::ISmartComponentListener("combo owner") {}
    void ComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override {}
    void TextEditEnded(UI::SmartComponent* component, bool validated) override
    {
        // One string holds both who ended the edit and how, as in "combo:validated", so a single
        // vector comparison also checks the number of calls.
        mEnded.push_back(component->getName().toStdString() + (validated ? ":validated" : ":cancelled"));
    }
    std::vector<std::string> mEnded;
};

// A copy of what the tests need from a menu item, usable after the menu itself is gone.
struct ComboMenuEntry
{
    int mId;
    std::string mText;
    bool mTicked;
    bool mHasSubMenu;
};

// Lists the top level only. A submenu is reported as a flag, and its own entries take a second
// call on that submenu.
std::vector<ComboMenuEntry> ComboEntriesOf(const juce::PopupMenu& menu)
{
    std::vector<ComboMenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back({item.itemID, item.text.toStdString(), item.isTicked, item.subMenu != nullptr});
    }
    return entries;
}

class BrowserComboboxTest : public PresetBrowserViewFixture
{
protected:
    // The listener is a member of this class and is destroyed before the members of the base
    // fixture, so it is taken off the combo box first; otherwise the combo could be left holding a
    // dead listener.
    void TearDown() override
    {
        // Null when a test failed to build its combo box or was meant to be refused one.
        if (mCombo != nullptr)
            mCombo->RemoveListener(&mOwner);
        PresetBrowserViewFixture::TearDown();
    }

    // Builds the combo box and only then starts listening, so signals sent during the build do not
    // reach mHeard.
    void BuildCombo(const std::string& itemType, const std::string& textAttributes = "",
                    const std::string& comboAttributes = "")
    {
        ASSERT_TRUE(BuildBody(ComboElement(itemType, textAttributes, comboAttributes)))
            << mBuilder->GetLastError();
        mCombo = dynamic_cast<BrowserCombobox*>(Component("combo"));
        ASSERT_NE(mCombo, nullptr);
        ASSERT_NE(mCombo->GetTextBox(), nullptr);
        ASSERT_NE(mCombo->GetButton(), nullptr);
        mCombo->AddListener(&mOwner);
        Listen(*mCombo, Views::kTextIsEditable);
    }

    // Builds a fresh menu and lists it. The tests call this before each HandleMenuResult, even
    // when they drop the list, so that the answer follows a menu that was built, as it does in
    // use.
    std::vector<ComboMenuEntry> Menu()
    {
        juce::PopupMenu menu;
        mCombo->BuildMenu(menu);
        return ComboEntriesOf(menu);
    }

    std::string Text() const { return mCombo->GetTextBox()->GetText(); }

    // Points into the built tree and is not owned; null until BuildCombo finds the component.
    BrowserCombobox* mCombo = nullptr;
    ComboOwnerListener mOwner;
};

// ---------------------------------------------------------------- packs

struct ComboPackCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of characters
    // googletest accepts in names.
    const char* mLabel;
    bool mSoundDesign;
    // The expected packs in menu order.
    std::vector<std::string> mPacks;
};

class BrowserComboboxPackTest : public BrowserComboboxTest,
                                public ::testing::WithParamInterface<ComboPackCase>
{
};

TEST_P(BrowserComboboxPackTest, TheMenuListsThePacksTheUserMaySaveIntoAndTicksTheCurrentOne)
{
    mManager.mSoundDesign = GetParam().mSoundDesign;
    BuildCombo(Views::kComboItemPacks);
    // The tick follows the text in the box, so setting the text is enough to mark Mine as current.
    mCombo->SetText("Mine");
    const std::vector<ComboMenuEntry> entries = Menu();
    // A fatal check, because the loop uses one index for both lists.
    ASSERT_EQ(entries.size(), GetParam().mPacks.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // Ids run from 1, leaving 0 for a dismissed menu.
        EXPECT_EQ(entries[i].mId, static_cast<int>(i) + 1);
        EXPECT_EQ(entries[i].mText, GetParam().mPacks[i]);
        EXPECT_EQ(entries[i].mTicked, GetParam().mPacks[i] == "Mine") << entries[i].mText;
    }
}

// Sound design mode puts Factory and Basics ahead of the two user packs, which moves Mine from
// entry 1 to entry 3.
INSTANTIATE_TEST_SUITE_P(Modes, BrowserComboboxPackTest,
                         ::testing::Values(ComboPackCase{"UserOnly", false, {"Mine", "Zed's"}},
                                           ComboPackCase{
                                               "SoundDesign", true, {"Factory", "Basics", "Mine", "Zed's"}}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(BrowserComboboxTest, AChosenPackFillsTheBoxAndTellsTheOwnerOnce)
{
    mManager.mSoundDesign = true;
    BuildCombo(Views::kComboItemPacks);
    Menu();
    // In sound design mode the entries are Factory 1, Basics 2 and Mine 3, so answer 3 picks Mine,
    // whose zero-based index is 2.
    mCombo->HandleMenuResult(3);
    EXPECT_EQ(mCombo->GetSelectedIndex(), 2);
    EXPECT_EQ(Text(), "Mine");
    EXPECT_EQ(mOwner.mEnded, std::vector<std::string>{"combo:validated"});
}

TEST_F(BrowserComboboxTest, ADismissedOrStaleAnswerChangesNothing)
{
    BuildCombo(Views::kComboItemPacks);
    mCombo->SetText("Mine");
    Menu();
    // Zero is a dismissed menu, -1 lies below the ids and 99 beyond the end of the list.
    for (int result : {0, -1, 99})
        mCombo->HandleMenuResult(result);
    // The index stays at -1 although the text matches an entry: setting the text selects nothing
    // by itself.
    EXPECT_EQ(mCombo->GetSelectedIndex(), -1);
    EXPECT_EQ(Text(), "Mine");
    EXPECT_TRUE(mOwner.mEnded.empty());
}

TEST_F(BrowserComboboxTest, APacksBoxIsEditableWhileEnabled)
{
    BuildCombo(Views::kComboItemPacks);
    // JUCE reports an enablement only when it changes, so the box is disabled first to make the
    // enabling below a real change.
    mCombo->setEnabled(false);
    mCombo->setEnabled(true);
    EXPECT_TRUE(mCombo->GetTextBox()->IsEditable());
    ASSERT_FALSE(mHeard.empty());
    // Only the last signal is compared, which leaves open what was sent while the box was
    // disabled.
    EXPECT_EQ(mHeard.back(), std::string(Views::kTextIsEditable) + "(1)");
}

// ---------------------------------------------------------------- types

TEST_F(BrowserComboboxTest, TheTypeMenuNumbersSubtypesAcrossTypesThenTheNewEntries)
{
    BuildCombo(Views::kComboItemTypes);
    const auto& taxonomy = Lib::PresetTaxonomy::GetInstrumentTypes();
    const std::vector<ComboMenuEntry> entries = Menu();
    // The top level holds one entry for each type; the subtypes sit in the submenus.
    ASSERT_EQ(entries.size(), taxonomy.size());
    juce::PopupMenu menu;
    // A second menu is kept here because the list above records only that a submenu exists, not
    // what is in it.
    mCombo->BuildMenu(menu);
    std::vector<int> subtypeIds;
    std::vector<int> newIds;
    std::size_t typeIndex = 0;
    for (const auto& [type, subtypes] : taxonomy)
    {
        ASSERT_LT(typeIndex, entries.size());
        EXPECT_EQ(entries[typeIndex].mText, type);
        EXPECT_TRUE(entries[typeIndex].mHasSubMenu);
        ++typeIndex;
    }
    juce::PopupMenu::MenuItemIterator it(menu);
    while (it.next())
    {
        ASSERT_NE(it.getItem().subMenu, nullptr);
        // Sorts the ids by the entry's text into those of subtypes and those of the "new" entries,
        // keeping menu order in both lists.
        for (const ComboMenuEntry& sub : ComboEntriesOf(*it.getItem().subMenu))
            (sub.mText == Views::kComboNewEntry ? newIds : subtypeIds).push_back(sub.mId);
    }
    // The count does not restart with each type. With types of 3 and 4 subtypes, the first submenu
    // has ids 1 to 3 and the second 4 to 7.
    for (std::size_t i = 0; i < subtypeIds.size(); ++i)
        EXPECT_EQ(subtypeIds[i], static_cast<int>(i) + 1);
    ASSERT_EQ(newIds.size(), taxonomy.size());
    // The "new" entries follow all the subtypes, one for each type: after 7 subtypes the first
    // type's entry is 8 and the second's is 9.
    for (std::size_t i = 0; i < newIds.size(); ++i)
        EXPECT_EQ(newIds[i], static_cast<int>(subtypeIds.size() + 1 + i));
}

TEST_F(BrowserComboboxTest, AChosenSubtypeSelectsItsTypeAndShowsTheSubtype)
{
    BuildCombo(Views::kComboItemTypes);
    const auto& taxonomy = Lib::PresetTaxonomy::GetInstrumentTypes();
    ASSERT_GE(taxonomy.size(), 2u);
    // The first subtype of the second type: one past the first type's subtypes.
    auto first = taxonomy.begin();
    auto second = std::next(first);
    std::vector<std::string> firstSubtypes;
    std::vector<std::string> secondSubtypes;
    // The names come from the controller, which supplies the expected subtypes and their order.
    mController->GetSubtypeNames(first->first, firstSubtypes);
    mController->GetSubtypeNames(second->first, secondSubtypes);
    ASSERT_FALSE(secondSubtypes.empty());
    Menu();
    // With 3 subtypes in the first type, the answer is 4, the first id of the second type.
    mCombo->HandleMenuResult(static_cast<int>(firstSubtypes.size()) + 1);
    EXPECT_EQ(mCombo->GetSelectedType(), second->first);
    EXPECT_EQ(Text(), secondSubtypes.front());
    EXPECT_EQ(mCombo->GetSubtypes(), secondSubtypes);
    EXPECT_EQ(mOwner.mEnded, std::vector<std::string>{"combo:validated"});
    // Picking an existing subtype leaves the box locked; the "new" entries are what open it for
    // typing.
    EXPECT_FALSE(mCombo->GetTextBox()->IsEditable());
}

// Checks the upper edge of the subtype range: the answer equal to the total is still a subtype,
// and one more would be the first "new" entry.
TEST_F(BrowserComboboxTest, TheMenusLastSubtypeIsChosenLikeAnyOther)
{
    BuildCombo(Views::kComboItemTypes);
    const auto& taxonomy = Lib::PresetTaxonomy::GetInstrumentTypes();
    int total = 0;
    std::string lastType;
    std::vector<std::string> lastSubtypes;
    for (const auto& entry : taxonomy)
    {
        std::vector<std::string> subtypes;
        mController->GetSubtypeNames(entry.first, subtypes);
        total += static_cast<int>(subtypes.size());
        // A type without subtypes owns no subtype id, so the last type that has some is the one
        // the highest id belongs to.
        if (!subtypes.empty())
        {
            lastType = entry.first;
            lastSubtypes = subtypes;
        }
    }
    ASSERT_FALSE(lastSubtypes.empty());
    Menu();
    mCombo->HandleMenuResult(total);
    EXPECT_EQ(mCombo->GetSelectedType(), lastType);
    EXPECT_EQ(Text(), lastSubtypes.back());
    EXPECT_EQ(mOwner.mEnded, std::vector<std::string>{"combo:validated"});
}

TEST_F(BrowserComboboxTest, NewOpensTheBoxAndAnEmptyNameUndoesTheTypeChange)
{
    BuildCombo(Views::kComboItemTypes);
    const auto& taxonomy = Lib::PresetTaxonomy::GetInstrumentTypes();
    const std::string firstType = taxonomy.begin()->first;
    const std::string secondType = std::next(taxonomy.begin())->first;
    // Gives the box a type and a text of its own, so that both the switch and the return can be
    // seen.
    mCombo->SetSelectedType(firstType);
    mCombo->SetText("something");
    Menu();
    int total = 0;
    for (const auto& entry : taxonomy)
    {
        std::vector<std::string> subtypes;
        mController->GetSubtypeNames(entry.first, subtypes);
        total += static_cast<int>(subtypes.size());
    }
    // Drops the signals heard so far, so that the comparison below holds exactly the one sent for
    // the "new" entry.
    mHeard.clear();
    // The total plus 1 is the first type's "new" entry and plus 2 the second's. With 7 subtypes
    // this answers 9.
    mCombo->HandleMenuResult(total + 2);
    EXPECT_EQ(mCombo->GetSelectedType(), secondType);
    // The type left behind is remembered, because an abandoned name has to bring it back.
    EXPECT_EQ(mCombo->GetPreviousType(), firstType);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(mCombo->GetTextBox()->IsEditable());
    EXPECT_EQ(mHeard, std::vector<std::string>{std::string(Views::kTextIsEditable) + "(1)"});

    // Leaving the name empty: the type goes back and the box locks again.
    mCombo->TextEditEnded(mCombo->GetTextBox(), false);
    EXPECT_EQ(mCombo->GetSelectedType(), firstType);
    EXPECT_FALSE(mCombo->GetTextBox()->IsEditable());
    // The single entry also shows that choosing "new" told the owner nothing; it hears only the
    // end of the edit.
    EXPECT_EQ(mOwner.mEnded, std::vector<std::string>{"combo:cancelled"});
    EXPECT_EQ(mHeard.back(), std::string(Views::kTextIsEditable) + "(0)");
}

TEST_F(BrowserComboboxTest, ANewSubtypeTypedKeepsTheNewType)
{
    BuildCombo(Views::kComboItemTypes);
    const auto& taxonomy = Lib::PresetTaxonomy::GetInstrumentTypes();
    const std::string firstType = taxonomy.begin()->first;
    // Selects a type beforehand, so that the "new" entry has one to move away from.
    mCombo->SetSelectedType("Other");
    Menu();
    int total = 0;
    for (const auto& entry : taxonomy)
    {
        std::vector<std::string> subtypes;
        mController->GetSubtypeNames(entry.first, subtypes);
        total += static_cast<int>(subtypes.size());
    }
    mCombo->HandleMenuResult(total + 1);
    mCombo->GetTextBox()->SetText("Brand new");
    // Ending the edit with a validated name makes the type change final, where the empty name of
    // the previous test undid it.
    mCombo->TextEditEnded(mCombo->GetTextBox(), true);
    // Had the edit been undone, the type selected at the start would be back here.
    EXPECT_EQ(mCombo->GetSelectedType(), firstType);
    EXPECT_EQ(Text(), "Brand new");
}

// ---------------------------------------------------------------- enablement and ellipsis

struct ComboEllipsisCase
{
    // The label names the test; the two attribute strings are pasted into the text box and the
    // combo element.
    const char* mLabel;
    const char* mTextAttributes;
    const char* mComboAttributes;
    // Both widths are those measured while the combo box is disabled.
    int mDisabledTextWidth;
    int mButtonWidth;
};

class BrowserComboboxEnablementTest : public BrowserComboboxTest,
                                      public ::testing::WithParamInterface<ComboEllipsisCase>
{
};

TEST_P(BrowserComboboxEnablementTest, DisablingHidesTheButtonAndWidensOnlyAnEllipsisBox)
{
    BuildCombo(Views::kComboItemPacks, GetParam().mTextAttributes, GetParam().mComboAttributes);
    Lib::Button* button = mCombo->GetButton();
    mCombo->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(mCombo->GetTextBox()->isEnabled());
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), GetParam().mDisabledTextWidth);
    EXPECT_EQ(button->getWidth(), GetParam().mButtonWidth);
    mCombo->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->isVisible());
    // Enabling gives back the width of the XML in all three settings, whatever was taken while
    // disabled.
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 180);
}

// A plain box keeps its 180 and 30. An ellipsis box grows by 20 to 200 and its button measures 20,
// unless fixed-button-w keeps the button at 30; the text box gains its 20 either way.
INSTANTIATE_TEST_SUITE_P(Settings, BrowserComboboxEnablementTest,
                         ::testing::Values(ComboEllipsisCase{"Plain", "", "", 180, 30},
                                           ComboEllipsisCase{"Ellipsis", R"(ellipsize="1")", "", 200, 20},
                                           ComboEllipsisCase{"EllipsisFixedButton", R"(ellipsize="1")",
                                                             R"(fixed-button-w="1")", 200, 30}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The toolkit tells a disabled combo box again when its parent is disabled
// or enabled: the box keeps the width it took for the hidden button.
TEST_F(BrowserComboboxTest, AParentSwitchedWhileTheComboIsDisabledLeavesItsWidths)
{
    BuildCombo(Views::kComboItemPacks, R"(ellipsize="1")");
    juce::Component* parent = mCombo->getParentComponent();
    ASSERT_NE(parent, nullptr);
    mCombo->setEnabled(false);
    ASSERT_EQ(mCombo->GetTextBox()->getWidth(), 200);
    // JUCE tells children when their parent's enablement changes. Widening again on that notice
    // would take the box from 200 to 220.
    parent->setEnabled(false);
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 200) << "the parent disabled";
    // The combo's own switch is still off here, so the parent coming back must not narrow the box
    // yet.
    parent->setEnabled(true);
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 200) << "the parent enabled again";
    mCombo->setEnabled(true);
    // The one widening is matched by one narrowing, back to 180.
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 180) << "the combo enabled again";
    EXPECT_TRUE(mCombo->GetButton()->isVisible());
}

TEST_F(BrowserComboboxTest, EllipsisSlotsNarrowAndWidenOnce)
{
    BuildCombo(Views::kComboItemPacks, R"(ellipsize="1")");
    // Each slot is called twice to show that repeating it has no effect: the box goes from 180 to
    // 160, not 140, and then back to 180, not 200.
    CallSlot<UI::e_void_void>(*mCombo, Views::kSetEllipsis);
    CallSlot<UI::e_void_void>(*mCombo, Views::kSetEllipsis);
    EXPECT_TRUE(mCombo->IsEllipsisActive());
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 160);
    CallSlot<UI::e_void_void>(*mCombo, Views::kSetNoEllipsis);
    CallSlot<UI::e_void_void>(*mCombo, Views::kSetNoEllipsis);
    EXPECT_FALSE(mCombo->IsEllipsisActive());
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 180);
}

TEST_F(BrowserComboboxTest, EllipsisSlotsLeaveAPlainBoxAlone)
{
    BuildCombo(Views::kComboItemPacks);
    // Without the ellipsize attribute the slot is accepted but changes neither the state nor the
    // width.
    CallSlot<UI::e_void_void>(*mCombo, Views::kSetEllipsis);
    EXPECT_FALSE(mCombo->IsEllipsisActive());
    EXPECT_EQ(mCombo->GetTextBox()->getWidth(), 180);
}

// The element's item type picks the menu, and whatever the type the box
// takes a name of any length, only of the preset-name characters.
TEST_F(BrowserComboboxTest, TheItemTypeIsReadAndTheBoxTakesOnlyNameCharactersOfAnyLength)
{
    // The match is case-sensitive: "Packs" gives 1, while "packs" falls to 2 together with
    // "Presets".
    const struct
    {
        const char* attribute;
        unsigned itemType;
    } cases[] = {
        {"Types", 0u},
        {"Packs", 1u},
        {"packs", 2u},
        {"Presets", 2u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // Takes the listener off the previous row's combo box while that still exists; the first
        // row has none.
        if (mCombo != nullptr)
            mCombo->RemoveListener(&mOwner);
        // Cleared before the tree goes, so that a failed build cannot leave TearDown with a
        // pointer to a destroyed component.
        mCombo = nullptr;
        // The builder was given a bare pointer to the root, so it goes before the root is
        // replaced.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        // A new builder starts without the fixture's settings. It needs the registries again, and
        // the preset manager too, without which the combo box is refused.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        // A fatal assertion inside BuildCombo leaves only that function; the wrapper stops this
        // test as well, before a null combo is used.
        ASSERT_NO_FATAL_FAILURE(BuildCombo(c.attribute));
        EXPECT_EQ(mCombo->GetItemType(), c.itemType);
        juce::TextEditor& editor = mCombo->GetTextBox()->GetEditor();
        editor.setText({}, false);
        const std::string longName(100, 'b');
        // Text inserted at the caret goes through the input filter, which setText does not, so
        // this is what tests the length and the characters.
        editor.insertTextAtCaret(juce::String(longName));
        EXPECT_EQ(editor.getText().toStdString(), longName);
        editor.setText({}, false);
        editor.insertTextAtCaret(juce::String("A (1) & {x}.[y]_-' ,;:*/"));
        EXPECT_EQ(editor.getText().toStdString(), "A (1) & {x}.[y]_-' ");
    }
}

// ---------------------------------------------------------------- refused GUIs

struct ComboBadGuiCase
{
    const char* mLabel;
    std::string mBody;
    // Part of the expected message; the rest of the builder's error is left open.
    const char* mError;
};

// Built on the plain view fixture, since a refused GUI leaves no combo box to hold or listen to.
class BrowserComboboxBadGuiTest : public PresetBrowserViewFixture,
                                  public ::testing::WithParamInterface<ComboBadGuiCase>
{
};

TEST_P(BrowserComboboxBadGuiTest, TheBuildFailsNamingWhatIsWrong)
{
    EXPECT_FALSE(BuildBody(GetParam().mBody));
    EXPECT_NE(mBuilder->GetLastError().find(GetParam().mError), std::string::npos)
        << mBuilder->GetLastError();
}

// The two handwritten bodies hold a single child with the usual title but of the wrong kind, and
// the error must name that child. The first case leaves out only the item type.
INSTANTIATE_TEST_SUITE_P(
    Guis, BrowserComboboxBadGuiTest,
    ::testing::Values(ComboBadGuiCase{"NoItemType", ComboElement(""),
                                      "Attribute (item-type) required not defined"},
                      ComboBadGuiCase{"TextChildNotABox",
                                      std::string("<") + Views::kBrowserComboboxElement +
                                          R"( title="combo" item-type="Packs" x="0" y="0" w="200" h="20">)"
                                          R"(<button title="combo text" x="0" y="0" w="20" h="20"/></)" +
                                          Views::kBrowserComboboxElement + ">",
                                      "TextBox is nullptr"},
                      ComboBadGuiCase{"ButtonChildNotAButton",
                                      std::string("<") + Views::kBrowserComboboxElement +
                                          R"( title="combo" item-type="Packs" x="0" y="0" w="200" h="20">)"
                                          R"(<label title="combo button" x="0" y="0" w="20" h="20"/></)" +
                                          Views::kBrowserComboboxElement + ">",
                                      "button is nullptr"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(BrowserComboboxTest, TheComboIsNotBuiltWithoutTheController)
{
    // Cleared before the build, since the controller is looked for while the combo box is being
    // built and its absence fails the whole GUI.
    mBuilder->GetShared().mPresetManager = nullptr;
    EXPECT_FALSE(BuildBody(ComboElement(Views::kComboItemPacks)));
    EXPECT_NE(mBuilder->GetLastError().find(Views::kNoController), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
} // namespace BuilderTest
