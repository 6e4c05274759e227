// Parameter attributes of widget elements: single and multiple references,
// names resolved through the builder's lookup, refusals, and the rebinding
// of a widget's parameter controllers.

#include <map>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::ParametersAttributes;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SShared;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ViewControlledExtras;

// The source name that closes a refusal's message, followed by a colon and a line number, as in
// "(...ParametersAttributes:48)".
constexpr const char* kAttributesSource = "jucevelkarolib/src/DeclarativeUI/ParametersAttributes";
// The unsigned form of -1, used as the id of no parameter.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Resolves names from a table, as the plug-in's builder does; anything else
// is unknown (-1), which the readers then read as a decimal number.
class NamedBuilder : public TestBuilder
{
public:
    // Ignores the first argument and looks the text up as it stands, case included. The flag is
    // noted before the lookup, so it is recorded for unknown names too.
    std::int32_t GetParamIdFromName(const std::string&, const std::string& text, bool& internal) override
    {
        mLastInternal = internal;
        const auto found = mNames.find(text);
        return found == mNames.end() ? -1 : found->second;
    }

    // The three "Osc" names share a pattern, so a template that puts a number in place of the
    // constant finds consecutive ids: 1 gives 21 and 3 gives 23.
    std::map<std::string, std::int32_t> mNames{
        {"Cutoff", 12}, {"Osc 1", 21}, {"Osc 2", 22}, {"Osc 3", 23}, {"Resonance", 13}};
    bool mLastInternal = false;
};

// Gives each test its own builder, whose shared tables the readers both consult and change.
class ParametersAttributesTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mBuilder = std::make_unique<NamedBuilder>();
        // Multi-param templates need this constant to exist as text beforehand; its starting value
        // is replaced while the range is run through.
        Shared().mTextConstants["PARAM_IDX"] = "0";
        // Lets a test write CUT where the parameter name Cutoff is meant.
        Shared().mTextConstants["CUT"] = "Cutoff";
    }
    // The builder is destroyed while the base fixture is still set up.
    void TearDown() override
    {
        mBuilder.reset();
        Fixture::TearDown();
    }
    SShared& Shared() { return mBuilder->GetShared(); }

    std::unique_ptr<NamedBuilder> mBuilder;
};

// One element and the complete record expected from it. An id of -1 means no single parameter, and
// a popup of 2 means the attribute was not given, as opposed to 0 for off and 1 for on.
struct ReadCase
{
    const char* name;
    const char* xml;
    std::int32_t currentId;
    std::vector<std::uint32_t> ids;
    std::vector<std::string> names;
    std::string text;
    bool internal;
    bool tooltip;
    std::int32_t popup;
};

class ReadParameterAttributesTest : public ParametersAttributesTest,
                                    public ::testing::WithParamInterface<ReadCase>
{
};

// Compares every part of the record in each case, so a reference of one kind that leaks into the
// fields of another is noticed.
TEST_P(ReadParameterAttributesTest, ReadsTheRecordOfTheElement)
{
    const ReadCase& c = GetParam();
    const Xml xml(c.xml);
    const ParametersAttributes record =
        ParametersAttributes::ReadParameterAttributes(*xml.Root(), "knob", Shared());
    EXPECT_EQ(record.currentParamId, c.currentId);
    EXPECT_EQ(record.paramIds, c.ids);
    EXPECT_EQ(record.paramNames, c.names);
    EXPECT_EQ(record.paramText, c.text);
    EXPECT_EQ(record.internal, c.internal);
    EXPECT_EQ(record.paramTooltip, c.tooltip);
    EXPECT_EQ(record.tooltipPopup, c.popup);
}

// A number no name matches becomes an id if it fits a signed 32-bit integer: 2147483647 does,
// 99999999999 does not and gives -1, though the text is kept. The template run from 1 to 3 yields
// ids 21, 22 and 23; the first becomes the current id while the text stays at the last name, "Osc
// 3". An explicit param takes precedence for both. Nested children add ids in document order, but
// only titled ones add names, so names and ids need not line up by position.
INSTANTIATE_TEST_SUITE_P(
    ParametersAttributes, ReadParameterAttributesTest,
    ::testing::Values(
        ReadCase{"NoReferenceAtAll", "<knob/>", -1, {}, {}, "", false, true, 2},
        ReadCase{"NameResolvedByTheBuilder", "<knob param='Cutoff'/>", 12, {}, {}, "Cutoff", false, true, 2},
        ReadCase{"NameThroughATextConstant", "<knob param='CUT'/>", 12, {}, {}, "Cutoff", false, true, 2},
        ReadCase{"UnknownNumberReadAsId", "<knob param='77'/>", 77, {}, {}, "77", false, true, 2},
        ReadCase{"LargestIdIsAnId",
                 "<knob param='2147483647'/>",
                 2147483647,
                 {},
                 {},
                 "2147483647",
                 false,
                 true,
                 2},
        ReadCase{
            "UnknownTextIsNoParameter", "<knob param='Nothing'/>", -1, {}, {}, "Nothing", false, true, 2},
        ReadCase{"NumberOutOfRangeIsNoParameter",
                 "<knob param='99999999999'/>",
                 -1,
                 {},
                 {},
                 "99999999999",
                 false,
                 true,
                 2},
        ReadCase{"InternalFlag", "<knob param='Cutoff' internal='1'/>", 12, {}, {}, "Cutoff", true, true, 2},
        ReadCase{"MultiParamTemplate",
                 "<knob multi-param='Osc PARAM_IDX' param-idx-min='1' param-idx-max='3'/>",
                 21,
                 {21, 22, 23},
                 {"Osc 1", "Osc 2", "Osc 3"},
                 "Osc 3",
                 false,
                 true,
                 2},
        ReadCase{"MultiParamEmptyRange",
                 "<knob multi-param='Osc PARAM_IDX' param-idx-min='3' param-idx-max='1'/>",
                 -1,
                 {},
                 {},
                 "",
                 false,
                 true,
                 2},
        ReadCase{"MultiParamWithParam",
                 "<knob param='Resonance' multi-param='Osc PARAM_IDX' param-idx-min='1' param-idx-max='2'/>",
                 13,
                 {21, 22},
                 {"Osc 1", "Osc 2"},
                 "Resonance",
                 false,
                 true,
                 2},
        ReadCase{"MultipleParamsChildrenInDocumentOrder",
                 "<knob><multiple_params param='Cutoff' title='cut'/><params><multiple_params param='5'/>"
                 "<params><multiple_params param='Resonance' title='res'/></params></params><other "
                 "param='1'/></knob>",
                 12,
                 {12, 5, 13},
                 {"cut", "res"},
                 "",
                 false,
                 true,
                 2},
        ReadCase{"ForDirectiveAddsOneIdPerPass",
                 "<knob><for src='K' from='1' to='3'><multiple_params param='Osc K'/></for></knob>",
                 21,
                 {21, 22, 23},
                 {},
                 "",
                 false,
                 true,
                 2},
        ReadCase{"TooltipOffAndPopupOn",
                 "<knob param='1' param-tooltip='0' param-tooltip-popup='1'/>",
                 1,
                 {},
                 {},
                 "1",
                 false,
                 false,
                 1},
        ReadCase{"PopupOff", "<knob param='1' param-tooltip-popup='0'/>", 1, {}, {}, "1", false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The element has neither tooltip attribute itself. Without the style the record would hold true
// and 2, so both expected values can come only from the style.
TEST_F(ParametersAttributesTest, TooltipAttributesFallBackOnThePredefinedStyle)
{
    const Xml style("<knobstyle param-tooltip='0' param-tooltip-popup='1'/>");
    Shared().mStyles.Insert("quiet", *style.Root());
    const Xml xml("<knob param='Cutoff' predefined-style='quiet'/>");
    const ParametersAttributes record =
        ParametersAttributes::ReadParameterAttributes(*xml.Root(), "knob", Shared());
    EXPECT_FALSE(record.paramTooltip);
    EXPECT_EQ(record.tooltipPopup, 1);
}

// The range is run by changing the shared constants, and they are not restored: the index stays at
// the last value, "2", and the two limits stay defined for whatever is read next.
TEST_F(ParametersAttributesTest, MultiParamLeavesItsConstantsSet)
{
    const Xml xml("<knob multi-param='Osc PARAM_IDX' param-idx-min='1' param-idx-max='2'/>");
    ParametersAttributes::ReadParameterAttributes(*xml.Root(), "knob", Shared());
    EXPECT_EQ(Shared().mTextConstants["PARAM_IDX"], "2");
    EXPECT_EQ(Shared().mNumericConstants["PARAM_MIN"], 1.0);
    EXPECT_EQ(Shared().mNumericConstants["PARAM_MAX"], 2.0);
}

// The value 3 shows that a number other than 1 also counts as set.
TEST_F(ParametersAttributesTest, TheInternalFlagReachesTheResolver)
{
    const Xml xml("<knob param='Cutoff' internal='3'/>");
    ParametersAttributes::ReadParameterAttributes(*xml.Root(), "knob", Shared());
    EXPECT_TRUE(mBuilder->mLastInternal);
}

// One element that must be refused, the settings it is read under, and the message expected.
struct RefusalCase
{
    const char* name;
    const char* xml;
    // With this set, a reference the resolver doesn't know is refused instead of being tried as a
    // number.
    bool strict;
    // False removes PARAM_IDX from the text constants that SetUp filled.
    bool declareIndex;
    const char* message;
    int line; // the line the message names; 0: not one of this file's own
};

class ParameterRefusalTest : public ParametersAttributesTest,
                             public ::testing::WithParamInterface<RefusalCase>
{
};

// The first read checks the message and its source. Where a line is given, a second read compares
// the entire text, line number included, so these numbers have to match what the reader reports.
TEST_P(ParameterRefusalTest, RefusesWithItsMessage)
{
    const RefusalCase& c = GetParam();
    Shared().mStrictParamIds = c.strict;
    // Must happen before the first read, since SetUp has already defined the constant.
    if (!c.declareIndex)
        Shared().mTextConstants.erase("PARAM_IDX");
    const Xml xml(c.xml);
    ExpectFailure([&] { ParametersAttributes::ReadParameterAttributes(*xml.Root(), "knob", Shared()); },
                  c.message, kAttributesSource);
    if (c.line == 0)
        return;
    try
    {
        ParametersAttributes::ReadParameterAttributes(*xml.Root(), "knob", Shared());
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  std::string(c.message) + "(" + kAttributesSource + ":" + std::to_string(c.line) + ")");
    }
}

// The element with 77 is accepted as id 77 in the table above and refused here, because strict
// mode drops the fallback to a number. The multi-param cases each lack one of the three things a
// template needs: the minimum, the maximum or the index constant.
INSTANTIATE_TEST_SUITE_P(
    ParametersAttributes, ParameterRefusalTest,
    ::testing::Values(
        RefusalCase{"StrictUnknownName", "<knob param='Nothing'/>", true, true, "Param id not found Nothing",
                    48},
        RefusalCase{"StrictUnknownNumber", "<knob param='77'/>", true, true, "Param id not found 77", 48},
        RefusalCase{"MultiParamWithoutMinimum", "<knob multi-param='Osc PARAM_IDX' param-idx-max='2'/>",
                    false, true, "Attribute (param-idx-min) required not defined", 108},
        RefusalCase{"MultiParamWithoutMaximum", "<knob multi-param='Osc PARAM_IDX' param-idx-min='1'/>",
                    false, true, "Attribute (param-idx-max) required not defined", 113},
        RefusalCase{"MultiParamWithoutIndexConstant",
                    "<knob multi-param='Osc PARAM_IDX' param-idx-min='1' param-idx-max='2'/>", false, false,
                    "PARAM_IDX need to be defined as string when using multi-param", 128},
        RefusalCase{"MultipleParamsWithoutParam",
                    "<knob><params><multiple_params title='x'/></params></knob>", false, true,
                    "Attribute (param) required not defined", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Called directly, this reader treats a missing param as an error, whereas the full record reader
// accepts an element without any reference and returns -1. The null argument means that no style
// is there to supply the attribute.
TEST_F(ParametersAttributesTest, ReadParamIdAttributeRefusesAMissingAttribute)
{
    const Xml xml("<knob/>");
    ExpectFailure([&] { ParametersAttributes::ReadParamIdAttribute(*xml.Root(), "knob", nullptr, Shared()); },
                  "No parameter attribute for node knob", kAttributesSource);
    try
    {
        ParametersAttributes::ReadParamIdAttribute(*xml.Root(), "knob", nullptr, Shared());
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  std::string("No parameter attribute for node knob(") + kAttributesSource + ":34)");
    }
}

// The name "a" stands at 0 and 3 and gives 0. An empty string is looked up like any other name, so
// it is found at 1 here and gives -1 in a record without names.
TEST_F(ParametersAttributesTest, FindParamNameGivesTheFirstEqualPosition)
{
    ParametersAttributes record;
    record.paramNames = {"a", "", "b", "a"};
    EXPECT_EQ(record.FindParamName("a"), 0);
    EXPECT_EQ(record.FindParamName("b"), 2);
    EXPECT_EQ(record.FindParamName(""), 1);
    EXPECT_EQ(record.FindParamName("c"), -1);
    EXPECT_EQ(ParametersAttributes().FindParamName(""), -1);
}

// The listed ids win whenever there are any, in their own order, and the single reference is then
// left out. Id 0 is a real parameter, so the test for a missing reference has to be against -1 and
// not against zero.
TEST_F(ParametersAttributesTest, AWidgetBindsItsListedIdsElseItsSingleReference)
{
    struct Case
    {
        const char* mWhat;
        std::vector<std::uint32_t> mListed;
        std::int32_t mCurrent;
        std::vector<std::uint32_t> mBound;
    };
    const Case cases[] = {
        {"a list and a reference: the list", {7u, 3u}, 12, {7u, 3u}},
        {"a list alone", {5u}, -1, {5u}},
        {"a reference alone", {}, 12, {12u}},
        {"a reference to id 0", {}, 0, {0u}},
        {"neither", {}, -1, {}},
    };
    for (const Case& c : cases)
    {
        ParametersAttributes record;
        record.paramIds = c.mListed;
        record.currentParamId = c.mCurrent;
        EXPECT_EQ(record.ListedOrCurrentIds(), c.mBound) << c.mWhat;
    }
}

// ---- Binding a widget ----

class BoundWidget : public SmartComponent, public IViewControlled
{
public:
    // SmartComponent is the first base, so the widget part of this exists before it is handed to
    // IViewControlled.
    BoundWidget(UIBuilder& builder, const std::vector<std::uint32_t>& ids)
        : SmartComponent("widget"), IViewControlled(&builder, ids, this)
    {
    }
    // Required by the interface; these tests look at the bindings and not at value changes.
    void OnParameterChanged(std::uint32_t) override {}
};

// Adds parameters that a widget can really be bound to, on top of the name table of the base
// fixture.
class InitViewControlledTest : public ParametersAttributesTest
{
protected:
    void SetUp() override
    {
        ParametersAttributesTest::SetUp();
        // Each id gets a display name built from it, so 13 is "P13" and a controller can be
        // recognised by its name. An id outside this list has no parameter behind it.
        for (std::uint32_t id : {5u, 12u, 13u, 21u, 22u})
            mBuilder->mParameters[id] = FakeParameter{"P" + std::to_string(id), {}, 0.0f, "", 0};
    }

    // Makes the first id the current one as well, so ids must not be empty. For kNone the
    // conversion gives -1, the value for no reference.
    ParametersAttributes Record(const std::vector<std::uint32_t>& ids)
    {
        ParametersAttributes record;
        record.paramIds = ids;
        record.currentParamId = static_cast<std::int32_t>(ids.front());
        return record;
    }

    // Goes from the selected position to the id bound there. The position must be valid, since a
    // negative one would turn into a huge index.
    std::uint32_t CurrentId(const BoundWidget& widget)
    {
        return widget.GetBinding(static_cast<std::size_t>(widget.GetCurrentParamIndex())).paramId;
    }

    // Filled by InitViewControlled with what belongs to the widget besides its bindings: the macro
    // controller and the tooltip name.
    ViewControlledExtras mExtras;
};

// The widget starts on 13. After the rebuild the same id sits at position 1 of 12, 13, 21, so the
// selection moves to 1 instead of falling back to 0.
TEST_F(InitViewControlledTest, RebuildKeepsThePreviouslyFirstParameterSelected)
{
    BoundWidget widget(*mBuilder, {13});
    const Xml xml("<knob/>");
    ParametersAttributes::InitViewControlled(*xml.Root(), "widget", Shared(), Record({12, 13, 21}), widget,
                                             true, mExtras);
    ASSERT_EQ(widget.GetBindingCount(), 3u);
    EXPECT_EQ(widget.GetBinding(0).paramId, 12u);
    EXPECT_EQ(widget.GetBinding(2).paramId, 21u);
    EXPECT_EQ(widget.GetCurrentParamIndex(), 1);
    EXPECT_EQ(CurrentId(widget), 13u);
}

// Id 5 is not among 21 and 22, so there is nothing to keep and position 0 is selected.
TEST_F(InitViewControlledTest, RebuildSelectsTheFirstWhenThePreviousIsGone)
{
    BoundWidget widget(*mBuilder, {5});
    const Xml xml("<knob/>");
    ParametersAttributes::InitViewControlled(*xml.Root(), "widget", Shared(), Record({21, 22}), widget, true,
                                             mExtras);
    EXPECT_EQ(widget.GetCurrentParamIndex(), 0);
    EXPECT_EQ(CurrentId(widget), 21u);
}

// The record lists kNone, which has no parameter behind it, so the rebuild must throw.
TEST_F(InitViewControlledTest, RebuildOntoNoParameterIsRefused)
{
    BoundWidget widget(*mBuilder, {5});
    const Xml xml("<knob/>");
    try
    {
        ParametersAttributes::InitViewControlled(*xml.Root(), "widget", Shared(), Record({kNone}), widget,
                                                 true, mExtras);
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        // The start and the end of the message are checked separately, which leaves the id printed
        // between them open.
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("Default Parameter (", 0), 0u) << text;
        EXPECT_NE(text.find(") not found (jucevelkarolib/src/DeclarativeUI/IViewControlled:176)"),
                  std::string::npos)
            << text;
    }
}

// With the rebuild flag off, the ids in the record are ignored and the widget keeps the one
// binding it was constructed with.
TEST_F(InitViewControlledTest, WithoutRebuildTheBindingsStay)
{
    BoundWidget widget(*mBuilder, {5});
    const Xml xml("<knob/>");
    ParametersAttributes::InitViewControlled(*xml.Root(), "widget", Shared(), Record({21, 22}), widget, false,
                                             mExtras);
    ASSERT_EQ(widget.GetBindingCount(), 1u);
    EXPECT_EQ(widget.GetBinding(0).paramId, 5u);
}

// The extras are filled even though no rebuild is asked for. The macro id comes from the element,
// where Resonance resolves to 13 and so to the controller named "P13". The tooltip name comes from
// the style, and its text constant CUT is replaced to give "Filter Cutoff".
TEST_F(InitViewControlledTest, MacroControllerAndTooltipNameComeFromTheElement)
{
    BoundWidget widget(*mBuilder, {5});
    const Xml style("<s param-tooltip-name='Filter CUT'/>");
    Shared().mStyles.Insert("named", *style.Root());
    const Xml xml("<knob macro-param-id='Resonance' predefined-style='named'/>");
    ParametersAttributes::InitViewControlled(*xml.Root(), "widget", Shared(), Record({5}), widget, false,
                                             mExtras);
    EXPECT_EQ(mExtras.secondaryParamId, 13);
    ASSERT_NE(mExtras.secondaryController, nullptr);
    EXPECT_EQ(mExtras.secondaryController->GetDisplayName(), "P13");
    EXPECT_EQ(mExtras.paramTooltipName, "Filter Cutoff");
}

// Registration needs both a manager and the record's tooltip switch; if either is missing, the
// popup flag stays unset even with a popup value of 1. When it does register, 1 and 0 become true
// and false, while 2 leaves the flag empty, so "not given" stays distinct from "off".
TEST_F(ParametersAttributesTest, TooltipRegistrationFollowsTheRecord)
{
    struct Case
    {
        bool manager;
        bool tooltip;
        std::int32_t popup;
        bool registers;
        std::optional<bool> flag;
    };
    const Case cases[] = {
        {false, true, 1, false, std::nullopt}, {true, false, 1, false, std::nullopt},
        {true, true, 2, true, std::nullopt},   {true, true, 1, true, true},
        {true, true, 0, true, false},
    };
    // Only compared with null: the manager's type stays opaque here.
    const auto* someManager = reinterpret_cast<const Velkaro::JuceVelkaroLib::ParamTooltipManager*>(&cases);
    for (const Case& c : cases)
    {
        ParametersAttributes record;
        record.paramTooltip = c.tooltip;
        record.tooltipPopup = c.popup;
        ViewControlledExtras extras;
        EXPECT_EQ(ParametersAttributes::ApplyParamTooltip(c.manager ? someManager : nullptr, record, extras),
                  c.registers);
        EXPECT_EQ(extras.tooltipPopup, c.flag);
    }
}

} // namespace
} // namespace BuilderTest
