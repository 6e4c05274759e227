/*
 * Helpers for the TooltipManager template that choose their behaviour by the runtime type of a
 * display or component.
 */
#include "jucevelkarolib/src/widgets/tooltips/TooltipManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"

namespace Velkaro::JuceVelkaroLib::TooltipDisplay
{

void Hide(juce::Component* display, int delayMs)
{
    // A null display, such as one already destroyed, fails both casts and nothing happens; delayMs
    // counts only for a bubble.
    if (auto* manager = dynamic_cast<MessageManager*>(display))
        manager->HideDisplays();
    else if (auto* bubble = dynamic_cast<Tooltip*>(display))
        bubble->HideAfter(delayMs);
}

bool ClosesTooltipOnClick(const DeclarativeUI::SmartComponent* component)
{
    // The mixin is a separate base, so only the runtime type can reveal it; a null component gives
    // false.
    return dynamic_cast<const ClickHidesTooltip*>(component) != nullptr;
}

void LogMissingEntry(const DeclarativeUI::SmartComponent& component)
{
    GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation("Tooltip", 186, "timerCallback"),
                    "Component ", component.getName().toStdString(),
                    " not found in map, should never happen");
}

} // namespace Velkaro::JuceVelkaroLib::TooltipDisplay
