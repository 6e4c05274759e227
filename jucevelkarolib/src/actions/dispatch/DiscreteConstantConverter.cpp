/*
 * Sends one preset entry of a converter's list each time a destination is connected. Create reads
 * the children first and then the constant, and ConnectDestination leaves both the connecting and
 * the conversion to the base class.
 */
#include "jucevelkarolib/src/actions/dispatch/DiscreteConstantConverter.h"

#include <algorithm>
#include <stdexcept>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

DiscreteConstantConverter::DiscreteConstantConverter(const std::string& name, EType type,
                                                     std::vector<SChildInfo> children, std::int32_t constant)
    : DiscreteSignalConverter(name, type, std::move(children)), mConstant(constant)
{
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
DiscreteConstantConverter::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    EType type = kString;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(*node, shared, "discrete_signal_converter", type, children);
    // At most the number of entries: a constant one past the last entry is
    // accepted and converts to nothing.
    const std::uint64_t bound = children.size();
    // Has to follow the reading of the children, because their count is its limit. With no
    // children only 0 remains, and a string converter then sends the text "0".
    const std::uint64_t constant = UIBuilderUtils::GetBoundedAttribute("constant", node, shared, bound, "");
    return std::make_unique<DiscreteConstantConverter>(name, type, std::move(children),
                                                       static_cast<std::int32_t>(constant));
}

// The connection comes first, since a signal sent before it would miss the new slot. Convert runs
// whatever the result, and destinations connected earlier receive the entry again.
bool DiscreteConstantConverter::ConnectDestination(DeclarativeUI::Slots& destination,
                                                   const std::string& slotName)
{
    const bool connected = DiscreteSignalConverter::ConnectDestination(destination, slotName);
    Convert(mConstant);
    return connected;
}

} // namespace Velkaro::JuceVelkaroLib
