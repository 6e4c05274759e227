/*
 * Builds a few widgets and a param_block_selector from XML, changes the selector's parameter, and
 * checks which parameter ids the widgets are bound to afterwards. Each block pattern contains the
 * macro BLOCK_IDX; the ids it gives for neighbouring block numbers fix where a block starts and
 * how far a binding moves per block. A change travels from the builder to the selector, which
 * rebinds its targets and emits its signals around the switch. Other tests call Block::Read
 * directly or check the exact text of refused declarations.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/presets/ParamBlockSelector.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ParamBlockSelector;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Parameter 1 chooses among five blocks. Pattern "BLOCK_IDX0" names ids 10,
// 20, ... (stride 10), pattern "1BLOCK_IDX00" ids 1100, 1200, ... (stride
// 100). Widgets a, b (10, 11), a box holding c (12) and d (13), and e (1100).
class ParamBlockSelectorTest : public WidgetFixture
{
protected:
    // Ids 10..99 serve the pattern with stride 10, and 1100..1600 in steps of 100 the one with
    // stride 100. Id 5 lies below both patterns and gives the widget "stray" a parameter that fits
    // no block.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[1] = WidgetParam{"selector", {"1", "2", "3", "4", "5"}, 0.0f};
        for (std::uint32_t id = 10; id < 100; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id)};
        for (std::uint32_t id = 1100; id < 1700; id += 100)
            mTable.parameters[id] = WidgetParam{"q" + std::to_string(id)};
        mTable.parameters[5] = WidgetParam{"outside"};
    }

    // Returns false when the declaration is refused. The action text holds the selector and the
    // extra text adds widgets next to the standard ones. Pointers and references taken from the
    // earlier builder, including its shared data, are invalid after this call.
    bool BuildWith(const std::string& action, const std::string& extra = "")
    {
        // The builder holds a raw pointer to the root, so it is destroyed before the root is
        // replaced.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        return Build(R"(<paramtext title="a" param="10" x="0" y="0" w="80" h="20"/>)"
                     R"(<paramtext title="b" param="11" x="0" y="30" w="80" h="20"/>)"
                     R"(<smartcomponent title="box" x="100" y="0" w="200" h="100">)"
                     R"(<paramtext title="c" param="12" x="0" y="0" w="80" h="20"/>)"
                     R"(<smartcomponent title="inner" x="0" y="30" w="100" h="60">)"
                     R"(<paramtext title="d" param="13" x="0" y="0" w="80" h="20"/></smartcomponent>)"
                     R"(</smartcomponent>)"
                     R"(<paramtext title="e" param="1100" x="0" y="60" w="80" h="20"/>)"
                     R"(<paramtext title="stray" param="5" x="0" y="90" w="80" h="20"/>)" +
                         extra,
                     action);
    }

    // Expects a successful build whose selector has the title "s".
    ParamBlockSelector* Selector()
    {
        return dynamic_cast<ParamBlockSelector*>(mBuilder->GetShared().mActions.at("s"));
    }

    // Reads the first binding only, and needs a widget that exists and is an IViewControlled,
    // since the cast result is used unchecked.
    std::uint32_t IdOf(const std::string& widget)
    {
        return dynamic_cast<UI::IViewControlled*>(Component(widget))->GetBinding(0).paramId;
    }

    // Item k of the five.
    void Choose(int item) { mBuilder->Change(1, (static_cast<float>(item) + 0.5f) / 5.0f); }

    // Must be called after BuildWith, because the connections belong to the selector of that
    // build. Both signals append to one list, so their relative order can be checked.
    void Listen(ParamBlockSelector& selector)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(selector.GetSignal("BlockUpdating", entry));
        boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
            ->connect([this](int v) { mSignals.push_back("updating " + std::to_string(v)); });
        ASSERT_TRUE(selector.GetSignal("BlockUpdated", entry));
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
            ->connect([this] { mSignals.push_back("updated"); });
    }

    std::vector<std::string> mSignals;
};

// Runs through declarations that must be refused with a specific message, then calls Block::Read
// directly for two errors that depend on text constants set by hand.
TEST_F(ParamBlockSelectorTest, DeclarationErrorsNameWhatIsWrong)
{
    const std::string start = R"(<param_block_selector title="s" param="1" )";
    // In the overlap case BLOCK_IDX0 gives the block 10..19 and 1BLOCK_IDX gives ids 11 and 12,
    // hence a block holding 11 alone. The nine zeros give a stride of 1000000000, which five
    // blocks would take to 5000000000, beyond 32 bits.
    const struct
    {
        std::string element;
        std::string message;
    } cases[] = {
        {start + R"(block-start-param="10"/>)", "s: block-start-param attribute MUST contain the BLOCK_IDX "
                                                "macro. It's required to compute the block size."},
        {start + R"(block-start-param="BLOCK_IDXBLOCK_IDX"/>)",
         "s: block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE."},
        {start + R"(/>)", "s: param_block_selector needs at least one block-start-param attribute."},
        {start + R"(block-start-param="BLOCK_IDX0"><smartcomponent title="nobody"/></param_block_selector>)",
         "s: smartcomponent nobody not found."},
        {start + R"(block-start-param="BLOCK_IDX0"><smartcomponent title="box"/></param_block_selector>)",
         "s: if include-children is false, smartcomponent \"box\" must be a IViewControlled."},
        {start +
             R"(block-start-param="BLOCK_IDX0"><smartcomponent title="a" exclude="b"/></param_block_selector>)",
         "s: exclude is accepted only if include-children is true"},
        {start + R"(block-start-param="BLOCK_IDX0"><action title="nobody"/></param_block_selector>)",
         "s: action nobody not found."},
        {R"(<multienvautozoom title="z"/>)" + start +
             R"(block-start-param="BLOCK_IDX0"><action title="z"/></param_block_selector>)",
         "s: action \"z\" is not a IViewControlled."},
        {start + R"(block-start-param="BLOCK_IDX0" block-start-param="1BLOCK_IDX"/>)",
         "s: blocks managed by the same param_block_selector can't overlap !"},
        {start + R"(block-start-param="BLOCK_IDX000000000"/>)",
         "s: Block size is way too big, there must be a problem in the parameters you gave."},
        {R"(<param_block_selector title="s2" param="1" block-start-param="BLOCK_IDX0"/>)" + start +
             R"(block-start-param="BLOCK_IDX0"><action title="s2" include-children="1"/></param_block_selector>)",
         "s: include-children is not accepted on actions."},
        {start + R"(block-start-param="BLOCK_IDX0"><smartcomponent title="stray"/></param_block_selector>)",
         "ParamBlockSelector 's': Bad parameter in target \"stray\":\n  Got param outside (id 5).\n  But "
         "expected a "
         "param between p10 (id 10) and p20 (id 20).\n  You might want to add \"stray\" to the exclude list, "
         "or check "
         "the block-start-param attributes.\n"},
    };
    for (const auto& c : cases)
    {
        // The overlap needs a target inside both blocks.
        const std::string element = c.message.find("overlap") != std::string::npos
                                        ? c.element.substr(0, c.element.size() - 2) +
                                              R"(><smartcomponent title="b"/></param_block_selector>)"
                                        : c.element;
        EXPECT_FALSE(BuildWith(element)) << element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
        // The macro has to be removed on the error path as well. If it stayed defined, the next
        // Read on the same shared data would be refused, as the last check of this test shows.
        EXPECT_EQ(mBuilder->GetShared().mTextConstants.count("BLOCK_IDX"), 0u)
            << "the macro is never left defined";
    }
    // These are the constants of the builder left by the last refused declaration; it is still
    // usable for direct reads.
    auto& constants = mBuilder->GetShared().mTextConstants;
    // The pattern ZBLOCK_IDX becomes Z1 for block 1 and Z2 for the one after it. The constants
    // turn these into 20 and 10, so the ids would go down from one block to the next.
    constants["Z1"] = "20";
    constants["Z2"] = "10";
    try
    {
        ParamBlockSelector::Block::Read("ZBLOCK_IDX", "s", 1, mBuilder->GetShared(), "here");
        // Records the failure without throwing, so the handler below doesn't swallow it.
        ADD_FAILURE() << "a stride that does not grow is refused";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("s: bad parameter. '20' is greater than '10'"),
                  std::string::npos)
            << error.what();
    }
    // Any existing value is enough for the refusal, which protects a constant of that name from
    // being overwritten.
    constants["BLOCK_IDX"] = "x";
    try
    {
        ParamBlockSelector::Block::Read("BLOCK_IDX0", "s", 1, mBuilder->GetShared(), "here");
        ADD_FAILURE() << "a macro that is already a constant is refused";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_NE(std::string(error.what())
                      .find("s: macro BLOCK_IDX is already defined. Can't use param_block_selector :("),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(ParamBlockSelectorTest, BlockNumbersAreDecimalAndIdsAreCheckedIn64Bits)
{
    // This reference belongs to the present builder, so it is used only before BuildWith replaces
    // that builder further down.
    auto& shared = mBuilder->GetShared();
    // The size is the distance to the following block: "90" for number 9 and "100" for number 10
    // give 10. Numbers passed to Read start at 1 here, whereas the selector's index starts at 0.
    const auto block = ParamBlockSelector::Block::Read("BLOCK_IDX0", "s", 9, shared, "here");
    EXPECT_EQ(block.firstId, 90u) << "block nine is \"9\", block ten \"10\"";
    EXPECT_EQ(block.size, 10);
    // The range includes its first id and excludes the next block's: 90..99 belong to it, 100 does
    // not.
    EXPECT_FALSE(block.Contains(-1));
    EXPECT_FALSE(block.Contains(100));
    EXPECT_TRUE(block.Contains(99));
    // Three thousand items with a stride of 1000000 would reach 3000000000, which is more than a
    // signed 32-bit integer holds.
    mTable.parameters[1].items.assign(3000, "x");
    mTable.parameters[1000000] = WidgetParam{"far"};
    mTable.parameters[2000000] = WidgetParam{"farther"};
    EXPECT_FALSE(
        BuildWith(R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX000000"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("s: Block size is way too big"), std::string::npos)
        << mBuilder->GetLastError();
}

// The plug-in's own parameters carry the top bit, so their ids read negative
// as the resolver's int32; they are blocks like any other, and only -1 means
// an unknown name.
TEST_F(ParamBlockSelectorTest, ParametersWithTheTopBitSetAreBlocksToo)
{
    auto& shared = mBuilder->GetShared();
    // The resolver is replaced by one that knows two names. Cast to int32, 0x80000006 is
    // -2147483642, so a test for negative results would wrongly reject it.
    shared.mGetParamId = [](const std::string&, const std::string& text, bool&) -> std::int32_t
    {
        if (text == "own1")
            return static_cast<std::int32_t>(0x80000006u);
        if (text == "own2")
            return static_cast<std::int32_t>(0x80000007u);
        return -1;
    };
    const auto block = ParamBlockSelector::Block::Read("ownBLOCK_IDX", "s", 1, shared, "here");
    // The id comes back unsigned with its top bit intact, and the size is the difference of the
    // two ids, 7 - 6.
    EXPECT_EQ(block.firstId, 0x80000006u);
    EXPECT_EQ(block.size, 1);
    // Reading block 2 also needs the id of block 3 to measure the size, and own3 resolves to -1.
    EXPECT_THROW(ParamBlockSelector::Block::Read("ownBLOCK_IDX", "s", 2, shared, "here"), Velkaro::CException)
        << "own3 is unknown";
}

TEST_F(ParamBlockSelectorTest, TargetsMoveByTheStrideOfTheirOwnPattern)
{
    // Covers three ways of naming targets: a widget directly, the children of a container, and an
    // excluded subtree. Excluding "inner" also leaves out d inside it.
    ASSERT_TRUE(BuildWith(
        R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX0" )"
        R"(block-start-param="1BLOCK_IDX00"><smartcomponent title="a"/><smartcomponent title="box" )"
        R"(include-children="1" exclude="inner"/><smartcomponent title="e"/></param_block_selector>)"))
        << mBuilder->GetLastError();
    ParamBlockSelector* selector = Selector();
    ASSERT_NE(selector, nullptr);
    // The third target is e, listed directly.
    ASSERT_EQ(selector->GetTargets().size(), 3u) << "a, c; d is excluded with its parent";
    Listen(*selector);
    // Written before the switch, so that a widget rebound to 30 has a value to pick up that
    // differs from the one it showed.
    mTable.parameters[30].value = 0.3f;
    // Two blocks on from the start: a goes from 10 to 10 + 2 x 10 = 30 and e from 1100 to 1100 + 2
    // x 100 = 1300.
    Choose(2);
    EXPECT_EQ(IdOf("a"), 30u);
    EXPECT_EQ(IdOf("c"), 32u);
    EXPECT_EQ(IdOf("d"), 13u);
    EXPECT_EQ(IdOf("e"), 1300u);
    EXPECT_EQ(IdOf("b"), 11u) << "not a target";
    // BlockUpdating is emitted twice, with 1 before the targets are moved and 0 after, and
    // BlockUpdated follows last. A listener can use the argument to bracket the switch.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"updating 1", "updating 0", "updated"}));
    EXPECT_EQ(selector->GetCurrentIndex(), 2);
    // The widget reads its new parameter.
    EXPECT_FLOAT_EQ(dynamic_cast<UI::IViewControlled*>(Component("a"))->GetParamValue(30), 0.3f);

    mSignals.clear();
    Choose(2);
    EXPECT_TRUE(mSignals.empty()) << "the current block again does nothing";
    Choose(0);
    EXPECT_EQ(IdOf("a"), 10u);
    EXPECT_EQ(IdOf("e"), 1100u);
}

TEST_F(ParamBlockSelectorTest, LimitsAndTheNoneItem)
{
    // With param-first-item-none, item k stands for block k - 1. The limit counts blocks, not
    // items: max-block 3 allows blocks 0..2, which are items 1..3.
    ASSERT_TRUE(
        BuildWith(R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX0" max-block="3" )"
                  R"(param-first-item-none="1"><smartcomponent title="a"/></param_block_selector>)"))
        << mBuilder->GetLastError();
    ParamBlockSelector* selector = Selector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetMaxIndex(), 2);
    Choose(0);
    EXPECT_EQ(IdOf("a"), 10u) << "item 0 selects nothing";
    Choose(3);
    EXPECT_EQ(IdOf("a"), 30u) << "item 3 is block 2";
    // An item beyond the limit leaves the targets where they are; they are not moved to the last
    // valid block.
    Choose(4);
    EXPECT_EQ(IdOf("a"), 30u) << "block 3 is beyond max-block";
}

// A none item that stands for a block moves the targets back to it.
TEST_F(ParamBlockSelectorTest, TheNoneItemCanNameABlock)
{
    // Differs from the previous setup by none-item-block, which is a block index and not an item
    // number.
    ASSERT_TRUE(BuildWith(
        R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX0" )"
        R"(param-first-item-none="1" none-item-block="0"><smartcomponent title="a"/></param_block_selector>)"))
        << mBuilder->GetLastError();
    // The targets have to leave block 0 first, otherwise item 0 could not be seen to bring them
    // back.
    Choose(3);
    EXPECT_EQ(IdOf("a"), 30u) << "item 3 is block 2";
    Choose(0);
    EXPECT_EQ(IdOf("a"), 10u) << "item 0 is block 0";
}

TEST_F(ParamBlockSelectorTest, EachParameterMovesByItsOwnStrideForwardAndBack)
{
    ASSERT_TRUE(BuildWith(R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX0" )"
                          R"(block-start-param="1BLOCK_IDX00"><smartcomponent title="a"/>)"
                          R"(<smartcomponent title="e"/></param_block_selector>)"))
        << mBuilder->GetLastError();
    // The steps go up, down by two, back to the start and then across the whole range. A move that
    // added the stride to the wrong starting point would show in a later step, since the bindings
    // are carried over from one case to the next.
    const struct
    {
        int item;
        std::uint32_t a;
        std::uint32_t e;
    } moves[] = {{2, 30, 1300}, {3, 40, 1400}, {1, 20, 1200}, {0, 10, 1100}, {4, 50, 1500}};
    for (const auto& m : moves)
    {
        Choose(m.item);
        EXPECT_EQ(Selector()->GetCurrentIndex(), m.item);
        EXPECT_EQ(IdOf("a"), m.a) << m.item;
        EXPECT_EQ(IdOf("e"), m.e) << m.item;
    }
}

// One view bound to a parameter of each pattern moves each binding by the
// stride of its own pattern.
TEST_F(ParamBlockSelectorTest, AViewOfTwoPatternsMovesEachBindingByItsOwnStride)
{
    // The softbar has 10 as its own parameter and 1100 as a nested one, so binding 0 follows the
    // first pattern and binding 1 the second.
    ASSERT_TRUE(
        BuildWith(R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX0" )"
                  R"(block-start-param="1BLOCK_IDX00"><smartcomponent title="two"/></param_block_selector>)",
                  R"(<softbar title="two" x="0" y="120" w="20" h="20" param="10" type="double">)"
                  R"(<multiple_params param="1100" title="secondary"/></softbar>)"))
        << mBuilder->GetLastError();
    auto* two = dynamic_cast<UI::IViewControlled*>(Component("two"));
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->GetBindingCount(), 2u);
    const struct
    {
        int item;
        std::uint32_t first;
        std::uint32_t second;
    } moves[] = {{2, 30, 1300}, {3, 40, 1400}, {1, 20, 1200}};
    for (const auto& m : moves)
    {
        Choose(m.item);
        // Item 3 takes the first binding to 10 + 3 x 10 = 40 and the second to 1100 + 3 x 100 =
        // 1400, although both belong to one view.
        EXPECT_EQ(two->GetBinding(0).paramId, m.first) << m.item;
        EXPECT_EQ(two->GetBinding(1).paramId, m.second) << m.item;
    }
}

// Once the editor is built, a multi-point envelope editor among the targets
// hears when a switch starts and ends; other targets are not connected.
TEST_F(ParamBlockSelectorTest, EnvelopeEditorTargetsAreToldOfEachSwitch)
{
    // The range runs to 200 because the pattern BLOCK_IDX00 reads 100 and 200 to find its stride.
    for (std::uint32_t id = 100; id <= 200; ++id)
        mTable.parameters[id] = WidgetParam{"e" + std::to_string(id)};
    // These two choose among points, so they get four items to agree with max-points="4" below.
    mTable.parameters[111].items = {"1", "2", "3", "4"};
    mTable.parameters[112].items = {"1", "2", "3", "4"};
    std::string points;
    for (int id = 100; id <= 110; ++id)
        points += R"(<multiple_params param=")" + std::to_string(id) + R"(" title="v)" + std::to_string(id) +
                  R"("/>)";
    points += R"(<multiple_params param="111" title="EnvelopLastActivePointIndex"/>)"
              R"(<multiple_params param="112" title="Env Edited Point"/>)";
    const std::string editor =
        R"(<multisegment title="env" x="0" y="120" w="400" h="100" segment-color="ffff8000" max-points="4">)" +
        points + "</multisegment>";
    // The editor is built in both cases. The second one targets a plain widget, so its count of
    // zero shows that merely having the editor in the tree connects nothing.
    const struct
    {
        std::string pattern;
        std::string target;
        std::size_t listeners;
    } cases[] = {
        {"BLOCK_IDX00", "env", 1},
        {"BLOCK_IDX0", "a", 0},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildWith(R"(<param_block_selector title="s" param="1" block-start-param=")" + c.pattern +
                                  R"("><smartcomponent title=")" + c.target + R"("/></param_block_selector>)",
                              editor))
            << mBuilder->GetLastError();
        // Nothing in the test connects to the signal, so the slots counted here were connected
        // during the build.
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(Selector()->GetSignal("BlockUpdating", entry));
        EXPECT_EQ(boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)->num_slots(), c.listeners)
            << c.target;
    }
}

TEST_F(ParamBlockSelectorTest, BadParameterListsEveryTargetRangeOnALineOfItsOwn)
{
    // Id 5 lies outside both patterns, so the message has to name both ranges: the first
    // introduced by "But expected", the next by "or between". The upper end printed is the first
    // id of the following block, 20 or 1200, which is itself no longer part of the range.
    EXPECT_FALSE(BuildWith(R"(<param_block_selector title="s" param="1" block-start-param="BLOCK_IDX0" )"
                           R"(block-start-param="1BLOCK_IDX00"><smartcomponent title="stray"/>)"
                           R"(</param_block_selector>)"));
    EXPECT_NE(mBuilder->GetLastError().find(
                  "ParamBlockSelector 's': Bad parameter in target \"stray\":\n  Got param outside (id 5).\n"
                  "  But expected a param between p10 (id 10) and p20 (id 20).\n"
                  "  or between q1100 (id 1100) and q1200 (id 1200).\n"
                  "  You might want to add \"stray\" to the exclude list, or check the block-start-param "
                  "attributes.\n(ParamBlockSelector:68)"),
              std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
