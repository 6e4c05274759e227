#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basictools/math/mapping/ParamMapping.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"

namespace Velkaro::JuceVelkaroLib
{

// "multibandeq": the combined magnitude response of shelf and peak bands
// over 10 Hz .. 30 kHz (logarithmic) and -15 .. +15 dB, one draggable
// handle per band at its frequency and gain. A main-button drag moves
// frequency and gain, a secondary-button (or ctrl) drag changes Q, a double
// click returns the gain to 0 dB; pressing a handle makes its band the
// "EditedBand". Each press to release is one edit gesture.
class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::IViewControlledWithParamList,
                    public DraggablePoint::Owner
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/MultiBandEQ";
    static constexpr float kMinFrequency = 10.0f;
    static constexpr float kMaxFrequency = 30000.0f;
    static constexpr float kDecades = 3.4771214f;

    // One band of a "band" element: its parameters by role ("Freq", "Gain",
    // "Q", "Active") and its magnitude response over the widget's axis.
    class Band : public DeclarativeUI::IViewControlled
    {
    public:
        enum Type : int
        {
            kLowShelf = 0,
            kHighShelf = 1,
            kPeak = 2,
        };

        Band(MultiBandEQ* owner, Type type, std::size_t index,
             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::uint32_t>& ids,
             const std::vector<std::string>& names);

        void OnParameterChanged(std::uint32_t paramId) override;
        void SetFrequencyAndGain(float frequency, float gain);
        // A Q drag of dy pixels (1/600 of the range per pixel).
        void DragQ(float dy);
        void SetAxis(const std::vector<float>& axis);
        void ComputeResponse(bool notify);
        // The linear magnitude of the band's analogue prototype at f.
        float Magnitude(float f) const;

        Type GetType() const noexcept { return mType; }
        float GetFrequency() const noexcept { return mFrequency; }
        float GetGain() const noexcept { return mGain; }
        float GetQ() const noexcept { return mQ; }
        bool IsActive() const noexcept { return mActive; }
        bool HasQ() const noexcept { return mQId != kNoParamId; }
        const std::vector<float>& GetResponse() const noexcept { return mResponse; }

    private:
        MultiBandEQ* mOwner;
        Type mType;
        std::size_t mIndex;
        std::uint32_t mFrequencyId = kNoParamId;
        std::uint32_t mGainId = kNoParamId;
        std::uint32_t mQId = kNoParamId;
        std::uint32_t mActiveId = kNoParamId;
        MappingTools::ParamMapping mFrequencyMapping;
        MappingTools::ParamMapping mGainMapping;
        MappingTools::ParamMapping mQMapping;
        float mFrequency = 1.0f;
        float mGain = 0.0f;
        float mQ = 0.7f;
        bool mActive = true;
        std::vector<float> mAxis;
        std::vector<float> mResponse;
    };

    MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names);
    ~MultiBandEQ() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override { OnParamValueChanged(paramId); }
    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointReleased(DraggablePoint* point, unsigned index, juce::Point<int> position,
                       const juce::MouseEvent& event) override;
    void PointDoubleClicked(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;
    virtual void OnBandChanged(Band& band, std::size_t index);

    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;
    void UpdateAfterChildrenLoading() override {}

    void SetPointsColour(const std::string& text);
    // The gain in dB at the row y of the drawing.
    float GainAtRow(float y) const;
    // The row of a gain in dB.
    float RowOfGain(float gain) const;

    std::size_t GetBandCount() const noexcept { return mBands.size(); }
    Band& GetBand(std::size_t index) { return *mBands.at(index); }
    DraggablePoint& GetHandle(std::size_t index) { return *mHandles.at(index); }
    const std::vector<float>& GetAxis() const noexcept { return mAxis; }
    const std::vector<float>& GetCurve() const noexcept { return mCurve; }
    const std::vector<int>& GetMinorGrid() const noexcept { return mMinorGrid; }
    const std::vector<int>& GetDecadeGrid() const noexcept { return mDecadeGrid; }

    // Gesture bookkeeping for the bands' writes.
    void WriteValue(DeclarativeUI::IViewControlled& view, std::uint32_t id, float value);

private:
    void ComputeTotalResponse();
    void PlacePoint(std::size_t index);
    void RefreshCircles();
    void EndGestures();

    std::vector<std::unique_ptr<Band>> mBands;
    std::vector<std::unique_ptr<DraggablePoint>> mHandles;
    std::vector<float> mAxis;
    std::vector<float> mCurve;
    std::vector<int> mMinorGrid;
    std::vector<int> mDecadeGrid;
    MappingTools::ParamMapping mDisplayGain;
    juce::Colour mGridColour{0xff000000u};
    float mQReferenceY = 0.0f;
    bool mInGesture = false;
    std::vector<std::pair<DeclarativeUI::IViewControlled*, std::uint32_t>> mGestures;
};

} // namespace Velkaro::JuceVelkaroLib
