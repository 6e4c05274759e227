#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/Cable.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The component of "cablemanager": owns the cable settings record for its
// whole life, its current cable and its list of cables, and steps them on a
// 25 ms timer with the pointer as the finger. Cables are destroyed before
// the record they point to.
class CableManager : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    explicit CableManager(const std::string& name);
    ~CableManager() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // The element's own attributes (no predefined style), in this order:
    // "gravity", "spring_damping", "air_damping", "spring_strength",
    // "delta_time", "finger_active", "finger_size", "finger_strength",
    // "cable_tension", "mass"; an absent one keeps its default.
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;

    const SCablePhysics& GetPhysics() const noexcept { return *mPhysics; }
    Cable& GetCurrentCable() noexcept { return *mCurrentCable; }
    // 0 idle; 1 to 3 while a child's press drags a cable.
    void SetDragState(int state) noexcept { mDragState = state; }
    bool IsButtonDown() const noexcept { return mButtonDown; }

    void timerCallback() override;

private:
    // Declared first: the cables below point to it and go before it.
    std::unique_ptr<SCablePhysics> mPhysics;
    std::unique_ptr<Cable> mCurrentCable;
    std::vector<std::unique_ptr<Cable>> mCables;
    int mDragState = 0;
    bool mButtonDown = false;
};

// Registers "cablemanager" (composition root).
void RegisterCableManagerFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
