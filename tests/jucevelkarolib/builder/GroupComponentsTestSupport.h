#pragma once

#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/support/NamedSignal.h"

namespace group_test
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::MouseEnterGroup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::Signals;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using Velkaro::Testing::NamedSignal;

using Journal = std::vector<std::string>;

inline juce::MouseEvent MakeEvent(juce::Component& component, juce::Point<float> position = {1.0f, 1.0f})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false);
}

// Delivers a pointer entering or leaving target as the toolkit does without a
// window: the component itself first, then every mouse group among it and
// its ancestors, whose listener asked for the events of nested children.
inline void Deliver(SmartComponent& target, bool enter)
{
    const juce::MouseEvent event = MakeEvent(target);
    if (enter)
        target.mouseEnter(event);
    else
        target.mouseExit(event);
    for (juce::Component* c = &target; c != nullptr; c = c->getParentComponent())
        if (auto* group = dynamic_cast<MouseEnterGroup*>(c))
        {
            if (enter)
                group->GetGroupMouseListener().mouseEnter(event);
            else
                group->GetGroupMouseListener().mouseExit(event);
        }
}

// Runs the message loop until nothing is queued.
inline void Pump()
{
    dialog_test::PumpMessages(5);
}

// Runs the message loop until done() holds; false after the bound.
using dialog_test::PumpUntil;

} // namespace group_test
