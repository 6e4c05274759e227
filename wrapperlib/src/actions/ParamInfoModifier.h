#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

#include "basictools/math/mapping/ParamMapping.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// How a destination parameter presents itself for one item of the source.
struct ParamInfoChild
{
    std::string name;
    bool resetOnChange = false;
    float defaultValue = 0.0f;
    bool hasDefault = false;
    std::optional<MappingTools::ParamMapping> mapping;
    std::optional<std::string> unit;
};

// The "param_info_modifier" action: the current item of a discrete source
// chooses the destination's title, and optionally its unit, knob-value
// mapping and default (with a reset to that default), so the host and the
// GUI show the destination with the name and scale of what it now controls.
// The destination is rewritten on every change of the source.
class ParamInfoModifier : public IParamAction
{
public:
    static constexpr const char* kSource = "wrapperlib/src/actions/ParamInfoModifier";

    static ParamInfoModifier* Create(const void* node, const std::string& name, ParamNameToId nameToId,
                                     IParamActionHost* controller,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~ParamInfoModifier() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    // The child a source value chooses among itemCount items, -1 for none.
    // A value the host wrote for item k (k / (n - 1) in single precision)
    // chooses k even where the product falls just short of it.
    static int ChooseChild(float value, std::size_t itemCount) noexcept;
    const std::vector<ParamInfoChild>& GetChildren() const noexcept { return mChildren; }

private:
    ParamInfoModifier() = default;

    std::vector<ParamInfoChild> mChildren;
    IParamActionHost* mController{nullptr};
    std::uint32_t mSourceId{kUnknownParamId};
    std::uint32_t mDestinationId{kUnknownParamId};
};

} // namespace Velkaro::WrapperLib
