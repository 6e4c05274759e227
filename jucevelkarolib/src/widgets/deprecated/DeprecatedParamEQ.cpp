/*
 * Draws the response of a four-band equaliser and lets the user drag one handle per band to change
 * its parameters. Create checks the element's attributes and passes them as Settings to the
 * constructor. Refresh then does the central work: it calls ReadValues, which caches the parameter
 * values and derives filter coefficients, and builds the curve and fill paths that Paint draws
 * from the cache. New bounds, parameter changes and presses or drags on a handle lead to Refresh.
 * The mouse methods share mSelectedBand, a band number counted from 1 or -1 for none, and bracket
 * a gesture with BeginEdit and EndEdit.
 */
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Attribute = rapidxml::xml_attribute<char>;

// The band frequencies run piecewise linearly through these entries.
constexpr std::array<float, 11> kDeprecatedEqTable = {20.0f,     130.105f,   319.81f,   661.677f,
                                                      1204.197f, 2018.0f,    3242.058f, 5129.896f,
                                                      8095.801f, 12761.026f, 20000.0f};
// Linear gain factors, in steps of 0.1 up to 1.0 and steps of 1 above it. The tenth entry is 1.0,
// so a gain value of 0.5 (18 * 0.5 = index 9) means 0 dB, which Refresh relies on in its test for
// a flat curve.
constexpr std::array<float, 19> kDeprecatedEqFactors = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f,
                                                        0.8f, 0.9f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f,
                                                        6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr std::array<float, 6> kDeprecatedEqQs = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};
// Positions in the parameter id list, here and in the next three tables. Band 0 takes 0 to 2, band
// 1 takes 3 to 6, band 2 takes 7 to 10 and band 3 takes 11 to 13, in the order frequency, gain, Q
// (middle bands only), on switch.
constexpr std::array<std::size_t, 4> kDeprecatedEqFreqAt = {0, 3, 7, 11};
constexpr std::array<std::size_t, 4> kDeprecatedEqGainAt = {1, 4, 8, 12};
constexpr std::array<std::size_t, 4> kDeprecatedEqOnAt = {2, 6, 10, 13};
constexpr std::array<std::size_t, 2> kDeprecatedEqQAt = {5, 9};
constexpr double kDeprecatedEqRate = 44100.0;
constexpr float kDeprecatedEqSqrt2 = 1.41421354f;

// Gives the index of the last table entry not above the frequency, or -1 below 20 Hz. 5000 gives 6
// (3242.058); the default lower limit of 12 gives -1, so callers that start at index + 1 begin
// with the first entry.
int DeprecatedEqTableIndex(int frequency)
{
    if (static_cast<float>(frequency) < kDeprecatedEqTable[0])
        return -1;
    int k = 0;
    for (int i = 0; i < static_cast<int>(kDeprecatedEqTable.size()); ++i)
        if (kDeprecatedEqTable[static_cast<std::size_t>(i)] <= static_cast<float>(frequency))
            k = i;
    return k;
}

// The clamp matters for narrow ranges near the top: a minimum frequency of 13000 has index 9,
// BandFrequency then asks for entry 11, and gets the last one, 20000.
float DeprecatedEqEntry(int index)
{
    return kDeprecatedEqTable[static_cast<std::size_t>(std::clamp(index, 0, 10))];
}

// A missing attribute gives the fallback, while text that is not a number gives 0, as atoi does.
int DeprecatedEqInt(const Attribute* attribute, int fallback)
{
    return attribute != nullptr ? std::atoi(xml_tools::ValueOf(*attribute).c_str()) : fallback;
}

} // namespace

DeprecatedParamEQ::DeprecatedParamEQ(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& ids, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, ids, this), mIds(ids), mSettings(settings)
{
    // The margins around the plot. With a grid, the left one holds the dB labels and the bottom
    // one the frequency labels, while the right and top ones follow the handle size. The mappings
    // between pixels and values use the same margins, so a change here moves curve, handles and
    // mouse positions together.
    mLeft = settings.drawGrid ? 35 : 0;
    mBottom = settings.drawGrid ? 14 : 0;
    mRight = settings.drawGrid ? settings.pointSize : 1;
    mTop = settings.drawGrid ? settings.pointSize / 2 : 1;
    mGridColour = settings.lineColour.withAlpha(static_cast<juce::uint8>(0x7F));
    // Listeners hear of a click when the handle is taken, not when it is
    // let go.
    SetClickedOnPress(true);
    // Without this image GetImage finds nothing to draw and Paint falls back to numbered circles.
    if (!settings.pinImage.empty())
        AddImage("pin-image", settings.pinImage, true);
    Refresh();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
DeprecatedParamEQ::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("param-eq " + name + " : no element", {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = attributes.paramIds;
    if (ids.empty() && attributes.currentParamId >= 0)
        ids.push_back(static_cast<std::uint32_t>(attributes.currentParamId));
    // Every band reads its fixed positions: a shorter list would be read
    // past its end.
    if (ids.size() < kParamCount)
        ThrowCException("param-eq " + name + " : needs " + std::to_string(kParamCount) + " parameters, has " +
                            std::to_string(ids.size()),
                        {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto find = [&](const char* key) { return element.Find(key); };

    Settings settings;
    if (const Attribute* a = find("color"))
        settings.lineColour = VColour::GetColourFromAttribute(a, shared);
    settings.pointSize = DeprecatedEqInt(find("point-size"), 10);
    const Attribute* minFreq = find("min-freq");
    const Attribute* maxFreq = find("max-freq");
    // Giving just one of the two limits is an error; giving neither selects the defaults 12 and
    // 20000.
    if ((minFreq == nullptr) != (maxFreq == nullptr))
        ThrowCException("param-eq " + name + " : min-freq and max-freq go together", {kSource});
    settings.minFreq = DeprecatedEqInt(minFreq, 12);
    settings.maxFreq = DeprecatedEqInt(maxFreq, 20000);
    // The axis is logarithmic over maxFreq div minFreq: it needs a ratio of
    // at least 2 to have a width.
    if (settings.minFreq <= 0 || settings.maxFreq / settings.minFreq < 2)
        ThrowCException("param-eq " + name + " : the frequency range " + std::to_string(settings.minFreq) +
                            ".." + std::to_string(settings.maxFreq) + " has no width",
                        {kSource});
    settings.dbLines = DeprecatedEqInt(find("dB-lines"), 2);
    settings.freqLines = DeprecatedEqInt(find("freq-lines"), 11);
    // Just the value 1 switches the grid on; any other number switches it off. The glow below
    // works the same way but is off by default.
    settings.drawGrid = DeprecatedEqInt(find("draw-grid"), 1) == 1;
    settings.drawGlow = DeprecatedEqInt(find("draw-glow"), 0) == 1;
    // Paint divides by both counts, but inside its grid branch, so they are not checked when the
    // grid is off.
    if (settings.drawGrid && (settings.dbLines <= 0 || settings.freqLines <= 0))
        ThrowCException("param-eq " + name + " : dB-lines and freq-lines must be above 0", {kSource});
    if (const Attribute* a = find("pin-image"))
    {
        // Constants are replaced before the lookup, so the search below sees the final image name.
        // A name that resolves to nothing is accepted and means no image.
        settings.pinImage = UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants);
        std::string path;
        if (!settings.pinImage.empty() && !CSingleton<VelkaroImageManager>::GetInstance()->FindImageFile(
                                              settings.pinImage, path, false, false))
            ThrowCException("Can't find image " + settings.pinImage + " for param-eq ",
                            {"GetParamEQAttribute", 1107});
    }
    for (int b = 0; b < kBandCount; ++b)
    {
        // The attributes are numbered from 1 (min1, max1 and so on) while bands count from 0. A
        // missing one becomes -1, which makes the mappings ignore the band's own range.
        settings.rangeMin[static_cast<std::size_t>(b)] =
            DeprecatedEqInt(find(("min" + std::to_string(b + 1)).c_str()), -1);
        settings.rangeMax[static_cast<std::size_t>(b)] =
            DeprecatedEqInt(find(("max" + std::to_string(b + 1)).c_str()), -1);
    }
    auto eq = std::make_unique<DeprecatedParamEQ>(name, shared.mGenerator, ids, settings);
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *eq, *eq, attributes);
    return eq;
}

// ---------------------------------------------------------------- mappings

float DeprecatedParamEQ::BandFrequency(int band, float value) const
{
    // Turns a parameter value from 0 to 1 into a frequency by walking the table entries between
    // the two limits. XToValue undoes this and has to be changed along with it.
    const int e = DeprecatedEqTableIndex(mSettings.minFreq);
    const int g = DeprecatedEqTableIndex(mSettings.maxFreq);
    float f = 0.0f;
    if (value >= 1.0f)
        f = static_cast<float>(mSettings.maxFreq);
    else if (value < 0.0f)
        f = DeprecatedEqEntry(e + 1);
    else
    {
        // With the default limits e is -1 and g is 10, so t is 10 * value. A value of 0.55 gives t
        // = 5.5, hence the midpoint between entries 5 and 6: (2018 + 3242.058) / 2 = 2630.029.
        const float t = static_cast<float>(std::max(0, g - e - 1)) * value;
        const int i = static_cast<int>(t);
        const float u = t - static_cast<float>(i);
        f = (1.0f - u) * DeprecatedEqEntry(e + 1 + i) + u * DeprecatedEqEntry(e + 2 + i);
    }
    const int low = mSettings.rangeMin[static_cast<std::size_t>(band)];
    const int high = mSettings.rangeMax[static_cast<std::size_t>(band)];
    // A band with its own range is rescaled linearly; without a proper range the table frequency
    // stands.
    if (low >= 0 && low < high)
    {
        // The constants are 1 / 19980 and 20 / 19980, so u runs from 0 at 20 Hz to 1 at 20000 Hz.
        // In a range of 100 to 1100, 2018 Hz gives u = 0.1 and a result of 200 Hz.
        const float u = std::clamp(f * 5.005005e-5f - 0.001001001f, 0.0f, 1.0f);
        return static_cast<float>(low) * (1.0f - u) + static_cast<float>(high) * u;
    }
    return f;
}

// Places a band on the logarithmic axis: the lowest frequency falls on mLeft, and equal frequency
// ratios take equal widths. The result is a whole pixel, used alike for drawing the handle and for
// hit testing.
double DeprecatedParamEQ::FrequencyToX(int band, float value) const
{
    const double width = static_cast<double>(getWidth() - mLeft - mRight);
    const double f = BandFrequency(band, value);
    return std::floor(mLeft + width * std::log(f / mSettings.minFreq) / std::log(Rho()));
}

// The way back from a pixel to a parameter value: pixel to frequency on the logarithmic axis, then
// the band's own range undone, then the table searched. A plot without width gives 0 rather than a
// division by zero.
double DeprecatedParamEQ::XToValue(int band, int x) const
{
    const double width = static_cast<double>(getWidth() - mLeft - mRight);
    if (width <= 0.0)
        return 0.0;
    double f = mSettings.minFreq * std::pow(10.0, (x - mLeft) * std::log10(Rho()) / width);
    const int low = mSettings.rangeMin[static_cast<std::size_t>(band)];
    const int high = mSettings.rangeMax[static_cast<std::size_t>(band)];
    // Reverses the range scaling of BandFrequency: 200 Hz in a range of 100 to 1100 is 0.1 of the
    // way, so 0.1 * 19980 + 20 = 2018 Hz.
    if (low >= 0 && low < high)
        f = std::clamp((f - low) / (high - low), 0.0, 1.0) * 19980.0 + 20.0;
    const int e = DeprecatedEqTableIndex(mSettings.minFreq);
    const int g = DeprecatedEqTableIndex(mSettings.maxFreq);
    if (g <= e)
        return 0.0;
    // Searches from the top for the first entry not above f, then adds the fraction up to the next
    // entry. With the default limits 2018 Hz stops at k = 5 and gives 5 / 10 = 0.5. At k == g the
    // value is 1, and this early return also keeps g - e - 1 from being 0 in the division below.
    for (int k = g; k >= e + 1; --k)
    {
        const double entry = DeprecatedEqEntry(k);
        if (f < entry)
            continue;
        if (k == g)
            return 1.0;
        return (k - e - 1 + (f - entry) / (DeprecatedEqEntry(k + 1) - entry)) / (g - e - 1);
    }
    return 0.0;
}

// Interpolates between the linear factors first and converts to dB afterwards, so the result is
// not linear in dB. A value of 0.75 gives t = 13.5, a factor of 5.5 and about 14.8 dB; the ends
// give -20 and 20 dB.
float DeprecatedParamEQ::GainDb(float value)
{
    float factor = 0.0f;
    if (value >= 1.0f)
        factor = 10.0f;
    else if (value < 0.0f)
        factor = 0.1f;
    else
    {
        const float t = 18.0f * value;
        const auto i = static_cast<std::size_t>(t);
        const float u = t - static_cast<float>(i);
        factor =
            (1.0f - u) * kDeprecatedEqFactors[i] + u * kDeprecatedEqFactors[std::min<std::size_t>(i + 1, 18)];
    }
    return 20.0f * std::log10(factor);
}

float DeprecatedParamEQ::QOf(float value)
{
    if (value >= 1.0f)
        return 20.0f;
    if (value < 0.0f)
        return 1.0f;
    const float t = 5.0f * value;
    const auto i = static_cast<std::size_t>(t);
    const float u = t - static_cast<float>(i);
    return (1.0f - u) * kDeprecatedEqQs[i] + u * kDeprecatedEqQs[std::min<std::size_t>(i + 1, 5)];
}

// Sums the responses of the active bands in dB, which equals multiplying their gains. Here z1
// stands for one sample of delay at the given frequency and z2 for two. The coefficients need no
// scaling by a0, because it cancels in the quotient.
double DeprecatedParamEQ::Level(double frequency) const
{
    const std::complex<double> z1 =
        std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * frequency / kDeprecatedEqRate);
    const std::complex<double> z2 = z1 * z1;
    double level = 0.0;
    for (int b = 0; b < kBandCount; ++b)
    {
        if (mOn[static_cast<std::size_t>(b)] == 0)
            continue;
        const Biquad& s = mResponse[static_cast<std::size_t>(b)];
        const std::complex<double> value = (s.b0 + s.b1 * z1 + s.b2 * z2) / (s.a0 + s.a1 * z1 + s.a2 * z2);
        // The coefficients describe a boost; a cut is the same shape with the sign turned.
        level += s.sign * 20.0 * std::log10(std::abs(value));
    }
    return level;
}

// Cuts to one decimal without rounding up and shortens thousands: 1290 becomes 1.2K, and 20000
// becomes 20K because whole numbers get no decimal.
std::string DeprecatedParamEQ::FormatLabel(double value)
{
    const double a = value >= 1000.0 ? value * 0.001 : value;
    const double q = std::floor(10.0 * a) * 0.1;
    char text[64];
    if (q == std::floor(q))
        std::snprintf(text, sizeof text, "%g", q);
    else
        std::snprintf(text, sizeof text, "%.1f", std::floor(q * 10.0 + 0.5) / 10.0);
    return std::string(text) + (value >= 1000.0 ? "K" : "");
}

// ---------------------------------------------------------------- values and curve

float DeprecatedParamEQ::ParamValue(std::size_t position)
{
    return GetParameterController(mIds[position])->GetValue();
}

void DeprecatedParamEQ::ReadValues()
{
    const double rho = Rho();
    for (int b = 0; b < kBandCount; ++b)
    {
        const auto k = static_cast<std::size_t>(b);
        mFrequency[k] = ParamValue(kDeprecatedEqFreqAt[k]);
        mGain[k] = ParamValue(kDeprecatedEqGainAt[k]);
        // Rounding up makes any value above 0 count as on, so 0.2 gives 1 and just 0 gives off.
        mOn[k] = static_cast<int>(std::ceil(ParamValue(kDeprecatedEqOnAt[k])));
        if (b == 1 || b == 2)
            mQ[k - 1] = ParamValue(kDeprecatedEqQAt[k - 1]);

        const double f = BandFrequency(b, mFrequency[k]);
        const float g = GainDb(mGain[k]);
        // K maps the band frequency onto the digital filter at the fixed rate. V uses the absolute
        // gain and so is at least 1; the direction is kept in s.sign for Level.
        const double K = std::tan(juce::MathConstants<double>::pi * f / kDeprecatedEqRate);
        const double V = std::pow(10.0, std::abs(g) / 20.0);
        const double root2 = kDeprecatedEqSqrt2;
        const double root2V = std::sqrt(2.0 * V);
        Biquad& s = mResponse[k];
        s.a1 = 2.0 * (K * K - 1.0);
        s.a0 = 1.0 + root2 * K + K * K;
        s.a2 = 1.0 - root2 * K + K * K;
        // Band 0 is a low shelf, raising what lies below its frequency, band 3 is a high shelf,
        // and the two between are peaks. The shelves share the denominator computed above, while
        // the peaks replace it with one that depends on Q.
        if (b == 0)
        {
            s.b0 = 1.0 + root2V * K + V * K * K;
            s.b1 = 2.0 * (V * K * K - 1.0);
            s.b2 = 1.0 - root2V * K + V * K * K;
            s.sign = g > 0.0f ? 1.0 : -1.0;
        }
        else if (b == 3)
        {
            s.b0 = V + root2V * K + K * K;
            s.b1 = 2.0 * (K * K - V);
            s.b2 = V - root2V * K + K * K;
            s.sign = g >= 0.0f ? 1.0 : -1.0;
        }
        else
        {
            // The drawn Q is adapted to the frequency span: a ratio of 1000 leaves it unchanged (2
            // to the power 0), and a ratio of 100 raises it by about 1.26.
            const double q = QOf(mQ[k - 1]) * std::pow(2.0, 1.0 - std::log10(rho) / 3.0);
            s.b0 = 1.0 + V * K / q + K * K;
            s.b1 = 2.0 * (K * K - 1.0);
            s.b2 = 1.0 - V * K / q + K * K;
            s.a0 = 1.0 + K / q + K * K;
            s.a1 = s.b1;
            s.a2 = 1.0 - K / q + K * K;
            s.sign = g > 0.0f ? 1.0 : -1.0;
        }
    }
}

void DeprecatedParamEQ::Refresh()
{
    // ReadValues indexes fixed positions, so it must not run until the parameters are bound.
    if (GetBindingCount() < kParamCount)
        return;
    ReadValues();
    mCurvePath.clear();
    mFillPath.clear();
    const int w = getWidth();
    const int h = getHeight();
    const double plot = PlotHeight();
    // Maps a level to a pixel row: 0 dB lies halfway up the plot, and higher levels lie further
    // up. The inner max keeps the upper clamp bound from falling below the lower one while the
    // component has no usable height.
    const auto y = [&](double level)
    {
        const double v = (h - mBottom) - (kDbRange + level) * plot / (2.0 * kDbRange);
        return static_cast<float>(std::clamp(v, static_cast<double>(mTop), mTop + std::max(0.0, plot)));
    };
    const double width = static_cast<double>(w - mLeft - mRight);
    const double rho = Rho();
    const auto frequencyAt = [&](int x)
    { return width > 0.0 ? mSettings.minFreq * std::pow(10.0, (x - mLeft) * std::log10(rho) / width) : 0.0; };
    mCurvePath.startNewSubPath(static_cast<float>(mLeft), y(Level(mSettings.minFreq)));
    mFillPath.startNewSubPath(0.0f, static_cast<float>(plot / 2.0));

    const double xMax = std::floor(
        mLeft + width * std::log(static_cast<double>(mSettings.maxFreq) / mSettings.minFreq) / std::log(rho));
    // The half pixel keeps the last point left of xMax: with mLeft at 35 and xMax at 335, x runs
    // from 36 to 334.
    const double span = xMax - mLeft - 0.5;
    // If no active band changes the level, one evaluation serves the whole width. Band 0 is judged
    // by its gain alone; switched off at another gain, it merely takes the longer way, as Level
    // skips it anyway.
    bool flat = mGain[0] == 0.5f;
    for (int b = 1; b < kBandCount; ++b)
        flat = flat && (mOn[static_cast<std::size_t>(b)] == 0 || mGain[static_cast<std::size_t>(b)] == 0.5f);
    std::vector<juce::Point<float>> points;
    const float flatY = y(Level(frequencyAt(mLeft + 1)));
    for (int x = mLeft + 1; x < mLeft + span; ++x)
        points.emplace_back(static_cast<float>(x), flat ? flatY : y(Level(frequencyAt(x))));
    if (!flat)
    {
        // The smoothing averages up to five neighbours and reads from a copy, so values already
        // averaged do not feed into later ones. The window shrinks towards the ends: one point at
        // j = 0, three at j = 1, five from j = 2.
        const std::vector<juce::Point<float>> raw = points;
        const int count = static_cast<int>(raw.size());
        for (int j = 0; j < count; ++j)
        {
            const int e = std::min({2, j, count - 1 - j});
            float sum = 0.0f;
            for (int i = j - e; i <= j + e; ++i)
                sum += raw[static_cast<std::size_t>(i)].y;
            points[static_cast<std::size_t>(j)].y = sum / static_cast<float>(2 * e + 1);
        }
    }
    if (!points.empty())
    {
        // The fill reaches both component edges at the height of the curve's outer points and
        // closes along the middle, so it covers the area between the curve and that line.
        mFillPath.lineTo(0.0f, points.front().y);
        for (const auto& point : points)
        {
            mCurvePath.lineTo(point);
            mFillPath.lineTo(point);
        }
        mFillPath.lineTo(static_cast<float>(w), points.back().y);
    }
    mFillPath.lineTo(static_cast<float>(w), static_cast<float>(plot / 2.0));
    mFillPath.closeSubPath();
    repaint();
}

void DeprecatedParamEQ::OnParameterChanged(std::uint32_t)
{
    Refresh();
}

void DeprecatedParamEQ::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The height at loading is the scale reference: later heights are divided by it to size the
    // line, the glow and the pin image.
    mReferenceHeight = getHeight();
    const auto image = GetImage("pin-image");
    mPinImageHeight = image != nullptr ? image->getHeight() : 0;
}

void DeprecatedParamEQ::UpdateChildBounds()
{
    // The paths hold pixel coordinates, so new bounds require building them again.
    Refresh();
}

// ---------------------------------------------------------------- painting

void DeprecatedParamEQ::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int plot = PlotHeight();
    const double width = static_cast<double>(w - mLeft - mRight);
    const double rho = Rho();
    const double xMax = std::floor(
        mLeft + width * std::log(static_cast<double>(mSettings.maxFreq) / mSettings.minFreq) / std::log(rho));
    if (mSettings.drawGrid && width > 0.0)
    {
        g.setFont(8.0f);
        const int hl = (mLeft - 2) / 2;
        for (int i = 0; i <= mSettings.freqLines; ++i)
        {
            // The width cancels out, leaving equal steps on the logarithmic axis. From 20 to 20000
            // Hz with three steps the frequencies are 20, 200, 2000 and 20000. The first and last
            // get just a label, the inner ones also a line.
            const double f = mSettings.minFreq *
                             std::pow(10.0, i * (width / mSettings.freqLines) * std::log10(rho) / width);
            const int x =
                static_cast<int>(std::floor(mLeft + width * std::log(f / mSettings.minFreq) / std::log(rho)));
            g.setColour(mSettings.lineColour);
            if (i == 0)
                g.drawText(FormatLabel(mSettings.minFreq) + "Hz", x - hl, h - 8, mLeft - 2, 8,
                           juce::Justification::centred, false);
            else if (i < mSettings.freqLines)
            {
                g.setColour(mGridColour);
                g.drawLine(static_cast<float>(x), static_cast<float>(mTop), static_cast<float>(x),
                           static_cast<float>(h - mBottom));
                g.setColour(mSettings.lineColour);
                g.drawText(FormatLabel(f), x - 3 - hl, h - 8, mLeft - 2, 8, juce::Justification::centred,
                           false);
            }
            else
                g.drawText(FormatLabel(mSettings.maxFreq), x - 12 - hl, h - 8, mRight + mLeft - 2, 8,
                           juce::Justification::centred, false);
        }
        const int step = kDbRange / mSettings.dbLines;
        // Labels run from -dbLines to dbLines, so 2 gives five labels. The outermost two have no
        // line of their own, and the 0 dB line stands out in the full line colour.
        for (int k = -mSettings.dbLines; k <= mSettings.dbLines; ++k)
        {
            const int yk = static_cast<int>(std::floor((h - mBottom) - (kDbRange + step * k) * plot / 80.0));
            if (k > -mSettings.dbLines && k < mSettings.dbLines)
            {
                g.setColour(k == 0 ? mSettings.lineColour : mGridColour);
                g.drawLine(static_cast<float>(mLeft), static_cast<float>(yk), static_cast<float>(xMax - 1),
                           static_cast<float>(yk));
            }
            g.setColour(mSettings.lineColour);
            const float label = (static_cast<float>(kDbRange) / static_cast<float>(mSettings.dbLines)) *
                                static_cast<float>(k);
            g.drawText(FormatLabel(label) + " db", 0, yk - 4, mLeft - 4, 8, juce::Justification::centred,
                       false);
        }
    }
    g.setColour(mSettings.lineColour);
    if (mSettings.drawGrid)
        g.drawRoundedRectangle(static_cast<float>(mLeft), static_cast<float>(mTop),
                               static_cast<float>(xMax - mLeft - 1.5), static_cast<float>(plot - 1), 4.0f,
                               2.0f);
    const float scale =
        mReferenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(mReferenceHeight) : 1.0f;
    if (mSettings.drawGlow)
        CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, mCurvePath, mSettings.lineColour,
                                                                 3.0f * scale, 30.0f * scale);
    else
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * scale));
    const juce::Colour fg = GetForegroundColour();
    const auto halfAlpha = static_cast<juce::uint8>(std::min(255, juce::roundToInt(fg.getAlpha() / 2.0f)));
    // The gradient runs vertically between a quarter and three quarters of the height, half as
    // opaque as the foreground at both ends and clear in the middle, so the fill fades out towards
    // 0 dB.
    juce::ColourGradient gradient(fg.withAlpha(halfAlpha), 0.0f, 0.75f * static_cast<float>(h),
                                  fg.withAlpha(halfAlpha), 0.0f, 0.25f * static_cast<float>(h), false);
    gradient.addColour(0.5, fg.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(mFillPath);

    g.setColour(mSettings.lineColour);
    const auto image = GetImage("pin-image");
    for (int b = 0; b < kBandCount; ++b)
    {
        if (mOn[static_cast<std::size_t>(b)] == 0)
            continue;
        const int x = static_cast<int>(FrequencyToX(b, mFrequency[static_cast<std::size_t>(b)]));
        // The handle's height is linear in the parameter value, not in dB, so it need not lie on
        // the curve. mouseDown and ApplyPosition use the same mapping; it must stay equal in all
        // three.
        const int y =
            static_cast<int>((1.0f - mGain[static_cast<std::size_t>(b)]) * static_cast<float>(plot)) + mTop;
        if (image != nullptr && mReferenceHeight > 0)
        {
            // The pin grows with the component: an image 40 high, loaded at height 200 and shown
            // at 300, is drawn as a square of 60.
            const int s = h * mPinImageHeight / mReferenceHeight;
            g.drawImage(*image, x - s / 2, y - s / 2, s, s, 0, 0, image->getWidth(), image->getHeight());
            continue;
        }
        const int d = mSettings.pointSize;
        g.fillEllipse(static_cast<float>(x - d / 2), static_cast<float>(y - d / 2), static_cast<float>(d),
                      static_cast<float>(d));
        g.drawText(juce::String(b + 1), x - d / 2, y + d / 2 + 2, d, 10, juce::Justification::centred, true);
    }
}

// ---------------------------------------------------------------- mouse

std::vector<std::uint32_t> DeprecatedParamEQ::GestureIds(int band) const
{
    // mouseDown and mouseUp both take their ids from here, which keeps BeginEdit and EndEdit in
    // pairs. Q is included for the middle bands from the start, because the modifier keys are read
    // anew on every drag event.
    const auto k = static_cast<std::size_t>(band);
    std::vector<std::uint32_t> ids{mIds[kDeprecatedEqFreqAt[k]], mIds[kDeprecatedEqGainAt[k]]};
    if (band == 1 || band == 2)
        ids.push_back(mIds[kDeprecatedEqQAt[k - 1]]);
    return ids;
}

void DeprecatedParamEQ::ApplyPosition(const juce::MouseEvent& event, bool press)
{
    // Needs a selected band, since mSelectedBand counts from 1 and is used as an index after
    // subtracting 1.
    const int band = mSelectedBand - 1;
    const auto k = static_cast<std::size_t>(band);
    const float plot = static_cast<float>(PlotHeight());
    const float frequency = static_cast<float>(std::clamp(XToValue(band, event.x), 0.0, 1.0));
    if (event.mods.isCtrlDown() || event.mods.isRightButtonDown())
    {
        // Q changes relative to its value at the press, and upward distances are negative, so
        // dragging up raises it. With a plot of 200, moving up 50 from 0.4 gives 0.4 + 0.25 =
        // 0.65. The outer bands have no Q, so this gesture leaves them unchanged.
        const float distance =
            press ? 0.0f : std::nearbyint(static_cast<float>(event.getDistanceFromDragStartY()));
        const float vertical = plot > 0.0f ? std::clamp(distance / plot, -1.0f, 1.0f) : 0.0f;
        if (band == 1 || band == 2)
            SetParamValue(mIds[kDeprecatedEqQAt[k - 1]], true, std::clamp(mQAtPress - vertical, 0.0f, 1.0f));
        return;
    }
    // Gain is absolute rather than relative: the top of the plot gives 1, the bottom 0, and
    // positions outside are held at those ends.
    const float vertical =
        plot > 0.0f
            ? std::clamp(1.0f - (static_cast<float>(event.y) - static_cast<float>(mTop)) / plot, 0.0f, 1.0f)
            : 0.0f;
    SetParamValue(mIds[kDeprecatedEqFreqAt[k]], true, frequency);
    SetParamValue(mIds[kDeprecatedEqGainAt[k]], true, vertical);
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree() || GetBindingCount() < kParamCount)
        return;
    mSelectedBand = -1;
    const float plot = static_cast<float>(PlotHeight());
    float best = 100000.0f;
    int bestBand = -1;
    for (int b = 0; b < kBandCount; ++b)
    {
        if (mOn[static_cast<std::size_t>(b)] == 0)
            continue;
        const auto dx = static_cast<float>(FrequencyToX(b, mFrequency[static_cast<std::size_t>(b)])) -
                        static_cast<float>(event.x);
        const float dy = static_cast<float>(mTop) + (1.0f - mGain[static_cast<std::size_t>(b)]) * plot -
                         static_cast<float>(event.y);
        const float d2 = dx * dx + dy * dy;
        // Distances stay squared, which is enough for comparing. Bands that are off cannot be
        // picked, and of two equally near handles the lower band wins.
        if (d2 < best)
        {
            best = d2;
            bestBand = b;
        }
    }
    // This limit is compared with a squared distance: a point size of 10 gives 30, a reach of
    // about 5.5 pixels. With a pin image the limit is instead the square of half its drawn height.
    float threshold = 3.0f * static_cast<float>(mSettings.pointSize);
    if (mPinImageHeight > 0 && mReferenceHeight > 0)
    {
        const float r = static_cast<float>(getHeight()) * 0.5f * static_cast<float>(mPinImageHeight) /
                        static_cast<float>(mReferenceHeight);
        threshold = std::trunc(r * r);
    }
    if (bestBand >= 0 && best <= threshold)
    {
        mSelectedBand = bestBand + 1;
        // The edits are opened before ApplyPosition sets the first value, and mQAtPress is stored
        // before it because the Q branch starts from it.
        for (const std::uint32_t id : GestureIds(bestBand))
            GetParameterController(id)->BeginEdit();
        if (bestBand == 1 || bestBand == 2)
            mQAtPress = mQ[static_cast<std::size_t>(bestBand - 1)];
        ApplyPosition(event, true);
        Refresh();
    }
    // The base class gets the press whether or not a handle was hit, and after the new values have
    // been set.
    SmartComponent::mouseDown(event);
}

void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mSelectedBand > 0)
    {
        ApplyPosition(event, false);
        // Rebuilds the cached values at once, so the handle and curve follow the mouse.
        Refresh();
    }
    SmartComponent::mouseDrag(event);
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mSelectedBand > 0)
    {
        for (const std::uint32_t id : GestureIds(mSelectedBand - 1))
            GetParameterController(id)->EndEdit();
        // Clearing the selection comes after the loop, which still needs the band to find the ids
        // to close.
        mSelectedBand = -1;
    }
    SmartComponent::mouseUp(event);
}

} // namespace Velkaro::JuceVelkaroLib
