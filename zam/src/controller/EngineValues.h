#pragma once

#include "wrapperlib/src/velkaroprocessor/EngineParamRef.h"

#include <cstdint>
#include <unordered_map>

namespace Velkaro::WrapperLib
{
class IParamActionHost;
}

namespace Velkaro::Zam
{

// What the plug-in's actions that show values the engine derives need of
// the engine's own numbers, on the message thread: a parameter's value as
// the engine receives it (a list's item as the engine's number for it), and
// an engine number shown on a parameter as a read-back shows it. A value
// shown already is not written again; a write is the engine's (origin 3).
// Whether a parameter is a list is looked up once.
class EngineValues
{
public:
    explicit EngineValues(WrapperLib::IParamActionHost& controller) : mController(controller) {}

    float Of(std::uint32_t id);
    // A two-item switch ("Off", "On") as the engine reads it: on above half.
    bool IsOn(std::uint32_t id);
    void Show(std::uint32_t id, float engineValue);
    // The same for a parameter known to be no list: its value is the engine's.
    void ShowNumber(std::uint32_t id, float value);
    // Whether a shown value that changed by this origin is put back: a
    // stale read-back, a state or preset value, a re-announcement are; an
    // edit of the value itself (the editor's, the plug-in's own) is not.
    bool PutsBack(std::int32_t origin) const;

private:
    bool IsList(std::uint32_t id);
    // A list's engine record: it changes when the slot binds its parameters.
    bool EngineOf(std::uint32_t id, WrapperLib::EngineParamRef& engine) const;
    float Shown(std::uint32_t id);

    WrapperLib::IParamActionHost& mController;
    std::unordered_map<std::uint32_t, bool> mLists;
};

} // namespace Velkaro::Zam
