/*
 * Turns an element with a zone number into one that names that zone's parameters, so that library
 * code can read it as usual. The constructor reads the zone, checks each parameter name and adds
 * the bindings to a cloned element, which GetNode then returns. Without a zone, GetNode returns
 * the caller's own element, which must therefore outlive this object. GetSingleParamId reads the
 * bindings back from whichever element that is and reduces them to one id.
 */
#include "zam/src/controller/gui/ZamZoneBinding.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "zam/src/controller/gui/ZamElementNames.h"

namespace Velkaro::Zam
{

ZamZoneBinding::ZamZoneBinding(const Node& node, const std::string& name,
                               JuceVelkaroLib::DeclarativeUI::SShared& shared, const Roles& roles)
    : mNode(&node), mZone(ReadZone(node, name, shared))
{
    if (mZone == 0)
        return;
    // Both would bind the widget twice over, half to the zone and half not.
    if (node.first_attribute("param") != nullptr || node.first_attribute("multi-param") != nullptr ||
        node.first_node("multiple_params") != nullptr)
        ThrowCException(name + ": a zone and parameter bindings cannot be given together", {kSource});
    mDocument = std::make_unique<rapidxml::xml_document<char>>();
    Node* copy = mDocument->clone_node(&node);
    for (const auto& [suffix, title] : roles)
    {
        const std::string paramName = ParamName(mZone, suffix);
        // The id is not kept: the call is here to throw for an unknown parameter before anything
        // is bound to it.
        FindParamId(name, paramName, shared);
        // A single role without a title is the element's own "param".
        if (roles.size() == 1 && title.empty())
        {
            // RapidXML attributes store only pointers to their texts. allocate_string copies the
            // name into the document's memory pool, because paramName ends with each pass of the
            // loop.
            copy->append_attribute(
                mDocument->allocate_attribute("param", mDocument->allocate_string(paramName.c_str())));
            continue;
        }
        Node* child = mDocument->allocate_node(rapidxml::node_element, "multiple_params");
        child->append_attribute(
            mDocument->allocate_attribute("param", mDocument->allocate_string(paramName.c_str())));
        child->append_attribute(
            mDocument->allocate_attribute("title", mDocument->allocate_string(title.c_str())));
        copy->append_node(child);
    }
    mDocument->append_node(copy);
    mNode = copy;
}

ZamZoneBinding::~ZamZoneBinding() = default;

std::uint32_t ZamZoneBinding::FindParamId(const std::string& name, const std::string& paramName,
                                          JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    bool internal = false;
    // An unset mGetParamId counts as an unknown name. The cast turns an answer of -1 into
    // 0xFFFFFFFF, so both cases meet in the one test below.
    const auto id = shared.mGetParamId
                        ? static_cast<std::uint32_t>(shared.mGetParamId(name, paramName, internal))
                        : 0xFFFFFFFFu;
    if (id == 0xFFFFFFFFu)
        ThrowCException(name + ": no parameter " + paramName, {kSource});
    return id;
}

std::uint32_t ZamZoneBinding::GetSingleParamId(const std::string& name,
                                               JuceVelkaroLib::DeclarativeUI::SShared& shared,
                                               const char* source) const
{
    constexpr std::uint32_t kNone = JuceVelkaroLib::DeclarativeUI::IViewControlled::kNoParamId;
    const auto parameters =
        JuceVelkaroLib::DeclarativeUI::ParametersAttributes::ReadParameterAttributes(GetNode(), name, shared);
    // A currentParamId of -1 means there is no current parameter, so the first bound id is used;
    // an empty list gives kNone and ends in the exception.
    const std::uint32_t id = parameters.currentParamId != -1
                                 ? static_cast<std::uint32_t>(parameters.currentParamId)
                             : parameters.paramIds.empty() ? kNone
                                                           : parameters.paramIds.front();
    if (id == kNone)
        ThrowCException("Missing parameters for component '" + name + "' ", {source});
    return id;
}

std::string ZamZoneBinding::ParamName(int zone, const std::string& suffix)
{
    return "KeyboardZone" + std::to_string(zone) + "_" + suffix;
}

int ZamZoneBinding::ReadZone(const Node& node, const std::string& name,
                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(&node, shared);
    if (!element.Has(ZamElementNames::kZoneAttribute))
        return 0;
    const double zone = element.Double(ZamElementNames::kZoneAttribute, 0.0, 1.0e9);
    // The range test is negated so that a NaN, which fails both comparisons, is rejected too. A
    // zone of 2.5 lies in the range but differs from its floor, 2, so it throws as well.
    if (!(zone >= 1.0 && zone <= kZoneCount) || zone != std::floor(zone))
        ThrowCException(name + ": zone must be a whole number from 1 to " + std::to_string(kZoneCount),
                        {kSource});
    return static_cast<int>(zone);
}

} // namespace Velkaro::Zam
