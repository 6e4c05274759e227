/*
 * Works out where repeated parameter blocks start and how far apart they lie, and lets one
 * selection parameter move a set of views from block to block. Create reads the patterns, binds
 * the selection parameter and collects the components and actions to steer; AddControlledView ties
 * each of their bindings to one block pattern. When the selection changes, OnParameterChanged
 * turns the item into a block index and SelectBlockIndex shifts the views' parameter ids by the
 * distance from mCurrentIndex. Parameter values are not touched, only which ids the views are
 * bound to.
 */
#include "jucevelkarolib/src/actions/presets/ParamBlockSelector.h"

#include <algorithm>
#include <limits>
#include <set>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". part must not be empty, or the
// search would stay in one place.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

// ---------------------------------------------------------------------------
// Block naming

std::vector<std::string> ParamBlockPattern::PatternsOf(const rapidxml::xml_node<char>& node)
{
    // An attribute may be repeated under the same name, one per pattern, and document order is
    // kept. No match gives an empty list, which the callers report themselves.
    std::vector<std::string> patterns;
    for (const auto* attribute = node.first_attribute(kAttribute); attribute != nullptr;
         attribute = attribute->next_attribute(kAttribute))
        patterns.push_back(xml_tools::ValueOf(*attribute));
    return patterns;
}

// Without a look-up function in shared, the id counts as not found and this throws as well. The
// internal flag is required by the call but not used here.
std::uint32_t ParamBlockPattern::IdOf(const std::string& parameterName, const std::string& actionName,
                                      DeclarativeUI::SShared& shared, const char* source)
{
    bool internal = false;
    const std::int32_t id = shared.mGetParamId ? shared.mGetParamId(actionName, parameterName, internal) : -1;
    // The plug-in's own (internal) parameters have the top bit set, so they
    // read negative here: only -1 means no parameter.
    if (id == -1)
        ThrowCException(actionName + ": Param id not found " + parameterName, {source});
    return static_cast<std::uint32_t>(id);
}

// Finds the block size by resolving the pattern twice, for startValue and for startValue + 1, and
// subtracting the ids. If the two names have ids 40 and 52, the result is first id 40 and size 12.
// Later blocks are not looked up, so their parameters must follow at the same distance.
ParamBlockPattern ParamBlockPattern::Read(const std::string& pattern, const std::string& actionName,
                                          std::int64_t startValue, DeclarativeUI::SShared& shared,
                                          const char* source)
{
    const std::string macro = kMacro;
    const std::size_t count = CountOf(pattern, macro);
    if (count == 0)
        ThrowCException(actionName + ": " + kAttribute + " attribute MUST contain the " + macro +
                            " macro. It's required to compute the block size.",
                        {source});
    if (count > 1)
        ThrowCException(actionName + ": " + kAttribute + " attribute must contain the " + macro +
                            " macro ONLY ONCE.",
                        {source});
    // The macro is borrowed as a temporary text constant and erased at the end, so a value defined
    // elsewhere would be lost.
    if (shared.mTextConstants.count(macro) != 0)
        ThrowCException(actionName + ": macro " + macro +
                            " is already defined. Can't use param_block_selector :(",
                        {source});
    std::string first;
    std::string second;
    try
    {
        shared.mTextConstants[macro] = std::to_string(startValue);
        first = UIBuilderUtils::ResolveConstants(pattern, shared.mTextConstants);
        shared.mTextConstants[macro] = std::to_string(startValue + 1);
        second = UIBuilderUtils::ResolveConstants(pattern, shared.mTextConstants);
    }
    catch (...)
    {
        shared.mTextConstants.erase(macro);
        throw;
    }
    // Erased before the ids are looked up, so a failing IdOf cannot leave the macro behind in the
    // shared constants.
    shared.mTextConstants.erase(macro);
    const std::uint32_t a = IdOf(first, actionName, shared, source);
    const std::uint32_t b = IdOf(second, actionName, shared, source);
    // Equal ids are refused too, as a block of size 0 could not be told from the next one. The
    // distance is taken in 64 bits and limited so that the cast to int32 below keeps its value.
    if (a >= b || static_cast<std::int64_t>(b) - a > kInt32Max)
        ThrowCException(actionName + ": bad parameter. '" + first + "' is greater than '" + second + "'",
                        {source});
    return {a, static_cast<std::int32_t>(static_cast<std::int64_t>(b) - a)};
}

// ---------------------------------------------------------------------------
// Selector

ParamBlockSelector::ParamBlockSelector(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       std::uint32_t paramId, std::vector<Block> blocks)
    : ISmartComponentListener(name), IViewControlled(generator, paramId, nullptr), mGenerator(generator),
      mBlocks(std::move(blocks))
{
    // The signals are members registered by address, so they are ready before Create hands out the
    // selector.
    RegisterSignal("BlockUpdated", DeclarativeUI::e_void_void, &mBlockUpdatedSignal);
    RegisterSignal("BlockUpdating", DeclarativeUI::e_void_int, &mBlockUpdatingSignal);
}

ParamBlockSelector::~ParamBlockSelector() = default;

// The smartcomponent and action children are looked up by title in the shared maps, so whatever
// they name must have been created before this action. The blocks must be in place before a view
// is added, because AddControlledView checks bindings against them.
std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ParamBlockSelector::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const int startValue =
        UIBuilderUtils::GetAttributeInt("start-value", node, nullptr, 1, shared.mNumericConstants);
    std::vector<Block> blocks;
    for (const std::string& pattern : Block::PatternsOf(*node))
        blocks.push_back(Block::Read(pattern, name, startValue, shared, kSource));
    if (blocks.empty())
        ThrowCException(name + ": param_block_selector needs at least one " + Block::kAttribute +
                            " attribute.",
                        {kSource});
    bool firstItemNone = false;
    if (const auto* none = node->first_attribute("param-first-item-none"))
        firstItemNone =
            xml_tools::GetBoolWithConstants(none, "param_block_selector", shared.mNumericConstants);

    // A negative current id means that no selection parameter was given; kNoParamId is passed on
    // in its place.
    auto selector = std::make_unique<ParamBlockSelector>(
        name, shared.mGenerator,
        attributes.currentParamId >= 0 ? static_cast<std::uint32_t>(attributes.currentParamId)
                                       : DeclarativeUI::IViewControlled::kNoParamId,
        std::move(blocks));
    selector->SetFirstItemNone(firstItemNone);
    selector->SetNoneItemBlock(
        UIBuilderUtils::GetAttributeInt("none-item-block", node, nullptr, -1, shared.mNumericConstants));
    // Without a usable selection controller the count is 0, and the size check below then lets any
    // block through.
    const std::int64_t items =
        selector->GetBindingCount() > 0 && selector->GetBinding(0).controller != nullptr
            ? selector->GetBinding(0).controller->GetItemCount()
            : 0;
    // Bounds the id distance that the selection could ask for. A block size of 1000000 with 3000
    // items gives 3000000000, above the int32 limit, and is refused; the product is formed in 64
    // bits so that it cannot wrap first.
    for (const Block& block : selector->GetBlocks())
        if (static_cast<std::int64_t>(block.size) * items > kInt32Max)
            ThrowCException(
                name + ": Block size is way too big, there must be a problem in the parameters you gave.",
                {kSource});
    const int maxBlock =
        UIBuilderUtils::GetAttributeInt("max-block", node, nullptr, 0, shared.mNumericConstants);
    // max-block is a count, so 8 allows indices 0 to 7. Zero or a missing attribute sets no limit
    // here.
    if (maxBlock > 0)
        selector->SetMaxIndex(maxBlock - 1);

    for (const Node* child = node->first_node("smartcomponent"); child != nullptr;
         child = child->next_sibling("smartcomponent"))
    {
        const std::string title =
            UIBuilderUtils::GetRequiredAttributeString("title", child, nullptr, shared.mTextConstants, name);
        const auto found = shared.mComponents.find(title);
        if (found == shared.mComponents.end() || found->second == nullptr)
            ThrowCException(name + ": smartcomponent " + title + " not found.", {kSource});
        SmartComponent* component = found->second;
        bool includeChildren = false;
        if (const auto* include = child->first_attribute("include-children"))
            includeChildren =
                xml_tools::GetBoolWithConstants(include, "smartcomponent", shared.mNumericConstants);
        std::set<std::string> excluded;
        for (const auto* exclude = child->first_attribute("exclude"); exclude != nullptr;
             exclude = exclude->next_attribute("exclude"))
            excluded.insert(
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*exclude), shared.mTextConstants));
        auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(component);
        if (!includeChildren)
        {
            if (view == nullptr)
                ThrowCException(name + ": if include-children is false, smartcomponent \"" + title +
                                    "\" must be a IViewControlled.",
                                {kSource});
            if (!excluded.empty())
                ThrowCException(name + ": exclude is accepted only if include-children is true", {kSource});
        }
        // With include-children, a component that is no IViewControlled is accepted as a mere
        // container, and its descendants are still searched. The exclude names are not applied to
        // the component itself.
        if (view != nullptr)
            selector->AddControlledView(title, *view, component);
        if (!includeChildren)
            continue;
        // Descendants in the order of the GUI description; an excluded child
        // is left out with its whole subtree.
        std::vector<SmartComponent*> pending;
        const auto pushChildren = [&pending](SmartComponent& parent)
        {
            // Pushed from last to first because pending is a stack. For children A and B, where A
            // contains A1, the views are visited as A, A1, B.
            for (std::size_t i = parent.GetAttachedComponentCount(); i-- > 0;)
                if (SmartComponent* each = parent.GetAttachedComponent(static_cast<unsigned>(i)))
                    pending.push_back(each);
        };
        pushChildren(*component);
        while (!pending.empty())
        {
            SmartComponent* each = pending.back();
            pending.pop_back();
            const std::string childName = each->getName().toStdString();
            if (excluded.count(childName) != 0)
                continue;
            if (auto* childView = dynamic_cast<DeclarativeUI::IViewControlled*>(each))
                selector->AddControlledView(childName, *childView, each);
            // Also done for a child that is no view itself, since views may sit deeper inside it.
            pushChildren(*each);
        }
    }
    for (const Node* child = node->first_node("action"); child != nullptr;
         child = child->next_sibling("action"))
    {
        const std::string title =
            UIBuilderUtils::GetRequiredAttributeString("title", child, nullptr, shared.mTextConstants, name);
        const auto found = shared.mActions.find(title);
        if (found == shared.mActions.end() || found->second == nullptr)
            ThrowCException(name + ": action " + title + " not found.", {kSource});
        auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(found->second);
        if (view == nullptr)
            ThrowCException(name + ": action \"" + title + "\" is not a IViewControlled.", {kSource});
        if (child->first_attribute("include-children") != nullptr)
            ThrowCException(name + ": include-children is not accepted on actions.", {kSource});
        // The null component marks the target as an action. Its lifetime is not tracked, so the
        // action must stay alive for as long as the selector may move it.
        selector->AddControlledView(title, *view, nullptr);
    }
    return selector;
}

// Creates a controller just to read its display name, and falls back to the bare number so that an
// error message can be built in any case.
std::string ParamBlockSelector::ParamName(std::uint32_t id)
{
    if (mGenerator == nullptr)
        return std::to_string(id);
    const auto controller = mGenerator->CreateParameterController(id, nullptr, nullptr);
    return controller != nullptr ? controller->GetDisplayName() : std::to_string(id);
}

std::string ParamBlockSelector::BadParameterMessage(const std::string& targetName, std::int64_t id)
{
    std::string ranges;
    for (std::size_t i = 0; i < mBlocks.size(); ++i)
    {
        const Block& block = mBlocks[i];
        // This is the first id of the second block. It fits 32 bits for a block made by Read,
        // where it is the second id that was looked up.
        const auto next = static_cast<std::uint32_t>(static_cast<std::int64_t>(block.firstId) + block.size);
        // Each range ends its own line; the next one follows as "  or ...".
        if (i > 0)
            ranges += "  or ";
        ranges += "between " + ParamName(block.firstId) + " (id " + std::to_string(block.firstId) + ") and " +
                  ParamName(next) + " (id " + std::to_string(next) + ").\n";
    }
    // A binding without a controller arrives as -1 and has no name to show.
    const std::string paramName = id >= 0 ? ParamName(static_cast<std::uint32_t>(id)) : std::string();
    return "ParamBlockSelector '" + GetListenerName() + "': Bad parameter in target \"" + targetName +
           "\":\n  Got param " + paramName + " (id " + std::to_string(id) + ").\n  But expected a param " +
           ranges + "  You might want to add \"" + targetName +
           "\" to the exclude list, or check the block-start-param attributes.\n";
}

// Stores for each binding position the index of the block pattern it belongs to, which
// SelectBlockIndex uses to pick the step size. The target is added after all bindings have
// matched, so an exception leaves mTargets unchanged.
void ParamBlockSelector::AddControlledView(const std::string& targetName,
                                           DeclarativeUI::IViewControlled& view, juce::Component* component)
{
    Target target;
    target.view = &view;
    target.component = component;
    // Kept apart from the pointer because a null component has two meanings: an action from the
    // start, or a component that has since been deleted.
    target.isComponent = component != nullptr;
    for (std::size_t p = 0; p < view.GetBindingCount(); ++p)
    {
        const auto& binding = view.GetBinding(p);
        const std::int64_t id =
            binding.controller != nullptr ? static_cast<std::int64_t>(binding.paramId) : -1;
        if (binding.controller == nullptr)
            GetLogger().Log("parameters", CLog::Error,
                            DeclarativeUI::GuiLogLocation(kSource, __LINE__, "AddControlledView"), targetName,
                            ": no parameter controller for param id ", binding.paramId);
        // The size of mBlocks stands for "no match yet". The loop goes on after a match in order
        // to find a second one, which would make the step size ambiguous.
        std::size_t matched = mBlocks.size();
        for (std::size_t b = 0; b < mBlocks.size(); ++b)
        {
            if (!mBlocks[b].Contains(id))
                continue;
            if (matched != mBlocks.size())
                ThrowCException(GetListenerName() +
                                    ": blocks managed by the same param_block_selector can't overlap !",
                                {kSource});
            matched = b;
        }
        if (matched == mBlocks.size())
            ThrowCException(BadParameterMessage(targetName, id), {"ParamBlockSelector", 68});
        target.mParamTargets.push_back(matched);
    }
    mTargets.push_back(std::move(target));
}

bool ParamBlockSelector::TargetAlive(const Target& target) const
{
    return !target.isComponent || target.component != nullptr;
}

void ParamBlockSelector::OnParameterChanged(std::uint32_t paramId)
{
    if (GetBindingCount() == 0 || GetBinding(0).paramId != paramId || GetBinding(0).controller == nullptr)
        return;
    // With mFirstItemNone, item 0 is "none" and the blocks start at item 1, so item 3 selects
    // block 2. Item 0 selects mNoneItemBlock, or leaves the views where they are if that is
    // negative.
    std::int32_t index = GetBinding(0).controller->GetItemIndex();
    if (mFirstItemNone)
    {
        // A selection parameter whose "none" means its first block (a
        // zone picker where no zone picked shows zone 1) names it.
        if (index == 0 && mNoneItemBlock < 0)
            return;
        index = index == 0 ? mNoneItemBlock : index - 1;
    }
    // Selecting the current block again returns before any signal is fired.
    if (index == mCurrentIndex || index < 0)
        return;
    // A negative mMaxIndex means no upper limit. An index above the limit is ignored, and the
    // views stay on the current block.
    if (mMaxIndex >= 0 && index > mMaxIndex)
        return;
    // Reached from the parameter's notification, which must not see an
    // exception from a re-pointed view.
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(),
                                    [&] { SelectBlockIndex(static_cast<std::uint32_t>(index)); });
}

// Listeners get BlockUpdating with 1 before the first view moves and with 0 after the last, then
// BlockUpdated. The limit and same-index tests are made in OnParameterChanged, not here.
void ParamBlockSelector::SelectBlockIndex(std::uint32_t index)
{
    mBlockUpdatingSignal(1);
    // Views are moved relative to where they are, not to absolute ids. Going from block 1 to block
    // 4 gives a delta of 3; with block size 12, a binding on id 45 moves by 36 to id 81.
    const std::int64_t delta = static_cast<std::int64_t>(index) - mCurrentIndex;
    for (const Target& target : mTargets)
    {
        if (!TargetAlive(target) || target.view == nullptr)
            continue;
        // Every new id is checked in 64 bits before anything moves, so a
        // target is never left half re-pointed.
        std::vector<std::int32_t> offsets;
        offsets.reserve(target.mParamTargets.size());
        // mParamTargets was recorded when the view was added. If the number of bindings has
        // changed since, positions no longer match and the target is skipped.
        bool fits = target.mParamTargets.size() == target.view->GetBindingCount();
        for (std::size_t p = 0; fits && p < target.mParamTargets.size(); ++p)
        {
            const std::int64_t offset = delta * mBlocks[target.mParamTargets[p]].size;
            const std::int64_t id = static_cast<std::int64_t>(target.view->GetBinding(p).paramId) + offset;
            fits = id >= 0 && id < static_cast<std::int64_t>(DeclarativeUI::IViewControlled::kNoParamId) &&
                   offset >= std::numeric_limits<std::int32_t>::min() && offset <= kInt32Max;
            // The cast may cut off a value that failed the check, but offsets is not used unless
            // all entries fit.
            offsets.push_back(static_cast<std::int32_t>(offset));
        }
        if (!fits)
        {
            GetLogger().Log("gui", CLog::Error,
                            DeclarativeUI::GuiLogLocation(kSource, __LINE__, "SelectBlockIndex"),
                            GetListenerName(), ": block ", index,
                            " lies outside the parameter ids; a target is left where it is");
            continue;
        }
        target.view->OffsetParamIds([&offsets](std::size_t p)
                                    { return p < offsets.size() ? offsets[p] : 0; });
    }
    // The next delta is counted from this index, so it has to change together with the ids of the
    // views.
    mCurrentIndex = static_cast<std::int32_t>(index);
    mBlockUpdatingSignal(0);
    mBlockUpdatedSignal();
}

void ParamBlockSelector::InitAfterAllGUILoaded(juce::Component*)
{
    for (const Target& target : mTargets)
    {
        // For actions and deleted components the pointer is null; the cast then gives null too,
        // and the target is skipped.
        auto* editor = dynamic_cast<BasicMultiPointEnvelopEditor*>(target.component.getComponent());
        if (editor == nullptr)
            continue;
        // The editor learns through this slot when its ids are about to move and when they have
        // settled. A failed connection is an error, not a silent loss of those notices.
        if (!DeclarativeUI::SignalConnector(this, editor).Connect("BlockUpdating", "UpdatingParamBlock"))
            ThrowCException(std::string("Cannot connect signal ") + "BlockUpdating" +
                                " from ParamBlockSelector to slot " + "UpdatingParamBlock" +
                                " from BasicMultiPointEnvelopEditor",
                            {kSource});
    }
}

void RegisterParamBlockSelectorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("param_block_selector", &ParamBlockSelector::Create);
}

} // namespace Velkaro::JuceVelkaroLib
