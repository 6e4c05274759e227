/*
 * Shows a parameter's own text, as its controller formats it. The constructor binds one parameter,
 * and OnParameterChanged refreshes the text from it, both on later changes and once at creation.
 */
#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

ParamTextDisplay::ParamTextDisplay(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, std::vector<std::uint32_t>{paramId}, this)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
ParamTextDisplay::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for paramtext " + name, {"jucevelkarolib/src/widgets/ParamTextDisplay"});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto display = std::make_unique<ParamTextDisplay>(name, shared.mGenerator,
                                                      static_cast<std::uint32_t>(attributes.currentParamId));
    ParamTooltipManager::Register(shared, *display, *display, attributes);
    // Fills in the text before the display is handed out, without waiting for a first change.
    display->OnParameterChanged(kNoParamId);
    return display;
}

// The id is ignored because there is only one binding to read.
void ParamTextDisplay::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", this,
        [&]
        {
            // Without a bound controller the old text stays and no repaint is asked for. The
            // return leaves only the lambda.
            if (GetBindingCount() == 0 || !GetBinding(0).controller)
                return;
            DeclarativeUI::IParameterController* controller = GetParameterController(kNoParamId);
            // Data parameters have a text of their own; others show their formatted value.
            SetText(controller->IsData() ? controller->GetDataText() : controller->GetValueText());
            repaint();
        });
}

} // namespace Velkaro::JuceVelkaroLib
