/*
 * Builds, feeds and paints a step grid whose pattern lives in bound parameters and is mirrored in
 * local float grids. Create reads the markup and constructs the roll. The constructor checks the
 * bindings, then sizes the grids and registers the signals and slots. Parameter changes arrive in
 * OnParamValueChanged, which copies the new value or data into the mirror and asks for a repaint;
 * Paint then draws from the mirror, not from the pattern parameters. Edits go the other way: the
 * slots change a grid and WriteGrid pushes its bytes out, with mWriting raised so that an echo of
 * the roll's own write is ignored.
 */
#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

// The grids travel as the host's little-endian bytes, copied as they are.
static_assert(std::endian::native == std::endian::little);

using DeclarativeUI::GuardGuiCallback;

namespace
{

// The order must match the Role enum, because the list is indexed by role: entry 3,
// SequencerState, is kNoteGrid, and entries 4 and 5 are the first and second value grids. The
// function-local static is built on first use, and callers share the one vector.
const std::vector<std::string>& PianoRollRoleNames()
{
    static const std::vector<std::string> names = {
        "IsRunning",      "PositionPointerCurrentStep", "PositionPointerInStep",
        "SequencerState", "SequencerParam1State",       "SequencerParam2State",
        "TrackLength",    "SequencerPolyrhythm",        "OnOff"};
    return names;
}

// Only a missing attribute gives the fallback. Text that doesn't start with a number, or a number
// outside 1 .. maximum, throws. Trailing text is accepted, so "16 steps" reads as 16.
int PianoRollCountAttribute(const UIBuilderUtils::Attribute* attribute, int fallback, int maximum,
                            const std::string& name)
{
    if (attribute == nullptr)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(attribute->value(), &end, 10);
    // strtol leaves end at the start of the text when it found no digits, which tells "abc" from a
    // real 0. A number too long for a long comes back as the largest or smallest long, so the
    // range test rejects it too.
    if (end == attribute->value() || value < 1 || value > maximum)
        ThrowCException("Piano Roll : " + std::string(attribute->name()) + " of " + name + " must be 1 .. " +
                            std::to_string(maximum) + ", not \"" + attribute->value() + "\"",
                        {PianoRoll::kSource});
    return static_cast<int>(value);
}

} // namespace

// ---------------------------------------------------------------- construction

PianoRoll::PianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
                     int rows, int steps, const SOptions& options)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, PianoRollRoleNames(), paramIds, boundNames),
      mGenerator(generator), mRows(std::clamp(rows, 1, kMaxRows)), mSteps(std::clamp(steps, 1, kMaxSteps)),
      mEdit(options.edit)
{
    // The sizes are checked against the clamped mRows and mSteps, before anything is allocated for
    // them. A failed check throws out of the constructor, so no roll exists with a grid that
    // disagrees with its parameter.
    CheckBindings();
    mNotes = StepGrid(mRows, mSteps);
    // An unbound value grid stays empty, and SetDefaults uses that emptiness to skip it. Code that
    // indexes a value grid must first test IsBound or IsEmpty.
    if (IsBound(kFirstValueGrid))
        mFirstValues = StepGrid(mRows, mSteps);
    if (IsBound(kSecondValueGrid))
        mSecondValues = StepGrid(mRows, mSteps);
    const auto rowCount = static_cast<std::size_t>(mRows);
    // Each vector holds one entry per row even without polyrhythm, where the rows simply share a
    // value. Since mRows is at least 1, entry 0 can be read without a test.
    mTrackLengths.assign(rowCount, static_cast<float>(mSteps));
    // The start value of -1 lies outside the grid, so a first scalar report of position 0 still
    // counts as a change and is signalled.
    mCurrentSteps.assign(rowCount, -1.0f);
    mInStepPositions.assign(rowCount, 0.0f);
    RegisterSignalsAndSlots();
}

PianoRoll::~PianoRoll()
{
    // The slot lambdas capture this, so their connections are dropped here, while the grids they
    // write to still exist.
    ReleaseSlotConnections();
}

// The result is also null when the index lies beyond the current bindings, so callers test the
// pointer even for a role that IsBound reports as bound.
DeclarativeUI::IParameterController* PianoRoll::RoleController(Role role) const
{
    const std::size_t index = GetBoundIndexAt(role);
    if (index == kNotBound || index >= GetBindingCount())
        return nullptr;
    return GetBinding(index).controller.get();
}

// Requires the running flag, both position roles and the note grid, then compares data sizes. The
// grids are checked in either mode; the per-row sizes matter only once a polyrhythm parameter is
// bound.
void PianoRoll::CheckBindings()
{
    if (!IsBound(kIsRunning) || !IsBound(kCurrentStep) || !IsBound(kInStepPosition) || !IsBound(kNoteGrid))
        ThrowCException("Piano Roll : unable to find mandatory parameter(s) : IsRunning, "
                        "PositionPointerCurrentStep, PositionPointerInStep, SequencerState",
                        {kSource});
    // A role without a controller counts as size 0. That can't equal a required size, as rows and
    // steps are at least 1, so a bound role that lacks a controller is refused as well.
    const auto dataSize = [this](Role role) -> std::uint64_t
    {
        DeclarativeUI::IParameterController* controller = RoleController(role);
        return controller != nullptr ? controller->GetDataSize() : 0u;
    };
    // One float of 4 bytes per cell: 4 rows by 32 steps need 512 bytes. The product is formed in
    // 64 bits.
    const std::uint64_t gridBytes =
        static_cast<std::uint64_t>(mRows) * static_cast<std::uint64_t>(mSteps) * 4u;
    for (const Role role : {kNoteGrid, kFirstValueGrid, kSecondValueGrid})
        if (IsBound(role) && dataSize(role) != gridBytes)
            ThrowCException("Piano Roll : Parameter " + PianoRollRoleNames()[role] + " expected size is " +
                                std::to_string(gridBytes),
                            {kSource});
    // Without this binding, the track length and the two positions may be plain scalar parameters
    // that apply to the whole grid, so their sizes aren't checked.
    if (!IsBound(kPolyrhythm))
        return;
    if (!IsBound(kTrackLength))
        ThrowCException("Piano Roll Polyrhythm : Parameter TrackLength mandatory", {kSource});
    // With polyrhythm each row has its own length and position, so these three must be data of one
    // float per row: 16 bytes for 4 rows.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(mRows) * 4u;
    for (const Role role : {kTrackLength, kCurrentStep, kInStepPosition})
        if (dataSize(role) != rowBytes)
            ThrowCException("Piano Roll : Parameter " + PianoRollRoleNames()[role] + " expected size is " +
                                std::to_string(rowBytes),
                            {kSource});
}

// Signals are bound to members and slots to lambdas that forward to the public setters, so a
// connected widget and a direct call take the same path. The slots' int argument is ignored,
// except in Param1TrackChanged, where it is the row.
void PianoRoll::RegisterSignalsAndSlots()
{
    using namespace DeclarativeUI;
    RegisterSignal<void(int)>("CurrentEditedNoteOn", e_void_int, &mEditedNoteOn);
    RegisterSignal<void(double)>("CurrentEditedLength", e_void_double, &mEditedLengthSignal);
    RegisterSignal<void(double)>("CurrentEditedParam1", e_void_double, &mEditedFirstValue);
    RegisterSignal<void(double)>("CurrentEditedParam2", e_void_double, &mEditedSecondValue);
    RegisterSignal<void(const std::string&)>("CurrentEditedStepInfo", e_void_string, &mEditedStepInfo);
    RegisterSignal<void(int)>("CurrentStepChanged", e_void_int, &mCurrentStepChanged);
    RegisterSlot<void(int, float)>("CurrentEditedLengthChanged", e_void_int_float,
                                   [this](int, float value) { SetEditedLength(value); });
    RegisterSlot<void(int, float)>("CurrentEditedParam1Changed", e_void_int_float,
                                   [this](int, float value) { SetEditedValue(kFirstValueGrid, value); });
    RegisterSlot<void(int, float)>("CurrentEditedParam2Changed", e_void_int_float,
                                   [this](int, float value) { SetEditedValue(kSecondValueGrid, value); });
    RegisterSlot<void(double, int)>("Param1TrackChanged", e_void_double_int,
                                    [this](double value, int row) { SetFirstValueOfRow(value, row); });
}

// Reads the counts and the edit option first, because the constructor needs them, and leaves
// colours, flags and numbers to ReadAttributes on the finished object. The defaults are 4 rows and
// 32 steps. Counts out of range throw here, whereas the constructor would clamp them.
std::unique_ptr<DeclarativeUI::SmartComponent> PianoRoll::Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for pianoroll " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto find = [&](const char* attribute) { return element.Find(attribute); };
    const int rows = PianoRollCountAttribute(find("rows-count"), 4, kMaxRows, name);
    const int steps = PianoRollCountAttribute(find("steps-count"), 32, kMaxSteps, name);
    SOptions options;
    if (const auto* edit = find("edit"))
        options.edit = xml_tools::GetBool(edit, name);
    std::vector<std::string> names = parameters.paramNames;
    // Makes the name list as long as the id list; ids without a name get an empty one, and surplus
    // names are dropped.
    names.resize(parameters.paramIds.size());
    auto roll = std::make_unique<PianoRoll>(name, shared.mGenerator, parameters.paramIds, names, rows, steps,
                                            options);
    roll->ReadAttributes(node, shared);
    return roll;
}

// Runs after construction because the members' current values serve as the defaults: an absent
// flag or number leaves its target alone, and a colour is looked up with the present colour as its
// fallback.
void PianoRoll::ReadAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::string name = getName().toStdString();
    const auto find = [&](const char* attribute) { return element.Find(attribute); };
    const auto colour = [&](const char* attribute, juce::Colour& target)
    { target = element.Colour(attribute, target); };
    const auto flag = [&](const char* attribute, bool& target)
    {
        if (const auto* found = find(attribute))
            target = xml_tools::GetBool(found, name);
    };
    const auto number = [&](const char* attribute, float& target)
    {
        if (const auto* found = find(attribute))
            target = static_cast<float>(Velkaro::NumberText::LeadingDouble(found->value()));
    };
    colour("bg-dark", mBgDark);
    colour("bg-light", mBgLight);
    colour("col-inactive-color", mInactiveColour);
    colour("lines-color", mLinesColour);
    colour("steps-color", mStepsColour);
    colour("edited-note-color", mEditedNoteColour);
    colour("track-length-color", mTrackLengthColour);
    colour("playback-line-color", mPlaybackLineColour);
    flag("enable-step-edit", mEnableStepEdit);
    flag("show-param-in-step", mShowParamInStep);
    flag("show-selected-step", mShowSelectedStep);
    flag("show-param1-as-note", mShowFirstValueAsNote);
    flag("show-param2-as-velocity", mShowSecondValueAsVelocity);
    number("param1-default-val", mFirstDefault);
    number("param2-default-val", mSecondDefault);
    number("param1-sensitivity", mFirstSensitivity);
    number("param2-sensitivity", mSecondSensitivity);
    flag("color-key-rows", mColourKeyRows);
}

// ---------------------------------------------------------------- model

int PianoRoll::ToInt(float value, int low, int high)
{
    // Only not-a-number differs from itself. It reads as 0, moved into the range if 0 lies outside
    // it.
    if (!(value == value))
        return std::clamp(0, low, high);
    // Both ends are tested while the value is still a float, since converting a float that doesn't
    // fit an int is undefined. The default bounds are powers of two and so exact as floats.
    if (value <= static_cast<float>(low))
        return low;
    if (value >= static_cast<float>(high))
        return high;
    return static_cast<int>(value);
}

// Fractions are cut off, so a stored 2.7 covers two steps and 0.5 covers none. The limits keep a
// wild value from the parameter within one row's length either way.
int PianoRoll::NoteLength(int row, int step) const
{
    return ToInt(mNotes(row, step), -mSteps, mSteps);
}

// Walks left from the cell and returns the nearest start whose note reaches it. With length 4 at
// step 2, step 5 gives 2 because 5 - 2 < 4, while step 6 gives -1. A note that is too short
// doesn't end the search, so a longer one further left can still be found. Negative lengths never
// match.
int PianoRoll::FindNoteStart(int row, int step) const
{
    if (!IsInside(row, step))
        return -1;
    for (int k = step; k >= 0; --k)
    {
        const int n = NoteLength(row, k);
        if (n != 0 && step - k < n)
            return k;
    }
    return -1;
}

// The edited cell plus the offsets of the current drag, held inside the grid. With nothing edited,
// row and step are -1 and this yields cell 0,0, so callers can index the grids without a check.
PianoRoll::Cell PianoRoll::ReportedCell() const
{
    return {std::clamp(mEditedRow + mRowOffset, 0, mRows - 1),
            std::clamp(mEditedStep + mStartOffset, 0, mSteps - 1)};
}

// The cell text goes out first, then the on/off state. For an empty cell the signals stop there,
// so listeners keep the last length and values they received.
void PianoRoll::UpdateEditedStepInfo()
{
    const Cell cell = ReportedCell();
    mEditedStepInfo("[" + std::to_string(cell.row) + "," + std::to_string(cell.step) + "]");
    const float v = mNotes(cell.row, cell.step);
    // Written as a negated comparison so that not-a-number counts as no note.
    if (!(v > 0.0f))
    {
        mEditedNoteOn(0);
        return;
    }
    mEditedNoteOn(1);
    // The length is sent as a fraction of the row, the inverse of what SetEditedLength does: 8 of
    // 32 steps is sent as 0.25.
    mEditedLengthSignal(static_cast<double>(v) / static_cast<double>(mSteps));
    if (IsBound(kFirstValueGrid))
        mEditedFirstValue(static_cast<double>(mFirstValues(cell.row, cell.step)));
    if (IsBound(kSecondValueGrid))
        mEditedSecondValue(static_cast<double>(mSecondValues(cell.row, cell.step)));
}

void PianoRoll::ResetEditState()
{
    mEditedRow = -1;
    mEditedStep = -1;
    mStartOffset = 0;
    mRowOffset = 0;
    mLengthAtPress = 0.0f;
    mEditedLength = 0.0f;
}

void PianoRoll::SetDefaults(int row, int step)
{
    if (!mFirstValues.IsEmpty())
        mFirstValues(row, step) = mFirstDefault;
    if (!mSecondValues.IsEmpty())
        mSecondValues(row, step) = mSecondDefault;
}

// ---------------------------------------------------------------- parameters

float PianoRoll::RoleValue(Role role) const
{
    DeclarativeUI::IParameterController* controller = RoleController(role);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

// Copies the floats as raw bytes in row-major order, the layout CopyData reads back. An unbound
// role is skipped.
void PianoRoll::WriteGrid(Role role, const StepGrid& grid)
{
    DeclarativeUI::IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return;
    const std::vector<float>& values = grid.GetValues();
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    // The old flag is saved and put back rather than cleared, so a write nested inside another one
    // doesn't lift the outer one's guard.
    const bool wasWriting = mWriting;
    mWriting = true;
    controller->SetData(bytes, false);
    mWriting = wasWriting;
}

void PianoRoll::SendStateToParameters()
{
    if (mNotes.IsEmpty())
        return;
    WriteGrid(kNoteGrid, mNotes);
    if (IsBound(kFirstValueGrid))
        WriteGrid(kFirstValueGrid, mFirstValues);
    if (IsBound(kSecondValueGrid))
        WriteGrid(kSecondValueGrid, mSecondValues);
    DeclarativeUI::IParameterController* lengths = RoleController(kTrackLength);
    if (lengths == nullptr)
        return;
    const bool wasWriting = mWriting;
    mWriting = true;
    // Data holds one length per row. A scalar parameter holds a single length, taken from row 0,
    // with 1 .. steps spread over 0 .. 1: for 16 steps, length 1 gives 0, length 8 gives 7/15 and
    // length 16 gives 1.
    if (lengths->IsData())
    {
        std::vector<std::uint8_t> bytes(mTrackLengths.size() * sizeof(float));
        std::memcpy(bytes.data(), mTrackLengths.data(), bytes.size());
        lengths->SetData(bytes, false);
    }
    else
    {
        // A track end dragged to 0 has no index of its own: the shortest
        // length the parameter holds is one step.
        const float value = mSteps == 1 ? 0.0f : (mTrackLengths[0] - 1.0f) / static_cast<float>(mSteps - 1);
        lengths->SetValue(false, std::clamp(value, 0.0f, 1.0f));
    }
    mWriting = wasWriting;
}

// Copies no more than both sides hold. Shorter data replaces only the front of the target and
// leaves the rest as it was; the target is never resized.
void PianoRoll::CopyData(Role role, std::vector<float>& target)
{
    DeclarativeUI::IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return;
    std::size_t size = 0;
    const std::uint8_t* data = controller->GetDataView(size);
    const std::size_t bytes = std::min(size, target.size() * sizeof(float));
    if (data != nullptr && bytes > 0)
        std::memcpy(target.data(), data, bytes);
}

void PianoRoll::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

// Finds the role by its parameter id, updates the matching state and repaints. The position and
// scalar track length cases return early when nothing changed, which saves the repaint and, for
// the current step, the signal.
void PianoRoll::OnParamValueChanged(std::uint32_t paramId)
{
    // Unbound roles carry kNoParamId as their id, so without this test such an id would match the
    // first unbound role. The mWriting test keeps an echoed note grid from reaching ResetEditState
    // in the middle of an edit.
    if (mWriting || paramId == kNoParamId)
        return;
    std::size_t role = 0;
    while (role < kRoleCount && RoleId(static_cast<Role>(role)) != paramId)
        ++role;
    if (role == kRoleCount)
        return;
    DeclarativeUI::IParameterController* controller = RoleController(static_cast<Role>(role));
    if (controller == nullptr)
        return;
    const float value = controller->GetValue();
    // Compares bytes, not floats, and only when the sizes agree, so memcmp stays within both
    // buffers. Empty data is never dereferenced.
    const auto sameBytes = [&](const std::vector<float>& target)
    {
        std::size_t size = 0;
        const std::uint8_t* data = controller->GetDataView(size);
        return size == target.size() * sizeof(float) &&
               (size == 0 || std::memcmp(data, target.data(), size) == 0);
    };
    const auto allEqual = [](const std::vector<float>& target, float v)
    { return std::all_of(target.begin(), target.end(), [v](float x) { return x == v; }); };
    switch (role)
    {
    case kIsRunning:
        mRunning = value >= 0.5f;
        break;
    case kCurrentStep:
        if (controller->IsData())
        {
            if (sameBytes(mCurrentSteps))
                return;
            CopyData(kCurrentStep, mCurrentSteps);
            // The signal carries one step only, so with per-row positions it reports row 0.
            mCurrentStepChanged(ToInt(mCurrentSteps[0]));
        }
        else
        {
            // The scalar covers 0 .. steps - 1: with 16 steps, 1.0 means step 15.
            const float v = static_cast<float>(mSteps - 1) * value;
            if (allEqual(mCurrentSteps, v))
                return;
            std::fill(mCurrentSteps.begin(), mCurrentSteps.end(), v);
            mCurrentStepChanged(ToInt(v));
        }
        break;
    case kInStepPosition:
        if (controller->IsData())
        {
            if (sameBytes(mInStepPositions))
                return;
            CopyData(kInStepPosition, mInStepPositions);
        }
        else
        {
            if (allEqual(mInStepPositions, value))
                return;
            std::fill(mInStepPositions.begin(), mInStepPositions.end(), value);
        }
        break;
    case kNoteGrid:
        CopyData(kNoteGrid, mNotes.GetValues());
        // A new pattern from outside may no longer hold the note being edited, so the edit in
        // progress is dropped.
        ResetEditState();
        break;
    case kFirstValueGrid:
        CopyData(kFirstValueGrid, mFirstValues.GetValues());
        break;
    case kSecondValueGrid:
        CopyData(kSecondValueGrid, mSecondValues.GetValues());
        break;
    case kTrackLength:
        if (controller->IsData())
            CopyData(kTrackLength, mTrackLengths);
        else
        {
            // The item index counts from 0 and lengths from 1, so index 15 is a track of 16 steps.
            const float v = static_cast<float>(controller->GetItemIndex() + 1);
            if (allEqual(mTrackLengths, v))
                return;
            std::fill(mTrackLengths.begin(), mTrackLengths.end(), v);
        }
        break;
    case kPolyrhythm:
        mPolyrhythm = value >= 0.5f;
        // Leaving polyrhythm gives all rows the longest length: 8, 16 and 12 become 16 each, so no
        // row gets shorter. The state is then written back, so the length parameter follows the
        // mirror.
        if (!mPolyrhythm && !mTrackLengths.empty())
        {
            const float longest = *std::max_element(mTrackLengths.begin(), mTrackLengths.end());
            std::fill(mTrackLengths.begin(), mTrackLengths.end(), longest);
        }
        SendStateToParameters();
        break;
    case kOnOff:
        mOn = value >= 0.5f;
        break;
    default:
        break;
    }
    repaint();
}

// ---------------------------------------------------------------- slots

void PianoRoll::SetEditedLength(float fraction)
{
    const Cell target = mSelected.row != -1 ? mSelected : (mSelected.step == -1 ? mHovered : Cell{});
    if (!IsInside(target.row, target.step))
        return;
    // The note ends inside its row whatever length another widget sends.
    float length = fraction * static_cast<float>(mSteps);
    const float room = static_cast<float>(mSteps - target.step);
    length = length == length ? std::clamp(length, 0.0f, room) : 0.0f;
    mLengthAtPress = length;
    mEditedLength = length;
    mNotes(target.row, target.step) = length;
    WriteGrid(kNoteGrid, mNotes);
    repaint();
}

// Picks its target as SetEditedLength does. The value is stored as received, without clamping, and
// only the one grid that changed is written.
void PianoRoll::SetEditedValue(Role grid, float value)
{
    const Cell target = mSelected.row != -1 ? mSelected : (mSelected.step == -1 ? mHovered : Cell{});
    if (!IsInside(target.row, target.step))
        return;
    if (IsBound(grid))
    {
        StepGrid& values = grid == kFirstValueGrid ? mFirstValues : mSecondValues;
        values(target.row, target.step) = value;
        WriteGrid(grid, values);
    }
    repaint();
}

// Sets every cell of the row, including cells without a note, so a note drawn there later sits on
// the new value until something else sets it.
void PianoRoll::SetFirstValueOfRow(double value, int row)
{
    if (!IsBound(kFirstValueGrid) || row < 0 || row >= mRows)
        return;
    for (int step = 0; step < mSteps; ++step)
        mFirstValues(row, step) = static_cast<float>(value);
    WriteGrid(kFirstValueGrid, mFirstValues);
    // Without a repaint the shown values would lag until the next change.
    repaint();
}

// ---------------------------------------------------------------- painting

std::string PianoRoll::NoteName(float value)
{
    static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const float scaled = value == value ? value * 127.0f : 0.0f;
    // Twelve notes per octave, with octave numbers starting at -2: 0.5 scales to 63.5, rounds to
    // 64, and gives 64 % 12 = 4 and 64 / 12 - 2 = 3, so "E3".
    const int n = std::clamp(ToInt(std::round(scaled)), 0, 127);
    return std::string(kNames[n % 12]) + std::to_string(n / 12 - 2);
}

// The signals are sent again on showing, so that connected widgets display the current cell.
void PianoRoll::Show(const std::string& reason)
{
    SmartComponent::Show(reason);
    UpdateEditedStepInfo();
}

// Expects the steps colour to be set already when velocity shading is off, and leaves that colour
// set on return, because drawing the text changes it for the next note.
void PianoRoll::DrawNote(juce::Graphics& g, float x, float y, float length, float stepW, float rowH,
                         float opacity, const std::string& text, juce::Justification justification)
{
    if (mShowSecondValueAsVelocity)
    {
        // The factor just under 256 gives the 256 alpha levels equal shares without reaching 256:
        // 0.5 gives 127 and 0.9999 gives 255. The ends are handled apart.
        const std::uint8_t alpha =
            opacity <= 0.0f ? 0 : (opacity >= 1.0f ? 255 : static_cast<std::uint8_t>(opacity * 255.996f));
        g.setColour(mStepsColour.withAlpha(alpha));
    }
    // Bars are 0.05 of a step shorter than their length, so adjoining notes stay apart: at 20
    // pixels per step a one-step note is 19 wide.
    g.fillRect(juce::Rectangle<float>(x, y + 0.025f * rowH, (length - 0.05f) * stepW, 0.95f * rowH));
    if (mShowParamInStep && IsBound(kFirstValueGrid))
    {
        g.setColour(GetTextColour());
        g.setFont(GetFont());
        g.drawText(text,
                   juce::Rectangle<int>(ToInt(x + 0.1f * stepW), ToInt(y + 0.025f * rowH),
                                        ToInt((length - 0.05f) * stepW * 0.8f), ToInt(0.95f * rowH)),
                   justification, true);
    }
    g.setColour(mStepsColour);
}

// Draws back to front: beat bands, grid lines, notes, edited outline, then track ends with the
// playback line, and last the cover for the off state. The order matters, as each layer must lie
// over those before it.
void PianoRoll::Paint(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float rowH = H / static_cast<float>(mRows);
    const float stepW = W / static_cast<float>(mSteps);

    // Below four steps there is no whole beat, and the division by beats would be by zero.
    if (mSteps >= 4)
    {
        const int beats = mSteps / 4;
        const float beatW = W / static_cast<float>(beats);
        // Takes a sixth off each colour channel and keeps the alpha, so translucent backgrounds
        // stay as translucent.
        const auto darker = [](juce::Colour c)
        {
            const auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 0.8333333f); };
            return juce::Colour(scale(c.getRed()), scale(c.getGreen()), scale(c.getBlue()), c.getAlpha());
        };
        const juce::Colour dark[2] = {mBgDark, darker(mBgDark)};
        const juce::Colour light[2] = {mBgLight, darker(mBgLight)};
        for (int b = 0; b < beats; ++b)
            for (int j = 0; j < mRows; ++j)
            {
                // The top row is the highest note of an octave: row 0 gives 11 (B), row 1 gives 10
                // (A#, a black key) and row 11 gives 0 (C). The pattern repeats every 12 rows.
                const int semitone = 11 - (j % 12);
                const bool black = mColourKeyRows && (semitone == 1 || semitone == 3 || semitone == 6 ||
                                                      semitone == 8 || semitone == 10);
                g.setColour((b % 2 == 0 ? dark : light)[black ? 1 : 0]);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(b) * beatW, static_cast<float>(j) * rowH,
                                                  beatW, rowH));
            }
    }

    g.setColour(mLinesColour);
    if (H > 0.0f)
        for (int s = 0; s < mSteps; ++s)
            g.fillRect(juce::Rectangle<float>(
                static_cast<float>(ToInt(W / static_cast<float>(mSteps) * static_cast<float>(s) + 0.5f)),
                0.0f, 1.0f, H));
    if (W > 0.0f)
        for (int j = 0; j < mRows; ++j)
            g.fillRect(juce::Rectangle<float>(
                0.0f, static_cast<float>(ToInt(static_cast<float>(j) * rowH + 0.5f)), W, 1.0f));

    g.setColour(mStepsColour);
    const bool withText = mShowParamInStep && IsBound(kFirstValueGrid);
    DeclarativeUI::IParameterController* firstController =
        withText ? RoleController(kFirstValueGrid) : nullptr;
    // Fetched once before the loops; it turns the stored 0 .. 1 values into the plain numbers
    // written on the notes.
    const MappingTools::ParamMapping mapping =
        firstController != nullptr ? firstController->GetMapping() : MappingTools::ParamMapping{};
    for (int r = 0; r < mRows; ++r)
        for (int s = 0; s < mSteps; ++s)
        {
            const float v = mNotes(r, s);
            if (!(v > 0.0f))
                continue;
            // A note is drawn no further than its row's end.
            const float length = std::min(v, static_cast<float>(mSteps - s));
            const float x = static_cast<float>(s) * stepW;
            const float y = static_cast<float>(r) * rowH;
            if (!withText)
            {
                DrawNote(g, x, y, length, stepW, rowH, 1.0f, {}, juce::Justification::centred);
                continue;
            }
            // The second value goes along as opacity, but DrawNote uses it only when velocity
            // shading is on.
            const float opacity = IsBound(kSecondValueGrid) ? mSecondValues(r, s) : 1.0f;
            if (mShowFirstValueAsNote)
            {
                DrawNote(g, x, y, length, stepW, rowH, opacity, NoteName(mFirstValues(r, s)),
                         juce::Justification::topLeft);
                continue;
            }
            const int shown = ToInt(std::round(mapping.NormalizedToPlain(mFirstValues(r, s))));
            if (shown == 0)
                continue;
            DrawNote(g, x, y, length, stepW, rowH, opacity, std::to_string(shown),
                     juce::Justification::centred);
        }

    // The outline follows the note during a drag, because ReportedCell adds the drag offsets to
    // the edited cell.
    if (mEnableStepEdit && mEditedLength > 0.0f)
    {
        const Cell cell = ReportedCell();
        g.setColour(mEditedNoteColour);
        g.drawRect(juce::Rectangle<float>(static_cast<float>(cell.step) * stepW,
                                          static_cast<float>(cell.row) * rowH + 0.025f * rowH,
                                          (mEditedLength - 0.05f) * stepW, 0.95f * rowH),
                   1.0f);
    }

    const int width = getWidth();
    for (int i = 0; i < mRows; ++i)
    {
        const float y = static_cast<float>(i) * rowH;
        const auto index = static_cast<std::size_t>(i);
        // The range starts at -1 so that a negative length puts the line just off the left edge
        // and the inactive cover, starting at e + 1, spans the whole row.
        int e = ToInt(mTrackLengths[index] * stepW, -1, width);
        // A full-length track would end one pixel past the right edge. Moved back, the line stays
        // visible and the cover shrinks to zero width: at width 320, e becomes 319 and 320 - 1 -
        // 319 is 0.
        if (e == width)
            e -= 1;
        if (rowH > 0.0f)
        {
            g.setColour(mTrackLengthColour);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(e), y, 1.0f, rowH));
        }
        g.setColour(mInactiveColour);
        g.fillRect(
            juce::Rectangle<float>(static_cast<float>(e + 1), y, W - 1.0f - static_cast<float>(e), rowH));
        if (mRunning && rowH > 0.0f)
        {
            g.setColour(mPlaybackLineColour);
            // The step's left edge is rounded like the grid lines, then the offset within the step
            // is added: with 20 pixels per step, step 5 at position 0.5 gives 100 + 10 = 110.
            const int x = ToInt(W / static_cast<float>(mSteps) * mCurrentSteps[index] + 0.5f) +
                          ToInt(mInStepPositions[index] * stepW);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(x), y, 1.0f, rowH));
        }
    }

    // Drawn last, so the inactive colour lies over the notes and the playback line alike.
    if (!mOn)
    {
        g.setColour(mInactiveColour);
        g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, W, H));
    }
}

} // namespace Velkaro::JuceVelkaroLib
