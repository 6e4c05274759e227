/*
 * Turns mouse events on a curve handle into calls on its owner, and paints the handle. Press, drag
 * and release pass a centre clamped to the owner's size, and the bounds stay as they are until the
 * owner changes them. Enter and exit also set flags and start a timer, whose ticks change the
 * diameter that Paint reads. Diameter limits, outline and ring follow Scale, so a resized handle
 * keeps its proportions.
 */
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, unsigned index, juce::Point<int> centre,
                               int size)
    : SmartComponent(name), mOwner(owner), mIndex(index), mSize(size)
{
    // The size must be set first, because the centring on the next line reads getWidth. A size of
    // 40 centred on (100, 60) puts the top left corner at (80, 40).
    setBounds(getX(), getY(), size, size);
    setBounds(centre.x - getWidth() / 2, centre.y - getWidth() / 2, getWidth(), getHeight());
    setRepaintsOnMouseActivity(true);
    SetTextDisplay(false);
    if (owner != nullptr)
        SetPointAttributes(owner->mPointAttributes);
}

DraggablePoint::~DraggablePoint()
{
    stopTimer();
}

// Current height over the size given at construction, or 1 when that size is not positive, which
// avoids dividing by zero. A handle created at 40 and now 60 high has scale 1.5, so its hover
// diameter is 23.4.
float DraggablePoint::Scale() const
{
    return mSize > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mSize) : 1.0f;
}

void DraggablePoint::SetCircled(bool circled)
{
    if (mAttributes.mCircled == circled)
        return;
    mAttributes.mCircled = circled;
    repaint();
}

void DraggablePoint::SetPointAttributes(const DraggablePointAttributes& attributes)
{
    // The image path is not kept: the picture goes to the image list, and an
    // empty path leaves an earlier picture in place.
    const std::string keptImage = mAttributes.mImage;
    // The whole record is replaced, mCircled included, so a ring set earlier through SetCircled
    // gives way to the record's own flag.
    mAttributes = attributes;
    mAttributes.mImage = keptImage;
    if (!attributes.mImage.empty())
        AddImage("bg-image", attributes.mImage, true);
    repaint();
}

void DraggablePoint::UpdateChildBounds()
{
    // A resize cancels a grown state; a move keeps it.
    mDiameter = kBaseDiameter * Scale();
}

bool DraggablePoint::hitTest(int, int)
{
    // The full rectangle takes the mouse, even while mDisplayOnHover keeps the handle undrawn;
    // otherwise hovering could not reveal it. A disabled handle lets the mouse through to what
    // lies beneath.
    return !IsDisabledInTree();
}

juce::Point<int> DraggablePoint::ClampIntoOwner(juce::Point<int> position) const
{
    // Casts across to the component side of the owning object. Without an owner, or with one that
    // is no component, both limits are 0 and every position becomes (0, 0). The limits are
    // inclusive: in a 200 by 100 owner, (-5, 130) becomes (0, 100).
    const auto* owner = dynamic_cast<const juce::Component*>(mOwner);
    const int width = owner != nullptr ? owner->getWidth() : 0;
    const int height = owner != nullptr ? owner->getHeight() : 0;
    return {position.x < 0 ? 0 : std::min(position.x, width),
            position.y < 0 ? 0 : std::min(position.y, height)};
}

void DraggablePoint::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    if (mOwner != nullptr)
        mOwner->PointEntered(this, mIndex, event);
    mGrowing = true;
    if (!isTimerRunning())
        startTimer(kHoverStepMs);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mOwner != nullptr)
        mOwner->PointExited(this, mIndex, event);
    // mGrowing is left set: after an early exit the growth finishes first, then the same timer
    // carries on with the shrinking.
    mShrinking = true;
    if (!isTimerRunning())
        startTimer(kHoverStepMs);
}

void DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    mDragOrigin = GetCentre();
    if (mOwner != nullptr)
        mOwner->PointPressed(this, mIndex, ClampIntoOwner(mDragOrigin), event);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // The offset counts from the press, not from the last event, so clamped moves add no drift.
    // From an origin at x 50 in an owner 200 wide, an offset of 180 reports 200, and moving back
    // by 100 reports 130.
    const juce::Point<int> offset = event.getOffsetFromDragStart();
    if (mOwner != nullptr)
        mOwner->PointDragged(this, mIndex, ClampIntoOwner(mDragOrigin + offset), event);
}

void DraggablePoint::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // Reports where the handle rests now, not the mouse position, so limits the owner applied
    // during the drag carry over into the release.
    if (mOwner != nullptr)
        mOwner->PointReleased(this, mIndex, ClampIntoOwner(GetCentre()), event);
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Only the owner hears of it: no built-in signal, no listener call.
    if (mOwner != nullptr)
        mOwner->PointDoubleClicked(this, mIndex, event);
}

void DraggablePoint::timerCallback()
{
    const float scale = Scale();
    if (mGrowing)
    {
        // At scale 1 the diameter runs from 10.4 to 15.4 in five ticks; the sixth would give 16.4,
        // is cut to 15.6 and ends the growth.
        mDiameter += 1.0f;
        if (mDiameter > kHoverDiameter * scale)
        {
            mDiameter = kHoverDiameter * scale;
            mGrowing = false;
        }
    }
    else if (mShrinking)
    {
        mDiameter -= 1.0f;
        if (mDiameter < kBaseDiameter * scale)
        {
            mDiameter = kBaseDiameter * scale;
            mShrinking = false;
        }
    }
    if (!mGrowing && !mShrinking)
        stopTimer();
    repaint();
}

void DraggablePoint::Paint(juce::Graphics& g)
{
    const bool hovered = isMouseOverOrDragging();
    if (mAttributes.mDisplayOnHover && !hovered)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = mDiameter;
    const float scale = Scale();
    const float t = mThicknessBase * scale;
    const float m = (w - d) / 2.0f;
    const juce::Colour colour(mAttributes.mColour);

    if (mAttributes.mDisplayShadow && colour.getAlpha() != 0)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::black, w / 2.0f, h / 2.0f,
                                               juce::Colours::transparentBlack, 0.0f, h / 2.0f, true));
        g.fillRect(getLocalBounds());
    }

    juce::Colour fill =
        mAttributes.mFillColour == 0x00FFFFFFu ? colour : juce::Colour(mAttributes.mFillColour);
    // Without mFill the inside is still painted, at about 30 percent opacity or 60 while hovered;
    // this replaces whatever alpha the fill colour had.
    if (!mAttributes.mFill)
        fill = fill.withAlpha(static_cast<juce::uint8>(hovered ? 0x99 : 0x4C));
    g.setColour(colour);

    const auto image = GetImage("bg-image");
    const bool hasImage = image != nullptr && image->isValid();
    if (mAttributes.mShape == DraggablePointAttributes::Circle)
    {
        if (hasImage && mAttributes.mDisplayImage)
        {
            juce::Graphics::ScopedSaveState state(g);
            const float outer = d + 2.0f * t;
            const float x = (w - outer) / 2.0f;
            juce::Path clip;
            clip.addEllipse(x, x, outer, outer);
            g.reduceClipRegion(clip);
            g.drawImage(*image, juce::Rectangle<float>(std::floor(x), std::floor(x), std::ceil(outer),
                                                       std::ceil(outer)));
        }
        else
        {
            g.setColour(colour);
            g.drawEllipse(m, m, d, d, t);
            // The outline straddles the circle of diameter d, so its inner edge lies at d - t, 8.4
            // for 10.4 and 2. The non-flat fill stops there, which keeps a translucent fill from
            // tinting the outline.
            g.setColour(fill);
            if (mAttributes.mFlatDesign)
                g.fillEllipse(m, m, d, d);
            else
                g.fillEllipse((w - d + t) / 2.0f, (w - d + t) / 2.0f, d - t, d - t);
        }
        if (mAttributes.mCircled)
        {
            // The ring follows Scale but not mDiameter, so it keeps its size while the handle
            // grows inside it.
            const float ring = kRingDiameter * scale;
            g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x99)));
            g.drawEllipse((w - ring) / 2.0f, (w - ring) / 2.0f, ring, ring, t * 0.6666667f);
        }
    }
    else if (mAttributes.mShape == DraggablePointAttributes::Square)
    {
        if (hasImage)
        {
            g.drawImage(*image, juce::Rectangle<float>(static_cast<float>(static_cast<int>(m)),
                                                       static_cast<float>(static_cast<int>(m)),
                                                       static_cast<float>(static_cast<int>(d)),
                                                       static_cast<float>(static_cast<int>(d))));
        }
        else
        {
            g.setColour(colour);
            g.drawRect(m, m, d, d, t);
            g.setColour(fill);
            g.fillRect((w - d + t) / 2.0f, (w - d + t) / 2.0f, d - t, d - t);
        }
    }

    if (GetTextDisplay())
    {
        // The text grows with the hover animation; the lower limit keeps the font height above 0
        // when the diameter is 0.
        g.setFont(g.getCurrentFont().withHeight(std::clamp(0.8f * d, 0.1f, 10000.0f)));
        g.setColour(colour);
        g.drawText(GetText(), getLocalBounds(), juce::Justification::centred, true);
    }
}

} // namespace Velkaro::JuceVelkaroLib
