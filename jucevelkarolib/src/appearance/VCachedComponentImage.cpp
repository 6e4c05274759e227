#include "jucevelkarolib/src/appearance/VCachedComponentImage.h"

#include <cmath>

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

VCachedComponentImage::VCachedComponentImage(DeclarativeUI::SmartComponent* component) : mComponent(component)
{
}

VCachedComponentImage::~VCachedComponentImage() = default;

void VCachedComponentImage::paint(juce::Graphics&)
{
    // Drawn through OpenGL from the image; the toolkit's pass draws nothing.
}

bool VCachedComponentImage::invalidateAll()
{
    mDirtyRegion.clear();
    if (mComponent != nullptr && mComponent->getWidth() > 0 && mComponent->getHeight() > 0)
        mDirtyRegion.add(mComponent->getLocalBounds());
    return true;
}

bool VCachedComponentImage::invalidate(const juce::Rectangle<int>& area)
{
    mDirtyRegion.add(area);
    return true;
}

void VCachedComponentImage::releaseResources() {}

float VCachedComponentImage::GetRenderScale() const
{
    if (mComponent == nullptr)
        return 1.0f;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Point<int> topLeft =
        mComponent->isShowing() ? mComponent->getScreenPosition() : juce::Point<int>();
    if (const auto* display = displays.getDisplayForPoint(topLeft))
        return static_cast<float>(display->scale);
    if (const auto* display = displays.getDisplayForRect({topLeft.x, topLeft.y, 1, 1}))
        return static_cast<float>(display->scale);
    return 1.0f;
}

bool VCachedComponentImage::UpdateCache()
{
    if (mComponent == nullptr)
        return false;
    const float scale = GetRenderScale();
    const juce::Rectangle<int> size = mComponent->getLocalBounds();
    // No image yet counts as a 0 x 0 one at scale 1, so a component of no
    // size has nothing to render.
    const bool unchanged = scale == mImageScale && size == mImageComponentBounds;
    if (unchanged && mDirtyRegion.isEmpty())
        return false;
    // Only an image whose pixels are the component's units takes areas: at
    // any other scale a change renders the whole component again, so no
    // rounding of an area to the image's pixels can leave a seam.
    if (unchanged && scale == 1.0f)
    {
        for (const auto& area : mDirtyRegion)
            RenderArea(area, scale);
    }
    else
    {
        RenderWhole(scale);
    }
    mDirtyRegion.clear();
    return true;
}

void VCachedComponentImage::RenderWhole(float scale)
{
    const int width = juce::roundToInt(static_cast<float>(mComponent->getWidth()) * scale);
    const int height = juce::roundToInt(static_cast<float>(mComponent->getHeight()) * scale);
    mImageScale = scale;
    mImageComponentBounds = mComponent->getLocalBounds();
    if (width <= 0 || height <= 0)
    {
        mImage = juce::Image();
        return;
    }
    mImage = juce::Image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(mImage);
    g.addTransform(juce::AffineTransform::scale(scale));
    mComponent->paintEntireComponent(g, true);
}

void VCachedComponentImage::RenderArea(const juce::Rectangle<int>& area, float scale)
{
    const juce::Rectangle<int> clipped = area.getIntersection(mComponent->getLocalBounds());
    if (clipped.isEmpty())
        return;
    // Left and top round down, right and bottom up, so no edge pixel is left
    // stale.
    const int left = static_cast<int>(std::floor(static_cast<float>(clipped.getX()) * scale));
    const int top = static_cast<int>(std::floor(static_cast<float>(clipped.getY()) * scale));
    const int right = static_cast<int>(std::ceil(static_cast<float>(clipped.getRight()) * scale));
    const int bottom = static_cast<int>(std::ceil(static_cast<float>(clipped.getBottom()) * scale));
    const juce::Rectangle<int> pixels = juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom)
                                            .getIntersection(mImage.getBounds());
    if (pixels.isEmpty())
        return;
    mImage.clear(pixels);
    juce::Graphics g(mImage);
    g.reduceClipRegion(pixels);
    g.addTransform(juce::AffineTransform::scale(scale));
    mComponent->paintEntireComponent(g, true);
}

} // namespace Velkaro::JuceVelkaroLib
