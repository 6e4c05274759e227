// ctest-labels: tsan
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/NullUndoSystem.h"

#include <gtest/gtest.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplay.h"
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplayList.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::UndoSystemDisplay;
using Velkaro::JuceVelkaroLib::UndoSystemDisplayList;
using Velkaro::JuceVelkaroLib::ZoomableComponent;
using Velkaro::WrapperLib::IUndoSystem;

// A history of described steps and a position in it; moving notifies.
class HistoryUndoSystem final : public Velkaro::Testing::NullUndoSystem
{
public:
    // Recording after an undo drops the steps ahead of the position: with A, B, C and position 1,
    // recording D cuts the list to A and appends D, which leaves A, D and position 2. Nothing is
    // added to moves, as this is no jump.
    void Record(const std::string& description)
    {
        mSteps.resize(static_cast<std::size_t>(mCurrent));
        mSteps.push_back(description);
        mCurrent = static_cast<std::int32_t>(mSteps.size());
        Notify();
    }

    // The two functions are ignored: this history keeps descriptions only, so moving through it
    // changes no other state.
    void RecordFunctionChange(ChangeFunction, ChangeFunction, const std::string& description) override
    {
        Record(description);
    }
    void RecordFunctionChange(ChangeFunction, ChangeFunction, const std::string& description,
                              const void*) override
    {
        Record(description);
    }
    std::int32_t GetCurrentTransactionNumber() const override { return mCurrent; }
    // Counts the recorded steps without the initial state, so a list that shows each state needs
    // one row more than this.
    std::uint32_t GetTransactionCount() const override { return static_cast<std::uint32_t>(mSteps.size()); }
    // Index 0 is the state before any step, so step n is found at mSteps[n - 1]. An index above
    // the count throws from at().
    std::string GetTransactionDescription(std::uint32_t index) const override
    {
        return index == 0 ? "Initial State" : mSteps.at(index - 1);
    }
    // Goes through SetCurrentTransactionNumber(), so a single undo is logged in moves as -1 and
    // listeners hear of it once. Redo() does the same with +1.
    void Undo() override
    {
        if (CanUndo())
            SetCurrentTransactionNumber(static_cast<std::uint32_t>(mCurrent - 1));
    }
    bool CanUndo() const override { return mCurrent > 0; }
    void Redo() override
    {
        if (CanRedo())
            SetCurrentTransactionNumber(static_cast<std::uint32_t>(mCurrent + 1));
    }
    bool CanRedo() const override { return mCurrent < static_cast<std::int32_t>(mSteps.size()); }
    void ClearHistory() override
    {
        mSteps.clear();
        mCurrent = 0;
        Notify();
    }
    // Valid numbers run from 0, the initial state, up to and including the step count. A larger
    // one is ignored, with no notification and no entry in moves.
    void SetCurrentTransactionNumber(std::uint32_t number) override
    {
        if (number > mSteps.size())
            return;
        // Must come before mCurrent is overwritten, as the distance is taken from the old
        // position: from 3 to 0 gives -3.
        moves.push_back(static_cast<int>(number) - mCurrent);
        mCurrent = static_cast<std::int32_t>(number);
        Notify();
    }

    // Lets a test see whether widgets have registered themselves and whether they have left again.
    std::size_t ListenerCount() const { return mListeners.size(); }

    // Steps moved by each jump: -3 is three undos.
    std::vector<int> moves;

private:
    void Notify()
    {
        // Walks a copy, so a listener that registers or leaves during its callback does not upset
        // the loop. The callbacks run on the thread that made the change.
        const std::vector<Listener*> listeners(mListeners.begin(), mListeners.end());
        for (Listener* listener : listeners)
            listener->OnUndoSystemChanged();
    }

    std::vector<std::string> mSteps;
    // Number of steps now applied, from 0 to mSteps.size(); it is also the index of the current
    // state.
    std::int32_t mCurrent = 0;
};

// Gives the widgets their way to the undo system. The pointer is not owned and may be null, which
// stands for a plugin without a history.
class HistoryPresetManager final : public IPresetManager
{
public:
    explicit HistoryPresetManager(IUndoSystem* undo) : mUndo(undo) {}
    IUndoSystem* GetUndoSystem() const override { return mUndo; }

private:
    IUndoSystem* mUndo;
};

// A widget builder whose preset manager is chosen by the test. The manager is not owned and has to
// outlive the builder.
class HistoryBuilder final : public WidgetBuilder
{
public:
    HistoryBuilder(SmartComponent* root, ParameterTable& table, IPresetManager* presets)
        : WidgetBuilder(root, table), mPresets(presets)
    {
    }
    IPresetManager* GetPresetManager() override { return mPresets; }

private:
    IPresetManager* mPresets;
};

// The look of the list, kept apart from the XML in BuildList() for length. The row height of 20 is
// what the scroll positions and click heights in the tests are worked out from.
const char* const kListAttributes =
    R"(title-color="FFFFFFFF" header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12"
       fontsize="12" scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050"
       text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999")";

class UndoHistoryTest : public WidgetFixture
{
protected:
    // The base goes first, since UseHistory() needs the root and the registries that the fixture
    // provides.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        UseHistory(&mHistory);
    }

    // Replaces the preset manager and then the builder that points to it. Call it before building
    // widgets: those already built keep the history they were given.
    void UseHistory(IUndoSystem* undo)
    {
        mPresets = std::make_unique<HistoryPresetManager>(undo);
        mBuilder = std::make_unique<HistoryBuilder>(mRoot.get(), mTable, mPresets.get());
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    // The display finds its parts by the titles of its child buttons. The ASSERT macros return
    // from this function only, so a failed build leaves mUndo and mRedo as they were.
    void BuildDisplay()
    {
        ASSERT_TRUE(Build(R"(<undosystemdisplay title="undo" x="0" y="0" w="100" h="20">
              <button title="Undo" x="0" y="0" w="20" h="20"/>
              <button title="Redo" x="30" y="0" w="20" h="20"/>
              <button title="ShowHistory" x="60" y="0" w="20" h="20"/></undosystemdisplay>)"))
            << mBuilder->GetLastError();
        mUndo = Widget<Button>("Undo");
        mRedo = Widget<Button>("Redo");
        ASSERT_NE(mUndo, nullptr);
        ASSERT_NE(mRedo, nullptr);
    }

    // A 200 x 60 view over the list: three rows of 20 pixels.
    UndoSystemDisplayList* BuildList()
    {
        const std::string xml =
            R"(<zoomablecomponent title="z" attached_comp="history" x="0" y="0" w="200" h="60"
              show-scrollbar="0"><undosystemdisplaylist title="history" check-bounds="0" x="0" y="0" w="200" h="60" )" +
            std::string(kListAttributes) + "/></zoomablecomponent>";
        // ASSERT macros need a function returning void, so the failure is added by hand and null
        // is returned for the caller to check.
        if (!Build(xml))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<UndoSystemDisplayList>("history");
    }

    // Clicks the middle of a row, measured from the top of the list itself and not of the view:
    // row 3 gives 3.5 * 20 = 70.
    static void ClickRow(UndoSystemDisplayList& list, int row)
    {
        const float y = (static_cast<float>(row) + 0.5f) * list.GetRowHeight();
        list.mouseDown(MouseAt(list, 10, y));
        list.mouseUp(MouseAt(list, 10, y));
    }

    static void ClickButton(Button& button)
    {
        button.mouseEnter(MouseAt(button, 5, 5));
        button.mouseDown(MouseAt(button, 5, 5));
        button.mouseUp(MouseAt(button, 5, 5));
    }

    HistoryUndoSystem mHistory;
    std::unique_ptr<HistoryPresetManager> mPresets;
    // Owned by the widget tree and set by BuildDisplay(); both dangle once the root's components
    // are removed.
    Button* mUndo = nullptr;
    Button* mRedo = nullptr;
};

TEST_F(UndoHistoryTest, ButtonsFollowTheHistoryAndMoveOneStep)
{
    BuildDisplay();
    EXPECT_FALSE(mUndo->isEnabled());
    EXPECT_FALSE(mRedo->isEnabled());
    EXPECT_EQ(mUndo->GetTooltip(), "Undo");
    EXPECT_EQ(mRedo->GetTooltip(), "Redo");

    // Recorded on the message thread, so the buttons are up to date as soon as the call returns,
    // with no pumping in between.
    mHistory.Record("Cutoff 0.5");
    EXPECT_TRUE(mUndo->isEnabled());
    EXPECT_EQ(mUndo->GetTooltip(), "Undo \"Cutoff 0.5\"");
    EXPECT_FALSE(mRedo->isEnabled());
    EXPECT_EQ(mRedo->GetTooltip(), "Redo");

    ClickButton(*mUndo);
    EXPECT_EQ(mHistory.GetCurrentTransactionNumber(), 0);
    EXPECT_FALSE(mUndo->isEnabled());
    EXPECT_TRUE(mRedo->isEnabled());
    EXPECT_EQ(mRedo->GetTooltip(), "Redo \"Cutoff 0.5\"");
    // The click leaves no toggle behind, so the button can be pressed again for the next step.
    EXPECT_FALSE(mUndo->GetToggleState());

    ClickButton(*mRedo);
    EXPECT_EQ(mHistory.GetCurrentTransactionNumber(), 1);
    EXPECT_EQ(mUndo->GetTooltip(), "Undo \"Cutoff 0.5\"");
}

TEST_F(UndoHistoryTest, ChangesFromAnotherThreadReachTheButtonsOnTheMessageThread)
{
    BuildDisplay();
    // Joined before the tooltip is read, so the record is complete and the two threads never touch
    // the history at once. What is still missing is the update of the buttons, which waits until
    // the message loop runs.
    std::thread host([this] { mHistory.Record("Automation"); });
    host.join();
    EXPECT_EQ(mUndo->GetTooltip(), "Undo") << "nothing touched off the message thread";
    EXPECT_TRUE(PumpUntil([&] { return mUndo->GetTooltip() == "Undo \"Automation\""; }))
        << mUndo->GetTooltip();
    EXPECT_TRUE(mUndo->isEnabled());
}

// A text below 150 characters stays whole. With 142 letters it has 149; with 143 it would have 150
// and is already cut, ending in three dots at a length of 150, and so is one with 400.
TEST_F(UndoHistoryTest, LongDescriptionsEndInDots)
{
    struct Case
    {
        std::size_t descriptionLength;
        std::size_t tooltipLength;
        bool dots;
    };
    // "Undo " and two quotation marks take 7 characters.
    for (const Case& c : {Case{142, 149, false}, Case{143, 150, true}, Case{400, 150, true}})
    {
        const std::string text =
            UndoSystemDisplay::StepText("Undo", true, std::string(c.descriptionLength, 'x'));
        EXPECT_EQ(text.size(), c.tooltipLength) << c.descriptionLength;
        EXPECT_EQ(text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0, c.dots)
            << c.descriptionLength;
    }
    // A cut never splits a character.
    const std::string accented =
        UndoSystemDisplay::StepText("Undo", true, std::string(200, 'a') + "\xC3\xA9");
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(accented.c_str(), static_cast<int>(accented.size())));
    // The opening takes 6 bytes and the letters 141, so the first two-byte character starts at
    // byte 147, just where a text of 150 bytes would leave room for its three dots. A cut one byte
    // later would leave half a character.
    const std::string split =
        UndoSystemDisplay::StepText("Undo", true, std::string(141, 'a') + "\xC3\xA9\xC3\xA9");
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(split.c_str(), static_cast<int>(split.size())))
        << split;
}

TEST_F(UndoHistoryTest, ListShowsEveryStateAndJumpsToTheChosenOne)
{
    UndoSystemDisplayList* list = BuildList();
    ASSERT_NE(list, nullptr);
    // With nothing recorded there is still one row, the initial state.
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetText(0, 0), "Initial State");
    EXPECT_FALSE(list->GetRowTextEllipsis()) << "long descriptions are cut, not shortened to dots";
    EXPECT_TRUE(list->GetRowTextAtWords()) << "long descriptions are cut inside a word";
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});

    for (const char* step : {"A", "B", "C"})
        mHistory.Record(step);
    // Three steps and the initial state make four rows, and the selection follows the newest, row
    // 3.
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(list->GetText(3, 0), "C");
    EXPECT_EQ(list->GetText(4, 0), "") << "no cells out of range";
    EXPECT_EQ(list->GetSelection(), std::vector<int>{3});

    ClickRow(*list, 0);
    EXPECT_EQ(mHistory.moves.back(), -3);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
    // A quick second click counts: the list does not wait for a double click.
    ZoomableComponent* zoomable = list->GetZoomable();
    ASSERT_NE(zoomable, nullptr);
    // The middle of row 3 lies at 70, below the first 60 pixels; scrolled by 20 the view covers 20
    // to 80 and holds it.
    zoomable->SetViewPosition(0, 20);
    ClickRow(*list, 3);
    EXPECT_EQ(mHistory.moves.back(), 3);
    EXPECT_EQ(mHistory.GetCurrentTransactionNumber(), 3);

    // An empty selection, or one of no row, moves nothing.
    const std::size_t moves = mHistory.moves.size();
    list->NotifySelectionChanged({});
    list->NotifySelectionChanged({-1});
    EXPECT_EQ(mHistory.moves.size(), moves);
    EXPECT_EQ(mHistory.GetCurrentTransactionNumber(), 3);
}

TEST_F(UndoHistoryTest, CurrentStateScrollsNearTheTop)
{
    UndoSystemDisplayList* list = BuildList();
    ASSERT_NE(list, nullptr);
    ZoomableComponent* zoomable = list->GetZoomable();
    ASSERT_NE(zoomable, nullptr);
    // Six steps give seven rows, 140 pixels in all. In a view of 60 the furthest scroll is 80, so
    // the expected place is also the end of the list.
    for (const char* step : {"A", "B", "C", "D", "E", "F"})
        mHistory.Record(step);
    // Row 4 (two above the current row 6) at the top: 80 pixels down.
    EXPECT_EQ(zoomable->GetViewArea().getY(), 80);
    // Two rows above row 1 would be row -1, so the view stops at the top.
    mHistory.SetCurrentTransactionNumber(1);
    EXPECT_EQ(zoomable->GetViewArea().getY(), 0);
}

TEST_F(UndoHistoryTest, OlderRowsAreDimmer)
{
    UndoSystemDisplayList* list = BuildList();
    ASSERT_NE(list, nullptr);
    // Brightness 0.5 is the starting value; AdjustRowColours() changes the colour passed to it, so
    // each check works on its own copy.
    const juce::Colour grey = juce::Colour::fromHSV(0.0f, 0.0f, 0.5f, 1.0f);
    juce::Colour second;
    juce::Colour single = grey;
    list->AdjustRowColours(single, second, 0);
    EXPECT_FLOAT_EQ(single.getBrightness(), 1.0f) << "a single row is drawn at full brightness";

    // Five rows now: the oldest is dimmed from 0.5 to 0.3 and the newest keeps its 0.5, unlike the
    // single row above, which was raised to 1.
    for (const char* step : {"A", "B", "C", "D"})
        mHistory.Record(step);
    juce::Colour first = grey;
    list->AdjustRowColours(first, second, 0);
    EXPECT_NEAR(first.getBrightness(), 0.3f, 0.01f);
    juce::Colour last = grey;
    list->AdjustRowColours(last, second, 4);
    EXPECT_NEAR(last.getBrightness(), 0.5f, 0.01f);
}

TEST_F(UndoHistoryTest, WithoutHistoryTheWidgetsAreInert)
{
    // The widgets now find a null undo system. mHistory is left unconnected and serves as the
    // witness: neither click may reach it.
    UseHistory(nullptr);
    BuildDisplay();
    ClickButton(*mUndo);
    UndoSystemDisplayList* list = nullptr;
    mRoot->RemoveAllAttachedComponents();
    list = BuildList();
    ASSERT_NE(list, nullptr);
    ClickRow(*list, 0);
    EXPECT_TRUE(mHistory.moves.empty());
}

TEST_F(UndoHistoryTest, WidgetsLeaveTheHistoryWhenDestroyed)
{
    BuildDisplay();
    // The display registers once as a whole, not once for each button.
    EXPECT_EQ(mHistory.ListenerCount(), 1u);
    mRoot->RemoveAllAttachedComponents();
    ASSERT_NE(BuildList(), nullptr);
    EXPECT_EQ(mHistory.ListenerCount(), 1u);
    mRoot->RemoveAllAttachedComponents();
    EXPECT_EQ(mHistory.ListenerCount(), 0u);
    // With no listeners left this must do nothing; a widget that had stayed registered would be
    // called here after its destruction.
    mHistory.Record("after");
}

TEST_F(UndoHistoryTest, ListNeedsItsSettings)
{
    // The font is given but the colours and sizes are not, and the message has to name a missing
    // setting.
    EXPECT_FALSE(
        Build(R"(<undosystemdisplaylist title="history" x="0" y="0" w="200" h="60" font="Velkaro.ttf"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("title-color"), std::string::npos) << mBuilder->GetLastError();
}

} // namespace
