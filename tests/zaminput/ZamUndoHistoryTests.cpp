// The edit history panel with the editor in a host window, answered with the
// server's pointer and keys: the musician types values and loads a preset,
// opens the history, takes a step back with UNDO while it shows, then picks
// rows of the list to go back, or forward, to those steps. After each pick
// the list marks the row picked, and the parameters, as the host reads them,
// hold that step's values, a preset load's own step included.

#include "tests/zaminput/EditHistory.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplayList.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "tests/support/UndoClockAhead.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
using ZamTests::OnMessageThread;

class ZamUndoHistory : public CZamHostedPresets
{
protected:
    // PRESETS opened, a real click on a row of the preset list other than
    // the current preset's, and PRESETS again to close the browser.
    void LoadAnotherPresetFromTheBrowser()
    {
        auto* show = Find<juce::Component>("ShowPresetBrowser");
        auto* results = Find<JuceVelkaroLib::PresetBrowserResultList>("PRL Body");
        ASSERT_TRUE(show != nullptr && results != nullptr);
        ClickOnScreen(*show);
        juce::Point<int> at;
        std::string current;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                if (!results->isShowing())
                    return false;
                current = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
                const juce::Rectangle<int> shown = results->getParentComponent()->getScreenBounds();
                const auto& rows = results->GetRows().GetRows();
                for (std::size_t row = 0; row < rows.size(); ++row)
                {
                    const int height = results->GetRowHeight();
                    const juce::Rectangle<int> box(results->getScreenX(),
                                                   results->getScreenY() + static_cast<int>(row) * height,
                                                   results->getWidth(), height);
                    if (rows[row].mPresetName != current && shown.contains(box))
                    {
                        mPicked = rows[row].mPresetName;
                        at = {box.getX() + results->GetColumns()[0].textX + 20, box.getCentreY()};
                        return true;
                    }
                }
                return false;
            }))
            << "the preset browser never showed another preset's row whole";
        mPointer->MoveTo(at.x + 3, at.y + 3);
        mPointer->MoveTo(at.x, at.y);
        mPointer->Button(1, true);
        mPointer->Button(1, false);
        ASSERT_TRUE(WaitOnMessageThread(
            [&] { return mController->GetPresetManager()->GetCurrentPreset().mId.mName == mPicked; }))
            << "the click on \"" << mPicked
            << "\" loaded no preset; the history: " << HistoryText(*mController);
        // The volume typed before was an unsaved edit that the load
        // replaced: the popup says so, and its Ok closes it.
        auto* popup = Find<JuceVelkaroLib::MessagePopup>(JuceVelkaroLib::MessagePopup::kName);
        ASSERT_NE(popup, nullptr);
        std::string said;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                said = popup->isShowing() && popup->GetTitleWidget() != nullptr
                           ? popup->GetTitleWidget()->GetText()
                           : std::string();
                return said == "Edits not kept";
            }))
            << "the load over the edited volume says \"" << said << "\"";
        auto* ok = Find<juce::Component>("MessagePopup Buttons 1");
        ASSERT_NE(ok, nullptr);
        ClickOnScreen(*ok);
        ASSERT_TRUE(WaitOnMessageThread([&] { return !popup->isShowing(); })) << "Ok left the popup open";
        ClickOnScreen(*show);
        ASSERT_TRUE(WaitOnMessageThread([&] { return !results->isShowing(); }))
            << "PRESETS left the browser open";
    }

    // The values the host reads of the master volume and of a parameter the
    // loaded preset sets apart from the first one.
    struct SState
    {
        double mVolume;
        double mOther;
    };

    SState Read()
    {
        SState state{};
        OnMessageThread(
            [&]
            {
                state.mVolume = mController->getParamNormalized(FullIdOf("MasterVolume"));
                state.mOther = mController->getParamNormalized(mOther);
            });
        return state;
    }

    // A value typed into the master volume's text field, as a musician
    // clicks it and types; waits until the host reads a new value.
    void TypeVolume(const std::string& decibels)
    {
        const double before = Read().mVolume;
        auto* field = Find<juce::Component>("Master_Volume_Value");
        ASSERT_NE(field, nullptr);
        ClickOnScreen(*field);
        ASSERT_TRUE(WaitOnMessageThread([&] { return field->hasKeyboardFocus(true); }))
            << "the volume's text field never took the keyboard";
        mPointer->Type(decibels + "\n");
        ASSERT_TRUE(WaitOnMessageThread(
            [&] { return mController->getParamNormalized(FullIdOf("MasterVolume")) != before; }))
            << "typing " << decibels
            << " left the volume where it was; the history: " << HistoryText(*mController);
    }

    // A real click on the middle of a row of the history list.
    void PickRow(int row)
    {
        juce::Point<int> at;
        bool inView = false;
        OnMessageThread(
            [&]
            {
                const juce::Rectangle<int> list = mList->getScreenBounds();
                at = {list.getX() + list.getWidth() / 2,
                      list.getY() + row * mList->GetRowHeight() + mList->GetRowHeight() / 2};
                auto* view = mController->GetUIBuilder(0)->FindComponent("History_View");
                inView = view != nullptr && view->getScreenBounds().contains(at);
            });
        ASSERT_TRUE(inView) << "row " << row << " of the history lies outside its view";
        mPointer->MoveTo(at.x + 3, at.y + 3);
        mPointer->MoveTo(at.x, at.y);
        mPointer->Button(1, true);
        mPointer->Button(1, false);
    }

    // The history's description of a step, as its row reads.
    std::string OnMessageThreadDescription(std::uint32_t step)
    {
        std::string text;
        OnMessageThread([&] { text = mController->GetUndoSystem().GetTransactionDescription(step); });
        return text;
    }

    // Wheel notches over the history list until its first row lies whole in
    // its view.
    void WheelUpToTheFirstRow()
    {
        const auto firstRowShown = [&]
        {
            auto* view = mController->GetUIBuilder(0)->FindComponent("History_View");
            const juce::Rectangle<int> row(mList->getScreenX(), mList->getScreenY(), mList->getWidth(),
                                           mList->GetRowHeight());
            return view != nullptr && view->getScreenBounds().contains(row);
        };
        juce::Point<int> over;
        OnMessageThread(
            [&] {
                over = mController->GetUIBuilder(0)
                           ->FindComponent("History_View")
                           ->getScreenBounds()
                           .getCentre();
            });
        mPointer->MoveTo(over.x + 3, over.y + 3);
        mPointer->MoveTo(over.x, over.y);
        for (int notch = 0; notch < 2000; ++notch)
        {
            bool shown = false;
            int top = 0;
            OnMessageThread(
                [&]
                {
                    shown = firstRowShown();
                    top = mList->getScreenY();
                });
            if (shown)
                return;
            mPointer->Button(4, true);
            mPointer->Button(4, false);
            ASSERT_TRUE(WaitOnMessageThread([&] { return mList->getScreenY() != top; }))
                << "a wheel notch up over the history list did not scroll it";
        }
        FAIL() << "the wheel never brought the history's first row into view";
    }

    void ExpectState(const SState& want, const char* step)
    {
        const bool reached = WaitOnMessageThread(
            [&]
            {
                return mController->getParamNormalized(FullIdOf("MasterVolume")) == want.mVolume &&
                       mController->getParamNormalized(mOther) == want.mOther;
            });
        const SState now = Read();
        EXPECT_TRUE(reached) << "at " << step << " the volume reads " << now.mVolume << " (" << want.mVolume
                             << " wanted) and the preset's parameter " << now.mOther << " (" << want.mOther
                             << " wanted); the history: " << HistoryText(*mController);
    }

    std::string mPicked;
    std::uint32_t mOther = 0;
    JuceVelkaroLib::UndoSystemDisplayList* mList = nullptr;
};

TEST_F(ZamUndoHistory, ARowPickedInTheListGoesBackToThatStep)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    mOther = FullIdOf("GlobalParams_VCAEnvR");
    mList = Find<JuceVelkaroLib::UndoSystemDisplayList>("History_List");
    ASSERT_NE(mList, nullptr);

    std::vector<SState> steps{Read()};
    ASSERT_NO_FATAL_FAILURE(TypeVolume("-12"));
    steps.push_back(Read());
    ASSERT_NO_FATAL_FAILURE(LoadAnotherPresetFromTheBrowser());
    steps.push_back(Read());
    ASSERT_NE(steps[2].mOther, steps[1].mOther) << "the preset leaves the release as it was";
    ASSERT_NO_FATAL_FAILURE(TypeVolume("-6"));
    steps.push_back(Read());
    ASSERT_NE(HistoryText(*mController).find("2: \"Preset Load : " + mPicked + "\"; 3 (current)"),
              std::string::npos)
        << "the history: " << HistoryText(*mController);

    auto* show = Find<juce::Component>("ShowHistory");
    ASSERT_NE(show, nullptr);
    ClickOnScreen(*show);
    ASSERT_TRUE(WaitOnMessageThread([&] { return mList->isShowing() && mList->GetRowCount() == 4; }))
        << "the history panel never showed the four steps; the history: " << HistoryText(*mController);

    // UNDO while the list shows: its mark moves to the step before.
    auto* undo = Find<juce::Component>("Undo");
    ASSERT_NE(undo, nullptr);
    ClickOnScreen(*undo);
    ExpectState(steps[2], "UNDO");
    EXPECT_TRUE(WaitOnMessageThread(
        [&] { return mList->isShowing() && mList->GetSelection() == std::vector<int>{2}; }))
        << "the list does not mark the step UNDO went back to; the history: " << HistoryText(*mController);

    struct SPick
    {
        int mRow;
        const char* mStep;
    };
    // Back over the preset load, forward over it and the last edit, and back
    // to the start.
    for (const SPick& pick : {SPick{1, "the first typed value"}, SPick{3, "the value typed after the load"},
                              SPick{2, "the preset load"}, SPick{0, "the first state"}})
    {
        SCOPED_TRACE(pick.mStep);
        ASSERT_NO_FATAL_FAILURE(PickRow(pick.mRow));
        ExpectState(steps[static_cast<std::size_t>(pick.mRow)], pick.mStep);
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                return mList->isShowing() && mList->GetSelection() == std::vector<int>{pick.mRow} &&
                       mController->GetUndoSystem().GetCurrentTransactionNumber() == pick.mRow;
            }))
            << "the list or the history does not stand at the row picked; the history: "
            << HistoryText(*mController);
    }
}

// The history keeps its newest steps, as many as it holds: past that each new
// edit drops the oldest. The musician who then goes back as far as the list
// reaches, scrolled up with the wheel to its first row, finds the edits of
// the steps kept undone and the oldest edit, no longer listed, still in
// effect.
TEST_F(ZamUndoHistory, EditsPastTheHistorysLengthDropItsOldestStep)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    auto& history = mController->GetUndoSystem();
    mOther = FullIdOf("KeyboardZone1_Mute");
    mList = Find<JuceVelkaroLib::UndoSystemDisplayList>("History_List");
    ASSERT_NE(mList, nullptr);
    const SState first = Read();
    std::chrono::milliseconds ahead(0);
    const auto nextStep = [&](const char* before)
    {
        // Each edit its own step: the history merges what follows a change
        // closely and, right after a clear, takes gestures only. Its clock
        // runs on past the merge window instead of the case waiting it out.
        ahead += std::chrono::milliseconds(200);
        OnMessageThread([&] { Testing::RunUndoClockAhead(history, ahead); });
        ASSERT_TRUE(WaitOnMessageThread([&] { return history.WillStartNewTransaction(); }))
            << "the history never took a new step before " << before;
    };

    ASSERT_NO_FATAL_FAILURE(nextStep("the typed volume"));
    ASSERT_NO_FATAL_FAILURE(TypeVolume("-20"));
    const SState typed = Read();
    ASSERT_NE(typed.mVolume, first.mVolume);

    auto* zones = Find<juce::Component>("Page_Zones_Tab");
    ASSERT_NE(zones, nullptr);
    ClickOnScreen(*zones);
    auto* mute = Find<juce::Component>("ZoneSample_Mute");
    ASSERT_NE(mute, nullptr);
    ASSERT_TRUE(WaitOnMessageThread([&] { return mute->isShowing(); })) << "the zones page shows no MUTE";
    const std::size_t kept = WrapperLib::UndoSystem::kMaxTransactions;
    for (std::size_t click = 0; click < kept; ++click)
    {
        ASSERT_NO_FATAL_FAILURE(nextStep("a click on MUTE"));
        const double was = Read().mOther;
        ClickOnScreen(*mute);
        ASSERT_TRUE(WaitOnMessageThread([&] { return mController->getParamNormalized(mOther) != was; }))
            << "click " << click + 1 << " on MUTE left the zone's mute as it was";
    }
    ASSERT_TRUE(WaitOnMessageThread([&] { return history.GetTransactionCount() == kept; }))
        << "the history holds " << history.GetTransactionCount() << " steps";
    const std::string oldest = OnMessageThreadDescription(1);
    EXPECT_EQ(oldest.find("Volume"), std::string::npos)
        << "the oldest step listed is still the typed volume: \"" << oldest << "\"";

    auto* show = Find<juce::Component>("ShowHistory");
    ASSERT_NE(show, nullptr);
    ClickOnScreen(*show);
    ASSERT_TRUE(WaitOnMessageThread(
        [&] { return mList->isShowing() && mList->GetRowCount() == static_cast<int>(kept) + 1; }))
        << "the history panel never showed its " << kept + 1 << " rows";
    ASSERT_NO_FATAL_FAILURE(WheelUpToTheFirstRow());
    ASSERT_NO_FATAL_FAILURE(PickRow(0));
    // The mute clicked an even number of times from off: off again, and the
    // volume as typed.
    ExpectState({typed.mVolume, first.mOther}, "the first row");
    EXPECT_TRUE(WaitOnMessageThread([&] { return !history.CanUndo(); }))
        << "UNDO still goes back from the first row";
}

} // namespace
} // namespace Velkaro::ZamInputTests
