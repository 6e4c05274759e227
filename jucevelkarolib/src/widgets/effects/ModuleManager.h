#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "modulemanager": places its child modules into slots. Each slot is a
// discrete parameter whose item names the module in it ("empty-index" for
// none). Modules some slot selects are shown at their slot's x, the others
// hidden; a module lives in one slot at most (choosing it elsewhere empties
// its old slot). "ModuleChanged" (module, 1 shown / 0 hidden) announces
// every placement.
class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws Velkaro::CException for fewer than two slot parameters.
    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& paramIds, int emptyIndex);
    ~ModuleManager() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    // Re-places every occupied slot's module after a change of one slot.
    virtual void UpdateViewFromModel(std::uint32_t paramId);

    std::size_t GetModuleCount() const noexcept { return mModules.size(); }
    int GetSlotModule(std::size_t slot) const { return mSlotModules.at(slot); }

private:
    int SlotItem(std::size_t slot);
    bool SomeSlotHolds(int module);
    void Announce(int module, bool shown);
    float EmptyValue() const;

    int mEmptyIndex;
    float mSlotWidth = 0.0f;
    std::vector<std::uint32_t> mParamIds;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<int> mSlotModules;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int>> mModuleChanged;
};

} // namespace Velkaro::JuceVelkaroLib
