/*
 * Builds parameters and checks the three forms of their value against each other: the normalised
 * 0..1 value, the plain value or item index, and the text a host shows or a user types. Most
 * VstParam tests go through MakeParam, change the parameter through its setters and read it back
 * as a host would, through GetInfo, the text helpers or the published value. The BaseParameter
 * tests use InternalParam or a small subclass with listeners that record what they are told. Tests
 * share no changing state, but inside some tests one parameter passes through several steps whose
 * order matters.
 */
#include <gtest/gtest.h>

#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/InternalParam.h"
#include "wrapperlib/src/params/VstParam.h"

#include "tests/support/HostParamText.h"

#include "pluginterfaces/base/smartpointer.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using Velkaro::MappingTools::ParamMapping;
using Velkaro::Testing::HostTextOf;
using Velkaro::Testing::HostValueOfText;
using Velkaro::WrapperLib::BaseParameter;
using Velkaro::WrapperLib::ConvertUtf16ToUtf8;
using Velkaro::WrapperLib::ConvertUtf8ToUtf16;
using Velkaro::WrapperLib::InternalParam;
using Velkaro::WrapperLib::IParamListener;
using Velkaro::WrapperLib::ParamValue;
using Velkaro::WrapperLib::VstParam;

// Whether the parameter is a list follows from the items alone: an empty vector gives a continuous
// one. Each parameter made here has the id 7, so tests with two of them must tell them apart by
// object, not by id.
Steinberg::IPtr<VstParam> MakeParam(const std::vector<std::string>& items, float defaultValue = 0.0f,
                                    const std::string& units = "", ParamMapping mapping = {},
                                    const std::string& name = "Param")
{
    // owned takes over the reference that new leaves on the object without adding another, so the
    // parameter is freed when the last IPtr to it goes.
    return Steinberg::owned(new VstParam(7, !items.empty(), name, units, 1, defaultValue, items, 0, mapping));
}

// The order is part of the expectations: the indices 0 to 3 stand at the normalised values 0, 1/3,
// 2/3 and 1.
const std::vector<std::string> kFourItems = {"Saw", "Square", "Triangle", "Noise"};

TEST(VstParam, ListConversions)
{
    auto param = MakeParam(kFourItems);
    // Steps are the gaps between items, so four items make three.
    EXPECT_EQ(param->GetInfo().stepCount, 3);
    struct PlainCase
    {
        double normalized;
        double plain;
    };
    // Scaling by the three steps and cutting off the fraction would fail here: 0.99 gives 2.97 and
    // must be item 3, and 0.25 gives 0.75 and must be item 1. NaN needs its own case because it
    // compares false with both ends of a range, and it has to land on the first item.
    for (const PlainCase& c : {PlainCase{0.99, 3}, PlainCase{1.0, 3}, PlainCase{0.25, 1}, PlainCase{0.0, 0},
                               PlainCase{-0.5, 0}, PlainCase{std::nan(""), 0}})
        EXPECT_EQ(param->toPlain(c.normalized), c.plain) << c.normalized;
    // The way back is index over step count, so 0.25 does not survive a round trip: it selects
    // item 1, which normalises to 1/3. The float comparison leaves room for the rounding of
    // thirds.
    EXPECT_FLOAT_EQ(param->toNormalized(2), 2.0f / 3.0f);
    // An index past the last item never becomes a value above 1.
    EXPECT_EQ(param->toNormalized(7), 1.0);
    EXPECT_EQ(HostTextOf(*param, 0.5), "Triangle");

    // Starts outside 0..1, so a call that reports success without writing a value is noticed.
    double value = -1;
    EXPECT_TRUE(HostValueOfText(*param, "Square", value));
    EXPECT_FLOAT_EQ(value, 1.0f / 3.0f);
    // A typed number is an index counted from zero: "2" is Triangle, at 2/3.
    EXPECT_TRUE(HostValueOfText(*param, "2", value));
    EXPECT_FLOAT_EQ(value, 2.0f / 3.0f);
    // Text is stricter than toNormalized: an index of 7 is limited to 1 there, but typed as text
    // it is refused.
    EXPECT_FALSE(HostValueOfText(*param, "7", value));
    EXPECT_FALSE(HostValueOfText(*param, "-1", value));
    EXPECT_FALSE(HostValueOfText(*param, "", value));
    // Neither an item nor a number: no item, not the first one.
    EXPECT_FALSE(HostValueOfText(*param, "Sine", value));
    // A list does not search the text for digits, whereas a continuous parameter accepts "about 50
    // Hz".
    EXPECT_FALSE(HostValueOfText(*param, "x2", value));
    // Typed by hand: any case, or the number of an item without its unit.
    EXPECT_TRUE(HostValueOfText(*param, " noise ", value));
    EXPECT_EQ(value, 1.0);
    EXPECT_NE(param->GetInfo().flags & Steinberg::Vst::ParameterInfo::kIsList, 0);
    auto tunings = MakeParam({"400 Hz", "440 Hz", "480 Hz"});
    // 440 is far past the last index, so it can match only as the text of item 1 without its unit;
    // item 1 of 0..2 lies at 0.5. "44" merely begins that item and must not select it.
    EXPECT_TRUE(HostValueOfText(*tunings, "440", value));
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(HostValueOfText(*tunings, "44", value));
}

TEST(VstParam, SingleItemListIsAlwaysZero)
{
    // With one item the step count is zero, and index over step count would divide by it. Any
    // index has to give 0.0 instead of NaN or infinity.
    auto param = MakeParam({"Only"});
    EXPECT_EQ(param->GetInfo().stepCount, 0);
    EXPECT_EQ(param->toNormalized(0), 0.0);
    EXPECT_EQ(param->toNormalized(5), 0.0);
}

// The host offers a menu for a choice of two or more items; a single item
// is nothing to choose among.
TEST(VstParam, TheHostSeesAListFromTwoItemsOn)
{
    for (const std::size_t count : {1u, 2u, 3u})
    {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < count; ++i)
            items.push_back("Item" + std::to_string(i));
        auto param = MakeParam(items);
        EXPECT_EQ((param->GetInfo().flags & Steinberg::Vst::ParameterInfo::kIsList) != 0, count > 1) << count;
    }
}

TEST(VstParam, ContinuousTextUsesDecimalsByMagnitudeAndItsUnit)
{
    ParamMapping range;
    range.mMin = 0.0f;
    range.mMax = 200.0f;
    struct Case
    {
        const char* units;
        double plain;
        const char* text;
    };
    // For Hz the decimals shrink as the number grows: 0.500, 5.00, 12.3, 150. Other units have
    // their own rule, as 150 dB keeps one decimal. With "s-ms" the plain value is in seconds, and
    // the size picks the unit shown: 0.5 becomes 500.0 ms, while 12.34 stays in seconds.
    for (const Case& c :
         {Case{"Hz", 0.5, "0.500 Hz"}, Case{"Hz", 12.34, "12.3 Hz"}, Case{"Hz", 150, "150 Hz"},
          Case{"Hz", 5, "5.00 Hz"}, Case{"", 5, "5.00"}, Case{"dB", 150, "150.0 dB"},
          Case{"s-ms", 0.5, "500.0 ms"}, Case{"s-ms", 12.34, "12.34 s"}, Case{"deg", 90, "90.0 \u00b0"}})
    {
        auto shown = MakeParam({}, 0.0f, c.units, range);
        // The range starts at 0 and spans 200, so dividing by 200 gives the normalised value: 150
        // becomes 0.75.
        EXPECT_EQ(HostTextOf(*shown, c.plain / 200.0), c.text) << c.units << " " << c.plain;
    }

    // A time shown in milliseconds is read back from them.
    auto time = MakeParam({}, 0.0f, "s-ms", range);
    double ms = -1;
    // The unit in the text decides the scale: 500 ms is 0.5 s, and 0.5 / 200 is 0.0025. Without
    // the unit, 500 would lie beyond the range.
    EXPECT_TRUE(HostValueOfText(*time, "500.0 ms", ms));
    EXPECT_FLOAT_EQ(ms, 0.0025f);
    EXPECT_TRUE(HostValueOfText(*time, "20 s", ms));
    EXPECT_FLOAT_EQ(ms, 0.1f);

    auto param = MakeParam({}, 0.0f, "Hz", range);

    double value = -1;
    // The comma is a decimal separator: 100 of 200 gives 0.5. Taken as a thousands mark it would
    // make 1000, which is outside the range.
    EXPECT_TRUE(HostValueOfText(*param, "100,0", value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_TRUE(HostValueOfText(*param, "about 50 Hz", value));
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FALSE(HostValueOfText(*param, "none", value));
}

// A pan (0 left, 0.5 centre, 1 right) reads as the side and how far out it
// is, and every text it shows, or a musician types, reads back.
TEST(VstParam, APanReadsAsItsSideAndReadsBack)
{
    auto pan = MakeParam({}, 0.5f, "pan");
    EXPECT_EQ(ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(pan->GetInfo().units))), "")
        << "the side is in the text";
    struct Case
    {
        double normalized;
        const char* text;
    };
    // The number is the distance from the centre in percent of one side: 0.8 is 0.3 out of 0.5, so
    // "R 60". At 0.501 the distance is 0.2 percent, which rounds to nothing and reads as the
    // centre.
    for (const Case& c : {Case{0.5, "C"}, Case{0.0, "L 100"}, Case{1.0, "R 100"}, Case{0.25, "L 50"},
                          Case{0.8, "R 60"}, Case{0.501, "C"}})
    {
        EXPECT_EQ(HostTextOf(*pan, c.normalized), c.text) << c.normalized;
        double back = -1;
        EXPECT_TRUE(HostValueOfText(*pan, c.text, back)) << c.text;
        // The text carries whole percents, and one percent of a side is 0.005 of the normalised
        // range, so a value read back can differ a little: "C" gives 0.5 for 0.501.
        EXPECT_NEAR(back, c.normalized, 0.0051) << c.text;
    }
    struct TypedCase
    {
        const char* text;
        double normalized;
    };
    // The side may stand before or after the number, as a letter or a word. A bare number takes
    // its side from its sign: "-50" is 0.5 - 0.25, and "30" is 0.5 + 0.15. Too large a number
    // stops at the edge, so "L 300" is 0.
    for (const TypedCase& c : {TypedCase{"c", 0.5}, TypedCase{"Centre", 0.5}, TypedCase{"50L", 0.25},
                               TypedCase{"r 25", 0.625}, TypedCase{"right 100", 1.0}, TypedCase{"-50", 0.25},
                               TypedCase{"30", 0.65}, TypedCase{"0", 0.5}, TypedCase{"L 300", 0.0}})
    {
        double value = -1;
        EXPECT_TRUE(HostValueOfText(*pan, c.text, value)) << c.text;
        EXPECT_NEAR(value, c.normalized, 1e-6) << c.text;
    }
    double value = -1;
    EXPECT_FALSE(HostValueOfText(*pan, "", value));
    EXPECT_FALSE(HostValueOfText(*pan, "wide", value));
}

TEST(VstParam, UnitsShownToTheHost)
{
    struct Case
    {
        const char* units;
        const char* shown;
    };
    // For a pair such as "s-ms" the host is given the part before the dash, the unit of the plain
    // value, while GetUnits keeps the pair, which the text formatting depends on.
    for (const Case& c : {Case{"s-ms", "s"}, Case{"ms-s", "ms"}, Case{"ms", "ms"}, Case{"", ""}})
    {
        auto param = MakeParam({}, 0.0f, c.units);
        // The string copies up to the terminating zero within this statement, so nothing points
        // into the info afterwards.
        const std::u16string shown(reinterpret_cast<const char16_t*>(param->GetInfo().units));
        EXPECT_EQ(ConvertUtf16ToUtf8(shown), c.shown) << c.units;
        EXPECT_EQ(param->GetUnits(), c.units);
    }
}

// An instrument has some fifteen thousand of these per instance: the host's
// fixed texts (three 128-unit titles) are made when the host asks, not kept
// in every object, and one unit text serves every parameter of that unit.
TEST(VstParam, TheHostsTextsAreNotKeptInEveryParameter)
{
    // An object that held a ParameterInfo could not be smaller than one, so this fails as soon as
    // the host's texts move into the parameter.
    EXPECT_LT(sizeof(VstParam), sizeof(Steinberg::Vst::ParameterInfo));
    auto first = MakeParam({}, 0.0f, "s-ms", {}, "Attack");
    auto second = MakeParam({}, 0.0f, "s-ms", {}, "Release");
    // Comparing addresses, not contents, shows that the unit text is shared.
    EXPECT_EQ(&first->GetHostUnits(), &second->GetHostUnits());
    EXPECT_EQ(ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(second->GetInfo().title))),
              "Release");
    // The next GetInfo must show the new name in the title fields, and the other parameter must
    // keep its own although both share a unit text.
    second->SetName("Decay");
    EXPECT_EQ(
        ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(second->GetInfo().shortTitle))),
        "Decay");
    EXPECT_EQ(ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(first->GetInfo().title))),
              "Attack");
}

TEST(VstParam, LongTitleIsCutAndEmptyRenameIsUndefined)
{
    auto param = MakeParam({}, 0.0f, "", {}, std::string(200, 'x'));
    // The field holds 128 units and the last is the terminating zero, which leaves 127 for the
    // name.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(param->GetInfo().title)).size(), 127u);
    param->SetName("");
    EXPECT_EQ(param->GetName(), "Undefined");
    EXPECT_EQ(ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(param->GetInfo().title))),
              "Undefined");
}

// Whatever arrives, the host only ever reads a normalised value in 0..1:
// defaults, host-origin sets (stored without clamping otherwise) and sets
// from any other origin.
TEST(VstParam, HostNeverSeesValuesOutsideTheUnitRange)
{
    // The default is kept as given, 1.5, and limited only where it is read as a normalised value.
    auto param = MakeParam({}, 1.5f);
    EXPECT_EQ(param->GetInfo().defaultNormalizedValue, 1.0);
    EXPECT_EQ(param->getNormalized(), 1.0);
    EXPECT_EQ(param->GetDefaultValue(), 1.5f);

    struct Case
    {
        float value;
        int source;
        double expected;
    };
    // The cases run in turn on one parameter, and each expected value differs from the one before
    // it, so a set that was ignored would show up.
    const Case cases[] = {
        {-1.0f, 0, 0.0}, {2.0f, 1, 1.0}, {0.25f, 0, 0.25},
        {-3.0f, 2, 0.0}, {7.0f, 5, 1.0}, {std::nanf(""), 0, 0.0},
    };
    for (const Case& c : cases)
    {
        param->SetValue(ParamValue(c.value), c.source);
        EXPECT_EQ(param->getNormalized(), c.expected) << c.value << " from " << c.source;
        EXPECT_EQ(param->GetPublishedNormalized(), c.expected) << c.value << " from " << c.source;
    }
    param->SetDefaultValue(-2.0f);
    EXPECT_EQ(param->GetInfo().defaultNormalizedValue, 0.0);
}

// Applies of other parameters may run inside one's apply (a value applied
// leads to others), and the host's queued values may be dropped while an
// apply runs: each parameter's stores are published by its own applies'
// cover alone.
TEST(VstParam, EachParameterKeepsItsOwnApplysCoverWhileOthersApplyOrValuesAreDropped)
{
    auto param = MakeParam({});
    auto other = MakeParam({});
    // From here the host reads 0.5 and a value waits. Until an apply covers it, stores must not
    // replace what the host reads.
    param->PublishQueuedHostValue(0.5);
    {
        // Covers the values queued up to this point for as long as the object lives. It needs a
        // name: an unnamed temporary would end its cover at once.
        const VstParam::QueuedApply applying(*param);
        {
            const VstParam::QueuedApply inner(*other);
            param->setNormalized(0.625);
            EXPECT_EQ(param->GetPublishedNormalized(), 0.625) << "its apply's store, inside another's apply";
            other->setNormalized(0.25);
            EXPECT_EQ(other->GetPublishedNormalized(), 0.25) << "nothing waits on the other";
            // Arrives after the apply began, so the apply does not cover it. The store of 0.375
            // that follows still sets the parameter, but the host goes on reading 0.75.
            param->PublishQueuedHostValue(0.75);
            param->setNormalized(0.375);
            EXPECT_EQ(param->GetPublishedNormalized(), 0.75) << "a host value newer than the apply";
        }
        param->setNormalized(0.125);
        EXPECT_EQ(param->GetPublishedNormalized(), 0.75);
    }
    param->setNormalized(0.0625);
    EXPECT_EQ(param->GetPublishedNormalized(), 0.75) << "the newer host value still waits";
    {
        // This apply starts after 0.75 was queued and so covers it. Its own store equals the
        // published value and proves little; the store of 0.5 after the block shows that nothing
        // waits any more.
        const VstParam::QueuedApply applying(*param);
        param->setNormalized(0.75);
        EXPECT_EQ(param->GetPublishedNormalized(), 0.75);
    }
    param->setNormalized(0.5);
    EXPECT_EQ(param->GetPublishedNormalized(), 0.5) << "nothing waits once it was applied";

    // Dropped while an apply runs: what the host published during the apply
    // stays what it reads until the apply ends, and nothing waits after it.
    param->PublishQueuedHostValue(0.25);
    {
        const VstParam::QueuedApply applying(*param);
        param->PublishQueuedHostValue(0.875);
        param->ForgetQueuedHostValues();
        param->setNormalized(0.125);
        EXPECT_EQ(param->GetPublishedNormalized(), 0.875);
    }
    param->setNormalized(0.3125);
    EXPECT_EQ(param->GetPublishedNormalized(), 0.3125);
    // Dropping the queued values of one parameter must leave the other publishing as before.
    other->setNormalized(0.5);
    EXPECT_EQ(other->GetPublishedNormalized(), 0.5);
}

// Keeps every notification in the order it came. A value that is not a float is recorded as -1, so
// it cannot pass for one of the values the tests send.
struct RecordingListener : IParamListener
{
    struct Call
    {
        std::uint32_t id;
        float value;
        std::int32_t source;
    };
    std::vector<Call> calls;
    void ParamChanged(std::uint32_t id, const ParamValue& value, std::int32_t source) override
    {
        calls.push_back({id, value.IsFloat() ? value.GetFloat() : -1.0f, source});
    }
};

TEST(BaseParameter, UpdateNotifiesByMode)
{
    struct Case
    {
        BaseParameter::NotifyMode mode;
        float first;
        float second;
        std::size_t calls;
    };
    // The parameter starts at 0.0, so the first 0.5 counts as a change and the second does not,
    // which makes one call for kWhenChanged. The mode governs only the telling: the last value is
    // stored in all of them, even with kNever.
    const Case cases[] = {
        {BaseParameter::NotifyMode::kWhenChanged, 0.5f, 0.5f, 1},
        {BaseParameter::NotifyMode::kWhenChanged, 0.5f, 0.6f, 2},
        {BaseParameter::NotifyMode::kAlways, 0.5f, 0.5f, 2},
        {BaseParameter::NotifyMode::kNever, 0.5f, 0.6f, 0},
    };
    for (const Case& c : cases)
    {
        InternalParam param(0x80000003u, "Internal", false, {}, "", 0.0f);
        RecordingListener listener;
        param.AddListener(&listener);
        param.Update(ParamValue(c.first), 2, c.mode);
        param.Update(ParamValue(c.second), 4, c.mode);
        EXPECT_EQ(listener.calls.size(), c.calls) << static_cast<int>(c.mode);
        EXPECT_EQ(param.GetValue().GetFloat(), c.second);
    }
}

TEST(BaseParameter, ListenersAreKeptOnceAndUnknownRemovalFails)
{
    InternalParam param(0x80000001u, "Internal", false, {}, "", 0.0f);
    RecordingListener listener;
    param.AddListener(&listener);
    // Both ways of adding lead to the same set, so the second is without effect and one
    // notification arrives. Removal works across them too: after RemoveListener, DetachListener
    // finds nothing.
    param.AttachListener(&listener);
    param.NotifyListeners(ParamValue(0.3f), 9);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].id, 0x80000001u);
    EXPECT_EQ(listener.calls[0].source, 9);
    EXPECT_TRUE(param.RemoveListener(&listener));
    EXPECT_FALSE(param.DetachListener(&listener));
}

// A listener that removes itself while being told must not break the walk
// over the others.
// Parameters given equal item lists (every instance's copy of one list
// parameter) hold one list between them; a list that differs in any item
// is its own, and each answers its own items.
TEST(BaseParameter, EqualItemListsAreHeldOnce)
{
    const std::vector<std::string> shapes = {"Sine", "Saw", "Square"};
    InternalParam first(1, "Shape", true, shapes, "", 0.0f);
    // A separate copy of the items, so the equal address below must come from comparing contents.
    // The third list differs in its last item only, which a comparison of length or first items
    // would miss.
    InternalParam second(2, "Shape", true, std::vector<std::string>(shapes), "", 0.0f);
    InternalParam other(3, "Shape", true, {"Sine", "Saw", "Pulse"}, "", 0.0f);
    InternalParam plain(4, "Level", false, {}, "dB", 0.0f);
    EXPECT_EQ(&first.GetItems(), &second.GetItems());
    EXPECT_NE(&other.GetItems(), &first.GetItems());
    EXPECT_EQ(first.GetItems(), shapes);
    EXPECT_EQ(other.GetItems()[2], "Pulse");
    EXPECT_EQ(other.GetItemCount(), 3u);
    EXPECT_TRUE(plain.GetItems().empty());
    EXPECT_EQ(plain.GetItemCount(), 0u);
}

TEST(BaseParameter, ListenerMayRemoveItselfDuringNotification)
{
    struct SelfRemoving : IParamListener
    {
        BaseParameter* param = nullptr;
        int calls = 0;
        void ParamChanged(std::uint32_t, const ParamValue&, std::int32_t) override
        {
            ++calls;
            // Shortens the list while NotifyListeners walks it. In a plain walk by index, the
            // second listener would slide to place 0 while the walk moves on to place 1, and it
            // would never be told.
            param->RemoveListener(this);
        }
    };
    InternalParam param(0x80000002u, "Internal", false, {}, "", 0.0f);
    SelfRemoving first, second;
    first.param = second.param = &param;
    param.AddListener(&first);
    param.AddListener(&second);
    param.NotifyListeners(2);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(param.GetListenerCount(), 0u);
}

// Listeners are told in the order they were added, whichever of them was let
// go before: the first one included.
TEST(BaseParameter, ListenersAreToldInTheOrderTheyWereAdded)
{
    // Adds or removes the listener at this index of the array of three below; the steps run in
    // order before the single notification.
    struct Step
    {
        bool add;
        int listener;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::uint32_t> told;
    };
    // Taking the last listener into a freed place would break the order. One that leaves and
    // returns goes to the end: after 0 leaves and is added again, the order is 1, 2, 0.
    const Case cases[] = {
        {"one", {{true, 0}}, {0}},
        {"three", {{true, 0}, {true, 1}, {true, 2}}, {0, 1, 2}},
        {"first let go", {{true, 0}, {true, 1}, {true, 2}, {false, 0}}, {1, 2}},
        {"first let go and back", {{true, 0}, {true, 1}, {true, 2}, {false, 0}, {true, 0}}, {1, 2, 0}},
        {"middle let go", {{true, 0}, {true, 1}, {true, 2}, {false, 1}}, {0, 2}},
        {"all let go, then one", {{true, 0}, {true, 1}, {false, 0}, {false, 1}, {true, 2}}, {2}},
        {"none left", {{true, 0}, {false, 0}}, {}},
    };
    for (const Case& c : cases)
    {
        // All listeners write their mark into one shared vector, because separate records would
        // show who was told but not in which order.
        struct Telling : IParamListener
        {
            std::uint32_t mark{0};
            std::vector<std::uint32_t>* told{nullptr};
            void ParamChanged(std::uint32_t, const ParamValue&, std::int32_t) override
            {
                told->push_back(mark);
            }
        };
        std::vector<std::uint32_t> told;
        Telling listeners[3];
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            listeners[i].mark = i;
            listeners[i].told = &told;
        }
        InternalParam param(0x80000002u, "Internal", false, {}, "", 0.0f);
        for (const Step& step : c.steps)
        {
            if (step.add)
                param.AddListener(&listeners[step.listener]);
            else
                EXPECT_TRUE(param.RemoveListener(&listeners[step.listener])) << c.what;
        }
        param.NotifyListeners(ParamValue(0.1f), 1);
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_EQ(param.GetListenerCount(), c.told.size()) << c.what;
        EXPECT_EQ(param.HasListeners(), !c.told.empty()) << c.what;
    }
}

// A parameter that only gets listeners (most of those an instance's editor
// and actions listen to) makes no record of changes; one that gets both, in
// either order, keeps each: the listeners are told, the changes read back,
// and letting the listeners go keeps the changes.
TEST(BaseParameter, ListenersAndChangesAreKeptApart)
{
    // Gives the test access to FindChanges, whose null result means that no record of changes has
    // been made.
    struct Probe final : BaseParameter
    {
        using BaseParameter::BaseParameter;
        const ParamValue& GetValue() override { return mValue; }
        void SetValue(const ParamValue&, std::int32_t) override {}
        bool MadeChanges() const noexcept { return FindChanges() != nullptr; }
    };
    {
        Probe listened(5, "Cutoff", false, {}, "Hz", 0.0f);
        RecordingListener listener;
        listened.AddListener(&listener);
        EXPECT_FALSE(listened.MadeChanges());
        EXPECT_EQ(listened.GetName(), "Cutoff");
        EXPECT_EQ(listened.GetUnits(), "Hz");
    }

    struct Case
    {
        const char* what;
        bool changeFirst;
    };
    for (const Case& c : {Case{"listener, then change", false}, Case{"change, then listener", true}})
    {
        auto param = MakeParam({}, 0.25f, "Hz", {}, "Cutoff");
        RecordingListener first;
        RecordingListener second;
        // Touches name, units, host default and mapping together, so that the checks below cover
        // several changed fields at once, each different from what the constructor was given or
        // set anew.
        const auto change = [&]
        {
            param->SetName("Brightness");
            param->SetUnits("kHz");
            param->SetHostDefault(0.75);
            param->SetMapping(ParamMapping{});
        };
        if (c.changeFirst)
            change();
        param->AddListener(&first);
        param->AddListener(&second);
        if (!c.changeFirst)
            change();
        param->NotifyListeners(ParamValue(0.5f), 3);
        EXPECT_EQ(first.calls.size(), 1u) << c.what;
        EXPECT_EQ(second.calls.size(), 1u) << c.what;
        EXPECT_EQ(param->GetListenerCount(), 2u) << c.what;
        EXPECT_TRUE(param->RemoveListener(&first)) << c.what;
        EXPECT_TRUE(param->RemoveListener(&second)) << c.what;
        EXPECT_FALSE(param->HasListeners()) << c.what;
        EXPECT_EQ(param->GetName(), "Brightness") << c.what;
        EXPECT_EQ(param->GetUnits(), "kHz") << c.what;
        EXPECT_EQ(param->GetHostDefault(), 0.75) << c.what;
        // Going back to the original name must not discard the other changes: the units stay at
        // kHz.
        param->SetName("Cutoff");
        EXPECT_EQ(param->GetName(), "Cutoff") << c.what;
        EXPECT_EQ(param->GetUnits(), "kHz") << c.what;
    }
}

TEST(ConvertUtf8ToUtf16, MalformedSequencesBecomeReplacementCharacters)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    // A malformed sequence yields one replacement character for the whole of it, not one per byte:
    // the three surrogate bytes give a single U+FFFD. Valid characters around a bad byte are kept,
    // and a four-byte character becomes a pair of UTF-16 units.
    const Case cases[] = {
        {"Saw", u"Saw"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
        {"\xC0\xAF", u"\uFFFD"},     // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD"}, // surrogate
        {"\xE2\x82", u"\uFFFD"},     // cut short
        {"a\xFFz", u"a\uFFFDz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertUtf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

} // namespace
