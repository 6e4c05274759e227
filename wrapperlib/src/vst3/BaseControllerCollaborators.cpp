// What the rest of the program reaches of the object's collaborators, each
// handed on as it is.
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

namespace Velkaro::WrapperLib
{

void BaseController::SetXMLDescriptionFiles(const std::string& name)
{
    mCollab->mDescriptionFiles.Locate(name);
}

IHostingParams& BaseController::GetHostingParams()
{
    return mCollab->mHostingParams;
}

const IHostingParams& BaseController::GetHostingParams() const
{
    return mCollab->mHostingParams;
}

const SplitLearning& BaseController::GetSplitLearning() const
{
    return mCollab->mSplitLearning;
}

const ControllerEditorGui& BaseController::GetEditorGui() const
{
    return mCollab->mEditorGui;
}

ControllerHardwareBrowsing& BaseController::GetHardwareBrowsing()
{
    return mCollab->mHardwareBrowsing;
}

ControllerState& BaseController::GetControllerState()
{
    return mCollab->mState;
}

void BaseController::SetPresetModified(bool modified)
{
    mCollab->mState.SetPresetModified(modified);
}

const JuceVelkaroLib::PresetDataId& BaseController::GetCurrentPresetId() const
{
    return mCollab->mState.GetCurrentPresetId();
}

OutputMidiManager* BaseController::GetOutputMidiManager() const
{
    return mCollab->mHardwareOutput.Get();
}

ControllerUndoRecording& BaseController::GetUndoRecording()
{
    return mCollab->mUndoRecording;
}

ControllerPreferences& BaseController::GetPreferenceStores()
{
    return mCollab->mPreferences;
}

const ControllerProcessingObjects& BaseController::GetProcessingObjects() const
{
    return mCollab->mProcessing;
}

SlotActions& BaseController::GetSlotActions(std::uint32_t slot)
{
    return mCollab->mSlotActions.at(slot);
}

const PresetBundleSamples& BaseController::GetPresetBundleSamples() const
{
    return mCollab->mBundleSamples;
}

std::int32_t BaseController::DeleteConfig(const std::string& name)
{
    return mCollab->mMidiMapping.DeleteConfig(name);
}

void BaseController::SelectParamForMidiLearn(std::int32_t paramId)
{
    mCollab->mMidiMapping.SelectParamForMidiLearn(paramId);
}

void BaseController::ClearMidiLearnSelection()
{
    mCollab->mMidiMapping.ClearMidiLearnSelection();
}

bool BaseController::IsMidiLearnOn()
{
    return mCollab->mMidiMapping.IsMidiLearnOn();
}

void BaseController::SetMidiLearnOn(bool on)
{
    mCollab->mMidiMapping.SetMidiLearnOn(on);
}

void BaseController::BuildSlotGui(std::uint32_t slot)
{
    mCollab->mSlotGuis.BuildSlotGui(slot);
}

void BaseController::CloseSlotGui(std::uint32_t slot)
{
    mCollab->mSlotGuis.CloseSlotGui(slot);
}

PostedMessages& BaseController::GetPostedMessages() noexcept
{
    return mCollab->mPostedMessages;
}

void BaseController::EditorViewDestroyed(JucedBaseView* view)
{
    mCollab->mEditorGui.ForgetPlugView(view);
}

JuceVelkaroLib::SampleMissingPopup* BaseController::FindSampleMissingPopup() const
{
    return mCollab->mSamplesPopup.FindPopup();
}

IRemoteControlled& BaseController::GetConsoleLink()
{
    return mCollab->mConsoleLink;
}

IEditorSettlingHost& BaseController::GetSettlingLink()
{
    return mCollab->mSettlingLink;
}

} // namespace Velkaro::WrapperLib
