/*
 * Passes a change of one linked parameter on to the others and builds the linked views from XML.
 * CreateVL constructs a view, then adds affinity, reset flags, condition and control in an order
 * that matters. At run time OnParameterChanged filters a change by link state, condition, busy
 * flag and preset loading, and Follow writes the targets as the mode demands. SetLinked flips the
 * link and, unless the affinity is reset, replays the linked ids through OnParameterChanged, so
 * re-linking obeys the same rules as a live change. The controlled variant puts one more parameter
 * ahead of that path, and its value drives SetLinked.
 */
#include "jucevelkarolib/src/actions/dispatch/ViewLinked.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

namespace
{

// The preset manager the plug-in gave the build, else the one the builder
// was made with.
IPresetManager* PresetManagerOf(const DeclarativeUI::SShared& shared)
{
    if (shared.mPresetManager != nullptr)
        return shared.mPresetManager;
    // The result may be null; OnParameterChanged then skips its test for a loading preset.
    return shared.mGenerator == nullptr ? nullptr : shared.mGenerator->GetPresetManager();
}

} // namespace

// Each id becomes a binding with its notify flag on, so each parameter can lead until
// Parameter_NotifyIdx turns it off. mLinkedIds starts as the same list; for a controlled view
// CreateVL later takes the control out of it.
ViewLinked::ViewLinked(const std::string& name, IPresetManager* presetManager,
                       IParameterControllerGenerator* generator, const std::vector<std::uint32_t>& paramIds,
                       SynchronousMode mode)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mLinkedIds(paramIds),
      mGenerator(generator), mPresetManager(presetManager), mMode(mode)
{
    RegisterSignal("IsLinkedAlready", e_void_int, &mIsLinkedAlready);
    // A call for another index is ignored, and so is one that arrives before CreateVL has enabled
    // the condition.
    RegisterSlot<void(int, int)>("CheckLink", e_void_int_int,
                                 [this](int index, int value)
                                 {
                                     if (mConditionEnabled && index == mConditionIndex)
                                         mConditionBlocked = value != 0;
                                 });
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx", e_void_int_int,
                                 [this](int position, int value)
                                 { SetParamNotify(position, value > 0 ? 1 : 0); });
    RegisterSlot<void(int)>("ToggleLinkedViewActive", e_void_int, [this](int value) { SetLinked(value); });
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        SetParamNotify(static_cast<long long>(i), 1);
}

ViewLinked::~ViewLinked()
{
    // The slots capture this, so they are released here, while the members they use still exist.
    ReleaseSlotConnections();
}

// A missing attribute means notified mode, but an unknown text throws instead of falling back to
// it.
ViewLinked::SynchronousMode ViewLinked::GetSynchronousModeFromXml(const Node& node)
{
    const auto* mode = node.first_attribute("mode");
    if (mode == nullptr)
        return kNotified;
    const std::string value = xml_tools::ValueOf(*mode);
    if (value == "notified")
        return kNotified;
    if (value == "increasing")
        return kIncreasing;
    if (value == "discrete-increasing")
        return kDiscreteIncreasing;
    ThrowCException("Unknown mode " + value + " for ViewLinked", {"GetSynchronousModeFromXml"});
}

// Throws on bad attributes, even after result has been filled. Both Create methods pass a local
// pointer, so a half-configured view is destroyed with it and does not reach their caller.
void ViewLinked::CreateVL(const Node* node, const std::string& name, SShared& shared, bool controlled,
                          std::unique_ptr<ViewLinked>& result)
{
    // The node first: everything below reads it.
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const ParametersAttributes parameters =
        ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    std::vector<std::uint32_t> ids = parameters.paramIds;
    // A negative currentParamId is mapped to kNoParamId first, since the plain cast would turn it
    // into a large id.
    const std::uint32_t single = parameters.currentParamId >= 0
                                     ? static_cast<std::uint32_t>(parameters.currentParamId)
                                     : IViewControlled::kNoParamId;
    if (controlled)
    {
        // The control has to be given and must differ from the first linked id.
        if (single == IViewControlled::kNoParamId || (!ids.empty() && ids.front() == single))
            throw std::runtime_error("ViewLinkedControlled requires a paramId");
        // Appending the control last leaves the linked parameters at the front positions. With
        // linked ids 5 and 6 and control 9 the bindings are 5, 6, 9, and Follow, which counts over
        // mLinkedIds, visits positions 0 and 1.
        ids.push_back(single);
    }
    const SynchronousMode mode = GetSynchronousModeFromXml(*node);
    const UIBuilderUtils::ElementReader element(node, shared);
    bool startUnlinked = false;
    if (const auto* start = element.Find("start-as-unlinked"))
        startUnlinked = xml_tools::GetBool(start, name);

    IPresetManager* presetManager = PresetManagerOf(shared);
    if (controlled)
        result = std::make_unique<ViewLinkedControlled>(name, presetManager, shared.mGenerator, ids, mode);
    else
        result = std::make_unique<ViewLinked>(name, presetManager, shared.mGenerator, ids, mode);
    ViewLinked& view = *result;
    // A new view is already linked, so 1 changes nothing here. With 0 only the flag flips:
    // affinity, reset flags and condition still have their defaults, so no parameter is written.
    // Moved below the parsing of those attributes, this call could overwrite values while the view
    // is being built.
    view.SetLinked(startUnlinked ? 0 : 1);

    if (const auto* affinity = node->first_attribute("link-affinity"))
    {
        const std::string value = xml_tools::ValueOf(*affinity);
        if (value == "min")
            view.mAffinity = Affinity::kMin;
        else if (value == "max")
            view.mAffinity = Affinity::kMax;
        else if (value == "reset")
            view.mAffinity = Affinity::kReset;
        else
            ThrowCException("Unknown affinity " + value + " for ViewLinked", {"CreateVL"});
    }
    // For a controlled view ids still contains the control, so that parameter has to be discrete
    // too.
    if (mode == kDiscreteIncreasing)
        for (const std::uint32_t id : ids)
        {
            IParameterController* controller = view.GetParameterController(id);
            if (controller == nullptr || !controller->IsDiscrete())
                ThrowCException("Trying to use the discrete inscreasing mode with non discrete parameters",
                                {"CreateVL"});
        }
    if (const auto* reset = element.Find("rst-on-unlink"))
    {
        // Reads positions in the id list, not parameter ids, separated by semicolons. With three
        // ids, "0;2" gives the flags true, false, true, while "3" throws.
        std::vector<bool> flags(ids.size(), false);
        const std::string text = xml_tools::ValueOf(*reset);
        std::size_t start = 0;
        while (true)
        {
            const std::size_t separator = text.find(';', start);
            // For the last piece separator is npos; the count is then larger than the rest of the
            // text, and substr stops at its end. A piece without digits reads as 0.
            const int position = std::atoi(text.substr(start, separator - start).c_str());
            if (position < 0 || static_cast<std::size_t>(position) >= flags.size())
                ThrowCException("[ViewLinked] Resettable idx bigger than param list size.", {"CreateVL"});
            flags[static_cast<std::size_t>(position)] = true;
            if (separator == std::string::npos)
                break;
            start = separator + 1;
        }
        view.mResetFlags = std::move(flags);
    }
    if (const auto* condition = element.Find("ignore-updates-condition"))
    {
        const auto* idx = element.Find("idx");
        if (idx == nullptr)
            ThrowCException("[ViewLinked] " + name +
                                " have ignore-updates-condition attribute set to 1 but no idx is set. ",
                            {kSource});
        // Only the number 1 enables the condition, yet idx is required whenever the attribute is
        // present, whatever its value.
        view.mConditionEnabled = std::atoi(xml_tools::ValueOf(*condition).c_str()) == 1;
        view.mConditionIndex = std::atoi(xml_tools::ValueOf(*idx).c_str());
    }
    if (controlled)
    {
        // The cast holds because controlled made this routine construct a ViewLinkedControlled
        // above.
        auto& controlledView = static_cast<ViewLinkedControlled&>(view);
        controlledView.mControlId = single;
        controlledView.mHasControl = true;
        // The control stays a binding, so its changes still arrive, but it leaves the linked list
        // and is thus neither followed nor reset nor replayed.
        std::erase(view.mLinkedIds, single);
    }
}

std::unique_ptr<ISmartComponentListener> ViewLinked::Create(const Node* node, const std::string& name,
                                                            SShared& shared)
{
    std::unique_ptr<ViewLinked> view;
    CreateVL(node, name, shared, false, view);
    return view;
}

// Entry point for live changes and for the replays made by SetLinked. Writing a target can report
// a change back to this view; mBusy drops such nested calls, which would otherwise start another
// round of following.
void ViewLinked::OnParameterChanged(std::uint32_t paramId)
{
    if (!mLinked || (mConditionEnabled && mConditionBlocked) || mBusy ||
        (mPresetManager != nullptr && mPresetManager->IsPresetLoading()))
        return;
    mBusy = true;
    // Clears the flag on each way out, early returns and exceptions included. A flag left set
    // would block the view for good.
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{mBusy};
    const int position = GetParamIdxFromId(paramId);
    GetLogger().Log("gui", CLog::Info, "Update view for param ", paramId, ", (idx:", position,
                    ") on component ", GetListenerName());
    // A parameter whose notify flag is off does not lead, in whichever mode.
    if (position < 0 || static_cast<std::size_t>(position) >= GetBindingCount() || !IsParamNotified(position))
        return;
    Follow(paramId, position);
}

// Here d is the position of the source among the bindings. Value and item index of the source are
// read once before the loop, so all targets are compared with the same state even while they are
// being written.
void ViewLinked::Follow(std::uint32_t source, int d)
{
    IParameterController* sourceController = GetParameterController(source);
    if (sourceController == nullptr)
        return;
    const float v = sourceController->GetValue();
    const int h = sourceController->GetItemIndex();
    for (std::size_t index = 0; index < mLinkedIds.size(); ++index)
    {
        const int i = static_cast<int>(index);
        const std::uint32_t target = GetParamIdFromIdx(i);
        if (target == IViewControlled::kNoParamId)
            continue;
        IParameterController* controller = GetParameterController(target);
        if (controller == nullptr)
            continue;
        switch (mMode)
        {
        case kNotified:
        {
            // In this mode a parameter with its notify flag off does not follow either.
            if (i == d || !IsParamNotified(i))
                break;
            const float value = controller->GetValue();
            // Equal values are not written again, and neither is anything when one side is a NaN,
            // as both comparisons are then false.
            if (value < v || value > v)
                SetParamValue(target, true, v);
            break;
        }
        case kIncreasing:
        {
            const float value = controller->GetValue();
            // Later positions are raised to the source and earlier ones lowered to it. If 0.2,
            // 0.5, 0.8 becomes 0.6, 0.5, 0.8, the second is raised to 0.6 and the third stays. The
            // negated comparison also catches a NaN at a later position.
            if ((i > d && !(value >= v)) || (i < d && value > v))
                SetParamValue(target, true, v);
            break;
        }
        case kDiscreteIncreasing:
        {
            const int n = controller->GetItemCount();
            // The source's item index is scaled by the target's own item count: index 2 of 4 items
            // gives 0.5. An index beyond the target's last item gives 1.0, and testing n for 0
            // first avoids a division by zero.
            const float w = (n == 0 || h >= n)
                                ? 1.0f
                                : std::clamp(static_cast<float>(h) / static_cast<float>(n), 0.0f, 1.0f);
            const int item = controller->GetItemIndex();
            // The order is judged on item indices, so targets already on the right side keep their
            // exact value.
            if ((i > d && item < h) || (i < d && item > h))
                SetParamValue(target, true, w);
            break;
        }
        }
    }
}

// Asking for the present state does nothing, so repeated calls neither reset nor replay.
void ViewLinked::SetLinked(int value)
{
    const bool linked = value > 0;
    if (linked == mLinked)
        return;
    // Set before the replays below, because OnParameterChanged tests it: after unlinking they
    // return at once, after linking they take effect.
    mLinked = linked;
    // For a controlled view the flags have one entry more than mLinkedIds, hence the two bounds.
    if (!linked)
        for (std::size_t i = 0; i < mResetFlags.size() && i < mLinkedIds.size(); ++i)
            if (mResetFlags[i])
                if (IParameterController* controller = GetParameterController(mLinkedIds[i]))
                    controller->SetValue(false, controller->GetDefaultValue());
    switch (mAffinity)
    {
    case Affinity::kReset:
        for (const std::uint32_t id : mLinkedIds)
            if (IParameterController* controller = GetParameterController(id))
                SetParamValue(id, true, controller->GetDefaultValue());
        break;
    case Affinity::kNone:
        // Replays in list order, so in notified mode the first notifying parameter wins: 0.3 and
        // 0.7 both end at 0.3. Walking a copy keeps the loop independent of changes to the member.
        for (const std::uint32_t id : std::vector<std::uint32_t>(mLinkedIds))
            OnParameterChanged(id);
        break;
    case Affinity::kMin:
    case Affinity::kMax:
    {
        // The values are captured before sorting, since the replays change them. In notified mode
        // 0.7, 0.2, 0.5 is replayed from 0.2 upwards for kMin and all take 0.2; kMax starts with
        // 0.7. Equal values keep their list order.
        std::vector<std::pair<std::uint32_t, float>> values;
        for (const std::uint32_t id : mLinkedIds)
            values.emplace_back(id, GetParamValue(id));
        const bool ascending = mAffinity == Affinity::kMin;
        std::stable_sort(values.begin(), values.end(),
                         [ascending](const auto& a, const auto& b)
                         { return ascending ? a.second < b.second : a.second > b.second; });
        for (const auto& entry : values)
            OnParameterChanged(entry.first);
        break;
    }
    }
    // Sent after the replays, for linking and unlinking alike, with the index that CheckLink
    // compares against.
    if (mConditionEnabled)
        mIsLinkedAlready(mConditionIndex);
}

ViewLinkedControlled::ViewLinkedControlled(const std::string& name, IPresetManager* presetManager,
                                           IParameterControllerGenerator* generator,
                                           const std::vector<std::uint32_t>& paramIds, SynchronousMode mode)
    : ViewLinked(name, presetManager, generator, paramIds, mode)
{
}

std::unique_ptr<ISmartComponentListener>
ViewLinkedControlled::Create(const Node* node, const std::string& name, SShared& shared)
{
    std::unique_ptr<ViewLinked> view;
    CreateVL(node, name, shared, true, view);
    return view;
}

// The control is handled before the base class sees it. The base returns early while the link is
// off, so through that path the control could not switch it on again.
void ViewLinkedControlled::OnParameterChanged(std::uint32_t paramId)
{
    if (mBusy)
        return;
    // mHasControl is needed because mControlId starts at 0, which alone would not tell an unset
    // control from id 0.
    if (!mHasControl || paramId != mControlId)
    {
        ViewLinked::OnParameterChanged(paramId);
        return;
    }
    IPresetManager* manager = mGenerator == nullptr ? nullptr : mGenerator->GetPresetManager();
    // Done ahead of SetLinked, which may write parameters.
    if (manager != nullptr)
        if (WrapperLib::IUndoSystem* undo = manager->GetUndoSystem())
            undo->SetLastTransactionReverseUndo(false);
    SetLinked(GetParamValue(mControlId) > 0.0f ? 1 : 0);
}

} // namespace Velkaro::JuceVelkaroLib
