/*
 * Delivers a component's own tooltip text to whichever display the GUI has, chosen by casts at
 * each call. MouseEntered settles the popup's target and place at once, then hands the component
 * to the base class, and ShowTooltip later supplies the text.
 */
#include "jucevelkarolib/src/widgets/tooltips/TextTooltipManager.h"

#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"

namespace Velkaro::JuceVelkaroLib
{

void TextTooltipManager::MouseEntered(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* manager = dynamic_cast<MessageManager*>(GetDisplay());
        manager != nullptr && manager->IsTextPopupActive())
    {
        if (component != nullptr && HasEntry(component))
        {
            manager->SetPopupTargetSet(true);
            manager->PlacePopupFor(*component);
        }
        else
        {
            // Entering an unregistered component releases the target, so the popup is not left
            // assigned to the previous one.
            manager->SetPopupTargetSet(false);
        }
    }
    Want(component);
}

void TextTooltipManager::ShowTooltip(SmartComponent* data, SmartComponent*)
{
    if (!mEnabled || data == nullptr)
        return;
    const std::string& text = data->GetTooltip();
    if (auto* manager = dynamic_cast<MessageManager*>(GetDisplay()))
    {
        // Both calls are virtual: a bound message manager may merge this text into its description
        // or drop it.
        manager->ShowNotificationText(text);
        if (manager->IsTextPopupActive())
        {
            ParamMessage message;
            message.paramId = 0xFFFFFFFFu;
            message.text = text;
            // For a text message, kind carries the ARGB value of the popup's text colour.
            message.kind = static_cast<std::int32_t>(manager->GetPopupTextColour().getARGB());
            manager->ShowPopupMessages({message});
        }
        return;
    }
    if (auto* bubble = dynamic_cast<Tooltip*>(GetDisplay()))
        bubble->ShowFor(*data, text);
}

} // namespace Velkaro::JuceVelkaroLib
