/*
 * Forwards hide and release requests to whichever tooltip objects the builder's shared state
 * holds.
 */
#include "jucevelkarolib/src/widgets/tooltips/GuiTooltips.h"

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManagerControlled.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "jucevelkarolib/src/widgets/tooltips/TextTooltipManager.h"

namespace Velkaro::JuceVelkaroLib::GuiTooltips
{

void Hide(DeclarativeUI::UIBuilder& builder, int delayMs)
{
    auto& shared = builder.GetShared();
    // Each manager is optional and is checked on its own, so a GUI with just one kind still gets
    // its timer restarted.
    if (shared.mTextTooltipManager != nullptr)
        shared.mTextTooltipManager->RestartTimer(delayMs);
    if (shared.mParamTooltipManager != nullptr)
        shared.mParamTooltipManager->RestartTimer(delayMs);
}

void ReleaseOverlayParameter(DeclarativeUI::UIBuilder& builder)
{
    // The cast gives null both without a message manager and with one of another kind, so a single
    // check covers both cases.
    auto* overlay = dynamic_cast<MessageManagerControlled*>(builder.GetShared().mMessageManager);
    if (overlay != nullptr)
        overlay->SetHoveredParameter(nullptr);
}

} // namespace Velkaro::JuceVelkaroLib::GuiTooltips
