#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "effect-pedals": a pedal board. Its children are the pedal ("Pedal" in the
// name) and effect ("Effect") pictures; bound parameters choose the output
// mode, the pedal and the effect of each slot. The board shows the chosen
// pedal and effects, moves each effect to its slot and shows the cable
// pictures joining the active positions, from the input to the (normal or
// direct) output. It draws nothing itself. Item indexes that name no
// picture show none.
class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Pictures
    {
        std::string in;
        std::vector<std::string> out;
        std::vector<std::string> directOut;
        std::vector<std::string> link;
        std::string noStomp;
        std::string noStompDirect;
    };

    // Throws Velkaro::CException for fewer than two ids.
    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, float slotWidth, const Pictures& pictures);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;

    const std::vector<int>& GetActivePositions() const noexcept { return mActivePositions; }
    // The cables that exist (their picture was found), by name.
    SmartComponent* FindCable(const std::string& name) const;
    std::vector<std::string> VisibleCables() const;

private:
    int IndexOf(std::uint32_t paramId);
    SmartComponent* AddCable(const std::string& name, const std::string& picture, juce::Rectangle<int> bounds,
                             bool front, const char* missing, int site);
    std::vector<SmartComponent*> AllCables() const;

    std::vector<SmartComponent*> mPedals;
    std::vector<SmartComponent*> mEffects;
    float mSlotWidth;
    int mPositionCount;
    std::vector<int> mActivePositions;
    Pictures mPictures;
    std::vector<SmartComponent*> mInCables;
    std::vector<SmartComponent*> mOutCables;
    std::vector<SmartComponent*> mDirectOutCables;
    std::vector<std::vector<SmartComponent*>> mLinkCables;
    SmartComponent* mNoStompCable = nullptr;
    SmartComponent* mNoStompDirectCable = nullptr;
    std::uint32_t mOutputModeParamId;
    std::uint32_t mPedalParamId;
    std::vector<std::uint32_t> mSlotParamIds;
};

} // namespace Velkaro::JuceVelkaroLib
