/*
 * Draws and edits a curve through draggable points, which are child components owned by mPoints
 * and kept in order from left to right. A point handles its own mouse events but passes them on
 * with its index; the editor then moves or removes it, so indexes are renumbered after each
 * insertion or removal. Changes of position are followed by constraining and then by RebuildPaths,
 * which derives the line and the filled area that Paint uses. Sizes scale with the height recorded
 * in UpdateAfterChildrenLoading, which therefore has to run before points get a size.
 */
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedBasicCurveEditor.h"

#include <algorithm>
#include <cmath>

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{

// The editor pointer is not owned: the editor owns the point and outlives it. The index is only a
// starting value that the editor updates through SetIndex.
DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DeprecatedBasicPoint(const std::string& name,
                                                                       DeprecatedBasicCurveEditor* editor,
                                                                       int index)
    : SmartComponent(name), mEditor(editor), mIndex(index)
{
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDown(const juce::MouseEvent& event)
{
    // Drags are measured from this position and not from the last one, so limits met on the way
    // don't add up to an offset between mouse and point.
    mPositionAtPress = getPosition();
    // A removing press deletes this point inside the editor's handler.
    const juce::Component::SafePointer<DeprecatedBasicPoint> self(this);
    mEditor->PointPressed(mIndex, event);
    if (self != nullptr)
        mPressed = true;
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseUp(const juce::MouseEvent&)
{
    const bool wasPressed = mPressed;
    mPressed = false;
    // A release is passed on only if this point took the press and survived it.
    if (wasPressed)
        mEditor->PointReleased(mIndex);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    const auto offset = event.getOffsetFromDragStart();
    // Only a rough limit to the editor's area: pressed at x 100 and dragged by 15, the point asks
    // for 115. The exact limits, which allow for point size and neighbours, are applied in
    // ConstrainPoint.
    const int x =
        std::clamp(mPositionAtPress.x + static_cast<int>(std::nearbyint(static_cast<float>(offset.x))), 0,
                   mEditor->getWidth());
    const int y =
        std::clamp(mPositionAtPress.y + static_cast<int>(std::nearbyint(static_cast<float>(offset.y))), 0,
                   mEditor->getHeight());
    mEditor->PointMoved(mIndex, x, y);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::Paint(juce::Graphics& g)
{
    // The hover image stands for the pressed state here; if it can't be had, the normal painting
    // is used.
    if (mPressed && HasImage("bg-image-hover"))
    {
        const auto image = GetImage("bg-image-hover");
        if (image != nullptr)
        {
            g.drawImage(*image, getLocalBounds().toFloat());
            return;
        }
    }
    SmartComponent::Paint(g);
}

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& name, bool firstFixed,
                                                       bool lastFixed, int gapSize)
    : SmartComponent(name), mFirstFixed(firstFixed), mLastFixed(lastFixed), mGapSize(gapSize)
{
}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor()
{
    // The points are detached before they are destroyed, while the editor they refer to is still
    // whole.
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

int DeprecatedBasicCurveEditor::PointSize() const
{
    // A view loaded at height 0 has no scale to draw points at.
    if (mReferenceHeight <= 0)
        return 0;
    // Scales the image size by the change in height since loading, in whole pixels: an image of 40
    // loaded at height 200 gives 60 at height 300.
    return getHeight() * mPointImageSize / mReferenceHeight;
}

void DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading()
{
    // These values must be set before ResetPoints, because AddPoint sizes and places points
    // through PointSize. Without a usable "bg-image" the size falls back to 40.
    mLastLayoutBounds = getBounds();
    mReferenceHeight = getHeight();
    int width = 0;
    int height = 0;
    mPointImageSize = GetImageInfo("bg-image", width, height) && width > 0 ? width : 40;
    ResetPoints();
}

void DeprecatedBasicCurveEditor::ResetPoints()
{
    while (!mPoints.empty())
    {
        removeChildComponent(mPoints.back().get());
        mPoints.pop_back();
    }
    // y runs downwards, so these two are the bottom left and top right corners: a rising straight
    // line.
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    ConstrainAllPoints();
    RebuildPaths();
}

// Takes fractions of the space left beside one point size: in an editor 420 wide with points of
// 20, x 0.5 puts the left edge at 200. It neither limits the number of points nor constrains or
// rebuilds; callers do that once they have added what they need.
void DeprecatedBasicCurveEditor::AddPoint(float x, float y)
{
    const int n = GetPointCount();
    auto point = std::make_unique<DeprecatedBasicPoint>(getName().toStdString() + std::to_string(n), this, n);
    point->SetClickedOnPress(true);
    const int s = PointSize();
    point->setBounds(static_cast<int>(static_cast<float>(getWidth() - s) * x),
                     static_cast<int>(static_cast<float>(getHeight() - s) * y), s, s);
    for (const auto& [imageName, path] : GetImages())
        if (imageName == "bg-image" || imageName == "bg-image-hover")
            point->AddImage(imageName, path, false);
    point->setVisible(true);
    addAndMakeVisible(point.get());
    const int px = point->getX();
    // The search is for a strictly greater x, so a point with the same x goes after those already
    // there. Points added in order keep that order even where the curve rises vertically.
    const auto at =
        std::find_if(mPoints.begin(), mPoints.end(), [px](const auto& p) { return p->getX() > px; });
    mPoints.insert(at, std::move(point));
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
}

void DeprecatedBasicCurveEditor::RemovePoint(int index)
{
    // The two end points can't be removed this way, so a curve of two points stays as it is.
    if (index <= 0 || index >= GetPointCount() - 1)
        return;
    const auto at = mPoints.begin() + index;
    // Erasing destroys the component, possibly while its own mouseDown is still running; that
    // handler checks for it before touching its members.
    removeChildComponent(at->get());
    mPoints.erase(at);
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
    RebuildPaths();
}

// Keeps a point between its neighbours, so the order in mPoints remains the order on screen. A
// fixed end point is held at its edge and can move only vertically.
void DeprecatedBasicCurveEditor::ConstrainPoint(int index, int x, int y)
{
    const int n = GetPointCount();
    if (index < 0 || index >= n)
        return;
    const int s = PointSize();
    const int right = getWidth() - s;
    int lower = 0;
    int upper = 0;
    if (index == 0)
        upper = mFirstFixed ? 0 : (n > 1 ? mPoints[1]->getX() : right);
    else if (index == n - 1)
    {
        upper = right;
        lower = mLastFixed ? right : mPoints[static_cast<std::size_t>(n - 2)]->getX();
    }
    else
    {
        lower = mPoints[static_cast<std::size_t>(index - 1)]->getX();
        upper = mPoints[static_cast<std::size_t>(index + 1)]->getX();
    }
    // Done in two steps because lower can exceed upper while neighbours are still out of place,
    // which std::clamp does not allow. The upper limit wins then: x 50 with limits 80 and 60 ends
    // at 60.
    int cx = std::max(x, lower);
    cx = std::min(cx, upper);
    // The inner maximum keeps the range valid when the editor is lower than one point.
    const int cy = std::clamp(y, 0, std::max(getHeight() - s, 0));
    auto& point = *mPoints[static_cast<std::size_t>(index)];
    point.setBounds(cx, cy, point.getWidth(), point.getHeight());
}

void DeprecatedBasicCurveEditor::ConstrainAllPoints()
{
    // Goes from left to right, so each point is held against a left neighbour that has already
    // been corrected.
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, mPoints[static_cast<std::size_t>(i)]->getX(),
                       mPoints[static_cast<std::size_t>(i)]->getY());
}

void DeprecatedBasicCurveEditor::RebuildPaths()
{
    std::vector<juce::Point<int>> centres;
    for (const auto& p : mPoints)
        centres.push_back(p->getPosition() + juce::Point<int>(p->getWidth() / 2, p->getHeight() / 2));
    const auto h = static_cast<float>(getHeight());
    const auto w = static_cast<float>(getWidth());
    if (mGapSize > 0)
    {
        // With a gap, one point makes no segment and a reference height of 0 gives no scale; the
        // earlier paths are kept in both cases.
        if (centres.size() < 2 || mReferenceHeight <= 0)
            return;
        // The gap scales like the points do: 10 at a loaded height of 200 becomes 15 at height
        // 300.
        const auto gap = static_cast<float>(
            static_cast<int>(h * static_cast<float>(mGapSize) / static_cast<float>(mReferenceHeight)));
        juce::Path segments;
        bool any = false;
        for (std::size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const auto a = centres[i].toFloat();
            const auto b = centres[i + 1].toFloat();
            const float d = a.getDistanceFrom(b);
            // Two centres in the same place have no direction, and the division below would be by
            // zero.
            if (d == 0.0f)
                continue;
            // Shortens the segment at both ends to leave room around the points: with centres 100
            // apart and a gap of 15 the line runs from 15 to 85.
            const auto step = (b - a) * (gap / d);
            const auto from = a + step;
            const auto to = b - step;
            segments.startNewSubPath(static_cast<float>(static_cast<int>(from.x)),
                                     static_cast<float>(static_cast<int>(from.y)));
            segments.lineTo(static_cast<float>(static_cast<int>(to.x)),
                            static_cast<float>(static_cast<int>(to.y)));
            any = true;
        }
        if (!any)
            return;
        mCurvePath = segments;
    }
    else
    {
        mCurvePath.clear();
        for (std::size_t i = 0; i < centres.size(); ++i)
        {
            if (i == 0)
                mCurvePath.startNewSubPath(centres[i].toFloat());
            else
                mCurvePath.lineTo(centres[i].toFloat());
        }
    }
    mFillPath.clear();
    if (!centres.empty())
    {
        // The outline starts and ends in the bottom corners and runs level from each side edge to
        // the nearest centre, because centres lie half a point inside the editor and would leave
        // strips unfilled.
        mFillPath.startNewSubPath(0.0f, h);
        mFillPath.lineTo(0.0f, static_cast<float>(centres.front().y));
        for (const auto& c : centres)
            mFillPath.lineTo(c.toFloat());
        mFillPath.lineTo(w, static_cast<float>(centres.back().y));
        mFillPath.lineTo(w, h);
        mFillPath.closeSubPath();
    }
    repaint();
}

void DeprecatedBasicCurveEditor::Paint(juce::Graphics& g)
{
    const float s =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    const juce::Colour colour = GetForegroundColour();
    // The glow exists only in VLookAndFeel; under another look and feel a plain stroke of the same
    // scaled width replaces it.
    if (auto* look = dynamic_cast<VLookAndFeel*>(&getLookAndFeel()))
        look->DrawGlowingPath(g, mCurvePath, colour, 3.0f * s, 30.0f * s);
    else
    {
        g.setColour(colour);
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * s));
    }
    const auto h = static_cast<float>(getHeight());
    // Half of the line's own alpha, rounded: 255 gives 128. The fill fades from this at the top to
    // nothing at the bottom.
    const int halfAlpha = std::min(255, static_cast<int>(std::lround(colour.getAlpha() / 2.0)));
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, h,
                                           colour.withAlpha(static_cast<juce::uint8>(halfAlpha)), 0.0f, 0.0f,
                                           false));
    g.fillPath(mFillPath);
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!event.mods.isLeftButtonDown() || GetPointCount() >= mMaxPointCount || mPoints.empty())
        return;
    const auto w0 = static_cast<float>(mPoints.front()->getWidth());
    const float spanX = static_cast<float>(getWidth()) - w0;
    const float spanY = static_cast<float>(getHeight()) - w0;
    // Both spans are divisors below, so an editor no larger than a point takes no new ones.
    if (spanX <= 0.0f || spanY <= 0.0f)
        return;
    // Half a point size is taken off so that the centre lands under the mouse: width 420, point
    // size 20 and a press at 210 give 0.5, a left edge of 200 and a centre of 210.
    AddPoint((static_cast<float>(event.x) - w0 * 0.5f) / spanX,
             (static_cast<float>(event.y) - w0 * 0.5f) / spanY);
    mModified = true;
    ConstrainAllPoints();
    RebuildPaths();
}

// Unlike RemovePoint this takes the end points too, and it leaves the paths as they were. The
// caller has to add new points and then call CurveChanged.
void DeprecatedBasicCurveEditor::RemoveAllPoints()
{
    while (!mPoints.empty())
    {
        removeChildComponent(mPoints.back().get());
        mPoints.pop_back();
    }
}

void DeprecatedBasicCurveEditor::CurveChanged()
{
    RebuildPaths();
    // RebuildPaths can return early without a repaint, so one is asked for here in any case.
    repaint();
}

void DeprecatedBasicCurveEditor::PointPressed(int index, const juce::MouseEvent& event)
{
    // Ctrl or the right button means removal. The pressed point may no longer exist once
    // RemovePoint returns.
    if ((event.mods.isCtrlDown() || event.mods.isRightButtonDown()) && index < GetPointCount())
    {
        RemovePoint(index);
        RebuildPaths();
    }
}

void DeprecatedBasicCurveEditor::PointReleased(int) {}

void DeprecatedBasicCurveEditor::PointMoved(int index, int x, int y)
{
    if (index < 0 || index >= GetPointCount())
        return;
    ConstrainPoint(index, x, y);
    RebuildPaths();
}

void DeprecatedBasicCurveEditor::UpdateChildBounds()
{
    if (mPoints.empty() || mReferenceHeight <= 0)
        return;
    int c = static_cast<int>(static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) *
                             static_cast<float>(mPointImageSize));
    // An even size has an exact half, so the centre used by RebuildPaths falls on a whole pixel:
    // 31 becomes 32.
    if (c % 2 != 0)
        ++c;
    const auto oldW = static_cast<float>(mLastLayoutBounds.getWidth());
    const auto oldH = static_cast<float>(mLastLayoutBounds.getHeight());
    for (auto& p : mPoints)
    {
        // Keeps the point's share of the old width: x 100 of 400 becomes 150 of 600.
        const int x =
            oldW > 0.0f
                ? static_cast<int>(static_cast<float>(getWidth()) * (static_cast<float>(p->getX()) / oldW))
                : 0;
        const int y =
            oldH > 0.0f
                ? static_cast<int>(static_cast<float>(getHeight()) * (static_cast<float>(p->getY()) / oldH))
                : 0;
        p->setBounds(x, y, c, c);
    }
    // Updated only after the loop, which still needs the old size; the next resize is measured
    // from here. Constraining follows because the scaled positions are rounded and the point size
    // has changed as well.
    mLastLayoutBounds = getBounds();
    ConstrainAllPoints();
    RebuildPaths();
}

} // namespace Velkaro::JuceVelkaroLib
