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

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// The naming of repeated parameter blocks: a parameter-name pattern holding
// the UI constant BLOCK_IDX once, resolved for the first block number and
// the next one; the two ids give the first id and the stride. Block numbers
// are written in decimal, so "10" names block ten.
struct ParamBlockPattern
{
    static constexpr const char* kMacro = "BLOCK_IDX";
    static constexpr const char* kAttribute = "block-start-param";

    std::uint32_t firstId = 0;
    std::int32_t size = 0;

    // Throws Velkaro::CException (at source) with the action's name when the
    // pattern is malformed, the macro is taken, a name is unknown or the ids
    // do not grow. The macro is never left defined.
    static ParamBlockPattern Read(const std::string& pattern, const std::string& actionName,
                                  std::int64_t startValue, DeclarativeUI::SShared& shared,
                                  const char* source);
    // Every "block-start-param" attribute of the element, in order.
    static std::vector<std::string> PatternsOf(const rapidxml::xml_node<char>& node);
    // The id a resolved name stands for; throws when it names none.
    static std::uint32_t IdOf(const std::string& parameterName, const std::string& actionName,
                              DeclarativeUI::SShared& shared, const char* source);
    // True when id lies in block 0.
    bool Contains(std::int64_t id) const noexcept
    {
        return id >= static_cast<std::int64_t>(firstId) && id < static_cast<std::int64_t>(firstId) + size;
    }
};

// "param_block_selector": makes widgets and actions bound to the first block
// of repeated parameters edit the block its discrete parameter chooses, by
// re-pointing each of their parameters by whole strides of its own pattern.
// "BlockUpdating" (1, then 0) frames a switch, "BlockUpdated" follows it.
// GUI message thread only.
class ParamBlockSelector : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    using Block = ParamBlockPattern;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/ParamBlockSelector";

    struct Target
    {
        DeclarativeUI::IViewControlled* view = nullptr;
        // The owning component, when the target is one; watched weakly.
        juce::Component::SafePointer<juce::Component> component;
        bool isComponent = false;
        // Per parameter position, the index of its block in the blocks.
        std::vector<std::size_t> mParamTargets;
    };

    ParamBlockSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::uint32_t paramId, std::vector<Block> blocks);
    ~ParamBlockSelector() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Throws the overlap or bad-parameter error for a parameter in two or in
    // no block.
    void AddControlledView(const std::string& targetName, DeclarativeUI::IViewControlled& view,
                           juce::Component* component);
    void SelectBlockIndex(std::uint32_t index);
    void SetMaxIndex(std::int32_t index) noexcept { mMaxIndex = index; }
    void SetFirstItemNone(bool on) noexcept { mFirstItemNone = on; }
    // With the none item: the block it stands for ("none-item-block"), or
    // -1 to leave the targets where they are.
    void SetNoneItemBlock(std::int32_t block) noexcept { mNoneItemBlock = block; }

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    std::int32_t GetCurrentIndex() const noexcept { return mCurrentIndex; }
    std::int32_t GetMaxIndex() const noexcept { return mMaxIndex; }
    const std::vector<Block>& GetBlocks() const noexcept { return mBlocks; }
    const std::vector<Target>& GetTargets() const noexcept { return mTargets; }

private:
    std::string ParamName(std::uint32_t id);
    std::string BadParameterMessage(const std::string& targetName, std::int64_t id);
    bool TargetAlive(const Target& target) const;

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mBlockUpdatedSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mBlockUpdatingSignal;
    std::vector<Block> mBlocks;
    std::int32_t mCurrentIndex = 0;
    std::int32_t mMaxIndex = -1;
    bool mFirstItemNone = false;
    std::int32_t mNoneItemBlock = -1;
    std::vector<Target> mTargets;
};

void RegisterParamBlockSelectorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
