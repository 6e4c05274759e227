#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Edits where a sample plays: four vertical markers over a picture of the
// sample (sample start, sample end, loop start, loop end), each bound to a
// parameter whose normalised value is its position, plus an optional tune
// line and playback line. A hovered marker is dragged horizontally inside
// one edit gesture; a double click puts it back to its default. Markers stay
// ordered (start <= loop start <= loop end <= end, the loop at least the
// minimum loop length) and every marker a move pushes is written too. A
// horizontal zoom ("NewZoom") lets it sit over a zoomed waveform. Drawn in
// the OpenGL pass from handles built on the message thread.
class SampleMarker : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/SampleMarker";

    enum Marker : int
    {
        kSampleStart = 0,
        kSampleEnd = 1,
        kLoopStart = 2,
        kLoopEnd = 3,
        kNone = 4,
    };
    enum Role : int
    {
        kRoleLoopActive = 4,
        kRoleTunePosition = 5,
        kRoleFeedback = 6,
        kRoleCount = 7,
    };
    using Triangle = std::array<juce::Point<float>, 3>;

    SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& names);
    ~SampleMarker() override;

    // The factory of the element "samplemarker"; its parameters are named
    // "Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active",
    // "Tune Position" and "Feedback".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void DrawOpenGL() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;

    // The marker under a point, or kNone.
    int HitTestMarker(juce::Point<int> point) const;
    // Keeps the markers ordered after a value from outside; force writes the
    // result even when it equals value.
    void ApplyMarkerConstraints(std::uint32_t paramId, float value, bool force);
    void SetZoom(double length, double start);
    void SetSampleLength(int frames);
    void SetSampleLengthAndRate(double frames, double rate);

    float GetMarkerPosition(int marker) const
    {
        return marker >= 0 && marker < 4 ? mPositions[marker] : 0.0f;
    }
    const Triangle& GetHandle(int marker) const { return mHandles.at(static_cast<std::size_t>(marker)); }
    int GetHoveredMarker() const noexcept { return mHoveredMarker; }
    float GetMinLoopLength() const noexcept { return mMinLoopLength; }
    float PositionToX(float position) const;

protected:
    virtual void GetLeftMargin(float& margin, int width, int height);
    virtual float ClampPosition(float position) const;
    virtual void RebuildHandles();
    virtual void OnZoomChanged();
    virtual void RenderUnderMarkers(int width, int height);
    virtual void RenderOverMarkers(int width, int height);
    void RebuildHandle(int marker);

private:
    // Begins an edit on every bound marker parameter; false when a gesture
    // was already open.
    bool OpenGesture();
    // Ends the gesture OpenGesture began, if any.
    void CloseGesture();
    // The bound index of a role, -1 when none.
    int Index(int role) const { return mRoleIndex[static_cast<std::size_t>(role)]; }
    std::uint32_t RoleId(int role) const;
    float RoleValue(int role) const;
    void Write(int role, float value, bool notify);
    // Writes value and moves marker to it when it differs.
    bool Push(int marker, float value);
    void ReadPositions();
    int MarkerOfId(std::uint32_t paramId) const;

    std::array<float, 4> mPositions{0.0f, 1.0f, 0.0f, 1.0f};
    std::array<juce::Colour, 4> mMarkerColours{juce::Colour(0xff00ffe6u), juce::Colour(0xff00ffe6u),
                                               juce::Colour(0xff6551d0u), juce::Colour(0xff6551d0u)};
    std::array<Triangle, 4> mHandles{};
    int mHoveredMarker = kNone;
    float mTunePosition = 0.5f;
    float mFeedbackPosition = 0.0f;
    float mLeftMargin = 0.0f;
    float mDrawWidth = 0.0f;
    float mZoomStart = 0.0f;
    float mZoomLength = 1.0f;
    float mMinLoopLength = 0.0f;
    int mMinLoopSamples = 0;
    float mMinLoopMs = 1.0f;
    float mMarkerHeightRatio = 0.15f;
    std::array<int, kRoleCount> mRoleIndex{-1, -1, -1, -1, -1, -1, -1};
    bool mLoopActive = false;
    bool mLockUpdate = false;
    bool mFillOutsideMarkers = true;
    bool mHideLoopMarkersWhenInactive = false;
    bool mLoopMovedWhileInactive = false;
    bool mWithBottomLine = false;
    int mLoopMarkersShape = 0;
    bool mPreserveLoopSize = false;
    float mLoopSize = 0.0f;
    bool mConstraintsDeactivated = false;
    bool mInGesture = false;
    juce::Colour mSampleMarkerColour{0xffffffffu};
    juce::Colour mLoopMarkerColour{0xffffffffu};
    juce::Colour mHoverColour{0x00ffffffu};
    juce::Colour mLoopFillColour{0x00ffffffu};
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mOptimalZoom;
};

} // namespace Velkaro::JuceVelkaroLib
