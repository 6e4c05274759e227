/*
 * Adds two instance-bound element makers to a component registry, then marks GUI files that are
 * read in part or not at all outside the main editor. The makers run later, when a builder meets
 * their element, and take what they need from the instance context handed to them at that moment.
 * Nothing is captured at registration, so one registry can serve builders of different instances.
 */
#include "wrapperlib/src/gui/PluginElementFactories.h"

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamSelector.h"

namespace Velkaro::WrapperLib
{

namespace
{

namespace DUI = JuceVelkaroLib::DeclarativeUI;

// A builder's instance of another kind makes nothing: the element is then
// reported unknown, as it is for a builder without an instance.
ParamMappingMgr* PluginMappingOf(DUI::IInstanceContext& instance)
{
    // The pointer form of dynamic_cast gives null for another kind of context, where the reference
    // form would throw std::bad_cast.
    auto* plugin = dynamic_cast<PluginInstanceContext*>(&instance);
    return plugin != nullptr ? &plugin->GetMappingManager() : nullptr;
}

// Included files that outside the main editor are not read at all.
// The product's guided tours need the main editor's whole GUI to point at.
constexpr const char* kMainEditorOnlyFiles[] = {"gui_xml/gui-tuto-instrument-view-generated.xml",
                                                "gui_xml/gui-macro-generated.xml",
                                                "gui_xml/Tavorin_tutorials.xml"};

// Included files whose actions only the main editor builds.
constexpr const char* kMainEditorOnlyActionFiles[] = {
    "gui_xml/gui-preset-info-generated.xml",
    "gui_xml/gui-side-panel-generated.xml",
    "gui_xml/gui-about-generated.xml",
    "gui_xml/gen7-tutorial-generated.xml",
    "gui_xml/gui-tuto-generated.xml",
    "gui_xml/gui-preset-browser-generated.xml",
    "gui_xml/gui-preset-browser-common-generated.xml",
    "gui_xml/gui-preset-browser-with-info-generated.xml",
    "gui_xml/gui-toolbar-generated.xml",
    "gui_xml/gui-bottom-toolbar-generated.xml",
    "gui_xml/gui-preset-browser-common-overriden.xml",
    "gui_xml/gui-preset-browser-with-info-overriden.xml",
    "gui_xml/gui-preset-info-overriden.xml",
};

} // namespace

// Both makers share one rule: a null result means no component. They differ in what they read from
// the context, as the panel also needs the control names.
void RegisterPluginComponentFactories(DUI::ComponentFactoryRegistry& registry)
{
    registry.AddInstanceFactory(
        "param-selector",
        [](const DUI::ComponentFactoryRegistry::Node* node, const std::string& name, DUI::SShared& shared,
           DUI::IInstanceContext& instance) -> std::unique_ptr<DUI::SmartComponent>
        {
            ParamMappingMgr* mapping = PluginMappingOf(instance);
            return mapping != nullptr ? ParamSelector::Create(node, name, *mapping, shared) : nullptr;
        });
    registry.AddInstanceFactory(
        "macro-content-panel",
        [](const DUI::ComponentFactoryRegistry::Node*, const std::string& name, DUI::SShared& shared,
           DUI::IInstanceContext& instance) -> std::unique_ptr<DUI::SmartComponent>
        {
            // The cast is made here and not through PluginMappingOf, because two things are read
            // from the context: the mapping manager and the control names.
            auto* plugin = dynamic_cast<PluginInstanceContext*>(&instance);
            if (plugin == nullptr)
                return nullptr;
            return std::make_unique<MacroContentPanel>(name, plugin->GetMappingManager(),
                                                       shared.mMidiAssignmentManager, shared,
                                                       plugin->GetControlNames());
        });
    // No path stands in both lists, so a file gets either the skip option or the actions option.
    for (const char* file : kMainEditorOnlyFiles)
        registry.AddIncludeOptions(file, DUI::ComponentFactoryRegistry::kSkippedOutsideMainEditor);
    for (const char* file : kMainEditorOnlyActionFiles)
        registry.AddIncludeOptions(file, DUI::ComponentFactoryRegistry::kActionsSkippedOutsideMainEditor);
}

} // namespace Velkaro::WrapperLib
