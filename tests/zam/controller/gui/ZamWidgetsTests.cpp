// The product's own widgets, each from a small GUI text through the
// product's real builder over the real plug-in object: what each binds for a
// zone, what a simulated mouse on it writes to the zone's parameters (and to
// no other zone's), and how the builder's hooks answer names nobody knows.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"

#include "jucevelkarolib/src/declarativeui/BuilderObject.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelkarolib/src/widgets/signals/VuMeter.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/gui/PluginElementFactories.h"
#include "zam/src/controller/gui/ZamComponentFactories.h"
#include "zam/src/controller/gui/ZamElementNames.h"
#include "zam/src/controller/gui/ZamKeyboardSelector.h"
#include "zam/src/controller/gui/ZamKeyboardZonesBackground.h"
#include "zam/src/controller/gui/ZamKeyboardZonesContainer.h"
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"
#include "zam/src/controller/gui/ZamRounder.h"
#include "zam/src/controller/gui/ZamSampleMarkers.h"
#include "zam/src/controller/gui/ZamSampleMemoryGauge.h"
#include "zam/src/controller/gui/ZamSampleName.h"
#include "zam/src/controller/gui/ZamUIBuilder.h"
#include "zam/src/controller/gui/ZamVelocityViewer.h"
#include "zam/src/controller/gui/ZamZoneLed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Makes one synthetic left-button event for a component. The point at is where the mouse is now
// and down is where the press began, both in the component's own coordinates, so a handler that
// measures its drag from the press gets at minus down. The component is passed as both the event's
// target and its originator.
juce::MouseEvent ZamWidgetMouse(juce::Component& component, juce::Point<float> at, juce::Point<float> down)
{
    // The click count is 1 and the was-dragged flag stays false even in drag events. A widget that
    // asks the event whether the mouse has moved since the press is told no, and must go by the
    // positions.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1,
                            false);
}

// A press at from, a drag to to, a release there.
void ZamWidgetDrag(juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    // The handlers are called directly, without JUCE's own dispatch, so there is no hit test and
    // the points need not lie on a visible part. The move comes first so that a widget that picks
    // its handle while hovering has picked one before the press.
    component.mouseMove(ZamWidgetMouse(component, from, from));
    component.mouseDown(ZamWidgetMouse(component, from, from));
    // The drag is a single step. It keeps from as its press point, so a widget sees the whole
    // distance at once: from (30, 200) to (30, 184) is 16 pixels up.
    component.mouseDrag(ZamWidgetMouse(component, to, from));
    component.mouseUp(ZamWidgetMouse(component, to, from));
}

// Starts with a space because it is appended straight after another attribute's closing quote;
// without it the two attributes would run together and the XML would not parse.
constexpr const char* kKeyColours = R"( white-inactive="FFFFFFFF" white-active="FF6551D0")"
                                    R"( black-inactive="FF000000" black-active="FF3020A0")";

// Holds one built GUI at a time over the base fixture's plug-in object. Parameter values live in
// the controller, not in the GUI, so they outlast a rebuild, and tests that loop over cases set
// their starting values again each time. The tests run their widget work inside OnMessageThread.
class ZamWidgets : public ZamControllerFixture
{
protected:
    // The builder was made from references that mController handed out, so the GUI has to go
    // before the base fixture takes its own parts down.
    void TearDown() override
    {
        OnMessageThread([this] { Release(); });
        ZamControllerFixture::TearDown();
    }

    // Resetting an empty pointer does nothing, so this may run before the first build and more
    // than once. The view goes before the builder that was given its raw pointer; left to member
    // destruction, the order would be the reverse.
    void Release()
    {
        mView.reset();
        mBuilder.reset();
    }

    // Builds the components (and the other root sections given) through the
    // product's builder, over the plug-in object's element registry unless
    // another is given; false with the builder's message in mError.
    bool Build(const std::string& components, const std::string& sections = "",
               JuceVelkaroLib::DeclarativeUI::GuiElementRegistry* elements = nullptr)
    {
        // Ends the previous GUI before the next one is made. Any widget pointer a test got from
        // Find before this call must not be used after it.
        Release();
        // One file name serves all builds of a test: truncation replaces the previous text, so
        // nothing of an earlier case is left behind.
        const std::filesystem::path path = mRoot.GetPath() / "zam_widgets_gui.xml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before BuildUI opens the file. The sections are written ahead of the components, which
        // lets a component refer to a shared memory or style declared there.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" << sections
            << "<components x=\"0\" y=\"0\" w=\"800\" h=\"600\">" << components
            << "</components></rootnode>\n";
        // The view has to exist before the builder, which takes its raw pointer; this fixture
        // keeps the ownership. Its 800 by 600 matches the size written on the components node.
        mView = std::make_unique<WrapperLib::JucedViewComp>();
        mView->setBounds(0, 0, 800, 600);
        mBuilder = std::make_unique<Zam::ZamUIBuilder>(
            mController->GetEditorHost(), mController->GetDescriptorProxy(),
            mController->GetParamMappingMgr(),
            elements != nullptr ? *elements : mController->GetGuiElementRegistry(), mView.get(), 0);
        const bool built = mBuilder->BuildUI(path.string(), std::string(), false);
        // Read after success as well as failure, so mError belongs to the latest build and never
        // to an earlier case.
        mError = mBuilder->GetLastError();
        return built;
    }

    template <typename T> T* Find(const std::string& name)
    {
        // The cast gives null both when no component has the name and when it has another class.
        // The check below is not fatal, so the caller gets that null back and has to test it
        // before use.
        auto* found = dynamic_cast<T*>(mBuilder->FindComponent(name));
        EXPECT_NE(found, nullptr) << name << " is not built as the expected class";
        return found;
    }

    // The id the builder binds a widget to (internal parameters carry a flag).
    std::uint32_t FullIdOf(const std::string& name) const
    {
        // Stays 0 when the name is not found. The expectation then fails with the name, but the
        // caller carries on with id 0.
        std::uint32_t id = 0;
        EXPECT_TRUE(mController->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    void Set(const std::string& name, float value)
    {
        // The value is the normalised one, 0 to 1, as in Get; whole notes and velocities go
        // through Note first.
        WrapperLib::ParamValue v(value);
        mController->SetParamValue(2, FullIdOf(name), v);
    }
    float Get(const std::string& name) { return mController->GetParamValue(FullIdOf(name)); }
    // Maps a MIDI note or velocity of 0 to 127 onto the parameter's 0 to 1: 0 gives 0, 127 gives 1
    // and 48 gives about 0.378.
    static float Note(int note) { return static_cast<float>(note) / 127.0f; }

    // Declared ahead of the builder, which receives its raw pointer in Build.
    std::unique_ptr<WrapperLib::JucedViewComp> mView;
    std::unique_ptr<Zam::ZamUIBuilder> mBuilder;
    // The builder's message from the latest Build, streamed into the failure text of most build
    // checks.
    std::string mError;
};

// A name the library, the framework and the product all do not know ends
// the build with the name, whatever section it is in; the product's shared
// sample memory and a zone outside 1..8 are answered by the product.
TEST_F(ZamWidgets, NamesNobodyKnowsEndTheBuildWithTheirName)
{
    // One GUI text and the outcome it must have: the components and the root sections go to Build
    // as they stand.
    struct Case
    {
        const char* label;
        std::string components;
        std::string sections;
        bool built;
        const char* message; // part of the build's error, empty when built
    };
    // The shared memory case has to stay last: the checks after the loop look into the builder
    // that the last build left behind. Most refused cases break a single rule, so the message
    // tells which rule answered.
    const Case cases[] = {
        {"shared component", "", "<sharedcomponents><zam_nothing/></sharedcomponents>", false,
         "sharedcomponent - Node not existing zam_nothing"},
        {"component", R"(<zam_nothing title="N" x="0" y="0" w="10" h="10"/>)", "", false,
         "Node not existing zam_nothing"},
        // The framework's own elements are still answered, by the framework:
        // its panel refuses to be built without its children.
        {"framework element", R"(<macro-content-panel title="P" x="0" y="0" w="100" h="100"/>)", "", false,
         "Error in MacroContentPanel"},
        {"action", "", R"(<actions><zam_nothing_action title="A"/></actions>)", false,
         "Actions - Node not existing zam_nothing_action title = A"},
        {"zone 9", R"(<zam_sample_name title="N" x="0" y="0" w="10" h="10" zone="9"/>)", "", false,
         "zone must be a whole number from 1 to 8"},
        {"zone 0", R"(<zam_vumeter title="N" x="0" y="0" w="10" h="10" zone="0"/>)", "", false,
         "zone must be a whole number from 1 to 8"},
        {"zone 2.5", R"(<zam_vumeter title="N" x="0" y="0" w="10" h="10" zone="2.5"/>)", "", false,
         "zone must be a whole number from 1 to 8"},
        {"zone and param",
         R"(<zam_vumeter title="N" x="0" y="0" w="10" h="10" zone="2" param="MasterVolume"/>)", "", false,
         "N: a zone and parameter bindings cannot be given together"},
        {"envelope kind", R"(<zam_envelope title="N" x="0" y="0" w="10" h="10" zone="1" envelope="pitch"/>)",
         "", false, "envelope must be amp or filter, not pitch"},
        {"shared memory", "",
         R"(<sharedcomponents><zam_multi_sample_memory title="m" memory-index="3">)"
         R"(<multiple_params param="KeyboardZone2_SamplePath" title="a"/></zam_multi_sample_memory>)"
         R"(</sharedcomponents>)",
         true, ""},
    };
    // The lambda returns nothing, so a failed ASSERT inside it leaves the lambda alone; the
    // statements after this call still run.
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // A plain expectation, so one wrong case does not hide the ones after it.
                EXPECT_EQ(Build(c.components, c.sections), c.built) << c.label << ": " << mError;
                // Compares a part of the message, not the whole. An empty part is found at
                // position 0 of any string, so a case that builds passes here whatever mError
                // holds.
                EXPECT_NE(mError.find(c.message), std::string::npos) << c.label << ": " << mError;
            }
            // The last build made the shared memory where the viewers look.
            const auto& objects = mBuilder->GetShared().mBuilderObjects;
            // Fatal, because front on an empty list is undefined. The count of one also shows that
            // nothing from the earlier cases was carried into this builder.
            ASSERT_EQ(objects.size(), 1u);
            auto* memory = dynamic_cast<Zam::ZamMultiSampleMemory*>(objects.front().get());
            ASSERT_NE(memory, nullptr);
            EXPECT_EQ(memory->GetMemoryIndex(), 3);
        });
    // The product registers its own names only.
    JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry product;
    Zam::RegisterZamComponentFactories(product);
    for (const char* unknown : {"zam_nothing", "", "samplemarker", "param-selector"})
        EXPECT_FALSE(product.Contains(unknown)) << unknown;
}

// The product's builder keeps no table of its own: its widgets and its
// shared sample memory are made from the registry it is handed, and one
// without the product's registrations knows none of them.
TEST_F(ZamWidgets, TheProductsElementsComeFromTheRegistryTheBuilderIsHanded)
{
    // Each case is built twice from the same text, first with the full registry and then with the
    // reduced one, which must fail with the given message.
    struct Case
    {
        const char* label;
        std::string components;
        std::string sections;
        const char* messageWithoutTheProduct;
    };
    const Case cases[] = {
        {"widget", R"(<zam_vumeter title="N" x="0" y="0" w="10" h="10" zone="2"/>)", "",
         "Node not existing zam_vumeter"},
        {"shared memory", "",
         R"(<sharedcomponents><zam_multi_sample_memory title="m" memory-index="3">)"
         R"(<multiple_params param="KeyboardZone2_SamplePath" title="a"/></zam_multi_sample_memory>)"
         R"(</sharedcomponents>)",
         "sharedcomponent - Node not existing zam_multi_sample_memory"},
    };
    // Filled below with the library's components and actions and the plug-in framework's
    // components. The product's registration is the one left out, so a failure over this registry
    // is about the product's names.
    JuceVelkaroLib::DeclarativeUI::GuiElementRegistry withoutTheProduct;
    JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(withoutTheProduct.mComponents);
    JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories(withoutTheProduct.mActions);
    WrapperLib::RegisterPluginComponentFactories(withoutTheProduct.mComponents);
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // The control for the next check: since the same text builds here, its failure
                // below can come only from the registry and not from a mistake in the XML.
                EXPECT_TRUE(Build(c.components, c.sections)) << c.label << ": " << mError;
                EXPECT_FALSE(Build(c.components, c.sections, &withoutTheProduct)) << c.label;
                EXPECT_NE(mError.find(c.messageWithoutTheProduct), std::string::npos)
                    << c.label << ": " << mError;
            }
            // The last builder was handed a reference to withoutTheProduct, a local of this test.
            // TearDown runs after that local is gone, so the builder has to be ended here, on the
            // message thread, while the registry still lives.
            Release();
        });
}

// Each widget given a zone binds that zone's parameters, and only those.
TEST_F(ZamWidgets, AZoneBindsEachWidgetToThatZonesParameters)
{
    // An element, its further attributes and the parameters it must bind, listed without the
    // zone's prefix so that one row serves several zones.
    struct Case
    {
        std::string element;
        // Begins with a space when not empty, since it is appended directly after the closing
        // quote of the zone attribute.
        std::string extra;
        std::vector<std::string> params; // after "KeyboardZone<zone>_"
    };
    // The envelope appears twice: with no envelope attribute it has to bind the VCA parameters,
    // and with filter the Filter ones. The rounder names its own parameter through zone-param,
    // again without the prefix.
    const Case cases[] = {
        {"zam_sample_markers",
         "",
         {"Simpler_Slot1_TrimStart", "Simpler_Slot1_TrimStop", "Simpler_Slot1_LoopStart",
          "Simpler_Slot1_LoopStop", "Loop", "PlayheadPosition"}},
        {"zam_keyboard_selector",
         std::string(R"( nb-keys="61" first-key="36")") + kKeyColours,
         {"LowNote", "HighNote", "RootNote", "LowFadeNote", "HighFadeNote"}},
        {"zam_velocity_viewer", "", {"LowVel", "HighVel", "LowFadeVel", "HighFadeVel"}},
        {"zam_vumeter", "", {"Vu_Output"}},
        {"zam_sample_name", "", {"SamplePath"}},
        {"zam_rounder", R"( zone-param="Simpler_Coarse")", {"Simpler_Coarse"}},
        {"zam_envelope",
         "",
         {"VCA_ADSR_Attack", "VCA_ADSR_Decay", "VCA_ADSR_Sustain", "VCA_ADSR_Release", "VCA_ADSR_AttackCurve",
          "VCA_ADSR_DecayCurve", "VCA_ADSR_ReleaseCurve"}},
        {"zam_envelope",
         R"( envelope="filter")",
         {"Filter_ADSR_Attack", "Filter_ADSR_Decay", "Filter_ADSR_Sustain", "Filter_ADSR_Release",
          "Filter_ADSR_AttackCurve", "Filter_ADSR_DecayCurve", "Filter_ADSR_ReleaseCurve"}},
    };
    OnMessageThread(
        [&]
        {
            // The first zone, one in the middle and the last of the permitted 1 to 8, so that an
            // offset counted from 0 where it should be from 1, or the reverse, shows at an end.
            for (const Case& c : cases)
                for (const int zone : {1, 3, 8})
                {
                    const std::string label = c.element + c.extra + " zone " + std::to_string(zone);
                    ASSERT_TRUE(Build("<" + c.element + R"( title="W" x="0" y="0" w="300" h="80" zone=")" +
                                      std::to_string(zone) + "\"" + c.extra + "/>"))
                        << label << ": " << mError;
                    // Looks the widget up by its binding interface and not by its class, so the
                    // same code reads the ids of all the elements in the table.
                    auto* bound = Find<IViewControlled>("W");
                    ASSERT_NE(bound, nullptr) << label;
                    // Sets on both sides: the order of the bindings and a parameter bound twice
                    // make no difference to this test. The order matters elsewhere and is checked
                    // by the rebinding test.
                    std::set<std::uint32_t> ids;
                    for (std::size_t i = 0; i < bound->GetBindingCount(); ++i)
                        ids.insert(bound->GetParamIdFromIdx(static_cast<long long>(i)));
                    std::set<std::uint32_t> expected;
                    for (const std::string& param : c.params)
                        expected.insert(FullIdOf("KeyboardZone" + std::to_string(zone) + "_" + param));
                    // Equality works both ways: a parameter the widget fails to bind and one it
                    // binds too many, such as another zone's, both fail.
                    EXPECT_EQ(ids, expected) << label;
                }
        });
}

// A zone's meter shows that zone's output, not another's.
TEST_F(ZamWidgets, TheMeterFollowsItsZonesOutput)
{
    OnMessageThread(
        [&]
        {
            // Both outputs start at 0 before the meters are built, so a level seen later comes
            // from the one write to zone 3.
            Set("KeyboardZone1_Vu_Output", 0.0f);
            Set("KeyboardZone3_Vu_Output", 0.0f);
            ASSERT_TRUE(Build(R"(<zam_vumeter title="M1" x="0" y="0" w="10" h="100" zone="1"/>)"
                              R"(<zam_vumeter title="M3" x="20" y="0" w="10" h="100" zone="3"/>)"))
                << mError;
            auto* zone1 = Find<JuceVelkaroLib::VuMeter>("M1");
            auto* zone3 = Find<JuceVelkaroLib::VuMeter>("M3");
            ASSERT_TRUE(zone1 && zone3);
            // Written after the build, so the meter has to pick up a change and not merely its
            // starting value.
            Set("KeyboardZone3_Vu_Output", 1.0f);
            for (auto* meter : {zone1, zone3})
            {
                // Both meters are told and ticked alike. Zone 1's has the same chance to move, so
                // its level of 0 shows that it reads its own parameter.
                meter->OnParameterChanged(meter->GetParamIdFromIdx(0));
                // The timer callback is called by hand, since the lambda occupies the message
                // thread and JUCE's timers cannot fire meanwhile. The checks then do not depend on
                // elapsed timer ticks.
                for (int tick = 0; tick < 10; ++tick)
                    meter->timerCallback();
            }
            // Half of full scale is enough here, so the test does not fix how quickly a meter
            // rises; for zone 1 any movement at all is a failure.
            EXPECT_GT(zone3->GetLevel(), 0.5f);
            EXPECT_EQ(zone1->GetLevel(), 0.0f);
        });
}

// Dragging a marker moves that zone's trim or loop point to where the mouse
// is (400 pixels: 0.25 per 100), pushing the others to keep their order.
TEST_F(ZamWidgets, DraggingAMarkerMovesTheZonesSamplePoints)
{
    // One drag and the single parameter looked at afterwards, which need not be the one belonging
    // to the marker that was dragged.
    struct Case
    {
        const char* label;
        // In the 100-pixel-high widget the sample's trim markers are taken near the top, at y 5,
        // and the loop's near the bottom, at y 95. The height is what tells them apart, as both
        // pairs start at the same two edges.
        juce::Point<float> from; // on the marker's handle
        float toX;
        const char* param;
        float expected;
    };
    // The markers start at the edges, 0 and 1. A drag to x 300 gives 300 / 400 = 0.75. In the last
    // row the sample start goes to 200 / 400 = 0.5 and the loop start, left behind at 0, has to
    // follow to 0.5.
    const Case cases[] = {
        {"sample start", {1.0f, 5.0f}, 100.0f, "Simpler_Slot1_TrimStart", 0.25f},
        {"sample end", {398.0f, 5.0f}, 300.0f, "Simpler_Slot1_TrimStop", 0.75f},
        {"loop start", {2.0f, 95.0f}, 200.0f, "Simpler_Slot1_LoopStart", 0.5f},
        {"loop end", {398.0f, 95.0f}, 100.0f, "Simpler_Slot1_LoopStop", 0.25f},
        // The sample start pushed past the loop start takes it along.
        {"start pushes loop", {1.0f, 5.0f}, 200.0f, "Simpler_Slot1_LoopStart", 0.5f},
    };
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // Both zones go back to the full range before each case, because the previous
                // case's drag is still in the controller. Zone 1 is set as well so that its exact
                // values can be compared afterwards.
                for (const int zone : {1, 3})
                {
                    const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
                    Set(prefix + "Simpler_Slot1_TrimStart", 0.0f);
                    Set(prefix + "Simpler_Slot1_TrimStop", 1.0f);
                    Set(prefix + "Simpler_Slot1_LoopStart", 0.0f);
                    Set(prefix + "Simpler_Slot1_LoopStop", 1.0f);
                }
                ASSERT_TRUE(Build(R"(<zam_sample_markers title="M" x="0" y="0" w="400" h="100" zone="3"/>)"))
                    << mError;
                auto* markers = Find<Zam::ZamSampleMarkers>("M");
                ASSERT_NE(markers, nullptr);
                // Keeps the press's height, so the drag is purely horizontal and stays on the
                // handle's row.
                ZamWidgetDrag(*markers, c.from, {c.toX, c.from.y});
                // The tolerance of 0.01 is 4 pixels of the 400. It covers a press beside the
                // marker's exact position: 1 or 2 pixels off shift the result by at most 0.005.
                EXPECT_NEAR(Get(std::string("KeyboardZone3_") + c.param), c.expected, 0.01f) << c.label;
                // Marker 0 is the sample start. What the widget shows has to agree with the
                // parameter in all cases, also in those that drag a different marker.
                EXPECT_NEAR(markers->GetMarkerPosition(0), Get("KeyboardZone3_Simpler_Slot1_TrimStart"),
                            1e-4f)
                    << c.label;
                // A start in zone 1 was reset to 0 and a stop to 1, so the parameter's name tells
                // which value must still be there. The comparison is exact because nothing may
                // have written it.
                EXPECT_EQ(Get(std::string("KeyboardZone1_") + c.param),
                          std::string(c.param).find("Stop") != std::string::npos ? 1.0f : 0.0f)
                    << c.label << ": zone 1 is left alone";
            }
        });
}

// A press on a zone's keys selects the zone; dragging an end moves that end
// of the zone's key range, and a click without a drag moves nothing.
TEST_F(ZamWidgets, TheKeyboardSelectorSelectsItsZoneAndDragsItsRange)
{
    // A press and an optional drag, given as MIDI note numbers, and the range that zone 3 must
    // have afterwards.
    struct Case
    {
        const char* label;
        int pressKey;
        int dragKey; // -1: a click, released where it pressed, with no drag
        int low;     // expected afterwards
        int high;
    };
    // The range starts as 48 to 72. A dragged end lands on the key under the mouse: 40 to 44 gives
    // a low end of 44, not 48 + 4. In the middle the range shifts by the distance: 60 to 64 is 4
    // keys up, so 52 to 76.
    const Case cases[] = {
        {"below the range moves the low end", 40, 44, 44, 72},
        {"above the range moves the high end", 90, 84, 48, 84},
        {"the middle moves the range", 60, 64, 52, 76},
        {"a click below the range only selects", 40, -1, 48, 72},
        {"a click above the range only selects", 90, -1, 48, 72},
        {"a click near the high end only selects", 70, -1, 48, 72},
        {"a click in the middle only selects", 60, -1, 48, 72},
    };
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // Cleared for each case; otherwise the zone selected by the previous case would
                // make this one pass without a press having any effect.
                Set("SelectedZone", 0.0f);
                Set("KeyboardZone3_LowNote", Note(48));
                Set("KeyboardZone3_HighNote", Note(72));
                // Zone 1 gets the widest range, which differs from zone 3's, so a write to the
                // wrong zone shows up.
                Set("KeyboardZone1_LowNote", Note(0));
                Set("KeyboardZone1_HighNote", Note(127));
                ASSERT_TRUE(Build(std::string(R"(<zam_keyboard_selector title="K" x="0" y="0" w="610" h="60")"
                                              R"( zone="3" nb-keys="61" first-key="36")") +
                                  kKeyColours + "/>"))
                    << mError;
                auto* selector = Find<Zam::ZamKeyboardSelector>("K");
                ASSERT_NE(selector, nullptr);
                // Indexed by MIDI note and not by position on the widget: 61 keys from 36 cover
                // notes 36 to 96, and the keys the cases use lie inside that.
                const auto& keys = selector->GetKeyBounds();
                // The centre of a key across and a fixed height of 50 in the 60-pixel widget, so
                // between two keys of a case only x changes.
                const auto at = [&](int key)
                { return juce::Point<float>(static_cast<float>(keys[key].getCentreX()), 50.0f); };
                // A click has no mouseDrag at all. The selector must not move an end on the press
                // alone, although the same press starts a drag in the rows above.
                if (c.dragKey < 0)
                {
                    selector->mouseMove(ZamWidgetMouse(*selector, at(c.pressKey), at(c.pressKey)));
                    selector->mouseDown(ZamWidgetMouse(*selector, at(c.pressKey), at(c.pressKey)));
                    selector->mouseUp(ZamWidgetMouse(*selector, at(c.pressKey), at(c.pressKey)));
                }
                else
                {
                    ZamWidgetDrag(*selector, at(c.pressKey), at(c.dragKey));
                }
                // SelectedZone holds the zone's number over 8, so zone 3 is 0.375. The click cases
                // check it too: selecting does not wait for a drag.
                EXPECT_NEAR(Get("SelectedZone"), 3.0f / 8.0f, 1e-4f) << c.label;
                EXPECT_NEAR(Get("KeyboardZone3_LowNote"), Note(c.low), 1e-4f) << c.label;
                EXPECT_NEAR(Get("KeyboardZone3_HighNote"), Note(c.high), 1e-4f) << c.label;
                // Exact, as the same expression was written before the press and no rounding can
                // come between.
                EXPECT_EQ(Get("KeyboardZone1_LowNote"), Note(0)) << c.label;
                EXPECT_EQ(Get("KeyboardZone1_HighNote"), Note(127)) << c.label;
            }
        });
}

// Re-pointed to another zone's notes, as the editor's one set of zone
// widgets is when the selection changes, the selector edits and selects
// that zone.
TEST_F(ZamWidgets, AReboundSelectorEditsAndSelectsItsNewZone)
{
    OnMessageThread(
        [&]
        {
            Set("SelectedZone", 0.0f);
            // Both zones start with the same range, so a low end that has moved afterwards tells
            // by itself which zone was edited.
            for (const int zone : {1, 3})
            {
                Set("KeyboardZone" + std::to_string(zone) + "_LowNote", Note(48));
                Set("KeyboardZone" + std::to_string(zone) + "_HighNote", Note(72));
            }
            ASSERT_TRUE(Build(std::string(R"(<zam_keyboard_selector title="K" x="0" y="0" w="610" h="60")"
                                          R"( zone="1" nb-keys="61" first-key="36")") +
                              kKeyColours + "/>"))
                << mError;
            auto* selector = Find<Zam::ZamKeyboardSelector>("K");
            ASSERT_NE(selector, nullptr);
            // The bindings in the order the element binds them.
            const char* suffixes[] = {"LowNote", "HighNote", "RootNote", "LowFadeNote", "HighFadeNote"};
            // Fatal because the loop below uses the suffixes by index; a different count would
            // pair ids with the wrong notes.
            ASSERT_EQ(selector->GetBindingCount(), std::size(suffixes));
            for (std::size_t i = 0; i < std::size(suffixes); ++i)
            {
                const auto index = static_cast<long long>(i);
                // Checks the order before changing it: index i must still hold zone 1's parameter
                // of the same name, or the new id would go to another role.
                ASSERT_EQ(selector->GetParamIdFromIdx(index),
                          FullIdOf(std::string("KeyboardZone1_") + suffixes[i]));
                selector->SetParamIdForIndex(index, FullIdOf(std::string("KeyboardZone3_") + suffixes[i]),
                                             true);
            }
            // The element was built with zone 1 and only its ids were changed since, so the zone
            // has to come from the bindings and not from the attribute it was built with.
            EXPECT_EQ(selector->GetZone(), 3);
            const auto& keys = selector->GetKeyBounds();
            // Key 40 lies below the range of 48 to 72, so the drag takes the low end and brings it
            // to 43.
            const juce::Point<float> from(static_cast<float>(keys[40].getCentreX()), 50.0f);
            const juce::Point<float> to(static_cast<float>(keys[43].getCentreX()), 50.0f);
            ZamWidgetDrag(*selector, from, to);
            EXPECT_NEAR(Get("SelectedZone"), 3.0f / 8.0f, 1e-4f);
            EXPECT_NEAR(Get("KeyboardZone3_LowNote"), Note(43), 1e-4f);
            // Zone 1 keeps its 48: the old binding is replaced, not written along with the new
            // one.
            EXPECT_NEAR(Get("KeyboardZone1_LowNote"), Note(48), 1e-4f);
        });
}

// A press takes the nearer end of the velocity range, a drag moves it, and
// an end never passes the other.
TEST_F(ZamWidgets, TheVelocityViewerDragsTheNearerEndOfTheRange)
{
    // The press and drag positions in pixels, which equal velocities at this width, and the range
    // expected afterwards.
    struct Case
    {
        const char* label;
        int pressX;
        int dragX;
        int low;
        int high;
    };
    // 128 pixels: one per velocity.
    const Case cases[] = {
        {"low end", 30, 50, 50, 100},
        {"high end", 90, 120, 20, 120},
        {"low end stops at the high end", 25, 127, 100, 100},
        {"high end stops at the low end", 110, 0, 20, 20},
    };
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // The range is 20 to 100 before each press. At 30 the low end is 10 away and the
                // high end 70, so the low one is taken; at 90 it is the high one. Dragged to 127,
                // the low end stops at 100 and the range becomes 100 to 100.
                Set("KeyboardZone3_LowVel", Note(20));
                Set("KeyboardZone3_HighVel", Note(100));
                ASSERT_TRUE(Build(R"(<zam_velocity_viewer title="V" x="0" y="0" w="128" h="20" zone="3"/>)"))
                    << mError;
                auto* viewer = Find<Zam::ZamVelocityViewer>("V");
                ASSERT_NE(viewer, nullptr);
                ZamWidgetDrag(*viewer, {static_cast<float>(c.pressX), 10.0f},
                              {static_cast<float>(c.dragX), 10.0f});
                EXPECT_NEAR(Get("KeyboardZone3_LowVel"), Note(c.low), 1e-4f) << c.label;
                EXPECT_NEAR(Get("KeyboardZone3_HighVel"), Note(c.high), 1e-4f) << c.label;
                // The role count is no end's index, so it stands for no end being held. A release
                // has to return to it, even after a drag that was stopped by the other end.
                EXPECT_EQ(viewer->GetDraggedEnd(), Zam::ZamVelocityViewer::kRoleCount) << c.label;
            }
        });
}

// The strip shows the zone's range only: its fg-color is the bar's, not a
// fill of the whole strip (which made every range look full).
TEST_F(ZamWidgets, TheVelocityStripFillsOnlyTheZonesRange)
{
    OnMessageThread(
        [&]
        {
            // A narrow range on purpose: with 20 to 40 of 128 most of the strip must show the
            // background, so a fill of the whole strip cannot pass.
            Set("KeyboardZone3_LowVel", Note(20));
            Set("KeyboardZone3_HighVel", Note(40));
            // The fades are set as well, so the picture does not depend on the values they would
            // otherwise start with.
            Set("KeyboardZone3_LowFadeVel", 0.0f);
            Set("KeyboardZone3_HighFadeVel", 0.0f);
            ASSERT_TRUE(Build(R"(<zam_velocity_viewer title="V" x="0" y="0" w="128" h="20" zone="3")"
                              R"( bg-color="FF000000" fg-color="FFFF0000"/>)"))
                << mError;
            auto* viewer = Find<Zam::ZamVelocityViewer>("V");
            ASSERT_NE(viewer, nullptr);
            // The snapshot's scale is left at its default of 1, so one image pixel is one
            // component pixel and, at a width of 128, x is the velocity.
            const juce::Image image = viewer->createComponentSnapshot(viewer->getLocalBounds(), false);
            // Velocity 30 lies in the middle of 20 to 40, away from both edges, so antialiasing at
            // the ends cannot change the colour. The comparison is of the full ARGB value.
            EXPECT_EQ(image.getPixelAt(30, 10).getARGB(), 0xFFFF0000u) << "inside the range";
            for (const int x : {5, 100})
                EXPECT_EQ(image.getPixelAt(x, 10).getARGB(), 0xFF000000u) << "outside the range at " << x;
        });
}

// The rounder moves its parameter by whole units, one per 8 pixels up, inside
// the parameter's range, and shows the whole value.
TEST_F(ZamWidgets, TheRounderStepsByWholeUnits)
{
    // A drag from y 200 to dragY and the whole number of semitones it must give.
    struct Case
    {
        float dragY; // from y 200
        float semitones;
    };
    // The distance up over 8, rounded: (200 - 184) / 8 = 2, and 3 pixels down is -0.375, which
    // stays 0. The last two rows ask for -100 and 150 units and are held at the range's ends, -24
    // and 24.
    const Case cases[] = {
        {184.0f, 2.0f}, {203.0f, 0.0f}, {120.0f, 10.0f}, {1000.0f, -24.0f}, {-1000.0f, 24.0f}};
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // The middle of the range, 0 semitones, so that the value after the drag is the
                // drag's own distance. Without it the second case would start from the first one's
                // 2.
                Set("KeyboardZone3_Simpler_Coarse", 0.5f);
                ASSERT_TRUE(Build(R"(<zam_rounder title="R" x="0" y="0" w="60" h="400" zone="3")"
                                  R"( zone-param="Simpler_Coarse"/>)"))
                    << mError;
                auto* rounder = Find<Zam::ZamRounder>("R");
                ASSERT_NE(rounder, nullptr);
                ZamWidgetDrag(*rounder, {30.0f, 200.0f}, {30.0f, c.dragY});
                // The parameter spans -24 to 24 over 0 to 1, so 2 semitones are stored as 26 / 48,
                // about 0.542.
                EXPECT_NEAR(Get("KeyboardZone3_Simpler_Coarse"), (c.semitones + 24.0f) / 48.0f, 1e-4f)
                    << c.dragY;
                EXPECT_EQ(rounder->GetRoundedValue(), c.semitones) << c.dragY;
                rounder->OnParameterChanged(0);
                // Searching backwards from position 0 and finding 0 means that the text starts
                // with the number; whatever follows it is left open. A text of 24 would pass for 2
                // here, but the exact value is checked above.
                EXPECT_EQ(rounder->GetText().rfind(std::to_string(static_cast<int>(c.semitones)), 0), 0u)
                    << rounder->GetText();
            }
        });
}

TEST_F(ZamWidgets, TheSampleNameShowsTheFilesName)
{
    // The two names test the ending: a space must survive, and of kick.v2.wav only the last part
    // is dropped, which leaves kick.v2.
    const std::filesystem::path bell = mRoot.GetPath() / "Bell Tone.wav";
    const std::filesystem::path kick = mRoot.GetPath() / "kick.v2.wav";
    // One channel of 441 frames at 44100 Hz, 10 ms of a constant level: real files, because the
    // paths are set through the controller below.
    for (const auto& file : {bell, kick})
        SampleFileTest::WriteWav(file, 1, 441, 44100.0, [](int, int) { return 0.25f; });
    struct Case
    {
        std::string path;
        const char* shown;
    };
    const Case cases[] = {{bell.string(), "Bell Tone"}, {kick.string(), "kick.v2"}, {"", "No sample"}};
    OnMessageThread(
        [&]
        {
            // Built once for all cases, so the widget has to follow its parameter from one path to
            // the next and back to having none.
            ASSERT_TRUE(Build(R"(<zam_sample_name title="S" x="0" y="0" w="200" h="20" zone="3"/>)"))
                << mError;
            auto* name = Find<Zam::ZamSampleName>("S");
            ASSERT_NE(name, nullptr);
            for (const Case& c : cases)
            {
                // Built from a pointer and a length, so the empty path becomes data of length 0.
                WrapperLib::ParamValue data(c.path.data(), c.path.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone3_SamplePath"), data))
                    << c.path;
                name->OnParameterChanged(0);
                EXPECT_EQ(name->GetText(), c.shown) << c.path;
            }
        });
    // Paths that need no file. The explicit length of 12 keeps the zero byte and the junk after it
    // in the string: 7 characters, the zero, then 4. The name has to end at the zero byte. A path
    // of a lone slash has no file name and counts as no sample.
    for (const auto& [path, shown] : {std::pair<std::string, std::string>{"a/b/pad.wav", "pad"},
                                      {std::string("pad.wav\0junk", 12), "pad"},
                                      {"", "No sample"},
                                      {"/", "No sample"}})
        EXPECT_EQ(Zam::ZamSampleName::NameOfPath(path), shown) << path;
}

TEST_F(ZamWidgets, TheZoneMarkShowsOnlyWhileTheZoneHasASample)
{
    const std::filesystem::path bell = mRoot.GetPath() / "Bell Tone.wav";
    SampleFileTest::WriteWav(bell, 1, 441, 44100.0, [](int, int) { return 0.25f; });
    // A path as the zone's parameter holds it, and whether the mark must be visible then.
    struct Case
    {
        std::string path;
        bool shown;
    };
    // The order matters: the mark is shown, hidden, kept hidden, and has to come back. The third
    // path is a single zero byte, which has length 1 but still means no sample.
    const Case cases[] = {
        {bell.string(), true}, {"", false}, {std::string("\0", 1), false}, {bell.string(), true}};
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(Build(R"(<zam_zone_led title="L" x="0" y="0" w="14" h="14" zone="3"/>)")) << mError;
            auto* led = Find<Zam::ZamZoneLed>("L");
            ASSERT_NE(led, nullptr);
            for (const Case& c : cases)
            {
                WrapperLib::ParamValue data(c.path.data(), c.path.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone3_SamplePath"), data))
                    << c.path;
                // The change is passed on by hand, so visibility is checked right after it and not
                // whenever the widget would next be told.
                led->OnParameterChanged(0);
                EXPECT_EQ(led->isVisible(), c.shown) << c.path;
            }
        });
}

TEST_F(ZamWidgets, TheOctaveNamesNameEveryCAtItsLine)
{
    // The element's whole text and the octave names expected from it, from left to right.
    struct Case
    {
        const char* mElement;
        std::vector<std::string> mNames;
    };
    // A name appears at each note divisible by 12. Without a first key the names run from C-2 at
    // note 0 to C8 at 120, which makes 11. With 49 keys from 36 the last note is 84, so 36, 48,
    // 60, 72 and 84 give C1 to C5.
    const Case cases[] = {
        {R"(<zam_keyboard_zones_background title="G" x="0" y="0" w="750" h="14" note-names="1"/>)",
         {"C-2", "C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"}},
        {R"(<zam_keyboard_zones_background title="G" x="0" y="0" w="750" h="14" first-key="36" nb-keys="49"
             note-names="1"/>)",
         {"C1", "C2", "C3", "C4", "C5"}},
        // The strip's own guide writes no names.
        {R"(<zam_keyboard_zones_background title="G" x="0" y="0" w="750" h="14"/>)", {}},
    };
    // Each case has its own call, so a fatal failure leaves that case's lambda and the remaining
    // cases still run.
    for (const Case& c : cases)
        OnMessageThread(
            [&]
            {
                ASSERT_TRUE(Build(c.mElement)) << mError;
                auto* guide = Find<Zam::ZamKeyboardZonesBackground>("G");
                ASSERT_NE(guide, nullptr);
                EXPECT_EQ(guide->GetOctaveNames(), c.mNames) << c.mElement;
                // Names and lines must match one to one where names are written. The case without
                // names is left out, since the guide may still draw its lines there.
                if (!c.mNames.empty())
                    EXPECT_EQ(guide->GetOctaveLines().size(), c.mNames.size()) << c.mElement;
            });
}

// The strip lays out its zone rows, outlines the selected zone's, and a press
// on another row selects that zone; its guide has a line at every C.
TEST_F(ZamWidgets, TheZoneStripFollowsTheSelectedZone)
{
    // The 10 by 10 bounds are placeholders: the strip gives its rows their real place, and the
    // checks below would fail if these were kept.
    std::string rows;
    for (const int zone : {1, 2, 3})
        rows += R"(<zam_keyboard_selector title="Row)" + std::to_string(zone) +
                R"(" x="0" y="0" w="10" h="10" zone=")" + std::to_string(zone) +
                R"(" nb-keys="61" first-key="36")" + kKeyColours + "/>";
    OnMessageThread(
        [&]
        {
            // Set before the build, so the strip has to read the selection when it is made and not
            // only when it changes.
            Set("SelectedZone", 2.0f / 8.0f);
            ASSERT_TRUE(Build(R"(<zam_keyboard_zones_container title="Strip" x="0" y="0" w="610" h="90">)"
                              R"(<zam_keyboard_zones_background title="Guide" x="0" y="0" w="10" h="10")"
                              R"( nb-keys="61" first-key="36"/>)" +
                              rows + "</zam_keyboard_zones_container>"))
                << mError;
            auto* strip = Find<Zam::ZamKeyboardZonesContainer>("Strip");
            auto* guide = Find<Zam::ZamKeyboardZonesBackground>("Guide");
            auto* row3 = Find<Zam::ZamKeyboardSelector>("Row3");
            ASSERT_TRUE(strip && guide && row3);
            // Called by hand so that the layout is in place before any bounds or key positions are
            // read.
            strip->UpdateChildBounds();
            // Three rows share the 90 pixels, 30 each and the full 610 wide: zone 1 at y 0, zone 2
            // at 30 and zone 3 at 60. The guide takes the whole strip and no row of its own.
            for (const int zone : {1, 2, 3})
                EXPECT_EQ(Find<SmartComponent>("Row" + std::to_string(zone))->getBounds(),
                          juce::Rectangle<int>(0, 30 * (zone - 1), 610, 30));
            EXPECT_EQ(guide->getBounds(), strip->getLocalBounds());
            EXPECT_EQ(guide->GetOctaveLines().size(), 6u); // C2 .. C7
            EXPECT_EQ(strip->GetSelectedZone(), 2);

            // Taken after the layout, as the key positions depend on the width the strip gave the
            // row. The point is in the row's own coordinates, so y 25 is inside its 30 pixels
            // although the row starts at 60.
            const auto& keys = row3->GetKeyBounds();
            const juce::Point<float> key(static_cast<float>(keys[60].getCentreX()), 25.0f);
            // A press and release with no movement before or between them: the row selects its
            // zone on the click alone.
            row3->mouseDown(ZamWidgetMouse(*row3, key, key));
            row3->mouseUp(ZamWidgetMouse(*row3, key, key));
            EXPECT_NEAR(Get("SelectedZone"), 3.0f / 8.0f, 1e-4f);
            // No refresh is called in between: the press writes SelectedZone, and the strip has to
            // take both its zone and its row from that change.
            EXPECT_EQ(strip->GetSelectedZone(), 3);
            EXPECT_EQ(strip->GetSelectedRow(), row3);

            Set("SelectedZone", 0.0f); // 0 stands for zone 1 as well
            EXPECT_EQ(strip->GetSelectedZone(), 1);
        });
}

// Dragging the sustain handle of a zone's envelope sets that envelope's
// sustain level from the handle's height, and no other envelope's.
TEST_F(ZamWidgets, DraggingTheSustainHandleSetsThatEnvelopesLevel)
{
    // One drag of the sustain handle, with open bounds on both sides for the level it must give.
    struct Case
    {
        const char* envelope;
        float dragToY; // in the 200-pixel-high editor
        // A bound outside 0 to 1 leaves that side free: above -1 and below 0.05 asks for a level
        // near the bottom, above 0.95 and below 2 for one near the top.
        float sustainAbove;
        float sustainBelow;
    };
    const Case cases[] = {
        {"amp", 200.0f, -1.0f, 0.05f}, {"amp", 0.0f, 0.95f, 2.0f}, {"filter", 0.0f, 0.95f, 2.0f}};
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                // All four levels return to 0.5 before each case. The starting height of the
                // handle is then the same, and the three that are not dragged can be compared
                // exactly.
                for (const char* name :
                     {"KeyboardZone3_VCA_ADSR_Sustain", "KeyboardZone3_Filter_ADSR_Sustain",
                      "KeyboardZone1_VCA_ADSR_Sustain", "KeyboardZone1_Filter_ADSR_Sustain"})
                    Set(name, 0.5f);
                ASSERT_TRUE(
                    Build(R"(<zam_envelope title="E" x="0" y="0" w="400" h="200" zone="3" envelope=")" +
                          std::string(c.envelope) + R"("/>)"))
                    << mError;
                // Found as a plain component first and then cast to the library's envelope, so a
                // failure tells a missing widget from one of another class.
                auto* editor = Find<SmartComponent>("E");
                ASSERT_NE(editor, nullptr);
                auto* envelope = dynamic_cast<JuceVelkaroLib::ADSREnvelope*>(editor);
                ASSERT_NE(envelope, nullptr);
                // The handles are numbered in the envelope, and number 3 is the one whose height
                // gives the sustain level.
                JuceVelkaroLib::DraggablePoint* handle = envelope->GetHandle(3);
                // The middle of the handle in its own coordinates. The width serves for both
                // directions, which takes the handle to be as high as it is wide.
                const juce::Point<float> centre(static_cast<float>(handle->getWidth()) / 2.0f,
                                                static_cast<float>(handle->getWidth()) / 2.0f);
                // The handle's centre is in the editor's coordinates while the mouse events are in
                // the handle's, so the target is turned into a distance. With a centre at y 120,
                // say, a target of 0 gives -120.
                const float dy = c.dragToY - static_cast<float>(handle->GetCentre().y);
                ZamWidgetDrag(*handle, centre, centre + juce::Point<float>(0.0f, dy));
                const std::string dragged = std::string("KeyboardZone3_") +
                                            (std::string(c.envelope) == "amp" ? "VCA" : "Filter") +
                                            "_ADSR_Sustain";
                const std::string other = std::string("KeyboardZone3_") +
                                          (std::string(c.envelope) == "amp" ? "Filter" : "VCA") +
                                          "_ADSR_Sustain";
                EXPECT_GT(Get(dragged), c.sustainAbove) << c.envelope << " to " << c.dragToY;
                EXPECT_LT(Get(dragged), c.sustainBelow) << c.envelope << " to " << c.dragToY;
                // The other envelope of the same zone must be untouched, as must both of zone 1: a
                // binding mixed up by kind or by zone fails in one of these checks.
                EXPECT_EQ(Get(other), 0.5f) << c.envelope;
                EXPECT_EQ(Get("KeyboardZone1_VCA_ADSR_Sustain"), 0.5f) << c.envelope;
                EXPECT_EQ(Get("KeyboardZone1_Filter_ADSR_Sustain"), 0.5f) << c.envelope;
            }
        });
}

// Every product element the shipped GUI files write is one the builder
// knows: a misspelt name would only show when the editor opens.
TEST(ZamElementNames, EveryProductElementOfTheShippedGuiIsKnown)
{
    // Only the product's own names go in here, so an element answered by the library or the
    // framework would not count as known.
    JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry product;
    Zam::RegisterZamComponentFactories(product);
    std::set<std::string> seen;
    // Goes through the source tree's resources at run time. The iterator throws when the folder is
    // missing, so a wrong source path fails the test instead of checking nothing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(TAVORIN_SOURCE_DIR) / "resources"))
    {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as the
        // declaration of a function.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A plain text search, with no XML parser. Closing tags do not match because of their
        // slash, while an element inside an XML comment is still found and has to be known as
        // well.
        for (std::size_t at = text.find("<zam_"); at != std::string::npos; at = text.find("<zam_", at + 1))
        {
            // The name ends at the first blank, slash or bracket. In a text that starts with
            // <zam_vumeter title, at is 0 and end is 12, so the 11 characters from 1 are
            // zam_vumeter. With no end found, substr stops at the end of the text.
            const std::size_t end = text.find_first_of(" \t\r\n/>", at + 1);
            const std::string element = text.substr(at + 1, end - at - 1);
            seen.insert(element);
            // Widgets and top-level elements such as the shared sample memory are looked up
            // separately, so either answer is enough.
            EXPECT_TRUE(product.Contains(element) || product.FindTopLevel(element) != nullptr)
                << element << " in " << entry.path();
        }
    }
    // Keeps the test from passing on nothing: if no file were found or the search missed the tags,
    // the loop would check no name and this would fail.
    EXPECT_EQ(seen.count(Zam::ZamElementNames::kMultiSampleMemory), 1u);
}

// The gauge reads the memory it names; its capacity is the memory's limit
// per slot times its slots unless given.
TEST_F(ZamWidgets, TheGaugeMeasuresTheNamedMemory)
{
    // Two slots of at most 3000 ms each, so the capacity derived from it is 2 * 3000 ms = 6 s.
    const std::string memory = R"(<zam_multi_sample_memory title="mem" memory-index="4" max-duration="3000">)"
                               R"(<multiple_params param="KeyboardZone1_SamplePath" title="a"/>)"
                               R"(<multiple_params param="KeyboardZone2_SamplePath" title="b"/>)"
                               R"(</zam_multi_sample_memory>)";
    // The gauge's attributes, whether it may be built with them, and its capacity in seconds,
    // although the attribute is in milliseconds.
    struct Case
    {
        std::string attributes;
        bool built;
        double capacity;
    };
    // A given capacity wins over the derived one: 20000 ms gives 20 s although memory 4 exists and
    // would give 6. Index 5 names no memory, so it builds only when the capacity is given.
    const Case cases[] = {
        {R"(memory-index="4")", true, 6.0},
        {R"(memory-index="4" capacity-ms="20000")", true, 20.0},
        {R"(memory-index="5")", false, 0.0}, // no such memory and no capacity
        {R"(memory-index="5" capacity-ms="1000")", true, 1.0},
    };
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                ASSERT_EQ(Build(R"(<zam_sample_memory_gauge title="G" x="0" y="0" w="100" h="10" )" +
                                    c.attributes + "/>",
                                memory),
                          c.built)
                    << c.attributes << ": " << mError;
                // A refused gauge has no component to find, so the loop goes on once the reason
                // has been checked.
                if (!c.built)
                {
                    EXPECT_NE(mError.find("no capacity"), std::string::npos) << mError;
                    continue;
                }
                auto* gauge = Find<Zam::ZamSampleMemoryGauge>("G");
                ASSERT_NE(gauge, nullptr);
                EXPECT_DOUBLE_EQ(gauge->GetCapacitySeconds(), c.capacity) << c.attributes;
                // No sample is loaded yet, so use and fraction are 0, also for the gauge whose
                // memory does not exist.
                EXPECT_DOUBLE_EQ(gauge->GetUsedSeconds(), 0.0) << c.attributes;
                EXPECT_DOUBLE_EQ(gauge->GetFraction(), 0.0) << c.attributes;
                char text[64];
                // One decimal for both numbers, the same format the gauge is expected to use: a
                // capacity of 6 gives 0.0 s / 6.0 s.
                std::snprintf(text, sizeof text, "0.0 s / %.1f s", c.capacity);
                EXPECT_EQ(gauge->GetText(), text) << c.attributes;
            }
        });
    // Half a second in zone 1 and a quarter in zone 2: 0.75 s of 6 s.
    const std::filesystem::path half = mRoot.GetPath() / "half.wav";
    const std::filesystem::path quarter = mRoot.GetPath() / "quarter.wav";
    SampleFileTest::WriteWav(half, 1, 22050, 44100.0, [](int, int) { return 0.25f; });
    // Two channels of 11025 frames are still 0.25 s: the use counts time, not samples, and
    // counting both channels would make it half a second.
    SampleFileTest::WriteWav(quarter, 2, 11025, 44100.0, [](int, int) { return 0.25f; });
    OnMessageThread(
        [&]
        {
            // Built again without capacity-ms, so the fraction below is measured against the
            // derived 6 s. The last case of the table had a gauge with no memory behind it.
            ASSERT_TRUE(
                Build(R"(<zam_sample_memory_gauge title="G" x="0" y="0" w="100" h="10" memory-index="4"/>)",
                      memory))
                << mError;
            auto* gauge = Find<Zam::ZamSampleMemoryGauge>("G");
            ASSERT_NE(gauge, nullptr);
            for (const auto& [zone, file] : {std::pair<int, std::filesystem::path>{1, half}, {2, quarter}})
            {
                // Kept in a local because the next line takes its pointer and length; a temporary
                // from file.string() would be gone by the time data is used.
                const std::string path = file.string();
                WrapperLib::ParamValue data(path.data(), path.size());
                ASSERT_TRUE(mController->SetParamValue(
                    2, FullIdOf("KeyboardZone" + std::to_string(zone) + "_SamplePath"), data));
            }
            // Read straight after the two writes, with no refresh: 0.5 + 0.25 = 0.75 s, which is
            // 0.75 / 6 = 0.125 of the capacity and shows as 0.8 at one decimal.
            EXPECT_NEAR(gauge->GetUsedSeconds(), 0.75, 1e-3);
            EXPECT_NEAR(gauge->GetFraction(), 0.125, 1e-3);
            EXPECT_EQ(gauge->GetText(), "0.8 s / 6.0 s");
        });
}

// A software picture of a component, as a snapshot takes it.
juce::Image SoftwarePicture(juce::Component& component)
{
    // Paints the component with its children into an image at scale 1, so pixel positions in the
    // picture are component coordinates.
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

float Brightness(juce::Colour colour)
{
    // From 0 for black to 1 for white, weighted by how bright each primary looks, so differences
    // between colours of different hue can be compared.
    return colour.getPerceivedBrightness();
}

// A style's foreground colour is the gauge's bar, drawn as far as the memory
// is used: the rest shows the background, and over the bar the text still
// stands out, whatever colours the style gives the bar and the text.
TEST_F(ZamWidgets, TheGaugesTextStaysReadableOverItsBar)
{
    const std::string memory = R"(<zam_multi_sample_memory title="mem" memory-index="4" max-duration="3000">)"
                               R"(<multiple_params param="KeyboardZone1_SamplePath" title="a"/>)"
                               R"(</zam_multi_sample_memory>)";
    const std::filesystem::path half = mRoot.GetPath() / "half.wav";
    SampleFileTest::WriteWav(half, 1, 22050, 44100.0, [](int, int) { return 0.25f; });
    // A style, a capacity that decides how far the bar reaches, and whether it must fill the
    // gauge.
    struct Case
    {
        const char* label;
        const char* style; // fg, bg and text colours
        const char* capacityMs;
        bool full; // the bar covers the whole gauge
    };
    // The sample lasts 0.5 s. Against 500 ms the bar is full and the text lies entirely over it;
    // against 4000 ms it covers 0.5 / 4 = 0.125. The default bar row gives no foreground, so the
    // gauge's own bar colour is tested too.
    const Case cases[] = {
        {"text in the bar's colour", R"(fg-color="FF20C020" bg-color="FF000000" text-color="FF20C020")",
         "500", true},
        {"white on white", R"(fg-color="FFFFFFFF" bg-color="FFFFFFFF" text-color="FFFFFFFF")", "500", true},
        {"dark bar, dark text", R"(fg-color="FF101010" bg-color="FF202020" text-color="FF000000")", "500",
         true},
        {"default bar", R"(bg-color="FF000000" text-color="FFFFFFFF")", "500", true},
        {"an eighth used", R"(fg-color="FF20C020" bg-color="FF000000" text-color="FFFFFFFF")", "4000", false},
    };
    OnMessageThread(
        [&]
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.label);
                const std::string styles = std::string(R"(<predefined-styles><predefined-style title="g" )") +
                                           c.style + R"( fontsize="14"/></predefined-styles>)";
                ASSERT_TRUE(Build(std::string(R"(<zam_sample_memory_gauge title="G" predefined-style="g" )") +
                                      R"(x="0" y="0" w="240" h="24" memory-index="4" capacity-ms=")" +
                                      c.capacityMs + R"("/>)",
                                  memory + styles))
                    << mError;
                auto* gauge = Find<Zam::ZamSampleMemoryGauge>("G");
                ASSERT_NE(gauge, nullptr);
                const std::string path = half.string();
                WrapperLib::ParamValue data(path.data(), path.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
                // Makes sure the picture shows what the case is about. With a bar of the wrong
                // length the pixel counts below would measure the background.
                ASSERT_EQ(gauge->GetFraction() >= 1.0, c.full) << gauge->GetFraction();
                const juce::Image picture = SoftwarePicture(*gauge);
                ASSERT_TRUE(picture.isValid());
                // The bar's colour is the most common one where it lies.
                const int barEnd = static_cast<int>(gauge->GetFraction() * picture.getWidth());
                std::map<juce::uint32, int> counts;
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < barEnd; ++x)
                        ++counts[picture.getPixelAt(x, y).getARGB()];
                ASSERT_FALSE(counts.empty());
                // Compares by count, not by colour. The text covers far less than the bar, so the
                // most frequent colour is the bar's, which also works for the row that does not
                // name one.
                const auto bar =
                    std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
                const juce::Colour barColour(bar->first);
                // Counts pixels whose brightness is more than 0.35 away from the bar's. Soft edges
                // of the letters fall below that, so a text close to the bar's colour yields
                // almost none.
                int ink = 0;
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < barEnd; ++x)
                        if (std::abs(Brightness(picture.getPixelAt(x, y)) - Brightness(barColour)) > 0.35f)
                            ++ink;
                // More than 40 of the 240 * 24 = 5760 pixels must stand out, few enough for thin
                // letters. For the short bar a pixel near the right edge, at x 237, is looked at
                // instead.
                if (c.full)
                    EXPECT_GT(ink, 40) << "the text is lost in the bar " << barColour.toString();
                else
                    // Past the bar the gauge keeps its background.
                    EXPECT_EQ(picture.getPixelAt(picture.getWidth() - 3, 3).getARGB(), 0xFF000000u)
                        << picture.getPixelAt(picture.getWidth() - 3, 3).toString();
            }
        });
}

// The markers draw their zone's waveform in software pictures too (the
// snapshots, a display without OpenGL), and follow the zone they are moved
// to: zone 2 holds no sample.
TEST_F(ZamWidgets, TheMarkersShowTheirZonesWaveformInASoftwarePicture)
{
    // Two slots, in the order of the zones: the markers of zone 1 have to find slot 0 and those of
    // zone 2 slot 1.
    const std::string memory = R"(<zam_multi_sample_memory title="mem" memory-index="4" max-duration="3000">)"
                               R"(<multiple_params param="KeyboardZone1_SamplePath" title="a"/>)"
                               R"(<multiple_params param="KeyboardZone2_SamplePath" title="b"/>)"
                               R"(</zam_multi_sample_memory>)";
    const std::filesystem::path tone = mRoot.GetPath() / "tone.wav";
    // At 0.3 radians a frame one cycle takes about 21 frames. Over 300 pixels a column holds 22050
    // / 300 = 73.5 frames, more than three cycles, so it reaches both peaks of 0.8.
    SampleFileTest::WriteWav(tone, 1, 22050, 44100.0,
                             [](int, int frame)
                             { return 0.8f * std::sin(static_cast<float>(frame) * 0.3f); });
    // Counts the pixels that are more than faintly opaque. The markers have to leave no such pixel
    // without a sample, since 0 is expected both before loading and for the empty zone.
    const auto drawn = [](juce::Component& component)
    {
        const juce::Image picture = SoftwarePicture(component);
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt(x, y).getAlpha() > 0x20)
                    ++count;
        return count;
    };
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(
                Build(R"(<zam_sample_markers title="M" zone="1" x="0" y="0" w="300" h="100"/>)", memory))
                << mError;
            auto* markers = Find<Zam::ZamSampleMarkers>("M");
            ASSERT_NE(markers, nullptr);
            EXPECT_EQ(markers->GetWaveformSlot(), 0);
            EXPECT_EQ(drawn(*markers), 0) << "no sample, no waveform";

            const std::string path = tone.string();
            WrapperLib::ParamValue data(path.data(), path.size());
            // Loaded after the widget was built, and the picture is taken at once, so the waveform
            // must not depend on having been there from the start.
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
            const int loaded = drawn(*markers);
            // A fast sine of 0.8 spans 80 % of every column.
            EXPECT_GT(loaded, 300 * 100 / 2) << loaded;

            // Moved to zone 2, as the selected zone's panel moves them.
            const char* const roles[] = {"Simpler_Slot1_TrimStart",
                                         "Simpler_Slot1_TrimStop",
                                         "Simpler_Slot1_LoopStart",
                                         "Simpler_Slot1_LoopStop",
                                         "Loop",
                                         "PlayheadPosition"};
            // The widget asks for an offset for each of its bindings, by index, and adds it to the
            // id it holds, so the order of the roles has to be that of the bindings.
            markers->OffsetParamIds(
                [&](std::size_t index)
                {
                    // An index past the last role is held at 5, so the lookup cannot leave the
                    // array.
                    const std::string role = roles[std::min<std::size_t>(index, 5)];
                    // The ids are unsigned, so the difference wraps when zone 2's id is the
                    // smaller one; the cast to a signed number turns it back into a negative
                    // offset.
                    return static_cast<std::int32_t>(FullIdOf("KeyboardZone2_" + role) -
                                                     FullIdOf("KeyboardZone1_" + role));
                });
            // The ids alone were moved, and the slot follows them. The picture then has to be
            // empty again, so the waveform of zone 1 may not be kept.
            EXPECT_EQ(markers->GetWaveformSlot(), 1);
            EXPECT_EQ(drawn(*markers), 0) << "zone 2 holds no sample";
        });
}

} // namespace
} // namespace Velkaro::ZamTests
