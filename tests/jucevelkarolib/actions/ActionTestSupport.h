#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace ActionTest
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;
using Journal = std::vector<std::string>;

// The action "probe" of the test GUIs: one slot of every signature, named
// after it ("Void", "Int", "IntInt", "IntFloat", "String", "StringInt",
// "Double", "DoubleDouble", "DoubleInt"), each writing "<title>.<slot> args"
// to the fixture's journal; and one signal of every signature under the same
// names, fired by the tests.
class Probe : public ISmartComponentListener, public Signals, public Slots
{
public:
    Probe(const std::string& name, Journal& journal) : ISmartComponentListener(name), mJournal(journal)
    {
        const auto note = [this](const std::string& text)
        { mJournal.push_back(GetListenerName() + "." + text); };
        RegisterSlot<void()>("Void", e_void_void, [note] { note("Void"); });
        RegisterSlot<void(int)>("Int", e_void_int, [note](int v) { note("Int " + std::to_string(v)); });
        RegisterSlot<void(int, int)>("IntInt", e_void_int_int,
                                     [note](int a, int b)
                                     { note("IntInt " + std::to_string(a) + " " + std::to_string(b)); });
        RegisterSlot<void(int, float)>("IntFloat", e_void_int_float,
                                       [note](int a, float b)
                                       { note("IntFloat " + std::to_string(a) + " " + Number(b)); });
        RegisterSlot<void(const std::string&)>("String", e_void_string,
                                               [note](const std::string& s) { note("String " + s); });
        RegisterSlot<void(const std::string&, int)>("StringInt", e_void_string_int,
                                                    [note](const std::string& s, int v)
                                                    { note("StringInt " + s + " " + std::to_string(v)); });
        RegisterSlot<void(double)>("Double", e_void_double,
                                   [note](double v) { note("Double " + Number(v)); });
        RegisterSlot<void(double, double)>("DoubleDouble", e_void_double_double,
                                           [note](double a, double b)
                                           { note("DoubleDouble " + Number(a) + " " + Number(b)); });
        RegisterSlot<void(double, int)>("DoubleInt", e_void_double_int,
                                        [note](double a, int b)
                                        { note("DoubleInt " + Number(a) + " " + std::to_string(b)); });
        RegisterSignal("Void", e_void_void, &mVoid);
        RegisterSignal("Int", e_void_int, &mInt);
        RegisterSignal("String", e_void_string, &mString);
        RegisterSignal("Double", e_void_double, &mDouble);
        RegisterSignal("DoubleDouble", e_void_double_double, &mDoubleDouble);
    }
    ~Probe() override { ReleaseSlotConnections(); }

    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}

    static std::string Number(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    SignalOf<e_void_void> mVoid;
    SignalOf<e_void_int> mInt;
    SignalOf<e_void_string> mString;
    SignalOf<e_void_double> mDouble;
    SignalOf<e_void_double_double> mDoubleDouble;

private:
    Journal& mJournal;
};

// Calls the slot of a registry by name with the arguments of its kind;
// false when there is no such slot or it has another signature. A built-in
// slot is made on the way, as a connection would make it.
template <FunctionType Type, typename... Args>
bool CallSlot(Slots& slots, const std::string& name, Args&&... args)
{
    SignalSlotEntry entry;
    if (!slots.GetSlot(name, entry))
        return false;
    const auto* function = boost::any_cast<SlotFunctionOf<Type>>(&entry.value);
    if (function == nullptr || !*function)
        return false;
    (*function)(std::forward<Args>(args)...);
    return true;
}

// The widget fixture with the "probe" action, a journal and a log capture.
class ActionFixture : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mActions.Add(
            "probe", [this](const rapidxml::xml_node<char>*, const std::string& name, SShared&)
            { return std::unique_ptr<ISmartComponentListener>(std::make_unique<Probe>(name, mJournal)); });
    }

    // A fresh root and builder, for tables of builds that reuse names.
    void Reset()
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mJournal.clear();
    }

    ISmartComponentListener* Action(const std::string& name) const
    {
        const auto& actions = mBuilder->GetShared().mActions;
        const auto found = actions.find(name);
        return found == actions.end() ? nullptr : found->second;
    }
    template <typename T> T* ActionAs(const std::string& name) const
    {
        return dynamic_cast<T*>(Action(name));
    }

    // The error of a build expected to fail, empty when it built.
    std::string BuildError(const std::string& components, const std::string& actions)
    {
        Reset();
        if (Build(components, actions))
            return "";
        return mBuilder->GetLastError();
    }

    // Destroys a built component the way its parent would.
    void Destroy(const std::string& name)
    {
        SmartComponent* component = Component(name);
        ASSERT_NE(component, nullptr) << name;
        auto* parent = dynamic_cast<SmartComponent*>(component->getParentComponent());
        ASSERT_NE(parent, nullptr) << name;
        mBuilder->GetShared().mComponents.erase(name);
        parent->RemoveAttachedComponent(component);
    }

    Journal TakeJournal()
    {
        Journal taken;
        taken.swap(mJournal);
        return taken;
    }

    Journal mJournal;
};

} // namespace ActionTest
