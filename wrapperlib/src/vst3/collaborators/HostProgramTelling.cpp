#include "wrapperlib/src/vst3/collaborators/HostProgramTelling.h"

#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"

#include "jucevelkarolib/src/preset/PresetDataId.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velkaro::WrapperLib
{

HostProgramTelling::HostProgramTelling(const HostProgramChanges& programs, Calls calls)
    : mPrograms(programs), mCalls(std::move(calls))
{
}

void HostProgramTelling::TellProgramLoaded()
{
    mTold.store(true, std::memory_order_relaxed);
    // Only the program the program-change parameter reads is named, so a
    // preset from outside the host's list is named as nothing.
    const std::vector<FactoryProgram>& programs = mPrograms.GetPrograms();
    const std::int32_t programParam = mPrograms.FirstProgramChangeParam();
    if (programs.size() < 2 || programParam < 0)
        return;
    const JuceVelkaroLib::PresetDataId& current = mCalls.currentPresetId();
    const auto found =
        std::find_if(programs.begin(), programs.end(),
                     [&](const FactoryProgram& program)
                     { return program.mName == current.mName && program.mPack == current.mPackName; });
    if (found == programs.end())
        return;
    const auto index = static_cast<std::int32_t>(found - programs.begin());
    const double shown = mCalls.paramValue(static_cast<std::uint32_t>(programParam));
    if (std::lround(shown * static_cast<double>(programs.size() - 1)) != index)
        return;
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitHandler> units(mCalls.handler());
    if (units)
        units->notifyProgramListChange(0, index);
}

void HostProgramTelling::TellStartUpProgram()
{
    // The host's handler is read only once the host is known to be one
    // that is told (it may be set on the message thread meanwhile).
    if (mTold.load(std::memory_order_relaxed) || !mTransportRuns.load(std::memory_order_relaxed) ||
        !mCalls.startUpMayBeTold() || mCalls.handler() == nullptr || mPrograms.RoadLoadUnderWay() ||
        mPrograms.HasAudioRequests())
        return;
    TellProgramLoaded();
}

void HostProgramTelling::NoteTransport(bool running) noexcept
{
    if (mTransportRuns.load(std::memory_order_relaxed) == running)
        return;
    mTransportRuns.store(running, std::memory_order_relaxed);
    // The program the instance starts with may now be told.
    if (running && !mTold.load(std::memory_order_relaxed))
        mCalls.wakeTick();
}

} // namespace Velkaro::WrapperLib
