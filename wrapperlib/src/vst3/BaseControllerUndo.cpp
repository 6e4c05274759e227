// The undo recording's calls as the rest of the program makes them; the
// recording itself lives in ControllerUndoRecording.
#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::WrapperLib
{

bool BaseController::IsUndoTracked(std::int32_t controllerId, std::uint32_t paramId) const
{
    return mUndoRecording.IsUndoTracked(controllerId, paramId);
}

void BaseController::ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId,
                                      const ParamValue& newValue, bool force)
{
    mUndoRecording.ApplyParamChange(controllerId, paramId, newValue, force);
}

void BaseController::BeginPresetLoadRecord(std::int32_t part)
{
    mUndoRecording.BeginPresetLoadRecord(part);
}

std::string BaseController::CurrentPlaylistEntryPath() const
{
    return mUndoRecording.CurrentPlaylistEntryPath();
}

void BaseController::EndPresetLoadRecord()
{
    mUndoRecording.EndPresetLoadRecord();
}

void BaseController::CancelPresetLoadRecord()
{
    mUndoRecording.CancelPresetLoadRecord();
}

void BaseController::OnStateRestoredForPresets(const JuceVelkaroLib::PresetData& preset)
{
    mUndoRecording.OnStateRestoredForPresets(preset);
}

// The names the product's controls give in code to the parameters they
// show: the history's lines, the macro destinations and the remote
// console name them so.
void BaseController::SetEditorControlNames(EditorParamLabels::ControlNames names)
{
    mEditorControlNames = std::move(names);
    mUndoRecording.SetControlNames(mEditorControlNames);
    mConsoleParams.SetControlNames(mEditorControlNames);
}

} // namespace Velkaro::WrapperLib
