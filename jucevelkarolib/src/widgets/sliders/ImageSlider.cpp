/*
 * Turns a parameter value into a frame number of an image strip and paints that frame.
 * SetSpecificAttributes must run first, since it loads the strips and the frame counts; after that
 * OnParamValueChanged and SetParamIdxToPaint recompute the frame through GetCurrentParamValue and
 * store it in mCurrentFrame, which Paint and hitTest read. Frame numbers start at 1. The marker
 * has its own strip and count, and PaintValueMark draws it in a fixed rectangle that
 * RepaintValueArea invalidates. Both painting paths lay their tints through DrawLayered.
 */
#include "jucevelkarolib/src/widgets/sliders/ImageSlider.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Singleton.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace ImageSliderAttribute
{
constexpr const char* kImageNb = "image-nb";
constexpr const char* kMarkerImageNb = "marker-image-nb";
constexpr const char* kMarkerX = "marker-x";
constexpr const char* kMarkerY = "marker-y";
constexpr const char* kMarkerW = "marker-w";
constexpr const char* kMarkerH = "marker-h";
} // namespace ImageSliderAttribute
} // namespace

ImageSlider::~ImageSlider() = default;

// Takes the text after the last "_" of the path without its extension, so "img/knob_64.png" gives
// 64. With no "_" the whole stem must be the number: "64.png" gives 64, but "img/64.png" gives -1
// because the stem still starts with the folder.
int ImageSlider::FrameCountFromPath(const std::string& path)
{
    std::string stem = path;
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot counts as the start of an extension only after the last slash. In "skins.v2/knob_64"
    // the dot belongs to the folder, and cutting there would lose the count.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem = path.substr(0, dot);
    const std::size_t underscore = stem.rfind('_');
    const std::string tail = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    // strtol skips leading blanks, so the first character is checked here; otherwise "knob_ 64"
    // would pass as 64.
    if (tail.empty() ||
        !(std::isdigit(static_cast<unsigned char>(tail[0])) || tail[0] == '-' || tail[0] == '+'))
        return -1;
    errno = 0;
    char* end = nullptr;
    const long count = std::strtol(tail.c_str(), &end, 10);
    // The number must reach the end of the tail, so "64x" is refused. The explicit limits matter
    // where long is wider than int, because ERANGE is then not raised for a value that the cast
    // below can't hold.
    if (*end != '\0' || errno == ERANGE || count > 2147483647L || count < -2147483647L)
        return -1;
    return static_cast<int>(count);
}

// The order counts here: mImageNb and the "image" strip must be set before SizeFromImage, which
// reads both. An image-nb of -1 is the same as none, and the count is then taken from the file
// name. An image strip that can't be loaded ends the creation with an exception.
void ImageSlider::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const SliderXmlReader read(node, shared);
    const std::string name = getName().toStdString();
    const std::string path = read.RequiredString("image", name);
    const int count = read.Int(ImageSliderAttribute::kImageNb, -1);
    if (count != -1)
        mImageNb = count;
    else
    {
        const int fromPath = FrameCountFromPath(path);
        // The null argument stands for an attribute that was not found, so image-nb is reported as
        // missing under this slider's name.
        if (fromPath == -1)
            UIBuilderUtils::CheckRequiredAttribute(nullptr, kViewsSource, __LINE__,
                                                   ImageSliderAttribute::kImageNb, name);
        mImageNb = fromPath;
    }
    if (!SetImageStrip("image", path))
        ThrowCException("Can't find image strip " + path + " for slider " + name, {kViewsSource});
    SizeFromImage("image");
    const std::string hover = read.String("hover-image", "");
    mHasHoverImage = !hover.empty();
    if (mHasHoverImage && !SetImageStrip("hover-image", hover))
        ThrowCException("Can't find (hover) image strip " + hover + " for slider " + name, {kViewsSource});
    const std::string marker = read.String("marker-image", "");
    if (!marker.empty())
    {
        const int markerCount = read.Int(ImageSliderAttribute::kMarkerImageNb, -1);
        if (markerCount != -1)
            mMarkerImageNb = markerCount;
        else
        {
            const int fromPath = FrameCountFromPath(marker);
            if (fromPath == -1)
                UIBuilderUtils::CheckRequiredAttribute(nullptr, kViewsSource, __LINE__,
                                                       ImageSliderAttribute::kMarkerImageNb, name);
            mMarkerImageNb = fromPath;
        }
        if (!SetImageStrip("marker-image", marker))
            ThrowCException("Can't find marker image strip " + marker + " for slider " + name,
                            {kViewsSource});
        mMarkerX = read.Int(ImageSliderAttribute::kMarkerX, 0);
        mMarkerY = read.Int(ImageSliderAttribute::kMarkerY, 0);
        // Builds the file name of the marker's first frame by putting "1" before the extension, so
        // "led_8.png" becomes "led_81.png". That file's pixel size is the default for the marker's
        // width and height.
        std::string first = marker;
        const std::size_t dot = marker.rfind('.');
        const std::size_t slash = marker.rfind('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            first = marker.substr(0, dot) + "1" + marker.substr(dot);
        else
            first = marker + "1";
        int width = mMarkerW;
        int height = mMarkerH;
        if (VelkaroImageManager::ReadPngSize(
                CSingleton<VelkaroImageManager>::GetInstance()->GetImageFilePath(first), width, height))
        {
            mMarkerW = width;
            mMarkerH = height;
        }
        // The attributes are read last and win one by one: a 20 x 30 file with marker-w set to 40
        // and no marker-h gives a 40 x 30 marker.
        mMarkerW = read.Int(ImageSliderAttribute::kMarkerW, mMarkerW);
        mMarkerH = read.Int(ImageSliderAttribute::kMarkerH, mMarkerH);
    }
    const std::string table = read.String("image-mapping-table", "");
    if (!table.empty())
    {
        std::vector<float> values;
        std::size_t start = 0;
        // The test is "<=" so that a text ending in a comma still yields its empty last piece,
        // which goes to Evaluate like the others. "0,0.25,1" gives three values, and the vector
        // holds at least one entry when the loop ends, which front() and back() below rely on.
        while (start <= table.size())
        {
            const std::size_t comma = table.find(',', start);
            const std::string piece =
                table.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            values.push_back(static_cast<float>(read.Evaluate(piece)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        mValueTable = std::make_unique<MappingTools::TablePotardMapping>(values);
        if (values.front() < 0.0f || values.back() > 1.0f)
            ThrowCException(
                "Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider " +
                    name,
                {kViewsSource});
    }
}

// Fills in just the sides that have no size yet, so a slider of 100 x 0 with a 64 x 64 frame
// becomes 100 x 64. From two frames on, frame 1 of the "image" strip gives the size and imageName
// is not used.
void ImageSlider::SizeFromImage(const std::string& imageName)
{
    int width = 0;
    int height = 0;
    const bool found =
        mImageNb >= 2 ? GetStripFrameInfo("image", 1, width, height) : GetImageInfo(imageName, width, height);
    if (!found)
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// Scales the value by the frame count, cuts it to an integer and adds 1. With 64 frames, 0.5 gives
// 32 and so frame 33, while 1.0 gives 64, is held at 63 and so shows frame 64. Values below the
// range give frame 1.
int ImageSlider::GetCurrentParamValue()
{
    float v = GetParameterController(static_cast<std::uint32_t>(GetPaintedParamId()))->GetValue();
    // Converting NaN to int is undefined in C++, so it is replaced before the arithmetic.
    if (std::isnan(v))
        v = 0.0f;
    if (mImageNb < 1)
        return 1;
    v = ToView(v);
    int f = 0;
    if (mValueTable)
    {
        const std::vector<float>& s = mValueTable->GetTable();
        const std::size_t N = mValueTable->GetValueCount();
        // The table splits the range into N - 1 equal parts and the value is interpolated inside
        // its part. With the points 0, 0.25 and 1, a value of 0.75 gives g = 1.5, h = 1 and m =
        // 0.25 + 0.75 * 0.5 = 0.625, which is frame 11 of 16.
        const float g = std::max(0.0f, std::min(v, 1.0f)) * static_cast<float>(N - 1);
        const std::size_t h = std::min(static_cast<std::size_t>(g), N - 1);
        const float m = s[h] + (s[h + 1] - s[h]) * (g - static_cast<float>(h));
        f = static_cast<int>(static_cast<float>(mImageNb) * m);
    }
    else
        f = static_cast<int>(static_cast<float>(mImageNb) * v);
    const int frame = std::min(f, mImageNb - 1);
    return frame < 0 ? 1 : frame + 1;
}

// When the index to paint has no parameter behind it, kNoParamId is matched with a paramId of -1.
// Comparing as int keeps that case apart from real ids.
bool ImageSlider::IsPainted(int paramId) const
{
    const std::uint32_t painted = GetParamIdFromIdx(mParamIdxToPaint);
    return painted == IViewControlled::kNoParamId ? paramId == -1 : static_cast<int>(painted) == paramId;
}

void ImageSlider::OnParamValueChanged(int paramId)
{
    ISlider::OnParamValueChanged(paramId);
    if (!IsPainted(paramId))
        return;
    // Without frames there is no frame number to compare, so each change of the painted parameter
    // asks for a repaint.
    if (mImageNb == 0)
    {
        mCurrentFrame = 1;
        repaint();
        return;
    }
    const int frame = GetCurrentParamValue();
    // Small moves that stay in the same frame cost no repaint: with 64 frames, 0.50 and 0.51 both
    // give frame 33.
    if (frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

void ImageSlider::SetParamIdxToPaint(long long index)
{
    // The base call comes first so that the frame below is computed for the newly chosen
    // parameter.
    ISlider::SetParamIdxToPaint(index);
    const int frame = GetCurrentParamValue();
    if (frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

// Lays the tints in a fixed order: overlay, hover, foreground, disabled. A later one covers an
// earlier one, so the disabled tint ends on top, and a disabled slider gets no hover tint. A
// colour with zero alpha skips its pass.
void ImageSlider::DrawLayered(juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> r,
                              juce::Colour overlay) const
{
    g.drawImage(frame, r);
    auto mask = [&](juce::Colour colour)
    {
        g.setColour(colour);
        // The last argument makes JUCE use the image's alpha as a mask for the current colour, so
        // the tint follows the visible shape of the frame instead of filling the rectangle.
        g.drawImage(frame, r, juce::RectanglePlacement::stretchToFit, true);
    };
    const bool disabled = IsDisabledInTree();
    if (overlay.getAlpha() != 0)
        mask(overlay);
    if (!disabled && isMouseOver(false) && GetHoverColour().getAlpha() != 0)
        mask(GetHoverColour());
    if (GetForegroundColour().getAlpha() != 0)
        mask(GetForegroundColour());
    if (disabled && GetDisableColour().getAlpha() != 0)
        mask(GetDisableColour());
}

void ImageSlider::Paint(juce::Graphics& g)
{
    if (mImageNb <= 0)
        return;
    // JUCE draws images with the context's current opacity, so a translucent colour left over from
    // earlier drawing would fade the frame.
    g.setColour(juce::Colours::white);
    // The same frame number is used in both strips, so the hover strip must hold as many frames as
    // the normal one.
    const auto frame = GetImageFromStrip(mHasHoverImage && mHovered ? "hover-image" : "image", mCurrentFrame);
    if (frame == nullptr || !frame->isValid())
        return;
    const juce::Colour learn = GetLearnColour(GetPaintedParamId());
    DrawLayered(g, *frame, getLocalBounds().toFloat(),
                learn.getARGB() == 0x00FFFFFFu ? juce::Colour() : learn);
}

bool ImageSlider::hitTest(int x, int y)
{
    bool allowSelf = true;
    bool allowChildren = true;
    getInterceptsMouseClicks(allowSelf, allowChildren);
    if (!allowSelf)
    {
        if (!allowChildren)
            return false;
        // A child under the point lets the frame decide; none, no hit.
        bool childHit = false;
        // The point is moved into the child's coordinates: for a child at (10, 5), the point (12,
        // 9) is tested as (2, 4).
        for (int i = getNumChildComponents(); --i >= 0 && !childHit;)
        {
            juce::Component* child = getChildComponent(i);
            childHit = child->isVisible() && child->getBounds().contains(x, y) &&
                       child->hitTest(x - child->getX(), y - child->getY());
        }
        if (!childHit)
            return false;
    }
    if (!GetAlphaHitTest())
        return true;
    const auto frame = GetImageFromStrip("image", mCurrentFrame);
    // With no picture to test against, the whole rectangle takes the click.
    if (frame == nullptr || !frame->isValid())
        return true;
    // Converts component coordinates into image pixels: with a frame 128 wide shown 64 wide, x =
    // 10 reads pixel 20. The floor of 1 keeps a slider of no size from dividing by zero.
    const int px = static_cast<int>(x * (static_cast<double>(frame->getWidth()) / std::max(1, getWidth())));
    const int py = static_cast<int>(y * (static_cast<double>(frame->getHeight()) / std::max(1, getHeight())));
    if (px < 0 || py < 0 || px >= frame->getWidth() || py >= frame->getHeight())
        return false;
    // A pixel counts from alpha 64 of 255 up, about a quarter opaque. The test reads the normal
    // strip even while the hover strip is shown.
    return frame->getPixelAt(px, py).getAlpha() > 63;
}

void ImageSlider::mouseEnter(const juce::MouseEvent& event)
{
    mHovered = true;
    ISlider::mouseEnter(event);
}

void ImageSlider::mouseExit(const juce::MouseEvent& event)
{
    mHovered = false;
    ISlider::mouseExit(event);
}

void ImageSlider::PaintValueMark(juce::Graphics& g, juce::Colour base, juce::Colour overlay, int,
                                 float v) const
{
    if (mMarkerImageNb <= 0 || std::isnan(v))
        return;
    g.setColour(base);
    const int frameIndex =
        std::min(static_cast<int>(static_cast<float>(mMarkerImageNb) * v), mMarkerImageNb - 1);
    const int frame = frameIndex < 0 ? 1 : frameIndex + 1;
    // The marker rectangle is stored unzoomed and scaled here, cut to whole pixels: x = 5 at zoom
    // 1.5 gives 7. RepaintValueArea repeats this calculation, and the two must stay the same or
    // parts of an old marker remain on screen.
    const float k = GetZoom();
    const juce::Rectangle<float> r(std::trunc(mMarkerX * k), std::trunc(mMarkerY * k),
                                   std::trunc(mMarkerW * k), std::trunc(mMarkerH * k));
    const auto image = GetImageFromStrip("marker-image", frame);
    if (image == nullptr || !image->isValid())
        return;
    DrawLayered(g, *image, r, overlay);
}

// The marker changes its frame but not its place, so the two values are ignored and the whole
// marker rectangle is repainted.
void ImageSlider::RepaintValueArea(float, float)
{
    const float k = GetZoom();
    repaint(static_cast<int>(mMarkerX * k), static_cast<int>(mMarkerY * k), static_cast<int>(mMarkerW * k),
            static_cast<int>(mMarkerH * k));
}

const DeclarativeUI::AttributesMap& ImageSlider::GetImageSliderAttributesMap()
{
    // Built once, on the first call, from a copy of the plain slider's map plus the entries below.
    // The last argument of each entry equals the member's initial value in the class, and the two
    // should be changed together.
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = ImageSlider;
        DeclarativeUI::AttributesMap map("imageslider", ISlider::GetSliderAttributesMap());
        map.DefReadWrite(ImageSliderAttribute::kImageNb, &C::mImageNb, 1)
            .DefReadWrite(ImageSliderAttribute::kMarkerImageNb, &C::mMarkerImageNb, 0)
            .DefReadWrite(ImageSliderAttribute::kMarkerX, &C::mMarkerX, 0)
            .DefReadWrite(ImageSliderAttribute::kMarkerY, &C::mMarkerY, 0)
            .DefReadWrite(ImageSliderAttribute::kMarkerW, &C::mMarkerW, 0)
            .DefReadWrite(ImageSliderAttribute::kMarkerH, &C::mMarkerH, 0);
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& ImageSlider::GetAttributesMap() const
{
    return GetImageSliderAttributesMap();
}

} // namespace Velkaro::JuceVelkaroLib
