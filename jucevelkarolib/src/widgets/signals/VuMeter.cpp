/*
 * Draws a level meter, with an optional falling peak marker, and a simple light whose brightness
 * follows a parameter. In the meter, parameter changes and timer ticks both end in Update, which
 * moves level and peak one step and asks for a repaint if something visible changed; Paint then
 * draws the stored state without altering it. Images come either as a single picture or as a strip
 * of frames, and mFrameCount decides between the two throughout. Create has to set that count
 * before the images are loaded.
 */
#include "jucevelkarolib/src/widgets/signals/VuMeter.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/math/mapping/VuMeterMapping.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Smaller movements of level or peak do not count as a change, so a resting meter causes no
// repaints.
constexpr float kMeterMoveEpsilon = 0.00001f;

// A level that is not a number counts as silence, so no NaN reaches an
// integer conversion.
float FiniteLevel(float level)
{
    return std::isfinite(level) ? level : 0.0f;
}

// Zero-based frame for a level: with 10 frames, 0.55 gives 5, and 1.0 gives 10, which is clamped
// to 9. The frame count must be at least 1, because std::clamp needs its upper bound not to lie
// below the lower one.
int MeterFrameIndex(int frames, float level)
{
    return std::clamp(static_cast<int>(static_cast<float>(frames) * FiniteLevel(level)), 0, frames - 1);
}

// Puts the frame number before the extension: "a/b.png" with frame 5 becomes "a/b5.png". A dot
// inside a directory name is no extension, so "a.x/b" becomes "a.x/b5".
std::string StripFramePath(const std::string& path, int frame)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + std::to_string(frame);
    return path.substr(0, dot) + std::to_string(frame) + path.substr(dot);
}

// The current parameter wins over the listed ones, of which just the first is used. With neither,
// the result is 0xFFFFFFFF.
std::uint32_t SingleId(const DeclarativeUI::ParametersAttributes& attributes)
{
    return attributes.currentParamId != -1
               ? static_cast<std::uint32_t>(attributes.currentParamId)
               : (attributes.paramIds.empty() ? 0xFFFFFFFFu : attributes.paramIds.front());
}

} // namespace

// Loads the meter's images after construction.
class VuMeterImageLoader
{
public:
    // Relies on mFrameCount and mVertical being set already. An image that is named but cannot be
    // loaded ends in an exception, so a meter is not returned half equipped.
    static void Load(VuMeter& meter, const std::string& fgPath, const std::string& peakAttribute, int overlap)
    {
        const std::string name = meter.getName().toStdString();
        const int n = meter.mFrameCount;
        if (!fgPath.empty())
        {
            if (n > 1)
            {
                if (!meter.SetImageStrip("fg-image", fgPath))
                    ThrowCException("Can't find image strip " + fgPath + " for vumeter " + name,
                                    {VuMeter::kSource});
            }
            else if (!meter.AddImage("fg-image", fgPath, true))
                ThrowCException("Can't find image " + fgPath + " for vumeter " + name, {VuMeter::kSource});
        }
        std::string peak = peakAttribute;
        // Without a peak image of its own, the meter uses the last frame of the strip, or the
        // foreground image itself if there is no strip.
        if (peak.empty())
            peak = n > 1 ? StripFramePath(fgPath, n) : fgPath;
        if (peak.empty())
            return;
        // The path is tried as a single picture first. If that fails it is taken as the base path
        // of a strip, which makes sense just for meters with at least two frames.
        if (meter.AddImage("peak-image", peak, true))
            return;
        if (n < 2 || !meter.SetImageStrip("peak-image", peak))
            ThrowCException("Can't find image " + peak + " for vumeter " + name, {VuMeter::kSource});
        meter.mPeakStripPath = peak;
        // The lowest frame has no peak segment, hence n - 1 entries, with segment i showing strip
        // image i + 1. The walk starts at the highest segment because y grows downwards, so in a
        // vertical meter that one sits at the top with start 0. Each next start is moved back by
        // the overlap.
        std::vector<VuMeter::PeakSegment> segments(static_cast<std::size_t>(n - 1));
        float total = 0.0f;
        for (int i = n - 2; i >= 0; --i)
        {
            VuMeter::PeakSegment& segment = segments[static_cast<std::size_t>(i)];
            segment.image = meter.GetImageFromStrip("peak-image", i + 1);
            int w = 0;
            int h = 0;
            if (segment.image != nullptr)
            {
                w = segment.image->getWidth();
                h = segment.image->getHeight();
            }
            segment.size = static_cast<float>(meter.mVertical ? h : w);
            segment.start = total;
            total += segment.size - static_cast<float>(overlap);
        }
        // Turns pixels into fractions of the total length, so the segments scale with the
        // component. Three segments of 20 with an overlap of 5 start at 0, 15 and 30 and total 45,
        // which gives starts of 0, 1/3 and 2/3 and a size of about 0.44.
        if (total > 0.0f)
            for (auto& segment : segments)
            {
                segment.start /= total;
                segment.size /= total;
            }
        meter.mPeakSegments = std::move(segments);
    }
};

VuMeter::VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 std::uint32_t paramId, const Settings& s)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mVertical(s.vertical),
      mInvert(s.invert), mGoBackToZero(s.goBackToZero), mFallTicks(s.timeToZeroMs / kStepMs),
      mShowPeak(s.showPeak), mPeakCursorSize(s.peakCursorSize), mHoldTicks(s.timeShowPeakMs / kStepMs),
      mUseParamMapping(s.useParamMapping), mEdgeSize(s.edgeSize)
{
    // Only a falling level or a peak marker needs ticks; otherwise the meter moves on parameter
    // changes alone.
    if (mGoBackToZero || mShowPeak)
        startTimer(kStepMs);
}

// Ends the ticks before the members used by Update are destroyed.
VuMeter::~VuMeter()
{
    stopTimer();
}

// Collects the settings, constructs the meter and then loads its images, in that order because the
// loader works on a finished component and takes its name for error messages.
std::unique_ptr<SmartComponent> VuMeter::Create(const Node* node, const std::string& name,
                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for vumeter " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    auto find = [&](const char* a) { return reader.Find(a); };
    auto boolean = [&](const char* a, bool fallback)
    {
        const auto* found = find(a);
        return found != nullptr ? xml_tools::GetBool(found, element) : fallback;
    };
    auto number = [&](const char* a, int fallback) { return reader.Int(a, fallback); };
    auto path = [&](const char* a)
    {
        const auto* found = find(a);
        return found != nullptr
                   ? UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*found), shared.mTextConstants)
                   : std::string();
    };
    Settings s;
    s.vertical = !boolean("horizontal", false);
    s.invert = boolean("invert", false);
    s.goBackToZero = boolean("go-back-to-zero", true);
    s.timeToZeroMs = number("time-to-zero", 400);
    // The cursor size and hold time are read just when "show-peak" is present; without it the
    // defaults of Settings apply.
    if (find("show-peak") != nullptr)
    {
        s.showPeak = boolean("show-peak", false);
        s.peakCursorSize = number("peak-cursor-size", 3);
        s.timeShowPeakMs = number("time-show-peak", 400);
    }
    s.edgeSize = number("edge-size", 4);
    s.useParamMapping = boolean("use-param-mapping", false);
    auto meter = std::make_unique<VuMeter>(name, shared.mGenerator, SingleId(parameters), s);
    const std::string fg = path("fg-image");
    // Must precede the loader call, which branches on this count. Without "image-nb" a foreground
    // image counts as one frame and no image as zero.
    meter->mFrameCount = number("image-nb", fg.empty() ? 0 : 1);
    VuMeterImageLoader::Load(*meter, fg, path("peak-image"), number("peak-image-overlap", 0));
    if (const auto* edge = find("edge-color"))
        meter->mEdgeColour = VColour::GetColourFromAttribute(edge, shared);
    return meter;
}

float VuMeter::LevelOfAmplitude(float amplitude)
{
    return MappingTools::MeterLevelOfAmplitude(amplitude);
}

// Reads the bound parameter and converts it to a level; a meter without a controller shows 0. By
// default the value is taken as an amplitude, while with mUseParamMapping it is placed within the
// parameter's range: a plain value of -15 in a range from -60 to 0 gives 0.75.
float VuMeter::LevelFromValue()
{
    if (GetBindingCount() == 0 || !GetBinding(0).controller)
        return 0.0f;
    DeclarativeUI::IParameterController* controller = GetParameterController(kNoParamId);
    const float v = controller->GetValue();
    if (!mUseParamMapping)
        return FiniteLevel(LevelOfAmplitude(v));
    const MappingTools::ParamMapping mapping = controller->GetMapping();
    const float range = mapping.mMax - mapping.mMin;
    // An empty range has no places in it and would divide by zero.
    if (!(range != 0.0f))
        return 0.0f;
    // The plain value's place in the range, so a range that does not start
    // at 0 still fills the meter from its minimum.
    return FiniteLevel((mapping.NormalizedToPlain(v) - mapping.mMin) / range);
}

// The counter goes up even while the component is hidden; just the repaint itself depends on
// visibility.
void VuMeter::RequestRepaint()
{
    ++mRepaintRequests;
    if (isShowing())
        repaint();
}

void VuMeter::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [&]
                                    {
                                        // With a peak marker the new value is also kept as the
                                        // target that Update eases the level towards.
                                        if (mShowPeak)
                                            mTargetLevel = LevelFromValue();
                                        Update();
                                    });
}

void VuMeter::timerCallback()
{
    DeclarativeUI::GuardGuiCallback("timerCallback", this, [&] { Update(); });
}

// Advances the meter by one step. Timer ticks and parameter changes both call it, so the
// countdowns count calls rather than pure time. Level and peak share mFallStep: the last
// assignment within a call decides how far both of them fall.
void VuMeter::Update()
{
    const int n = mFrameCount;
    const int z = mFallTicks;
    bool repaintNeeded = false;
    const float before = mLevel;
    // A rise is followed at once, a fall covers a fifth of the remaining distance per call: from
    // 1.0 towards 0 the level passes 0.8 and then 0.64.
    if (mShowPeak)
        mLevel = mLevel > mTargetLevel ? mLevel + 0.2f * (mTargetLevel - mLevel) : mTargetLevel;
    if (n >= 2)
    {
        // mLevelFrame is one-based, as the strip's images are. A strip looks different just when
        // the frame number changes, so small movements are ignored by this check.
        const int frame = MeterFrameIndex(n, mLevel) + 1;
        if (frame != mLevelFrame)
        {
            mLevelFrame = frame;
            repaintNeeded = true;
        }
    }
    else if (std::fabs(mLevel - before) > kMeterMoveEpsilon)
        repaintNeeded = true;

    if (mShowPeak)
    {
        const float l = mLevel;
        // A new maximum moves the peak and restarts its countdown, which covers hold and fall
        // together. With 10 hold and 20 fall steps it starts at 30, and the peak stays put until
        // the count is down to 20.
        if (l > mPeak)
        {
            mPeak = std::clamp(l, 0.0f, 1.0f);
            mPeakSegmentIndex = n >= 1 ? MeterFrameIndex(n, mPeak) - 1 : -1;
            mPeakCountdown = mHoldTicks + z;
            mFallStep = z > 0 ? (mPeak - l) / static_cast<float>(z) : mPeak - l;
        }
        else
        {
            // Spreads the distance to the level over the steps that remain, recomputed in each
            // call because the level moves meanwhile. A peak of 0.8 over a level of 0.2 with 6
            // steps left falls by 0.1.
            const int divisor = z > 0 ? std::min(mPeakCountdown, z) : 0;
            // A fall over no steps is an immediate fall.
            mFallStep = divisor > 0 ? (mPeak - l) / static_cast<float>(divisor) : mPeak - l;
        }
    }
    --mLevelCountdown;
    --mPeakCountdown;

    const float x = LevelFromValue();
    const float prior = mLevel;
    if (mGoBackToZero)
    {
        // A higher value lifts the level at once and restarts its fall. The first step is
        // subtracted in the same call: 0.8 with 20 fall steps leaves 0.76. While the value stays
        // at 0.8, later calls repeat this and end at 0.76 again, so nothing appears to move.
        if (x > mLevel)
        {
            mLevel = x;
            mLevelCountdown = z;
            mFallStep = x / static_cast<float>(z > 0 ? z : 1);
        }
        if (mLevelCountdown >= 0)
        {
            mLevel -= mFallStep;
            // Clamps at zero and ends the countdown, so the level does not fall below the bottom.
            if (mLevel < 0.0f)
            {
                mLevel = 0.0f;
                mLevelCountdown = -1;
            }
        }
    }
    else
        mLevel = x;
    if (std::fabs(mLevel - prior) > kMeterMoveEpsilon)
        repaintNeeded = true;

    // The peak falls just during the last z counts; larger counts are the hold time, negative ones
    // mean the fall is over.
    if (mShowPeak && mPeakCountdown >= 0 && mPeakCountdown <= z)
    {
        const float peakBefore = mPeak;
        const int segmentBefore = mPeakSegmentIndex;
        mPeak -= mFallStep;
        if (!(mPeak > 0.0f))
        {
            mPeak = 0.0f;
            mPeakCountdown = -1;
        }
        else if (mPeakCountdown == 0)
        {
            mFallStep = (mPeak - mLevel) / static_cast<float>(z > 0 ? z : 1);
            mPeakCountdown = 1;
        }
        if (n >= 2)
        {
            mPeakSegmentIndex = MeterFrameIndex(n, mPeak) - 1;
            if (mPeakSegmentIndex != segmentBefore)
                repaintNeeded = true;
        }
        else if (std::fabs(mPeak - peakBefore) > kMeterMoveEpsilon)
            repaintNeeded = true;
    }
    if (repaintNeeded)
        RequestRepaint();
}

// Turns the cursor size from pixels into a fraction of the meter's length at loading time, so the
// cursor grows with the component: 3 pixels of 150 become 0.02. Without a length yet, the fraction
// keeps its previous value.
void VuMeter::UpdateAfterChildrenLoading()
{
    const int length = mVertical ? getHeight() : getWidth();
    if (length > 0)
        mRelativeCursorSize = static_cast<float>(mPeakCursorSize) / static_cast<float>(length);
}

void VuMeter::UpdateChildBounds()
{
    // Segment images are fetched from the strip again on a bounds change, while their fractional
    // positions stay valid at the new size.
    if (!mPeakStripPath.empty())
        for (std::size_t i = 0; i < mPeakSegments.size(); ++i)
            mPeakSegments[i].image = GetImageFromStrip("peak-image", static_cast<int>(i) + 1);
    mEdgePixels = std::max(1, static_cast<int>(static_cast<float>(mEdgeSize) * GetScale()));
}

// The part of the component that the level fills. A strip fills it completely, since the frame
// itself shows the level. Otherwise a vertical meter grows from the bottom: height 200 and level
// 0.25 give y 150 and height 50, or y 0 when inverted. A horizontal one grows from the left, or
// from the right when inverted.
juce::Rectangle<int> VuMeter::LevelArea(float v) const
{
    const int w = getWidth();
    const int h = getHeight();
    if (mFrameCount >= 2)
        return {0, 0, w, h};
    if (mVertical)
    {
        const int c = static_cast<int>(v * static_cast<float>(h));
        return {0, mInvert ? 0 : h - c, w, c};
    }
    const int c = static_cast<int>(v * static_cast<float>(w));
    return {mInvert ? w - c : 0, 0, c, h};
}

void VuMeter::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The divisions by width and height below need both to be positive.
    if (w <= 0 || h <= 0)
        return;
    const float v = std::clamp(FiniteLevel(mLevel), 0.0f, 1.0f);
    const juce::Rectangle<int> area = LevelArea(v);
    const auto image = mFrameCount >= 2 ? GetImageFromStrip("fg-image", mLevelFrame) : GetImage("fg-image");
    if (image != nullptr && image->isValid())
    {
        SmartComponent::Paint(g);
        const int iw = image->getWidth();
        const int ih = image->getHeight();
        // Cuts the matching part out of the image instead of squeezing all of it into the area.
        // For an image 400 high in a meter 200 high, the area at y 150 with height 50 shows the
        // source rows from 300 on, 100 of them.
        g.drawImage(*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), iw * area.getX() / w,
                    ih * area.getY() / h, iw * area.getWidth() / w, ih * area.getHeight() / h);
    }
    else
    {
        g.setColour(GetBackgroundColour());
        g.fillRect(area);
        // Draws the edge as a strip at the moving end of the bar, inside the filled area, and on
        // the side that depends on direction and inversion.
        if (mEdgeColour.getAlpha() != 0 && area.getWidth() > 0 && area.getHeight() > 0)
        {
            g.setColour(mEdgeColour);
            const int e = std::max(1, mEdgePixels);
            if (mVertical)
                g.fillRect(0, mInvert ? area.getHeight() - e : area.getY(), w, e);
            else
                g.fillRect(mInvert ? area.getX() : area.getWidth() - e, 0, e, h);
        }
    }

    const float peak = std::clamp(FiniteLevel(mPeak), 0.0f, 1.0f);
    // A peak at or below the level would lie inside the bar, so it is not drawn.
    if (!mShowPeak || !(peak > v))
        return;
    const int s = mPeakSegmentIndex;
    if (!mPeakSegments.empty())
    {
        // Segment s belongs to the one-based frame s + 2, so a level frame that has reached that
        // number already covers it. An index of -1 stands for the lowest frame, which has no
        // segment.
        if (s < 0 || s + 2 <= mLevelFrame || static_cast<std::size_t>(s) >= mPeakSegments.size())
            return;
        const PeakSegment& segment = mPeakSegments[static_cast<std::size_t>(s)];
        if (segment.image == nullptr || !segment.image->isValid())
            return;
        const juce::Rectangle<float> target =
            mVertical ? juce::Rectangle<float>(0.0f, std::trunc(segment.start * static_cast<float>(h)),
                                               static_cast<float>(w),
                                               std::ceil(segment.size * static_cast<float>(h)))
                      : juce::Rectangle<float>(std::trunc(segment.start * static_cast<float>(w)), 0.0f,
                                               std::ceil(segment.size * static_cast<float>(w)),
                                               static_cast<float>(h));
        g.drawImage(*segment.image, target);
        return;
    }
    juce::Rectangle<int> rect;
    if (mFrameCount >= 2)
    {
        if (s < 0 || s + 2 <= mLevelFrame)
            return;
        // Without segment images, one step of the strip is marked. Five frames give a step of
        // 0.25; at height 200 and s = 1 the mark starts at y 100 and is 50 high.
        const float step = 1.0f / static_cast<float>(mFrameCount - 1);
        rect =
            mVertical
                ? juce::Rectangle<int>(0,
                                       static_cast<int>(std::ceil((1.0f - static_cast<float>(s + 1) * step) *
                                                                  static_cast<float>(h))),
                                       w, static_cast<int>(std::ceil(step * static_cast<float>(h))))
                : juce::Rectangle<int>(
                      static_cast<int>(std::ceil(static_cast<float>(s + 1) * static_cast<float>(w) * step)),
                      0, static_cast<int>(std::ceil(step * static_cast<float>(w))), h);
    }
    else
        rect =
            mVertical
                ? juce::Rectangle<int>(0, static_cast<int>((1.0f - peak) * static_cast<float>(h)), w,
                                       static_cast<int>(static_cast<float>(h) * mRelativeCursorSize))
                : juce::Rectangle<int>(static_cast<int>(peak * static_cast<float>(w) -
                                                        static_cast<float>(w) * mRelativeCursorSize),
                                       0, static_cast<int>(static_cast<float>(w) * mRelativeCursorSize), h);
    // The peak image is cropped to the marker's position in the same way as the foreground.
    // Integer division can round a thin marker's source size down to 0, hence the minimum of one
    // pixel.
    const auto peakImage = GetImage("peak-image");
    if (peakImage != nullptr && peakImage->isValid())
    {
        const int iw = peakImage->getWidth();
        const int ih = peakImage->getHeight();
        g.drawImage(*peakImage, rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight(),
                    iw * rect.getX() / w, ih * rect.getY() / h, std::max(1, iw * rect.getWidth() / w),
                    std::max(1, ih * rect.getHeight() / h));
    }
    else
    {
        g.setColour(GetBackgroundColour());
        g.fillRect(rect);
    }
}

// ---------------------------------------------------------------- Led

Led::Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
         std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

// The image is optional, but one that is named and cannot be loaded throws. Without it, Paint
// draws ellipses.
std::unique_ptr<SmartComponent> Led::Create(const Node* node, const std::string& name,
                                            DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for led " + name, {"Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto led = std::make_unique<Led>(name, shared.mGenerator, SingleId(parameters));
    if (const auto* image = node->first_attribute("image"))
    {
        const std::string path =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*image), shared.mTextConstants);
        if (!path.empty() && !led->AddImage("image", path, true))
            ThrowCException("Can't find image " + path + " for Led " + name, {"Create", 77});
    }
    return led;
}

void Led::OnParameterChanged(std::uint32_t)
{
    // Until the first change arrives, Paint draws nothing, so an unset value does not show up as a
    // dark light.
    mHasValue = true;
    repaint();
}

// Maps a value to an alpha from 0 to 255: 0.5 gives 127, as 127.998 is cut off. The negated
// comparison sends NaN to 0 along with zero and negative values.
int Led::InnerAlpha(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<int>(value * 255.996f);
}

void Led::Paint(juce::Graphics& g)
{
    if (!mHasValue || GetBindingCount() == 0 || !GetBinding(0).controller)
        return;
    const float v = GetParameterController(kNoParamId)->GetValue();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const auto image = GetImage("image");
    if (image != nullptr && image->isValid())
    {
        SmartComponent::Paint(g);
        // The value acts as the image's opacity, with non-finite values taken as 0.
        g.setOpacity(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f));
        g.drawImage(*image, getLocalBounds().toFloat());
        return;
    }
    g.setColour(GetBackgroundColour());
    g.fillEllipse(0.0f, 0.0f, w, h);
    g.setColour(GetForegroundColour().withAlpha(static_cast<juce::uint8>(InnerAlpha(v))));
    // The inset is 0.15 of the width on all four sides, which keeps the rim even when the light is
    // not square. At 20 by 30 the inner ellipse starts at 3, 3 and measures 14 by 24.
    g.fillEllipse(0.15f * w, 0.15f * w, 0.7f * w, h - 0.3f * w);
}

} // namespace Velkaro::JuceVelkaroLib
