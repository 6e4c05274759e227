// Every view with every slider type, built from GUI XML through the real
// builder: the class chosen, its "type", the recorded names, the errors.
#include <set>

#include "jucevelkarolib/src/widgets/sliders/SliderTypes.h"
#include "jucevelkarolib/src/widgets/sliders/Sliders.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::kSliderTypeNames;

struct ViewCase
{
    const char* element;
    const char* viewAttributes;
};

// What each view needs of its element; the images are written by the test.
const ViewCase kViewCases[] = {
    {"slider", ""},      {"softbar", ""},
    {"softknob", ""},    {"softimageknob", "center-image='centre.png'"},
    {"slidingknob", ""}, {"imageslider", "image='strip_3.png'"},
    {"textslider", ""},  {"imagetextslider", "image='digits.png'"},
};

// One element that satisfies every feature: the titled parameters, a fader
// size and a magnet zone.
std::string FullElement(const std::string& element, const std::string& viewAttributes,
                        const std::string& type)
{
    return "<" + element + " title='s' x='0' y='0' w='96' h='96' param='1' type='" + type + "' " +
           viewAttributes +
           " fader-size='10'>"
           "<multiple_params param='1' title='main'/>"
           "<multiple_params param='2' title='secondary'/>"
           "<multiple_params param='3' title='mod-amount'/>"
           "<multiple_params param='4' title='feedback'/>"
           "<multiple_params param='5' title='Switch'/>"
           "<multiple_params param='6' title='highlighted-region'/>"
           "<multiple_params param='7' title='constrain-upper'/>"
           "<zone from='0.4' to='0.6' val='0.5'/>"
           "</" +
           element + ">";
}

class SliderFactoryTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        for (int frame = 1; frame <= 3; ++frame)
            WritePng("strip_3" + std::to_string(frame) + ".png", 8, 8, juce::Colours::red);
        for (int frame = 0; frame <= 11; ++frame)
            WritePng("digits" + std::to_string(frame) + ".png", 6, 10, juce::Colours::white);
        WritePng("centre.png", 20, 20, juce::Colours::blue);
        mTable.params[6].data = true;
        mTable.params[6].bytes.assign(8, 0);
        const float none = -1.0f;
        std::memcpy(mTable.params[6].bytes.data(), &none, 4);
        std::memcpy(mTable.params[6].bytes.data() + 4, &none, 4);
    }
};

TEST_F(SliderFactoryTest, EveryViewBuildsEveryTypeWithItsOwnClassAndType)
{
    mBuilder->GetShared().mRecordUsedComponents = true;
    std::set<const Velkaro::JuceVelkaroLib::DeclarativeUI::AttributesMap*> maps;
    int built = 0;
    for (const ViewCase& view : kViewCases)
        for (std::size_t t = 0; t < kSliderTypeNames.size(); ++t)
        {
            const std::string type(kSliderTypeNames[t]);
            SCOPED_TRACE(std::string(view.element) + " / '" + type + "'");
            ResetTree();
            mBuilder->GetShared().mRecordUsedComponents = true;
            ISlider* slider = nullptr;
            ASSERT_NO_THROW(slider = Build(FullElement(view.element, view.viewAttributes, type)));
            ASSERT_NE(slider, nullptr);
            const auto& map = slider->GetAttributesMap();
            EXPECT_EQ(map.GetElementName(), view.element);
            EXPECT_EQ(map.Get("type").getter(*slider).ToString(), type);
            maps.insert(&map);
            const auto& used = mBuilder->GetShared().mUsedComponents;
            EXPECT_EQ(used.count("ISlider"), 1u);
            EXPECT_EQ(used.count(type.empty() ? std::string(view.element) : type + "_" + view.element), 1u);
            ++built;
        }
    EXPECT_EQ(built, 240);
    // One attribute table per composed class.
    EXPECT_EQ(maps.size(), 240u);
}

// Without "param-tooltip-popup" a text slider keeps its tooltip from popping
// up; every other view lets it pop up.
TEST_F(SliderFactoryTest, OnlyTheTextViewKeepsItsTooltipFromPoppingUp)
{
    for (const ViewCase& view : kViewCases)
    {
        ResetTree();
        ISlider* slider =
            Build(std::string("<") + view.element + " title='s' x='0' y='0' w='96' h='96' param='1' " +
                  view.viewAttributes + "/>");
        ASSERT_NE(slider, nullptr) << view.element;
        EXPECT_EQ(slider->GetParamTooltipPopup(), std::string(view.element) != "textslider") << view.element;
    }
}

// The type texts a GUI description writes, each choosing its own class.
TEST_F(SliderFactoryTest, EveryTypeTextChoosesItsCombination)
{
    const char* const types[] = {"fader",
                                 "double",
                                 "modulation",
                                 "feedback",
                                 "ghost",
                                 "ghostfader",
                                 "magnetic",
                                 "doublemagnetic",
                                 "magneticfader",
                                 "magneticmodulation",
                                 "hiddenandvarying",
                                 "mapped_sensitivity",
                                 "doubleandmod",
                                 "modfader",
                                 "doublemodfader",
                                 "constrained",
                                 "customreset",
                                 "switch",
                                 "discretized",
                                 "discretizedmappedsensitivity",
                                 "highlight",
                                 "modulationhighlight",
                                 "modulationhighlightdiscretized",
                                 "magneticmodulationhighlightdiscretized",
                                 "magneticmodulationhighlight",
                                 "mouseupnotifier",
                                 "magneticswitch",
                                 "magneticfaderswitch",
                                 "modulationdiscretized"};
    std::set<const Velkaro::JuceVelkaroLib::DeclarativeUI::AttributesMap*> maps;
    for (const char* type : types)
    {
        ResetTree();
        ISlider* slider = nullptr;
        ASSERT_NO_THROW(slider = Build(FullElement("softbar", "", type))) << type;
        ASSERT_NE(slider, nullptr) << type;
        EXPECT_EQ(slider->GetAttributesMap().Get("type").getter(*slider).ToString(), type);
        EXPECT_TRUE(maps.insert(&slider->GetAttributesMap()).second) << type << " shares a class";
    }
}

TEST_F(SliderFactoryTest, FeatureAttributesJoinTheTableInFeatureOrderAfterTheView)
{
    ISlider* slider = Build(FullElement("softbar", "", "doublemodfader"));
    ASSERT_NE(slider, nullptr);
    const auto& map = slider->GetAttributesMap();
    for (const char* name : {"bipolar", "inner-width", "feedback-color", "mod-color", "fader-size",
                             "secondary-color", "horizontal"})
        EXPECT_NE(map.Find(name), nullptr) << name;
    EXPECT_EQ(map.Find("ghost-color"), nullptr);
}

TEST_F(SliderFactoryTest, ViewComesFromTheElementNameOrTheViewOfASliderElement)
{
    struct Case
    {
        const char* xml;
        const char* map;
    };
    const Case cases[] = {
        {"<slider title='s' x='0' y='0' w='20' h='20' param='1'/>", "slider"},
        {"<slider title='s' x='0' y='0' w='20' h='20' param='1' view='softknob'/>", "softknob"},
        {"<softbar title='s' x='0' y='0' w='20' h='20' param='1' view='softknob'/>", "softbar"},
        {"<softknob title='s' x='0' y='0' w='20' h='20' param='1' view='imageslider' type='fader' "
         "fader-size='4'/>",
         "softknob"},
        {"<slider title='s' x='0' y='0' w='20' h='20' param='1' type='slider'/>", "slider"},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        ISlider* slider = Build(c.xml);
        ASSERT_NE(slider, nullptr) << c.xml;
        EXPECT_EQ(slider->GetAttributesMap().GetElementName(), c.map) << c.xml;
    }
}

TEST_F(SliderFactoryTest, UnknownViewsAndTypesAreRefusedWithTheirTexts)
{
    // Each refusal names the factory's source and its own fixed line.
    constexpr const char* kViewUnknownSite = "(jucevelkarolib/src/widgets/sliders/Sliders:302)";
    constexpr const char* kSliderUnknownSite = "(jucevelkarolib/src/widgets/sliders/Sliders:309)";
    struct Case
    {
        const char* xml;
        const char* message;
        const char* site;
    };
    const Case cases[] = {
        {"<slider title='s' param='1' view='knob'/>", "ISlider: view unknown:'knob'", kViewUnknownSite},
        {"<slider title='s' param='1' view='knob' type='fader'/>",
         "ISlider: slider unknown. view:'knob', type='fader'", kSliderUnknownSite},
        {"<softbar title='s' param='1' type='Fader'/>",
         "ISlider: slider unknown. view:'softbar', type='Fader'", kSliderUnknownSite},
        {"<softbar title='s' param='1' type='softbar'/>",
         "ISlider: slider unknown. view:'softbar', type='softbar'", kSliderUnknownSite},
        {"<softbar title='s' param='1' type='mappedsensitivity'/>",
         "ISlider: slider unknown. view:'softbar', type='mappedsensitivity'", kSliderUnknownSite},
        {"<softbar title='s' param='1' type='modulationfader'/>",
         "ISlider: slider unknown. view:'softbar', type='modulationfader'", kSliderUnknownSite},
    };
    for (const Case& c : cases)
    {
        ToolkitTest::Xml xml(c.xml);
        try
        {
            Velkaro::JuceVelkaroLib::CreateSlider(*xml.Root(), "s", nullptr, mBuilder->GetShared());
            ADD_FAILURE() << "no exception for " << c.xml;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()), std::string(c.message) + c.site) << c.xml;
        }
    }
}

TEST_F(SliderFactoryTest, ATextSliderWithAMalformedValueTextIsRefusedAtItsFixedLine)
{
    for (const char* text : {"", "0.5 half"})
    {
        ToolkitTest::Xml xml(std::string("<textslider title='s' param='1' text-for-value='") + text + "'/>");
        try
        {
            Velkaro::JuceVelkaroLib::CreateSlider(*xml.Root(), "s", nullptr, mBuilder->GetShared());
            ADD_FAILURE() << "no exception for '" << text << "'";
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()), "text-for-value attribute malformed in s. Should be "
                                                 "'value_in_float;text'.(jucevelkarolib/src/widgets/sliders/"
                                                 "SliderViews:1776)")
                << text;
        }
    }
}

TEST_F(SliderFactoryTest, FeatureRequirementsAreRefusedAndLeaveNothingInTheTree)
{
    struct Case
    {
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {"double", "(s) WithSecondaryParam requires a multiple-param with title \"secondary\" "
                   "(jucevelkarolib/src/widgets/sliders/SliderFeatures:299)"},
        {"modulation", "(s) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" "},
        {"switch", "Can't find switch parameter for component s"},
        {"highlight", "WithHighlightedRegion: Can't find highlighted-region parameter for component s"},
        {"magnetic", "(s) WithMagnetism: need at least one <zone>."},
        {"mouseupnotifier", "(s) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" "
                            "(jucevelkarolib/src/widgets/sliders/SliderFeatures:1894)"},
        {"fader",
         "Fader s needs a fader-image or a fader-size(jucevelkarolib/src/widgets/sliders/SliderFeatures:59)"},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        ToolkitTest::Xml xml(std::string("<components><softknob title='s' param='1' type='") + c.type +
                             "'/></components>");
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
            ADD_FAILURE() << "no exception for " << c.type;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(mBuilder->FindComponent("s"), nullptr) << c.type;
        EXPECT_EQ(mRoot->getNumChildComponents(), 0) << c.type;
    }
}

// The highlighted region keeps its two ends, two floats, in one data
// parameter: any other parameter is refused with the component's name glued on.
TEST_F(SliderFactoryTest, AHighlightedRegionParameterOtherThanEightBytesOfDataIsRefused)
{
    struct Case
    {
        bool data;
        std::size_t bytes;
        bool refused;
    };
    const Case cases[] = {{false, 8, true}, {true, 4, true}, {true, 12, true}, {true, 8, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.data) + " " + std::to_string(c.bytes));
        ResetTree();
        mTable.params[6].data = c.data;
        mTable.params[6].bytes.assign(c.bytes, 0);
        ToolkitTest::Xml xml(
            "<components><softknob title='s' x='0' y='0' w='20' h='20' param='1' "
            "type='highlight'>"
            "<multiple_params param='1'/>"
            "<multiple_params param='6' title='highlighted-region'/></softknob></components>");
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
            EXPECT_FALSE(c.refused) << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_EQ(std::string(error.what())
                          .rfind("WithHighlightedRegion: highlighted-region parameter must be "
                                 "a data of size 8. (min value & max value)s(",
                                 0),
                      0u)
                << error.what();
        }
        EXPECT_EQ(mBuilder->FindComponent("s") != nullptr, !c.refused);
    }
}

// An image knob needs a centre image to show: one that cannot be loaded, or
// none at all, refuses the element with the image's name and path.
TEST_F(SliderFactoryTest, AnImageKnobWithoutItsImagesIsRefused)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    const Case cases[] = {
        {"", "Can't find center-hover-image  for component s"},
        {"center-image='gone.png'", "Can't find center-image gone.png for component s"},
        {"center-image='centre.png' center-hover-image='gone.png'",
         "Can't find center-hover-image gone.png for component s"},
        {"center-hover-image='gone.png'", "Can't find center-hover-image gone.png for component s"},
        {"center-image='centre.png' span-hover-image='gone.png'",
         "Can't find span-hover-image gone.png for component s"},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        ToolkitTest::Xml xml(std::string("<components><softimageknob title='s' param='1' ") + c.attributes +
                             "/></components>");
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
            ADD_FAILURE() << "no exception for " << c.attributes;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
        EXPECT_EQ(mBuilder->FindComponent("s"), nullptr) << c.attributes;
    }
    // The centre image alone serves for the hover look too.
    ResetTree();
    ASSERT_NE(
        Build("<softimageknob title='s' x='0' y='0' w='40' h='40' param='1' center-image='centre.png'/>"),
        nullptr);
}

TEST_F(SliderFactoryTest, TheMainParameterComesFirstWithAnEmptyTitle)
{
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='20' param='3' type='double'>"
                            "<multiple_params param='2' title='secondary'/></softbar>");
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetBindingCount(), 2u);
    EXPECT_EQ(slider->GetBinding(0).paramId, 3u);
    EXPECT_EQ(slider->GetBinding(1).paramId, 2u);
}

// Each centre colour written through the knob's table lands in its own field:
// it reads back under its own name only, and the two drawn without the
// pointer over the knob (the disc, and the value mark at mid value) show.
TEST_F(SliderFactoryTest, ACentreColourWrittenThroughTheTableLandsInItsOwnField)
{
    using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeValue;
    struct Case
    {
        const char* name;
        bool drawnUnhovered;
    };
    const Case cases[] = {
        {"center-color", true},
        {"center-hover-color", false},
        {"center-value-color", true},
    };
    const juce::Colour written(0xFF20C040u);
    mTable.params[1].value = 0.5f;
    for (const Case& c : cases)
    {
        ResetTree();
        ISlider* slider = Build("<softknob title='s' x='0' y='0' w='40' h='40' param='1' fg-color='ffe0a020' "
                                "bg-color='ff303840'/>");
        ASSERT_NE(slider, nullptr) << c.name;
        const juce::Image before = Render(*slider);
        const auto& map = slider->GetAttributesMap();
        map.Get(c.name).setter(*slider, written);
        for (const Case& other : cases)
            EXPECT_TRUE(map.Get(other.name).getter(*slider) ==
                        AttributeValue(&other == &c ? written : juce::Colour(0x00FFFFFFu)))
                << c.name << " read through " << other.name;
        juce::Point<int> where;
        EXPECT_EQ(SnapshotComparison::WorstChannelDifference(before, Render(*slider), where) > 0,
                  c.drawnUnhovered)
            << c.name;
    }
}

// A knob's ring thickness and centre size complete each other where one is
// left out or given as 0: the ring and the disc fill the radius but 0.06.
TEST_F(SliderFactoryTest, AKnobsRingAndCentreCompleteEachOther)
{
    struct Case
    {
        const char* attributes;
        float ring;
        float centre;
    };
    const Case cases[] = {
        {"", 0.4f, 0.54f},
        {"center-size='0.7'", 0.24f, 0.7f},
        {"ring-thickness='0' center-size='0.7'", 0.24f, 0.7f},
        {"ring-thickness='0.2'", 0.2f, 0.74f},
        {"ring-thickness='0'", 0.4f, 0.54f},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        ISlider* slider = Build(std::string("<softknob title='s' x='0' y='0' w='40' h='40' param='1' ") +
                                c.attributes + "/>");
        ASSERT_NE(slider, nullptr) << c.attributes;
        const auto& map = slider->GetAttributesMap();
        EXPECT_NEAR(map.Get("ring-thickness").getter(*slider).ToFloat(), c.ring, 1e-6f) << c.attributes;
        EXPECT_NEAR(map.Get("center-size").getter(*slider).ToFloat(), c.centre, 1e-6f) << c.attributes;
    }
}

} // namespace
} // namespace SliderTest
