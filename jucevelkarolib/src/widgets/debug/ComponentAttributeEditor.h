#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// One field of a developer tool: a label showing the field's name (65 wide)
// and a small text field beside it.
class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    explicit ComponentAttributeEditor(const std::string& name);

    DeclarativeUI::SmartComponent& GetLabel() noexcept { return mLabel; }
    juce::TextEditor& GetField() noexcept { return mField; }
    const juce::TextEditor& GetField() const noexcept { return mField; }

private:
    DeclarativeUI::SmartComponent mLabel;
    juce::TextEditor mField;
};

} // namespace Velkaro::JuceVelkaroLib
