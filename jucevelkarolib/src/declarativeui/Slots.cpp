#include "jucevelkarolib/src/declarativeui/Slots.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// Where a look-up that found nothing says it was raised: the registries' own
// module name, the same for signals and slots, never the path the file was
// compiled from.
constexpr const char* kSlotLookupSource = "jucevelkarolib/src/DeclarativeUI/Signals";

std::shared_ptr<void> MakeLifetimeToken()
{
    return std::make_shared<char>(0);
}
} // namespace

Slots::Slots() : mLifetimeToken(MakeLifetimeToken()) {}

// Releasing the token expires every connection that tracks it before the slot
// functions (and whatever they refer to) are freed.
Slots::~Slots()
{
    mLifetimeToken.reset();
}

bool Slots::RegisterSlotImpl(const std::string&)
{
    return false;
}

void Slots::ReleaseSlotConnections() noexcept
{
    mLifetimeToken = MakeLifetimeToken();
}

bool Slots::AddSlot(std::string_view name, FunctionType type, int signatureType, boost::any value)
{
    auto& log = GetLogger();
    if (type != signatureType)
    {
        log.Log("internal", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "RegisterSlot"), "slot ", name,
                " is declared ", GetFunctionTypeName(type), " but its signature is ",
                GetFunctionTypeName(signatureType), "; not registered");
        return false;
    }
    const std::string key(name);
    if (mSlots.find(key) != mSlots.end())
    {
        log.Log("internal", CLog::Warning, "[RegisterSlot] slot is registered for the second time : ", name);
        return false;
    }
    mSlots.emplace(key, SignalSlotEntry{key, type, std::move(value)});
    return true;
}

bool Slots::GetSlot(const std::string& name, SignalSlotEntry& out)
{
    auto found = mSlots.find(name);
    if (found == mSlots.end())
    {
        auto& log = GetLogger();
        if (!RegisterSlotImpl(name))
        {
            log.Log("internal", CLog::Warning, GuiLogLocation(__FILE__, __LINE__, "GetSlot"),
                    "this slot has not been created: ", name);
            return false;
        }
        found = mSlots.find(name);
        if (found == mSlots.end())
        {
            log.Log("internal", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "GetSlot"),
                    "SHOULD NEVER HAPPEN - this slot is not registered: ", name);
            return false;
        }
    }
    out = found->second;
    return true;
}

FunctionType Slots::CheckSlotRegistered(const std::string& name)
{
    SignalSlotEntry entry;
    if (!GetSlot(name, entry))
        ThrowCException("this slot is not registered: " + name, {kSlotLookupSource});
    return entry.type;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
