#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib
{

// An editor whose dragged child a scrolling view keeps in sight: the view
// reads where the child was last dragged and re-sends that drag after it
// scrolled. The editor keeps the three members up to date.
class IMouseBoundsScrollComp
{
public:
    virtual ~IMouseBoundsScrollComp() = default;

    // The draggable child at an index, or none.
    virtual juce::Component* GetDraggedComponent(int index) = 0;

    int mDraggedPointX = 0;
    int mDraggedPointIndex = -1;
    std::unique_ptr<juce::MouseEvent> mLastDragEvent;
};

} // namespace Velkaro::JuceVelkaroLib
