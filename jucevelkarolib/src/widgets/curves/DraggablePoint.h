#pragma once

#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePointAttributes.h"

namespace Velkaro::JuceVelkaroLib
{

// The round or square handle that curve and envelope editors put on each
// editable point. It never moves itself: every press, drag and release goes
// to its owner with a proposed centre in the owner's coordinates, and the
// owner decides where the handle goes. It grows while hovered (1 pixel every
// 20 ms) and draws itself from its copy of the owner's attribute record.
class DraggablePoint : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    // Whatever owns handles; it must also be the handles' parent component,
    // whose size bounds every reported centre.
    class Owner
    {
    public:
        virtual ~Owner() = default;

        virtual void PointDragged(DraggablePoint* point, unsigned index, juce::Point<int> position,
                                  const juce::MouseEvent& event) = 0;
        virtual void PointReleased(DraggablePoint*, unsigned, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointPressed(DraggablePoint*, unsigned, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointDoubleClicked(DraggablePoint*, unsigned, const juce::MouseEvent&) {}
        virtual void PointEntered(DraggablePoint*, unsigned, const juce::MouseEvent&) {}
        virtual void PointExited(DraggablePoint*, unsigned, const juce::MouseEvent&) {}
        // The right end of what the owner shows, for editors that zoom to
        // fit several owners; handles never ask.
        virtual float GetAutoZoomValue() { return 0.0f; }

        DraggablePointAttributes mPointAttributes;
    };

    static constexpr float kBaseDiameter = 10.400001f;
    static constexpr float kHoverDiameter = 15.6f;
    static constexpr float kRingDiameter = 23.4f;
    static constexpr int kHoverStepMs = 20;

    DraggablePoint(const std::string& name, Owner* owner, unsigned index, juce::Point<int> centre, int size);
    ~DraggablePoint() override;

    // Centres the handle on a point of its parent (both halves use the width).
    void SetPointPosition(juce::Point<int> centre)
    {
        setBounds(centre.x - getWidth() / 2, centre.y - getWidth() / 2, getWidth(), getHeight());
    }
    juce::Point<int> GetCentre() const { return {getX() + getWidth() / 2, getY() + getWidth() / 2}; }

    unsigned GetIndex() const noexcept { return mIndex; }
    // Where the running drag started, in the owner's coordinates; a view
    // that scrolls under a drag moves it by the scrolled distance.
    juce::Point<int> GetDragOrigin() const noexcept { return mDragOrigin; }
    void MoveDragOrigin(int dx) noexcept { mDragOrigin.x += dx; }
    void SetIndex(unsigned index) noexcept { mIndex = index; }
    // Centre over the owner's width and height, kept by owners.
    juce::Point<float> GetNormalisedPosition() const noexcept { return mNormalisedPosition; }
    void SetNormalisedPosition(juce::Point<float> position) noexcept { mNormalisedPosition = position; }

    float GetDiameter() const noexcept { return mDiameter; }
    // The ring an owner uses to mark its selected handle.
    bool IsCircled() const noexcept { return mAttributes.mCircled; }
    void SetCircled(bool circled);
    bool IsAnimating() const noexcept { return mGrowing || mShrinking; }
    const DraggablePointAttributes& GetAppliedAttributes() const noexcept { return mAttributes; }

    // Copies the record into this handle (see DraggablePointAttributes).
    void SetPointAttributes(const DraggablePointAttributes& attributes);

    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    // One step of the hover animation; the timer calls it every 20 ms.
    void timerCallback() override;

private:
    float Scale() const;
    juce::Point<int> ClampIntoOwner(juce::Point<int> position) const;

    Owner* mOwner;
    unsigned mIndex;
    juce::Point<float> mNormalisedPosition{1.0f, 1.0f};
    juce::Point<int> mDragOrigin;
    int mSize;
    float mDiameter = kBaseDiameter;
    float mThicknessBase = 2.0f;
    DraggablePointAttributes mAttributes;
    bool mGrowing = false;
    bool mShrinking = false;
};

// Copies the record into one handle.
inline void SetPointAttributes(DraggablePoint& point, const DraggablePointAttributes& attributes)
{
    point.SetPointAttributes(attributes);
}

} // namespace Velkaro::JuceVelkaroLib
