#pragma once

#include <set>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib
{

// The scrolling viewport of the list and zoom widgets: a toolkit viewport
// that tells its listeners every new visible area. Listeners are not owned;
// each is held once, in address order. GUI message thread only.
class VelkaroViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual void OnVisibleAreaChanged(const juce::Rectangle<int>& area) = 0;

    protected:
        ~IListener() = default;
    };

    VelkaroViewport();

    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);

    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    std::set<IListener*> mListeners;
};

} // namespace Velkaro::JuceVelkaroLib
