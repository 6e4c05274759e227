#pragma once

#include "wrapperlib/src/params/ParameterIds.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class ControllerProcessingObjects;
class HostingParamViews;
class IParamManager;
class InstrumentParamDescProxy;
class PlugInHandler;
class PlugInsManager;
struct ReadoutRecord;
class VstParam;

// The engine's read-backs of the values it sets itself and the plug-in shows
// (its voice chain as the zone settings drive it, its effects' mix, its
// meters...), given to the parameters as their own values (controller id 3).
// Values the engine only repeats are not passed on. Message thread.
class EngineReadouts
{
public:
    // params reads and sets the values; hostParams holds slot 0's host
    // parameters by id; processing the engine's handlers and read-back lists
    // (none before initialize); loadingPreset and guiVisible are the object's
    // marks of a preset load and of each slot's shown editor.
    EngineReadouts(const InstrumentParamDescProxy& descriptors, IParamManager& params,
                   const HostingParamViews& hosting, const std::vector<VstParam*>& hostParams,
                   const ControllerProcessingObjects& processing, const std::atomic<bool>& loadingPreset,
                   const std::array<std::atomic<bool>, ParameterIds::kSlotCount>& guiVisible)
        : mDescriptors(descriptors), mParams(params), mHosting(hosting), mHostParams(hostParams),
          mProcessing(processing), mLoadingPreset(loadingPreset), mGuiVisible(guiVisible)
    {
    }

    EngineReadouts(const EngineReadouts&) = delete;
    EngineReadouts& operator=(const EngineReadouts&) = delete;

    // The read-backs the audio thread last made, for every mapped slot.
    void Apply();
    // Applies one value the engine read back for a slot's parameter, as the
    // parameter's own value; an unchanged float is skipped.
    void ApplyValue(const PlugInHandler& handler, std::uint32_t slot, const ReadoutRecord& record);
    // Whether a read-back moved a value the host shows (a zone's tuning as
    // the master tuning drives it) since the last call: the host, which is
    // told of it no other way, then reads the values again.
    bool TakeHostValuesMoved() noexcept { return std::exchange(mHostValuesMoved, false); }
    // A state or preset is being applied (its values handed to the engine
    // already): the read-backs of the values before it are dropped, and later
    // ones are not shown over the restored values until the engine has read
    // back its own after them.
    void DropReadoutsBeforeState();
    // A load that follows a program the audio thread handed the engine
    // itself: the read-backs before that program are dropped already
    // (PlugInsManager::DropReadoutsBeforeProgram), and those after it are
    // shown over the loaded values, the ones taken in already too.
    void ShowReadoutsAfterHeldProgram() noexcept { mReadoutsPredateState = true; }
    // The read-backs of the values before the last state or load are all
    // there is yet: a state written now would hold those the engine derives
    // from the last program's values.
    bool AwaitsReadoutsAfterState() const noexcept;
    // Waits (bounded) until the engine has read back its values after the
    // last state or load; false when the bound ran out first.
    bool AwaitReadoutsAfterState() const noexcept;

private:
    const InstrumentParamDescProxy& mDescriptors;
    IParamManager& mParams;
    const HostingParamViews& mHosting;
    const std::vector<VstParam*>& mHostParams;
    const ControllerProcessingObjects& mProcessing;
    const std::atomic<bool>& mLoadingPreset;
    const std::array<std::atomic<bool>, ParameterIds::kSlotCount>& mGuiVisible;
    // Set when a state or preset was applied: the engine's read-backs of the
    // values before it are not shown over the restored ones.
    bool mReadoutsPredateState = false;
    // The manager holds read-backs made after the last drop, published or
    // taken in already.
    static bool ReadoutsAfterDrop(const PlugInsManager& manager) noexcept;
    bool mHostValuesMoved = false;
};

} // namespace Velkaro::WrapperLib
