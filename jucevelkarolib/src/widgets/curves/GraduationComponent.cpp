/*
 * Turns a value range into labelled pixel positions and draws them as a scale. Create reads the
 * element into a Settings and throws on unusable attributes before a component exists.
 * ComputeGraduations fills mTicks after loading and again from UpdateChildBounds, and Paint draws
 * that list without working out positions along the axis itself. Zoom, the growth since the size
 * recorded at loading, scales padding, fonts and the vertical marks, so a new size must pass
 * through ComputeGraduations before Paint for all of them to agree.
 */
#include "jucevelkarolib/src/widgets/curves/GraduationComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/NamedPotardMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

std::string GraduationTextOf(const rapidxml::xml_attribute<char>& attribute)
{
    return xml_tools::ValueOf(attribute);
}

float GraduationFontHeight(float height)
{
    return std::clamp(height, 0.1f, 10000.0f);
}

} // namespace

GraduationComponent::GraduationComponent(const std::string& name, const Settings& settings)
    : SmartComponent(name), mPadding(settings.padding), mMapping(settings.mapping),
      mGraduationStep(settings.graduationStep), mStyle(settings.style), mFactor(settings.factor),
      mMinDistance(settings.minDistance), mDrawText(settings.drawText)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
GraduationComponent::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for graduation " + name, {"GraduationComponent::Create"});
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    auto number = [&](const char* attribute, double fallback)
    {
        const auto* found = find(attribute);
        return found != nullptr
                   ? UIBuilderUtils::EvaluateExpression(GraduationTextOf(*found), shared.mNumericConstants)
                   : fallback;
    };
    // Parsed with atoi, not as an expression: "1" gives true, while "0" or text without a leading
    // number, such as "true", gives false.
    auto positive = [&](const char* attribute, bool fallback)
    {
        const auto* found = find(attribute);
        return found != nullptr ? std::atoi(GraduationTextOf(*found).c_str()) > 0 : fallback;
    };

    Settings settings;
    settings.padding = static_cast<std::int32_t>(number("padding", 0.0));
    // Set up first so that the linear mapping stays in force when param is absent, has a negative
    // id or yields no controller.
    MappingTools::PotardMappingUtils::SetupMapping(settings.mapping, MappingTools::PotardMappingType::Linear,
                                                   -1, 0.0f, 1.0f, 1.0f, 0.5f);
    const auto* param = find("param");
    if (param != nullptr)
    {
        const auto reference =
            DeclarativeUI::ParametersAttributes::ReadParamIdAttribute(*node, name, param, shared);
        if (reference.currentParamId >= 0 && shared.mGenerator != nullptr)
        {
            const auto controller = shared.mGenerator->CreateParameterController(
                static_cast<std::uint32_t>(reference.currentParamId), nullptr, nullptr);
            if (controller != nullptr)
                settings.mapping = controller->GetMapping();
        }
    }
    const auto* type = find("mapping-type");
    const auto* minimum = find("mapping-min");
    const auto* maximum = find("mapping-max");
    // One of the three attributes is enough to replace the default mapping. The clash is judged by
    // the presence of param, even where no controller was found for it.
    if (type != nullptr || minimum != nullptr || maximum != nullptr)
    {
        if (param != nullptr)
            ThrowCException(
                "Graduation component " + name +
                    ": can't define mapping-type, mapping-min or mapping-max if param is defined.",
                {"GraduationComponent::Create"});
        MappingTools::PotardMappingUtils::SetupMappingFromName(
            settings.mapping, type != nullptr ? GraduationTextOf(*type) : "linear", -1,
            static_cast<float>(number("mapping-min", 0.0)), static_cast<float>(number("mapping-max", 1.0)));
    }
    // Comes last because the mapping assigned from param would overwrite an earlier precision.
    // Unlike the range attributes, it is accepted beside param.
    if (find("mapping-precision") != nullptr)
    {
        const auto precision = static_cast<std::int32_t>(number("mapping-precision", -1.0));
        settings.mapping.mSteps = precision;
        settings.mapping.mFineSteps = precision;
    }
    // Narrowed to float before the test, since the float is what the tick loop adds: 1e-60 is
    // above 0 as a double but becomes 0 here and is refused.
    settings.graduationStep = static_cast<float>(number("graduation-step", 0.1));
    // A step of 0 (or below, or no number) would never leave the tick loop.
    if (!(settings.graduationStep > 0.0f) || !std::isfinite(settings.graduationStep))
        ThrowCException("Graduation component " + name + ": graduation-step must be above 0.",
                        {"GraduationComponent::Create"});
    settings.minDistance = static_cast<std::int32_t>(number("min-distance", 15.0));
    settings.factor = static_cast<float>(number("factor", 1.0));
    if (const auto* found = find("style"))
    {
        const std::string text = GraduationTextOf(*found);
        const std::pair<const char*, GraduationStyle> names[] = {{"bottom-to-top", kBottomToTop},
                                                                 {"top-to-bottom", kTopToBottom},
                                                                 {"left-to-right", kLeftToRight},
                                                                 {"right-to-left", kRightToLeft}};
        const auto known = std::find_if(std::begin(names), std::end(names),
                                        [&text](const auto& entry) { return text == entry.first; });
        if (known == std::end(names))
            ThrowCException("Graduation component " + name + ": unknown style '" + text + "'.",
                            {"GraduationComponent::Create"});
        settings.style = known->second;
    }
    settings.drawText = positive("draw-text", true);
    return std::make_unique<GraduationComponent>(name, settings);
}

// On the first call the reference size is still 0, so Zoom gives 1 and the padding applies as
// written. The size stored afterwards is the base for later zooms.
void GraduationComponent::UpdateAfterChildrenLoading()
{
    ComputeGraduations();
    mReferenceHeight = getHeight();
    mReferenceWidth = getWidth();
}

void GraduationComponent::UpdateChildBounds()
{
    ComputeGraduations();
}

// Only the side along the axis counts: a vertical scale loaded at height 200 and now 300 high
// gives 1.5. The result is 1 while no size is recorded and when the component has shrunk to 0.
float GraduationComponent::Zoom() const
{
    if (mReferenceHeight == 0 || mReferenceWidth == 0)
        return 1.0f;
    const float zoom = IsVertical() ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                                    : static_cast<float>(getWidth()) / static_cast<float>(mReferenceWidth);
    return zoom == 0.0f || std::isnan(zoom) ? 1.0f : zoom;
}

void GraduationComponent::ComputeGraduations()
{
    mTicks.clear();
    const float zoom = Zoom();
    const float axis = static_cast<float>(IsVertical() ? getHeight() : getWidth());
    const float pad = static_cast<float>(mPadding) * zoom;
    const float length = axis - 2.0f * pad;
    const bool forward = mStyle == kTopToBottom || mStyle == kLeftToRight;
    const float start = forward ? pad : pad + length;

    const MappingTools::IPotardMapping* curve = mMapping.mMapping;
    // A curve may deliver final values or a share of the range, and only a share is stretched over
    // mMin to mMax. Without a curve, 0.25 in a range of 20 to 60 becomes 30.
    auto plain = [&](float normalised)
    {
        const float mapped = curve != nullptr ? curve->Map(normalised) : normalised;
        return curve != nullptr && curve->ReturnsPlainValues()
                   ? mapped
                   : mMapping.mMin + (mMapping.mMax - mMapping.mMin) * mapped;
    };
    auto coordinate = [&](float value)
    {
        const float u = mMapping.PlainToNormalized(value);
        return forward ? start + u * length : start - u * length;
    };
    // An inverted mapping swaps the end values. The step is negative where values fall along the
    // axis, so the loop below walks from start to end either way.
    const float startValue = plain(mMapping.mInverted ? 1.0f : 0.0f);
    const float endValue = plain(mMapping.mInverted ? 0.0f : 1.0f);
    const float step = startValue <= endValue ? mGraduationStep : -mGraduationStep;
    const float low = std::min(startValue, endValue);
    const float high = std::max(startValue, endValue);

    // The factor changes labels only; coordinates are computed from the value without it.
    mTicks.emplace_back(start, mFactor * startValue);
    // From 0.25 with step 0.1 truncation gives 0.2, which lies before the start, so one step moves
    // it to 0.3. From -0.25 it gives -0.2, already inside. A start that is itself a multiple is
    // also stepped past, as it has its label.
    float value = std::trunc(startValue / step) * step;
    if (mMapping.PlainToNormalized(value) <= 0.0f)
        value += step;
    float position = coordinate(endValue);
    // A step too small to change the values, or one that makes an endless
    // scale, ends at the end label.
    const bool stalled = value + step == value;
    for (int candidate = 0; !stalled; ++candidate)
    {
        position = coordinate(value);
        if (!(value > low && value < high))
            break;
        // Measured from the last tick kept, not the last candidate: with candidates every 12
        // pixels and a minimum of 15, those at 24 and 48 are kept. The minimum does not follow the
        // zoom.
        if (std::abs(position - mTicks.back().first) > static_cast<float>(mMinDistance))
            mTicks.emplace_back(position, mFactor * value);
        // A growing value can swallow the step later on, so this is tested each round. Position
        // must be moved to the end value here, because it still belongs to an interior tick and
        // the end label uses it.
        const float next = value + step;
        if (next == value || candidate + 1 >= kMaximumCandidates)
        {
            position = coordinate(endValue);
            break;
        }
        value = next;
    }
    // The end label wins over a close tick: one at 180 gives way to an end at 190 when the minimum
    // is 15. The size test protects the start label, even on a very short axis.
    if (mTicks.size() >= 2 && std::abs(mTicks.back().first - position) < static_cast<float>(mMinDistance))
        mTicks.pop_back();
    mTicks.emplace_back(position, mFactor * endValue);
}

std::string GraduationComponent::LabelOf(float value) const
{
    return FloatToString(mMapping.mSteps, value);
}

void GraduationComponent::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    g.setColour(GetTextColour());
    const juce::Font font = GetScaledFont();
    const float zoom = Zoom();
    juce::Font labels = font;
    labels.setHeight(GraduationFontHeight(font.getHeight() * zoom));
    g.setFont(labels);
    const juce::Justification justification = GetJustification();
    const int width = getWidth();
    if (IsVertical())
    {
        const int tick = static_cast<int>(8.0f * zoom);
        const float labelOffset = 1.5f * static_cast<float>(tick);
        // Kept without zoom because the box calculations below multiply by it themselves.
        const float textHeight = font.getHeight();
        for (const Tick& entry : mTicks)
        {
            const float p = entry.first;
            float labelX = 0.0f;
            float labelWidth = static_cast<float>(width) - labelOffset;
            // Left or right justification puts the mark on that side and keeps the label 1.5 mark
            // lengths clear, 12 pixels at zoom 1. Otherwise both sides get marks and the label box
            // spans the full width.
            if (justification.testFlags(juce::Justification::left))
            {
                g.fillRect(0.0f, p, static_cast<float>(tick), 1.0f);
                labelX = labelOffset;
            }
            else if (justification.testFlags(juce::Justification::right))
                g.fillRect(static_cast<float>(width - tick), p, static_cast<float>(tick), 1.0f);
            else
            {
                g.fillRect(0.0f, p, static_cast<float>(tick), 1.0f);
                g.fillRect(static_cast<float>(width - tick), p, static_cast<float>(tick), 1.0f);
                labelWidth = static_cast<float>(width);
            }
            if (!mDrawText)
                continue;
            const int boxY =
                static_cast<int>(p - static_cast<float>(static_cast<int>(textHeight * zoom * 0.5f)));
            g.drawText(LabelOf(entry.second), static_cast<int>(labelX), boxY, static_cast<int>(labelWidth),
                       static_cast<int>(textHeight * zoom), justification, false);
        }
        return;
    }
    for (const Tick& entry : mTicks)
    {
        const float p = entry.first;
        g.fillRect(p, 0.0f, 1.0f, 2.0f);
        if (!mDrawText)
            continue;
        const std::string text = LabelOf(entry.second);
        // Measured with the zoomed font that is drawn, and rounded up so that the box is not
        // narrower than its text.
        const int w =
            static_cast<int>(std::ceil(labels.getStringWidthFloat(juce::String::fromUTF8(text.c_str()))));
        g.drawText(text, static_cast<int>(p - static_cast<float>(w / 2)), 0, w, getHeight(), justification,
                   false);
    }
}

} // namespace Velkaro::JuceVelkaroLib
