// The actions sections of UIBuilder: action elements made by name, and the
// "connect" and "multi_connect" wiring between named signals and slots.

#include <cstdlib>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Timing.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ConverterWiring.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ITutorialRunner.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// Case-sensitive search anywhere in the text, so "knob" is found in "big_knob_2". An empty part is
// found in every text.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// Exact, case-sensitive match. Connect and MultiConnect ask this about the source name only; a
// destination with one of these names is looked up and wired like any other, in every slot.
bool UIBuilder::IsMainEditorOnlyComponent(const std::string& name)
{
    return name == "Smart_preset_browser" || name == "Toolbar_Preset_Lib" ||
           name == "Toolbar_MidiConfig_AssignOn" || name == "Tutorial";
}

// The result is true whenever the method returns, because every failure travels as an exception.
// Elements are handled one by one in document order, which matters for wiring: a connection finds
// only actions registered by elements above it.
bool UIBuilder::BuildActionsNode(const Node& node)
{
    // HandleActionElement calls back into this method for a nested section, so layouts collected
    // before that section drop out of this list while their entries in mActions remain.
    mLayouts.clear();
    UIBuilderUtils::PreprocessXmlNodeWith(
        node, mShared, [this](const Node& element) { HandleActionElement(element); },
        UIBuilderUtils::kPublishNumbers);
    return true;
}

// Makes or wires one element, then checks its title and registers the result. Until the last step
// the action belongs to a local unique_ptr, so any exception on the way destroys it and leaves
// mActions without it.
void UIBuilder::HandleActionElement(const Node& element)
{
    const std::string elementName = xml_tools::NameOf(element);
    // A nested section is handled before the title check and the timing, so it needs no title and
    // adds no load time under its own name.
    if (elementName == "actions")
    {
        BuildActionsNode(element);
        return;
    }
    // Recorded before the element is made, so the set also holds names that turn out to be
    // unknown, as well as "connect" and "multi_connect".
    if (mShared.mRecordUsedComponents)
        mShared.mUsedComponents.insert(elementName);
    const std::int64_t start = MonotonicMicroseconds();

    const Attribute* titleAttribute = element.first_attribute("title");
    // Wiring elements need a title too, although no action is stored for them. Nothing has been
    // made or connected yet when this check runs.
    UIBuilderUtils::CheckRequiredAttribute(titleAttribute, kSource, __LINE__, "title", "");
    const std::string title =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*titleAttribute), mShared.mTextConstants);
    GetLogger().Log("gui", CLog::Notice, "[XML] Add actions ", elementName, " (", title, ")");

    // Stays null for "connect" and "multi_connect", which therefore skip registration. Two
    // "connect" elements may share a title, as long as no component or action has it.
    std::unique_ptr<ISmartComponentListener> action;
    bool isLayout = false;
    if (elementName == "connect")
        Connect(element);
    else if (elementName == "multi_connect")
        MultiConnect(element);
    else
    {
        // The table goes first and the custom hook is asked only for names it lacks. The option
        // bits below come from the table entry, so an action from the hook is never treated as a
        // layout or a converter.
        const ActionFactoryRegistry::Entry* entry = mActionFactories->Find(elementName);
        // Called for its exception alone: the component found is dropped, and an unknown target
        // stops the element before its factory runs.
        if (entry != nullptr && (entry->options & ActionFactoryRegistry::kTargetComponent) != 0)
            FindComponentForNode(element.first_attribute("component"), "component", elementName, true);
        action = entry != nullptr ? entry->factory(&element, title, mShared)
                                  : CreateCustomListener(element, title);
        // Some factories may return null without that being an error; nothing is registered then.
        // A null from the custom hook is always an error.
        const bool nullAccepted =
            entry != nullptr && (entry->options & ActionFactoryRegistry::kNullAccepted) != 0;
        if (action == nullptr && !nullAccepted)
            ThrowCException("Actions - Node not existing " + elementName + " title = " + title, {kSource});
        isLayout = entry != nullptr && (entry->options & ActionFactoryRegistry::kLayout) != 0;
        // Wiring happens while the converter is not yet in mActions, so its "src" and "dest"
        // cannot find the converter itself by its title.
        if (action != nullptr && entry != nullptr &&
            (entry->options & ActionFactoryRegistry::kConverterWiring) != 0)
            BuildDiscreteConverter(element, title, *action);
        // Looked up by element name independently of the factory entry, so it can also complete an
        // action the custom hook made. It runs before the title is registered: looking the action
        // up by name from inside it would not find this one.
        if (action != nullptr)
            if (const ActionFactoryRegistry::Completion* completion =
                    mActionFactories->FindCompletion(elementName))
                (*completion)(*action, element, title, *this);
    }

    // A new name starts at zero and repeated elements add up. An element that threw above adds
    // nothing, while one rejected by the title checks below has already been counted.
    mActionLoadTimes[elementName] += static_cast<std::uint32_t>(MonotonicMicroseconds() - start);
    // Components and actions share one name space, because FindSignals and FindSlots try
    // components first: an action with a component's name could never be reached by a connection.
    if (mShared.mComponents.count(title) != 0)
        ThrowCException("Name already used for component " + title + ".", {kSource});
    if (mShared.mActions.count(title) != 0)
        ThrowCException("ComponentListener " + title + " already found.", {kSource});
    if (action != nullptr)
    {
        // A non-owning pointer to the same object that mActions takes over on the next line.
        if (isLayout)
            mLayouts.push_back(action.get());
        mShared.mActions[title] = action.release(); // the builder's destructor deletes it
    }
}

// ---- Tutorials ----

ITutorialRunner* UIBuilder::GetTutorialAction() const
{
    // A missing action and one that does not run tutorials both give null, since dynamic_cast
    // passes null through.
    return dynamic_cast<ITutorialRunner*>(UIBuilderUtils::FindAction(mShared, "TutorialAction"));
}

// Plays the tutorials for real through the runner rather than inspecting their XML, so it needs
// the components and actions they name to be built already.
bool UIBuilder::CheckTutorialsAreValid()
{
    ITutorialRunner* runner = GetTutorialAction();
    if (runner == nullptr)
        return true;
    std::vector<std::string> names;
    try
    {
        // Fetched once up front; the position in this list is the index given to the runner and
        // also selects the name for the error message.
        names = runner->GetTutorialNames();
    }
    catch (const std::exception& error)
    {
        mLastError = std::string("[XML] Fail to load tutorials: ") + error.what();
        return false;
    }
    for (std::size_t index = 0; index < names.size(); ++index)
    {
        try
        {
            // Starting comes before the step count is read, and ShowCurrentStep then runs once per
            // counted step: a tutorial with 3 steps gets 3 calls. An exception from any of these
            // calls marks this tutorial as the failing one.
            runner->StartTutorial(index);
            const std::size_t steps = runner->GetTutorialStepCount(index);
            for (std::size_t step = 0; step < steps; ++step)
                runner->ShowCurrentStep(1);
        }
        catch (const std::exception& error)
        {
            mLastError = "[XML] Fail to load tutorial " + names[index];
            // The reason goes to the log only; GetLastError carries just the tutorial's name.
            GetLogger().Log("gui", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "CheckTutorialsAreValid"),
                            mLastError, "\n[LOG] ## reason = ", error.what());
            // Stopping a half-run tutorial may throw as well. That second exception is swallowed
            // so that the first failure stays the one reported.
            try
            {
                runner->StopTutorial();
            }
            catch (const std::exception&)
            {
            }
            return false;
        }
    }
    return true;
}

// ---- Converters ----

void UIBuilder::BuildDiscreteConverter(const Node& node, const std::string& title,
                                       ISmartComponentListener& converter)
{
    // The factory hands back a plain listener; the wiring interface is reached by a cast, so an
    // action whose table entry asks for wiring must implement it.
    auto* wiring = dynamic_cast<IConverterWiring*>(&converter);
    if (wiring == nullptr)
        ThrowCException("[discrete converter] " + title + " cannot be wired.", {kSource});
    // Dereferences its argument, so it may be called only after the null checks below.
    const auto text = [&](const Attribute* attribute)
    { return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), mShared.mTextConstants); };

    const Attribute* srcAttribute = node.first_attribute("src");
    const Attribute* signalAttribute = node.first_attribute("signal");
    // True when exactly one of the two is present. With both absent the converter simply gets no
    // source here, which is allowed.
    if ((srcAttribute == nullptr) != (signalAttribute == nullptr))
        ThrowCException("[discrete converter] can't have attribute src without attribute signal.", {kSource});
    if (srcAttribute != nullptr)
    {
        const std::string signal = text(signalAttribute);
        const std::string src = text(srcAttribute);
        Signals* source = FindSignals(src);
        if (source == nullptr)
            ThrowCException("Connector src (" + src + ") not found on component or listener", {kSource});
        // The source end is connected before the destination attributes are even looked at. If the
        // destination then fails, the exception reaches HandleActionElement, which destroys the
        // converter.
        if (!wiring->ConnectSource(*source, signal))
            ThrowCException("Cannot connect signal " + signal + " from component  (" + src +
                                ") to discrete converter (" + title + ")",
                            {kSource});
    }

    const Attribute* destAttribute = node.first_attribute("dest");
    const Attribute* slotAttribute = node.first_attribute("slot");
    if ((destAttribute == nullptr) != (slotAttribute == nullptr))
        ThrowCException("[discrete converter] can't have attribute dest without attribute slot.", {kSource});
    if (destAttribute != nullptr)
    {
        const std::string slot = text(slotAttribute);
        const std::string dest = text(destAttribute);
        Slots* destination = FindSlots(dest);
        if (destination == nullptr)
            ThrowCException("Connector dest (" + dest + ") not found on component or listener", {kSource});
        if (!wiring->ConnectDestination(*destination, slot))
            ThrowCException("Cannot connect discrete converter (" + title + ") to slot " + slot +
                                " for component (" + dest + ")",
                            {kSource});
    }
}

// ---- Finding the two ends ----

Signals* UIBuilder::FindSignals(const std::string& name) const
{
    // A component is itself a signal registry, so finding one settles the search. For actions,
    // null means either that the name is unknown or that the action sends no signals; GetSignals
    // tells the two cases apart.
    if (SmartComponent* component = UIBuilderUtils::FindComponent(mShared, name))
        return component;
    return dynamic_cast<Signals*>(UIBuilderUtils::FindAction(mShared, name));
}

Slots* UIBuilder::FindSlots(const std::string& name) const
{
    if (SmartComponent* component = UIBuilderUtils::FindComponent(mShared, name))
        return component;
    return dynamic_cast<Slots*>(UIBuilderUtils::FindAction(mShared, name));
}

// The throwing counterpart of FindSignals. It is static and works on the shared context alone, so
// code holding only an SShared can use it.
Signals& UIBuilder::GetSignals(const SShared& shared, const std::string& name)
{
    if (SmartComponent* component = UIBuilderUtils::FindComponent(shared, name))
        return *component;
    if (ISmartComponentListener* action = UIBuilderUtils::FindAction(shared, name))
    {
        if (auto* signals = dynamic_cast<Signals*>(action))
            return *signals;
        ThrowCException("Action '" + name + "' can't send signals.", {kSource});
    }
    ThrowCException("'" + name + "' not found in components and actions.", {kSource});
}

Slots& UIBuilder::GetSlots(const SShared& shared, const std::string& name)
{
    if (SmartComponent* component = UIBuilderUtils::FindComponent(shared, name))
        return *component;
    if (ISmartComponentListener* action = UIBuilderUtils::FindAction(shared, name))
    {
        if (auto* slots = dynamic_cast<Slots*>(action))
            return *slots;
        ThrowCException("Action '" + name + "' can't receive signals.", {kSource});
    }
    ThrowCException("'" + name + "' not found in components and actions.", {kSource});
}

// ---- Wiring ----
// Every connection goes through SignalConnector, which ties it to the
// lifetimes of both registries: it ends when the source's signal is
// destroyed, and a destroyed destination is never called.

void UIBuilder::Connect(const Node& element)
{
    const auto required = [&](const char* name)
    {
        // The dereference after the check relies on CheckRequiredAttribute throwing when the
        // attribute is absent.
        const Attribute* attribute = element.first_attribute(name);
        UIBuilderUtils::CheckRequiredAttribute(attribute, kSource, __LINE__, name, "");
        return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), mShared.mTextConstants);
    };

    const std::string src = required("src");
    Signals* source = FindSignals(src);
    // This test must precede the null check: in slots other than 0 such a source may be missing,
    // and the element is then skipped without an error and without reading its other attributes.
    if (mShared.mSlotIndex != 0 && IsMainEditorOnlyComponent(src))
        return;
    if (source == nullptr)
        ThrowCException("Connector src (" + src + ") not found on component or listener", {kSource});
    const std::string signal = required("signal");
    const std::string slot = required("slot");
    const std::string dest = required("dest");

    bool substring = false;
    // Read as a decimal number, without constants: "1" turns partial matching on, while "0", "-1"
    // and "true" (which parses as 0) leave it off.
    if (const Attribute* subname = element.first_attribute("subname"))
        substring = std::strtol(xml_tools::ValueOf(*subname).c_str(), nullptr, 10) > 0;

    // Takes the target as an argument so that, with a pattern, the message names the component
    // that refused and not the pattern.
    const auto refuse = [&](const std::string& target)
    {
        ThrowCException("Cannot connect signal " + signal + " from component  (" + src + ") to slot " + slot +
                            " for component (" + target + ")",
                        {kSource});
    };

    // With several possible targets, finding none is not an error. The source takes part like any
    // other name, so "*" can also connect a component to itself.
    if (dest == "*" || substring)
    {
        const auto matches = [&](const std::string& name) { return dest == "*" || Contains(name, dest); };
        // Copies: a slot made on demand may not change the tables under the
        // walk.
        const std::map<std::string, SmartComponent*> components = mShared.mComponents;
        // Goes in name order, and the first refusal throws; connections made to earlier components
        // stay.
        for (const auto& [name, component] : components)
            if (component != nullptr && matches(name) &&
                !SignalConnector(source, component).Connect(signal, slot))
                refuse(name);
        const std::map<std::string, ISmartComponentListener*> actions = mShared.mActions;
        for (const auto& [name, action] : actions)
        {
            auto* slots = dynamic_cast<Slots*>(action);
            // Only actions that already have the slot take part: asking the
            // others would make slots on demand and warn once per action.
            if (slots == nullptr || !matches(name) || !slots->HasRegisteredSlot(slot))
                continue;
            (void)SignalConnector(source, slots).Connect(signal, slot); // refusals pass silently here
        }
        return;
    }

    // A single exact name is strict: a missing destination or a refused connection throws, for
    // actions as well as components.
    Slots* destination = FindSlots(dest);
    if (destination == nullptr)
        ThrowCException("Component dest (" + dest + ") not found on component or listener", {kSource});
    if (!SignalConnector(source, destination).Connect(signal, slot))
        refuse(dest);
}

// Connects every listed source to every listed destination with one signal and slot pair. All
// children are read and checked before the first connection, so a malformed list connects nothing.
void UIBuilder::MultiConnect(const Node& element)
{
    const auto required = [&](const char* name)
    {
        const Attribute* attribute = element.first_attribute(name);
        UIBuilderUtils::CheckRequiredAttribute(attribute, kSource, __LINE__, name, "");
        return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), mShared.mTextConstants);
    };
    const std::string signal = required("signal");
    const std::string slot = required("slot");
    // With sources a, b and destinations a, b the default makes four connections; switched off,
    // only a to b and b to a remain.
    bool selfConnection = true;
    if (const Attribute* self = element.first_attribute("self_connection"))
        selfConnection =
            xml_tools::GetBoolWithConstants(self, xml_tools::NameOf(element), mShared.mNumericConstants);

    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const Node* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        // Skips nodes that are not elements, such as text and comments, which would otherwise be
        // rejected as unknown.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName = xml_tools::NameOf(*child);
        const Attribute* name = child->first_attribute("name");
        if ((childName != "src" && childName != "dest") || name == nullptr)
            ThrowCException("[multi_connect] Unknown node " + childName + ", or missing name attribute",
                            {kSource});
        // Constants are applied before the names are stored, so the self-connection test compares
        // final names.
        const std::string resolved =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*name), mShared.mTextConstants);
        (childName == "src" ? sources : destinations).push_back(resolved);
    }
    if (sources.empty() || destinations.empty())
        ThrowCException("[multi_connect] Missing sources or destinations", {kSource});

    for (const std::string& src : sources)
        for (const std::string& dest : destinations)
        {
            // Skipped before any look-up, so a name that occurs only in such a pair is not checked
            // for existence.
            if (!selfConnection && src == dest)
                continue;
            Signals* source = FindSignals(src);
            // As in Connect, this comes before the null check because the component may be absent
            // in other slots. The return ends the whole element: pairs already connected stay, and
            // sources listed later are not reached.
            if (mShared.mSlotIndex != 0 && IsMainEditorOnlyComponent(src))
                return;
            if (source == nullptr)
                ThrowCException("[multi_connect] Connector src (" + src +
                                    ") not found on component or listener",
                                {kSource});
            Slots* destination = FindSlots(dest);
            if (destination == nullptr)
                ThrowCException("[multi_connect] Component dest (" + dest +
                                    ") not found on component or listener",
                                {kSource});
            // The first refusal ends the walk with an exception; pairs connected before it stay
            // connected.
            if (!SignalConnector(source, destination).Connect(signal, slot))
                ThrowCException("[multi_connect] Cannot connect signal " + signal + " from component  (" +
                                    src + ") to slot " + slot + " for component (" + dest + ")",
                                {kSource});
        }
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
