#pragma once

#include <string>

#include "jucevelkarolib/src/widgets/debug/DebugToolbarComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The debug toolbar's placement tool: shows the target's name ("title") and
// its bounds in its parent ("x", "y", "w", "h"). The developer moves the
// target by dragging it with Alt held, with the arrow keys once an Alt press
// gave the mover the keyboard focus, or by typing bounds and pressing Return.
// Drags and keys keep the target inside its parent and store the new place in
// the parent's layout record, so the parent's next layout keeps it.
class SmartComponentMover : public DebugToolbarComponent
{
public:
    explicit SmartComponentMover(const std::string& name);

    void Refresh() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    void MousePressed(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

    juce::Point<int> GetDragOrigin() const noexcept { return mDragOrigin; }

private:
    // The target's position when the last Alt press began.
    juce::Point<int> mDragOrigin;
};

} // namespace Velkaro::JuceVelkaroLib
