/*
 * Sets up the look and feel for the first plug-in object of the process and destroys it, with the
 * images, after the last. Both functions decide by the count in LivePluginObjects: Join expects it
 * to be zero, so it has to run before the new object is counted, and Leave removes its object
 * before reading the count. The toolkit calls on both paths run under the message lock.
 */
#include "wrapperlib/src/vst3/collaborators/GuiToolkitShare.h"

#include "wrapperlib/src/vst3/LivePluginObjects.h"

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"

#include "platform/display/XDisplayPresence.h"
#include "platform/vst3/src/MessageThreadScope.h"

namespace Velkaro::WrapperLib::GuiToolkitShare
{

void Join()
{
    if (LivePluginObjects::Count() > 0)
    {
        GetLogger().Log("gui", CLog::Error, "JUCE already initialized, ", LivePluginObjects::Count(),
                        " running.");
        return;
    }
    GetLogger().Log("gui", CLog::Notice, "JUCE INITIALIZE GUI");
    // Setting the look and feel makes the toolkit's desktop, which connects
    // to the display: without one the editor never opens, and no connection
    // is made.
    if (Platform::HasXDisplay())
        Vst3::MessageThreadScope::runWithMessageLock(
            [] { juce::LookAndFeel::setDefaultLookAndFeel(JuceVelkaroLib::VLookAndFeel::GetInstance()); });
    else
        GetLogger().Log("gui", CLog::Notice, Platform::kNoXDisplayReason);
}

void Leave(BaseController* object)
{
    // A false answer from Remove ends the call, so an object that was not taken off the list now
    // cannot trigger the destruction of the shared instances.
    if (!LivePluginObjects::Remove(object))
        return;
    const std::size_t remaining = LivePluginObjects::Count();
    if (remaining > 0)
    {
        GetLogger().Log("gui", CLog::Error, "JUCE shutdowned asked, still ", remaining, " running.");
        return;
    }
    GetLogger().Log("gui", CLog::Notice, "JUCE SHUTDOWN GUI ", remaining, " instance");
    Vst3::MessageThreadScope::runWithMessageLock(
        []
        {
            CSingleton<JuceVelkaroLib::VLookAndFeel>::DestroyInstance();
            CSingleton<JuceVelkaroLib::VelkaroImageManager>::DestroyInstance();
        });
}

} // namespace Velkaro::WrapperLib::GuiToolkitShare
