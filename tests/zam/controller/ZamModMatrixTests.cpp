// The routing editor of the global modulation matrix in the product's editor,
// through the real plug-in object and the shipped GUI XML: opened from the
// footer, a source and then a destination picked with the mouse; every
// source's knob then shows what its control gives that destination, and a
// drag or a wheel step on it edits the control.

#include "tests/support/UndoClockAhead.h"
#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "public.sdk/source/common/memorystream.h"

#include "pluginterfaces/gui/iplugview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

constexpr int kSources = 5;
constexpr int kDestinations = 6;

std::string Cell(int dest, int src)
{
    return "Modulations_Dst" + std::to_string(dest) + "_Src" + std::to_string(src) + "_Amount";
}

// The performance controls, in the matrix's source order (from 1).
const char* const kControls[kSources + 1] = {"",           "Velocity",   "Keyboard",
                                             "AfterTouch", "PitchWheel", "ModWheel"};
// The destination item of a control that routes it to FX1 MOD 1, the
// matrix's first destination; its destination items have 17 steps.
constexpr int kFirstFxDestItem = 8;
constexpr int kDestItems = 17;
// A cell's normalised amount without modulation.
constexpr float kNoModulation = 0.5f;

class ZamModMatrix : public ZamControllerFixture
{
protected:
    JuceVelkaroLib::ISlider* Knob(int src)
    {
        return Find<JuceVelkaroLib::ISlider>("ModMatrix_Src" + std::to_string(src) + "_Knob");
    }

    // A control's destination item and amount, as a preset sets them.
    void SetControl(int src, int item, float amount)
    {
        const std::string control = kControls[src];
        WrapperLib::ParamValue dest(static_cast<float>(item) / static_cast<float>(kDestItems - 1));
        ASSERT_TRUE(
            mController->SetParamValue(WrapperLib::InternalOrigin, IdOf(control + "ControlDest"), dest));
        WrapperLib::ParamValue value(amount);
        ASSERT_TRUE(
            mController->SetParamValue(WrapperLib::InternalOrigin, IdOf(control + "ControlAmount"), value));
    }

    int ItemOf(const std::string& name)
    {
        return static_cast<int>(std::lround(mController->GetParamValue(IdOf(name)) * (kDestItems - 1)));
    }
};

TEST_F(ZamModMatrix, ASourceThenADestinationShowsThatCellsAmountOnTheSourcesKnob)
{
    // Each control routed to one destination with an amount of its own: a
    // knob pointed at the wrong cell shows the wrong value.
    const int routedTo[kSources + 1] = {0, 1, 3, 6, 2, 6};
    const auto amountOf = [](int src) { return 0.2f + 0.1f * static_cast<float>(src); };
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    OnMessageThread(
        [&]
        {
            auto* panel = Find<SmartComponent>("ModMatrix");
            auto* open = Find<SmartComponent>("ShowModMatrix");
            ASSERT_TRUE(panel && open);
            EXPECT_FALSE(panel->isVisible()) << "the editor opens without the routing editor";
            for (int s = 1; s <= kSources; ++s)
            {
                SetControl(s, kFirstFxDestItem + routedTo[s] - 1, amountOf(s));
                // The engine's cell as it reports it back.
                WrapperLib::ParamValue amount(amountOf(s));
                ASSERT_TRUE(mController->SetParamValue(WrapperLib::InternalOrigin, IdOf(Cell(routedTo[s], s)),
                                                       amount));
            }
            ZamClick(*open);
            ASSERT_TRUE(panel->isVisible());

            const struct
            {
                int src;
                int dest;
            } cases[] = {{2, 3}, {1, 1}, {5, 6}, {4, 2}};
            for (const auto& c : cases)
            {
                auto* source =
                    Find<JuceVelkaroLib::ButtonControlled>("ModMatrix_Src" + std::to_string(c.src));
                auto* dest =
                    Find<JuceVelkaroLib::ButtonControlled>("ModMatrix_Dest" + std::to_string(c.dest));
                ASSERT_TRUE(source && dest);
                ZamClick(*source);
                EXPECT_TRUE(source->GetToggleState()) << "source " << c.src;
                ZamClick(*dest);
                EXPECT_TRUE(dest->GetToggleState()) << "destination " << c.dest;
                for (int s = 1; s <= kSources; ++s)
                {
                    JuceVelkaroLib::ISlider* knob = Knob(s);
                    ASSERT_NE(knob, nullptr);
                    const std::uint32_t shown = knob->GetParamIdFromIdx(0);
                    EXPECT_EQ(shown, IdOf(Cell(c.dest, s)))
                        << "source " << s << " after source " << c.src << ", destination " << c.dest;
                    EXPECT_NEAR(knob->GetViewValue(static_cast<int>(shown)),
                                routedTo[s] == c.dest ? amountOf(s) : kNoModulation, 1e-4)
                        << "source " << s << " after source " << c.src << ", destination " << c.dest;
                }
            }

            ZamClick(*Find<SmartComponent>("ModMatrix_Close"));
            EXPECT_FALSE(panel->isVisible());
        });
    view->release();
}

// A drag or a wheel step on a source's AMOUNT knob edits what the engine
// makes the cell from: the source's control amount, and its destination,
// routed to the destination shown when it went nowhere (a control that
// drives another destination keeps it). The edit is one undo step, and a
// saved state gives it back.
struct AmountEditCase
{
    const char* mKnobPrefix; // the modulation page's editor or the footer's dialog
    const char* mDestPrefix;
    int mSource;
    int mDestination;
    int mStartItem; // the control's destination before the edit
    float mStartAmount;
    bool mWheel;
};

class ZamModMatrixAmountEdit : public ZamModMatrix, public testing::WithParamInterface<AmountEditCase>
{
};

TEST_P(ZamModMatrixAmountEdit, EditsTheSourcesControlAmountAndRoutesItToTheDestinationShown)
{
    const AmountEditCase& c = GetParam();
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    const std::string amountName = std::string(kControls[c.mSource]) + "ControlAmount";
    const std::string destName = std::string(kControls[c.mSource]) + "ControlDest";
    const int wanted = kFirstFxDestItem + c.mDestination - 1;
    const bool routedHere = c.mStartItem == wanted;
    const float shownBefore = routedHere ? c.mStartAmount : kNoModulation;
    float shownAfter = 0.0f;
    // The history takes no steps for a while after the start's preset
    // cleared it.
    OnMessageThread(
        [&] { Testing::RunUndoClockAhead(mController->GetUndoSystem(), std::chrono::milliseconds(3100)); });
    OnMessageThread(
        [&]
        {
            SetControl(c.mSource, c.mStartItem, c.mStartAmount);
            if (std::string(c.mKnobPrefix) == "ModMatrix")
                ZamClick(*Find<SmartComponent>("ShowModMatrix"));
            else
                ZamClick(*Find<SmartComponent>("Page_Mod_Tab"));
            ZamClick(*Find<SmartComponent>(std::string(c.mDestPrefix) + std::to_string(c.mDestination)));
            auto* knob = Find<JuceVelkaroLib::ISlider>(std::string(c.mKnobPrefix) + "_Src" +
                                                       std::to_string(c.mSource) + "_Knob");
            ASSERT_NE(knob, nullptr);
            ASSERT_EQ(knob->GetParamIdFromIdx(0), IdOf(Cell(c.mDestination, c.mSource)));
            EXPECT_NEAR(knob->GetViewValue(static_cast<int>(knob->GetParamIdFromIdx(0))), shownBefore, 1e-4);
            const std::uint32_t steps = mController->GetUndoSystem().GetTransactionCount();
            if (c.mWheel)
            {
                juce::MouseWheelDetails wheel{};
                wheel.deltaY = 0.5f;
                knob->mouseEnter(ZamMouseAt(*knob, 28.0f, 28.0f));
                // The first step after entering takes the wheel's start.
                for (int step = 0; step < 3; ++step)
                    knob->mouseWheelMove(ZamMouseAt(*knob, 28.0f, 28.0f), wheel);
            }
            else
                ZamDrag(*knob, {28.0f, 28.0f}, {28.0f, 8.0f});
            shownAfter = knob->GetViewValue(static_cast<int>(knob->GetParamIdFromIdx(0)));
            EXPECT_GT(shownAfter, shownBefore + 0.01f) << "the knob moves up from what it showed";
            // Its ring and its pointer (which reads the knob's first binding).
            EXPECT_NEAR(knob->mLastPaintedValue, shownAfter, 1e-5) << "the knob is drawn at its new value";
            EXPECT_NEAR(
                knob->GetParameterController(JuceVelkaroLib::DeclarativeUI::IViewControlled::kNoParamId)
                    ->GetValue(),
                shownAfter, 1e-5)
                << "the knob's pointer shows its new value";
            EXPECT_NEAR(mController->GetParamValue(IdOf(amountName)), shownAfter, 1e-5) << amountName;
            EXPECT_EQ(ItemOf(destName), wanted) << destName << " routes the control to the destination shown";
            EXPECT_EQ(mController->GetUndoSystem().GetTransactionCount(), steps + 1)
                << "the edit is one undo step";
            knob->mouseExit(ZamMouseAt(*knob, 28.0f, 8.0f));

            // Undone, the control is as it was; redone, as edited.
            mController->GetUndoSystem().Undo();
            EXPECT_NEAR(mController->GetParamValue(IdOf(amountName)), c.mStartAmount, 1e-5);
            EXPECT_EQ(ItemOf(destName), c.mStartItem);
            mController->GetUndoSystem().Redo();
            EXPECT_NEAR(mController->GetParamValue(IdOf(amountName)), shownAfter, 1e-5);
            EXPECT_EQ(ItemOf(destName), wanted);
        });
    view->release();

    // A saved state, restored into a fresh instance, keeps the edit.
    const std::string state = State();
    Restart();
    SetState(state);
    EXPECT_NEAR(mController->GetParamValue(IdOf(amountName)), shownAfter, 1e-5) << amountName << " restored";
    EXPECT_EQ(ItemOf(destName), wanted) << destName << " restored";
}

const AmountEditCase kAmountEdits[] = {
    // Routed nowhere with an amount left over, dragged on FX2 MOD 1.
    {"ModRouting", "ModRouting_Dest", 1, 3, 0, 0.8f, false},
    // Routed nowhere, a wheel step on FX3 MOD 2.
    {"ModRouting", "ModRouting_Dest", 5, 6, 0, 0.5f, true},
    // Already routed here: only the amount moves.
    {"ModMatrix", "ModMatrix_Dest", 2, 1, kFirstFxDestItem, 0.6f, false},
    // Routed nowhere, a wheel step in the footer's dialog.
    {"ModMatrix", "ModMatrix_Dest", 4, 2, 0, 0.3f, true},
};

INSTANTIATE_TEST_SUITE_P(Knobs, ZamModMatrixAmountEdit, testing::ValuesIn(kAmountEdits),
                         [](const auto& info)
                         {
                             return std::string(info.param.mKnobPrefix) + "Src" +
                                    std::to_string(info.param.mSource) + "Dest" +
                                    std::to_string(info.param.mDestination) +
                                    (info.param.mWheel ? "Wheel" : "Drag");
                         });

// A click that does not move the knob leaves the control where it goes.
TEST_F(ZamModMatrix, AClickWithoutAMoveLeavesTheControlsRouting)
{
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread(
        [&]
        {
            SetControl(1, 3, 0.8f);
            ZamClick(*Find<SmartComponent>("Page_Mod_Tab"));
            ZamClick(*Find<SmartComponent>("ModRouting_Dest2"));
            auto* knob = Find<JuceVelkaroLib::ISlider>("ModRouting_Src1_Knob");
            ASSERT_NE(knob, nullptr);
            ZamClick(*knob, 28.0f, 28.0f);
            EXPECT_EQ(ItemOf("VelocityControlDest"), 3);
            EXPECT_NEAR(mController->GetParamValue(IdOf("VelocityControlAmount")), 0.8f, 1e-5);
        });
    view->release();
}

// The read-out names the control amount the knob edits by its source, as
// the performance controls' amounts read, with the value the knob shows:
// the amount on the destination it is routed to, no modulation on another.
struct AmountReadoutCase
{
    int mSource;
    int mStartItem;
    float mAmount;
    const char* mLine;
};

class ZamModMatrixReadout : public ZamModMatrix, public testing::WithParamInterface<AmountReadoutCase>
{
};

TEST_P(ZamModMatrixReadout, HoveringTheKnobShowsTheControlAmountItEdits)
{
    const AmountReadoutCase& c = GetParam();
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread(
        [&]
        {
            auto* manager = Find<JuceVelkaroLib::MessageManager>("Message Manager");
            ASSERT_NE(manager, nullptr);
            SetControl(c.mSource, c.mStartItem, c.mAmount);
            ZamClick(*Find<SmartComponent>("Page_Mod_Tab"));
            ZamClick(*Find<SmartComponent>("ModRouting_Dest1"));
            auto* knob =
                Find<JuceVelkaroLib::ISlider>("ModRouting_Src" + std::to_string(c.mSource) + "_Knob");
            ASSERT_NE(knob, nullptr);
            knob->mouseEnter(ZamMouseAt(*knob, 28.0f, 28.0f));
            EXPECT_EQ(manager->GetNotificationLine().GetText(), c.mLine);
            knob->mouseExit(ZamMouseAt(*knob, 28.0f, 28.0f));
        });
    view->release();
}

const AmountReadoutCase kAmountReadouts[] = {
    {1, kFirstFxDestItem, 0.75f, "VELOCITY AMOUNT: 50.0 %"},
    {2, kFirstFxDestItem, 0.25f, "KEYBOARD AMOUNT: -50.0 %"},
    {5, 3, 0.75f, "MOD WHEEL AMOUNT: 0.0 %"},
};

INSTANTIATE_TEST_SUITE_P(Knobs, ZamModMatrixReadout, testing::ValuesIn(kAmountReadouts),
                         [](const auto& info) {
                             return "Src" + std::to_string(info.param.mSource) + "Item" +
                                    std::to_string(info.param.mStartItem);
                         });

} // namespace
} // namespace Velkaro::ZamTests
