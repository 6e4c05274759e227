/*
 * Looks the popup up anew for each operation and keeps no pointer to it between calls. Managers
 * are added to the popup in one pass over the slots, and taken out one slot at a time.
 */
#include "wrapperlib/src/vst3/collaborators/SamplesMissingPopupLink.h"

#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/actions/SlotActions.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"

namespace Velkaro::WrapperLib
{

// The cast also gives null when the builder has no such popup, so callers need only test the
// result.
JuceVelkaroLib::SampleMissingPopup* SamplesMissingPopupLink::FindPopup() const
{
    if (mGui.GetViewComp() == nullptr || mGui.GetUIBuilder(0) == nullptr)
        return nullptr;
    return dynamic_cast<JuceVelkaroLib::SampleMissingPopup*>(mGui.GetUIBuilder(0)->GetSampleMissingPopup());
}

void SamplesMissingPopupLink::ReleaseSamplesManager(std::uint32_t slot)
{
    auto& manager = mActions[slot].mSamplesManager;
    if (manager == nullptr)
        return;
    // The popup lists the manager's samples by pointer: it forgets them
    // before the manager goes.
    if (auto* popup = FindPopup())
        popup->RemoveSamplesManager(manager.get());
    // Reached with or without a popup; the null left behind makes a second release do nothing and
    // RegisterSamplesManagers skip the slot.
    manager.reset();
}

void SamplesMissingPopupLink::RegisterSamplesManagers()
{
    auto* popup = FindPopup();
    if (popup == nullptr)
        return;
    for (auto& holders : mActions)
        if (holders.mSamplesManager != nullptr)
        {
            popup->AddSamplesManager(holders.mSamplesManager.get());
            holders.mSamplesManager->NotifySampleStatus();
        }
}

} // namespace Velkaro::WrapperLib
