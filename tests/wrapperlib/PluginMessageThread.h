#pragma once

// Runs a test's body on the toolkit's real message thread: while a plug-in
// object without a host run loop is alive, that is the object's private
// message thread. A test thread that only declared itself the message thread
// would dispatch beside it, two threads each taking the other's work for its
// own.

#include "platform/vst3/src/MessageThreadScope.h"

#include <juce_events/juce_events.h>

#include "tests/support/WaitUntil.h"

#include <functional>
#include <future>
#include <memory>

namespace Velkaro::Testing
{

// Runs body on the message thread and waits for it. An earlier test that
// made this thread the message thread is undone first: the private thread,
// when it runs, takes the role back before the body is posted to it.
inline void RunOnMessageThread(const std::function<void()>& body)
{
    auto* manager = juce::MessageManager::getInstance();
    if (Vst3::MessageThreadScope::isPrivateThreadRunning() && manager->isThisTheMessageThread())
    {
        juce::WaitableEvent handed;
        juce::MessageManager::callAsync(
            [&handed]
            {
                juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
                handed.signal();
            });
        handed.wait(10000);
    }
    manager->callFunctionOnMessageThread(
        [](void* fn) -> void*
        {
            (*static_cast<const std::function<void()>*>(fn))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&body));
}

// Waits until everything posted to the message thread before the call has
// run: a marker posted behind it is handled. True when it was within bound.
// Never called on the message thread itself, which would wait for its own
// next message.
inline bool DrainMessageThread(std::chrono::milliseconds bound = kWaitBound)
{
    // Shared with the marker, which may run after a wait that gave up.
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    juce::MessageManager::callAsync([ran] { ran->set_value(); });
    return done.wait_for(bound) == std::future_status::ready;
}

} // namespace Velkaro::Testing
