#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{
class BaseController;
}

namespace Velkaro::Zam::EngineValues
{

// What the plug-in's actions that show values the engine derives need of
// the engine's own numbers, on the message thread: a parameter's value as
// the engine receives it (a list's item as the engine's number for it), and
// an engine number shown on a parameter as a read-back shows it. A value
// shown already is not written again; a write is the engine's (origin 3).
float Of(WrapperLib::BaseController& controller, std::uint32_t id);
void Show(WrapperLib::BaseController& controller, std::uint32_t id, float engineValue);

} // namespace Velkaro::Zam::EngineValues
