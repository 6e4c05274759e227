#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"

namespace Velkaro::JuceVelkaroLib
{
class ParamTooltipManager;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

struct SShared;
class IViewControlled;

// What a bound widget keeps of its element besides its bindings: the
// secondary (macro) controller, the parameter tooltip name and the
// tooltip-popup flag. The widget owns it beside its IViewControlled part.
struct ViewControlledExtras
{
    std::unique_ptr<IParameterController> secondaryController;
    // Id the secondary controller was made for; -1 when the resolver knew none.
    std::int32_t secondaryParamId = -1;
    std::string paramTooltipName;
    // Unset until a "param-tooltip-popup" attribute said otherwise.
    std::optional<bool> tooltipPopup;
};

// The parameter binding of a widget element, read before the widget exists
// and applied to its IViewControlled part afterwards. References (names or
// decimal numbers) are resolved through the build context's resolver, which
// the builder installs. Every failure is a Velkaro::CException. GUI message
// thread only, while the editor is built.
struct ParametersAttributes
{
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    static constexpr const char* kSource = "jucevelkarolib/src/DeclarativeUI/ParametersAttributes";
    // Where the rebuilt-selection failure is reported from.
    static constexpr const char* kViewControlledSource = "jucevelkarolib/src/DeclarativeUI/IViewControlled";
    // tooltipPopup value when no attribute gave it.
    static constexpr std::int32_t kPopupNotGiven = 2;

    // The resolved text of the reference read last.
    std::string paramText;
    // -1: none.
    std::int32_t currentParamId = -1;
    std::vector<std::uint32_t> paramIds;
    std::vector<std::string> paramNames;
    // The reference names an internal (not host-visible) parameter.
    bool internal = false;
    bool paramTooltip = true;
    // kPopupNotGiven, or the 1 / 0 of "param-tooltip-popup".
    std::int32_t tooltipPopup = kPopupNotGiven;
    // "param-tooltip-name" (element, then its style), constants resolved: the
    // name the read-out gives the widget's parameter instead of the
    // parameter's own; empty when not given.
    std::string paramTooltipName;

    // Every parameter attribute of a widget element: "multi-param" with its
    // index range, the "multiple_params" children, the single reference named
    // attributeName and the tooltip attributes (element, then its style).
    static ParametersAttributes ReadParameterAttributes(const Node& node, const std::string& name,
                                                        SShared& context,
                                                        const std::string& attributeName = "param");

    // One reference held by attribute (null throws). Lists stay empty. A text
    // the resolver does not know reads as a decimal id unless the build is
    // strict, where it throws.
    static ParametersAttributes ReadParamIdAttribute(const Node& node, const std::string& name,
                                                     const Attribute* attribute, SShared& context);

    // Applies a record and the element's remaining parameter attributes.
    // With rebuild (and ids in the record) the bindings are remade from the
    // record's ids, keeping the previously first parameter selected when it
    // is still bound, else the first.
    static void InitViewControlled(const Node& node, const std::string& name, SShared& context,
                                   const ParametersAttributes& attributes, IViewControlled& controlled,
                                   bool rebuild, ViewControlledExtras& extras);

    // Whether the widget is to be handed to the parameter tooltip manager
    // (the caller adds it); sets the extras' popup flag when the element gave
    // one. False without a manager or with the tooltip off.
    static bool ApplyParamTooltip(const ParamTooltipManager* tooltipManager,
                                  const ParametersAttributes& attributes, ViewControlledExtras& extras);

    // Position of text among paramNames, -1 when absent.
    int FindParamName(const std::string& text) const;
    // The parameters a widget binds: the listed ids; the single reference
    // alone when none is listed; none when neither was given.
    std::vector<std::uint32_t> ListedOrCurrentIds() const;
};

// Appends the ids of node's "multiple_params" children (through nested
// "params" and the preprocessing directives) to ids, and the titles of those
// that have one to names; the two lists may therefore differ in length.
void AddMultipleParameterNodes(const rapidxml::xml_node<char>& node, const std::string& text,
                               SShared& context, std::vector<std::uint32_t>& ids,
                               std::vector<std::string>& names);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
