#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A component that signals when the pointer enters or leaves it together
// with all of its descendants: "MouseEnterVoid" and "MouseExitVoid", and
// "MouseIsOverGroup" with 1 or 0 (0 once after the build as well). The slot
// "DisableMouseEvents" mutes the enter and leave signals while its value is
// not 0; muting leaves the group's own over state alone, so a group unmuted
// while the pointer is still over it speaks again only after the pointer
// left and came back. The signals exist only once a connection asked for
// them. GUI message thread only.
class SmartComponentMouseGroup : public SmartComponent, public MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const std::string& name);
    ~SmartComponentMouseGroup() override;

    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name, SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    bool AreMouseEventsEnabled() const noexcept { return mMouseEventsEnabled; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void OnMouseEnterGroup(const juce::MouseEvent& event) override;
    void OnMouseExitGroup(const juce::MouseEvent& event) override;

private:
    bool mMouseEventsEnabled = true;
    std::unique_ptr<SignalOf<e_void_void>> mMouseEnterVoid;
    std::unique_ptr<SignalOf<e_void_void>> mMouseExitVoid;
    std::unique_ptr<SignalOf<e_void_int>> mMouseIsOverGroup;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
