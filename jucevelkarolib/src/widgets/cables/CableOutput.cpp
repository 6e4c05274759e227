/*
 * Builds the jack for one output from its element in the interface description. The factory checks
 * the element, resolves the text constants in the required target and hands the finished jack to
 * the caller as a generic component.
 */
#include "jucevelkarolib/src/widgets/cables/CableOutput.h"

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

CableOutput::CableOutput(const std::string& name, std::string outTarget)
    : SmartComponent(name), mOutTarget(std::move(outTarget))
{
}

std::unique_ptr<DeclarativeUI::SmartComponent> CableOutput::Create(const Node* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    // This has to come first because the node is dereferenced below to look up its attributes.
    if (node == nullptr)
        ThrowCException("No element for cableoutput " + name, {"widgets/CableManager"});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto* target = node->first_attribute("out-target");
    if (target == nullptr)
        ThrowCException("Attribute (out-target) required not defined for cable output " + name,
                        {"widgets/CableManager"});
    auto output = std::make_unique<CableOutput>(
        name, UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*target), shared.mTextConstants));
    // The colour is optional: without the attribute the jack keeps the fully transparent default
    // of its member.
    if (const auto* colour = element.Find("cable-color"))
        output->mCableColour = VColour::GetColourFromAttribute(colour, shared);
    return output;
}

} // namespace Velkaro::JuceVelkaroLib
