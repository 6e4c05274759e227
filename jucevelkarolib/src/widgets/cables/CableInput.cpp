/*
 * Builds an input jack from its element: Create settles on one parameter id, constructs the jack
 * with it, then fills in two optional item indexes that stay -1 when absent. CableManager later
 * looks that id up in its own parameter list to decide which slot the jack takes.
 */
#include "jucevelkarolib/src/widgets/cables/CableInput.h"

#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

CableInput::CableInput(const std::string& name, std::uint32_t paramId)
    : SmartComponent(name), mParamId(paramId)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent> CableInput::Create(const Node* node, const std::string& name,
                                                                  DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for cableinput " + name, {"widgets/CableManager"});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::uint32_t id = 0;
    // A current id wins over the list, and -1 means there is none. The first listed id is used
    // then, so a list of 7 and 9 with no current id gives 7.
    if (parameters.currentParamId != -1)
        id = static_cast<std::uint32_t>(parameters.currentParamId);
    else if (!parameters.paramIds.empty())
        id = parameters.paramIds.front();
    else
        ThrowCException("Attribute (param) required not defined", {"widgets/CableManager"});
    auto input = std::make_unique<CableInput>(name, id);
    auto index = [&](const char* attribute, int fallback)
    {
        const auto* found = element.Find(attribute);
        return found != nullptr ? std::atoi(xml_tools::ValueOf(*found).c_str()) : fallback;
    };
    input->mNoneIndex = index("none-index", -1);
    input->mBypassIndex = index("bypass-index", -1);
    return input;
}

} // namespace Velkaro::JuceVelkaroLib
