// ctest-labels: tsan
// The preset information panel over the real builder and browser
// controller: one and several presets shown, edits written to the database
// and the preset files, characteristics and tags, deletion after the
// question and favourites; and the rules it applies to typed text and to
// the fields of several presets.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetInfoViewer.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/LogCapture.h"

namespace BuilderTest
{
namespace
{

namespace Lib = Velkaro::JuceVelkaroLib;
using Lib::PresetInfoFields;
using Lib::PresetInfoViewer;
using Lib::PresetSelectionInfo;
using Lib::SBrowserRow;

// Reads the bytes in binary mode, so two calls around a save compare the file exactly, with no
// line-end translation. A path that cannot be opened gives an empty string, not a test failure.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives each fixture row in the database a real preset file and keeps both findable by preset
// name. A test normally calls MakeCurrent, then BuildPanel, then either selects rows or calls the
// kUpdateInfo slot with nothing selected, which shows the loaded preset. The helpers that use
// mList, mPanel or mPopup depend on BuildPanel having run.
class PresetInfoViewerTest : public PresetBrowserViewFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the controller and its database are used right
        // below.
        PresetBrowserViewFixture::SetUp();
        Lib::Database& db = mController->GetModel().GetDatabase();
        // OR IGNORE lets the insert succeed when key 53 is already there. execute returns 0 on
        // success, which is what the assertions on it check.
        ASSERT_EQ(
            db.execute(
                "INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (53, 'Tavorin', '1')"),
            0);
        // The rows' files, so that edits and deletions find real presets.
        std::vector<std::string> rows;
        // CollectTexts appends the column texts one after another to a flat vector, so each preset
        // takes six consecutive elements in the order of the SELECT: key, name, pack, type,
        // designer, factory flag.
        db.execute(
            "SELECT pi.key_id, pi.name, p.name, t.name, sd.name, p.factory FROM Preset_Id pi JOIN Packs p ON "
            "p.key_id = pi.pack JOIN Types_V2 t ON t.key_id = pi.type_v2 JOIN Sound_Designers sd ON "
            "sd.key_id = pi.sound_designer ORDER BY pi.key_id",
            Lib::CollectTexts, &rows);
        // Six presets of six columns make 36 texts. The stride below relies on this: a missing row
        // or a join that drops one would shift or shorten what the loop reads.
        ASSERT_EQ(rows.size(), 36u);
        for (std::size_t i = 0; i < rows.size(); i += 6)
        {
            Lib::PresetData data;
            data.mId.mName = rows[i + 1];
            data.mId.mPackName = rows[i + 2];
            data.mId.mType = rows[i + 3];
            data.mId.mSoundDesigner = rows[i + 4];
            // The flag arrives as text like the other columns, so it is compared with "1" and not
            // converted.
            data.mId.mIsFactory = rows[i + 5] == "1";
            data.mId.mInstrumentId = Lib::InstrumentIds::kThisProduct;
            // Where the preset manager keeps them: the files' place names
            // their pack.
            const std::filesystem::path path =
                mDataRoot.GetPath() / Lib::GetInstrumentName(data.mId.mInstrumentId) /
                (data.mId.mIsFactory ? "Factory" : "User") / data.mId.mPackName / data.mId.mName;
            // Several presets share a pack directory. create_directories is no error when the
            // directory exists, so each preset can ask for it.
            std::filesystem::create_directories(path.parent_path());
            ASSERT_TRUE(Lib::IPresetManager::WritePresetFile(path.string(), data));
            // The row must point at the file just written, because the tests of renaming, deletion
            // and tag saving go from the row to the file. The key was read as text and is bound as
            // a 64-bit integer.
            ASSERT_EQ(db.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?",
                                 {path.string(), static_cast<int64_t>(std::stoll(rows[i]))}),
                      0);
            // Both maps are keyed by the preset's name, so the names must be unique: a second
            // preset of the same name would replace the first one's entry.
            mPresets[rows[i + 1]] = data;
            mPaths[rows[i + 1]] = path;
        }
    }

    // Builds the GUI, fills the results list from the controller and looks up the components the
    // tests use. Returns null after recording the builder's error when the build fails, and also
    // null when "info" is not a PresetInfoViewer, so callers assert on the result before going on.
    // Rows that must appear in the panel or its tag lists are put in the database before this
    // call.
    PresetInfoViewer* BuildPanel(bool withTags = true, bool comboSelectors = false)
    {
        if (!BuildBody(InfoGui(withTags, comboSelectors)))
        {
            // ADD_FAILURE and not ASSERT: the fatal macros return without a value and cannot be
            // used in a function that returns a pointer.
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        AttachBrowser();
        // The results must be computed before they are copied into the list below; the list is
        // given the rows as they stand at that moment.
        mController->UpdateResults(true, true);
        mList = dynamic_cast<Lib::PresetBrowserResultList*>(Component("results"));
        std::vector<SBrowserRow> rows;
        // The list gets the rows in the controller's order. SelectRows depends on it, since it
        // takes an index found in GetResultRows as an index into the list.
        for (const auto& result : mController->GetResultRows())
            rows.emplace_back(result, result.mId.mPackName, result.mId.mSoundDesigner);
        mList->SetRows(rows);
        mPanel = dynamic_cast<PresetInfoViewer*>(Component("info"));
        mPopup = dynamic_cast<Lib::MessagePopup*>(Component(Views::kMessagePopup));
        return mPanel;
    }

    // The preset becomes the loaded one, as a load through the browser
    // leaves it.
    void MakeCurrent(const std::string& name) { mManager.GetCurrentPresetRef().mId = mPresets.at(name).mId; }

    // Selects the result rows of these presets and refreshes the panel.
    void SelectRows(const std::vector<std::string>& names)
    {
        // Positions of the named presets in the result rows, in the order the names were given and
        // not in the order of the list.
        std::vector<int> selection;
        const auto& rows = mController->GetResultRows();
        for (const std::string& name : names)
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].mId.mName == name)
                    selection.push_back(static_cast<int>(i));
        // Too few positions means a name is not among the results, too many that a name occurs
        // twice. Either would have the test work on another selection than it states.
        ASSERT_EQ(selection.size(), names.size());
        mList->SetSelection(selection, false);
        // The slot is called explicitly so that the panel has read the new selection by the time
        // this helper returns.
        CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    }

    // The cast is dereferenced at once, so the name must belong to a TextBox of the built GUI.
    // Tests with combo selectors reach the type and pack texts through BrowserCombobox::GetTextBox
    // instead.
    Lib::TextBox& Box(const char* name) const { return *dynamic_cast<Lib::TextBox*>(Component(name)); }
    Lib::SmartFilledComponent& Column(const char* name) const
    {
        return *dynamic_cast<Lib::SmartFilledComponent*>(Component(name));
    }

    // Opens the database by its path and not through the controller's connection, so a result
    // shows what was committed, not what is pending in an open transaction. Columns come back
    // joined by "|" and rows by a line break, with none after the last row: two rows of two
    // columns read "4|2\n5|2".
    std::string Sql(const std::string& script) const
    {
        return Velkaro::Testing::RunSqliteShell(mController->GetDatabasePath(), script);
    }

    // The message widget belongs to the popup found by BuildPanel, so this needs a built panel.
    std::string PopupMessage() const { return mPopup->GetMessageWidget()->GetText(); }

    // Clicks the first item with this text and stops. An absent name is recorded as a failure but
    // does not end the test, since ADD_FAILURE is not fatal.
    void ClickItem(Lib::SmartFilledComponent& column, const std::string& name)
    {
        for (int i = 0; i < column.GetItemCount(); ++i)
            if (column.GetItem(i)->GetText() == name)
            {
                Click(*column.GetItem(i));
                return;
            }
        ADD_FAILURE() << name << " is no item of " << column.getName();
    }

    // What SetUp wrote to each file, by preset name. It is a snapshot: saves made through the
    // panel do not change it, so tests read the file again to see the effect.
    std::map<std::string, Lib::PresetData> mPresets;
    // Where each preset's file is. A test that moves or adds a file must update this too, because
    // FileTags opens these paths and AnyTemporaryLeft searches their directories.
    std::map<std::string, std::filesystem::path> mPaths;
    // Null until BuildPanel has looked these three up in the built GUI.
    Lib::PresetBrowserResultList* mList = nullptr;
    PresetInfoViewer* mPanel = nullptr;
    Lib::MessagePopup* mPopup = nullptr;
};

// Nothing is selected in the list, so the panel falls back on the loaded preset and finds its
// database key, 4 for Delta.
TEST_F(PresetInfoViewerTest, OnePresetShowsTheLoadedPresetWithItsKeyAndAnEnabledName)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    EXPECT_EQ(mPanel->GetSelectionInfo().mKeys, std::vector<std::string>{"4"});
    EXPECT_EQ(Box(Views::kNameEditor).GetText(), "Delta");
    EXPECT_EQ(Box(Views::kSoundDesignerEditor).GetText(), "Bob");
    EXPECT_EQ(Box(Views::kPackSelector).GetText(), "Mine");
    EXPECT_EQ(Box(Views::kTypeSelector).GetText(), "Keys");
    EXPECT_TRUE(mPanel->IsEditMode());
    EXPECT_TRUE(Box(Views::kNameEditor).isEnabled());
    EXPECT_TRUE(Box(Views::kCommentsEditor).isEnabled());
}

// A multi preset loaded locks every editor and hides the favourite button;
// a single one leaves them to the permission rule and shows it.
TEST_F(PresetInfoViewerTest, ALoadedMultiPresetLocksTheEditorsAndHidesTheFavouriteButton)
{
    // Mode 0 is a single preset, 1 a multi. The last column is the signal as the listener writes
    // it down, argument included.
    const struct
    {
        int mode;
        bool editable;
        const char* favorite;
    } cases[] = {
        {0, true, "ShowHideFavorite(1)"},
        {1, false, "ShowHideFavorite(0)"},
    };
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    Listen(*mPanel, Views::kShowHideFavorite);
    Listen(*mPanel, Views::kDisableEdit);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The mode is changed on the manager's own preset, so it has to be set before the slot
        // makes the panel read it.
        mManager.GetCurrentPresetRef().mId.mMode = c.mode;
        CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
        // Signals sent by the refresh are dropped, so what is checked next comes from
        // UpdateEditState alone.
        mHeard.clear();
        mPanel->UpdateEditState();
        // Looks for the signal among all those heard, because UpdateEditState also sends the one
        // for the favourite button and their order is not part of the rule.
        const bool disabled = std::find(mHeard.begin(), mHeard.end(), "DisableEdit()") != mHeard.end();
        EXPECT_EQ(disabled, !c.editable);
        EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), c.favorite), mHeard.end());
        for (const char* editor : {Views::kNameEditor, Views::kCommentsEditor, Views::kSoundDesignerEditor})
            EXPECT_EQ(Box(editor).isEnabled(), c.editable) << editor;
    }
}

// What typing can put into each field: its length limit, the name
// characters, and the comment characters where a field takes them.
TEST_F(PresetInfoViewerTest, EachFieldTakesOnlyItsOwnLengthAndCharacters)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    mPanel->UpdateEditState();
    // Text goes in through insertTextAtCaret because JUCE applies an editor's input filter there,
    // while setText puts text in unfiltered. setText is therefore used just to empty the field,
    // without a change notification, so that each attempt starts with the full length available.
    const auto typed = [&](const char* field, const std::string& text)
    {
        juce::TextEditor& editor = Box(field).GetEditor();
        editor.setText({}, false);
        editor.insertTextAtCaret(juce::String(text));
        return editor.getText().toStdString();
    };
    // Longer than the largest limit in the table, 250, so the size that remains is the field's
    // limit and not the length of the input.
    const std::string many(300, 'a');
    const struct
    {
        const char* mField;
        size_t mLimit;
        bool mCommentCharacters;
    } fields[] = {
        {Views::kNameEditor, 32, false},     {Views::kSoundDesignerEditor, 21, false},
        {Views::kCommentsEditor, 250, true}, {Views::kTypeSelector, 20, true},
        {Views::kPackSelector, 22, false},
    };
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.mField);
        EXPECT_EQ(typed(field.mField, many).size(), field.mLimit);
        // These eighteen characters fit the smallest limit, 20, so a character lost here was
        // filtered and not cut off.
        EXPECT_EQ(typed(field.mField, "A (1) & {x}.[y]_-'"), "A (1) & {x}.[y]_-'");
        // Refused characters are taken out one by one and the rest is kept: a name field turns the
        // text into "ab" and does not reject it whole.
        EXPECT_EQ(typed(field.mField, "a,;:!?=<>#/\\\"b"),
                  field.mCommentCharacters ? "a,;:!?=<>#/\\\"b" : "ab");
        EXPECT_EQ(typed(field.mField, "x*\xC3\xA9"), "x") << "no star, nothing beyond ASCII";
    }
    // The loaded preset's name, as the manager reports it, may carry the
    // modified mark: one character more, and the star.
    mPanel->PresetManagerChanged();
    // 32 characters of name plus one for the mark make 33. The star refused in the loop above is
    // accepted from here on, so this step has to come after the loop.
    EXPECT_EQ(typed(Views::kNameEditor, many).size(), 33u);
    EXPECT_EQ(typed(Views::kNameEditor, "Delta*"), "Delta*");
}

// A single preset of a multi-capable instrument is shown under its first
// part's instrument; every multi mode (any mode but 0) keeps its own id.
TEST_F(PresetInfoViewerTest, ASinglePresetOfAMultiCapableInstrumentShowsItsPartsInstrument)
{
    // With part 7, instrument 60 is shown as "7" in mode 0 but as "60" in modes 1 and 2.
    // Instrument 53 is not multi-capable and keeps "53" although its part is set. A part of 0 is a
    // value like any other: instrument 1 is then shown as "0" and does not fall back to its own
    // id.
    const struct
    {
        uint32_t instrument;
        int32_t mode;
        uint32_t part1;
        const char* shown;
    } cases[] = {
        {60, 0, 7, "7"}, {60, 1, 7, "60"}, {60, 2, 7, "60"},
        {1, 0, 0, "0"},  {50, 0, 9, "9"},  {53, 0, 7, "53"},
    };
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.instrument << " mode " << c.mode);
        // A reference to the manager's loaded preset, so the three assignments below change what
        // the panel reads on the next refresh.
        Lib::PresetDataId& current = mManager.GetCurrentPresetRef().mId;
        current.mInstrumentId = c.instrument;
        current.mMode = c.mode;
        current.mInstrumentPart1 = c.part1;
        CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
        EXPECT_EQ(mPanel->GetSelectionInfo().mInstrumentId, c.shown);
    }
}

// The combo holds the type in three places, its text, the selected type and the previous type, and
// a refresh must set them together. If the previous type lagged behind, it would still name the
// preset shown before.
TEST_F(PresetInfoViewerTest, ComboSelectorsShowTheTypeAndPackAndKeepTheSelectedType)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(true, true), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    auto* type = dynamic_cast<Lib::BrowserCombobox*>(Component(Views::kTypeSelector));
    auto* pack = dynamic_cast<Lib::BrowserCombobox*>(Component(Views::kPackSelector));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(type->GetTextBox()->GetText(), "Keys");
    EXPECT_EQ(type->GetSelectedType(), "Keys");
    EXPECT_EQ(type->GetPreviousType(), "Keys");
    EXPECT_EQ(mPanel->GetSelectedType(), "Keys");
    EXPECT_EQ(pack->GetTextBox()->GetText(), "Mine");

    // Presets of different types leave the selector without a type.
    SelectRows({"Delta", "Echo"});
    // Delta and Echo have different types, so all three values must be emptied, or a later save
    // could take Delta's old type for a choice made for both.
    EXPECT_EQ(type->GetTextBox()->GetText(), "");
    EXPECT_EQ(type->GetSelectedType(), "");
    EXPECT_EQ(type->GetPreviousType(), "");
}

// Choosing from the menu is enough to store the pack: the test never calls the kSaveChanges slot.
// The chosen name holds an apostrophe, so it also shows that the name reaches the database intact
// as a value.
TEST_F(PresetInfoViewerTest, APackChosenFromTheComboIsSavedOnce)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(true, true), nullptr);
    SelectRows({"Delta"});
    auto* pack = dynamic_cast<Lib::BrowserCombobox*>(Component(Views::kPackSelector));
    ASSERT_NE(pack, nullptr);
    juce::PopupMenu menu;
    // The menu is built before a result is handled, because a result is a position among the items
    // that building it lists.
    pack->BuildMenu(menu);
    ASSERT_EQ(pack->GetItems(), (std::vector<std::string>{"Mine", "Zed's"}));
    // Menu results count from 1, as 0 is JUCE's result for a dismissed menu. So 2 is the second
    // item, "Zed's". The factory packs are not among the items offered here.
    pack->HandleMenuResult(2);
    EXPECT_EQ(Sql("SELECT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id = 4;"),
              "Zed's");
}

// Selected presets are merged one field at a time: a value they share is shown, one that differs
// is emptied and noted in mDiffering. Editing then depends on the whole selection, which a factory
// preset outside sound-design mode locks.
TEST_F(PresetInfoViewerTest, SeveralPresetsMergeFieldByFieldAndAFactoryOneLocksTheEditors)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    Listen(*mPanel, Views::kDisableEdit);

    // Same user pack, different types and designers.
    SelectRows({"Delta", "Echo"});
    const PresetSelectionInfo& info = mPanel->GetSelectionInfo();
    EXPECT_EQ(info.mKeys.size(), 2u);
    EXPECT_EQ(Box(Views::kPackSelector).GetText(), "Mine");
    EXPECT_EQ(Box(Views::kTypeSelector).GetText(), "");
    EXPECT_EQ(Box(Views::kSoundDesignerEditor).GetText(), "");
    EXPECT_EQ(info.mDiffering.count(PresetInfoFields::kSoundDesigner), 1u);
    EXPECT_FALSE(Box(Views::kNameEditor).isEnabled()) << "one name cannot go to several presets";
    EXPECT_TRUE(Box(Views::kCommentsEditor).isEnabled());
    // A disabled name is not a locked panel: with two user presets the name is closed, but
    // DisableEdit must not be sent. This is checked before the factory selection, which does send
    // it.
    EXPECT_TRUE(mHeard.empty());

    // Both in a factory pack, outside sound-design mode.
    SelectRows({"Beta", "Gamma"});
    EXPECT_TRUE(mPanel->GetSelectionInfo().mFactory);
    EXPECT_EQ(Box(Views::kTypeSelector).GetText(), "Other Pad") << "no subtype reads as the type's other";
    EXPECT_FALSE(mPanel->IsEditMode());
    EXPECT_FALSE(Box(Views::kCommentsEditor).isEnabled());
    EXPECT_FALSE(Box(Views::kPackSelector).isEnabled());
    EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), "DisableEdit()"), mHeard.end());
}

// Saving goes from the text boxes to the database row and on to the preset file, whose name
// follows the preset's name. The test therefore checks the row, the new file and the absence of
// the old one.
TEST_F(PresetInfoViewerTest, AnEditIsWrittenToTheRowAndTheFileWithoutTheModifiedMarkOrBlanks)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    // "Delta Two *" loses the star and then the blank that stood before it, leaving "Delta Two".
    // Were the blank kept, it would end up in both the row and the file name.
    Box(Views::kNameEditor).SetText("Delta Two *");
    Box(Views::kCommentsEditor).SetText("warm and low");
    Box(Views::kSoundDesignerEditor).SetText("Cid");
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);

    EXPECT_EQ(
        Sql("SELECT pi.name, pi.comment, sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
            "pi.sound_designer WHERE pi.key_id = 4;"),
        "Delta Two|warm and low|Cid");
    // A rename keeps the file in its pack's directory, so just the last part of the path changes.
    const std::filesystem::path renamed = mPaths.at("Delta").parent_path() / "Delta Two";
    EXPECT_FALSE(std::filesystem::exists(mPaths.at("Delta")));
    Lib::PresetData read;
    // The stored path has to follow the rename, or the row would point at a file that no longer
    // exists.
    ASSERT_EQ(Sql("SELECT file_path FROM Preset_Id WHERE key_id = 4;"), renamed.string());
    ASSERT_TRUE(Lib::IPresetManager::ReadPresetFile(renamed.string(), read, false));
    EXPECT_EQ(read.mId.mName, "Delta Two");
    EXPECT_EQ(read.mId.mComment, "warm and low");
    EXPECT_EQ(Sql("SELECT name FROM Preset_Id WHERE key_id = 5;"), "Echo") << "no other preset changes";
}

// Presets moved out of the bank the packs column shows would vanish from
// the results: the filters are cleared then, and only then.
TEST_F(PresetInfoViewerTest, APresetMovedOutOfTheSelectedBankClearsTheFilters)
{
    // First a save that leaves Delta in "Mine", where the filter must survive, then one that moves
    // it to "Zed's", where the filter must go. The order matters: after the move Delta is no
    // longer in "Mine", and the first case would itself be a move.
    const struct
    {
        const char* pack;
        std::set<std::string> selection;
    } cases[] = {
        {"Mine", {"Mine"}},
        {"Zed's", {}},
    };
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack);
        // The panel is refreshed in each round so that the edit starts from the row as the
        // previous round left it.
        CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
        Lib::PacksController& packs = mController->GetPacksController();
        // The filter is set again in each round, so both cases start with "Mine" selected and an
        // empty selection afterwards is the work of this save.
        packs.SetSelectedItems({"Mine"}, false);
        Box(Views::kPackSelector).SetText(c.pack);
        ASSERT_TRUE(mPanel->SaveChanges());
        EXPECT_EQ(packs.GetSelection(), c.selection);
    }
}

// A refused name must leave no trace: the popup gives the reason, the box shows the old name again
// and the row is unchanged.
TEST_F(PresetInfoViewerTest, ARefusedRenameShowsWhyAndRestoresTheName)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    // CON is a device name on Windows and cannot be used for a file there. The characters
    // themselves are ordinary letters, so the field's character rule does not stop it and the
    // refusal comes from the save.
    Box(Views::kNameEditor).SetText("CON");
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleWidget()->GetText(), "Operation canceled");
    EXPECT_NE(PopupMessage().find("reserved"), std::string::npos) << PopupMessage();
    EXPECT_EQ(Box(Views::kNameEditor).GetText(), "Delta");
    EXPECT_EQ(Sql("SELECT name FROM Preset_Id WHERE key_id = 4;"), "Delta");
}

// The slot acts on 1 and ignores 0. A read-only preset has no edits to settle first, so Save is
// sent before the slot returns.
TEST_F(PresetInfoViewerTest, SavePresetEmitsSaveAtOnceForAReadOnlyPresetAndNothingForZero)
{
    MakeCurrent("Alpha"); // a factory preset
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    // Listening starts after the refresh, so signals it may send are not heard. Zero is tried
    // first: the exact comparison after the 1 then also shows that Save was sent a single time.
    Listen(*mPanel, Views::kSaveSignal);
    CallSlot<UI::e_void_int>(*mPanel, Views::kSavePreset, 0);
    EXPECT_TRUE(mHeard.empty());
    CallSlot<UI::e_void_int>(*mPanel, Views::kSavePreset, 1);
    EXPECT_EQ(mHeard, std::vector<std::string>{"Save()"});
}

// Covers the order in which tags are offered and the way of a chosen tag from the set to the tags
// view and, with the save, to Preset_Tags.
TEST_F(PresetInfoViewerTest, TheTagsSetListsTheFactoryTagFirstAndASetToggleIsSaved)
{
    Lib::Database& db = mController->GetModel().GetDatabase();
    // Inserted out of order and with mixed case, so the order expected below cannot come from the
    // order of insertion.
    ASSERT_EQ(
        db.execute("INSERT INTO Tags (name) VALUES ('gamma'), ('Vintage Factory'), ('Beta'), ('alpha')"), 0);
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    // The factory tag leads, the others follow alphabetically without regard to case, and the
    // entry for adding a tag closes the list. A plain byte comparison would put "Beta" before
    // "alpha", because capitals have lower codes.
    EXPECT_EQ(Column(Views::kTagsSet).GetItemNames(),
              (std::vector<std::string>{"Vintage Factory", "alpha", "Beta", "gamma", Views::kAddItemName}));

    ClickItem(Column(Views::kTagsSet), "Beta");
    // The view's slot is called directly with 1, which adds the tag. The tag has to be in the view
    // before the save.
    CallSlot<UI::e_void_string_int>(*mPanel, Views::kAddOrRemoveTagsView, std::string("Beta"), 1);
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_EQ(Sql("SELECT t.name FROM Preset_Tags pt JOIN Tags t ON t.key_id = pt.tag_key WHERE "
                  "pt.preset_key = 4;"),
              "Beta");
    // The save must leave the tag selected in the view, so the panel agrees with the link just
    // written.
    EXPECT_EQ(Column(Views::kTagsView).GetSelectedNames(), std::vector<std::string>{"Beta"});
}

// Saving a characteristic over several presets applies the change made and does not copy the
// displayed list to all of them. Delta starts with Dub and Funk, Echo with Funk alone.
TEST_F(PresetInfoViewerTest, AStyleUnselectedOnTwoPresetsLeavesOnlyTheOneThatHadIt)
{
    Lib::Database& db = mController->GetModel().GetDatabase();
    ASSERT_EQ(db.execute(
                  "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles');"
                  "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Dub', 1), (2, 'Funk', 1);"
                  "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (4, 1), (4, 2),"
                  " (5, 2);"),
              0);
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows({"Delta", "Echo"});
    // The view shows the union over the selection: Dub appears although Echo does not have it.
    EXPECT_EQ(Column(Views::kCharacteristicsView).GetSelectedNames(),
              (std::vector<std::string>{"Dub", "Funk"}));

    // Unselecting Dub in the set is recorded as pending for the selection.
    ClickItem(Column(Views::kStylesSet), "Dub");
    // The save works from these pending names. Checking them first tells a click that did nothing
    // from a save that ignored it.
    ASSERT_FALSE(Column(Views::kStylesSet).GetPendingNames().empty());
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    // Only the link between Delta and Dub is gone. Funk, which was not touched, stays on both
    // presets.
    EXPECT_EQ(Sql("SELECT preset_key, characteristic_key FROM Preset_Characteristics ORDER BY 1, 2;"),
              "4|2\n5|2");
}

// Dub belongs to Delta alone but is shown for the pair. With nothing pending, a save must neither
// give it to Echo nor take it from Delta.
TEST_F(PresetInfoViewerTest, TwoPresetsWithoutPendingChangesKeepTheirCharacteristics)
{
    Lib::Database& db = mController->GetModel().GetDatabase();
    ASSERT_EQ(
        db.execute("INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles');"
                   "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Dub', 1);"
                   "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (4, 1);"),
        0);
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows({"Delta", "Echo"});
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_EQ(Sql("SELECT preset_key, characteristic_key FROM Preset_Characteristics;"), "4|1");
}

// A tag saved over several presets: the links and the rows are one
// transaction, and the files replace the old ones only after its commit.
class PresetInfoTagSaveTest : public PresetInfoViewerTest
{
protected:
    // In key order, 4, 5 and 6, so Echo is the second of the three; the refusing triggers below
    // aim at its key.
    static constexpr const char* kSaved[] = {"Delta", "Echo", "Fox"};

    // The three user presets selected and "Warm" given to them, not saved.
    void GiveWarmToTheSelection()
    {
        // The tag must exist before the panel is built and refreshed, since the set offers the
        // tags it finds in the database and ClickItem needs "Warm" among them.
        ASSERT_EQ(mController->GetModel().GetDatabase().execute("INSERT INTO Tags (name) VALUES ('Warm')"),
                  0);
        MakeCurrent("Delta");
        ASSERT_NE(BuildPanel(), nullptr);
        SelectRows({kSaved[0], kSaved[1], kSaved[2]});
        ClickItem(Column(Views::kTagsSet), "Warm");
        CallSlot<UI::e_void_string_int>(*mPanel, Views::kAddOrRemoveTagsView, std::string("Warm"), 1);
        // Without a pending tag the save would have nothing to do, and the tests that expect
        // unchanged files would pass for the wrong reason.
        ASSERT_FALSE(Column(Views::kTagsView).GetPendingNames().empty());
    }

    // Reads the tags back from disk, so it shows what a save wrote and not what the panel or
    // mPresets hold. A file that cannot be read is recorded as a failure, under the preset's name.
    std::vector<std::string> FileTags(const std::string& name) const
    {
        Lib::PresetData read;
        EXPECT_TRUE(Lib::IPresetManager::ReadPresetFile(mPaths.at(name).string(), read, false)) << name;
        return read.mId.mTags;
    }

    // Whether a staged file was left beside the presets.
    bool AnyTemporaryLeft() const
    {
        // A staged file lies in the directory of the preset it is to replace, so the directories
        // of all known presets are searched. Presets of one pack lead to the same directory, which
        // is then searched again with the same result.
        for (const auto& [name, path] : mPaths)
            for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
                if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                    return true;
        return false;
    }

    // The same title and message are expected whether nothing was saved or just one preset failed,
    // so the tests tell the two apart by looking at rows and files.
    void ExpectReportedFailure() const
    {
        EXPECT_TRUE(mPopup->isVisible());
        EXPECT_EQ(mPopup->GetTitleWidget()->GetText(), "Operation canceled");
        EXPECT_EQ(PopupMessage(), "Some presets could not be updated.");
    }
};

TEST_F(PresetInfoTagSaveTest, EveryPresetGetsTheLinkAndTheFileWithItsTagsInFileOrder)
{
    // Delta's older tag comes first from the index but after "Warm" in a
    // file, which keeps its tags sorted.
    ASSERT_EQ(mController->GetModel().GetDatabase().execute(
                  "INSERT INTO Tags (key_id, name) VALUES (100, 'Zesty');"
                  "INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (4, 100);"),
              0);
    // Comes after the older tag is linked, so the panel is built with that link already in the
    // database.
    GiveWarmToTheSelection();
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_FALSE(mPopup->isVisible()) << PopupMessage();
    // One link for each of the keys 4, 5 and 6. The filter on the tag's name leaves out Delta's
    // older link to "Zesty".
    EXPECT_EQ(Sql("SELECT pt.preset_key FROM Preset_Tags pt JOIN Tags t ON t.key_id = pt.tag_key WHERE "
                  "t.name = 'Warm' ORDER BY 1;"),
              "4\n5\n6");
    // "Warm" sorts before "Zesty", although "Zesty" was linked first. Delta's older tag must
    // survive, since the file gets all the preset's tags and not just the new one.
    EXPECT_EQ(FileTags("Delta"), (std::vector<std::string>{"Warm", "Zesty"}));
    for (const char* name : {"Echo", "Fox"})
        EXPECT_EQ(FileTags(name), std::vector<std::string>{"Warm"}) << name;
    EXPECT_FALSE(AnyTemporaryLeft());
}

// One place in the save where the database says no. The two cases stop it at different statements,
// and the result must be the same for both.
struct RefusedStatementCase
{
    // Becomes the suffix of the test's name, where GoogleTest accepts letters and digits but no
    // blanks.
    const char* mName;
    // Makes the database refuse one statement of the save, for the second
    // of the three presets: the first one's writes are already made.
    const char* mTrigger;
};

// The parameter comes in through WithParamInterface because the fixture below it is already a
// plain test fixture; TestWithParam would bring in a second test base class.
class PresetInfoRefusedSaveTest : public PresetInfoTagSaveTest,
                                  public ::testing::WithParamInterface<RefusedStatementCase>
{
};

// The save is all or nothing in the database, and files are replaced after the commit. When Echo's
// statement fails, Delta's link and row must be taken back and no file may have changed.
TEST_P(PresetInfoRefusedSaveTest, AStatementRefusedMidwayLeavesNoLinkNoRowAndNoFileChanged)
{
    GiveWarmToTheSelection();
    // Installed after the fixture has written its rows, because set-up itself updates Preset_Id
    // for key 5. A temporary trigger exists just for the connection that made it, so it goes
    // through the controller's database, the one the save uses.
    ASSERT_EQ(mController->GetModel().GetDatabase().execute(GetParam().mTrigger), 0);
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    ExpectReportedFailure();
    // Delta's link was inserted before the refusal, so a count of 0 shows that it was rolled back.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Tags;"), "0");
    // Zero is the value before a save. Delta's row is the telling one, as it came before the
    // refused preset.
    EXPECT_EQ(Sql("SELECT time_last_save FROM Preset_Id WHERE key_id IN (4, 5, 6) ORDER BY key_id;"),
              "0\n0\n0");
    for (const char* name : kSaved)
        EXPECT_TRUE(FileTags(name).empty()) << name;
    EXPECT_FALSE(AnyTemporaryLeft());
}

// RAISE(ABORT) undoes the refused statement but leaves the transaction open with its earlier
// changes. Delta's writes therefore disappear only if the save itself rolls back. One case refuses
// the link to preset 5, the other the update of its row.
INSTANTIATE_TEST_SUITE_P(
    PresetInfoViewer, PresetInfoRefusedSaveTest,
    ::testing::Values(RefusedStatementCase{"TagLink",
                                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON Preset_Tags "
                                           "WHEN NEW.preset_key = 5 BEGIN SELECT RAISE(ABORT, "
                                           "'refused'); END;"},
                      RefusedStatementCase{"PresetRow",
                                           "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Preset_Id "
                                           "WHEN OLD.key_id = 5 BEGIN SELECT RAISE(ABORT, "
                                           "'refused'); END;"}),
    [](const auto& info) { return std::string(info.param.mName); });

// Unlike a refused statement, a file that cannot be staged takes just its own preset out of the
// save. Fox keeps its file and row, while Delta and Echo are saved in full.
TEST_F(PresetInfoTagSaveTest, AFileThatCannotBeWrittenStaysAsItWasAndTheOthersAreSaved)
{
    // A file name so long that no temporary name fits beside it: its new
    // contents can never be staged.
    const std::filesystem::path longPath = mPaths.at("Fox").parent_path() / std::string(250, 'f');
    // File, map and row are changed together and before the panel is built. If one still had the
    // old path, the save would fail for a missing file and not for the name's length.
    std::filesystem::rename(mPaths.at("Fox"), longPath);
    mPaths["Fox"] = longPath;
    ASSERT_EQ(mController->GetModel().GetDatabase().execute(
                  "UPDATE Preset_Id SET file_path = ? WHERE key_id = 6", {longPath.string()}),
              0);
    const std::string before = FileBytes(longPath);
    // It still reads: what fails is the write.
    Lib::PresetData readable;
    ASSERT_TRUE(Lib::IPresetManager::ReadPresetFile(longPath.string(), readable, true));
    GiveWarmToTheSelection();
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    ExpectReportedFailure();
    EXPECT_EQ(FileBytes(longPath), before);
    // The row must not claim a save that its file did not get, so its time stays 0 although the
    // transaction for the others was committed.
    EXPECT_EQ(Sql("SELECT time_last_save FROM Preset_Id WHERE key_id = 6;"), "0");
    for (const char* name : {"Delta", "Echo"})
        EXPECT_EQ(FileTags(name), std::vector<std::string>{"Warm"}) << name;
    EXPECT_FALSE(AnyTemporaryLeft());
}

// A selection larger than the presets a save stages at once: every preset
// keeps its own file and row whatever window it falls in, and one that
// cannot be written in a later window fails alone.
TEST_F(PresetInfoTagSaveTest, ALargeSelectionIsSavedWholeAroundAPresetThatCannotBeWritten)
{
    Lib::Database& db = mController->GetModel().GetDatabase();
    // A one-row template with all columns of Delta's row. The loop changes three of them and
    // inserts the row back, so the test need not list the table's other columns. It lives in the
    // controller's connection, which all the statements here use.
    ASSERT_EQ(db.execute("CREATE TEMP TABLE copied AS SELECT * FROM Preset_Id WHERE key_id = 4"), 0);
    // The three user presets of the fixture plus thirty copies make a selection of 33.
    std::vector<std::string> names = {kSaved[0], kSaved[1], kSaved[2]};
    for (int n = 0; n < 30; ++n)
    {
        const std::string name = "Extra " + std::to_string(n);
        // A copy of Delta keeps its pack, so the file belongs in Delta's directory and its place
        // still names the right pack.
        Lib::PresetData data = mPresets.at("Delta");
        data.mId.mName = name;
        std::filesystem::path path = mPaths.at("Delta").parent_path() / name;
        ASSERT_TRUE(Lib::IPresetManager::WritePresetFile(path.string(), data));
        // Counting from 0, this is "Extra 19" with key 119. With the three presets named before
        // it, it is the twenty-third name selected, well past the start of the selection.
        if (n == 19)
        {
            // The twentieth cannot be staged: no temporary name fits beside it.
            const std::filesystem::path longPath = path.parent_path() / std::string(250, 'x');
            std::filesystem::rename(path, longPath);
            path = longPath;
        }
        // No WHERE is needed because the template has a single row. The keys run from 100 to 129,
        // clear of the fixture's 1 to 6.
        ASSERT_EQ(db.execute("UPDATE copied SET key_id = ?, name = ?, file_path = ?",
                             {int64_t{100 + n}, name, path.string()}),
                  0);
        ASSERT_EQ(db.execute("INSERT INTO Preset_Id SELECT * FROM copied"), 0);
        // The maps must know the copies too, or FileTags could not find them and their files would
        // be left out of the checks.
        mPresets[name] = data;
        mPaths[name] = path;
        names.push_back(name);
    }
    const std::string unwritable = FileBytes(mPaths.at("Extra 19"));
    // The tag is added here and not through GiveWarmToTheSelection, which would select just the
    // three presets in kSaved.
    ASSERT_EQ(db.execute("INSERT INTO Tags (name) VALUES ('Warm')"), 0);
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows(names);
    ClickItem(Column(Views::kTagsSet), "Warm");
    CallSlot<UI::e_void_string_int>(*mPanel, Views::kAddOrRemoveTagsView, std::string("Warm"), 1);
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);

    ExpectReportedFailure();
    EXPECT_EQ(FileBytes(mPaths.at("Extra 19")), unwritable);
    EXPECT_EQ(Sql("SELECT time_last_save FROM Preset_Id WHERE key_id = 119;"), "0");
    // Reading each file under its own name would reveal contents that went to another preset when
    // one window followed the next.
    for (const std::string& name : names)
        if (name != "Extra 19")
            EXPECT_EQ(FileTags(name), std::vector<std::string>{"Warm"}) << name;
    // 33 presets less the one that failed gives 32. The count covers the whole table, so a save
    // that touched a factory preset outside the selection would make it too high.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Id WHERE time_last_save > 0;"),
              std::to_string(names.size() - 1));
    EXPECT_FALSE(AnyTemporaryLeft());
}

// The presets to delete are fixed when the question is asked. The selection is free to change
// while the popup is open, and the answer must not pick up the new one.
TEST_F(PresetInfoViewerTest, DeletionAsksWithTheCountAndDeletesExactlyTheConfirmedPresets)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows({"Delta", "Echo"});
    CallSlot<UI::e_void_int>(*mPanel, Views::kDeletePreset, 1);
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleWidget()->GetText(), "Delete Presets");
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete 2 presets ?");

    // The selection moves while the question is open: the answer still
    // concerns the presets asked about.
    SelectRows({"Fox", "Echo"});
    // Button 0 confirms. Echo is in both selections, but Delta is just in the first and Fox just
    // in the second: Delta gone and Fox still there shows which one was used.
    Click(*mPopup->GetButton(0));
    EXPECT_EQ(Sql("SELECT name FROM Preset_Id ORDER BY key_id;"), "Alpha\nBeta\nGamma\nFox");
    EXPECT_FALSE(std::filesystem::exists(mPaths.at("Delta")));
    EXPECT_FALSE(std::filesystem::exists(mPaths.at("Echo")));
    EXPECT_TRUE(std::filesystem::exists(mPaths.at("Fox")));
}

// With nothing selected, the loaded preset is the one asked about, so the count is 1 and the
// wording singular.
TEST_F(PresetInfoViewerTest, OnePresetIsAskedInTheSingularAndCancelDeletesNothing)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    Box(Views::kNameEditor).SetText("Unsaved");
    CallSlot<UI::e_void_int>(*mPanel, Views::kDeletePreset, 1);
    EXPECT_EQ(Box(Views::kNameEditor).GetText(), "Delta") << "unsaved edits are dropped before the question";
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete 1 preset ?");
    // Button 1 cancels and closes the popup, which must leave all six rows in place.
    Click(*mPopup->GetButton(1));
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Id;"), "6");
}

// The popup gives a refusal here and asks nothing. Its button 0, which would confirm a deletion
// elsewhere, must just close it, so row and file are checked after the click.
TEST_F(PresetInfoViewerTest, AFactoryPresetIsNotDeletedOutsideSoundDesignMode)
{
    MakeCurrent("Alpha");
    ASSERT_NE(BuildPanel(), nullptr);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    CallSlot<UI::e_void_int>(*mPanel, Views::kDeletePreset, 1);
    EXPECT_EQ(PopupMessage(), "You are not allowed to delete the selected presets");
    Click(*mPopup->GetButton(0));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Id;"), "6");
    EXPECT_TRUE(std::filesystem::exists(mPaths.at("Alpha")));
}

// While a playlist row is current, a confirmed deletion takes that entry's
// preset out of the playlists; the presets the browser shows keep their
// files and rows, whatever the selection.
TEST_F(PresetInfoViewerTest, WhileAPlaylistRowIsCurrentDeletionOnlyEmptiesTheEntryFromThePlaylists)
{
    // The controller has to be created before the line below asks for it.
    mController->CreatePlaylistController();
    Lib::PlaylistController& playlists = mController->GetPlaylistController();
    ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, true));
    playlists.AddPresetsToPlaylist({mPresets.at("Fox")}, 0, 0);
    ASSERT_EQ(playlists.GetEntries().size(), 2u) << "the header and the entry";
    // Entry 0 is the header, so the preset just added is entry 1. Making it current is what turns
    // the deletion towards the playlists.
    ASSERT_TRUE(playlists.SelectPreset(1, true, true));
    ASSERT_EQ(playlists.GetSelectedEntry(), 1);
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows({"Delta", "Echo"});
    CallSlot<UI::e_void_int>(*mPanel, Views::kDeletePreset, 1);
    // The question still counts the two presets selected in the browser, although confirming it
    // affects the playlist entry.
    ASSERT_EQ(PopupMessage(), "Are you sure you want to delete 2 presets ?");
    Click(*mPopup->GetButton(0));

    // The header remains, which makes one entry: the playlist is still there but empty.
    EXPECT_EQ(playlists.GetEntries().size(), 1u) << "the entry left its playlist";
    for (const char* name : {"Delta", "Echo", "Fox"})
    {
        EXPECT_TRUE(std::filesystem::exists(mPaths.at(name))) << name;
        // Comparing the stored path shows both that the row still exists and that it still points
        // at its file.
        EXPECT_EQ(Sql("SELECT file_path FROM Preset_Id WHERE name = '" + std::string(name) + "';"),
                  mPaths.at(name).string())
            << name;
    }
}

// The mark goes to the rows of all the presets shown. The loaded preset in memory follows only
// when it is shown alone, so this test needs both situations, and in this order.
TEST_F(PresetInfoViewerTest, FavouritesGoToEveryShownPresetAndToTheLoadedOneOnlyAlone)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows({"Delta", "Echo"});
    CallSlot<UI::e_void_int>(*mPanel, Views::kSetPresetFavorite, 1);
    EXPECT_EQ(Sql("SELECT key_id FROM Preset_Id WHERE favorite = 1 ORDER BY key_id;"), "4\n5");
    // Delta is loaded and its row was just marked, yet its copy in the manager stays unmarked
    // because two presets are shown.
    EXPECT_FALSE(mManager.GetCurrentPreset().mId.mIsFavorite);
    // The results the list shows carry the new marks.
    std::vector<std::string> starred;
    // The test does not ask for new results in between, so the marks must have been carried into
    // the existing rows by the slot.
    for (const auto& row : mController->GetResultRows())
        if (row.mId.mIsFavorite)
            starred.push_back(row.mId.mName);
    // Sorted because the order of the results is not what is being tested.
    std::sort(starred.begin(), starred.end());
    EXPECT_EQ(starred, (std::vector<std::string>{"Delta", "Echo"}));

    // With the selection emptied, the panel returns to the loaded preset, Delta. Clearing the
    // favourite then leaves Echo's mark, key 5, as the only one.
    mList->SetSelection({}, false);
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    CallSlot<UI::e_void_int>(*mPanel, Views::kSetPresetFavorite, 0);
    EXPECT_EQ(Sql("SELECT key_id FROM Preset_Id WHERE favorite = 1;"), "5");
    CallSlot<UI::e_void_int>(*mPanel, Views::kSetPresetFavorite, 1);
    EXPECT_TRUE(mManager.GetCurrentPreset().mId.mIsFavorite);
}

// An empty box can mean "no comment" or "these differ". The save uses the recorded difference to
// tell them apart and writes just the designer, which was typed for both.
TEST_F(PresetInfoViewerTest, DifferingCommentsLeftEmptyStayEachPresetsOwn)
{
    Lib::Database& db = mController->GetModel().GetDatabase();
    // The comments must differ before the panel is built and reads them, or the box would not come
    // up empty on account of a difference.
    ASSERT_EQ(db.execute("UPDATE Preset_Id SET comment = 'low' WHERE key_id = 4;"
                         "UPDATE Preset_Id SET comment = 'high' WHERE key_id = 5;"),
              0);
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    SelectRows({"Delta", "Echo"});
    EXPECT_EQ(Box(Views::kCommentsEditor).GetText(), "");
    Box(Views::kSoundDesignerEditor).SetText("Cid");
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_EQ(Sql("SELECT pi.comment, sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
                  "pi.sound_designer WHERE pi.key_id IN (4, 5) ORDER BY pi.key_id;"),
              "low|Cid\nhigh|Cid");
}

// Choosing a type that leads to no subtype key gives the save nothing to store as a type. Delta
// keeps 3 and Echo 1; neither is reset or given the other's.
TEST_F(PresetInfoViewerTest, ATypeWithoutASubtypeLeavesTwoPresetsTheirOwnTypes)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(true, true), nullptr);
    SelectRows({"Delta", "Echo"});
    auto* type = dynamic_cast<Lib::BrowserCombobox*>(Component(Views::kTypeSelector));
    ASSERT_NE(type, nullptr);
    // The fixture's types have no subtypes: no subtype key is found for Pad.
    type->SetSelectedType("Pad");
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_EQ(Sql("SELECT type_v2 FROM Preset_Id WHERE key_id IN (4, 5) ORDER BY key_id;"), "3\n1");
}

// Returning false tells JUCE that the key was not used, so it is passed on to other components. A
// panel that claimed these keys would swallow them for ordinary users.
TEST_F(PresetInfoViewerTest, TheSoundDesignKeysAreNotTakenOutsideSoundDesignMode)
{
    MakeCurrent("Delta");
    ASSERT_NE(BuildPanel(), nullptr);
    for (const char key : {'d', 'z', 'q'})
        EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(key, juce::ModifierKeys(), key))) << key;
}

// The component keeps its name but changes its kind, so what is tested is that the panel asks for
// a button and not for just anything of that name.
TEST_F(PresetInfoViewerTest, APanelWithoutItsFavouriteButtonIsNotBuilt)
{
    std::string gui = InfoGui(true);
    const std::string button = std::string("<button title=\"") + Views::kFavoriteSelector + "\"";
    // "<button" has seven characters and so has its replacement "<label ", which leaves the title
    // attribute that follows intact.
    gui.replace(gui.find(button), 7, "<label ");
    EXPECT_FALSE(BuildBody(gui));
    EXPECT_NE(
        mBuilder->GetLastError().find("Mandatory component Preset Favorite Selector for the favorite button"),
        std::string::npos)
        << mBuilder->GetLastError();
}

// Each child the panel cannot do without, named otherwise in the GUI: the
// build stops and says which one is missing.
TEST_F(PresetInfoViewerTest, APanelWithoutAMandatoryChildIsNotBuilt)
{
    // Each message holds the component's name, and the characteristics ones also their purpose, so
    // a case passes only if the build stopped at the child that was renamed.
    const struct
    {
        const char* child;
        const char* message;
    } cases[] = {
        {Views::kCharacteristicsView,
         "Mandatory component preset_viewer_characteristics for the characteristics not found"},
        {Views::kStylesSet,
         "Mandatory component Characteristics Set Styles for the characteristics not found"},
        {Views::kGenresSet,
         "Mandatory component Characteristics Set Genres for the characteristics not found"},
        {Views::kCharacteristicsSet,
         "Mandatory component Characteristics Set Characteristics for the characteristics not found"},
        {Views::kNameEditor, "Mandatory component Preset Name Editor not found"},
        {Views::kSoundDesignerEditor, "Mandatory component Preset Sound Designer Editor not found"},
        {Views::kCommentsEditor, "Mandatory component Preset Comments Editor not found"},
        {Views::kTypeSelector, "Mandatory component Preset Type Selector not found"},
        {Views::kPackSelector, "Mandatory component Preset Pack Selector not found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.child);
        std::string gui = InfoGui(true);
        const std::string title = std::string("title=\"") + c.child + "\"";
        const std::size_t at = gui.find(title);
        // If the GUI did not contain this title there would be nothing to rename, and the case
        // would not test a missing child.
        ASSERT_NE(at, std::string::npos);
        // The child stays in the GUI under a longer name, so the build fails for the missing name
        // and not because the layout changed.
        gui.replace(at, title.size(), std::string("title=\"") + c.child + " elsewhere\"");
        // The builder holds a pointer to the root, so it is destroyed before the root is replaced.
        // Each case thus starts with an empty tree and no error text from the previous one.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        // A new builder knows nothing of the fixture's set-up. The registries and the preset
        // manager have to be given to it again, or the build could stop for another reason than
        // the renamed child.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        EXPECT_FALSE(BuildBody(gui));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

// Tags are optional, unlike the children in the table above: their absence is noted in the log and
// the panel is built without them.
TEST_F(PresetInfoViewerTest, WithoutTagComponentsThePanelBuildsAndShowsNoTags)
{
    MakeCurrent("Delta");
    // The capture must be in place before BuildPanel, because the notices are written during the
    // build.
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\ngui notice\n");
    ASSERT_NE(BuildPanel(false), nullptr);
    EXPECT_TRUE(
        log.Contains("gui", "notice", "Component preset_viewer_tags not found. Tags will not be displayed."));
    EXPECT_TRUE(log.Contains("gui", "notice", "Component Tags Set not found. Tags will not be displayed."));
    // Refreshing and saving both deal with tags, so both are run to show that they manage without
    // the two components.
    CallSlot<UI::e_void_void>(*mPanel, Views::kUpdateInfo);
    CallSlot<UI::e_void_void>(*mPanel, Views::kSaveChanges);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Tags;"), "0");
}

// ---- The rules, as tables.

struct MergeCase
{
    // The values of one field, in the order in which the presets are merged.
    std::vector<std::string> mValues;
    std::string mShown;
    bool mDiffering;
};

class PresetInfoMergeTest : public ::testing::TestWithParam<MergeCase>
{
};

// Merging is done value by value, so the outcome depends on their order and on what was recorded
// before, not just on the set of values.
TEST_P(PresetInfoMergeTest, TheFirstValueFillsAndALaterDifferentOneEmptiesForGood)
{
    PresetSelectionInfo info;
    for (const std::string& value : GetParam().mValues)
        info.MergeField(PresetInfoFields::kComment, value);
    EXPECT_EQ(info.mComment, GetParam().mShown);
    EXPECT_EQ(info.mDiffering.count(PresetInfoFields::kComment) != 0, GetParam().mDiffering);
}

// An empty value at the start counts as not filled yet, so "" then "A" shows "A"; "A" then "" is a
// real difference. In "A", "B", "A" the second value empties the field, and the recorded
// difference must stop the third from filling it again as if it were the first.
INSTANTIATE_TEST_SUITE_P(Rows, PresetInfoMergeTest,
                         ::testing::Values(MergeCase{{"A"}, "A", false}, MergeCase{{"A", "A"}, "A", false},
                                           MergeCase{{"", "A"}, "A", false}, MergeCase{{"A", ""}, "", true},
                                           MergeCase{{"A", "B"}, "", true},
                                           MergeCase{{"A", "B", "A"}, "", true}));

// One field in one state: whether the presets shown differed in it, whether it was left empty in
// the edit, and whether each preset then keeps its own value.
struct DifferingCase
{
    int32_t mField;
    bool mShownDiffers;
    bool mEditEmpty;
    bool mKept;
};

class PresetInfoEditMaskTest : public ::testing::TestWithParam<DifferingCase>
{
};

// Both conditions are needed. A difference overwritten by typed text is an edit for all the
// presets, and an empty field without a difference is a value deliberately cleared.
TEST_P(PresetInfoEditMaskTest, AFieldKeepsEachPresetsValueOnlyWhenItDifferedAndWasLeftEmpty)
{
    PresetSelectionInfo shown;
    PresetSelectionInfo edit;
    if (GetParam().mShownDiffers)
        shown.mDiffering.insert(GetParam().mField);
    const std::string value = GetParam().mEditEmpty ? "" : "typed";
    // All the text fields get the same value, so the case does not depend on which member belongs
    // to the field number under test.
    for (std::string* field :
         {&edit.mName, &edit.mComment, &edit.mType, &edit.mTypeKey, &edit.mSubtype, &edit.mSubtypeKey,
          &edit.mPack, &edit.mPackKey, &edit.mSoundDesigner, &edit.mFavorite, &edit.mFilePath})
        *field = value;
    EXPECT_EQ(Lib::EditDifferingFields(edit, shown).count(GetParam().mField) != 0, GetParam().mKept);
}

// The name goes through three combinations: differing and empty is kept, differing but typed is
// not, and empty without a difference is not. The other fields use the first combination, which
// separates those that can be kept from those that cannot.
INSTANTIATE_TEST_SUITE_P(
    Fields, PresetInfoEditMaskTest,
    ::testing::Values(DifferingCase{PresetInfoFields::kName, true, true, true},
                      DifferingCase{PresetInfoFields::kName, true, false, false},
                      DifferingCase{PresetInfoFields::kName, false, true, false},
                      DifferingCase{PresetInfoFields::kComment, true, true, true},
                      DifferingCase{PresetInfoFields::kPackKey, true, true, true},
                      DifferingCase{PresetInfoFields::kSubtypeKey, true, true, true},
                      DifferingCase{PresetInfoFields::kSoundDesigner, true, true, true},
                      // The favourite and the file are never kept: they are not edited fields.
                      DifferingCase{PresetInfoFields::kFavorite, true, true, false},
                      DifferingCase{PresetInfoFields::kFilePath, true, true, false}));

struct TrimCase
{
    // May hold bytes that are not ASCII and even a zero byte, so it is a std::string and not a C
    // string.
    std::string mText;
    std::string mTrimmed;
};

class PresetInfoTrimTest : public ::testing::TestWithParam<TrimCase>
{
};

// Six characters are trimmed, at both ends only: space, tab, line feed, vertical tab, form feed
// and carriage return. Blanks inside a name stay.
TEST_P(PresetInfoTrimTest, TrimsExactlyCsWhiteSpace)
{
    EXPECT_EQ(Lib::TrimPresetInfoText(GetParam().mText), GetParam().mTrimmed);
}

// C2 A0 is the UTF-8 form of the no-break space and E2 80 83 that of the em space; a trim that
// also took these would change names. The literals are split before "Bass" because B and a are hex
// digits and would be read as part of the escape. The last case passes its length, 2, as the zero
// byte would otherwise end the string; that byte is not white space and stays.
INSTANTIATE_TEST_SUITE_P(Texts, PresetInfoTrimTest,
                         ::testing::Values(TrimCase{"  Bass  ", "Bass"},
                                           TrimCase{"\t\n\v\f\rBass\r\f\v\n\t", "Bass"},
                                           TrimCase{"Deep Bass", "Deep Bass"}, TrimCase{" \t ", ""},
                                           TrimCase{"", ""},
                                           // No-break space and other bytes from 0x80 up belong to the name.
                                           TrimCase{"\xC2\xA0"
                                                    "Bass\xC2\xA0",
                                                    "\xC2\xA0"
                                                    "Bass\xC2\xA0"},
                                           TrimCase{"\xE2\x80\x83x", "\xE2\x80\x83x"},
                                           TrimCase{std::string("a\0", 2), std::string("a\0", 2)}));

} // namespace
} // namespace BuilderTest
