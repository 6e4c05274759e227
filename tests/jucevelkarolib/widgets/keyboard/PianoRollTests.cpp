/*
 * Builds piano rolls from markup against a table of fake parameters, drives them with parameter
 * changes, slot calls and synthetic mouse events, and checks what follows. Data runs both ways
 * through mTable: SetGrid stores bytes there and notifies the builder so that the roll takes them
 * up, and Written reads back what the roll stored after a gesture. The order of the writes is
 * checked through mTable.log, which also receives the undo lines of the preset manager. BuildRoll
 * has to come before notifications and mouse events, because it creates the builder, the roll and
 * the signal connections. The paint tests reuse the same fixture and compare single pixels of a
 * rendered image.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::PianoRoll;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Copies the floats in their native memory layout, four bytes each, which is how the data
// parameters hold grids and per-row values. A 4 x 16 grid becomes 256 bytes.
std::vector<std::uint8_t> RollBytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Inverse of RollBytes. The integer division drops a trailing partial float, so the copy never
// reads past the end of the bytes.
std::vector<float> RollFloats(const std::vector<std::uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Parameter ids by role: 1 running, 2 current step, 3 in-step position,
// 4 note grid, 5 and 6 the value grids, 7 track length, 8 polyrhythm,
// 9 on/off. A 4 x 16 roll of 320 x 80 pixels: cells of 20 x 20.
class PianoRollTest : public WidgetFixture
{
protected:
    // Both constants must agree with the counts written as text in BuildRoll and with its 320 x 80
    // size, or the pixel positions in the tests point at other cells.
    static constexpr int kRows = 4;
    static constexpr int kSteps = 16;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        // One float per cell: 4 * 16 * 4 = 256 zero bytes, the exact size the creation check asks
        // for, and a roll without notes.
        const std::vector<std::uint8_t> grid(kRows * kSteps * 4, 0);
        mTable.parameters[1] = WidgetParam{"run"};
        mTable.parameters[2] = WidgetParam{"step"};
        mTable.parameters[3] = WidgetParam{"instep"};
        for (std::uint32_t id = 4; id <= 6; ++id)
        {
            mTable.parameters[id] = WidgetParam{"grid" + std::to_string(id)};
            mTable.parameters[id].isData = true;
            mTable.parameters[id].data = grid;
        }
        mTable.parameters[7] = WidgetParam{"length"};
        // Sixteen items make the track length a discrete parameter, one item for each possible
        // length 1 to 16. Tests that need a length per row switch this parameter to data
        // themselves.
        mTable.parameters[7].items.assign(kSteps, "n");
        mTable.parameters[8] = WidgetParam{"poly"};
        mTable.parameters[9] = WidgetParam{"on", {}, 1.0f};
    }

    // Turns (parameter id, role title) pairs into binding elements. The id selects an entry of
    // mTable and the title tells the roll what to use it for, so a test can bind any parameter to
    // any role or leave a role out.
    static std::string Params(const std::vector<std::pair<int, const char*>>& roles)
    {
        std::string text;
        for (const auto& role : roles)
            text += "<multiple_params param=\"" + std::to_string(role.first) + "\" title=\"" + role.second +
                    "\"/>";
        return text;
    }

    static std::string Mandatory()
    {
        return Params({{1, "IsRunning"},
                       {2, "PositionPointerCurrentStep"},
                       {3, "PositionPointerInStep"},
                       {4, "SequencerState"}});
    }

    // Replaces the builder and the attached widgets, then builds one roll. Returns null on failure
    // with the reason in mLastError, so tests assert on the pointer before using it. The parameter
    // table is kept between calls, and so are the recorded mInfos, mLengths and mCurrentSteps,
    // which a test has to clear itself when it wants only the later reports.
    PianoRoll* BuildRoll(const std::string& attributes = "", const std::string& params = Mandatory())
    {
        mLastError.clear();
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->mPresetManager = &mPresets;
        mRoot->RemoveAllAttachedComponents();
        std::string size;
        // The default counts are added only when the caller's text does not name them, so that a
        // test can override one without the attribute appearing twice in the element.
        if (attributes.find("rows-count") == std::string::npos)
            size += R"(rows-count="4" )";
        if (attributes.find("steps-count") == std::string::npos)
            size += R"(steps-count="16" )";
        const bool built = Build(R"(<pianoroll title="roll" x="0" y="0" w="320" h="80" )" + size +
                                 attributes + ">" + params + "</pianoroll>");
        if (!built)
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        PianoRoll* roll = Widget<PianoRoll>("roll");
        if (roll != nullptr)
        {
            // The signals are connected after the build, so reports made while the roll is being
            // created are not recorded. The casts need the exact signal type: boost::any_cast
            // throws on any other.
            UI::SignalSlotEntry entry;
            if (roll->GetSignal("CurrentEditedStepInfo", entry))
                boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
                    ->connect([this](const std::string& info) { mInfos.push_back(info); });
            if (roll->GetSignal("CurrentEditedLength", entry))
                boost::any_cast<UI::SignalOf<UI::e_void_double>*>(entry.value)
                    ->connect([this](double length) { mLengths.push_back(length); });
            if (roll->GetSignal("CurrentStepChanged", entry))
                boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                    ->connect([this](int step) { mCurrentSteps.push_back(step); });
        }
        // Whatever the build logged is dropped here, so a test sees only the lines caused by its
        // own actions.
        mTable.log.clear();
        return roll;
    }

    // Notes given as (row, start, length) arrive from the engine.
    void SetNotes(const std::vector<std::array<int, 3>>& notes)
    {
        // The whole grid is replaced, so notes that are not listed disappear. A note is one float
        // in its start cell: (1, 4, 4) puts 4.0 at index 1 * 16 + 4 = 20 and leaves the cells it
        // covers at 0.
        std::vector<float> grid(kRows * kSteps, 0.0f);
        for (const auto& note : notes)
            grid[static_cast<std::size_t>(note[0] * kSteps + note[1])] = static_cast<float>(note[2]);
        SetGrid(4, grid);
    }

    // Stores the values first and notifies afterwards, since the notification carries only the id.
    void SetGrid(std::uint32_t id, const std::vector<float>& values)
    {
        mTable.parameters[id].data = RollBytes(values);
        mBuilder->Notify(id);
    }

    // Reads the parameter table and not the roll's own state, so a check on it proves that an edit
    // was written back.
    std::vector<float> Written(std::uint32_t id) { return RollFloats(mTable.parameters[id].data); }
    float NoteAt(int row, int step) { return Written(4)[static_cast<std::size_t>(row * kSteps + step)]; }

    // The move without buttons has to precede the press, because the hover mode found there
    // decides which gesture the press starts. Keyboard modifiers such as alt stay set during that
    // move.
    static void Press(PianoRoll& roll, float x, float y,
                      juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        roll.mouseMove(MouseAt(roll, x, y, buttons.withoutMouseButtons()));
        roll.mouseDown(MouseAt(roll, x, y, buttons));
    }

    // Plays a complete gesture: hover, press, one drag event per path point, release at the last
    // point. With an empty path the release falls on the press point, which makes a plain click.
    // Each drag and the release also carry the press position.
    static void Drag(PianoRoll& roll, juce::Point<float> from, const std::vector<juce::Point<float>>& path,
                     juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        Press(roll, from.x, from.y, buttons);
        for (const auto& point : path)
            roll.mouseDrag(MouseAt(roll, point.x, point.y, buttons, 1, from));
        const juce::Point<float> end = path.empty() ? from : path.back();
        roll.mouseUp(MouseAt(roll, end.x, end.y, buttons, 1, from));
    }

    // The log lines that are not data writes (their bytes are binary).
    std::vector<std::string> GestureLines() const
    {
        std::vector<std::string> lines;
        // Six characters keep "data " and one digit, for example "data 4", which is enough because
        // the parameter ids here are 1 to 9. Other lines are kept whole.
        for (const std::string& line : mTable.log)
            lines.push_back(line.rfind("data ", 0) == 0 ? line.substr(0, 6) : line);
        return lines;
    }

    // Shares the log of the parameter table, so undo lines and parameter lines appear in one
    // sequence. mTable is inherited and therefore already constructed when this initializer uses
    // it.
    FakePresetManager mPresets{mTable.log};
    std::vector<std::string> mInfos;
    std::vector<double> mLengths;
    std::vector<int> mCurrentSteps;
    std::string mLastError;
};

// Each faulty binding or attribute must make the build fail with its own message. The size checks
// further down change the shared table step by step, so their order matters.
TEST_F(PianoRollTest, CreationChecksBindingsSizesAndCounts)
{
    struct Case
    {
        std::string attributes;
        std::string params;
        const char* message;
    };
    const std::string mandatory = Mandatory();
    // With 15 steps the note grid should take 4 * 15 * 4 = 240 bytes, but the table holds 256. The
    // fourth case fails because the track length is still a plain value here, while polyrhythm
    // wants 4 rows * 4 bytes = 16 bytes of data.
    const std::vector<Case> cases = {
        {"", Params({{1, "IsRunning"}, {2, "PositionPointerCurrentStep"}, {4, "SequencerState"}}),
         "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
         "PositionPointerInStep, SequencerState"},
        {R"(steps-count="15")", mandatory, "Piano Roll : Parameter SequencerState expected size is 240"},
        {"", mandatory + Params({{6, "SequencerParam2State"}, {8, "SequencerPolyrhythm"}}),
         "Piano Roll Polyrhythm : Parameter TrackLength mandatory"},
        {"", mandatory + Params({{7, "TrackLength"}, {8, "SequencerPolyrhythm"}}),
         "Piano Roll : Parameter TrackLength expected size is 16"},
        {"", mandatory + Params({{5, "Volume"}}), "roll : unsupported parameter Volume"},
        {R"(rows-count="0")", mandatory, "must be 1 .. 1024"},
        {R"(rows-count="2000")", mandatory, "must be 1 .. 1024"},
        {R"(steps-count="many")", mandatory, "must be 1 .. 1024"},
        {R"(bg-dark="notacolour")", mandatory, "Attribute color malformed"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildRoll(c.attributes, c.params), nullptr) << c.message;
        EXPECT_NE(mLastError.find(c.message), std::string::npos) << c.message << " -> " << mLastError;
    }

    // A value grid is sized as the note grid; polyrhythm rows need one float
    // per row in the track length, the current step and the in-step
    // position, checked in that order.
    struct Sized
    {
        std::uint32_t id;
        std::size_t bytes;
        std::string params;
        const char* message;
    };
    const std::string poly = mandatory + Params({{7, "TrackLength"}, {8, "SequencerPolyrhythm"}});
    // Each entry fixes one size and leaves it in the table for the next. 252 bytes are 63 floats,
    // one short of the grid. The last three entries then supply the track length, the current step
    // and the in-step position in turn, so the reported parameter moves on each time until the
    // build succeeds.
    const Sized sized[] = {
        {5, 252, mandatory + Params({{5, "SequencerParam1State"}}),
         "Piano Roll : Parameter SequencerParam1State expected size is 256"},
        {5, 256, mandatory + Params({{6, "SequencerParam2State"}}), nullptr},
        {7, 16, poly, "Piano Roll : Parameter PositionPointerCurrentStep expected size is 16"},
        {2, 16, poly, "Piano Roll : Parameter PositionPointerInStep expected size is 16"},
        {3, 16, poly, nullptr},
    };
    for (const Sized& c : sized)
    {
        mTable.parameters[c.id].isData = true;
        mTable.parameters[c.id].data.assign(c.bytes, 0);
        PianoRoll* roll = BuildRoll("", c.params);
        if (c.message == nullptr)
        {
            EXPECT_NE(roll, nullptr) << mLastError;
            continue;
        }
        EXPECT_EQ(roll, nullptr) << c.message;
        EXPECT_NE(mLastError.find(c.message), std::string::npos) << c.message << " -> " << mLastError;
    }
    // Back to plain values, so that the builds below do not start from the polyrhythm data.
    for (const std::uint32_t id : {2u, 3u, 7u})
    {
        mTable.parameters[id].isData = false;
        mTable.parameters[id].data.clear();
    }

    // The grid size is rows x steps x 4 bytes: 8 x 16 takes 512, not 508.
    mTable.parameters[4].data.assign(508, 0);
    EXPECT_EQ(BuildRoll(R"(rows-count="8")"), nullptr);
    EXPECT_NE(mLastError.find("Piano Roll : Parameter SequencerState expected size is 512"),
              std::string::npos)
        << mLastError;
    mTable.parameters[4].data.assign(512, 0);
    PianoRoll* roll = BuildRoll(R"(rows-count="8")");
    ASSERT_NE(roll, nullptr) << mLastError;
    EXPECT_EQ(roll->GetRows(), 8);
    EXPECT_TRUE(roll->GetFirstValueGrid().IsEmpty()) << "an unbound value grid stays empty";
    EXPECT_TRUE(roll->GetSecondValueGrid().IsEmpty());
    // With no track length bound, each row starts at the full step count, here 16 for eight rows.
    EXPECT_EQ(roll->GetTrackLengths(), std::vector<float>(8, 16.0f));
}

// A note's value is its length in steps with the fraction cut off, and a lookup on any covered
// cell must give the start cell. The result is -1 for a free cell and for a row or step outside
// the grid.
TEST_F(PianoRollTest, NotesCoverTheCellsOfTheirTruncatedLength)
{
    PianoRoll* roll = BuildRoll();
    ASSERT_NE(roll, nullptr) << mLastError;
    std::vector<float> grid(kRows * kSteps, 0.0f);
    grid[2] = 3.0f;          // row 0: cells 2..4
    grid[kSteps + 1] = 2.7f; // row 1: cells 1..2
    // A negative value is no note at all, so neither its own cell nor the next one finds a start.
    grid[2 * kSteps + 5] = -2.0f;
    SetGrid(4, grid);
    struct Case
    {
        int row;
        int step;
        int start;
    };
    // The 2.7 in row 1 counts as 2 and covers steps 1 and 2, so step 3 is free. Step 16 and row 4
    // lie just past the last valid indices, 15 and 3.
    const Case cases[] = {{0, 2, 2},  {0, 4, 2},  {0, 5, -1}, {0, 1, -1},  {1, 2, 1},
                          {1, 3, -1}, {2, 5, -1}, {2, 6, -1}, {0, 16, -1}, {4, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(roll->FindNoteStart(c.row, c.step), c.start) << c.row << "," << c.step;
}

// Uses the data forms of the track length and both position parameters, one float per row, as
// polyrhythm requires. Switching polyrhythm off must bring the rows back to one common length.
TEST_F(PianoRollTest, ParameterChangesFillTheRollAndReportTheStep)
{
    mTable.parameters[7].isData = true;
    mTable.parameters[7].data = RollBytes({16.0f, 12.0f, 16.0f, 8.0f});
    mTable.parameters[2].isData = true;
    // A current step of -1 in each row is already in place when the roll is built, so notifying
    // the same bytes again later must not emit CurrentStepChanged.
    mTable.parameters[2].data = RollBytes({-1.0f, -1.0f, -1.0f, -1.0f});
    mTable.parameters[3].isData = true;
    mTable.parameters[3].data = RollBytes({0.0f, 0.0f, 0.0f, 0.0f});
    PianoRoll* roll =
        BuildRoll("", Mandatory() + Params({{7, "TrackLength"}, {8, "SequencerPolyrhythm"}, {9, "OnOff"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    mBuilder->Notify(7);
    mBuilder->Change(8, 1.0f);
    EXPECT_TRUE(roll->IsPolyrhythm());
    EXPECT_EQ(roll->GetTrackLengths(), (std::vector<float>{16.0f, 12.0f, 16.0f, 8.0f}));

    mBuilder->Notify(2);
    EXPECT_TRUE(mCurrentSteps.empty()) << "the same steps again change nothing";
    mTable.parameters[2].data = RollBytes({3.5f, 1.0f, 2.0f, 0.0f});
    mBuilder->Notify(2);
    EXPECT_EQ(mCurrentSteps, std::vector<int>{3}) << "row 0's step, truncated";
    EXPECT_EQ(roll->GetCurrentSteps()[2], 2.0f);

    mTable.log.clear();
    // The longest of 16, 12, 16 and 8 is 16, so the two shorter rows grow and none is cut.
    mBuilder->Change(8, 0.0f);
    EXPECT_EQ(roll->GetTrackLengths(), std::vector<float>(4, 16.0f)) << "all rows take the longest";
    EXPECT_EQ(Written(7), std::vector<float>(4, 16.0f)) << "and are written back";

    // The switches arrive as floats: 0.2 counts as off for the roll, while 0.5 is already enough
    // for running.
    mBuilder->Change(9, 0.2f);
    EXPECT_FALSE(roll->IsOn());
    mBuilder->Change(1, 0.5f);
    EXPECT_TRUE(roll->IsRunning());
}

// Without per-row data the roll gets one normalized value from 0 to 1 and applies it to each row.
// The current step and the track length scale it differently.
TEST_F(PianoRollTest, ValueFormsApplyToEveryRow)
{
    PianoRoll* roll = BuildRoll("", Mandatory() + Params({{7, "TrackLength"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    // 15 * 2 / 15 = 2, since the steps run from 0 to 15.
    mBuilder->Change(2, 2.0f / 15.0f);
    EXPECT_EQ(mCurrentSteps, std::vector<int>{2}) << "(steps - 1) x value";
    mBuilder->Change(2, 2.0f / 15.0f);
    EXPECT_EQ(mCurrentSteps.size(), 1u) << "an unchanged step is not reported again";
    mBuilder->Change(3, 0.25f);
    EXPECT_EQ(roll->GetInStepPositions(), std::vector<float>(4, 0.25f));
    // The value times 16 items is 7.5, the middle of the range for index 7, so a small rounding
    // error cannot change the index. Index 7 stands for length 8.
    mBuilder->Change(7, 7.5f / 16.0f);
    EXPECT_EQ(roll->GetTrackLengths(), std::vector<float>(4, 8.0f)) << "discrete index + 1";
}

// A click creates a one-step note and fills the bound value grids with their default values at the
// same cell. The three writes must lie inside one undo step.
TEST_F(PianoRollTest, ClickOnAnEmptyCellAddsANoteAsOneUndoStep)
{
    PianoRoll* roll =
        BuildRoll(R"(param1-default-val="0.25" param2-default-val="0.5")",
                  Mandatory() + Params({{5, "SequencerParam1State"}, {6, "SequencerParam2State"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    mInfos.clear();
    // x 150 / 20 gives step 7 and y 50 / 20 gives row 2, so the cell is index 2 * 16 + 7 = 39 in
    // each grid.
    Drag(*roll, {150.0f, 50.0f}, {});
    EXPECT_EQ(NoteAt(2, 7), 1.0f);
    EXPECT_EQ(Written(5)[2 * kSteps + 7], 0.25f);
    EXPECT_EQ(Written(6)[2 * kSteps + 7], 0.5f);
    // All parameters are opened before the first write and closed after the last, with the undo
    // step around the whole, so a single undo covers the note and both its values.
    const std::vector<std::string> expected = {"undo begin", "begin 4", "begin 5", "begin 6",
                                               "data 4",     "data 5",  "data 6",  "end 4",
                                               "end 5",      "end 6",   "undo end"};
    EXPECT_EQ(GestureLines(), expected);
    ASSERT_FALSE(mInfos.empty());
    EXPECT_EQ(mInfos.back(), "[2,7]");
    ASSERT_FALSE(mLengths.empty());
    // The edited length is reported as a fraction of the 16 steps, so a one-step note gives
    // 0.0625.
    EXPECT_DOUBLE_EQ(mLengths.back(), 1.0 / 16.0);
    EXPECT_EQ(roll->GetEditedLength(), 1.0f) << "the new note stays outlined";
    EXPECT_EQ(roll->GetHoverMode(), PianoRoll::kHoverNone);
}

TEST_F(PianoRollTest, WithoutAnEditedNoteTheInfoReportsTheFirstCell)
{
    PianoRoll* roll = BuildRoll();
    ASSERT_NE(roll, nullptr) << mLastError;
    mInfos.clear();
    roll->Show("test");
    EXPECT_EQ(mInfos, std::vector<std::string>{"[0,0]"});
}

// The same note is probed at points on either side of each zone border. With 20-pixel cells the
// start zone ends at about x 86.7, the end zone begins at about x 153.3 and the value zone ends at
// y 25.
TEST_F(PianoRollTest, HoverChoosesTheGestureFromWhatLiesUnderThePointer)
{
    struct Case
    {
        const char* what;
        const char* attributes;
        const char* grids;
        float x;
        float y;
        bool shift;
        int mode;
    };
    // The note covers steps 4..7 of row 1 (x 80..160, y 20..40); the top
    // quarter of the row ends at y 25.
    const char* both = "both";
    // The value zone needs the first value grid: with only the second one bound the top quarter
    // moves the note like the rest of it. With step editing off, the start zone gives way to value
    // editing, or to nothing if no value grid is bound.
    const Case cases[] = {
        {"empty cell", "", both, 30.0f, 30.0f, false, PianoRoll::kHoverNone},
        {"left third of the first cell", "", both, 83.0f, 30.0f, false, PianoRoll::kHoverNoteStart},
        {"right third of the last cell", "", both, 157.0f, 30.0f, false, PianoRoll::kHoverNoteEnd},
        {"middle of the note", "", both, 110.0f, 30.0f, false, PianoRoll::kHoverMoveNote},
        {"first cell past its left third", "", both, 88.0f, 30.0f, false, PianoRoll::kHoverMoveNote},
        {"last cell short of its right third", "", both, 152.0f, 30.0f, false, PianoRoll::kHoverMoveNote},
        {"just below the top quarter", "", both, 110.0f, 26.0f, false, PianoRoll::kHoverMoveNote},
        {"top quarter", "", both, 110.0f, 22.0f, false, PianoRoll::kHoverFirstValue},
        {"top quarter with shift", "", both, 110.0f, 22.0f, true, PianoRoll::kHoverSecondValue},
        {"top quarter, second grid only", "", "second", 110.0f, 22.0f, false, PianoRoll::kHoverMoveNote},
        {"top quarter, no value grid", "", "none", 110.0f, 22.0f, false, PianoRoll::kHoverMoveNote},
        {"step edit off", R"(enable-step-edit="0")", both, 83.0f, 30.0f, false, PianoRoll::kHoverFirstValue},
        {"step edit off with shift", R"(enable-step-edit="0")", both, 83.0f, 30.0f, true,
         PianoRoll::kHoverSecondValue},
        {"step edit off, no value grid", R"(enable-step-edit="0")", "none", 83.0f, 30.0f, false,
         PianoRoll::kHoverNone},
    };
    for (const Case& c : cases)
    {
        std::string params = Mandatory();
        if (std::string(c.grids) == both)
            params += Params({{5, "SequencerParam1State"}, {6, "SequencerParam2State"}});
        else if (std::string(c.grids) == "second")
            params += Params({{6, "SequencerParam2State"}});
        PianoRoll* roll = BuildRoll(c.attributes, params);
        ASSERT_NE(roll, nullptr) << mLastError;
        SetNotes({{1, 4, 4}});
        roll->mouseMove(MouseAt(*roll, c.x, c.y, c.shift ? juce::ModifierKeys::shiftModifier : 0));
        EXPECT_EQ(roll->GetHoverMode(), c.mode) << c.what;
        // Over a note the hovered cell is the note's start and not the cell under the pointer: x
        // 110 lies in step 5 but gives step 4. Over the empty cell at x 30 it is step 1 itself.
        EXPECT_EQ(roll->GetHoveredCell(), (PianoRoll::Cell{1, c.x < 80.0f ? 1 : 4})) << c.what;
    }
}

// The note keeps its offset from the pointer: grabbed at x 110 and dropped at x 150 it moves 40
// pixels, or two steps, from 4 to 6. Rows follow the pointer in the same way.
TEST_F(PianoRollTest, DraggingANoteMovesOrCopiesItWithinItsRow)
{
    PianoRoll* roll = BuildRoll();
    ASSERT_NE(roll, nullptr) << mLastError;
    struct Case
    {
        const char* what;
        juce::ModifierKeys modifiers;
        float toX;
        float toY;
        std::vector<std::array<int, 3>> expected; // (row, step, value)
    };
    const auto alt =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // A move must leave the old start at 0, whereas alt keeps it, even where the copy at 6
    // overlaps the source at 4. A four-step note can start at 16 - 4 = 12 at the latest, so the
    // drop at x 300 stops there with its length intact.
    const Case cases[] = {
        {"two steps right", juce::ModifierKeys::leftButtonModifier, 150.0f, 30.0f, {{1, 4, 0}, {1, 6, 4}}},
        {"copied with alt", alt, 150.0f, 30.0f, {{1, 4, 4}, {1, 6, 4}, {1, 7, 0}}},
        {"one row down", juce::ModifierKeys::leftButtonModifier, 110.0f, 50.0f, {{1, 4, 0}, {2, 4, 4}}},
        {"stopped at the row's end",
         juce::ModifierKeys::leftButtonModifier,
         300.0f,
         30.0f,
         {{1, 4, 0}, {1, 12, 4}}},
        {"below the grid: the last row",
         juce::ModifierKeys::leftButtonModifier,
         110.0f,
         200.0f,
         {{1, 4, 0}, {3, 4, 4}}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the same single note, because the previous drag has changed the
        // grid.
        SetNotes({{1, 4, 4}});
        Drag(*roll, {110.0f, 30.0f}, {{c.toX, c.toY}}, c.modifiers);
        for (const auto& cell : c.expected)
            EXPECT_EQ(NoteAt(cell[0], cell[1]), static_cast<float>(cell[2]))
                << c.what << " " << cell[0] << "," << cell[1];
    }
}

// Moving by 120 pixels takes the note six steps on, so it covers 6 to 9. The note at 5 reaches
// into step 6 and is removed with its start outside that range; the one at 12 is clear of it and
// stays.
TEST_F(PianoRollTest, AMovedNoteClearsTheNotesItLandsOn)
{
    PianoRoll* roll = BuildRoll();
    ASSERT_NE(roll, nullptr) << mLastError;
    // A 4-step note at 0 moved to 6 lands inside the note at 5 and over the
    // starts at 8 and 9.
    SetNotes({{0, 0, 4}, {0, 5, 2}, {0, 8, 1}, {0, 9, 1}, {0, 12, 1}});
    Drag(*roll, {30.0f, 10.0f}, {{150.0f, 10.0f}});
    const std::vector<float> grid = Written(4);
    const std::vector<float> row(grid.begin(), grid.begin() + kSteps);
    std::vector<float> expected(kSteps, 0.0f);
    expected[6] = 4.0f;
    expected[12] = 1.0f;
    EXPECT_EQ(row, expected);
}

// Dragging one edge keeps the other in place, and the length never falls below one step. The
// pointer's cell becomes the new first or last step, limited to the row.
TEST_F(PianoRollTest, EdgeDragsResizeTheNoteWithinItsRow)
{
    PianoRoll* roll = BuildRoll();
    ASSERT_NE(roll, nullptr) << mLastError;
    struct Case
    {
        const char* what;
        float fromX;
        float toX;
        int start;
        int length;
    };
    // The note covers steps 4..7 (x 80..160).
    const Case cases[] = {
        {"start past the end: one step on the former last", 83.0f, 250.0f, 7, 1},
        {"start two steps left", 83.0f, 45.0f, 2, 6},
        {"start one step right", 83.0f, 105.0f, 5, 3},
        {"end two steps right", 157.0f, 190.0f, 4, 6},
        {"end beyond the right edge: the last step", 157.0f, 500.0f, 4, 12},
        {"end before the start: one step", 157.0f, 10.0f, 4, 1},
    };
    for (const Case& c : cases)
    {
        SetNotes({{1, 4, 4}});
        Drag(*roll, {c.fromX, 30.0f}, {{c.toX, 30.0f}});
        const std::vector<float> grid = Written(4);
        std::vector<float> row(grid.begin() + kSteps, grid.begin() + 2 * kSteps);
        std::vector<float> expected(kSteps, 0.0f);
        expected[static_cast<std::size_t>(c.start)] = static_cast<float>(c.length);
        EXPECT_EQ(row, expected) << c.what;
    }
}

// One right-button drag acts on each note it passes. With step editing on, the notes go and their
// first values return to the default; with it off, the notes stay and only the values are reset.
TEST_F(PianoRollTest, RightButtonDragsEraseNotes)
{
    for (const bool stepEdit : {true, false})
    {
        PianoRoll* roll = BuildRoll(stepEdit ? R"(param1-default-val="0.1")"
                                             : R"(param1-default-val="0.1" enable-step-edit="0")",
                                    Mandatory() + Params({{5, "SequencerParam1State"}}));
        ASSERT_NE(roll, nullptr) << mLastError;
        SetNotes({{2, 1, 2}, {2, 5, 2}, {2, 9, 2}});
        SetGrid(5, std::vector<float>(kRows * kSteps, 0.8f));
        // The path points lie in steps 1, 5 and 9, each the start cell of a note. The first
        // repeats the press position, so that the first note also sees a drag event.
        Drag(*roll, {30.0f, 50.0f}, {{30.0f, 50.0f}, {110.0f, 50.0f}, {190.0f, 50.0f}},
             juce::ModifierKeys::rightButtonModifier);
        for (const int start : {1, 5, 9})
        {
            EXPECT_EQ(NoteAt(2, start), stepEdit ? 0.0f : 2.0f) << start;
            EXPECT_EQ(Written(5)[static_cast<std::size_t>(2 * kSteps + start)], 0.1f) << start;
        }
        EXPECT_EQ(Written(5)[2 * kSteps + 2], 0.8f) << "only start cells take the defaults";
    }
}

// The end of the track sits at length * 20 pixels and can be grabbed just to its left, so 318
// catches the end at 320 and 198 catches it once it has moved to 200.
TEST_F(PianoRollTest, TheTrackEndSnapsToStepBoundaries)
{
    PianoRoll* roll = BuildRoll("", Mandatory() + Params({{7, "TrackLength"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    roll->mouseMove(MouseAt(*roll, 318.0f, 10.0f, {}));
    EXPECT_EQ(roll->GetHoverMode(), PianoRoll::kHoverTrackEnd);
    Drag(*roll, {318.0f, 10.0f}, {{205.0f, 10.0f}});
    EXPECT_EQ(roll->GetTrackLengths(), std::vector<float>(4, 10.0f)) << "without polyrhythm every row moves";
    // Length 10 is index 9 of 0 to 15, so the value written is 9 / 15 = 0.6. The note grid is
    // opened and written in the same gesture.
    const std::vector<std::string> expected = {"undo begin",  "begin 4", "begin 7", "data 4",
                                               "set 7 0.600", "end 4",   "end 7",   "undo end"};
    EXPECT_EQ(GestureLines(), expected) << "the length written once, at the release";

    // The roll itself accepts a length of 0, but the parameter has no item for it and gets the
    // value of index 0.
    Drag(*roll, {198.0f, 10.0f}, {{-3.0f, 10.0f}});
    EXPECT_EQ(roll->GetTrackLengths(), std::vector<float>(4, 0.0f));
    EXPECT_EQ(mTable.parameters[7].value, 0.0f) << "no index below the first";
}

// With a length per row the drag must change only the row under the pointer, and the result goes
// back as data instead of a single value.
TEST_F(PianoRollTest, WithPolyrhythmOnlyTheDraggedRowMoves)
{
    for (const std::uint32_t id : {2u, 3u, 7u})
    {
        mTable.parameters[id].isData = true;
        mTable.parameters[id].data = RollBytes(std::vector<float>(kRows, 0.0f));
    }
    mTable.parameters[7].data = RollBytes(std::vector<float>(kRows, 16.0f));
    PianoRoll* roll = BuildRoll("", Mandatory() + Params({{7, "TrackLength"}, {8, "SequencerPolyrhythm"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    mBuilder->Change(8, 1.0f);
    // y 30 is row 1, and x 90 is 4.5 cells in, from where the end snaps to 5.
    Drag(*roll, {318.0f, 30.0f}, {{90.0f, 30.0f}});
    EXPECT_EQ(Written(7), (std::vector<float>{16.0f, 5.0f, 16.0f, 16.0f}));
}

// Dragging up raises the value by the sensitivity for each pixel, and the result is held within 0
// to 1. Each cell the note covers takes the new value, not just its start.
TEST_F(PianoRollTest, VerticalDragsChangeTheFirstValueOfTheWholeNote)
{
    PianoRoll* roll =
        BuildRoll(R"(param2-sensitivity="0.01")", Mandatory() + Params({{5, "SequencerParam1State"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(roll->GetFirstSensitivity(), 0.004f);
    EXPECT_FLOAT_EQ(roll->GetSecondSensitivity(), 0.01f);
    SetNotes({{0, 2, 3}});
    SetGrid(5, std::vector<float>(kRows * kSteps, 0.3f));
    roll->mouseMove(MouseAt(*roll, 50.0f, 2.0f, {}));
    EXPECT_EQ(roll->GetHoverMode(), PianoRoll::kHoverFirstValue) << "the top quarter of the note";
    struct Case
    {
        float dy;
        float value;
    };
    // From 0.3 with a sensitivity of 0.004: 100 pixels up add 0.4 and give 0.7, 300 up would give
    // 1.5 and stop at 1, and 200 down would give -0.5 and stop at 0. The halfway point checks that
    // a drag in several events ends at the same value as its total distance.
    for (const Case c : {Case{-100.0f, 0.7f}, Case{-300.0f, 1.0f}, Case{200.0f, 0.0f}})
    {
        SetGrid(5, std::vector<float>(kRows * kSteps, 0.3f));
        Drag(*roll, {50.0f, 2.0f}, {{50.0f, 2.0f + c.dy / 2.0f}, {50.0f, 2.0f + c.dy}});
        const std::vector<float> values = Written(5);
        for (int step = 2; step <= 4; ++step)
            EXPECT_NEAR(values[static_cast<std::size_t>(step)], c.value, 1e-6f) << c.dy << " step " << step;
        EXPECT_EQ(values[5], 0.3f) << "cells after the note keep their value";
        EXPECT_EQ(values[1], 0.3f);
    }
}

// The slots let another control edit a note. They act on a target that a click has selected, and
// lengths arrive as a fraction of the 16 steps.
TEST_F(PianoRollTest, EditSlotsChangeTheSelectedOrHoveredNote)
{
    PianoRoll* roll = BuildRoll(R"(edit="1")", Mandatory() + Params({{5, "SequencerParam1State"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    SetNotes({{3, 8, 2}});
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(roll->GetSlot("CurrentEditedLengthChanged", entry));
    // The cast has to name the stored function type exactly, including the int before the value,
    // or boost::any_cast throws.
    const auto length = boost::any_cast<std::function<void(int, float)>>(entry.value);
    ASSERT_TRUE(roll->GetSlot("CurrentEditedParam1Changed", entry));
    const auto first = boost::any_cast<std::function<void(int, float)>>(entry.value);

    mTable.log.clear();
    length(0, 0.5f);
    EXPECT_TRUE(mTable.log.empty()) << "no target, no write";

    // The click at step 9 hits the middle of the note, away from the edge zones, so it selects the
    // note at its start, 8, without resizing it.
    Drag(*roll, {190.0f, 70.0f}, {});
    EXPECT_EQ(roll->GetSelectedNote(), (PianoRoll::Cell{3, 8})) << "a release with edit on selects";
    // 0.25 * 16 = 4 steps. The later 5.0 would ask for 80, but from step 8 only 16 - 8 = 8 remain.
    length(0, 0.25f);
    EXPECT_EQ(NoteAt(3, 8), 4.0f);
    first(0, 0.6f);
    EXPECT_EQ(Written(5)[3 * kSteps + 8], 0.6f);
    length(0, 5.0f);
    EXPECT_EQ(NoteAt(3, 8), 8.0f) << "the note never runs past its row";
}

// The slot takes a value and a row. Row 1 is the index range 16 to 31, and the rest of the grid
// must keep its zeros.
TEST_F(PianoRollTest, TrackSlotFillsOneRowOfTheFirstValues)
{
    PianoRoll* roll = BuildRoll("", Mandatory() + Params({{5, "SequencerParam1State"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(roll->GetSlot("Param1TrackChanged", entry));
    const auto track = boost::any_cast<std::function<void(double, int)>>(entry.value);
    track(0.75, 1);
    ASSERT_EQ(mTable.parameters[5].data.size(), 256u);
    const std::vector<float> values = Written(5);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i >= 16 && i < 32 ? 0.75f : 0.0f) << i;
    mTable.log.clear();
    // Row 4 is the first past the end and -1 the last before the start. The empty log shows that
    // such a call writes nothing at all.
    track(0.5, 4);
    track(0.5, -1);
    EXPECT_TRUE(mTable.log.empty()) << "a track outside the grid is ignored";

    PianoRoll* bare = BuildRoll();
    ASSERT_NE(bare, nullptr) << mLastError;
    ASSERT_TRUE(bare->GetSlot("Param1TrackChanged", entry));
    boost::any_cast<std::function<void(double, int)>>(entry.value)(0.75, 1);
    EXPECT_TRUE(mTable.log.empty()) << "a roll without first values ignores the slot";
}

// Pixels of a painted roll: 4 x 16 cells of 20 x 20.
class PianoRollPaintTest : public PianoRollTest
{
protected:
    juce::Image Paint(PianoRoll& roll)
    {
        // The last argument clears the image, so a pixel the roll does not paint stays fully
        // transparent. The size matches the roll, so image and widget coordinates are the same.
        juce::Image image(juce::Image::ARGB, 320, 80, true);
        juce::Graphics g(image);
        roll.Paint(g);
        return image;
    }
    static std::uint32_t At(const juce::Image& image, int x, int y)
    {
        return image.getPixelAt(x, y).getARGB();
    }
};

// Samples one pixel for each layer. Beats are four steps of 80 pixels: x 56 is in beat 0 and x 110
// in beat 1. The track ends at 8 * 20 = 160 and the playback line stands at 2 * 20 = 40.
TEST_F(PianoRollPaintTest, BeatsNotesTrackEndsAndPlayback)
{
    PianoRoll* roll = BuildRoll(R"(color-key-rows="1")", Mandatory() + Params({{7, "TrackLength"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    std::vector<float> grid(kRows * kSteps, 0.0f);
    grid[0] = 2.7f;
    SetGrid(4, grid);
    mBuilder->Change(7, 7.5f / 16.0f); // 8 steps
    mBuilder->Change(1, 1.0f);
    mBuilder->Change(2, 2.0f / 15.0f);
    juce::Image image = Paint(*roll);
    EXPECT_EQ(At(image, 50, 10), 0xFF202020u) << "2.7 steps are drawn 2.65 long: to x 53";
    EXPECT_EQ(At(image, 56, 10), 0xFF4C4C4Cu) << "even beats are dark";
    EXPECT_EQ(At(image, 110, 50), 0xFF545454u) << "odd beats are light";
    EXPECT_EQ(At(image, 10, 30), 0xFF3F3F3Fu) << "row 1 is a black key's: darker";
    EXPECT_EQ(At(image, 160, 50), 0xFFFFFFFFu) << "the track-end line";
    EXPECT_EQ(At(image, 250, 50), 0xFF404040u) << "inactive after the track end";
    EXPECT_EQ(At(image, 40, 70), 0xFFFF4040u) << "the playback line at step 2";
    EXPECT_EQ(At(image, 20, 70), 0xFF404040u) << "grid lines";

    // The full value gives the last index and so length 16. Its end would be at x 320, one column
    // outside the image, which is why the line is expected at 319.
    mBuilder->Change(7, 1.0f); // 16 steps
    image = Paint(*roll);
    EXPECT_EQ(At(image, 319, 50), 0xFFFFFFFFu) << "a full track ends in the last column";
    EXPECT_EQ(At(image, 250, 50), 0xFF545454u) << "and leaves nothing inactive";

    mBuilder->Change(9, 0.0f);
    image = Paint(*roll);
    EXPECT_NE(At(image, 110, 50), 0xFF404040u) << "OnOff not bound: the roll stays on";
}

// The off state must hide whatever lies below, so the samples take a note, plain background and
// the last corner pixel.
TEST_F(PianoRollPaintTest, OffCoversEverythingAndFewStepsHaveNoBeats)
{
    PianoRoll* roll = BuildRoll("", Mandatory() + Params({{9, "OnOff"}}));
    ASSERT_NE(roll, nullptr) << mLastError;
    SetNotes({{0, 0, 2}});
    mBuilder->Change(9, 0.4f);
    const juce::Image image = Paint(*roll);
    for (const auto& point : {juce::Point<int>{10, 10}, juce::Point<int>{110, 50}, juce::Point<int>{319, 79}})
        EXPECT_EQ(At(image, point.x, point.y), 0xFF404040u) << point.toString();

    // Three steps need 4 * 3 * 4 = 48 bytes, so the grid is resized before the build or the size
    // check would reject it.
    mTable.parameters[4].data.assign(4 * 3 * 4, 0);
    PianoRoll* three = BuildRoll(R"(steps-count="3")");
    ASSERT_NE(three, nullptr) << mLastError;
    EXPECT_EQ(Paint(*three).getPixelAt(50, 10).getAlpha(), 0) << "no beat backgrounds below four steps";
}

// The second value fades a note only while the values are shown in the steps. Otherwise both notes
// are drawn solid, whatever their values are.
TEST_F(PianoRollPaintTest, SecondValueSetsOpacityOnlyWithValuesShown)
{
    mTable.parameters[5].mapping.mMax = 10.0f;
    const std::string params =
        Mandatory() + Params({{5, "SequencerParam1State"}, {6, "SequencerParam2State"}});
    for (const bool shown : {false, true})
    {
        PianoRoll* roll = BuildRoll(std::string(R"(show-param2-as-velocity="1" )") +
                                        (shown ? R"(show-param-in-step="1")" : ""),
                                    params);
        ASSERT_NE(roll, nullptr) << mLastError;
        SetNotes({{0, 4, 2}, {0, 8, 2}});
        std::vector<float> first(kRows * kSteps, 0.5f);
        // With the mapping's maximum at 10 this is 0.1, which displays as 0, while the other
        // note's 0.5 displays as 5.
        first[8] = 0.01f; // shows as 0
        SetGrid(5, first);
        SetGrid(6, std::vector<float>(kRows * kSteps, 0.5f));
        const juce::Image image = Paint(*roll);
        // A second value of 0.5 gives an alpha of 0x7F, so the note colour is blended over the
        // light background of beat 1. The hidden note at step 8 lies in beat 2 and shows that
        // beat's dark background instead.
        const juce::Colour expected = shown
                                          ? juce::Colour(0xFF545454u).overlaidWith(juce::Colour(0x7F202020u))
                                          : juce::Colour(0xFF202020u);
        EXPECT_EQ(At(image, 84, 18), expected.getARGB()) << "shown " << shown;
        EXPECT_EQ(At(image, 164, 18), shown ? 0xFF4C4C4Cu : 0xFF202020u)
            << "a value showing 0 hides its note";
    }
}

// The value is scaled to the MIDI range 0 to 127. Note 60 is C3, so the octave is note / 12 - 2:
// 69 gives 5 - 2 = 3 with remainder 9, an A. 61.4 counts as 61, and values outside 0 to 1 are held
// at the first or last note.
TEST(PianoRollNoteNames, MidiNamesFromTheFirstValue)
{
    struct Case
    {
        float value;
        const char* name;
    };
    const Case cases[] = {{0.0f, "C-2"}, {60.0f / 127.0f, "C3"},  {69.0f / 127.0f, "A3"},
                          {1.0f, "G8"},  {61.4f / 127.0f, "C#3"}, {2.0f, "G8"},
                          {-1.0f, "C-2"}};
    for (const Case& c : cases)
        EXPECT_EQ(PianoRoll::NoteName(c.value), c.name) << c.value;
}

} // namespace
