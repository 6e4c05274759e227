/*
 * Links parameters by group number and passes a change of one on to the others of its group. The
 * constructor puts all parameters into group 0, and Create reads mode and suspend key from the
 * XML. OnParameterChanged finds the group of the source, works out a value or a difference, and
 * writes the mates unless the link is suspended. Offset mode also depends on mRecordedValues,
 * which SetMode fills and each handled change keeps up to date.
 */
#include "jucevelkarolib/src/actions/dispatch/ViewLinkedGroup.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// An unordered comparison (a NaN on either side) counts as equal.
bool SameValue(float a, float b)
{
    return !(a < b || a > b);
}

} // namespace

ViewLinkedGroup::ViewLinkedGroup(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr)
{
    // The order of paramIds is kept, because ChangeGroupValue addresses the entries by position.
    mGroups.reserve(paramIds.size());
    for (const std::uint32_t id : paramIds)
        mGroups.emplace_back(id, 0);
    RegisterSlot<void(int, int)>("ChangeGroupValue", DeclarativeUI::e_void_int_int,
                                 [this](int position, int group) { ChangeGroupValue(position, group); });
    RegisterSlot<void(int)>("SuspendLinks", DeclarativeUI::e_void_int,
                            [this](int value) { SuspendLinks(value); });
}

ViewLinkedGroup::~ViewLinkedGroup()
{
    // The slots capture this and are released before the members go.
    ReleaseSlotConnections();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ViewLinkedGroup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto action = std::make_unique<ViewLinkedGroup>(name, shared.mGenerator, attributes.paramIds);
    const UIBuilderUtils::ElementReader element(node, shared);
    const Node* style = element.GetStyle();
    const std::string mode = UIBuilderUtils::GetAttributeString("mode", node, style, {}, "");
    // Other texts, a missing attribute included, leave copy mode in place.
    if (mode == "offset")
        action->SetMode(Mode::kOffset);
    const std::string suspend = UIBuilderUtils::GetAttributeString("suspend-link", node, style, {}, "");
    if (suspend == "alt")
        action->SetSuspendModifier(SuspendModifier::kAlt);
    else if (suspend == "ctrlcmd")
        action->SetSuspendModifier(SuspendModifier::kCommand);
    else if (suspend == "shift")
        action->SetSuspendModifier(SuspendModifier::kShift);
    return action;
}

// Recording starts afresh on each call, so calling it again in offset mode takes the present
// values as the new base. Copy mode needs no records and leaves the list empty.
void ViewLinkedGroup::SetMode(Mode mode)
{
    mMode = mode;
    mRecordedValues.clear();
    if (mode != Mode::kOffset)
        return;
    mRecordedValues.reserve(mGroups.size());
    for (const auto& [id, group] : mGroups)
        mRecordedValues.emplace_back(id, GetParamValue(id));
}

// Positions out of range are ignored. Joining a group writes no value; the parameter falls in line
// at the next change within the group.
void ViewLinkedGroup::ChangeGroupValue(int position, int group)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mGroups.size())
        return;
    mGroups[static_cast<std::size_t>(position)].second = group;
}

// Asks for the keyboard state at the moment of the change. In JUCE the command key is Cmd on macOS
// and Ctrl elsewhere.
bool ViewLinkedGroup::ModifierHeld() const
{
    const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiers();
    switch (mSuspendModifier)
    {
    case SuspendModifier::kAlt:
        return keys.isAltDown();
    case SuspendModifier::kCommand:
        return keys.isCommandDown();
    case SuspendModifier::kShift:
        return keys.isShiftDown();
    case SuspendModifier::kNone:
    default:
        return false;
    }
}

// Null if the id has no record. The pointer goes into the vector, so it must not be kept across
// SetMode.
float* ViewLinkedGroup::RecordOf(std::uint32_t paramId)
{
    for (auto& [id, value] : mRecordedValues)
        if (id == paramId)
            return &value;
    return nullptr;
}

void ViewLinkedGroup::OnParameterChanged(std::uint32_t paramId)
{
    if (mBusy)
        return;
    const auto source = std::find_if(mGroups.begin(), mGroups.end(),
                                     [paramId](const auto& entry) { return entry.first == paramId; });
    if (source == mGroups.end())
        return;
    // Writing a mate can report its change back here; the flag keeps that from counting as a new
    // move of the group.
    mBusy = true;
    const std::int32_t group = source->second;
    // Holds the new value itself in copy mode, but old minus new in offset mode.
    float change = 0.0f;
    if (mMode == Mode::kCopy)
        change = GetParamValue(paramId);
    else if (float* record = RecordOf(paramId))
    {
        // The record is updated before the suspend test below. A move made while suspended is thus
        // absorbed and does not reach the mates later as part of a larger difference.
        const float value = GetParamValue(paramId);
        if (!SameValue(value, *record))
        {
            change = *record - value;
            *record = value;
        }
    }
    if (!mSuspended && group != 0 && !ModifierHeld())
    {
        for (const auto& [id, mate] : mGroups)
        {
            if (mate != group)
                continue;
            if (mMode == Mode::kCopy)
            {
                if (!SameValue(GetParamValue(id), change))
                    SetParamValue(id, true, change);
            }
            else if (change != 0.0f && id != paramId)
            {
                // The record is left unclamped and only the written value is limited. If the
                // source goes from 0.4 to 0.6, change is -0.2 and a mate at 0.9 records 1.1 but is
                // set to 1.0. When the source returns to 0.4, the mate gets back to 0.9 and the
                // distance is kept.
                if (float* record = RecordOf(id))
                {
                    *record -= change;
                    SetParamValue(id, true, std::clamp(*record, 0.0f, 1.0f));
                }
            }
        }
    }
    mBusy = false;
}

void RegisterViewLinkedGroupActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("view_linked_group", &ViewLinkedGroup::Create);
}

} // namespace Velkaro::JuceVelkaroLib
