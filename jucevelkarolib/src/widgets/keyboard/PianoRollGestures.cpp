// The mouse gestures of the piano roll: a move chooses the gesture from what
// lies under the pointer, the press remembers the note under it, drags
// preview the change and the release applies it and writes every grid back.

#include <algorithm>
#include <cmath>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

// Turns pointer events into edits of the note, value and track length grids. mouseMove leaves its
// choice in mHovered and mHoverMode, and the press, drag and release callbacks act on that mode
// without working it out again. Drags of a note's start, end or place only collect offsets and a
// preview length, which ApplyReleasedGesture turns into grid changes, while value and track length
// drags write their grids at once. mouseUp then sends the state to the parameters in one edit and
// resets the gesture. PositionAt refuses positions above or left of the grid but not those past
// its last row or step, so callers need their own upper limits.
PianoRoll::GridPosition PianoRoll::PositionAt(float x, float y) const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (W <= 0.0f || H <= 0.0f)
        return {};
    const int row = ToInt(y / H * static_cast<float>(mRows));
    const int step = ToInt(x / W * static_cast<float>(mSteps));
    if (row < 0 || step < 0)
        return {};
    return {row, step};
}

// The result tells whether the cell lies inside the grid, not whether a note was there, so an
// empty cell also gives true. Without step editing the note itself stays and only the defaults are
// set at its first cell.
bool PianoRoll::EraseNoteAt(int row, int step)
{
    if (!IsInside(row, step))
        return false;
    const int k = FindNoteStart(row, step);
    if (k >= 0)
    {
        if (mEnableStepEdit)
            mNotes(row, k) = 0.0f;
        SetDefaults(row, k);
    }
    return true;
}

// A track length is a line between steps, not a cell, so step may equal mSteps: with 16 steps, 0
// to 16 are accepted. Without polyrhythm all rows take the same length, whichever row was dragged.
bool PianoRoll::MoveTrackLength(int row, int step)
{
    if (row < 0 || step < 0 || row > mRows - 1 || step > mSteps)
        return false;
    if (mPolyrhythm)
        mTrackLengths[static_cast<std::size_t>(row)] = static_cast<float>(step);
    else
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), static_cast<float>(step));
    GetLogger().Log("gui", CLog::Debug, "[PianoRoll Row ", row, "]: Moving Track Length to ", step);
    return true;
}

void PianoRoll::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    GuardGuiCallback(
        "mouseMove", this,
        [&]
        {
            // Kept to tell at the end whether the pointer has come to another cell or note.
            const Cell previous = mHovered;
            const GridPosition at = PositionAt(event.position.x, event.position.y);
            const int k = at.row >= 0 && at.step >= 0 ? FindNoteStart(at.row, at.step) : -1;
            // Over a note the hovered cell is the note's first one: with a note on steps 4 to 6
            // and the pointer on step 6, mHovered holds step 4. Moving along one note therefore
            // doesn't count as a change.
            mHovered = {at.row, k >= 0 ? k : at.step};

            const float x = event.position.x;
            const float y = event.position.y;
            const float stepW = static_cast<float>(getWidth()) / static_cast<float>(mSteps);
            const float rowH = static_cast<float>(getHeight()) / static_cast<float>(mRows);
            const bool first = IsBound(kFirstValueGrid);
            const bool second = IsBound(kSecondValueGrid);
            // The event carries the keys held when it was made; the system's
            // keys are asked too, as a key pressed since reaches no event.
            const bool shift =
                event.mods.isShiftDown() || juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
            const float trackEnd =
                at.row >= 0 && at.row < mRows ? mTrackLengths[static_cast<std::size_t>(at.row)] : 0.0f;
            // The track end is tested before the notes, so it can still be gripped where a note
            // lies under it. The grip reaches a third of a step to each side: with steps 30 pixels
            // wide and a length of 8, it runs from x = 230 to 250.
            if (IsBound(kTrackLength) && at.row >= 0 && at.row < mRows &&
                (trackEnd - 1.0f / 3.0f) * stepW < x && x < (trackEnd + 1.0f / 3.0f) * stepW)
                mHoverMode = kHoverTrackEnd;
            else if (k < 0)
                mHoverMode = kHoverNone;
            else if (mEnableStepEdit)
            {
                // The last cell the note covers: a start at step 4 and a length of 3 give 3 + 3 =
                // 6, so the right edge lies at 7 step widths.
                const int last = ToInt(static_cast<float>(k - 1) + mNotes(at.row, k));
                // This is the left edge of the step under the pointer, which is the note's own
                // edge only when at.step equals k; the test below checks that first.
                const float left = static_cast<float>(at.step) * stepW;
                const float right = static_cast<float>(last + 1) * stepW;
                if (at.step == k && left < x && x < left + stepW / 3.0f)
                    mHoverMode = kHoverNoteStart;
                else if (at.step == last && right - stepW / 3.0f < x && x < right)
                    mHoverMode = kHoverNoteEnd;
                else if (y < (static_cast<float>(at.row) + 0.25f) * rowH && (first || second))
                    // Over the top of a note whose only value grid is the
                    // second one, without Shift, no value drag applies: the
                    // note moves, as it does lower down.
                    mHoverMode =
                        second && shift ? kHoverSecondValue : (first ? kHoverFirstValue : kHoverMoveNote);
                else
                    mHoverMode = kHoverMoveNote;
            }
            else
                mHoverMode = second && shift ? kHoverSecondValue : (first ? kHoverFirstValue : kHoverNone);

            // Indexed directly by mHoverMode, so the entries must keep the order of the hover
            // modes, and a new mode needs an entry here.
            static constexpr juce::MouseCursor::StandardCursorType kCursors[] = {
                juce::MouseCursor::NormalCursor,          juce::MouseCursor::LeftEdgeResizeCursor,
                juce::MouseCursor::RightEdgeResizeCursor, juce::MouseCursor::UpDownLeftRightResizeCursor,
                juce::MouseCursor::LeftRightResizeCursor, juce::MouseCursor::UpDownResizeCursor,
                juce::MouseCursor::UpDownResizeCursor};
            setMouseCursor(kCursors[mHoverMode]);
            if (mHoverMode != kHoverNone && mHovered != previous)
                UpdateEditedStepInfo();
        });
}

// Remembers what the drag and release work from. A press on any cell of a note is stored as the
// note's first cell, since that is where its length is kept. The old edit state goes first, so a
// press outside the grid leaves no earlier cell to act on.
void PianoRoll::mouseDown(const juce::MouseEvent& event)
{
    ResetEditState();
    SmartComponent::mouseDown(event);
    GuardGuiCallback("mouseDown", this,
                     [&]
                     {
                         const GridPosition at = PositionAt(event.position.x, event.position.y);
                         // A press beside the grid edits nothing.
                         if (!IsInside(at.row, at.step))
                             return;
                         const int k = FindNoteStart(at.row, at.step);
                         mEditedRow = at.row;
                         mEditedStep = k >= 0 ? k : at.step;
                         // A negative cell value counts as length 0, so the drag arithmetic starts
                         // from a length that is never below zero.
                         mLengthAtPress = std::max(0.0f, mNotes(mEditedRow, mEditedStep));
                         mEditedLength = mLengthAtPress;
                     });
}

// Works out the value from the whole distance since the press, not from the last drag event, so
// clamping at 0 or 1 loses nothing when the pointer comes back. With a base of 0.5 and a
// sensitivity of 0.01, 20 pixels upwards give dy = -20 and a value of 0.7.
void PianoRoll::DragValue(const juce::MouseEvent& event, bool second)
{
    StepGrid& grid = second ? mSecondValues : mFirstValues;
    if (!IsInside(mEditedRow, mEditedStep) || grid.IsEmpty())
        return;
    const auto dy = static_cast<float>(std::lround(event.position.y - event.mouseDownPosition.y));
    float& base = second ? mSecondDragBase : mFirstDragBase;
    // The value -1 marks a base not yet taken, which no clamped value can equal. The first drag
    // event reads it from the grid before anything is overwritten, and mouseUp sets the mark
    // again.
    if (base == -1.0f)
        base = grid(mEditedRow, mEditedStep);
    const float value = std::clamp(base - dy * (second ? mSecondSensitivity : mFirstSensitivity), 0.0f, 1.0f);
    // Every cell the note covers gets the same value, cut off at the end of the row.
    const int n = NoteLength(mEditedRow, mEditedStep);
    for (int step = mEditedStep; step < std::min(mEditedStep + n, mSteps); ++step)
        grid(mEditedRow, step) = value;
    repaint();
}

void PianoRoll::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    GuardGuiCallback(
        "mouseDrag", this,
        [&]
        {
            const GridPosition at = PositionAt(event.position.x, event.position.y);
            const bool valueDrag = mHoverMode == kHoverFirstValue || mHoverMode == kHoverSecondValue;
            // A value drag uses only the vertical distance, so it may go on after the pointer has
            // left the grid at the top or left.
            if (at.row < 0 && !valueDrag)
                return;
            if (!event.mods.isLeftButtonDown())
            {
                // Dragging with the popup button held erases at each position reported on the way,
                // not just at the pressed cell.
                if (event.mods.isPopupMenu() && EraseNoteAt(at.row, at.step))
                    repaint();
                return;
            }
            // The selection lasts only while the dragged note is the selected one.
            if (mSelected != mHovered)
                mSelected = {};
            const int pressLength = ToInt(mLengthAtPress, 0, mSteps);
            switch (mHoverMode)
            {
            case kHoverNoteStart:
            {
                // For a note at step 4 with length 3, the pointer on step 6 gives d = 2 and length
                // 1, and on step 2 it gives d = -2 and length 5. On step 8 the length would be -1,
                // so the offset stops at 2 and the length at 1.
                const int d = at.step - mEditedStep;
                const float n = mLengthAtPress - static_cast<float>(d);
                // The start never passes the note's last cell.
                mStartOffset = n >= 1.0f ? d : pressLength - 1;
                mEditedLength = n > 1.0f ? n : 1.0f;
                break;
            }
            case kHoverNoteEnd:
            {
                // The end follows the pointer's step and stops at the row's
                // last step, whatever the note's length at the press.
                const int e =
                    std::min(at.step + 1 - mEditedStep - pressLength, mSteps - mEditedStep - pressLength);
                // A note at step 4 with length 3 and the pointer on step 9 give e = 10 - 4 - 3 = 3
                // and length 6, covering steps 4 to 9. A pointer left of the note would give less
                // than one step, so 1 is the least.
                const float length = mLengthAtPress + static_cast<float>(e);
                mEditedLength = length > 1.0f ? length : 1.0f;
                break;
            }
            case kHoverMoveNote:
            {
                // The distance is taken from the pressed cell, not the note's start, so a note
                // held by its middle doesn't jump to the pointer.
                const GridPosition down =
                    PositionAt(static_cast<float>(std::lround(event.mouseDownPosition.x)),
                               static_cast<float>(std::lround(event.mouseDownPosition.y)));
                // Keeps the whole note in the row: with 16 steps, a note at 4 of length 3 may move
                // 9 steps right, to cells 13 to 15, or 4 left. The row offset has no limit here;
                // the release holds it at the last row.
                const int upper = ToInt(static_cast<float>(mSteps - mEditedStep) - mLengthAtPress);
                mStartOffset = std::max(-mEditedStep, std::min(at.step - down.step, upper));
                mRowOffset = at.row - down.row;
                break;
            }
            case kHoverTrackEnd:
            {
                const float W = static_cast<float>(getWidth());
                // Half a step is added before the position is scaled to steps: at width 320 with
                // 16 steps it is 10 pixels, so x = 150 gives 160 / 320 * 16 = 8.
                const float half = 0.5f * static_cast<float>(getWidth() / mSteps);
                const int s = ToInt((half + event.position.x) / W * static_cast<float>(mSteps));
                // Passing -1 makes MoveTrackLength refuse the change, so the current length stays.
                const bool moved = MoveTrackLength(mEditedRow, at.row < 0 || s < 0 ? -1 : s);
                UpdateEditedStepInfo();
                if (moved)
                    repaint();
                return;
            }
            case kHoverFirstValue:
                DragValue(event, false);
                UpdateEditedStepInfo();
                if (!mEnableStepEdit)
                    repaint();
                return;
            case kHoverSecondValue:
                DragValue(event, true);
                UpdateEditedStepInfo();
                return;
            default:
                UpdateEditedStepInfo();
                return;
            }
            // Only start, end and move drags come here. They have changed the offsets or preview
            // length alone; mNotes keeps the old note until the release.
            UpdateEditedStepInfo();
            repaint();
        });
}

// Returns whether a repaint is due, which can be true even when a move is given up. It relies on
// the mode and offsets left by the drag, so it must run before mouseUp resets them. Value and
// track length drags end in the default case because their grids are already written.
bool PianoRoll::ApplyReleasedGesture(const juce::MouseEvent& event)
{
    const bool editedInside = IsInside(mEditedRow, mEditedStep);
    const auto copyValues = [this](int fromRow, int fromStep, int toRow, int toStep)
    {
        if (!mFirstValues.IsEmpty())
            mFirstValues(toRow, toStep) = mFirstValues(fromRow, fromStep);
        if (!mSecondValues.IsEmpty())
            mSecondValues(toRow, toStep) = mSecondValues(fromRow, fromStep);
    };
    // Both ends are included and cut to the row; a range whose end lies before its start clears
    // nothing.
    const auto clearCells = [this](int row, int from, int to)
    {
        for (int step = std::max(from, 0); step <= std::min(to, mSteps - 1); ++step)
        {
            mNotes(row, step) = 0.0f;
            SetDefaults(row, step);
        }
    };
    // The selection must be compared before mHovered is overwritten, or a selected note would lose
    // its selection when it moves.
    const auto follow = [this](Cell moved)
    {
        if (mSelected == mHovered)
            mSelected = moved;
        mHovered = moved;
    };
    switch (mHoverMode)
    {
    case kHoverNoteStart:
    {
        const int start = mEditedStep + mStartOffset;
        if (!editedInside || mStartOffset == 0 || start < 0 || start >= mSteps ||
            FindNoteStart(mEditedRow, mEditedStep) < 0)
            return false;
        const float length = mNotes(mEditedRow, mEditedStep);
        const float c = static_cast<float>(mStartOffset);
        if (length - c > 0.0f)
        {
            // The new first cell and its values are written before the clearing, which puts the
            // old first cell back to defaults. A note at 4 of length 3 with offset 2 becomes
            // length 1 at 6 and clears 4 to 5; with offset -2 it becomes length 5 at 2 and clears
            // 3 to 4.
            mNotes(mEditedRow, start) = length - c;
            copyValues(mEditedRow, mEditedStep, mEditedRow, start);
            if (mStartOffset > 0)
                clearCells(mEditedRow, mEditedStep, start - 1);
            else
                clearCells(mEditedRow, start + 1, mEditedStep);
        }
        follow({mEditedRow, start});
        return true;
    }
    case kHoverNoteEnd:
    {
        const int length = ToInt(mEditedLength, 0, mSteps);
        if (!editedInside || length < 1 || mEditedStep + length - 1 >= mSteps ||
            FindNoteStart(mEditedRow, mEditedStep) < 0)
            return false;
        // Notes that begin under the new length are removed, so two notes don't overlap: growing a
        // note at step 4 to length 6 clears steps 5 to 9.
        clearCells(mEditedRow, mEditedStep + 1, mEditedStep + length - 1);
        mNotes(mEditedRow, mEditedStep) = static_cast<float>(length);
        return true;
    }
    case kHoverMoveNote:
    {
        const int row = std::min(mEditedRow + mRowOffset, mRows - 1);
        const int start = mEditedStep + mStartOffset;
        if (!editedInside || row < 0 || start < 0 || start >= mSteps ||
            (mStartOffset == 0 && row == mEditedRow))
            return false;
        const int k = FindNoteStart(mEditedRow, mEditedStep);
        if (k < 0)
            return true;
        const int n = NoteLength(mEditedRow, k);
        if (start + n - 1 > mSteps - 1)
            return true;
        // A note already covering the target is removed whole. The moved note is exempt, since its
        // cell is still to be read: moving a note at 4 of length 3 by one step finds that same
        // note at step 5.
        const int covering = FindNoteStart(row, start);
        if (covering >= 0 && Cell{row, covering} != Cell{mEditedRow, mEditedStep})
            mNotes(row, covering) = 0.0f;
        // The length is copied before the source is cleared, and the check above has ruled out a
        // target equal to the source. With Alt held the source stays, which makes the move a copy.
        mNotes(row, start) = mNotes(mEditedRow, mEditedStep);
        if (!event.mods.isAltDown())
            mNotes(mEditedRow, mEditedStep) = 0.0f;
        // All cells at the new place take the values of the note's first cell, not their own
        // counterparts.
        for (int step = start; n != 0 && step < std::min(start + n, mSteps); ++step)
            copyValues(mEditedRow, mEditedStep, row, step);
        // Removes notes that begin further along under the moved one, as its length now covers
        // them.
        for (int step = start + 1; n >= 2 && step < std::min(start + n, mSteps); ++step)
            mNotes(row, step) = 0.0f;
        follow({row, start});
        return true;
    }
    default:
        return false;
    }
}

// Reads mHoverMode, so it must be called before mouseUp sets it back to kHoverNone.
std::string PianoRoll::GestureName(const juce::MouseEvent& event) const
{
    const char* gesture = "Editing Notes";
    if (!event.mods.isLeftButtonDown())
        gesture = "Erasing Notes";
    else
        switch (mHoverMode)
        {
        case kHoverNone:
            gesture = mEnableStepEdit ? "Adding Note" : "Selecting Note";
            break;
        case kHoverNoteStart:
            gesture = "Moving Note Start";
            break;
        case kHoverNoteEnd:
            gesture = "Moving Note End";
            break;
        case kHoverMoveNote:
            gesture = event.mods.isAltDown() ? "Copying Note" : "Moving Note";
            break;
        case kHoverTrackEnd:
            gesture = "Moving Track Length";
            break;
        case kHoverFirstValue:
            gesture = "Changing Param1";
            break;
        case kHoverSecondValue:
            gesture = "Changing Param2";
            break;
        default:
            break;
        }
    return getName().toStdString() + " : " + gesture;
}

// Brackets the writes of all bound grids so that they form one undo step. When a transaction is
// already open, the writes join it and it is left for its owner to close. Without a generator,
// preset manager or undo system the parameters are still written, just without a transaction.
void PianoRoll::SendStateAsOneEdit(const std::string& gesture)
{
    IPresetManager* presets = mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
    WrapperLib::IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    const bool group = undo != nullptr && !undo->IsTransactionOpen();
    std::vector<DeclarativeUI::IParameterController*> written;
    for (const Role role : {kNoteGrid, kFirstValueGrid, kSecondValueGrid, kTrackLength})
        if (DeclarativeUI::IParameterController* controller = RoleController(role))
            written.push_back(controller);
    if (group)
        undo->BeginTransaction(gesture, false);
    for (DeclarativeUI::IParameterController* controller : written)
        controller->BeginEdit();
    // Shared by the normal and the throwing path, so a failed send leaves no edit or transaction
    // open. The edits end before the transaction that encloses them.
    const auto close = [&]
    {
        for (DeclarativeUI::IParameterController* controller : written)
            controller->EndEdit();
        if (group)
            undo->EndTransaction(false);
    };
    try
    {
        SendStateToParameters();
    }
    catch (...)
    {
        close();
        throw;
    }
    close();
}

// Finishes the gesture in a fixed order: name and apply it while the mode is known, handle clicks,
// send the state, then clear the mode. The state is sent on every release that gets this far, even
// if nothing changed.
void PianoRoll::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    GuardGuiCallback(
        "mouseUp", this,
        [&]
        {
            const std::string gesture = GestureName(event);
            bool changed = ApplyReleasedGesture(event);
            // In a mouse-up event JUCE still reports the button that was just let go, so this
            // tells a left release from an erasing one.
            if (event.mods.isLeftButtonDown())
            {
                if (mHoverMode == kHoverNone && mEnableStepEdit && IsInside(mEditedRow, mEditedStep))
                {
                    changed = true;
                    // A click on a free cell adds a note one step long; a cell already covered by
                    // a note is left as it is.
                    if (FindNoteStart(mEditedRow, mEditedStep) < 0)
                    {
                        mNotes(mEditedRow, mEditedStep) = 1.0f;
                        SetDefaults(mEditedRow, mEditedStep);
                        mLengthAtPress = 1.0f;
                        mEditedLength = 1.0f;
                    }
                }
                if (mEdit)
                {
                    const int k =
                        mEditedRow >= 0 && mEditedStep >= 0 ? FindNoteStart(mEditedRow, mEditedStep) : -1;
                    mSelected = k >= 0 ? Cell{mEditedRow, k} : Cell{};
                    changed = true;
                }
            }
            else if (event.mods.isPopupMenu() && mEnableStepEdit)
            {
                changed = EraseNoteAt(mEditedRow, mEditedStep);
                mSelected = {};
                ResetEditState();
            }
            // Done before the step info is updated, so the pressed cell stays in the edit state
            // only where the selected step is to be shown.
            if (!mShowSelectedStep)
                ResetEditState();
            // With no hovered cell kept, the next move over the grid counts as a change and
            // refreshes the step info.
            mHovered = {};
            mFirstDragBase = -1.0f;
            mSecondDragBase = -1.0f;
            SendStateAsOneEdit(gesture);
            UpdateEditedStepInfo();
            if (changed || !mEnableStepEdit)
                repaint();
            // Until the pointer moves again, a new press works in kHoverNone.
            mHoverMode = kHoverNone;
        });
}

} // namespace Velkaro::JuceVelkaroLib
