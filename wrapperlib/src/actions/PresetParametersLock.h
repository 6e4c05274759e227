#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// The "preset_parameters_lock" action: while its lock switch is above 0.5,
// loading a preset leaves the locked float parameters at the values the
// user gave them. It remembers each locked parameter's last value that no
// locked preset load brought, and writes those back (origin 4) right after
// a preset has been applied to the slot.
class PresetParametersLock : public IParamAction
{
public:
    static PresetParametersLock* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                        ParamNameToId nameToId, IParamActionHost* controller,
                                        JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~PresetParametersLock() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;
    void RestoreLockedValues();

    const std::unordered_map<std::uint32_t, float>& GetSavedValues() const noexcept { return mSaved; }
    bool IsLocked();

private:
    PresetParametersLock() = default;
    float ReadFloatOf(std::uint32_t id);

    IParamActionHost* mController{nullptr};
    std::uint32_t mLockSwitch{kUnknownParamId};
    std::unordered_map<std::uint32_t, float> mSaved;
    // Locked parameters whose preset value differed during the load under
    // way; the preset is marked modified once the load has set its own mark.
    std::vector<std::uint32_t> mDifferedDuringLoad;
};

} // namespace Velkaro::WrapperLib
