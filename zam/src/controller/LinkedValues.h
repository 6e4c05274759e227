#pragma once

#include "zam/src/controller/DerivedValuesAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}
namespace Velkaro::WrapperLib
{
class IParamActionHost;
}

namespace Velkaro::Zam
{

// The "linked_values" action: records the engine sets to a control's own
// value whenever the control changes (an effect slot's dry/wet reaches the
// mix of each of its types). The engine tells them only after it ran a
// block; this shows them, and so saves them, as soon as the control changes,
// and puts back at once a stale read-back or state value. Element: "src"
// names the control, each "param" child a float record that follows it.
class LinkedValues : public DerivedValuesAction
{
public:
    static constexpr const char* kSource = "zam/src/controller/LinkedValues";

    static LinkedValues* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                WrapperLib::ParamNameToId nameToId, WrapperLib::IParamActionHost* controller,
                                JuceVelkaroLib::DeclarativeUI::SShared& shared);
    void ParamChanged(std::uint32_t paramId, const WrapperLib::ParamValue& value,
                      std::int32_t origin) override;

private:
    LinkedValues(WrapperLib::IParamActionHost* controller, std::uint32_t sourceId)
        : DerivedValuesAction(controller), mSourceId(sourceId)
    {
    }
    void Follow();

    std::uint32_t mSourceId;
    std::vector<std::uint32_t> mFollowers;
};

} // namespace Velkaro::Zam
