/*
 * Passes the editor's calls on to the plug-in controller, keeping no state of its own here, so
 * each answer is the controller's at the time of the call. Most calls go straight to the
 * controller method of the same name; the view component and the undo switch are reached through
 * the controller's editor GUI and undo recording objects. Arguments and results pass through
 * unchanged, with no checks added on the way.
 */
#include "wrapperlib/src/vst3/collaborators/EditorHostLink.h"

#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"
#include "wrapperlib/src/vst3/collaborators/ControllerUndoRecording.h"

namespace Velkaro::WrapperLib
{

// Counts on the controller, so references taken through the link and those taken on the controller
// add up to one total. Each addRef here needs its matching release.
Steinberg::uint32 PLUGIN_API EditorHostLink::addRef()
{
    return mController.addRef();
}

// Dropping the last reference can end the controller, and with it the link it owns, so a caller
// must not use the link after giving up its own reference.
Steinberg::uint32 PLUGIN_API EditorHostLink::release()
{
    return mController.release();
}

// Hands on the controller's reference without copying the string, so it is valid no longer than
// the controller's own.
const std::string& EditorHostLink::GetHostApplicationName() const
{
    return mController.GetHostApplicationName();
}

HostKind EditorHostLink::GetHostKind() const
{
    return mController.GetHostKind();
}

void EditorHostLink::EditorViewDestroyed(JucedBaseView* view)
{
    mController.EditorViewDestroyed(view);
}

JucedViewComp* EditorHostLink::GetViewComp() const
{
    return mController.GetEditorGui().GetViewComp();
}

JuceVelkaroLib::DeclarativeUI::UIBuilder* EditorHostLink::GetUIBuilder(std::uint32_t slot) const
{
    return mController.GetUIBuilder(slot);
}

bool EditorHostLink::LoadGui(bool check)
{
    return mController.LoadGui(check);
}

void EditorHostLink::CloseSlotGui(std::uint32_t slot)
{
    mController.CloseSlotGui(slot);
}

bool EditorHostLink::SetGuiVisible(bool visible)
{
    return mController.SetGuiVisible(visible);
}

void EditorHostLink::RefreshSlotParameters(std::uint32_t slot, std::int32_t reason)
{
    mController.RefreshSlotParameters(slot, reason);
}

BaseParameter* EditorHostLink::GetParameterById(std::uint32_t id)
{
    return mController.GetParameterById(id);
}

// The out pointer is handed on as it is, so what is written there, and when, is decided by the
// controller.
bool EditorHostLink::GetReservedParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const
{
    return mController.GetReservedParamId(index, out, slot);
}

void EditorHostLink::NotifyViewHook1(std::uint32_t paramId,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* widget)
{
    mController.NotifyViewHook1(paramId, widget);
}

void EditorHostLink::NotifyViewHook2(std::uint32_t paramId,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* widget)
{
    mController.NotifyViewHook2(paramId, widget);
}

void EditorHostLink::NotifyViewHook3(std::uint32_t paramId,
                                     JuceVelkaroLib::DeclarativeUI::SmartComponent* widget)
{
    mController.NotifyViewHook3(paramId, widget);
}

// This and IsUndoEnabled go to the same undo recording object, so the link holds no second flag
// that could drift from it.
void EditorHostLink::SetUndoEnabled(bool enabled)
{
    mController.GetUndoRecording().SetUndoEnabled(enabled);
}

bool EditorHostLink::IsUndoEnabled() const
{
    return mController.GetUndoRecording().IsUndoEnabled();
}

const EditorParamLabels::ControlNames& EditorHostLink::GetEditorControlNames() const
{
    return mController.GetEditorControlNames();
}

void EditorHostLink::SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn)
{
    mController.SetLastSelectedParameterId(paramId, remove, toggleLearn);
}

bool EditorHostLink::IsMidiLearnOn()
{
    return mController.IsMidiLearnOn();
}

std::int32_t EditorHostLink::MIDICCAssignmentParamChanged()
{
    return mController.MIDICCAssignmentParamChanged();
}

void EditorHostLink::ClearMidiLearnSelection()
{
    mController.ClearMidiLearnSelection();
}

void EditorHostLink::SendKeyboardNote(std::uint32_t note, bool press, bool force)
{
    mController.SendKeyboardNote(note, press, force);
}

} // namespace Velkaro::WrapperLib
