#pragma once

#include <string>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/graphics/VDrawable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// A drawable that shows one picture of the GUI's image folders scaled into
// its rectangle (clipped to rounded corners when it has a corner size), with
// an optional colour painted over it, between the background and the border
// and text of any drawable. The picture belongs to the image manager's
// cache and is looked up by path at every paint, so a reloaded cache is
// followed. GUI message thread only.
class DrawableImage : public VDrawable
{
public:
    explicit DrawableImage(const std::string& title);
    DrawableImage(const DrawableImage&) = default;
    DrawableImage& operator=(const DrawableImage&) = default;
    ~DrawableImage() override;

    // An empty name removes the picture. Otherwise the file is searched in
    // the resource folders; when it is not found the picture stays as it was
    // and the result is false (a warning is logged when asked).
    bool SetImage(const std::string& name, bool warnWhenMissing);
    const std::string& GetImagePath() const noexcept { return mImagePath; }

    // Unset (transparent white): no colour over the picture.
    const juce::Colour& GetForegroundColour() const noexcept { return mForegroundColour; }
    void SetForegroundColour(const juce::Colour& colour) noexcept { mForegroundColour = colour; }

    void Paint(juce::Graphics& g) override;

private:
    void FillForeground(juce::Graphics& g);

    // Key of the picture in the image manager's cache; empty: no picture.
    std::string mImagePath;
    juce::Colour mForegroundColour{kUnsetColourArgb};
};

// Reads a "drawable-image" element: the drawable vocabulary first, then its
// picture ("bg-image"; a missing file is only logged) and its overlay colour
// ("fg-color").
void GetDrawableImageAttribute(const rapidxml::xml_node<char>* node, DrawableImage& drawable,
                               DeclarativeUI::SShared& context);

} // namespace Velkaro::JuceVelkaroLib
