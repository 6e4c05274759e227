/*
 * Computes the curve of a comb filter for the shared filter screen, which does the drawing and the
 * mouse handling. The base class passes on notifications it does not know itself; a changed
 * spacing, gain or mode is stored here and reported as dirty. The next rebuild then calls
 * ComputeResponse, which reads just those three stored values.
 */
#include "jucevelkarolib/src/widgets/filterscreens/CombFilterScreen.h"

#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

CombFilterScreen::CombFilterScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::uint32_t>& ids,
                                   const std::vector<std::string>& names, bool withQ)
    : IFilterScreen(name, generator, ids, names), mWithQ(withQ)
{
    mFrequencyId = IdNamed(ids, names, "Freq");
    mGainId = IdNamed(ids, names, "Gain");
    mFrequencyControlId = IdNamed(ids, names, "Freq_Cont");
    mGainControlId = IdNamed(ids, names, "Gain_Cont");
    mFeedForwardId = IdNamed(ids, names, "FeedFwd");
    // Needs the ids found above, since the mapping is looked up through them.
    mFrequencyMapping = MappingOf(mFrequencyControlId, mFrequencyId);
    mGainMapping = MappingOf(mGainControlId, mGainId);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
CombFilterScreen::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto screen = MakeFromElement<CombFilterScreen>(
        node, name, shared, "filterscreen_comb", "jucevelkarolib/src/widgets/filterScreen/CombFilterScreen");
    screen->ReadDisplayAttributes(node, shared);
    return screen;
}

// Sets dirty only on a real change and never clears it, so a mark left by an earlier notification
// survives until the curve is rebuilt.
void CombFilterScreen::OnFilterParamChanged(std::uint32_t paramId, bool& dirty)
{
    if (paramId == mFrequencyId)
    {
        const float plain = PlainValue(paramId, mFrequencyMapping);
        if (plain != mCombFrequency)
        {
            mCombFrequency = plain;
            dirty = true;
        }
    }
    else if (paramId == mGainId)
    {
        // With "with-q" the normalised value is scaled to at most 0.99, which keeps the feedback
        // denominator above zero: its smallest value is (1 - 0.99)^2 = 0.0001, a peak of 40 dB.
        const float gain =
            mWithQ ? 0.99f * GetParameterController(paramId)->GetValue() : PlainValue(paramId, mGainMapping);
        if (gain != mGain)
        {
            mGain = gain;
            dirty = true;
        }
    }
    else if (paramId == mFeedForwardId)
    {
        const bool on = GetParameterController(paramId)->GetValue() > 0.5f;
        if (on != mFeedForward)
        {
            mFeedForward = on;
            dirty = true;
        }
    }
}

void CombFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& decibels)
{
    constexpr float kTwoPi = 6.2831855f;
    const float g = mGain;
    for (std::size_t i = 0; i < frequencies.size() && i < decibels.size(); ++i)
    {
        // A zero spacing gives NaN here, which draws below the widget.
        const float c = std::cos(kTwoPi * frequencies[i] / mCombFrequency);
        // With g = 0.5, feed-forward peaks at 10 log10(2.25) = 3.5 dB and dips to -6 dB; feedback
        // peaks at 6 dB and dips to -3.5 dB. A zero feedback denominator gives infinity, which
        // RowOfDecibels places above the axis.
        decibels[i] = mFeedForward ? 10.0f * std::log10(1.0f + g * g + 2.0f * g * c)
                                   : 10.0f * std::log10(1.0f / (1.0f + g * g - 2.0f * g * c));
    }
}

} // namespace Velkaro::JuceVelkaroLib
