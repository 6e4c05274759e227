/*
 * Checks an envelope editor from the outside: parameter values go in, mouse events are played on
 * its handles, and the values, log lines and handle positions that result are compared with worked
 * numbers. The fixture's parameter table is the shared state. SetUp fills it, BuildAdsr turns a
 * piece of XML into a widget bound to it, and Drag sends a press, a drag and a release to one
 * handle. Start values therefore belong in the table before the build, and the log is cleared just
 * before the action whose writes are examined. Signals and slots are fetched by name and cast to
 * their exact type before use.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/math/mapping/PolynomialPotardMapping.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ADSREnvelope;
using Velkaro::JuceVelkaroLib::DraggablePoint;

// 300 x 100 without delay (three stages of 100 px, handles 64 px): attack,
// decay and release at 0.5 put handles 2, 3 and 4 at x 50, 100 and 150.
class AdsrTest : public WidgetFixture
{
protected:
    // Every parameter starts at 0.5 except the current phase and the release level, which start at
    // 0. The ids leave gaps at 55 to 57 and 59; tests that need a curve or an initial peak add
    // their own entries.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const std::vector<std::pair<std::uint32_t, std::string>> params = {{50, "attack"},
                                                                           {51, "decay"},
                                                                           {52, "sustain"},
                                                                           {53, "release"},
                                                                           {54, "delay"},
                                                                           {58, "peak"},
                                                                           {60, "releaseLevel"},
                                                                           {61, "feedback_current_phase"},
                                                                           {62, "feedback_phase_position"},
                                                                           {63, "edited_point"}};
        for (const auto& [id, name] : params)
            mTable.parameters[id] = WidgetParam{name, {}, 0.5f};
        // Four items make the phase a stepped value, so its steps lie at 0, 1/3, 2/3 and 1.
        mTable.parameters[61].items = {"attack", "decay", "sustain", "release"};
        mTable.parameters[61].value = 0.0f;
        mTable.parameters[60].value = 0.0f;
    }

    // The ids decide which stages exist. The default list has no delay (54), which gives three
    // stages of 100 px; with 54 in the list there are four of 75 px. On failure the builder's
    // error is reported and null comes back, so callers assert on the pointer before using it.
    ADSREnvelope* BuildAdsr(const std::string& attributes = "",
                            const std::vector<std::uint32_t>& ids = {50, 51, 52, 53, 58, 60})
    {
        std::string children;
        for (const std::uint32_t id : ids)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"(" title=")" +
                        mTable.parameters[id].name + R"("/>)";
        // The attribute's default is on, and with it handle positions depend on each parameter's
        // plain range. The helper switches it off so that a value of 0.5 is simply half a stage.
        // The search keeps the attribute from appearing twice when a test passes its own.
        const bool built = Build(
            R"(<adsrenvelope title="adsr" x="0" y="0" w="300" h="100" )" +
            std::string(attributes.find("linear-time") == std::string::npos ? R"(linear-time="0" )" : "") +
            attributes + ">" + children + "</adsrenvelope>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<ADSREnvelope>("adsr") : nullptr;
    }

    // Plays one whole gesture from the middle of the handle. Distances are in pixels from the
    // press point, which the drag and release events also carry as their last argument. The handle
    // may stop short of the distance asked for, as the clamping tests expect.
    static void Drag(DraggablePoint& point, int dx, int dy,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const float c = static_cast<float>(point.getWidth() / 2);
        point.mouseDown(MouseAt(point, c, c, mods));
        point.mouseDrag(MouseAt(point, c + dx, c + dy, mods, 1, {c, c}));
        point.mouseUp(MouseAt(point, c + dx, c + dy, mods, 1, {c, c}));
    }

    // Handle 0 is left out because it is never shown; the result starts with handle 1, which sits
    // at 0 when there is no delay.
    static std::vector<int> CentresX(const ADSREnvelope& adsr)
    {
        std::vector<int> xs;
        for (int i = 1; i < 5; ++i)
            xs.push_back(adsr.GetHandle(i)->GetCentre().x);
        return xs;
    }
};

TEST_F(AdsrTest, HandlesSitWhereTheParametersPutThem)
{
    ADSREnvelope* adsr = BuildAdsr();
    ASSERT_NE(adsr, nullptr);
    // Each handle stands where the previous one does plus its own stage: 0, then 0 + 50, 50 + 50
    // and 100 + 50.
    EXPECT_EQ(CentresX(*adsr), (std::vector<int>{0, 50, 100, 150}));
    EXPECT_EQ(adsr->GetHandle(2)->getWidth(), 64);
    // Levels run over the height less half a handle, measured from the bottom: 100 - 0.5 * 68 =
    // 66.
    EXPECT_EQ(adsr->GetHandle(3)->GetCentre().y, 66) << "sustain 0.5 of 100 - 32";
    EXPECT_FALSE(adsr->GetHandle(1)->isVisible()) << "no delay";
    EXPECT_FALSE(adsr->GetHandle(0)->isVisible());

    // Taller than at loading the handles stop growing but follow the size.
    adsr->setSize(600, 200);
    EXPECT_EQ(adsr->GetHandle(2)->getWidth(), 64);
    // A stage is now 600 / 3 = 200 px wide, so each 0.5 adds 100 px.
    EXPECT_EQ(CentresX(*adsr), (std::vector<int>{0, 100, 200, 300}));
}

TEST_F(AdsrTest, ADragIsOneGestureAndCascadesUnlessShifted)
{
    ADSREnvelope* adsr = BuildAdsr(R"(shift-drag-enable="1")");
    ASSERT_NE(adsr, nullptr);
    mTable.log.clear();
    Drag(*adsr->GetHandle(2), 30, 0);
    // Only the attack changes, from 50 to 80 px. The handles behind it move by the same 30 px, so
    // the values of their stages stay as they were.
    EXPECT_EQ(CentresX(*adsr), (std::vector<int>{0, 80, 130, 180})) << "decay and release keep their lengths";
    EXPECT_EQ(mTable.log.front(), "begin 50");
    // Handle 2 carries both a time and a level, so one drag opens a gesture on the attack and one
    // on the peak, even when the pointer moves only sideways.
    EXPECT_EQ(mTable.log[2], "begin 58");
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "set 50 0.800"), mTable.log.end());
    ExpectBalancedGestures(mTable.log);

    // Shift keeps handle 3: attack and decay change in opposite directions.
    mTable.log.clear();
    Drag(*adsr->GetHandle(2), -30, 0,
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    // Handle 2 goes back from 80 to 50 while handle 3 stays at 130. The attack is then 50 px, or
    // 0.5, and the decay 130 - 50 = 80 px, or 0.8.
    EXPECT_EQ(CentresX(*adsr), (std::vector<int>{0, 50, 130, 180}));
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "set 51 0.800"), mTable.log.end());
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "set 50 0.500"), mTable.log.end());
    ExpectBalancedGestures(mTable.log);

    // Dragged left of the previous handle the time stops at 0; rightwards
    // beyond the width a stage is at most 1.
    Drag(*adsr->GetHandle(2), -400, 0);
    EXPECT_FLOAT_EQ(mTable.parameters[50].value, 0.0f);
    // The release ends far outside the 300 px editor here, but its value is held at one full stage
    // of 100 px.
    Drag(*adsr->GetHandle(4), 400, 0);
    EXPECT_FLOAT_EQ(mTable.parameters[53].value, 1.0f);
}

// With "using-rates" a time handle sits at one minus its value: an attack
// rate of 0.25 puts handle 2 three quarters along its stage.
TEST_F(AdsrTest, RatesPlaceATimeHandleAtOneMinusItsValue)
{
    // Set before the build, so the widget already finds the rate when it first places its handles.
    mTable.parameters[50].value = 0.25f;
    ADSREnvelope* adsr = BuildAdsr(R"(using-rates="1")");
    ASSERT_NE(adsr, nullptr);
    // The cached time is a length in pixels, not the parameter's value: (1 - 0.25) * 100 = 75.
    EXPECT_FLOAT_EQ(adsr->GetCachedValue(ADSREnvelope::kAttack), 75.0f);
    EXPECT_EQ(adsr->GetHandle(2)->GetCentre().x, 75);
}

// A curve's plain value is kept as it is down to a magnitude of 0.00001;
// only what lies below counts as a straight segment.
TEST_F(AdsrTest, ACurveKeepsItsValueDownToAHundredThousandth)
{
    mTable.parameters[55] = WidgetParam{"att_curve", {}, 0.0f};
    ADSREnvelope* adsr = BuildAdsr("", {50, 51, 52, 53, 54, 55});
    ASSERT_NE(adsr, nullptr);
    // Two values above the limit and one below it. EXPECT_FLOAT_EQ compares in units of float
    // precision, so even 0.00002 would not pass as equal to 0.
    for (const float curve : {0.0005f, 0.00002f, 0.000005f})
    {
        mBuilder->Change(55, curve);
        EXPECT_FLOAT_EQ(adsr->GetCachedValue(ADSREnvelope::kAttackCurve),
                        std::abs(curve) < 0.00001f ? 0.0f : curve)
            << curve;
    }
}

TEST_F(AdsrTest, RatesPlateauAndTheEditedPoint)
{
    ADSREnvelope* adsr = BuildAdsr(R"(using-rates="1" shift-drag-enable="1" sustain-style="line")",
                                   {50, 51, 52, 53, 58, 60, 61, 62, 63});
    ASSERT_NE(adsr, nullptr);
    // The plateau takes 300 / 3 = 100 px. The three timed stages share the remaining 200 px, which
    // makes each about 66.7 px wide; the release check at the end of this test relies on that.
    EXPECT_FLOAT_EQ(adsr->GetSustainWidth(), 100.0f) << "one stage wide without a size";
    mTable.log.clear();
    DraggablePoint& three = *adsr->GetHandle(3);
    three.mouseDown(MouseAt(three, 32, 32));
    // Handle 3 is the third of four points, index 2, and is written as 2 / 3. It has to be the
    // first line in the log, ahead of anything else the press causes.
    EXPECT_EQ(mTable.log.front(), "set 63 0.667");
    three.mouseUp(MouseAt(three, 32, 32));
    // Handle 0, never shown, edits nothing.
    mTable.log.clear();
    // The callback is called directly, since a handle that is not shown cannot be pressed by the
    // mouse.
    DraggablePoint& zero = *adsr->GetHandle(0);
    adsr->PointPressed(&zero, 0, zero.GetCentre(), MouseAt(zero, 32, 32));
    EXPECT_TRUE(mTable.log.empty());

    // Rates: further right is a smaller value.
    const float before = mTable.parameters[50].value;
    // Shift dragging is enabled here, but without the modifier the drag still takes the plain
    // path.
    Drag(*adsr->GetHandle(2), 20, 0);
    EXPECT_LT(mTable.parameters[50].value, before);

    // A shifted handle 3 reads the release without the plateau.
    const int plateauEnd = adsr->GetHandle(3)->GetCentre().x + 100;
    const int releaseEnd = adsr->GetHandle(4)->GetCentre().x;
    // A drag of no distance is enough to make the handle write.
    Drag(three, 0, 0,
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    // The length is divided by a stage of 200 / 3 px and turned into a rate. Handle centres are
    // whole pixels, and a release still at 0.5 would need 33.3 px, so the narrow tolerance shows
    // that the value was read back from the positions.
    EXPECT_NEAR(mTable.parameters[53].value,
                1.0f - static_cast<float>(releaseEnd - plateauEnd) * 3.0f / 200.0f, 1e-5f);
}

// With "linear-time" a handle halfway along its stage writes the value whose
// plain time is half the range, whatever the knob's curve; handle 3 writes
// the sustain level with the decay before it announces either.
TEST_F(AdsrTest, LinearTimeAndTheOrderOfAHandlesWrites)
{
    // Static because the table keeps only its address, and the table is a fixture member that
    // outlives the test body.
    static const Velkaro::MappingTools::PolynomialPotardMapping square(2.0f);
    for (const std::uint32_t id : {50u, 51u})
    {
        mTable.parameters[id].mapping.mMin = 0.0f;
        mTable.parameters[id].mapping.mMax = 10.0f;
        mTable.parameters[id].mapping.mMapping = &square;
    }
    ADSREnvelope* adsr = BuildAdsr(R"(linear-time="1")");
    ASSERT_NE(adsr, nullptr);
    DraggablePoint& two = *adsr->GetHandle(2);
    // The distance is taken from wherever the handle sits. The start value of 0.5 means 0.25 * 10
    // = 2.5 s on this mapping, so the handle does not begin at the middle of its stage.
    Drag(two, 50 - two.GetCentre().x, 0);
    EXPECT_NEAR(mTable.parameters[50].value, std::sqrt(0.5f), 0.01f) << "5 s of 0..10 s on x^2";

    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    std::vector<std::string> announced;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(adsr->GetSignal("ParameterValueChangedWithParamId", entry));
    // The entry holds a pointer to the signal in a boost::any. The cast has to name the exact
    // signal type, otherwise it throws.
    boost::any_cast<UI::SignalOf<UI::e_void_int_float>*>(entry.value)
        ->connect(
            [&](int id, float)
            {
                // Evaluated while the signal is being sent, so it sees only the writes made up to
                // that moment. Finding the text at position 0 makes this a prefix test, which
                // accepts any value written to 52.
                const bool sustainWritten =
                    std::any_of(mTable.log.begin(), mTable.log.end(),
                                [](const std::string& line) { return line.rfind("set 52 ", 0) == 0; });
                announced.push_back(std::to_string(id) +
                                    (sustainWritten ? " after sustain" : " before sustain"));
            });
    // Cleared after the connection and the first drag, so that a "set 52" line can only come from
    // the drag that follows.
    mTable.log.clear();
    // Diagonal, so that the decay and the sustain both change.
    Drag(*adsr->GetHandle(3), 10, -10);
    EXPECT_EQ(announced, (std::vector<std::string>{"51 after sustain", "52 after sustain"}));
}

// Each case starts from attack, decay and release at 0.5 (300 x 100, three
// stages of 100 px) with the values given changed.
TEST_F(AdsrTest, ADraggedHandleKeepsWithinItsNeighboursAndItsStage)
{
    const auto shift =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto plain = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    struct Case
    {
        const char* what;
        std::string attributes;
        std::uint32_t changed;
        float changedTo;
        int handle;
        int dx;
        juce::ModifierKeys mods;
        std::uint32_t read;
        float expected;
        // The default of -1 means that the case does not look at the scroll mark.
        int scrollX = -1;
    };
    const Case cases[] = {
        // Handle 3 at 150: the shifted handle 2 stops one stage after handle 1,
        // at 100, leaving half a stage of decay.
        {"shifted, at most one stage after the previous handle", R"(shift-drag-enable="1")", 51, 1.0f, 2, 80,
         shift, 51, 0.5f},
        // Handle 3 at 60: the shifted handle 2 stops on it.
        {"shifted, not past the next handle", R"(shift-drag-enable="1")", 51, 0.1f, 2, 40, shift, 50, 0.6f},
        // 80 px of a 100 px stage; the scroll mark lies a quarter width times that on.
        {"unshifted, the scroll mark", "", 51, 0.5f, 2, 30, plain, 50, 0.8f, 60},
        // A 100 px plateau leaves 200 px for three stages; handle 4 lies half a
        // stage after the plateau.
        {"the release after the plateau", R"(sustain-style="line")", 53, 0.5f, 4, 0, plain, 53, 0.5f},
    };
    for (const Case& c : cases)
    {
        // The builder was given a raw pointer to the root, so it goes before the root is replaced.
        // The new root also does away with the widgets of the previous case, and the new builder
        // is given the registries before anything is built with it.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // The table survives from case to case and earlier drags have written to it, so the three
        // times are put back before the case's own change is applied.
        for (const std::uint32_t id : {50u, 51u, 53u})
            mTable.parameters[id].value = 0.5f;
        mTable.parameters[c.changed].value = c.changedTo;
        ADSREnvelope* adsr = BuildAdsr(c.attributes);
        ASSERT_NE(adsr, nullptr) << c.what;
        Drag(*adsr->GetHandle(c.handle), c.dx, 0, c.mods);
        // The tolerance covers the rounding of handle centres to whole pixels. In the plateau case
        // half a stage is 33.3 px, and 33 px reads back as 0.495.
        EXPECT_NEAR(mTable.parameters[c.read].value, c.expected, 0.02f) << c.what;
        if (c.scrollX >= 0)
        {
            // The mark for the 80 px attack is 0.8 * 300 / 4 = 60.
            EXPECT_EQ(adsr->mDraggedPointX, c.scrollX) << c.what;
            EXPECT_EQ(adsr->mDraggedPointIndex, c.handle) << c.what;
        }
    }
}

// Each case builds 300 x 100 (handles 64 px) from the values given, drags
// one handle onto a target centre (a negative coordinate keeps the handle's
// own) and reads one parameter.
TEST_F(AdsrTest, WhatADraggedHandleWrites)
{
    const auto shift =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto plain = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    using Ids = std::vector<std::uint32_t>;
    struct Case
    {
        const char* what;
        Ids ids;
        std::vector<std::pair<std::uint32_t, float>> values;
        int handle;
        juce::Point<int> target;
        bool shifted; // with "shift-drag-enable"
        std::uint32_t read;
        float expected;
        bool notified;               // the write asked for its change to come back
        bool invertedLinear = false; // "linear-time" over a backwards 0..10 s knob
    };
    const Ids plainIds = {50, 51, 52, 53, 58, 60};
    // Adding 54 creates the fourth stage and makes handle 1 a time handle.
    const Ids withDelay = {50, 51, 52, 53, 54};
    // Without a delay handle 1 has no time to edit, but 59 gives it a level.
    const Ids initialPeak = {50, 51, 52, 53, 59};
    const Case cases[] = {
        // Level over the height less half a handle: (100 - 49) / (100 - 32).
        {"handle 2's level", plainIds, {}, 2, {-1, 49}, false, 58, 0.75f, true},
        {"handle 3's sustain", plainIds, {}, 3, {-1, 49}, false, 52, 0.75f, true},
        {"handle 1's level without a delay", initialPeak, {}, 1, {-1, 49}, false, 59, 0.75f, true},
        // Handle 3 at 150: shifted handle 2 stops one stage before it, at 50.
        {"shifted 2, a stage before 3", plainIds, {{51, 1.0f}}, 2, {10, -1}, true, 50, 0.5f, false},
        // Handle 4 at 200: shifted handle 3 stops one stage before it, at 100.
        {"shifted 3, a stage before 4", plainIds, {{53, 1.0f}}, 3, {55, -1}, true, 51, 0.5f, false},
        // Four stages of 75 px; delay 0.5 and attack 1 put handles 1 and 2 at
        // 37 and 112. Shifted handle 1 stays within the first stage: at 75
        // the attack keeps 37 px of 75; at 37 the attack is one stage long.
        {"shifted 1, one stage long", withDelay, {{50, 1.0f}}, 1, {100, -1}, true, 50, 37.0f / 75.0f, false},
        {"shifted 1, a stage before 2", withDelay, {{50, 1.0f}}, 1, {5, -1}, true, 54, 37.0f / 75.0f, false},
        {"handle 1's delay", withDelay, {}, 1, {60, -1}, false, 54, 0.8f, true},
        // 30% of the stage is 3 s, which a backwards knob puts at 0.7.
        {"linear time, inverted", plainIds, {}, 2, {30, -1}, false, 50, 0.7f, true, true},
    };
    // A copy by value, taken before any case has run. Restoring it resets values, mappings and
    // write counts together, which matters here because one case changes the mapping of the
    // attack.
    const std::map<std::uint32_t, WidgetParam> base = mTable.parameters;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mTable.parameters = base;
        // Added after the restore, since the copy does not contain 59.
        mTable.parameters[59] = WidgetParam{"initialPeak", {}, 0.5f};
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        for (const auto& [id, value] : c.values)
            mTable.parameters[id].value = value;
        // The mapping has to be in place before the build. 30 px of 100 is 3 s of 10 s, and the
        // inverted knob stores that as 1 - 0.3 = 0.7.
        if (c.invertedLinear)
        {
            mTable.parameters[50].mapping.mMax = 10.0f;
            mTable.parameters[50].mapping.mInverted = true;
        }
        const std::string attributes = std::string(c.shifted ? R"(shift-drag-enable="1" )" : "") +
                                       (c.invertedLinear ? R"(linear-time="1")" : "");
        ADSREnvelope* adsr = BuildAdsr(attributes, c.ids);
        ASSERT_NE(adsr, nullptr);
        DraggablePoint& point = *adsr->GetHandle(c.handle);
        const juce::Point<int> from = point.GetCentre();
        // Read after the build, so that only writes made by the drag are counted.
        const int notifiedBefore = mTable.parameters[c.read].notifiedWrites;
        // A negative target coordinate becomes a distance of 0 on that axis, which moves the
        // handle purely sideways or purely up and down.
        Drag(point, c.target.x < 0 ? 0 : c.target.x - from.x, c.target.y < 0 ? 0 : c.target.y - from.y,
             c.shifted ? shift : plain);
        EXPECT_NEAR(mTable.parameters[c.read].value, c.expected, 0.01f);
        EXPECT_EQ(mTable.parameters[c.read].notifiedWrites > notifiedBefore, c.notified);
    }
}

// A press on handle 3 selects the third point quietly and announces it; the
// gesture reaches the editor's listeners as its own drag and release.
TEST_F(AdsrTest, APressSelectsTheEditedPointAndListenersSeeTheGesture)
{
    ADSREnvelope* adsr = BuildAdsr("", {50, 51, 52, 53, 58, 60, 63});
    ASSERT_NE(adsr, nullptr);
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    std::vector<int> announced;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(adsr->GetSignal("DiscreteParameterValueChanged", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&announced](int point) { announced.push_back(point); });
    // Records the component's name with the event's x, so one comparison shows who reported the
    // event, in which order and in whose coordinates. Clicks are left unrecorded.
    struct Recorder : UI::ISmartComponentListener
    {
        Recorder() : ISmartComponentListener("recorder") {}
        void ComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override {}
        void MouseDragged(UI::SmartComponent* component, const juce::MouseEvent& event) override
        {
            seen.push_back(component->getName().toStdString() + " drag " + std::to_string(event.x));
        }
        void MouseReleased(UI::SmartComponent* component, const juce::MouseEvent& event) override
        {
            seen.push_back(component->getName().toStdString() + " up " + std::to_string(event.x));
        }
        std::vector<std::string> seen;
    } recorder;
    // The recorder is a local object, so it has to be removed again before the test ends; the
    // editor belongs to the fixture and lives longer.
    adsr->AddListener(&recorder);

    const int quietBefore = mTable.parameters[63].notifiedWrites;
    DraggablePoint& three = *adsr->GetHandle(3);
    Drag(three, 10, 0);
    EXPECT_NEAR(mTable.parameters[63].value, 2.0f / 3.0f, 1e-6f);
    // The value has changed but the count has not, so the selection was written without asking for
    // the change to come back.
    EXPECT_EQ(mTable.parameters[63].notifiedWrites, quietBefore);
    // One announcement for the whole gesture, carrying the index counted from 0.
    EXPECT_EQ(announced, std::vector<int>{2});
    // Computed after the drag, in the editor's coordinates. The centre has moved from 100 to 110
    // and the pointer lies 10 px to its right, so both events report 120.
    const std::string at = std::to_string(three.getX() + three.getWidth() / 2 + 10);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"adsr drag " + at, "adsr up " + at}));
    adsr->RemoveListener(&recorder);
}

TEST_F(AdsrTest, TheStageMarkerFollowsTheSoundingStageAlongItsCurve)
{
    // A value well away from the middle gives the attack a visible bend.
    mTable.parameters[64] = WidgetParam{"att_curve", {}, 0.9f};
    ADSREnvelope* adsr = BuildAdsr("", {50, 51, 52, 53, 58, 60, 61, 62, 64});
    ASSERT_NE(adsr, nullptr);
    juce::Point<float> centre;
    EXPECT_FALSE(adsr->GetMarkerCentre(centre)) << "the engine's first stage is no stage without a delay";
    mBuilder->Change(61, 1.0f / 3.0f); // its second: the attack
    ASSERT_TRUE(adsr->GetMarkerCentre(centre));
    // The bend must not be 0, because the expected height below divides by expm1(k).
    const float k = adsr->GetCachedValue(5);
    ASSERT_NE(k, 0.0f);
    const juce::Point<float> a = adsr->GetHandle(1)->GetCentre().toFloat();
    const juce::Point<float> b = adsr->GetHandle(2)->GetCentre().toFloat();
    // The phase position is 0.5. Time runs evenly along the stage, so x is halfway between the two
    // handles, while the height follows the exponential curve between their levels.
    EXPECT_FLOAT_EQ(centre.x, a.x + (b.x - a.x) * 0.5f);
    EXPECT_NEAR(centre.y, a.y + (b.y - a.y) * std::expm1(k * 0.5f) / std::expm1(k), 1e-3f);
}

TEST_F(AdsrTest, StatusesDecideWhoTakesClicks)
{
    ADSREnvelope* adsr = BuildAdsr(R"(index="2")");
    ASSERT_NE(adsr, nullptr);
    const juce::Point<int> handle = adsr->GetHandle(3)->GetCentre();
    EXPECT_TRUE(adsr->hitTest(handle.x, handle.y));
    // The point (160, 1) lies inside the editor but away from the handles, so clicks there pass
    // through to whatever is behind.
    EXPECT_FALSE(adsr->hitTest(handle.x + 60, 1)) << "only handles are hit";

    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(adsr->GetSlot("adsrenvelope_status", slot));
    auto call = [&slot](int target, int value)
    { boost::any_cast<std::function<void(int, int)>>(slot.value)(target, value); };
    // Targets count from 0 while the index attribute counts from 1: this editor, with index 2,
    // answers to target 1 and ignores 2.
    call(2, ADSREnvelope::Dimmed);
    EXPECT_EQ(adsr->GetStatus(), ADSREnvelope::Editable) << "addressed to another editor";
    call(1, ADSREnvelope::Dimmed);
    EXPECT_EQ(adsr->GetStatus(), ADSREnvelope::Dimmed);
    EXPECT_FALSE(adsr->hitTest(handle.x, handle.y));
    EXPECT_FALSE(adsr->GetHandle(3)->isVisible());

    // An attack alone is not enough. The build has to fail with a message and not leave a
    // half-bound editor.
    EXPECT_FALSE(Build(R"(<adsrenvelope title="bare" x="0" y="0" w="30" h="10">)"
                       R"(<multiple_params param="50" title="attack"/></adsrenvelope>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Missing required parameter"), std::string::npos);
}

TEST_F(AdsrTest, LastPointPositionIsZeroUntilTheReleaseHandleIsPlacedWhileTheSignalSendsAFallback)
{
    ADSREnvelope* adsr = BuildAdsr();
    ASSERT_NE(adsr, nullptr);
    std::vector<double> sent;
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(adsr->GetSignal("SendLastPtPosition", entry));
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    boost::any_cast<UI::SignalOf<UI::e_void_double>*>(entry.value)
        ->connect([&sent](double v) { sent.push_back(v); });
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry asked;
    ASSERT_TRUE(adsr->GetSlot("LastPtPositionAsked", asked));
    auto ask = [&asked] { boost::any_cast<std::function<void()>>(asked.value)(); };

    const int parentWidth = adsr->getParentComponent()->getWidth();
    ASSERT_GT(parentWidth, 0);
    // The position is the right edge of the release handle as a fraction of the parent's width,
    // not of the editor's own.
    const float placed = static_cast<float>(adsr->GetHandle(4)->getRight()) / static_cast<float>(parentWidth);
    EXPECT_FLOAT_EQ(adsr->GetLastPointPosition(), placed);
    ask();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(sent.back()), placed);

    // Handle 4 at the left edge or beyond: the zoom gets nothing, the
    // signal its fallback.
    adsr->GetHandle(4)->setTopLeftPosition(0, adsr->GetHandle(4)->getY());
    EXPECT_FLOAT_EQ(adsr->GetLastPointPosition(), 0.0f);
    ask();
    EXPECT_FLOAT_EQ(static_cast<float>(sent.back()), 0.3f);
    // The status change does not put the handle back, and a highlighted editor still answers with
    // the fallback.
    adsr->SetStatus(ADSREnvelope::Highlighted);
    sent.clear();
    ask();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(sent.back()), 0.3f);
    EXPECT_FLOAT_EQ(adsr->GetLastPointPosition(), 0.0f);

    adsr->SetStatus(ADSREnvelope::Dimmed);
    sent.clear();
    ask();
    EXPECT_TRUE(sent.empty()) << "a dimmed editor answers nothing";
}

TEST_F(AdsrTest, ReflectedAttributesReadAndWriteTheFields)
{
    // BuildAdsr adds linear-time="0" here, which is why the table below expects 0 against a
    // default of 1.
    ADSREnvelope* adsr = BuildAdsr(R"(index="2" sustain-style="line" sustain-size="0.5" using-rates="1" )"
                                   R"(draw-glow="0" shift-drag-enable="1" hl-color="FF112233")");
    ASSERT_NE(adsr, nullptr);
    const auto& map = adsr->GetAttributesMap();
    EXPECT_EQ(map.GetElementName(), "adsrenvelope");
    EXPECT_NE(map.Find("fg-color"), nullptr) << "chained to the component's table";
    struct Case
    {
        const char* name;
        double value;
        double defaultValue;
    };
    const Case cases[] = {{"index", 2, 0},
                          {"sustain-style", ADSREnvelope::Line, ADSREnvelope::None},
                          {"sustain-size", 0.5, 0},
                          {"using-rates", 1, 0},
                          {"linear-time", 0, 1},
                          {"draw-glow", 0, 1},
                          {"shift-drag-enable", 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The getter reads the live object, whereas the default belongs to the description and
        // does not depend on what the XML set.
        const auto& attribute = map.Get(c.name);
        EXPECT_DOUBLE_EQ(attribute.getter(*adsr).ToDouble(), c.value);
        EXPECT_DOUBLE_EQ(attribute.defaultValue.ToDouble(), c.defaultValue);
    }
    EXPECT_EQ(map.Get("hl-color").getter(*adsr).ToColour(), juce::Colour(0xFF112233u));
    EXPECT_EQ(map.Get("default-color").defaultValue.ToColour(), juce::Colour(0x4C6551D0u));
    // The colours are ARGB, so this default has an alpha of 0 and is fully transparent.
    EXPECT_EQ(map.Get("hl-color").defaultValue.ToColour(), juce::Colour(0x0000A8FFu));

    // Writing goes through the description as well and must reach the same field that GetIndex
    // reads.
    map.Get("index").setter(*adsr, Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeValue(5));
    EXPECT_EQ(adsr->GetIndex(), 5);
    EXPECT_EQ(map.Find("fill-below"), nullptr) << "not reflected";
}

} // namespace
