#pragma once

#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Velkaro::WrapperLib
{

class ControllerParamLinks;
class ControllerPreferences;
class ControllerProcessingObjects;
class FeedbackStreamBinding;
class PartControllerRecords;
class PresetManager;
class RemoteController;

// Puts an instrument (0: none) into part slot 1 or 2 before a multi preset's
// values are applied: the outgoing one's preferences are saved, its
// processor, actions and samples manager released; the new one's contents
// file (name + ".xml") is read with its folder leading the resources, its
// parameters, actions and processor are made and its preferences file
// chosen. The same instrument again only sets the slot active; other slots
// are ignored. A contents file that fails to parse leaves the slot empty.
// Message thread.
class PartEnginePreload
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        std::function<void(std::uint32_t slot, std::int32_t instrumentId)> setSlotActive;
        std::function<void(std::uint32_t slot)> closeSlotGui;
        // The slot's actions go, its samples manager leaving the editor's
        // popup first.
        std::function<void(std::uint32_t slot)> destroyActions;
        // The slot's parameters for an instrument's tables, none for -1.
        std::function<void(std::uint32_t slot, std::int32_t instrumentIndex)> createParameters;
        std::function<void(std::uint32_t slot, const std::string& name)> createActions;
        std::function<void(std::uint32_t slot, std::uint32_t instrumentId)> selectVoiceLimiter;
    };

    // The objects it works on are the plug-in object's; hostName is the
    // host application's name the contents file is read for.
    struct Parts
    {
        std::array<ControllerSlot, ParameterIds::kSlotCount>& slots;
        ControllerPreferences& preferences;
        const ControllerProcessingObjects& processing;
        const std::unique_ptr<PresetManager>& presetManager;
        FeedbackStreamBinding& streams;
        PartControllerRecords& controllerRecords;
        ControllerParamLinks& paramLinks;
        const std::unique_ptr<RemoteController>& remoteController;
        const std::string& hostName;
    };

    PartEnginePreload(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    PartEnginePreload(const PartEnginePreload&) = delete;
    PartEnginePreload& operator=(const PartEnginePreload&) = delete;

    void Preload(std::uint32_t slot, std::int32_t instrumentId);

private:
    // The outgoing instrument's preferences saved, its processor, queued
    // values, held preset part, GUI and actions gone; the slot named for
    // the incoming one.
    void ReleaseOutgoing(std::uint32_t slot, const std::string& name);
    // A contents file that does not read leaves the slot empty.
    void LeaveEmpty(std::uint32_t slot);
    // The incoming instrument's parameters, actions, voice limits,
    // processor, controller records, preferences and links.
    void BuildIncoming(std::uint32_t slot, const std::string& name, std::int32_t instrumentId,
                       std::int32_t processorId, bool found);
    // Reads the instrument's contents file into its tables; false (logged)
    // when it fails to parse.
    bool LoadContents(std::int32_t instrumentId, const std::string& path);
    // The slot's processor for the instrument, with its parameter cache and
    // feedback streams.
    void StartProcessor(std::uint32_t slot, std::int32_t processorId, std::int32_t instrumentId);

    Parts mParts;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
