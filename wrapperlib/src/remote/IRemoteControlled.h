#pragma once

#include "basictools/math/mapping/ParamMapping.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class IPresetManager;
}

namespace Velkaro::WrapperLib
{

// A parameter as the console's commands read it.
struct ConsoleParamInfo
{
    bool mIsData = false;        // holds bytes, not a value
    bool mIsDiscrete = false;    // a list of values
    std::size_t mValueCount = 0; // items of the list; 0 without one
    MappingTools::ParamMapping mMapping;
};

// What the console needs of the plug-in object that owns it. The plug-in
// object implements it; the console sees nothing else of it, so the console
// folder stays below the plug-in object's.
class IRemoteControlled
{
public:
    virtual ~IRemoteControlled() = default;

    // A name of slot 0 (with the "_Slot" forms of other slots) or of part
    // slot 1 or 2 to its full id; false when unknown or the slot is empty.
    virtual bool ResolveConsoleParam(uint32_t slot, const std::string& name, uint32_t& fullId) const = 0;
    virtual ConsoleParamInfo GetConsoleParamInfo(uint32_t fullId) const = 0;
    // Every descriptor of the slot: host-visible ones in index order, then
    // the internal ones, each with its full id. Throws for a slot without
    // descriptors.
    virtual std::vector<std::pair<std::string, uint32_t>> GetConsoleParamNames(uint32_t slot) const = 0;
    // The parameters of the slot a name that is no id or host name of it
    // may mean: those whose id or host name it is in another letter case,
    // and in the main slot those the editor shows under it on a control
    // ("CUTOFF"). Each once, as {host name, full id}; empty when none.
    virtual std::vector<std::pair<std::string, uint32_t>>
    FindConsoleParamsNamed(uint32_t slot, const std::string& name) const = 0;
    // The names the editor's controls show that each mean one parameter of
    // the main slot and are no id or host name of it in any letter case, as
    // the editor writes them ("CUTOFF"), in name order, each with its full id.
    virtual std::vector<std::pair<std::string, uint32_t>> GetConsoleEditorNames() const = 0;
    // Sets a parameter as the console does: origin 2, a float value.
    virtual void SetConsoleParamValue(uint32_t id, float normalised) = 0;
    virtual float GetConsoleParamValue(uint32_t id) = 0;
    // Size 0 and no bytes for an id the plug-in object does not hold.
    virtual void GetConsoleParamData(uint32_t id, uint32_t& size, const void*& data) = 0;
    // Null until the plug-in object has its preset manager.
    virtual JuceVelkaroLib::IPresetManager* GetConsolePresetManager() const = 0;
    virtual bool HasConsoleStandaloneHost() const = 0;
    virtual void NotifyConsoleStandaloneHost(int32_t kind, const char* payload) = 0;
};

} // namespace Velkaro::WrapperLib
