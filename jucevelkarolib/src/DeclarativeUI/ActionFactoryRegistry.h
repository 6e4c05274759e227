#pragma once

#include <string>

#include "jucevelkarolib/src/DeclarativeUI/ElementFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class ISmartComponentListener;

// The element dispatch of the actions sections: element name -> action
// factory Create(node, title, SShared&) returning the action through its
// ISmartComponentListener interface (an action that emits or receives
// signals also derives from Signals and/or Slots). "connect",
// "multi_connect" and nested "actions" are the builder's own and cannot be
// registered. Names neither this table nor the builder's custom hook know
// fail the build with "Actions - Node not existing".
//
//     ActionFactoryRegistry::Register("signal_dispatcher", &SignalDispatcher::Create);
//
// from a Register<Subsystem>ActionFactories function listed in the library's
// composition root (jucevelkarolib/src/LibraryElementFactories.cpp), or from
// the plug-in's start-up code.
class ActionFactoryRegistry : public ElementFactoryRegistry<ISmartComponentListener>
{
public:
    enum Options : unsigned
    {
        kNone = 0u,
        // A null result is accepted: nothing is registered and the build
        // goes on.
        kNullAccepted = 1u,
        // The action is an IConverterWiring: the builder connects the
        // element's "src"/"signal" to its input and its output to
        // "dest"/"slot" (UIBuilder::BuildDiscreteConverter).
        kConverterWiring = 2u,
        // The action arranges components: the builder keeps it in the
        // layouts list of the actions section being built.
        kLayout = 4u,
        // The action plays on one target: the builder checks the element's
        // required "component" and that it names a built component (its
        // own messages) before the factory runs.
        kTargetComponent = 8u,
    };

    ActionFactoryRegistry();

    // The process-wide table every builder dispatches on.
    static ActionFactoryRegistry& Global();

    static bool Register(const std::string& elementName, Factory factory, unsigned options = kNone)
    {
        return Global().Add(elementName, std::move(factory), options);
    }

    // The names the builder handles itself; refused by Add.
    static bool IsReservedName(const std::string& elementName);

protected:
    bool IsReserved(const std::string& elementName) const override { return IsReservedName(elementName); }
};

// Every action element of the GUI library. Run once by Global(); defined in
// the composition root (jucevelkarolib/src/LibraryElementFactories.cpp).
void RegisterLibraryActionFactories(ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
