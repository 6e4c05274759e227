#pragma once

#include <string>

#include "jucevelkarolib/src/widgets/DebugToolbarComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The debug toolbar's placement tool: shows the target's name ("title") and
// its bounds in its parent ("x", "y", "w", "h"); Return in a field moves the
// target to the typed bounds.
class SmartComponentMover : public DebugToolbarComponent
{
public:
    explicit SmartComponentMover(const std::string& name);

    void OnTargetChanged() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
};

} // namespace Velkaro::JuceVelkaroLib
