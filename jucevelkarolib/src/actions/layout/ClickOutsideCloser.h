#pragma once

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

// "close-on-click-outside": hides its "component" when a mouse button goes
// down in the same window outside it, except on the components named in
// "keep" (comma-separated names: a press on a component of one of those
// names or inside one), nor on a control that shows its learn or assign
// display (a press that picks it for an assignment). Presses in other
// windows (menus, choosers) never close it. A press that closes it is taken by a
// transparent catcher laid over the window while the component shows, so
// it does not also operate the control beneath; presses on the component,
// on the kept components and on what lies in front of the component (a
// panel opened over it) pass through. GUI message thread only.
class ClickOutsideCloser : public DeclarativeUI::ISmartComponentListener,
                           private juce::MouseListener,
                           private juce::ComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/ClickOutsideCloser";

    ClickOutsideCloser(const std::string& name, DeclarativeUI::SmartComponent* target,
                       std::vector<std::string> keep);
    ~ClickOutsideCloser() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SmartComponent* target);

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // Whether a press on pressed closes the component now.
    bool Closes(const juce::Component* pressed) const;
    // Whether a press on pressed closes the component and ends there.
    bool Consumes(const juce::Component* pressed) const;

    // The component laid over the window that takes the closing presses;
    // in a window only while the component shows.
    juce::Component& GetCatcher();

private:
    class Catcher;

    void mouseDown(const juce::MouseEvent& event) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void FollowTarget();
    // The catcher looked beneath itself at beneath: a control showing its
    // learn or assign display there is remembered as picked.
    void LookedAt(juce::Component* beneath);

    DeclarativeUI::SmartComponent* mTarget = nullptr;
    std::vector<std::string> mKeep;
    std::unique_ptr<Catcher> mCatcher;
    juce::Component::SafePointer<juce::Component> mPicked;
};

void RegisterClickOutsideCloserActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
