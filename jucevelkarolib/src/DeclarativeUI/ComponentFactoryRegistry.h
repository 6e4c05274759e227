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
class IInstanceContext;
class SmartComponent;
struct SShared;

// The element dispatch of the components sections: element name -> widget
// factory. The builder asks this table first (its plain entries, then its
// instance factories), then its custom hook (which the plug-in's builders
// override); a name none of them knows fails the build with "Node not
// existing".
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

    // The process-wide table every builder dispatches on unless it is given
    // its own. It holds what the registrations handed over by
    // AddGlobalRegistration add, from its first use on.
    static ComponentFactoryRegistry& Global();

    // Hands the process-wide table a registration to run: before its first
    // use, or at once when it is already in use. The GUI library's
    // composition root hands over every family's elements when the library
    // is loaded. A registration must not use the process-wide table itself.
    static void AddGlobalRegistration(void (*registration)(ComponentFactoryRegistry&));

    // Adds to the process-wide table; false (and one error line) for a name
    // already registered.
    static bool Register(const std::string& elementName, Factory factory, unsigned options = kNone)
    {
        return Global().Add(elementName, std::move(factory), options);
    }

    // Elements whose widgets need the plug-in instance the GUI is built for
    // (IInstanceContext), made only by a builder that was handed one;
    // elsewhere the element is unknown. Asked after the plain entries;
    // kChildrenNotWalked is the one option they take.
    using InstanceFactory = std::function<std::unique_ptr<SmartComponent>(
        const Node* node, const std::string& name, SShared& shared, IInstanceContext& instance)>;
    struct InstanceEntry
    {
        InstanceFactory factory;
        unsigned options = kNone;
    };
    // False (one error line) for an empty name or factory, or a name already
    // registered, plain or not.
    bool AddInstanceFactory(const std::string& elementName, InstanceFactory factory,
                            unsigned options = kNone);
    // Null for a name no instance factory has.
    const InstanceEntry* FindInstanceFactory(const std::string& elementName) const;

    // How an included GUI file ("xmlfile_component") is read outside the
    // main editor (slot 0 always reads it all). The product registers its
    // own file names; a file without options is read whole everywhere.
    enum IncludeOptions : unsigned
    {
        kIncludeReadEverywhere = 0u,
        // Not read at all: a plain component with the element's title
        // stands in its place.
        kSkippedOutsideMainEditor = 1u,
        // Its components are built, its actions are not (a plain component
        // with the element's title joins the parent instead).
        kActionsSkippedOutsideMainEditor = 2u,
    };
    // False (one error line) for an empty name, no option, or a name that
    // already has options. The name is compared with the element's
    // "filename" as written (constants applied).
    bool AddIncludeOptions(const std::string& filename, unsigned options);
    unsigned FindIncludeOptions(const std::string& filename) const;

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
    // Guards the top-level and instance factories and the include options.
    mutable std::mutex mTopLevelMutex;
    std::map<std::string, TopLevelFactory> mTopLevelFactories;
    std::map<std::string, unsigned> mIncludeOptions;
    std::map<std::string, InstanceEntry> mInstanceFactories;
};

// The declarative UI core's own elements: the plain component under its
// names "smartcomponent", "label" and "tuto_title".
void RegisterCoreComponentFactories(ComponentFactoryRegistry& registry);

// Every element of the GUI library: the core's, then each widget
// subsystem's. Defined in the composition root
// (jucevelkarolib/src/LibraryElementFactories.cpp), which hands it to the
// process-wide table (AddGlobalRegistration); declared here for the tests and
// tools that fill tables of their own.
void RegisterLibraryComponentFactories(ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
