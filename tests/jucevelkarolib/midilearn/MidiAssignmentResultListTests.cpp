// ctest-labels: tsan
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "basictools/math/mapping/MidiValues.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"

namespace
{

using MidiLearnTest::FakeAssignmentManager;
using Velkaro::JuceVelkaroLib::CCAssignment;
using Velkaro::JuceVelkaroLib::MidiAssignementCC;
using Velkaro::JuceVelkaroLib::MidiAssignmentConfig;
using Velkaro::JuceVelkaroLib::MidiAssignmentResultList;
using Velkaro::JuceVelkaroLib::MidiAssignmentResultListHeader;
using Velkaro::JuceVelkaroLib::MidiAssignmentRow;
using Velkaro::JuceVelkaroLib::MidiConfigData;
using Velkaro::JuceVelkaroLib::MidiMinMaxSlider;
using Velkaro::JuceVelkaroLib::SResultListColumn;
using WidgetTest::GestureLog;
using WidgetTest::WidgetParam;

// A parameter controller that also answers what the learn list asks of the
// plug-in side: the parameter's id, its MIDI prefix and its unit.
class LearnController : public WidgetTest::WidgetController
{
public:
    // The prefix and unit come in by value and are moved into the members, so each controller owns
    // its copies. Changing the builder's maps later does not reach a controller that already
    // exists.
    LearnController(std::uint32_t id, WidgetParam& parameter, GestureLog& log,
                    Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled* view,
                    std::map<WidgetTest::IParameterController*, WidgetTest::IViewControlled*>& views,
                    std::string prefix, std::string unit)
        : WidgetController(id, parameter, log, view, views), mPrefix(std::move(prefix)),
          mUnit(std::move(unit))
    {
    }
    std::uint32_t GetParamId() const override { return GetId(); }
    // The list puts this straight in front of the parameter's name and adds no space of its own:
    // "Filter " and "Cutoff" give the label "Filter Cutoff". The reference points at a member, so
    // it is good for as long as the controller lives.
    const std::string& GetMidiPrefixName() override { return mPrefix; }
    std::string GetUnit() override { return mUnit; }

private:
    std::string mPrefix;
    std::string mUnit;
};

// Makes LearnControllers for the ids in the parameter table. Prefixes and units are copied when a
// controller is made, so both maps must be filled before the XML is built.
class LearnBuilder : public WidgetTest::WidgetBuilder
{
public:
    using WidgetBuilder::WidgetBuilder;

    std::unique_ptr<WidgetTest::IParameterController>
    CreateParameterController(std::uint32_t id, WidgetTest::SmartComponent*,
                              WidgetTest::IViewControlled* view) override
    {
        // Looks the id up with find and not with the index operator, so asking for an unknown id
        // yields null and does not add an empty parameter to the table.
        const auto found = mParameters.find(id);
        if (found == mParameters.end())
            return nullptr;
        // The index operator adds an empty string for an id without an entry, so parameters such
        // as 4 and 5 get no prefix and no unit and need no setup.
        return std::make_unique<LearnController>(id, found->second, mLog, view, mViews, mPrefixes[id],
                                                 mUnits[id]);
    }

    std::map<std::uint32_t, std::string> mPrefixes;
    std::map<std::uint32_t, std::string> mUnits;
};

// Shared by the list and its header, which both take these attributes. The slider attributes are
// kept apart below because the header is built without them.
constexpr const char* kListSettings =
    R"(title-color="FFFFFFFF" header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12"
       fontsize="12" scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050"
       text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999")";
// The test of the required attributes cuts pieces out of this text by exact match and fixed
// length. A changed slider-margin or slider-text-color value has to be changed there too.
constexpr const char* kSliderSettings =
    R"(slider-margin="2" slider-empty-color="FF000000" slider-fill-color="FF00FF00" slider-border-color="FF0000FF"
       slider-text-color="FFFFFF00" slider-background-transparency="0.5" slider-border-thickness="1")";
constexpr const char* kButtonXml = R"(<button title="Midi Assign From List" x="0" y="0" w="100" h="20"/>)";

// Parameters: 3 "Filter " "Cutoff" (0 to 100 Hz), 4 "Resonance", 5 "Drive"
// (0 to 100, inverted), 6 "Hidden" (not assignable).
class LearnList : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        NewBuilder();
        mTable.parameters[FakeAssignmentManager::kDataParam].isData = true;
        for (const auto& [id, name] : std::map<std::uint32_t, std::string>{
                 {3, "Cutoff"}, {4, "Resonance"}, {5, "Drive"}, {6, "Hidden"}})
        {
            // The index operator creates the entry, and the reference then fills it in place.
            WidgetParam& p = mTable.parameters[id];
            p.name = name;
            p.midiAssignable = id != 6;
        }
        // Without a curve the mapping is linear over the range.
        mTable.parameters[3].mapping = {0.0f, 100.0f, -1, -1, nullptr, false};
        // The last value marks the range as inverted: position 0.25 of 0 to 100 reads as 75.0, not
        // 25.0.
        mTable.parameters[5].mapping = {0.0f, 100.0f, -1, -1, nullptr, true};
    }

    // A fresh root and builder whose controllers answer as the plug-in's.
    void NewBuilder()
    {
        // The old builder goes before its root, since it was constructed with a raw pointer to
        // that root. In the other order it would for a while point at a destroyed component.
        mBuilder.reset();
        mRoot = std::make_unique<WidgetTest::SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        auto builder = std::make_unique<LearnBuilder>(mRoot.get(), mTable);
        // Keeps a pointer of the derived type, through which the prefix and unit maps are reached.
        // The move into mBuilder hands over ownership but leaves the object where it is, so the
        // pointer stays good until the next NewBuilder.
        mLearnBuilder = builder.get();
        mBuilder = std::move(builder);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->SetMidiAssignmentManager(&mManager);
        mLearnBuilder->mPrefixes[3] = "Filter ";
        mLearnBuilder->mUnits[3] = "Hz";
    }

    // Builds the button and below it a list of 500 by 100 pixels, the size on which the bounds
    // checked by the tests rest. The two parameters let a test drop or spoil one piece of the XML.
    // Returns null if the build fails, with the reason in the builder's last error.
    MidiAssignmentResultList* BuildList(const std::string& sliders = kSliderSettings,
                                        const std::string& button = kButtonXml)
    {
        const std::string xml =
            button +
            R"(<midiassignmentresultlist title="Learn" check-bounds="0" x="0" y="20" w="500" )"
            R"(h="100" )" +
            kListSettings + " " + sliders + "/>";
        if (!Build(xml))
            return nullptr;
        return Widget<MidiAssignmentResultList>("Learn");
    }

    // A current configuration "Live" holding the pairs given, shown whole.
    struct Pair
    {
        // Controller and channel count from 0, while the list shows channels from 1: {7, 0, 3} is
        // controller 7 on the channel shown as "1", assigned to parameter 3 over the full range.
        std::int32_t controller;
        std::int32_t channel;
        std::int32_t paramId;
        float minimum = 0.0f;
        float maximum = 1.0f;
        bool relative = false;
    };
    // Call it after BuildList, so that the list is there to hear the notification. The rows are
    // then complete on return, with no tick needed. A failed ASSERT leaves this helper but not the
    // calling test.
    void ShowConfiguration(const std::vector<Pair>& pairs)
    {
        MidiConfigData live;
        for (const Pair& p : pairs)
        {
            // The key is made of controller and channel, so two entries with the same pair would
            // fall together and the later one would win.
            auto& entry = live.mCCAssignments[MidiAssignmentConfig::Key(p.controller, p.channel)];
            entry.mParamId = p.paramId;
            entry.mMinimum = p.minimum;
            entry.mMaximum = p.maximum;
            entry.mRelative = p.relative;
        }
        ASSERT_TRUE(mManager.AddOrReplaceConfig("Live", live));
        ASSERT_TRUE(mManager.SetCurrentConfig("Live"));
        mManager.NotifyCurrentConfigChanged();
    }

    // A row as "channel|controller|label|widgets": S for the two sliders, C
    // for the channel selector, N for the controller box.
    static std::string Describe(const MidiAssignmentResultList& list, int row)
    {
        // The row is not checked here, so callers must pass an index below the row count.
        const MidiAssignmentRow& r = list.GetRows()[static_cast<std::size_t>(row)];
        std::string widgets;
        // Both sliders must exist for the "S". A row with just one of them lacks the letter and
        // fails the comparison. An assigned row has an empty second field, as its number is shown
        // by the controller box: "1||Filter Cutoff|SCN". A row without a controller reads
        // "-|-|Resonance|".
        if (r.mMinSlider != nullptr && r.mMaxSlider != nullptr)
            widgets += "S";
        if (r.mChannelSelector != nullptr)
            widgets += "C";
        if (r.mControllerSelector != nullptr)
            widgets += "N";
        return list.GetText(row, 0) + "|" + list.GetText(row, 1) + "|" + list.GetText(row, 2) + "|" + widgets;
    }
    static std::vector<std::string> Rows(const MidiAssignmentResultList& list)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < list.GetRowCount(); ++r)
            rows.push_back(Describe(list, r));
        return rows;
    }

    // The pair a parameter holds in the working copy, "-1/-1" for none.
    std::string PairOf(std::uint32_t paramId) const
    {
        // Both start at -1 and the call's result is ignored, so a parameter for which the manager
        // fills in nothing reads as "-1/-1".
        std::int32_t controller = -1;
        std::int32_t channel = -1;
        mManager.GetControllerForParam(paramId, controller, channel);
        return std::to_string(controller) + "/" + std::to_string(channel);
    }

    // Runs the list's rebuild by hand. The test can thus look at the rows between a change and its
    // rebuild, and needs no running message loop.
    static void Tick(MidiAssignmentResultList& list)
    {
        list.timerCallback(MidiAssignmentResultList::kRebuildTimer);
    }

    static void ClickRow(MidiAssignmentResultList& list, int row,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Aims at the middle of the row: row 1 at a height of 20 gives y = 30. The x of 150 lies
        // in the label column, from 100 to 300, where no slider, selector or box covers the list
        // and takes the click.
        const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(list.GetRowHeight());
        list.mouseDown(WidgetTest::MouseAt(list, 150, y, mods));
        list.mouseUp(WidgetTest::MouseAt(list, 150, y, mods));
    }

    static void TypeController(MidiAssignementCC& box, const std::string& text)
    {
        // With false the editor sends no change message. The Return handler is then called
        // directly, so the test needs neither keyboard focus nor real key events.
        box.GetEditor().setText(juce::String(text), false);
        box.textEditorReturnKeyPressed(box.GetEditor());
    }

    FakeAssignmentManager mManager;
    // Not owned: it points into the object held by mBuilder and is set anew by each NewBuilder.
    LearnBuilder* mLearnBuilder = nullptr;
};

// Follows the list before anything is assigned. The single dashed row belongs to the fresh list
// alone: once learning has started and stopped, the list is empty and the dashed row does not come
// back.
TEST_F(LearnList, ANewListShowsOneEmptyRowUntilTheFirstLearnSelection)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"-|-||"}));
    EXPECT_EQ(list->GetText(0, 3), "");
    // The two kinds of bad index are treated differently: a row past the end gives an empty text,
    // a column past the last one throws.
    EXPECT_EQ(list->GetText(1, 0), "") << "no such row";
    EXPECT_THROW(list->GetText(0, 5), Velkaro::CException);

    // The fractions add up to 1, so the columns fill the list's whole width. The label column is
    // the widest and has its own justification.
    const struct
    {
        float width;
        int justification;
    } columns[] = {{0.1f, 36}, {0.1f, 36}, {0.4f, 33}, {0.2f, 36}, {0.2f, 36}};
    ASSERT_EQ(list->GetColumns().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(list->GetColumns()[i].widthFraction, columns[i].width) << i;
        EXPECT_EQ(list->GetColumns()[i].justification, columns[i].justification) << i;
        EXPECT_EQ(list->GetColumns()[i].title, "") << "the header shows the titles";
    }

    // The parameter waiting for a controller gets a placeholder row.
    mManager.SetMidiLearnParam(3);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"-|-|Filter Cutoff|"}));
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0}));
    mManager.SetMidiLearnParam(4);
    // There is one placeholder at a time: it moves with the learned parameter, and "Filter
    // Cutoff", which never got a controller, leaves no row behind.
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"-|-|Resonance|"}));
    mManager.SetMidiLearnParam(-1);
    EXPECT_TRUE(Rows(*list).empty());
}

TEST_F(LearnList, TheConfigurationIsShownByChannelThenControllerWithItsWidgets)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    // The pairs are given out of order on purpose. By channel first, 7/0 leads although controller
    // 1 is the lower number; within channel 2, controller 1 (Drive) comes before controller 10
    // (Resonance).
    ShowConfiguration({{10, 2, 4}, {7, 0, 3, 0.25f, 0.75f}, {1, 2, 5}});
    EXPECT_EQ(Rows(*list),
              (std::vector<std::string>{"1||Filter Cutoff|SCN", "3||Drive|SCN", "3||Resonance|SCN"}));
    const MidiAssignmentRow& first = list->GetRows()[0];
    EXPECT_FLOAT_EQ(first.mMin, 0.25f);
    EXPECT_FLOAT_EQ(first.mMax, 0.75f);
    EXPECT_EQ(first.mMinSlider->getName(), "Param_3_Min_Slider");
    EXPECT_EQ(first.mMaxSlider->getName(), "Param_3_Max_Slider");
    EXPECT_EQ(first.mChannelSelector->getName(), "Channel_Selector_3");
    EXPECT_EQ(first.mControllerSelector->getName(), "CC_Selector_3");
    EXPECT_EQ(first.mControllerSelector->GetValue(), "7");
    // The sliders show the range as the parameter shows its values.
    EXPECT_EQ(first.mMinSlider->GetText(), "25.0Hz");
    // The stored range runs from 0 to 1 and is mapped to the parameter's 0 to 100 Hz, so 0.75
    // reads as 75.0 with the unit appended.
    EXPECT_EQ(first.mMaxSlider->GetText(), "75.0Hz");
    // Columns of 50, 50, 200, 100 and 100 pixels; rows of 20; margin 2.
    EXPECT_EQ(first.mMinSlider->getBounds(), juce::Rectangle<int>(302, 0, 96, 19));
    // The last column starts at 50 + 50 + 200 + 100 = 400. The margin of 2 on both sides gives x =
    // 402 and a width of 96. It does not apply vertically, where the slider is one pixel lower
    // than its row.
    EXPECT_EQ(first.mMaxSlider->getBounds(), juce::Rectangle<int>(402, 0, 96, 19));
    EXPECT_EQ(first.mChannelSelector->getBounds(), juce::Rectangle<int>(0, 0, 50, 19));
    // Unlike the sliders and the channel selector, the controller box takes the full row height of
    // 20.
    EXPECT_EQ(first.mControllerSelector->getBounds(), juce::Rectangle<int>(50, 0, 50, 20));
    EXPECT_EQ(list->GetRows()[2].mMinSlider->getY(), 40);
    EXPECT_EQ(first.mMinSlider->getParentComponent(), list);
}

// A row that changes its kind is rebuilt at the tick, while a row that is added appears at once.
// The test checks both, and that the selection follows the learned parameter.
TEST_F(LearnList, ALearnedControllerTurnsThePlaceholderIntoAnAssignedRowAtTheNextTick)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    mManager.SetMidiLearnParam(3);
    // The arguments start with parameter, controller and channel: parameter 3 gets controller 5 on
    // channel 0, shown as "1".
    ASSERT_TRUE(mManager.SetMIDICCAssigned(3, 5, 0, false, true));
    EXPECT_TRUE(list->HasPendingRebuild());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"-|-|Filter Cutoff|"})) << "not inside the notification";
    Tick(*list);
    EXPECT_FALSE(list->HasPendingRebuild());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Filter Cutoff|SCN"}));
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0}));

    // A parameter without a row gets one at once, at the end.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(4, 6, 1, false, true));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Filter Cutoff|SCN", "2||Resonance|SCN"}));
    mManager.SetMidiLearnParam(5);
    EXPECT_EQ(Rows(*list).back(), "-|-|Drive|");
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2}));
    // Choosing a parameter that has a row selects that row.
    mManager.SetMidiLearnParam(4);
    // The count falls from 3 to 2 because moving on to parameter 4 also drops the placeholder of
    // Drive, which was still waiting.
    EXPECT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{1}));
}

// A click works as a switch on the learned row, and as a change of parameter on another row: going
// from row 1 to row 0 passes straight from parameter 4 to 3 with no stop between.
TEST_F(LearnList, AClickLearnsTheRowsParameterAndAClickOnTheLearnedRowStopsIt)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3}, {8, 0, 4}});
    ClickRow(*list, 1);
    EXPECT_EQ(mManager.GetMidiLearnParam(), 4);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{1}));
    ClickRow(*list, 1);
    EXPECT_EQ(mManager.GetMidiLearnParam(), -1);
    EXPECT_TRUE(list->GetSelection().empty());
    ClickRow(*list, 1);
    EXPECT_EQ(mManager.GetMidiLearnParam(), 4);
    ClickRow(*list, 0);
    EXPECT_EQ(mManager.GetMidiLearnParam(), 3);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0}));
}

// A pair belongs to one parameter, so typing the number of a pair already in use takes it from its
// holder. That holder's row stays in the list without a controller, so the user can see what was
// displaced.
TEST_F(LearnList, TypingANumberMovesTheRowAndLeavesTheFormerHolderLost)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3, 0.25f, 0.75f}, {10, 0, 4}});
    // Kept to prove that the same box is still there after the typing. The change is made from
    // within the box's own Return handler, so replacing the box right away would destroy an object
    // that is still running.
    MidiAssignementCC* box = list->GetRows()[0].mControllerSelector.get();
    TypeController(*box, "10");
    EXPECT_EQ(PairOf(3), "10/0");
    EXPECT_EQ(PairOf(4), "-1/-1");
    const CCAssignment moved =
        mManager.GetCurrentConfig(false).mCCAssignments[MidiAssignmentConfig::Key(10, 0)];
    // Half a step of 127 is allowed because the range may be stored in such steps: 0.25 is 31.75
    // steps, and 32 / 127 is 0.252, within the tolerance of 0.0039.
    EXPECT_NEAR(moved.mMinimum, 0.25f, 0.5f / 127.0f) << "the range goes with the parameter";
    EXPECT_NEAR(moved.mMaximum, 0.75f, 0.5f / 127.0f);
    // The typed box lives on until the tick; the former holder is lost.
    EXPECT_EQ(list->GetRows()[0].mControllerSelector.get(), box);
    // The displaced row changes at once, as its widgets are not the ones handling the input. The
    // typed row waits for the tick.
    EXPECT_EQ(Describe(*list, 1), "-|-|Resonance|");
    Tick(*list);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Filter Cutoff|SCN", "-|-|Resonance|"}));
    EXPECT_EQ(list->GetRows()[0].mControllerSelector->GetValue(), "10");

    // Numbers above 127 are held at 127, text without a leading digit counts as 0, and reading
    // stops at the first character that is not a digit, so "12x" is 12.
    const struct
    {
        std::string typed;
        std::string pair;
    } cases[] = {{"200", "127/0"}, {"127", "127/0"}, {"abc", "0/0"}, {"12x", "12/0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The box is fetched from the row each time round, because the tick may have replaced the
        // one used before.
        TypeController(*list->GetRows()[0].mControllerSelector, c.typed);
        EXPECT_EQ(PairOf(3), c.pair);
        Tick(*list);
    }
    EXPECT_EQ(MidiAssignementCC::ControllerOfText(""), 0);
    // Far beyond 32 bits, yet held at the upper limit and not wrapped round to some other number.
    EXPECT_EQ(MidiAssignementCC::ControllerOfText("99999999999999"), 127);
}

// The menu numbers the channels from 1 to 16, one above the stored channel, so choice 5 means
// channel 4. That leaves 0 free for JUCE's result of a dismissed menu.
TEST_F(LearnList, TheChannelMenuMovesTheAssignmentWhichBecomesAbsolute)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{10, 0, 3, 0.25f, 0.5f, true}, {10, 4, 4}});
    const juce::PopupMenu menu = Velkaro::JuceVelkaroLib::MidiAssignementChannel::BuildMenu();
    int entries = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++entries)
        EXPECT_EQ(it.getItem().text, juce::String(it.getItem().itemID));
    EXPECT_EQ(entries, 16);

    list->GetRows()[0].mChannelSelector->HandleMenuChoice(5);
    EXPECT_EQ(PairOf(3), "10/4");
    // Parameter 4 held 10/4 and loses it, just as when a number is typed.
    EXPECT_EQ(PairOf(4), "-1/-1");
    const CCAssignment moved =
        mManager.GetCurrentConfig(false).mCCAssignments[MidiAssignmentConfig::Key(10, 4)];
    // The assignment was relative before the move. The range comes along to the new channel, but
    // the mode does not.
    EXPECT_FALSE(moved.mRelative);
    EXPECT_NEAR(moved.mMaximum, 0.5f, 0.5f / 127.0f);
    Tick(*list);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"5||Filter Cutoff|SCN", "-|-|Resonance|"}));
    // The current channel and a dismissed menu change nothing.
    for (const int id : {5, 0})
    {
        list->GetRows()[0].mChannelSelector->HandleMenuChoice(id);
        EXPECT_FALSE(list->HasPendingRebuild()) << id;
    }
    // A selector whose pair has lost its assignment moves nothing, and
    // leaves the parameter at the chosen pair where it is.
    Velkaro::JuceVelkaroLib::MidiAssignementChannel stale("Channel_Selector_stale", mManager, 10, 2);
    stale.HandleMenuChoice(5);
    EXPECT_EQ(PairOf(3), "10/4");
    EXPECT_EQ(PairOf(4), "-1/-1");
}

// A range over a list shows its ends by the items' names: a key range by
// the keys as the key strip names them (note 60 is "C3").
TEST_F(LearnList, RangeEndsOfAListAreNamedByTheItems)
{
    std::vector<std::string> keys;
    for (int note = 0; note < 128; ++note)
        keys.push_back(Velkaro::GetMidiNoteName(note));
    // Set before the list is built and its configuration shown, so the sliders name the ends by
    // item from the start.
    mTable.parameters[4].items = keys;
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    // With 128 equal slots, 60.5 / 128 is the middle of slot 60 and 69.5 / 128 that of slot 69.
    // Aiming at the middle keeps rounding from tipping the value into a neighbouring key.
    ShowConfiguration({{7, 0, 4, 60.5f / 128.0f, 69.5f / 128.0f}});
    const MidiAssignmentRow& row = list->GetRows()[0];
    EXPECT_EQ(row.mMinSlider->GetText(), "C3");
    EXPECT_EQ(row.mMaxSlider->GetText(), "A3");
    // Both ends of the range and a value beyond it: 2.0 still gives the last item and does not
    // read past the end of the names.
    for (const auto& [value, name] : {std::pair{0.0f, "C-2"}, std::pair{1.0f, "G8"}, std::pair{2.0f, "G8"}})
        EXPECT_EQ(row.mMinSlider->ValueText(value), name) << value;
}

TEST_F(LearnList, RangeSlidersSetTheirEndAndShowItAsTheParameterWould)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3, 0.2f, 0.9f}, {8, 0, 5, 0.0f, 1.0f}});
    // The reference is used to the end of the test. That works because changes of the range update
    // the existing slider and row, and no tick is run that could replace them.
    MidiMinMaxSlider& minimum = *list->GetRows()[0].mMinSlider;
    // 30 pixels up add 0.3.
    minimum.mouseDown(WidgetTest::MouseAt(minimum, 5, 40));
    // Only the distance counts, so it does not matter that y = 40 lies outside a slider 19 pixels
    // high: 0.2 + 0.3 gives the 0.5 expected below.
    minimum.mouseDrag(WidgetTest::MouseAt(minimum, 5, 10));
    minimum.mouseUp(WidgetTest::MouseAt(minimum, 5, 10));
    const CCAssignment a = mManager.GetCurrentConfig(false).mCCAssignments[MidiAssignmentConfig::Key(7, 0)];
    EXPECT_NEAR(a.mMinimum, 0.5f, 0.5f / 127.0f);
    EXPECT_NEAR(a.mMaximum, 0.9f, 0.5f / 127.0f) << "the other end stays";
    // The slider shows the position it was dragged to, not the stored step. Read back from
    // storage, the text would be 49.6Hz for 63 / 127 or 50.4Hz for 64 / 127.
    EXPECT_EQ(minimum.GetText(), "50.0Hz");
    EXPECT_NEAR(list->GetRows()[0].mMin, 0.5f, 0.5f / 127.0f);
    EXPECT_TRUE(mManager.IsCurrentConfigModified());

    // An inverted parameter shows the value of the mirrored position.
    EXPECT_EQ(list->GetRows()[1].mMinSlider->ValueText(0.25f), "75.0");
    // The text has the parameter's own number of decimals.
    for (const auto& [decimals, text] : {std::pair{0, "50Hz"}, std::pair{2, "50.00Hz"}})
    {
        // Changed after the list was built: the text is made from the parameter's current mapping
        // at each call, so no rebuild is needed to see the new decimals.
        mTable.parameters[3].mapping.mSteps = decimals;
        EXPECT_EQ(minimum.ValueText(0.5f), text) << decimals << " decimals";
    }
    // Back to the value that gives one decimal, which the texts below expect.
    mTable.parameters[3].mapping.mSteps = -1;

    // An edit from elsewhere within 0.01 leaves the text; a larger one is
    // read again. The row's range follows either way.
    // The slider shows 0.5; 63/127 is 0.004 below.
    mManager.SetAssignmentRange(7, 0, 63.0f / 127.0f, 0.9f);
    EXPECT_EQ(minimum.GetText(), "50.0Hz");
    // The row stores the new minimum exactly even though the slider's text stays, so the two may
    // differ by up to 0.01.
    EXPECT_FLOAT_EQ(list->GetRows()[0].mMin, 63.0f / 127.0f);
    // 0.8 is 101.6 steps of 127 and is stored as 102, which is 0.803. That is 0.3 away from the
    // slider's 0.5, far over the limit of 0.01, so the text is read again.
    mManager.SetAssignmentRange(7, 0, 0.8f, 0.9f);
    EXPECT_EQ(minimum.GetText(), "80.3Hz") << "102 steps of 127";
}

// A menu choice names its target by parameter, controller and channel, not by row number. Rows can
// change while a menu is open, and this lets the list see whether the answer still fits.
TEST_F(LearnList, TheRowMenuSetsTheModeDeletesAndHandsThePairToAnotherParameter)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3}, {8, 1, 4}});
    // Lists the entries as text with "*" after a ticked one, so one comparison checks order,
    // wording and the current mode.
    const auto ticks = [](const juce::PopupMenu& menu)
    {
        std::vector<std::string> entries;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            entries.push_back(it.getItem().text.toStdString() + (it.getItem().isTicked ? "*" : ""));
        return entries;
    };
    EXPECT_EQ(ticks(list->BuildRowMenu(0)),
              (std::vector<std::string>{"Absolute*", "Relative", "Delete", "Change Parameter"}));
    list->HandleRowMenuChoice(3, 7, 0, MidiAssignmentResultList::kRelative);
    EXPECT_TRUE(mManager.GetCurrentConfig(false).mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mRelative);
    EXPECT_EQ(ticks(list->BuildRowMenu(0)),
              (std::vector<std::string>{"Absolute", "Relative*", "Delete", "Change Parameter"}));

    // Another parameter takes the row's pair.
    list->HandleRowMenuChoice(3, 7, 0, MidiAssignmentResultList::kChangeParameter, 5u);
    // Parameter 3 loses the pair, yet no row without a controller is left for it after the tick:
    // its row has become the row of Drive. This differs from typing a number, where the displaced
    // parameter keeps a row.
    EXPECT_EQ(PairOf(3), "-1/-1");
    EXPECT_EQ(PairOf(5), "7/0");
    Tick(*list);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Drive|SCN", "2||Resonance|SCN"}));
    EXPECT_EQ(list->GetRows()[0].mMinSlider->getName(), "Param_5_Min_Slider");

    // A menu answered after its row changed does nothing.
    list->HandleRowMenuChoice(3, 7, 0, MidiAssignmentResultList::kDelete);
    // Pair 7/0 now belongs to parameter 5, so the answer for parameter 3 no longer matches and
    // must not delete the new holder.
    EXPECT_EQ(list->GetRowCount(), 2);
    ASSERT_EQ(list->GetSelection(), (std::vector<int>{0})) << "the rebuilt row was selected";
    list->HandleRowMenuChoice(4, 8, 1, MidiAssignmentResultList::kDelete);
    // Deleting takes effect without a tick. It also leaves the selection on row 0 alone, since the
    // deleted row was another one.
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Drive|SCN"}));
    EXPECT_EQ(PairOf(4), "-1/-1");
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0}));
    list->HandleRowMenuChoice(5, 7, 0, MidiAssignmentResultList::kDelete);
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_TRUE(list->GetSelection().empty());
}

TEST_F(LearnList, TheDeleteKeyUnassignsTheSelectedRows)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3}, {8, 0, 4}, {9, 0, 5}});
    // Selected from the bottom up, and with a row between them that must survive. Deleting row 0
    // first moves the last row from index 2 to 1, so a delete that went by stale indices would hit
    // the wrong parameter.
    list->AddToSelection(2);
    list->AddToSelection(0);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Resonance|SCN"}));
    EXPECT_EQ(PairOf(3), "-1/-1");
    EXPECT_EQ(PairOf(5), "-1/-1");
    EXPECT_EQ(PairOf(4), "8/0");
    EXPECT_TRUE(list->GetSelection().empty());

    ShowConfiguration({});
    // False tells JUCE that the key was not used here, so it can go on to other components.
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey))) << "no rows";
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST_F(LearnList, HidingTheListEndsLearningAndDropsTheRowsWithoutAController)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3}, {8, 0, 4}});
    // A controller and channel of -1 take the assignment away. The row stays in its place at the
    // top, which gives the test one row that lost its controller besides the placeholder added
    // below.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(3, -1, -1, false, true));
    mManager.mLearnOn = true;
    mManager.SetMidiLearnParam(5);
    ASSERT_EQ(Rows(*list),
              (std::vector<std::string>{"-|-|Filter Cutoff|", "1||Resonance|SCN", "-|-|Drive|"}));
    // Hiding alone has to do all the cleaning up: no tick is run before the checks. Both the row
    // that lost its controller and the placeholder go, and the assigned row stays.
    list->setVisible(false);
    EXPECT_FALSE(mManager.IsMidiLearnOn());
    EXPECT_EQ(mManager.GetMidiLearnParam(), -1);
    EXPECT_TRUE(list->GetSelection().empty());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Resonance|SCN"}));
    // Resonance was at index 1, so its sliders were at y = 20. As the only row left, it has to
    // move up to 0.
    EXPECT_EQ(list->GetRows()[0].mMinSlider->getY(), 0) << "the rows are laid out again";
}

TEST_F(LearnList, TheAssignFromListMenuNumbersTheAssignableParametersOnly)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(list->GetAssignFromListButton(),
              Widget<Velkaro::JuceVelkaroLib::Button>("Midi Assign From List"));
    // Parameter 6 is not assignable and 99 is not in the table, so both are skipped. The numbers
    // still run from 1 to 3 without gaps, in the manager's order and not sorted by id.
    mManager.mAssignable = {3, 6, 99, 5, 4};
    std::vector<std::uint32_t> ids;
    const juce::PopupMenu menu = list->BuildAssignFromListMenu(ids);
    std::vector<std::string> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        entries.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"1 Filter Cutoff", "2 Drive", "3 Resonance"}));
    // Entry n of the menu stands for ids[n - 1]: choice 2, "Drive", leads to parameter 5. A
    // skipped parameter must therefore be missing from both the menu and this list.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 5, 4}));
}

// Every entry of a menu as its path of sub-menu names, its number and text.
void ListMenu(const juce::PopupMenu& menu, const std::string& path, std::vector<std::string>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        // An entry with a sub-menu adds its name to the path and is not listed itself, so the
        // result holds just the entries that can be chosen.
        if (item.subMenu != nullptr)
            ListMenu(*item.subMenu, path + item.text.toStdString() + "/", out);
        else
            out.push_back(path + std::to_string(item.itemID) + " " + item.text.toStdString());
    }
}

// A list longer than a menu may show is split by the words its labels share,
// and where none do, into runs; the entries keep their numbers and order.
TEST_F(LearnList, ALongAssignFromListMenuIsSplitIntoSubMenusOfTheLinesItMayShow)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    const std::map<std::uint32_t, std::string> names{
        {10, "Zone 1 Cutoff"}, {11, "Zone 1 Drive"},  {12, "Zone 1 Pan"},  {13, "Zone 2 Cutoff"},
        {14, "Zone 2 Drive"},  {15, "Master Volume"}, {16, "Master Tune"}, {17, "Arp"},
        {18, "Bend"},          {19, "Chorus"},        {20, "Delay"}};
    for (const auto& [id, name] : names)
    {
        mTable.parameters[id].name = name;
        mTable.parameters[id].midiAssignable = true;
    }
    // The parameters offered, the most lines a single menu may show, and the expected entries in
    // the form ListMenu writes them.
    struct Case
    {
        std::vector<std::uint32_t> assignable;
        std::size_t lines;
        std::vector<std::string> entries;
    };
    // The first case has exactly as many entries as lines and stays flat, although two labels
    // share "Zone 1". In the second, "Zone" alone holds five entries for three lines and is split
    // again, while "Master" with two is not. In the third, five entries fall into a run of three
    // and a run of two.
    const Case cases[] = {
        // Short enough: one flat menu.
        {{10, 11, 15}, 3, {"1 Zone 1 Cutoff", "2 Zone 1 Drive", "3 Master Volume"}},
        // Grouped by the first word, then by the next.
        {{10, 11, 12, 13, 14, 15, 16},
         3,
         {"Zone/Zone 1/1 Zone 1 Cutoff", "Zone/Zone 1/2 Zone 1 Drive", "Zone/Zone 1/3 Zone 1 Pan",
          "Zone/Zone 2/4 Zone 2 Cutoff", "Zone/Zone 2/5 Zone 2 Drive", "Master/6 Master Volume",
          "Master/7 Master Tune"}},
        // Nothing shared: runs named after their ends.
        {{17, 18, 19, 20, 15},
         3,
         {"Arp \xe2\x80\xa6 Chorus/1 Arp", "Arp \xe2\x80\xa6 Chorus/2 Bend",
          "Arp \xe2\x80\xa6 Chorus/3 Chorus", "Delay \xe2\x80\xa6 Master Volume/4 Delay",
          "Delay \xe2\x80\xa6 Master Volume/5 Master Volume"}},
    };
    for (const Case& c : cases)
    {
        mManager.mAssignable = c.assignable;
        std::vector<std::uint32_t> ids;
        std::vector<std::string> entries;
        ListMenu(list->BuildAssignFromListMenu(ids, c.lines), "", entries);
        EXPECT_EQ(entries, c.entries) << c.lines << " lines";
        // The ids stay one flat list however the menu is split, since the entries are numbered
        // across all sub-menus.
        EXPECT_EQ(ids, c.assignable);
    }
}

TEST_F(LearnList, TheButtonTheRowsAndTheChannelSelectorOpenTheirMenusWithoutWaiting)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({{7, 0, 3}});
    mManager.mAssignable = {3, 4};
    // The root becomes a visible window of its own, so the menus are opened from components that
    // are really on the screen.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // A menu shows once the message loop has run its asynchronous start,
    // which on a loaded machine (a sanitizer build) takes a while. An open
    // menu also closes itself at its first timer tick when no window of ours
    // holds the display's focus, which under a bare X server is luck; so the
    // opening is counted where the toolkit prepares each menu window, not
    // seen by polling for a menu still open.
    struct MenuCounter : juce::LookAndFeel_V4
    {
        void preparePopupMenuWindow(juce::Component& window) override
        {
            ++mOpened;
            juce::LookAndFeel_V4::preparePopupMenuWindow(window);
        }
        int mOpened = 0;
    } counter;
    // Made the default so that the menus, whichever component opens them, are prepared through the
    // counter.
    juce::LookAndFeel::setDefaultLookAndFeel(&counter);
    const auto opensAMenu = [this, &counter](const std::function<void()>& click)
    {
        // The count is compared with its value before the click, so the three calls do not depend
        // on each other.
        const int before = counter.mOpened;
        click();
        dialog_test::PumpUntil([&] { return counter.mOpened != before; });
        // The menu is closed and the loop run a little longer, so that the next click does not
        // meet a menu still open.
        juce::PopupMenu::dismissAllActiveMenus();
        Pump(20);
        // Exactly one more: no menu before the waiting ends counts as a failure, and so does a
        // click that opens two.
        return counter.mOpened == before + 1;
    };
    EXPECT_TRUE(opensAMenu([this] { MidiLearnTest::Click(*Component("Midi Assign From List")); }));
    EXPECT_TRUE(opensAMenu([list] { ClickRow(*list, 0, juce::ModifierKeys::rightButtonModifier); }));
    EXPECT_TRUE(opensAMenu([list] { MidiLearnTest::Click(*list->GetRows()[0].mChannelSelector); }));
    // Dismissed menus change nothing.
    EXPECT_EQ(mManager.GetMidiLearnParam(), -1);
    // The pair is unchanged, which also covers the channel menu: being dismissed, it must not
    // count as a choice of channel.
    EXPECT_EQ(PairOf(3), "7/0");
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Filter Cutoff|SCN"}));
    juce::PopupMenu::dismissAllActiveMenus();
    Pump(20);
    // The counter is a local object, so JUCE must let go of it before the test returns. The menus
    // are dismissed first because they may still be using it.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(LearnList, TheButtonAndEverySliderAttributeAreRequired)
{
    std::string noText = kSliderSettings;
    // 28 is the length of the attribute with its quotes. If the text were not found, replace would
    // throw, so a changed constant cannot make this case pass unnoticed.
    noText.replace(noText.find(R"(slider-text-color="FFFFFF00")"), 28, "");
    std::string bigMargin = kSliderSettings;
    // 2147483648 is one more than the largest signed 32-bit number. It must be reported as too big
    // and not wrap round to a negative margin.
    bigMargin.replace(bigMargin.find(R"(slider-margin="2")"), 17, R"(slider-margin="2147483648")");
    // The second case has a component with the right title that is not a button. It gives the same
    // error as a missing one, so the title alone is not enough.
    const struct
    {
        std::string sliders;
        std::string button;
        std::string error;
    } cases[] = {
        {kSliderSettings, "", "Mandatory component Midi Assign From List not found"},
        {kSliderSettings, R"(<smartcomponent title="Midi Assign From List" x="0" y="0" w="10" h="10"/>)",
         "Mandatory component Midi Assign From List not found"},
        {noText, kButtonXml, "slider-text-color"},
        {bigMargin, kButtonXml, "too big"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Each case starts with an empty root and a fresh builder, so neither widgets nor an error
        // from the case before can affect the result.
        NewBuilder();
        EXPECT_EQ(BuildList(c.sliders, c.button), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(LearnList, TheHeaderHasTheFiveTitledColumns)
{
    // The header is built on its own: it needs neither the button nor the slider attributes that
    // the list insists on.
    ASSERT_TRUE(Build(R"(<midiassignmentresultlistheader title="LearnHeader" x="0" y="0" w="500" h="20" )" +
                      std::string(kListSettings) + "/>"))
        << mBuilder->GetLastError();
    auto* header = Widget<MidiAssignmentResultListHeader>("LearnHeader");
    ASSERT_NE(header, nullptr);
    std::vector<std::string> titles;
    for (const SResultListColumn& column : header->GetColumns())
    {
        titles.push_back(column.title);
        EXPECT_EQ(column.justification, 36) << column.title;
        EXPECT_FLOAT_EQ(column.marginFraction, 0.0f);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Ch", "CC", "Control", "Min", "Max"}));
}

// On the test's own thread a parameter without a row gets one at once. From another thread the
// list may not be touched, so the same call has to leave the row to the rebuild on the message
// thread.
TEST_F(LearnList, AControllerLearnedOnAnotherThreadReachesTheListOnTheMessageThread)
{
    auto* list = BuildList();
    ASSERT_NE(list, nullptr) << mBuilder->GetLastError();
    ShowConfiguration({});
    std::thread host([this] { mManager.SetMIDICCAssigned(4, 3, 0, false, true); });
    // Joining first means the assignment is complete when the count is read. That the count is
    // still 0 shows that the other thread did not change the rows.
    host.join();
    EXPECT_EQ(list->GetRowCount(), 0);
    // No hand-made tick here: the loop is run until the list's own timer fires, which also checks
    // that the timer was really started.
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return list->GetRowCount() > 0; })) << "the list's rebuild tick";
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1||Resonance|SCN"}));
}

} // namespace
