#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "stomps": a chain of effect slots. Each slot's discrete parameter names
// the effect type standing in it, and the slot shows its child component
// for that type ("Effect<d>" children belong to slot d, in item order). An
// effect stands in one slot at most: choosing one that another slot holds
// swaps the two. Between the "Start Loading Stomps" and "Stop Loading
// Stomps" markers a preset loads; at its end empty slots get unused effects
// and unused effects' controls return to their defaults.
class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws Velkaro::CException for fewer ids than slots.
    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& paramNames, int slots,
           int emptyIndex);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    // Shows the chosen effect of every slot and hides the rest.
    void ShowEffects();

    const std::vector<std::vector<SmartComponent*>>& GetSlotEffects() const noexcept { return mSlotEffects; }
    bool IsLoading() const noexcept { return mLoading; }

private:
    int ItemOf(std::uint32_t paramId);
    bool SomeSlotHolds(int item);
    void EndLoading();
    void ResetEffectControls(int item);

    std::vector<std::vector<SmartComponent*>> mSlotEffects;
    int mNbEffects;
    std::vector<std::uint32_t> mEffectParamIds;
    std::map<std::uint32_t, float> mLastValues;
    bool mReady = false;
    bool mLoading = false;
    std::uint32_t mStartLoadingParamId = kNoParamId;
    std::uint32_t mStopLoadingParamId = kNoParamId;
    int mEmptyIndex;
};

} // namespace Velkaro::JuceVelkaroLib
