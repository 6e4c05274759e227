#pragma once

#include "wrapperlib/src/remote/IRemoteControlled.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class BaseController;
class ConsoleParamNames;

// What the remote console reaches of the plug-in object: the parameters by
// the console's names (ConsoleParamNames), their values set and read as the
// console does (origin 2), the preset manager and the standalone host that
// asked for the console. The object owns one and hands it to every console
// it makes. Message thread.
class RemoteConsoleLink final : public IRemoteControlled
{
public:
    RemoteConsoleLink(BaseController& controller, const ConsoleParamNames& names)
        : mController(controller), mNames(names)
    {
    }

    RemoteConsoleLink(const RemoteConsoleLink&) = delete;
    RemoteConsoleLink& operator=(const RemoteConsoleLink&) = delete;

    bool ResolveConsoleParam(std::uint32_t slot, const std::string& name,
                             std::uint32_t& fullId) const override;
    ConsoleParamInfo GetConsoleParamInfo(std::uint32_t fullId) const override;
    std::vector<std::pair<std::string, std::uint32_t>>
    GetConsoleParamNames(std::uint32_t slot) const override;
    std::vector<std::pair<std::string, std::uint32_t>>
    FindConsoleParamsNamed(std::uint32_t slot, const std::string& name) const override;
    std::vector<std::pair<std::string, std::uint32_t>> GetConsoleEditorNames() const override;
    void SetConsoleParamValue(std::uint32_t id, float normalised) override;
    float GetConsoleParamValue(std::uint32_t id) override;
    void GetConsoleParamData(std::uint32_t id, std::uint32_t& size, const void*& data) override;
    JuceVelkaroLib::IPresetManager* GetConsolePresetManager() const override;
    bool HasConsoleStandaloneHost() const override;
    void NotifyConsoleStandaloneHost(std::int32_t kind, const char* payload) override;

private:
    BaseController& mController;
    const ConsoleParamNames& mNames;
};

} // namespace Velkaro::WrapperLib
