/*
 * Builds a row of five text fields and keeps them in step with the toolbar's target component.
 * Data runs both ways: OnTargetChanged copies the target's name and bounds into the fields, and
 * the Return key reads the four numbers back and applies them as new bounds.
 */
#include "jucevelkarolib/src/actions/SmartComponentMover.h"

#include "jucevelkarolib/src/widgets/ComponentAttributeEditor.h"

namespace Velkaro::JuceVelkaroLib
{

SmartComponentMover::SmartComponentMover(const std::string& name) : DebugToolbarComponent(name)
{
    ComponentAttributeEditor& title = AddItem("title");
    title.GetField().setSize(150, title.GetField().getHeight());
    title.setSize(215, 30);
    for (const char* field : {"x", "y", "w", "h"})
        AddItem(field);
    int width = 0;
    for (const auto& item : GetItems())
        width += item->getWidth();
    // The fields after "title" follow its widened size.
    int x = 0;
    // With four short fields of, say, 60 each, "title" sits at 0, "x" at 215 and "y" at 275, and
    // the row is 215 + 4 * 60 = 455 wide.
    for (const auto& item : GetItems())
    {
        item->setTopLeftPosition(x, 0);
        x += item->getWidth();
    }
    setSize(width, 30);
    OnTargetChanged();
}

void SmartComponentMover::OnTargetChanged()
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

void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::SmartComponent* target = GetTarget();
    if (target == nullptr)
        return;
    try
    {
        // All four values are read before setBounds runs, so one bad field cannot cause a partial
        // move.
        target->setBounds(GetItemValue("x"), GetItemValue("y"), GetItemValue("w"), GetItemValue("h"));
    }
    catch (const std::exception&)
    {
        // A field that holds no number leaves the component where it is.
        OnTargetChanged();
    }
}

} // namespace Velkaro::JuceVelkaroLib
