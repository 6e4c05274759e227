#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/presetbrowser/EditableButton.h"

namespace Velkaro::JuceVelkaroLib
{

// One entry of a filter column declared in the GUI XML: an editable button
// with a thin rounded frame whose top and bottom take the drawable's
// outline colours while the sides stay dark. A disabled item, or one inside
// a disabled column, shows no frame at all.
// GUI message thread only.
class FilterItem : public EditableButton
{
public:
    // The colour of the sides and of the far ends of the corner gradients.
    static constexpr std::uint32_t kSideColour = 0xff1e1e23u;

    using EditableButton::EditableButton;

    // Factory of the builder's element; the toggle attributes' own throws
    // (an image that cannot be loaded, an invalid bool) pass through.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The frame: one pixel wide, inset by half a pixel; the flag is ignored.
    void DrawGradientOutline(juce::Graphics& g, const juce::Colour& topColour,
                             const juce::Colour& bottomColour, bool down, float x, float y, float width,
                             float height, float cornerSize) override;
};

} // namespace Velkaro::JuceVelkaroLib
