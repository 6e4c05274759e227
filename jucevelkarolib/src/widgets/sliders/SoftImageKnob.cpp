/*
 * Draws a knob from images: a background, an overlay for the hovered ring and a centre that can
 * change on hover. SetSpecificAttributes registers the images under fixed names and reads their
 * colours and the centre rectangle; the paint methods fetch them by the same names.
 * UpdateAfterChildrenLoading has to run before painting, since it replaces centre sizes left at -1
 * with those of the image.
 */
#include "jucevelkarolib/src/widgets/sliders/SoftImageKnob.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace SoftImageKnobAttribute
{
constexpr const char* kBgImageColor = "bg-image-color";
constexpr const char* kSpanHoverImageColor = "span-hover-image-color";
constexpr const char* kCenterImageX = "center-image-x";
constexpr const char* kCenterImageY = "center-image-y";
constexpr const char* kCenterImageW = "center-image-w";
constexpr const char* kCenterImageH = "center-image-h";
} // namespace SoftImageKnobAttribute
} // namespace

SoftImageKnob::~SoftImageKnob() = default;

void SoftImageKnob::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    using namespace DeclarativeUI;
    SoftKnob::SetSpecificAttributes(node, shared);
    // The slot's callback captures this and may be called after the knob is gone. The safe pointer
    // turns null on destruction and is tested before a member is touched.
    juce::Component::SafePointer<juce::Component> self(this);
    RegisterColourSlot("SetBgImageColor", mBgImageColour);
    RegisterSlot<void(const std::string&)>("SetSpanHoverImageColor", e_void_string,
                                           [this, self](const std::string& t)
                                           {
                                               if (self == nullptr)
                                                   return;
                                               mSpanHoverImageColour = juce::Colour(ParseHexColourOrUnset(t));
                                               // The colour shows only while the ring is hovered,
                                               // so at other times storing it is enough.
                                               if (mHoverZone == Ring)
                                                   repaint();
                                           });
    const SliderXmlReader read(node, shared);
    const std::string name = getName().toStdString();
    mBgImageColour = read.Colour(SoftImageKnobAttribute::kBgImageColor, mBgImageColour);
    const std::string centre = read.String("center-image", "");
    if (!centre.empty() && !AddImage("center-image", centre, true))
        ThrowCException("Can't find center-image " + centre + " for component " + name, {kViewsSource});
    const std::string hover = read.String("center-hover-image", "");
    // Without a hover image the centre image is registered under the hover name too, so
    // PaintCenter can look up either name without a special case.
    const std::string hoverPath = hover.empty() ? centre : hover;
    // Failure is tolerated in one case: no hover image was named and the centre path was merely
    // reused. A named hover image that fails throws, and so does a failure when neither image is
    // named.
    if (!AddImage("center-hover-image", hoverPath, true) && (!hover.empty() || centre.empty()))
        ThrowCException("Can't find center-hover-image " + hoverPath + " for component " + name,
                        {kViewsSource});
    const std::string span = read.String("span-hover-image", "");
    if (!span.empty() && !AddImage("span-hover-image", span, true))
        ThrowCException("Can't find span-hover-image " + span + " for component " + name, {kViewsSource});
    mCenterImageX = read.Int(SoftImageKnobAttribute::kCenterImageX, 0);
    mCenterImageY = read.Int(SoftImageKnobAttribute::kCenterImageY, 0);
    // -1 means "use the image's own size".
    mCenterImageW = read.Int(SoftImageKnobAttribute::kCenterImageW, -1);
    mCenterImageH = read.Int(SoftImageKnobAttribute::kCenterImageH, -1);
    mSpanHoverImageColour = read.Colour(SoftImageKnobAttribute::kSpanHoverImageColor, mSpanHoverImageColour);
}

void SoftImageKnob::UpdateAfterChildrenLoading()
{
    mLoadedHeight = getHeight();
    int width = 0;
    int height = 0;
    // Width and height are filled in separately, without keeping proportions: a 64 by 48 image
    // with center-image-w 32 is drawn 32 by 48. If the image information is not available, -1
    // stays in place.
    if (GetImageInfo("center-image", width, height))
    {
        if (mCenterImageW == -1)
            mCenterImageW = width;
        if (mCenterImageH == -1)
            mCenterImageH = height;
    }
}

void SoftImageKnob::PaintBackground(juce::Graphics& g)
{
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    const auto background = GetImage("bg-image");
    if (background != nullptr && background->isValid())
    {
        // JUCE draws images with the opacity of the current colour, so opaque white is set first
        // to avoid inheriting a translucent one.
        g.setColour(juce::Colours::white);
        g.drawImage(*background, bounds);
        if (mBgImageColour.getAlpha() != 0)
        {
            g.setColour(mBgImageColour);
            // The final true uses the image's alpha as a mask filled with the current colour. A
            // translucent colour thus tints the picture just drawn, while an opaque one covers its
            // shape.
            g.drawImage(*background, bounds, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    const auto span = GetImage("span-hover-image");
    if (mHoverZone == Ring && span != nullptr && span->isValid())
    {
        // Three cases: an unset colour draws the image as it is, a visible colour fills the
        // image's shape, and any other fully transparent colour draws nothing.
        if (mSpanHoverImageColour.getARGB() == 0x00FFFFFFu)
        {
            g.setColour(juce::Colours::white);
            g.drawImage(*span, bounds);
        }
        else if (mSpanHoverImageColour.getAlpha() != 0)
        {
            g.setColour(mSpanHoverImageColour);
            g.drawImage(*span, bounds, juce::RectanglePlacement::stretchToFit, true);
        }
    }
}

void SoftImageKnob::PaintCenter(juce::Graphics& g, bool hoverCentre, bool)
{
    const juce::Colour learn = GetLearnColour(GetPaintedParamId());
    const auto image = GetImage(hoverCentre ? "center-hover-image" : "center-image");
    if (image != nullptr && image->isValid())
    {
        const float f = GetZoom();
        // The rectangle is given in unzoomed units. Its edges are rounded outwards to whole pixels
        // after scaling: at zoom 1.5, x = 5 and width 25 give 7 to 45, so 38 pixels. Rounding
        // edges instead of the width keeps the scaled area fully covered.
        const int x0 = static_cast<int>(std::floor(f * static_cast<float>(mCenterImageX)));
        const int y0 = static_cast<int>(std::floor(f * static_cast<float>(mCenterImageY)));
        const int x1 = static_cast<int>(std::ceil(f * static_cast<float>(mCenterImageX + mCenterImageW)));
        const int y1 = static_cast<int>(std::ceil(f * static_cast<float>(mCenterImageY + mCenterImageH)));
        const juce::Rectangle<float> destination(static_cast<float>(x0), static_cast<float>(y0),
                                                 static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
        g.setColour(juce::Colours::white);
        g.drawImage(*image, destination);
        // The learn colour is filled through the image's alpha, so it follows the shape of the
        // centre and not its rectangle.
        if (learn.getARGB() != 0x00FFFFFFu && learn.getAlpha() != 0)
        {
            g.setColour(learn);
            g.drawImage(*image, destination, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    // Outside the image test, so the value is painted even when no valid centre image exists.
    PaintCenterValue(g, learn);
}

void SoftImageKnob::mouseEnter(const juce::MouseEvent& event)
{
    SoftKnob::mouseEnter(event);
    // The pointer's position decides which images are shown, so entering, like leaving below, asks
    // for a full repaint after the base has handled the event.
    repaint();
}

void SoftImageKnob::mouseExit(const juce::MouseEvent& event)
{
    SoftKnob::mouseExit(event);
    repaint();
}

const DeclarativeUI::AttributesMap& SoftImageKnob::GetSoftImageKnobAttributesMap()
{
    // Extends the SoftKnob map once, on first use. The -1 defaults must agree with those in
    // SetSpecificAttributes, as UpdateAfterChildrenLoading tests for exactly that number.
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = SoftImageKnob;
        DeclarativeUI::AttributesMap map("softimageknob", SoftKnob::GetSoftKnobAttributesMap());
        const juce::Colour unset(0x00FFFFFFu);
        map.DefImage<C>("center-image")
            .DefImage<C>("center-hover-image")
            .DefImage<C>("span-hover-image")
            .DefReadWrite(SoftImageKnobAttribute::kBgImageColor, &C::mBgImageColour, unset)
            .DefReadWrite(SoftImageKnobAttribute::kSpanHoverImageColor, &C::mSpanHoverImageColour, unset)
            .DefReadWrite(SoftImageKnobAttribute::kCenterImageX, &C::mCenterImageX, 0)
            .DefReadWrite(SoftImageKnobAttribute::kCenterImageY, &C::mCenterImageY, 0)
            .DefReadWrite(SoftImageKnobAttribute::kCenterImageW, &C::mCenterImageW, -1)
            .DefReadWrite(SoftImageKnobAttribute::kCenterImageH, &C::mCenterImageH, -1);
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& SoftImageKnob::GetAttributesMap() const
{
    return GetSoftImageKnobAttributesMap();
}

} // namespace Velkaro::JuceVelkaroLib
