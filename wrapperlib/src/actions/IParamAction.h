#pragma once

#include "wrapperlib/interfaces/IParamListener.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Velkaro::WrapperLib
{

// A parameter behaviour built from an instrument's actions file: it listens
// to parameters of the plug-in object and changes others in reaction,
// writing only through BaseController::SetParamValue so its changes reach
// the engine, the host and the undo history like the editor's. It registers
// its listeners in its Create and removes them in its destructor, which
// lets no exception out. Message thread; no lock.
class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

// A slot's name-to-id function: slot x 1000000 + index (bit 31 for an
// internal parameter), kUnknownParamId for a name the slot does not know.
using ParamNameToId = std::function<std::uint32_t(const std::string&)>;
inline constexpr std::uint32_t kUnknownParamId = 0xFFFFFFFFu;

// The change origins the actions tell apart.
namespace ActionOrigin
{
// Re-announcements of a slot's values and preset loads: no user change.
inline constexpr std::int32_t kHostState = 1;
inline constexpr std::int32_t kInternal = 2;
inline constexpr std::int32_t kProcessor = 3;
inline constexpr std::int32_t kRefresh = 4;
inline bool IsRefresh(std::int32_t origin)
{
    return origin == kHostState || origin == kRefresh;
}
} // namespace ActionOrigin

} // namespace Velkaro::WrapperLib
