/*
 * Forwards the console's requests: name lookups go to mNames, while values, the preset manager and
 * the standalone host are reached through mController. It keeps no state of its own, only two
 * references, whose objects must outlive it.
 */
#include "wrapperlib/src/vst3/collaborators/RemoteConsoleLink.h"

#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/ConsoleParamNames.h"

namespace Velkaro::WrapperLib
{

bool RemoteConsoleLink::ResolveConsoleParam(std::uint32_t slot, const std::string& name,
                                            std::uint32_t& fullId) const
{
    return mNames.ResolveConsoleParam(slot, name, fullId);
}

ConsoleParamInfo RemoteConsoleLink::GetConsoleParamInfo(std::uint32_t fullId) const
{
    return mNames.GetConsoleParamInfo(fullId);
}

std::vector<std::pair<std::string, std::uint32_t>>
RemoteConsoleLink::GetConsoleParamNames(std::uint32_t slot) const
{
    return mNames.GetConsoleParamNames(slot);
}

std::vector<std::pair<std::string, std::uint32_t>>
RemoteConsoleLink::FindConsoleParamsNamed(std::uint32_t slot, const std::string& name) const
{
    return mNames.FindConsoleParamsNamed(slot, name);
}

std::vector<std::pair<std::string, std::uint32_t>> RemoteConsoleLink::GetConsoleEditorNames() const
{
    return mNames.GetConsoleEditorNames();
}

// The 2 is the origin that marks the change as the console's. The controller's answer is dropped,
// so the console doesn't learn whether the value was taken.
void RemoteConsoleLink::SetConsoleParamValue(std::uint32_t id, float normalised)
{
    ParamValue value(normalised);
    mController.SetParamValue(2, id, value);
}

float RemoteConsoleLink::GetConsoleParamValue(std::uint32_t id)
{
    return mController.GetParamValue(id);
}

void RemoteConsoleLink::GetConsoleParamData(std::uint32_t id, std::uint32_t& size, const void*& data)
{
    // Cleared first, so the caller gets size 0 and a null pointer if the controller fills in
    // nothing.
    size = 0;
    data = nullptr;
    mController.GetParamData(id, &size, &data);
}

JuceVelkaroLib::IPresetManager* RemoteConsoleLink::GetConsolePresetManager() const
{
    return mController.GetPresetManagerInterface();
}

bool RemoteConsoleLink::HasConsoleStandaloneHost() const
{
    return mController.GetStandaloneHost() != nullptr;
}

void RemoteConsoleLink::NotifyConsoleStandaloneHost(std::int32_t kind, const char* payload)
{
    // Passed on without asking whether a standalone host exists; HasConsoleStandaloneHost answers
    // that.
    mController.Notify(kind, payload);
}

} // namespace Velkaro::WrapperLib
