#pragma once

#include <string>

#include <juce_graphics/juce_graphics.h>

namespace Velkaro::JuceVelkaroLib
{

// Everything that paints itself into a host area: the look of a widget, an
// image drawable, a line. The host area always starts at (0, 0); its size is
// the last one given to SetSize. GUI message thread only.
class IDrawable
{
public:
    IDrawable() = default;
    explicit IDrawable(std::string title) : mTitle(std::move(title)) {}
    IDrawable(const IDrawable&) = default;
    IDrawable& operator=(const IDrawable&) = default;
    virtual ~IDrawable() = default;

    virtual void SetSize(int width, int height) { mBounds = juce::Rectangle<int>(0, 0, width, height); }
    virtual void Paint(juce::Graphics& g) = 0;
    virtual void SetSkin(const std::string& /*skin*/) {}

    const std::string& GetTitle() const noexcept { return mTitle; }
    void SetTitle(std::string title) { mTitle = std::move(title); }

    // (0, 0, host width, host height); empty until the first SetSize.
    const juce::Rectangle<int>& GetHostBounds() const noexcept { return mBounds; }

protected:
    std::string mTitle;
    juce::Rectangle<int> mBounds;
};

} // namespace Velkaro::JuceVelkaroLib
