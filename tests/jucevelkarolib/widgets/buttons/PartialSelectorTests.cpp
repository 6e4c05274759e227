/*
 * Checks a selector over three partials whose look follows four groups of parameters: the active
 * partial, then selection, dimming and solo switches. Element writes the markup, BuildSelector
 * builds it and records the status signal, and the tests change parameters through the builder as
 * a host would. Results are read from item colours, recorded statuses and the gesture log.
 * Parameter ids and item titles count partials from 1, while GetItem and the status signal count
 * from 0.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/ComponentFlasher.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/widgets/buttons/PartialSelector.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::PartialSelector;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// These four must match the strings in Colours(), because the tests compare the exact ARGB value
// of an item's background.
constexpr std::uint32_t kDefault = 0xFF101010u;
constexpr std::uint32_t kHover = 0xFF202020u;
constexpr std::uint32_t kSelected = 0xFF303030u;
constexpr std::uint32_t kActive = 0xFF404040u;

// Three partials: the active partial (id 1, none + 3 values), selection
// 2..4, dimming 5..7, solo 8..10.
class PartialSelectorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[1] = WidgetParam{"Active", {"None", "1", "2", "3"}};
        for (std::uint32_t id = 2; id <= 10; ++id)
            mTable.parameters[id] = WidgetParam{"P" + std::to_string(id)};
    }

    // Parameters 1 to lastParam are bound in order, so 10 gives every group and 4 stops after the
    // selection switches. Three items are written whatever partials says, which lets the tests ask
    // for a count out of range. Item i starts at x = 30 * (i - 1), that is 0, 30 and 60.
    static std::string Element(const std::string& attributes, int lastParam = 10, int partials = 3)
    {
        std::string text = R"(<partialselector title="ps" x="0" y="0" w="90" h="30" nb-partial=")" +
                           std::to_string(partials) + R"(" )" + attributes + ">";
        for (int id = 1; id <= lastParam; ++id)
            text += R"(<multiple_params param=")" + std::to_string(id) + R"(" title="p)" +
                    std::to_string(id) + R"("/>)";
        for (int i = 1; i <= 3; ++i)
            text += R"(<smartcomponent title="ps_Item_)" + std::to_string(i) + R"(" x=")" +
                    std::to_string(30 * (i - 1)) + R"(" y="0" w="30" h="30"/>)";
        return text + "</partialselector>";
    }

    static std::string Colours()
    {
        return R"(partial-default-color="FF101010" partial-hover-color="FF202020" )"
               R"(partial-selected-color="FF303030" partial-active-color="FF404040")";
    }

    // The status signal is connected after the build, so mStatus misses whatever was sent while
    // the selector was being set up.
    PartialSelector* BuildSelector(const std::string& attributes, int lastParam = 10)
    {
        if (!Build(Element(attributes, lastParam)))
            return nullptr;
        auto* selector = Widget<PartialSelector>("ps");
        UI::SignalSlotEntry entry;
        if (selector != nullptr && selector->GetSignal("PartialSelect_ItemStatus", entry))
            boost::any_cast<UI::SignalOf<UI::e_void_int_int>*>(entry.value)
                ->connect([this](int item, int status) { mStatus.emplace_back(item, status); });
        return selector;
    }

    std::uint32_t Colour(PartialSelector& selector, int item)
    {
        return selector.GetItem(item)->GetBackgroundColour().getARGB();
    }

    // Returns the text unchanged when what is not found.
    static std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with)
    {
        const std::size_t at = text.find(what);
        return at == std::string::npos ? text : text.replace(at, what.size(), with);
    }

    // Pairs of item index, from 0, and status: 0 goes with the default colour, 1 with the selected
    // and 2 with the hover colour.
    std::vector<std::pair<int, int>> mStatus;
};

TEST_F(PartialSelectorTest, BadElementsAreRefused)
{
    // An image path needs a default image suffix beside it, and the counts 13 and 0 lie just
    // outside the accepted range of 1 to 12.
    const std::pair<std::string, const char*> cases[] = {
        {Element(R"(partial-img-path="img")"), "Partial Editor - Missing default image suffix"},
        {Element("", 10, 13), "nb-partial must be between 1 and 12"},
        {Element("", 10, 0), "nb-partial must be between 1 and 12"},
    };
    for (const auto& [element, message] : cases)
    {
        EXPECT_FALSE(Build(element)) << element;
        EXPECT_NE(mBuilder->GetLastError().find(message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(PartialSelectorTest, TheActivePartialAndTheSelectionAreWrittenInOneGesture)
{
    // Set before the build, so the selector has to pick it up while it is being built. 0.7 * 3 is
    // 2.1, which rounds to item 2, or index 1 when counted from 0.
    mTable.parameters[1].value = 0.7f; // index 2: partial 2
    PartialSelector* selector = BuildSelector(Colours());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(selector->GetActiveIndex(), 1);
    // Index 1 of 4 items gives (1 + 1) / (4 - 1), so the 0.7 set above is replaced by the exact
    // value of its item.
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 2.0f / 3.0f) << "partial k as (k + 1) / (S - 1)";
    EXPECT_FLOAT_EQ(mTable.parameters[3].value, 1.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 0.0f);
    ExpectBalancedGestures(mTable.log);
    // Every begin comes before the first set and every end after the last one, so the four writes
    // form one overlapping gesture and not four in a row.
    const GestureLog expected{"begin 1",     "begin 2",     "begin 3",     "begin 4",
                              "set 1 0.667", "set 2 0.000", "set 3 1.000", "set 4 0.000",
                              "end 1",       "end 2",       "end 3",       "end 4"};
    EXPECT_EQ(mTable.log, expected);
    EXPECT_EQ(Colour(*selector, 1), kActive);
    EXPECT_EQ(Colour(*selector, 0), kDefault);
    mBuilder->Change(1, 0.9f); // partial 3 active, from the host
    EXPECT_EQ(Colour(*selector, 2), kActive);
    // Building the selector wrote parameter 3 as 1, so partial 2 falls back to the selected colour
    // and not to the default.
    EXPECT_EQ(Colour(*selector, 1), kSelected) << "the partial active before shows its own state again";
    mBuilder->Change(1, 0.1f); // none
    EXPECT_EQ(Colour(*selector, 2), kDefault) << "no partial is active";
}

TEST_F(PartialSelectorTest, DimmingAndSoloDecideWhichPartialsAreShownNormally)
{
    PartialSelector* selector = BuildSelector(Colours());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    // For partial k the switches are 1 + k for selection, 4 + k for dimming and 7 + k for solo.
    // Parameter 6 therefore dims partial 2, and parameter 10 solos partial 3.
    mBuilder->Change(2, 1.0f);
    EXPECT_EQ(Colour(*selector, 0), kSelected);
    mStatus.clear();
    mBuilder->Change(6, 1.0f); // partial 2 dimmed
    EXPECT_FALSE(selector->IsAnySolo());
    // One change reports every item again. Item 0 is switched on and sends 1; item 1 is dimmed and
    // item 2 is switched off, and both send 0.
    EXPECT_EQ(mStatus, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}}));
    mBuilder->Change(10, 1.0f); // partial 3 soloed: partial 2 dimmed by it too, 3 normal
    EXPECT_TRUE(selector->IsAnySolo());
    mBuilder->Change(6, 0.0f);
    EXPECT_EQ(Colour(*selector, 1), kDefault);

    // Hover shows only on normally shown partials.
    selector->GetItem(2)->SetForcedHover(true);
    selector->UpdateItemStatus(2);
    EXPECT_EQ(Colour(*selector, 2), kHover);
    EXPECT_EQ(mStatus.back(), std::make_pair(2, 2));
    // Partial 2 is no longer dimmed by its own switch, so status 0 under a forced hover can only
    // come from the solo of partial 3.
    selector->GetItem(1)->SetForcedHover(true);
    selector->UpdateItemStatus(1);
    EXPECT_EQ(mStatus.back(), std::make_pair(1, 0)) << "dimmed by the solo of partial 3";
}

TEST_F(PartialSelectorTest, WithAlphasEachPartialKeepsItsOwnColours)
{
    // Every item has its own foreground (alpha 0x80) and drawable colour.
    std::string element = Element("uses-alphas=\"1\" " + Colours());
    // The closing quote is part of the search text, so the new attributes land after the complete
    // title attribute.
    for (const char* item : {"ps_Item_1\"", "ps_Item_2\"", "ps_Item_3\""})
        element =
            ReplaceFirst(element, item, std::string(item) + R"( fg-color="80FF0000" bg-color="FF00FF00")");
    mTable.parameters[1].value = 0.7f; // partial 2 active
    ASSERT_TRUE(Build(element)) << mBuilder->GetLastError();
    auto* selector = Widget<PartialSelector>("ps");
    ASSERT_NE(selector, nullptr);
    // White with an alpha of 0: nothing of the foreground is seen.
    constexpr std::uint32_t kOff = 0x00FFFFFFu;
    SmartComponent& active = *selector->GetItem(1);
    EXPECT_EQ(active.GetForegroundColour().getARGB(), 0x80FF0000u) << "the active partial shows its own";
    // Three quarters of the alpha 0x80 is 128 * 3 / 4 = 96, or 0x60.
    EXPECT_EQ(active.GetBorderColour().getARGB(), 0x60FF0000u) << "outlined at three quarters of its alpha";
    EXPECT_FLOAT_EQ(active.GetEffectiveBorderThickness(), 1.0f);
    EXPECT_EQ(selector->GetItem(0)->GetForegroundColour().getARGB(), kOff);

    mBuilder->Change(2, 1.0f);
    EXPECT_EQ(Colour(*selector, 0), 0xFF00FF00u) << "switched on: its own drawable colour";
    mBuilder->Change(1, 0.9f); // partial 3 active
    EXPECT_EQ(active.GetForegroundColour().getARGB(), kOff) << "no longer active";
    EXPECT_EQ(selector->GetItem(2)->GetForegroundColour().getARGB(), 0x80FF0000u);
}

TEST_F(PartialSelectorTest, ImagesFollowTheStatusAndBlinkOnlyExistingItems)
{
    PartialSelector* selector =
        BuildSelector(R"(partial-img-path="strip" partial-default-img="_d" partial-active-img="_a")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    EXPECT_TRUE(selector->UsesImages());
    // The path joins the folder, the partial's number counted from 1, the suffix and ".png", so
    // index 0 gives "1_d".
    EXPECT_EQ(selector->ImagePath(0, "_d"), "strip/1_d.png");

    // Valid indexes are 0 to 2. The value 3 is one past the end, and 12 is past even the largest
    // count a selector accepts.
    for (int bad : {-1, 3, 12, 1000})
        selector->Blink(bad);
    EXPECT_FALSE(selector->isTimerRunning());
    selector->Blink(0);
    EXPECT_TRUE(selector->isTimerRunning());
    EXPECT_EQ(selector->getTimerInterval(), 200);
    // Four ticks bring the counter to 0 but leave the timer running; the fifth tick is the one
    // that stops it.
    for (int tick = 0; tick < 4; ++tick)
        selector->timerCallback();
    EXPECT_EQ(selector->GetBlinkCounter(0), 0);
    EXPECT_TRUE(selector->isTimerRunning());
    selector->timerCallback();
    EXPECT_FALSE(selector->isTimerRunning());
}

TEST_F(PartialSelectorTest, FlashingBuildsAFlasherOverEveryItem)
{
    // The 4 binds the active partial and the three selection switches only, so the dimming and
    // solo groups are absent.
    PartialSelector* selector = BuildSelector(Colours() + R"( flash-partial="1")", 4);
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    ASSERT_NE(selector->GetFlasher(), nullptr);
    EXPECT_EQ(selector->GetFlasher()->GetEntries().size(), 3u);
    EXPECT_EQ(selector->GetFlasher()->GetListenerName(), "flash-box-opt-ps");
    EXPECT_EQ(selector->GetFlasher()->mFadeInSteps, 2u);
    mBuilder->Change(4, 1.0f); // no dimming or solo parameters: nothing breaks
    EXPECT_EQ(Colour(*selector, 2), kSelected);
}

} // namespace
