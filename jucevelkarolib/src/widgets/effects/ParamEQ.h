#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"

namespace Velkaro::JuceVelkaroLib
{

// "param-eq": the editor of a five-band equaliser (low shelf, three peaks,
// high shelf). It draws a frequency and gain grid, the magnitude response
// of second-order sections computed here at 44100 Hz from the parameter
// values (a picture of the settings, not the engine's filters), and one
// handle per band: dragging sets frequency and gain, or a peak's Q with the
// right button or ctrl; a double click resets the gain to 0 dB.
//
// Parameters, in order: band 0 frequency, gain, on; bands 1 to 3 frequency,
// gain, Q, on; band 4 frequency, gain, on; optionally the selected band.
class ParamEQ : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public DraggablePoint::Owner
{
public:
    static constexpr int kBands = 5;
    static constexpr std::size_t kBandParameters = 18;
    static constexpr double kSampleRate = 44100.0;
    static constexpr int kMinFrequency = 12;
    static constexpr int kMaxFrequency = 20000;
    // The frequency axis spans kMinFrequency to kMinFrequency * kRange.
    static constexpr int kRange = kMaxFrequency / kMinFrequency;
    static constexpr int kDbRange = 30;

    struct Settings
    {
        std::uint32_t colour = 0;
        int pointSize = 10;
        int numDbLines = 2;
        int numGridLines = 1;
        bool drawGrid = true;
        bool drawGlow = false;
        bool invertedQ = false;
        std::string pinImage;
    };

    // (b0, b1, b2, a1, a2), a0 being 1.
    using Section = std::array<double, 5>;

    // Throws Velkaro::CException for fewer than 18 ids, std::runtime_error
    // for a grid without frequency intervals.
    ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<std::uint32_t>& paramIds, const Settings& settings);
    ~ParamEQ() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointReleased(DraggablePoint* point, unsigned index, juce::Point<int> position,
                       const juce::MouseEvent& event) override;
    void PointDoubleClicked(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;

    void SelectBand(int band);

    // ---- The scales.
    // Normalised frequency to Hz through the table, and back.
    static float TableFrequency(float value);
    static float TableValueOf(float frequency);
    // Normalised gain to dB (0.5 is 0 dB), normalised Q to Q.
    static float GainDb(float value);
    static float QOf(float value);
    // The band's frequency in Hz, through its own range when it has one.
    float BandFrequency(int band) const;
    int XOfFrequency(double frequency) const;
    double FrequencyOfX(int x) const;
    float YOfDb(double db) const;
    // Frequency labels: "130.1", "1.6K", "20K".
    static std::string FrequencyText(double frequency);

    // ---- The response.
    const std::array<Section, kBands>& GetSections() const noexcept { return mCoefficients; }
    // The product of the magnitudes of the bands that are on, at f Hz.
    double Magnitude(double frequency) const;
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }
    int GetSelectedBand() const noexcept { return mSelectedBand; }
    DraggablePoint* GetPoint(int band) const;
    bool IsBandOn(int band) const { return mBandOn.at(static_cast<std::size_t>(band)) != 0; }

private:
    static std::size_t FrequencyPosition(int band);
    static std::size_t GainPosition(int band);
    static std::size_t QPosition(int band);
    static std::size_t OnPosition(int band);
    static bool IsPeak(int band) { return band >= 1 && band <= 3; }
    float Value(std::size_t position);
    void UpdateBand(int band);
    void ComputeCoefficients();
    void BuildCurve();
    void SizePoints();
    bool LearnActive();

    std::vector<std::uint32_t> mParamIds;
    std::array<float, kBands> mBandFrequency{0.0f, 0.5f, 0.5f, 0.5f, 0.7f};
    std::array<float, kBands> mBandGain{0.6f, 0.5f, 0.5f, 0.5f, 0.6f};
    std::array<float, 3> mBandQ{0.5f, 0.5f, 0.5f};
    std::array<int, kBands> mBandOn{};
    std::array<Section, kBands> mCoefficients{};
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::uint32_t mSelectedBandParamId = kNoParamId;
    int mSelectedBand = 0;
    float mQAtPress = 0.0f;
    juce::Colour mColour;
    juce::Colour mGridColour;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mPointSize = 10;
    int mNumDbLines = 2;
    int mNumGridLines = 1;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    std::array<float, kBands> mBandMinFrequency{20.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, kBands> mBandMaxFrequency{20000.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int mReferenceHeight = 0;
    bool mInvertedQ = false;
    bool mSelecting = false;
    std::vector<std::uint32_t> mOpenGestures;
};

} // namespace Velkaro::JuceVelkaroLib
