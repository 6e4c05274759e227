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

    struct Block
    {
        std::uint32_t firstId = 0;
        std::int32_t size = 0;
        // Ids of the first block, sorted ascending.
        std::vector<std::uint32_t> copyIgnore;
        std::vector<std::uint32_t> swapIgnore;
    };

    ParamBlockModifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::vector<std::uint32_t> paramIds, std::vector<Block> blocks, std::int32_t maxIndex);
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
    const std::vector<Block>& GetBlocks() const noexcept { return mBlockTargets; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    bool CheckIndex(int index, const char* operation);
    bool CheckIndices(int a, int b, const char* operation);
    // The controller of block b's parameter t in block index k, or null.
    DeclarativeUI::IParameterController* At(std::size_t b, int k, std::int32_t t);
    void Reset(DeclarativeUI::IParameterController& controller);
    void Paste(int source, int destination, bool cut);

    std::vector<Block> mBlockTargets;
    // Position in the binding list of each block's first parameter.
    std::vector<std::size_t> mBlockBase;
    std::int32_t mMaxIndex = -1;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mBeforePasteSignal;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mAfterPasteSignal;
};

void RegisterParamBlockModifierActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
