// The part slots' instruments (PartEnginePreload), their feedback streams and
// where they take the host's controllers.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

namespace Velkaro::WrapperLib
{

// Puts an instrument (0: none) into part slot 1 or 2 before a multi
// preset's values are applied (PartEnginePreload).
void BaseController::PreloadEngine(std::uint32_t slot, std::int32_t instrumentId)
{
    mCollab->mPartPreload.Preload(slot, instrumentId);
}

void BaseController::SetupStreams(std::uint32_t slot)
{
    mCollab->mStreamBinding.SetupStreams(slot);
}

void BaseController::ResizeFeedbackStreams(std::uint32_t slot, std::uint32_t count, float sampleRate)
{
    mCollab->mStreamBinding.ResizeFeedbackStreams(slot, count, sampleRate);
}

const MidiControllerParam& BaseController::GetMidiControllerParam(std::uint32_t slot, std::size_t index) const
{
    return mCollab->mControllerRecords.Get(slot, index);
}

void BaseController::FillMidiControllerRecords(std::uint32_t slot, const std::string& name, bool found)
{
    mCollab->mControllerRecords.Fill(slot, name, found);
}

} // namespace Velkaro::WrapperLib
