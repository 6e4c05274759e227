#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/actions/layout/IMouseBoundsScrollComp.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"
#include "jucevelkarolib/src/widgets/curves/RandomnessMarker.h"

namespace Velkaro::JuceVelkaroLib
{

// Base of the editors of a curve made of draggable points joined by
// bendable segments. It keeps the editing model (normalised time and level
// and two randomness amounts per point, one curve value per segment, 0.5
// straight), the handles, the drawn outline and the gestures; where the
// values come from and go to is the derived class's business (the pure
// hooks). Segment i runs from point i to point i + 1 and bends by
// maxTension * (2 * curve - 1) along y1 + (y2 - y1) * expm1(b u) / expm1(b).
class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    // The bend handle of one segment: a vertical drag bends the segment
    // (ten times slower with the right button or ctrl), a double click
    // straightens it.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, IMultiPointEnvelopeEditor* editor, int index);

        int GetIndex() const noexcept { return mIndex; }
        void SetIndex(int index) noexcept { mIndex = index; }
        float GetBend() const noexcept { return mBend; }
        void SetBend(float bend) noexcept { mBend = bend; }

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void mouseDoubleClick(const juce::MouseEvent& event) override;
        void Paint(juce::Graphics& g) override;

    private:
        IMultiPointEnvelopeEditor* mEditor;
        int mIndex;
        float mBend = 0.0f;
        float mLastDragDistance = 0.0f;
    };

    // Told about the points without being owned: every observer must agree
    // before a point is removed, and each hears of every placement.
    class PointObserver
    {
    public:
        virtual ~PointObserver() = default;
        virtual bool CanRemovePoint(int index) = 0;
        virtual void PointPlaced(int index) = 0;
    };

    static constexpr int kPointDesignSize = 26;

    explicit IMultiPointEnvelopeEditor(const std::string& name);
    ~IMultiPointEnvelopeEditor() override;

    // ---- Model, supplied by the derived class.
    virtual int GetNumberOfPoints() = 0;
    virtual float GetPointX(int index) = 0;
    virtual float GetPointY(int index) = 0;
    virtual float GetSegmentCurve(int index) = 0;
    virtual float GetPointRandomX(int) { return 0.0f; }
    virtual float GetPointRandomY(int) { return 0.0f; }
    virtual float PixelToX(int x) = 0;
    virtual float PixelToY(int y) = 0;
    virtual int XToPixel(int index) = 0;
    virtual int YToPixel(int index) = 0;
    virtual void SendPointValues(int index) = 0;
    virtual void SendNumberOfPoints() = 0;
    virtual void SendSegmentCurve(int index) = 0;
    virtual void SendPointRandom(int) {}
    virtual void SendAddedPoint(int) {}
    virtual void SendRemovedPoint(int) {}
    // After an insertion or removal that notifies: the added or removed
    // index, the count, then every value from there on.
    virtual void OnPointAdded(int index);
    virtual void OnPointRemoved(int index);
    virtual bool CanRemoveLastPoint() { return false; }

    // ---- Handle owner.
    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointReleased(DraggablePoint* point, unsigned index, juce::Point<int> position,
                       const juce::MouseEvent& event) override;
    void PointEntered(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;
    void PointExited(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;
    void PointDoubleClicked(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;
    juce::Component* GetDraggedComponent(int index) override;

    // ---- Editing.
    // The new point's index, or -1 at the most points.
    virtual int AddPoint(int x, int y, bool notify, float leftCurve, float rightCurve);
    virtual void RemovePoint(int index, bool notify);
    virtual void MovePoint(int x, int y, int index, bool sendNow, bool moveFollowing);
    virtual void BuildPoints(bool sendLastPoint);
    virtual void SetBipolar(bool bipolar);
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    virtual void SetNumberOfPoints(int count);
    virtual void SelectPoint(int index, bool notify);
    virtual BendableSegment* CreateSegment(const std::string& name, int index);
    virtual int ClampPointX(int index, int x, bool moveFollowing);
    virtual int ClampPointY(int, int y) { return y; }
    virtual void UpdateCurveFromBend(int index);
    virtual void UpdatePointPosition(int index);
    virtual void UpdatePath();
    virtual void NotifyPointMoved(int index);
    virtual void SendValuesFrom(int index);
    void PlaceSegmentHandle(int index);
    void SetEditable(bool editable);
    // Registering twice keeps one entry; removing an unknown one does nothing.
    void AddPointObserver(PointObserver* observer);
    void RemovePointObserver(PointObserver* observer);

    // ---- Component.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    // The outline, its glow and the area below; derived editors that draw
    // more call it last.
    void PaintSegments(juce::Graphics& g);

    // ---- State, for derived editors and tests.
    int GetPointCount() const noexcept { return mNumPoints; }
    int GetMinPoints() const noexcept { return mMinPoints; }
    int GetMaxPoints() const noexcept { return mMaxPoints; }
    float GetMaxTension() const noexcept { return mMaxTension; }
    int GetSelectedPoint() const noexcept { return mSelectedPoint; }
    float GetTime(int index) const { return mPointX.at(static_cast<std::size_t>(index)); }
    float GetLevel(int index) const { return mPointY.at(static_cast<std::size_t>(index)); }
    float GetCurve(int index) const { return mSegmentCurves.at(static_cast<std::size_t>(index)); }
    void SetCurveValue(int index, float curve) { mSegmentCurves.at(static_cast<std::size_t>(index)) = curve; }
    DraggablePoint* GetPointHandle(int index) const;
    BendableSegment* GetSegmentHandle(int index) const;
    RandomnessMarker* GetMarker(int index) const;
    const juce::Path& GetPath() const noexcept { return mPath; }
    std::uint32_t GetSegmentColour() const noexcept { return mSegmentColour; }
    bool IsBipolar() const noexcept { return mBipolar; }
    bool IsConstrainedLastPoint() const noexcept { return mConstrainedLastPoint; }
    bool GetSetValueOnMouseUp() const noexcept { return mSetValueOnMouseUp; }
    // Paths rebuilt that differed from the stored one.
    int GetPathChanges() const noexcept { return mPathChanges; }
    // Times the outline was drawn afresh rather than copied from the last
    // paint's picture.
    int GetOutlineRenders() const noexcept { return mOutlineRenders; }
    int PointSize() const;
    // The drawn y of a handle centred at y (the vertical zoom about the
    // middle).
    float DrawnY(int index) const;
    // The line the area fill closes on.
    float BaseLine() const;

protected:
    // Operations that place many handles rebuild the outline once, at the
    // end of the outermost batch.
    class PathBatch
    {
    public:
        explicit PathBatch(IMultiPointEnvelopeEditor& editor) : mEditor(editor) { ++mEditor.mPathBatchDepth; }
        ~PathBatch()
        {
            if (--mEditor.mPathBatchDepth == 0 && mEditor.mPathDirty)
            {
                mEditor.mPathDirty = false;
                mEditor.UpdatePath();
            }
        }
        PathBatch(const PathBatch&) = delete;
        PathBatch& operator=(const PathBatch&) = delete;

    private:
        IMultiPointEnvelopeEditor& mEditor;
    };

    juce::Point<int> HandleCentre(int index) const;
    juce::Point<int> SegmentHandleSize() const;
    void AddPointHandle(int index, juce::Point<int> centre);
    void AddMarker(int index, juce::Point<int> centre, float randomX, float randomY);
    void AddSegmentHandle(int index);
    // Strokes (with the glow) and fills the drawn outline.
    void DrawOutline(juce::Graphics& g, const juce::Path& drawn, bool clipEmpty, float lineWidth,
                     float glowWidth) const;

    float mMaxTension = 10.0f;
    int mReferenceHeight = 0;
    int mMinPoints = 2;
    int mMaxPoints = 2;
    float mSegmentThickness = 3.0f;
    float mWidgetsScale = 1.0f;
    bool mFillBottom = true;
    bool mShowRandom = false;
    bool mPendingRemoval = false;
    // The last release removed its point: a double-click it ends is not
    // the removed point's, and the handle now shows another point.
    bool mReleaseRemoved = false;
    std::vector<float> mPointX;
    std::vector<float> mPointY;
    std::vector<float> mPointRandomA;
    std::vector<float> mPointRandomB;
    std::vector<float> mSegmentCurves;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mRandomnessMarkers;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    int mNumPoints = 0;
    int mMouseAddedPoint = -1;
    int mSelectedPoint = 0;
    int mPressedPoint = 0;
    bool mConstrainedLastPoint = true;
    float mYZoom = 1.0f;
    std::uint32_t mSegmentColour = 0;
    float mFillAlpha = 0.3f;
    bool mDrawGlow = true;
    bool mDrawAlpha = true;
    bool mPrettyAlpha = false;
    bool mAddPointOnClick = true;
    bool mBipolar = false;
    bool mSetValueOnMouseUp = false;
    bool mHasTension = true;
    std::vector<PointObserver*> mPointObservers;
    juce::Path mPath;
    // The points of mPath, in order: one open run of lines.
    std::vector<juce::Point<float>> mOutline;
    int mPathChanges = 0;
    int mPathBatchDepth = 0;
    bool mPathDirty = false;
    // The last painted outline, glow and fill, as a picture of the clip
    // area; painting again with nothing changed only copies it.
    struct OutlinePictureKey
    {
        int pathChanges = -1;
        juce::Rectangle<int> clip;
        float scale = 0.0f;
        float lineWidth = 0.0f;
        float glowWidth = 0.0f;
        float fillAlpha = 0.0f;
        float height = 0.0f;
        std::uint32_t colour = 0;
        int flags = 0;
        bool operator==(const OutlinePictureKey& other) const noexcept;
    };
    juce::Image mOutlinePicture;
    OutlinePictureKey mOutlinePictureKey;
    int mOutlineRenders = 0;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mPointMovedSignal;
};

} // namespace Velkaro::JuceVelkaroLib
