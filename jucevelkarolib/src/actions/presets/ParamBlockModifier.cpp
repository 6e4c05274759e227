/*
 * Resets, copies, cuts and swaps whole blocks of parameters whose ids repeat at a fixed distance.
 * Create turns the XML node into one BlockTarget per start pattern, fills the ignore lists and
 * binds the ids of all blocks below max-block; the constructor then offers the four operations as
 * slots. An operation checks its indices, computes ids from block and offset, and reads and writes
 * through the bound controllers. The walks depend on ignore lists that hold sorted ids of block 0.
 */
#include "jucevelkarolib/src/actions/presets/ParamBlockModifier.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/presets/ParamBlockSelector.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;

namespace
{

// A controller may hand back a value outside the normalised range (a
// default out of its mapping, a host-written value); what is written stays
// inside it.
float BlockModifierNormalised(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN too goes to 0
}

// The ignore list of one walk over a target's parameters in increasing k:
// each look-up searches forward from the last hit, which the ascending order
// of the list allows.
class IgnoreCursor
{
public:
    explicit IgnoreCursor(const std::vector<std::uint32_t>& list) : mList(list), mCursor(list.begin()) {}

    // firstBlockId must not decrease between calls. With the list {102, 105}, asking for 100
    // misses and leaves the cursor at 102, so 102 and then 105 are still found.
    bool Contains(std::uint32_t firstBlockId)
    {
        const auto hit = std::find(mCursor, mList.end(), firstBlockId);
        if (hit == mList.end())
            return false;
        // Stays on the hit, so asking for the same id again still succeeds. A miss must not move
        // the cursor, as that would hide the rest of the list.
        mCursor = hit;
        return true;
    }

private:
    const std::vector<std::uint32_t>& mList;
    std::vector<std::uint32_t>::const_iterator mCursor;
};

// Does no range check: callers run CheckIndex first and keep k below mBlockSize. With
// mFirstParamId 100 and mBlockSize 10, block 3 and k 4 give 100 + 30 + 4 = 134.
std::uint32_t ParamIdOf(const ParamBlockModifier::BlockTarget& target, int block, std::uint32_t k)
{
    return target.mFirstParamId + static_cast<std::uint32_t>(block) * target.mBlockSize + k;
}

} // namespace

// paramIds must cover blocks 0 to maxIndex of the targets, since the operations fetch controllers
// by computed id.
ParamBlockModifier::ParamBlockModifier(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       std::vector<std::uint32_t> paramIds, std::vector<BlockTarget> targets,
                                       std::int32_t maxIndex)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr),
      mBlockTargets(std::move(targets)), mMaxIndex(maxIndex)
{
    RegisterSlot<void(int)>(
        "ResetBlock", DeclarativeUI::e_void_int,
        [this](int index)
        { DeclarativeUI::GuardGuiCallback("ResetBlock", GetListenerName(), [&] { ResetBlock(index); }); });
    RegisterSlot<void(int, int)>("CutPasteBlock", DeclarativeUI::e_void_int_int,
                                 [this](int source, int destination)
                                 {
                                     DeclarativeUI::GuardGuiCallback("CutPasteBlock", GetListenerName(),
                                                                     [&]
                                                                     { CutPasteBlock(source, destination); });
                                 });
    RegisterSlot<void(int, int)>("CopyPasteBlock", DeclarativeUI::e_void_int_int,
                                 [this](int source, int destination)
                                 {
                                     DeclarativeUI::GuardGuiCallback(
                                         "CopyPasteBlock", GetListenerName(),
                                         [&] { CopyPasteBlock(source, destination); });
                                 });
    RegisterSlot<void(int, int)>("SwapBlock", DeclarativeUI::e_void_int_int,
                                 [this](int left, int right) {
                                     DeclarativeUI::GuardGuiCallback("SwapBlock", GetListenerName(),
                                                                     [&] { SwapBlock(left, right); });
                                 });
}

ParamBlockModifier::~ParamBlockModifier()
{
    // The slot lambdas capture this, so the connections are dropped before the members they use
    // are destroyed.
    ReleaseSlotConnections();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ParamBlockModifier::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    const int startValue =
        UIBuilderUtils::GetAttributeInt("start-value", node, nullptr, 1, shared.mNumericConstants);
    const std::vector<std::string> patterns = ParamBlockPattern::PatternsOf(*node);
    std::vector<BlockTarget> blocks;
    for (const std::string& pattern : patterns)
    {
        // Read looks up the first two blocks to find the size, so the pattern must also resolve
        // for start-value + 1, even when max-block is 1.
        const ParamBlockPattern read = ParamBlockPattern::Read(pattern, name, startValue, shared, kSource);
        blocks.push_back({read.firstId, static_cast<std::uint32_t>(read.size), {}, {}});
    }
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (element != "copy_ignore" && element != "swap_ignore")
            continue;
        const std::string pattern = UIBuilderUtils::GetRequiredAttributeString(
            ParamBlockPattern::kAttribute, child, nullptr, shared.mTextConstants, name);
        // patterns and blocks were filled in step, so the position of a pattern is also the index
        // of its target. If a pattern is given twice, the first target gets the list.
        const auto found = std::find(patterns.begin(), patterns.end(), pattern);
        if (found == patterns.end())
            ThrowCException(pattern + " is not a valid param name", {kSource});
        BlockTarget& block = blocks[static_cast<std::size_t>(found - patterns.begin())];
        std::vector<std::uint32_t>& list = element == "copy_ignore" ? block.mCopyIgnore : block.mSwapIgnore;
        const std::string macro = ParamBlockPattern::kMacro;
        // The macro is set below and erased afterwards, which would destroy a value it already
        // had.
        if (shared.mTextConstants.count(macro) != 0)
            ThrowCException(name + ": macro " + macro + " is already defined. Can't use param_block_modifier",
                            {kSource});
        // With the macro at start-value the names resolve to parameters of block 0, the form in
        // which the walks look them up whichever blocks they work on.
        shared.mTextConstants[macro] = std::to_string(startValue);
        try
        {
            for (const Node* param = child->first_node("multiple_params"); param != nullptr;
                 param = param->next_sibling("multiple_params"))
            {
                const std::string text = UIBuilderUtils::GetRequiredAttributeString(
                    "param", param, nullptr, shared.mTextConstants, name);
                list.push_back(ParamBlockPattern::IdOf(text, name, shared, kSource));
            }
        }
        catch (...)
        {
            // A macro left behind in the shared constants would make the next param block action
            // fail as "already defined".
            shared.mTextConstants.erase(macro);
            throw;
        }
        shared.mTextConstants.erase(macro);
        if (list.empty())
            ThrowCException("No parameters found to add to the list of parameters to ignore", {kSource});
        // IgnoreCursor depends on ascending order, while the XML may name the parameters in any
        // order. Duplicates do no harm there.
        std::sort(list.begin(), list.end());
    }
    if (blocks.empty())
        ThrowCException(name + ": param_block_modifier needs at least one " +
                            std::string(ParamBlockPattern::kAttribute) + " attribute.",
                        {kSource});
    // max-block is a count, not the highest index. The int32 limit passed here is there for the
    // signed mMaxIndex.
    const auto maxBlock = UIBuilderUtils::GetRequiredAttributeUInt(
        "max-block", node, nullptr, shared.mNumericConstants, std::numeric_limits<std::int32_t>::max(), name);
    std::vector<std::uint32_t> ids;
    for (const BlockTarget& block : blocks)
    {
        // Ids are counted in 64 bits: a block past the id range is refused.
        const std::uint64_t last =
            block.mFirstParamId + maxBlock * static_cast<std::uint64_t>(block.mBlockSize);
        // last is one past the highest id, so it may equal kNoParamId without that value being
        // bound. With first id 100, size 10 and max-block 8, last is 180 and ids 100 to 179 are
        // bound.
        if (last > DeclarativeUI::IViewControlled::kNoParamId)
            ThrowCException(name + ": max-block " + std::to_string(maxBlock) +
                                " goes past the parameter ids.",
                            {kSource});
        for (std::uint64_t id = block.mFirstParamId; id < last; ++id)
            ids.push_back(static_cast<std::uint32_t>(id));
    }
    // Zero blocks give -1, which no index can satisfy, so the operations then log and do nothing.
    const std::int32_t maxIndex = maxBlock > 0 ? static_cast<std::int32_t>(maxBlock) - 1 : -1;
    return std::make_unique<ParamBlockModifier>(name, shared.mGenerator, std::move(ids), std::move(blocks),
                                                maxIndex);
}

// The paste signals are created when first asked for by name; until then the null pointer tells
// CopyPasteBlock to skip them. An unknown name, or one whose signal already exists, gives false.
bool ParamBlockModifier::RegisterSignalImpl(const std::string& name)
{
    if (name == "BeforePaste" && mBeforePasteSignal == nullptr)
    {
        mBeforePasteSignal = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>>();
        return RegisterSignal("BeforePaste", DeclarativeUI::e_void_void, mBeforePasteSignal.get());
    }
    if (name == "AfterPaste" && mAfterPasteSignal == nullptr)
    {
        mAfterPasteSignal = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>>();
        return RegisterSignal("AfterPaste", DeclarativeUI::e_void_void, mAfterPasteSignal.get());
    }
    return false;
}

// operation picks the log wording and has no effect on the test. The upper bound is inclusive:
// with mMaxIndex 7, index 7 passes and 8 is refused.
bool ParamBlockModifier::CheckIndex(int index, const char* operation)
{
    if (index >= 0 && index <= mMaxIndex)
        return true;
    if (std::string_view(operation) == "ResetBlock")
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, operation),
                        "Trying to reset slot: ", index, " whereas mMaxIndex=", mMaxIndex);
    else
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, operation),
                        "Invalid block index: ", index, " whereas mMaxIndex=", mMaxIndex);
    return false;
}

bool ParamBlockModifier::CheckIndices(int a, int b, const char* operation)
{
    return CheckIndex(a, operation) && CheckIndex(b, operation);
}

// A parameter that is not resetable keeps its content, also when it is the source of a cut. Data
// parameters are reset to empty data instead of a default value.
void ParamBlockModifier::ResetParameter(std::uint32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    if (!controller->IsResetable())
        return;
    if (controller->IsData())
        SetParamData(paramId, {}, true);
    else
        SetParamValue(paramId, true, BlockModifierNormalised(controller->GetDefaultValue()));
}

// The source alone decides between data and value. Callers must therefore pass two parameters of
// the same kind, as the block operations do by using the same k in two blocks of one target.
void ParamBlockModifier::CopyParameter(std::uint32_t source, std::uint32_t destination)
{
    IParameterController* controller = GetParameterController(source);
    if (controller->IsData())
        SetParamData(destination, controller->GetData(), true);
    else
        SetParamValue(destination, true, BlockModifierNormalised(controller->GetValue()));
}

void ParamBlockModifier::ResetBlock(int index)
{
    if (!CheckIndex(index, "ResetBlock"))
        return;
    for (const BlockTarget& target : mBlockTargets)
        for (std::uint32_t k = 0; k < target.mBlockSize; ++k)
            ResetParameter(ParamIdOf(target, index, k));
}

void ParamBlockModifier::CutPasteBlock(int source, int destination)
{
    if (!CheckIndices(source, destination, "CutPasteBlock"))
        return;
    // The loop below would copy the block onto itself and then reset it, losing its content.
    if (source == destination)
    {
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, "CutPasteBlock"),
                        "inSrcIdx: ", source, "must be different than inDestIdx:", destination);
        return;
    }
    for (const BlockTarget& target : mBlockTargets)
    {
        IgnoreCursor ignored(target.mCopyIgnore);
        for (std::uint32_t k = 0; k < target.mBlockSize; ++k)
        {
            const std::uint32_t from = ParamIdOf(target, source, k);
            // The test needs the block 0 id, not from. With first id 100, size 10 and 103 ignored,
            // cutting block 2 into block 5 copies 122 to 152 but leaves 153 as it was.
            if (!ignored.Contains(target.mFirstParamId + k))
                CopyParameter(from, ParamIdOf(target, destination, k));
            // Has to follow the copy, which reads the same parameter. It runs for ignored
            // parameters too, so 123 in the example above is reset without having been pasted.
            ResetParameter(from);
        }
    }
}

void ParamBlockModifier::CopyPasteBlock(int source, int destination)
{
    if (!CheckIndices(source, destination, "CopyPasteBlock"))
        return;
    if (source == destination)
    {
        GetLogger().Log("gui", CLog::Error,
                        DeclarativeUI::GuiLogLocation(kSource, __LINE__, "CopyPasteBlock"),
                        "inSrcIdx: ", source, "must be different than inDestIdx:", destination);
        return;
    }
    // Fired after the checks, so a refused paste stays silent, and before the first write, so
    // listeners still see the old destination. Cut and swap do not fire the paste signals.
    if (mBeforePasteSignal != nullptr)
        (*mBeforePasteSignal)();
    for (const BlockTarget& target : mBlockTargets)
    {
        IgnoreCursor ignored(target.mCopyIgnore);
        for (std::uint32_t k = 0; k < target.mBlockSize; ++k)
            if (!ignored.Contains(target.mFirstParamId + k))
                CopyParameter(ParamIdOf(target, source, k), ParamIdOf(target, destination, k));
    }
    if (mAfterPasteSignal != nullptr)
        (*mAfterPasteSignal)();
}

void ParamBlockModifier::SwapBlock(int left, int right)
{
    if (!CheckIndices(left, right, "SwapBlock"))
        return;
    if (left == right)
    {
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(kSource, __LINE__, "SwapBlock"),
                        "inLIdx: ", left, "must be different than inRIdx:", right);
        return;
    }
    // Each target reads both blocks whole, then writes them: a later target
    // sees what an earlier one wrote.
    for (const BlockTarget& target : mBlockTargets)
    {
        // Entries are pairs of destination id and new content, collected for both directions
        // before the first write, which would otherwise overwrite content still to be read.
        std::vector<std::pair<std::uint32_t, float>> values;
        values.reserve(2 * static_cast<std::size_t>(target.mBlockSize));
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> data;
        IgnoreCursor ignored(target.mSwapIgnore);
        for (std::uint32_t k = 0; k < target.mBlockSize; ++k)
        {
            if (ignored.Contains(target.mFirstParamId + k))
                continue;
            const std::uint32_t l = ParamIdOf(target, left, k);
            const std::uint32_t r = ParamIdOf(target, right, k);
            IParameterController* leftController = GetParameterController(l);
            IParameterController* rightController = GetParameterController(r);
            if (leftController->IsData())
            {
                data.emplace_back(r, leftController->GetData());
                data.emplace_back(l, rightController->GetData());
            }
            else
            {
                // With left id 120 at 0.2 and right id 150 at 0.7, the entries are (150, 0.2) and
                // (120, 0.7).
                values.emplace_back(r, leftController->GetValue());
                values.emplace_back(l, rightController->GetValue());
            }
        }
        for (const auto& [paramId, value] : values)
            SetParamValue(paramId, false, BlockModifierNormalised(value));
        for (const auto& [paramId, bytes] : data)
            SetParamData(paramId, bytes, false);
    }
}

void RegisterParamBlockModifierActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("param_block_modifier", &ParamBlockModifier::Create);
}

} // namespace Velkaro::JuceVelkaroLib
