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
// names or inside one). Presses in other windows (menus,
// choosers) never close it. GUI message thread only.
class ClickOutsideCloser : public DeclarativeUI::ISmartComponentListener, private juce::MouseListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/ClickOutsideCloser";

    ClickOutsideCloser(const std::string& name, DeclarativeUI::SmartComponent* target,
                       std::vector<std::string> keep);
    ~ClickOutsideCloser() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SmartComponent* target);

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // Whether a press on pressed closes the component now.
    bool Closes(const juce::Component* pressed) const;

private:
    void mouseDown(const juce::MouseEvent& event) override;

    DeclarativeUI::SmartComponent* mTarget = nullptr;
    std::vector<std::string> mKeep;
};

void RegisterClickOutsideCloserActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
