#include "jucevelkarolib/src/host/PopupMenuLaunch.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"

#include <utility>

namespace Velkaro::JuceVelkaroLib
{

void LaunchPopupMenu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void(int)> callback)
{
    if (!HasScreenForDialogs())
    {
        GetLogger().Log("gui", CLog::Error,
                        "There is no screen to show the menu on (no display): the menu was dismissed.");
        // As a shown menu does: its answer comes after the call that showed it.
        if (callback)
            juce::MessageManager::callAsync([answer = std::move(callback)] { answer(0); });
        return;
    }
    menu.showMenuAsync(options, std::move(callback));
}

} // namespace Velkaro::JuceVelkaroLib
