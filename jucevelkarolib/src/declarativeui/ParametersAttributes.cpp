/*
 * Turns the parameter references of a widget's XML element into a record, and later applies that
 * record to the widget's bindings. Reading collects the ids of an index range first, then those of
 * child elements, then the single reference, and ReadParamIdAttribute resolves them one at a time
 * through the build context. InitViewControlled and ApplyParamTooltip take the finished record
 * once the widget exists. The context is shared by all of these steps: reading a range changes its
 * constants, and they are not put back afterwards.
 */
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

using Node = ParametersAttributes::Node;
using Attribute = ParametersAttributes::Attribute;

// Goes into the text constants, so that it can be replaced inside a reference; the two range
// limits below go into the numeric constants.
constexpr const char* kParamIndexConstant = "PARAM_IDX";
constexpr const char* kParamMinConstant = "PARAM_MIN";
constexpr const char* kParamMaxConstant = "PARAM_MAX";

// The lines the parameter attributes' build messages have always named.
constexpr int kNoAttributeLine = 34;
constexpr int kUnknownParamLine = 48;
constexpr int kIndexMinLine = 108;
constexpr int kIndexMaxLine = 113;
constexpr int kIndexConstantLine = 128;
constexpr int kDefaultParameterLine = 176;

// The leading decimal integer of a text (blanks and a sign allowed); nullopt
// when there is none or it does not fit 32 bits.
std::optional<std::int32_t> LeadingInt(const std::string& text)
{
    // strtoll reports overflow through errno and does not reset it on success, so a leftover
    // ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // No digits leave end at the start of the text. "12abc" gives 12, "abc" gives nullopt, and
    // "3000000000" fits a long long but not 32 bits, so it gives nullopt too.
    if (end == text.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// -1 stands for an unknown reference, which is also the answer while the context has no resolver
// installed.
std::int32_t Resolve(SShared& context, const std::string& name, const std::string& text, bool& internal)
{
    return context.mGetParamId ? context.mGetParamId(name, text, internal) : -1;
}

} // namespace

ParametersAttributes ParametersAttributes::ReadParamIdAttribute(const Node& node, const std::string& name,
                                                                const Attribute* attribute, SShared& context)
{
    // Works on a fresh record, so the tooltip fields and lists come back with their defaults.
    // Callers that assign the result over their own record lose what they had set there.
    ParametersAttributes result;
    if (attribute == nullptr)
        ThrowCException("No parameter attribute for node " + name, {kSource, kNoAttributeLine});
    result.paramText =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), context.mTextConstants);
    // Only a leading number above 0 turns the flag on: "1" does, while "0", "-1" and "true" do
    // not. It is read before resolving because the resolver is given the flag.
    if (const Attribute* internal = node.first_attribute("internal"))
        result.internal = LeadingInt(xml_tools::ValueOf(*internal)).value_or(0) > 0;

    result.currentParamId = Resolve(context, name, result.paramText, result.internal);
    if (result.currentParamId == -1)
    {
        // The strict check comes before the decimal fallback, so a strict build also refuses a
        // plain number the resolver does not know.
        if (context.mStrictParamIds)
            ThrowCException("Param id not found " + result.paramText, {kSource, kUnknownParamLine});
        // "17" becomes id 17; "cutoff" has no leading number and stays -1.
        result.currentParamId = LeadingInt(result.paramText).value_or(-1);
    }
    return result;
}

ParametersAttributes ParametersAttributes::ReadParameterAttributes(const Node& node, const std::string& name,
                                                                   SShared& context,
                                                                   const std::string& attributeName)
{
    ParametersAttributes result;
    // Ids and names are gathered outside the record because each ReadParamIdAttribute call below
    // replaces the record as a whole; they are moved in at the very end.
    std::vector<std::uint32_t> ids;
    std::vector<std::string> names;

    if (const Attribute* multi = node.first_attribute("multi-param"))
    {
        const Attribute* minimum = node.first_attribute("param-idx-min");
        UIBuilderUtils::CheckRequiredAttribute(minimum, kSource, kIndexMinLine, "param-idx-min", "");
        // The limit is read as written, without resolving constants, and a text without a leading
        // number counts as 0.
        const std::int32_t first = LeadingInt(xml_tools::ValueOf(*minimum)).value_or(0);
        // Both limits are stored before any reference of the range is read, and they stay in the
        // context after this method returns.
        context.mNumericConstants[kParamMinConstant] = first;

        const Attribute* maximum = node.first_attribute("param-idx-max");
        UIBuilderUtils::CheckRequiredAttribute(maximum, kSource, kIndexMaxLine, "param-idx-max", "");
        const std::int32_t last = LeadingInt(xml_tools::ValueOf(*maximum)).value_or(0);
        context.mNumericConstants[kParamMaxConstant] = last;

        // Checked before the loop, which gives this constant a new value each round. An empty
        // range is refused as well when the constant is undefined.
        if (context.mTextConstants.count(kParamIndexConstant) == 0)
            ThrowCException(std::string(kParamIndexConstant) +
                                " need to be defined as string when using multi-param",
                            {kSource, kIndexConstantLine});

        // 64-bit counter: a range ending at the largest int must still end.
        for (std::int64_t index = first; index <= last; ++index)
        {
            // The index has to be in place before the read, since the same attribute text is
            // resolved anew each round. Limits 2 and 4 give three rounds with "2", "3" and "4"; a
            // maximum below the minimum gives none.
            UIBuilderUtils::ApplyAliasMap({{kParamIndexConstant, std::to_string(index)}},
                                          context.mTextConstants);
            result = ReadParamIdAttribute(node, name, multi, context);
            // A reference that stayed unknown is entered too, its -1 becoming 4294967295, so the
            // range adds as many ids as names.
            ids.push_back(static_cast<std::uint32_t>(result.currentParamId));
            names.push_back(result.paramText);
        }
    }

    // Runs after the range, so the range's ids come first in the list and its first id is the one
    // picked below.
    AddMultipleParameterNodes(node, name, context, ids, names);

    // A single reference replaces the whole record, so the tooltip fields must be set after this.
    // Without one the first listed id becomes current: for ids 10, 11, 12 the loop leaves 12, and
    // this sets it back to 10. paramText still holds the text read last.
    if (const Attribute* single = node.first_attribute(attributeName.c_str()))
        result = ReadParamIdAttribute(node, name, single, context);
    else if (!ids.empty())
        result.currentParamId = static_cast<std::int32_t>(ids.front());

    // The reader also looks in the element's style, whereas the first_attribute calls above see
    // the element alone.
    const UIBuilderUtils::ElementReader element(&node, context);
    if (const Attribute* tooltip = element.Find("param-tooltip"))
        result.paramTooltip =
            LeadingInt(UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*tooltip), context.mTextConstants))
                .value_or(0) > 0;
    // Stored as 1 or 0 so that a given "no" stays distinct from kPopupNotGiven.
    if (const Attribute* popup = element.Find("param-tooltip-popup"))
        result.tooltipPopup =
            xml_tools::GetBoolWithVariables(popup, name, context.mNumericConstants, context.mTextConstants)
                ? 1
                : 0;
    if (const Attribute* tooltipName = element.Find("param-tooltip-name"))
        result.paramTooltipName =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*tooltipName), context.mTextConstants);

    result.paramIds = std::move(ids);
    result.paramNames = std::move(names);
    return result;
}

// The rebuild part is skipped when the record lists no ids, which leaves the existing bindings
// alone. The macro parameter and the tooltip name are handled in either case.
void ParametersAttributes::InitViewControlled(const Node& node, const std::string& name, SShared& context,
                                              const ParametersAttributes& attributes,
                                              IViewControlled& controlled, bool rebuild,
                                              ViewControlledExtras& extras)
{
    if (rebuild && !attributes.paramIds.empty())
    {
        // Must be taken before the loop below, which may overwrite binding 0.
        const bool hadBindings = controlled.GetBindingCount() != 0;
        const std::uint32_t remembered =
            hadBindings ? controlled.GetBinding(0).paramId : IViewControlled::kNoParamId;

        // The mixin cannot drop bindings: existing positions are rebound to
        // the record's ids (the generator moves their listeners), the rest
        // are appended with fresh controllers.
        const std::size_t kept = std::min(controlled.GetBindingCount(), attributes.paramIds.size());
        // With bindings 5, 6 and record ids 5, 7, 8, two positions are kept: the first is left as
        // it is, the second is rebound to 7, and Init receives only 8.
        for (std::size_t i = 0; i < kept; ++i)
            if (controlled.GetBinding(i).paramId != attributes.paramIds[i])
                controlled.SetParamIdForIndex(static_cast<long long>(i), attributes.paramIds[i], false);
        if (kept < attributes.paramIds.size())
            controlled.Init(std::vector<std::uint32_t>(
                attributes.paramIds.begin() + static_cast<std::ptrdiff_t>(kept), attributes.paramIds.end()));
        // Surplus bindings are logged and do not stop the build: three bindings against one id
        // leave the last two in place.
        if (controlled.GetBindingCount() > attributes.paramIds.size())
            GetLogger().Log("gui", CLog::Error, "[InitViewControlled] ", name, " keeps ",
                            controlled.GetBindingCount() - attributes.paramIds.size(),
                            " binding(s) beyond the ", attributes.paramIds.size(),
                            " parameter(s) of its element");

        // Looked up after rebinding, because the remembered id may have moved: 5, 6 rebound to 9,
        // 5 selects index 1. A negative answer for an id no longer bound becomes 0.
        int index = 0;
        if (hadBindings)
            index = std::max(0, controlled.GetParamIdxFromId(remembered));
        controlled.SelectParamIndex(index);

        // Reads the selection back, so a widget left without a usable current parameter fails here
        // and not at its first use.
        const int current = controlled.GetCurrentParamIndex();
        if (current < 0 ||
            controlled.GetBinding(static_cast<std::size_t>(current)).paramId == IViewControlled::kNoParamId)
            ThrowCException("Default Parameter (" + controlled.GetParamName(remembered) + ") not found ",
                            {kViewControlledSource, kDefaultParameterLine});
    }

    const UIBuilderUtils::ElementReader element(&node, context);
    if (const Attribute* macro = node.first_attribute("macro-param-id"))
    {
        bool internal = false;
        // The macro reference goes to the resolver as written, with no constants replaced and no
        // decimal fallback; an unknown one is passed on as -1.
        const std::int32_t id = Resolve(context, name, xml_tools::ValueOf(*macro), internal);
        extras.secondaryParamId = id;
        controlled.SetMacroParamId(id);
        // Without a generator the controller is set to null, while the id is still recorded.
        extras.secondaryController =
            context.mGenerator != nullptr
                ? context.mGenerator->CreateParameterController(static_cast<std::uint32_t>(id),
                                                                controlled.GetOwner(), &controlled)
                : nullptr;
    }
    // An absent attribute leaves the name already in extras unchanged.
    if (const Attribute* tooltipName = element.Find("param-tooltip-name"))
        extras.paramTooltipName =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*tooltipName), context.mTextConstants);
}

bool ParametersAttributes::ApplyParamTooltip(const ParamTooltipManager* tooltipManager,
                                             const ParametersAttributes& attributes,
                                             ViewControlledExtras& extras)
{
    // Leaves before extras is touched, so a popup attribute has no effect when the tooltip is off.
    if (tooltipManager == nullptr || !attributes.paramTooltip)
        return false;
    // kPopupNotGiven must not reach the optional flag, where it would read as an explicit false.
    if (attributes.tooltipPopup != kPopupNotGiven)
        extras.tooltipPopup = attributes.tooltipPopup == 1;
    return true;
}

int ParametersAttributes::FindParamName(const std::string& text) const
{
    // The first match wins among equal names. The position counts names, and it can differ from
    // the position in paramIds when a child element has no title.
    for (std::size_t i = 0; i < paramNames.size(); ++i)
        if (paramNames[i] == text)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::uint32_t> ParametersAttributes::ListedOrCurrentIds() const
{
    // Covers two cases with one return: a filled list, or an empty one when there is no current id
    // either.
    if (!paramIds.empty() || currentParamId == -1)
        return paramIds;
    return {static_cast<std::uint32_t>(currentParamId)};
}

void AddMultipleParameterNodes(const rapidxml::xml_node<char>& node, const std::string& text,
                               SShared& context, std::vector<std::uint32_t>& ids,
                               std::vector<std::string>& names)
{
    // Declared before it is assigned so that the lambda can refer to itself for nested elements.
    UIBuilderUtils::ElementHandler handler;
    handler = [&](const Node& element)
    {
        const std::string elementName = xml_tools::NameOf(element);
        if (elementName == "multiple_params")
        {
            const Attribute* param = element.first_attribute("param");
            UIBuilderUtils::CheckRequiredAttribute(param, ParametersAttributes::kSource, __LINE__, "param",
                                                   "");
            // The id is added even when the element has no title, so names can fall behind ids.
            ids.push_back(static_cast<std::uint32_t>(
                ParametersAttributes::ReadParamIdAttribute(element, text, param, context).currentParamId));
            if (const Attribute* title = element.first_attribute("title"))
                names.push_back(
                    UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), context.mTextConstants));
        }
        else if (elementName == "params")
        {
            // The copy still captures ids and names by reference, so nested elements append to the
            // same lists, in document order.
            const UIBuilderUtils::ElementHandler copy = handler;
            UIBuilderUtils::PreprocessXmlNodeWith(element, context, copy, 0);
        }
    };
    UIBuilderUtils::PreprocessXmlNodeWith(node, context, handler, 0);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
