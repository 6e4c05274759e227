#include "jucevelkarolib/src/appearance/VCachedComponentImage.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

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
    return mComponent != nullptr ? DeclarativeUI::SmartComponent::GetDisplayScale(*mComponent) : 1.0f;
}

bool VCachedComponentImage::UpdateCache()
{
    // The snapshot's OpenGL pass may draw the component, whose drawing asks
    // for this update again: that inner call has nothing new to offer.
    if (mComponent == nullptr || mUpdating)
        return false;
    const juce::ScopedValueSetter<bool> updating(mUpdating, true);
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
    mImageScale = scale;
    mImageComponentBounds = mComponent->getLocalBounds();
    // A component of no size snapshots to the null image.
    mImage = DeclarativeUI::SmartComponent::CreateSnapshotImage(*mComponent, scale);
}

void VCachedComponentImage::RenderArea(const juce::Rectangle<int>& area, float scale)
{
    // Parts outside the component were never drawn; an area wholly outside
    // has nothing to render (and no part of the image to render into).
    const juce::Rectangle<int> clipped = area.getIntersection(mComponent->getLocalBounds());
    if (clipped.isEmpty() || !mImage.isValid())
        return;
    DeclarativeUI::SmartComponent::CreateSnapshot(*mComponent, mImage, clipped, scale);
}

} // namespace Velkaro::JuceVelkaroLib
