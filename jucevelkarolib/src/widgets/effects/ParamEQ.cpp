/*
 * Five filter bands, a low shelf, three peaks and a high shelf, are read from parameter
 * controllers and drawn as one combined magnitude curve with a draggable handle per band.
 * OnParameterChanged is the hub: it re-reads the bands and moves their handles, then recomputes
 * the filter coefficients, then rebuilds the cached paths, and that order matters because the
 * later steps use the results of the earlier ones. Paint strokes and fills the cached paths
 * without evaluating the filters. Mouse handlers write parameters and leave the band state to the
 * refresh, with edit gestures held open in mOpenGestures between press and release.
 */
#include "jucevelkarolib/src/widgets/effects/ParamEQ.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr std::array<float, 11> kEqFrequencyTable = {20.0f,      130.105f,    319.81f,    661.677f,
                                                     1204.197f,  2018.0f,     3242.0581f, 5129.896f,
                                                     8095.8008f, 12761.0264f, 20000.0f};
// Entries sit at steps of 0.2, so 0.5 gives 4 + 0.5 * 4 = 6.
constexpr std::array<float, 6> kEqQTable = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};

// Linear interpolation in a table whose entries sit at equal steps of
// 0..1; the ends hold outside.
template <std::size_t N> float EqInterpolate(const std::array<float, N>& table, float value)
{
    // Taking 1 and above out here keeps i at N - 2 or less below, so that table[i + 1] exists.
    if (value >= 1.0f)
        return table.back();
    // The negated comparison also catches NaN, which must not reach the conversion to an index.
    if (!(value >= 0.0f))
        return table.front();
    const float x = value * static_cast<float>(N - 1);
    const auto i = static_cast<std::size_t>(x);
    const float f = x - static_cast<float>(i);
    return table[i] + f * (table[i + 1] - table[i]);
}

// The gain table: 0.1 .. 0.9 in tenths, then 1 .. 10.
float EqGainEntry(std::size_t i)
{
    // Indices run from 0 to 18, and index 9 is a gain of exactly 1, which puts 0 dB in the middle
    // of the parameter range.
    return i < 9 ? 0.1f * static_cast<float>(i + 1) : static_cast<float>(i - 8);
}

std::string EqText(const rapidxml::xml_attribute<char>& attribute)
{
    return xml_tools::ValueOf(attribute);
}

// |H(e^jw)| of one section.
double EqSectionMagnitude(const ParamEQ::Section& s, double w)
{
    // The squared magnitudes of both polynomials are expanded into cosines of w and 2w, which
    // avoids complex arithmetic. A section holds three numerator coefficients, then the second and
    // third denominator coefficients; the first is taken as 1.
    const double c1 = std::cos(w);
    const double c2 = std::cos(2.0 * w);
    const double numerator = s[0] * s[0] + s[1] * s[1] + s[2] * s[2] +
                             2.0 * (s[0] * s[1] + s[1] * s[2]) * c1 + 2.0 * s[0] * s[2] * c2;
    const double denominator =
        1.0 + s[3] * s[3] + s[4] * s[4] + 2.0 * (s[3] + s[3] * s[4]) * c1 + 2.0 * s[4] * c2;
    // Near a zero of the filter, rounding can leave the numerator slightly below 0, and the clamp
    // keeps the square root from returning NaN.
    return std::sqrt(std::max(numerator, 0.0) / denominator);
}

// Boost sections are numerator over denominator; a cut is the reciprocal
// of the boost of the same size.
ParamEQ::Section EqNormalise(const std::array<double, 3>& n, const std::array<double, 3>& d, bool reciprocal)
{
    // Swapping the two polynomials turns a boost into the exactly mirrored cut. The division by
    // bottom[0] then makes the leading denominator coefficient 1, as EqSectionMagnitude assumes.
    const std::array<double, 3>& top = reciprocal ? d : n;
    const std::array<double, 3>& bottom = reciprocal ? n : d;
    return {top[0] / bottom[0], top[1] / bottom[0], top[2] / bottom[0], bottom[1] / bottom[0],
            bottom[2] / bottom[0]};
}

} // namespace

ParamEQ::ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mColour(settings.colour), mPointSize(settings.pointSize), mNumDbLines(settings.numDbLines),
      mNumGridLines(settings.numGridLines), mDrawGrid(settings.drawGrid), mDrawGlow(settings.drawGlow),
      mInvertedQ(settings.invertedQ)
{
    // Value indexes mParamIds without a check, so the size has to be verified before the loop
    // below reads any band.
    if (mParamIds.size() < kBandParameters)
        ThrowCException("param-eq " + name + " needs 18 parameters, has " + std::to_string(mParamIds.size()),
                        {"ParamEQ"});
    // Paint divides by this number when it spaces the frequency lines.
    if (mNumGridLines <= 0)
        throw std::runtime_error("mNumGridLines must be greater than 0. ParamEQEditor");
    for (int band = 0; band < kBands; ++band)
    {
        const auto b = static_cast<std::size_t>(band);
        DeclarativeUI::IParameterController* frequency =
            GetParameterController(mParamIds[FrequencyPosition(band)]);
        mBandFrequency[b] = frequency->GetValue();
        const MappingTools::ParamMapping range = frequency->GetMapping();
        // A range other than 0..1 supplies the band's own frequency limits, which BandFrequency
        // and PointDragged apply. UpdateBand later refreshes the values but not these limits.
        if (range.mMin != 0.0f || range.mMax != 1.0f)
        {
            mBandMinFrequency[b] = range.mMin;
            mBandMaxFrequency[b] = range.mMax;
        }
        mBandGain[b] = Value(GainPosition(band));
        if (IsPeak(band))
            mBandQ[b - 1] = Value(QPosition(band));
        // Rounding up makes any value above 0 count as on, so 0.2 becomes 1.
        mBandOn[b] = static_cast<int>(std::ceil(Value(OnPosition(band))));
    }
    const float s = GetScale();
    const int size = static_cast<int>(static_cast<float>(mPointSize) * s);
    DraggablePointAttributes attributes = mPointAttributes;
    attributes.mColour = mColour.getARGB();
    for (int band = 0; band < kBands; ++band)
    {
        // The index given to the handle is its band number and also its place in mPoints. It comes
        // back in the mouse callbacks, so the handles must be created in band order.
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(band), this,
                                                      static_cast<unsigned>(band), juce::Point<int>(), size);
        point->SetPointAttributes(attributes);
        addAndMakeVisible(point.get());
        mPoints.push_back(std::move(point));
    }
    // A nineteenth id is optional and carries the selected band. SelectBand does nothing while
    // this id is kNoParamId.
    if (mParamIds.size() > kBandParameters)
        mSelectedBandParamId = mParamIds[kBandParameters];
    if (!settings.pinImage.empty() && !AddImage("pin-image", settings.pinImage, true))
        ThrowCException("Can't find image " + settings.pinImage + " for param-eq ", {"GetParamEQAttribute"});
    mGridColour = mColour.withAlpha(static_cast<juce::uint8>(0x33));
    // This first refresh dereferences the handles, so it has to come after they are created.
    // kNoParamId bypasses the selection branch and updates everything.
    OnParameterChanged(kNoParamId);
}

ParamEQ::~ParamEQ()
{
    // Handles are detached from the component before mPoints destroys them, so none is still a
    // child when it goes.
    for (auto it = mPoints.rbegin(); it != mPoints.rend(); ++it)
        removeChildComponent(it->get());
    while (!mPoints.empty())
        mPoints.pop_back();
}

std::unique_ptr<DeclarativeUI::SmartComponent> ParamEQ::Create(const Node* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared)
{
    // The node is dereferenced right below, so a null one is rejected first.
    if (node == nullptr)
        ThrowCException("No element for param-eq " + name, {"ParamEQ::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    auto integer = [&](const char* attribute, int fallback)
    {
        const auto* found = find(attribute);
        // A missing attribute keeps the fallback, but text without a leading number reads as 0. A
        // "freq-lines" of "abc" therefore makes the constructor throw.
        return found != nullptr ? std::atoi(EqText(*found).c_str()) : fallback;
    };
    auto flag = [&](const char* attribute, bool fallback)
    {
        const auto* found = find(attribute);
        // Only the exact text "1" switches a flag on; "true" reads as off.
        return found != nullptr ? EqText(*found) == "1" : fallback;
    };
    Settings settings;
    if (const auto* colour = find("color"))
        settings.colour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    settings.pointSize = integer("point-size", settings.pointSize);
    settings.numDbLines = integer("dB-lines", settings.numDbLines);
    settings.numGridLines = integer("freq-lines", settings.numGridLines);
    settings.drawGrid = flag("draw-grid", true);
    settings.drawGlow = flag("draw-glow", false);
    settings.invertedQ = flag("inverted-q", false);
    if (const auto* pin = find("pin-image"))
        settings.pinImage = UIBuilderUtils::ResolveConstants(EqText(*pin), shared.mTextConstants);
    // The order of the ids matters, because the bands find their parameters by position in this
    // list.
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    return std::make_unique<ParamEQ>(name, shared.mGenerator, ids, settings);
}

// ---------------------------------------------------------------------------
// Positions and scales

std::size_t ParamEQ::FrequencyPosition(int band)
{
    // Shelves occupy three places (frequency, gain, on) and peaks four (frequency, gain, Q, on).
    // The bands therefore start at 0, 3, 7, 11 and 15, and the last shelf's on switch is at 17,
    // which makes 18 parameters.
    return band == 0 ? 0 : band == 4 ? 15 : 3 + 4 * static_cast<std::size_t>(band - 1);
}

std::size_t ParamEQ::GainPosition(int band)
{
    return FrequencyPosition(band) + 1;
}

std::size_t ParamEQ::QPosition(int band)
{
    // Valid for peaks only: on a shelf the same offset is the on switch, so callers test IsPeak
    // first.
    return FrequencyPosition(band) + 2;
}

std::size_t ParamEQ::OnPosition(int band)
{
    return FrequencyPosition(band) + (IsPeak(band) ? 3 : 2);
}

float ParamEQ::Value(std::size_t position)
{
    return GetParameterController(mParamIds[position])->GetValue();
}

float ParamEQ::TableFrequency(float value)
{
    return EqInterpolate(kEqFrequencyTable, value);
}

float ParamEQ::TableValueOf(float frequency)
{
    // Frequencies beyond the table map to the ends of the parameter range, and NaN maps to 0
    // through the negated test below.
    if (frequency >= kEqFrequencyTable.back())
        return 1.0f;
    if (!(frequency >= kEqFrequencyTable.front()))
        return 0.0f;
    // The search stops at the last segment at the latest, so k + 1 stays inside the table.
    std::size_t k = 0;
    while (k + 2 < kEqFrequencyTable.size() && kEqFrequencyTable[k + 1] <= frequency)
        ++k;
    // The inverse of EqInterpolate; the divisor 10 is the number of segments and must follow the
    // table's size. For 1000 Hz, k is 3 and the fraction is 338.323 / 542.52 = 0.624, which gives
    // about 0.362.
    const float v = (static_cast<float>(k) +
                     (frequency - kEqFrequencyTable[k]) / (kEqFrequencyTable[k + 1] - kEqFrequencyTable[k])) /
                    10.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

float ParamEQ::GainDb(float value)
{
    float gain = 0.0f;
    if (value >= 1.0f)
        gain = 10.0f;
    else if (!(value >= 0.0f))
        gain = 0.1f;
    else
    {
        // Eighteen segments join the nineteen gain entries. A value of 0.75 gives x = 13.5,
        // halfway between gains 5 and 6, so 5.5 or about 14.8 dB. The ends of the range are -20
        // and +20 dB.
        const float x = value * 18.0f;
        const auto i = static_cast<std::size_t>(x);
        const float f = x - static_cast<float>(i);
        gain = EqGainEntry(i) + f * (EqGainEntry(i + 1) - EqGainEntry(i));
    }
    return 20.0f * std::log10(gain);
}

float ParamEQ::QOf(float value)
{
    return EqInterpolate(kEqQTable, value);
}

float ParamEQ::BandFrequency(int band) const
{
    const auto b = static_cast<std::size_t>(band);
    const float table = TableFrequency(mBandFrequency[b]);
    const float low = mBandMinFrequency[b];
    const float high = mBandMaxFrequency[b];
    // Limits that are negative, equal, reversed or NaN are ignored, and the plain table frequency
    // applies.
    if (!(low >= 0.0f && low < high))
        return table;
    // This is (table - 20) / 19980, the position of the table frequency in 20..20000. With limits
    // of 100 and 1100, a parameter of 0.7 gives 5129.9 Hz, c = 0.256 and a band frequency of about
    // 356 Hz.
    const float c = std::clamp(table * 0.00005005005f - 0.001001001f, 0.0f, 1.0f);
    return low + (high - low) * c;
}

int ParamEQ::XOfFrequency(double frequency) const
{
    // The axis is logarithmic, with kMinFrequency at column 0 and kMinFrequency * kRange at column
    // width - 1. Floor, unlike a plain cast, puts frequencies just under the minimum at -1 instead
    // of 0.
    return static_cast<int>(
        std::floor(static_cast<double>(getWidth() - 1) * std::log(frequency / kMinFrequency) /
                   std::log(static_cast<double>(kRange))));
}

double ParamEQ::FrequencyOfX(int x) const
{
    // A width of 0 or 1 would otherwise make the divisor below negative or zero.
    const int span = std::max(getWidth() - 1, 1);
    return kMinFrequency * std::pow(10.0, static_cast<double>(x) * std::log10(static_cast<double>(kRange)) /
                                              static_cast<double>(span));
}

float ParamEQ::YOfDb(double db) const
{
    const double h = static_cast<double>(getHeight());
    // +kDbRange lands on row 1 and -kDbRange on row h; with a height of 201, 0 dB lands on row
    // 101.
    const double y = h - (kDbRange + db) * (h - 1.0) / (2.0 * kDbRange);
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    return static_cast<float>(std::clamp(y, 1.0, std::max(h, 1.0)));
}

std::string ParamEQ::FrequencyText(double frequency)
{
    const bool kilo = frequency >= 1000.0;
    double value = kilo ? frequency / 1000.0 : frequency;
    // Cuts to one decimal instead of rounding, so 1990 shows as "1.9K", while 2000 shows as "2K"
    // because whole numbers lose their decimal.
    value = std::floor(10.0 * value) / 10.0;
    std::string text;
    if (value == std::floor(value))
        text = std::to_string(static_cast<long long>(value));
    else
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
        text = buffer;
    }
    return kilo ? text + "K" : text;
}

// ---------------------------------------------------------------------------
// The response

void ParamEQ::ComputeCoefficients()
{
    const double root2 = std::sqrt(2.0);
    // The factor is 1 for a kRange of 1000 and gets smaller as the range gets wider.
    const double qScale = std::pow(2.0, 1.0 - std::log10(static_cast<double>(kRange)) / 3.0);
    for (int band = 0; band < kBands; ++band)
    {
        const auto b = static_cast<std::size_t>(band);
        // The tangent is the bilinear transform's frequency prewarping, which puts the band's
        // corner or centre at the intended frequency.
        const double k = std::tan(juce::MathConstants<double>::pi * BandFrequency(band) / kSampleRate);
        const double g = GainDb(mBandGain[b]);
        // Taken from the absolute gain, so v0 is at least 1 and the formulas below describe
        // boosts; the last argument of EqNormalise selects the cut. At 0 dB v0 is 1, both
        // polynomials are equal and the section is flat either way.
        const double v0 = std::pow(10.0, std::abs(g) / 20.0);
        const double kk = k * k;
        const double root2v0 = std::sqrt(2.0 * v0);
        if (band == 0)
            mCoefficients[b] =
                EqNormalise({1.0 + root2v0 * k + v0 * kk, 2.0 * (v0 * kk - 1.0), 1.0 - root2v0 * k + v0 * kk},
                            {1.0 + root2 * k + kk, 2.0 * (kk - 1.0), 1.0 - root2 * k + kk}, !(g > 0.0));
        else if (band == 4)
            mCoefficients[b] =
                EqNormalise({v0 + root2v0 * k + kk, 2.0 * (kk - v0), v0 - root2v0 * k + kk},
                            {1.0 + root2 * k + kk, 2.0 * (kk - 1.0), 1.0 - root2 * k + kk}, g < 0.0);
        else
        {
            const float qValue = mBandQ[b - 1];
            // Inversion mirrors the parameter before the table lookup: 0.2 normally gives 2, but
            // inverted it is read as 0.8 and gives 16, before scaling.
            const double q = QOf(mInvertedQ ? 1.0f - qValue : qValue) * qScale;
            mCoefficients[b] =
                EqNormalise({1.0 + v0 * k / q + kk, 2.0 * (kk - 1.0), 1.0 - v0 * k / q + kk},
                            {1.0 + k / q + kk, 2.0 * (kk - 1.0), 1.0 - k / q + kk}, !(g > 0.0));
        }
    }
}

double ParamEQ::Magnitude(double frequency) const
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / kSampleRate;
    // Sections in series multiply, which adds their decibels. Bands that are off are skipped, so
    // with none on the result is 1, or 0 dB. The coefficients must be current, so
    // ComputeCoefficients runs first.
    double magnitude = 1.0;
    for (int band = 0; band < kBands; ++band)
        if (mBandOn[static_cast<std::size_t>(band)] > 0)
            magnitude *= EqSectionMagnitude(mCoefficients[static_cast<std::size_t>(band)], w);
    return magnitude;
}

void ParamEQ::BuildCurve()
{
    const int width = getWidth();
    const float middle = static_cast<float>(getHeight() - 1) / 2.0f;
    auto yAt = [this](double frequency) { return YOfDb(20.0 * std::log10(Magnitude(frequency))); };
    mCurvePath.clear();
    mFillPath.clear();
    mCurvePath.startNewSubPath(0.0f, yAt(kMinFrequency));
    mFillPath.startNewSubPath(0.0f, middle);

    std::vector<float> columns;
    // Gives one entry per column from 1 to width - 2, so 98 for a width of 100, and none for a
    // width of 2 or less.
    for (int x = 1; static_cast<float>(x) < static_cast<float>(width) - 1.5f; ++x)
        columns.push_back(0.0f);
    // A gain of exactly 0.5 is 0 dB. When nothing bends the curve, one evaluation fills the
    // columns instead of one per column.
    bool bends = mBandGain[0] != 0.5f || mBandGain[4] != 0.5f;
    for (int band = 1; band <= 3; ++band)
        bends = bends || (mBandOn[static_cast<std::size_t>(band)] > 0 &&
                          mBandGain[static_cast<std::size_t>(band)] != 0.5f);
    if (!columns.empty())
    {
        if (bends)
        {
            std::vector<float> raw(columns.size());
            for (std::size_t i = 0; i < raw.size(); ++i)
                raw[i] = yAt(FrequencyOfX(static_cast<int>(i) + 1));
            // A centred moving average, narrower near the ends so that the
            // first and last columns keep their heights.
            for (std::size_t i = 0; i < raw.size(); ++i)
            {
                // Column entries 0 and 1 average one and three samples, and those further in
                // average five. The minimum also keeps j inside raw at both ends.
                const std::size_t half = std::min<std::size_t>({2, i, raw.size() - 1 - i});
                float sum = 0.0f;
                for (std::size_t j = i - half; j <= i + half; ++j)
                    sum += raw[j];
                columns[i] = sum / static_cast<float>(2 * half + 1);
            }
        }
        else
            std::fill(columns.begin(), columns.end(), yAt(FrequencyOfX(1)));
        // The fill starts and ends at the middle height, so it shades the area between the curve
        // and that line. Unlike the stroked curve, it is extended level to the right edge.
        mFillPath.lineTo(0.0f, columns.front());
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const float x = static_cast<float>(i + 1);
            mCurvePath.lineTo(x, columns[i]);
            mFillPath.lineTo(x, columns[i]);
        }
        mFillPath.lineTo(static_cast<float>(width), columns.back());
    }
    mFillPath.lineTo(static_cast<float>(width), middle);
    mFillPath.closeSubPath();
}

// ---------------------------------------------------------------------------
// Parameters and layout

void ParamEQ::UpdateBand(int band)
{
    const auto b = static_cast<std::size_t>(band);
    mBandFrequency[b] = Value(FrequencyPosition(band));
    mBandGain[b] = Value(GainPosition(band));
    if (IsPeak(band))
        mBandQ[b - 1] = Value(QPosition(band));
    mBandOn[b] = static_cast<int>(std::ceil(Value(OnPosition(band))));
    DraggablePoint& point = *mPoints[b];
    // The handle's height follows the gain parameter linearly: 1 gives row 1 and 0 gives the
    // bottom row. PointDragged inverts this formula, so the two must change together.
    point.SetPointPosition(
        {XOfFrequency(BandFrequency(band)),
         static_cast<int>((1.0f - mBandGain[b]) * static_cast<float>(getHeight() - 1)) + 1});
    point.setVisible(mBandOn[b] > 0);
}

void ParamEQ::OnParameterChanged(std::uint32_t paramId)
{
    // A change of selection does not affect the response, so it skips the recalculation. Any other
    // id refreshes all bands, whichever one it belongs to.
    if (paramId != kNoParamId && paramId == mSelectedBandParamId)
    {
        SelectBand(GetParameterController(paramId)->GetItemIndex());
        return;
    }
    for (int band = 0; band < kBands; ++band)
        UpdateBand(band);
    ComputeCoefficients();
    BuildCurve();
    repaint();
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    // Paint scales strokes, dashes and offsets by the current height relative to this one.
    mReferenceHeight = getHeight();
}

void ParamEQ::SizePoints()
{
    const int size = static_cast<int>(static_cast<float>(mPointSize) * GetScale());
    for (auto& point : mPoints)
    {
        // The centre is read before the resize because setSize keeps the top-left corner, which
        // would shift the handle off its point.
        const juce::Point<int> centre = point->GetCentre();
        point->setSize(size, size);
        point->SetPointPosition(centre);
    }
}

void ParamEQ::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    SizePoints();
    // Handle positions and curve columns depend on the component's size, so they are rebuilt after
    // a layout change.
    OnParameterChanged(kNoParamId);
}

DraggablePoint* ParamEQ::GetPoint(int band) const
{
    // Out-of-range bands give null. The pointer is borrowed; mPoints keeps ownership.
    return band >= 0 && band < kBands ? mPoints[static_cast<std::size_t>(band)].get() : nullptr;
}

void ParamEQ::SelectBand(int band)
{
    if (band < 0 || band >= kBands || mSelectedBandParamId == kNoParamId || mSelecting)
        return;
    // The write below may come straight back as a notification.
    mSelecting = true;
    // Clearing the old circle before setting the new one leaves the handle circled when the same
    // band is selected again.
    mPoints[static_cast<std::size_t>(mSelectedBand)]->SetCircled(false);
    mPoints[static_cast<std::size_t>(band)]->SetCircled(true);
    mSelectedBand = band;
    // Five bands spread over 0..1 in quarters, so band 3 is written as 0.75.
    SetParamValue(mSelectedBandParamId, false, static_cast<float>(band) * 0.25f);
    mSelecting = false;
}

// ---------------------------------------------------------------------------
// Mouse

bool ParamEQ::LearnActive()
{
    // While the MIDI learn display is active, the press, drag and double-click handlers return
    // without writing anything.
    const MidiAssignable* midi = GetMidiAssignable(kNoParamId);
    return midi != nullptr && midi->IsLearnDisplayActive();
}

void ParamEQ::PointPressed(DraggablePoint*, unsigned index, juce::Point<int>, const juce::MouseEvent&)
{
    const int band = static_cast<int>(index);
    if (band >= kBands || IsDisabledInTree() || LearnActive())
        return;
    SelectBand(band);
    // Q drags are measured from the value at the press, so repeated drag events do not accumulate.
    if (IsPeak(band))
        mQAtPress = Value(QPosition(band));
    // One gesture per press and release on everything the handle may write.
    for (const std::uint32_t id : mOpenGestures)
        GetParameterController(id)->EndEdit();
    // Gestures still open from an earlier press were ended just above; replacing the list first
    // would lose their ids and leave those edits open.
    mOpenGestures = {mParamIds[FrequencyPosition(band)], mParamIds[GainPosition(band)]};
    if (IsPeak(band))
        mOpenGestures.push_back(mParamIds[QPosition(band)]);
    for (const std::uint32_t id : mOpenGestures)
        GetParameterController(id)->BeginEdit();
}

void ParamEQ::PointDragged(DraggablePoint*, unsigned index, juce::Point<int> position,
                           const juce::MouseEvent& event)
{
    const int band = static_cast<int>(index);
    if (band >= kBands || IsDisabledInTree() || LearnActive())
        return;
    const auto b = static_cast<std::size_t>(band);
    const float span = static_cast<float>(std::max(getHeight() - 1, 1));
    const bool alternative = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    if (!alternative)
    {
        auto frequency = static_cast<float>(FrequencyOfX(position.x));
        const float low = mBandMinFrequency[b];
        const float high = mBandMaxFrequency[b];
        // The reverse of BandFrequency: the position within the band's limits is stretched back to
        // 20..20000 before the table is inverted. With limits of 100 and 1100, about 356 Hz
        // returns to 5130 Hz and a parameter of 0.7.
        if (low >= 0.0f && low < high)
            frequency = 20.0f + 19980.0f * std::clamp((frequency - low) / (high - low), 0.0f, 1.0f);
        const float gain = std::clamp(1.0f - static_cast<float>(position.y - 1) / span, 0.0f, 1.0f);
        SetParamValue(mParamIds[FrequencyPosition(band)], true, TableValueOf(frequency));
        SetParamValue(mParamIds[GainPosition(band)], true, gain);
    }
    else if (IsPeak(band))
    {
        // The widget's height spans the whole Q range, and dragging down lowers the parameter. At
        // a height of 201, 50 pixels down from 0.6 gives 0.6 - 0.25 = 0.35. On a shelf this kind
        // of drag writes nothing.
        const float d = std::clamp(static_cast<float>(std::lround(event.getDistanceFromDragStartY())) / span,
                                   -1.0f, 1.0f);
        SetParamValue(mParamIds[QPosition(band)], true, std::clamp(mQAtPress - d, 0.0f, 1.0f));
    }
    // Reading the parameters back places the handle where the stored values put it, not simply
    // under the pointer.
    OnParameterChanged(kNoParamId);
}

void ParamEQ::PointReleased(DraggablePoint*, unsigned, juce::Point<int>, const juce::MouseEvent&)
{
    // There is no disabled or learn check here, so edits begun at the press are ended even if that
    // state changed during the drag.
    for (const std::uint32_t id : mOpenGestures)
        GetParameterController(id)->EndEdit();
    mOpenGestures.clear();
}

void ParamEQ::PointDoubleClicked(DraggablePoint*, unsigned index, const juce::MouseEvent& event)
{
    const int band = static_cast<int>(index);
    if (band >= kBands || IsDisabledInTree() || LearnActive() || event.mods.isRightButtonDown() ||
        event.mods.isCtrlDown())
        return;
    const std::uint32_t gain = mParamIds[GainPosition(band)];
    // The press may already hold a gesture on this gain. Opening and closing another is done only
    // when it does not, which keeps begin and end paired.
    const bool open = std::find(mOpenGestures.begin(), mOpenGestures.end(), gain) != mOpenGestures.end();
    if (!open)
        GetParameterController(gain)->BeginEdit();
    SetParamValue(gain, true, 0.5f);
    if (!open)
        GetParameterController(gain)->EndEdit();
}

// ---------------------------------------------------------------------------
// Painting

void ParamEQ::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const int width = getWidth();
    const int height = getHeight();
    // Until a reference height is known the factor is 1, which also avoids dividing by zero.
    const float k =
        mReferenceHeight > 0 ? static_cast<float>(height) / static_cast<float>(mReferenceHeight) : 1.0f;
    const float dashes[] = {5.0f * k, 2.0f * k};
    if (mDrawGrid)
    {
        g.setColour(mGridColour);
        const juce::Font font = GetScaledFont();
        g.setFont(font);
        const float fh = font.getHeight();
        const int textY = static_cast<int>(static_cast<float>(height) - fh);
        auto label = [&](const std::string& text, int centre, int extra)
        {
            const juce::String shown = juce::String::fromUTF8(text.c_str());
            const int w = static_cast<int>(std::ceil(font.getStringWidthFloat(shown))) + extra;
            g.drawText(shown, centre - w / 2, textY, w, static_cast<int>(fh), juce::Justification::centred,
                       false);
        };
        for (int i = 0; i <= mNumGridLines; ++i)
        {
            // Equal steps of i multiply the frequency by a constant ratio, which spaces the lines
            // evenly on the logarithmic axis. The first and last get a label but no line; the last
            // prints kMaxFrequency itself, since FrequencyText cuts down and a rounding error
            // could lower the text.
            const double f =
                kMinFrequency * std::pow(static_cast<double>(kRange),
                                         static_cast<double>(i) / static_cast<double>(mNumGridLines));
            const int x = XOfFrequency(f);
            if (i > 0 && i < mNumGridLines)
            {
                g.drawDashedLine(juce::Line<float>(static_cast<float>(x), 1.0f, static_cast<float>(x),
                                                   static_cast<float>(height)),
                                 dashes, 2, k);
                label(FrequencyText(f), x - 3, 0);
            }
            else if (i == 0)
                label(FrequencyText(f) + "Hz", x, 0);
            else
                label(FrequencyText(kMaxFrequency), x - 12, 1);
        }
        // The outermost levels are left out, so 3 draws five lines from -2 to 2, with the one at 0
        // dB solid. With 0 the loop does not run and the division is not reached.
        for (int i = -mNumDbLines + 1; i <= mNumDbLines - 1; ++i)
        {
            const float y = YOfDb(static_cast<double>(i * (kDbRange / mNumDbLines)));
            const juce::Line<float> line(0.0f, y, static_cast<float>(width - 2), y);
            if (i == 0)
                g.drawLine(line, 1.0f);
            else
                g.drawDashedLine(line, dashes, 2, k);
        }
    }
    if (mDrawGlow)
        CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, mCurvePath, mColour, 3.0f * k, 30.0f * k);
    else
    {
        g.setColour(mColour);
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * k, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
    }
    if (!g.getClipBounds().isEmpty() && !mFillPath.isEmpty())
    {
        // The fill is drawn over the curve, at a fifth of the colour's own opacity.
        g.setColour(mColour.withMultipliedAlpha(0.2f));
        g.fillPath(mFillPath);
    }
}

} // namespace Velkaro::JuceVelkaroLib
