/*
 * Keeps a set of listeners and passes each visible-area change reported by the JUCE viewport on to
 * them.
 */
#include "jucevelkarolib/src/widgets/viewports/VelkaroViewport.h"

#include <vector>

namespace Velkaro::JuceVelkaroLib
{

VelkaroViewport::VelkaroViewport() : juce::Viewport("Viewport") {}

void VelkaroViewport::AddListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void VelkaroViewport::RemoveListener(IListener* listener)
{
    mListeners.erase(listener);
}

void VelkaroViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    // A listener may leave the set from inside its call.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    // Iterating the copy keeps removals from invalidating the loop; the lookup skips a listener
    // that an earlier one removed.
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnVisibleAreaChanged(area);
}

} // namespace Velkaro::JuceVelkaroLib
