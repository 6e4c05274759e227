/*
 * Edits a curve as a row of handle components held in mPoints, ordered by x, with each handle's
 * index equal to its place there. Mouse events on the editor add handles, while the handles report
 * presses and drags back through PointPressed and PointDragged. Each change moves handles with
 * SetPoint or ConstrainAll and then calls UpdateCurve, which rebuilds the two paths that Paint
 * draws. Sizes scale with the current height against mReferenceHeight, so
 * UpdateAfterChildrenLoading must set that before the first handles are made.
 */
#include "jucevelkarolib/src/widgets/curves/BasicCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A missing attribute and text that is no number both give 0, which means "off" for the flags and
// "no gap" for the gap size.
int BasicCurveAttributeInt(const rapidxml::xml_node<char>* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    return attribute != nullptr ? std::atoi(xml_tools::ValueOf(*attribute).c_str()) : 0;
}

} // namespace

BasicCurveEditor::BasicCurveEditor(const std::string& name) : SmartComponent(name) {}

BasicCurveEditor::~BasicCurveEditor()
{
    // The handles are deleted while the editor, their parent and owner, is still whole.
    mPoints.clear();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
BasicCurveEditor::Create(const Node* node, const std::string& name, DeclarativeUI::SShared&)
{
    if (node == nullptr)
        ThrowCException("No element for basiccurveeditor " + name, {"BasicCurveEditor::Create"});
    auto editor = std::make_unique<BasicCurveEditor>(name);
    editor->SetFlags(BasicCurveAttributeInt(node, "firstxaxisfixed") == 1,
                     BasicCurveAttributeInt(node, "lastxaxisfixed") == 1,
                     BasicCurveAttributeInt(node, "gap-size"));
    return editor;
}

void BasicCurveEditor::SetPointCentre(DraggablePoint& point, int x, int y)
{
    // The position is also kept as a fraction of the parent: (50, 25) in a parent of 200 by 100 is
    // stored as (0.25, 0.25). A handle without a parent, or in one without a size, keeps its old
    // fraction, which avoids a division by zero.
    if (const juce::Component* owner = point.getParentComponent();
        owner != nullptr && owner->getWidth() > 0 && owner->getHeight() > 0)
        point.SetNormalisedPosition({static_cast<float>(x) / static_cast<float>(owner->getWidth()),
                                     static_cast<float>(y) / static_cast<float>(owner->getHeight())});
    point.setBounds(x - point.getWidth() / 2, y - point.getWidth() / 2, point.getWidth(), point.getHeight());
}

// Handles report themselves by index, so this must follow every insertion or removal in mPoints.
void BasicCurveEditor::Renumber()
{
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<unsigned>(i));
}

// Passes each handle's own centre through SetPoint, from left to right, so every handle is held
// against a left neighbour that has already been corrected.
void BasicCurveEditor::ConstrainAll()
{
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        const juce::Point<int> centre = mPoints[i]->GetCentre();
        SetPoint(static_cast<int>(i), centre.x, centre.y);
    }
}

int BasicCurveEditor::AddPoint(float x, float y)
{
    const int ix = static_cast<int>(x);
    auto point =
        std::make_unique<DraggablePoint>(getName().toStdString() + std::to_string(mPoints.size()), this,
                                         static_cast<unsigned>(mPoints.size()), juce::Point<int>(), 26);
    // Without a height at set-up the handles keep their design size.
    const int size = mReferenceHeight > 0 ? getHeight() * mPointSize / mReferenceHeight : mPointSize;
    point->setSize(size, size);
    // Must come before SetPointCentre, which needs the parent's size for the fraction, and after
    // setSize, because the bounds are worked out from the handle's width.
    addAndMakeVisible(point.get());
    SetPointCentre(*point, ix, static_cast<int>(y));
    const std::string image = GetBackgroundImagePath();
    if (!image.empty())
        point->AddImage("bg-image", image, true);
    for (const auto& entry : GetImages())
        if (entry.first == "bg-image-hover" && !entry.second.empty())
            point->AddImage("bg-image-hover", entry.second, true);
    point->toFront(false);
    // Equal positions go to the right: with centres at 0, 100 and 200, a new handle at 100 gets
    // index 2.
    auto at = mPoints.begin();
    while (at != mPoints.end() && (*at)->GetCentre().x <= ix)
        ++at;
    const auto position = static_cast<int>(at - mPoints.begin());
    mPoints.insert(at, std::move(point));
    Renumber();
    return position;
}

void BasicCurveEditor::RemovePoint(int index)
{
    // The count is cast before 1 is subtracted, so an empty row gives -1 and not a huge unsigned
    // number. With three handles only index 1 can go.
    if (index <= 0 || index >= static_cast<int>(mPoints.size()) - 1)
        return;
    const auto at = mPoints.begin() + index;
    // Detached from the editor first, since erasing the entry deletes the handle.
    removeChildComponent(at->get());
    mPoints.erase(at);
    Renumber();
    UpdateCurve();
}

void BasicCurveEditor::ResetPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    // AddPoint applies no limits, so this step is what brings a pinned last handle to the right
    // edge.
    ConstrainAll();
    UpdateCurve();
}

void BasicCurveEditor::SetPoint(int index, int x, int y)
{
    const int count = static_cast<int>(mPoints.size());
    if (index < 0 || index >= count)
        return;
    const int width = getWidth();
    int lower = 0;
    int upper = 0;
    // A pinned end has equal limits, 0 and 0 or width and width, so it can only move up and down.
    // A single handle counts as the first.
    if (index == 0)
        upper = mFirstXAxisFixed ? 0 : (count > 1 ? mPoints[1]->GetCentre().x : width);
    else if (index == count - 1)
    {
        lower = mLastXAxisFixed ? width : mPoints[static_cast<std::size_t>(index - 1)]->GetCentre().x;
        upper = width;
    }
    else
    {
        lower = mPoints[static_cast<std::size_t>(index - 1)]->GetCentre().x;
        upper = mPoints[static_cast<std::size_t>(index + 1)]->GetCentre().x;
    }
    // With neighbours at 40 and 90, a request for 120 ends at 90. Equal x values are allowed, but
    // handles cannot swap places, so the indices stay valid without Renumber.
    x = std::min(std::max(x, lower), upper);
    y = std::min(std::max(y, 0), getHeight());
    SetPointCentre(*mPoints[static_cast<std::size_t>(index)], x, y);
}

void BasicCurveEditor::UpdateCurve()
{
    std::vector<juce::Point<int>> centres;
    centres.reserve(mPoints.size());
    for (const auto& point : mPoints)
        centres.push_back(point->GetCentre());
    if (centres.empty())
        return;

    if (mGapSize <= 0)
    {
        mStrokePath.clear();
        mStrokePath.startNewSubPath(centres.front().toFloat());
        for (std::size_t i = 1; i < centres.size(); ++i)
            mStrokePath.lineTo(centres[i].toFloat());
    }
    else
    {
        if (centres.size() < 2)
            return;
        // The gap is given for the reference height: 15 at a height of 200 becomes 7 at a height
        // of 100, as 7.5 is cut off.
        const float gap = mReferenceHeight > 0 ? std::trunc(static_cast<float>(getHeight() * mGapSize) /
                                                            static_cast<float>(mReferenceHeight))
                                               : static_cast<float>(mGapSize);
        // Built apart from mStrokePath, so the return below for an empty result leaves the old
        // curve in place.
        juce::Path stroke;
        for (std::size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const juce::Point<float> a = centres[i].toFloat();
            const juce::Point<float> b = centres[i + 1].toFloat();
            const juce::Point<float> d = b - a;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            // Two handles on one spot have no direction, and dividing by their distance would
            // fail.
            if (length == 0.0f)
                continue;
            // A vector of length gap along the segment, which pulls both ends in: from (0, 0) to
            // (100, 0) with a gap of 10, the line runs from 10 to 90.
            const juce::Point<float> t = {d.x * gap / length, d.y * gap / length};
            const juce::Point<float> from = a + t;
            const juce::Point<float> to = b - t;
            stroke.startNewSubPath(std::trunc(from.x), std::trunc(from.y));
            stroke.lineTo(std::trunc(to.x), std::trunc(to.y));
        }
        if (stroke.isEmpty())
            return;
        mStrokePath.swapWithPath(stroke);
    }

    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    mFillPath.clear();
    // The outline runs up the left edge, through all centres and down the right edge. The first
    // and last heights are carried out to the edges, so the fill covers the full width even if the
    // end handles stand further in, and the gaps do not affect it.
    mFillPath.startNewSubPath(0.0f, height);
    mFillPath.lineTo(0.0f, static_cast<float>(centres.front().y));
    for (const auto& centre : centres)
        mFillPath.lineTo(centre.toFloat());
    mFillPath.lineTo(width, static_cast<float>(centres.back().y));
    mFillPath.lineTo(width, height);
    repaint();
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    mLastBounds = getBounds();
    const auto image = GetImage("bg-image");
    // Handles take the width of the background image as their design size, or 50 without a valid
    // image. ResetPoints reads this through AddPoint, so it comes last.
    mPointSize = image != nullptr && image->isValid() ? image->getWidth() : 50;
    ResetPoints();
}

void BasicCurveEditor::Paint(juce::Graphics& g)
{
    const float scale =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    const juce::Colour colour = GetForegroundColour();
    CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, mStrokePath, colour, 3.0f * scale,
                                                             30.0f * scale);
    // The fill fades from half the colour's alpha at the top to nothing at the bottom; an alpha of
    // 255 gives 128.
    const int top = std::min(255, static_cast<int>(std::lround(colour.getAlpha() * 0.5)));
    g.setGradientFill(juce::ColourGradient(
        colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, static_cast<float>(getHeight()),
        colour.withAlpha(static_cast<juce::uint8>(top)), 0.0f, 0.0f, false));
    g.fillPath(mFillPath);
}

void BasicCurveEditor::UpdateChildBounds()
{
    if (mPoints.empty())
        return;
    const float scale =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    int size = static_cast<int>(static_cast<float>(mPointSize) * scale);
    // Rounds an odd size up, 17 to 18, so that half of it is a whole number and the handle sits
    // evenly around its centre.
    size += size % 2;
    for (auto& point : mPoints)
    {
        const juce::Point<int> centre = point->GetCentre();
        // Scales from the bounds the centres belong to: x 50 at a width of 200 becomes 75 at 300.
        const int x = mLastBounds.getWidth() > 0
                          ? static_cast<int>(static_cast<float>(getWidth()) * static_cast<float>(centre.x) /
                                             static_cast<float>(mLastBounds.getWidth()))
                          : centre.x;
        const int y = mLastBounds.getHeight() > 0
                          ? static_cast<int>(static_cast<float>(getHeight()) * static_cast<float>(centre.y) /
                                             static_cast<float>(mLastBounds.getHeight()))
                          : centre.y;
        point->setSize(size, size);
        SetPointCentre(*point, x, y);
    }
    // Updated only after all handles have moved, as the loop needs the old bounds. ConstrainAll
    // also has to wait for the loop, or it would compare scaled handles with unscaled neighbours.
    mLastBounds = getBounds();
    ConstrainAll();
    UpdateCurve();
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!event.mods.isLeftButtonDown() || mPoints.size() >= mMaxPoints)
        return;
    const int index = AddPoint(static_cast<float>(event.x), static_cast<float>(event.y));
    // JUCE sends the drag to the component that took the press, which is the editor and not the
    // new handle, so mouseDrag uses this index to pass events on.
    mDraggedPointIndex = index;
    DraggablePoint* point = mPoints[static_cast<std::size_t>(index)].get();
    // The event is converted to the handle's own coordinates. Since this press may delete the
    // handle, the check below only compares the pointer and does not follow it.
    point->mouseDown(event.getEventRelativeTo(point));
    // A pop-up click removes the new handle at once: the drag that follows
    // must not move the neighbour that took its place.
    if (static_cast<std::size_t>(index) >= mPoints.size() ||
        mPoints[static_cast<std::size_t>(index)].get() != point)
        mDraggedPointIndex = -1;
    ConstrainAll();
    UpdateCurve();
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mDraggedPointIndex >= 0 && static_cast<std::size_t>(mDraggedPointIndex) < mPoints.size())
    {
        DraggablePoint& point = *mPoints[static_cast<std::size_t>(mDraggedPointIndex)];
        point.mouseDrag(event.getEventRelativeTo(&point));
    }
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    mDraggedPointIndex = -1;
}

void BasicCurveEditor::PointDragged(DraggablePoint*, unsigned index, juce::Point<int> position,
                                    const juce::MouseEvent&)
{
    if (index > mPoints.size())
        return;
    SetPoint(static_cast<int>(index), position.x, position.y);
    UpdateCurve();
}

void BasicCurveEditor::PointPressed(DraggablePoint*, unsigned index, juce::Point<int>,
                                    const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && index < mPoints.size())
    {
        // This deletes the handle that reported the press, unless it is the first or last, so its
        // pointer must not be used afterwards.
        RemovePoint(static_cast<int>(index));
        UpdateCurve();
    }
}

} // namespace Velkaro::JuceVelkaroLib
