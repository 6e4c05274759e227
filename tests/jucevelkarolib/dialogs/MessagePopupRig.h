#pragma once

// The editor's message popup built the way the GUI XML builds it (title,
// message, separator, an optional checkbox, three buttons), over a parent
// the caller owns, and a click as the mouse gives one.

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Testing
{

// Which of the popup's children the tree provides.
struct MessagePopupChildren
{
    bool title = true;
    bool titleIsButton = true;
    bool message = true;
    bool checkbox = true;
};

// A 400 x 200 popup at (200, 200) of the parent, hidden, its message area
// 60 high.
inline Velkaro::JuceVelkaroLib::MessagePopup&
BuildMessagePopup(Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent& parent, const std::string& name,
                  MessagePopupChildren with = {})
{
    using Velkaro::JuceVelkaroLib::Button;
    using Velkaro::JuceVelkaroLib::MessagePopup;
    using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
    auto popup = std::make_unique<MessagePopup>(name);
    popup->setBounds(200, 200, 400, 200);
    const std::string prefix = popup->GetPrefix() + MessagePopup::kName;
    const auto add = [&](std::unique_ptr<SmartComponent> child, juce::Rectangle<int> bounds)
    {
        child->setBounds(bounds);
        popup->addAndMakeVisible(child.get());
        popup->AttachComponent(std::move(child));
    };
    if (with.title)
    {
        if (with.titleIsButton)
            add(std::make_unique<Button>(prefix + " Title", false), {0, 0, 400, 30});
        else
            add(std::make_unique<SmartComponent>(prefix + " Title"), {0, 0, 400, 30});
    }
    if (with.message)
        add(std::make_unique<SmartComponent>(prefix + " Message"), {10, 40, 380, 60});
    add(std::make_unique<SmartComponent>(prefix + " Separator"), {0, 35, 400, 2});
    if (with.checkbox)
    {
        add(std::make_unique<Button>(prefix + " Checkbox", true), {10, 110, 20, 20});
        add(std::make_unique<SmartComponent>(prefix + " Checkbox Text"), {40, 110, 200, 20});
    }
    for (int i = 0; i < 3; ++i)
        add(std::make_unique<Button>(prefix + " Buttons " + std::to_string(i + 1), false),
            {20 + 130 * i, 160, 100, 30});
    MessagePopup& shown = *popup;
    parent.addChildComponent(&shown);
    parent.AttachComponent(std::move(popup));
    shown.setVisible(false);
    shown.UpdateAfterChildrenLoading();
    return shown;
}

// A press and release at (2, 2) of the component.
inline void ClickMessagePopupPart(juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at(2.0f, 2.0f);
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent event(source, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, at, now, 1, false);
    component.mouseDown(event);
    component.mouseUp(event);
}

} // namespace Testing
