#pragma once

#include <cstdint>
#include <string>

#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// One key of a bitmap keyboard, bound to a parameter of its own. Its mouse
// events go to the keyboard through the listener interface only: a key never
// toggles itself, and it shows its pressed bitmap exactly while its
// parameter is above 0.
class KeyboardKey : public ButtonControlled
{
public:
    KeyboardKey(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                std::uint32_t paramId, std::uint32_t note);

    std::uint32_t GetNote() const noexcept { return mNote; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void OnParameterChanged(std::uint32_t paramId) override;

private:
    std::uint32_t mNote;
};

} // namespace Velkaro::JuceVelkaroLib
