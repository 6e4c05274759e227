// The MATRIX dialog's destination menu, as a musician reaches it with the
// server's pointer: a destination picked, a source's AMOUNT knob dragged
// (which routes that source's control there), then a right-click on the
// destination lists the source ("Remove Velocity"); choosing it takes the
// routing off again, as the knob and the control's amount the host saves
// show, and the menu then says that nothing is assigned. A double-click on a
// source's AMOUNT knob, in the dialog or on the modulation page, takes its
// amount back to no modulation, a step of the history that UNDO takes back.

#include "tests/zaminput/EditHistory.h"
#include "tests/zaminput/MenuClick.h"
#include "tests/zaminput/RestoredState.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "tests/support/OpenMenuItems.h"
#include "tests/support/UndoClockAhead.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace Velkaro::ZamInputTests
{
namespace
{
using ZamTests::OnMessageThread;

// The control's destination item that routes it to FX1 MOD 1.
constexpr int kFx1Mod1Item = 8;
constexpr int kDestItems = 17;

class ZamRealModMenu : public CZamHostedEditor
{
protected:
    juce::Component* Shown(const char* name)
    {
        juce::Component* control = nullptr;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                control = mController->GetUIBuilder(0)->FindComponent(name);
                return control != nullptr && control->isShowing();
            }))
            << name << " never showed";
        return control;
    }

    // The pointer brought to rest on a shown control's centre (on the screen).
    void RestOn(const char* name, juce::Point<int>& centre)
    {
        juce::Component* control = Shown(name);
        ASSERT_NE(control, nullptr);
        OnMessageThread([&] { centre = control->getScreenBounds().getCentre(); });
        mPointer->MoveTo(centre.x + 3, centre.y + 3);
        mPointer->MoveTo(centre.x, centre.y);
    }

    // A real click (button 1) or right-click (button 3) on a control.
    void Click(const char* name, int button = 1)
    {
        juce::Point<int> centre;
        ASSERT_NO_FATAL_FAILURE(RestOn(name, centre));
        mPointer->Button(button, true);
        mPointer->Button(button, false);
    }

    // A press on a knob's centre moved up in eight steps of 5 pixels, each
    // waited for until the knob shows a higher amount, then the release.
    void DragUp(const char* name)
    {
        juce::Point<int> centre;
        ASSERT_NO_FATAL_FAILURE(RestOn(name, centre));
        mPointer->Button(1, true);
        for (int step = 1; step <= 8; ++step)
        {
            const float before = KnobValue(name);
            mPointer->MoveTo(centre.x, centre.y - 5 * step);
            ASSERT_TRUE(WaitOnMessageThread(
                [&]
                {
                    const float shown = KnobValue(name);
                    return shown > before || shown >= 1.0f;
                }))
                << "step " << step << " of the drag left " << name << " at " << KnobValue(name);
        }
        mPointer->Button(1, false);
        ASSERT_TRUE(WaitOnMessageThread(
            [] { return !juce::Desktop::getInstance().getMainMouseSource().isDragging(); }))
            << "the toolkit never took the release of the drag on " << name;
    }

    // Two clicks in a row on a knob's centre.
    void DoubleClick(const char* name)
    {
        juce::Point<int> centre;
        ASSERT_NO_FATAL_FAILURE(RestOn(name, centre));
        for (int click = 0; click < 2; ++click)
        {
            mPointer->Button(1, true);
            mPointer->Button(1, false);
        }
    }

    // Whether an open menu shows an item of that text, one it offers or a
    // disabled one (which the toolkit keeps from screen readers).
    static bool MenuHolds(const std::string& text)
    {
        bool holds = false;
        OnMessageThread(
            [&]
            {
                juce::Desktop& desktop = juce::Desktop::getInstance();
                for (int i = 0; i < desktop.getNumComponents(); ++i)
                {
                    juce::Component* window = desktop.getComponent(i);
                    if (window == nullptr || !window->isVisible())
                        continue;
                    for (juce::Component* child : window->getChildren())
                        if (juce::AccessibilityHandler* handler = child->getAccessibilityHandler())
                            holds = holds || handler->getTitle().toStdString() == text;
                }
            });
        return holds;
    }

    // The pointer onto the open menu's item, then a click it takes.
    void Choose(const std::string& text)
    {
        juce::Point<int> at;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                juce::Component* menu = nullptr;
                juce::Component* item = Testing::FindOpenMenuItem(text, menu);
                if (item == nullptr || !item->isShowing())
                    return false;
                at = item->getScreenBounds().getCentre();
                return true;
            }))
            << "no open menu shows \"" << text << "\"";
        mPointer->MoveTo(at.x + 3, at.y + 1);
        mPointer->MoveTo(at.x, at.y);
        const std::string dropped = ClickOpenMenuItemUntilTaken(*mPointer, text,
                                                                [&](const std::function<bool()>& condition)
                                                                { return WaitOnMessageThread(condition); });
        ASSERT_TRUE(dropped.empty()) << dropped;
    }

    void CloseMenus()
    {
        OnMessageThread([] { juce::PopupMenu::dismissAllActiveMenus(); });
        EXPECT_TRUE(WaitOnMessageThread([&] { return !MenuHolds("No modulation assigned"); }))
            << "the menu never closed";
    }

    // A control's destination item and amount, as the host reads them
    // ("Velocity", "AfterTouch").
    int DestItem(const std::string& control = "Velocity")
    {
        return static_cast<int>(
            std::lround(mController->GetParamValue(IdOf(control + "ControlDest")) * (kDestItems - 1)));
    }
    float Amount(const std::string& control = "Velocity")
    {
        return mController->GetParamValue(IdOf(control + "ControlAmount"));
    }

    // The value a source's AMOUNT knob shows (velocity's by default).
    float KnobValue(const char* knobName = "ModMatrix_Src1_Knob")
    {
        float shown = -1.0f;
        OnMessageThread(
            [&]
            {
                auto* knob = dynamic_cast<JuceVelkaroLib::ISlider*>(
                    mController->GetUIBuilder(0)->FindComponent(knobName));
                if (knob != nullptr)
                    shown = knob->GetViewValue(static_cast<int>(knob->GetParamIdFromIdx(0)));
            });
        return shown;
    }
};

TEST_F(ZamRealModMenu, ADestinationsMenuListsTheSourceRoutedThereAndRemovesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_NO_FATAL_FAILURE(Click("ShowModMatrix"));
    ASSERT_NO_FATAL_FAILURE(Click("ModMatrix_Dest1"));
    ASSERT_NO_FATAL_FAILURE(DragUp("ModMatrix_Src1_Knob"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return DestItem() == kFx1Mod1Item && Amount() > 0.5f; }))
        << "the drag left velocity at item " << DestItem() << " with the amount " << Amount();

    // Velocity drives FX1 MOD 1: its menu offers to remove it, and only it.
    ASSERT_NO_FATAL_FAILURE(Click("ModMatrix_Dest1", 3));
    ASSERT_TRUE(WaitOnMessageThread([&] { return MenuHolds("Remove Velocity"); }))
        << (MenuHolds("No modulation assigned") ? "the menu says nothing is assigned"
                                                : "no menu offers to remove velocity");
    EXPECT_FALSE(MenuHolds("No modulation assigned"));
    EXPECT_FALSE(MenuHolds("Remove All")) << "one source is routed there";
    ASSERT_NO_FATAL_FAILURE(Choose("Remove Velocity"));

    // The source gives the destination nothing any more: its knob shows no
    // modulation, and the control's amount, which the host saves, is 0.
    constexpr float kNoModulation = 0.5f;
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(Amount() - kNoModulation) < 1e-4f; }))
        << "velocity's amount stayed at " << Amount();
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(KnobValue() - kNoModulation) < 1e-4f; }))
        << "the knob shows " << KnobValue();

    ASSERT_NO_FATAL_FAILURE(Click("ModMatrix_Dest1", 3));
    EXPECT_TRUE(WaitOnMessageThread([&] { return MenuHolds("No modulation assigned"); }))
        << "the menu does not say that nothing is assigned";
    EXPECT_FALSE(MenuHolds("Remove Velocity"));
    CloseMenus();
}

TEST_F(ZamRealModMenu, RemoveAllTakesEverySourceRoutedThereOff)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_NO_FATAL_FAILURE(Click("ShowModMatrix"));
    ASSERT_NO_FATAL_FAILURE(Click("ModMatrix_Dest1"));
    // Each knob is dragged once the one before has routed its source, so
    // that the second drag starts from the matrix as the first left it.
    const struct
    {
        const char* mKnob;
        const char* mControl;
    } drags[] = {{"ModMatrix_Src1_Knob", "Velocity"}, {"ModMatrix_Src3_Knob", "AfterTouch"}};
    for (const auto& drag : drags)
    {
        ASSERT_NO_FATAL_FAILURE(DragUp(drag.mKnob));
        const std::string control = drag.mControl;
        ASSERT_TRUE(
            WaitOnMessageThread([&] { return DestItem(control) == kFx1Mod1Item && Amount(control) > 0.5f; }))
            << "the drag left " << control << " at item " << DestItem(control) << " with the amount "
            << Amount(control);
    }

    // Two sources drive FX1 MOD 1: the menu names each and offers both at once.
    ASSERT_NO_FATAL_FAILURE(Click("ModMatrix_Dest1", 3));
    ASSERT_TRUE(WaitOnMessageThread([&] { return MenuHolds("Remove All"); }))
        << (MenuHolds("No modulation assigned") ? "the menu says nothing is assigned"
                                                : "no menu offers to remove both sources");
    EXPECT_TRUE(MenuHolds("Remove Velocity"));
    EXPECT_TRUE(MenuHolds("Remove Aftertouch"));
    ASSERT_NO_FATAL_FAILURE(Choose("Remove All"));

    constexpr float kNoModulation = 0.5f;
    for (const auto& [control, knob] :
         {std::pair{"Velocity", "ModMatrix_Src1_Knob"}, std::pair{"AfterTouch", "ModMatrix_Src3_Knob"}})
    {
        EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(Amount(control) - kNoModulation) < 1e-4f; }))
            << control << "'s amount stayed at " << Amount(control);
        EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(KnobValue(knob) - kNoModulation) < 1e-4f; }))
            << "the knob of " << control << " shows " << KnobValue(knob);
    }

    ASSERT_NO_FATAL_FAILURE(Click("ModMatrix_Dest1", 3));
    EXPECT_TRUE(WaitOnMessageThread([&] { return MenuHolds("No modulation assigned"); }))
        << "the menu does not say that nothing is assigned";
    EXPECT_FALSE(MenuHolds("Remove All"));
    CloseMenus();
}

// Where the musician meets velocity's AMOUNT knob for FX1 MOD 1: the
// matrix dialog and the modulation page's matrix panel.
struct SAmountPlace
{
    const char* mLabel;
    const char* mOpener;
    const char* mDest;
    const char* mKnob;
};

void PrintTo(const SAmountPlace& place, std::ostream* os)
{
    *os << place.mLabel;
}

const SAmountPlace kAmountPlaces[] = {
    {"TheMatrixDialog", "ShowModMatrix", "ModMatrix_Dest1", "ModMatrix_Src1_Knob"},
    {"TheModulationPage", "Page_Mod_Tab", "ModRouting_Dest1", "ModRouting_Src1_Knob"},
};

class ZamRealAmountReset : public ZamRealModMenu, public testing::WithParamInterface<SAmountPlace>
{
};

TEST_P(ZamRealAmountReset, ADoubleClickOnAnAmountKnobTakesTheSourceBackToNoModulation)
{
    const SAmountPlace& place = GetParam();
    const char* knob = place.mKnob;
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_NO_FATAL_FAILURE(Click(place.mOpener));
    ASSERT_NO_FATAL_FAILURE(Click(place.mDest));
    ASSERT_NO_FATAL_FAILURE(DragUp(knob));
    ASSERT_TRUE(WaitOnMessageThread([&] { return DestItem() == kFx1Mod1Item && Amount() > 0.5f; }))
        << "the drag left velocity at item " << DestItem() << " with the amount " << Amount();
    const float turned = Amount();
    EXPECT_NEAR(KnobValue(knob), turned, 1e-4f);

    // The reset comes long after the drag, as a musician's does: a step of
    // its own rather than a change merged into the drag's.
    auto& history = mController->GetUndoSystem();
    OnMessageThread([&] { Testing::RunUndoClockAhead(history, std::chrono::milliseconds(3100)); });
    std::uint32_t steps = 0;
    OnMessageThread([&] { steps = history.GetTransactionCount(); });

    ASSERT_NO_FATAL_FAILURE(DoubleClick(knob));
    constexpr float kNoModulation = 0.5f;
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(Amount() - kNoModulation) < 1e-4f; }))
        << "the double-click left velocity's amount at " << Amount()
        << "; the history: " << HistoryText(*mController);
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(KnobValue(knob) - kNoModulation) < 1e-4f; }))
        << "the knob shows " << KnobValue(knob);
    EXPECT_EQ(DestItem(), kFx1Mod1Item) << "the reset moved velocity off FX1 MOD 1";

    // UNDO takes back the reset alone: the turned amount again.
    ASSERT_TRUE(WaitOnMessageThread([&] { return history.GetTransactionCount() == steps + 1; }))
        << "the reset is no step of its own; the history: " << HistoryText(*mController);
    ASSERT_NO_FATAL_FAILURE(Click("Undo"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(Amount() - turned) < 1e-4f; }))
        << "UNDO left velocity's amount at " << Amount() << " (" << turned
        << " wanted); the history: " << HistoryText(*mController);
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(KnobValue(knob) - turned) < 1e-4f; }))
        << "after UNDO the knob shows " << KnobValue(knob);
    EXPECT_EQ(DestItem(), kFx1Mod1Item);
}

INSTANTIATE_TEST_SUITE_P(AmountKnobs, ZamRealAmountReset, testing::ValuesIn(kAmountPlaces),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A source whose control drives another destination keeps it, and a drag
// of its AMOUNT knob on FX1 MOD 1 adds a route beside it: velocity still
// goes to CUTOFF at its amount, FX1 MOD 1 gets velocity at the amount the
// knob shows, the saved state holds both, and UNDO takes the new route back
// alone.
class ZamRealAmountKeepsRoute : public ZamRealAmountReset
{
protected:
    static constexpr int kCutoffItem = 3;
    static constexpr float kRouted = 0.8f;

    // Velocity goes to CUTOFF at kRouted; the place's AMOUNT knob is shown
    // on FX1 MOD 1.
    void RouteVelocityToCutoffAndShow(const SAmountPlace& place)
    {
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
        OnMessageThread(
            [&]
            {
                WrapperLib::ParamValue dest(static_cast<float>(kCutoffItem) / (kDestItems - 1));
                WrapperLib::ParamValue amount(kRouted);
                mController->SetParamValue(WrapperLib::kFirstListenerId, IdOf("VelocityControlDest"), dest);
                mController->SetParamValue(WrapperLib::kFirstListenerId, IdOf("VelocityControlAmount"),
                                           amount);
            });
        ASSERT_TRUE(WaitOnMessageThread([&] { return DestItem() == kCutoffItem; }));
        ASSERT_NO_FATAL_FAILURE(Click(place.mOpener));
        ASSERT_NO_FATAL_FAILURE(Click(place.mDest));
    }
};

TEST_P(ZamRealAmountKeepsRoute, ADragOnAnotherDestinationAddsARouteBesideTheOneItHas)
{
    const SAmountPlace& place = GetParam();
    constexpr float kNoModulation = 0.5f;
    ASSERT_NO_FATAL_FAILURE(RouteVelocityToCutoffAndShow(place));

    // The drag comes long after the routing to CUTOFF: a step of its own.
    auto& history = mController->GetUndoSystem();
    OnMessageThread([&] { Testing::RunUndoClockAhead(history, std::chrono::milliseconds(3100)); });
    std::uint32_t steps = 0;
    OnMessageThread([&] { steps = history.GetTransactionCount(); });
    ASSERT_NO_FATAL_FAILURE(DragUp(place.mKnob));

    const std::uint32_t cellId = IdOf("Modulations_Dst1_Src1_Amount");
    const auto cell = [&] { return mController->GetParamValue(cellId); };
    EXPECT_EQ(DestItem(), kCutoffItem) << "the drag moved velocity off CUTOFF";
    EXPECT_NEAR(Amount(), kRouted, 1e-4f) << "the drag changed velocity's amount on CUTOFF";
    const float added = cell();
    EXPECT_GT(added, kNoModulation + 0.01f) << "FX1 MOD 1 gets no velocity";
    EXPECT_NEAR(KnobValue(place.mKnob), added, 1e-4f) << "the knob shows another amount than FX1 MOD 1 gets";

    const std::uint32_t destId = IdOf("VelocityControlDest");
    const std::uint32_t amountId = IdOf("VelocityControlAmount");
    const auto restored = RestoredValues(*mController, {cellId, destId, amountId});
    ASSERT_EQ(restored.size(), 3u) << "no plug-in object restored the saved state";
    EXPECT_NEAR(restored.at(cellId), added, 1e-4f) << "the saved state lost the route to FX1 MOD 1";
    EXPECT_NEAR(restored.at(destId), static_cast<float>(kCutoffItem) / (kDestItems - 1), 1e-4f);
    EXPECT_NEAR(restored.at(amountId), kRouted, 1e-4f);

    ASSERT_TRUE(WaitOnMessageThread([&] { return history.GetTransactionCount() == steps + 1; }))
        << "the drag is no step of its own; the history: " << HistoryText(*mController);
    ASSERT_NO_FATAL_FAILURE(Click("Undo"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(cell() - kNoModulation) < 1e-4f; }))
        << "UNDO left FX1 MOD 1 at " << cell() << "; the history: " << HistoryText(*mController);
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return std::fabs(KnobValue(place.mKnob) - kNoModulation) < 1e-4f; }))
        << "after UNDO the knob shows " << KnobValue(place.mKnob);
    EXPECT_EQ(DestItem(), kCutoffItem) << "UNDO moved velocity off CUTOFF";
    EXPECT_NEAR(Amount(), kRouted, 1e-4f) << "UNDO changed velocity's amount on CUTOFF";
}

// The route added beside is listed on the destination's menu like any
// other, and removing it leaves the control's own route as it is.
TEST_P(ZamRealAmountKeepsRoute, TheDestinationsMenuRemovesTheRouteAddedBesideAlone)
{
    const SAmountPlace& place = GetParam();
    constexpr float kNoModulation = 0.5f;
    ASSERT_NO_FATAL_FAILURE(RouteVelocityToCutoffAndShow(place));
    ASSERT_NO_FATAL_FAILURE(DragUp(place.mKnob));
    const std::uint32_t cellId = IdOf("Modulations_Dst1_Src1_Amount");
    const auto cell = [&] { return mController->GetParamValue(cellId); };
    ASSERT_GT(cell(), kNoModulation + 0.01f) << "the drag added no route to FX1 MOD 1";

    ASSERT_NO_FATAL_FAILURE(Click(place.mDest, 3));
    ASSERT_TRUE(WaitOnMessageThread([&] { return MenuHolds("Remove Velocity"); }))
        << (MenuHolds("No modulation assigned") ? "the menu says nothing is assigned"
                                                : "no menu offers to remove velocity");
    ASSERT_NO_FATAL_FAILURE(Choose("Remove Velocity"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::fabs(cell() - kNoModulation) < 1e-4f; }))
        << "FX1 MOD 1 still gets velocity at " << cell();
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return std::fabs(KnobValue(place.mKnob) - kNoModulation) < 1e-4f; }))
        << "the knob shows " << KnobValue(place.mKnob);
    EXPECT_EQ(DestItem(), kCutoffItem) << "the removal moved velocity off CUTOFF";
    EXPECT_NEAR(Amount(), kRouted, 1e-4f) << "the removal changed velocity's amount on CUTOFF";
}

INSTANTIATE_TEST_SUITE_P(AmountKnobs, ZamRealAmountKeepsRoute, testing::ValuesIn(kAmountPlaces),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::ZamInputTests
