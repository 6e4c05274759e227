// MIDI controller assignment: which parameter a host sends a controller to
// (IMidiMapping), and the MIDI-learn state the GUI drives.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/interfaces/MidiAssignmentChange.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParameterIds.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

// The index of a name in the 47-entry reserved table.
std::size_t ReservedIndexOf(const char* name)
{
    // Table entries may be null, so each is tested before strcmp, which needs two real strings.
    for (std::size_t i = 0; i < ReservedParamNames::kReserved.size(); ++i)
        if (ReservedParamNames::kReserved[i] != nullptr &&
            std::strcmp(ReservedParamNames::kReserved[i], name) == 0)
            return i;
    // The table's size, one past the last index, stands for a name that was not found.
    return ReservedParamNames::kReserved.size();
}

} // namespace

// Looks the name up in slot 0's row only. The result is -1 for an unknown name, and callers must
// test for that before using it as an id.
std::int32_t BaseController::ReservedIdByName(const char* name) const
{
    const std::size_t index = ReservedIndexOf(name);
    return index < ReservedParamNames::kReservedCount ? mReservedParamIds[0][index] : -1;
}

// Gives -1 when the id is -1, the parameter is missing or the value can't be read as a float. A
// test such as "> 0.5f" therefore takes an absent switch as off.
float BaseController::ReadReservedValue(std::int32_t id)
{
    if (id == -1)
        return -1.0f;
    BaseParameter* param = FindParameter(static_cast<std::uint32_t>(id));
    if (param == nullptr)
        return -1.0f;
    const ParamValue& value = param->GetValue();
    if (value.IsFloat())
        return value.GetFloat();
    // A 4-byte data value holds a float; anything else reads as none.
    if (value.GetSize() == sizeof(float))
    {
        float number = 0.0f;
        // Copied byte by byte, because the data pointer need not be aligned for a float.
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
        return -1;
    const float value = ReadReservedValue(id);
    return std::clamp(static_cast<std::int32_t>(value * static_cast<float>(count)), 0, count - 1);
}

// Both tests are needed: an internal id is refused by its number, and any other id must also be
// registered in the container the host sees.
bool BaseController::IsHostParameter(std::uint32_t id)
{
    return !ParameterIds::IsInternal(id) && parameters.getParameter(id) != nullptr;
}

// Tries three sources in turn: the MPE table, the reserved controllers (with their one-part
// variants), then the helper parameter of the controller and channel. The first match decides,
// even when IsHostParameter then refuses it. Exceptions are caught here so that none crosses into
// the host.
tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               Vst::CtrlNumber midiControllerNumber,
                                                               Vst::ParamID& id)
{
    try
    {
        GetLogger().Log("midi", CLog::Info,
                        "BaseController::getMidiControllerAssignment : Move a midi controller");
        // The instrument has one event input: a controller of another bus
        // stands for no parameter.
        if (busIndex != 0 || !mDescProxy.IsSlotMapped(0))
            return kResultFalse;
        const auto cc = static_cast<std::int32_t>(midiControllerNumber);
        const auto ch = static_cast<std::int32_t>(channel);
        const std::int32_t mpeSwitch = ReservedIdByName("MPE_Enabled");
        const bool mpe = mpeSwitch != -1 && ReadReservedValue(mpeSwitch) > 0.5f;

        // Item 0 accepts every channel and item n accepts channel n - 1: with item 3 only ch 2
        // passes. MPE spreads notes over several channels, so the filter is skipped while it is
        // on.
        const std::int32_t channelFilter =
            ReservedItemIndex(mReservedInternalParamIds[0][ReservedParamNames::kMidiChannel]);
        if (channelFilter > 0 && !mpe && channelFilter - 1 != ch)
            return kResultFalse;

        // Writes id only on success; on refusal the caller's variable stays as it was.
        const auto answer = [this, &id](std::uint32_t found)
        {
            // Never hand the host an id it cannot address.
            if (!IsHostParameter(found))
                return kResultFalse;
            id = found;
            return kResultOk;
        };

        if (mpe)
        {
            const std::int32_t upperSwitch = ReservedIdByName("MPE_GlobalChannel");
            const bool upper = upperSwitch != -1 && ReadReservedValue(upperSwitch) > 0.5f;
            // Channels count from 0 here: the upper MPE zone is led by channel 16 (15) and the
            // lower by channel 1 (0).
            const std::int32_t master = upper ? 15 : 0;
            const std::int32_t slideId = ReservedIdByName("MPE_SlideCC");
            // Scales 0 to 1 onto controllers 0 to 119: 0.5 gives 60, and 1.0 gives 120, clamped to
            // 119 because 120 and up are channel mode messages. Without the parameter, the usual
            // MPE slide controller 74 applies.
            const std::int32_t slide =
                slideId != -1
                    ? std::clamp(static_cast<std::int32_t>(ReadReservedValue(slideId) * 120.0f), 0, 119)
                    : 74;
            const std::int32_t membersId = ReservedIdByName("MPE_NoteChannelsNb");
            // The clamp to 14 comes before the + 1, so the result runs from 1 to 15: 0.0 gives 1,
            // and 1.0 gives 15, clamped to 14, then 15.
            const std::int32_t members =
                (membersId != -1
                     ? std::clamp(static_cast<std::int32_t>(ReadReservedValue(membersId) * 15.0f), 0, 14)
                     : 14) +
                1;
            // The zone is the master and its members. With 5 members the lower zone takes channels
            // 0 to 5 and the upper 10 to 15; a controller on another channel gets no parameter.
            if ((!upper && ch > members) || (upper && ch < 15 - members))
                return kResultFalse;
            // Once slide has moved to another controller, 74 is an ordinary one and must not reach
            // the table's slide entry. It goes on to the lookups below.
            if (!(cc == 74 && slide != 74))
            {
                std::uint32_t mpeId = 0;
                // The table knows the master channel as -1 and slide as 74, whatever the user
                // chose, so both are translated first. With slide on 60, controller 60 is looked
                // up as 74. A non-zero result means no entry, and the search goes on.
                if (mDescProxy.GetChannelMidiControllerParam(0, ch == master ? -1 : ch, cc == slide ? 74 : cc,
                                                             mpeId) == 0)
                    return answer(mpeId);
            }
        }

        std::uint32_t named = 0;
        if (mDescProxy.GetReservedMidiControllerParam(0, cc, named) == 0)
        {
            const std::int32_t part1 = ReservedIdByName("Slot1_MidiChannel");
            const std::int32_t part2 = ReservedIdByName("Slot2_MidiChannel");
            // Without both part channels there is nothing to tell the parts apart, so the shared
            // parameter answers.
            if (part1 == -1 || part2 == -1)
                return answer(named);
            // Item 0, or -1 for no list, hears every channel; item 4 hears only ch 3.
            const auto listens = [this, ch](std::int32_t partChannel)
            {
                const std::int32_t k = ReservedItemIndex(partChannel);
                return k <= 0 || k - 1 == ch;
            };
            const bool first = listens(part1);
            const bool second = listens(part2);
            // The shared parameter moves both parts, so it may answer only when both listen to
            // this channel.
            if (first && second)
                return answer(named);
            if (!first && !second)
                return kResultFalse;
            // With one part listening, the parameter wanted has the shared one's name behind a
            // part prefix. If slot 0 has no such name the controller is refused, as falling back
            // to the shared one would move the other part too.
            const std::string only =
                std::string(first ? "OnlySlot1_" : "OnlySlot2_") + mDescProxy.GetDescriptor(named).mName;
            std::uint32_t onlyId = 0;
            if (!mDescProxy.FindParamIdByName(0, only, onlyId))
                return kResultFalse;
            return answer(onlyId);
        }

        // The unsigned casts let one comparison cover both ends: -1 becomes 65535 and fails like a
        // number that is too large.
        if (static_cast<std::uint16_t>(cc) >= ParameterIds::kMidiControllersPerChannel ||
            static_cast<std::uint16_t>(ch) >= ParameterIds::kMidiChannelCount)
            return kResultFalse;
        const std::int64_t helper = GetMidiCCHelperId(cc, ch);
        if (helper < 0)
            return kResultFalse;
        return answer(static_cast<std::uint32_t>(helper));
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", error.what(), "\n",
                        "at file : ", "BaseControllerMidiMapping", ":", __LINE__, "\n");
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseControllerMidiMapping", ":", __LINE__, "\n");
    }
    // Reached only after a caught exception; the host is then told that the controller has no
    // parameter.
    return kResultFalse;
}

std::uint32_t BaseController::GetMidiAssignParamId()
{
    // Takes the id from the parameter's interface, whereas GetMidiLearnOnParamId reads the id
    // table, where -1 marks an absent parameter.
    return GetReservedInternalParamInterface(ReservedParamNames::kMidiAssign, 0).GetId();
}

std::uint32_t BaseController::GetAssignmentChangedParamId()
{
    return GetReservedInternalParamInterface(ReservedParamNames::kParamIdMidiAssignmentChanged, 0).GetId();
}

std::int32_t BaseController::GetMidiLearnOnParamId()
{
    return mReservedInternalParamIds[0][ReservedParamNames::kMidiAssign];
}

std::int32_t BaseController::GetAssignmentDataParamId()
{
    return mReservedInternalParamIds[0][ReservedParamNames::kParamIdMidiAssignmentChanged];
}

std::int32_t BaseController::GetMidiLearnParam()
{
    return MIDICCAssignmentParamChanged();
}

std::string BaseController::GetParamNameForId(std::uint32_t paramId)
{
    BaseParameter* param = FindParameter(paramId);
    return param != nullptr ? param->GetName() : std::string();
}

// A part of 0 or less collects from every mapped slot, a positive one from that slot alone. The
// ids come out in slot order, then descriptor order.
std::vector<std::uint32_t> BaseController::GetMidiAssignableParamIds(std::int32_t part)
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if ((part > 0 && slot != static_cast<std::uint32_t>(part)) || !mDescProxy.IsSlotMapped(slot))
            continue;
        // Internal parameters are never assignable: only the host-visible ones.
        const auto& descriptors = mDescProxy.GetInstrumentParamDesc(slot).GetVstDescriptors();
        // The position in the list is the parameter's number within its slot, so unnamed entries
        // are skipped but still counted.
        for (std::uint32_t index = 0; index < descriptors.size(); ++index)
            if (!descriptors[index].mName.empty() &&
                descriptors[index].HasAllFlags(ParamDescriptor::kMidiAssignable))
                ids.push_back(slot * ParameterIds::kSlotStride + index);
    }
    return ids;
}

std::int32_t BaseController::DeleteConfig(const std::string& name)
{
    // Runs before the deletion and whatever its result, so no learn target outlasts the call.
    ClearMidiLearnSelection();
    // The qualified name reaches the base class; a plain call would come back to this method
    // without end.
    return MidiConfigManager::DeleteConfig(name);
}

std::int32_t BaseController::GetParamAssignedToController(std::int32_t controller, std::int32_t channel,
                                                          bool otherConfiguration) const
{
    // The key indexes mAssignments directly, so the pair must be checked first.
    if (!JuceVelkaroLib::MidiAssignmentConfig::IsValidKey(controller, channel))
        return -1;
    return GetConfig(otherConfiguration)
        .mAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(controller, channel)]
        .mParamId;
}

std::int32_t BaseController::MIDICCAssignmentParamChanged()
{
    const std::int32_t selection =
        mReservedInternalParamIds[0][ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment];
    // The stored learn target is used only when the instrument has no selection parameter. If the
    // id exists but its parameter object doesn't, the answer is -1.
    if (selection == -1)
        return GetLearnTarget();
    BaseParameter* param = FindParameter(static_cast<std::uint32_t>(selection));
    if (param == nullptr)
        return -1;
    const ParamValue& value = param->GetValue();
    // The id travels as a float, which is exact for whole numbers up to 16777216; -1 comes back as
    // -1, meaning no target.
    if (value.IsFloat())
        return static_cast<std::int32_t>(value.GetFloat());
    GetLogger().Log("midi", CLog::Debug,
                    "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
    return -1;
}

// Writes the target to both places MIDICCAssignmentParamChanged may read, so that they agree. -1
// clears it.
void BaseController::SelectParamForMidiLearn(std::int32_t paramId)
{
    const std::int32_t selection =
        mReservedInternalParamIds[0][ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment];
    if (selection != -1)
    {
        ParamValue value(static_cast<float>(paramId));
        SetParamValue(InternalOrigin, static_cast<std::uint32_t>(selection), value);
    }
    SetLearnTarget(paramId);
}

void BaseController::ClearMidiLearnSelection()
{
    SelectParamForMidiLearn(-1);
}

bool BaseController::IsMidiLearnOn()
{
    const std::int32_t learn = mReservedInternalParamIds[0][ReservedParamNames::kMidiAssign];
    if (learn == -1)
        return false;
    BaseParameter* param = FindParameter(static_cast<std::uint32_t>(learn));
    if (param == nullptr)
        return false;
    // GetFloat is for values that hold a number, so the kind is tested first; a data value counts
    // as learn off.
    if (!param->GetValue().IsFloat())
    {
        GetLogger().Log("internal", CLog::Error, "GetFloat called on a ParamValue containing data.");
        return false;
    }
    return param->GetValue().GetFloat() > 0.0f;
}

// Does nothing when the instrument has no learn switch, and IsMidiLearnOn then stays false.
void BaseController::SetMidiLearnOn(bool on)
{
    const std::int32_t learn = mReservedInternalParamIds[0][ReservedParamNames::kMidiAssign];
    if (learn == -1)
        return;
    ParamValue value(on ? 1.0f : 0.0f);
    SetParamValue(InternalOrigin, static_cast<std::uint32_t>(learn), value);
}

void BaseController::SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn)
{
    const std::int32_t learn = mReservedInternalParamIds[0][ReservedParamNames::kMidiAssign];
    // Touching the learn switch while learn is on drops the chosen target and goes no further, so
    // the switch never becomes a target itself.
    if (learn != -1 && paramId == static_cast<std::uint32_t>(learn) && IsMidiLearnOn())
    {
        ClearMidiLearnSelection();
        return;
    }
    // The slot must be in range and mapped before GetDescriptor is asked about the id.
    if (ParameterIds::GetSlot(paramId) >= kSlotCount ||
        !mDescProxy.IsSlotMapped(ParameterIds::GetSlot(paramId)))
        return;
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(paramId);
    if (mParamMappingMgr.IsMappingMode())
    {
        // The mode switch itself is not a target.
        const std::int32_t modeId = mReservedParamIds[0][ReservedParamNames::kMapAssignModeOn];
        if (modeId != -1 && paramId == static_cast<std::uint32_t>(modeId))
            return;
        if (!ParameterIds::IsInternal(paramId) && descriptor.CanAutomate())
        {
            const std::int32_t source = mParamMappingMgr.GetMappingSource();
            // The order matters: the source must be a real id in a mapped slot before its
            // descriptor is read. With no usable source, several mappings or a stepped parameter,
            // the touch goes to the edited macro and mapping mode is not ended here.
            const bool toggles =
                source == ParamMappingMgr::kNoParam ||
                !mDescProxy.IsSlotMapped(ParameterIds::GetSlot(static_cast<std::uint32_t>(source))) ||
                mDescProxy.GetDescriptor(static_cast<std::uint32_t>(source)).mNbMapping > 1 ||
                mParamMappingMgr.IsResolvedParamStepped(static_cast<std::uint32_t>(source));
            if (toggles)
                mParamMappingMgr.AssignParamToEditedMacro(static_cast<std::int32_t>(paramId));
            else
            {
                // One control maps onto one parameter: the touch completes
                // the assignment and leaves map-assign mode.
                mParamMappingMgr.AssignToCurrentMapped(static_cast<std::int32_t>(paramId));
                mParamMappingMgr.SetMappingEditParam(false);
            }
        }
    }
    // Mapping mode doesn't return above, so one touch can serve both a macro mapping and MIDI
    // learn.
    if (!descriptor.HasAllFlags(ParamDescriptor::kMidiAssignable))
        return;
    if (ParameterIds::IsInternal(paramId))
    {
        GetLogger().Log(
            "midi", CLog::Error,
            "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignement on a "
            "internal parameter ",
            descriptor.mName);
        return;
    }
    // The switch is set before the learn test below, so a touch that turns learn on can also pick
    // its target in the same call.
    if (toggleLearn)
    {
        const bool on = IsMidiLearnOn();
        if (remove && on)
            SetMidiLearnOn(false);
        else if (!remove && !on)
            SetMidiLearnOn(true);
    }
    if (!IsMidiLearnOn())
        return;
    if (remove)
        SetMIDICCAssigned(paramId, -1, -1, false, true);
    else
        SelectParamForMidiLearn(static_cast<std::int32_t>(paramId));
}

bool BaseController::SetMIDICCAssigned(std::uint32_t paramId, std::int32_t controller, std::int32_t channel,
                                       bool controllerConfiguration, bool notifyHost)
{
    // Called before the store is changed, and so also when the change is then refused.
    OnCurrentConfigEdited(controllerConfiguration);
    // Qualified to reach the base class's store, since this method has the same name. Nothing is
    // published unless the store accepts the change.
    if (!MidiConfigManager::SetMIDICCAssigned(paramId, controller, channel, controllerConfiguration, true))
        return false;
    MidiAssignmentChange change;
    change.mControllerConfiguration = controllerConfiguration ? 1 : 0;
    // An unassignment publishes the parameter alone; controller and channel keep the struct's
    // defaults.
    if (controller == -1)
        change.mParamId = static_cast<std::int32_t>(paramId);
    else
    {
        change.mController = controller;
        change.mChannel = channel;
        if (JuceVelkaroLib::MidiAssignmentConfig::IsValidKey(controller, channel))
        {
            // Read back from the store, so what is published is the assignment as kept, not as
            // asked for. config is a local object and must outlive the reference into it.
            const auto config = GetConfig(controllerConfiguration);
            const auto& assignment =
                config.mAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(controller, channel)];
            change.mParamId = assignment.mParamId;
            if (assignment.mParamId != -1)
            {
                change.mMinimum = assignment.mMinimum;
                change.mMaximum = assignment.mMaximum;
                change.mRelative = assignment.mRelative ? 1 : 0;
            }
        }
    }
    const std::int32_t published =
        mReservedInternalParamIds[0][ReservedParamNames::kParamIdMidiAssignmentChanged];
    if (published != -1)
    {
        // The struct is sent as raw bytes, so whoever reads this parameter must use the same
        // MidiAssignmentChange layout.
        ParamValue value(&change, sizeof change);
        SetParamValue(InternalOrigin, static_cast<std::uint32_t>(published), value);
    }
    // This flag makes the host call getMidiControllerAssignment again for its controllers.
    if (notifyHost && componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);
    return true;
}

void BaseController::LoadMidiPreferenceFiles()
{
    // The user's own file comes with the resources; the instance's last
    // configurations, read after it, replace those of the same names.
    const std::string resourcesFolder = GetParentFolder(mParamXML);
    // The order decides which file wins, so the private folder must stay last.
    for (const std::string& folder : {resourcesFolder, mUserTmpFolder})
    {
        if (folder.empty())
            continue;
        const std::string path = folder + "/plugin.prefmidi.xml";
        std::error_code error;
        // The error_code form doesn't throw, so a missing or unreadable path is just skipped.
        if (std::filesystem::is_regular_file(path, error))
            LoadMIDIConfigs(path);
    }
}

void BaseController::SaveMidiPreferenceFile()
{
    // Saves to the folder that LoadMidiPreferenceFiles reads last, so these configurations win at
    // the next load from it. Before initialisation, or without a folder, nothing is written.
    if (!mUserTmpFolder.empty() && IsInitialized())
        SaveMIDIConfigs(mUserTmpFolder + "/plugin.prefmidi.xml");
}

} // namespace Velkaro::WrapperLib
