#pragma once

#include "wrapperlib/src/velkaroprocessor/IProcessDataOwner.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

class BaseController;
class HostValueApplier;
class MidiConfigAssignments;

// What the process-data manager reaches of the plug-in object: the engine's
// values set as the engine's changes (an unchanged value of a host
// parameter is not passed on), the timer's tick, the parameter links, the
// macro mapping manager, the MIDI-learn assignments, the host values the
// blocks took, and whether processing and the engine's output may start.
// The object owns one and hands it to the manager when processing is set
// up.
class ProcessDataOwnerLink final : public IProcessDataOwner
{
public:
    struct Parts
    {
        BaseController& controller;
        HostValueApplier& hostValues;
        MidiConfigAssignments& midiAssignments;
        // Written by the host's initialising thread once the object is set up.
        const std::atomic<bool>& engineOutputOpen;
    };

    explicit ProcessDataOwnerLink(const Parts& parts) : mParts(parts) {}

    ProcessDataOwnerLink(const ProcessDataOwnerLink&) = delete;
    ProcessDataOwnerLink& operator=(const ProcessDataOwnerLink&) = delete;

    bool SetParamValueFromEngine(std::uint32_t id, float value) override;
    bool SetParamDataFromEngine(std::uint32_t id, const void* data, std::uint32_t size) override;
    void OnProcessDataTimer() override;
    void GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids) override;
    IRuntimeMidiAssignments* GetMidiAssignments() override;
    IRuntimeMappingQueries* GetMappingManager() override;
    void NoteHostValueTaken(std::uint32_t id, float value) noexcept override;
    IParametersModifier* GetParametersModifier() override;
    bool HasProcessingStarted() const override;
    bool IsReadyForEngineOutput() const override;

private:
    Parts mParts;
};

} // namespace Velkaro::WrapperLib
