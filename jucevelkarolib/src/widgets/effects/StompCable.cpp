/*
 * Builds a stomp-cable component from its element, with both slot numbers required as attributes.
 */
#include "jucevelkarolib/src/widgets/effects/StompCable.h"

#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"

namespace Velkaro::JuceVelkaroLib
{

std::unique_ptr<DeclarativeUI::SmartComponent> StompCable::Create(const Node* node, const std::string& name,
                                                                  DeclarativeUI::SShared&)
{
    if (node == nullptr)
        ThrowCException("No element for stomp-cable " + name, {"widgets/Stomps"});
    auto number = [node](const char* attribute)
    {
        const auto* found = node->first_attribute(attribute);
        // The check has to stop a missing attribute here, because the next line dereferences the
        // pointer.
        UIBuilderUtils::CheckRequiredAttribute(found, "widgets/Stomps", __LINE__, attribute, "");
        // std::atoi reads the leading digits: "3" gives 3, and text that starts with no number
        // gives 0.
        return std::atoi(xml_tools::ValueOf(*found).c_str());
    };
    const int from = number("from-slot");
    const int to = number("to-slot");
    return std::make_unique<StompCable>(name, from, to);
}

} // namespace Velkaro::JuceVelkaroLib
