/*
 * Shows a parameter as a whole number with a unit. Create reads the unit and the two bounds from
 * the element, and from then on each change notice makes the label fetch the parameter's current
 * value, format it through TextFor and repaint.
 */
#include "jucevelkarolib/src/widgets/info/ParamLabel.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

ParamLabel::ParamLabel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::uint32_t paramId, std::string unit, int minimum, int maximum)
    : SmartComponent(name), IViewControlled(generator, std::vector<std::uint32_t>{paramId}, this),
      mParamId(paramId), mUnit(std::move(unit)), mMinimum(minimum), mMaximum(maximum)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent> ParamLabel::Create(const Node* node, const std::string& name,
                                                                  DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for param-label " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    std::string unit;
    // The unit is optional and may contain text constants; without the attribute it stays empty.
    if (const auto* attribute = element.Find("unit"))
        unit = UIBuilderUtils::ResolveConstants(attribute->value(), shared.mTextConstants);
    // A plain conversion: a text that is no number reads as 0.
    const auto readBound = [&](const char* attributeName)
    {
        const auto* attribute = element.Find(attributeName);
        // Has to come before the dereference in the next statement, since Find may come back with
        // nothing.
        UIBuilderUtils::CheckRequiredAttribute(attribute, kSource, __LINE__, attributeName, name);
        return std::atoi(attribute->value());
    };
    const int minimum = readBound("min-val");
    const int maximum = readBound("max-val");
    auto label = std::make_unique<ParamLabel>(name, shared.mGenerator,
                                              static_cast<std::uint32_t>(parameters.currentParamId),
                                              std::move(unit), minimum, maximum);
    // Sets the first text straight away, so the label is not blank until the parameter first
    // moves. The id is ignored, so kNoParamId will do.
    label->OnParameterChanged(kNoParamId);
    ParamTooltipManager::Register(shared, *label, *label, parameters);
    return label;
}

// With bounds 0 and 100 and unit "ms", 0.256 becomes 25.6 and reads "25 ms". Reversed bounds work
// too: from 100 to 0, a value of 0.25 gives 75. The space is added even when the unit is empty.
std::string ParamLabel::TextFor(float value) const
{
    const float shown = value * static_cast<float>(mMaximum - mMinimum) + static_cast<float>(mMinimum);
    return std::to_string(static_cast<int>(shown)) + " " + mUnit;
}

// Asks the controller for the value, as the notice carries only an id.
void ParamLabel::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [&]
                                    {
                                        SetText(TextFor(GetParameterController(mParamId)->GetValue()));
                                        repaint();
                                    });
}

} // namespace Velkaro::JuceVelkaroLib
