#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/DeclarativeUI/ElementFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class BuilderObject;
class SmartComponent;
struct SShared;

// The element dispatch of the components sections: element name -> widget
// factory. The builder asks this table first, then its slider and custom
// hooks (which the plug-in's builders override); a name none of them knows
// fails the build with "Node not existing".
//
// How a widget subsystem adds its elements (the factory is the class's
// static Create(node, name, SShared&) returning std::unique_ptr of the class
// or of SmartComponent):
//
//     ComponentFactoryRegistry::Register("knob", &Slider::Create,
//     ComponentFactoryRegistry::kChildrenNotWalked);
//
// Do it from a Register<Subsystem>ComponentFactories function in the
// subsystem's own folder, listed in the library's composition root
// (jucevelkarolib/src/LibraryElementFactories.cpp), or from the plug-in's
// start-up code. This core never includes a widget folder.
class ComponentFactoryRegistry : public ElementFactoryRegistry<SmartComponent>
{
public:
    enum Options : unsigned
    {
        kNone = 0u,
        // The widget reads its own children; the builder does not walk them.
        kChildrenNotWalked = 1u,
        // Main editor only: outside slot 0 the factory is not called and a
        // plain component with no children stands in its place.
        kPlaceholderOutsideMainEditor = 2u,
        // The factory is called in every slot, but outside slot 0 the
        // builder does not walk its children.
        kChildrenNotWalkedOutsideMainEditor = 4u,
    };

    ComponentFactoryRegistry();

    // The process-wide table every builder dispatches on, holding the
    // library's own elements from its first use on.
    static ComponentFactoryRegistry& Global();

    // Adds to the process-wide table; false (and one error line) for a name
    // already registered.
    static bool Register(const std::string& elementName, Factory factory, unsigned options = kNone)
    {
        return Global().Add(elementName, std::move(factory), options);
    }

    // Elements directly under the GUI description's root that make an object
    // besides the component tree; the builder creates them, in document
    // order, before the components, and owns them (SShared::mBuilderObjects).
    using TopLevelFactory =
        std::function<std::unique_ptr<BuilderObject>(const rapidxml::xml_node<char>& node, SShared& shared)>;
    // False (one error line) for an empty name or factory, or a name already
    // registered.
    bool AddTopLevel(const std::string& elementName, TopLevelFactory factory);
    // Null for a name no top-level factory has.
    const TopLevelFactory* FindTopLevel(const std::string& elementName) const;

private:
    mutable std::mutex mTopLevelMutex;
    std::map<std::string, TopLevelFactory> mTopLevelFactories;
};

// The declarative UI core's own elements: the plain component under its
// names "smartcomponent", "label" and "tuto_title".
void RegisterCoreComponentFactories(ComponentFactoryRegistry& registry);

// Every element of the GUI library: the core's, then each widget
// subsystem's. Run once by Global(); defined in the composition root
// (jucevelkarolib/src/LibraryElementFactories.cpp).
void RegisterLibraryComponentFactories(ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
