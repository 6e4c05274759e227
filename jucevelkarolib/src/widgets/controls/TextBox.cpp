/*
 * Text entry box around a juce::TextEditor, plus a variant bound to a parameter. Text from code,
 * keys or a focus loss goes through FilterInputText, which cleans it for the data type, stores it,
 * refreshes the editor and notifies when the stored value really changed. SetEditMode moves the
 * keyboard between the box and its editor, while a global mouse handler and a window focus
 * listener end or resume an edit. In the bound variant, NotifyTextChanged writes the value to the
 * parameter inside an edit gesture, and OnParameterChanged brings parameter changes back without
 * notifying, so the two directions do not feed each other.
 */
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "wrapperlib/interfaces/NameCharacters.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

namespace
{

// The largest unsigned 32-bit number. A bound data parameter keeps a number in four bytes, so a
// value held to this limit can be cast to 32 bits without loss.
constexpr std::uint64_t kTextBoxNumberMax = 4294967295ull;
constexpr const char* kFilenameForbidden = "\\/:*?\"<>|";
// Only a bare pointer is kept here, so the character list has to end with a zero byte.
constexpr const char* kLimitedAllowed = WrapperLib::AllowedPresetNameChars.data();
constexpr const char* kDecAllowed = "0123456789";
// The lower-case x lets the user type the 0x prefix that NormaliseNumber writes in front of every
// hex value.
constexpr const char* kHexAllowed = "0123456789ABCDEFabcdefx";

// Removes a set of characters and keeps the editor's length limit.
class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    RemoveCharactersFilter(juce::String characters, int maxLength)
        : mCharacters(std::move(characters)), mMaxLength(maxLength)
    {
    }

    juce::String filterNewText(juce::TextEditor& editor, const juce::String& input) override
    {
        juce::String result = input.removeCharacters(mCharacters);
        // The room left counts the selected characters as free, since the new text replaces them.
        // With a limit of 8, 6 characters present and 2 of them selected, 8 - (6 - 2) = 4 new
        // characters pass. A limit of 0 or less means no limit.
        if (mMaxLength > 0)
            result =
                result.substring(0, std::max(0, mMaxLength - (editor.getTotalNumChars() -
                                                              editor.getHighlightedRegion().getLength())));
        return result;
    }

private:
    juce::String mCharacters;
    int mMaxLength;
};

juce::String TextBoxJuceText(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// The byte length of the longest prefix of text no longer than limit that
// ends on a whole UTF-8 character.
std::size_t WholeCharacterPrefix(const std::string& text, std::size_t limit)
{
    // With the two-byte character C3 A9 and a limit of 1, the byte at the cut is A9, a
    // continuation byte, so the cut steps back to 0 and the character is dropped whole. A cut at
    // the very end of the text is taken as it is.
    std::size_t cut = std::min(limit, text.size());
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    return cut;
}

// A number that is too big is a warning, as a clamped value is still used; text without digits is
// an error and carries the given line and operation as its location.
void LogTextBoxNumber(const char* operation, int line, bool hex, const std::string& text, bool tooBig)
{
    if (tooBig)
        GetLogger().Log("gui", CLog::Warning, "the integer entered in textbox is too big : ", text, ".");
    else
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation("TextBox", line, operation),
                        "the text entered in textbox is non ", hex ? "hexa" : "", "decimal : ", text);
}

} // namespace

// ---------------------------------------------------------------- numbers

std::string TextBox::NormaliseNumber(const std::string& text, bool hex, bool& invalid, bool& tooBig)
{
    // Parses by hand instead of with strtoull so that the two failures are told apart: invalid
    // means no digit was found and the result is empty, tooBig means the digits overflow 64 bits.
    // Parsing stops at the first character that is no digit, so "12ab" reads as 12.
    invalid = false;
    tooBig = false;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows. A bare "0x" therefore still reads as
    // the digit 0, followed by a character that ends the number, and is not rejected as invalid.
    if (hex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint64_t value = 0;
    bool digits = false;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        digits = true;
        const std::uint64_t base = hex ? 16u : 10u;
        // Tests for overflow before multiplying, because unsigned arithmetic would wrap silently.
        // value * base + digit fits in 64 bits exactly when value is no greater than (UINT64_MAX -
        // digit) / base.
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / base)
            tooBig = true;
        else if (!tooBig)
            value = value * base + static_cast<std::uint64_t>(digit);
    }
    if (!digits)
    {
        invalid = true;
        return {};
    }
    // The value is an unsigned 32-bit number: a negative text would wrap to
    // a huge one, so it reads as 0.
    if (negative)
        value = 0;
    // Numbers between the 32-bit and 64-bit limits are clamped too, but without setting tooBig:
    // 5000000000 comes back as 4294967295 and the callers log nothing.
    if (tooBig || value > kTextBoxNumberMax)
        value = kTextBoxNumberMax;
    if (!hex)
        return std::to_string(value);
    char buffer[24];
    // Same spelling as TextBoxControlled::TextOfParameter gives: lower-case digits, no leading
    // zeros. The two strings are compared to detect a change, so the formats have to stay alike;
    // 255 is "0xff" in both.
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

// ---------------------------------------------------------------- attributes

TextBox::STextBoxAttribute GetTextBoxAttribute(const rapidxml::xml_node<char>* node,
                                               DeclarativeUI::SShared& shared)
{
    TextBox::STextBoxAttribute r;
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::string nodeName = xml_tools::NameOf(*node);
    auto find = [&](const char* name) { return element.Find(name); };
    if (const auto* a = find("data-type"))
    {
        const std::string value = xml_tools::ValueOf(*a);
        if (value == "dec")
            r.dataType = TextBox::DataType::Dec;
        else if (value == "string")
            r.dataType = TextBox::DataType::String;
        else if (value == "filename")
            r.dataType = TextBox::DataType::Filename;
        else if (value == "limited-string")
            r.dataType = TextBox::DataType::LimitedString;
        else if (value == "hex")
            r.dataType = TextBox::DataType::Hex;
        else
            ThrowCException(nodeName + ": unknown data type '" + value + "'", {"TextBox", 852});
    }
    const std::string password = element.String("password-char", "");
    if (!password.empty())
    {
        const juce::String text = TextBoxJuceText(password);
        // One UTF-16 unit: a character beyond the basic plane takes two.
        if (text.length() != 1 || static_cast<juce::uint32>(text[0]) > 0xFFFFu)
            ThrowCException(nodeName + ": password-char: must be only one unicode character.",
                            {"TextBox", 870});
        r.passwordChar = text[0];
    }
    r.editable = element.Bool("editable", r.editable);
    r.showScrollbar = element.Bool(TextBoxAttribute::kShowScrollbar, r.showScrollbar);
    // The length may be an expression: text constants are substituted first, then the result is
    // evaluated with the numeric constants and truncated to an int.
    if (const auto* a = find("max-length"))
        r.maxLength = static_cast<int>(UIBuilderUtils::EvaluateExpression(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants),
            shared.mNumericConstants));
    // return-starts-new-line is read only when the element also has a multiline attribute; without
    // that one it is ignored and the default stays.
    if (element.Has("multiline"))
    {
        r.multiline = element.Bool("multiline", r.multiline);
        r.returnStartsNewLine = element.Bool("return-starts-new-line", r.returnStartsNewLine);
    }
    r.immediateTextUpdate = element.Bool(TextBoxAttribute::kImmediateTextUpdate, r.immediateTextUpdate);
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"highlight-color", &r.highlightColour},
        {"highlighted-text-color", &r.highlightedTextColour},
        {TextBoxAttribute::kFocusedBorderColor, &r.focusedBorderColour}};
    // Number reported in the error for each colour. It advances for every entry, whether the
    // attribute is present or not, so each colour keeps its own: 901, 910 and 919.
    int line = 901;
    for (const auto& [name, target] : colours)
    {
        if (const auto* a = find(name))
        {
            *target = VColour::GetColourFromAttribute(a, shared);
            // This ARGB value marks a colour as not set, and later code skips colours that hold
            // it. Accepting it from the attribute would make the setting vanish without a word, so
            // it is refused here.
            if (target->getARGB() == SmartComponent::kUnsetColourArgb)
                ThrowCException(std::string("Cannot use transparentwhite colour for attribute ") + name +
                                    " on component " + nodeName + " as it is the default value",
                                {"GetTextBoxAttribute", line});
        }
        line += 9;
    }
    if (const auto* a = find("empty-text"))
        r.emptyText = UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants);
    r.dontEditOnSimpleClick = element.Bool("dont-edit-on-simple-click", r.dontEditOnSimpleClick);
    r.discreteOffset = element.Int(TextBoxAttribute::kDiscreteOffset, 0);
    r.ellipsize = element.Bool(TextBoxAttribute::kEllipsize, r.ellipsize);
    r.hideEditorIfNotFocused = element.Bool("hide-editor-if-not-focused", r.hideEditorIfNotFocused);
    return r;
}

// ---------------------------------------------------------------- construction

TextBox::TextBox(const std::string& name) : TextBox(name, STextBoxAttribute{}) {}

TextBox::TextBox(const std::string& name, const STextBoxAttribute& r)
    : SmartComponent(name), mDataType(r.dataType), mEditor(TextBoxJuceText(name + " TextEditor")),
      mShowScrollbar(r.showScrollbar), mEmptyText(r.emptyText), mFocusedBorderColour(r.focusedBorderColour),
      mMaxLength(r.maxLength)
{
    juce::Desktop::getInstance().addGlobalMouseListener(&mGlobalMouseHandler);
    SetTextDisplay(false);
    mEditableBackgroundColour = GetBackgroundColour();

    // Commits made while this is false are not the user's, so TextBoxControlled opens no edit
    // gesture for them.
    mIsUserCommit = false;
    if (!r.editable)
    {
        CommitText();
        SetEditMode(false);
    }
    mIsUserCommit = true;
    mEditor.setEnabled(r.editable);
    mEditable = r.editable;

    addAndMakeVisible(mEditor);
    mEditor.setPopupMenuEnabled(false);
    mEditor.addListener(this);
    // Clicks pass through the editor to the box, whose mouseDown decides whether editing starts
    // and then hands the event on to the editor. If the editor took clicks itself, the
    // dont-edit-on-simple-click choice and the restoring of a shortened text would be bypassed.
    mEditor.setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(true);
    ApplyInputFilter(r.maxLength);
    if (r.passwordChar != 0)
        mEditor.setPasswordCharacter(r.passwordChar);
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        mEditor.setColour(id, juce::Colours::transparentBlack);
    mEditor.setScrollbarsShown(mShowScrollbar);
    SetBackgroundColour(juce::Colour(0xFF000000u));
    SetTextColour(juce::Colour(0xFFFFFFFFu));
    SetBorderColour(juce::Colour(0xFFFFFFFFu));
    if (r.highlightColour.getARGB() != kUnsetColourArgb)
        mEditor.setColour(juce::TextEditor::highlightColourId, r.highlightColour);
    if (r.highlightedTextColour.getARGB() != kUnsetColourArgb)
        mEditor.setColour(juce::TextEditor::highlightedTextColourId, r.highlightedTextColour);
    mHideEditorIfNotFocused = r.hideEditorIfNotFocused;
    mEditor.setMultiLine(r.multiline, true);
    mEditor.setReturnKeyStartsNewLine(r.returnStartsNewLine);
    // The box is not showing yet, so this call grabs no focus; it puts the border, the caret and
    // the visibility of the editor into their resting state. It comes after
    // mHideEditorIfNotFocused is set because it depends on it.
    SetEditMode(false);
    mImmediateTextUpdate = r.immediateTextUpdate;
    mDiscreteOffset = r.discreteOffset;
    mEllipsize = r.ellipsize;
    mDontEditOnSimpleClick = r.dontEditOnSimpleClick;
    RegisterSignal("TextValidatedSuccessfully", DeclarativeUI::e_void_string, &mTextValidatedSignal);
    enablementChanged();
}

TextBox::~TextBox()
{
    // The desktop holds plain pointers to the window focus waiter and the mouse handler, which are
    // members of this box. Both have to be unregistered before the members are destroyed, or the
    // next focus change or click would reach freed memory.
    AwaitWindowFocus(false);
    mGlobalMouseHandler.mOwner = nullptr;
    juce::Desktop::getInstance().removeGlobalMouseListener(&mGlobalMouseHandler);
    mEditor.removeListener(this);
}

std::unique_ptr<SmartComponent> TextBox::Create(const Node* node, const std::string& name,
                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for textbox " + name, {kSource});
    const STextBoxAttribute record = GetTextBoxAttribute(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    // Without a param attribute a plain TextBox is enough; it keeps its text itself and writes to
    // no parameter.
    if (element.Find("param") == nullptr)
        return std::make_unique<TextBox>(name, record);
    const auto parameters =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    // The box edits a single parameter: the first of the listed ids, or the current id when the
    // list is empty.
    const std::uint32_t id = parameters.paramIds.empty()
                                 ? static_cast<std::uint32_t>(parameters.currentParamId)
                                 : parameters.paramIds.front();
    auto box = std::make_unique<TextBoxControlled>(name, record, shared.mGenerator, id);
    ParamTooltipManager::Register(shared, *box, *box, parameters);
    return box;
}

// Sets what may be typed, by data type. These restrictions act on user input and not on text that
// code puts into the editor with setText, which is why FilterInputText cleans values again with
// NormaliseNumber or ApplyFilterAsTyped.
void TextBox::ApplyInputFilter(int maxLength)
{
    mOwnedFilter.reset();
    switch (mDataType)
    {
    case DataType::String:
        mEditor.setInputRestrictions(maxLength);
        break;
    case DataType::Filename:
        mOwnedFilter = std::make_unique<RemoveCharactersFilter>(kFilenameForbidden, maxLength);
        // The false leaves ownership with mOwnedFilter, so that object has to stay alive for as
        // long as the editor may call it.
        mEditor.setInputFilter(mOwnedFilter.get(), false);
        break;
    case DataType::LimitedString:
        mEditor.setInputRestrictions(maxLength, kLimitedAllowed);
        break;
    case DataType::Dec:
        mEditor.setInputRestrictions(maxLength, kDecAllowed);
        break;
    case DataType::Hex:
        mEditor.setInputRestrictions(maxLength, kHexAllowed);
        break;
    }
}

// ---------------------------------------------------------------- the value

std::string TextBox::ApplyFilterAsTyped(const std::string& text)
{
    // Repeats for text set by code what the editor does to typed text, for the types that are not
    // numbers. Forbidden characters go first and the length is cut afterwards, so removed
    // characters do not use up the limit. The limit counts characters, not UTF-8 bytes.
    juce::String filtered = TextBoxJuceText(text);
    if (mDataType == DataType::Filename)
        filtered = filtered.removeCharacters(kFilenameForbidden);
    else if (mDataType == DataType::LimitedString)
        filtered = filtered.retainCharacters(kLimitedAllowed);
    if (mMaxLength > 0)
        filtered = filtered.substring(0, mMaxLength);
    return filtered.toStdString();
}

std::string TextBox::Ellipsized(const std::string& text)
{
    mIsEllipsized = false;
    // Before the first layout the editor has no width, and measuring against 0 would cut
    // everything away, so the text is returned whole.
    if (!mEllipsize || mEditor.getWidth() <= 0)
        return text;
    const juce::Font font = mEditor.getFont();
    std::string shown = text;
    bool cut = false;
    while (!shown.empty() && std::ceil(font.getStringWidthFloat(TextBoxJuceText(shown))) > mEditor.getWidth())
    {
        // Whole characters only: a cut inside a UTF-8 sequence is no text.
        shown.resize(WholeCharacterPrefix(shown, shown.size() - 1));
        cut = true;
    }
    if (!cut)
        return text;
    // Makes room for the dots by dropping about three more characters, counted in bytes and moved
    // back to a whole character. If "Long preset" is what fits, 11 bytes become 8 and the result
    // is "Long pre...". When fewer than three bytes fit, only the dots remain.
    std::size_t keep = shown.size() >= 3 ? shown.size() - 3 : 0;
    keep = WholeCharacterPrefix(shown, keep);
    mIsEllipsized = true;
    return shown.substr(0, keep) + "...";
}

// The path that every edit takes. Numbers are normalised and other types filtered; an empty text
// stays empty, even for numbers, and a text without digits in a number box clears the value.
void TextBox::FilterInputText(const std::string& text)
{
    const std::string previous = GetText();
    if (text != previous)
    {
        std::string value;
        if (!text.empty())
        {
            if (mDataType == DataType::Dec || mDataType == DataType::Hex)
            {
                const bool hex = mDataType == DataType::Hex;
                bool invalid = false;
                bool tooBig = false;
                value = NormaliseNumber(text, hex, invalid, tooBig);
                if (invalid || tooBig)
                    LogTextBoxNumber("FilterInputText", 621, hex, text, tooBig);
            }
            else
                value = ApplyFilterAsTyped(text);
        }
        VDrawable::SetText(value);
    }
    // While the user is typing, the editor keeps the text as entered, so that an unfinished number
    // is not rewritten under the caret. Otherwise it shows the stored value, shortened if needed.
    // The false argument keeps setText from calling textEditorTextChanged, which would lead back
    // here.
    const std::string shown = IsEditable() && EditorHasFocus() ? text : Ellipsized(GetText());
    mEditor.setText(TextBoxJuceText(shown), false);
    ApplyHiddenEditor();
    // Compares the cleaned value, not the raw input. Committing "007" in a decimal box that holds
    // "7" stores "7" again and notifies nobody. This also makes the repeated commits on Return and
    // the following focus loss harmless.
    if (GetText() != previous)
    {
        repaint();
        NotifyTextChanged();
        // GetText is read again because a listener or the TextBoxControlled override may have
        // replaced the value in NotifyTextChanged, for example by clamping it to the parameter's
        // range. The signals then carry the corrected text.
        SmartComponent::SetText(GetText()); // the component's text signals
    }
}

// Stores and shows a value without calling NotifyTextChanged. OnParameterChanged relies on this:
// notifying here would write the value straight back to the parameter and could open an edit
// gesture for a change the user did not make.
void TextBox::ShowValueQuietly(const std::string& text)
{
    VDrawable::SetText(text);
    if (mEllipsize)
        mFullText = text;
    mEditor.setText(TextBoxJuceText(EditorHasFocus() ? text : Ellipsized(text)), false);
    ApplyHiddenEditor();
    repaint();
}

void TextBox::SetText(std::string_view text)
{
    // A private copy is taken because the view might refer to the very text that FilterInputText
    // is about to replace.
    const std::string copy(text);
    FilterInputText(copy);
    if (mEllipsize)
        mFullText = copy;
    mEditor.moveCaretToStartOfLine(false);
    SetTooltip(GetText());
}

void TextBox::CommitText()
{
    FilterInputText(mEditor.getText().toStdString());
}

// The editor may have child components of its own that hold the keyboard, so a focused descendant
// counts as well.
bool TextBox::EditorHasFocus() const
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &mEditor || mEditor.isParentOf(focused));
}

void TextBox::ApplyHiddenEditor()
{
    if (!mHideEditorIfNotFocused || mIsEditing)
        return;
    // At rest the editor is shown only for an empty value, so that its hint text can appear;
    // otherwise it is hidden and the box draws the text itself. During an edit nothing is
    // switched, or the editor would disappear while the user types.
    mEditor.setVisible(GetText().empty());
    SetTextDisplay(!GetText().empty());
}

// ---------------------------------------------------------------- editing state

void TextBox::AwaitWindowFocus(bool await)
{
    // Makes repeated calls harmless: the waiter is registered once at most, and removed only if it
    // was registered.
    if (await == mAwaitingWindowFocus)
        return;
    mAwaitingWindowFocus = await;
    if (await)
        juce::Desktop::getInstance().addFocusChangeListener(&mWindowFocusWaiter);
    else
        juce::Desktop::getInstance().removeFocusChangeListener(&mWindowFocusWaiter);
}

void TextBox::WindowFocusWaiter::globalFocusChanged(juce::Component* focused)
{
    TextBox* owner = mOwner;
    if (owner == nullptr || !owner->mAwaitingWindowFocus)
        return;
    // Until the window itself has the focus, nothing can be decided, so the waiter stays
    // registered and looks again at the next focus change.
    const juce::ComponentPeer* peer = owner->getPeer();
    if (peer == nullptr || !peer->isFocused())
        return;
    if (!owner->mIsEditing || !owner->isShowing())
    {
        // The edit ended or the box is no longer on screen, so there is nothing to give the
        // keyboard back to.
        owner->AwaitWindowFocus(false);
        return;
    }
    if (focused != nullptr && (focused == &owner->mEditor || owner->mEditor.isParentOf(focused)))
    {
        // Remembers that the editor really had the keyboard. From then on, a different holder is
        // overruled only if it is the component the window restored, as described below.
        owner->mEditorHeldFocus = true;
        return;
    }
    // The window's focus-in, handled after the editor took the keyboard,
    // hands it back to the component that held it before the window lost
    // it: the editing keeps it. Any other holder was chosen by the musician.
    if (!owner->mEditorHeldFocus || focused == peer->getLastFocusedSubcomponent())
        owner->mEditor.grabKeyboardFocus();
    else
        owner->AwaitWindowFocus(false);
}

// Switches between editing and rest. It does not commit: callers run CommitText or put back the
// old text first, because leaving the editor can trigger textEditorFocusLost, which commits
// whatever the editor holds at that moment.
void TextBox::SetEditMode(bool editing)
{
    if (!editing)
        AwaitWindowFocus(false);
    mIsEditing = editing;
    UpdateFocusLook(editing);
    if (mHideEditorIfNotFocused)
    {
        mEditor.setVisible(editing || mEditor.isEmpty());
        SetTextDisplay(!mEditor.isVisible());
    }
    if (editing)
    {
        // When a mouse press started this edit, the global handler may see the same press. The
        // flag makes it skip that one, so that it does not take it for a click that ends the edit;
        // mouseUp clears a flag that was not used.
        mGlobalMouseHandler.mPressBeganEditing = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        if (isShowing() && mFocusFollowsEdit)
        {
            mEditor.grabKeyboardFocus();
            // The grab can fail, for example when the window does not have the focus yet. The
            // result is noted and the waiter registered, so that globalFocusChanged can try again
            // once the window is active.
            mEditorHeldFocus = mEditor.hasKeyboardFocus(true);
            AwaitWindowFocus(true);
        }
        return;
    }
    mEditor.moveCaretToStartOfLine(false);
    if (isShowing() && mFocusFollowsEdit)
    {
        // Takes the keyboard away from the editor by giving it to the box. A component has to want
        // the focus to receive it, so the setting is forced on for the grab and then put back to
        // what it was.
        const bool wanted = getWantsKeyboardFocus();
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
        setWantsKeyboardFocus(wanted);
    }
}

void TextBox::UpdateFocusLook(bool focused)
{
    if (focused)
    {
        SetBorderColour(mFocusedBorderColour);
        // The caret takes the focused border colour, or the text colour when no such border colour
        // is set.
        mEditor.setColour(juce::CaretComponent::caretColourId,
                          mFocusedBorderColour.getARGB() != kUnsetColourArgb ? mFocusedBorderColour
                                                                             : GetTextColour());
    }
    else
        SetBorderColour(mBorderColour);
    repaint();
}

void TextBox::SetEditable(bool editable)
{
    // The earlier value is saved and restored, not simply set to true, so a call made inside
    // another quiet section leaves that section quiet.
    const bool notify = mIsUserCommit;
    mIsUserCommit = false;
    if (!editable)
    {
        CommitText();
        SetEditMode(false);
    }
    mIsUserCommit = notify;
    mEditor.setEnabled(editable);
    mEditor.setReadOnly(!editable);
    mEditable = editable;
    enablementChanged();
}

// Needs both the box's own setting and an enabled chain of parents, so a disabled panel locks the
// box without changing mEditable.
bool TextBox::IsEditable() const
{
    return mEditable && !IsDisabledInTree();
}

void TextBox::EndEditing()
{
    if (!EditorHasFocus())
        return;
    // The commit has to come before the focus leaves the editor, while its text is still what the
    // user typed.
    CommitText();
    SetEditMode(false);
}

void TextBox::MoveCaretToEnd()
{
    if (!IsEditable())
        return;
    mEditor.moveCaretToEnd(false);
    repaint();
}

// Replaces the restrictions for typing only. Text set by code is still cleaned by the data type
// and the max-length given at construction.
void TextBox::SetInputRestrictions(int maxLength, const std::string& allowedCharacters)
{
    mEditor.setInputRestrictions(maxLength, TextBoxJuceText(allowedCharacters));
}

void TextBox::SelectAll()
{
    // The first move drops any selection and goes to the start; the second goes to the end while
    // selecting, which covers all lines.
    mEditor.moveCaretToTop(false);
    mEditor.moveCaretToEnd(true);
}

void TextBox::FocusEditor()
{
    mEditor.grabKeyboardFocus();
}

void TextBox::AddEditorListener(juce::TextEditor::Listener* listener)
{
    mEditor.addListener(listener);
}

void TextBox::RemoveEditorListener(juce::TextEditor::Listener* listener)
{
    mEditor.removeListener(listener);
}

void TextBox::SetEmptyText(const std::string& text)
{
    mEmptyText = text;
    // The hint uses the text colour at about 70 percent opacity (0xB3 of 255). It is a copy of the
    // colour, so SetTextColour calls this again to keep both in step.
    mEditor.setTextToShowWhenEmpty(TextBoxJuceText(text),
                                   GetTextColour().withAlpha(static_cast<juce::uint8>(0xB3)));
}

void TextBox::SetBoxBackgroundColour(juce::Colour colour)
{
    SetBackgroundColour(colour);
    // Kept as well as applied, because enablementChanged sets the background from this field each
    // time the box becomes editable again.
    mEditableBackgroundColour = colour;
    repaint();
}

// ---------------------------------------------------------------- notifications

void TextBox::NotifyTextChanged()
{
    // Walks over a copy, since a listener may add or remove listeners during the call and that
    // would invalidate an iterator on the original set. The lookup before each call skips
    // listeners removed in the meantime, which may already be destroyed. The other notification
    // loops work the same way.
    for (auto* listener : std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
        if (GetListeners().count(listener) != 0)
            listener->TextEdited(this);
}

void TextBox::NotifyEditingEnded(bool validated)
{
    for (auto* listener : std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
        if (GetListeners().count(listener) != 0)
            listener->TextEditEnded(this, validated);
    if (validated)
        mTextValidatedSignal(GetText());
}

// ---------------------------------------------------------------- editor hooks

void TextBox::textEditorTextChanged(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback("textEditorTextChanged", this,
                                    [&]
                                    {
                                        // Keystrokes are committed at once only with immediate
                                        // updates or ellipsizing; otherwise the typed text waits
                                        // in the editor until Return, a focus loss or a click
                                        // elsewhere. mFullText takes the text before the commit,
                                        // so that the complete version is available when the
                                        // display is shortened.
                                        if (mImmediateTextUpdate || mEllipsize)
                                        {
                                            mFullText = mEditor.getText().toStdString();
                                            CommitText();
                                        }
                                    });
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback(
        "textEditorReturnKeyPressed", this,
        [&]
        {
            // In a multi-line editor where Return starts a new line, the key is part of the text
            // and must not end the edit.
            if (!mEditor.isEnabled() || (mEditor.isMultiLine() && mEditor.getReturnKeyStartsNewLine()))
                return;
            // Listeners hear about the new value first and about the end of the edit afterwards,
            // and TextReturnPressed comes last. A focus loss caused by SetEditMode commits the
            // same text again, which changes nothing and reports no second end.
            CommitText();
            SetEditMode(false);
            if (mReturnKeySignal)
                (*mReturnKeySignal)();
            NotifyEditingEnded(true);
            for (auto* listener : std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
                if (GetListeners().count(listener) != 0)
                    listener->TextReturnPressed(this);
        });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback("textEditorEscapeKeyPressed", this,
                                    [&]
                                    {
                                        if (!mEditor.isEnabled())
                                            return;
                                        // The old value goes back into the editor before the focus
                                        // moves, because the focus loss commits the editor's
                                        // content; in the other order the abandoned text would be
                                        // stored. With immediate updates the typed text is already
                                        // the stored value, so that is what stays.
                                        mEditor.setText(TextBoxJuceText(GetText()), false);
                                        SetEditMode(false);
                                        NotifyTextChanged();
                                        if (mEscapeKeySignal)
                                            (*mEscapeKeySignal)();
                                        NotifyEditingEnded(false);
                                    });
}

void TextBox::textEditorFocusLost(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback("textEditorFocusLost", this,
                                    [&]
                                    {
                                        const juce::Component* focused =
                                            juce::Component::getCurrentlyFocusedComponent();
                                        // Cleared before CommitText, since ApplyHiddenEditor does
                                        // nothing while an edit runs and the editor would stay
                                        // visible. If the box itself now has the focus,
                                        // SetEditMode has already set the state.
                                        if (focused != this && focused != &mEditor)
                                            mIsEditing = false;
                                        CommitText();
                                        if (mValidateOnFocusLoss)
                                        {
                                            // Set by a click outside the box. It is cleared before
                                            // notifying so that the end of an edit is reported
                                            // once, whether it is handled here or by the mouse
                                            // handler.
                                            mValidateOnFocusLoss = false;
                                            NotifyEditingEnded(true);
                                        }
                                    });
}

void TextBox::GlobalMouseHandler::mouseDown(const juce::MouseEvent& event)
{
    if (std::exchange(mPressBeganEditing, false) || mOwner == nullptr)
        return;
    TextBox& box = *mOwner;
    DeclarativeUI::GuardGuiCallback("GlobalMouseHandler", &box,
                                    [&]
                                    {
                                        // The press may have landed on any component, so its
                                        // screen position is converted to the box's coordinates
                                        // before the bounds test.
                                        const juce::Point<int> at =
                                            box.getLocalPoint(nullptr, event.getScreenPosition());
                                        if (box.getLocalBounds().contains(at) || !box.EditorHasFocus())
                                            return;
                                        // Set before SetEditMode, because the focus change can run
                                        // textEditorFocusLost inside that call; it then commits,
                                        // notifies and clears the flag. A flag still set
                                        // afterwards shows that this did not happen.
                                        box.mValidateOnFocusLoss = true;
                                        box.SetEditMode(false);
                                        // Without a window to take the focus the editor may keep it: end
                                        // the editing here all the same.
                                        if (box.mValidateOnFocusLoss)
                                        {
                                            box.mValidateOnFocusLoss = false;
                                            box.mIsEditing = false;
                                            box.CommitText();
                                            box.NotifyEditingEnded(true);
                                        }
                                    });
}

void TextBox::GlobalMouseHandler::mouseUp(const juce::MouseEvent&)
{
    // A press that began the editing and never came here ends with this.
    mPressBeganEditing = false;
}

// ---------------------------------------------------------------- mouse and focus

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!IsEditable())
        return;
    DeclarativeUI::GuardGuiCallback("mouseDown", this,
                                    [&]
                                    {
                                        // The focus is taken first because FilterInputText shows
                                        // the whole text only when the editor has it. In the other
                                        // order an ellipsized box would be edited as the shortened
                                        // text, dots included.
                                        if (isShowing())
                                            mEditor.grabKeyboardFocus();
                                        if (mEllipsize)
                                            FilterInputText(mFullText);
                                        // With dont-edit-on-simple-click a single click does not
                                        // start an edit, but one already running goes on, so the
                                        // user can still place the caret.
                                        SetEditMode(!mDontEditOnSimpleClick || mIsEditing);
                                        mEditor.mouseDown(event.getEventRelativeTo(&mEditor));
                                        repaint();
                                    });
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (!IsEditable())
        return;
    DeclarativeUI::GuardGuiCallback("mouseDoubleClick", this,
                                    [&]
                                    {
                                        // Starts the edit without regard to
                                        // dont-edit-on-simple-click, which is how such a box is
                                        // opened, and then selects the line so that typing
                                        // replaces it.
                                        mIsEditing = true;
                                        UpdateFocusLook(true);
                                        if (mHideEditorIfNotFocused)
                                        {
                                            mEditor.setVisible(true);
                                            SetTextDisplay(false);
                                        }
                                        if (isShowing())
                                            mEditor.grabKeyboardFocus();
                                        mEditor.moveCaretToStartOfLine(false);
                                        mEditor.moveCaretToEnd(true);
                                        repaint();
                                    });
}

void TextBox::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (!IsEditable() || mEditor.isReadOnly() || !mEditor.isCaretVisible())
        return;
    mEditor.mouseDrag(event.getEventRelativeTo(&mEditor));
}

void TextBox::focusGained(juce::Component::FocusChangeType cause)
{
    // SetEditMode(false) focuses the box directly to take the keyboard from the editor. Passing
    // that focus on would send it straight back, so only other causes, such as the Tab key, get
    // through to the editor.
    if (!IsEditable() || cause == juce::Component::focusChangedDirectly)
        return;
    if (cause == juce::Component::focusChangedByMouseClick && !isMouseOver(false))
        return;
    mEditor.grabKeyboardFocus();
    mEditor.moveCaretToEnd(false);
}

// ---------------------------------------------------------------- layout and colours

void TextBox::UpdateEditorBounds()
{
    mEditor.setBounds(GetTextBounds());
    if (!mEditor.isMultiLine())
    {
        mEditor.setBorder(juce::BorderSize<int>(0));
        const int fontHeight = static_cast<int>(GetScaledFont().getHeight());
        // Centres a single line vertically: an editor 30 high with a font 14 high gets a top
        // indent of (30 - 14) / 2 = 8. A font taller than the editor gives 0, never a negative
        // indent.
        mEditor.setIndents(4, std::max(0, (mEditor.getHeight() - fontHeight) / 2));
    }
    mEditor.applyFontToAllText(GetScaledFont(), true);
}

void TextBox::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    UpdateEditorBounds();
}

void TextBox::UpdateAfterChildrenLoading()
{
    mEditor.setBounds(GetTextBounds());
    mEditor.setColour(juce::TextEditor::textColourId, GetTextColour());
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // The colours have been loaded by now, so the border is saved as the one UpdateFocusLook
    // restores after an edit. Without a border the unset marker is saved instead.
    if (HasBorder() && GetBorderColour().getARGB() != kUnsetColourArgb)
        mBorderColour = GetBorderColour();
    else
    {
        SetBorderColour(UnsetColour());
        mBorderColour = UnsetColour();
    }
    mEditableBackgroundColour = GetBackgroundColour();
    enablementChanged();
}

void TextBox::SetTextColour(const juce::Colour& colour)
{
    SmartComponent::SetTextColour(colour);
    mEditor.setColour(juce::TextEditor::textColourId, GetTextColour());
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // The editor's colour applies to text inserted later, so the content is taken out and put back
    // to be recoloured. Both calls send no change message, or the empty step could be committed as
    // the value.
    const juce::String text = mEditor.getText();
    mEditor.setText({}, false);
    mEditor.setText(text, false);
    repaint();
}

void TextBox::SetFont(const juce::Font& font)
{
    SmartComponent::SetFont(font);
    mEditor.applyFontToAllText(GetScaledFont(), true);
}

void TextBox::enablementChanged()
{
    const bool enabled = !IsDisabledInTree();
    SetBackgroundColour(mEditable && enabled ? mEditableBackgroundColour : GetDisableColour());
    const juce::Colour disabledText = GetDisabledTextColour();
    // A disabled box uses its disabled colour, or the enabled one if that is not set. If the
    // chosen colour is unset as well, the present text colours are left alone.
    const juce::Colour text =
        !enabled && disabledText.getARGB() != kUnsetColourArgb ? disabledText : GetEnabledTextColour();
    if (text.getARGB() != kUnsetColourArgb)
    {
        VDrawable::SetTextColour(text);
        mEditor.setColour(juce::TextEditor::textColourId, text);
        mEditor.applyColourToAllText(text, true);
    }
    repaint();
}

// ---------------------------------------------------------------- TextBoxControlled

TextBoxControlled::TextBoxControlled(const std::string& name, const STextBoxAttribute& record,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     std::uint32_t paramId)
    : TextBox(name, record), IViewControlled(generator, std::vector<std::uint32_t>{paramId}, this)
{
    IParameterController* controller = GetParameterController(kNoParamId);
    if (!controller->IsData())
    {
        // A continuous parameter has no item numbers to type, so it is refused. A discrete one is
        // edited by item number and therefore needs a numeric data type.
        if (!controller->IsDiscrete())
            ThrowCException(name + ": TextBox parameter must be data or discrete.", {"TextBox", 642});
        if (record.dataType != DataType::Dec && record.dataType != DataType::Hex)
            ThrowCException(
                name + ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".",
                {"TextBox", 644});
    }
    // Shows the parameter's present value. It goes through ShowValueQuietly, so building the box
    // writes nothing back.
    OnParameterChanged(kNoParamId);
}

TextBoxControlled::~TextBoxControlled()
{
    // An edit still open when the box goes is closed, or the host would keep
    // the parameter in a gesture for ever.
    CloseGesture();
}

void TextBoxControlled::CloseGesture()
{
    if (!mEditGestureOpen)
        return;
    // Cleared before EndEdit, so a nested call during it finds the gesture closed and each
    // BeginEdit is matched by a single EndEdit.
    mEditGestureOpen = false;
    DeclarativeUI::GuardGuiCallback("CloseGesture", this,
                                    [&] { GetParameterController(kNoParamId)->EndEdit(); });
}

// A hidden box may get no further event that ends its edit, so hiding it closes the gesture.
void TextBoxControlled::visibilityChanged()
{
    TextBox::visibilityChanged();
    if (!isVisible())
        CloseGesture();
}

std::string TextBoxControlled::TextOfParameter()
{
    IParameterController* controller = GetParameterController(kNoParamId);
    const bool hex = GetDataType() == DataType::Hex;
    auto number = [hex](std::uint64_t value)
    {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, hex ? "0x%llx" : "%llu", static_cast<unsigned long long>(value));
        return std::string(buffer);
    };
    if (!controller->IsData())
    {
        const int n = controller->GetItemCount();
        const float v = controller->GetValue();
        // Splits the range 0 to 1 into n equal parts. With 5 items, 0.5 gives 2.5 and so index 2,
        // while 1.0 gives 5 and is clamped to 4. This undoes the index / (n - 1) used in
        // NotifyTextChanged, so a written index reads back unchanged.
        const int index = n < 1 ? 0 : std::clamp(static_cast<int>(v * static_cast<float>(n)), 0, n - 1);
        return number(
            static_cast<std::uint64_t>(std::max(0LL, static_cast<long long>(index) + GetDiscreteOffset())));
    }
    if (GetDataType() == DataType::String || GetDataType() == DataType::Filename)
        return controller->GetDataText();
    // A number is the four stored bytes whatever they hold: reading up to a
    // zero byte would turn 256 into 0.
    const std::vector<std::uint8_t> bytes = controller->GetData();
    std::uint32_t value = 0;
    // Lowest byte first, the order NotifyTextChanged writes: 2C 01 00 00 is 0x12C, or 300. Bytes
    // missing from shorter data count as 0.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return number(value);
}

void TextBoxControlled::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", this,
                                    [&]
                                    {
                                        const std::string text = TextOfParameter();
                                        // A write by this box may come back as a change with the
                                        // same text. Skipping it leaves the editor and its caret
                                        // untouched.
                                        if (text != GetText())
                                            ShowValueQuietly(text);
                                    });
}

// Writes the new text to the parameter after the listeners have heard of it. The first change by
// the user opens the gesture and later ones share it, so a run of keystrokes forms one edit for
// the host; CloseGesture ends it.
void TextBoxControlled::NotifyTextChanged()
{
    TextBox::NotifyTextChanged();
    IParameterController* controller = GetParameterController(kNoParamId);
    if (!mEditGestureOpen && IsUserCommit())
    {
        controller->BeginEdit();
        mEditGestureOpen = true;
    }
    const std::string& value = GetText();
    const bool hex = GetDataType() == DataType::Hex;
    if (controller->IsData())
    {
        std::vector<std::uint8_t> bytes;
        if (GetDataType() == DataType::String || GetDataType() == DataType::Filename)
            bytes.assign(value.begin(), value.end());
        else
        {
            bool invalid = false;
            bool tooBig = false;
            const std::string normal = NormaliseNumber(value, hex, invalid, tooBig);
            if (invalid || tooBig)
                LogTextBoxNumber("EncodeText", 761, hex, value, tooBig);
            // A number text without digits leaves bytes empty, and the resize below then fills the
            // parameter with zeros.
            if (!invalid)
            {
                const auto number =
                    static_cast<std::uint32_t>(std::strtoull(normal.c_str(), nullptr, hex ? 16 : 10));
                for (int i = 0; i < 4; ++i)
                    bytes.push_back(static_cast<std::uint8_t>((number >> (8 * i)) & 0xFFu));
            }
        }
        // The parameter's current size: a shorter text is padded with zeros,
        // but a longer one (a macro renamed with more letters than its
        // previous name) keeps every character; the box's max-length bounds it.
        const auto size = static_cast<std::size_t>(controller->GetDataSize());
        const bool text = GetDataType() == DataType::String || GetDataType() == DataType::Filename;
        bytes.resize(text ? std::max(size, bytes.size()) : size, 0);
        controller->SetData(bytes, true);
        return;
    }
    // Empty or overlong text cannot be an item number, so the parameter's own value is shown
    // again. Nine characters always fit the conversion: at most 999999999, or 0x and seven hex
    // digits.
    if (value.empty() || value.size() > 9)
    {
        OnParameterChanged(kNoParamId);
        return;
    }
    // Takes off the offset that TextOfParameter adds. With an offset of 1 and 5 items, "3" becomes
    // index 2 and is written as 2 / 4 = 0.5; "9" becomes 8, is clamped to 4 and written as 1.0.
    long long index = std::strtoll(value.c_str(), nullptr, hex ? 16 : 10) - GetDiscreteOffset();
    const int n = controller->GetItemCount();
    bool clamped = false;
    if (index >= n)
    {
        index = n - 1;
        clamped = true;
    }
    // Tested after the upper limit, so an item count of 0, which makes the index -1 above, still
    // ends at index 0.
    if (index < 0)
    {
        index = 0;
        clamped = true;
    }
    // A single item has no range to divide by, so it is written as 0.
    const float normalised = n - 1 == 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).controller)
            GetBinding(i).controller->SetValue(clamped, normalised);
    // The text on screen is not the value that was stored, so it is read back: the "9" of the
    // example above turns into "5".
    if (clamped)
        OnParameterChanged(kNoParamId);
}

void TextBoxControlled::NotifyEditingEnded(bool validated)
{
    // Listeners are told before the gesture closes, so parameter writes they cause through this
    // box still belong to the same edit.
    TextBox::NotifyEditingEnded(validated);
    CloseGesture();
}

} // namespace Velkaro::JuceVelkaroLib
