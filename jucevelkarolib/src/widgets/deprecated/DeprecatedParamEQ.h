#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The four-band equaliser view of older instrument views: the summed
// magnitude response of a low shelf, two peaks and a high shelf over a
// logarithmic axis, with one handle per band. Dragging a handle writes the
// band's frequency and gain; with ctrl or the right button a vertical drag
// writes a peak band's Q. It binds 14 parameters (frequency, gain, [Q,] on
// per band) and keeps no value of its own. The curve is a display of the
// idealised filters at 44100 Hz only. GUI message thread only.
class DeprecatedParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ";
    static constexpr std::size_t kParamCount = 14;
    static constexpr int kBandCount = 4;
    static constexpr int kDbRange = 40;

    struct Settings
    {
        juce::Colour lineColour{0x00000000u};
        int pointSize = 10;
        int minFreq = 12;
        int maxFreq = 20000;
        int dbLines = 2;
        int freqLines = 11;
        bool drawGrid = true;
        bool drawGlow = false;
        std::string pinImage;
        std::array<int, kBandCount> rangeMin{-1, -1, -1, -1};
        std::array<int, kBandCount> rangeMax{-1, -1, -1, -1};
    };

    DeprecatedParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& ids, const Settings& settings);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    virtual void Refresh();
    double FrequencyToX(int band, float value) const;
    double XToValue(int band, int x) const;
    // The band's frequency in Hz for a normalised value.
    float BandFrequency(int band, float value) const;
    // The summed level in dB at a frequency, of the bands that are on.
    double Level(double frequency) const;
    static std::string FormatLabel(double value);
    static float GainDb(float value);
    static float QOf(float value);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    int GetSelectedBand() const noexcept { return mSelectedBand; }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    int PlotHeight() const noexcept { return getHeight() - mBottom - mTop; }
    int GetLeft() const noexcept { return mLeft; }
    int GetTop() const noexcept { return mTop; }

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
        double sign = 1.0;
    };

    void ReadValues();
    float ParamValue(std::size_t position);
    void ApplyPosition(const juce::MouseEvent& event, bool press);
    std::vector<std::uint32_t> GestureIds(int band) const;
    double Rho() const noexcept { return static_cast<double>(mSettings.maxFreq / mSettings.minFreq); }

    std::vector<std::uint32_t> mIds;
    Settings mSettings;
    std::array<float, kBandCount> mFrequency{};
    std::array<float, kBandCount> mGain{0.5f, 0.5f, 0.5f, 0.5f};
    std::array<float, 2> mQ{};
    std::array<int, kBandCount> mOn{};
    std::array<Biquad, kBandCount> mResponse{};
    float mQAtPress = 0.0f;
    juce::Colour mGridColour;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mSelectedBand = -1;
    int mLeft = 0;
    int mBottom = 0;
    int mRight = 1;
    int mTop = 1;
    int mReferenceHeight = 0;
    int mPinImageHeight = 0;
};

} // namespace Velkaro::JuceVelkaroLib
