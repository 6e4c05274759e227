// The undo recording's calls as the rest of the program makes them; the
// recording itself lives in ControllerUndoRecording.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

namespace Velkaro::WrapperLib
{

bool BaseController::IsUndoTracked(std::int32_t controllerId, std::uint32_t paramId) const
{
    return mCollab->mUndoRecording.IsUndoTracked(controllerId, paramId);
}

void BaseController::ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId,
                                      const ParamValue& newValue, bool force)
{
    mCollab->mUndoRecording.ApplyParamChange(controllerId, paramId, newValue, force);
}

void BaseController::BeginPresetLoadRecord(std::int32_t part)
{
    mCollab->mUndoRecording.BeginPresetLoadRecord(part);
}

std::string BaseController::CurrentPlaylistEntryPath() const
{
    return mCollab->mUndoRecording.CurrentPlaylistEntryPath();
}

void BaseController::EndPresetLoadRecord()
{
    mCollab->mUndoRecording.EndPresetLoadRecord();
}

void BaseController::CancelPresetLoadRecord()
{
    mCollab->mUndoRecording.CancelPresetLoadRecord();
}

void BaseController::OnStateRestoredForPresets(const JuceVelkaroLib::PresetData& preset)
{
    mCollab->mUndoRecording.OnStateRestoredForPresets(preset);
}

// The names the product's controls give in code to the parameters they
// show: the history's lines, the macro destinations and the remote
// console name them so.
void BaseController::SetEditorControlNames(EditorParamLabels::ControlNames names)
{
    mEditorControlNames = std::move(names);
    mCollab->mUndoRecording.SetControlNames(mEditorControlNames);
    mCollab->mConsoleParams.SetControlNames(mEditorControlNames);
}

} // namespace Velkaro::WrapperLib
