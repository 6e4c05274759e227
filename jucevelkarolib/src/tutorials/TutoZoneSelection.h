#pragma once

#include <memory>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "tuto_zones_selection": the overlay on which a tutorial's author draws the
// zones of a step. It dims everything outside the zones and outlines each in
// red; a left press and release outside every zone draws a new one, a drag
// inside a zone moves it, a drag near one of its edges moves that edge, and
// the right button offers "Delete". Zones are kept at the overlay's render
// scale with the main viewport's vertical scroll taken out, so that a zone
// stays on the content while the editor scrolls. The menu is asynchronous
// and guarded: closing the overlay while it is open deletes nothing.
// GUI message thread only.
class TutoZoneSelection : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElementName = "tuto_zones_selection";
    static constexpr int kEdgeReach = 5;
    static constexpr juce::uint32 kDimArgb = 0x7D000000u;
    static constexpr juce::uint32 kOutlineArgb = 0xFFFF0000u;
    static constexpr int kDeleteItem = 1;

    enum DragMode : int
    {
        kDrawing = 0,
        kMove = 1,
        kRightEdge = 2,
        kBottomEdge = 3,
        kTopEdge = 4,
        kLeftEdge = 5,
    };

    using RectList = juce::RectangleList<int>;

    explicit TutoZoneSelection(const std::string& name);
    ~TutoZoneSelection() override;

    // Reads "viewport" (on the element, then on its predefined style); a
    // name that names no component throws.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetZones(const RectList& zones);
    const RectList& GetZones() const noexcept { return mZones; }
    DragMode GetDragMode() const noexcept { return static_cast<DragMode>(mDragMode); }
    std::optional<int> GetEditedZone() const noexcept { return mEditedZone; }
    juce::Point<float> GetDragOffset() const noexcept { return {mDragDX, mDragDY}; }
    // The scroll offset subtracted when zones are shown.
    int ScrollOffset() const;
    // The dimmed rectangles, in the overlay's coordinates.
    RectList GetDimRegion() const;
    // The cursor the mouse would get over (x, y), and the drag mode a left
    // press there would start (kDrawing outside every zone), with the zone.
    juce::MouseCursor::StandardCursorType CursorAt(int x, int y) const;
    DragMode PressModeAt(int x, int y, std::optional<int>& zone) const;
    // Runs the menu's choice for the zone that was right-clicked:
    // kDeleteItem cuts its area out of the zones (and out of any zone that
    // overlaps it).
    void HandleMenuChoice(const juce::Rectangle<int>& zone, int choice);
    bool IsMenuOpen() const noexcept { return mMenuOpen; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void DrawOpenGL() override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    enum class Area
    {
        kNone,
        kInside,
        kRight,
        kBottom,
        kTop,
        kLeft,
    };
    Area AreaOf(const juce::Rectangle<int>& zone, int x, int y, bool pressOrder) const;
    void SetCursor(juce::MouseCursor::StandardCursorType cursor);

    juce::Component::SafePointer<ZoomableComponent> mViewport;
    juce::PopupMenu mMenu;
    bool mMenuOpen = false;
    int mPressX = 0;
    int mPressY = 0;
    bool mDrawing = false;
    float mDragDX = 0.0f;
    float mDragDY = 0.0f;
    RectList mZones;
    std::optional<int> mEditedZone;
    int mDragMode = kDrawing;
};

} // namespace Velkaro::JuceVelkaroLib
