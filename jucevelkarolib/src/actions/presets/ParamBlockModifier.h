#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class IParameterController;
} // namespace DeclarativeUI

// "param_block_modifier": reset, copy, cut and swap of whole repeated
// parameter blocks (named as the block selector names them). It binds every
// parameter of every managed block and writes values, never bindings.
// Parameters listed under "copy_ignore" / "swap_ignore" keep their values
// in copies / swaps. A bad index is logged and changes nothing. GUI message
// thread only.
class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/ParamBlockModifier";

    // One "block-start-param" pattern: parameter k of block b has the id
    // mFirstParamId + b x mBlockSize + k.
    struct BlockTarget
    {
        std::uint32_t mFirstParamId = 0;
        std::uint32_t mBlockSize = 0;
        // Ids of block 0, sorted ascending.
        std::vector<std::uint32_t> mCopyIgnore;
        std::vector<std::uint32_t> mSwapIgnore;
    };

    ParamBlockModifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::vector<std::uint32_t> paramIds, std::vector<BlockTarget> targets,
                       std::int32_t maxIndex);
    ~ParamBlockModifier() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ResetBlock(int index);
    void CopyPasteBlock(int source, int destination);
    void CutPasteBlock(int source, int destination);
    void SwapBlock(int left, int right);

    void OnParameterChanged(std::uint32_t) override {}
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    std::int32_t GetMaxIndex() const noexcept { return mMaxIndex; }
    const std::vector<BlockTarget>& GetBlockTargets() const noexcept { return mBlockTargets; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    bool CheckIndex(int index, const char* operation);
    bool CheckIndices(int a, int b, const char* operation);
    void ResetParameter(std::uint32_t paramId);
    void CopyParameter(std::uint32_t source, std::uint32_t destination);

    std::vector<BlockTarget> mBlockTargets;
    std::int32_t mMaxIndex = -1;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mBeforePasteSignal;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mAfterPasteSignal;
};

void RegisterParamBlockModifierActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
