/*
 * Draws a polygon or open line whose points come from the element, and keeps its proportions when
 * the component is resized. Create collects the points, UpdateAfterChildrenLoading turns them into
 * fractions of the size at that moment, and UpdateChildBounds scales these to the current size for
 * Paint. Until the fractions exist, the drawn path stays empty.
 */
#include "jucevelkarolib/src/widgets/signals/CustomShapedComponent.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

CustomShapedComponent::CustomShapedComponent(const std::string& name, std::vector<juce::Point<float>> points,
                                             bool closed)
    : SmartComponent(name), mPoints(std::move(points)), mClosed(closed)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
CustomShapedComponent::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for custom-shaped-component " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const bool closed = element.Bool("closed-shape", true);
    std::vector<juce::Point<float>> points;
    for (const Node* point = node->first_node("point"); point != nullptr;
         point = point->next_sibling("point"))
    {
        const auto x =
            UIBuilderUtils::GetRequiredAttributeUInt("x", point, nullptr, numbers, 2147483647u, name);
        const auto y =
            UIBuilderUtils::GetRequiredAttributeUInt("y", point, nullptr, numbers, 2147483647u, name);
        points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    // Two points enclose no area, so a closed shape needs a third.
    if (points.size() < 2 || (closed && points.size() < 3))
        ThrowCException("CustomShapedComponent " + name +
                            " needs at least 2 points to be drawn, 3 points if closed",
                        {kSource});
    return std::make_unique<CustomShapedComponent>(name, std::move(points), closed);
}

void CustomShapedComponent::UpdateAfterChildrenLoading()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (!(w > 0.0f && h > 0.0f))
        return;
    // A second run starts from scratch rather than adding a second outline.
    mShape.clear();
    // Points are in pixels of the size at loading: x = 50 in a width of 200 is stored as 0.25 and
    // lands at 100 once the width is 400.
    mShape.startNewSubPath(mPoints.front().x / w, mPoints.front().y / h);
    for (std::size_t i = 1; i < mPoints.size(); ++i)
        mShape.lineTo(mPoints[i].x / w, mPoints[i].y / h);
    if (mClosed)
        mShape.closeSubPath();
    UpdateChildBounds();
}

void CustomShapedComponent::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    mDrawn.clear();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (!(w > 0.0f && h > 0.0f))
        return;
    mDrawn.addPath(mShape, juce::AffineTransform::scale(w, h));
    // Rounding comes after scaling, so the radius stays in pixels and is not stretched with the
    // shape.
    const float radius = GetCornerSize();
    if (radius > 0.0f)
        mDrawn = mDrawn.createPathWithRoundedCorners(radius);
    repaint();
}

void CustomShapedComponent::Paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    if (mClosed)
    {
        // The clip holds until the end of Paint, so the background, border, base drawing and
        // foreground all stay inside the shape.
        g.reduceClipRegion(mDrawn);
        g.setColour(GetBackgroundColour());
        g.fillRect(getLocalBounds());
    }
    const float t = IsUnset(GetBorderColour()) ? 0.0f : GetEffectiveBorderThickness();
    if (t > 0.0f)
    {
        g.setColour(GetBorderColour());
        // The stroke is centred on the outline and the clip hides its outer half, so a closed
        // shape doubles the width: a thickness of 3 strokes 6 and shows 3. An open line is not
        // clipped to the path and needs no doubling.
        g.strokePath(mDrawn, juce::PathStrokeType(mClosed ? 2.0f * t : t, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
    }
    VDrawable::Paint(g);
    if (mClosed)
    {
        g.setColour(GetForegroundColour());
        g.fillRect(getLocalBounds());
    }
}

} // namespace Velkaro::JuceVelkaroLib
