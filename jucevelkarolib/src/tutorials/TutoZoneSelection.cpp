/*
 * Lets the user draw, move, resize and delete rectangular zones over a view, and dims what lies
 * outside them. Zones are stored with the vertical scroll added, so they stay with the content:
 * ScrollOffset is added when a zone is drawn with the mouse and taken out for hit tests and
 * painting. A left press picks the zone and drag mode, dragging only collects offsets, and the
 * release changes mZones once. DrawOpenGL paints from mZones and the current scroll position.
 */
#include "jucevelkarolib/src/tutorials/TutoZoneSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/tutorials/TutoViewportLink.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kZoneSelectionSource = "jucevelkarolib/src/tutorials/TutoZoneSelection";
constexpr const char* kViewportScrolledSlot = "ViewportScrolled";

// The upper bound is excluded, so ranges that adjoin share no pixel.
bool InRange(int value, int low, int high) noexcept
{
    return value >= low && value < high;
}

} // namespace

TutoZoneSelection::TutoZoneSelection(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

// An open menu's callback holds a safe pointer and finds it null.
TutoZoneSelection::~TutoZoneSelection() = default;

std::unique_ptr<SmartComponent> TutoZoneSelection::Create(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    auto overlay = std::make_unique<TutoZoneSelection>(name);
    overlay->SetOpenGLRendered(true);
    // A plain pointer to the overlay is passed here; ownership goes to the caller with the return
    // value.
    shared.mTutoZoneSelection = overlay.get();
    // The overlay reads the scroll position whenever it draws or handles the
    // mouse; a scroll only needs a repaint.
    TutoZoneSelection* self = overlay.get();
    // Registered before the viewport is connected, because the connection refers to the slot by
    // name.
    overlay->RegisterSlot<void(int)>(kViewportScrolledSlot, DeclarativeUI::e_void_int,
                                     [self](int) { self->repaint(); });
    if (node == nullptr)
        return overlay;
    const UIBuilderUtils::ElementReader element(node, shared);
    overlay->mViewport =
        ConnectTutorialViewport(element, name, shared, *overlay, kViewportScrolledSlot, kZoneSelectionSource);
    return overlay;
}

void TutoZoneSelection::SetZones(const RectList& zones)
{
    // The caller may pass the list that is already held; then only the repaint is left to do.
    if (&zones != &mZones)
        mZones = zones;
    repaint();
}

int TutoZoneSelection::ScrollOffset() const
{
    ZoomableComponent* viewport = mViewport.getComponent();
    // Without a viewport or content the offset is 0, and zone and overlay coordinates are the
    // same.
    if (viewport == nullptr || viewport->GetAttachedComponent() == nullptr)
        return 0;
    return viewport->GetViewArea().getY();
}

TutoZoneSelection::Area TutoZoneSelection::AreaOf(const juce::Rectangle<int>& zone, int mx, int my,
                                                  bool pressOrder) const
{
    const int x = zone.getX();
    const int w = zone.getWidth();
    const int h = zone.getHeight();
    // From here on Y is relative to the overlay, like the mouse position: a zone stored at 350
    // with a scroll of 300 is tested at 50.
    const int Y = zone.getY() - ScrollOffset();
    const int e = kEdgeReach;
    // The order of the tests decides where areas overlap. Inside spans the full width but leaves
    // out e rows at top and bottom, so in the middle rows the side edges answer only beyond the
    // zone's sides. A zone no taller than 2 * e has no inside and cannot be moved or opened for
    // its menu.
    if (InRange(mx, x, x + w) && InRange(my, Y + e, Y + std::max(h - e, 0)))
        return Area::kInside;
    // Right and bottom are tested before top and left, so on a very small zone they win. At the
    // bottom right corner the right edge wins within the zone's rows.
    if (InRange(mx, x + w - e, x + w + e) && InRange(my, Y, Y + h))
        return Area::kRight;
    if (InRange(mx, x, x + w) && InRange(my, Y + h - e, Y + h + e))
        return Area::kBottom;
    const bool top = InRange(mx, x, x + w) && InRange(my, Y - e, Y + e);
    const bool left = InRange(mx, x - e, x + e) && InRange(my, Y, Y + h);
    // Hovering names the left edge first, a press takes the top edge first.
    if (pressOrder)
        return top ? Area::kTop : (left ? Area::kLeft : Area::kNone);
    return left ? Area::kLeft : (top ? Area::kTop : Area::kNone);
}

juce::MouseCursor::StandardCursorType TutoZoneSelection::CursorAt(int x, int y) const
{
    // The first zone with a match decides. The break for kNone leaves only the switch, so the
    // search goes on with the next zone.
    for (const auto& zone : mZones)
        switch (AreaOf(zone, x, y, false))
        {
        case Area::kInside:
            return juce::MouseCursor::DraggingHandCursor;
        case Area::kRight:
            return juce::MouseCursor::RightEdgeResizeCursor;
        case Area::kBottom:
            return juce::MouseCursor::BottomEdgeResizeCursor;
        case Area::kLeft:
            return juce::MouseCursor::LeftEdgeResizeCursor;
        case Area::kTop:
            return juce::MouseCursor::TopEdgeResizeCursor;
        case Area::kNone:
        default:
            break;
        }
    return juce::MouseCursor::NormalCursor;
}

TutoZoneSelection::DragMode TutoZoneSelection::PressModeAt(int x, int y, std::optional<int>& zone) const
{
    // An empty zone after the call means that the press hit nothing and starts a new rectangle.
    // Otherwise it holds the index in mZones, which is valid only as long as the list does not
    // change.
    zone.reset();
    for (int i = 0; i < mZones.getNumRectangles(); ++i)
    {
        const Area area = AreaOf(mZones.getRectangle(i), x, y, true);
        if (area == Area::kNone)
            continue;
        zone = i;
        switch (area)
        {
        case Area::kInside:
            return kMove;
        case Area::kRight:
            return kRightEdge;
        case Area::kBottom:
            return kBottomEdge;
        case Area::kTop:
            return kTopEdge;
        case Area::kLeft:
        default:
            return kLeftEdge;
        }
    }
    return kDrawing;
}

void TutoZoneSelection::SetCursor(juce::MouseCursor::StandardCursorType cursor)
{
    setMouseCursor(juce::MouseCursor(cursor));
}

void TutoZoneSelection::mouseMove(const juce::MouseEvent& event)
{
    SetCursor(CursorAt(event.x, event.y));
}

void TutoZoneSelection::mouseDown(const juce::MouseEvent& event)
{
    const int mx = event.x;
    const int my = event.y;
    if (event.mods.isRightButtonDown())
    {
        for (const auto& zone : mZones)
        {
            // Only the inside opens the menu; a right press on an edge or outside does nothing.
            if (AreaOf(zone, mx, my, true) != Area::kInside)
                continue;
            mMenu = juce::PopupMenu();
            mMenu.addItem(kDeleteItem, "Delete");
            mMenuOpen = true;
            const juce::Component::SafePointer<TutoZoneSelection> self(this);
            // The rectangle, not its index: the zones may change while the
            // menu is open.
            LaunchPopupMenu(mMenu, juce::PopupMenu::Options().withTargetComponent(this),
                            [self, zone](int choice)
                            {
                                // The menu reports back later, when the overlay may already be
                                // destroyed.
                                if (self == nullptr)
                                    return;
                                self->mMenuOpen = false;
                                self->HandleMenuChoice(zone, choice);
                            });
            return;
        }
        return;
    }
    std::optional<int> zone;
    const DragMode mode = PressModeAt(mx, my, zone);
    if (zone.has_value())
    {
        mDragMode = mode;
        mEditedZone = zone;
        SetCursor(CursorAt(mx, my));
        return;
    }
    mDragMode = kDrawing;
    // The press point is kept in overlay coordinates; the scroll is added on release.
    mPressX = mx;
    mPressY = my;
    mDrawing = true;
}

void TutoZoneSelection::HandleMenuChoice(const juce::Rectangle<int>& zone, int choice)
{
    if (choice != kDeleteItem)
        return;
    // Removal goes by area, not identity: if the zones changed while the menu was open, whatever
    // now lies within the old rectangle is cut away.
    mZones.subtract(zone);
    repaint();
}

void TutoZoneSelection::mouseDrag(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown() || mDragMode == kDrawing)
        return;
    // Offsets count from the press point, not from the last event, so each event replaces the one
    // before. Rounding here makes the later conversion to int exact.
    const float dx = std::nearbyint(event.position.x - event.mouseDownPosition.x);
    const float dy = std::nearbyint(event.position.y - event.mouseDownPosition.y);
    // An edge takes movement along its own axis only; the other offset stays 0 from the last
    // release.
    if (mDragMode == kMove || mDragMode == kRightEdge || mDragMode == kLeftEdge)
        mDragDX = dx;
    if (mDragMode == kMove || mDragMode == kBottomEdge || mDragMode == kTopEdge)
        mDragDY = dy;
    repaint();
}

void TutoZoneSelection::mouseUp(const juce::MouseEvent& event)
{
    // The release event carries the button that went up.
    if (!event.mods.isLeftButtonDown())
        return;
    const int mx = event.x;
    const int my = event.y;
    // A press and release at the same point draws nothing.
    if (mDragMode == kDrawing && mDrawing && (mx != mPressX || my != mPressY))
    {
        // Minimum and absolute difference allow drawing in any direction: from (200, 150) to (120,
        // 90) without scroll gives x 120, y 90, width 80, height 60. The list ignores empty
        // rectangles, so a purely horizontal or vertical drag adds no zone.
        mZones.add(juce::Rectangle<int>(std::min(mPressX, mx), std::min(mPressY, my) + ScrollOffset(),
                                        std::abs(mPressX - mx), std::abs(mPressY - my)));
        mDrawing = false;
    }
    else if (mEditedZone.has_value() && mDragMode != kDrawing)
    {
        const int index = *mEditedZone;
        // The index dates from the press, and SetZones may have shortened the list since. An index
        // past the end gives an empty rectangle; its changed forms are empty too and are not
        // added.
        const juce::Rectangle<int> z =
            index < mZones.getNumRectangles() ? mZones.getRectangle(index) : juce::Rectangle<int>();
        const int x = z.getX();
        const int y = z.getY();
        const int w = z.getWidth();
        const int h = z.getHeight();
        const int dx = static_cast<int>(mDragDX);
        const int dy = static_cast<int>(mDragDY);
        juce::Rectangle<int> changed;
        switch (mDragMode)
        {
        case kMove:
            changed = {x + dx, y + dy, w, h};
            break;
        case kRightEdge:
            // An edge dragged past the opposite one turns the zone over instead of giving it a
            // negative size. With x 100 and width 50, moving the right edge by -70 gives x 80 and
            // width 20; moving the left edge by 70 gives x 150 and width 20.
            changed = {std::min(x, x + w + dx), y, std::abs(w + dx), h};
            break;
        case kBottomEdge:
            changed = {x, std::min(y, y + h + dy), w, std::abs(h + dy)};
            break;
        case kTopEdge:
            changed = {x, std::min(y + h, y + dy), w, std::abs(h - dy)};
            break;
        case kLeftEdge:
        default:
            changed = {std::min(x + dx, x + w), y, std::abs(w - dx), h};
            break;
        }
        // The old area must go first. A zone from 100 to 150 moved by 10 covers 110 to 160;
        // subtracting the old area afterwards would leave only 150 to 160.
        mZones.subtract(z);
        mZones.add(changed);
    }
    // Runs after each left release, also a plain click. mouseDown does not clear the offsets, so a
    // value left here would shift the next zone pressed.
    mDragMode = kDrawing;
    mEditedZone.reset();
    mDragDX = 0.0f;
    mDragDY = 0.0f;
    SetCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void TutoZoneSelection::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    ZoomableComponent* viewport = mViewport.getComponent();
    SmartComponent* content = viewport != nullptr ? viewport->GetAttachedComponent() : nullptr;
    if (content == nullptr)
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }
    // The overlay lies over the content and gets the wheel in its place, so the event is passed on
    // with its position converted to the content's coordinates.
    content->mouseWheelMove(event.getEventRelativeTo(content), wheel);
}

TutoZoneSelection::RectList TutoZoneSelection::GetDimRegion() const
{
    RectList dim;
    ZoomableComponent* viewport = mViewport.getComponent();
    if (viewport == nullptr)
    {
        // Without a viewport the whole overlay is dimmed; a viewport that has no content yet dims
        // nothing.
        if (getWidth() > 0 && getHeight() > 0)
            dim.add(0, 0, getWidth(), getHeight());
    }
    else if (viewport->GetAttachedComponent() != nullptr)
        dim.add(viewport->GetViewArea());
    // The view area and the zones both include the scroll, so they are subtracted before the shift
    // below. With the view's top at 300, a zone from 350 to 420 leaves a gap at 50 to 120 in the
    // overlay.
    for (int i = mZones.getNumRectangles() - 1; i >= 0 && !dim.isEmpty(); --i)
        dim.subtract(mZones.getRectangle(i));
    // Shown with the scroll taken out, like the zones.
    dim.offsetAll(0, -ScrollOffset());
    return dim;
}

void TutoZoneSelection::DrawOpenGL()
{
    using namespace juce::gl;
    OpenGLGraphicalUtility::LoadPixelProjection(getWidth(), getHeight(), true);
    glLoadIdentity();
    OpenGLGraphicalUtility::SetColour(juce::Colour(kDimArgb));
    glBegin(GL_QUADS);
    // The rectangles of a RectangleList do not overlap, so no pixel is dimmed twice. Each gives
    // the four corners of one quad, in order around it.
    for (const auto& r : GetDimRegion())
    {
        const auto f = r.toFloat();
        glVertex2f(f.getX(), f.getY());
        glVertex2f(f.getRight(), f.getY());
        glVertex2f(f.getRight(), f.getBottom());
        glVertex2f(f.getX(), f.getBottom());
    }
    glEnd();
    const float d = static_cast<float>(ScrollOffset());
    OpenGLGraphicalUtility::SetColour(juce::Colour(kOutlineArgb));
    glBegin(GL_LINES);
    for (const auto& zone : mZones)
    {
        // The dim region comes with the scroll already removed; the zones do not, so it is taken
        // out here.
        const auto f = zone.toFloat().translated(0.0f, -d);
        const float x0 = f.getX();
        const float x1 = f.getRight();
        const float y0 = f.getY();
        const float y1 = f.getBottom();
        // GL_LINES takes vertices in pairs: top, bottom, left and right side, eight vertices for
        // each zone.
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x0, y1);
        glVertex2f(x1, y1);
        glVertex2f(x0, y0);
        glVertex2f(x0, y1);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
    }
    glEnd();
}

} // namespace Velkaro::JuceVelkaroLib
