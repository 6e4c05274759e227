// Which host parameter a host sends a MIDI controller to.
#include "wrapperlib/src/vst3/collaborators/HostControllerRouting.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Velkaro::WrapperLib
{
using namespace Steinberg;

// Tries the sources in a fixed order and returns at the first that decides: channel filter,
// program change, MPE, the named controller, the helper. The id is written only together with
// kResultOk, so on a refusal the host's variable keeps what it held. Exceptions end here as
// kResultFalse.
tresult HostControllerRouting::GetMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           Vst::CtrlNumber midiControllerNumber,
                                                           Vst::ParamID& id) const
{
    try
    {
        GetLogger().Log("midi", CLog::Info,
                        "BaseController::getMidiControllerAssignment : Move a midi controller");
        // The instrument has one event input: a controller of another bus
        // stands for no parameter.
        if (busIndex != 0 || !mDescriptors.IsSlotMapped(0))
            return kResultFalse;
        const auto cc = static_cast<std::int32_t>(midiControllerNumber);
        const auto ch = static_cast<std::int32_t>(channel);
        // Without the switch parameter the id is -1 and MPE counts as off.
        const std::int32_t mpeSwitch = mCalls.reservedIdByName("MPE_Enabled");
        const bool mpe = mpeSwitch != -1 && mCalls.readReservedValue(mpeSwitch) > 0.5f;

        const std::int32_t channelFilter =
            mCalls.reservedItemIndex(mReserved.mInternalIds[ReservedParamNames::kMidiChannel]);
        // Item 3 lets only channel 2 through, as channels count from 0 here; item 0 or a missing
        // list (-1) lets every channel pass. MPE skips this filter because its zone spans several
        // channels, tested below.
        if (channelFilter > 0 && !mpe && channelFilter - 1 != ch)
            return kResultFalse;

        const auto answer = [this, &id](std::uint32_t found)
        {
            // Never hand the host an id it cannot address.
            if (!mCalls.isHostParameter(found))
                return kResultFalse;
            id = found;
            return kResultOk;
        };

        // A host that has no program list of its own passes a program
        // change on as this controller number.
        if (midiControllerNumber == Vst::kCtrlProgramChange)
        {
            // Placed after the filter, so a left-out channel gets no program parameter either, and
            // before the look-ups, so this number never reaches them.
            const std::int32_t program = mCalls.programChangeParam(ch);
            return program >= 0 ? answer(static_cast<std::uint32_t>(program)) : kResultFalse;
        }

        if (mpe)
        {
            const std::int32_t upperSwitch = mCalls.reservedIdByName("MPE_GlobalChannel");
            const bool upper = upperSwitch != -1 && mCalls.readReservedValue(upperSwitch) > 0.5f;
            // The zone's master is its outermost channel, counted from 0: 15 for the upper zone, 0
            // for the lower.
            const std::int32_t master = upper ? 15 : 0;
            const std::int32_t slideId = mCalls.reservedIdByName("MPE_SlideCC");
            // The stored value is a fraction of 120 with the remainder cut off: 0.5 gives
            // controller 60, and 1.0 gives 120, which the clamp brings to 119.
            const std::int32_t slide =
                slideId != -1
                    ? std::clamp(static_cast<std::int32_t>(mCalls.readReservedValue(slideId) * 120.0f), 0,
                                 119)
                    : 74;
            const std::int32_t membersId = mCalls.reservedIdByName("MPE_NoteChannelsNb");
            // The result runs from 1 to 15 member channels: 0.5 gives 7.5, cut to 7, plus 1 makes
            // 8. Without the parameter it is 15.
            const std::int32_t members =
                (membersId != -1
                     ? std::clamp(static_cast<std::int32_t>(mCalls.readReservedValue(membersId) * 15.0f), 0,
                                  14)
                     : 14) +
                1;
            // Master and members pass. With 8 members the lower zone takes channels 0 to 8 and the
            // upper zone 7 to 15.
            if ((!upper && ch > members) || (upper && ch < 15 - members))
                return kResultFalse;
            // The slide controller is looked up as 74 whatever its number. With slide on 20,
            // controller 20 asks for 74, and a real 74 must skip this step or both would land on
            // the same parameter.
            if (!(cc == 74 && slide != 74))
            {
                std::uint32_t mpeId = 0;
                // The master channel is passed as -1 rather than its number. A non-zero result
                // means no such parameter, and the search goes on below.
                if (mDescriptors.GetChannelMidiControllerParam(0, ch == master ? -1 : ch,
                                                               cc == slide ? 74 : cc, mpeId) == 0)
                    return answer(mpeId);
            }
        }

        std::uint32_t named = 0;
        if (mDescriptors.GetReservedMidiControllerParam(0, cc, named) == 0)
        {
            const std::int32_t part1 = mCalls.reservedIdByName("Slot1_MidiChannel");
            const std::int32_t part2 = mCalls.reservedIdByName("Slot2_MidiChannel");
            if (part1 == -1 || part2 == -1)
                return answer(named);
            // Item 0 or a missing list means the part hears every channel.
            const auto listens = [this, ch](std::int32_t partChannel)
            {
                const std::int32_t k = mCalls.reservedItemIndex(partChannel);
                return k <= 0 || k - 1 == ch;
            };
            const bool first = listens(part1);
            const bool second = listens(part2);
            // A controller both parts hear goes to the shared parameter. With part 1 on item 1 and
            // part 2 on item 2, channel 0 reaches only part 1 and takes the "OnlySlot1_"
            // parameter.
            if (first && second)
                return answer(named);
            if (!first && !second)
                return kResultFalse;
            const std::string only =
                std::string(first ? "OnlySlot1_" : "OnlySlot2_") + mDescriptors.GetDescriptor(named).mName;
            std::uint32_t onlyId = 0;
            // There is no falling back to the shared parameter, which stands for both parts.
            if (!mDescriptors.FindParamIdByName(0, only, onlyId))
                return kResultFalse;
            return answer(onlyId);
        }
        GetLogger().Log(
            "midi", CLog::Info,
            "BaseController::getMidiControllerAssignment : VST reserved not defined in parameter for "
            "steinberg id",
            cc);

        // The unsigned cast turns a negative number into a large one (-1 becomes 65535), so a
        // single upper bound refuses both ends.
        if (static_cast<std::uint16_t>(cc) >= ParameterIds::kMidiControllersPerChannel ||
            static_cast<std::uint16_t>(ch) >= ParameterIds::kMidiChannelCount)
            return kResultFalse;
        // The signed 64-bit type leaves room for a negative "none" beside every 32-bit id.
        const std::int64_t helper = mHelpers.GetMidiCCHelperId(cc, ch);
        if (helper < 0)
            return kResultFalse;
        return answer(static_cast<std::uint32_t>(helper));
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", error.what(), "\n",
                        "at file : ", "HostControllerRouting", ":", __LINE__, "\n");
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "HostControllerRouting", ":", __LINE__, "\n");
    }
    // Reached only after a caught exception.
    return kResultFalse;
}

} // namespace Velkaro::WrapperLib
