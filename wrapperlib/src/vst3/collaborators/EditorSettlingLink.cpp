/*
 * Answers the settling check with the controller's current state, asking it anew on each call and
 * caching nothing. Posted messages and the view component are reached through the controller's own
 * helper objects.
 */
#include "wrapperlib/src/vst3/collaborators/EditorSettlingLink.h"

#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"
#include "wrapperlib/src/vst3/collaborators/PostedMessages.h"

namespace Velkaro::WrapperLib
{

PresetManager* EditorSettlingLink::GetPresetManager() const
{
    return mController.GetPresetManager();
}

bool EditorSettlingLink::IsLoadingPreset() const
{
    return mController.IsLoadingPreset();
}

// Being noexcept, this would end the program through std::terminate if a call inside it threw.
bool EditorSettlingLink::HasPostedMessagesPending() const noexcept
{
    return mController.GetPostedMessages().Pending();
}

UndoSystem& EditorSettlingLink::GetUndoSystem()
{
    return mController.GetUndoSystem();
}

JucedViewComp* EditorSettlingLink::GetViewComp() const
{
    return mController.GetEditorGui().GetViewComp();
}

JuceVelkaroLib::DeclarativeUI::UIBuilder* EditorSettlingLink::GetUIBuilder(std::uint32_t slot) const
{
    return mController.GetUIBuilder(slot);
}

} // namespace Velkaro::WrapperLib
