/*
 * Checks the tables that map element names to factories, first with small hand-made factories and
 * then with the library's own registrations. Add refuses by returning false and leaves the table
 * as it was; Find gives an entry with its factory and option bits, or null. The stand-alone
 * functions serve as distinguishable factories, so a test can tell from a component's name which
 * one was kept. The last two tests fill an empty registry with the library's factories and compare
 * option bits by element name.
 */
#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/BuilderObject.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;
using Node = rapidxml::xml_node<char>;

// The suffix marks components made by this factory. It ignores the node, which lets the tests call
// it with a null one.
std::unique_ptr<SmartComponent> MakeNamed(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<SmartComponent>(name + "-first");
}

// Differs from MakeNamed by its suffix alone, so a component called "k-second" would reveal that a
// second registration had replaced the first.
std::unique_ptr<SmartComponent> MakeOther(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<SmartComponent>(name + "-second");
}

// Supplies what calling a factory takes: a running JUCE and a shared state to pass along.
class FactoryRegistryTest : public ::testing::Test
{
protected:
    // Declared before mShared, so JUCE is started before the shared state is built and shut down
    // after it is destroyed. The components made in the tests need it as well.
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
    // Calls the stored factory to prove that the entry holds the one registered: the name "k"
    // comes back as "k-first".
    EXPECT_EQ(entry->factory(nullptr, "k", mShared)->getName(), "k-first");
    // Names are compared exactly: no case folding, no prefixes.
    for (const char* other : {"Knob", "kno", "knobs", ""})
        EXPECT_EQ(registry.Find(other), nullptr) << other;
}

TEST_F(FactoryRegistryTest, SecondRegistrationOfANameIsRefusedAndKeepsTheFirst)
{
    ComponentFactoryRegistry registry;
    ASSERT_TRUE(registry.Add("knob", &MakeNamed));
    // Both the factory and the options differ from the first registration, so the checks below
    // would notice if either had been overwritten.
    EXPECT_FALSE(registry.Add("knob", &MakeOther, ComponentFactoryRegistry::kChildrenNotWalked));
    const ComponentFactoryRegistry::Entry* entry = registry.Find("knob");
    ASSERT_NE(entry, nullptr);
    // The first Add gave no options, and the entry still has kNone, which is therefore the
    // default.
    EXPECT_EQ(entry->options, ComponentFactoryRegistry::kNone);
    EXPECT_EQ(entry->factory(nullptr, "k", mShared)->getName(), "k-first");
}

TEST_F(FactoryRegistryTest, EmptyNamesAndEmptyFactoriesAreRefused)
{
    ComponentFactoryRegistry registry;
    EXPECT_FALSE(registry.Add("", &MakeNamed));
    // A default-constructed Factory holds no function, so calling it later would throw; it is
    // turned away at registration instead.
    EXPECT_FALSE(registry.Add("knob", ComponentFactoryRegistry::Factory()));
    // Refused calls must leave no trace, not even a name without a factory.
    EXPECT_TRUE(registry.GetNames().empty());
}

// The names connect, multi_connect and actions are reserved in the action table, so a factory
// registered under one of them is refused, not silently ignored.
TEST_F(FactoryRegistryTest, ActionTableRefusesTheNamesTheBuilderHandlesItself)
{
    ActionFactoryRegistry registry;
    // Returns a null listener, which does not matter here: Add looks at whether there is a
    // function, not at what it would produce.
    const auto factory = [](const Node*, const std::string&, SShared&)
    { return std::unique_ptr<ISmartComponentListener>(); };
    for (const char* reserved : {"connect", "multi_connect", "actions"})
        EXPECT_FALSE(registry.Add(reserved, factory)) << reserved;
    EXPECT_TRUE(registry.Add("layout", factory));
    // The complete list is compared, so a reserved name that was refused but still stored would
    // show up.
    EXPECT_EQ(registry.GetNames(), std::vector<std::string>{"layout"});
}

// Fills the factory argument where a test needs just a non-empty function. The tests look up its
// entries without calling it.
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
    // The same name is accepted although the top-level table already has it, because duplicates
    // are checked within one table. The second AddSharedComponent below is therefore refused.
    EXPECT_TRUE(registry.AddSharedComponent("memory", &MakeNoObject));
    EXPECT_NE(registry.FindSharedComponent("memory"), nullptr);
    EXPECT_FALSE(registry.AddSharedComponent("memory", &MakeNoObject));
    EXPECT_FALSE(registry.AddSharedComponent("", &MakeNoObject));
    EXPECT_FALSE(registry.AddSharedComponent("other", ComponentFactoryRegistry::TopLevelFactory()));
    EXPECT_EQ(registry.FindSharedComponent("other"), nullptr);

    ASSERT_TRUE(registry.AddLegacyInstrument("Older Instrument"));
    EXPECT_FALSE(registry.AddLegacyInstrument("Older Instrument"));
    EXPECT_FALSE(registry.AddLegacyInstrument(""));
    // The lookup is exact, as for factories: another case, a mere beginning and the empty string
    // do not match the registered name.
    for (const char* other : {"older instrument", "Older", ""})
        EXPECT_FALSE(registry.IsLegacyInstrument(other)) << other;
    EXPECT_TRUE(registry.IsLegacyInstrument("Older Instrument"));
}

// The widgets that read their own child elements: the builder leaves those
// children alone instead of building them as components.
TEST_F(FactoryRegistryTest, TheLibraryLeavesTheChildrenOfWidgetsThatReadThem)
{
    ComponentFactoryRegistry registry;
    // The registry starts empty, so the entries found below come from this call.
    RegisterLibraryComponentFactories(registry);
    for (const char* name : {"double_fader", "double_knob", "envelopeeditor", "fader", "hoverable_knob",
                             "knob", "modulation-curve", "multibandeq", "opengl_knob", "softvumeter",
                             "tuto-list", "tuto_text_display", "tuto_zones_selection"})
    {
        const ComponentFactoryRegistry::Entry* entry = registry.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        // Tests the one bit, so an element may carry further options without failing here.
        EXPECT_NE(entry->options & ComponentFactoryRegistry::kChildrenNotWalked, 0u) << name;
    }
}

// Outside the main editor only the browser, the preset viewer, the project
// panel and save popup and the MIDI-configuration selector stand as plain
// placeholders; the rest of the browser's widgets are built as in the main
// editor, and the preset toolbar is built without its children.
TEST_F(FactoryRegistryTest, TheLibraryKeepsFivePlaceholdersOutsideTheMainEditor)
{
    ComponentFactoryRegistry registry;
    RegisterLibraryComponentFactories(registry);
    // These two bits apply outside the main editor: one puts a placeholder in place of the
    // component, the other still builds it but leaves its children alone.
    constexpr unsigned kPlaceholder = ComponentFactoryRegistry::kPlaceholderOutsideMainEditor;
    constexpr unsigned kNoChildren = ComponentFactoryRegistry::kChildrenNotWalkedOutsideMainEditor;
    struct Case
    {
        const char* element;
        unsigned outsideMainEditor;
    };
    // Elements listed with 0 must have neither bit. They are spelled out so that a placeholder or
    // children option added to one of them by mistake fails under its own name.
    for (const Case c : {Case{"presetbrowser", kPlaceholder},
                         Case{"preset-viewer", kPlaceholder},
                         Case{"project-panel", kPlaceholder},
                         Case{"project-save-popup", kPlaceholder},
                         Case{"toolbar_midiconfig", kPlaceholder},
                         Case{"browser_toolbar_preset", kNoChildren},
                         Case{"simple_browser_toolbar_preset", 0u},
                         Case{"project-list", 0u},
                         Case{"simplefilledcomponent", 0u},
                         Case{"smartfilledcomponent", 0u},
                         Case{"smartfilledicon", 0u},
                         Case{"smartfilledwithimage", 0u},
                         Case{"smartfilledbank", 0u},
                         Case{"smartfilledtypes", 0u},
                         Case{"editablesmartfilledcomponent", 0u},
                         Case{"activefilterscomponent", 0u},
                         Case{"droppresetcomponent", 0u},
                         Case{"presetbrowserresultlist", 0u},
                         Case{"presetbrowserresultlistheader", 0u},
                         Case{"smartsearchbar", 0u},
                         Case{"smartsearchbarpresetbrowser", 0u},
                         Case{"search-result-dialog", 0u},
                         Case{"filteritem", 0u},
                         Case{"playlistcomponent", 0u},
                         Case{"liveplaylistpanel", 0u},
                         Case{"liveplaylistcomponent", 0u},
                         Case{"browsercombobox", 0u},
                         Case{"midiassignmentresultlist", 0u}})
    {
        const ComponentFactoryRegistry::Entry* entry = registry.Find(c.element);
        ASSERT_NE(entry, nullptr) << c.element;
        // Masks out the other options before comparing, so an element with kChildrenNotWalked can
        // still expect 0. The comparison is for equality: browser_toolbar_preset must have the
        // children bit and not the placeholder bit as well.
        EXPECT_EQ(entry->options & (kPlaceholder | kNoChildren), c.outsideMainEditor) << c.element;
    }
}

} // namespace
