#include <gtest/gtest.h>

#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;
using Node = rapidxml::xml_node<char>;

std::unique_ptr<SmartComponent> MakeNamed(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<SmartComponent>(name + "-first");
}

std::unique_ptr<SmartComponent> MakeOther(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<SmartComponent>(name + "-second");
}

class FactoryRegistryTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    SShared mShared;
};

TEST_F(FactoryRegistryTest, RegisteredFactoryIsFoundByExactNameWithItsOptions)
{
    ComponentFactoryRegistry registry;
    ASSERT_TRUE(registry.Add("knob", &MakeNamed, ComponentFactoryRegistry::kChildrenNotWalked));
    const ComponentFactoryRegistry::Entry* entry = registry.Find("knob");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->options, ComponentFactoryRegistry::kChildrenNotWalked);
    EXPECT_EQ(entry->factory(nullptr, "k", mShared)->getName(), "k-first");
    // Names are compared exactly: no case folding, no prefixes.
    for (const char* other : {"Knob", "kno", "knobs", ""})
        EXPECT_EQ(registry.Find(other), nullptr) << other;
}

TEST_F(FactoryRegistryTest, SecondRegistrationOfANameIsRefusedAndKeepsTheFirst)
{
    ComponentFactoryRegistry registry;
    ASSERT_TRUE(registry.Add("knob", &MakeNamed));
    EXPECT_FALSE(registry.Add("knob", &MakeOther, ComponentFactoryRegistry::kChildrenNotWalked));
    const ComponentFactoryRegistry::Entry* entry = registry.Find("knob");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->options, ComponentFactoryRegistry::kNone);
    EXPECT_EQ(entry->factory(nullptr, "k", mShared)->getName(), "k-first");
}

TEST_F(FactoryRegistryTest, EmptyNamesAndEmptyFactoriesAreRefused)
{
    ComponentFactoryRegistry registry;
    EXPECT_FALSE(registry.Add("", &MakeNamed));
    EXPECT_FALSE(registry.Add("knob", ComponentFactoryRegistry::Factory()));
    EXPECT_TRUE(registry.GetNames().empty());
}

TEST_F(FactoryRegistryTest, ActionTableRefusesTheNamesTheBuilderHandlesItself)
{
    ActionFactoryRegistry registry;
    const auto factory = [](const Node*, const std::string&, SShared&)
    { return std::unique_ptr<ISmartComponentListener>(); };
    for (const char* reserved : {"connect", "multi_connect", "actions"})
        EXPECT_FALSE(registry.Add(reserved, factory)) << reserved;
    EXPECT_TRUE(registry.Add("layout", factory));
    EXPECT_EQ(registry.GetNames(), std::vector<std::string>{"layout"});
}

TEST_F(FactoryRegistryTest, ProcessWideTableHoldsTheCoreElementsAndTakesNewOnes)
{
    ComponentFactoryRegistry& global = ComponentFactoryRegistry::Global();
    for (const char* core : {"smartcomponent", "label", "tuto_title"})
    {
        const ComponentFactoryRegistry::Entry* entry = global.Find(core);
        ASSERT_NE(entry, nullptr) << core;
        // The core's plain component walks its children.
        EXPECT_EQ(entry->options, ComponentFactoryRegistry::kNone) << core;
        EXPECT_EQ(entry->factory(nullptr, "plain", mShared)->getName(), "plain");
    }
    // The table lives as long as the process: a repeated run finds the name.
    (void)ComponentFactoryRegistry::Register("registry-test-widget", &MakeNamed);
    EXPECT_FALSE(ComponentFactoryRegistry::Register("registry-test-widget", &MakeOther));
    EXPECT_FALSE(ComponentFactoryRegistry::Register("smartcomponent", &MakeOther));
    EXPECT_NE(global.Find("registry-test-widget"), nullptr);
}

} // namespace
