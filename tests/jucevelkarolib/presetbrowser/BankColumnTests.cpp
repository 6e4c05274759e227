// The banks column built from GUI XML over the browser's packs controller:
// which banks get a context menu and with which entries, that a menu click
// selects nothing, and what each entry does: export through its signal,
// delete after the message popup's confirmation, rename through the dialog
// whose name the browser controller checks.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledBank.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/support/LogCapture.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::SmartFilledBank;
// A menu entry: its id, its text and the glyph of its icon.
using Entries = std::vector<std::tuple<int, std::string, juce::juce_wchar>>;

// The column and the popup are looked up in one built component tree, and the tests call the
// column's menu and dialog handlers directly, so no menu or dialog window has to open.
class BankColumnTest : public PresetBrowserViewFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because BuildBody and AttachBrowser work on what the base
        // fixture holds. A fatal assertion here makes googletest skip the test body, so the tests
        // use both pointers without checking them.
        PresetBrowserViewFixture::SetUp();
        ASSERT_TRUE(BuildBody("<smartfilledbank title=\"Packs Filter\" x=\"0\" y=\"0\" w=\"300\" h=\"100\" "
                              "item-h=\"20\" not-matching=\"show\"/>"))
            << mBuilder->GetLastError();
        // The cast gives null for a missing component as well as for one of another class, so the
        // next assertion covers both.
        mColumn = dynamic_cast<SmartFilledBank*>(Component("Packs Filter"));
        ASSERT_NE(mColumn, nullptr);
        AttachBrowser();
        // The column was built before the browser was attached, so this shows that attaching
        // reaches a column already in the tree.
        ASSERT_EQ(mColumn->GetController(), &mController->GetPacksController());
        mPopup = dynamic_cast<MessagePopup*>(Component("MessagePopup"));
        ASSERT_NE(mPopup, nullptr);
    }

    // Flattens the context menu of a bank into comparable tuples. The result is empty when
    // BuildBankMenu declines, so an expected {} stands for a bank without a menu.
    Entries MenuOf(const std::string& bank) const
    {
        juce::PopupMenu menu;
        if (!mColumn->BuildBankMenu(bank, menu))
            return {};
        Entries entries;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            // An entry with no icon, or with an icon that is not drawn text, yields glyph 0 and so
            // differs from the expected 0xEA0A and its like.
            const auto* icon = dynamic_cast<const juce::DrawableText*>(it.getItem().image.get());
            const juce::juce_wchar glyph = icon != nullptr ? icon->getText()[0] : 0;
            entries.emplace_back(it.getItem().itemID, it.getItem().text.toStdString(), glyph);
        }
        return entries;
    }

    // Null for a bank the column does not show; callers assert on it before clicking.
    Velkaro::JuceVelkaroLib::EditableButton* Item(const std::string& bank) const
    {
        const int index = mColumn->GetItemIndex(bank);
        return index >= 0 ? mColumn->GetItem(index) : nullptr;
    }

    std::string PopupTitle() const { return mPopup->GetTitleWidget()->GetText(); }
    std::string PopupMessage() const { return mPopup->GetMessageWidget()->GetText(); }

    // The rename dialog of bank, with newName typed into its field.
    Velkaro::JuceVelkaroLib::OkCancelDialog& RenameTo(const std::string& bank, const std::string& newName)
    {
        // (Shown, the dialog is a window of its own: the test fills it unshown.)
        Velkaro::JuceVelkaroLib::OkCancelDialog& dialog = mColumn->BuildRenameDialog(bank);
        // These are EXPECT checks because the ASSERT macros can only be used in functions
        // returning void, and this one returns the dialog.
        EXPECT_EQ(mColumn->GetRenameDialog(), &dialog);
        EXPECT_EQ(dialog.GetTitle(), "Rename bank");
        // The field starts out with the present name of the bank, before the new one replaces it.
        EXPECT_EQ(dialog.GetTextEditor(0)->getText().toStdString(), bank);
        dialog.GetTextEditor(0)->setText(newName, false);
        return dialog;
    }

    // Both pointers refer into the built tree and are not owned by the test.
    SmartFilledBank* mColumn = nullptr;
    MessagePopup* mPopup = nullptr;
};

TEST_F(BankColumnTest, FactoryBanksHaveNoMenuOtherFactoryPacksOnlyDeleteAndUserBanksAllThree)
{
    // The vectors are compared whole, so the order of the entries counts as much as their ids,
    // texts and glyphs.
    const struct
    {
        const char* bank;
        Entries entries;
    } cases[] = {
        {"Factory", {}},
        {"Brimsel Factory", {}},
        {"Basics", {{1, "Delete bank Basics", 0xEA0A}}},
        {"Mine",
         {{1, "Delete bank Mine", 0xEA0A}, {2, "Rename bank Mine", 0xE9FE}, {3, "Export bank Mine", 0xEA1A}}},
        {"Zed's",
         {{1, "Delete bank Zed's", 0xEA0A},
          {2, "Rename bank Zed's", 0xE9FE},
          {3, "Export bank Zed's", 0xEA1A}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuOf(c.bank), c.entries) << c.bank;
}

// (A user bank's menu is a window of its own: these clicks open none.)
TEST_F(BankColumnTest, ARightOrControlClickSelectsNoBankAndAPlainClickSelectsOne)
{
    const Velkaro::JuceVelkaroLib::PacksController& packs = mController->GetPacksController();
    // The rows run in order on one column and share its selection. The plain click comes last
    // because it leaves Mine selected, which would spoil the empty sets expected of the other two.
    const struct
    {
        const char* what;
        const char* bank;
        juce::ModifierKeys mods;
        std::set<std::string> selection;
    } clicks[] = {
        {"right-click on Factory",
         "Factory",
         juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
         {}},
        {"control-click on Factory",
         "Factory",
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
         {}},
        {"a click", "Mine", juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), {"Mine"}},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.what);
        auto* item = Item(c.bank);
        ASSERT_NE(item, nullptr);
        Click(*item, c.mods);
        EXPECT_EQ(packs.GetSelection(), c.selection);
        // The expected toggle state follows from the set: Factory is absent from its empty set, so
        // its item stays off, while Mine is in its own and turns on.
        EXPECT_EQ(item->GetToggleState(), c.selection.count(c.bank) != 0) << "the item shows the selection";
    }
}

TEST_F(BankColumnTest, ExportIsSignalledOnceWithTheBanksNameAndLogged)
{
    Listen(*mColumn, SmartFilledBank::kExportPackSignal);
    // The settings text switches on gui messages at info level, the pair that Contains asks for
    // below.
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\ngui info\n");
    // The last argument is the name the log line shows; the signal carries only the bank, Mine.
    mColumn->OnBankMenuChosen(SmartFilledBank::kMenuExport, "Mine", "Packs Filter Mine");
    EXPECT_EQ(mHeard, (std::vector<std::string>{"ExportPack(Mine)"}));
    EXPECT_TRUE(log.Contains("gui", "info", "Right-Click - Export Packs Filter Mine"));
    // Forgets the export just heard, so that the emptiness checked below speaks for the dismissed
    // menu alone.
    mHeard.clear();
    // A JUCE popup menu answers 0 when it is dismissed, which is why the entries are numbered from
    // 1.
    mColumn->OnBankMenuChosen(0, "Mine", "Packs Filter Mine");
    EXPECT_TRUE(mHeard.empty()) << "a dismissed menu does nothing";
}

TEST_F(BankColumnTest, DeletingAsksFirstAndThenDeletesTheStoredBank)
{
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\ngui info\n");
    mColumn->OnBankMenuChosen(SmartFilledBank::kMenuDelete, "Mine", "Packs Filter Mine");
    EXPECT_TRUE(log.Contains("gui", "info", "Right-Click - Delete Packs Filter Mine"));
    // The column remembers the bank between the menu choice and the answer, since the click on the
    // popup's button names none.
    EXPECT_EQ(mColumn->GetBankToDelete(), "Mine");
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(PopupTitle(), "Delete");
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete bank Mine ? This will delete any presets it "
                              "contains. This process cannot be undone.");
    // This is a reference to the controller's own list, so the searches after the click see the
    // deletion without fetching it again.
    const auto& items = mController->GetPacksController().GetItems();
    EXPECT_NE(std::find(items.begin(), items.end(), "Mine"), items.end()) << "nothing before the answer";
    ASSERT_NE(mPopup->GetButton(0), nullptr);
    // Button 0 is the one that confirms.
    Click(*mPopup->GetButton(0));
    EXPECT_EQ(std::find(items.begin(), items.end(), "Mine"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "Zed's"), items.end());
    // That title is the one a refused rename shows, so its absence means no error replaced the
    // question.
    EXPECT_NE(PopupTitle(), "Operation canceled") << "a deletion that went through reports nothing";
}

TEST_F(BankColumnTest, TheRenameFieldIsOneRowHighAndTakesAtMost32Characters)
{
    Velkaro::JuceVelkaroLib::OkCancelDialog& dialog = mColumn->BuildRenameDialog("Mine");
    ASSERT_EQ(dialog.GetTextEditorCount(), 1u);
    juce::TextEditor& field = *dialog.GetTextEditor(0);
    EXPECT_EQ(field.getName(), "packRename");
    EXPECT_EQ(field.getHeight(), 25);
    // The field opens with the bank's name in it, which would otherwise mix with the typed
    // characters and count towards the 32.
    field.setText("", false);
    // Inserting at the caret passes through the editor's input filter, as typing does, so 40
    // characters go in and 32 stay.
    field.insertTextAtCaret(juce::String::repeatedString("b", 40));
    EXPECT_EQ(field.getText(), juce::String::repeatedString("b", 32));
}

TEST_F(BankColumnTest, RenamingChecksTheNewNameAndRefusesWithTheReason)
{
    // Every row starts from the bank Mine. The accepted row gives it the name it already has, so
    // no row takes the bank away from another.
    const struct
    {
        const char* newName;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"Factory", "This bank name is not allowed."},
        {"", "name cannot be empty."},
        {" Mine", "name cannot start or end with a space."},
        {"Mine.", "name cannot start or end with a dot."},
        {".Mine", "name cannot start or end with a dot."},
        {"Mine ", "name cannot start or end with a space."},
        {"con", "name cannot be used because it's reserved by the system."},
        {"Mine", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.newName);
        // A refusal leaves the popup showing. Hiding it first ties its visibility to the current
        // row, both for the refusals and for the accepted name.
        mPopup->setVisible(false);
        auto& dialog = RenameTo("Mine", c.newName);
        // The handler returns true for refused names too: the dialog closes either way, and the
        // popup alone tells a refusal.
        EXPECT_TRUE(mColumn->OnRenameConfirmed(dialog)) << "the dialog closes";
        EXPECT_EQ(mColumn->GetBankToRename(), "Mine");
        if (*c.refusal == 0)
        {
            EXPECT_FALSE(mPopup->isVisible()) << PopupMessage();
            continue;
        }
        EXPECT_TRUE(mPopup->isVisible());
        EXPECT_EQ(PopupTitle(), "Operation canceled");
        // The reason is searched for within the message, so the wording around it is left open.
        EXPECT_NE(PopupMessage().find(c.refusal), std::string::npos) << PopupMessage();
        const auto& items = mController->GetPacksController().GetItems();
        EXPECT_NE(std::find(items.begin(), items.end(), "Mine"), items.end()) << "the bank keeps its name";
    }
}

// Detached from its packs controller, a column offers only the delete entry
// and neither confirmation does anything.
TEST_F(BankColumnTest, WithoutAPacksControllerOnlyDeleteIsOfferedAndNoConfirmationActs)
{
    // The deletion and the rename are both prepared while the controller is still attached, so
    // each confirmation below has a bank to act on and fails only for want of the controller.
    mColumn->OnBankMenuChosen(SmartFilledBank::kMenuDelete, "Mine", "Packs Filter Mine");
    auto& dialog = RenameTo("Mine", "Ours");
    mColumn->SetColumnController(nullptr);
    EXPECT_EQ(MenuOf("Mine"), (Entries{{1, "Delete bank Mine", 0xEA0A}}));
    EXPECT_FALSE(mColumn->OnDeleteConfirmed());
    EXPECT_FALSE(mColumn->OnRenameConfirmed(dialog)) << "the dialog stays open";
    // The list is read from the browser's controller, which outlives the detachment. Mine still
    // present and Ours absent rule out both the deletion and the rename.
    const auto& items = mController->GetPacksController().GetItems();
    EXPECT_NE(std::find(items.begin(), items.end(), "Mine"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "Ours"), items.end());
}

} // namespace
} // namespace BuilderTest
