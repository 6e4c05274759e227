/*
 * Moves and resizes the component chosen in the toolbar and mirrors its name and bounds in five
 * fields. Return reads the four number fields and applies them directly, while an Alt drag and the
 * arrow keys compute a position, clamp it, set it and hand it to the parent. The mouse handlers
 * run because the toolbar registers the mover as a listener of the target, and they ignore events
 * from other components. With no target, input moves nothing and the title field reads
 * "Undefined".
 */
#include "jucevelkarolib/src/widgets/debug/SmartComponentMover.h"

#include <algorithm>

#include "jucevelkarolib/src/widgets/debug/ComponentAttributeEditor.h"

namespace Velkaro::JuceVelkaroLib
{
namespace
{

// At most limit - size, at least 0 (the lower bound wins for a component
// larger than its limit).
int ClampMoverPosition(int position, int size, int limit)
{
    // In a limit of 400, a size of 100 at 350 is held at 300; a size of 500 would give -100 and
    // ends at 0.
    return std::max(0, std::min(position, limit - size));
}

} // namespace

SmartComponentMover::SmartComponentMover(const std::string& name) : DebugToolbarComponent(name)
{
    ComponentAttributeEditor& title = AddItem("title");
    title.GetField().setSize(150, title.GetField().getHeight());
    // The label's 65 and the field's 150 make 215; with four fields of 115 the row comes to 675,
    // within the 700 the toolbar gives it.
    title.setSize(215, 30);
    for (const char* field : {"x", "y", "w", "h"})
        AddItem(field);
    int width = 0;
    for (const auto& item : GetItems())
        width += item->getWidth();
    // The fields after "title" follow its widened size.
    int x = 0;
    for (const auto& item : GetItems())
    {
        item->setTopLeftPosition(x, 0);
        x += item->getWidth();
    }
    setSize(width, 30);
    Refresh();
}

void SmartComponentMover::Refresh()
{
    DeclarativeUI::SmartComponent* target = GetTarget();
    if (target == nullptr)
    {
        SetItemText("title", "Undefined");
        for (const char* field : {"x", "y", "w", "h"})
            SetItemText(field, "");
        return;
    }
    SetItemText("title", target->getName().toStdString());
    SetItemText("x", std::to_string(target->getX()));
    SetItemText("y", std::to_string(target->getY()));
    SetItemText("w", std::to_string(target->getWidth()));
    SetItemText("h", std::to_string(target->getHeight()));
}

// Return in one field applies all four numbers, and an empty field counts as 0. They are evaluated
// before setBounds is entered, so one bad expression leaves the target untouched.
void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::SmartComponent* target = GetTarget();
    if (target == nullptr)
        return;
    try
    {
        // Typed bounds are applied as they stand, even outside the parent.
        target->setBounds(GetItemValue("x"), GetItemValue("y"), GetItemValue("w"), GetItemValue("h"));
    }
    catch (const std::exception&)
    {
        // A field that holds no number leaves the component where it is.
        Refresh();
    }
}

void SmartComponentMover::MousePressed(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event)
{
    DeclarativeUI::SmartComponent* target = GetTarget();
    if (target == nullptr || component != target)
        return;
    if (event.mods.isAltDown())
    {
        // grabKeyboardFocus takes the focus only for a component that wants it, so the flag is set
        // first. The origin is stored here because the drag steps are measured from it.
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
        mDragOrigin = target->getPosition();
    }
    else
    {
        // A component that no longer wants the focus passes it on when asked
        // to take it.
        setWantsKeyboardFocus(false);
        grabKeyboardFocus();
    }
    Refresh();
}

void SmartComponentMover::MouseDragged(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event)
{
    DeclarativeUI::SmartComponent* target = GetTarget();
    if (target == nullptr || component != target || !event.mods.isAltDown())
        return;
    if (auto* parent = dynamic_cast<DeclarativeUI::SmartComponent*>(target->getParentComponent()))
    {
        // The offset is the whole way since the mouse went down, not since the last event, so it
        // is added to the origin. From 40, an offset of 25.6 gives 66; a width of 100 in a parent
        // 150 wide stops it at 50.
        const juce::Point<float> offset = event.position - event.mouseDownPosition;
        const int x = ClampMoverPosition(juce::roundToInt(offset.x) + mDragOrigin.x, target->getWidth(),
                                         parent->getWidth());
        const int y = ClampMoverPosition(juce::roundToInt(offset.y) + mDragOrigin.y, target->getHeight(),
                                         parent->getHeight());
        target->setBounds(x, y, target->getWidth(), target->getHeight());
        parent->SetAttachedComponentBounds(target, target->getBounds().toFloat());
    }
    Refresh();
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& key)
{
    DeclarativeUI::SmartComponent* target = GetTarget();
    // Returning false lets JUCE offer the key to the parent component.
    if (target == nullptr)
        return false;
    int dx = 0;
    int dy = 0;
    if (key.isKeyCode(juce::KeyPress::upKey))
        dy = -1;
    else if (key.isKeyCode(juce::KeyPress::downKey))
        dy = 1;
    else if (key.isKeyCode(juce::KeyPress::leftKey))
        dx = -1;
    else if (key.isKeyCode(juce::KeyPress::rightKey))
        dx = 1;
    else
        return false;

    juce::Rectangle<int> limits;
    if (const juce::Component* parent = target->getParentComponent())
        limits = parent->getLocalBounds();
    else if (const auto* display =
                 juce::Desktop::getInstance().getDisplays().getDisplayForRect(target->getBounds()))
        limits = display->totalArea;
    juce::Rectangle<int> bounds = target->getBounds();
    // Only the axis being moved is clamped: a typed x of -20 survives the up key, but the right
    // key takes it to 0.
    if (dx != 0)
        bounds.setX(ClampMoverPosition(bounds.getX() + dx, bounds.getWidth(), limits.getWidth()));
    if (dy != 0)
        bounds.setY(ClampMoverPosition(bounds.getY() + dy, bounds.getHeight(), limits.getHeight()));
    target->setBounds(bounds.withSize(target->getWidth(), target->getHeight()));
    if (auto* parent = dynamic_cast<DeclarativeUI::SmartComponent*>(target->getParentComponent()))
        parent->SetAttachedComponentBounds(target, target->getBounds().toFloat());
    // The fields show the new place only at the next press, drag or selection.
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
