#pragma once

#include "wrapperlib/src/velkaroprocessor/EngineParamRef.h"

#include <cstdint>
#include <unordered_map>

namespace Velkaro::WrapperLib
{
class BaseController;
}

namespace Velkaro::Zam
{

// What the plug-in's actions that show values the engine derives need of
// the engine's own numbers, on the message thread: a parameter's value as
// the engine receives it (a list's item as the engine's number for it), and
// an engine number shown on a parameter as a read-back shows it. A value
// shown already is not written again; a write is the engine's (origin 3).
// Each parameter's kind and engine record are looked up once.
class EngineValues
{
public:
    explicit EngineValues(WrapperLib::BaseController& controller) : mController(controller) {}

    float Of(std::uint32_t id);
    void Show(std::uint32_t id, float engineValue);

private:
    struct Kind
    {
        bool mList = false;
        bool mDescribed = false;
        WrapperLib::EngineParamRef mEngine;
    };
    const Kind& KindOf(std::uint32_t id);
    float Shown(std::uint32_t id);

    WrapperLib::BaseController& mController;
    std::unordered_map<std::uint32_t, Kind> mKinds;
};

} // namespace Velkaro::Zam
