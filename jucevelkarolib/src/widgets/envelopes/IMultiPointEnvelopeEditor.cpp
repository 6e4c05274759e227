/*
 * Keeps an envelope of points joined by bendable segments, its draggable handles and its drawn
 * outline in step. SetSpecificAttributes sizes the value tables once to the capacity and must run
 * before BuildPoints fills them; mNumPoints tells how many entries are in use. Handles sit in
 * parallel lists, segment i joining points i and i + 1. A gesture changes the tables, places the
 * handles from them and so reaches UpdatePath, while the Send functions pass the values on. Work
 * that touches many handles opens a PathBatch, during which UpdatePath just notes that the path is
 * out of date.
 */
#include "jucevelkarolib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Bends smaller than this are drawn as a straight line, since the curve formula divides by e^bend
// - 1, which goes to 0 with the bend.
constexpr float kMinimumBend = 0.0001f;

// Text read leniently as a number: what does not parse is 0.
float MultiPointLenientFloat(const rapidxml::xml_attribute<char>* attribute)
{
    return Velkaro::NumberText::LeadingFloat(xml_tools::ValueOf(*attribute));
}

// Leading digits count and the rest is dropped: "12px" gives 12, and text without a number gives
// 0.
int MultiPointLenientInt(const rapidxml::xml_attribute<char>* attribute)
{
    return static_cast<int>(std::strtol(xml_tools::ValueOf(*attribute).c_str(), nullptr, 10));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and attributes

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& name)
    : SmartComponent(name),
      mPointMovedSignal(std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>())
{
    // With non-zero winding, parts of the path that overlap are filled instead of cancelling out.
    mPath.setUsingNonZeroWinding(true);
    // The registration receives a plain pointer; the editor keeps ownership through
    // mPointMovedSignal.
    RegisterSignal("PointMoved", DeclarativeUI::e_void_int, mPointMovedSignal.get());
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    // Detaches the children while the members that own the handles still exist, as those are
    // destroyed after this body.
    removeAllChildren();
}

// Reads the element's settings and sizes the tables. A missing required attribute or a capacity
// below 1 throws; most other settings keep their present value when absent.
void IMultiPointEnvelopeEditor::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for the envelope editor " + getName().toStdString(),
                        {"SetSpecificAttributes"});
    GetDraggablePointAttribute(mPointAttributes, node, shared);
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    auto find = [&](const char* name) { return reader.Find(name); };
    auto required = [&](const char* name)
    {
        const auto* found = find(name);
        if (found == nullptr)
            ThrowCException(std::string("Attribute (") + name + ") required not defined",
                            {"IMultiPointEnvelopeEditor"});
        return found;
    };
    // An absent attribute leaves the field untouched, so the defaults of the class stay in force.
    auto flag = [&](const char* name, bool& field)
    {
        if (const auto* found = find(name))
            field = xml_tools::GetBool(found, element);
    };

    mSegmentColour = VColour::GetColourFromAttribute(required("segment-color"), shared).getARGB();
    mSegmentThickness = reader.Float("segment-thickness", mSegmentThickness);
    // Called for its check alone: the value is read on the next line, and a missing attribute must
    // throw instead of falling back to a default.
    required("max-points");
    const int maxPoints = static_cast<int>(reader.Double("max-points", 2.0, 1.0e6));
    if (maxPoints < 1)
        ThrowCException("Attribute max-points of " + getName().toStdString() + " must be at least 1",
                        {"IMultiPointEnvelopeEditor"});
    mMaxPoints = maxPoints;
    // The tables get their full size here, so adding a point later shifts entries without
    // resizing. There is one curve fewer than points, so a capacity of 1 leaves the curve table
    // empty.
    mPointX.assign(static_cast<std::size_t>(mMaxPoints), 0.0f);
    mPointY.assign(static_cast<std::size_t>(mMaxPoints), 0.0f);
    mPointRandomA.assign(static_cast<std::size_t>(mMaxPoints), 0.0f);
    mPointRandomB.assign(static_cast<std::size_t>(mMaxPoints), 0.0f);
    mSegmentCurves.assign(static_cast<std::size_t>(mMaxPoints - 1), 0.0f);
    mPoints.reserve(static_cast<std::size_t>(mMaxPoints));
    if (const auto* found = find("min-points"))
        mMinPoints = MultiPointLenientInt(found);
    // A minimum above the capacity would leave indexes outside the tables.
    mMinPoints = std::clamp(mMinPoints, 1, mMaxPoints);
    // Text that is no number gives a tension of 0, which makes the segments straight whatever
    // their curve values.
    if (const auto* found = find("max-tension"))
        mMaxTension = MultiPointLenientFloat(found);
    flag("constrained-last-point", mConstrainedLastPoint);
    // pretty-alpha is looked at just when draw-alpha is present, whatever the value of draw-alpha.
    if (find("draw-alpha") != nullptr)
    {
        flag("draw-alpha", mDrawAlpha);
        flag("pretty-alpha", mPrettyAlpha);
    }
    flag("draw-glow", mDrawGlow);
    flag("fill-bottom", mFillBottom);
    flag("bipolar", mBipolar);
    if (const auto* found = find("widgets-scale"))
        mWidgetsScale = MultiPointLenientFloat(found);
    // Unlike the flags above, an absent attribute sets this one to false.
    const auto* onMouseUp = find("set-value-on-mouse-up");
    mSetValueOnMouseUp =
        onMouseUp != nullptr && xml_tools::GetBoolWithConstants(onMouseUp, element, shared.mNumericConstants);
}

// ---------------------------------------------------------------------------
// Geometry

int IMultiPointEnvelopeEditor::PointSize() const
{
    // The side of a point handle in pixels, cut to a whole number: a scale of 0.5 and a widgets
    // scale of 1 give 32.
    return static_cast<int>(64.0f * GetScale() * mWidgetsScale);
}

juce::Point<int> IMultiPointEnvelopeEditor::SegmentHandleSize() const
{
    const float factor = GetScale() * mWidgetsScale;
    return {static_cast<int>(26.0f * factor), static_cast<int>(38.0f * factor)};
}

// Without a handle at index the result is (0, 0), so callers that need a real position must stay
// below mNumPoints.
juce::Point<int> IMultiPointEnvelopeEditor::HandleCentre(int index) const
{
    const DraggablePoint* point = GetPointHandle(index);
    return point != nullptr ? point->GetCentre() : juce::Point<int>();
}

// Zooms around the middle of the editor for drawing; the handle itself stays where it is. At
// height 200, a handle at 50 with a zoom of 0.5 is drawn at 75.
float IMultiPointEnvelopeEditor::DrawnY(int index) const
{
    const float half = static_cast<float>(getHeight()) * 0.5f;
    return (static_cast<float>(HandleCentre(index).y) - half) * mYZoom + half;
}

// The level from which the shape is filled: the middle when bipolar, which goes before
// mFillBottom, else the bottom edge, else half a point above it. Height 200 with points of 64
// gives 168.
float IMultiPointEnvelopeEditor::BaseLine() const
{
    if (mBipolar)
        return static_cast<float>(getHeight()) * 0.5f;
    if (mFillBottom)
        return static_cast<float>(getHeight());
    return static_cast<float>(getHeight() - PointSize() / 2);
}

// An index outside the list gives null, and callers use this: mMouseAddedPoint is -1 when no added
// point is being dragged.
DraggablePoint* IMultiPointEnvelopeEditor::GetPointHandle(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mPoints.size()
               ? mPoints[static_cast<std::size_t>(index)].get()
               : nullptr;
}

IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::GetSegmentHandle(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mSegments.size()
               ? mSegments[static_cast<std::size_t>(index)].get()
               : nullptr;
}

RandomnessMarker* IMultiPointEnvelopeEditor::GetMarker(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mRandomnessMarkers.size()
               ? mRandomnessMarkers[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// Point 0 gives null like an unknown index does.
juce::Component* IMultiPointEnvelopeEditor::GetDraggedComponent(int index)
{
    return index > 0 ? GetPointHandle(index) : nullptr;
}

// ---------------------------------------------------------------------------
// Handles

void IMultiPointEnvelopeEditor::AddPointHandle(int index, juce::Point<int> centre)
{
    // The handle is appended, so index must be the number of handles so far; otherwise the index
    // the handle carries would not match its place in mPoints.
    auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(index), this,
                                                  static_cast<unsigned>(index), centre, kPointDesignSize);
    const int size = PointSize();
    point->setSize(size, size);
    point->SetPointPosition(centre);
    addAndMakeVisible(point.get());
    mPoints.push_back(std::move(point));
}

void IMultiPointEnvelopeEditor::AddMarker(int index, juce::Point<int> centre, float randomX, float randomY)
{
    // Like a point handle, a marker is appended and must be made in point order. It covers a
    // quarter of the editor's width and half its height.
    auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(index),
                                                     static_cast<unsigned>(index), centre);
    marker->setSize(getWidth() / 4, getHeight() / 2);
    marker->SetMarkerPosition(centre);
    marker->SetColour(mSegmentColour);
    marker->SetInnerDiameter(PointSize());
    marker->SetFirstRandomness(randomX);
    marker->SetSecondRandomness(randomY);
    addAndMakeVisible(marker.get());
    mRandomnessMarkers.push_back(std::move(marker));
}

void IMultiPointEnvelopeEditor::AddSegmentHandle(int index)
{
    // CreateSegment hands over a plain pointer, which is owned from here on.
    std::unique_ptr<BendableSegment> segment(CreateSegment("Segment " + std::to_string(index), index));
    const juce::Point<int> size = SegmentHandleSize();
    segment->setSize(size.x, size.y);
    segment->SetBend(0.0f);
    addAndMakeVisible(segment.get());
    // Goes behind its siblings, so a point handle lying over it still gets the mouse.
    segment->toBack();
    mSegments.push_back(std::move(segment));
}

// Makes the handle for one segment; the caller takes ownership of the result.
IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::CreateSegment(const std::string& name,
                                                                                     int index)
{
    return new BendableSegment(name, this, index);
}

// Rebuilds the handles and reads points and curves again. Handles start at (0, 0) and are placed
// at the end, once the tables hold their values. The selection returns to point 0.
void IMultiPointEnvelopeEditor::BuildPoints(bool sendLastPoint)
{
    const PathBatch batch(*this);
    // A count asked beyond the capacity is limited to it, so every index
    // stays inside the tables.
    mNumPoints = std::clamp(std::max(GetNumberOfPoints(), mMinPoints), 0, mMaxPoints);
    // Only the handles go: children built from the element stay.
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    for (auto& marker : mRandomnessMarkers)
        removeChildComponent(marker.get());
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    // The lists are emptied after the handles were detached; clearing destroys the handles.
    mPoints.clear();
    mRandomnessMarkers.clear();
    mSegments.clear();
    for (int i = 0; i < mNumPoints; ++i)
    {
        const auto slot = static_cast<std::size_t>(i);
        AddPointHandle(i, {0, 0});
        // Markers start from the random amounts already in the tables, which this method does not
        // read again.
        if (mShowRandom)
            AddMarker(i, {0, 0}, mPointRandomA[slot], mPointRandomB[slot]);
        mPointY[slot] = GetPointY(i);
        // A constrained last point ignores its stored time and stands at 1, which is why
        // sendLastPoint can ask for it to be sent.
        mPointX[slot] = (i == mNumPoints - 1 && mConstrainedLastPoint) ? 1.0f : GetPointX(i);
    }
    for (int i = 0; i + 1 < mNumPoints; ++i)
    {
        AddSegmentHandle(i);
        mSegmentCurves[static_cast<std::size_t>(i)] = GetSegmentCurve(i);
    }
    if (sendLastPoint && mConstrainedLastPoint && mNumPoints > 0)
        SendPointValues(mNumPoints - 1);
    SelectPoint(0, true);
    // Points are placed before segments, because PlaceSegmentHandle takes its position from the
    // handles at both ends.
    for (int i = 0; i < mNumPoints; ++i)
        UpdatePointPosition(i);
    for (int i = 0; i + 1 < mNumPoints; ++i)
        PlaceSegmentHandle(i);
}

void IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    // The first build of the handles. It writes into the tables, so the attributes must have been
    // read by now.
    BuildPoints(false);
}

// A new size leaves the stored values alone: handles are resized first, then placed again from the
// tables, points ahead of segments.
void IMultiPointEnvelopeEditor::UpdateChildBounds()
{
    const PathBatch batch(*this);
    SmartComponent::UpdateChildBounds();
    const int size = PointSize();
    const juce::Point<int> segment = SegmentHandleSize();
    for (auto& point : mPoints)
        point->setSize(size, size);
    for (auto& handle : mSegments)
        handle->setSize(segment.x, segment.y);
    for (auto& marker : mRandomnessMarkers)
    {
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->SetInnerDiameter(size);
    }
    for (int i = 0; i < mNumPoints; ++i)
        UpdatePointPosition(i);
    for (int i = 0; i + 1 < mNumPoints; ++i)
        PlaceSegmentHandle(i);
}

// ---------------------------------------------------------------------------
// Placement and drawing model

void IMultiPointEnvelopeEditor::UpdatePointPosition(int index)
{
    if (index < 0 || index >= mNumPoints)
        return;
    const int y = YToPixel(index);
    int x = XToPixel(index);
    // The ends are pinned to the exact edges, whatever XToPixel gives for their stored times.
    if (index == 0)
        x = 0;
    else if (index == mNumPoints - 1 && mConstrainedLastPoint)
        x = getWidth();
    mPoints[static_cast<std::size_t>(index)]->SetPointPosition({x, y});
    (*mPointMovedSignal)(index);
    // The loop walks the live list, so an observer must not add or remove observers from within
    // PointPlaced.
    for (PointObserver* observer : mPointObservers)
        observer->PointPlaced(index);
    if (RandomnessMarker* marker = mShowRandom ? GetMarker(index) : nullptr)
    {
        marker->SetMarkerPosition({x, y});
        marker->SetFirstRandomness(mPointRandomA[static_cast<std::size_t>(index)]);
        marker->SetSecondRandomness(mPointRandomB[static_cast<std::size_t>(index)]);
    }
    UpdatePath();
}

// Null and an observer already in the list are ignored, so no observer is told twice. The list
// does not own its entries: an observer has to be removed before it is destroyed.
void IMultiPointEnvelopeEditor::AddPointObserver(PointObserver* observer)
{
    if (observer != nullptr &&
        std::find(mPointObservers.begin(), mPointObservers.end(), observer) == mPointObservers.end())
        mPointObservers.push_back(observer);
}

void IMultiPointEnvelopeEditor::RemovePointObserver(PointObserver* observer)
{
    mPointObservers.erase(std::remove(mPointObservers.begin(), mPointObservers.end(), observer),
                          mPointObservers.end());
}

// Puts the handle on the middle of its curve and gives it the bend from mSegmentCurves. UpdatePath
// draws with the bend of the handle, so a changed curve value shows after this call.
void IMultiPointEnvelopeEditor::PlaceSegmentHandle(int index)
{
    if (index < 0 || index + 1 >= mNumPoints)
    {
        std::cout << "out of bounds dragging" << std::endl;
        return;
    }
    BendableSegment* handle = GetSegmentHandle(index);
    if (handle == nullptr)
        return;
    // Maps the curve value from 0..1 to a bend: with a tension of 4, 0.5 is 0 and 0.75 is 2.
    // UpdateCurveFromBend is the inverse.
    const float bend = mMaxTension * (2.0f * mSegmentCurves[static_cast<std::size_t>(index)] - 1.0f);
    const juce::Point<int> a = HandleCentre(index);
    const juce::Point<int> b = HandleCentre(index + 1);
    const float ya = DrawnY(index);
    const float yb = DrawnY(index + 1);
    float middle = (ya + yb) * 0.5f;
    if (bend != 0.0f && a.x != b.x)
    {
        // The curve's height halfway across. From 100 to 0 with a bend of 2, expm1(1) / expm1(2)
        // is about 0.27, so the handle sits near 73 and not at 50.
        middle = ya + (yb - ya) * std::expm1(0.5f * bend) / std::expm1(bend);
        // A very large bend overflows both exponentials and infinity over infinity is not a
        // number. The curve then hugs the level of its start, so that level is taken.
        if (std::isnan(middle))
            middle = bend > 0.0f ? ya : yb;
    }
    const juce::Point<int> size = SegmentHandleSize();
    handle->setTopLeftPosition(static_cast<int>(static_cast<float>(a.x + b.x - size.x) * 0.5f),
                               static_cast<int>(middle - static_cast<float>(size.y) * 0.5f));
    handle->SetBend(std::clamp(bend, -std::abs(mMaxTension), std::abs(mMaxTension)));
    UpdatePath();
}

// Computes the outline from the handles' places and the segments' bends, and touches the path just
// when the outline differs from the last one.
void IMultiPointEnvelopeEditor::UpdatePath()
{
    // Inside a batch the work is put off; mPathDirty records that it is due.
    if (mPathBatchDepth > 0)
    {
        mPathDirty = true;
        return;
    }
    std::vector<juce::Point<float>> outline;
    outline.reserve(mOutline.size());
    const float base = BaseLine();
    if (mNumPoints > 0)
    {
        // The outline starts and ends 5 pixels outside the editor and on the base line, so its
        // vertical sides stay out of sight and the shape can be filled down to that line.
        outline.emplace_back(-5.0f, base);
        outline.emplace_back(-5.0f, DrawnY(0));
        outline.emplace_back(static_cast<float>(HandleCentre(0).x), DrawnY(0));
        for (int i = 0; i + 1 < mNumPoints && mNumPoints != 1; ++i)
        {
            const int xa = HandleCentre(i).x;
            const int xb = HandleCentre(i + 1).x;
            // A handle left of the editor ends the loop; the outline then runs straight on to the
            // right edge.
            if (xa < 0 || xb < 0)
                break;
            const float ya = DrawnY(i);
            const float yb = DrawnY(i + 1);
            const BendableSegment* handle = GetSegmentHandle(i);
            const float bend = handle != nullptr ? std::clamp(handle->GetBend(), -std::abs(mMaxTension),
                                                              std::abs(mMaxTension))
                                                 : 0.0f;
            // Points in the same column, points out of order and bends close to 0 skip the curve
            // and are joined by the straight line added below.
            if (xa != xb && std::abs(bend) >= kMinimumBend && xa < xb)
            {
                // e^(b u) grows by one factor per pixel: one exponential per
                // segment instead of one per pixel, in double precision.
                const double span = static_cast<double>(xb - xa);
                const double step = std::exp(static_cast<double>(bend) / span);
                const double denominator = std::expm1(static_cast<double>(bend));
                double power = 1.0;
                for (int x = xa; x < xb; ++x)
                {
                    // The fraction (power - 1) / denominator goes from 0 to 1 over the segment, as
                    // power grows from 1 to e^bend. Dividing keeps the sign right for negative
                    // bends too, where both parts are below 0.
                    double y =
                        static_cast<double>(ya) + static_cast<double>(yb - ya) * (power - 1.0) / denominator;
                    // An extreme bend makes the exponentials infinite and the quotient not a
                    // number; the level that the curve hugs is used instead.
                    if (std::isnan(y))
                        y = bend > 0.0f ? ya : yb;
                    outline.emplace_back(static_cast<float>(x + 1), static_cast<float>(y));
                    power *= step;
                }
            }
            // The end point is added exactly, so rounding gathered in the repeated products does
            // not leave a gap at the next segment.
            outline.emplace_back(static_cast<float>(xb), yb);
        }
        const float width = static_cast<float>(getWidth());
        outline.emplace_back(width + 5.0f, DrawnY(mNumPoints - 1));
        outline.emplace_back(width + 5.0f, base);
    }
    // An equal outline costs neither a new path nor a repaint, so calling this too often is cheap
    // on screen. mPathChanges counts real changes.
    if (outline == mOutline)
        return;
    mOutline.swap(outline);
    mPath.clear();
    // A line or start element takes three numbers, its marker, x and y, so the space is reserved
    // in one go.
    mPath.preallocateSpace(static_cast<int>(3 * mOutline.size() + 3));
    for (std::size_t i = 0; i < mOutline.size(); ++i)
    {
        if (i == 0)
            mPath.startNewSubPath(mOutline[i]);
        else
            mPath.lineTo(mOutline[i]);
    }
    ++mPathChanges;
    repaint();
}

void IMultiPointEnvelopeEditor::NotifyPointMoved(int index)
{
    (*mPointMovedSignal)(index);
}

// Moves the highlight from the old point to the new one. An index out of range is ignored and the
// old selection stays, so the -1 of a refused AddPoint does no harm here. The second argument is
// not used.
void IMultiPointEnvelopeEditor::SelectPoint(int index, bool)
{
    if (index < 0 || index >= mNumPoints)
        return;
    // The earlier point may have gone with a rebuild or removal, so its handle and marker are
    // looked up with a null check.
    if (DraggablePoint* previous = GetPointHandle(mSelectedPoint))
        previous->SetCircled(false);
    if (RandomnessMarker* previous = GetMarker(mSelectedPoint))
        previous->SetSelected(false);
    mSelectedPoint = index;
    mPoints[static_cast<std::size_t>(index)]->SetCircled(true);
    if (RandomnessMarker* marker = GetMarker(index))
        marker->SetSelected(true);
}

// Stores the handle's bend as a curve value: with a tension of 4, a bend of 2 becomes 0.75. A
// tension of 0 would divide by 0 and gives 0 instead, which still maps to a straight segment.
void IMultiPointEnvelopeEditor::UpdateCurveFromBend(int index)
{
    const BendableSegment* handle = GetSegmentHandle(index);
    if (handle == nullptr || static_cast<std::size_t>(index) >= mSegmentCurves.size())
        return;
    mSegmentCurves[static_cast<std::size_t>(index)] =
        mMaxTension == 0.0f ? 0.0f : (mMaxTension + handle->GetBend()) / (2.0f * mMaxTension);
}

// Changes the base line of the fill; the stored levels are not converted.
void IMultiPointEnvelopeEditor::SetBipolar(bool bipolar)
{
    if (bipolar == mBipolar)
        return;
    mBipolar = bipolar;
    UpdatePath();
}

// Shows or hides the handles present at the time of the call, and with them switches adding points
// by click. The outline stays visible.
void IMultiPointEnvelopeEditor::SetEditable(bool editable)
{
    mAddPointOnClick = editable;
    auto apply = [editable](juce::Component& component)
    {
        component.setEnabled(editable);
        component.setVisible(editable);
    };
    for (auto& point : mPoints)
        apply(*point);
    for (auto& segment : mSegments)
        apply(*segment);
    for (auto& marker : mRandomnessMarkers)
        apply(*marker);
}

// ---------------------------------------------------------------------------
// Editing

int IMultiPointEnvelopeEditor::AddPoint(int x, int y, bool notify, float leftCurve, float rightCurve)
{
    const PathBatch batch(*this);
    if (mNumPoints >= mMaxPoints)
        return -1;
    // The new point goes before the first handle lying further right, so a handle in the same
    // column stays ahead of it: with handles at 0, 50 and 100, x = 50 gives k = 2.
    int k = mNumPoints;
    for (int i = 0; i < mNumPoints; ++i)
        if (HandleCentre(i).x > x)
        {
            k = i;
            break;
        }
    const int n = mNumPoints;
    ++mNumPoints;
    // The new handle is added at the end even when the point goes in the middle. Handles carry no
    // values of their own, so shifting the tables and placing the handles again gives the right
    // picture.
    AddPointHandle(n, {x, y});
    if (mShowRandom)
        AddMarker(n, {x, y}, 0.0f, 0.0f);
    if (n >= 1)
        AddSegmentHandle(n - 1);

    const int curves = static_cast<int>(mSegmentCurves.size());
    if (k < n)
    {
        // Runs from the top down, so an entry is copied before it is overwritten.
        for (int j = n; j > k; --j)
        {
            const auto to = static_cast<std::size_t>(j);
            mPointX[to] = mPointX[to - 1];
            mPointY[to] = mPointY[to - 1];
            mPointRandomA[to] = mPointRandomA[to - 1];
            mPointRandomB[to] = mPointRandomB[to - 1];
        }
        // Curves right of the split move up by one, or become straight without tension. With 4
        // points and k = 2, curve 2 moves to 3, then leftCurve goes to 1 and rightCurve to 2.
        for (int j = n - 1; j >= k + 1; --j)
            if (j < curves)
                mSegmentCurves[static_cast<std::size_t>(j)] =
                    mHasTension ? mSegmentCurves[static_cast<std::size_t>(j - 1)] : 0.5f;
    }
    const auto slot = static_cast<std::size_t>(k);
    mPointX[slot] = PixelToX(x);
    // The level is held between 0 and 1 because a click may land above or below the range of the
    // points.
    mPointY[slot] = std::clamp(PixelToY(y), 0.0f, 1.0f);
    mPointRandomA[slot] = 0.0f;
    mPointRandomB[slot] = 0.0f;
    if (RandomnessMarker* marker = mShowRandom ? GetMarker(k) : nullptr)
    {
        marker->SetFirstRandomness(0.0f);
        marker->SetSecondRandomness(0.0f);
    }
    // The curve table is one shorter than the point tables, hence the separate bounds for both
    // neighbours. The first point has no left segment.
    if (k > 0 && k <= curves)
        mSegmentCurves[slot - 1] = leftCurve;
    if (k < curves)
        mSegmentCurves[slot] = rightCurve;

    // Starts one point to the left, since the segment ending at the new point changed as well.
    const int from = std::max(k - 1, 0);
    for (int i = from; i < mNumPoints; ++i)
        UpdatePointPosition(i);
    for (int i = from; i + 1 < mNumPoints; ++i)
        PlaceSegmentHandle(i);
    // SetNumberOfPoints passes false, as it follows values that are already set and must not send
    // them back.
    if (notify)
        OnPointAdded(k);
    return k;
}

// Removes a point unless that would go below mMinPoints, the point is a last one that has to stay,
// or an observer objects. A refusal is silent, so a caller that needs to know compares mNumPoints.
void IMultiPointEnvelopeEditor::RemovePoint(int index, bool notify)
{
    const PathBatch batch(*this);
    if (mNumPoints <= mMinPoints || index < 0 || index > mNumPoints - 1)
        return;
    if (index == mNumPoints - 1 && (mConstrainedLastPoint || !CanRemoveLastPoint()))
        return;
    // Observers are asked before anything changes, so a refusal leaves tables and handles
    // untouched.
    for (PointObserver* observer : mPointObservers)
        if (!observer->CanRemovePoint(index))
            return;
    if (index < mNumPoints - 1)
    {
        for (int j = index; j <= mNumPoints - 2; ++j)
        {
            const auto to = static_cast<std::size_t>(j);
            mPointX[to] = mPointX[to + 1];
            mPointY[to] = mPointY[to + 1];
            mPointRandomA[to] = mPointRandomA[to + 1];
            mPointRandomB[to] = mPointRandomB[to + 1];
        }
        // The curve to the right of the removed point is dropped and the joined segment keeps the
        // left one. Removing point 1 of 4 moves curve 2 to 1 and leaves curve 0.
        for (int j = index; j <= mNumPoints - 3; ++j)
            mSegmentCurves[static_cast<std::size_t>(j)] = mSegmentCurves[static_cast<std::size_t>(j + 1)];
    }
    // As in AddPoint, the last handle of the list goes, whichever point was removed; the others
    // are placed again from the shifted values.
    removeChildComponent(mPoints.back().get());
    mPoints.pop_back();
    if (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    if (mShowRandom && !mRandomnessMarkers.empty())
    {
        removeChildComponent(mRandomnessMarkers.back().get());
        mRandomnessMarkers.pop_back();
    }
    --mNumPoints;
    // Both remembered indexes must stay within the remaining points.
    if (mSelectedPoint >= mNumPoints)
        mSelectedPoint = mNumPoints - 1;
    if (mPressedPoint >= mNumPoints)
        mPressedPoint = mNumPoints - 1;
    const int from = std::max(index - 1, 0);
    for (int i = from; i < mNumPoints; ++i)
        UpdatePointPosition(i);
    for (int i = from; i + 1 < mNumPoints; ++i)
        PlaceSegmentHandle(i);
    if (notify)
        OnPointRemoved(index);
}

// Limits a dragged point to the space between its neighbours. The first point gives 0 and a
// constrained last one the full width. Between handles at 40 and 100, 120 becomes 100 and 20
// becomes 40.
int IMultiPointEnvelopeEditor::ClampPointX(int index, int x, bool moveFollowing)
{
    if (index < 1)
        return 0;
    const int width = getWidth();
    int limit = width;
    if (index == mNumPoints - 1)
    {
        if (mConstrainedLastPoint)
            return width;
    }
    else if (!moveFollowing || HandleCentre(mNumPoints - 1).x == width)
        limit = HandleCentre(index + 1).x;
    if (x >= limit)
        return limit;
    return std::max(x, HandleCentre(index - 1).x);
}

// Stores the new place of a point, held in range, and with moveFollowing shifts the points after
// it by the same time. sendNow decides about the moved point; the shifted ones are sent in either
// case.
void IMultiPointEnvelopeEditor::MovePoint(int x, int y, int index, bool sendNow, bool moveFollowing)
{
    const PathBatch batch(*this);
    if (index < 0 || index >= mNumPoints)
        return;
    const auto slot = static_cast<std::size_t>(index);
    const bool following = moveFollowing && !mConstrainedLastPoint;
    float time = PixelToX(ClampPointX(index, x, following));
    const float delta = time - mPointX[slot];
    // The limit above works in whole pixels, so the converted time can fall just short of the
    // exact time of the neighbour; times must not run backwards.
    if (index > 0 && time < mPointX[slot - 1])
        time = mPointX[slot - 1];
    mPointX[slot] = time;
    mPointY[slot] = std::clamp(PixelToY(ClampPointY(index, y)), 0.0f, 1.0f);
    UpdatePointPosition(index);
    NotifyPointMoved(index);
    if (moveFollowing && !mConstrainedLastPoint && index > 0 &&
        HandleCentre(index - 1).x < HandleCentre(index).x)
    {
        for (int j = index + 1; j < mNumPoints; ++j)
        {
            const auto later = static_cast<std::size_t>(j);
            // The point before j has already been moved, so it is the lower bound and the order
            // holds. With a delta of 0.1, times of 0.7 and 0.95 become 0.8 and 1.0.
            mPointX[later] = std::clamp(mPointX[later] + delta, mPointX[later - 1], 1.0f);
            SendPointValues(j);
            NotifyPointMoved(j);
        }
        // Handles are placed in a second pass, after the stored times are final, and segments
        // after them.
        for (int j = index; j < mNumPoints; ++j)
            UpdatePointPosition(j);
        for (int j = index; j + 1 < mNumPoints; ++j)
            PlaceSegmentHandle(j);
    }
    if (sendNow)
        SendPointValues(index);
}

// Adjusts the number of points to a count given from outside, without sending anything through
// OnPointAdded or OnPointRemoved. The count is limited to mMinPoints and mMaxPoints.
void IMultiPointEnvelopeEditor::SetNumberOfPoints(int count)
{
    const PathBatch batch(*this);
    count = std::clamp(count, mMinPoints, mMaxPoints);
    if (count == mNumPoints)
        return;
    const int half = PointSize() / 2;
    const int usable = getHeight() - 2 * half;
    const int curves = static_cast<int>(mSegmentCurves.size());
    if (count > mNumPoints)
    {
        // Segment mNumPoints - 1 joins the present last point to the first new one. In the loop,
        // the right curve of one new point is the left curve of the next.
        float left = mNumPoints < 1 ? 0.5f : GetSegmentCurve(mNumPoints - 1);
        for (int j = mNumPoints; j < count; ++j)
        {
            const float right = j < curves ? GetSegmentCurve(j) : 0.5f;
            // AddPoint takes pixels, so the level is turned over and kept half a handle away from
            // the edges: at height 264 with points of 64, a level of 0.25 gives 182.
            AddPoint(static_cast<int>(GetPointX(j) * static_cast<float>(getWidth())),
                     static_cast<int>((1.0f - GetPointY(j)) * static_cast<float>(usable) +
                                      static_cast<float>(half)),
                     false, left, right);
            left = right;
        }
    }
    else
    {
        // Takes the second last point, so the last one stays the end, as RemovePoint refuses a
        // constrained last point. The loop counts attempts, so a refusal by an observer cannot
        // make it endless.
        for (int removals = mNumPoints - count; removals > 0; --removals)
            RemovePoint(mNumPoints - 2, false);
    }
    // The tables are read again in full, because AddPoint went through whole pixels and cleared
    // random amounts, and removals shifted the entries.
    for (int k = 0; k < mNumPoints; ++k)
    {
        const auto slot = static_cast<std::size_t>(k);
        mPointX[slot] = GetPointX(k);
        mPointY[slot] = GetPointY(k);
        mPointRandomA[slot] = GetPointRandomX(k);
        mPointRandomB[slot] = GetPointRandomY(k);
        if (RandomnessMarker* marker = mShowRandom ? GetMarker(k) : nullptr)
        {
            marker->SetFirstRandomness(mPointRandomA[slot]);
            marker->SetSecondRandomness(mPointRandomB[slot]);
        }
        if (k < curves)
            mSegmentCurves[slot] = GetSegmentCurve(k);
    }
    for (int k = 0; k < mNumPoints; ++k)
        UpdatePointPosition(k);
    for (int k = 0; k + 1 < mNumPoints; ++k)
        PlaceSegmentHandle(k);
}

// The insertion is sent first, then the count, then the values from index on, because the later
// points have all moved up by one slot.
void IMultiPointEnvelopeEditor::OnPointAdded(int index)
{
    SendAddedPoint(index);
    SendNumberOfPoints();
    SendValuesFrom(index);
}

// Same order as for an added point; the values from index on have moved down by one slot.
void IMultiPointEnvelopeEditor::OnPointRemoved(int index)
{
    SendRemovedPoint(index);
    SendNumberOfPoints();
    SendValuesFrom(index);
}

// The last point is sent outside the loop because it has no segment after it. It is sent even when
// index lies past it, as after removing the last point.
void IMultiPointEnvelopeEditor::SendValuesFrom(int index)
{
    if (mNumPoints < 1)
        return;
    for (int j = std::max(index, 0); j <= mNumPoints - 2; ++j)
    {
        SendPointValues(j);
        SendSegmentCurve(j);
        SendPointRandom(j);
    }
    SendPointValues(mNumPoints - 1);
    SendPointRandom(mNumPoints - 1);
}

// ---------------------------------------------------------------------------
// Gestures

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    SmartComponent::mouseDown(event);
    // Other buttons and a full table add nothing; the base class has had the press by then.
    if (!mAddPointOnClick || !event.mods.isLeftButtonDown() || mNumPoints >= mMaxPoints)
        return;
    // The same search as in AddPoint, done beforehand to find the segment to be split. Its curve
    // stays on the left half, and the right half starts straight at 0.5.
    int k = mNumPoints;
    for (int i = 0; i < mNumPoints; ++i)
        if (HandleCentre(i).x > event.x)
        {
            k = i;
            break;
        }
    const float left = (k > 0 && k < mNumPoints) ? mSegmentCurves[static_cast<std::size_t>(k - 1)] : 0.5f;
    const int added = AddPoint(event.x, event.y, true, left, 0.5f);
    mMouseAddedPoint = added;
    SelectPoint(added, true);
    // Passes the press on to the new handle, so the point can be dragged in the same gesture. A
    // refused AddPoint gives -1 and so no handle.
    if (DraggablePoint* point = GetPointHandle(added))
        point->mouseDown(event.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    SmartComponent::mouseDrag(event);
    // JUCE sends the drag to the component that was pressed, which is the editor and not the new
    // handle, so the event is passed on here.
    if (DraggablePoint* point = GetPointHandle(mMouseAddedPoint))
        point->mouseDrag(event.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    SmartComponent::mouseUp(event);
    if (!mAddPointOnClick)
        return;
    if (DraggablePoint* point = GetPointHandle(mMouseAddedPoint))
        point->mouseUp(event.getEventRelativeTo(point));
    // Ends the forwarding, or a later drag on the empty area would move this point again.
    mMouseAddedPoint = -1;
}

void IMultiPointEnvelopeEditor::PointPressed(DraggablePoint*, unsigned index, juce::Point<int>,
                                             const juce::MouseEvent& event)
{
    const int i = static_cast<int>(index);
    // Remembers the pressed point, so that PointExited returns the selection to it and not to the
    // one from before the mouse entered.
    mPressedPoint = i;
    mReleaseRemoved = false;
    // The right button or ctrl marks the point for removal, which waits for the release. Point 0
    // is exempt.
    if (i > 0 && i < mNumPoints && (event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
        mPendingRemoval = true;
}

void IMultiPointEnvelopeEditor::PointDragged(DraggablePoint*, unsigned index, juce::Point<int> position,
                                             const juce::MouseEvent& event)
{
    const int i = static_cast<int>(index);
    // Values go out during the drag unless they are to wait for the release. Shift takes the
    // following points along.
    MovePoint(position.x, position.y, i, !mSetValueOnMouseUp, event.mods.isShiftDown());
    mDraggedPointIndex = i;
    mDraggedPointX = XToPixel(i);
    mLastDragEvent = std::make_unique<juce::MouseEvent>(event);
    const auto onEditor = event.getEventRelativeTo(this);
    // Goes through a copy of the list, so a listener that changes the list while being called does
    // not upset the loop.
    for (auto* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        listener->MouseDragged(this, onEditor);
}

void IMultiPointEnvelopeEditor::PointReleased(DraggablePoint*, unsigned index, juce::Point<int>,
                                              const juce::MouseEvent& event)
{
    const int i = static_cast<int>(index);
    // Sent ahead of the removal, while the index still belongs to the released point.
    if (mSetValueOnMouseUp)
        SendPointValues(i);
    if (mPendingRemoval)
    {
        mPendingRemoval = false;
        const int before = mNumPoints;
        RemovePoint(i, true);
        // RemovePoint may refuse, so the count tells whether the point went. PointDoubleClicked
        // uses the flag to leave alone the point that moved into the same index.
        mReleaseRemoved = mNumPoints < before;
    }
    const auto onEditor = event.getEventRelativeTo(this);
    for (auto* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        listener->MouseReleased(this, onEditor);
}

void IMultiPointEnvelopeEditor::PointEntered(DraggablePoint*, unsigned index, const juce::MouseEvent&)
{
    // Hovering selects a point for the time being: the former selection is kept in mPressedPoint,
    // and PointExited puts it back.
    mPressedPoint = mSelectedPoint;
    SelectPoint(static_cast<int>(index), true);
}

void IMultiPointEnvelopeEditor::PointExited(DraggablePoint*, unsigned, const juce::MouseEvent&)
{
    SelectPoint(mPressedPoint, true);
}

void IMultiPointEnvelopeEditor::PointDoubleClicked(DraggablePoint*, unsigned index, const juce::MouseEvent&)
{
    const PathBatch batch(*this);
    const int i = static_cast<int>(index);
    if (i < 0 || i >= mNumPoints || mReleaseRemoved)
        return;
    // Resets the level to its zero, which is the centre for a bipolar envelope, and sends it
    // without waiting for a release. The time is kept.
    mPointY[static_cast<std::size_t>(i)] = mBipolar ? 0.5f : 0.0f;
    SendPointValues(i);
    UpdatePointPosition(i);
    NotifyPointMoved(i);
}

// ---------------------------------------------------------------------------
// Segment handles

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& name,
                                                            IMultiPointEnvelopeEditor* editor, int index)
    : SmartComponent(name), mEditor(editor), mIndex(index)
{
    // The editor is held as a plain pointer and must outlive the segment; it owns the segment
    // through mSegments. The bounds are the unscaled size, which AddSegmentHandle replaces.
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, 26, 38);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    // Paint makes the handle stronger under the mouse, so entering and leaving both need a redraw.
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    juce::MouseInputSource source = event.source;
    // Lets the drag continue past the edge of the screen; mouseUp ends this mode again.
    source.enableUnboundedMouseMovement(true, false);
    mLastDragDistance = static_cast<float>(event.getDistanceFromDragStartY());
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    const float distance = static_cast<float>(event.getDistanceFromDragStartY());
    const bool fine = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // Works from the movement since the last event, so pressing or releasing ctrl midway changes
    // the speed without a jump. Ten pixels upwards give 0.2, or 0.02 in the fine mode.
    float change = (mLastDragDistance - distance) * (fine ? 0.002f : 0.02f);
    mLastDragDistance = distance;
    const DraggablePoint* left = mEditor->GetPointHandle(mIndex);
    const DraggablePoint* right = mEditor->GetPointHandle(mIndex + 1);
    // On a falling segment the sign is turned, so that dragging upwards lifts the curve whether it
    // rises or falls.
    if ((left != nullptr ? left->getY() : 0) < (right != nullptr ? right->getY() : 0))
        change = -change;
    // The step is taken on the logarithm of 1 plus the size of the bend, so strong bends change
    // faster than weak ones. A bend of -1 with a change of 0.2 becomes about -1.44; from 0, a
    // change of -0.2 gives about 0.22.
    const float bend = mBend < 0.0f ? -std::expm1(std::log(1.0f - mBend) + change)
                                    : std::expm1(std::log(1.0f + mBend) - change);
    const float limit = std::abs(mEditor->GetMaxTension());
    mBend = std::clamp(bend, -limit, limit);
    // The curve value must be stored first: PlaceSegmentHandle sets the bend again from the table
    // and would otherwise undo the drag.
    mEditor->UpdateCurveFromBend(mIndex);
    mEditor->PlaceSegmentHandle(mIndex);
    if (!mEditor->GetSetValueOnMouseUp())
        mEditor->SendSegmentCurve(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    juce::MouseInputSource source = event.source;
    source.enableUnboundedMouseMovement(false, false);
    // The unbounded drag can leave the pointer far away, so it is put back on the middle of the
    // handle, provided that the handle is on screen.
    if (isShowing())
        source.setScreenPosition(localPointToGlobal(getLocalBounds().getCentre()).toFloat());
    // With values held back during the drag, this is where the curve is sent.
    if (mEditor->GetSetValueOnMouseUp())
        mEditor->SendSegmentCurve(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    // A double click makes the segment straight, which is stored as 0.5 unless the tension is 0,
    // and sends it even if values otherwise wait for the release.
    mBend = 0.0f;
    mEditor->UpdateCurveFromBend(mIndex);
    mEditor->PlaceSegmentHandle(mIndex);
    mEditor->SendSegmentCurve(mIndex);
    mEditor->UpdatePath();
}

void IMultiPointEnvelopeEditor::BendableSegment::Paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour segment(mEditor->GetSegmentColour());
    const juce::uint8 alpha = isMouseOverOrDragging() ? segment.getAlpha() : static_cast<juce::uint8>(0x7F);
    // Moves a colour channel towards white by shrinking its distance to 255 to about 71%: 0
    // becomes 72 and 255 stays.
    auto lighten = [](juce::uint8 channel)
    { return static_cast<juce::uint8>(static_cast<int>(255.0f - (255.0f - channel) * 0.71428573f)); };
    const juce::Colour colour(lighten(segment.getRed()), lighten(segment.getGreen()),
                              lighten(segment.getBlue()), alpha);
    // Two triangles point up and down with a gap between them. At 26 by 38 the gap is 8, so the
    // upper one ends at 15 and the lower one starts at 23.
    const float gap = 0.30769232f * w;
    const float top = (h - gap) * 0.5f;
    juce::Path path;
    path.addTriangle(0.5f * w, 0.0f, 0.8f * w, top, 0.19999999f * w, top);
    path.addTriangle(0.19999999f * w, top + gap, 0.8f * w, top + gap, 0.5f * w, h);
    g.setColour(colour);
    g.fillPath(path);
}

} // namespace Velkaro::JuceVelkaroLib
