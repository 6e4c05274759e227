#include <gtest/gtest.h>

#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/BuilderObject.h"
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

std::unique_ptr<BuilderObject> MakeNoObject(const Node&, SShared&)
{
    return nullptr;
}

// Shared components are a table of their own beside the top-level one, and
// legacy instruments a list of names; both refuse what Add refuses.
TEST_F(FactoryRegistryTest, SharedComponentsAndLegacyInstrumentsAreEntriesOfTheirOwn)
{
    ComponentFactoryRegistry registry;
    ASSERT_TRUE(registry.AddTopLevel("memory", &MakeNoObject));
    EXPECT_EQ(registry.FindSharedComponent("memory"), nullptr) << "a top-level entry is no shared one";
    EXPECT_TRUE(registry.AddSharedComponent("memory", &MakeNoObject));
    EXPECT_NE(registry.FindSharedComponent("memory"), nullptr);
    EXPECT_FALSE(registry.AddSharedComponent("memory", &MakeNoObject));
    EXPECT_FALSE(registry.AddSharedComponent("", &MakeNoObject));
    EXPECT_FALSE(registry.AddSharedComponent("other", ComponentFactoryRegistry::TopLevelFactory()));
    EXPECT_EQ(registry.FindSharedComponent("other"), nullptr);

    ASSERT_TRUE(registry.AddLegacyInstrument("Older Instrument"));
    EXPECT_FALSE(registry.AddLegacyInstrument("Older Instrument"));
    EXPECT_FALSE(registry.AddLegacyInstrument(""));
    for (const char* other : {"older instrument", "Older", ""})
        EXPECT_FALSE(registry.IsLegacyInstrument(other)) << other;
    EXPECT_TRUE(registry.IsLegacyInstrument("Older Instrument"));
}

// The widgets that read their own child elements: the builder leaves those
// children alone instead of building them as components.
TEST_F(FactoryRegistryTest, TheLibraryLeavesTheChildrenOfWidgetsThatReadThem)
{
    ComponentFactoryRegistry registry;
    RegisterLibraryComponentFactories(registry);
    for (const char* name : {"double_fader", "double_knob", "envelopeeditor", "fader", "hoverable_knob",
                             "knob", "modulation-curve", "multibandeq", "opengl_knob", "softvumeter",
                             "tuto-list", "tuto_text_display", "tuto_zones_selection"})
    {
        const ComponentFactoryRegistry::Entry* entry = registry.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_NE(entry->options & ComponentFactoryRegistry::kChildrenNotWalked, 0u) << name;
    }
}

} // namespace
