// The preset save dialog built from GUI XML: what it shows for the identity
// it is prepared with, what Save, Return, Cancel and Escape tell its
// listener, and a dialog that lacks one of its parts.

#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"

#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetSavePopup;
using Velkaro::JuceVelkaroLib::SavePopupListener;

// Both callbacks append to one list, so a single comparison checks what was told and in which
// order. Saving Bell into Pack and then closing gives "save Bell in Pack", "hidden".
struct SavePopupJournal : SavePopupListener
{
    // Only the name and the pack go into the entry; a change to another field of the identity
    // would not show in these tests.
    void OnSaveValidated(const PresetDataId& id) override
    {
        mHeard.push_back("save " + id.mName + " in " + id.mPackName);
    }
    void OnSavePopupClosed() override { mHeard.push_back("hidden"); }
    std::vector<std::string> mHeard;
};

std::string SavePopupGui(bool withCancel)
{
    // The leading std::string makes each + a string concatenation, and the parentheses round the
    // conditional are needed because + binds tighter than ?:. Without Cancel the rest of the
    // dialog stays the same, so a failed build can be put down to that one button.
    return std::string("<rootnode><components x='0' y='0' w='400' h='300'>"
                       "<message-popup title='MessagePopup' x='0' y='0' w='300' h='150' hide='1'>"
                       "<button title='MessagePopup Title' x='10' y='10' w='280' h='20'/>"
                       "<label title='MessagePopup Message' x='10' y='40' w='280' h='50'/>"
                       "<button title='MessagePopup Buttons 1' x='10' y='110' w='80' h='30'/>"
                       "<button title='MessagePopup Buttons 2' x='100' y='110' w='80' h='30'/>"
                       "</message-popup>"
                       "<preset-save-popup title='PresetSavePopup' x='50' y='50' w='300' h='140' hide='1'>"
                       "<label title='Toolbar_Save_Title' x='10' y='10' w='280' h='20'/>"
                       "<textbox title='Save Preset Name Editor' x='10' y='40' w='280' h='24'/>"
                       "<button title='Save Buttons Ok' x='10' y='100' w='80' h='24'/>") +
           (withCancel ? "<button title='Save Buttons Cancel' x='100' y='100' w='80' h='24'/>" : "") +
           "</preset-save-popup></components></rootnode>";
}

// Fills just the three fields these tests vary; the others keep the defaults of PresetDataId.
PresetDataId SavedVoice(const std::string& name, const std::string& pack, uint32_t instrument)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = pack;
    id.mInstrumentId = instrument;
    return id;
}

class PresetSavePopupTest : public TreeFixture
{
protected:
    PresetSavePopup* BuildPopup()
    {
        // The result is null both when the build fails and when the named component is of another
        // class, so each caller asserts on it before use and prints the builder's last error.
        WriteGui("save_gui.xml", SavePopupGui(true));
        if (!Build("save_gui.xml"))
            return nullptr;
        return dynamic_cast<PresetSavePopup*>(Component(PresetSavePopup::kName));
    }

    static void Click(PresetSavePopup& popup, Velkaro::JuceVelkaroLib::Button& button)
    {
        // Hands the click straight to the popup's own handler, so the test does not depend on
        // mouse dispatch or on where the popup lies on screen.
        popup.ComponentClicked(&button, smartcomponent_test::MakeMouseEvent(button, {1.0f, 1.0f}));
    }

    SavePopupJournal mJournal;
};

TEST_F(PresetSavePopupTest, SaveHandsTheTypedNameToTheListenerThenHides)
{
    PresetSavePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr) << mBuilder->GetLastError();
    // A part above 0 adds the voice to the title only where the instrument has part names: part 2
    // of instrument 13 reads "Save As (Voice 2)", while part 1 of instrument 53 stays "Save As".
    // An empty pack is saved as "User".
    const struct
    {
        const char* what;
        PresetDataId prepared;
        int part;
        std::string typed;
        std::string title;
        std::vector<std::string> heard;
    } cases[] = {
        {"a whole preset",
         SavedVoice("Kit", "Pack", 13),
         0,
         "Bell",
         "Save As",
         {"save Bell in Pack", "hidden"}},
        {"a voice",
         SavedVoice("Kit", "Pack", 13),
         2,
         "Bell",
         "Save As (Voice 2)",
         {"save Bell in Pack", "hidden"}},
        {"an instrument without part names",
         SavedVoice("Kit", "Pack", 53),
         1,
         "Bell",
         "Save As",
         {"save Bell in Pack", "hidden"}},
        {"blanks around the name",
         SavedVoice("Kit", "Pack", 13),
         0,
         "  Bell \t",
         "Save As",
         {"save Bell in Pack", "hidden"}},
        {"the name kept", SavedVoice("Kit", "Pack", 13), 0, "", "Save As", {"save Kit in Pack", "hidden"}},
        {"no pack yet", SavedVoice("Kit", "", 13), 0, "Bell", "Save As", {"save Bell in User", "hidden"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One popup and one journal serve all rows, so entries of the row before must go first or
        // the exact comparison below would fail.
        mJournal.mHeard.clear();
        popup->Prepare(c.prepared, &mJournal, c.part);
        popup->Show(std::string());
        EXPECT_EQ(popup->GetTitle(), c.title);
        EXPECT_EQ(popup->GetNameBox()->GetValue(), c.prepared.mName) << "the name to change is offered";
        EXPECT_TRUE(popup->GetNameBox()->IsEditing()) << "ready to be typed";
        // An empty typed text means that the user leaves the box alone, not that he clears it. The
        // offered "Kit" is then saved; a cleared box would be a blank name, which Save refuses.
        if (!c.typed.empty())
            popup->GetNameBox()->SetText(c.typed);
        Click(*popup, *popup->GetSaveButton());
        // The order counts here: the listener gets the identity first and hears of the closing
        // second.
        EXPECT_EQ(mJournal.mHeard, c.heard);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(popup->GetNameBox()->IsEditing());
    }
}

TEST_F(PresetSavePopupTest, ABlankNameIsRefusedAndEveryOtherWayOutOnlyHides)
{
    PresetSavePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr) << mBuilder->GetLastError();
    popup->Prepare(SavedVoice("Kit", "Pack", 13), &mJournal, 1);
    popup->Show(std::string());
    // Three spaces trim to nothing, so this counts as no name although the box is not empty.
    popup->GetNameBox()->SetText("   ");
    Click(*popup, *popup->GetSaveButton());
    // Not even "hidden" may be heard, since a refused save must leave the dialog as it is.
    EXPECT_TRUE(mJournal.mHeard.empty());
    EXPECT_TRUE(popup->isVisible()) << "the user can still type a name";

    popup->GetNameBox()->SetText("Bell");
    // The refusal left the dialog open, so no new Show is needed. Return in the name box takes the
    // same way as a click on Save and yields the same two entries.
    popup->TextReturnPressed(popup->GetNameBox());
    EXPECT_EQ(mJournal.mHeard, (std::vector<std::string>{"save Bell in Pack", "hidden"})) << "Return saves";

    mJournal.mHeard.clear();
    // Show without a new Prepare goes on with the listener given before; that is why "hidden"
    // still arrives below.
    popup->Show(std::string());
    Click(*popup, *popup->GetCancelButton());
    EXPECT_EQ(mJournal.mHeard, std::vector<std::string>{"hidden"});
    EXPECT_FALSE(popup->isVisible());

    mJournal.mHeard.clear();
    popup->Show(std::string());
    // In JUCE a true result means that the key was used up, so Escape closes this dialog and is
    // not passed on to the components above it.
    EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(mJournal.mHeard, std::vector<std::string>{"hidden"});

    // A listener that went away is not told.
    popup->ForgetListener(&mJournal);
    mJournal.mHeard.clear();
    popup->Show(std::string());
    // Save still runs to its end and hides the dialog; the missing listener only means that
    // neither callback is made.
    Click(*popup, *popup->GetSaveButton());
    EXPECT_TRUE(mJournal.mHeard.empty());
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PresetSavePopupTest, ADialogWithoutItsCancelButtonIsRefused)
{
    WriteGui("save_gui.xml", SavePopupGui(false));
    // The missing part is found while the GUI is built, so no test or caller ever gets a dialog
    // whose Cancel button is null.
    EXPECT_FALSE(Build("save_gui.xml"));
    // Searching for a part of the message leaves room for text that the builder may put before or
    // after it.
    EXPECT_NE(mBuilder->GetLastError().find("Missing mandatory button in PresetSavePopup"), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
} // namespace BuilderTest
