// The editable button of the playlist and filter views, built from a small
// GUI through the real builder: shortened labels, the in-place editor with
// Return, Escape and focus loss, the icons that follow the pointer group,
// and the layout of its children.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <memory>
#include <string>

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"

namespace BuilderTest
{

using Velkaro::JuceVelkaroLib::EditableButton;
using Velkaro::JuceVelkaroLib::TextBox;

// Builds a few buttons from markup, drives them the way a user would and reads back their state.
// BuildItem builds the body and returns the first item; further items are looked up by name with
// Component. The key and typing helpers go straight to the item's inner text editor, so a test has
// to start editing, by a click or StartEditing, before it uses them. The hover test sends enter
// and exit events to the item's group listener instead of moving a real pointer, and runs the
// message loop until the change shows.
class EditableButtonTest : public PresetBrowserViewFixture
{
protected:
    // Items "Item", "Item1", ... with the same attributes, plus "Plain"
    // without any.
    EditableButton* BuildItem(const std::string& attributes, int count = 1)
    {
        // "Plain" sits at y 300, clear of the items above it: with four items the last one ends at
        // 10 + 90 + 20 = 120.
        std::string body = R"(<editablebutton title="Plain" x="10" y="300" w="200" h="20"/>)";
        // The first item carries no number: a count of 3 gives Item, Item1 and Item2 at y 10, 40
        // and 70. Tests with several items rebuild these names to find the later ones.
        for (int i = 0; i < count; ++i)
            body += R"(<editablebutton title="Item)" + (i == 0 ? std::string() : std::to_string(i)) +
                    R"(" x="10" y=")" + std::to_string(10 + 30 * i) + R"(" w="200" h="20" )" + attributes +
                    "/>";
        if (!BuildBody(body))
            return nullptr;
        // The cast gives null both when no component has the name and when it is of another type,
        // so callers check one pointer for every way the build can fail.
        return dynamic_cast<EditableButton*>(Component("Item"));
    }

    static void EditableButtonKey(EditableButton& item, int code)
    {
        // The key goes to the editor directly, so neither a window nor keyboard focus is needed.
        // JUCE's editor posts Return and Escape to itself as messages, which is why the loop has
        // to run before the result can be checked.
        item.GetTextBox()->GetEditor().keyPressed(juce::KeyPress(code));
        dialog_test::PumpMessages(30);
    }

    static void EditableButtonType(EditableButton& item, const std::string& text)
    {
        juce::TextEditor& editor = item.GetTextBox()->GetEditor();
        // With everything selected the insertion replaces the old text instead of adding to it.
        // Inserting at the caret also passes through the editor's input filter, which setting the
        // text directly need not do.
        editor.selectAll();
        editor.insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
    }
};

TEST_F(EditableButtonTest, TheElementReadsItsFlagsAndTheEditorDefaults)
{
    EditableButton* item = BuildItem(R"(editable="1" respect-text-display="1")");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEditable());
    EXPECT_TRUE(item->GetRespectTextDisplay());
    // The markup names neither a length nor a character set, so these two are the defaults.
    EXPECT_EQ(item->GetEditorMaxLength(), 32);
    EXPECT_EQ(item->GetEditorAllowedCharacters(), EditableButton::kDefaultAllowedCharacters);

    auto* plain = dynamic_cast<EditableButton*>(Component("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsEditable());
    Click(*plain);
    EXPECT_FALSE(plain->IsEditing());
}

TEST_F(EditableButtonTest, LongLabelsAreShortenedForDisplayOnly)
{
    struct Case
    {
        // The limit counts the bytes of the label that are kept, and the three dots come on top:
        // 10 keeps "Grand " and "er 2", 6 + 4, and shows 13. Limits of 0 and 3 leave the label
        // whole.
        int limit;
        std::string text;
        std::string shown;
    };
    // With 9, the last four bytes begin inside the three-byte glyph, so only "12" is left of the
    // tail. With 8, a head of four bytes would end inside the e-acute, so it falls back to "ABC".
    // The literals are split before a digit because a hex escape takes in every hex digit that
    // follows it.
    const Case cases[] = {
        {10, "Grand Piano Layer 2", "Grand ...er 2"},
        {10, "Exactly10!", "Exactly10!"},
        {0, "Grand Piano Layer 2", "Grand Piano Layer 2"},
        {3, "Grand Piano Layer 2", "Grand Piano Layer 2"},
        // A cut never splits a character: the two-byte e-acute at the head's
        // end and the three-byte glyph at the tail's start stay whole or go.
        {9,
         "Caf\xC3\xA9 au lait \xE2\x82\xAC"
         "12",
         "Caf\xC3\xA9...12"},
        {8,
         "ABC\xC3\xA9xyz\xE2\x82\xAC"
         "9",
         "ABC...\xE2\x82\xAC"
         "9"},
    };
    EditableButton* item = BuildItem("");
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.limit));
        item->SetMaxDisplayLength(c.limit);
        item->SetText(c.text);
        EXPECT_EQ(item->GetDisplayedText(), c.shown);
        EXPECT_EQ(item->GetText(), c.text);
        // Half a character would not come back from a juce::String byte for byte, so an equal
        // round trip shows that the shortened text is still whole UTF-8.
        EXPECT_TRUE(juce::String::fromUTF8(item->GetDisplayedText().c_str()).toStdString() ==
                    item->GetDisplayedText());
    }
    // The long name has an abbreviation of its own, used even while shortening by length is turned
    // off.
    item->SetMaxDisplayLength(0);
    item->SetText(EditableButton::kLongName);
    EXPECT_EQ(item->GetDisplayedText(), EditableButton::kLongNameAbbreviation);
    EXPECT_EQ(item->GetText(), EditableButton::kLongName);
}

TEST_F(EditableButtonTest, ReturnTakesTheTypedTextAndEscapeAndFocusLossKeepTheLabel)
{
    struct Case
    {
        const char* ending;
        std::string label;
        bool toggled;
    };
    const Case cases[] = {
        {"return", "Night Pads", true},
        {"escape", "Old Name", false},
        {"focus", "Old Name", false},
    };
    // Each ending gets an item of its own, so no editor or toggle state carries over from the case
    // before.
    ASSERT_NE(BuildItem(R"(editable="1")", 3), nullptr);
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ending);
        const std::string name = "Item" + (index == 0 ? std::string() : std::to_string(index));
        ++index;
        auto* item = dynamic_cast<EditableButton*>(Component(name));
        ASSERT_NE(item, nullptr);
        item->SetText("Old Name");
        // The toggle is asked for in each case but is expected only after Return: an edit that is
        // given up must not switch the button on.
        item->SetToggleStateAfterEdit(true);
        Click(*item);
        ASSERT_TRUE(item->IsEditing());
        // The pointer is read again after the edit has ended, so the item has to hide its box and
        // keep it alive, not destroy it.
        TextBox* box = item->GetTextBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getName().toStdString(), name + "_textEditor");
        EXPECT_FALSE(item->GetTextDisplay());
        // The box covers the label's area: from the start of the text to the right edge, over the
        // full height of 20.
        EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(item->GetTextX(), 0, 200 - item->GetTextX(), 20));
        EditableButtonType(*item, "Night Pads");
        if (std::string(c.ending) == "return")
            EditableButtonKey(*item, juce::KeyPress::returnKey);
        else if (std::string(c.ending) == "escape")
            EditableButtonKey(*item, juce::KeyPress::escapeKey);
        else
            item->textEditorFocusLost(box->GetEditor());
        EXPECT_FALSE(item->IsEditing());
        EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(box->GetValue().empty());
        EXPECT_TRUE(item->GetTextDisplay());
        EXPECT_EQ(item->GetText(), c.label);
        EXPECT_EQ(item->GetToggleState(), c.toggled);
    }
}

// The editor's selection is the text colour overlaid with black over light
// text and with white over dark text, by the text's perceived brightness.
TEST_F(EditableButtonTest, TheEditorsSelectionContrastsWithTheTextColour)
{
    const struct
    {
        juce::Colour mText;
        juce::Colour mContrast;
    } cases[] = {
        {juce::Colours::white, juce::Colours::black},
        {juce::Colour(0xff000000), juce::Colours::white},
        // Pure red lies just below half the brightness, pure green well above.
        {juce::Colour(0xffff0000), juce::Colours::white},
        {juce::Colour(0xff00ff00), juce::Colours::black},
    };
    ASSERT_NE(BuildItem(R"(editable="1")", 4), nullptr);
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText.toDisplayString(true).toStdString());
        auto* item = dynamic_cast<EditableButton*>(
            Component("Item" + (index == 0 ? std::string() : std::to_string(index))));
        ++index;
        ASSERT_NE(item, nullptr);
        item->SetTextColour(c.mText);
        item->StartEditing();
        ASSERT_NE(item->GetTextBox(), nullptr);
        // 204 of 255 is four fifths opaque, so white text under black gives a dark grey at about a
        // fifth of full brightness.
        EXPECT_EQ(item->GetTextBox()->GetEditor().findColour(juce::TextEditor::highlightColourId),
                  c.mText.overlaidWith(c.mContrast.withAlpha(static_cast<juce::uint8>(204))));
    }
}

TEST_F(EditableButtonTest, TheEditorKeepsToItsCharactersAndLength)
{
    EditableButton* item = BuildItem(R"(editable="1")");
    ASSERT_NE(item, nullptr);
    item->StartEditing();
    // The slash, colon, backslash, asterisk and question mark are dropped one by one; the rest of
    // the text is still taken.
    EditableButtonType(*item, "Bad/Name:\\*?");
    EXPECT_EQ(item->GetTextBox()->GetEditor().getText().toStdString(), "BadName");
    // Typing selects the old text first. Were "BadName" still there, only 25 of the 40 letters
    // would fit into the 32.
    EditableButtonType(*item, std::string(40, 'x'));
    EXPECT_EQ(item->GetTextBox()->GetEditor().getText().length(), 32);
    EditableButtonKey(*item, juce::KeyPress::returnKey);
    EXPECT_EQ(item->GetText(), std::string(32, 'x'));
}

TEST_F(EditableButtonTest, HoverIconsFollowThePointerGroupAndItsChildren)
{
    EditableButton* item = BuildItem("");
    ASSERT_NE(item, nullptr);
    // The flag ties the icon to the hover. The layout test passes false and finds the icon visible
    // without any pointer event.
    item->SetHoverIcon1(std::make_unique<juce::Component>(), true);
    item->SetHoverIcon2(std::make_unique<juce::Component>());
    juce::Component* cross = item->GetHoverIcon1();
    juce::Component* second = item->GetHoverIcon2();
    EXPECT_FALSE(cross->isVisible());
    EXPECT_FALSE(second->isVisible());

    juce::MouseListener& group = item->GetGroupMouseListener();
    group.mouseEnter(MouseAt(*item, {5.0f, 5.0f}));
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return cross->isVisible() && second->isVisible(); }))
        << "the hover shows both icons";

    // Onto the icon: an exit from the button and an entry into its child.
    group.mouseExit(MouseAt(*item, {190.0f, 5.0f}));
    group.mouseEnter(MouseAt(*cross, {1.0f, 1.0f}));
    // Running the loop gives a hide still waiting from the exit its chance to act; without this
    // the next check could pass too early.
    dialog_test::PumpMessages(30);
    EXPECT_TRUE(cross->isVisible());

    // The point is relative to the icon: 50 above it is outside a button only 20 high, so the
    // pointer has left the whole group.
    group.mouseExit(MouseAt(*cross, {-50.0f, -50.0f}));
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return !cross->isVisible() && !second->isVisible(); }))
        << "leaving the group hides both icons";

    item->RemoveHoverIcon1();
    EXPECT_EQ(item->GetHoverIcon1(), nullptr);
}

TEST_F(EditableButtonTest, ChildrenAreLaidOutFromTheIconSize)
{
    EditableButton* item = BuildItem("");
    ASSERT_NE(item, nullptr);
    item->SetHoverIcon1(std::make_unique<juce::Component>(), false);
    item->SetHoverIcon2(std::make_unique<juce::Component>());
    item->SetRightComponent(std::make_unique<juce::Component>());
    item->CreateExpandButton(1.0f);
    // A second call must still leave the item with a usable expand button, whose name, glyphs and
    // place are checked below.
    item->CreateExpandButton(2.0f);
    ASSERT_NE(item->GetExpandButton(), nullptr);
    EXPECT_EQ(item->GetExpandButton()->getName().toStdString(), "Item expand");
    EXPECT_EQ(item->GetExpandButton()->GetText(), EditableButton::kExpandGlyph);
    EXPECT_EQ(item->GetExpandButton()->GetTextActive(), EditableButton::kExpandedGlyph);
    item->setSize(200, 20);
    // JUCE reports a resize only when the size changes, and the item was built 200 by 20 already,
    // so the layout is asked for directly.
    item->UpdateChildBounds();
    // H = 20: icons of 15, m = 2.
    EXPECT_EQ(item->GetExpandButton()->getBounds(), juce::Rectangle<int>(1, 2, 15, 15));
    EXPECT_EQ(item->GetTextX(), 17);
    // From the right: the first icon ends at 195, the second at 178, two before the first, and the
    // right component, twice an icon wide, at 162, one before the second.
    EXPECT_EQ(item->GetHoverIcon1()->getBounds(), juce::Rectangle<int>(180, 3, 15, 15));
    EXPECT_EQ(item->GetHoverIcon2()->getBounds(), juce::Rectangle<int>(163, 2, 15, 15));
    EXPECT_EQ(item->GetRightComponent()->getBounds(), juce::Rectangle<int>(132, 2, 30, 15));
    EXPECT_TRUE(item->GetHoverIcon1()->isVisible());
    // The carets are icon-font code points, drawn big enough to be seen in
    // their box whatever the row's text size.
    const juce::Font glyphFont = item->GetExpandButton()->GetFont();
    EXPECT_EQ(glyphFont.getTypefaceName(),
              Velkaro::JuceVelkaroLib::VLookAndFeel::GetInstance()->GetWebIconFont().getTypefaceName());
    EXPECT_GE(glyphFont.getHeight(), 0.75f * 15.0f - 0.01f);
    // A text size of 4 is far below the caret's least height of 0.75 * 15 = 11.25, so a caret that
    // followed the text font would fail here. The 0.01 allows for float rounding.
    item->SetFont(juce::Font(4.0f));
    EXPECT_EQ(item->GetExpandButton()->GetFont().getTypefaceName(), glyphFont.getTypefaceName())
        << "a new text font leaves the carets' font";
    EXPECT_GE(item->GetExpandButton()->GetFont().getHeight(), 0.75f * 15.0f - 0.01f);
}

} // namespace BuilderTest
