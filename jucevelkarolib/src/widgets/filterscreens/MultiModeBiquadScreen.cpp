/*
 * Works out the curve of a filter display from a mode, a family and a slope, plus the cutoff and
 * resonance held by the base class. A mode is a row number in one static table; ApplyMode copies
 * the row's family and, unless the row keeps it, its slope. Later family and slope changes
 * overwrite those values one at a time without touching the mode. ComputeResponse then reads the
 * resulting state, testing the mode first because two rows bypass the family and slope altogether.
 */
#include "jucevelkarolib/src/widgets/filterscreens/MultiModeBiquadScreen.h"

#include <cmath>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"

namespace Velkaro::JuceVelkaroLib
{

MultiModeBiquadScreen::MultiModeBiquadScreen(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<std::uint32_t>& ids,
                                             const std::vector<std::string>& names, bool withQ)
    : IFilterScreen(name, generator, ids, names), mWithQ(withQ)
{
    // Looked up once so that OnFilterParamChanged can tell these parameters apart by id alone.
    mTypeId = IdNamed(ids, names, "Type");
    mFamilyId = IdNamed(ids, names, "Family");
    mSlopeId = IdNamed(ids, names, "Slope");
}

const std::vector<MultiModeBiquadScreen::Mode>& MultiModeBiquadScreen::GetModes()
{
    // Row order matters: the row number is the mode, matched against the type parameter's item
    // index, and ComputeResponse tests for rows 0 (eLP6) and 4 (eHP6) by number. The family in
    // those two rows does not shape the curve while the row is selected.
    static const std::vector<Mode> modes{
        {"eLP6", kNotch, kKeptSlope}, {"eLP12", kLowPass, 0},       {"eLP24", kLowPass, 1},
        {"eLP36", kLowPass, 2},       {"eHP6", kNotch, kKeptSlope}, {"eHP12", kHighPass, 0},
        {"eHP24", kHighPass, 1},      {"eHP36", kHighPass, 2},      {"eBP12", kBandPass, 0},
        {"eBP24", kBandPass, 1},      {"eBP36", kBandPass, 2},      {"eNotch12", kNotch, 0},
        {"eNotch24", kNotch, 1},      {"eNotch36", kNotch, 2},
    };
    return modes;
}

std::unique_ptr<DeclarativeUI::SmartComponent>
MultiModeBiquadScreen::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto screen =
        MakeFromElement<MultiModeBiquadScreen>(node, name, shared, "filterscreen_multimode", kSource);
    if (const auto* mode = node->first_attribute("mode"))
    {
        const std::string text = xml_tools::ValueOf(*mode);
        const auto& modes = GetModes();
        int found = -1;
        for (std::size_t i = 0; i < modes.size(); ++i)
            if (text == modes[i].text)
                found = static_cast<int>(i);
        // Without this check -1 would reach ApplyMode, which accepts it and falls back to the
        // notch family.
        if (found < 0)
            ThrowCException("Unknown mode", {kSource, kUnknownModeLine});
        screen->ApplyMode(found);
    }
    screen->ReadDisplayAttributes(node, shared);
    return screen;
}

// Stores the mode even when it has no row; such a mode draws as a notch with the slope left as it
// was.
void MultiModeBiquadScreen::ApplyMode(int mode)
{
    mMode = mode;
    const auto& modes = GetModes();
    if (mode < 0 || static_cast<std::size_t>(mode) >= modes.size())
    {
        mFamily = kNotch;
        return;
    }
    mFamily = modes[static_cast<std::size_t>(mode)].family;
    if (modes[static_cast<std::size_t>(mode)].slope != kKeptSlope)
        mSlope = modes[static_cast<std::size_t>(mode)].slope;
}

// Sets dirty only on a real change and never clears it, so a flag already raised by the caller
// survives.
void MultiModeBiquadScreen::OnFilterParamChanged(std::uint32_t paramId, bool& dirty)
{
    if (paramId != mTypeId && paramId != mFamilyId && paramId != mSlopeId)
        return;
    const int index = GetParameterController(paramId)->GetItemIndex();
    if (paramId == mTypeId)
    {
        if (index == mMode)
            return;
        ApplyMode(index);
        dirty = true;
    }
    else if (paramId == mFamilyId)
    {
        // The mode stays as it is, so under mode 0 or 4 a new family is stored but the curve keeps
        // its first-order shape.
        if (index != mFamily)
        {
            mFamily = index;
            dirty = true;
        }
    }
    else if (index != mSlope)
    {
        mSlope = index;
        dirty = true;
    }
}

float MultiModeBiquadScreen::GetQ() const
{
    if (mWithQ)
        return mResonance;
    const float r = mResonanceMapping.PlainToNormalized(mResonance);
    // Exponential map from 0..1 to 0.1..15, finer at the low end: r = 0 gives 0.1, r = 0.5 about
    // 1.23, r = 1 gives 15.
    return 0.1f + 14.9f * (std::exp(5.0f * r) - 1.0f) / (std::exp(5.0f) - 1.0f);
}

void MultiModeBiquadScreen::ComputeResponse(const std::vector<float>& frequencies,
                                            std::vector<float>& decibels)
{
    const float q = GetQ();
    // Multiplying the logarithm cascades equal stages: 10 is one biquad, 20 two, 30 three. Any
    // slope index other than 1 or 2 counts as one stage.
    const float k = mSlope == 1 ? 20.0f : (mSlope == 2 ? 30.0f : 10.0f);
    // Stops at the shorter vector; surplus decibel entries keep their old values.
    for (std::size_t i = 0; i < frequencies.size() && i < decibels.size(); ++i)
    {
        const float x = frequencies[i] / mCutoff;
        // The squared frequency ratio, so the formulas below work on power and need 10, not 20,
        // per stage. At the cutoff it is 1.
        const float f = x * x;
        if (mMode == 0)
        {
            // First-order low-pass: at the cutoff 10 * log10(1/2), about -3 dB, whatever the
            // resonance.
            decibels[i] = 10.0f * std::log10(1.0f / (1.0f + f));
            continue;
        }
        if (mMode == 4)
        {
            decibels[i] = 10.0f * std::log10(f / (1.0f + f));
            continue;
        }
        // Squared magnitude of the biquad's denominator. At the cutoff only 1 / (q * q) remains,
        // so a low-pass with Q = 2 and one stage peaks at 10 * log10(4), about 6 dB.
        const float d = (1.0f - f) * (1.0f - f) + f / (q * q);
        switch (mFamily)
        {
        case kHighPass:
            decibels[i] = k * std::log10(f * f / d);
            break;
        case kBandPass:
            decibels[i] = k * std::log10(f / (q * d));
            break;
        case kNotch:
            decibels[i] = k * std::log10((f - 1.0f) * (f - 1.0f) / d);
            break;
        default:
            // Low-pass, and also any family index outside the enum.
            decibels[i] = k * std::log10(1.0f / d);
            break;
        }
    }
}

} // namespace Velkaro::JuceVelkaroLib
