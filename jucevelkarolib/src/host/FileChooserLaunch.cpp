/*
 * Checks for a primary display, then either launches the chooser or answers the caller itself, so
 * a caller has one callback path for both cases.
 */
#include "jucevelkarolib/src/host/FileChooserLaunch.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <utility>

namespace Velkaro::JuceVelkaroLib
{

bool HasScreenForDialogs()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void LaunchFileChooser(juce::FileChooser& chooser, int flags,
                       std::function<void(const juce::FileChooser&)> callback)
{
    if (!HasScreenForDialogs())
    {
        GetLogger().Log("gui", CLog::Error,
                        "There is no screen to show the file chooser on (no display): nothing was chosen.");
        if (callback)
            callback(chooser);
        return;
    }
    // The chooser stays the caller's and must live until the callback runs.
    chooser.launchAsync(flags, std::move(callback));
}

} // namespace Velkaro::JuceVelkaroLib
