/*
 * Passes the process-data manager's calls on to the controller, the host-value applier and the
 * MIDI assignments. It keeps no state beyond the references in mParts, so those objects must
 * outlive it. Engine values go in under ProcessorOrigin, which marks them as the engine's changes.
 */
#include "wrapperlib/src/vst3/collaborators/ProcessDataOwnerLink.h"

#include "wrapperlib/src/midi/MidiConfigAssignments.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/HostValueApplier.h"

namespace Velkaro::WrapperLib
{

bool ProcessDataOwnerLink::SetParamValueFromEngine(std::uint32_t id, float value)
{
    // Engine readouts arrive on the message thread; an unchanged value is
    // not passed on, so the host is not told about every readout tick.
    bool known = false;
    const float present = mParts.controller.GetParamValue(id, &known);
    // A value that was already there also returns true, so the caller can't tell a skip from a
    // set. Internal parameters are passed on even when unchanged.
    if (present == value && !ParameterIds::IsInternal(id))
        return true;
    ParamValue number(value);
    return mParts.controller.SetParamValue(ProcessorOrigin, id, number);
}

// Data is passed on each time, without the comparison made for numbers.
bool ProcessDataOwnerLink::SetParamDataFromEngine(std::uint32_t id, const void* data, std::uint32_t size)
{
    ParamValue bytes(data, size);
    return mParts.controller.SetParamValue(ProcessorOrigin, id, bytes);
}

void ProcessDataOwnerLink::OnProcessDataTimer()
{
    mParts.controller.OnProcessDataTimer();
}

void ProcessDataOwnerLink::GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids)
{
    mParts.controller.GetLinkedParamIds(id, ids);
}

IRuntimeMidiAssignments* ProcessDataOwnerLink::GetMidiAssignments()
{
    return &mParts.midiAssignments;
}

IRuntimeMappingQueries* ProcessDataOwnerLink::GetMappingManager()
{
    return &mParts.controller.GetParamMappingMgr();
}

void ProcessDataOwnerLink::NoteHostValueTaken(std::uint32_t id, float value) noexcept
{
    mParts.hostValues.NoteTaken(id, value);
}

IParametersModifier* ProcessDataOwnerLink::GetParametersModifier()
{
    return &mParts.controller;
}

bool ProcessDataOwnerLink::HasProcessingStarted() const
{
    return mParts.controller.IsProcessStarted();
}

bool ProcessDataOwnerLink::IsReadyForEngineOutput() const
{
    // Acquire: once true is read here, whatever another thread wrote before a release store of it
    // is visible too.
    return mParts.engineOutputOpen.load(std::memory_order_acquire);
}

} // namespace Velkaro::WrapperLib
