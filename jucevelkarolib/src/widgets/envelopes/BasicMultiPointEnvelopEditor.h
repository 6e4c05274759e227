#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

namespace Velkaro::JuceVelkaroLib
{

// "multisegment": the multi-segment envelope editor bound to parameters.
// The bound list starts with the time and level of every point (point i at
// 2i and 2i + 1), then, when segments bend, one curve per segment (2M + i
// for M points at most). Parameters found by name anywhere in the list give
// the point count ("EnvelopLastActivePointIndex", required), the selection
// and its time and level, randomness ("RandX<n>", "RandY<n>"), playback
// phase, grid snapping, vertical zoom, bipolar display and a first/last
// link. Four display statuses let editors share a place on screen: 0 in the
// background, 1 and 2 shown, 3 editable. Each press to release is one edit
// gesture on every parameter it writes; an insertion or removal is one undo
// step named "<name> : Adding Point" / "<name> : Removing Point".
class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/BasicMultiPointEnvelopEditor";
    static constexpr int kNoRole = -1;

    // A segment of an editor whose segments cannot bend: invisible, inert.
    class NotBendableSegment : public BendableSegment
    {
    public:
        NotBendableSegment(const std::string& name, IMultiPointEnvelopeEditor* editor, int index);
        void mouseEnter(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
        void Paint(juce::Graphics&) override {}
    };

    BasicMultiPointEnvelopEditor(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& ids);
    ~BasicMultiPointEnvelopEditor() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    virtual void SetSpecificAttributes(const std::vector<std::string>& names, const Node* node,
                                       DeclarativeUI::SShared& shared);

    // ---- Model hooks.
    int GetNumberOfPoints() override;
    float GetPointX(int index) override;
    float GetPointY(int index) override;
    float GetSegmentCurve(int index) override;
    float GetPointRandomX(int index) override;
    float GetPointRandomY(int index) override;
    float PixelToX(int x) override;
    float PixelToY(int y) override;
    int XToPixel(int index) override;
    int YToPixel(int index) override;
    void SendPointValues(int index) override;
    void SendNumberOfPoints() override;
    void SendSegmentCurve(int index) override;
    void SendPointRandom(int index) override;
    void SendAddedPoint(int index) override;
    void SendRemovedPoint(int index) override;
    void OnPointAdded(int index) override;
    void OnPointRemoved(int index) override;
    bool CanRemoveLastPoint() override;
    int ClampPointX(int index, int x, bool moveFollowing) override;
    int ClampPointY(int index, int y) override;
    BendableSegment* CreateSegment(const std::string& name, int index) override;
    void UpdateCurveFromBend(int index) override;
    void UpdatePointPosition(int index) override;
    void NotifyPointMoved(int index) override;
    void SelectPoint(int index, bool notify) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointReleased(DraggablePoint* point, unsigned index, juce::Point<int> position,
                       const juce::MouseEvent& event) override;
    void PointDoubleClicked(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;
    void MovePoint(int x, int y, int index, bool sendNow, bool moveFollowing) override;
    void SetBipolar(bool bipolar) override;

    // ---- Added operations.
    virtual void OnParamValueChanged(std::uint32_t id);
    virtual float GetXParamValue(std::uint32_t id);
    virtual float GetYParamValue(std::uint32_t id);
    virtual void BuildParamIndexes();
    virtual void SetStatus(int status);
    virtual void SendLastPointPosition();
    juce::Rectangle<float> GetPhaseMarkerBounds() const;
    void SendSelectedIndex();

    void OnParameterChanged(std::uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    // The edit gesture of a press: writes open the parameter's gesture once,
    // the release closes them all.
    void BeginGesture() noexcept { mInGesture = true; }
    void EndGesture();

    // ---- State, for derived editors and tests.
    int GetStatus() const noexcept { return mStatus; }
    int GetGridSizeX() const noexcept { return mGridSizeX; }
    int GetGridSizeY() const noexcept { return mGridSizeY; }
    bool IsSnapping() const noexcept { return mSnapping; }
    bool IsLinkActive() const noexcept { return mLinkActive; }
    float GetMagnetism() const noexcept { return mMagnetism; }
    int GetPhasePoint() const noexcept { return mPhasePoint; }
    float GetVerticalZoom() const noexcept { return mYZoom; }
    // Index of the bound point-count parameter; kNoRole before the build.
    int GetPointCountRole() const noexcept { return mPointCountRole; }

protected:
    // The id of a parameter index; kNoParamId for kNoRole or outside the list.
    std::uint32_t IdOf(int role) const;
    float ValueOf(int role);
    int StepOf(int role);
    void Write(int role, float value);
    // index / (steps - 1) of a discrete role, 0 for one step.
    float IndexValue(int role, int index);
    void RunGrouped(const std::string& name, int index, bool added);
    int Snap(int pixels, int extent, int cells) const;
    void SetLevelAndSend(int index, float level);
    void RepaintPhaseMarker(const juce::Rectangle<float>& before);
    // OnParamValueChanged's handlers, one per role.
    template <class Roles> int FindRole(const Roles& roles, std::uint32_t id);
    int FindPointRole(std::uint32_t id);
    void OnSelectionChanged();
    void OnSelectedTimeChanged(std::uint32_t id);
    void OnSelectedLevelChanged(std::uint32_t id);
    void OnLinkChanged();
    void OnZoomChanged();
    void OnCurveChanged(std::size_t k);
    void OnPointChanged(int p, bool timeRole, bool levelRole);
    void OnRandomChanged(std::size_t r);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    float mMagnetism = 0.2f;
    std::vector<int> mPointRoles;
    std::vector<int> mCurveRoles;
    std::vector<int> mRandomRoles;
    int mPointCountRole = kNoRole;
    int mSelectionRole = kNoRole;
    int mSelectedTimeRole = kNoRole;
    int mSelectedLevelRole = kNoRole;
    int mAddedPointRole = kNoRole;
    int mRemovedPointRole = kNoRole;
    int mLinkRole = kNoRole;
    int mGridRole = kNoRole;
    int mZoomRole = kNoRole;
    int mPhasePointRole = kNoRole;
    int mPhasePositionRole = kNoRole;
    int mBipolarRole = kNoRole;
    bool mInvertLink = false;
    bool mLinkActive = false;
    bool mZeroFirstAndLast = false;
    bool mSnapping = false;
    int mGridSizeX = -1;
    int mGridSizeY = -1;
    bool mDisplayGrid = true;
    bool mZeroLastLevel = false;
    bool mUpdatingBlock = false;
    int mPhasePoint = 0;
    float mPhasePosition = 0.0f;
    int mIndex = 1;
    int mStatus = 3;
    juce::Colour mStatusColours[3]{juce::Colour(0x00FFFFFFu), juce::Colour(0x00FFFFFFu),
                                   juce::Colour(0x00FFFFFFu)};
    int mRememberedPoint = 0;
    bool mInGesture = false;
    bool mWriting = false;
    std::vector<std::uint32_t> mGestures;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mSendLastPtPosition;

private:
    // A bendable segment whose press and release bracket one edit gesture.
    class GestureSegment;
};

} // namespace Velkaro::JuceVelkaroLib
