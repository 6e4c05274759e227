#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

// The look of the tutorial editor's buttons: the GUI's look with plain
// square buttons (rounded only where a button is connected to a neighbour
// on one side), outlined in the combo-box outline colour. Each editor panel
// holds its own instance; the process-wide look is not touched.
class TELookAndFeel : public VLookAndFeel
{
public:
    TELookAndFeel() = default;
    ~TELookAndFeel() override = default;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The fill colour of a button in that state.
    static juce::Colour BaseColour(const juce::Button& button, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down);
};

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
