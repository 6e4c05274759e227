#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserController;

// How a worker's reply reaches the browser controller on the message thread:
// a job takes a handle that keeps nothing alive, and the controller closes
// the channel before it goes (under the lock), so a reply that comes late
// finds nobody and one being installed holds the close back.
class BrowserReplyChannel
{
    struct State
    {
        std::mutex mMutex;
        PresetBrowserController* mOwner = nullptr;
    };

public:
    using Handle = std::weak_ptr<State>;

    explicit BrowserReplyChannel(PresetBrowserController& owner);
    // No reply reaches the owner any more.
    void Close();
    Handle GetHandle() const { return mState; }
    // Runs install on the message thread with the handle's owner, if the
    // channel is still open; what install throws is logged under what.
    static void Post(const Handle& handle, const char* what,
                     std::function<void(PresetBrowserController&)> install);

private:
    std::shared_ptr<State> mState;
};

} // namespace Velkaro::JuceVelkaroLib
