#pragma once

#include "wrapperlib/src/remote/IRemoteControlled.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;

// The parameters as the remote console names them: a slot's parameter by
// its name (slot 0 by its full name) as the console's id (slot * 1000000 +
// the id in the slot), what the console needs to know of one to show and
// set it, and every name of a slot, the shown name beside the own one where
// they differ. Reads the descriptor table only. Message thread.
class ConsoleParamNames
{
public:
    explicit ConsoleParamNames(const InstrumentParamDescProxy& descriptors) : mDescriptors(descriptors) {}

    ConsoleParamNames(const ConsoleParamNames&) = delete;
    ConsoleParamNames& operator=(const ConsoleParamNames&) = delete;

    // false for a slot without an instrument or a name it does not have.
    bool ResolveConsoleParam(std::uint32_t slot, const std::string& name, std::uint32_t& fullId) const;
    ConsoleParamInfo GetConsoleParamInfo(std::uint32_t fullId) const;
    std::vector<std::pair<std::string, std::uint32_t>> GetConsoleParamNames(std::uint32_t slot) const;

private:
    const InstrumentParamDescProxy& mDescriptors;
};

} // namespace Velkaro::WrapperLib
