// MIDI controller assignment: which parameter a host sends a controller to
// (IMidiMapping), the reserved parameters read by role, and the files of the
// MIDI configurations (ControllerMidiMapping).
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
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
        return -1;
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

        const std::int32_t channelFilter =
            ReservedItemIndex(mReservedRows.InternalIds(0)[ReservedParamNames::kMidiChannel]);
        if (channelFilter > 0 && !mpe && channelFilter - 1 != ch)
            return kResultFalse;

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
            const std::int32_t master = upper ? 15 : 0;
            const std::int32_t slideId = ReservedIdByName("MPE_SlideCC");
            const std::int32_t slide =
                slideId != -1
                    ? std::clamp(static_cast<std::int32_t>(ReadReservedValue(slideId) * 120.0f), 0, 119)
                    : 74;
            const std::int32_t membersId = ReservedIdByName("MPE_NoteChannelsNb");
            const std::int32_t members =
                (membersId != -1
                     ? std::clamp(static_cast<std::int32_t>(ReadReservedValue(membersId) * 15.0f), 0, 14)
                     : 14) +
                1;
            if ((!upper && ch > members) || (upper && ch < 15 - members))
                return kResultFalse;
            if (!(cc == 74 && slide != 74))
            {
                std::uint32_t mpeId = 0;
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
            if (part1 == -1 || part2 == -1)
                return answer(named);
            const auto listens = [this, ch](std::int32_t partChannel)
            {
                const std::int32_t k = ReservedItemIndex(partChannel);
                return k <= 0 || k - 1 == ch;
            };
            const bool first = listens(part1);
            const bool second = listens(part2);
            if (first && second)
                return answer(named);
            if (!first && !second)
                return kResultFalse;
            const std::string only =
                std::string(first ? "OnlySlot1_" : "OnlySlot2_") + mDescProxy.GetDescriptor(named).mName;
            std::uint32_t onlyId = 0;
            if (!mDescProxy.FindParamIdByName(0, only, onlyId))
                return kResultFalse;
            return answer(onlyId);
        }
        GetLogger().Log(
            "midi", CLog::Info,
            "BaseController::getMidiControllerAssignment : VST reserved not defined in parameter for "
            "steinberg id",
            cc);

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
    return kResultFalse;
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

void BaseController::LoadMidiPreferenceFiles()
{
    mMidiMapping.LoadMidiPreferenceFiles(GetParentFolder(GetParamXML()));
}

} // namespace Velkaro::WrapperLib
