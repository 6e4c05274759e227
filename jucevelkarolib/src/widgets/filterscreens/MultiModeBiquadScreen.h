#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/filterscreens/IFilterScreen.h"

namespace Velkaro::JuceVelkaroLib
{

// "filterscreen_multimode": the idealised response of a multi-mode biquad
// cascade (first-order low- and high-pass, or low-pass, high-pass, band-pass
// and notch at 12, 24 or 36 dB per octave) at "Cutoff" with "Resonance".
class MultiModeBiquadScreen : public IFilterScreen
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/filterScreen/MultiModeBiquadScreen";
    // The line an unknown "mode" names with the source: fixed, so a message
    // reads the same whatever this file looks like.
    static constexpr int kUnknownModeLine = 236;
    static constexpr int kKeptSlope = -1;

    enum Family : int
    {
        kLowPass = 0,
        kHighPass = 1,
        kBandPass = 2,
        kNotch = 3,
    };

    struct Mode
    {
        const char* text;
        int family;
        int slope; // kKeptSlope: the current slope stays
    };

    MultiModeBiquadScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names,
                          bool withQ);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static const std::vector<Mode>& GetModes();

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& decibels) override;
    void OnFilterParamChanged(std::uint32_t paramId, bool& dirty) override;

    int GetMode() const noexcept { return mMode; }
    int GetFamily() const noexcept { return mFamily; }
    int GetSlope() const noexcept { return mSlope; }
    // The Q drawn for the stored resonance.
    float GetQ() const;

private:
    void ApplyMode(int mode);

    std::uint32_t mTypeId = kNoParamId;
    int mMode = 1;
    std::uint32_t mFamilyId = kNoParamId;
    int mFamily = kLowPass;
    std::uint32_t mSlopeId = kNoParamId;
    int mSlope = 0;
    bool mWithQ = false;
};

} // namespace Velkaro::JuceVelkaroLib
