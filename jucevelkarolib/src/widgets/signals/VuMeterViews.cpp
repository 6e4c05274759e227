/*
 * Paints level meters as a coloured bar or from pictures, and runs a clip light that latches on an
 * overload. Both meters work from mLevel and mPeak, positions on a scale from 0 to 1, and answer
 * NeedsRepaint by asking whether a move would be visible. The bar is built from segments, one per
 * colour zone passed, with the peak cursor on top. The picture meter either uncovers part of one
 * image or picks a frame from a strip, and keeps the chosen frame indices between the level hooks
 * and Paint. The clip light is driven by parameter changes, a timer and mouse clicks, which share
 * mClipped and the reset delay.
 */
#include "jucevelkarolib/src/widgets/signals/VuMeterViews.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Position changes up to this size count as no movement.
constexpr float kMeterViewEpsilon = 0.00001f;

// NaN and both infinities become 0, so the pixel conversions that follow get a number within the
// component.
float ClampedPosition(float position)
{
    return std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
}

// The children of that name under the element, or else under its style.
using MeterXmlNode = rapidxml::xml_node<char>;

std::vector<const MeterXmlNode*> MeterZoneNodes(const MeterXmlNode* node, const MeterXmlNode* style,
                                                const char* name, bool firstOnly)
{
    std::vector<const MeterXmlNode*> found;
    for (const MeterXmlNode* owner : {node, style})
    {
        if (owner == nullptr)
            continue;
        for (const MeterXmlNode* child = owner->first_node(name); child != nullptr;
             child = child->next_sibling(name))
        {
            found.push_back(child);
            if (firstOnly)
                break;
        }
        // Children of the element replace those of the style as a whole; the two lists are never
        // merged.
        if (!found.empty())
            break;
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------- SoftVuMeter

void SoftVuMeter::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    IVuMeter::SetSpecificAttributes(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& numbers = shared.mNumericConstants;
    mBacklight = element.Float("backlight", 0.0f);
    mGlow = element.Float("glow", 0.0f);
    mSeparation = element.Float("separation-thickness", 1.0f);
    const std::string name = getName().toStdString();
    // A threshold in dB becomes a position through the meter's own mapping.
    auto position = [&](const Node* child)
    {
        const float db = UIBuilderUtils::GetAttributeFloat("threshold", child, nullptr, 0.0f, numbers);
        return MapLevel(std::pow(10.0f, db * 0.05f));
    };
    // Zones are kept in document order and not sorted. Paint walks them upwards and stops at the
    // first threshold not passed, so they have to be listed from quiet to loud.
    for (const Node* zone : MeterZoneNodes(node, element.GetStyle(), "optionnalcolor", false))
    {
        const juce::Colour colour = VColour::GetRequiredColourAttribute("color", zone, nullptr, shared, name);
        mColourZones.push_back({position(zone), colour});
    }
    const auto clipping = MeterZoneNodes(node, element.GetStyle(), "optionnalclippingcolor", true);
    if (clipping.empty())
    {
        // Position 1 alone would still let a full peak count as clipping; it is the unset colour
        // that keeps Paint from changing colours.
        mClipPosition = 1.0f;
        mClipColour = VDrawable::UnsetColour();
    }
    else
    {
        mClipColour = VColour::GetRequiredColourAttribute("color", clipping.front(), nullptr, shared, name);
        mClipPosition = position(clipping.front());
    }
}

// Compares the two bar ends in whole pixels. On a length of 100, a move from 0.501 to 0.509 stays
// on pixel 50 and paints nothing. A return to exactly 0 always paints, so no rest of the bar is
// left behind.
bool SoftVuMeter::NeedsRepaint(bool, float oldPosition, float newPosition)
{
    if (oldPosition != 0.0f && newPosition == 0.0f)
        return true;
    const float length = static_cast<float>(mVertical ? getHeight() : getWidth());
    if (static_cast<long long>(length * ClampedPosition(oldPosition)) ==
        static_cast<long long>(length * ClampedPosition(newPosition)))
        return false;
    return std::fabs(oldPosition - newPosition) > kMeterViewEpsilon;
}

// With a backlight, the fill is a gradient across the bar's thickness: the plain colour at both
// edges and a lighter one in the middle. Each channel moves towards 255 by its remaining distance;
// with backlight 1, a channel of 55 becomes 255 - 200 / 2 = 155. Alpha is kept.
void SoftVuMeter::FillBody(juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> area) const
{
    if (mBacklight > 0.0f)
    {
        auto lighten = [this](juce::uint8 c)
        { return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(c)) / (1.0f + mBacklight)); };
        const juce::Colour light = juce::Colour(lighten(colour.getRed()), lighten(colour.getGreen()),
                                                lighten(colour.getBlue()), colour.getAlpha());
        const auto r = area.toFloat();
        juce::ColourGradient gradient(colour, r.getBottomLeft(), colour,
                                      mVertical ? r.getBottomRight() : r.getTopLeft(), false);
        gradient.addColour(0.5, light);
        g.setGradientFill(gradient);
    }
    else
        g.setColour(colour);
    g.fillRect(area);
}

// Draws the stretch between two positions, given as fractions of the length. The glow takes its
// share from both sides of the thickness: with 40 pixels across and glow 0.25, the body is 20
// pixels wide and starts at 10.
void SoftVuMeter::DrawSegment(juce::Graphics& g, juce::Colour colour, bool first, float from, float to)
{
    const int w = getWidth();
    const int h = getHeight();
    const int across = mVertical ? w : h;
    const int length = mVertical ? h : w;
    const int t = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(across));
    const int inset = (across - t) / 2;
    const juce::Rectangle<int> track =
        mVertical ? juce::Rectangle<int>(inset, 0, t, h) : juce::Rectangle<int>(0, inset, w, t);
    const float s = mSeparation;
    // Neighbouring segments each give up half the separation. With length 100 and separation 2, a
    // segment ending at 0.5 stops at 49 and the next begins at 51. The first one keeps its quiet
    // end flush with the edge.
    const float nearEnd = from * static_cast<float>(length) + (first ? 0.0f : s / 2.0f);
    const float farEnd = to * static_cast<float>(length) - s / 2.0f;
    // Distances from the quiet end: the bottom or the left, mirrored when
    // the scale is inverted.
    const bool fromFarSide = mVertical != mInvert;
    auto screen = [&](float distance)
    { return static_cast<int>(fromFarSide ? static_cast<float>(length) - distance : distance); };
    const int a = screen(nearEnd);
    const int b = screen(farEnd);
    // Mirroring swaps which end has the smaller coordinate, so the two are put in order to keep
    // the rectangle's size from turning negative.
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const juce::Rectangle<int> segment =
        mVertical ? juce::Rectangle<int>(inset, lo, t, hi - lo) : juce::Rectangle<int>(lo, inset, hi - lo, t);
    {
        // The saved state limits the rounded clip to this block, leaving the halo below unclipped.
        // The clip follows the whole track and not the segment, so only the ends of the track are
        // rounded while joints between zones stay straight.
        juce::Graphics::ScopedSaveState state(g);
        const float radius = GetCornerSize();
        if (radius > 0.0f)
        {
            juce::Path shape;
            shape.addRoundedRectangle(track.toFloat(), radius);
            g.reduceClipRegion(shape);
        }
        // The background covers the entire track, including the part above the level. A later
        // segment painting it would wipe out those already drawn, so the first segment must be
        // drawn before the others.
        if (first)
        {
            g.setColour(GetBackgroundColour());
            g.fillRect(track);
        }
        FillBody(g, colour, segment);
    }
    if (!(mGlow > 0.0f))
        return;
    const juce::Rectangle<int> glow = mVertical
                                          ? juce::Rectangle<int>(0, segment.getY(), w, segment.getHeight())
                                          : juce::Rectangle<int>(segment.getX(), 0, segment.getWidth(), h);
    const auto r = glow.toFloat();
    const juce::Colour edge = juce::Colours::transparentBlack;
    // The halo has a fifth of the colour's alpha, so an opaque 255 becomes 51. It spans the full
    // thickness, fading to transparent at both outer edges, and lies over the body as well.
    const juce::Colour halo =
        colour.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(colour.getAlpha() * 0.2f))));
    juce::ColourGradient gradient(edge, mVertical ? r.getBottomLeft() : r.getBottomLeft(), edge,
                                  mVertical ? r.getBottomRight() : r.getTopLeft(), false);
    gradient.addColour(std::clamp(mGlow, 0.0f, 1.0f), halo);
    gradient.addColour(std::clamp(1.0f - mGlow, 0.0f, 1.0f), halo);
    g.setGradientFill(gradient);
    g.fillRect(glow);
}

// Builds the bar from the quiet end. With zones at 0.6 and 0.8 and a level of 0.9, the base colour
// fills 0 to 0.6, the first zone's colour 0.6 to 0.8 and the second's 0.8 to 0.9. A peak at the
// clip position recolours all these segments, even when the level has already fallen.
void SoftVuMeter::Paint(juce::Graphics& g)
{
    const float peak = ClampedPosition(mPeak);
    const float level = ClampedPosition(mLevel);
    const bool clipping = peak >= mClipPosition && !VDrawable::IsUnset(mClipColour);
    const juce::Colour base = clipping ? mClipColour : GetForegroundColour();
    const std::size_t n = mColourZones.size();
    if (n == 0 || !(level > mColourZones[0].position))
        DrawSegment(g, base, true, 0.0f, level);
    else
    {
        DrawSegment(g, base, true, 0.0f, mColourZones[0].position);
        // The loop runs to n inclusive because the last zone has no upper threshold and ends at
        // the level. Testing k < n first keeps the index inside the vector.
        for (std::size_t k = 1; k <= n; ++k)
        {
            const ColourZone& below = mColourZones[k - 1];
            const juce::Colour colour = clipping ? mClipColour : below.colour;
            if (k < n && level > mColourZones[k].position)
                DrawSegment(g, colour, false, below.position, mColourZones[k].position);
            else
            {
                DrawSegment(g, colour, false, below.position, level);
                break;
            }
        }
    }
    // A peak at or below the level would lie inside the bar, so no cursor is drawn.
    if (!mPeakEnabled || !(peak > mLevel))
        return;
    juce::Colour cursor = base;
    if (n > 0 && peak > mColourZones[0].position)
    {
        // Starts from the loudest zone and corrects downwards: with zones at 0.6 and 0.8, a peak
        // of 0.7 has not passed the second threshold and takes the first zone's colour.
        cursor = mColourZones[n - 1].colour;
        for (std::size_t k = 1; k < n; ++k)
            if (!(peak > mColourZones[k].position))
            {
                cursor = mColourZones[k - 1].colour;
                break;
            }
    }
    const int w = getWidth();
    const int h = getHeight();
    if (mVertical)
    {
        // The cursor is centred on the peak. With height 200, ratio 0.1 and peak 0.75, it is 20
        // pixels high and starts at 50 - 10 = 40.
        const int c = static_cast<int>(mPeakCursorRatio * static_cast<float>(h));
        const int t = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(w));
        const float q = mInvert ? peak : 1.0f - peak;
        FillBody(g, cursor, {(w - t) / 2, static_cast<int>(q * static_cast<float>(h)) - c / 2, t, c});
    }
    else
    {
        const int c = static_cast<int>(mPeakCursorRatio * static_cast<float>(w));
        const int t = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(h));
        const float q = mInvert ? 1.0f - peak : peak;
        FillBody(g, cursor, {static_cast<int>(q * static_cast<float>(w)) - c / 2, (h - t) / 2, c, t});
    }
}

// ---------------------------------------------------------------- ImageVuMeter

int ImageVuMeter::StepIndex(int count, float position)
{
    if (count < 1)
        return 0;
    const float scaled = static_cast<float>(count) * (std::isfinite(position) ? position : 0.0f);
    const float limited = std::clamp(scaled, 0.0f, static_cast<float>(count - 1));
    return static_cast<int>(limited);
}

// Puts the number before the extension: "a/vu.png" with 12 becomes "a/vu12.png". A dot in a folder
// name is not an extension, so "v1.2/vu" becomes "v1.2/vu12".
std::string ImageVuMeter::NumberedPath(const std::string& path, int number)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + std::to_string(number);
    return path.substr(0, dot) + std::to_string(number) + path.substr(dot);
}

void ImageVuMeter::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    IVuMeter::SetSpecificAttributes(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const std::string name = getName().toStdString();
    mFrameCount = element.Int("image-nb", 0);
    const int n = mFrameCount;
    const std::string fg = element.String("fg-image", "");
    const int overlap = element.Int("peak-image-overlap", 0);
    std::string peak = element.String("peak-image", "");
    if (!fg.empty())
    {
        if (n > 1)
        {
            if (!SetImageStrip("fg-image", fg))
                ThrowCException("Can't find image strip " + fg + " for vumeter " + name, {kSource});
        }
        else if (!AddImage("fg-image", fg, true))
            ThrowCException("Can't find image " + fg + " for vumeter " + name, {kSource});
    }
    // Without a peak image of its own, the meter reuses the foreground: the same picture when
    // there is no strip, or else the one numbered with the frame count, such as "vu12.png" for 12
    // frames of "vu.png".
    if (peak.empty())
        peak = n < 2 ? fg : NumberedPath(fg, n);
    if (!peak.empty())
    {
        // A single picture is tried first and serves every step; the empty mPeakFrames tells
        // PeakArea and Paint to use it. Only when that fails, and there are several frames, is the
        // name taken as a strip with one picture per step.
        if (AddImage("peak-image", peak, true))
            mPeakFrames.clear();
        else if (n <= 1 || !SetImageStrip("peak-image", peak))
            ThrowCException("Can't find image " + peak + " for vumeter " + name, {kSource});
        else
            BuildPeakFrames(overlap);
    }
    mPeakEnabled = mPeakHoldTicks > 0;
}

// Lays the peak pictures end to end, starting from the loudest, so offset 0 is the top or the
// right. Step 0 means no level and has no picture, hence one entry fewer than there are frames.
// Needs at least two frames, which the caller has checked.
void ImageVuMeter::BuildPeakFrames(int overlap)
{
    mPeakFrames.assign(static_cast<std::size_t>(mFrameCount - 1), PeakFrame{});
    float sum = 0.0f;
    for (int k = mFrameCount - 2; k >= 0; --k)
    {
        PeakFrame& frame = mPeakFrames[static_cast<std::size_t>(k)];
        frame.image = GetImageFromStrip("peak-image", k + 1);
        float size = 0.0f;
        if (frame.image != nullptr && frame.image->isValid())
            size = static_cast<float>(mVertical ? frame.image->getHeight() : frame.image->getWidth());
        frame.offset = sum;
        frame.size = size;
        // Neighbours share the overlap, but nothing follows the last picture, so it counts in
        // full. Three pictures of 10 with overlap 2 get offsets 0, 8 and 16 and a total of 26.
        sum += size - (k > 0 ? static_cast<float>(overlap) : 0.0f);
    }
    // Without any measured picture the steps have no extent and stay
    // undrawn.
    if (!(sum > 0.0f))
    {
        mPeakFrames.clear();
        return;
    }
    // Turns pixels into fractions of the whole stack, so that PeakArea can scale them to whatever
    // size the component has.
    for (PeakFrame& frame : mPeakFrames)
    {
        frame.offset /= sum;
        frame.size /= sum;
    }
}

// A strip only changes when another frame is chosen: with 4 frames, 0.5 and 0.7 both give frame 2.
// A single picture is uncovered continuously, so there the positions themselves are compared.
bool ImageVuMeter::NeedsRepaint(bool, float oldPosition, float newPosition)
{
    if (mFrameCount >= 2)
        return StepIndex(mFrameCount, oldPosition) != StepIndex(mFrameCount, newPosition);
    return std::fabs(oldPosition - newPosition) > kMeterViewEpsilon;
}

void ImageVuMeter::OnLevelChanged()
{
    if (mFrameCount >= 2)
        mLevelFrame = StepIndex(mFrameCount, mLevel);
}

void ImageVuMeter::OnPeakChanged()
{
    if (mFrameCount >= 2)
        mPeakFrame = StepIndex(mFrameCount, mPeak);
}

// Finds where the peak marker goes; an empty rectangle means that none is drawn. Each branch works
// with the loud end at the top or right, and inversion mirrors the result once at the end.
juce::Rectangle<int> ImageVuMeter::PeakArea() const
{
    const float peak = ClampedPosition(mPeak);
    if (!mPeakEnabled || !(peak > mLevel))
        return {};
    const int w = getWidth();
    const int h = getHeight();
    const int n = mFrameCount;
    juce::Rectangle<int> area;
    if (!mPeakFrames.empty())
    {
        // In a strip the peak has to be at least one whole step above the level. The range tests
        // also guard the index, since step p uses entry p - 1.
        if (mPeakFrame <= mLevelFrame || mPeakFrame < 1 ||
            mPeakFrame - 1 >= static_cast<int>(mPeakFrames.size()))
            return {};
        const PeakFrame& frame = mPeakFrames[static_cast<std::size_t>(mPeakFrame - 1)];
        if (mVertical)
            area = {0, static_cast<int>(frame.offset * static_cast<float>(h)), w,
                    static_cast<int>(std::ceil(frame.size * static_cast<float>(h)))};
        else
        {
            const int length = static_cast<int>(std::ceil(frame.size * static_cast<float>(w)));
            // Offsets count from the loud end, which is the right here. With width 200, offset
            // 0.25 and size 0.25, the length is 50 and x is 200 - 50 - 50 = 100.
            area = {w - static_cast<int>(frame.offset * static_cast<float>(w)) - length, 0, length, h};
        }
    }
    else if (n >= 2)
    {
        if (mPeakFrame <= mLevelFrame)
            return {};
        // One picture for several steps: the length is divided evenly among the n - 1 steps above
        // zero. With 5 frames, height 100 and step 3, the marker starts at 25 and is 25 high.
        const float k = static_cast<float>(mPeakFrame);
        const float steps = static_cast<float>(n - 1);
        if (mVertical)
            area = {0, static_cast<int>(std::ceil((1.0f - k / steps) * static_cast<float>(h))), w,
                    static_cast<int>(std::ceil(static_cast<float>(h) / steps))};
        else
            area = {static_cast<int>(std::ceil((k - 1.0f) * static_cast<float>(w) / steps)), 0,
                    static_cast<int>(std::ceil(static_cast<float>(w) / steps)), h};
    }
    else if (mVertical)
        area = {0, static_cast<int>((1.0f - peak) * static_cast<float>(h)), w,
                static_cast<int>(static_cast<float>(h) * mPeakCursorRatio)};
    else
        area = {static_cast<int>(peak * static_cast<float>(w) - static_cast<float>(w) * mPeakCursorRatio), 0,
                static_cast<int>(static_cast<float>(w) * mPeakCursorRatio), h};
    // Mirrors within the component: an area from 25 to 50 in a height of 100 moves to 50 to 75.
    if (mInvert)
        area = mVertical ? area.withY(h - area.getBottom()) : area.withX(w - area.getRight());
    return area;
}

void ImageVuMeter::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Width and height are divisors further down, so an empty component has to leave here.
    if (w <= 0 || h <= 0)
        return;
    const float level = ClampedPosition(mLevel);
    const int n = mFrameCount;
    juce::Rectangle<int> area(0, 0, w, h);
    if (n <= 1)
    {
        if (mVertical)
        {
            // The level uncovers the picture without squeezing it, because the source rectangle
            // uses the same fractions as the target. At level 0.25 and height 100, the lowest 25
            // pixels are filled from the lowest 100 rows of a picture 400 high.
            const int c = static_cast<int>(level * static_cast<float>(h));
            area = {0, mInvert ? 0 : h - c, w, c};
        }
        else
        {
            const int c = static_cast<int>(level * static_cast<float>(w));
            area = {mInvert ? w - c : 0, 0, c, h};
        }
    }
    // mLevelFrame counts from 0, while the strip's pictures are asked for from 1.
    const auto picture = n > 1 ? GetImageFromStrip("fg-image", mLevelFrame + 1) : GetImage("fg-image");
    if (picture != nullptr && picture->isValid())
    {
        SmartComponent::Paint(g);
        const int pw = picture->getWidth();
        const int ph = picture->getHeight();
        g.drawImage(*picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                    pw * area.getX() / w, ph * area.getY() / h, pw * area.getWidth() / w,
                    ph * area.getHeight() / h);
    }
    const juce::Rectangle<int> peakArea = PeakArea();
    if (peakArea.isEmpty())
        return;
    if (!mPeakFrames.empty())
    {
        // A non-empty area with frames present means PeakArea has already checked mPeakFrame
        // against the vector, so the two methods must keep the same index rule.
        const auto& frame = mPeakFrames[static_cast<std::size_t>(mPeakFrame - 1)];
        if (frame.image != nullptr && frame.image->isValid())
            g.drawImage(*frame.image, peakArea.toFloat());
        return;
    }
    const auto peakPicture = GetImage("peak-image");
    if (peakPicture == nullptr || !peakPicture->isValid())
        return;
    const int pw = peakPicture->getWidth();
    const int ph = peakPicture->getHeight();
    // Integer division can reduce a thin marker's source to nothing: 5 * 10 / 100 is 0. At least
    // one source pixel is kept so that the marker still shows.
    g.drawImage(*peakPicture, peakArea.getX(), peakArea.getY(), peakArea.getWidth(), peakArea.getHeight(),
                pw * peakArea.getX() / w, ph * peakArea.getY() / h, std::max(1, pw * peakArea.getWidth() / w),
                std::max(1, ph * peakArea.getHeight() / h));
}

// ---------------------------------------------------------------- VuMeterClip

VuMeterClip::VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<std::uint32_t>& paramIds)
    : Button(name, true), IViewControlled(generator, paramIds, this)
{
}

// Stops the reset timer while the button it would switch off still exists.
VuMeterClip::~VuMeterClip()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> VuMeterClip::Create(const Node* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for vumeterclip " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // Roles are found by parameter name, not by position in the list. The ids are held in 64 bits
    // so that -1 can mean "not bound" without clashing with any 32-bit id.
    std::int64_t peakId = -1;
    std::int64_t modeId = -1;
    for (std::size_t i = 0; i < parameters.paramIds.size() && i < parameters.paramNames.size(); ++i)
    {
        if (parameters.paramNames[i] == "Reset Mode")
            modeId = parameters.paramIds[i];
        if (parameters.paramNames[i] == "Peak")
            peakId = parameters.paramIds[i];
    }
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    auto light = std::make_unique<VuMeterClip>(name, shared.mGenerator, parameters.paramIds);
    light->mPeakParamId = peakId;
    light->mResetModeParamId = modeId;
    light->SetToggleAttributes(toggle);
    light->SetToggle(true);
    const UIBuilderUtils::ElementReader element(node, shared);
    light->SetResetDelay(element.Int("reset-time", 0));
    light->mGlowMarginVertical = element.Float("glow-margin-vertical", 0.0f);
    light->mGlowMarginHorizontal = element.Float("glow-margin-horizontal", 0.0f);
    return light;
}

void VuMeterClip::StartReset(std::int32_t newDelayMs)
{
    mAutoReset = true;
    startTimer(std::max(0, mResetDelayMs));
    mResetDelayMs = newDelayMs;
}

// Zero or a negative delay turns the automatic reset off and drops a pending one; a lit lamp then
// waits for a click.
void VuMeterClip::SetResetDelay(std::int32_t milliseconds)
{
    if (milliseconds > 0)
        StartReset(milliseconds);
    else
    {
        mAutoReset = false;
        stopTimer();
        mResetDelayMs = milliseconds;
    }
}

void VuMeterClip::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void VuMeterClip::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", this,
        [&]
        {
            // The sign test must come first: cast to 32 bits, -1 would become 4294967295 and could
            // match a real id.
            if (mResetModeParamId >= 0 && paramId == static_cast<std::uint32_t>(mResetModeParamId))
            {
                mResetMode = GetParameterController(paramId)->GetItemIndex();
                static constexpr std::int32_t kDelays[] = {200, 0, 1500, 3000};
                // Mode 1 and values outside the table mean no timed reset, so the 0 in the table
                // is never used. The range is checked before the table is indexed.
                const bool timed = mResetMode >= 0 && mResetMode < 4 && mResetMode != 1;
                if (timed)
                    StartReset(kDelays[mResetMode]);
                else
                {
                    mAutoReset = false;
                    stopTimer();
                    mResetDelayMs = 0;
                }
                return;
            }
            // Without a bound peak parameter there is no level to watch.
            if (mPeakParamId < 0)
                return;
            // Reads the bound peak parameter whichever other parameter reported the change.
            const float value = GetParameterController(static_cast<std::uint32_t>(mPeakParamId))->GetValue();
            if (value >= kClipThreshold)
            {
                // While clipping lasts, a pending reset is cancelled. The delay therefore counts
                // from the first value back below the threshold, and later values don't restart it
                // because a running timer is left alone.
                stopTimer();
                mClipped = true;
                SetToggleState(true);
            }
            else if (mClipped && mAutoReset && !isTimerRunning())
                startTimer(std::max(0, mResetDelayMs));
        });
}

void VuMeterClip::timerCallback()
{
    mClipped = false;
    SetToggleState(false);
    // The timer would otherwise repeat; one reset is enough until the next clip.
    stopTimer();
}

// A press only ever puts the light out. The button's own mouse handling is not called, so a click
// can't switch it on.
void VuMeterClip::mouseDown(const juce::MouseEvent&)
{
    mClipped = false;
    SetToggleState(false);
}

// Left empty on purpose of the same rule: releasing the mouse must not reach the button's toggle
// handling.
void VuMeterClip::mouseUp(const juce::MouseEvent&) {}

// Leaves room for a glow on two opposite sides. With width 40 and a vertical margin of 0.25, the
// picture is 20 wide and starts at 10. The vertical margin wins if both are set, and one of 0.5 or
// more leaves no area, so Paint draws nothing.
juce::Rectangle<int> VuMeterClip::PictureArea() const
{
    const int w = getWidth();
    const int h = getHeight();
    if (mGlowMarginVertical > 0.0f)
    {
        const int t = static_cast<int>((1.0f - 2.0f * mGlowMarginVertical) * static_cast<float>(w));
        return {(w - t) / 2, 0, t, h};
    }
    if (mGlowMarginHorizontal > 0.0f)
    {
        const int t = static_cast<int>((1.0f - 2.0f * mGlowMarginHorizontal) * static_cast<float>(h));
        return {0, (h - t) / 2, w, t};
    }
    return getLocalBounds();
}

void VuMeterClip::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Rectangle<int> area = PictureArea();
    if (w <= 0 || h <= 0 || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    // The button paints for the component's full size, so its drawing is scaled first and then
    // moved into the area. With width 40 and an area 20 wide at 10, the right edge lands at 40 *
    // 0.5 + 10 = 30. The saved state removes the transform afterwards.
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(area.getWidth()) / static_cast<float>(w),
                                                static_cast<float>(area.getHeight()) / static_cast<float>(h))
                       .translated(static_cast<float>(area.getX()), static_cast<float>(area.getY())));
    Button::Paint(g);
}

} // namespace Velkaro::JuceVelkaroLib
