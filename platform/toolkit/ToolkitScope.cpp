#include "platform/toolkit/ToolkitScope.h"

#include "platform/display/XDisplayPresence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace Velkaro::Platform
{
namespace
{

std::atomic<int> gScopes{0};

} // namespace

ToolkitScope::ToolkitScope()
{
    gScopes.fetch_add(1);
}

ToolkitScope::~ToolkitScope()
{
    if (gScopes.fetch_sub(1) == 1)
        ReleaseToolkitWindows();
}

void ReleaseToolkitWindows()
{
    // Every window is a component's peer, a fade's proxy included; without
    // one there is nothing the display must outlive, and the desktop is not
    // created just to be asked (asking for the peers makes it, and it
    // connects to a display: none is made without one).
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || !HasXDisplay() ||
        juce::ComponentPeer::getNumPeers() == 0)
        return;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    desktop.getAnimator().cancelAllAnimations(false);
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (juce::Component* component = desktop.getComponent(i))
            component->removeFromDesktop();
    }
}

} // namespace Velkaro::Platform
