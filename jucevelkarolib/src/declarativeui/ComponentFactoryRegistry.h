#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ElementFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class BuilderObject;
class IInstanceContext;
class SmartComponent;
struct SShared;

// The element dispatch of the components sections: element name -> widget
// factory. The builder asks this table first (its plain entries, then its
// instance factories), then its custom hook; a name neither knows fails the
// build with "Node not existing".
//
// How a widget subsystem adds its elements (the factory is the class's
// static Create(node, name, SShared&) returning std::unique_ptr of the class
// or of SmartComponent):
//
//     registry.Add("knob", &Slider::Create, ComponentFactoryRegistry::kChildrenNotWalked);
//
// from a Register<Subsystem>ComponentFactories(ComponentFactoryRegistry&)
// function in the subsystem's own folder, listed in the library's
// composition root (jucevelkarolib/src/LibraryElementFactories.cpp); the
// plug-in and the product add theirs to the table their editor fills. This
// core never includes a widget folder, and keeps no table of its own: each
// builder is handed the one it dispatches on.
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

    // Elements of the "sharedcomponents" section that make such an object
    // (kept with the top-level ones); asked before the builder's hook for
    // shared components it does not know. Refused as AddTopLevel refuses.
    bool AddSharedComponent(const std::string& elementName, TopLevelFactory factory);
    const TopLevelFactory* FindSharedComponent(const std::string& elementName) const;

    // Views of older instruments keep some original widgets: outside the
    // main editor, a build for an instrument registered here makes an element
    // from the factory registered under UIBuilder::kLegacyElementPrefix
    // followed by the element name, when the table has one (the families
    // register theirs; the product names its older instruments). False (one
    // error line) for an empty name or one already registered.
    bool AddLegacyInstrument(const std::string& instrumentName);
    bool IsLegacyInstrument(const std::string& instrumentName) const;

private:
    // Adds to one of the object tables under the lock; the refusal, or null.
    const char* AddObjectFactory(std::map<std::string, TopLevelFactory>& table,
                                 const std::string& elementName, TopLevelFactory factory);

    // Guards the top-level, shared-component and instance factories, the
    // include options and the legacy instruments.
    mutable std::mutex mTopLevelMutex;
    std::map<std::string, TopLevelFactory> mTopLevelFactories;
    std::map<std::string, TopLevelFactory> mSharedComponentFactories;
    std::set<std::string> mLegacyInstruments;
    std::map<std::string, unsigned> mIncludeOptions;
    std::map<std::string, InstanceEntry> mInstanceFactories;
};

// The declarative UI core's own elements: the plain component under its
// names "smartcomponent", "label" and "tuto_title".
void RegisterCoreComponentFactories(ComponentFactoryRegistry& registry);

// Every element of the GUI library: the core's, then each widget
// subsystem's. Defined in the composition root
// (jucevelkarolib/src/LibraryElementFactories.cpp); the editor-opening code
// calls it on the table it hands its builders, as do the tests and tools that
// build GUIs of their own.
void RegisterLibraryComponentFactories(ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
