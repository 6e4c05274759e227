#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "pianoroll": the sequencer's grid of rows (pitches or tracks) by steps, in
// which a note is a bar starting in one cell and lasting a whole number of
// steps. The pattern lives in data parameters of the engine: the roll keeps a
// copy of the note grid and of two per-step value grids, redraws when they
// change and writes them all back after each edit gesture. It also shows each
// row's playback position and track length. Mouse gestures draw, erase, move
// and resize notes, drag the two values vertically and move the track end;
// six signals report the edited note and four slots change it.
// GUI message thread only.
class PianoRoll : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/PianoRoll";
    // Beyond this the grid (and its parameter) would be far larger than any
    // sequencer's, and rows x steps x 4 bytes could overflow.
    static constexpr int kMaxRows = 1024;
    static constexpr int kMaxSteps = 1024;

    // Roles of the bound parameters, by position in the expected names.
    enum Role : std::size_t
    {
        kIsRunning,
        kCurrentStep,
        kInStepPosition,
        kNoteGrid,
        kFirstValueGrid,
        kSecondValueGrid,
        kTrackLength,
        kPolyrhythm,
        kOnOff,
        kRoleCount
    };

    // The gesture chosen by the last mouse move.
    enum HoverMode : int
    {
        kHoverNone = 0,
        kHoverNoteStart = 1,
        kHoverNoteEnd = 2,
        kHoverMoveNote = 3,
        kHoverTrackEnd = 4,
        kHoverFirstValue = 5,
        kHoverSecondValue = 6,
    };

    struct SOptions
    {
        // A left-button release selects the note under the edited cell.
        bool edit = false;
    };

    // rows x steps floats, row-major; its byte image (little-endian, as the
    // host stores it) is exactly the data of the grid's parameter.
    class StepGrid
    {
    public:
        StepGrid() = default;
        StepGrid(int rows, int steps)
            : mValues(static_cast<std::size_t>(rows * steps), 0.0f), mRows(rows), mSteps(steps)
        {
        }

        float& operator()(int row, int step) { return mValues[Index(row, step)]; }
        float operator()(int row, int step) const { return mValues[Index(row, step)]; }
        int GetRows() const noexcept { return mRows; }
        int GetSteps() const noexcept { return mSteps; }
        bool IsEmpty() const noexcept { return mValues.empty(); }
        const std::vector<float>& GetValues() const noexcept { return mValues; }
        std::vector<float>& GetValues() noexcept { return mValues; }

    private:
        std::size_t Index(int row, int step) const noexcept
        {
            return static_cast<std::size_t>(row) * static_cast<std::size_t>(mSteps) +
                   static_cast<std::size_t>(step);
        }

        std::vector<float> mValues;
        int mRows = 0;
        int mSteps = 0;
    };

    struct Cell
    {
        int row = -1;
        int step = -1;
        bool operator==(const Cell& other) const noexcept { return row == other.row && step == other.step; }
        bool operator!=(const Cell& other) const noexcept { return !(*this == other); }
    };

    // Throws Velkaro::CException when a mandatory parameter is missing or a
    // bound parameter's data has not the grid's size.
    PianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
              int rows, int steps, const SOptions& options);
    ~PianoRoll() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    void OnParamValueChanged(std::uint32_t paramId);
    void Paint(juce::Graphics& g) override;
    void Show(const std::string& reason) override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The start step of the note covering the cell, or -1.
    int FindNoteStart(int row, int step) const;
    // Emits the edited-cell signals.
    void UpdateEditedStepInfo();
    // Writes the grids and the track lengths to their parameters.
    void SendStateToParameters();
    void ResetEditState();
    // Erases the note covering a cell inside the grid; false outside.
    bool EraseNoteAt(int row, int step);
    // Moves the track end of the row (of every row without polyrhythm) to a
    // step boundary 0 .. steps; false outside.
    bool MoveTrackLength(int row, int step);

    // The slots, callable directly.
    void SetEditedLength(float fraction);
    void SetEditedValue(Role grid, float value);
    void SetFirstValueOfRow(double value, int row);

    // ---- State, for tests and subclasses.
    int GetRows() const noexcept { return mRows; }
    int GetSteps() const noexcept { return mSteps; }
    const StepGrid& GetNoteGrid() const noexcept { return mNotes; }
    const StepGrid& GetFirstValueGrid() const noexcept { return mFirstValues; }
    const StepGrid& GetSecondValueGrid() const noexcept { return mSecondValues; }
    const std::vector<float>& GetTrackLengths() const noexcept { return mTrackLengths; }
    const std::vector<float>& GetCurrentSteps() const noexcept { return mCurrentSteps; }
    const std::vector<float>& GetInStepPositions() const noexcept { return mInStepPositions; }
    Cell GetEditedCell() const noexcept { return {mEditedRow, mEditedStep}; }
    float GetEditedLength() const noexcept { return mEditedLength; }
    Cell GetSelectedNote() const noexcept { return mSelected; }
    Cell GetHoveredCell() const noexcept { return mHovered; }
    int GetHoverMode() const noexcept { return mHoverMode; }
    bool IsRunning() const noexcept { return mRunning; }
    bool IsOn() const noexcept { return mOn; }
    bool IsPolyrhythm() const noexcept { return mPolyrhythm; }
    float GetFirstSensitivity() const noexcept { return mFirstSensitivity; }
    float GetSecondSensitivity() const noexcept { return mSecondSensitivity; }

    // The MIDI note name of a first value (0 .. 1 over notes 0 .. 127):
    // "C-2" for 0, "C3" for 60, "G8" for 127.
    static std::string NoteName(float value);

private:
    // Truncation towards zero that never overflows: values out of range are
    // held at the ends first, not-a-number reads as 0.
    static int ToInt(float value, int low = -(1 << 30), int high = 1 << 30);
    std::uint32_t RoleId(Role role) const { return GetParamIdAt(role); }
    bool IsBound(Role role) const { return RoleId(role) != kNoParamId; }
    // Null when the role is not bound.
    DeclarativeUI::IParameterController* RoleController(Role role) const;
    void CheckBindings();
    void RegisterSignalsAndSlots();
    void ReadAttributes(const Node* node, DeclarativeUI::SShared& shared);

    struct GridPosition
    {
        int row = -1;
        int step = -1;
    };
    GridPosition PositionAt(float x, float y) const;
    bool IsInside(int row, int step) const noexcept
    {
        return row >= 0 && row < mRows && step >= 0 && step < mSteps;
    }
    // The truncated length of the note starting in a cell, 0 .. steps; a
    // value out of range (or not a number) from the engine never reaches an
    // int conversion or a loop bound.
    int NoteLength(int row, int step) const;
    Cell ReportedCell() const;
    void SetDefaults(int row, int step);
    void WriteGrid(Role role, const StepGrid& grid);
    void CopyData(Role role, std::vector<float>& target);
    float RoleValue(Role role) const;
    void DragValue(const juce::MouseEvent& event, bool second);
    bool ApplyReleasedGesture(const juce::MouseEvent& event);
    std::string GestureName(const juce::MouseEvent& event) const;
    // SendStateToParameters as one edit gesture of every written parameter
    // inside one undo step.
    void SendStateAsOneEdit(const std::string& gesture);
    void DrawNote(juce::Graphics& g, float x, float y, float length, float stepW, float rowH, float opacity,
                  const std::string& text, juce::Justification justification);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    int mEditedRow = -1;
    int mEditedStep = -1;
    int mStartOffset = 0;
    int mRowOffset = 0;
    float mLengthAtPress = 0.0f;
    float mEditedLength = 0.0f;
    int mRows;
    int mSteps;
    bool mEdit;
    bool mPolyrhythm = false;
    Cell mSelected;
    Cell mHovered;
    float mFirstDragBase = -1.0f;
    float mSecondDragBase = -1.0f;
    int mHoverMode = kHoverNone;
    bool mOn = true;
    bool mRunning = false;
    bool mEnableStepEdit = true;
    bool mShowParamInStep = false;
    bool mShowSelectedStep = true;
    bool mShowFirstValueAsNote = false;
    bool mShowSecondValueAsVelocity = false;
    bool mColourKeyRows = false;
    float mFirstDefault = 0.0f;
    float mSecondDefault = 0.0f;
    float mFirstSensitivity = 0.004f;
    float mSecondSensitivity = 0.004f;
    juce::Colour mBgDark{0xFF4C4C4Cu};
    juce::Colour mBgLight{0xFF545454u};
    juce::Colour mInactiveColour{0xFF404040u};
    juce::Colour mLinesColour{0xFF404040u};
    juce::Colour mStepsColour{0xFF202020u};
    juce::Colour mEditedNoteColour{0xFFFFFFFFu};
    juce::Colour mTrackLengthColour{0xFFFFFFFFu};
    juce::Colour mPlaybackLineColour{0xFFFF4040u};

    StepGrid mNotes;
    StepGrid mFirstValues;
    StepGrid mSecondValues;
    std::vector<float> mTrackLengths;
    std::vector<float> mCurrentSteps;
    std::vector<float> mInStepPositions;
    // Set while the roll writes its own parameters: a controller that echoes
    // the write back must not end the edit the write belongs to.
    bool mWriting = false;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mEditedNoteOn;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedLengthSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedFirstValue;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedSecondValue;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mEditedStepInfo;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mCurrentStepChanged;
};

} // namespace Velkaro::JuceVelkaroLib
