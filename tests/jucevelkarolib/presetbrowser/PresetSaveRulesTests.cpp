// The preset save dialog with all its fields over a real browser controller
// on a scratch index: the checks Save runs in order and the message each
// refusal shows, the overwrite question and its two answers, and the
// identity that reaches the listener.

#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"
#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupFields.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetSavePopup;
using Velkaro::JuceVelkaroLib::SavePopupListener;
using TextList = std::vector<std::string>;

// Keeps whole identities, so tests can check each field, and counts the closings apart. Assigning
// {} empties the list and sets the count to zero while the object stays at its address, so a
// pointer already given to Prepare remains good.
struct SavedJournal : SavePopupListener
{
    void OnSaveValidated(const PresetDataId& id) override { mSaved.push_back(id); }
    void OnSavePopupClosed() override { ++mHidden; }
    std::vector<PresetDataId> mSaved;
    int mHidden = 0;
};

// Pack and type are plain text boxes here and there are no characteristic lists. The selectors are
// therefore null, and the rules for Save can be tested by setting text alone.
const char* const kDialog =
    R"(<preset-save-popup title="PresetSavePopup" x="50" y="50" w="300" h="300" hide="1">
  <label title="Toolbar_Save_Title" x="10" y="10" w="280" h="20"/>
  <textbox title="Save Preset Name Editor" x="10" y="40" w="280" h="24"/>
  <textbox title="Save Author Name Editor" x="10" y="70" w="280" h="24"/>
  <textbox title="Save Pack Selector" x="10" y="100" w="280" h="24"/>
  <textbox title="Save Type Selector" x="10" y="130" w="280" h="24"/>
  <textbox title="PresetSavePopup Comment" x="10" y="160" w="280" h="24"/>
  <button title="Save Buttons Ok" x="10" y="250" w="80" h="24"/>
  <button title="Save Buttons Cancel" x="100" y="250" w="80" h="24"/>
</preset-save-popup>)";

// The dialog as the product's GUI gives it: the pack and type as the
// browser's combo boxes, and the three characteristic lists.
std::string WidgetDialog(const char* editableCharacteristics)
{
    // Wraps a text box and a button in one browser combo box and names them after it: "Save Pack
    // Selector" gets "Save Pack Selector text" and "Save Pack Selector button". The outer title is
    // the one the dialog looks for.
    const auto combobox = [](const std::string& title, const char* itemType, int y)
    {
        return std::string("<") + Views::kBrowserComboboxElement + " title=\"" + title + "\" item-type=\"" +
               itemType + "\" x=\"10\" y=\"" + std::to_string(y) + R"(" w="280" h="24"><textbox title=")" +
               title + R"( text" x="0" y="0" w="260" h="24"/><button title=")" + title +
               R"( button" x="260" y="0" w="20" h="24"/></)" + Views::kBrowserComboboxElement + ">";
    };
    std::string lists;
    int y = 190;
    // Each list is 20 high and moves y on by 20, giving 190, 210 and 230. The last one ends at
    // 250, just where the two buttons begin, so a fourth kind would overlap them.
    for (const char* kind : {"Styles", "Genres", "Characteristics"})
    {
        lists += std::string("<") + Views::kSmartFilledElement + " title=\"" +
                 PresetSavePopup::kCharacteristicListPrefix + kind + "\" x=\"10\" y=\"" + std::to_string(y) +
                 R"(" w="280" h="20" item-h="20"/>)";
        y += 20;
    }
    // A null argument leaves the attribute out altogether, which is how the default is tested; "0"
    // writes editable-characteristics="0".
    return std::string(
               R"(<preset-save-popup title="PresetSavePopup" x="50" y="50" w="300" h="300" hide="1")") +
           (editableCharacteristics != nullptr
                ? std::string(" editable-characteristics=\"") + editableCharacteristics + "\""
                : std::string()) +
           R"(>
  <label title="Toolbar_Save_Title" x="10" y="10" w="280" h="20"/>
  <textbox title="Save Preset Name Editor" x="10" y="40" w="280" h="24"/>
  <textbox title="Save Author Name Editor" x="10" y="70" w="280" h="24"/>)" +
           combobox("Save Pack Selector", Views::kComboItemPacks, 100) +
           combobox("Save Type Selector", Views::kComboItemTypes, 130) +
           R"(<textbox title="PresetSavePopup Comment" x="10" y="160" w="280" h="24"/>)" + lists +
           R"(<button title="Save Buttons Ok" x="10" y="250" w="80" h="24"/>
  <button title="Save Buttons Cancel" x="100" y="250" w="80" h="24"/>
</preset-save-popup>)";
}

class PresetSaveRulesTest : public PresetBrowserViewFixture
{
protected:
    PresetSavePopup* BuildDialog(const std::string& dialog = kDialog)
    {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and null is returned; the caller's own ASSERT_NE then ends the test.
        if (!BuildBody(dialog))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return dynamic_cast<PresetSavePopup*>(Component(PresetSavePopup::kName));
    }
    // Looks the popup up by name on each call and dereferences it at once, so it may be used only
    // after a dialog has been built.
    MessagePopup& Popup() const { return *dynamic_cast<MessagePopup*>(Component(MessagePopup::kName)); }
    std::string PopupTitle() const { return Popup().GetTitleWidget()->GetText(); }
    std::string PopupMessage() const { return Popup().GetMessageWidget()->GetText(); }

    // Author, subtype and instrument are filled in so that the mandatory checks pass with no
    // further input. The type is left unset on purpose for the tests in which Save must derive it
    // from the subtype, as "Bass" from "Sub Bass".
    static PresetDataId UserPreset(const std::string& name, const std::string& pack)
    {
        PresetDataId id;
        id.mName = name;
        id.mPackName = pack;
        id.mInstrumentId = 53;
        id.mSoundDesigner = "Ann";
        id.mSubtype = "Sub Bass";
        return id;
    }

    // The fields as a user leaves them before pressing Save.
    static void Fill(PresetSavePopup& dialog, const std::string& name, const std::string& author,
                     const std::string& pack, const std::string& type)
    {
        // These texts replace what Prepare put into the boxes, so Fill has to come after it. The
        // comment box is left alone.
        dialog.GetNameBox()->SetText(name);
        dialog.GetAuthorBox()->SetText(author);
        dialog.GetPackBox()->SetText(pack);
        dialog.GetTypeBox()->SetText(type);
    }

    static void Click(juce::Component& owner, Button& button)
    {
        if (auto* popup = dynamic_cast<Velkaro::JuceVelkaroLib::VTopLevelComponent*>(&owner))
            popup->ComponentClicked(&button, smartcomponent_test::MakeMouseEvent(button, {1.0f, 1.0f}));
    }

    SavedJournal mJournal;
};

TEST_F(PresetSaveRulesTest, EachRefusalNamesWhatIsWrongAndKeepsTheDialogOpen)
{
    PresetSavePopup* dialog = BuildDialog();
    ASSERT_NE(dialog, nullptr);
    // Each row breaks one rule and keeps the other fields valid, so the message can only come from
    // the check under test. The reserved pack is recognised in any case but quoted as typed:
    // "FaCtOrY is a reserved bank name".
    const struct
    {
        const char* what;
        bool soundDesign;
        const char *name, *author, *pack, *type;
        const char* title;
        std::string message;
    } cases[] = {
        {"a name of blanks", false, "  \t ", "Ann", "Mine", "Sub Bass", "Missing information",
         "Preset Name's name is mandatory."},
        {"an author of spaces", false, "Bell", "   ", "Mine", "Sub Bass", "Missing information",
         "Author's name is mandatory."},
        {"no pack", false, "Bell", "Ann", "  ", "Sub Bass", "Missing information",
         "Bank's name is mandatory."},
        {"no subtype", false, "Bell", "Ann", "Mine", "", "Missing information", "Type's name is mandatory."},
        {"the factory pack in any case", false, "Bell", "Ann", "FaCtOrY", "Sub Bass", "Reserved bank name",
         "FaCtOrY is a reserved bank name"},
        {"a pack ending with a dot", false, "Bell", "Ann", "Mine.", "Sub Bass", "Action canceled",
         GetItemNameError("bank", Velkaro::JuceVelkaroLib::NameValidity::StartsOrEndsWithDot)},
        {"a reserved preset name", false, "CON", "Ann", "Mine", "Sub Bass", "Action canceled",
         GetItemNameError("preset", Velkaro::JuceVelkaroLib::NameValidity::Reserved)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The mode is set before Prepare, because the pack that Prepare offers depends on it.
        mManager.mSoundDesign = c.soundDesign;
        mJournal = {};
        dialog->Prepare(UserPreset("Kit", "Mine"), &mJournal, 0);
        dialog->Show({});
        Fill(*dialog, c.name, c.author, c.pack, c.type);
        EXPECT_FALSE(dialog->Save());
        EXPECT_TRUE(mJournal.mSaved.empty());
        // A refusal leaves the dialog on screen under the message, unlike the overwrite question,
        // which hides it while it waits for an answer.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(Popup().isVisible());
        EXPECT_EQ(PopupTitle(), c.title);
        EXPECT_EQ(PopupMessage(), c.message);
        // Without this a message left over from one row would satisfy the visibility check of the
        // next, even if that row showed none.
        Popup().Hide({});
    }
    // The refused name of the last row is still in its box, so the user can correct it instead of
    // typing it anew.
    EXPECT_EQ(dialog->GetNameBox()->GetValue(), "CON");
    dialog->Prepare(UserPreset("Kit", "Mine"), &mJournal, 0);
    // Save checks the boxes even though the dialog was not shown again after this Prepare. Unlike
    // "CON", a name of blanks is not kept: " \t" becomes an empty box.
    Fill(*dialog, " \t", "Ann", "Mine", "Sub Bass");
    dialog->Save();
    EXPECT_EQ(dialog->GetNameBox()->GetValue(), "") << "the blanks are taken out of the box";
}

TEST_F(PresetSaveRulesTest, TheIdentityCarriesTheTrimmedFieldsAndTheTypeOfTheSubtype)
{
    PresetSavePopup* dialog = BuildDialog();
    ASSERT_NE(dialog, nullptr);
    // The type follows from the subtype: "Sub Bass" is known and gives "Bass", "Glass" is not and
    // gives "Custom". The last row saves into the factory pack, which the mode allows, and must
    // come out marked as factory.
    const struct
    {
        const char* what;
        bool soundDesign;
        const char *pack, *type;
        const char *savedPack, *savedType;
        bool factory;
    } cases[] = {
        {"a built-in subtype", false, "Mine", "Sub Bass", "Mine", "Bass", false},
        {"a subtype of no built-in type", false, "Mine", "Glass", "Mine", "Custom", false},
        {"the factory pack in sound-design mode", true, "Factory", "Sub Bass", "Factory", "Bass", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mManager.mSoundDesign = c.soundDesign;
        mJournal = {};
        dialog->Prepare(UserPreset("Kit", "Mine"), &mJournal, 0);
        dialog->Show({});
        // The extra blanks show what is trimmed: "  New Bell  " is saved as "New Bell" and "Ann  "
        // as "Ann", while the comment keeps its trailing space.
        Fill(*dialog, "  New Bell  ", "Ann  ", c.pack, c.type);
        dialog->GetCommentBox()->SetText("warm ");
        EXPECT_TRUE(dialog->Save());
        // A fatal check, because front() on an empty vector is undefined behaviour.
        ASSERT_EQ(mJournal.mSaved.size(), 1u);
        const PresetDataId& saved = mJournal.mSaved.front();
        EXPECT_EQ(saved.mName, "New Bell");
        EXPECT_EQ(saved.mSoundDesigner, "Ann");
        EXPECT_EQ(saved.mPackName, c.savedPack);
        EXPECT_EQ(saved.mSubtype, c.type);
        EXPECT_EQ(saved.mType, c.savedType);
        EXPECT_EQ(saved.mComment, "warm ") << "the comment is kept as typed";
        EXPECT_EQ(saved.mIsFactory, c.factory);
        // UserPreset sets no time, so Save has to supply it; the exact moment cannot be known
        // beforehand, hence the check against zero only.
        EXPECT_GT(saved.mTimeLastSave, 0u);
        EXPECT_FALSE(dialog->isVisible());
        // The journal is reset for each row, so one closing per save is expected, not a running
        // total.
        EXPECT_EQ(mJournal.mHidden, 1);
    }
}

TEST_F(PresetSaveRulesTest, AnExistingPresetIsReplacedOnlyOnceTheUserConfirms)
{
    PresetSavePopup* dialog = BuildDialog();
    ASSERT_NE(dialog, nullptr);
    // "Echo" of the pack "Mine" is in the index.
    dialog->Prepare(UserPreset("Echo", "Mine"), &mJournal, 0);
    dialog->Show({});
    // False does not only mean refused: it is also the result while the question waits for its
    // answer. The two differ in that the dialog is hidden here.
    EXPECT_FALSE(dialog->Save());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(Popup().isVisible());
    EXPECT_EQ(PopupTitle(), "Overwrite existing file ?");
    EXPECT_EQ(PopupMessage(), "The preset you chose already exists. Are you sure you want to overwrite it ? "
                              "This operation can not be reverted.");
    EXPECT_TRUE(mJournal.mSaved.empty());

    // Button 1 is the Cancel of the question and button 0 its Ok. The click goes to the message
    // popup, whose answer must find its way back to the save dialog.
    Popup().ComponentClicked(Popup().GetButton(1),
                             smartcomponent_test::MakeMouseEvent(*Popup().GetButton(1), {1.0f, 1.0f}));
    EXPECT_TRUE(dialog->isVisible()) << "Cancel brings the dialog back";
    EXPECT_EQ(dialog->GetNameBox()->GetValue(), "Echo");
    EXPECT_EQ(dialog->GetPackBox()->GetValue(), "Mine");
    EXPECT_TRUE(mJournal.mSaved.empty());

    // Save asks again, since the earlier Cancel settled nothing, and so returns false once more.
    // The identity reaches the listener only through the click on Ok, not through the result of
    // this call.
    EXPECT_FALSE(dialog->Save());
    Popup().ComponentClicked(Popup().GetButton(0),
                             smartcomponent_test::MakeMouseEvent(*Popup().GetButton(0), {1.0f, 1.0f}));
    // Exactly one entry shows that neither the first question nor its Cancel saved anything.
    ASSERT_EQ(mJournal.mSaved.size(), 1u);
    EXPECT_EQ(mJournal.mSaved.front().mName, "Echo");
    EXPECT_FALSE(dialog->isVisible()) << "Ok leaves the dialog hidden";

    // In sound-design mode a user preset may not quietly replace a factory one.
    mManager.mSoundDesign = true;
    // Drops the saved "Echo", so that the empty check below speaks for this step alone.
    mJournal = {};
    // The mode set above matters already here: outside it Prepare would offer "User" instead of
    // "Factory", and there would be no factory preset to collide with.
    dialog->Prepare(UserPreset("Alpha", "Factory"), &mJournal, 0);
    dialog->Show({});
    EXPECT_FALSE(dialog->Save());
    // A factory target gets a title of its own, so the user can tell it from an ordinary
    // overwrite; nothing is saved until he answers.
    EXPECT_EQ(PopupTitle(), "Overwrite Factory file ?");
    EXPECT_TRUE(mJournal.mSaved.empty());
}

TEST_F(PresetSaveRulesTest, TheOfferedPackIsOneTheUserMayWrite)
{
    PresetSavePopup* dialog = BuildDialog();
    ASSERT_NE(dialog, nullptr);
    // Outside sound-design mode only "Mine" is kept, and "Factory", "Basics" and the unknown
    // "Nowhere" all turn into "User". In sound-design mode the existing packs are kept and the
    // fallback for an unknown one is "Factory".
    const struct
    {
        const char* pack;
        bool soundDesign;
        const char* offered;
    } cases[] = {
        {"Mine", false, "Mine"},      {"Factory", false, "User"},   {"Basics", false, "User"},
        {"Nowhere", false, "User"},   {"Basics", true, "Basics"},   {"Mine", true, "Mine"},
        {"Nowhere", true, "Factory"}, {"Factory", true, "Factory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pack) + (c.soundDesign ? " sound design" : ""));
        mManager.mSoundDesign = c.soundDesign;
        // Prepare alone fills the boxes, so the offered values can be read without showing the
        // dialog.
        dialog->Prepare(UserPreset("Kit", c.pack), &mJournal, 0);
        EXPECT_EQ(dialog->GetPackBox()->GetValue(), c.offered);
        EXPECT_EQ(dialog->GetAuthorBox()->GetValue(), "Ann");
        EXPECT_EQ(dialog->GetTypeBox()->GetValue(), "Sub Bass");
    }
}

TEST_F(PresetSaveRulesTest, ReturnSavesFromTheTextFieldsButNotFromTheSubtype)
{
    PresetSavePopup* dialog = BuildDialog();
    ASSERT_NE(dialog, nullptr);
    for (const bool fromType : {true, false})
    {
        mJournal = {};
        dialog->Prepare(UserPreset("Kit", "Mine"), &mJournal, 0);
        dialog->Show({});
        // The subtype comes first in the loop and must save nothing, although all fields are
        // valid; the author box with the same content then saves once. The difference can thus lie
        // only in the box that Return came from.
        dialog->TextReturnPressed(fromType ? dialog->GetTypeBox() : dialog->GetAuthorBox());
        EXPECT_EQ(mJournal.mSaved.size(), fromType ? 0u : 1u) << fromType;
    }
    // A click beside the dialog leaves it open.
    dialog->Show({});
    // The last pass of the loop saved and hid the dialog, so it had to be shown again for this
    // check to mean anything.
    dialog->OnTransparentPanelClicked(&dialog->GetTransparentPanel());
    EXPECT_TRUE(dialog->isVisible());
}

// The browser's widgets behind the fields, through the builder as the
// product registers its elements.
class PresetSaveWidgetsTest : public PresetSaveRulesTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the lines below already use its controller to reach
        // the database.
        PresetSaveRulesTest::SetUp();
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        // Styles gets Dub and Funk, Genres gets Jazzy; preset 1 carries the two styles and preset
        // 2 the genre. The third kind, "Characteristics", gets no names here. OR IGNORE keeps an
        // instrument 53 that already exists. A failed insert is fatal in SetUp, so the test body
        // does not run on half the data.
        ASSERT_EQ(db.execute(
                      "INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (53, 'Tavorin', '1');"
                      "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles'), (2, 'Genres');"
                      "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Dub', 1),"
                      " (2, 'Funk', 1), (3, 'Jazzy', 2);"
                      "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 1),"
                      " (1, 2), (2, 3);"),
                  0);
    }

    // Asks the controller instead of listing names, so the expected lists follow the index in both
    // content and order. For a kind the index does not know, the map's operator[] yields an empty
    // list, not an error.
    std::vector<std::string> Known(const std::string& kind) const
    {
        std::map<std::string, std::vector<std::string>> known;
        mController->GetCharacteristicsByType(known);
        return known[kind];
    }

    // Puts the title together just as WidgetDialog does. It needs that dialog to be built, since
    // the plain one has no such lists and the cast result is dereferenced unchecked.
    Velkaro::JuceVelkaroLib::SmartFilledComponent& List(const std::string& kind) const
    {
        return *dynamic_cast<Velkaro::JuceVelkaroLib::SmartFilledComponent*>(
            Component(PresetSavePopup::kCharacteristicListPrefix + kind));
    }
    Velkaro::JuceVelkaroLib::BrowserCombobox& Combobox(const char* name) const
    {
        return *dynamic_cast<Velkaro::JuceVelkaroLib::BrowserCombobox*>(Component(name));
    }
};

TEST_F(PresetSaveWidgetsTest, TheCombosAndListsAreTheFieldsAndTheirChoicesReachTheIdentity)
{
    PresetSavePopup* dialog = BuildDialog(WidgetDialog(nullptr));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->GetPackSelector(), nullptr);
    ASSERT_NE(dialog->GetTypeSelector(), nullptr);
    // The pointers are the same, not just the texts: the dialog works on the text box inside the
    // combo box, so code written for the plain dialog reads and fills this one too.
    EXPECT_EQ(dialog->GetPackBox(), Combobox(PresetSavePopup::kPackChild).GetTextBox());
    EXPECT_EQ(dialog->GetTypeBox(), Combobox(PresetSavePopup::kTypeChild).GetTextBox());
    // The kinds come in the order in which the GUI lists them.
    EXPECT_EQ(dialog->GetCharacteristicKinds(), (TextList{"Styles", "Genres", "Characteristics"}));
    EXPECT_FALSE(dialog->GetTypeBox()->IsEditable()) << "the subtype is chosen from the menu";

    PresetDataId id = UserPreset("Kit", "Mine");
    id.mType = "Bass";
    id.mCharacteristics = {{"Styles", {"Funk"}}, {"Genres", {"Jazzy"}}};
    dialog->Prepare(id, &mJournal, 0);
    dialog->Show({});
    for (const char* kind : {"Styles", "Genres"})
    {
        SCOPED_TRACE(kind);
        // For Styles this expects the index's names, Dub and Funk, with the add item after them.
        TextList offered = Known(kind);
        offered.emplace_back(Views::kAddItemName);
        EXPECT_EQ(List(kind).GetItemNames(), offered) << "the index's names and the add item";
    }
    // Dub is offered as well but not selected, since the identity names only Funk.
    EXPECT_EQ(List("Styles").GetSelectedNames(), TextList{"Funk"});
    EXPECT_EQ(List("Genres").GetSelectedNames(), TextList{"Jazzy"});
    EXPECT_EQ(Combobox(PresetSavePopup::kPackChild).GetTextBox()->GetValue(), "Mine");
    EXPECT_EQ(Combobox(PresetSavePopup::kTypeChild).GetTextBox()->GetValue(), "Sub Bass");
    EXPECT_EQ(Combobox(PresetSavePopup::kTypeChild).GetSelectedType(), "Bass");

    // The user picks other styles and, from the menu, a subtype of Keys.
    List("Styles").SetSelectedNames({"Dub"}, true);
    // "Glass" belongs to no built-in type and would give "Custom" by itself, so a saved "Keys"
    // proves that the type chosen in the selector comes before the one derived from the subtype.
    Combobox(PresetSavePopup::kTypeChild).SetText("Glass");
    Combobox(PresetSavePopup::kTypeChild).SetSelectedType("Keys");
    ASSERT_TRUE(dialog->Save());
    ASSERT_EQ(mJournal.mSaved.size(), 1u);
    const PresetDataId& saved = mJournal.mSaved.front();
    EXPECT_EQ(saved.mSubtype, "Glass");
    EXPECT_EQ(saved.mType, "Keys") << "the chosen type, not the subtype's";
    EXPECT_EQ(saved.mCharacteristics.at("Styles"), TextList{"Dub"});
    EXPECT_EQ(saved.mCharacteristics.at("Genres"), TextList{"Jazzy"});
    // at() throws for a missing key, so this also demands that a list without a selection is still
    // carried under its kind, as an empty entry.
    EXPECT_TRUE(saved.mCharacteristics.at("Characteristics").empty());
    EXPECT_FALSE(dialog->GetTypeBox()->IsEditable()) << "hiding locks the subtype again";

    // Reopened for a preset without a type: the earlier choice is gone and
    // the subtype's type is taken, and shown in the selector.
    mJournal = {};
    // This identity has neither type nor characteristics, so "Keys" could come only from the save
    // before. Prepare must clear that choice for "Bass" to be derived from "Sub Bass".
    dialog->Prepare(UserPreset("Kit", "Mine"), &mJournal, 0);
    dialog->Show({});
    ASSERT_TRUE(dialog->Save());
    ASSERT_EQ(mJournal.mSaved.size(), 1u);
    EXPECT_EQ(mJournal.mSaved.front().mType, "Bass");
    // The derived type is written back to the selector as well, both as its selected and as its
    // previous type, so the menu agrees with what was saved.
    EXPECT_EQ(Combobox(PresetSavePopup::kTypeChild).GetSelectedType(), "Bass");
    EXPECT_EQ(Combobox(PresetSavePopup::kTypeChild).GetPreviousType(), "Bass");
}

// The attribute as the element gives it (null: absent), and whether the
// lists then end with their add item.
struct EditableCase
{
    const char* mAttribute;
    bool mEditable;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PresetSaveEditableTest : public PresetSaveWidgetsTest,
                               public ::testing::WithParamInterface<EditableCase>
{
};

TEST_P(PresetSaveEditableTest, TheListsOfferTheAddItemUnlessCharacteristicsAreNotEditable)
{
    PresetSavePopup* dialog = BuildDialog(WidgetDialog(GetParam().mAttribute));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetEditableCharacteristics(), GetParam().mEditable);
    dialog->Prepare(UserPreset("Kit", "Mine"), &mJournal, 0);
    // Styles has names in the index, so the expected list is not empty even without the add item,
    // and a list that was never filled would fail in either case.
    TextList offered = Known("Styles");
    if (GetParam().mEditable)
        offered.emplace_back(Views::kAddItemName);
    EXPECT_EQ(List("Styles").GetItemNames(), offered);
}

// Leaving the attribute out counts as editable, the same as "1"; only "0" takes the add item away.
INSTANTIATE_TEST_SUITE_P(Attribute, PresetSaveEditableTest,
                         ::testing::Values(EditableCase{nullptr, true}, EditableCase{"1", true},
                                           EditableCase{"0", false}));

TEST_F(PresetSaveWidgetsTest, PlainTextBoxesKeepTheIdentitysCharacteristics)
{
    PresetSavePopup* dialog = BuildDialog();
    ASSERT_NE(dialog, nullptr);
    // Null selectors and no kinds are the normal state of the plain dialog, so code that uses them
    // has to check first.
    EXPECT_EQ(dialog->GetPackSelector(), nullptr);
    EXPECT_EQ(dialog->GetTypeSelector(), nullptr);
    EXPECT_TRUE(dialog->GetCharacteristicKinds().empty());
    PresetDataId id = UserPreset("Kit", "Mine");
    // With no list to choose from, Save must pass on what Prepare was given. In the dialog with
    // lists their selection takes its place instead, as Dub replaced Funk above.
    id.mCharacteristics = {{"Styles", {"Funk"}}};
    dialog->Prepare(id, &mJournal, 0);
    dialog->Show({});
    ASSERT_TRUE(dialog->Save());
    ASSERT_EQ(mJournal.mSaved.size(), 1u);
    // Compares the whole map, so a kind added on the way, even an empty one, would fail as much as
    // a lost one.
    EXPECT_EQ(mJournal.mSaved.front().mCharacteristics, id.mCharacteristics);
}

} // namespace
} // namespace BuilderTest
