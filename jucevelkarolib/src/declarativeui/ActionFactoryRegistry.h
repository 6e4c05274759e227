#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "jucevelkarolib/src/declarativeui/ElementFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class ISmartComponentListener;
class UIBuilder;

// The element dispatch of the actions sections: element name -> action
// factory Create(node, title, SShared&) returning the action through its
// ISmartComponentListener interface (an action that emits or receives
// signals also derives from Signals and/or Slots). "connect",
// "multi_connect" and nested "actions" are the builder's own and cannot be
// registered. Names neither this table nor the builder's custom hook know
// fail the build with "Actions - Node not existing".
//
//     registry.Add("signal_dispatcher", &SignalDispatcher::Create);
//
// from a Register<Subsystem>ActionFactories function listed in the library's
// composition root (jucevelkarolib/src/LibraryElementFactories.cpp). Like the
// component table, it is filled by whoever opens the editor and handed to
// the builder.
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

    // The names the builder handles itself; refused by Add.
    static bool IsReservedName(const std::string& elementName);

    // Finishes an action its factory made, before the builder files it:
    // children of the element that name components of the build (a tabbed
    // group's "controller" and "default" children) are read through the
    // builder. Runs only for a non-null action, after the converter wiring;
    // may throw CException as a factory does.
    using Completion = std::function<void(ISmartComponentListener& action, const Node& node,
                                          const std::string& title, UIBuilder& builder)>;
    // False (one error line) for an empty name or completion, or a name that
    // already has one.
    bool AddCompletion(const std::string& elementName, Completion completion);
    // Null for a name without a completion.
    const Completion* FindCompletion(const std::string& elementName) const;

protected:
    bool IsReserved(const std::string& elementName) const override { return IsReservedName(elementName); }

private:
    mutable std::mutex mCompletionMutex;
    std::map<std::string, Completion> mCompletions;
};

// Every action element of the GUI library. Defined in the composition root
// (jucevelkarolib/src/LibraryElementFactories.cpp).
void RegisterLibraryActionFactories(ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
