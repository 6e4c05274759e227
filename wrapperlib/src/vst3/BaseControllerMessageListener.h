#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace Velkaro::WrapperLib
{

class BaseController;

// Receives the plug-in object's messages on the message thread. terminate
// detaches it first, so a message that arrives afterwards is dropped rather
// than handled on a half-released object; messages still queued when it is
// destroyed are never delivered.
class BaseControllerMessageListener final : public juce::MessageListener
{
public:
    explicit BaseControllerMessageListener(BaseController& controller);
    ~BaseControllerMessageListener() override;

    void handleMessage(const juce::Message& message) override;
    void Detach() { mController.store(nullptr); }
    bool IsAttached() const { return mController.load() != nullptr; }

private:
    std::atomic<BaseController*> mController;
};

} // namespace Velkaro::WrapperLib
