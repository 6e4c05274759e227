/*
 * Adds a loop to the multi-point editor: two pins mark its start and end points, or, while the
 * loop is not displayed, an image on a single point marks the sustain point. The sustain point and
 * the loop end are the same index and share one parameter. Pin drags and double clicks change the
 * indices and write them out through WriteIndex, while parameter changes come in through
 * OnParamValueChanged, which also repairs a start and end that contradict each other. Adding,
 * removing or moving points shifts the indices or pins along with them. The parameters must be
 * bound by SetSpecificAttributes before UpdateAfterChildrenLoading reads them.
 */
#include "jucevelkarolib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// A fully transparent white stands for a point without a colour of its own; ColourUnsetPoints
// replaces it with the segment colour.
constexpr std::uint32_t kLoopUnsetColour = 0x00FFFFFFu;
} // namespace

// ---------------------------------------------------------------- pins

LoopableMultipointEnvelopEditor::LooperPin::LooperPin(const std::string& name,
                                                      LoopableMultipointEnvelopEditor* editor, int kind)
    : SmartComponent(name), mKind(kind), mEditor(editor)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

// The first pin pressed claims the drag and opens the gesture; while it holds the claim, a press
// on the other pin changes nothing. The pin's x is kept because the drag is measured from it.
void LoopableMultipointEnvelopEditor::LooperPin::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    mDownX = getX();
    if (mEditor->GetDraggedPin() == -1)
    {
        mEditor->SetDraggedPin(mKind);
        mEditor->BeginGesture();
    }
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mEditor->GetDraggedPin() != mKind)
        return;
    // Both positions are relative to the pin as it lies now, so their difference remains the whole
    // mouse travel even after the pin has jumped to another point.
    const int distance = static_cast<int>(std::lround(event.position.x - event.mouseDownPosition.x));
    mEditor->DragPin(mKind, mDownX + distance);
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // Only the pin that claimed the drag ends it, so each gesture begun is ended once.
    if (mEditor->GetDraggedPin() == mKind)
    {
        mEditor->SetDraggedPin(-1);
        mEditor->EndGesture();
    }
}

// ---------------------------------------------------------------- editor

LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<std::uint32_t>& ids)
    : BasicMultiPointEnvelopEditor(name, generator, ids),
      mStartPin(std::make_unique<LooperPin>(name + "StartPin", this, 0)),
      mEndPin(std::make_unique<LooperPin>(name + "EndPin", this, 1))
{
}

// The pins are children of the editor as well as owned by it, so each leaves the child list before
// it is deleted.
LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    removeChildComponent(mStartPin.get());
    mStartPin.reset();
    removeChildComponent(mEndPin.get());
    mEndPin.reset();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
LoopableMultipointEnvelopEditor::Create(const Node* node, const std::string& name,
                                        DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for loopablemultisegment " + name, {kSource});
    // The ids are read first because the constructor needs them; the names follow in
    // SetSpecificAttributes, where they are matched to the ids by position.
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto editor =
        std::make_unique<LoopableMultipointEnvelopEditor>(name, shared.mGenerator, parameters.paramIds);
    editor->SetSpecificAttributes(parameters.paramNames, node, shared);
    return editor;
}

// Lets the base read its attributes, then takes the optional ones of the loop, which keep their
// defaults when absent, and finally finds the three loop parameters by a piece of their names.
void LoopableMultipointEnvelopEditor::SetSpecificAttributes(const std::vector<std::string>& names,
                                                            const Node* node, DeclarativeUI::SShared& shared)
{
    BasicMultiPointEnvelopEditor::SetSpecificAttributes(names, node, shared);
    const std::string name = getName().toStdString();
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto find = [&](const char* attribute) { return element.Find(attribute); };
    if (const auto* found = find("pin-color"))
        mPinColour = VColour::GetColourFromAttribute(found, shared);
    if (const auto* found = find("pin-size"))
        mPinSize =
            static_cast<float>(UIBuilderUtils::EvaluateExpression(found->value(), shared.mNumericConstants));
    if (const auto* found = find("loop-color"))
        mLoopColour = VColour::GetColourFromAttribute(found, shared);
    if (const auto* found = find("support-empty-loop"))
        mSupportEmptyLoop = xml_tools::GetBoolWithConstants(found, name, shared.mNumericConstants);
    // A name only has to contain the text, so a prefixed "Env 1 Loop Start" binds too. If several
    // names match one role, the last one wins.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::uint32_t id = GetParamIdFromIdx(static_cast<long long>(i));
        if (names[i].find("Sustain Point") != std::string::npos)
            mSustainParam = id;
        else if (names[i].find("Loop Start") != std::string::npos)
            mLoopStartParam = id;
        else if (names[i].find("Display Sust Point") != std::string::npos)
            mDisplayParam = id;
    }
    // Every loop operation reads and writes the three; an unbound one would
    // silently act on another parameter.
    for (const auto& [id, role] :
         {std::pair{mLoopStartParam, "Loop Start"}, std::pair{mSustainParam, "Sustain Point"},
          std::pair{mDisplayParam, "Display Sust Point"}})
        if (id == kNoParamId)
            ThrowCException(name + " : Missing required parameter " + role + ".", {kSource});
}

// The x of the middle of a point's handle, or -1 for an index outside the points or a missing
// handle. A handle at x 40 that is 26 wide gives 53.
int LoopableMultipointEnvelopEditor::PointCentre(int index) const
{
    const DraggablePoint* point = index >= 0 && index < mNumPoints ? GetPointHandle(index) : nullptr;
    return point != nullptr ? point->getX() + point->getWidth() / 2 : -1;
}

int LoopableMultipointEnvelopEditor::PinSide() const
{
    // The pin size is a fraction of the editor's height: 0.1 at height 200 gives a square of 20.
    return static_cast<int>(mPinSize * static_cast<float>(getHeight()));
}

void LoopableMultipointEnvelopEditor::PlaceStartPin()
{
    const int s = PinSide();
    // The start pin has its left edge on the point and the end pin its right edge, so both lie
    // inside the loop. With a side of 20 and a centre of 100, a start pin covers 100 to 120 and an
    // end pin 80 to 100.
    mStartPin->setBounds(PointCentre(mStartIndex), 0, s, s);
    repaint();
}

void LoopableMultipointEnvelopEditor::PlaceEndPin()
{
    const int s = PinSide();
    mEndPin->setBounds(PointCentre(mEndIndex) - s, 0, s, s);
    repaint();
}

// Turns the parameter's value into an index by cutting its range into equal steps. With 8 items,
// 0.5 gives 4, and 1.0 gives 8, which is clamped to 7. WriteIndex divides by one less than the
// most points, yet the index survives the round trip when both counts agree: 3 is written as 3/7
// and read back as floor(3.43) = 3.
int LoopableMultipointEnvelopEditor::ReadIndex(std::uint32_t id)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(id);
    const int count = controller->GetItemCount();
    if (count < 1)
        return 0;
    return std::clamp(static_cast<int>(std::floor(controller->GetValue() * static_cast<float>(count))), 0,
                      count - 1);
}

void LoopableMultipointEnvelopEditor::WriteIndex(std::uint32_t id, int index)
{
    // As every write of the editor: its echo is not a change from outside.
    if (mInGesture && std::find(mGestures.begin(), mGestures.end(), id) == mGestures.end())
    {
        GetParameterController(id)->BeginEdit();
        mGestures.push_back(id);
    }
    // The previous state is put back rather than false, so a write nested in another does not end
    // the outer one's protection.
    const bool wasWriting = mWriting;
    mWriting = true;
    // Index 3 of at most 16 points is written as 3 / 15 = 0.2. With a single possible point the
    // divisor would be zero, so 0 is written.
    SetParamValue(id, false,
                  mMaxPoints <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(mMaxPoints - 1));
    mWriting = wasWriting;
}

// Switches the marking image of one point. An index outside the points is ignored, and a point
// already in the wanted state is not given its attributes again.
void LoopableMultipointEnvelopEditor::SetDisplayImage(int index, bool on)
{
    DraggablePoint* point = index >= 0 && index < mNumPoints ? GetPointHandle(index) : nullptr;
    if (point == nullptr || point->GetAppliedAttributes().mDisplayImage == on)
        return;
    DraggablePointAttributes attributes = point->GetAppliedAttributes();
    attributes.mDisplayImage = on;
    point->SetPointAttributes(attributes);
}

void LoopableMultipointEnvelopEditor::ColourUnsetPoints()
{
    for (int i = 0; i < mNumPoints; ++i)
        if (DraggablePoint* point = GetPointHandle(i);
            point != nullptr && point->GetAppliedAttributes().mColour == kLoopUnsetColour)
        {
            DraggablePointAttributes attributes = point->GetAppliedAttributes();
            attributes.mColour = mSegmentColour;
            point->SetPointAttributes(attributes);
        }
}

// Snaps the pin to the point nearest to x, keeping the earlier one on a tie, then limits it so
// that the loop stays in order. Only the dragged end moves; the other pin acts as a stop.
void LoopableMultipointEnvelopEditor::DragPin(int kind, int x)
{
    int nearest = 0;
    if (mNumPoints >= 2)
    {
        int best = -1;
        for (int i = 0; i < mNumPoints; ++i)
        {
            const int distance = std::abs(PointCentre(i) - x);
            if (best < 0 || distance < best)
            {
                best = distance;
                nearest = i;
            }
        }
    }
    if (kind == 1)
    {
        if (nearest == mEndIndex)
            return;
        // With 6 points, a start of 2 and no empty loop, a nearest point 1 gives end 3, and a
        // nearest point 5 gives 4. The upper limit is applied last, so the end never takes the
        // last point.
        int end = std::max(nearest, mSupportEmptyLoop ? mStartIndex : mStartIndex + 1);
        end = std::min(end, mNumPoints - 2);
        mEndIndex = end;
        WriteIndex(mSustainParam, mEndIndex);
        PlaceEndPin();
    }
    else
    {
        if (nearest == mStartIndex)
            return;
        mStartIndex = std::min(nearest, mSupportEmptyLoop ? mEndIndex : mEndIndex - 1);
        WriteIndex(mLoopStartParam, mStartIndex);
        PlaceStartPin();
    }
    repaint();
}

// Routes a change from outside: the three loop parameters are handled here and the rest by the
// base. The id that means no parameter is sorted out first, so it cannot match a role that is
// still unbound.
void LoopableMultipointEnvelopEditor::OnParamValueChanged(std::uint32_t id)
{
    if (id == kNoParamId)
    {
        BasicMultiPointEnvelopEditor::OnParamValueChanged(id);
        return;
    }
    if (id == mSustainParam)
    {
        LoopEndChanged();
        return;
    }
    if (id == mLoopStartParam)
    {
        const int s = ReadIndex(mLoopStartParam);
        const int e = ReadIndex(mSustainParam);
        // The end is taken over even when the start turns out to be unchanged and the method
        // returns early.
        mEndIndex = e;
        if (s == mStartIndex)
            return;
        // An end on the last point or beyond it decides the start, whatever value was sent: the
        // start goes to the end, or one before it when empty loops are not allowed, and is written
        // back.
        if (e >= mNumPoints - 1)
        {
            mStartIndex = mSupportEmptyLoop ? e : e - 1;
            WriteIndex(mLoopStartParam, mStartIndex);
        }
        else if (s < e || (s == e && mSupportEmptyLoop))
            mStartIndex = s;
        else
        {
            // The start has reached or passed the end. The parameter that changed wins, so the end
            // is pushed along: start 5 with end 3 makes the end 6, or 5 when empty loops are
            // allowed.
            mStartIndex = s;
            mEndIndex = mSupportEmptyLoop ? s : s + 1;
            WriteIndex(mSustainParam, mEndIndex);
            PlaceEndPin();
        }
        PlaceStartPin();
        return;
    }
    if (id == mDisplayParam)
    {
        SetLoopDisplayed(GetParameterController(id)->GetValue() > 0.0f);
        return;
    }
    BasicMultiPointEnvelopEditor::OnParamValueChanged(id);
}

// Handles a new sustain value. The start is read again first, so the new end is compared with the
// current parameter and not with an old index. While the loop is hidden the value only moves the
// sustain point; otherwise it moves the end pin, and the start too if the two collide.
void LoopableMultipointEnvelopEditor::LoopEndChanged()
{
    const int previousStart = mStartIndex;
    mStartIndex = ReadIndex(mLoopStartParam);
    // The start read here must show where it is, whatever happens next.
    if (mStartIndex != previousStart && mLoopDisplayed)
        PlaceStartPin();
    const int e = ReadIndex(mSustainParam);
    if (!mLoopDisplayed)
    {
        // The last point cannot be the sustain point, so the one before it is taken and written
        // back. Any other value came from the parameter and needs no writing.
        if (e == mNumPoints - 1)
            SetSustainPoint(e - 1, true);
        else
            SetSustainPoint(e, false);
        return;
    }
    if (e == mEndIndex)
        return;
    // Takes an end that lies after the start. One on the last point is moved back, from 7 to 6
    // with 8 points, and the correction is written and logged.
    const auto endAfterStart = [&]
    {
        if (e >= mNumPoints - 1)
        {
            mEndIndex = mNumPoints - 2;
            WriteIndex(mSustainParam, mEndIndex);
            GetLogger().Log("gui", CLog::Warning,
                            DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "LoopEndChanged"), "[MSEG] Pt ",
                            mEndIndex);
        }
        else
            mEndIndex = e;
        PlaceEndPin();
    };
    if (e > mStartIndex)
    {
        endAfterStart();
        return;
    }
    if (mStartIndex > 0 || (mStartIndex == 0 && mSupportEmptyLoop))
    {
        // The end has reached or passed the start, and here the end wins. A start of 5 with a new
        // end of 3 moves the start to 2, or to 3 when empty loops are allowed.
        mEndIndex = e;
        mStartIndex = mSupportEmptyLoop ? e : e - 1;
        // An end on the first point leaves no point before it: the loop
        // becomes the first segment instead of starting at index -1.
        if (mStartIndex < 0)
        {
            mStartIndex = 0;
            mEndIndex = 1;
            WriteIndex(mSustainParam, mEndIndex);
        }
        WriteIndex(mLoopStartParam, mStartIndex);
        PlaceStartPin();
        PlaceEndPin();
    }
    else if (mStartIndex < 0 && mSupportEmptyLoop)
        endAfterStart();
    else
    {
        // The start is on the first point and cannot move back, so the end is held one point after
        // it.
        mEndIndex = mStartIndex + 1;
        WriteIndex(mSustainParam, mEndIndex);
        PlaceEndPin();
    }
}

// Makes an inner point the sustain point; the first and last points are ignored. A start at or
// after it moves to the point before, for example from 4 to 2 for index 3. That start is always
// written, while notify decides only about the sustain parameter.
void LoopableMultipointEnvelopEditor::SetSustainPoint(int index, bool notify)
{
    if (index <= 0 || index >= mNumPoints - 1)
        return;
    if (mStartIndex >= index && mStartIndex > 0)
    {
        mStartIndex = index - 1;
        WriteIndex(mLoopStartParam, mStartIndex);
    }
    const int previous = mEndIndex;
    mEndIndex = index;
    if (!mLoopDisplayed)
    {
        // The old mark is removed before the new one is set; the other way round, choosing the
        // same point again would leave it unmarked.
        SetDisplayImage(previous, false);
        SetDisplayImage(index, true);
    }
    if (notify)
        WriteIndex(mSustainParam, index);
    repaint();
}

// Swaps the two displays: the image on the sustain point gives way to the pins, or the reverse.
// Showing the pins takes status 3, the one in which the points are editable, while hiding them
// works in any status.
void LoopableMultipointEnvelopEditor::SetLoopDisplayed(bool shown)
{
    mLoopDisplayed = shown;
    const bool inner = mEndIndex < mNumPoints - 1;
    if (shown)
    {
        if (inner && mStatus == 3)
            SetDisplayImage(mEndIndex, false);
        PlaceStartPin();
        PlaceEndPin();
        if (mStatus == 3)
            for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
            {
                // The pins go above the handles so that they can be grabbed, without taking the
                // keyboard focus.
                pin->toFront(false);
                pin->setVisible(true);
                pin->setEnabled(true);
            }
    }
    else
    {
        if (inner && mStatus == 3)
            SetDisplayImage(mEndIndex, true);
        for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
        {
            pin->toBack();
            pin->setVisible(false);
            pin->setEnabled(false);
        }
    }
    repaint();
}

void LoopableMultipointEnvelopEditor::PointDoubleClicked(DraggablePoint*, unsigned index,
                                                         const juce::MouseEvent&)
{
    // While the loop is shown its end belongs to the pin. A double click that ends in a removal is
    // ignored too, since its index now means another point.
    if (mLoopDisplayed || mReleaseRemoved)
        return;
    SetSustainPoint(static_cast<int>(index), true);
    repaint();
}

// After the base has inserted the point, loop indices at or after it move up by one. With a loop
// from 2 to 5, a point inserted at 3 leaves the start and makes the end 6. Without notify, or when
// no point was added, the indices stay.
int LoopableMultipointEnvelopEditor::AddPoint(int x, int y, bool notify, float leftCurve, float rightCurve)
{
    const int r = BasicMultiPointEnvelopEditor::AddPoint(x, y, notify, leftCurve, rightCurve);
    const int last = mNumPoints - 1;
    if (mZeroLastLevel && isShowing() && notify && last >= 0)
    {
        mPointY[static_cast<std::size_t>(last)] = 0.0f;
        // The level of point i has its parameter at 2 * i + 1, so the last of 4 points uses entry
        // 7.
        Write(mPointRoles[static_cast<std::size_t>(2 * last + 1)], 0.0f);
        UpdatePointPosition(last);
    }
    ColourUnsetPoints();
    SetEditable(mStatus == 3);
    if (r >= 0 && notify)
    {
        // The end moves before the start. In an empty loop with both on 4, a start already moved
        // to 5 would be pulled back by SetSustainPoint. That method also needs the old end, to
        // take the image off it, so the index is not raised beforehand.
        if (mEndIndex >= r)
        {
            WriteIndex(mSustainParam, mEndIndex + 1);
            if (mLoopDisplayed)
            {
                ++mEndIndex;
                PlaceEndPin();
            }
            else
                SetSustainPoint(mEndIndex + 1, false);
        }
        if (mStartIndex >= r)
        {
            ++mStartIndex;
            WriteIndex(mLoopStartParam, mStartIndex);
            PlaceStartPin();
        }
    }
    return r;
}

// Moves the loop indices down after a removal. The count is compared because the base may leave
// the point in place. As the index is at least 1 here, neither loop index can fall below 0.
void LoopableMultipointEnvelopEditor::RemovePoint(int index, bool notify)
{
    const int before = mNumPoints;
    BasicMultiPointEnvelopEditor::RemovePoint(index, notify);
    if (index <= 0 || !notify || mNumPoints == before)
        return;
    // The start goes first here. With the loop hidden, start 3, end 4 and point 2 removed, this
    // gives 2 and 3; the other order would let SetSustainPoint pull the start to 2, and this step
    // would then lower it again to 1.
    if (mStartIndex >= index)
    {
        --mStartIndex;
        WriteIndex(mLoopStartParam, mStartIndex);
        PlaceStartPin();
    }
    if (mEndIndex >= index)
    {
        WriteIndex(mSustainParam, mEndIndex - 1);
        if (!mLoopDisplayed)
            SetSustainPoint(mEndIndex - 1, false);
        else
        {
            --mEndIndex;
            PlaceEndPin();
        }
    }
}

// Follows a count set from outside, so points are added and removed without notifying and the loop
// indices stay as they are. New points are added at the centre of the last handle, and the batch
// rebuilds the outline once at the end.
void LoopableMultipointEnvelopEditor::SetNumberOfPoints(int count)
{
    const PathBatch batch(*this);
    count = std::clamp(count, mMinPoints, mMaxPoints);
    if (count == mNumPoints)
        return;
    int x = 0;
    int y = 0;
    if (static_cast<int>(mPoints.size()) >= mNumPoints && mNumPoints > 0)
    {
        const DraggablePoint* last = GetPointHandle(mNumPoints - 1);
        x = last->getX() + last->getWidth() / 2;
        y = last->getY() + last->getWidth() / 2;
    }
    if (count > mNumPoints)
    {
        // A refused insertion would leave the count unchanged and the loop endless, hence the
        // break; the removal loop has the same guard.
        while (mNumPoints < count)
            if (AddPoint(x, y, false, 0.5f, 0.5f) < 0)
                break;
        const int last = mNumPoints - 1;
        // The last index now belongs to another point, so its time is read from the model again.
        mPointX[static_cast<std::size_t>(last)] = GetPointX(last);
        UpdatePointPosition(last);
        return;
    }
    while (mNumPoints > count)
    {
        const int j = mNumPoints - 1;
        // The last point takes over the place of the one before, which is then removed. Going from
        // 5 to 4 points, point 4 gets the values of point 3 and point 3 goes, so points 0 to 3
        // keep their values.
        mPointX[static_cast<std::size_t>(j)] = mPointX[static_cast<std::size_t>(j - 1)];
        mPointY[static_cast<std::size_t>(j)] = mPointY[static_cast<std::size_t>(j - 1)];
        const int before = mNumPoints;
        RemovePoint(j - 1, false);
        if (mNumPoints == before)
            break;
    }
}

void LoopableMultipointEnvelopEditor::NotifyPointMoved(int index)
{
    if (index < 0 || index > mNumPoints - 1)
        return;
    BasicMultiPointEnvelopEditor::NotifyPointMoved(index);
    if (index == mStartIndex)
        PlaceStartPin();
    else if (index == mEndIndex)
        PlaceEndPin();
    repaint();
}

void LoopableMultipointEnvelopEditor::SetStatus(int status)
{
    BasicMultiPointEnvelopEditor::SetStatus(status);
    // The base constructor sets the first status before the pins exist.
    if (mStartPin == nullptr || mEndPin == nullptr)
        return;
    if (status == 3)
    {
        // The base has stored the new status by now, which SetLoopDisplayed checks before it
        // enables the pins.
        SetLoopDisplayed(mLoopDisplayed);
        SendLastPointPosition();
        return;
    }
    // Only the pins are hidden; the displayed flag is kept, so a return to status 3 brings the
    // loop back.
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setEnabled(false);
        pin->setVisible(false);
    }
}

void LoopableMultipointEnvelopEditor::UpdateAfterChildrenLoading()
{
    BasicMultiPointEnvelopEditor::UpdateAfterChildrenLoading();
    ColourUnsetPoints();
    const int s = PinSide();
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setSize(s, s);
        pin->setVisible(true);
        addAndMakeVisible(pin);
    }
    // The display comes first, because handling the sustain value depends on whether the loop is
    // shown. It also has to follow the lines that make the pins visible, as it hides them again
    // when its value is 0.
    OnParamValueChanged(mDisplayParam);
    OnParamValueChanged(mSustainParam);
    OnParamValueChanged(mLoopStartParam);
}

// The base places the handles first, since the pins take their position from the handle centres.
void LoopableMultipointEnvelopEditor::UpdateChildBounds()
{
    BasicMultiPointEnvelopEditor::UpdateChildBounds();
    const int s = PinSide();
    mStartPin->setSize(s, s);
    mEndPin->setSize(s, s);
    PlaceStartPin();
    PlaceEndPin();
    repaint();
}

// Paints the loop: a band between the two points, a vertical line at each end and a triangle
// within each pin's bounds. Nothing is painted unless both pins are visible.
void LoopableMultipointEnvelopEditor::PaintDebugFrame(juce::Graphics& g)
{
    if (!mLoopDisplayed || !mStartPin->isVisible() || !mEndPin->isVisible())
        return;
    const int sx = mStartPin->getX();
    const int sw = mStartPin->getWidth();
    const int sh = mStartPin->getHeight();
    const int ex = mEndPin->getX();
    const float height = static_cast<float>(getHeight());
    g.setColour(mLoopColour);
    // The band runs from the start pin's left edge to the end pin's right edge: 100, 280 and a
    // side of 20 give a width of 200. It begins at half the pin's height and runs past the bottom,
    // where the component cuts it off.
    g.fillRect(sx, sh / 2, ex + sw - sx, getHeight());
    g.setColour(mPinColour);
    g.drawLine(static_cast<float>(sx), 0.0f, static_cast<float>(sx), height, 1.77f);
    g.drawLine(static_cast<float>(ex + sw), 0.0f, static_cast<float>(ex + sw), height, 1.77f);
    if (g.getClipBounds().isEmpty())
        return;
    juce::Path start;
    // The triangles have their upright side on the loop's limits and point at each other, into the
    // loop.
    start.addTriangle(static_cast<float>(sx), 0.0f, static_cast<float>(sx + sw),
                      static_cast<float>(sh) / 2.0f, static_cast<float>(sx), static_cast<float>(sh));
    g.fillPath(start);
    juce::Path end;
    end.addTriangle(static_cast<float>(ex + sw), 0.0f, static_cast<float>(ex + sw), static_cast<float>(sh),
                    static_cast<float>(ex), static_cast<float>(sh) / 2.0f);
    g.fillPath(end);
}

} // namespace Velkaro::JuceVelkaroLib
