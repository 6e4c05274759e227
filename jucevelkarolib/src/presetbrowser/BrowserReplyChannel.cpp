/*
 * Takes work meant for the browser controller onto the message thread and drops it if the channel
 * is closed or gone by then. Post captures a weak handle, and the queued lambda checks first the
 * state, then the owner pointer.
 */
#include "jucevelkarolib/src/presetbrowser/BrowserReplyChannel.h"

#include <exception>
#include <string>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/Log.h"

namespace Velkaro::JuceVelkaroLib
{

BrowserReplyChannel::BrowserReplyChannel(PresetBrowserController& owner) : mState(std::make_shared<State>())
{
    mState->mOwner = &owner;
}

void BrowserReplyChannel::Close()
{
    const std::lock_guard<std::mutex> replies(mState->mMutex);
    mState->mOwner = nullptr;
}

void BrowserReplyChannel::Post(const Handle& handle, const char* what,
                               std::function<void(PresetBrowserController&)> install)
{
    juce::MessageManager::callAsync(
        [handle, what, install = std::move(install)]
        {
            const std::shared_ptr<State> alive = handle.lock();
            if (alive == nullptr)
                return;
            // Held until install returns, so install must not call Close on the same channel:
            // std::mutex is not recursive.
            const std::lock_guard<std::mutex> lock(alive->mMutex);
            if (alive->mOwner == nullptr)
                return;
            // An exception ends here as a log entry and does not reach the message loop.
            try
            {
                install(*alive->mOwner);
            }
            catch (const std::exception& error)
            {
                LogError("database", std::string(what) + " " + error.what());
            }
            catch (...)
            {
                LogError("database", std::string(what) + " failed");
            }
        });
}

} // namespace Velkaro::JuceVelkaroLib
