// Keyboard entry of the text slider: arming, the inline editor, the commit.
#include "jucevelkarolib/src/widgets/sliders/TextSlider.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <clocale>
#include <stdexcept>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kTextSliderDigits = "-0.123456789";

// The decimal mark the line shows its numbers with: the process's numeric
// locale's, which a host may have set to a comma.
juce::juce_wchar TextSliderShownPoint()
{
    const std::lconv* conventions = std::localeconv();
    const char* point = conventions != nullptr ? conventions->decimal_point : nullptr;
    return point != nullptr && point[0] != 0 && point[1] == 0 ? static_cast<juce::juce_wchar>(point[0]) : '.';
}

bool TextSliderIsNumeric(const juce::String& text)
{
    return text.retainCharacters(kTextSliderDigits).equalsIgnoreCase(text);
}

// An item's number as a typed one reads: a sign written before a positive
// number ("+3 st") is no part of what is typed.
juce::String TextSliderTypedForm(const juce::String& number)
{
    return number.startsWithChar('+') ? number.substring(1) : number;
}

// The unit word an item writes after its number ("440 Hz" gives " Hz"),
// empty when the item is a bare number or no number and a word.
juce::String TextSliderUnitOf(const juce::String& item)
{
    const int blank = item.indexOfChar(' ');
    if (blank <= 0)
        return {};
    const juce::String unit = item.substring(blank);
    if (!TextSliderIsNumeric(TextSliderTypedForm(item.substring(0, blank))) || unit.trim().isEmpty() ||
        unit.containsAnyOf(kTextSliderDigits))
        return {};
    return unit;
}

// Whether item is a number, bare or followed by unit; its value then.
bool TextSliderItemValue(const juce::String& item, const juce::String& unit, float& value)
{
    if (!item.endsWith(unit))
        return false;
    const juce::String number =
        unit.isEmpty() ? item : TextSliderTypedForm(item.dropLastCharacters(unit.length()));
    if (!TextSliderIsNumeric(number))
        return false;
    value = static_cast<float>(number.getDoubleValue());
    return true;
}

// Reads a typed text as one whole decimal number: "-", "1..5", "4-4" or
// nothing at all are no number. The decimal mark is the point or the one the
// line shows (a comma under such a locale); the reading is the toolkit's,
// whatever the host's locale.
bool TextSliderReadNumber(const juce::String& text, float& value)
{
    const juce::juce_wchar shown = TextSliderShownPoint();
    const juce::String typed = text.trim().replaceCharacter(shown, '.');
    int digits = 0;
    int points = 0;
    for (int i = 0; i < typed.length(); ++i)
    {
        const juce::juce_wchar c = typed[i];
        if (c == '-' && i == 0)
            continue;
        if (c == '.')
            ++points;
        else if (juce::CharacterFunctions::isDigit(c))
            ++digits;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    value = static_cast<float>(typed.getDoubleValue());
    return true;
}
} // namespace

void TextSlider::AnalyseItemList()
{
    mItemOrder = 0;
    mItemUnit.clear();
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(mParamIdxToPaint));
    const std::vector<std::string>& names = controller->GetItemNames();
    if (!controller->HasItemList() || names.empty())
    {
        mNumericItemList = false;
        return;
    }
    const juce::String first = juce::String::fromUTF8(names.at(0).c_str());
    // Items that all write one unit after their number ("400 Hz" ... "480
    // Hz") are numbers too: a typed 440 means the item that reads 440 Hz.
    const juce::String unit = TextSliderIsNumeric(first) ? juce::String() : TextSliderUnitOf(first);
    float previous = 0.0f;
    mNumericItemList = TextSliderItemValue(first, unit, previous);
    bool ascending = true;
    bool descending = true;
    const int count = controller->GetItemCount();
    if (count < 2)
    {
        mItemOrder = 1;
        if (mNumericItemList)
            mItemUnit = unit.toStdString();
        return;
    }
    for (int i = 1; i < count; ++i)
    {
        const juce::String item = juce::String::fromUTF8(names.at(static_cast<std::size_t>(i)).c_str());
        float v = 0.0f;
        mNumericItemList = mNumericItemList && TextSliderItemValue(item, unit, v);
        if (!mNumericItemList)
            continue;
        if (ascending)
            ascending = previous < v;
        if (descending)
            descending = previous > v;
        previous = v;
    }
    if (mNumericItemList)
        mItemUnit = unit.toStdString();
    mItemOrder = ascending ? 1 : (descending ? 2 : 0);
}

bool TextSlider::HandleMouseEvent(int kind, const juce::MouseEvent&, int&)
{
    if (kind != kSliderMouseDown)
        return false;
    if (mArmed && hasKeyboardFocus(true))
        return false;
    if (mTextEditor)
        mTextEditor->clear();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    mArmed = true;
    if (!mListening)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        mListening = true;
    }
    repaint();
    return false;
}

bool TextSlider::keyPressed(const juce::KeyPress& key)
{
    if (!mArmed || mEditing || !mTextEditor)
        return false;
    const juce::juce_wchar character = key.getTextCharacter();
    const bool digit = character != 0 && (juce::String(kTextSliderDigits).containsChar(character) ||
                                          character == TextSliderShownPoint());
    const int mods = key.getModifiers().getRawFlags() &
                     (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                      juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    const bool plainReturn = key.getKeyCode() == juce::KeyPress::returnKey && mods == 0;
    if (digit || key.getKeyCode() == juce::KeyPress::escapeKey || plainReturn)
    {
        // The typed text takes the decimal mark shown now, besides the point.
        juce::String allowed(kTextSliderDigits);
        if (!allowed.containsChar(TextSliderShownPoint()))
            allowed += juce::String::charToString(TextSliderShownPoint());
        mTextEditor->setInputRestrictions(6, allowed);
        return mTextEditor->keyPressed(key);
    }
    CloseEditor();
    return false;
}

void TextSlider::textEditorTextChanged(juce::TextEditor&)
{
    if (!mArmed || mEditing)
        return;
    mTextEditor->setBounds(GetTextBounds());
    juce::Font font = GetScaledFont();
    font.setHeight(
        std::max(0.1f, std::min(std::min(font.getHeight(), static_cast<float>(mTextEditor->getHeight() + 2)),
                                10000.0f)));
    mTextEditor->applyFontToAllText(font);
    mEditing = true;
    SetTextDisplay(false);
    mTextEditor->setWantsKeyboardFocus(true);
    mTextEditor->setVisible(true);
    mTextEditor->setInterceptsMouseClicks(true, true);
    mTextEditor->setCaretVisible(true);
    setWantsKeyboardFocus(false);
    mTextEditor->grabKeyboardFocus();
    repaint();
}

void TextSlider::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (!mEditing)
        return;
    DeclarativeUI::GuardGuiCallback("textEditorReturnKeyPressed", this,
                                    [&]
                                    {
                                        if (Commit())
                                            CloseEditor();
                                    });
}

void TextSlider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CloseEditor();
}

void TextSlider::textEditorFocusLost(juce::TextEditor&)
{
    CloseEditor();
}

bool TextSlider::Commit()
{
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(mParamIdxToPaint));
    float typed = 0.0f;
    if (!TextSliderReadNumber(mTextEditor->getText(), typed))
    {
        // A text that is no number sets nothing: the editor stays open with
        // it, for the musician to mend or to leave with Escape.
        GetLogger().Log("gui", CLog::Warning, "TextSlider ", getName().toStdString(), ": \"",
                        mTextEditor->getText().toStdString(),
                        "\" is not a number: the value stays as it was.");
        return false;
    }
    float normalized = 0.0f;
    if (controller->HasItemList())
    {
        const int count = controller->GetItemCount();
        int index = 0;
        if (mNumericItemList)
        {
            const std::vector<std::string>& names = controller->GetItemNames();
            const juce::String unit = juce::String::fromUTF8(mItemUnit.c_str());
            int chosen = -1;
            for (int i = 0; i < count && chosen < 0; ++i)
            {
                float v = 0.0f;
                TextSliderItemValue(juce::String::fromUTF8(names.at(static_cast<std::size_t>(i)).c_str()),
                                    unit, v);
                if ((mItemOrder == 1 && v >= typed) || (mItemOrder == 2 && v <= typed) ||
                    (mItemOrder == 0 && v == typed))
                    chosen = i;
            }
            if (chosen < 0)
            {
                if (mItemOrder == 0)
                    return false;
                chosen = count - 1;
            }
            index = chosen;
        }
        else
            index = std::max(0, static_cast<int>(typed));
        normalized = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    }
    else
        normalized = mMapping.PlainToNormalized(typed);
    const int id = GetCurrentParamId();
    // A typed value is one complete edit, for the host and the history, as
    // a wheel step is.
    const bool ownGesture = !IsGestureOpen(id);
    if (ownGesture)
        BeginEditGesture(id);
    // The typed value is the parameter's own; the setter takes a view value,
    // so a reversed slider hands it over mirrored once, not twice.
    SetNormalizedValue(id, GetEffectiveMapping(id), false, ToView(normalized));
    if (ownGesture)
        EndEditGesture(id);
    return true;
}

void TextSlider::CloseEditor()
{
    mEditing = false;
    SetTextDisplay(true);
    if (mTextEditor)
    {
        mTextEditor->setWantsKeyboardFocus(false);
        mTextEditor->setVisible(false);
        mTextEditor->setInterceptsMouseClicks(false, false);
        mTextEditor->setCaretVisible(false);
        // Clearing also empties the editor's undo history.
        mTextEditor->clear();
    }
    if (mListening)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mListening = false;
    }
    mArmed = false;
    repaint();
}

// While armed the slider hears every component's mouse events; only its own
// reach the slider behaviour.
void TextSlider::mouseDown(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseDown(event);
    else if (mTextEditor == nullptr || event.eventComponent != mTextEditor.get())
    {
        if (mArmed)
            CloseEditor();
    }
}

void TextSlider::mouseMove(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseMove(event);
}

void TextSlider::mouseEnter(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseEnter(event);
}

void TextSlider::mouseExit(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseExit(event);
}

void TextSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseDrag(event);
}

void TextSlider::mouseUp(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseUp(event);
}

void TextSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseDoubleClick(event);
}

void TextSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (IsOwnEvent(event))
        ISlider::mouseWheelMove(event, wheel);
}

void TextSlider::mouseMagnify(const juce::MouseEvent& event, float scaleFactor)
{
    if (IsOwnEvent(event) && getParentComponent() != nullptr)
        getParentComponent()->mouseMagnify(event.getEventRelativeTo(getParentComponent()), scaleFactor);
}

} // namespace Velkaro::JuceVelkaroLib
