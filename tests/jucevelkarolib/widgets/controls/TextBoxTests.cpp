/*
 * Checks TextBox, and TextBoxControlled, which ties the text to a parameter, by building them from
 * markup and then acting as the user would. Text goes in through SetText, or through the inner
 * editor followed by a commit or a direct call of a key handler. Results are read from GetValue,
 * the editor, signals, captured log lines or the parameter table. For bound boxes the parameter's
 * value or bytes are compared along with the shown text. Setting the editor's text alone is not a
 * commit, so tests of bound boxes call CommitText before they look at the parameter.
 */
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::TextBox;
using Velkaro::JuceVelkaroLib::TextBoxControlled;

// What the C library makes of a number text, as the box stores it.
std::string ReferenceNumber(const std::string& text, bool hex)
{
    // Parsing stops at the first character that does not fit, so 12abc gives 12, and 0x1f read as
    // decimal gives 0. If nothing could be read, end still equals begin and the result is empty,
    // as for FF read as decimal.
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would otherwise clamp
    // a good number.
    errno = 0;
    unsigned long long value = std::strtoull(begin, &end, hex ? 16 : 10);
    if (end == begin)
        return "";
    // Values are held to 32 bits: 4294967296 becomes 4294967295, and 18446744073709551616, which
    // overflows even 64 bits, ends at the same limit. In hexadecimal that limit prints as
    // 0xffffffff.
    if (errno == ERANGE || value > 4294967295ull)
        value = 4294967295ull;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, hex ? "0x%llx" : "%llu", value);
    return buffer;
}

class TextBoxTest : public WidgetFixture
{
};

TEST_F(TextBoxTest, NumbersAreReadAsTheCLibraryReadsThemAndNegativesBecomeZero)
{
    ASSERT_TRUE(Build(R"(<textbox title="dec" data-type="dec" x="0" y="0" w="100" h="20"/>
                         <textbox title="hex" data-type="hex" x="0" y="30" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* dec = Widget<TextBox>("dec");
    auto* hex = Widget<TextBox>("hex");
    // The list covers leading zeros, trailing letters, text without a number, both sides of the
    // 32-bit limit, a leading space, a plus sign and both spellings of the hex prefix. Each text
    // goes to both boxes, so abc is unreadable in one and 0xabc in the other.
    const char* texts[] = {
        "0012", "12abc", "abc",  "99999999999", "4294967295", "4294967296", " 7", "18446744073709551616",
        "FF",   "0XFF",  "0x1f", "zz",          "+5"};
    for (const char* text : texts)
    {
        // Emptying the box first keeps the result of one text from carrying over to the next.
        dec->SetText("");
        dec->SetText(text);
        EXPECT_EQ(dec->GetValue(), ReferenceNumber(text, false)) << text;
        hex->SetText("");
        hex->SetText(text);
        EXPECT_EQ(hex->GetValue(), ReferenceNumber(text, true)) << text;
    }
    // Negatives are kept apart from the reference because strtoull wraps them: -1 would become the
    // largest 64-bit number and be clamped to 4294967295, while the box must give zero.
    for (const char* negative : {"-1", "-0x10", "-99"})
    {
        dec->SetText(negative);
        EXPECT_EQ(dec->GetValue(), "0") << negative;
        hex->SetText(negative);
        EXPECT_EQ(hex->GetValue(), "0x0") << negative;
    }
}

TEST_F(TextBoxTest, DataTypesFilterProgrammaticTextsToo)
{
    ASSERT_TRUE(Build(R"(<textbox title="file" data-type="filename" x="0" y="0" w="100" h="20"/>
                         <textbox title="limited" data-type="limited-string" x="0" y="30" w="100" h="20"/>
                         <textbox title="short" max-length="5" x="0" y="60" w="100" h="20"/>
                         <textbox title="shortfile" data-type="filename" max-length="5" editable="1" x="0" y="90" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    // The nine characters between the letters are dropped, and the letters close up without a
    // replacement.
    Widget<TextBox>("file")->SetText("a/b\\c:d*e?f\"g<h>i|j");
    EXPECT_EQ(Widget<TextBox>("file")->GetValue(), "abcdefghij");
    // The # and the é go, both bytes of the latter, while the space before it stays, hence the
    // trailing space in the expected text.
    Widget<TextBox>("limited")->SetText("Pad #1 (warm) é");
    EXPECT_EQ(Widget<TextBox>("limited")->GetValue(), "Pad 1 (warm) ");
    Widget<TextBox>("short")->SetText("abcdefgh");
    EXPECT_EQ(Widget<TextBox>("short")->GetValue(), "abcde");
    // Shows that filtering comes before the length limit. Cutting a/bcdefgh to five first would
    // leave a/bcd and then only abcd; dropping the slash first leaves room for the e.
    Widget<TextBox>("shortfile")->SetText("a/bcdefgh");
    EXPECT_EQ(Widget<TextBox>("shortfile")->GetValue(), "abcde");
    // Typed text meets the same limit in the editor itself.
    auto& editor = Widget<TextBox>("shortfile")->GetEditor();
    editor.setText("", false);
    // insertTextAtCaret passes through the editor's input filter as typing does, whereas juce's
    // setText bypasses it. That is why the editor is emptied with one and filled with the other.
    editor.insertTextAtCaret("a/bcdefgh");
    EXPECT_EQ(editor.getText().toStdString(), "abcde");
}

// A number the box cannot read is an error line, one too big for the
// reader a warning; a number that only exceeds 32 bits is clamped quietly.
TEST_F(TextBoxTest, UnreadableAndTooBigNumbersAreLogged)
{
    ASSERT_TRUE(Build(R"(<textbox title="dec" data-type="dec" x="0" y="0" w="100" h="20"/>
                         <textbox title="hex" data-type="hex" x="0" y="30" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    struct Case
    {
        const char* box;
        const char* text;
        const char* level; // nullptr: nothing logged
        const char* line;
    };
    // The limits are two different ones. The warnings are for numbers beyond 64 bits, which the
    // reader cannot hold. 4294967296 and 0x100000000 are the same number, one past 32 bits, and
    // must be clamped without a line.
    const Case cases[] = {
        {"dec", "abc", "error",
         "TextBox:621 [ FilterInputText ] the text entered in textbox is non decimal : abc"},
        {"hex", "zz", "error",
         "TextBox:621 [ FilterInputText ] the text entered in textbox is non hexadecimal : zz"},
        {"dec", "99999999999999999999", "warning",
         "the integer entered in textbox is too big : 99999999999999999999."},
        {"hex", "0x1ffffffffffffffff", "warning",
         "the integer entered in textbox is too big : 0x1ffffffffffffffff."},
        {"dec", "4294967296", nullptr, ""},
        {"hex", "0x100000000", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        auto* box = Widget<TextBox>(c.box);
        // The box gets a readable number before the capture starts, so the captured lines come
        // from the text of the case alone.
        box->SetText("1");
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui debug\n");
        box->SetText(c.text);
        if (c.level == nullptr)
        {
            EXPECT_TRUE(log.GetLines().empty()) << c.text;
            continue;
        }
        EXPECT_TRUE(log.Contains("gui", c.level, c.line))
            << c.text << ": " << ::testing::PrintToString(log.GetLines());
    }
}

// The limited set keeps exactly its 74 characters; dec and hex editors take
// only digits (and hex digits with x) as they are typed.
TEST_F(TextBoxTest, LimitedAndNumberBoxesKeepOnlyTheirCharacters)
{
    ASSERT_TRUE(Build(R"(<textbox title="limited" data-type="limited-string" x="0" y="0" w="100" h="20"/>
                         <textbox title="dec" data-type="dec" editable="1" x="0" y="30" w="100" h="20"/>
                         <textbox title="hex" data-type="hex" editable="1" x="0" y="60" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    // 26 capitals, 26 small letters and 10 digits make 62; the twelve others, the space among
    // them, bring it to 74. The size is asserted so that an edit of this string cannot go
    // unnoticed.
    const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    ASSERT_EQ(allowed.size(), 74u);
    // Refused characters stand on both sides of the allowed ones, so dropping has to work at the
    // start and at the end of a text.
    Widget<TextBox>("limited")->SetText("#" + allowed + "!@$%^*+=,;:\"<>?/|~`\\");
    EXPECT_EQ(Widget<TextBox>("limited")->GetValue(), allowed);
    struct Case
    {
        const char* box;
        const char* typed;
        const char* kept;
    };
    // The editor is read before any commit, so this is the character filter alone: 0x1Fa9b keeps
    // its capital F, and the minus sign is dropped from the decimal text instead of making it
    // negative.
    for (const Case& c : {Case{"dec", "1a2-3x 4.5", "12345"}, Case{"hex", "0x1FgG-aZ9 b", "0x1Fa9b"}})
    {
        auto& editor = Widget<TextBox>(c.box)->GetEditor();
        editor.setText("", false);
        editor.insertTextAtCaret(c.typed);
        EXPECT_EQ(editor.getText().toStdString(), c.kept) << c.box;
    }
}

TEST_F(TextBoxTest, BadAttributesFailTheBuild)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // Data type names are case-sensitive, so Dec is refused although dec exists. The password
    // character fails in the same way for two letters and for a single four-byte UTF-8 sequence.
    // The colour 00FFFFFF is refused because it is the default value, so setting it could not be
    // told from leaving the attribute out.
    const Case cases[] = {
        {R"(data-type="int")", "textbox: unknown data type 'int'"},
        {R"(password-char="ab")", "textbox: password-char: must be only one unicode character."},
        {"password-char=\"\xF0\x9F\x8E\xB9\"", "textbox: password-char: must be only one unicode character."},
        {R"(data-type="Dec")", "textbox: unknown data type 'Dec'"},
        {R"(highlight-color="00FFFFFF")",
         "Cannot use transparentwhite colour for attribute highlight-color on component textbox as it "
         "is the default value"},
        {R"(highlighted-text-color="00FFFFFF")",
         "Cannot use transparentwhite colour for attribute highlighted-text-color on component textbox as it "
         "is the default value"},
        {R"(focused-border-color="00FFFFFF")",
         "Cannot use transparentwhite colour for attribute focused-border-color on component textbox as it "
         "is the default value"},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own builder, so the error found below belongs to this build. A new
        // builder needs the registries set again, and the root is emptied so that the title t can
        // be used once more.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(
            Build(std::string("<textbox title=\"t\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" ") + c.attributes + "/>"))
            << c.attributes;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(TextBoxTest, EllipsisCutsWholeCharactersAndNeverReachesTheValue)
{
    ASSERT_TRUE(Build(R"(<textbox title="t" ellipsize="1" x="0" y="0" w="60" h="20" fontsize="14"/>)"))
        << mBuilder->GetLastError();
    auto* box = Widget<TextBox>("t");
    // Each é takes two bytes in UTF-8, so a cut at an odd byte would leave half a character, which
    // isValidString below would catch.
    const std::string text = "ééééééééééééééééééééééééé";
    box->SetText(text);
    // The shortening affects only what the editor displays; code that reads the value gets the
    // full text.
    EXPECT_EQ(box->GetValue(), text);
    EXPECT_TRUE(box->IsEllipsized());
    const std::string shown = box->GetEditor().getText().toStdString();
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(shown.c_str(), static_cast<int>(shown.size())))
        << shown;
    // The three dots are one byte each, so comparing the last three bytes is exact even after
    // two-byte characters.
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

TEST_F(TextBoxTest, ReturnValidatesAndEscapeDoesNot)
{
    // With immediate-text-update off, text in the editor stays apart from the value until a
    // commit, which makes the difference between the two keys visible. The key handlers are called
    // directly, so neither a window nor the focus is needed.
    ASSERT_TRUE(
        Build(R"(<textbox title="t" editable="1" immediate-text-update="0" x="0" y="0" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* box = Widget<TextBox>("t");
    std::vector<std::string> validated;
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(box->GetSignal("TextValidatedSuccessfully", entry));
    boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf<
        Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_string>*>(entry.value)
        ->connect([&](const std::string& t) { validated.push_back(t); });
    // The signal is already connected here, so the empty list checked after Escape also shows that
    // SetText does not count as a validation.
    box->SetText("kept");
    box->GetEditor().setText("typed", false);
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetValue(), "kept");
    EXPECT_TRUE(validated.empty());
    box->GetEditor().setText("typed", false);
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetValue(), "typed");
    EXPECT_EQ(validated, (std::vector<std::string>{"typed"}));
}

// A box that hides its editor outside editing lets the drawable draw the
// text; the editor shows for an empty text (its hint) and while editing.
TEST_F(TextBoxTest, AHiddenEditorShowsOnlyForAnEmptyTextOrWhileEditing)
{
    ASSERT_TRUE(Build(R"(<textbox title="t" editable="1" hide-editor-if-not-focused="1" empty-text="hint"
                                  x="0" y="0" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* box = Widget<TextBox>("t");
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(box->GetSlot("OpenEditor", slot));
    const auto openEditor = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(slot.value);
    struct Step
    {
        const char* label;
        const char* text; // nullptr: the editor is opened (1) or closed (0) instead
        int open;
        bool editorVisible;
    };
    // The steps build on one another: opened and closed act on the abc set before them, and the
    // last two on the empty text. Closing therefore hides the editor in one case and leaves it
    // visible in the other.
    const Step steps[] = {
        {"empty", "", 0, true},
        {"a text", "abc", 0, false},
        {"opened", nullptr, 1, true},
        {"closed", nullptr, 0, false},
        {"emptied", "", 0, true},
        {"opened empty", nullptr, 1, true},
        {"closed empty", nullptr, 0, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.label);
        if (step.text != nullptr)
            box->SetText(step.text);
        else
            openEditor(step.open);
        EXPECT_EQ(box->GetEditor().isVisible(), step.editorVisible);
        // Drawn text and visible editor must exclude each other; with both on, the text would
        // appear twice, and with both off, not at all.
        EXPECT_EQ(box->GetTextDisplay(), !step.editorVisible);
    }
}

// Return ends the editing unless a multi-line editor takes it as a new line.
TEST_F(TextBoxTest, ReturnInAMultiLineBoxThatStartsNewLinesDoesNotEndTheEditing)
{
    struct Case
    {
        const char* attributes;
        bool ends;
    };
    const Case cases[] = {
        {R"(multiline="1" return-starts-new-line="1")", false},
        {R"(multiline="1")", true},
        {"", true},
    };
    std::string boxes;
    // Builds all boxes in one go, titled t0, t1 and t2. They sit at y 0, 50 and 100 with a height
    // of 40, so they do not overlap.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        boxes += R"(<textbox title="t)" + std::to_string(i) + R"(" editable="1" immediate-text-update="0" )" +
                 cases[i].attributes + R"( x="0" y=")" + std::to_string(50 * i) + R"(" w="100" h="40"/>)";
    ASSERT_TRUE(Build(boxes)) << mBuilder->GetLastError();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.attributes);
        auto* box = Widget<TextBox>("t" + std::to_string(i));
        ASSERT_NE(box, nullptr);
        int returns = 0;
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(box->GetSignal("ReturnKeyPressed", entry));
        boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf<
            Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>*>(entry.value)
            ->connect([&] { ++returns; });
        // Edit mode has to be on first, otherwise IsEditing would be false in all cases and say
        // nothing about Return.
        box->SetEditMode(true);
        box->GetEditor().setText("typed", false);
        box->textEditorReturnKeyPressed(box->GetEditor());
        EXPECT_EQ(box->IsEditing(), !c.ends);
        // Where Return belongs to the editor, nothing is committed: the value is still empty
        // although the editor holds typed, and ReturnKeyPressed is not emitted.
        EXPECT_EQ(box->GetValue(), c.ends ? "typed" : "");
        EXPECT_EQ(returns, c.ends ? 1 : 0);
    }
}

TEST_F(TextBoxTest, EditModeMovesTheFocusOnlyWhenTheFocusFollowsTheEdit)
{
    ASSERT_TRUE(Build(R"(<textbox title="t" editable="1" x="0" y="0" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* box = Widget<TextBox>("t");
    // A second focusable component gives the focus somewhere else to be, so that a move to the
    // box, or the lack of one, can be observed.
    juce::TextEditor other;
    other.setBounds(0, 30, 100, 20);
    mRoot->addAndMakeVisible(other);
    mRoot->setVisible(true);
    // A juce component can take the keyboard focus only while it is showing, which needs a window
    // on the desktop.
    mRoot->addToDesktop(0);
    // The display hands keyboard focus to a window asynchronously, and under
    // load another test's window may still hold it: wait for ours, which a
    // component needs before it can take the focus at all.
    const auto windowFocused = [&]
    {
        if (mRoot->getPeer() != nullptr && !mRoot->getPeer()->isFocused())
            mRoot->getPeer()->grabFocus();
        return box->isShowing() && mRoot->getPeer() != nullptr && mRoot->getPeer()->isFocused();
    };
    // A display that grants no focus, as on some build machines, skips the test instead of failing
    // it, since nothing below could be observed there.
    if (!dialog_test::PumpUntil(windowFocused, 3000))
        GTEST_SKIP() << "the display gives the test window no keyboard focus";
    // The other editor takes the focus while the window has the display's.
    const auto otherTakesTheFocus = [&]
    {
        // The grab is repeated on each poll, because one made before the window has the display's
        // focus may have no effect. The false argument of hasKeyboardFocus asks about the editor
        // itself and leaves its children out.
        return dialog_test::PumpUntil(
            [&]
            {
                if (!windowFocused())
                    return false;
                other.grabKeyboardFocus();
                return other.hasKeyboardFocus(false);
            },
            3000);
    };
    for (const bool follows : {true, false})
    {
        SCOPED_TRACE(follows);
        box->SetFocusFollowsEdit(follows);
        EXPECT_EQ(box->GetFocusFollowsEdit(), follows);
        // Both entering and leaving start with the focus on the other editor; without that, a box
        // that already had it would pass without moving anything.
        ASSERT_TRUE(otherTakesTheFocus());
        box->SetEditMode(true);
        EXPECT_TRUE(box->IsEditing());
        if (follows)
        {
            // Another window may take the display's focus first: the edit
            // then takes the focus once the window has it again.
            EXPECT_TRUE(dialog_test::PumpUntil(
                [&]
                {
                    // Called for its effect, not its result: it asks for the window focus again if
                    // that was lost while waiting.
                    windowFocused();
                    return !other.hasKeyboardFocus(false);
                },
                3000))
                << "entering the edit";
        }
        else
            EXPECT_TRUE(other.hasKeyboardFocus(false)) << "entering the edit";
        ASSERT_TRUE(otherTakesTheFocus());
        box->SetEditMode(false);
        if (follows)
        {
            // The box takes the focus back at once where its window has the
            // display's focus: left again once the window has it.
            EXPECT_TRUE(dialog_test::PumpUntil(
                [&]
                {
                    // Leaving is repeated only while the other editor still holds the focus and
                    // the window is focused, so the loop stops acting once the focus has moved.
                    if (other.hasKeyboardFocus(false) && windowFocused())
                        box->SetEditMode(false);
                    return !other.hasKeyboardFocus(false);
                },
                3000))
                << "leaving the edit";
        }
        else
            EXPECT_TRUE(other.hasKeyboardFocus(false)) << "leaving the edit";
    }
    // A box made not editable keeps the commit setting it had.
    box->SetCommitNotification(false);
    box->SetEditable(false);
    EXPECT_FALSE(box->GetCommitNotification());
    // The opposite direction: a setting changed while the box is not editable must survive making
    // it editable again.
    box->SetCommitNotification(true);
    box->SetEditable(true);
    EXPECT_TRUE(box->GetCommitNotification());
    mRoot->removeFromDesktop();
}

// ---------------------------------------------------------------- parameter-bound

class TextBoxControlledTest : public WidgetFixture
{
};

TEST_F(TextBoxControlledTest, DiscreteValuesShowWithTheirOffsetAndClampedEntriesAreWrittenBack)
{
    // Eight items have indices 0 to 7 and are held as index / 7 between 0 and 1. With an offset of
    // 1 the box shows index + 1, so value 0 shows 1 and value 1.0 shows 8.
    WidgetParam octave{"Octave", {"1", "2", "3", "4", "5", "6", "7", "8"}};
    mTable.parameters[8] = octave;
    ASSERT_TRUE(Build(
        R"(<textbox title="oct" param="8" data-type="dec" discrete-offset="1" editable="1" x="0" y="0" w="60" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* box = Widget<TextBoxControlled>("oct");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetValue(), "1");
    mBuilder->Change(8, 1.0f);
    EXPECT_EQ(box->GetValue(), "8");

    // Typed 3 becomes index 2 and value 2/7. Typed 9 gives index 8, which is clamped to 7, so the
    // box then shows 8; typed 0 gives -1, which is clamped to 0 and shows 1.
    struct Step
    {
        const char* typed;
        float value;
        const char* shown;
    };
    // Nine characters at most: a longer or an empty text puts the value back.
    for (const Step& step : {Step{"3", 2.0f / 7.0f, "3"}, Step{"9", 1.0f, "8"}, Step{"0", 0.0f, "1"},
                             Step{"123456789", 1.0f, "8"}, Step{"2", 1.0f / 7.0f, "2"},
                             Step{"1234567890", 1.0f / 7.0f, "2"}, Step{"", 1.0f / 7.0f, "2"}})
    {
        // The step with 2 comes before the refused entries on purpose: if the ten digits were
        // clamped instead of refused, the box would show 8 and not 2.
        box->GetEditor().setText(step.typed, false);
        box->CommitText();
        EXPECT_FLOAT_EQ(mTable.parameters[8].value, step.value) << step.typed;
        EXPECT_EQ(box->GetValue(), step.shown) << step.typed;
    }
    // Commits alone do not end the edit; Return does, and it must close the gesture that is still
    // open.
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_FALSE(box->IsEditGestureOpen());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(TextBoxControlledTest, HexBoxesShowAndTakeItemsInHexadecimal)
{
    mTable.parameters[8] = WidgetParam{"Octave", {"1", "2", "3", "4", "5", "6", "7", "8"}};
    ASSERT_TRUE(
        Build(R"(<textbox title="oct" param="8" data-type="hex" editable="1" x="0" y="0" w="60" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* box = Widget<TextBoxControlled>("oct");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetValue(), "0x0");
    struct Step
    {
        const char* typed;
        float value;
        const char* shown;
    };
    // There is no offset here, so the number is the index itself. Text is read as hexadecimal with
    // or without the prefix: 1f is 31 and a is 10, both clamped to 7, while 6 gives 6/7. The shown
    // text has the prefix in each case.
    for (const Step& step : {Step{"1f", 1.0f, "0x7"}, Step{"0x3", 3.0f / 7.0f, "0x3"}, Step{"a", 1.0f, "0x7"},
                             Step{"6", 6.0f / 7.0f, "0x6"}})
    {
        box->GetEditor().setText(step.typed, false);
        box->CommitText();
        EXPECT_FLOAT_EQ(mTable.parameters[8].value, step.value) << step.typed;
        EXPECT_EQ(box->GetValue(), step.shown) << step.typed;
    }
    box->textEditorReturnKeyPressed(box->GetEditor());
    ExpectBalancedGestures(mTable.log);
}

// A number box given no number writes four zero bytes and says so.
TEST_F(TextBoxControlledTest, ANumberBoxGivenNoNumberWritesZeroBytes)
{
    WidgetParam data{"Serial"};
    data.isData = true;
    // The number is stored with its lowest byte first, so these bytes read as 5.
    data.data = {0x05, 0x00, 0x00, 0x00};
    mTable.parameters[9] = data;
    ASSERT_TRUE(
        Build(R"(<textbox title="num" param="9" data-type="hex" editable="1" x="0" y="0" w="60" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* number = Widget<TextBoxControlled>("num");
    EXPECT_EQ(number->GetValue(), "0x5");
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui debug\n");
    // Set straight into the editor, since the letters z would not get past the filter for typed
    // text; the commit has to cope with them itself.
    number->GetEditor().setText("zz", false);
    number->CommitText();
    EXPECT_EQ(mTable.parameters[9].data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(log.Contains("gui", "error",
                             "TextBox:761 [ EncodeText ] the text entered in textbox is non hexadecimal"))
        << ::testing::PrintToString(log.GetLines());
    number->textEditorReturnKeyPressed(number->GetEditor());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(TextBoxControlledTest, NumbersInDataAreTheFourStoredBytes)
{
    WidgetParam data{"Serial"};
    data.isData = true;
    // Lowest byte first: 0 + 1 * 256. Reading these bytes as text would stop at the leading zero
    // and show an empty box.
    data.data = {0x00, 0x01, 0x00, 0x00}; // 256: its first byte is zero
    mTable.parameters[9] = data;
    WidgetParam name{"Name"};
    name.isData = true;
    name.data.assign(8, 0);
    mTable.parameters[10] = name;
    ASSERT_TRUE(
        Build(R"(<textbox title="num" param="9" data-type="dec" editable="1" x="0" y="0" w="60" h="20"/>
                         <textbox title="name" param="10" editable="1" x="0" y="30" w="60" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* number = Widget<TextBoxControlled>("num");
    EXPECT_EQ(number->GetValue(), "256");
    number->GetEditor().setText("258", false);
    number->CommitText();
    // 258 is 1 * 256 + 2, hence 2 and then 1. All four bytes are written, including the zeros.
    EXPECT_EQ(mTable.parameters[9].data, (std::vector<std::uint8_t>{0x02, 0x01, 0x00, 0x00}));
    number->textEditorEscapeKeyPressed(number->GetEditor());
    EXPECT_EQ(mTable.parameters[9].data, (std::vector<std::uint8_t>{0x02, 0x01, 0x00, 0x00}))
        << "Escape writes the kept value, never 0";

    auto* text = Widget<TextBoxControlled>("name");
    text->GetEditor().setText("abc", false);
    text->CommitText();
    // A text shorter than the block is filled up with zeros, so the parameter keeps its eight
    // bytes.
    EXPECT_EQ(mTable.parameters[10].data, (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
    // A text longer than the parameter's bytes keeps every character.
    text->GetEditor().setText("abcdefghijk", false);
    text->CommitText();
    // The whole vector is compared, not just the part before a zero: eleven characters make eleven
    // bytes, so the block has grown and no terminating zero follows. Code that reads such data
    // must stop at its size.
    const std::vector<std::uint8_t> longer = mTable.parameters[10].data;
    EXPECT_EQ(std::string(longer.begin(), longer.end()), "abcdefghijk");
    text->textEditorReturnKeyPressed(text->GetEditor());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(TextBoxControlledTest, UnsuitableParametersFailTheBuildAndAnOpenEditClosesOnDestruction)
{
    // Neither data nor a list of items, so there is no text or index for the box to stand for,
    // even with a number type given.
    mTable.parameters[4] = WidgetParam{"Cutoff"};
    EXPECT_FALSE(Build(R"(<textbox title="t" param="4" data-type="dec" x="0" y="0" w="60" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("t: TextBox parameter must be data or discrete.(TextBox:642)"),
              std::string::npos);

    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mRoot->RemoveAllAttachedComponents();
    // A parameter with items is accepted only with a number type, because the box shows an item's
    // index and not its name. The same parameter builds further down once data-type is dec.
    mTable.parameters[5] = WidgetParam{"Mode", {"a", "b"}};
    EXPECT_FALSE(Build(R"(<textbox title="t" param="5" x="0" y="0" w="60" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("t: TextBox with discrete param must have data-type=\"dec\" or "
                                            "data-type=\"hex\".(TextBox:644)"),
              std::string::npos);

    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mRoot->RemoveAllAttachedComponents();
    ASSERT_TRUE(
        Build(R"(<textbox title="t" param="5" data-type="dec" editable="1" x="0" y="0" w="60" h="20"/>)"));
    auto* box = Widget<TextBoxControlled>("t");
    box->GetEditor().setText("1", false);
    // The commit opens a gesture, and no Return or Escape follows to close it.
    box->CommitText();
    EXPECT_TRUE(box->IsEditGestureOpen());
    // Removing the box while its edit is open must close the gesture, or the log would hold a
    // beginning without an end. The box pointer must not be used after this line.
    mRoot->RemoveAllAttachedComponents();
    ExpectBalancedGestures(mTable.log);
}

} // namespace
