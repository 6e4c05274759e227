#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "param-label": its parameter's normalised value mapped linearly onto the
// integer range [min-val, max-val] (either order), shown as "<n> <unit>".
// Display only.
class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/ParamLabel";

    ParamLabel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               std::uint32_t paramId, std::string unit, int minimum, int maximum);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Always reads the label's own parameter, whatever id it is told.
    void OnParameterChanged(std::uint32_t paramId) override;

    // The text for a normalised value: the number truncated toward zero.
    std::string TextFor(float value) const;

private:
    std::uint32_t mParamId;
    std::string mUnit;
    int mMinimum;
    int mMaximum;
};

} // namespace Velkaro::JuceVelkaroLib
