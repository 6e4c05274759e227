#pragma once

// The items of the toolkit's open menus, found as a screen reader finds
// them: a menu window's child with the menu-item role and that title.
// Message thread.

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::Testing
{

// The item of an open menu whose text is given, and its menu's window;
// null when no open menu shows it.
inline juce::Component* FindOpenMenuItem(const std::string& text, juce::Component*& menu)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        juce::Component* window = desktop.getComponent(i);
        if (window == nullptr || !window->isVisible())
            continue;
        for (juce::Component* child : window->getChildren())
        {
            juce::AccessibilityHandler* handler = child->getAccessibilityHandler();
            if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
                handler->getTitle().toStdString() == text)
            {
                menu = window;
                return child;
            }
        }
    }
    return nullptr;
}

// The items of every open menu, for a failure's message: "[A, B] [C]", or
// "no menu open".
inline std::string DescribeOpenMenus()
{
    std::string text;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        juce::Component* window = desktop.getComponent(i);
        if (window == nullptr || !window->isVisible())
            continue;
        std::string items;
        for (juce::Component* child : window->getChildren())
        {
            juce::AccessibilityHandler* handler = child->getAccessibilityHandler();
            if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                items += (items.empty() ? "" : ", ") + handler->getTitle().toStdString();
        }
        if (!items.empty())
            text += (text.empty() ? "[" : " [") + items + "]";
    }
    return text.empty() ? "no menu open" : text;
}

} // namespace Velkaro::Testing
