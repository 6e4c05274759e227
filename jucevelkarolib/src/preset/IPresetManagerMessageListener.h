#pragma once

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"

namespace Velkaro::JuceVelkaroLib
{

// Carries preset-manager notifications posted from other threads to the
// message thread. The toolkit drops messages whose listener is gone, so a
// notification still queued when the manager dies is never delivered.
class IPresetManagerMessageListener : public juce::MessageListener
{
public:
    class Message : public juce::Message
    {
    public:
        explicit Message(IPresetManager::Notification notification) : mNotification(std::move(notification))
        {
        }
        const IPresetManager::Notification mNotification;
    };

    explicit IPresetManagerMessageListener(IPresetManager& manager) : mManager(manager) {}

    void handleMessage(const juce::Message& message) override;

private:
    IPresetManager& mManager;
};

} // namespace Velkaro::JuceVelkaroLib
