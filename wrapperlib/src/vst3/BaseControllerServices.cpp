// Services the GUI, its actions and the macro manager ask of the plug-in
// object: parameter information, the name list of a slot, the mono
// switches, the controller selection reset, the macro check and the current
// preset.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include <fstream>

namespace Velkaro::WrapperLib
{
namespace
{

// Rows of the 47-entry table used here.
constexpr std::uint32_t kMonoRow = 10;
constexpr std::uint32_t kMonoInputRow = 11;
constexpr std::uint32_t kMonoOutputRow = 12;
constexpr std::uint32_t kMacroEditedRow = 15;

// The "[VST] " lines of a slot's host-visible objects (slot 0's from the
// host table, in the host's order), then its "[Internal] " lines.
void WriteParamNames(std::ostream& out, const ControllerSlot& record, const HostParamTable* hostTable)
{
    for (const auto& param : record.mVstParameters)
        if (param)
            out << "[VST] " << param->GetName() << std::endl;
    if (hostTable != nullptr)
        for (std::size_t rank = 0; rank < hostTable->HostCount(); ++rank)
            if (const VstParam* param = hostTable->InHostOrder(rank))
                out << "[VST] " << param->GetName() << std::endl;
    for (const auto& param : record.mInternalParameters)
        if (param)
            out << "[Internal] " << param->GetName() << std::endl;
}

} // namespace

// A host-visible parameter's list marker (1: a list), item count and
// name; false for an id without a parameter. An internal id is a caller's
// fault: reported as a failed assertion, then false.
bool BaseController::GetParamInfo(std::int32_t id, std::uint8_t& listMarker, std::uint32_t& count,
                                  std::string& name)
{
    const auto paramId = static_cast<std::uint32_t>(id);
    if (ParameterIds::IsInternal(paramId))
    {
        GetLogger().AssertFailed("false", __FILE__, __LINE__, "This id is Not a vst ParamId");
        return false;
    }
    BaseParameter* param = FindParameter(paramId);
    if (param == nullptr)
        return false;
    listMarker = param->IsList() ? 1 : 0;
    count = param->GetItemCount();
    name = param->GetName();
    return true;
}

// Writes the slot's parameter names ("[VST] " then "[Internal] " lines)
// to <instrument>_ParamNames.txt in the desktop folder. False only for a
// slot that does not exist.
bool BaseController::DumpParamNames(std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return false;
    std::string desktop;
    GetSpecialFolder(SpecialFolder::Desktop, desktop);
    // The file is named after the instrument's row of the table, not its
    // display name: one file per instrument whatever its generation.
    const auto instrument = mSlots[slot].mInstrumentId;
    const std::string path =
        desktop + "/" +
        (instrument >= 0 ? JuceVelkaroLib::GetInstrumentRowName(static_cast<std::uint32_t>(instrument))
                         : std::string()) +
        "_ParamNames.txt";
    std::ofstream out(path, std::ios::trunc);
    if (!out)
    {
        GetLogger().Log("parameters", CLog::Warning, "cannot write ", path);
        return true;
    }
    WriteParamNames(out, mSlots[slot], slot == 0 ? &mCollab->mHostParamTable : nullptr);
    return true;
}

// Sets "Mono", "MonoInput" and "MonoOutput" of slot 0 where they exist;
// false when none does.
bool BaseController::SetMonoState(bool monoInput, bool monoOutput)
{
    bool any = false;
    const auto set = [&](std::uint32_t row, bool on)
    {
        std::int32_t id = -1;
        if (!GetReservedParamId(row, &id, 0))
            return;
        any = true;
        ParamValue value(on ? 1.0f : 0.0f);
        SetParamValue(ProcessorOrigin, static_cast<std::uint32_t>(id), value);
    };
    set(kMonoRow, monoInput && monoOutput);
    set(kMonoInputRow, monoInput);
    set(kMonoOutputRow, monoOutput);
    return any;
}

// "MIDI Controller" back to its first item; throws std::out_of_range
// without that parameter.
bool BaseController::ResetMidiControllerSelection()
{
    BaseParameter& controller = GetReservedInternalParamInterface(ReservedParamNames::kMidiController, 0);
    ParamValue value(0.0f);
    return SetParamValue(InternalOrigin, controller.GetId(), value);
}

// Every macro of "Macro Edited"'s list maps something (true without one).
bool BaseController::AreAllMacrosMapped()
{
    BaseParameter* edited = GetReservedParamInterface(kMacroEditedRow, 0);
    if (edited == nullptr)
        return true;
    const std::uint32_t macros = edited->GetItemCount();
    for (std::uint32_t macro = 0; macro < macros; ++macro)
        if (!mParamMappingMgr.IsMacroMapped(macro))
            return false;
    return true;
}

// The macro mapping manager's generation of default macros, and its
// re-application of a slot's mappings (only macro macroIndex's defaults
// when hasMacro).
bool BaseController::GenerateMacros(std::int32_t mode, std::uint32_t macroIndex, bool single)
{
    return mParamMappingMgr.InitMacroNames(mode, macroIndex, single);
}

void BaseController::RefreshMacroMappings(std::int32_t slot, std::uint32_t macroIndex, bool hasMacro)
{
    mParamMappingMgr.LoadCurrentSlot(
        InternalOrigin, false, false, static_cast<std::uint32_t>(slot), false,
        hasMacro ? std::optional<std::int32_t>(static_cast<std::int32_t>(macroIndex)) : std::nullopt);
}

// The preset with the present values; an empty one without a manager.
JuceVelkaroLib::PresetData BaseController::GetCurrentPresetData(std::uint32_t slot)
{
    if (mPresetManager == nullptr)
        return {};
    // A part slot's values are its own, never slot 0's.
    if (slot != 0)
        return slot < kSlotCount ? mPresetManager->GetSlotPresetData(slot) : JuceVelkaroLib::PresetData();
    return mPresetManager->GetCurrentPresetData();
}

} // namespace Velkaro::WrapperLib
