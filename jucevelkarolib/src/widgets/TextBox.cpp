/*
 * Wraps a text editor that fills the component and starts out read-only and disabled. Setters
 * store their value and push it to the editor, with both colours applied together in
 * RefreshColours.
 */
#include "jucevelkarolib/src/widgets/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

TextBox::TextBox(const std::string& name) : SmartComponent(name)
{
    mEditor.setReadOnly(true);
    mEditor.setEnabled(false);
    addAndMakeVisible(mEditor);
    RefreshColours();
}

TextBox::~TextBox() = default;

void TextBox::SetText(std::string_view text)
{
    mValue.assign(text);
    // The length is passed in bytes, as UTF-8 needs. The false argument keeps the editor from
    // sending a text change message.
    mEditor.setText(juce::String::fromUTF8(mValue.data(), static_cast<int>(mValue.size())), false);
}

void TextBox::SetTextColour(const juce::Colour& colour)
{
    SmartComponent::SetTextColour(colour);
    mTextColour = colour;
    RefreshColours();
}

void TextBox::SetFont(const juce::Font& font)
{
    SmartComponent::SetFont(font);
    mEditor.applyFontToAllText(font, true);
}

void TextBox::SetEditable(bool editable)
{
    mEditable = editable;
    mEditor.setReadOnly(!editable);
    mEditor.setEnabled(editable);
    RefreshColours();
}

void TextBox::SetBoxBackgroundColour(juce::Colour colour)
{
    mBackground = colour;
    RefreshColours();
}

void TextBox::RefreshColours()
{
    // Text that cannot be edited is dimmed to 60 percent of its alpha. The stored colour stays
    // unchanged, so enabling editing restores it.
    const juce::Colour text = mEditable ? mTextColour : mTextColour.withMultipliedAlpha(0.6f);
    mEditor.setColour(juce::TextEditor::textColourId, text);
    // setColour alone leaves text already in the editor in its old colour.
    mEditor.applyColourToAllText(text, true);
    mEditor.setColour(juce::TextEditor::backgroundColourId, mBackground);
    mEditor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
}

void TextBox::resized()
{
    SmartComponent::resized();
    mEditor.setBounds(getLocalBounds());
}

} // namespace Velkaro::JuceVelkaroLib
