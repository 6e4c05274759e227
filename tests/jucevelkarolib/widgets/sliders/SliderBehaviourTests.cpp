// The value rules of the slider base, the views and the features.
#include <cstring>
#include <functional>
#include <string>

#include "basictools/math/mapping/NamedPotardMapping.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/widgets/sliders/SliderFactories.h"
#include "jucevelkarolib/src/widgets/sliders/SliderTypes.h"
#include "jucevelkarolib/src/widgets/sliders/SliderViews.h"
#include "jucevelkarolib/src/widgets/sliders/Sliders.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

using namespace Velkaro::JuceVelkaroLib;

class SliderBehaviourTest : public SliderFixture
{
};

TEST_F(SliderBehaviourTest, AnElementWithoutAttributesGetsTheDefaults)
{
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1'/>");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->mDragDirection, ISliderAttribute::Vertical);
    EXPECT_FALSE(slider->mReverse);
    EXPECT_TRUE(slider->mFineTune);
    EXPECT_FLOAT_EQ(slider->mSensitivity, 0.004f);
    EXPECT_FLOAT_EQ(slider->mFineSensitivity, 0.00025f);
    EXPECT_TRUE(slider->mUnboundedDrag);
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::Click);
    EXPECT_TRUE(slider->mSliderTooltip);
    EXPECT_FALSE(slider->mUseWheel);
    EXPECT_EQ(slider->mAutomaticResetMs, -1);
    EXPECT_FALSE(slider->mUseOwnMapping);
}

TEST_F(SliderBehaviourTest, SliderAttributesAreReadFromTheElementThenItsStyle)
{
    struct Case
    {
        std::string attributes;
        std::string message; // empty: builds
    };
    const Case cases[] = {
        {"sensitivity='0.01'", ""},
        {"mapping-max='3'", "Attribute (mapping-min) required not defined"},
        {"mapping='Exp(2)'", "Attribute (mapping-min) required not defined"},
        {"drag-release-pos='Middle'", "softbar: unknown drag-release-pos : 'Middle'"},
        {"mapping='LINEAR' mapping-min='0' mapping-max='1'", "Potard Mapping not found LINEAR"},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        const std::string xml =
            "<softbar title='s' x='0' y='0' w='20' h='100' param='1' " + c.attributes + "/>";
        if (c.message.empty())
        {
            ISlider* slider = Build(xml);
            ASSERT_NE(slider, nullptr);
            EXPECT_FLOAT_EQ(slider->mFineSensitivity, 0.000625f);
            continue;
        }
        try
        {
            Build(xml);
            ADD_FAILURE() << c.attributes;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Each attribute of the slider record, alone on its element.
TEST_F(SliderBehaviourTest, EachSliderAttributeSetsItsField)
{
    struct Case
    {
        const char* attributes;
        std::function<void(const ISlider&)> check;
    };
    const ParamMapping linear = PotardMappingUtils::MapValue("linear", -1, 0.0f, 1.0f);
    const Case cases[] = {
        {"mapping-precision='2'",
         [](const ISlider& s)
         {
             EXPECT_TRUE(s.mHasPrecisionOverride);
             EXPECT_EQ(s.mPrecision, 2);
             EXPECT_EQ(s.mFinePrecision, -1);
             EXPECT_EQ(s.mMapping.mSteps, 2);
             EXPECT_EQ(s.mMapping.mFineSteps, 2) << "the fine decimals follow";
         }},
        {"mapping-precision='1' mapping-precision-finetune='3'",
         [](const ISlider& s)
         {
             EXPECT_EQ(s.mMapping.mSteps, 1);
             EXPECT_EQ(s.mMapping.mFineSteps, 3);
         }},
        {"mapping-precision-finetune='3'",
         [](const ISlider& s)
         {
             EXPECT_TRUE(s.mHasPrecisionOverride);
             EXPECT_EQ(s.mPrecision, -1);
             EXPECT_EQ(s.mFinePrecision, 3);
             EXPECT_EQ(s.mMapping.mSteps, 4) << "the parameter's own decimals stay";
             EXPECT_EQ(s.mMapping.mFineSteps, 5);
         }},
        {"", [](const ISlider& s) { EXPECT_FALSE(s.mHasPrecisionOverride); }},
        {"hover-animation='-1'", [](const ISlider& s) { EXPECT_TRUE(s.mHoverAnimation); }},
        {"hover-animation='1-1'", [](const ISlider& s) { EXPECT_FALSE(s.mHoverAnimation); }},
        {"mapping-min='0' mapping-max='100'",
         [&linear](const ISlider& s)
         {
             EXPECT_TRUE(s.mUseOwnMapping);
             EXPECT_EQ(s.mMapping.mMapping, linear.mMapping) << "a range without a mapping is linear";
             EXPECT_EQ(s.mMapping.mMin, 0.0f);
             EXPECT_EQ(s.mMapping.mMax, 100.0f);
         }},
        {"drag-release-pos='click'",
         [](const ISlider& s) { EXPECT_EQ(s.mDragReleasePos, ISliderAttribute::Click); }},
        {"drag-release-pos='middle'",
         [](const ISlider& s) { EXPECT_EQ(s.mDragReleasePos, ISliderAttribute::Middle); }},
        {"drag-release-pos='value'",
         [](const ISlider& s) { EXPECT_EQ(s.mDragReleasePos, ISliderAttribute::Value); }},
        {"drag-release-pos='clip-to-bounds'",
         [](const ISlider& s) { EXPECT_EQ(s.mDragReleasePos, ISliderAttribute::ClipToBounds); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ResetTree();
        mTable.params[1].mapping.mSteps = 4;
        mTable.params[1].mapping.mFineSteps = 5;
        ISlider* slider = Build(std::string("<softbar title='s' x='0' y='0' w='20' h='100' param='1' ") +
                                c.attributes + "/>");
        ASSERT_NE(slider, nullptr);
        c.check(*slider);
    }
}

// The slider's own entries of its reflected table: each with its kind and
// declared default, and a write that reaches the field of the same name.
TEST_F(SliderBehaviourTest, TheSliderTableEntriesHaveTheirKindsDefaultsAndFields)
{
    using DeclarativeUI::AttributeKind;
    using DeclarativeUI::AttributeValue;
    struct Case
    {
        const char* name;
        AttributeKind kind;
        AttributeValue declared;
        AttributeValue written;
        std::function<bool(const ISlider&)> landed;
    };
    const Case cases[] = {
        {"horizontal", AttributeKind::Unsigned, 0u, 1u,
         [](const ISlider& s) { return s.mDragDirection == ISliderAttribute::Horizontal; }},
        {"reverse", AttributeKind::Bool, false, true, [](const ISlider& s) { return s.mReverse; }},
        {"mapping-precision-finetune", AttributeKind::Int, -1, 4,
         [](const ISlider& s) { return s.mFinePrecision == 4; }},
        {"fine-tune", AttributeKind::Bool, true, false, [](const ISlider& s) { return !s.mFineTune; }},
        {"show-standard-tooltip", AttributeKind::String, "", "Cut: @",
         [](const ISlider& s) { return s.mStandardTooltip == "Cut: @"; }},
        {"follow-mouse", AttributeKind::Bool, false, true, [](const ISlider& s) { return s.mFollowMouse; }},
        {"unbounded-drag", AttributeKind::Bool, true, false,
         [](const ISlider& s) { return !s.mUnboundedDrag; }},
        {"drag-release-pos", AttributeKind::Int, 0, 2,
         [](const ISlider& s) { return s.mDragReleasePos == ISliderAttribute::Value; }},
        {"value-wrap", AttributeKind::Bool, false, true, [](const ISlider& s) { return s.mValueWrap; }},
        {"discrete-value-offset", AttributeKind::Int, 0, 3,
         [](const ISlider& s) { return s.mDiscreteValueOffset == 3; }},
        {"use-wheel", AttributeKind::Bool, false, true, [](const ISlider& s) { return s.mUseWheel; }},
        {"discrete-wheel", AttributeKind::Bool, false, true,
         [](const ISlider& s) { return s.mDiscreteWheel; }},
        {"slider-tooltip", AttributeKind::Bool, true, false,
         [](const ISlider& s) { return !s.mSliderTooltip; }},
    };
    const DeclarativeUI::AttributesMap& map = ISlider::GetSliderAttributesMap();
    EXPECT_EQ(map.GetElementName(), "slider");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetTree();
        ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1'/>");
        ASSERT_NE(slider, nullptr);
        const DeclarativeUI::AttributesMap::Entry& entry = map.Get(c.name);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_TRUE(entry.defaultValue == c.declared);
        entry.setter(*slider, c.written);
        EXPECT_TRUE(c.landed(*slider));
        EXPECT_TRUE(entry.getter(*slider) == c.written);
    }
    ASSERT_NE(map.Get("drag-release-pos").parser, nullptr);
    EXPECT_TRUE(map.Get("drag-release-pos").parser("clip-to-bounds", "s") == AttributeValue(3));
}

// The remainder a fine-tuned value starts with is measured on the view value
// itself, not on its plain value (0.1234 at 3 and 1 decimals: 0.023; the plain
// 1.234 would give 0.034).
TEST_F(SliderBehaviourTest, TheFirstFineTuneRemainderIsTakenFromTheViewValue)
{
    mTable.params[1].value = 0.1234f;
    mTable.params[1].mapping.mMin = 0.0f;
    mTable.params[1].mapping.mMax = 10.0f;
    mTable.params[1].mapping.mSteps = 1;
    mTable.params[1].mapping.mFineSteps = 3;
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1'/>");
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->mFineTuneOffset, 0.023f, 1e-5f);
}

TEST_F(SliderBehaviourTest, TheTooltipTemplateSlotReplacesTheTemplate)
{
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' "
                            "show-standard-tooltip='Old @'/>");
    ASSERT_NE(slider, nullptr);
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("SetSliderTooltip", entry));
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("Cut: @");
    EXPECT_EQ(slider->mStandardTooltip, "Cut: @");
}

TEST_F(SliderBehaviourTest, EveryMouseModifierWordHasItsBit)
{
    struct Case
    {
        const char* text;
        std::int32_t flags;
    };
    for (const Case c : {Case{"shift", 1}, Case{"ctrl", 2}, Case{"alt", 4}, Case{"cmd", 8}, Case{"left", 16},
                         Case{"right", 32}, Case{"middle", 64}, Case{"any", 0}, Case{"middle+any", 0}})
        EXPECT_EQ(ParseMouseModifiers(c.text), c.flags) << c.text;
    try
    {
        ParseMouseModifiers("ctrl+Shift");
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("unknown mouse modifier 'Shift'", 0), 0u) << error.what();
    }
}

TEST_F(SliderBehaviourTest, RoundingAddsTheFineTuneRemainderToNormalDecimals)
{
    mTable.params[1].mapping.mMin = 0.0f;
    mTable.params[1].mapping.mMax = 10.0f;
    ISlider* slider =
        Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' mapping-precision='2' "
              "mapping-precision-finetune='3' mapping='linear' mapping-min='0' mapping-max='10'/>");
    ASSERT_NE(slider, nullptr);
    slider->mFineTuneOffset = 0.004f;
    slider->SetNormalizedValue(1, slider->mMapping, false, 0.12349f);
    EXPECT_NEAR(mTable.params[1].value, 0.1234f, 1e-5f);
    slider->SetNormalizedValue(1, slider->mMapping, true, 0.12349f);
    EXPECT_NEAR(mTable.params[1].value, 0.1235f, 1e-5f);
}

TEST_F(SliderBehaviourTest, DiscreteValuesAndTheirTextsFollowTheParameterNotTheView)
{
    mTable.params[1].items = {"a", "b", "c", "d", "e"};
    mTable.params[1].value = 0.999f;
    ISlider* slider =
        Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' discrete-value-offset='1' "
              "reverse='1'/>");
    ASSERT_NE(slider, nullptr);
    // A reversed slider shows the same item: the text is the parameter's.
    EXPECT_EQ(slider->GetValueText(1), "5");
    mTable.params[1].items = {"only"};
    slider->SetNormalizedValue(1, slider->mMapping, false, 0.7f);
    EXPECT_EQ(mTable.params[1].value, 0.0f);
}

TEST_F(SliderBehaviourTest, MoveInParentPlacesTheComponentByTheParameter)
{
    struct Case
    {
        bool horizontal;
        bool reverse;
        float viewValue;
        int x;
        int y;
    };
    // Parent 100 x 100, slider 20 x 20 placed at (40, 40).
    const Case cases[] = {
        {false, false, 1.0f, 40, 0}, {false, false, 0.0f, 40, 80}, {false, true, 1.0f, 40, 80},
        {false, true, 0.0f, 40, 0},  {true, false, 1.0f, 80, 40},  {true, true, 1.0f, 0, 40},
        {true, true, 0.25f, 60, 40},
    };
    for (const Case& c : cases)
    {
        ResetTree(100);
        mTable.params[1].value = 0.5f;
        ISlider* slider = Build(std::string("<softbar title='s' x='40' y='40' w='20' h='20' param='1' "
                                            "move-in-parent='1' horizontal='") +
                                (c.horizontal ? "1" : "0") + "' reverse='" + (c.reverse ? "1" : "0") + "'/>");
        ASSERT_NE(slider, nullptr);
        slider->SetNormalizedValue(1, slider->mMapping, false, c.viewValue);
        EXPECT_EQ(slider->getPosition(), juce::Point<int>(c.x, c.y))
            << c.horizontal << " " << c.reverse << " " << c.viewValue;
    }
}

TEST_F(SliderBehaviourTest, ADragOnASliderMovingInItsParentFollowsThePointer)
{
    const int left = juce::ModifierKeys::leftButtonModifier;
    for (const bool reverse : {false, true})
    {
        ResetTree(100);
        mTable.params[1].value = 0.5f;
        ISlider* slider = Build(std::string("<softbar title='s' x='0' y='40' w='20' h='20' param='1' "
                                            "move-in-parent='1' unbounded-drag='0' reverse='") +
                                (reverse ? "1" : "0") + "'/>");
        ASSERT_NE(slider, nullptr);
        // The pointer goes up 15 pixels of the parent in three moves while
        // the slider moves under it; each event is local to where it is now.
        const float pressY = 50.0f;
        slider->mouseDown(MouseAt(*slider, 10, pressY - static_cast<float>(slider->getY()), left));
        for (const float parentY : {45.0f, 40.0f, 35.0f})
            slider->mouseDrag(
                MouseAt(*slider, 10, parentY - static_cast<float>(slider->getY()), left, 10, 10, true));
        // Up raises the view value by the travel times the sensitivity, in
        // both directions; reversed, the parameter goes down.
        EXPECT_NEAR(slider->GetViewValue(1), 0.56f, 1e-5f) << reverse;
        EXPECT_NEAR(mTable.params[1].value, reverse ? 0.44f : 0.56f, 1e-5f) << reverse;
        EXPECT_EQ(slider->getY(), reverse ? 44 : 35) << reverse;
        slider->mouseUp(MouseAt(*slider, 10, 35.0f - static_cast<float>(slider->getY()), 0, 10, 10, true));
    }
}

TEST_F(SliderBehaviourTest, DiscretizationSnapsToAGridFromTheRangeBottom)
{
    // Plain range 1..3 in 3 steps: 1, 2, 3 (not multiples of a grid from 0).
    mTable.params[1].mapping.mMin = 1.0f;
    mTable.params[1].mapping.mMax = 3.0f;
    ISlider* slider =
        Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='discretized' steps='3'/>");
    ASSERT_NE(slider, nullptr);
    struct Case
    {
        float start;
        float delta;
        float expected;
        bool reanchor;
    };
    const Case cases[] = {
        {0.0f, 0.2f, 0.0f, false}, {0.0f, 0.3f, 0.5f, true}, {0.5f, 0.0f, 0.5f, false},
        {0.4f, 0.0f, 0.4f, false}, {0.5f, 0.4f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        const DragValue value = slider->ComputeDragValue(1, c.start, c.delta);
        EXPECT_NEAR(value.value, c.expected, 1e-5f) << c.start << "+" << c.delta;
        EXPECT_EQ(value.reanchor, c.reanchor) << c.start << "+" << c.delta;
    }
    // The same grid with the range mirrored.
    mTable.params[1].mapping.mInverted = true;
    EXPECT_NEAR(slider->ComputeDragValue(1, 0.0f, 0.3f).value, 0.5f, 1e-5f);
    // 0.2 of a mirrored range is 2.6 in plain, which snaps to 3: the position 0.
    EXPECT_NEAR(slider->ComputeDragValue(1, 0.0f, 0.2f).value, 0.0f, 1e-5f);
}

TEST_F(SliderBehaviourTest, FeedbackStatisticsOfAHistory)
{
    struct Case
    {
        std::vector<float> history;
        std::size_t size;
        std::uint32_t window;
        FeedbackStats expected;
    };
    const Case cases[] = {
        {{0.5f}, 1, 0, {0.5f, 0.5f, 0.5f, 1.0f, 1.0f}},
        {{0.2f, 0.8f, 0.2f}, 4, 0, {0.2f, 0.8f, 0.4f, 1.0f, 0.75f}},
        {{0.2f, 0.8f, 0.2f}, 4, 2, {0.2f, 0.8f, 0.5f, 1.0f, 0.75f}},
        {{0.2f, 0.4f}, 2, 5, {0.2f, 0.4f, 0.3f, 0.5f, 1.0f}},
        // Values never below 1 (above 0) leave the bounds where they start,
        // at the oldest value.
        {{1.0f, 1.0f}, 2, 0, {1.0f, 1.0f, 1.0f, 0.5f, 1.0f}},
        {{0.0f, 0.0f}, 4, 0, {0.0f, 0.0f, 0.0f, 1.0f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        const FeedbackStats stats = WithFeedback::ComputeStats(c.history, c.size, c.window, false);
        EXPECT_NEAR(stats.min, c.expected.min, 1e-6f);
        EXPECT_NEAR(stats.max, c.expected.max, 1e-6f);
        EXPECT_NEAR(stats.average, c.expected.average, 1e-6f);
        EXPECT_NEAR(stats.minPosition, c.expected.minPosition, 1e-6f);
        EXPECT_NEAR(stats.maxPosition, c.expected.maxPosition, 1e-6f);
    }
}

// Reversed feedback turns the three values over and leaves the positions.
TEST_F(SliderBehaviourTest, ReversedFeedbackStatisticsTurnTheValuesOnly)
{
    const FeedbackStats stats = WithFeedback::ComputeStats({0.2f, 0.8f, 0.2f}, 4, 0, true);
    EXPECT_NEAR(stats.min, 0.8f, 1e-6f);
    EXPECT_NEAR(stats.max, 0.2f, 1e-6f);
    EXPECT_NEAR(stats.average, 0.6f, 1e-6f);
    EXPECT_NEAR(stats.minPosition, 1.0f, 1e-6f);
    EXPECT_NEAR(stats.maxPosition, 0.75f, 1e-6f);
}

// A plain feedback value is seen through the slider's reversal and then
// through its own: both together give the parameter's own value.
TEST_F(SliderBehaviourTest, PlainFeedbackIsSeenThroughBothReversals)
{
    struct Case
    {
        bool sliderReverse;
        bool feedbackReverse;
        float seen;
    };
    const Case cases[] = {
        {false, false, 0.3f},
        {true, false, 0.7f},
        {false, true, 0.7f},
        {true, true, 0.3f},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        mTable.params[4].value = 0.3f;
        ISlider* slider =
            Build(std::string("<softknob title='s' x='0' y='0' w='48' h='48' param='1' type='feedback' "
                              "reverse='") +
                  (c.sliderReverse ? "1" : "0") + "' feedback-reverse='" + (c.feedbackReverse ? "1" : "0") +
                  "'><multiple_params param='1'/><multiple_params param='4' title='feedback'/></softknob>");
        ASSERT_NE(slider, nullptr);
        auto* feedback = dynamic_cast<WithFeedback*>(slider);
        ASSERT_NE(feedback, nullptr);
        slider->OnParameterChanged(4);
        EXPECT_NEAR(feedback->mFeedbackStats.average, c.seen, 1e-6f)
            << c.sliderReverse << " " << c.feedbackReverse;
    }
}

// Float data gives one value per four bytes: a 16-byte parameter read from
// byte 4 keeps 12 values, the last four blocks of three; hiding the
// feedback empties the history and forgets its statistics.
TEST_F(SliderBehaviourTest, FloatFeedbackKeepsTheLastBlocksAndHidingEmptiesIt)
{
    mTable.params[4].data = true;
    mTable.params[4].bytes.assign(16, 0);
    mTable.params[5].value = 1.0f;
    ISlider* slider = Build("<softknob title='s' x='0' y='0' w='48' h='48' param='1' type='feedback' "
                            "feedback-data-offset='4'><multiple_params param='1'/>"
                            "<multiple_params param='4' title='feedback'/>"
                            "<multiple_params param='5' title='assigned'/></softknob>");
    ASSERT_NE(slider, nullptr);
    auto* feedback = dynamic_cast<WithFeedback*>(slider);
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->mHistorySize, 12u);
    EXPECT_EQ(feedback->mDataSize, 12u);
    for (int block = 1; block <= 5; ++block)
    {
        // The first four bytes lie outside the window.
        const float head = 0.9f;
        std::memcpy(mTable.params[4].bytes.data(), &head, 4);
        for (int i = 0; i < 3; ++i)
        {
            const float value = 0.1f * static_cast<float>(block);
            std::memcpy(mTable.params[4].bytes.data() + 4 + 4 * i, &value, 4);
        }
        slider->OnParameterChanged(4);
    }
    EXPECT_EQ(feedback->GetHistoryCount(), 12u);
    const FeedbackStats& stats = feedback->mFeedbackStats;
    EXPECT_FLOAT_EQ(stats.min, 0.2f);
    EXPECT_FLOAT_EQ(stats.max, 0.5f);
    EXPECT_NEAR(stats.average, 0.35f, 1e-6f);
    // Among equal extremes the newest counts.
    EXPECT_FLOAT_EQ(stats.minPosition, 3.0f / 12.0f);
    EXPECT_FLOAT_EQ(stats.maxPosition, 1.0f);
    mTable.params[5].value = 0.0f;
    slider->OnParameterChanged(5);
    EXPECT_FALSE(feedback->mFeedbackShown);
    EXPECT_EQ(feedback->GetHistoryCount(), 0u);
    EXPECT_EQ(stats.min, -1.0f);
    EXPECT_EQ(stats.max, -1.0f);
    EXPECT_EQ(stats.average, -1.0f);
}

TEST_F(SliderBehaviourTest, PushedFeedbackKeepsTheStatisticsOfAFullWalk)
{
    mTable.params[4].data = true;
    mTable.params[4].bytes.assign(7, 0);
    ISlider* slider =
        Build("<softknob title='s' x='0' y='0' w='48' h='48' param='1' type='feedback' "
              "feedback-data-type='byte' feedback-history-size='50' feedback-smooth-window='9'>"
              "<multiple_params param='1'/><multiple_params param='4' title='feedback'/></softknob>");
    auto* feedback = dynamic_cast<WithFeedback*>(slider);
    ASSERT_NE(feedback, nullptr);
    juce::Random random(17);
    for (int push = 0; push < 400; ++push)
    {
        // Few distinct levels, so equal extremes are common.
        for (auto& byte : mTable.params[4].bytes)
            byte = static_cast<std::uint8_t>(random.nextInt(6) * 51);
        slider->OnParameterChanged(4);
        const FeedbackStats full =
            WithFeedback::ComputeStats(feedback->mHistory.data(), feedback->mHistory.size(),
                                       feedback->mHistoryStart, feedback->GetHistoryCount(), 50, 9, false);
        const FeedbackStats& kept = feedback->mFeedbackStats;
        ASSERT_EQ(kept.min, full.min) << push;
        ASSERT_EQ(kept.max, full.max) << push;
        ASSERT_EQ(kept.minPosition, full.minPosition) << push;
        ASSERT_EQ(kept.maxPosition, full.maxPosition) << push;
        ASSERT_NEAR(kept.average, full.average, 1e-5f) << push;
    }
}

TEST_F(SliderBehaviourTest, FeedbackWindowsAreCheckedAtBuildAndAShrunkenParameterIsReadWhole)
{
    mTable.params[4].data = true;
    mTable.params[4].bytes.assign(10, 0);
    const std::string base = "<softknob title='s' x='0' y='0' w='48' h='48' param='1' type='feedback' ";
    try
    {
        Build(base + "feedback-data-offset='4' feedback-data-size='8' feedback-data-type='byte'>"
                     "<multiple_params param='1'/><multiple_params param='4' title='feedback'/></softknob>");
        ADD_FAILURE() << "a window past the data was accepted";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("(total: 12)."), std::string::npos) << error.what();
    }
    ResetTree();
    mTable.params[4].bytes.assign(16, 255);
    ISlider* slider =
        Build(base + "feedback-data-offset='4' feedback-data-type='byte'>"
                     "<multiple_params param='1'/><multiple_params param='4' title='feedback'/></softknob>");
    ASSERT_NE(slider, nullptr);
    auto* feedback = dynamic_cast<WithFeedback*>(slider);
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->mHistorySize, 12u);
    mTable.params[4].bytes.assign(16, 255);
    slider->OnParameterChanged(4);
    EXPECT_EQ(feedback->GetHistoryCount(), 12u);
    EXPECT_FLOAT_EQ(feedback->mFeedbackStats.max, 1.0f);
    // The data shrank under the window: it is read whole, from its first
    // byte (six zeros push out the six oldest values).
    mTable.params[4].bytes.assign(6, 0);
    slider->OnParameterChanged(4);
    EXPECT_EQ(feedback->GetHistoryCount(), 12u);
    EXPECT_FLOAT_EQ(feedback->mFeedbackStats.min, 0.0f);
    EXPECT_FLOAT_EQ(feedback->mFeedbackStats.max, 1.0f);
    EXPECT_FLOAT_EQ(feedback->mFeedbackStats.average, 0.5f);
    // Before a new history has statistics, its last value is drawn; with
    // no data at all nothing is.
    feedback->ClearHistory();
    const auto drawnRed = [&]
    {
        const juce::Image image = Render(*slider);
        bool drawn = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                drawn = drawn || image.getPixelAt(x, y).getRed() > 200;
        return drawn;
    };
    mTable.params[4].bytes.assign(6, 255);
    EXPECT_TRUE(drawnRed()) << "the shrunken data's last byte";
    mTable.params[4].bytes.clear();
    EXPECT_FALSE(drawnRed());
}

TEST_F(SliderBehaviourTest, FeedbackElementsAreRefusedWithTheirTexts)
{
    mTable.params[4].data = true;
    mTable.params[4].bytes.assign(10, 0);
    struct Case
    {
        const char* attributes;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {"feedback-data-type='double'", "s: feedback-data-type unknown: double"},
        {"feedback-data-size='6'",
         "s: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes."},
        {"feedback-data-size='6' feedback-data-type='byte'", nullptr},
        {"feedback-data-offset='4' feedback-data-size='8' feedback-data-type='byte'",
         "s: bad data size. Param has size 10, feedback-data-offset is 4, feedback-data-size is 8(total: "
         "12)."},
        {"feedback-data-offset='4' feedback-data-size='6' feedback-data-type='byte'", nullptr},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        const std::string element = std::string("<softknob title='s' x='0' y='0' w='48' h='48' param='1' "
                                                "type='feedback' ") +
                                    c.attributes +
                                    "><multiple_params param='1'/><multiple_params param='4' "
                                    "title='feedback'/></softknob>";
        try
        {
            EXPECT_NE(Build(element), nullptr) << c.attributes;
            EXPECT_EQ(c.message, nullptr) << c.attributes << " was accepted";
        }
        catch (const Velkaro::CException& error)
        {
            ASSERT_NE(c.message, nullptr) << c.attributes << ": " << error.what();
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

// The feedback is shown for a positive value of its slot only; hiding the
// main value, the slider paints in mode 2 while it shows and 0 otherwise.
TEST_F(SliderBehaviourTest, TheFeedbackSlotShowsItForPositiveValuesOnly)
{
    ISlider* slider =
        Build("<softknob title='s' x='0' y='0' w='48' h='48' param='1' type='feedback' "
              "feedback-hide-main-param='1'>"
              "<multiple_params param='1'/><multiple_params param='4' title='feedback'/></softknob>");
    ASSERT_NE(slider, nullptr);
    auto* feedback = dynamic_cast<WithFeedback*>(slider);
    ASSERT_NE(feedback, nullptr);
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("ShowHideFeedback", entry));
    using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int;
    const auto slot =
        boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<e_void_int>>(entry.value);
    EXPECT_TRUE(feedback->mFeedbackShown);
    for (const auto& [value, shown] :
         {std::pair{0, false}, std::pair{2, true}, std::pair{-1, false}, std::pair{1, true}})
    {
        slot(value);
        EXPECT_EQ(feedback->mFeedbackShown, shown) << value;
        EXPECT_EQ(slider->mDisplayMode, shown ? 2 : 0) << value;
    }
}

// The "assigned" parameter shows the feedback only strictly above half
// way, read through the slider's reversal.
TEST_F(SliderBehaviourTest, TheAssignedParameterShowsTheFeedbackAboveHalfWayOnly)
{
    struct Case
    {
        float value;
        bool reverse;
        bool shown;
    };
    const Case cases[] = {
        {0.5f, false, false}, {0.45f, false, false}, {0.55f, false, true},
        {0.0f, false, false}, {0.45f, true, true},   {0.55f, true, false},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        mTable.params[5].value = c.reverse ? 0.0f : 1.0f;
        ISlider* slider = Build(std::string("<softknob title='s' x='0' y='0' w='48' h='48' param='1' "
                                            "type='feedback' reverse='") +
                                (c.reverse ? "1" : "0") +
                                "'><multiple_params param='1'/><multiple_params param='4' title='feedback'/>"
                                "<multiple_params param='5' title='assigned'/></softknob>");
        ASSERT_NE(slider, nullptr);
        auto* feedback = dynamic_cast<WithFeedback*>(slider);
        ASSERT_NE(feedback, nullptr);
        slider->OnParameterChanged(5);
        ASSERT_TRUE(feedback->mFeedbackShown);
        mTable.params[5].value = c.value;
        slider->OnParameterChanged(5);
        EXPECT_EQ(feedback->mFeedbackShown, c.shown) << c.value << (c.reverse ? " reversed" : "");
    }
}

TEST_F(SliderBehaviourTest, ColourSlotsNeverThrowOnBadText)
{
    ISlider* slider =
        Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='fader' fader-size='5' "
              "fader-color='ff00ff00'/>");
    ASSERT_NE(slider, nullptr);
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    for (const char* name : {"SetFaderColor", "SetBorderHoverColor", "SetCenterColor"})
    {
        ASSERT_TRUE(slider->GetSlot(name, entry)) << name;
        auto slot = boost::any_cast<std::function<void(const std::string&)>>(entry.value);
        EXPECT_NO_THROW(slot("zz")) << name;
        EXPECT_NO_THROW(slot("")) << name;
    }
    auto* fader = dynamic_cast<WithFader*>(slider);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->mColour.getARGB(), 0xff00ff00u);
    auto* bar = dynamic_cast<SoftBar*>(slider);
    EXPECT_EQ(bar->mBorderHoverColor.getARGB(), 0x00FFFFFFu);
}

// A colour slot sets its own slider's colour, and only that one.
TEST_F(SliderBehaviourTest, ColourSlotsSetTheColourTheyName)
{
    WritePng("centre.png", 20, 20, juce::Colours::blue);
    struct Case
    {
        const char* title;
        const char* xml;
        const char* slot;
        juce::Colour (*read)(ISlider&);
    };
    const Case cases[] = {
        {"a", "<softbar title='a' x='0' y='0' w='20' h='100' param='1'/>", "SetBorderHoverColor",
         [](ISlider& s) { return dynamic_cast<SoftBar&>(s).mBorderHoverColor; }},
        {"b", "<softbar title='b' x='0' y='0' w='20' h='100' param='1'/>", "SetCenterColor",
         [](ISlider& s) { return dynamic_cast<SoftBar&>(s).mCenterColor; }},
        {"c", "<softknob title='c' x='0' y='0' w='48' h='48' param='1'/>", "SetBorderHoverColor",
         [](ISlider& s) { return dynamic_cast<SoftKnob&>(s).mBorderHoverColour; }},
        {"d", "<softimageknob title='d' x='0' y='0' w='48' h='48' param='1' center-image='centre.png'/>",
         "SetBgImageColor", [](ISlider& s) { return dynamic_cast<SoftImageKnob&>(s).mBgImageColour; }},
    };
    for (const Case& c : cases)
    {
        ISlider* slider = Build(c.xml, c.title);
        ASSERT_NE(slider, nullptr) << c.xml;
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(slider->GetSlot(c.slot, entry)) << c.slot;
        auto slot = boost::any_cast<std::function<void(const std::string&)>>(entry.value);
        slot("ff112233");
        EXPECT_EQ(c.read(*slider).getARGB(), 0xff112233u) << c.xml << " " << c.slot;
        slot("zz");
        EXPECT_EQ(c.read(*slider).getARGB(), 0x00FFFFFFu) << c.xml << " " << c.slot;
    }
}

// Colour slot texts: the standard base-16 conversion, its low 32 bits;
// what does not convert is no colour.
TEST(SliderColourText, ReadsHexadecimalArgbOrGivesNoColour)
{
    struct Case
    {
        const char* text;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"ff00ff00", 0xff00ff00u},   {"0xFF112233", 0xff112233u},
        {"  7f000000", 0x7f000000u}, {"1ff00ff00", 0xff00ff00u},
        {"00000000", 0x00000000u},   {"zz", 0x00FFFFFFu},
        {"", 0x00FFFFFFu},           {"fffffffffffffffffff", 0x00FFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Velkaro::JuceVelkaroLib::ParseHexColourOrUnset(c.text), c.expected) << c.text;
}

TEST_F(SliderBehaviourTest, MagnetZonesMapTravelOntoValues)
{
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='magnetic'>"
                            "<zone from='0.45' to='0.55' val='0.5'/></softbar>");
    ASSERT_NE(slider, nullptr);
    struct Case
    {
        float start;
        float delta;
        float expected;
    };
    for (const Case c :
         {Case{0.5f, 0.04f, 0.5f}, Case{0.5f, 0.1f, 0.6f}, Case{0.2f, 0.1f, 0.3f}, Case{0.2f, 0.27f, 0.5f}})
        EXPECT_NEAR(slider->ComputeDragValue(1, c.start, c.delta).value, c.expected, 1e-5f)
            << c.start << "+" << c.delta;
    auto* magnet = dynamic_cast<WithMagnetism*>(slider);
    std::map<std::string, double> constants{{"nval", 0.3}, {"zval", 0.5}, {"mval", 3}};
    EXPECT_EQ(WithMagnetism::ExpandTooltip("{nval*100:0} %", constants), "30 %");
    EXPECT_EQ(WithMagnetism::ExpandTooltip("{zval:1}", constants), "0.5");
    EXPECT_EQ(WithMagnetism::ExpandTooltip("open {zval", constants), "open {zval");
    EXPECT_NE(magnet, nullptr);
}

TEST_F(SliderBehaviourTest, HighlightSwitchesOfAReversedSliderAreReadMirrored)
{
    mTable.params[6].data = true;
    mTable.params[6].bytes.assign(8, 0);
    const float region[2] = {0.3f, 0.6f};
    std::memcpy(mTable.params[6].bytes.data(), region, 8);
    mTable.params[7].value = 0.0f;
    ISlider* slider =
        Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' type='highlight' reverse='1'>"
              "<multiple_params param='1'/><multiple_params param='6' title='highlighted-region'/>"
              "<multiple_params param='7' title='highlight-on'/></softbar>");
    ASSERT_NE(slider, nullptr);
    auto* highlight = dynamic_cast<WithHighlightedRegion*>(slider);
    ASSERT_NE(highlight, nullptr);
    // Reversed, the switch at 0 reads as 1, as the slider's own value does.
    EXPECT_TRUE(highlight->IsShown());
    mTable.params[7].value = 1.0f;
    EXPECT_FALSE(highlight->IsShown());
}

// A knob with a centre whose feature claims the pointer tells its ring from
// its disc: only the ring is a value area, and over the disc the mouse goes
// back to the knob's own parameter unless the features intercept the centre.
TEST_F(SliderBehaviourTest, AKnobWithACentreTellsItsRingFromItsDisc)
{
    struct Case
    {
        const char* label;
        float x;
        float y;
        SoftKnob::HoverZone zone;
        bool valueArea;
        bool features;
        int heldId;
    };
    const Case cases[] = {
        {"the middle of the disc", 50.0f, 50.0f, SoftKnob::Center, false, false, 1},
        {"the disc's edge", 50.0f, 22.0f, SoftKnob::Center, false, false, 1},
        {"the ring's inner edge", 50.0f, 21.0f, SoftKnob::Ring, true, true, -7},
        {"the top of the ring", 50.0f, 5.0f, SoftKnob::Ring, true, true, -7},
        {"the gap below the sweep", 50.0f, 95.0f, SoftKnob::Center, false, false, 1},
    };
    for (const bool intercept : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.label) + (intercept ? ", features intercept" : ""));
            ResetTree();
            ISlider* slider = Build(
                std::string("<softknob title='s' x='0' y='0' w='100' h='100' param='1' type='modulation' "
                            "mod-assign-always-on='1' center-color='ff505860' features-intercept-center='") +
                (intercept ? "1" : "0") + "'><multiple_params param='2' title='mod-amount'/></softknob>");
            auto* knob = dynamic_cast<SoftKnob*>(slider);
            ASSERT_NE(knob, nullptr);
            const juce::MouseEvent event = MouseAt(*slider, c.x, c.y);
            slider->mouseMove(event);
            EXPECT_EQ(knob->GetHoverZone(), c.zone);
            EXPECT_EQ(knob->HitTestValueArea(), c.valueArea);
            EXPECT_EQ(knob->FeaturesHandleMouse(), intercept || c.features);
            int id = -7;
            EXPECT_FALSE(knob->SoftKnob::HandleMouseEvent(0, event, id));
            EXPECT_EQ(id, c.heldId);
            slider->mouseExit(event);
            EXPECT_EQ(knob->GetHoverZone(), SoftKnob::Whole);
        }
}

// A knob's thumb sits on a circle of 0.8 of its radius, at the value's
// direction of the sweep (0.85 pi either side of 12 o'clock), its square
// placed by half its size, truncated.
TEST_F(SliderBehaviourTest, AKnobsThumbSitsAtFourFifthsOfItsRadius)
{
    struct Case
    {
        const char* radius;
        float value;
        int size;
        float left;
        float top;
    };
    // 100 x 100: radius 50, so the circle's radius is 40 (20 at radius 0.5);
    // at the sweep's ends the thumb is 40 sin(153 degrees) = 18.16 to the
    // side and 40 cos(153 degrees) = -35.64 below the top.
    const Case cases[] = {
        {"", 0.5f, 10, 45.0f, 5.0f},
        {"", 1.0f, 10, 63.1596f, 80.6404f},
        {"", 0.0f, 10, 26.8404f, 80.6404f},
        {" radius='0.5'", 0.5f, 7, 47.0f, 27.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.radius) + " at " + std::to_string(c.value));
        ResetTree();
        ISlider* slider =
            Build(std::string("<softknob title='s' x='0' y='0' w='100' h='100' param='1'") + c.radius + "/>");
        ASSERT_NE(slider, nullptr);
        const juce::Rectangle<float> thumb = slider->GetThumbBounds(c.size, c.value);
        EXPECT_NEAR(thumb.getX(), c.left, 1e-3f);
        EXPECT_NEAR(thumb.getY(), c.top, 1e-3f);
        EXPECT_EQ(thumb.getWidth(), static_cast<float>(c.size));
        EXPECT_EQ(thumb.getHeight(), static_cast<float>(c.size));
    }
}

// An image knob drawn larger than it was loaded scales its centre image's
// rectangle and rounds it outwards to whole pixels.
TEST_F(SliderBehaviourTest, AnImageKnobsCentreGrowsOutwardsWithItsHeight)
{
    WritePng("disc.png", 8, 8, juce::Colours::blue);
    ISlider* slider =
        Build("<softimageknob title='s' x='0' y='0' w='40' h='40' param='1' center-image='disc.png' "
              "center-image-x='17' center-image-y='17' center-image-w='6' center-image-h='6'/>");
    ASSERT_NE(slider, nullptr);
    slider->setSize(60, 60);
    const juce::Image image = Render(*slider);
    // 1.5 x (17, 23) is (25.5, 34.5): the image covers the pixels 25 to 34.
    for (const int x : {25, 34})
        EXPECT_GT(image.getPixelAt(x, 30).getBlue(), 200) << x;
    for (const int x : {24, 35})
        EXPECT_EQ(image.getPixelAt(x, 30).getAlpha(), 0) << x;
}

// While a feature holds the ring under the pointer, an image knob lays its
// span hover image over itself: untinted, tinted through its alpha, or not
// at all for a fully transparent tint.
TEST_F(SliderBehaviourTest, AnImageKnobShowsItsSpanHoverImageOverTheRing)
{
    WritePng("disc.png", 8, 8, juce::Colours::blue);
    WritePng("span.png", 40, 40, juce::Colours::red);
    struct Case
    {
        const char* label;
        float y;
        const char* tint;
        juce::uint32 corner;
    };
    const Case cases[] = {
        {"over the ring", 3.0f, nullptr, 0xffff0000u},
        {"over the ring, tinted", 3.0f, "ff00ff00", 0xff00ff00u},
        {"over the ring, fully transparent tint", 3.0f, "00000000", 0x00000000u},
        {"over the ring, no colour", 3.0f, "zz", 0xffff0000u},
        {"over the centre", 20.0f, nullptr, 0x00000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        ISlider* slider = Build(
            "<softimageknob title='s' x='0' y='0' w='40' h='40' param='1' type='modulation' "
            "mod-assign-always-on='1' center-image='disc.png' center-image-x='16' center-image-y='16' "
            "center-value-color='ffffffff' "
            "span-hover-image='span.png'><multiple_params param='2' title='mod-amount'/></softimageknob>");
        ASSERT_NE(slider, nullptr);
        if (c.tint != nullptr)
        {
            Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
            ASSERT_TRUE(slider->GetSlot("SetSpanHoverImageColor", entry));
            boost::any_cast<std::function<void(const std::string&)>>(entry.value)(c.tint);
        }
        slider->mouseMove(MouseAt(*slider, 20.0f, c.y));
        EXPECT_EQ(Render(*slider).getPixelAt(1, 1).getARGB(), c.corner);
    }
}

// A sliding knob's thumb, 9 degrees of the default 306, takes 1/34 of the
// sweep and sits before, around or after the value as its position says;
// what the knob cannot be is refused with the component's name.
TEST_F(SliderBehaviourTest, ASlidingKnobPlacesItsThumbByItsPosition)
{
    constexpr float d = 1.0f / 34.0f;
    struct Case
    {
        const char* position;
        float value;
        float start;
    };
    const Case cases[] = {
        {"standard", 0.0f, 0.0f},
        {"standard", 1.0f, 1.0f - d},
        {"standard", 0.5f, 0.5f - 0.5f * d},
        {"centered", 0.0f, -0.5f * d},
        {"centered", 0.6f, 0.6f - 0.5f * d},
        {"left", 0.0f, -d},
        {"left", 0.6f, 0.6f - d},
        {"right", 1.0f, 1.0f},
        {"right", 0.6f, 0.6f},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        auto* knob = dynamic_cast<SlidingKnob*>(Build(std::string("<slidingknob title='s' x='0' y='0' w='40' "
                                                                  "h='40' param='1' thumb-position='") +
                                                      c.position + "'/>"));
        ASSERT_NE(knob, nullptr) << c.position;
        EXPECT_NEAR(knob->ThumbStart(c.value), c.start, 1e-6f) << c.position << " at " << c.value;
    }
    ResetTree();
    auto* wide = dynamic_cast<SlidingKnob*>(
        Build("<slidingknob title='s' x='0' y='0' w='40' h='40' param='1' thumb-angle='0.534070742'/>"));
    ASSERT_NE(wide, nullptr);
    EXPECT_NEAR(wide->ThumbStart(1.0f), 0.9f, 1e-6f) << "a thumb of a tenth of the sweep";

    struct Refusal
    {
        const char* attributes;
        const char* message;
    };
    const Refusal refusals[] = {
        {"bipolar='1'", "k: SlidingKnob can't be bipolar."},
        {"thumb-position='Centered'", "k: thumb-position unknown: 'Centered'."},
        {"thumb-position=''", "k: thumb-position unknown: ''."},
    };
    for (const Refusal& r : refusals)
    {
        ResetTree();
        ToolkitTest::Xml xml(std::string("<components><slidingknob title='k' param='1' ") + r.attributes +
                             "/></components>");
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
            ADD_FAILURE() << "no exception for " << r.attributes;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(r.message, 0), 0u) << error.what();
        }
    }
}

// A bar's foreground gradient fades from the value end to the start; a
// gradient size below 1 steepens the fade by the power 1 / size, at most 8.
TEST_F(SliderBehaviourTest, ABarsGradientFadesByItsSize)
{
    struct Case
    {
        const char* size;
        int row;
        int alpha;
    };
    const Case cases[] = {
        {"1", 10, 228},    {"1", 50, 126},  // even fade
        {"0.5", 10, 204},  {"0.5", 50, 63}, // power 2
        {"0.05", 10, 106}, {"0.05", 50, 1}, // power 20, held at 8
    };
    mTable.params[1].value = 1.0f;
    for (const Case& c : cases)
    {
        ResetTree();
        ISlider* slider = Build(std::string("<softbar title='s' x='0' y='0' w='10' h='100' param='1' "
                                            "fg-gradient='1' fg-color='ffff0000' bg-color='00000000' "
                                            "gradient-size='") +
                                c.size + "'/>");
        ASSERT_NE(slider, nullptr) << c.size;
        EXPECT_NEAR(Render(*slider).getPixelAt(5, c.row).getAlpha(), c.alpha, 4)
            << c.size << " row " << c.row;
    }
}

TEST_F(SliderBehaviourTest, MouseModifierListsAndKnobMappings)
{
    EXPECT_EQ(ParseMouseModifiers("shift+alt"), 5);
    EXPECT_EQ(ParseMouseModifiers("ctrl+any+right"), 32);
    EXPECT_EQ(ParseMouseModifiers("cmd"), 8);
    EXPECT_THROW(ParseMouseModifiers("shift+hyper"), Velkaro::CException);
    const auto a = PotardMappingUtils::MapValue("linear", -1, 20.0f, 20000.0f);
    const auto b = PotardMappingUtils::MapValue("linear", -1, 0.0f, 1.0f);
    EXPECT_EQ(a.mMapping, b.mMapping);
    EXPECT_EQ(a.mSteps, -1);
    EXPECT_EQ(a.mFineSteps, -1);
    EXPECT_FLOAT_EQ(a.mMin, 20.0f);
    EXPECT_FLOAT_EQ(a.mMax, 20000.0f);
    EXPECT_FALSE(a.mInverted);
    EXPECT_THROW(PotardMappingUtils::MapValue("Linear", -1, 0, 1), Velkaro::CException);
    for (const char* name : {"slider", "softbar", "softknob", "textslider", "slidingknob", "imageslider",
                             "softimageknob", "imagetextslider"})
        EXPECT_TRUE(IsSliderViewName(name)) << name;
    for (const char* name : {"Slider", "softbars", "softkno", ""})
        EXPECT_FALSE(IsSliderViewName(name)) << name;
}

// Each slider view is an ordinary entry of the builder's table, and the
// builder leaves its children to the slider.
TEST(SliderRegistration, EveryViewIsATableEntryWhoseChildrenTheSliderReads)
{
    DeclarativeUI::ComponentFactoryRegistry registry;
    RegisterSliderComponentFactories(registry);
    for (const char* name : {"slider", "softbar", "softknob", "textslider", "slidingknob", "imageslider",
                             "softimageknob", "imagetextslider"})
    {
        const auto* entry = registry.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_NE(entry->options & DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked, 0u) << name;
    }
    EXPECT_EQ(registry.Find("softkno"), nullptr);
}

TEST_F(SliderBehaviourTest, ImageStripFramesFollowTheValue)
{
    for (int frame = 1; frame <= 101; ++frame)
        WritePng("knob_101" + std::to_string(frame) + ".png", 4, 4, juce::Colours::green);
    ISlider* slider =
        Build("<imageslider title='s' x='0' y='0' w='4' h='4' param='1' image='knob_101.png'/>");
    auto* strip = dynamic_cast<ImageSlider*>(slider);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->mImageNb, 101);
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{0.0f, 1}, {1.0f, 101}, {0.5f, 51}})
    {
        mTable.params[1].value = value;
        EXPECT_EQ(strip->GetCurrentParamValue(), frame) << value;
    }
    // Only the file name counts; its extension is dropped and the text after
    // its last underscore must be a whole decimal number. -1: no count.
    struct Case
    {
        const char* path;
        int count;
    };
    for (const Case& c :
         {Case{"a/fader_64.png", 64}, Case{"a_3/fader.png", -1}, Case{"knob.png", -1}, Case{"knob_12", 12},
          Case{"50.png", 50}, Case{"knob_+5.png", 5}, Case{"knob_.png", -1}, Case{"knob_7x.png", -1},
          Case{"knob_ 7.png", -1}, Case{"knob_8.tar.png", -1}, Case{"skin.v2/knob_7", 7},
          Case{"dir_9.d/knob", -1}, Case{"a/b_2/knob_3_4.png", 4}})
        EXPECT_EQ(ImageSlider::FrameCountFromPath(c.path), c.count) << c.path;
}

TEST_F(SliderBehaviourTest, ImageStripValueTablesBendTheFramesAndAreChecked)
{
    for (int frame = 1; frame <= 11; ++frame)
        WritePng("dial_11" + std::to_string(frame) + ".png", 4, 4, juce::Colours::green);
    struct Case
    {
        const char* table;
        float value;
        int frame;           // 0: the table is refused
        const char* message; // of the refusal
    };
    const Case cases[] = {
        {"0, 0.5, 1", 0.25f, 3, ""},
        {"0, 0.9, 1", 0.25f, 5, ""},
        {"0, 0.9, 1", 1.0f, 11, ""},
        {"0.2, 0.1", 0.0f, 0, "TablePotardMapping: table is not striclty increasing."},
        {"0, 1.2", 0.0f, 0,
         "Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        ResetTree();
        mTable.params[1].value = c.value;
        const std::string xml = std::string("<imageslider title='s' x='0' y='0' w='4' h='4' param='1' "
                                            "image='dial_11.png' image-mapping-table='") +
                                c.table + "'/>";
        if (c.frame == 0)
        {
            try
            {
                Build(xml);
                ADD_FAILURE() << "built";
            }
            catch (const std::exception& error)
            {
                EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            }
            continue;
        }
        auto* strip = dynamic_cast<ImageSlider*>(Build(xml));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->GetCurrentParamValue(), c.frame) << c.value;
    }
}

TEST_F(SliderBehaviourTest, ImageStripClicksCountOnVisiblePixelsOfTheCurrentFrame)
{
    // Frame 1 is nearly transparent (alpha 63), frame 2 opaque.
    WritePng("fader_21.png", 4, 4, juce::Colour(0x3F00FF00u));
    WritePng("fader_22.png", 4, 4, juce::Colours::green);
    ISlider* slider = Build("<imageslider title='s' x='0' y='0' w='8' h='8' param='1' image='fader_2.png' "
                            "alpha-hit-test='1'/>");
    ASSERT_NE(slider, nullptr);
    mTable.params[1].value = 0.0f;
    slider->OnParameterChanged(1);
    EXPECT_FALSE(slider->hitTest(3, 3)) << "alpha 63 takes no click";
    mTable.params[1].value = 1.0f;
    slider->OnParameterChanged(1);
    EXPECT_TRUE(slider->hitTest(3, 3));
    EXPECT_FALSE(slider->hitTest(8, 3)) << "outside the frame";

    // A view that passes clicks to its children still asks its frame when a
    // child is under the point.
    juce::Component child;
    child.setBounds(0, 0, 8, 8);
    slider->addAndMakeVisible(child);
    slider->setInterceptsMouseClicks(false, true);
    EXPECT_TRUE(slider->hitTest(3, 3));
    mTable.params[1].value = 0.0f;
    slider->OnParameterChanged(1);
    EXPECT_FALSE(slider->hitTest(3, 3));
    slider->removeChildComponent(&child);
    EXPECT_FALSE(slider->hitTest(3, 3)) << "no child under the point: not hit";
}

TEST_F(SliderBehaviourTest, DigitStripsChooseSignMiddleAndLastDigit)
{
    struct Case
    {
        const char* text;
        int a, b, c;
    };
    const Case cases[] = {{"-7", 10, 0, 7},  {"-12", 10, 1, 2},  {"5", 11, 0, 5},  {"12", 11, 1, 2},
                          {"0", 11, 10, 11}, {"05", 11, 10, 11}, {"123", 11, 1, 2}};
    for (const Case& c : cases)
    {
        int a = 0, b = 0, d = 0;
        ImageTextSlider::ChooseFrames(c.text, a, b, d);
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(d, c.c) << c.text;
    }
}

// A digit strip shows nothing for an empty item name or a parameter without
// items, and its cursor follows whether it can be used.
TEST_F(SliderBehaviourTest, DigitStripsShowNothingWithoutAName)
{
    for (int frame = 0; frame <= 11; ++frame)
        WritePng("digits" + std::to_string(frame) + ".png", 6, 10, juce::Colours::white);
    struct Case
    {
        const char* label;
        std::vector<std::string> items;
        bool drawn;
    };
    const Case cases[] = {
        {"a name", {"5", ""}, true},
        {"an empty name", {"", "5"}, false},
        {"no items", {}, false},
    };
    mTable.params[8].value = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        mTable.params[8].items = c.items;
        ResetTree();
        ISlider* slider =
            Build("<imagetextslider title='s' x='0' y='0' w='40' h='20' param='8' image='digits.png'/>");
        ASSERT_NE(slider, nullptr);
        const juce::Image image = Render(*slider);
        bool drawn = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                drawn = drawn || image.getPixelAt(x, y).getAlpha() != 0;
        EXPECT_EQ(drawn, c.drawn);
    }

    ResetTree();
    ISlider* slider =
        Build("<imagetextslider title='s' x='0' y='0' w='40' h='20' param='8' image='digits.png'/>");
    ASSERT_NE(slider, nullptr);
    const juce::MouseCursor resize(juce::MouseCursor::UpDownResizeCursor);
    const juce::MouseCursor normal(juce::MouseCursor::NormalCursor);
    EXPECT_TRUE(slider->getMouseCursor() == resize);
    slider->setEnabled(false);
    EXPECT_TRUE(slider->getMouseCursor() == normal);
    slider->setEnabled(true);
    EXPECT_TRUE(slider->getMouseCursor() == resize);
}

// A text slider's span bar grows from the middle, a pixel short of either
// edge, along the bottom; both ways, a bar of half the height mirrors it.
TEST_F(SliderBehaviourTest, ATextSlidersSpanRunsFromTheMiddleAlongTheBottom)
{
    struct Case
    {
        const char* label;
        float length;
        bool both;
        std::vector<juce::Point<int>> filled;
        std::vector<juce::Point<int>> clear;
    };
    // 40 x 20 with a span height of 0.25: bars 5 pixels high over rows 14 to
    // 18, 19 pixels long from x = 20.
    const Case cases[] = {
        {"up", 1.0f, false, {{20, 14}, {38, 18}}, {{39, 16}, {19, 16}, {25, 13}, {25, 19}}},
        {"down", -1.0f, false, {{1, 14}, {19, 18}}, {{0, 16}, {20, 16}}},
        {"up, both ways", 1.0f, true, {{38, 14}, {1, 17}, {19, 18}}, {{0, 18}, {5, 15}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        ISlider* slider =
            Build("<textslider title='s' x='0' y='0' w='40' h='20' param='1' span-height='0.25'/>");
        ASSERT_NE(slider, nullptr);
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        juce::Graphics g(image);
        slider->PaintValueSpan(g, juce::Colours::transparentBlack, juce::Colours::white, c.both, 0.5f,
                               c.length);
        for (const auto point : c.filled)
            EXPECT_EQ(image.getPixelAt(point.x, point.y).getAlpha(), 255) << point.toString();
        for (const auto point : c.clear)
            EXPECT_EQ(image.getPixelAt(point.x, point.y).getAlpha(), 0) << point.toString();
    }
}

// A ghost value of 0 is a value like any other; only a negative one hides.
TEST_F(SliderBehaviourTest, AGhostIsDrawnDownToZeroAndHiddenBelow)
{
    mTable.params[1].value = 0.5f;
    ISlider* slider = Build("<textslider title='s' x='0' y='0' w='40' h='20' param='1' type='ghost' "
                            "span-height='0.25' ghost-color='FFFF0000'/>");
    ASSERT_NE(slider, nullptr);
    for (const auto& [ghost, drawn] :
         {std::pair{-1.0f, false}, std::pair{-0.01f, false}, std::pair{0.0f, true}})
    {
        slider->mGhostValue = ghost;
        const juce::Image image = Render(*slider);
        EXPECT_EQ(image.getPixelAt(10, 16).getRed() > 200 && image.getPixelAt(10, 16).getGreen() < 50, drawn)
            << ghost;
    }
}

// A text slider's arrow glyph is as large as the slider is high unless it is
// given a size; the text stops half the glyph's size before the right edge.
TEST_F(SliderBehaviourTest, ATextSlidersArrowsShortenItsText)
{
    struct Case
    {
        const char* size;
        int textWidth;
    };
    for (const Case& c : {Case{"", 90}, Case{" arrows-size='8'", 96}, Case{" arrows-size='0'", 100}})
    {
        SCOPED_TRACE(c.size);
        ResetTree();
        ISlider* slider = Build(std::string("<textslider title='s' x='0' y='0' w='100' h='20' param='1' "
                                            "display-arrows='1' arrows-color='ffffffff'") +
                                c.size + "/>");
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetTextWidth(), c.textWidth);
    }
}

TEST_F(SliderBehaviourTest, EveryViewRecordsItsReferenceHeight)
{
    WritePng("digits1.png", 6, 10, juce::Colours::white);
    for (const char* xml :
         {"<textslider title='s' x='0' y='0' w='40' h='20' param='1'/>",
          "<imagetextslider title='s' x='0' y='0' w='40' h='20' param='1' image='digits.png'/>"})
    {
        ResetTree();
        ISlider* slider = Build(xml);
        ASSERT_NE(slider, nullptr) << xml;
        EXPECT_EQ(slider->mLoadedHeight, 20) << xml;
    }
}

TEST_F(SliderBehaviourTest, TheFeatureBarTakesItsBandOutOfTheMainBarOnEitherSide)
{
    struct Case
    {
        bool horizontal;
        bool first;
        juce::Rectangle<float> main;
        juce::Rectangle<float> feature;
    };
    // Thickness 8 and margin 2 pixels, both fractions of the width once
    // loaded: a band of 2 pixels on a 200 x 40 bar, of 10 on a 40 x 200 one.
    const Case cases[] = {
        {true, false, {0.0f, 0.0f, 200.0f, 38.0f}, {0.0f, 38.4f, 200.0f, 1.6f}},
        {true, true, {0.0f, 2.0f, 200.0f, 38.0f}, {0.0f, 0.0f, 200.0f, 1.6f}},
        {false, false, {0.0f, 0.0f, 30.0f, 200.0f}, {32.0f, 0.0f, 8.0f, 200.0f}},
        {false, true, {10.0f, 0.0f, 30.0f, 200.0f}, {0.0f, 0.0f, 8.0f, 200.0f}},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        const std::string size = c.horizontal ? "w='200' h='40'" : "w='40' h='200'";
        auto* bar = dynamic_cast<SoftBar*>(Build("<softbar title='s' x='0' y='0' " + size +
                                                 " param='1' feature-bar-thickness='8' "
                                                 "feature-bar-margin='2' horizontal='" +
                                                 (c.horizontal ? "1" : "0") + "' is-feature-bar-first='" +
                                                 (c.first ? "1" : "0") + "'/>"));
        ASSERT_NE(bar, nullptr);
        const juce::Rectangle<float> main = bar->MainArea();
        const juce::Rectangle<float> feature = bar->FeatureArea();
        for (const auto& [got, want] : {std::pair{main, c.main}, std::pair{feature, c.feature}})
        {
            EXPECT_NEAR(got.getX(), want.getX(), 1e-4f) << c.horizontal << c.first;
            EXPECT_NEAR(got.getY(), want.getY(), 1e-4f) << c.horizontal << c.first;
            EXPECT_NEAR(got.getWidth(), want.getWidth(), 1e-4f) << c.horizontal << c.first;
            EXPECT_NEAR(got.getHeight(), want.getHeight(), 1e-4f) << c.horizontal << c.first;
        }
        // The main bar stays inside the component.
        EXPECT_LE(main.getBottom(), static_cast<float>(bar->getHeight()) + 1e-4f);
        EXPECT_LE(main.getRight(), static_cast<float>(bar->getWidth()) + 1e-4f);
    }
}
} // namespace
} // namespace SliderTest
