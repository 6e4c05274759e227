#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::WrapperLib
{
class IUndoSystem;
}

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// "abcomparison": two versions of the instrument's parameters, A and B, for
// comparing two sounds. The version on display lives in the parameters;
// the other one is kept here. "SwitchStates" exchanges them and
// "DuplicateState" copies the one on display into the kept one; each is a
// step of the undo history ("Switch A / B", "Duplicate A / B"), and the undo
// or redo of a switch also flips the "ABView" parameter. The compared set is
// the slot's host-visible parameters up to "LastVSTParam" and its internal
// ones up to "LastInternalParam", less meters and the bypass; "ABView" is
// bound last and not compared. Data parameters keep up to kMaxDataBytes,
// each version with its own length. "StartSwitchingStates" is 1 before the
// first write of a switch and 0 after the last. The kept version lives only
// here: it is not part of presets or of the plug-in state. The history's
// steps that call this object are purged with it. GUI message thread only.
class ABComparison : public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/presets/ABComparison";
    static constexpr std::size_t kMaxDataBytes = 5120;
    static constexpr std::uint32_t kSlotIdStride = 1000000u;
    static constexpr std::uint32_t kInternalBit = 0x80000000u;

    // The last bound id is "ABView"; every other id is compared.
    ABComparison(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds);
    ~ABComparison() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    // The compared ids: the slot of lastVst from its first id to lastVst and,
    // when lastInternal is internal, its slot's internal ids up to it; ids
    // without a controller, meters and the bypass are left out.
    static std::vector<std::uint32_t> ComparedIds(DeclarativeUI::IParameterControllerGenerator& generator,
                                                  std::uint32_t lastVst, std::uint32_t lastInternal);

    void SwitchStates();
    void DuplicateCurrentState();

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void InitAfterAllGUILoaded(juce::Component*) override;

    bool IsSwitching() const noexcept { return mSwitching; }
    std::uint32_t GetABViewParamId() const noexcept { return mABViewParamId; }
    // The kept version, for tests and displays: false for an id that is not
    // compared (or not of that kind).
    bool GetStoredValue(std::uint32_t paramId, float& value) const;
    bool GetStoredData(std::uint32_t paramId, std::vector<std::uint8_t>& data) const;
    std::size_t GetValueCount() const noexcept { return mCurrentValues.size(); }
    std::size_t GetDataCount() const noexcept { return mCurrentData.size(); }

private:
    using Data = std::vector<std::uint8_t>;
    // An ordered map from parameter id, laid out flat: sorted by id, one
    // pair per id. A switch walks them all side by side.
    template <typename T> using ById = std::vector<std::pair<std::uint32_t, T>>;

    WrapperLib::IUndoSystem* History() const;
    // The undo and redo of a switch.
    bool SwitchBack();
    void ApplySwitch();
    void Mirror(std::uint32_t paramId);
    static Data BoundedData(DeclarativeUI::IParameterController& controller);

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    // The compared parameters' controllers, by id: of the value parameters
    // and of the data parameters.
    ById<DeclarativeUI::IParameterController*> mValueControllers;
    ById<DeclarativeUI::IParameterController*> mDataControllers;
    // The version on display as last seen, and the kept one.
    ById<float> mCurrentValues;
    ById<float> mStoredValues;
    ById<Data> mCurrentData;
    // A second mirror of the data on display: the scratch of a switch.
    ById<Data> mSwapData;
    ById<Data> mStoredData;
    bool mSwitching = false;
    std::uint32_t mABViewParamId = kNoParamId;
    // The history this object recorded steps in, purged of them at the end.
    WrapperLib::IUndoSystem* mRecordedIn = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mStartSwitchingStates;
};

void RegisterABComparisonActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
