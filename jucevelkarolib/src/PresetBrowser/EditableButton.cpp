/*
 * Adds an optional expand button to Button and keeps its font and place in step with the parent's.
 * CreateExpandButton() makes the child; from then on SetFont() rescales its glyph and
 * UpdateChildBounds() places it and shifts the label. Without the child both do the base class's
 * work only.
 */
#include "jucevelkarolib/src/PresetBrowser/EditableButton.h"

#include <algorithm>

namespace Velkaro::JuceVelkaroLib
{

EditableButton::EditableButton(const std::string& name, bool editable)
    : Button(name, false), mEditable(editable)
{
}

EditableButton::~EditableButton() = default;

void EditableButton::CreateExpandButton(float sizeFactor)
{
    if (mExpandButton != nullptr)
        return;
    // Kept in a member because SetFont() applies it again: with sizeFactor 1, a font 20 high gives
    // a glyph 12 high.
    mExpandSizeFactor = 0.6f * sizeFactor;
    mExpandButton = std::make_unique<Button>(getName().toStdString() + " expand", true);
    mExpandButton->SetText(kExpandGlyph);
    mExpandButton->SetBackgroundColour(juce::Colour(kButtonUnsetColour));
    mExpandButton->SetTextColours(GetTextColourInactive(), GetTextColourActive(), GetTextColourInactive());
    mExpandButton->SetFont(GetFont().withHeight(std::max(0.1f, GetFont().getHeight() * mExpandSizeFactor)));
    addAndMakeVisible(mExpandButton.get());
    UpdateChildBounds();
}

void EditableButton::SetFont(const juce::Font& font)
{
    Button::SetFont(font);
    if (mExpandButton != nullptr)
        mExpandButton->SetFont(font.withHeight(std::max(0.1f, font.getHeight() * mExpandSizeFactor)));
}

void EditableButton::UpdateChildBounds()
{
    Button::UpdateChildBounds();
    if (mExpandButton == nullptr)
        return;
    // A square three quarters of the height, centred vertically; the label
    // starts after it.
    const int h = getHeight();
    const int s = 3 * h / 4;
    const int m = (h - s) / 2;
    // With h = 40, s is 30 and m is 5; the default x is 2 and the label starts at 37.
    const int x = mExpandButtonX >= 0 ? mExpandButtonX : m / 2;
    mExpandButton->setBounds(x, m, s, s);
    SetTextX(x + s + m);
}

} // namespace Velkaro::JuceVelkaroLib
