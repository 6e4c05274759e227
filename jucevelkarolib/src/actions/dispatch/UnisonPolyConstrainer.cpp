/*
 * Turns changes of four bound parameters into a limited poly voice count and a set of enabled or
 * disabled list entries. OnParameterChanged hands each change to Apply, which refreshes the cached
 * value for that parameter and decides whether the limit has to be worked out again. Evaluate then
 * asks ReachFor for the limit, writes a lower count back through the parameter if needed and
 * signals the state of the entries. The count in force and the requested count are kept apart, so
 * that switching unison off can restore the latter.
 */
#include "jucevelkarolib/src/actions/dispatch/UnisonPolyConstrainer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;

namespace
{

// These positions index the bindings and so fix the order of the parameter ids given to the
// constructor. They must stay below kParameterCount, which Apply uses as its "not found" value.
constexpr std::size_t kUnisonPolyModeAt = 0;
constexpr std::size_t kUnisonVoicesAt = 1;
constexpr std::size_t kUnisonPolyVoicesAt = 2;
constexpr std::size_t kUnisonSwitchAt = 3;

// A text that begins with a decimal integer (blanks and a sign allowed
// before it); false for any other text or a number out of the int range.
bool UnisonLeadingInteger(const std::string& text, int& value)
{
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // If no digits were read, end still points at the start of the text. The int limits matter
    // where long is wider than int. Text after the number is ignored: "4 voices" gives 4.
    if (end == text.c_str() || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<std::uint32_t>& paramIds)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mGenerator(generator)
{
    if (GetBindingCount() < kParameterCount)
        ThrowCException(
            "[UnisonPolyConstrainer] " + name +
                " needs four parameters (poly mode, unison voices, poly voices, unison switch), got " +
                std::to_string(GetBindingCount()) + ".",
            {kSource});
    for (std::size_t i = 0; i < kParameterCount; ++i)
        if (GetBinding(i).controller == nullptr)
            ThrowCException("[UnisonPolyConstrainer] " + name + ": parameter " +
                                std::to_string(GetBinding(i).paramId) + " does not exist.",
                            {kSource});
    RegisterSignal("DisableItem", DeclarativeUI::e_void_int_int, &mDisableItem);
    IParameterController* unison = GetBinding(kUnisonVoicesAt).controller.get();
    if (!unison->IsDiscrete())
        ThrowCException("[UnisonPolyConstrainer] Unison voices parameter must be discrete.", {kSource});
    // Counts keep the order of the item texts, unlike the poly list, because the parameter's item
    // index is used to look them up.
    for (const std::string& text : unison->GetItemNames())
    {
        int count = 0;
        if (!UnisonLeadingInteger(text, count))
            ThrowCException(
                "[UnisonPolyConstrainer] Error converting unison voices parameter list to number, "
                "ensure strings can be cast to integers.",
                {kSource});
        mUnisonVoiceCounts.push_back(count);
    }
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
UnisonPolyConstrainer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for unisonpolyconstrainer " + name, {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = attributes.paramIds;
    if (ids.empty() && attributes.currentParamId >= 0)
        ids.push_back(static_cast<std::uint32_t>(attributes.currentParamId));
    auto action = std::make_unique<UnisonPolyConstrainer>(name, shared.mGenerator, ids);
    if (const auto* invert = node->first_attribute("invert-poly-mode"))
        action->SetInvertPolyMode(xml_tools::GetBoolWithConstants(invert, name, shared.mNumericConstants));
    // Without this attribute the default list stays; present but empty, it throws.
    if (const auto* list = node->first_attribute("poly-voices"))
    {
        const std::string text = xml_tools::ValueOf(*list);
        if (text.empty())
            ThrowCException("[UnisonPolyConstrainer] " + name + ": poly-voices lists no voice count.",
                            {kSource});
        std::vector<int> counts;
        std::size_t start = 0;
        while (true)
        {
            const std::size_t comma = text.find(',', start);
            int count = 0;
            // A piece that does not start with a number counts as 0 and is kept: "4,x,8" yields 4,
            // 0, 8 before sorting.
            if (!UnisonLeadingInteger(
                    text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                    count))
                count = 0;
            counts.push_back(count);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        action->SetPolyVoiceCounts(std::move(counts));
    }
    return action;
}

void UnisonPolyConstrainer::SetPolyVoiceCounts(std::vector<int> counts)
{
    if (counts.empty())
        ThrowCException("[UnisonPolyConstrainer] " + GetListenerName() +
                            ": poly-voices lists no voice count.",
                        {kSource});
    // ReachFor takes the front as the smallest entry and the back as the budget, and searches
    // neighbouring pairs, so the list must ascend. Item indexes then refer to the sorted order.
    std::sort(counts.begin(), counts.end());
    mPolyVoiceCounts = std::move(counts);
}

int UnisonPolyConstrainer::ListEntry(const std::vector<int>& list, int index) const
{
    if (list.empty())
        return 1;
    // A parameter with more values than the list has entries reads its
    // last entry rather than past the list.
    const int last = static_cast<int>(list.size()) - 1;
    return list[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

bool UnisonPolyConstrainer::IsLoading() const
{
    // Without a generator or a preset manager, nothing counts as loading.
    IPresetManager* presets = mGenerator == nullptr ? nullptr : mGenerator->GetPresetManager();
    return presets != nullptr && presets->IsLoadingOrRestoring();
}

void UnisonPolyConstrainer::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(), [&] { Apply(paramId); });
}

std::size_t UnisonPolyConstrainer::PositionOfCount(int count) const
{
    const std::size_t n = mPolyVoiceCounts.size();
    // The last entry is not compared, since it is also the answer for a count that is not in the
    // list. Among equal entries before it, the first wins.
    for (std::size_t p = 0; p + 1 < n; ++p)
        if (mPolyVoiceCounts[p] == count)
            return p;
    return n - 1;
}

void UnisonPolyConstrainer::WritePolyPosition(std::size_t position)
{
    const std::size_t n = mPolyVoiceCounts.size();
    // A single entry would divide by zero, hence the fixed 0. With the ten default entries,
    // position 7 is written as 7/9.
    const float value = n <= 1 ? 0.0f : static_cast<float>(position) / static_cast<float>(n - 1);
    // The parameter's echo reports the count just written, which is not
    // the user's choice: the requested count must survive it.
    mWritingPoly = true;
    DeclarativeUI::GuardGuiCallback(
        "SetParamValue", GetListenerName(),
        [&] { SetParamValue(GetBinding(kUnisonPolyVoicesAt).paramId, false, value); });
    mWritingPoly = false;
}

void UnisonPolyConstrainer::Apply(std::uint32_t paramId)
{
    std::size_t position = kParameterCount;
    for (std::size_t i = 0; i < kParameterCount; ++i)
        if (GetBinding(i).paramId == paramId)
        {
            position = i;
            break;
        }
    if (position == kParameterCount)
        return;
    IParameterController* controller = GetBinding(position).controller.get();
    const bool fromSwitch = position == kUnisonSwitchAt;
    switch (position)
    {
    case kUnisonPolyModeAt:
    {
        const float v = controller->GetValue();
        mPolyActive = mInvertPolyMode ? v < 0.5f : v > 0.0f;
        break;
    }
    case kUnisonVoicesAt:
        mUnisonVoices = ListEntry(mUnisonVoiceCounts, controller->GetItemIndex());
        break;
    case kUnisonPolyVoicesAt:
        if (mWritingPoly)
            return;
        // A new choice sets both counts; if it is over the limit, Evaluate lowers only the one in
        // force.
        mPolyVoices = mRequestedPolyVoices = ListEntry(mPolyVoiceCounts, controller->GetItemIndex());
        // Until this first report the requested count is just the initial 1, which the switch must
        // not restore.
        mAwaitingPolyVoices = false;
        break;
    case kUnisonSwitchAt:
        mUnisonOn = controller->GetValue() > 0.5f;
        // With the default list, 16 poly voices cut to 8 by 4 unison voices return to 16 here, at
        // position 8. Nothing is written during a preset load.
        if (!IsLoading() && !mUnisonOn && !mAwaitingPolyVoices && mRequestedPolyVoices != mPolyVoices)
        {
            mPolyVoices = mRequestedPolyVoices;
            WritePolyPosition(PositionOfCount(mRequestedPolyVoices));
        }
        break;
    default:
        return;
    }
    // During a load only the switch leads to an evaluation. Otherwise the switch always does, and
    // the other parameters only while poly mode is active; their cached values are updated either
    // way.
    if (IsLoading() ? !fromSwitch : !(mPolyActive || fromSwitch))
        return;
    Evaluate();
}

UnisonPolyConstrainer::Reach UnisonPolyConstrainer::ReachFor(int unisonVoices) const
{
    const std::size_t n = mPolyVoiceCounts.size();
    // Integer division rounds down: a budget of 32 with 3 unison voices allows 10.
    const int allowed = mPolyVoiceCounts.back() / std::max(1, unisonVoices);
    // More unison voices than the budget holds poly voices: the smallest
    // entry is all that can be offered.
    if (allowed < mPolyVoiceCounts.front())
        return {0, mPolyVoiceCounts.front()};
    if (n == 1)
        return {0, allowed};
    // Picks the highest entry that fits: 10 lies between 8 and 16, giving position 7 and limit 8.
    // The strict upper bound selects the last of equal entries.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (mPolyVoiceCounts[i] <= allowed && allowed < mPolyVoiceCounts[i + 1])
            return {i, mPolyVoiceCounts[i]};
    return {n - 1, allowed};
}

void UnisonPolyConstrainer::Evaluate()
{
    const Reach reach = ReachFor(mUnisonVoices);
    if (mUnisonOn && mPolyVoices > reach.limit)
    {
        mRequestedPolyVoices = mPolyVoices;
        // Set before the write, because Apply ignores the echo and would not update it.
        mPolyVoices = reach.limit;
        WritePolyPosition(reach.position);
    }
    // Every entry is signalled each time, so that those disabled earlier are enabled again. With 3
    // unison voices and the default list, positions 8 and 9 get 1; with unison off, all get 0.
    for (std::size_t j = 0; j < mPolyVoiceCounts.size(); ++j)
        mDisableItem(static_cast<int>(j), mUnisonOn && j > reach.position ? 1 : 0);
}

void RegisterUnisonPolyConstrainerActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("unisonpolyconstrainer", &UnisonPolyConstrainer::Create);
}

} // namespace Velkaro::JuceVelkaroLib
