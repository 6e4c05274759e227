// Keyboard entry of the text slider: arming, the inline editor, the commit.
#include "jucevelkarolib/src/widgets/sliders/TextSlider.h"

#include "jucevelkarolib/src/DeclarativeUI/GuiCallbackGuard.h"

#include <stdexcept>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kTextSliderDigits = "-0.123456789";

bool TextSliderIsNumeric(const juce::String& text)
{
    return text.retainCharacters(kTextSliderDigits).equalsIgnoreCase(text);
}
} // namespace

void TextSlider::AnalyseItemList()
{
    mItemOrder = 0;
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(mParamIdxToPaint));
    const std::vector<std::string>& names = controller->GetItemNames();
    if (!controller->HasItemList() || names.empty())
    {
        mNumericItemList = false;
        return;
    }
    const juce::String first = juce::String::fromUTF8(names.at(0).c_str());
    mNumericItemList = TextSliderIsNumeric(first);
    float previous = static_cast<float>(first.getDoubleValue());
    bool ascending = true;
    bool descending = true;
    const int count = controller->GetItemCount();
    if (count < 2)
    {
        mItemOrder = 1;
        return;
    }
    for (int i = 1; i < count; ++i)
    {
        const juce::String item = juce::String::fromUTF8(names.at(static_cast<std::size_t>(i)).c_str());
        mNumericItemList = mNumericItemList && TextSliderIsNumeric(item);
        if (!mNumericItemList)
            continue;
        const float v = static_cast<float>(item.getDoubleValue());
        if (ascending)
            ascending = previous < v;
        if (descending)
            descending = previous > v;
        previous = v;
    }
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
    const bool digit = character != 0 && juce::String(kTextSliderDigits).containsChar(character);
    const int mods = key.getModifiers().getRawFlags() &
                     (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                      juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    const bool plainReturn = key.getKeyCode() == juce::KeyPress::returnKey && mods == 0;
    if (digit || key.getKeyCode() == juce::KeyPress::escapeKey || plainReturn)
        return mTextEditor->keyPressed(key);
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
    const float typed = static_cast<float>(mTextEditor->getText().getDoubleValue());
    float normalized = 0.0f;
    if (controller->HasItemList())
    {
        const int count = controller->GetItemCount();
        int index = 0;
        if (mNumericItemList)
        {
            const std::vector<std::string>& names = controller->GetItemNames();
            int chosen = -1;
            for (int i = 0; i < count && chosen < 0; ++i)
            {
                const float v = static_cast<float>(
                    juce::String::fromUTF8(names.at(static_cast<std::size_t>(i)).c_str()).getDoubleValue());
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
    // The typed value is the parameter's own; the setter takes a view value,
    // so a reversed slider hands it over mirrored once, not twice.
    SetNormalizedValue(id, GetEffectiveMapping(id), false, ToView(normalized));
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
