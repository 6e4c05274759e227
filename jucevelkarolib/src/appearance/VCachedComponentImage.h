#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class SmartComponent;
}

// The toolkit's cached image for components drawn through OpenGL: the
// toolkit's own painting of such a component draws nothing, while the areas
// it invalidates accumulate here until the component's OpenGL drawing asks
// for an up-to-date image with UpdateCache.
//
// The image remembers the render scale and the component size it was made
// for. A change of either renders the whole component again: areas rendered
// at a new scale into an image of the old one would land at the wrong pixels,
// and a size or scale change with nothing invalidated would otherwise leave
// the old picture standing. Invalidated areas are rendered on their own only
// into an image at scale 1; at any other display scale a change renders the
// whole component. Both go through the component's snapshot functions. GUI
// message thread, or the render thread while its frame holds the tree.
class VCachedComponentImage : public juce::CachedComponentImage
{
public:
    // Not owned; the component owns this cache once it is installed.
    explicit VCachedComponentImage(DeclarativeUI::SmartComponent* component);
    ~VCachedComponentImage() override;

    void paint(juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // Brings the image up to date; true when it changed.
    bool UpdateCache();

    const juce::Image& GetImage() const noexcept { return mImage; }
    const juce::RectangleList<int>& GetDirtyRegion() const noexcept { return mDirtyRegion; }
    // The scale the image was last rendered at.
    float GetImageScale() const noexcept { return mImageScale; }

protected:
    // Pixels per component unit on the display that shows the component (the
    // display whose area holds its top-left screen point, else the nearest),
    // the scale the component's snapshots are taken at.
    virtual float GetRenderScale() const;

private:
    void RenderWhole(float scale);
    void RenderArea(const juce::Rectangle<int>& area, float scale);

    juce::RectangleList<int> mDirtyRegion;
    juce::Image mImage;
    DeclarativeUI::SmartComponent* mComponent;
    float mImageScale = 1.0f;
    juce::Rectangle<int> mImageComponentBounds;
    bool mUpdating = false;
};

} // namespace Velkaro::JuceVelkaroLib
