#include "jucevelkarolib/src/widgets/cables/CableOutput.h"

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VColour.h"

namespace Velkaro::JuceVelkaroLib
{

CableOutput::CableOutput(const std::string& name, std::string outTarget)
    : SmartComponent(name), mOutTarget(std::move(outTarget))
{
}

std::unique_ptr<DeclarativeUI::SmartComponent> CableOutput::Create(const Node* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for cableoutput " + name, {"widgets/CableManager"});
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           shared.mStyles, shared.mTextConstants);
    const auto* target = node->first_attribute("out-target");
    if (target == nullptr)
        ThrowCException("Attribute (out-target) required not defined for cable output " + name,
                        {"widgets/CableManager"});
    auto output = std::make_unique<CableOutput>(
        name, UIBuilderUtils::ResolveConstants(std::string(target->value(), target->value_size()),
                                               shared.mTextConstants));
    if (const auto* colour = UIBuilderUtils::FindAttribute("cable-color", node, style))
        output->mCableColour = VColour::GetColourFromAttribute(colour, shared);
    return output;
}

} // namespace Velkaro::JuceVelkaroLib
