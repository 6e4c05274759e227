/*
 * Drives a multi-point envelope whose points, curves and options live in bound parameters. A
 * parameter's use is a "role", an index into the bound list; IdOf turns the role into an id, and
 * both the read helpers and Write go through that id. SetSpecificAttributes fills in the roles and
 * has to run before the point hooks, which index mPointRoles. Edits land in the cached arrays
 * mPointX, mPointY and mSegmentCurves, and the Send methods copy these to the parameters through
 * Write. BeginGesture and EndGesture bracket the writes of one press, while SetStatus decides how
 * the editor looks and whether it takes clicks.
 */
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

// A segment is a component of its own and receives its own mouse events, so the editor's mouseDown
// does not run for a press on it. The bracket therefore has to be repeated here.
class BasicMultiPointEnvelopEditor::GestureSegment : public BendableSegment
{
public:
    GestureSegment(const std::string& name, BasicMultiPointEnvelopEditor* editor, int index)
        : BendableSegment(name, editor, index), mOwner(editor)
    {
    }
    void mouseDown(const juce::MouseEvent& event) override
    {
        // Opened before the base class acts, so that a write made during the press already finds
        // mInGesture set and begins its parameter's edit.
        mOwner->BeginGesture();
        BendableSegment::mouseDown(event);
    }
    void mouseUp(const juce::MouseEvent& event) override
    {
        BendableSegment::mouseUp(event);
        // Closed last, so that writes made by the release still belong to the edit.
        mOwner->EndGesture();
    }
    void mouseDoubleClick(const juce::MouseEvent& event) override
    {
        // JUCE reports a double click after the mouseUp of the second click, when that press's
        // gesture is already closed. Writes made here need a bracket of their own.
        mOwner->BeginGesture();
        BendableSegment::mouseDoubleClick(event);
        mOwner->EndGesture();
    }

private:
    // Not owned, and used without a null check, so the editor has to outlive its segments. It is
    // kept under its concrete type because the gesture calls are declared there.
    BasicMultiPointEnvelopEditor* mOwner;
};

BasicMultiPointEnvelopEditor::NotBendableSegment::NotBendableSegment(const std::string& name,
                                                                     IMultiPointEnvelopeEditor* editor,
                                                                     int index)
    : BendableSegment(name, editor, index)
{
    // Neither the segment nor its children take clicks, so a press here goes to the component
    // behind it.
    setInterceptsMouseClicks(false, false);
}

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<std::uint32_t>& ids)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, ids, this), mGenerator(generator)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    RegisterSlot<void(int)>("ShowRandom", DeclarativeUI::e_void_int,
                            [this](int value)
                            {
                                const bool show = value != 0;
                                if (show == mShowRandom)
                                    return;
                                mShowRandom = show;
                                BuildPoints(false);
                            });
    RegisterSlot<void()>("LastPtPositionAsked", DeclarativeUI::e_void_void,
                         [this] { SendLastPointPosition(); });
    RegisterSlot<void(int, int)>("Status", DeclarativeUI::e_void_int_int,
                                 [this](int a, int b)
                                 {
                                     // The message counts editors from zero and mIndex counts from
                                     // one: Status(0, 3) makes the editor with index 1 editable,
                                     // and editors with another index ignore it.
                                     if (mIndex == a + 1)
                                         SetStatus(b);
                                 });
    RegisterSlot<void(double, double)>("SetGridSize", DeclarativeUI::e_void_double_double,
                                       [this](double v, double)
                                       {
                                           // Truncation splits the value into three bands: 0.3
                                           // gives step 0 and 128 cells, 0.5 gives step 1 and 64
                                           // cells, and 1.0 gives step 3 and 32 cells.
                                           const int step = static_cast<int>(3.0f * static_cast<float>(v));
                                           mGridSizeX = step <= 0 ? 128 : step == 1 ? 64 : 32;
                                           repaint();
                                       });
    RegisterSlot<void()>("ResetEditedPoint", DeclarativeUI::e_void_void, [this] { SelectPoint(0, true); });
    RegisterSlot<void(int)>("UpdatingParamBlock", DeclarativeUI::e_void_int,
                            [this](int value) { mUpdatingBlock = value > 0; });
    RegisterSignal<void(double)>("SendLastPtPosition", DeclarativeUI::e_void_double, &mSendLastPtPosition);
    // No role is bound yet, so the writes inside SetStatus do nothing. Called from a constructor,
    // it also runs this class's version even when a derived class overrides it.
    SetStatus(3);
}

BasicMultiPointEnvelopEditor::~BasicMultiPointEnvelopEditor() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
BasicMultiPointEnvelopEditor::Create(const Node* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for multisegment " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto editor =
        std::make_unique<BasicMultiPointEnvelopEditor>(name, shared.mGenerator, parameters.paramIds);
    // Names and ids have to be in the same order: the position of a name becomes the role that
    // IdOf later looks up among the ids given to the constructor.
    editor->SetSpecificAttributes(parameters.paramNames, node, shared);
    return editor;
}

void BasicMultiPointEnvelopEditor::SetSpecificAttributes(const std::vector<std::string>& names,
                                                         const Node* node, DeclarativeUI::SShared& shared)
{
    // Runs first because mMaxPoints and mSegmentColour, both read below, belong to the base class.
    IMultiPointEnvelopeEditor::SetSpecificAttributes(node, shared);
    const std::string name = getName().toStdString();
    const UIBuilderUtils::ElementReader reader(node, shared);
    const auto find = [&](const char* attribute) { return reader.Find(attribute); };
    const auto& numbers = shared.mNumericConstants;

    mRandomRoles.assign(static_cast<std::size_t>(2 * std::max(mMaxPoints, 0)), kNoRole);
    struct NamedRole
    {
        const char* text;
        int* role;
    };
    // Matching is by substring and the first hit wins, so order matters: a name holding both
    // "Bipolar" and "Scale" binds as bipolar. If two parameters match the same entry, the later
    // one replaces the earlier.
    const NamedRole named[] = {
        {"Edited Point", &mSelectionRole},
        {"Edited X", &mSelectedTimeRole},
        {"Edited Y", &mSelectedLevelRole},
        {"Feedback Current Phase", &mPhasePointRole},
        {"Current Phase Position", &mPhasePositionRole},
        {"Bipolar", &mBipolarRole},
        {"Added Point", &mAddedPointRole},
        {"Removed Point", &mRemovedPointRole},
        {"LinkFirstAndLast", &mLinkRole},
        {"Scale", &mZoomRole},
        {"Snap To Grid", &mGridRole},
    };
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::string& text = names[i];
        const int index = static_cast<int>(i);
        // Compared as a whole name, unlike the table entries, which may appear anywhere in the
        // text.
        if (text == "EnvelopLastActivePointIndex")
        {
            mPointCountRole = index;
            continue;
        }
        bool matched = false;
        for (const NamedRole& role : named)
            if (text.find(role.text) != std::string::npos)
            {
                *role.role = index;
                // The attribute is demanded once a snapping parameter is bound; without one, the
                // grid sizes are set to -1 further down.
                if (role.role == &mGridRole)
                    UIBuilderUtils::CheckRequiredAttribute(find("grid-size"), kSource, __LINE__, "grid-size",
                                                           name);
                matched = true;
                break;
            }
        if (matched)
            continue;
        // Random slots alternate time and level for each point, and names count points from one.
        // "RandX3" gives n = 3 and slot 2 * 2 + 0 = 4, and "RandY3" gives slot 5. A number outside
        // 1 to mMaxPoints is ignored, but a name with no digit after the prefix throws.
        for (const int axis : {0, 1})
        {
            const std::string prefix = axis == 0 ? "RandX" : "RandY";
            if (text.rfind(prefix, 0) != 0)
                continue;
            const std::string digits = text.substr(prefix.size());
            if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())))
                ThrowCException(name + " : no point number in parameter name " + text, {kSource});
            const int n = std::atoi(digits.c_str());
            if (n >= 1 && n <= mMaxPoints)
                mRandomRoles[static_cast<std::size_t>(2 * (n - 1) + axis)] = index;
        }
    }
    // Without a count the editor has no source of its number of points.
    if (mPointCountRole == kNoRole)
        ThrowCException(name + " : Missing required parameter EnvelopLastActivePointIndex.", {kSource});

    if (find("index") != nullptr)
        mIndex = reader.Int("index", mIndex);
    if (const auto* attribute = find("has-tension"))
        mHasTension = xml_tools::GetBool(attribute, name);
    const auto colour = [&](const char* attribute)
    {
        const auto* found = find(attribute);
        return found != nullptr ? VColour::GetColourFromAttribute(found, shared) : juce::Colour(0x00000000u);
    };
    mStatusColours[1] = colour("display-color");
    mStatusColours[2] = colour("hl-color");
    mStatusColours[0] = juce::Colour(mSegmentColour);
    // An absent attribute leaves the member's default in place.
    const auto flag = [&](const char* attribute, bool& target)
    {
        if (const auto* found = find(attribute))
            target = xml_tools::GetBool(found, name);
    };
    flag("link-first-last", mLinkActive);
    flag("zero-first-last", mZeroFirstAndLast);
    flag("zero-last-y", mZeroLastLevel);
    flag("show-random", mShowRandom);
    flag("display-grid", mDisplayGrid);
    if (const auto* found = find("magnetism"))
    {
        const float magnetism =
            static_cast<float>(UIBuilderUtils::EvaluateExpression(found->value(), numbers));
        // The value is a distance in grid cells, and no position is further than 0.5 from its
        // nearest line. Anything outside 0 to 0.5 is dropped and the previous magnetism stays.
        if (magnetism >= 0.0f && magnetism <= 0.5f)
            mMagnetism = magnetism;
    }
    if (mGridRole == kNoRole)
    {
        mGridSizeX = -1;
        mGridSizeY = -1;
    }
    else
    {
        mGridSizeX = reader.Int("grid-size", -1);
        mGridSizeY = reader.Int("grid-size-y", -1);
        // Snapping divides by the grid.
        if (mGridSizeX <= 0)
            ThrowCException(name + " : grid-size must be above 0", {kSource});
    }
    if (const auto* found = find("invert-link-param"))
        mInvertLink = xml_tools::GetBoolWithConstants(found, name, numbers);
    BuildParamIndexes();
    // The editable colour is the segment colour as the element gave it.
    mStatusColours[0] = juce::Colour(mSegmentColour);
    // SetStatus overwrites mSegmentColour from mStatusColours, so the three colours must be filled
    // in before this call.
    SetStatus(mStatus);
}

// Lays out the fixed front part of the parameter list. With mMaxPoints = 4, roles 0 to 7 are the
// time and level pairs and, with tension, roles 8 to 10 are the three curves. It depends on
// mMaxPoints and mHasTension, so both must be final by now.
void BasicMultiPointEnvelopEditor::BuildParamIndexes()
{
    if (mMaxPoints < 2)
        ThrowCException("BasicMultiPointEnvelopEditor needs at least 2 points", {kSource});
    mPointRoles.clear();
    for (int i = 0; i < 2 * mMaxPoints; ++i)
        mPointRoles.push_back(i);
    mCurveRoles.clear();
    if (mHasTension)
        for (int i = 0; i + 1 < mMaxPoints; ++i)
            mCurveRoles.push_back(2 * mMaxPoints + i);
}

// ---------------------------------------------------------------- parameters

std::uint32_t BasicMultiPointEnvelopEditor::IdOf(int role) const
{
    if (role < 0)
        return kNoParamId;
    return GetParamIdFromIdx(role);
}

// An unbound role reads as 0, so callers need no check for optional parameters.
float BasicMultiPointEnvelopEditor::ValueOf(int role)
{
    const std::uint32_t id = IdOf(role);
    return id == kNoParamId ? 0.0f : GetParameterController(id)->GetValue();
}

int BasicMultiPointEnvelopEditor::StepOf(int role)
{
    const std::uint32_t id = IdOf(role);
    return id == kNoParamId ? 0 : GetParameterController(id)->GetItemIndex();
}

// Converts a step number to the parameter's 0 to 1 scale: index 2 of 5 steps gives 2 / 4 = 0.5.
// The test for one step or fewer also prevents a division by zero.
float BasicMultiPointEnvelopEditor::IndexValue(int role, int index)
{
    const std::uint32_t id = IdOf(role);
    const int steps = id == kNoParamId ? 0 : GetParameterController(id)->GetItemCount();
    return steps <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(steps - 1);
}

// The single way out to the parameters. An unbound role is skipped silently, which lets the Send
// methods write optional roles unconditionally.
void BasicMultiPointEnvelopEditor::Write(int role, float value)
{
    const std::uint32_t id = IdOf(role);
    if (id == kNoParamId)
        return;
    // Within a gesture, the first write to a parameter begins its edit and records the id, so
    // repeated writes during a drag do not begin it again. Outside a gesture the value is set
    // without a BeginEdit.
    if (mInGesture && std::find(mGestures.begin(), mGestures.end(), id) == mGestures.end())
    {
        GetParameterController(id)->BeginEdit();
        mGestures.push_back(id);
    }
    // The echo of the editor's own write must not re-read a point whose
    // other parameter is still to be written.
    const bool wasWriting = mWriting;
    mWriting = true;
    SetParamValue(id, false, value);
    // The earlier value is restored instead of false, so a write nested inside another does not
    // end the outer one's protection.
    mWriting = wasWriting;
}

void BasicMultiPointEnvelopEditor::EndGesture()
{
    mInGesture = false;
    // The list is moved out before EndEdit is called, so a callback that writes or ends a gesture
    // cannot alter the vector being walked. A second call finds nothing to close.
    const std::vector<std::uint32_t> open = std::move(mGestures);
    mGestures.clear();
    for (const std::uint32_t id : open)
        GetParameterController(id)->EndEdit();
}

float BasicMultiPointEnvelopEditor::GetXParamValue(std::uint32_t id)
{
    return GetParameterController(id)->GetValue();
}

float BasicMultiPointEnvelopEditor::GetYParamValue(std::uint32_t id)
{
    return GetParameterController(id)->GetValue();
}

// ---------------------------------------------------------------- model hooks

int BasicMultiPointEnvelopEditor::GetNumberOfPoints()
{
    // The parameter holds the index of the last active point, so step 4 means 5 points. Clamping
    // keeps the count inside the arrays, whatever the parameter says.
    return std::clamp(StepOf(mPointCountRole) + 1, mMinPoints, mMaxPoints);
}

float BasicMultiPointEnvelopEditor::GetPointX(int index)
{
    return index >= 0 && index < mMaxPoints ? ValueOf(mPointRoles[static_cast<std::size_t>(2 * index)])
                                            : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetPointY(int index)
{
    return index >= 0 && index < mMaxPoints ? ValueOf(mPointRoles[static_cast<std::size_t>(2 * index + 1)])
                                            : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetSegmentCurve(int index)
{
    // 0.5 is the straight line: a curve c stands for a bend of mMaxTension * (2c - 1), which is 0
    // there.
    if (!mHasTension || index < 0 || static_cast<std::size_t>(index) >= mCurveRoles.size())
        return 0.5f;
    return ValueOf(mCurveRoles[static_cast<std::size_t>(index)]);
}

float BasicMultiPointEnvelopEditor::GetPointRandomX(int index)
{
    const auto slot = static_cast<std::size_t>(2 * index);
    // A negative index wraps to a huge slot, but the sign test comes first and keeps it from being
    // used.
    return index >= 0 && slot < mRandomRoles.size() ? ValueOf(mRandomRoles[slot]) : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetPointRandomY(int index)
{
    const auto slot = static_cast<std::size_t>(2 * index + 1);
    return index >= 0 && slot < mRandomRoles.size() ? ValueOf(mRandomRoles[slot]) : 0.0f;
}

// Maps a pixel to a time from 0 to 1, pulled to a grid line when close enough. With width 400, 4
// cells and magnetism 0.2, x = 110 is 1.1 cells and becomes 0.25, while x = 130 is 1.3 cells and
// stays 0.325.
float BasicMultiPointEnvelopEditor::PixelToX(int x)
{
    const int width = getWidth();
    if (width <= 0)
        return 0.0f;
    const float v = static_cast<float>(x) / static_cast<float>(width);
    if (!mSnapping || mGridSizeX <= 0)
        return v;
    const float cells = v * static_cast<float>(mGridSizeX);
    const float r = std::round(cells);
    return std::abs(r - cells) < mMagnetism ? r / static_cast<float>(mGridSizeX) : v;
}

// The level scale is inset by half a point size at the top and bottom so that handles stay whole
// at the extremes. With height 110 and point size 10, y = 5 is level 1, y = 30 is 0.75 and y = 105
// is 0.
float BasicMultiPointEnvelopEditor::PixelToY(int y)
{
    const int p = PointSize();
    const int span = getHeight() - p;
    return span > 0 ? 1.0f - static_cast<float>(y - p / 2) / static_cast<float>(span) : 0.0f;
}

int BasicMultiPointEnvelopEditor::XToPixel(int index)
{
    return static_cast<int>(static_cast<float>(getWidth()) * mPointX[static_cast<std::size_t>(index)]);
}

// Inverse of PixelToY, so the two must keep the same inset: in a height of 110 with point size 10,
// level 0.75 gives 100 * 0.25 + 5 = 30.
int BasicMultiPointEnvelopEditor::YToPixel(int index)
{
    const int p = PointSize();
    return static_cast<int>(static_cast<float>(getHeight() - p) *
                                (1.0f - mPointY[static_cast<std::size_t>(index)]) +
                            static_cast<float>(p / 2));
}

void BasicMultiPointEnvelopEditor::SendPointValues(int index)
{
    if (index < 0 || index >= mMaxPoints)
        return;
    const auto slot = static_cast<std::size_t>(index);
    Write(mPointRoles[2 * slot], mPointX[slot]);
    Write(mPointRoles[2 * slot + 1], mPointY[slot]);
    // The selected point is mirrored in a separate pair of parameters, which have to follow each
    // change of the point itself.
    if (index == mSelectedPoint)
    {
        Write(mSelectedTimeRole, mPointX[slot]);
        Write(mSelectedLevelRole, mPointY[slot]);
    }
}

void BasicMultiPointEnvelopEditor::SendNumberOfPoints()
{
    // Sends the last active index scaled to 0 to 1: 5 points of at most 8 give 4 / 7.
    // GetNumberOfPoints adds the one back when reading.
    Write(mPointCountRole,
          mMaxPoints <= 1 ? 0.0f : static_cast<float>(mNumPoints - 1) / static_cast<float>(mMaxPoints - 1));
}

void BasicMultiPointEnvelopEditor::SendSegmentCurve(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mSegmentCurves.size())
        return;
    const BendableSegment* handle = GetSegmentHandle(index);
    const float bend = handle != nullptr ? handle->GetBend() : 0.0f;
    float& curve = mSegmentCurves[static_cast<std::size_t>(index)];
    // Maps a bend from -mMaxTension to mMaxTension onto 0 to 1: with a maximum of 10, a bend of 5
    // gives 15 / 20 = 0.75. The cached curve is updated even when no curve parameter exists,
    // because the phase marker reads it.
    curve = mMaxTension == 0.0f ? 0.0f : (mMaxTension + bend) / (2.0f * mMaxTension);
    if (mHasTension && static_cast<std::size_t>(index) < mCurveRoles.size())
        Write(mCurveRoles[static_cast<std::size_t>(index)], curve);
}

void BasicMultiPointEnvelopEditor::SendPointRandom(int index)
{
    const auto slot = static_cast<std::size_t>(index);
    if (index < 0 || 2 * slot + 1 >= mRandomRoles.size())
        return;
    Write(mRandomRoles[2 * slot], mPointRandomA[slot]);
    Write(mRandomRoles[2 * slot + 1], mPointRandomB[slot]);
}

void BasicMultiPointEnvelopEditor::SendAddedPoint(int index)
{
    // The index is sent one higher, so with at most 8 points index 0 becomes 1 / 7 and stays
    // distinct from a value of 0.
    Write(mAddedPointRole,
          mMaxPoints <= 1 ? 0.0f : static_cast<float>(index + 1) / static_cast<float>(mMaxPoints - 1));
}

void BasicMultiPointEnvelopEditor::SendRemovedPoint(int index)
{
    Write(mRemovedPointRole,
          mMaxPoints <= 1 ? 0.0f : static_cast<float>(index + 1) / static_cast<float>(mMaxPoints - 1));
}

// Runs the several writes of an insertion or removal as one transaction. The index notice goes
// first, then the new count, then the values from the changed point onwards.
void BasicMultiPointEnvelopEditor::RunGrouped(const std::string& name, int index, bool added)
{
    IPresetManager* presets = mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
    WrapperLib::IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    const auto writes = [&]
    {
        if (added)
            SendAddedPoint(index);
        else
            SendRemovedPoint(index);
        SendNumberOfPoints();
        SendValuesFrom(index);
    };
    // If a transaction is already open, the writes join it instead of starting a second one.
    // Without an undo system they are made directly.
    if (undo == nullptr || undo->IsTransactionOpen())
    {
        writes();
        return;
    }
    undo->BeginTransaction(name, false);
    try
    {
        writes();
    }
    catch (...)
    {
        // The transaction has to be closed before the exception leaves, or later changes would
        // find it still open and join it.
        undo->EndTransaction(false);
        throw;
    }
    undo->EndTransaction(false);
}

void BasicMultiPointEnvelopEditor::OnPointAdded(int index)
{
    RunGrouped(getName().toStdString() + " : Adding Point", index, true);
}

void BasicMultiPointEnvelopEditor::OnPointRemoved(int index)
{
    RunGrouped(getName().toStdString() + " : Removing Point", index, false);
}

// The last point has to stay when something is tied to it: a constraint, the link with the first
// point, or a fixed level.
bool BasicMultiPointEnvelopEditor::CanRemoveLastPoint()
{
    return !mConstrainedLastPoint && !mLinkActive && !mZeroFirstAndLast && !mZeroLastLevel;
}

// Pixel version of the magnetic grid: with extent 400, 4 cells and magnetism 0.2, pixel 110 lies
// at 1.1 cells and moves to 100. An empty extent or grid returns the input and avoids dividing by
// zero.
int BasicMultiPointEnvelopEditor::Snap(int pixels, int extent, int cells) const
{
    if (extent <= 0 || cells <= 0)
        return pixels;
    const float d = static_cast<float>(pixels) / static_cast<float>(extent) * static_cast<float>(cells);
    const float r = std::round(d);
    return static_cast<int>((std::abs(r - d) < mMagnetism ? r : d) * static_cast<float>(extent) /
                            static_cast<float>(cells));
}

int BasicMultiPointEnvelopEditor::ClampPointX(int index, int x, bool moveFollowing)
{
    // Snapping comes before the base class's clamping, so the base limits have the last word over
    // the grid.
    if (mSnapping)
        x = Snap(x, getWidth(), mGridSizeX);
    return IMultiPointEnvelopeEditor::ClampPointX(index, x, moveFollowing);
}

int BasicMultiPointEnvelopEditor::ClampPointY(int, int y)
{
    // Uses the full height without the point inset, the same scale on which Paint draws the
    // horizontal grid lines.
    if (mSnapping && mGridSizeY > 0)
        return Snap(y, getHeight(), mGridSizeY);
    return y;
}

IMultiPointEnvelopeEditor::BendableSegment*
BasicMultiPointEnvelopEditor::CreateSegment(const std::string& name, int index)
{
    // The object is returned raw, so the caller takes ownership. The choice is made once per
    // segment; changing mHasTension later does not convert existing ones.
    if (mHasTension)
        return new GestureSegment(name, this, index);
    return new NotBendableSegment(name, this, index);
}

void BasicMultiPointEnvelopEditor::UpdateCurveFromBend(int index)
{
    IMultiPointEnvelopeEditor::UpdateCurveFromBend(index);
    mRememberedPoint = index;
    // Segment i starts at point i, so bending a segment selects the point at its left end.
    SelectPoint(index, true);
}

void BasicMultiPointEnvelopEditor::UpdatePointPosition(int index)
{
    IMultiPointEnvelopeEditor::UpdatePointPosition(index);
    // With fewer than two points there are no segments, and the remainders below would divide by
    // zero.
    if (mNumPoints < 2 || index < 0 || index >= mNumPoints)
        return;
    const int segments = mNumPoints - 1;
    // Moving a point shifts the segments on both sides, and the indexes wrap at the ends. With 5
    // points, point 0 places segments 3 and 0, and so does point 4. Adding segments before the
    // second remainder is needed because -1 % 4 is -1 in C++.
    PlaceSegmentHandle(((index - 1) % segments + segments) % segments);
    PlaceSegmentHandle(index % segments);
}

void BasicMultiPointEnvelopEditor::NotifyPointMoved(int index)
{
    // Points past the active count exist up to mMaxPoints, and moves of those are not announced.
    if (index < mNumPoints)
        IMultiPointEnvelopeEditor::NotifyPointMoved(index);
}

void BasicMultiPointEnvelopEditor::SelectPoint(int index, bool notify)
{
    IMultiPointEnvelopeEditor::SelectPoint(index, notify);
    if (notify)
        SendSelectedIndex();
    // An editor that is not on screen leaves the selected time and level parameters alone, so it
    // cannot overwrite what a visible one shows.
    if (isShowing() && mSelectedPoint >= 0 && mSelectedPoint < mNumPoints)
    {
        Write(mSelectedTimeRole, mPointX[static_cast<std::size_t>(mSelectedPoint)]);
        Write(mSelectedLevelRole, mPointY[static_cast<std::size_t>(mSelectedPoint)]);
    }
}

void BasicMultiPointEnvelopEditor::SendSelectedIndex()
{
    if (mSelectionRole != kNoRole)
    {
        const float v = IndexValue(mSelectionRole, mSelectedPoint);
        // Skips the write when the parameter already holds this step, which avoids an edit without
        // a change. The signal below is still sent.
        if (v != ValueOf(mSelectionRole))
            Write(mSelectionRole, v);
    }
    if (auto* signal = GetDiscreteValueChangedSignal())
        (*signal)(mSelectedPoint);
}

// ---------------------------------------------------------------- gestures

void BasicMultiPointEnvelopEditor::mouseDown(const juce::MouseEvent& event)
{
    BeginGesture();
    IMultiPointEnvelopeEditor::mouseDown(event);
}

void BasicMultiPointEnvelopEditor::mouseUp(const juce::MouseEvent& event)
{
    IMultiPointEnvelopeEditor::mouseUp(event);
    EndGesture();
}

void BasicMultiPointEnvelopEditor::PointPressed(DraggablePoint* point, unsigned index,
                                                juce::Point<int> position, const juce::MouseEvent& event)
{
    BeginGesture();
    IMultiPointEnvelopeEditor::PointPressed(point, index, position, event);
}

void BasicMultiPointEnvelopEditor::PointReleased(DraggablePoint* point, unsigned index,
                                                 juce::Point<int> position, const juce::MouseEvent& event)
{
    IMultiPointEnvelopeEditor::PointReleased(point, index, position, event);
    EndGesture();
}

void BasicMultiPointEnvelopEditor::SetLevelAndSend(int index, float level)
{
    // The cache changes first because the calls that follow read the level from mPointY.
    mPointY[static_cast<std::size_t>(index)] = level;
    SendPointValues(index);
    UpdatePointPosition(index);
    NotifyPointMoved(index);
}

void BasicMultiPointEnvelopEditor::PointDoubleClicked(DraggablePoint*, unsigned index,
                                                      const juce::MouseEvent&)
{
    const PathBatch batch(*this);
    const int i = static_cast<int>(index);
    // Leaves before a gesture is opened, so no early exit can leave one hanging.
    if (i < 0 || i >= mNumPoints || mReleaseRemoved)
        return;
    // Closes the gesture only if this call opened it; one begun by a surrounding press is left for
    // its release.
    const bool open = !mInGesture;
    BeginGesture();
    const float rest = mBipolar ? 0.5f : 0.0f;
    SetLevelAndSend(i, rest);
    // Linked ends share one level, so resetting either end resets the other too.
    if (mLinkActive && i == 0)
        SetLevelAndSend(mNumPoints - 1, rest);
    else if (mLinkActive && i == mNumPoints - 1)
        SetLevelAndSend(0, rest);
    if (open)
        EndGesture();
}

void BasicMultiPointEnvelopEditor::MovePoint(int x, int y, int index, bool sendNow, bool moveFollowing)
{
    const PathBatch batch(*this);
    const int last = mNumPoints - 1;
    // Both ends are pinned, so the move is refused before the base class can change anything.
    if (mZeroFirstAndLast && (index == 0 || index == last))
        return;
    IMultiPointEnvelopeEditor::MovePoint(x, y, index, sendNow, moveFollowing);
    if (mLinkActive && (index == 0 || index == last) && last > 0)
    {
        const int other = index == 0 ? last : 0;
        // Copied after the base move, so the partner receives the level that was finally accepted.
        // Only the level is shared; each end keeps its own time. The write happens whatever
        // sendNow says.
        mPointY[static_cast<std::size_t>(other)] = mPointY[static_cast<std::size_t>(index)];
        Write(mPointRoles[static_cast<std::size_t>(2 * other + 1)], mPointY[static_cast<std::size_t>(other)]);
        UpdatePointPosition(other);
    }
    // Comes after the base move and the link copy, because both may have left another level on the
    // last point.
    if (mZeroLastLevel && index == last)
    {
        mPointY[static_cast<std::size_t>(last)] = 0.0f;
        Write(mPointRoles[static_cast<std::size_t>(2 * last + 1)], 0.0f);
        UpdatePointPosition(last);
    }
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool bipolar)
{
    IMultiPointEnvelopeEditor::SetBipolar(bipolar);
    if (!mZeroFirstAndLast || mNumPoints < 1)
        return;
    // The rest level is the middle of a bipolar scale and the bottom of a unipolar one, so pinned
    // ends have to be moved when the mode changes.
    const float rest = bipolar ? 0.5f : 0.0f;
    SetLevelAndSend(0, rest);
    SetLevelAndSend(mNumPoints - 1, rest);
}

// ---------------------------------------------------------------- status and drawing

void BasicMultiPointEnvelopEditor::SetStatus(int status)
{
    mStatus = status;
    // Passing false raises the editor without taking the keyboard focus.
    if (status != 0)
        toFront(false);
    else
        toBack();
    SetEditable(status == 3);
    mDrawAlpha = status != 0;
    mDrawGlow = status == 3;
    switch (status)
    {
    case 0:
        // The cast picks the byte overload of withAlpha; a plain integer would be ambiguous with
        // the float one. 0x33 is 51 of 255, or 20 percent opacity.
        mSegmentColour = mStatusColours[2].withAlpha(static_cast<juce::uint8>(0x33)).getARGB();
        break;
    case 1:
        mSegmentColour = mStatusColours[1].getARGB();
        mFillAlpha = 0.2f;
        break;
    case 2:
        mSegmentColour = mStatusColours[2].getARGB();
        mFillAlpha = 0.2f;
        break;
    // An editor that becomes editable publishes its selected point, so the time and level
    // parameters match the envelope now being edited.
    default:
        mSegmentColour = mStatusColours[0].getARGB();
        mFillAlpha = 0.1f;
        if (mSelectedPoint >= 0 && mSelectedPoint < mNumPoints)
        {
            Write(mSelectedTimeRole, mPointX[static_cast<std::size_t>(mSelectedPoint)]);
            Write(mSelectedLevelRole, mPointY[static_cast<std::size_t>(mSelectedPoint)]);
        }
        break;
    }
    // The second argument covers child components: in statuses other than 3 the point and segment
    // handles take no clicks either.
    setInterceptsMouseClicks(status == 3, status == 3);
    repaint();
}

void BasicMultiPointEnvelopEditor::SendLastPointPosition()
{
    if ((mStatus != 2 && mStatus != 3) || !isVisible() || mNumPoints < 1 || getWidth() <= 0)
        return;
    const DraggablePoint* point = GetPointHandle(mNumPoints - 1);
    if (point == nullptr)
        return;
    // Reports the right edge of the last handle as a fraction of the width: a handle at 290, 10
    // wide, in an editor of 400 gives 0.75.
    mSendLastPtPosition(static_cast<double>(point->getX() + point->getWidth()) /
                        static_cast<double>(getWidth()));
}

// mPhasePoint is the point at the end of the segment being played, so the segment runs from k - 1
// to k. Zero or an index past the active points gives an empty rectangle.
juce::Rectangle<float> BasicMultiPointEnvelopEditor::GetPhaseMarkerBounds() const
{
    const int k = mPhasePoint;
    if (k <= 0 || k >= mNumPoints)
        return {};
    const float a = static_cast<float>(HandleCentre(k - 1).x);
    const float c = static_cast<float>(HandleCentre(k).x);
    const float ya = DrawnY(k - 1);
    const float yc = DrawnY(k);
    const float gx = a + mPhasePosition * (c - a);
    float gy = ya;
    // The ends take the exact point heights, and a segment of zero width is settled here before it
    // can cause a division by zero.
    if (c == a || gx == c)
        gy = yc;
    else if (gx == a)
        gy = ya;
    else
    {
        // The absolute values keep the clamp bounds in order whatever the sign of mMaxTension, as
        // std::clamp requires.
        const float bend =
            std::clamp(mMaxTension * (2.0f * mSegmentCurves[static_cast<std::size_t>(k - 1)] - 1.0f),
                       -std::abs(mMaxTension), std::abs(mMaxTension));
        if (bend == 0.0f)
            gy = ya + (yc - ya) * (gx - a) / (c - a);
        else
        {
            // Exponential curve normalised to run from ya to yc. Halfway along, a bend of 2 has
            // covered about 27 percent of the height and a bend of -2 about 73 percent. A bend of
            // 0 would be 0 / 0, hence the separate straight case.
            gy = ya + (yc - ya) * std::expm1(bend * (gx - a) / (c - a)) / std::expm1(bend);
            // A very large positive bend overflows both terms to infinity, and their quotient is
            // not a number. Such a curve stays near its start until the very end, so ya is used.
            if (std::isnan(gy))
                gy = bend > 0.0f ? ya : yc;
        }
    }
    const DraggablePoint* first = GetPointHandle(0);
    const float s = first != nullptr ? static_cast<float>(first->getHeight()) : 0.0f;
    // Centres a square of 0.4 handle heights on the position: a handle 10 high gives a marker 4
    // wide, starting 2 to the left and 2 above.
    return {gx - 0.2f * s, gy - 0.2f * s, 0.4f * s, 0.4f * s};
}

void BasicMultiPointEnvelopEditor::Paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    if (mDisplayGrid && (mGridSizeX > 0 || mGridSizeY > 0))
    {
        const juce::Colour border = GetBorderColour();
        const float base =
            std::min(255.0f, std::round(static_cast<float>(border.getAlpha()) * (mSnapping ? 0.2f : 0.08f)));
        const auto alphaFor = [&](int k, int cells)
        {
            // Every fourth line is 2.8 times stronger, except the one on the far edge. With an
            // opaque border and snapping on, base is 51 and a strong line gets 143; with snapping
            // off these are 20 and 56.
            const float f = k != cells && k % 4 == 0 ? 2.8f : 1.0f;
            return static_cast<juce::uint8>(std::min(255.0f, std::round(base * f)));
        };
        for (int k = 1; mGridSizeX > 0 && k <= mGridSizeX; ++k)
        {
            g.setColour(border.withAlpha(alphaFor(k, mGridSizeX)));
            g.fillRect(k * width / mGridSizeX, 0, 1, height);
        }
        for (int k = 1; mGridSizeY > 0 && k <= mGridSizeY; ++k)
        {
            g.setColour(border.withAlpha(alphaFor(k, mGridSizeY)));
            g.fillRect(0, k * height / mGridSizeY, width, 1);
        }
    }
    PaintSegments(g);
    // Drawn after the segments so that the marker lies on top of the curve.
    if (mPhasePoint > 0 && mPhasePoint < mNumPoints)
    {
        const juce::Colour colour(mSegmentColour);
        g.setColour(mDrawGlow ? colour.withAlpha(static_cast<juce::uint8>(0xFF))
                              : colour.withAlpha(static_cast<juce::uint8>(0x66)));
        g.fillEllipse(GetPhaseMarkerBounds());
    }
}

} // namespace Velkaro::JuceVelkaroLib
