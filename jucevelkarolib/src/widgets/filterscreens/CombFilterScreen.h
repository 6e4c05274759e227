/*
 * Declares a filter screen that keeps a comb's spacing, gain and mode as plain values beside the
 * ids they come from. Notifications refresh these values and ComputeResponse reads them, so
 * drawing needs no parameter lookup.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/filterscreens/IFilterScreen.h"

namespace Velkaro::JuceVelkaroLib
{

// "filterscreen_comb": the response of a feed-forward or feedback comb with
// peak spacing "Freq" and coefficient "Gain"; drags edit "Freq_Cont" and
// "Gain_Cont".
class CombFilterScreen : public IFilterScreen
{
public:
    CombFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names,
                     bool withQ);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& decibels) override;
    void OnFilterParamChanged(std::uint32_t paramId, bool& dirty) override;
    // A drag writes this parameter, not the drawn one; the curve moves when "Freq" itself reports
    // a new value.
    std::uint32_t GetHorizontalDragParam() override { return mFrequencyControlId; }
    std::uint32_t GetVerticalDragParam() override { return mGainControlId; }

    float GetCombFrequency() const noexcept { return mCombFrequency; }
    float GetGain() const noexcept { return mGain; }
    bool IsFeedForward() const noexcept { return mFeedForward; }

private:
    std::uint32_t mFrequencyId = kNoParamId;
    MappingTools::ParamMapping mFrequencyMapping;
    // Stays zero until the first "Freq" notification, and a zero spacing yields no visible curve.
    float mCombFrequency = 0.0f;
    std::uint32_t mFrequencyControlId = kNoParamId;
    std::uint32_t mGainId = kNoParamId;
    MappingTools::ParamMapping mGainMapping;
    // The plain value through mGainMapping, or 0.99 times the normalised value when mWithQ is set.
    float mGain = 0.0f;
    std::uint32_t mGainControlId = kNoParamId;
    bool mWithQ = false;
    std::uint32_t mFeedForwardId = kNoParamId;
    // Picks the formula in ComputeResponse: feed-forward when true, feedback when false.
    bool mFeedForward = false;
};

} // namespace Velkaro::JuceVelkaroLib
