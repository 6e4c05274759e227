/*
 * Shows which group each member's parameter selects and lets clicks change it. Group membership is
 * not stored: GroupOf reads it from the parameter's controller whenever it is needed, while the
 * object itself keeps just the current group, the edit mode and a count per group. Clicks and
 * ClearGroup write parameters, and OnParameterChanged then recolours borders and emits the
 * signals. A member's position in the list, counted from 0 in XML order, identifies it in
 * GroupChanged and RefreshGroup.
 */
#include "jucevelkarolib/src/actions/dispatch/GroupDispatcher.h"

#include <algorithm>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

GroupDispatcher::GroupDispatcher(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds,
                                 const std::vector<Member>& members)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr)
{
    mMembers.reserve(members.size());
    for (const auto& [id, components] : members)
    {
        MemberEntry entry;
        entry.paramId = id;
        for (SmartComponent* component : components)
        {
            // Null components are dropped here, so a null found later means that the component has
            // since been destroyed.
            if (component == nullptr)
                continue;
            component->AddListener(this);
            entry.components.emplace_back(component);
        }
        mMembers.push_back(std::move(entry));
    }
    RegisterSignal("GroupChanged", DeclarativeUI::e_void_int_int, &mGroupChanged);
    RegisterSignal("SelectGroup", DeclarativeUI::e_void_int, &mSelectGroup);
    RegisterSignal("GroupIsNonEmpty", DeclarativeUI::e_void_int, &mGroupIsNonEmpty);
    RegisterSignal("GroupIsEmpty", DeclarativeUI::e_void_int, &mGroupIsEmpty);
    RegisterSlot<void(int)>("CurrentGroupNumberChanged", DeclarativeUI::e_void_int,
                            [this](int group) { CurrentGroupNumberChanged(group); });
    // The lambda reads mCurrentGroup when the slot is called, so it clears the group selected at
    // that moment. ClearGroupInt takes the group from its argument instead.
    RegisterSlot<void()>("ClearGroup", DeclarativeUI::e_void_void, [this] { ClearGroup(mCurrentGroup); });
    RegisterSlot<void(int)>("ClearGroupInt", DeclarativeUI::e_void_int,
                            [this](int group) { ClearGroup(group); });
    RegisterSlot<void(int)>("EditModeChanged", DeclarativeUI::e_void_int,
                            [this](int value) { EditModeChanged(value); });
    RegisterSlot<void(int)>("RefreshGroup", DeclarativeUI::e_void_int,
                            [this](int position) { RefreshGroup(position); });
    RegisterSlot<void()>("RefreshEmptyness", DeclarativeUI::e_void_void, [this] { RefreshEmptyness(); });
}

GroupDispatcher::~GroupDispatcher()
{
    // The slot lambdas capture this, so their connections are released before anything else is
    // taken down.
    ReleaseSlotConnections();
    for (MemberEntry& member : mMembers)
        for (auto& component : member.components)
            if (component != nullptr)
                component->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
GroupDispatcher::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    std::vector<std::uint32_t> ids;
    std::vector<Member> members;
    for (const Node* child = node->first_node("node"); child != nullptr; child = child->next_sibling("node"))
    {
        const std::string memberName =
            UIBuilderUtils::GetAttributeString("name", child, nullptr, shared.mTextConstants, "");
        const auto attributes =
            DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*child, memberName, shared);
        // A member without a parameter would have no place to keep its group, so the build stops
        // here.
        if (attributes.currentParamId == -1)
            ThrowCException("[Group Dispatcher] " + name + " : The node " + memberName +
                                " does not have a parameter ",
                            {kSource});
        const auto id = static_cast<std::uint32_t>(attributes.currentParamId);
        ids.push_back(id);
        Member member{id, {}};
        for (const Node* part = child->first_node("component"); part != nullptr;
             part = part->next_sibling("component"))
        {
            const std::string componentName =
                UIBuilderUtils::GetAttributeString("name", part, nullptr, shared.mTextConstants, "");
            const auto found = shared.mComponents.find(componentName);
            if (found == shared.mComponents.end())
                ThrowCException("[Group Dispatcher] " + name + " : Child component " + componentName +
                                    " of node " + memberName + " does not exist.",
                                {kSource});
            member.second.push_back(found->second);
        }
        members.push_back(std::move(member));
    }
    return std::make_unique<GroupDispatcher>(name, shared.mGenerator, ids, members);
}

// Returns 0, meaning ungrouped, for a position out of range or a parameter without a bound
// controller. Other indices are clamped, so item 7 counts as group 4 and the result can index the
// colour and count arrays directly.
int GroupDispatcher::GroupOf(std::size_t member)
{
    if (member >= mMembers.size())
        return 0;
    const std::uint32_t id = mMembers[member].paramId;
    const int index = GetParamIdxFromId(id);
    if (index < 0 || GetBinding(static_cast<std::size_t>(index)).controller == nullptr)
        return 0;
    return std::clamp(GetBinding(static_cast<std::size_t>(index)).controller->GetItemIndex(), 0,
                      kGroupCount - 1);
}

juce::Colour GroupDispatcher::UngroupedColour() const
{
    return juce::Colour(mEditMode ? kEditModeUngroupedColour : kGroupColours[0]);
}

// A negative thickness is passed on as -1 without scaling. Others are divided by the component's
// scale, so 2.0 at scale 0.5 is set as 4.0; a scale of zero or less is ignored, which avoids
// dividing by zero.
void GroupDispatcher::SetBorderThickness(SmartComponent& component, float thickness)
{
    if (thickness < 0.0f)
        component.SetBorderThickness(-1.0f);
    else
    {
        const float scale = component.GetScale();
        component.SetBorderThickness(scale > 0.0f ? thickness / scale : thickness);
    }
}

void GroupDispatcher::SetBorder(SmartComponent& component, juce::Colour colour, float thickness)
{
    component.SetBorderColour(colour);
    SetBorderThickness(component, thickness);
    component.repaint();
}

// Ids that belong to no member are ignored. The borders are updated first, then GroupChanged is
// emitted, and the emptiness signals come last, after a fresh count.
void GroupDispatcher::OnParameterChanged(std::uint32_t paramId)
{
    const auto member =
        std::find_if(mMembers.begin(), mMembers.end(),
                     [paramId](const MemberEntry& entry) { return entry.paramId == paramId; });
    if (member == mMembers.end())
        return;
    const auto position = static_cast<std::size_t>(member - mMembers.begin());
    const int group = GroupOf(position);
    for (auto& component : member->components)
    {
        if (component == nullptr)
            continue;
        if (group != 0)
            SetBorder(*component, juce::Colour(kGroupColours[static_cast<std::size_t>(group)]),
                      mGroupedBorderThickness);
        else
            SetBorder(*component, UngroupedColour(), mUngroupedBorderThickness);
    }
    mGroupChanged(static_cast<int>(position), group);
    RefreshEmptyness();
}

// Counts all members anew and emits one signal for each of groups 1 to 4, even where nothing has
// changed. Group 0 is counted but not signalled, as it stands for no group.
void GroupDispatcher::RefreshEmptyness()
{
    mCounts.fill(0);
    for (std::size_t i = 0; i < mMembers.size(); ++i)
        ++mCounts[static_cast<std::size_t>(GroupOf(i))];
    for (int group = 1; group < kGroupCount; ++group)
    {
        if (mCounts[static_cast<std::size_t>(group)] > 0)
            mGroupIsNonEmpty(group);
        else
            mGroupIsEmpty(group);
    }
}

void GroupDispatcher::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mEditMode || component == nullptr)
        return;
    const std::string name = component->getName().toStdString();
    for (std::size_t i = 0; i < mMembers.size(); ++i)
    {
        const auto& components = mMembers[i].components;
        // Components are matched by name, not by pointer, and the first member with a match takes
        // the click.
        const bool found = std::any_of(components.begin(), components.end(),
                                       [&name](const auto& part)
                                       { return part != nullptr && part->getName().toStdString() == name; });
        if (!found)
            continue;
        const std::uint32_t id = mMembers[i].paramId;
        const int group = GroupOf(i);
        const int items = GetParamItemCount(id);
        float value = 0.0f;
        // A member already in the current group keeps the value 0 and leaves it. Otherwise the
        // index is normalized: group 3 of 5 items gives 3 / 4 = 0.75. Fewer than two items also
        // give 0, so the divisor is never zero.
        if (group != mCurrentGroup && items > 1)
            value = static_cast<float>(mCurrentGroup) / static_cast<float>(items - 1);
        SetParamValue(id, true, value);
        return;
    }
}

// Applies the edit mode and border thickness to all live components. Grouped ones keep their
// border colour, which OnParameterChanged sets; ungrouped ones are recoloured because their colour
// depends on the edit mode.
void GroupDispatcher::RefreshComponents()
{
    for (std::size_t i = 0; i < mMembers.size(); ++i)
    {
        const int group = GroupOf(i);
        for (auto& component : mMembers[i].components)
        {
            if (component == nullptr)
                continue;
            if (component->isEnabled() != mEditMode)
                component->setEnabled(mEditMode);
            // In edit mode the component takes the clicks itself and its children get none, so a
            // click anywhere on it reaches ComponentClicked. Outside edit mode this is reversed,
            // and the component is also disabled.
            component->setInterceptsMouseClicks(mEditMode, !mEditMode);
            if (group != 0)
                SetBorderThickness(*component, mGroupedBorderThickness);
            else
            {
                component->SetBorderColour(UngroupedColour());
                SetBorderThickness(*component, mUngroupedBorderThickness);
            }
            component->repaint();
        }
    }
}

void GroupDispatcher::CurrentGroupNumberChanged(int group)
{
    // Groups beyond the table select none.
    mCurrentGroup = group >= 0 && group < kGroupCount ? group : 0;
    RefreshComponents();
}

// Writes 0 to the parameter of each member in the group, then announces the group as empty and
// asks for group 0 to be selected. A number outside 0 to 4 does nothing.
void GroupDispatcher::ClearGroup(int group)
{
    if (group < 0 || group >= kGroupCount)
        return;
    for (std::size_t i = 0; i < mMembers.size(); ++i)
        if (GroupOf(i) == group)
            SetParamValue(mMembers[i].paramId, true, 0.0f);
    mCounts[static_cast<std::size_t>(group)] = 0;
    mGroupIsEmpty(group);
    mSelectGroup(0);
}

// Any value other than 0 turns the mode on. Leaving it refreshes the components at once; entering
// it only stores the flag, which the components take on at the next RefreshComponents, as run by
// CurrentGroupNumberChanged.
void GroupDispatcher::EditModeChanged(int value)
{
    mEditMode = value != 0;
    if (value == 0)
        RefreshComponents();
}

// Emits GroupChanged again for one member, for a receiver that needs the present state. Borders
// and counts are left alone.
void GroupDispatcher::RefreshGroup(int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mMembers.size())
        return;
    mGroupChanged(position, GroupOf(static_cast<std::size_t>(position)));
}

void RegisterGroupDispatcherActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("group_dispatcher", &GroupDispatcher::Create);
}

} // namespace Velkaro::JuceVelkaroLib
