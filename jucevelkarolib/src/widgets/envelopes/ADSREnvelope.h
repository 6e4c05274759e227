#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/actions/layout/IMouseBoundsScrollComp.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"

namespace Velkaro::JuceVelkaroLib
{

// "adsrenvelope": the shape of one envelope (optional delay, attack, decay,
// sustain, release) with five handles: 1 at the delay, 2 after the attack,
// 3 after the decay at the sustain level, 4 after the plateau and the
// release. Up to 14 parameters are bound by name. Stacked editors are told
// apart by a status (slot "adsrenvelope_status"): only the editable one
// shows handles and takes clicks. Each press-release on a handle is one
// edit gesture on the parameters that handle drives.
class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public IMouseBoundsScrollComp
{
public:
    enum EnvelopeStatus : std::int32_t
    {
        Background = 0,
        Dimmed = 1,
        Highlighted = 2,
        Editable = 3,
    };
    enum SustainStyle : std::int32_t
    {
        None = 0,
        Img = 1,
        Line = 2,
    };
    enum Param : std::size_t
    {
        kAttack = 0,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kAttackCurve,
        kDecayCurve,
        kReleaseCurve,
        kPeak,
        kInitialPeak,
        kReleaseLevel,
        kCurrentPhase,
        kPhasePosition,
        kEditedPoint,
        kParamCount,
    };

    struct Settings
    {
        int index = -1;
        SustainStyle sustainStyle = None;
        float sustainSize = 0.0f;
        bool usingRates = false;
        bool linearTime = true;
        bool shiftDragEnable = false;
        bool drawGlow = true;
        bool fillBelow = true;
        bool prettyAlpha = false;
        std::uint32_t defaultColour = 0x4C6551D0u;
        std::uint32_t highlightColour = 0x0000A8FFu;
        float fakeDecayReleaseCurve = 0.0f;
    };

    static const std::vector<std::string>& ExpectedNames();

    // Throws Velkaro::CException when attack, decay, sustain or release is
    // not bound.
    ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
                 const Settings& settings);
    ~ADSREnvelope() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetStatus(int status);
    int GetStatus() const noexcept { return mStatus; }
    // Converts a parameter into its cached pixels (or curve, phase); true
    // when the cache changed.
    bool UpdateValue(std::size_t index);
    void UpdatePointPositions(std::size_t index, bool onlyThis);
    // Handle 4's right edge over the parent's width, for the zoom of
    // stacked editors: 0 unless shown, highlighted or editable and with
    // handle 4 right of the left edge.
    float GetLastPointPosition() const;
    int GetIndex() const noexcept { return mIndex; }
    void SetIndex(int index) noexcept { mIndex = index; }
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    void OnParameterChanged(std::uint32_t paramId) override;
    bool hitTest(int x, int y) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;

    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointReleased(DraggablePoint* point, unsigned index, juce::Point<int> position,
                       const juce::MouseEvent& event) override;
    float GetAutoZoomValue() override { return GetLastPointPosition(); }
    juce::Component* GetDraggedComponent(int index) override;

    DraggablePoint* GetHandle(int index) const { return mPoints.at(static_cast<std::size_t>(index)).get(); }
    float GetCachedValue(std::size_t index) const { return mValues.at(index); }
    float GetSustainWidth() const noexcept { return mSustainWidth; }
    int GetStageCount() const noexcept { return mHasDelay ? 4 : 3; }
    // The on-screen centre of the stage marker, or none.
    bool GetMarkerCentre(juce::Point<float>& centre) const;

private:
    // What "SendLastPtPosition" carries: 0.3 while handle 4 is not placed.
    float LastPtPosition() const;
    std::uint32_t IdOf(std::size_t index) const { return GetParamIdAt(index); }
    bool IsBound(std::size_t index) const { return IdOf(index) != kNoParamId; }
    juce::Point<int> Centre(int handle) const { return GetHandle(handle)->GetCentre(); }
    void PlaceX(int handle, int centreX);
    void PlaceY(int handle, float level);
    float Usable() const { return static_cast<float>(getWidth()) - mSustainWidth; }
    float ToNormalisedTime(std::size_t index, float fraction);
    void WriteAndEmit(std::size_t index, float value, bool notify);
    juce::Colour CurveColour() const;
    // The parameters a handle's gesture writes: time, following time, level.
    std::array<std::size_t, 3> HandleParams(int handle) const;

    int mStatus = Editable;
    juce::Colour mDefaultColour;
    juce::Colour mHighlightColour;
    bool mDrawGlow;
    bool mFillBelow;
    bool mPrettyAlpha;
    float mFakeDecayReleaseCurve;
    int mIndex;
    int mReferenceHeight = 1;
    float mDragOrigin = 0.0f;
    std::array<float, kParamCount> mValues{};
    std::array<std::unique_ptr<DraggablePoint>, 5> mPoints;
    bool mUsingRates;
    bool mLinearTime;
    bool mHasDelay = false;
    SustainStyle mSustainStyle;
    float mSustainSize;
    float mSustainWidth = 0.0f;
    bool mShiftDragEnable;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_double>> mSendLastPtPosition;
    std::vector<std::uint32_t> mOpenGestures;
};

} // namespace Velkaro::JuceVelkaroLib
