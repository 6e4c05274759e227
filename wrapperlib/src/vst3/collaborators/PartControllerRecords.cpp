// Where each part slot's instrument takes the host's controllers.
#include "wrapperlib/src/vst3/collaborators/PartControllerRecords.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include <filesystem>
#include <system_error>

namespace Velkaro::WrapperLib
{
namespace
{

// The preset-player product, whose folder may hold other instruments'
// resources.
constexpr std::uint32_t kPresetPlayerInstrumentId = 60;

} // namespace

void PartControllerRecords::Fill(std::uint32_t slot, const std::string& name, bool found)
{
    if (slot >= ParameterIds::kSlotCount)
        return;
    // The part's own MIDI configuration: the instance's last one, else the
    // one its instrument comes with, else the one the preset player keeps
    // for that instrument among its own resources.
    JuceVelkaroLib::MidiConfigManager partConfigs;
    const std::string parts = GetUserConfigFolder() + "Tavorin/Parts/";
    const std::string folder = parts + name;
    const std::string player = parts + JuceVelkaroLib::GetInstrumentName(kPresetPlayerInstrumentId) +
                               "/resources/" + name + "/resources/plugin.prefmidi.xml";
    for (const std::string& path :
         {folder + "/tmp/plugin.prefmidi.xml", folder + "/resources/plugin.prefmidi.xml", player})
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
        {
            partConfigs.LoadMIDIConfigs(path);
            break;
        }
    }
    const JuceVelkaroLib::MidiConfigData config = partConfigs.GetCurrentConfig(false);
    const std::size_t partVisible = mDescriptors.IsSlotMapped(slot) ? mDescriptors.GetVstParamCount(slot) : 0;
    // Where the part takes the host's controllers: the parameters its
    // instrument defines under their names, else the parameter its
    // configuration assigns to the controller that drives slot 0's.
    for (std::size_t i = 0; i < kVst3ControllerParamNames.size(); ++i)
    {
        MidiControllerParam& entry = mMidiControllerParams[slot][i];
        entry.mAssigned = false;
        entry.mParamId = -1;
        std::uint32_t id = 0;
        if (found && mDescriptors.FindFullParamIdByName(slot, kVst3ControllerParamNames[i], id))
        {
            entry.mParamId = static_cast<std::int32_t>(id);
            entry.mAssigned = true;
            continue;
        }
        std::uint32_t mainId = 0;
        if (!found || !mDescriptors.IsSlotMapped(0) ||
            !mDescriptors.FindFullParamIdByName(0, kVst3ControllerParamNames[i], mainId))
            continue;
        std::int32_t controller = -1;
        for (const auto& [cc, index] :
             mDescriptors.GetInstrumentParamDesc(0).GetReservedMidiControllerParams())
            if (index == ParameterIds::GetIndex(mainId))
            {
                controller = cc;
                break;
            }
        if (controller < 0 || !JuceVelkaroLib::MidiAssignmentConfig::IsValidKey(controller, 0))
        {
            GetLogger().Log(
                "midi", CLog::Info,
                "BaseController::getMidiControllerAssignment : cannot found steinberg id for parameter",
                ParameterIds::GetIndex(mainId));
            continue;
        }
        const std::int32_t assigned =
            config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(controller, 0)].mParamId;
        if (assigned >= 0 && static_cast<std::size_t>(assigned) < partVisible)
        {
            entry.mParamId = static_cast<std::int32_t>(
                ParameterIds::Make(slot, static_cast<std::uint32_t>(assigned), false));
            entry.mAssigned = true;
        }
    }
}

} // namespace Velkaro::WrapperLib
