#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "mouse_dispatcher": passes the presses, drags and releases of a mask
// component on to target components, the popup-menu gesture (right button,
// or control held) to the "right_click" targets and the left button to the
// others. The event is forwarded unchanged, in the mask's coordinates.
// Targets are held by safe pointers: one destroyed before the mask is
// skipped. GUI thread only.
class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/MouseDispatcher";

    enum EventType : std::int32_t
    {
        kPopupMenuClick = 0,
        kLeftClick = 1,
    };

    struct STarget
    {
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComponent;
        EventType mEventType = kLeftClick;
    };

    MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask);
    ~MouseDispatcher() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    static std::vector<STarget> GetDispatcherTargets(const Node& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);

    void AddTarget(DeclarativeUI::SmartComponent* component, EventType type);
    const std::vector<STarget>& GetTargets() const noexcept { return mTargets; }
    DeclarativeUI::SmartComponent* GetMask() const noexcept { return mMask; }

    // The core sends one click notification per click (on press for the
    // components that trigger on mouse down, else on release); presses are
    // forwarded from MousePressed, so every press reaches the targets once.
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void MousePressed(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    template <typename Action> void Forward(const juce::MouseEvent& event, Action&& action);

    DeclarativeUI::SmartComponent* mMask = nullptr;
    std::vector<STarget> mTargets;
};

} // namespace Velkaro::JuceVelkaroLib
