/*
 * Keeps a row of effect slots consistent with their discrete parameters. After the children have
 * loaded, they are sorted into lists per slot, and from then on each slot change may swap effects
 * between slots before the visible children are chosen again. mLastValues remembers the value each
 * slot had before a change, which is what a swap hands to the other slot. The end of a preset load
 * goes through EndLoading instead, which fills empty slots and resets unused effects.
 */
#include "jucevelkarolib/src/widgets/effects/Stomps.h"

#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

// The member list runs before the check in the body, so a negative count is raised to 0 here; cast
// directly to size_t it would ask for an enormous vector.
Stomps::Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& paramNames,
               int slots, int emptyIndex)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      mSlotEffects(static_cast<std::size_t>(std::max(slots, 0))), mNbEffects(slots), mEmptyIndex(emptyIndex)
{
    if (slots < 0 || paramIds.size() < static_cast<std::size_t>(slots))
        ThrowCException("stomps " + name + " needs " + std::to_string(slots) + " slot parameters, has " +
                            std::to_string(paramIds.size()),
                        {"widgets/Stomps"});
    mEffectParamIds.assign(paramIds.begin(), paramIds.begin() + slots);
    // The names pair with the ids only when every entry has one.
    for (std::size_t i = 0; paramNames.size() == paramIds.size() && i < paramIds.size(); ++i)
    {
        if (paramNames[i] == "Stop Loading Stomps")
            mStopLoadingParamId = paramIds[i];
        else if (paramNames[i] == "Start Loading Stomps")
            mStartLoadingParamId = paramIds[i];
    }
}

std::unique_ptr<DeclarativeUI::SmartComponent> Stomps::Create(const Node* node, const std::string& name,
                                                              DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for stomps " + name, {"widgets/Stomps"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const auto* slots = node->first_attribute("nb-effects");
    UIBuilderUtils::CheckRequiredAttribute(slots, "widgets/Stomps", __LINE__, "nb-effects", "");
    // Without the attribute the index stays -1, which equals no item counted from 0.
    int emptyIndex = -1;
    if (const auto* empty = node->first_attribute("empty-index"))
        emptyIndex = std::atoi(xml_tools::ValueOf(*empty).c_str());
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    return std::make_unique<Stomps>(name, shared.mGenerator, ids, parameters.paramNames,
                                    std::atoi(xml_tools::ValueOf(*slots).c_str()), emptyIndex);
}

int Stomps::ItemOf(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetItemIndex();
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (unsigned i = 0; i < GetAttachedComponentCount(); ++i)
    {
        SmartComponent* child = GetAttachedComponent(i);
        if (child == nullptr)
            continue;
        const std::string name = child->getName().toStdString();
        if (name.size() < 6 || name.rfind("Effect", 0) != 0)
            continue;
        // The slot number is the last character of the name alone: "Effect3" goes to slot 3, and
        // no slot above 9 can receive children.
        const int slot = std::stoi(name.substr(name.size() - 1));
        if (slot < 1 || slot > mNbEffects)
            continue;
        // The position in this list is the item index, so the order in which the children are
        // attached decides which effect each one stands for.
        mSlotEffects[static_cast<std::size_t>(slot - 1)].push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    for (const std::uint32_t id : mEffectParamIds)
        mLastValues[id] = GetParameterController(id)->GetValue();
    // Changes that arrive earlier are ignored, since the slot lists and remembered values they
    // rely on are not yet complete.
    mReady = true;
}

void Stomps::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
}

void Stomps::ShowEffects()
{
    // Everything is hidden first, so a slot whose item has no child component ends up showing
    // nothing.
    for (const auto& slot : mSlotEffects)
        for (SmartComponent* effect : slot)
            effect->setVisible(false);
    for (std::size_t s = 0; s < mEffectParamIds.size() && s < mSlotEffects.size(); ++s)
    {
        const int item = ItemOf(mEffectParamIds[s]);
        if (item >= 0 && static_cast<std::size_t>(item) < mSlotEffects[s].size())
            mSlotEffects[s][static_cast<std::size_t>(item)]->setVisible(true);
    }
}

bool Stomps::SomeSlotHolds(int item)
{
    // The map supplies only the slot ids; the items are read from the controllers, so the answer
    // reflects their present state, not the remembered values.
    for (const auto& entry : mLastValues)
        if (ItemOf(entry.first) == item)
            return true;
    return false;
}

void Stomps::OnParameterChanged(std::uint32_t paramId)
{
    if (!mReady || paramId == kNoParamId)
        return;
    if (paramId == mStopLoadingParamId)
    {
        mLoading = false;
        EndLoading();
        return;
    }
    if (paramId == mStartLoadingParamId)
        mLoading = true;
    const auto slot = std::find(mEffectParamIds.begin(), mEffectParamIds.end(), paramId);
    if (slot == mEffectParamIds.end())
        return;
    const auto s = static_cast<std::size_t>(slot - mEffectParamIds.begin());
    const int item = ItemOf(paramId);
    // Only this button step is held back during a load; the swap below still runs.
    if (item >= 0 && static_cast<std::size_t>(item) < mSlotEffects[s].size() && !mLoading)
    {
        SmartComponent* effect = mSlotEffects[s][static_cast<std::size_t>(item)];
        if (auto* button = dynamic_cast<Button*>(effect->FindChild(effect->GetText(), false, 0)))
            button->SetToggleState(true);
    }
    const float value = GetParameterController(paramId)->GetValue();
    const float previous = mLastValues.count(paramId) != 0 ? mLastValues[paramId] : 0.0f;
    // Record the new value first: the swap below may come straight back.
    mLastValues[paramId] = value;
    // Several slots may be empty at once, so the empty item is exempt. Example: slot 1 holds item
    // 2 and slot 2 holds item 3. Choosing 3 in slot 1 finds it in slot 2, which is given slot 1's
    // previous value, item 2. Its remembered value is set before the write, so a callback from
    // that write finds nothing left to swap.
    if (item != mEmptyIndex)
        for (auto& entry : mLastValues)
            if (entry.first != paramId && ItemOf(entry.first) == item)
            {
                entry.second = previous;
                SetParamValue(entry.first, false, previous);
            }
    ShowEffects();
}

void Stomps::ResetEffectControls(int item)
{
    if (mSlotEffects.empty() || item < 0 || static_cast<std::size_t>(item) >= mSlotEffects.front().size())
        return;
    // Works through the first slot's component for the item, and only its directly attached
    // children; parameters bound solely in another slot's component keep their values.
    SmartComponent* effect = mSlotEffects.front()[static_cast<std::size_t>(item)];
    for (unsigned i = 0; i < effect->GetAttachedComponentCount(); ++i)
        if (auto* bound = dynamic_cast<IViewControlled*>(effect->GetAttachedComponent(i)))
            bound->ResetAllParams(true);
}

void Stomps::EndLoading()
{
    for (const std::uint32_t id : mEffectParamIds)
    {
        if (ItemOf(id) != mEmptyIndex)
            continue;
        const int n = GetParameterController(id)->GetItemCount();
        for (int i = 0; i < n; ++i)
        {
            if (i == mEmptyIndex || SomeSlotHolds(i))
                continue;
            // Maps an item to its normalised value: item 2 of 5 gives 2 / 4 = 0.5. A single item
            // would divide by zero, hence the separate case.
            const float value = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
            mLastValues[id] = value;
            SetParamValue(id, false, value);
            ResetEffectControls(i);
            break;
        }
    }
    const int count =
        mEffectParamIds.empty() ? 0 : GetParameterController(mEffectParamIds.front())->GetItemCount();
    // Items placed in a slot are passed over here, so the effects the preset loaded keep their
    // settings.
    for (int i = 0; i < count; ++i)
        if (i != mEmptyIndex && !SomeSlotHolds(i))
            ResetEffectControls(i);
    ShowEffects();
}

} // namespace Velkaro::JuceVelkaroLib
