/*
 * Holds only a path to a picture and turns it into pixels at paint time. SetImage resolves a name
 * to that path, Paint fetches the image from the shared image manager and layers it over the
 * background, and FillForeground adds the overlay colour. The attribute reader lets the general
 * drawable reader run first, then feeds the two setters from the same element and style.
 */
#include "jucevelkarolib/src/graphics/DrawableImage.h"

#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/DrawableAttributes.h"

namespace Velkaro::JuceVelkaroLib
{

DrawableImage::DrawableImage(const std::string& title) : VDrawable(title) {}

DrawableImage::~DrawableImage() = default;

bool DrawableImage::SetImage(const std::string& name, bool warnWhenMissing)
{
    if (name.empty())
    {
        // Removing the picture counts as success, so true does not mean that there is something to
        // show.
        mImagePath.clear();
        return true;
    }
    // The search writes into a local, so a failed one cannot disturb the path in use.
    std::string found;
    if (!CSingleton<VelkaroImageManager>::GetInstance()->FindImageFile(name, found, false, warnWhenMissing))
        return false;
    mImagePath = found;
    return true;
}

void DrawableImage::FillForeground(juce::Graphics& g)
{
    // The background pass in Paint hands the unset colour to FillShape too, so "no overlay" is
    // decided here before the call.
    if (!IsUnset(mForegroundColour))
        FillShape(g, false, false, mForegroundColour, false);
}

void DrawableImage::Paint(juce::Graphics& g)
{
    FillShape(g, false, false, UnsetColour(), false);

    if (mImagePath.empty())
    {
        FillForeground(g);
    }
    else
    {
        auto* images = CSingleton<VelkaroImageManager>::GetInstance();
        VelkaroImageManager::ImageHandle picture = images->GetImage(mImagePath);
        if (picture == nullptr || picture->isNull())
        {
            // One reload is tried for a missing or empty image. If that fails too, the picture is
            // skipped but overlay, outline and text are still painted.
            images->ReloadImage(mImagePath);
            picture = images->GetImage(mImagePath);
        }
        if (picture != nullptr && !picture->isNull())
        {
            // The picture fills the rectangle exactly; its aspect is not kept.
            const juce::Rectangle<int> area = GetBounds();
            const float radius = GetCornerSize();
            if (radius > 0.0f)
            {
                // All four corners, whatever the drawable's corner set.
                juce::Graphics::ScopedSaveState state(g);
                juce::Path clip;
                clip.addRoundedRectangle(area.toFloat(), radius);
                g.reduceClipRegion(clip);
                // Destination rectangle first, then the whole picture as source: a 200x100 picture
                // in a 50x50 area shrinks 4 times across and 2 times down. The saved state ends
                // with this block, so the rounded clip does not cut the outline or text.
                g.drawImage(*picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                            picture->getWidth(), picture->getHeight(), false);
            }
            else
            {
                g.drawImage(*picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                            picture->getWidth(), picture->getHeight(), false);
            }
        }
        FillForeground(g);
    }

    DrawDefaultOutline(g);
    DrawText(g, false);
}

void GetDrawableImageAttribute(const rapidxml::xml_node<char>* node, DrawableImage& drawable,
                               DeclarativeUI::SShared& context)
{
    GetDrawableAttribute(node, drawable, context, false);

    // The style name is taken as written here, without the text constants.
    static const UIBuilderUtils::TextConstants kNoTextConstants;
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           context.mStyles, kNoTextConstants);
    const UIBuilderUtils::ElementReader element(node, style, context);
    // Text constants are resolved in the image name, unlike in the style name above.
    if (const auto* image = element.Find("bg-image"))
        drawable.SetImage(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*image), context.mTextConstants), true);
    if (const auto* colour = element.Find("fg-color"))
        drawable.SetForegroundColour(VColour::GetColourFromAttribute(colour, context));
}

} // namespace Velkaro::JuceVelkaroLib
