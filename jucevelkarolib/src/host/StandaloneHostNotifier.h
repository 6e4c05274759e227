#pragma once

#include "jucevelkarolib/src/host/IStandaloneHost.h"

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{

// Keeps the attached standalone host (none by default) and forwards
// notifications to it; without a host a notification goes nowhere. The host
// is not owned and must outlive its attachment.
class StandaloneHostNotifier
{
public:
    virtual ~StandaloneHostNotifier() = default;

    virtual void SetStandaloneHost(IStandaloneHost* host) { mStandaloneHost = host; }
    IStandaloneHost* GetStandaloneHost() const { return mStandaloneHost; }
    void Notify(int32_t kind, const char* text) const
    {
        if (mStandaloneHost != nullptr)
            mStandaloneHost->OnPluginNotification(kind, text);
    }

private:
    IStandaloneHost* mStandaloneHost = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
