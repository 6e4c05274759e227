/*
 * Turns each change of a watched parameter into an item index and updates that item's disabled
 * state in every target combo box. Create reads the parameters, the target boxes and the shared
 * values from XML, and the object then listens to each box so that it learns of its deletion.
 * OnParameterChanged relies on the last index remembered for each parameter to know which item to
 * release.
 */
#include "jucevelkarolib/src/actions/dispatch/ExclusiveComboboxValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& name,
                                               IParameterControllerGenerator* generator,
                                               const std::vector<std::uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name)
{
    // The list must not be empty; Create checks this before constructing. One count serves all
    // parameters because an index taken from one of them is applied to every box.
    mItemCount = GetParamItemCount(paramIds.front());
    for (const std::uint32_t id : paramIds)
    {
        // -1 means no item has been taken yet, so the first change releases nothing.
        mLastItems[id] = -1;
        if (GetParamItemCount(id) != mItemCount)
            ThrowCException("[ExclusiveComboboxValue] Not all the parameters have the same number of items",
                            {"ExclusiveComboboxValue"});
    }
}

ExclusiveComboboxValue::~ExclusiveComboboxValue()
{
    for (Combobox* target : mTargets)
        if (target != nullptr)
            target->RemoveListener(this);
}

std::unique_ptr<ISmartComponentListener>
ExclusiveComboboxValue::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const ParametersAttributes parameters =
        ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    if (parameters.paramIds.empty())
        ThrowCException("Init failed, no param id defined for component", {kSource});
    auto action = std::make_unique<ExclusiveComboboxValue>(name, shared.mGenerator, parameters.paramIds);
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string childName = xml_tools::NameOf(*child);
        if (childName == "multiple_params")
            continue;
        if (childName != "combobox")
            ThrowCException("[ExclusiveComboboxValue] Unknown node " + childName, {"Create"});
        const auto* title = child->first_attribute("title");
        UIBuilderUtils::CheckRequiredAttribute(title, kSource, __LINE__, "title", "");
        const std::string targetName = xml_tools::ValueOf(*title);
        const auto found = shared.mComponents.find(targetName);
        if (found == shared.mComponents.end())
            ThrowCException("The ExclusiveComboboxValue target component " + targetName +
                                " has not been found.",
                            {kSource});
        // A name that is not found throws, but a component that exists and is not a Combobox is
        // passed over silently.
        if (auto* combobox = dynamic_cast<Combobox*>(found->second))
            action->AddTarget(combobox);
    }
    const UIBuilderUtils::ElementReader element(node, shared);
    if (const auto* values = element.Find("non-excl-values"))
    {
        const std::string text = xml_tools::ValueOf(*values);
        std::size_t start = 0;
        while (true)
        {
            // "1,3" gives the pieces "1" and "3". On the last piece comma is npos, and substr cuts
            // the oversized length at the end of the text.
            const std::size_t comma = text.find(',', start);
            action->mNonExclusive.insert(
                static_cast<std::uint32_t>(std::atoi(text.substr(start, comma - start).c_str())));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return action;
}

void ExclusiveComboboxValue::AddTarget(Combobox* combobox)
{
    combobox->AddListener(this);
    mTargets.push_back(combobox);
}

void ExclusiveComboboxValue::OnParameterChanged(std::uint32_t paramId)
{
    const float v = GetParamValue(paramId);
    const int n = mItemCount;
    int e = 0;
    if (n >= 1)
    {
        // The normalized value is scaled by the item count and truncated: with 4 items, 0.5 gives
        // 2, while 1.0 gives 4 and is clamped to 3. Non-finite products and those from 2.0e9 up
        // become 0 before the cast, since converting a float beyond the int range is undefined.
        const float product = v * static_cast<float>(n);
        e = std::isfinite(product)
                ? std::clamp(static_cast<int>(std::max(product, 0.0f) < 2.0e9f ? product : 0.0f), 0, n - 1)
                : 0;
    }
    const bool shared = mNonExclusive.count(static_cast<std::uint32_t>(e)) != 0;
    const auto last = mLastItems.find(paramId);
    const int l = last == mLastItems.end() ? 0 : last->second;
    for (Combobox* target : mTargets)
    {
        if (target == nullptr)
            continue;
        // The combo box keeps out-of-range indices out of its bits.
        if (l >= 0)
            target->SetItemDisabled(l, false);
        // This must follow the release of the old item. When the index has not changed, both calls
        // hit the same item and the last one decides its state.
        target->SetItemDisabled(e, !shared);
    }
    mLastItems[paramId] = e;
}

void ExclusiveComboboxValue::ComponentBeingDeleted(SmartComponent* component)
{
    for (Combobox*& target : mTargets)
        if (target != nullptr && static_cast<SmartComponent*>(target) == component)
        {
            // The entry is nulled, not erased; the change handler and the destructor skip null
            // targets and so never touch the deleted box.
            target = nullptr;
            return;
        }
}

} // namespace Velkaro::JuceVelkaroLib
