/*
 * Turns mouse events on bound widgets into label and value text for the message manager. Each
 * handler first looks at the type of the display: a MessageManagerControlled is updated directly
 * through ShowParamInfo, which also tells it which control to ask about, while a plain
 * MessageManager is served through the base class timer. Both paths rely on the base class's
 * current component, and ShowTooltip composes the line with BuildText before it fills the popup.
 */
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

#include <exception>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManagerControlled.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The separator depends on what has been joined so far, so leading empty texts leave no stray
// comma: "", "Low" and "High" give "Low, High". Texts that are all empty give an empty string,
// which BuildText uses to leave out the brackets.
std::string JoinMessageTexts(const std::vector<ParamMessage>& messages)
{
    std::string joined;
    for (const ParamMessage& message : messages)
    {
        if (!joined.empty())
            joined += ", ";
        joined += message.text;
    }
    return joined;
}

} // namespace

bool ParamTooltipManager::Register(DeclarativeUI::SShared& shared, SmartComponent& component,
                                   IViewControlled& controlled,
                                   const DeclarativeUI::ParametersAttributes& attributes)
{
    DeclarativeUI::ViewControlledExtras extras;
    // On false the widget is left as it was: neither its popup flag nor its name is changed, and
    // it is not added.
    if (!DeclarativeUI::ParametersAttributes::ApplyParamTooltip(shared.mParamTooltipManager, attributes,
                                                                extras))
        return false;
    // Both settings are applied only when given, so a missing attribute keeps what the control
    // already has.
    if (extras.tooltipPopup)
        controlled.SetParamTooltipPopup(*extras.tooltipPopup);
    if (!attributes.paramTooltipName.empty())
        controlled.SetDisplayName(attributes.paramTooltipName);
    shared.mParamTooltipManager->AddComponent(&component, &controlled);
    return true;
}

void ParamTooltipManager::MouseEntered(SmartComponent* component, const juce::MouseEvent&)
{
    auto* manager = dynamic_cast<MessageManager*>(GetDisplay());
    if (manager == nullptr || component == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback(
        "MouseEntered", nullptr,
        [&]
        {
            if (manager->IsPopupActive())
            {
                // The test is on HasEntry, not on the pointer, so a registered component whose
                // entry is null still takes this branch and counts as having no popup.
                if (IViewControlled* data = GetEntry(component); HasEntry(component))
                {
                    const bool popup = data != nullptr && data->GetParamTooltipPopup();
                    // A control with a tooltip text of its own keeps the
                    // bubble the text tooltips place for it, whichever
                    // manager hears the pointer first.
                    const bool ownText = manager->IsTextPopupActive() && !component->GetTooltip().empty();
                    // Three outcomes: a control with a parameter popup claims the target and
                    // places it, one without a popup or text of its own clears the target, and one
                    // with only its own text leaves the target as it is.
                    if (popup || !ownText)
                        manager->SetPopupTargetSet(popup);
                    if (popup)
                        manager->PlacePopupFor(*component);
                }
                else
                {
                    manager->SetPopupTargetSet(false);
                }
            }
            if (dynamic_cast<MessageManagerControlled*>(manager) != nullptr)
                ShowParamInfo(component);
            else
                Want(component);
        });
}

void ParamTooltipManager::MouseExited(SmartComponent* component, const juce::MouseEvent&)
{
    auto* controlled = dynamic_cast<MessageManagerControlled*>(GetDisplay());
    if (controlled == nullptr)
    {
        RestartTimer(50);
        return;
    }
    // An exit counts only for the current component, so a late exit of one widget cannot clear the
    // tooltip of the next.
    if (component == nullptr || component != GetCurrent())
        return;
    IViewControlled* data = GetEntry(component);
    if (data == nullptr)
        data = dynamic_cast<IViewControlled*>(component);
    if (data == nullptr || !data->GetShowParamTooltip())
        return;
    // ShowTooltip with null hides the displays but does nothing while tooltips are disabled. The
    // separate SetHoveredParameter call ends the hover in that case too.
    SetCurrent(nullptr);
    ShowTooltip(nullptr, nullptr);
    controlled->SetHoveredParameter(nullptr);
}

void ParamTooltipManager::MouseDragged(SmartComponent* component, const juce::MouseEvent&)
{
    auto* manager = dynamic_cast<MessageManager*>(GetDisplay());
    if (manager == nullptr)
        return;
    if (manager->GetPopup().isTimerRunning())
        manager->GetPopup().stopTimer();
    if (dynamic_cast<MessageManagerControlled*>(manager) != nullptr)
    {
        ShowParamInfo(component);
        return;
    }
    // Drag events can come faster than the interval. Starting the timer on each one would reset
    // its countdown and hold back the refresh until the drag pauses.
    if (!isTimerRunning())
    {
        SetCurrent(component);
        startTimer(50);
    }
}

void ParamTooltipManager::MouseMoved(SmartComponent* component, const juce::MouseEvent&)
{
    // Repeating this on every move is cheap for one parameter, because SetHoveredParameter returns
    // early on the same id. When the widget's current binding changes under the pointer, the id
    // differs and a new request starts.
    if (dynamic_cast<MessageManagerControlled*>(GetDisplay()) != nullptr && GetCurrent() != nullptr)
        ShowParamInfo(component);
}

void ParamTooltipManager::ComponentBeingDeleted(SmartComponent* component)
{
    // The bound manager keeps a pointer to the hovered control: it must not
    // outlive the control.
    if (component != nullptr && component == GetCurrent())
        if (auto* controlled = dynamic_cast<MessageManagerControlled*>(GetDisplay()))
            controlled->SetHoveredParameter(nullptr);
    // Comes last, so that the comparison above sees the current component before the base class
    // handles the deletion.
    TooltipManager::ComponentBeingDeleted(component);
}

void ParamTooltipManager::ShowParamInfo(SmartComponent* component)
{
    if (component == nullptr)
        return;
    IViewControlled* data = dynamic_cast<IViewControlled*>(component);
    if (data == nullptr)
        data = GetEntry(component);
    // A widget with its tooltip switched off changes nothing, so whatever was showing stays.
    if (data == nullptr || !data->GetShowParamTooltip())
        return;
    SetCurrent(component);
    // Must come before SetHoveredParameter. Entered from rest, the manager has no hovered id yet
    // and lets the label and value through; afterwards kWaiting would make it drop them in every
    // mode but 1.
    ShowTooltip(data, component);
    if (auto* controlled = dynamic_cast<MessageManagerControlled*>(GetDisplay()))
        controlled->SetHoveredParameter(data);
}

// In mode 0, "Cutoff" with text "1.2 kHz" and "Reso" without text give "Cutoff: 1.2 kHz, Reso".
// With the popup active the same pair gives "Cutoff, Reso", leaving the values to the popup. The
// caller's scratch is emptied first and holds the last snapshot afterwards.
std::string ParamTooltipManager::BuildText(IViewControlled& v, const MessageManager& manager,
                                           std::vector<ParamMessage>& scratch)
{
    const int mode = manager.GetDescriptionMode();
    const bool popup = manager.IsPopupActive();
    scratch.clear();
    if (mode == 1)
        v.CollectParamTextSnapshot(scratch);
    else
        v.CollectParamSnapshot(scratch);

    std::string text;
    for (std::size_t i = 0; i < scratch.size(); ++i)
    {
        const ParamMessage& message = scratch[i];
        if (i == 0)
        {
            if (message.text.empty() || (mode == 0 && popup))
                text = message.title;
            else
                text = message.title + ": " + message.text;
            continue;
        }
        text += ", ";
        if (mode != 0 || !popup)
            text += message.text.empty() ? message.title : message.title + ": " + message.text;
        else
            text += message.title;
    }

    if (mode == 2)
    {
        scratch.clear();
        v.CollectParamTextSnapshot(scratch);
        const std::string descriptions = JoinMessageTexts(scratch);
        if (!descriptions.empty())
        {
            // A bound manager gets the bare descriptions, because its ShowNotificationText puts
            // label and answer in front and adds the brackets itself. A plain one gets the
            // finished line, such as "Cutoff: 1.2 kHz [Filter edge]".
            if (dynamic_cast<const MessageManagerControlled*>(&manager) != nullptr)
                text = descriptions;
            else
                text += " [" + descriptions + "]";
        }
    }
    return text;
}

void ParamTooltipManager::ShowTooltip(IViewControlled* data, SmartComponent*)
{
    auto* manager = dynamic_cast<MessageManager*>(GetDisplay());
    // While disabled, nothing is hidden either: the displays keep their state.
    if (!mEnabled || manager == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback("ShowTooltip", nullptr,
                                    [&]
                                    {
                                        if (data == nullptr || !data->GetShowParamTooltip())
                                        {
                                            manager->HideDisplays();
                                            return;
                                        }
                                        manager->ShowNotificationText(BuildText(*data, *manager, mMessages));
                                        if (manager->IsPopupActive() && data->GetParamTooltipPopup())
                                        {
                                            // Collected anew because BuildText may have left the
                                            // text snapshot in mMessages, as it does in modes 1
                                            // and 2, while the popup needs the parameter snapshot.
                                            mPopupMessages.clear();
                                            data->CollectParamSnapshot(mPopupMessages);
                                            manager->ShowPopupMessages(mPopupMessages);
                                        }
                                    });
}

} // namespace Velkaro::JuceVelkaroLib
