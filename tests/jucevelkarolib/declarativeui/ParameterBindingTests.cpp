/*
 * Exercises the binding between widgets and plug-in parameters against a fake generator whose
 * table stands for the plug-in side. A view built on a list of ids gets controllers that enter
 * themselves in generator.live; HostChange carries a value from the table to the views, while
 * slots and setters carry edits back into it. The ids a widget records and the events a parameter
 * records show which calls were made and in what order. Refusals are checked through exception
 * texts, failures inside slots and look-ups through captured log lines.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "declarativeui/DeclarativeUITestSupport.h"
#include "declarativeui/ParameterBindingTestSupport.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"

namespace binding_test
{
namespace
{

using declarativeui_test::LogCapture;

class ParameterBindingTest : public ::testing::Test
{
protected:
    ParameterBindingTest()
    {
        // The fields are display name, items, value and default. Ids 7 and 8 have no items, which
        // makes them continuous, and their values differ from their defaults so that a reset is
        // visible. Id 9 is the discrete one, with five items.
        generator.parameters[7] = {"Cutoff", {}, 0.25f, 0.5f};
        generator.parameters[8] = {"Resonance", {}, 0.75f, 0.1f};
        generator.parameters[9] = {"Mode", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f};
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    // Must outlive the views, because a controller's destructor erases itself from generator.live.
    // Views are locals of the test bodies and so go first.
    FakeGenerator generator;
};

// Returns the text of the CException that body throws, or "no exception". Other exception types
// pass through and fail the test.
std::string MessageOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const Velkaro::CException& error)
    {
        const std::string text = error.what();
        // Drops the text from the last "(" on. Earlier parentheses survive, so "nb values (3)" can
        // still be compared in full; a text without any "(" is kept whole, since rfind then gives
        // npos.
        return text.substr(0, text.rfind('('));
    }
    return "no exception";
}

// ---------------------------------------------------------------- construction

struct PlainView : IViewControlled
{
    PlainView(IParameterControllerGenerator* generator, const std::vector<std::uint32_t>& ids,
              SmartComponent* owner)
        : IViewControlled(generator, ids, owner)
    {
    }
    void OnParameterChanged(std::uint32_t) override {}
};

TEST_F(ParameterBindingTest, ConstructionRefusesMissingGeneratorOrIds)
{
    SmartComponent owner("knob");
    struct Case
    {
        IParameterControllerGenerator* generator;
        std::vector<std::uint32_t> ids;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, {7}, "Init failed, ParameterController Generator is null for component knob"},
        {&generator, {}, "Init failed, no param id defined for componentknob"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MessageOf([&] { PlainView view(c.generator, c.ids, &owner); }), c.expected);
        // A refused construction must leave no trace: the owner holds no pointer to a view that
        // was never finished, and no controller stays registered.
        EXPECT_EQ(owner.GetSignalSlotExtension(), nullptr) << c.expected;
        EXPECT_TRUE(generator.live.empty()) << c.expected;
    }
}

// ---------------------------------------------------------------- both directions

TEST_F(ParameterBindingTest, WidgetFollowsHostChangesAndEditsThroughItsController)
{
    BoundWidget widget(generator, {7, 8});
    // Writes the table first, then calls OnParameterValueChanged and OnParameterChanged on views
    // whose controller has id 8. The controller of id 7 stays silent, so one entry is expected in
    // each list.
    generator.HostChange(8, 0.9f);
    EXPECT_EQ(widget.changed, (std::vector<std::uint32_t>{8}));
    ASSERT_EQ(widget.values.size(), 1u);
    EXPECT_FLOAT_EQ(widget.values[0].second, 0.9f);
    EXPECT_FLOAT_EQ(widget.GetParamValue(8), 0.9f);

    IParameterController* controller = widget.GetParameterController(7);
    controller->BeginEdit();
    // The flag true asks for a notification, which comes back as OnParameterChanged(7). The event
    // text has six decimals because std::to_string formats it.
    widget.SetParamValue(7, true, 0.6f);
    controller->EndEdit();
    EXPECT_EQ(generator.parameters[7].events, (std::vector<std::string>{"begin", "set:0.600000", "end"}));
    EXPECT_FLOAT_EQ(generator.parameters[7].value, 0.6f);
    EXPECT_EQ(widget.changed.back(), 7u) << "a notifying edit is shown by the widget";
    EXPECT_EQ(widget.GetParamValueText(7), "60%");
}

TEST_F(ParameterBindingTest, ControllersEndWithTheBindingAndStopCallingBack)
{
    auto widget = std::make_unique<BoundWidget>(generator, std::vector<std::uint32_t>{7, 8});
    EXPECT_EQ(generator.live.size(), 2u);
    EXPECT_EQ(widget->GetSignalSlotExtension(), widget.get());
    // Destroying the widget destroys its controllers, and their destructors take them out of
    // generator.live.
    widget.reset();
    EXPECT_TRUE(generator.live.empty());
    generator.HostChange(7, 0.3f); // would reach a destroyed widget if a listener survived
}

TEST_F(ParameterBindingTest, OwnerForgetsAViewThatDiesFirstAndItsSlotsGoInert)
{
    SmartComponent owner("panel");
    auto view = std::make_unique<DetachedView>(generator, std::vector<std::uint32_t>{7}, &owner);
    // Holds a copy of the slot taken while the view is alive, as a connected signal would, so it
    // can be called after the view is gone.
    SignalSlotEntry entry;
    ASSERT_TRUE(owner.GetSlot("SetParamValue", entry));
    view.reset();
    EXPECT_EQ(owner.GetSignalSlotExtension(), nullptr);
    boost::any_cast<SlotFunctionOf<e_void_double>>(entry.value)(0.8);
    // Still the starting value: the 0.8 passed to the slot went nowhere.
    EXPECT_FLOAT_EQ(generator.parameters[7].value, 0.25f);
}

TEST_F(ParameterBindingTest, ViewOutlivingItsOwnerNoLongerTouchesIt)
{
    auto owner = std::make_unique<SmartComponent>("panel");
    DetachedView view(generator, {7}, owner.get());
    owner.reset();
    EXPECT_EQ(view.GetOwner(), nullptr);
    // The name is one the view serves for a living owner, so the refusal comes from the owner
    // being gone.
    EXPECT_FALSE(view.onSmartComponentSlotRegistered(nullptr, "SetParamValue"));
}

// ---------------------------------------------------------------- notification and slots

TEST_F(ParameterBindingTest, OnlyTheFirstBindingIsNotifiedUntilNotifyAll)
{
    BoundWidget widget(generator, {7, 8});
    // The slot takes no id; it writes to the bindings whose notify flag is set. At first that is
    // index 0 alone, so id 8 keeps its 0.75.
    CallSlot<e_void_double>(widget, "SetParamValue", 0.4);
    EXPECT_FLOAT_EQ(generator.parameters[7].value, 0.4f);
    EXPECT_FLOAT_EQ(generator.parameters[8].value, 0.75f);

    CallSlot<e_void_void>(widget, "Parameter_NotifyAll");
    CallSlot<e_void_double>(widget, "SetParamValue", 0.2);
    EXPECT_FLOAT_EQ(generator.parameters[7].value, 0.2f);
    EXPECT_FLOAT_EQ(generator.parameters[8].value, 0.2f);

    CallSlot<e_void_void>(widget, "Parameter_NotifyFirst");
    EXPECT_EQ(widget.GetNotifiedDisplayNames(), (std::vector<std::string>{"Cutoff"}));
}

TEST_F(ParameterBindingTest, NotifyFlagFollowsItsLastSetting)
{
    BoundWidget widget(generator, {7, 8});
    // The values alternate between on and off, so each step has to change the flag. Above zero
    // means on; zero and negative numbers mean off.
    for (const int on : {1, 0, 2, -1})
    {
        widget.SetParamNotify(1, on);
        EXPECT_EQ(widget.IsParamNotified(1), on > 0) << on;
    }
}

TEST_F(ParameterBindingTest, ResetParamUsesTheDefaultOfTheFirstBindingWhileNoneIsCurrent)
{
    BoundWidget widget(generator, {7, 8});
    CallSlot<e_void_void>(widget, "Parameter_NotifyAll");
    // Both bindings end at 0.5, the default of id 7. Id 8's own default of 0.1 is not used, even
    // though id 8 is written too.
    CallSlot<e_void_string>(widget, "ResetParam", std::string("anything"));
    EXPECT_FLOAT_EQ(generator.parameters[7].value, 0.5f);
    EXPECT_FLOAT_EQ(generator.parameters[8].value, 0.5f);
}

TEST_F(ParameterBindingTest, ExceptionInASlotIsLoggedAndGoesNoFurther)
{
    LogCapture log;
    BoundWidget widget(generator, {7});
    // The fake throws before it stores the value or records an event, inside the call made by the
    // slot.
    generator.parameters[7].throwOnSet = true;
    EXPECT_NO_THROW(CallSlot<e_void_double>(widget, "SetParamValue", 0.4));
    EXPECT_EQ(log.Count("gui", "error", "parameter refused"), 1u);
}

TEST_F(ParameterBindingTest, UnknownNamesAreLeftToOthers)
{
    BoundWidget widget(generator, {7});
    EXPECT_FALSE(widget.onSmartComponentSlotRegistered(&widget, "NoSuchSlot"));
    EXPECT_FALSE(widget.onSmartComponentSignalRegistered(&widget, "NoSuchSignal"));
    SignalSlotEntry entry;
    EXPECT_TRUE(widget.GetSignal("DiscreteParameterValueChanged", entry));
    EXPECT_EQ(entry.type, e_void_int);
}

// ---------------------------------------------------------------- selection

TEST_F(ParameterBindingTest, SelectedBindingServesEveryPerParameterCall)
{
    BoundWidget widget(generator, {7, 8});
    widget.SelectParamIndex(1);
    EXPECT_EQ(widget.GetCurrentParamIndex(), 1);
    EXPECT_EQ(widget.changed, (std::vector<std::uint32_t>{8}));
    // Asks for id 7 but gets 0.75, the value of id 8. While a binding is selected it answers in
    // place of the id passed in, even for 12345, which is bound to nothing.
    EXPECT_FLOAT_EQ(widget.GetParamValue(7), 0.75f);
    EXPECT_EQ(widget.GetParamDisplayName(12345), "Resonance");

    // Cleared so that the next list holds just the calls caused by going back to index 0.
    widget.changed.clear();
    widget.SelectParamIndex(0);
    EXPECT_EQ(widget.changed, (std::vector<std::uint32_t>{7, 7}))
        << "once from the notify change, once at the end";
}

TEST_F(ParameterBindingTest, ANegativeSelectionSelectsTheFirstBinding)
{
    LogCapture log;
    BoundWidget widget(generator, {7, 8});
    // Starts from the second binding, so that falling back to the first is a visible change.
    widget.SelectParamIndex(1);
    widget.changed.clear();
    widget.SelectParamIndex(-1);
    EXPECT_EQ(widget.GetCurrentParamIndex(), 0);
    EXPECT_TRUE(widget.IsParamNotified(0));
    EXPECT_FALSE(widget.IsParamNotified(1));
    ASSERT_FALSE(widget.changed.empty());
    // Looks at the last call, as the number of calls on the way is left open.
    EXPECT_EQ(widget.changed.back(), 7u);
    EXPECT_EQ(log.Count("gui", "error", "[ GetParamIdFromIdx ] Cannot find index -1"), 0u);
}

TEST_F(ParameterBindingTest, SelectionPastTheListIsRefusedAndChangesNothing)
{
    struct Case
    {
        int index;
    };
    // 2 is the first index past a list of two; 99 is far beyond it.
    for (const Case c : {Case{2}, Case{99}})
    {
        LogCapture log;
        BoundWidget widget(generator, {7, 8});
        widget.SelectParamIndex(1);
        widget.changed.clear();
        widget.SelectParamIndex(c.index);
        EXPECT_EQ(widget.GetCurrentParamIndex(), 1) << c.index;
        EXPECT_TRUE(widget.changed.empty()) << c.index << ": no call with a bogus id";
        EXPECT_TRUE(widget.IsParamNotified(1)) << c.index;
        // Still 0.75, the value of id 8, since the earlier selection stays in force and the 0
        // passed as an id is ignored.
        EXPECT_FLOAT_EQ(widget.GetParamValue(0), 0.75f) << c.index;
        EXPECT_EQ(log.Count("gui", "error",
                            "[ GetParamIdFromIdx ] Cannot find index " + std::to_string(c.index) +
                                " on the parameter controller list (size:2)"),
                  1u)
            << c.index;
    }
}

TEST_F(ParameterBindingTest, LookUpsOutsideTheListLogAndAnswerMinusOne)
{
    LogCapture log;
    BoundWidget widget(generator, {7, 8});
    // The id is unsigned, so minus one reads as 0xFFFFFFFF here, while the index look-up below
    // returns a plain -1.
    EXPECT_EQ(widget.GetParamIdFromIdx(5), 0xFFFFFFFFu);
    EXPECT_EQ(widget.GetParamIdxFromId(42), -1);
    EXPECT_EQ(log.Count("gui", "error",
                        "IViewControlled:69 [ GetParamIdxFromId ] Cannot find param id 42 on the parameter "
                        "controller list (size:2)"),
              1u);
    EXPECT_FALSE(widget.IsParamNotified(5));
}

TEST_F(ParameterBindingTest, AssignmentLookUpsFallBackAsDocumented)
{
    BoundWidget widget(generator, {7, 8});
    EXPECT_EQ(widget.GetAssignmentParamId(), -1) << "no override yet";
    widget.SetAssignmentOverride(42);
    EXPECT_EQ(widget.GetAssignmentParamId(), 42);

    // Compares addresses: the two bindings must give different objects, and an unknown id the very
    // object of the first.
    const auto* first = widget.GetMidiAssignable(7);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(widget.GetMidiAssignable(8), first);
    EXPECT_EQ(widget.GetMidiAssignable(99), first) << "an id without a binding takes the first binding's";
}

TEST_F(ParameterBindingTest, ItemIndexMapsOntoTheItemSteps)
{
    struct Case
    {
        std::size_t items;
        int index;
        float expected;
    };
    // The value is index / (items - 1): 4 / 4 = 1 and 2 / 4 = 0.5. One item would mean dividing by
    // zero, and no items by minus one; both give 0. The table keeps its value between rows, so the
    // third row must overwrite the 0.5 left by the second.
    const Case cases[] = {{5, 4, 1.0f}, {5, 2, 0.5f}, {1, 0, 0.0f}, {0, 3, 0.0f}};
    for (const Case& c : cases)
    {
        generator.parameters[9].items.assign(c.items, "x");
        BoundWidget widget(generator, {9});
        widget.SetParamItemIndex(9, c.index, false);
        EXPECT_FLOAT_EQ(generator.parameters[9].value, c.expected) << c.items << " items, index " << c.index;
    }
}

TEST_F(ParameterBindingTest, DiscreteChecksNameTheParameterAndOwner)
{
    BoundWidget widget(generator, {7, 9});
    // For a discrete parameter the check returns its item count; one without items, like id 7,
    // makes it throw.
    EXPECT_EQ(widget.CheckDiscrete(9), 5);
    EXPECT_EQ(
        MessageOf([&] { widget.CheckDiscrete(7); }),
        "IViewControlled - The parameter Cutoff(attached to bound) should be discrete but isn't, maybe you "
        "forgot to assign an item list for this parameter.");
    EXPECT_EQ(MessageOf([&] { widget.CheckDiscreteValueCount(9, 3); }),
              "IViewControlled - The parameter Mode(attached to bound) have 5 discrete values but this not "
              "match to "
              "the component nb values (3)");
}

// ---------------------------------------------------------------- rebinding at run time

TEST_F(ParameterBindingTest, RebindingMovesTheControllerAndTellsTheWidget)
{
    BoundWidget widget(generator, {7, 8});
    widget.SetParamIdForIndex(1, 9, true);
    EXPECT_EQ(generator.updates, (std::vector<std::uint32_t>{9}));
    EXPECT_EQ(widget.GetBinding(1).paramId, 9u);
    EXPECT_EQ(widget.changed, (std::vector<std::uint32_t>{9}));
    // Reaches the widget because the existing controller was given the new id; HostChange compares
    // that id with the one changed.
    generator.HostChange(9, 0.4f);
    EXPECT_EQ(widget.changed.back(), 9u);

    widget.changed.clear();
    // Shifts both ids by the same amount, 7 to 6 and 9 to 8, and tells the widget in binding
    // order. Id 6 is not set up in the fixture; the fake table adds an empty entry when it is
    // first read.
    widget.OffsetParamIds(-1);
    EXPECT_EQ(widget.GetBinding(0).paramId, 6u);
    EXPECT_EQ(widget.GetBinding(1).paramId, 8u);
    EXPECT_EQ(widget.changed, (std::vector<std::uint32_t>{6, 8}));
}

TEST_F(ParameterBindingTest, RefreshTellsEveryIdInAscendingOrder)
{
    // Unsorted and with a duplicate on purpose: the calls come sorted, and 7 is told twice because
    // two bindings hold it.
    BoundWidget widget(generator, {7, 3, 7});
    widget.RefreshAllParameters();
    EXPECT_EQ(widget.changed, (std::vector<std::uint32_t>{3, 7, 7}));
}

// ---------------------------------------------------------------- the list variant

class ListWidget : public SmartComponent, public IViewControlledWithParamList
{
public:
    // SmartComponent stands first among the bases, so it is already built when this is passed on
    // as the owner. The count is taken from expected, so the two agree here.
    ListWidget(FakeGenerator& generator, const std::vector<std::string>& expected,
               const std::vector<std::uint32_t>& ids, const std::vector<std::string>& bound)
        : SmartComponent("list"),
          IViewControlledWithParamList(&generator, this, expected.size(), expected, ids, bound)
    {
    }
    void OnParameterChanged(std::uint32_t) override {}
};

TEST_F(ParameterBindingTest, ListKeepsIdsByExpectedPosition)
{
    // Ids pair up with the bound names, and a name's place in the expected list decides where its
    // id goes. So 8 belongs to "b" at position 1, and position 0 holds 0xFFFFFFFF for unbound.
    ListWidget widget(generator, {"a", "b"}, {8}, {"b"});
    EXPECT_EQ(widget.GetParamIdAt(0), 0xFFFFFFFFu);
    EXPECT_EQ(widget.GetParamIdAt(1), 8u);
    EXPECT_EQ(MessageOf([&] { widget.CheckRequiredParam("Env", 0); }), "Env: Missing required parameter .");
    EXPECT_NO_THROW(widget.CheckRequiredParam("Env", 1));
    EXPECT_EQ(MessageOf([&] { widget.CheckRequiredParam("Env", 2); }), "Env: Missing required parameter .")
        << "a position past the list is as missing as an unbound one";
}

TEST_F(ParameterBindingTest, ListRebindingReachesTheBoundPositionNotAnUnboundOne)
{
    ListWidget widget(generator, {"a", "b", "c"}, {8, 7}, {"c", "b"});
    // Index 0 counts bindings, not expected positions. The first binding is 8 for "c", so position
    // 2 changes to 9 while position 0 stays unbound.
    widget.SetParamIdForIndex(0, 9, true);
    EXPECT_EQ(widget.GetParamIdAt(0), 0xFFFFFFFFu) << "nothing was bound to a";
    EXPECT_EQ(widget.GetParamIdAt(1), 7u);
    EXPECT_EQ(widget.GetParamIdAt(2), 9u);
    EXPECT_NE(MessageOf([&] { widget.CheckRequiredParam("x", 0); }), "no exception");
}

TEST_F(ParameterBindingTest, ListConstructionRefusesMismatchedNames)
{
    struct Case
    {
        std::size_t count;
        std::vector<std::string> expected;
        std::vector<std::string> bound;
        std::string message;
    };
    // The first row claims three parameters but names two; the second binds a name that the
    // expected list lacks.
    const Case cases[] = {
        {3, {"a", "b"}, {"a"}, "list : param count and param name incompatible"},
        {2, {"a", "b"}, {"z"}, "list : unsupported parameter z"},
    };
    for (const Case& c : cases)
    {
        // Takes the count from the row, which ListWidget cannot do because it derives the count
        // from the names.
        struct Widget : SmartComponent, IViewControlledWithParamList
        {
            Widget(FakeGenerator& g, const Case& c)
                : SmartComponent("list"),
                  IViewControlledWithParamList(&g, this, c.count, c.expected, {7}, c.bound)
            {
            }
            void OnParameterChanged(std::uint32_t) override {}
        };
        EXPECT_EQ(MessageOf([&] { Widget widget(generator, c); }), c.message);
        EXPECT_TRUE(generator.live.empty());
    }
}

TEST_F(ParameterBindingTest, TooltipEntriesDescribeTheCurrentParameter)
{
    BoundWidget widget(generator, {7, 8});
    // Changes the entry's title, while displayName keeps the parameter's own name.
    widget.SetDisplayName("Filter");
    std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> entries;
    widget.CollectParamSnapshot(entries);
    // Two ids are bound but one entry comes out, for the first binding, as none has been selected.
    // Its text is 0.25 * 100 cut to a whole number, 25%.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].paramId, 7u);
    EXPECT_EQ(entries[0].title, "Filter");
    EXPECT_EQ(entries[0].text, "25%");
    EXPECT_EQ(entries[0].value, std::to_string(0.25f));
    EXPECT_EQ(entries[0].displayName, "Cutoff");
}

} // namespace
} // namespace binding_test
