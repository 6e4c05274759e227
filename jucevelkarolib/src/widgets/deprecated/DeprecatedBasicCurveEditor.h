#pragma once

#include <deque>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The curve editor of older instrument views: draggable points, kept in
// ascending x order, joined by straight lines (optionally with gaps around
// the points) over a gradient-filled area. A click on the free area adds a
// point, a right or ctrl click on an inner point removes it.
class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    // One point: a child component dragged by itself.
    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& name, DeprecatedBasicCurveEditor* editor, int index);

        void mouseEnter(const juce::MouseEvent&) override { repaint(); }
        void mouseExit(const juce::MouseEvent&) override { repaint(); }
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void Paint(juce::Graphics& g) override;

        int GetIndex() const noexcept { return mIndex; }
        void SetIndex(int index) noexcept { mIndex = index; }
        bool IsPressed() const noexcept { return mPressed; }

    private:
        juce::Point<int> mPositionAtPress;
        bool mPressed = false;
        DeprecatedBasicCurveEditor* mEditor;
        int mIndex;
    };

    DeprecatedBasicCurveEditor(const std::string& name, bool firstFixed, bool lastFixed, int gapSize);
    ~DeprecatedBasicCurveEditor() override;

    virtual void PointMoved(int index, int x, int y);
    virtual void PointPressed(int index, const juce::MouseEvent& event);
    virtual void AddPoint(float x, float y);
    virtual void RemovePoint(int index);
    virtual void RebuildPaths();
    virtual void ResetPoints();
    // The mouse was released over a point pressed before; nothing here.
    virtual void PointReleased(int index);
    void ConstrainPoint(int index, int x, int y);

    void mouseDown(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

    // (h * point image size) / reference height; 0 before loading.
    int PointSize() const;
    int GetPointCount() const noexcept { return static_cast<int>(mPoints.size()); }
    DeprecatedBasicPoint& GetPoint(int index) { return *mPoints.at(static_cast<std::size_t>(index)); }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }
    int GetMaxPointCount() const noexcept { return mMaxPointCount; }
    // Set when the user adds a point with the mouse; a browser that loaded
    // a stored curve clears it.
    bool IsModified() const noexcept { return mModified; }
    void SetModified(bool modified) noexcept { mModified = modified; }
    // Removes every point component, leaving the curve empty until points
    // are added again.
    void RemoveAllPoints();
    // The curve through the points' centres again, repainted.
    virtual void CurveChanged();

protected:
    void ConstrainAllPoints();
    void SetMaxPointCount(int count) noexcept { mMaxPointCount = count; }

private:
    bool mFirstFixed;
    bool mLastFixed;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mPointImageSize = 0;
    juce::Rectangle<int> mLastLayoutBounds;
    int mGapSize;
    std::deque<std::unique_ptr<DeprecatedBasicPoint>> mPoints;
    int mMaxPointCount = 32;
    bool mModified = false;
};

} // namespace Velkaro::JuceVelkaroLib
