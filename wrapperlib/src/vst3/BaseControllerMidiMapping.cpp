// MIDI controller assignment: which parameter a host sends a controller to
// (IMidiMapping, answered by HostControllerRouting), the reserved parameters
// read by role, and the files of the MIDI configurations
// (ControllerMidiMapping).
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/VstParam.h"

#include "basictools/Paths.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cstring>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

// The index of a name in the 47-entry reserved table.
std::size_t ReservedIndexOf(const char* name)
{
    for (std::size_t i = 0; i < ReservedParamNames::kReserved.size(); ++i)
        if (ReservedParamNames::kReserved[i] != nullptr &&
            std::strcmp(ReservedParamNames::kReserved[i], name) == 0)
            return i;
    return ReservedParamNames::kReserved.size();
}

} // namespace

std::int32_t BaseController::ReservedIdByName(const char* name) const
{
    const std::size_t index = ReservedIndexOf(name);
    return index < ReservedParamNames::kReservedCount ? mReservedRows.Ids(0)[index] : -1;
}

float BaseController::ReadReservedValue(std::int32_t id)
{
    if (id == -1)
        return -1.0f;
    BaseParameter* param = FindParameter(static_cast<std::uint32_t>(id));
    if (param == nullptr)
        return -1.0f;
    // A host's MIDI controller asks on the host's thread while the message
    // thread may ask too: a host-visible value is read from its atomically
    // published copy, never through the parameter's shared value.
    if (const auto* visible = dynamic_cast<const VstParam*>(param))
        return static_cast<float>(visible->GetPublishedNormalized());
    const ParamValue& value = param->GetValue();
    if (value.IsFloat())
        return value.GetFloat();
    // A 4-byte data value holds a float; anything else reads as none.
    if (value.GetSize() == sizeof(float))
    {
        float number = 0.0f;
        std::memcpy(&number, value.GetData(), sizeof number);
        return number;
    }
    return -1.0f;
}

std::int32_t BaseController::ReservedItemIndex(std::int32_t id)
{
    if (id == -1)
        return -1;
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(id));
    const auto count = static_cast<std::int32_t>(descriptor.GetItemCount());
    if (count <= 0)
        return 0;
    const float value = ReadReservedValue(id);
    return std::clamp(static_cast<std::int32_t>(value * static_cast<float>(count)), 0, count - 1);
}

bool BaseController::IsHostParameter(std::uint32_t id)
{
    return !ParameterIds::IsInternal(id) && FindHostParam(id) != nullptr;
}

tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               Vst::CtrlNumber midiControllerNumber,
                                                               Vst::ParamID& id)
{
    return mHostControllerRouting.GetMidiControllerAssignment(busIndex, channel, midiControllerNumber, id);
}

std::uint32_t BaseController::GetMidiAssignParamId()
{
    return GetReservedInternalParamInterface(ReservedParamNames::kMidiAssign, 0).GetId();
}

std::uint32_t BaseController::GetAssignmentChangedParamId()
{
    return GetReservedInternalParamInterface(ReservedParamNames::kParamIdMidiAssignmentChanged, 0).GetId();
}

std::int32_t BaseController::GetMidiLearnOnParamId()
{
    return mReservedRows.InternalIds(0)[ReservedParamNames::kMidiAssign];
}

std::int32_t BaseController::GetAssignmentDataParamId()
{
    return mReservedRows.InternalIds(0)[ReservedParamNames::kParamIdMidiAssignmentChanged];
}

std::int32_t BaseController::GetMidiLearnParam()
{
    return MIDICCAssignmentParamChanged();
}

void BaseController::SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn)
{
    mMidiMapping.SetLastSelectedParameterId(paramId, remove, toggleLearn);
}

std::int32_t BaseController::MIDICCAssignmentParamChanged()
{
    return mMidiMapping.MIDICCAssignmentParamChanged();
}

bool BaseController::CheckAssignmentLimits(std::int32_t channels, std::int32_t controllersPerChannel)
{
    return channels == 16 && controllersPerChannel == 130;
}

bool BaseController::IsAssignmentLayoutSupported(std::int32_t channels,
                                                 std::int32_t controllersPerChannel) const
{
    return CheckAssignmentLimits(channels, controllersPerChannel);
}

std::string BaseController::GetParamNameForId(std::uint32_t paramId)
{
    return mMidiMapping.GetParamNameForId(paramId);
}

std::int32_t BaseController::GetParamAssignedToController(std::int32_t controller, std::int32_t channel,
                                                          bool otherConfiguration) const
{
    return mMidiMapping.GetParamAssignedToController(controller, channel, otherConfiguration);
}

bool BaseController::SetMIDICCAssigned(std::uint32_t paramId, std::int32_t controller, std::int32_t channel,
                                       bool controllerConfiguration, bool notifyHost)
{
    return mMidiMapping.SetMIDICCAssigned(paramId, controller, channel, controllerConfiguration, notifyHost);
}

} // namespace Velkaro::WrapperLib
