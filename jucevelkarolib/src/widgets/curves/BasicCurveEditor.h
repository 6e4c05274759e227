#pragma once

#include <deque>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"

namespace Velkaro::JuceVelkaroLib
{

// "basiccurveeditor": a broken line through draggable handles. A click adds
// a handle and drags it, a drag moves one (kept between its neighbours), a
// popup-menu click removes one (never the first or the last). The line
// glows in "fg-color" over a gradient fill down to the bottom edge. The
// plain editor stores nothing; derived editors keep the handles in
// parameters.
class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    static constexpr std::size_t kDefaultMaxPoints = 32;

    explicit BasicCurveEditor(const std::string& name);
    ~BasicCurveEditor() override;

    // Reads "firstxaxisfixed", "lastxaxisfixed" (on only for 1) and
    // "gap-size" from the element itself, as decimal integers.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    void PointPressed(DraggablePoint* point, unsigned index, juce::Point<int> position,
                      const juce::MouseEvent& event) override;
    // Inserts a handle centred at (x, y) after every handle whose centre x
    // is at most x; returns its index. Applies no constraint.
    virtual int AddPoint(float x, float y);
    // Never the first or the last handle.
    virtual void RemovePoint(int index);
    virtual void UpdateCurve();
    virtual void ResetPoints();

    // Moves a handle as far towards (x, y) as its neighbours and the pinned
    // edges allow; the curve is not rebuilt.
    void SetPoint(int index, int x, int y);
    static void SetPointCentre(DraggablePoint& point, int x, int y);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    std::size_t GetPointCount() const noexcept { return mPoints.size(); }
    DraggablePoint* GetPoint(std::size_t index) const
    {
        return index < mPoints.size() ? mPoints[index].get() : nullptr;
    }
    const juce::Path& GetStrokePath() const noexcept { return mStrokePath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }
    int GetPointSize() const noexcept { return mPointSize; }

protected:
    void SetFlags(bool firstFixed, bool lastFixed, int gapSize) noexcept
    {
        mFirstXAxisFixed = firstFixed;
        mLastXAxisFixed = lastFixed;
        mGapSize = gapSize;
    }
    void Renumber();
    void ConstrainAll();

    bool mFirstXAxisFixed = false;
    bool mLastXAxisFixed = false;
    juce::Path mStrokePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mPointSize = 0;
    juce::Rectangle<int> mLastBounds;
    int mGapSize = 0;
    int mDraggedPointIndex = -1;
    std::deque<std::unique_ptr<DraggablePoint>> mPoints;
    std::size_t mMaxPoints = kDefaultMaxPoints;
};

} // namespace Velkaro::JuceVelkaroLib
