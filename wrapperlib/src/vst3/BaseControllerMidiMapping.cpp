// MIDI controller assignment: which parameter a host sends a controller to
// (IMidiMapping, answered by HostControllerRouting) and the files of the MIDI
// configurations (ControllerMidiMapping).
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "basictools/Paths.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

} // namespace

// IMidiMapping: MIDI controllers reach the instrument as the helper
// parameter of their channel and number.
tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               Vst::CtrlNumber midiControllerNumber,
                                                               Vst::ParamID& id)
{
    // The host's query is answered by mHostControllerRouting, while the assignment functions
    // further down work on mMidiMapping. The result code is passed back unchanged.
    return mCollab->mHostControllerRouting.GetMidiControllerAssignment(busIndex, channel,
                                                                       midiControllerNumber, id);
}

// Ids of "MIDI Assign" and "ParamIdMidiAssignmentChanged"; throw
// std::out_of_range when slot 0 has none.
std::uint32_t BaseController::GetMidiAssignParamId()
{
    return GetReservedInternalParamInterface(ReservedParamNames::kMidiAssign, 0).GetId();
}

std::uint32_t BaseController::GetAssignmentChangedParamId()
{
    return GetReservedInternalParamInterface(ReservedParamNames::kParamIdMidiAssignmentChanged, 0).GetId();
}

// Looks up the same reserved name as GetMidiAssignParamId, but reads slot 0's row of internal ids
// directly instead of going through the parameter's interface. The result is therefore signed, and
// a caller should check it before using it as an unsigned id.
std::int32_t BaseController::GetMidiLearnOnParamId()
{
    return mCollab->mReservedRows.InternalIds(0)[ReservedParamNames::kMidiAssign];
}

// The row lookup that corresponds to GetAssignmentChangedParamId, with the same signed result.
std::int32_t BaseController::GetAssignmentDataParamId()
{
    return mCollab->mReservedRows.InternalIds(0)[ReservedParamNames::kParamIdMidiAssignmentChanged];
}

// Another name for MIDICCAssignmentParamChanged: whatever that call does happens here too, so do
// not assume a plain read.
std::int32_t BaseController::GetMidiLearnParam()
{
    return MIDICCAssignmentParamChanged();
}

void BaseController::SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn)
{
    mCollab->mMidiMapping.SetLastSelectedParameterId(paramId, remove, toggleLearn);
}

std::int32_t BaseController::MIDICCAssignmentParamChanged()
{
    return mCollab->mMidiMapping.MIDICCAssignmentParamChanged();
}

// The table's shape: 16 channels of 130 controllers.
bool BaseController::CheckAssignmentLimits(std::int32_t channels, std::int32_t controllersPerChannel)
{
    // Both counts must match exactly, so a smaller table is refused just like a larger one: 16 by
    // 130 passes, 16 by 128 does not.
    return channels == 16 && controllersPerChannel == 130;
}

// Defers to CheckAssignmentLimits so that the accepted shape is defined in one place.
bool BaseController::IsAssignmentLayoutSupported(std::int32_t channels,
                                                 std::int32_t controllersPerChannel) const
{
    return CheckAssignmentLimits(channels, controllersPerChannel);
}

std::string BaseController::GetParamNameForId(std::uint32_t paramId)
{
    return mCollab->mMidiMapping.GetParamNameForId(paramId);
}

// The controller comes before the channel here, the reverse of getMidiControllerAssignment. Both
// are integers, so swapped arguments still compile: controller 7 on channel 2 is passed as (7, 2).
std::int32_t BaseController::GetParamAssignedToController(std::int32_t controller, std::int32_t channel,
                                                          bool otherConfiguration) const
{
    return mCollab->mMidiMapping.GetParamAssignedToController(controller, channel, otherConfiguration);
}

// Takes the controller before the channel, as GetParamAssignedToController does. Nothing is stored
// or sent to the host at this level; notifyHost is only handed on, and the collaborator's result
// is returned as it is.
bool BaseController::SetMIDICCAssigned(std::uint32_t paramId, std::int32_t controller, std::int32_t channel,
                                       bool controllerConfiguration, bool notifyHost)
{
    return mCollab->mMidiMapping.SetMIDICCAssigned(paramId, controller, channel, controllerConfiguration,
                                                   notifyHost);
}

} // namespace Velkaro::WrapperLib
