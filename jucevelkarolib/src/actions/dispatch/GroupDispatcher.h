#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>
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
class SmartComponent;
} // namespace DeclarativeUI

// "group_dispatcher": sorts members into groups 1 to 4 (0: none). A member
// is one discrete parameter, whose item index is its group, shown by some
// components whose borders take the group's colour. In edit mode a click on
// a member's component puts it into the current group or takes it out.
// Group changes and each group's emptiness are signalled; slots empty a
// group. Components are watched weakly: a destroyed one is skipped. GUI
// message thread only.
class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Signals,
                        public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/GroupDispatcher";
    static constexpr int kGroupCount = 5;
    static constexpr std::array<std::uint32_t, kGroupCount> kGroupColours{
        0xFF5E5E62u, 0xFF28C897u, 0xFFEC9CF9u, 0xFF46C6F5u, 0xFFFF9187u};
    static constexpr std::uint32_t kEditModeUngroupedColour = 0xFFFFFFFFu;

    using Member = std::pair<std::uint32_t, std::vector<DeclarativeUI::SmartComponent*>>;

    GroupDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds, const std::vector<Member>& members);
    ~GroupDispatcher() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void CurrentGroupNumberChanged(int group);
    void ClearGroup(int group);
    void EditModeChanged(int value);
    void RefreshGroup(int position);
    void RefreshEmptyness();

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // The member's group, clamped to 0 .. 4.
    int GroupOf(std::size_t member);
    int GetCurrentGroup() const noexcept { return mCurrentGroup; }
    bool IsEditMode() const noexcept { return mEditMode; }
    std::size_t GetMemberCount() const noexcept { return mMembers.size(); }

private:
    struct MemberEntry
    {
        std::uint32_t paramId = 0;
        std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> components;
    };

    juce::Colour UngroupedColour() const;
    static void SetBorder(DeclarativeUI::SmartComponent& component, juce::Colour colour, float thickness);
    static void SetBorderThickness(DeclarativeUI::SmartComponent& component, float thickness);
    void RefreshComponents();

    std::vector<MemberEntry> mMembers;
    std::array<std::int32_t, kGroupCount> mCounts{};
    std::int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mGroupChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSelectGroup;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mGroupIsNonEmpty;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mGroupIsEmpty;
    float mGroupedBorderThickness = -1.0f;
    float mUngroupedBorderThickness = 2.0f;
};

void RegisterGroupDispatcherActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
