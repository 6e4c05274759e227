#pragma once

#include <string>

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The library's button: a smart component that reports clicks to its
// listeners (ComponentClicked) and, as a toggle, flips its ticked state on
// each click before they hear of it. Its caption is the drawable's text; an
// icon text (characters of the icon font) marks it as having an icon.
//
// Only the part of the button that the popups use is here.
class Button : public DeclarativeUI::SmartComponent
{
public:
    Button(const std::string& name, bool toggle);
    ~Button() override;

    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    bool IsToggle() const noexcept { return mToggle; }
    // False makes a momentary push button.
    void SetToggle(bool toggle) noexcept { mToggle = toggle; }
    bool GetToggleState() const noexcept { return mToggleState; }
    // Sets the state, refreshes the look and tells the listeners.
    void SetToggleState(bool state);

    const std::string& GetIconText() const noexcept { return mIconText; }
    void SetIconText(const std::string& icon) { mIconText = icon; }
    bool HasIcon() const noexcept { return !mIconText.empty(); }
    // Re-lays out the icon after the icon text changed.
    void UpdateIcon();

private:
    bool mToggle;
    bool mToggleState = false;
    std::string mIconText;
};

} // namespace Velkaro::JuceVelkaroLib
