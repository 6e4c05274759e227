/*
 * Draws a ruler whose horizontal axis counts sequencer steps, and builds the variant that an XML
 * element asks for. Create reads the attributes and picks a fixed, parameter-chosen or switchable
 * ruler. A resize or a new resolution decides which graduation levels have room and caches this in
 * two flag arrays. Painting then classes each visible step with GraduationLevel and looks up its
 * flags, so the flags must be refreshed before a repaint whenever width, step count or resolution
 * changes. The step count lives in the inherited mMaxTime.
 */
#include "jucevelkarolib/src/widgets/scopes/SyncedTimeRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Alpha of the grid line below the band, by graduation level.
constexpr float kSyncedRulerLineOpacity[SyncedTimeRuler::kLevelCount] = {0.5f, 0.4f, 0.3f, 0.25f, 0.2f};
// Ticks stay this many pixels apart within 70 % of the width.
constexpr int kSyncedRulerTickSpacing = 30;

// Whole beats in the content, four per bar plus those completed in the last partial bar. With 40
// steps at 16 per bar this gives 2 * 4 + floor(8 / 4) = 10. The resolution must not be 0, so
// callers test IsSupportedResolution first.
int SyncedRulerBeats(int steps, int resolution)
{
    const int bars = steps / resolution;
    return bars * 4 + static_cast<int>(std::floor(static_cast<float>(steps % resolution) /
                                                  (static_cast<float>(resolution) * 0.25f)));
}

// The count of level-3 graduations the label and tick rules weigh.
int SyncedRulerFineCount(int steps, int resolution)
{
    if (resolution == 12 || resolution == 16)
        return steps;
    // Here only the even steps reach level 3; the odd ones are level 4 and are weighed separately
    // against the full step count.
    if (resolution == 24 || resolution == 32)
        return steps / 2;
    // Resolution 4 ends up here, and a count of 0 passes the room test. The level 3 flag this
    // turns on has no effect, as its steps are all bars or beats.
    return 0;
}

} // namespace

SyncedTimeRuler::SyncedTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution,
                                 int length)
    : TimeRuler(name, 0.0f, rulerHeight, defaultZoom), mResolution(resolution), mLength(length)
{
    // A zoom ceiling below 1 would leave the ruler no width at all.
    mMaxZoom = std::max(1, length);
    // The inherited time axis is measured in steps, so a length of 64 makes mMaxTime 64.
    mMaxTime = static_cast<float>(length);
}

bool SyncedTimeRuler::IsSupportedResolution(int resolution)
{
    // This test guards the divisions elsewhere: each listed value gives a quarter of at least 1,
    // so GraduationLevel can take remainders by it.
    return std::find(kResolutions.begin(), kResolutions.end(), resolution) != kResolutions.end();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
SyncedTimeRuler::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for syncedtimeruler " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const auto find = [&](const char* attribute) { return element.Find(attribute); };
    const auto evaluate = [&](const UIBuilderUtils::Attribute* attribute)
    { return UIBuilderUtils::EvaluateExpression(attribute->value(), numbers); };
    const auto* rulerHeight = find("ruler_height");
    if (rulerHeight == nullptr)
        ThrowCException("Time Ruler - undefined ruler height", {kSource});
    const auto* length = find("length");
    if (length == nullptr)
        ThrowCException("Synced Time Ruler - undefined length", {kSource});
    // Either form of binding counts: a param attribute on the element itself or a multiple_params
    // child. It decides whether the resolution may be left out and which class is built.
    const bool bound =
        node->first_attribute("param") != nullptr || node->first_node("multiple_params") != nullptr;
    const auto* defaultZoom = find("default_zoom");
    const float zoom = defaultZoom != nullptr ? static_cast<float>(evaluate(defaultZoom)) : 1.0f;
    const auto* resolutionAttribute = find("resolution");
    if (resolutionAttribute == nullptr && !bound)
        ThrowCException("Synced Time Ruler - undefined resolution", {kSource});
    // A bound ruler without resolution graduates sixteenths rather than
    // dividing by zero.
    const int resolution =
        resolutionAttribute != nullptr ? static_cast<int>(evaluate(resolutionAttribute)) : 16;
    const int height = static_cast<int>(evaluate(rulerHeight));
    const int steps = static_cast<int>(evaluate(length));

    std::unique_ptr<SyncedTimeRuler> ruler;
    if (!bound)
    {
        if (!IsSupportedResolution(resolution))
            ThrowCException("Synced Time Ruler - unsupported resolution " + std::to_string(resolution),
                            {kSource});
        ruler = std::make_unique<SyncedTimeRuler>(name, height, zoom, resolution, steps);
    }
    else
    {
        // An empty id list means that the element names a single parameter, found in
        // currentParamId, where a negative value stands for none. A non-empty list selects the
        // switchable ruler.
        const auto parameters =
            DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
        if (parameters.paramIds.empty())
        {
            if (parameters.currentParamId < 0)
                ThrowCException("Synced Time Ruler - undefined parameter", {kSource});
            auto controlled = std::make_unique<SyncedTimeRulerControlled>(
                name, height, zoom, steps, shared.mGenerator,
                static_cast<std::uint32_t>(parameters.currentParamId));
            // The constructor starts at 32 steps per bar, so the parameter's present value is
            // applied at once instead of waiting for its first change. The resolution attribute
            // plays no part in this variant.
            controlled->OnParameterChanged(static_cast<std::uint32_t>(parameters.currentParamId));
            ruler = std::move(controlled);
        }
        else
        {
            if (!IsSupportedResolution(resolution))
                ThrowCException("Synced Time Ruler - unsupported resolution " + std::to_string(resolution),
                                {kSource});
            ruler = std::make_unique<SyncableTimeRuler>(name, height, zoom, resolution, steps,
                                                        shared.mGenerator, parameters.paramIds);
        }
    }
    if (const auto* reset = find("zoom_reset"))
    {
        // The automatic reset is read only when zoom_reset is present; on its own, auto_zoom_reset
        // is ignored.
        ruler->mZoomReset = xml_tools::GetBool(reset, name);
        if (const auto* autoReset = find("auto_zoom_reset"))
            ruler->mAutoZoomReset = xml_tools::GetBool(autoReset, name);
    }
    // Text without a leading number parses as 0, which the lower bound turns into 1.
    if (const auto* maxZoom = find("max-synced-zoom"))
        ruler->mMaxZoom = std::max(1, static_cast<int>(std::strtol(maxZoom->value(), nullptr, 10)));
    return ruler;
}

// ---------------------------------------------------------------- graduation

int SyncedTimeRuler::GraduationLevel(int resolution, int step)
{
    const int r = resolution;
    if (step % r == 0)
        return 0;
    // q is the number of steps in a beat and s the position inside it. At 16 per bar, step 20
    // gives q = 4 and s = 0, a beat. At 4 per bar q is 1, so s is always 0 and the division below,
    // which would yield 0, is never reached.
    const int q = r / 4;
    const int s = (step % r) % q;
    if (s == 0)
        return 1;
    if (r == 6 || r == 8)
        return 2;
    // Triplet resolutions split the beat in three, the others in four. For 12 and 16 this makes c
    // = 1, so every remaining step is level 3. For 24 and 32 it makes c = 2, which leaves odd
    // positions at level 4.
    const int c = q / (r % 3 == 0 ? 3 : 4);
    return s % c == 0 ? 3 : 4;
}

// Bars, beats and subdivisions are counted from 1. At resolution 16, step 21 is in bar 21 / 16 + 1
// = 2 with m = 5, hence beat floor(5 / 4) + 1 = 2 and s = 1, giving "2.2.2".
std::string SyncedTimeRuler::FormatStepLabel(int resolution, int step)
{
    const int r = resolution;
    if (!IsSupportedResolution(r))
        return {};
    const std::string bar = std::to_string(step / r + 1);
    const int m = step % r;
    if (m == 0)
        return bar;
    switch (r)
    {
    case 4:
        return bar + "." + std::to_string(m + 1);
    case 8:
        return m % 2 != 0 ? std::string() : bar + "." + std::to_string(m / 2 + 1);
    case 6:
        return {};
    default:
        break;
    }
    const int beat =
        static_cast<int>(std::floor(static_cast<float>(m) / (static_cast<float>(r) * 0.25f))) + 1;
    const int s = m % (r / 4);
    std::string text = bar + "." + std::to_string(beat);
    if (s == 0)
        return text;
    if (r == 16 || r == 12)
        return text + "." + std::to_string(s + 1);
    // At 24 and 32 per bar only every second position is numbered. At 32, step 10 has s = 2 and
    // reads "1.2.2", while step 11 has s = 3 and stays blank.
    if (s % 2 != 0)
        return {};
    return text + "." + std::to_string(s / 2 + 1);
}

std::pair<int, int> SyncedTimeRuler::LabelWidths() const
{
    const juce::Font font = GetFont();
    return {static_cast<int>(std::ceil(font.getStringWidthFloat("XX.X"))),
            static_cast<int>(std::ceil(font.getStringWidthFloat("X.X.X")))};
}

// Levels are granted from coarse to fine, and the first that does not fit ends the search, so a
// finer label never appears without the coarser ones. Take 64 steps at 16 per bar with label
// widths of 25 and 30 pixels: bar labels need 4 * 25 = 100 pixels within 85 % of the width, beats
// 16 * 25 = 400 within 30 %, and subdivisions 64 * 30 = 1920 within 30 %, so widths of about 118,
// 1334 and 6400.
void SyncedTimeRuler::UpdateLabelLevels()
{
    mLabelLevels.fill(false);
    const int r = mResolution;
    if (!IsSupportedResolution(r))
        return;
    const int n = static_cast<int>(mMaxTime);
    const float W = static_cast<float>(getWidth());
    const auto [shortWidth, longWidth] = LabelWidths();
    const auto wS = static_cast<float>(shortWidth);
    const auto wL = static_cast<float>(longWidth);
    if (!(static_cast<float>(n / r) * wS <= 0.85f * W))
        return;
    mLabelLevels[0] = true;
    if (!(static_cast<float>(SyncedRulerBeats(n, r)) * wS <= 0.3f * W))
        return;
    mLabelLevels[1] = true;
    if (r == 8 || r == 6)
    {
        mLabelLevels[2] = wS * mMaxTime <= 0.3f * W;
        return;
    }
    if (!(static_cast<float>(SyncedRulerFineCount(n, r)) * wL <= 0.3f * W))
        return;
    mLabelLevels[3] = true;
    if (r == 24 || r == 32)
        mLabelLevels[4] = wL * mMaxTime <= 0.3f * W;
}

// Works like the label rule but with a fixed spacing, and bar ticks stay on whatever the width.
// For 64 steps at 16 per bar, beat ticks need 16 * 30 = 480 pixels within 70 % of the width, so
// about 686, and level 3 ticks need about 2743.
void SyncedTimeRuler::UpdateTickLevels(int width)
{
    mTickLevels.fill(false);
    mTickLevels[0] = true;
    const int r = mResolution;
    if (!IsSupportedResolution(r))
        return;
    const int n = static_cast<int>(mMaxTime);
    const float room = 0.7f * static_cast<float>(width);
    const auto fits = [room](int count)
    { return static_cast<float>(count * kSyncedRulerTickSpacing) <= room; };
    if (!fits(SyncedRulerBeats(n, r)))
        return;
    mTickLevels[1] = true;
    if (r == 8 || r == 6)
    {
        mTickLevels[2] = fits(n);
        return;
    }
    if (!fits(SyncedRulerFineCount(n, r)))
        return;
    mTickLevels[3] = true;
    if (r == 24 || r == 32)
        mTickLevels[4] = fits(n);
}

void SyncedTimeRuler::UpdateChildBounds()
{
    TimeRuler::UpdateChildBounds();
    UpdateLabelLevels();
    UpdateTickLevels(getWidth());
}

void SyncedTimeRuler::Paint(juce::Graphics& g)
{
    PaintSynced(g);
}

void SyncedTimeRuler::PaintSynced(juce::Graphics& g)
{
    const int W = getWidth();
    const float H = static_cast<float>(getHeight());
    const float B = H * mRulerHeightRatio;
    // The band is filled before the check below, so a ruler with no steps or an unsupported
    // resolution still shows its background.
    g.setColour(GetBackgroundColour());
    g.fillRect(0, 0, W, static_cast<int>(B));
    const juce::Font font = GetFont();
    g.setFont(font);
    const int textHeight = static_cast<int>(font.getHeight() * 1.5f);
    const auto [shortWidth, longWidth] = LabelWidths();
    const int labelWidth = std::max(shortWidth, longWidth);
    if (!(mMaxTime > 0.0f) || !IsSupportedResolution(mResolution))
        return;
    const int Q = static_cast<int>(B);
    // Ticks take the top quarter of the band and labels the rest, with the text box cut to what
    // remains.
    const int R = Q / 4;
    const int boxHeight = std::min(textHeight, Q - R);
    const float p = static_cast<float>(W) / mMaxTime;
    const int r = mResolution;
    const juce::Colour foreground = GetForegroundColour();
    const auto drawLabel = [&](int step, int x)
    {
        g.setColour(foreground);
        g.drawFittedText(FormatStepLabel(r, step), x, R, labelWidth, boxHeight,
                         juce::Justification::centredLeft, 1);
    };
    // Only the steps whose tick or label reaches the clip are visited, so a
    // long content costs what its visible part costs.
    const juce::Rectangle<int> clip = g.getClipBounds();
    // A label extends to the right of its step, so the search starts one label width before the
    // clip. With 10 pixels per step, 30-pixel labels and a clip from 200 to 300, steps 17 to 30
    // are visited.
    const float first = std::floor(static_cast<float>(clip.getX() - labelWidth) / p);
    const float last = std::ceil(static_cast<float>(clip.getRight()) / p);
    // The cap keeps both conversions to int within range, since converting a float that does not
    // fit is undefined. As mMaxTime is positive here, top is at least 1 and the clamp bounds stay
    // in order.
    const float top = std::min(std::ceil(mMaxTime), 1073741824.0f);
    const int begin = static_cast<int>(std::clamp(first, 0.0f, top));
    const int end = static_cast<int>(std::clamp(last + 1.0f, 0.0f, top));
    for (int i = begin; i < end && static_cast<float>(i) < mMaxTime; ++i)
    {
        // Each position is computed from the step index, not added up, so rounding errors do not
        // accumulate along the ruler.
        const int x = static_cast<int>(static_cast<float>(i) * p);
        const int v = GraduationLevel(r, i);
        const auto level = static_cast<std::size_t>(v);
        if (mLabelLevels[level])
            drawLabel(i, x);
        if (mTickLevels[level])
        {
            g.setColour(foreground);
            // Below 4 pixels of band, R is 0 and there is no tick to draw.
            if (Q >= 4)
                g.fillRect(x, 0, 1, R);
            // The factor just under 256 maps an opacity of 1 to 255 without overflowing the byte;
            // 0.5 becomes 127.
            g.setColour(
                foreground.withAlpha(static_cast<std::uint8_t>(kSyncedRulerLineOpacity[level] * 255.996f)));
            if (static_cast<float>(Q) < H)
                g.fillRect(x, Q, 1, static_cast<int>(H) - Q);
        }
        // Every fourth bar keeps its number when bar labels do not fit.
        if (v == 0 && !mLabelLevels[0] && i % (4 * r) == 0)
            drawLabel(i, x);
    }
}

// ---------------------------------------------------------------- bound variants

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& name, int rulerHeight,
                                                     float defaultZoom, int length,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     std::uint32_t paramId)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom, 32, length), IViewControlled(generator, paramId, this)
{
}

// The parameter changes how finely the bars are divided, not how many there are. A length of 64 is
// two 32-step bars, and index 2 picks resolution 16, so mMaxTime becomes 16 * 64 / 32 = 32, again
// two bars.
void SyncedTimeRulerControlled::OnParameterChanged(std::uint32_t paramId)
{
    if (GetBindingCount() == 0 || GetBinding(0).paramId != paramId || GetBinding(0).controller == nullptr)
        return;
    // A parameter with more items than resolutions stops at the last one.
    const int index =
        std::clamp(GetBinding(0).controller->GetItemIndex(), 0, static_cast<int>(kResolutions.size()) - 1);
    mResolution = kResolutions[static_cast<std::size_t>(index)];
    mMaxZoom = 32;
    // Multiplying before dividing keeps partial bars: length 48 at resolution 8 gives 12 steps,
    // whereas 48 / 32 first would drop the half bar.
    mMaxTime = static_cast<float>(mResolution * mLength / 32);
    // The width has not changed, so no resize will refresh the flags; they must be recomputed here
    // for the new resolution and step count.
    UpdateLabelLevels();
    UpdateTickLevels(getWidth());
    repaint();
}

SyncableTimeRuler::SyncableTimeRuler(const std::string& name, int rulerHeight, float defaultZoom,
                                     int resolution, int length,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& paramIds)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom, resolution, length),
      IViewControlled(generator, paramIds, this), mParamIds(paramIds)
{
}

void SyncableTimeRuler::OnParameterChanged(std::uint32_t paramId)
{
    // Only the first bound parameter acts as the switch; changes of the others are ignored.
    if (mParamIds.empty() || paramId != mParamIds.front() || GetBindingCount() == 0 ||
        GetBinding(0).controller == nullptr)
        return;
    mSynced = GetBinding(0).controller->GetItemIndex() != 0;
    // Width, resolution and step count stay as they are, so the cached levels remain valid and a
    // repaint is enough.
    repaint();
}

// The inherited UpdateChildBounds refreshes the levels in both modes, so PaintSynced finds them
// ready as soon as the switch turns on.
void SyncableTimeRuler::Paint(juce::Graphics& g)
{
    if (mSynced)
        PaintSynced(g);
    else
        TimeRuler::Paint(g);
}

} // namespace Velkaro::JuceVelkaroLib
