#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

struct SShared;
class SmartComponent;
class ISmartComponentListener;

// The tooltip displays and managers a GUI asks for, owned by its builder.
// The managers are destroyed before the displays they show on.
struct TooltipSet
{
    std::unique_ptr<juce::Component> bubble;
    std::unique_ptr<SmartComponent> messageManager;
    std::unique_ptr<ISmartComponentListener> textManager;
    std::unique_ptr<ISmartComponentListener> paramManager;

    // Managers first, then the displays; the build context forgets them.
    void Reset(SShared& shared);
};

// The widget layer's part of the builder's "text_tooltip" and
// "messagemanager" elements: the core only owns what these make. Installed
// once by the library's composition root; a hook left null makes its
// element do nothing.
struct TooltipHooks
{
    // A bubble and a text manager on it; the set is already empty.
    void (*buildTextTooltip)(const rapidxml::xml_node<char>& node, SShared& shared,
                             TooltipSet& set) = nullptr;
    // The message manager (not yet in the tree) and both managers over it;
    // the set is already empty. Throws CException on a malformed element.
    void (*buildMessageManager)(const rapidxml::xml_node<char>& node, SShared& shared,
                                TooltipSet& set) = nullptr;
    // A built component with a "tooltip" text joins the text manager.
    void (*registerTextTooltip)(SShared& shared, SmartComponent& component) = nullptr;
};

TooltipHooks& GetTooltipHooks();

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
