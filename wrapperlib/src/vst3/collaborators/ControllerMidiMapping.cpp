// MIDI controller assignment as the user drives it: MIDI learn, assigning a
// controller and publishing the change, and the instance's configuration
// files.
#include "wrapperlib/src/vst3/collaborators/ControllerMidiMapping.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/interfaces/MidiAssignmentData.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <filesystem>

namespace Velkaro::WrapperLib
{

// An id without a parameter object gives an empty name.
std::string ControllerMidiMapping::GetParamNameForId(std::uint32_t paramId)
{
    BaseParameter* param = mFindParameter(paramId);
    return param != nullptr ? param->GetName() : std::string();
}

// A part above 0 limits the search to the slot of that number; 0 or a negative part collects from
// every mapped slot.
std::vector<std::uint32_t> ControllerMidiMapping::GetMidiAssignableParamIds(std::int32_t part)
{
    const InstrumentParamDescProxy& proxy = mDescriptors;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t slot = 0; slot < ParameterIds::kSlotCount; ++slot)
    {
        if ((part > 0 && slot != static_cast<std::uint32_t>(part)) || !proxy.IsSlotMapped(slot))
            continue;
        // Internal parameters are never assignable: only the host-visible ones.
        const auto& descriptors = proxy.GetInstrumentParamDesc(slot).GetVstDescriptors();
        // Entries with an empty name are skipped but still counted, because the position in the
        // list is part of the id: index 5 of slot 2 is two strides plus 5.
        for (std::uint32_t index = 0; index < descriptors.size(); ++index)
            if (!descriptors[index].mName.empty() &&
                descriptors[index].HasAllFlags(ParamDescriptor::kMidiAssignable))
                ids.push_back(slot * ParameterIds::kSlotStride + index);
    }
    return ids;
}

// The learn selection is dropped first, whether or not the deletion then succeeds. The qualified
// call runs MidiConfigManager's own version, even if a derived class overrides it.
std::int32_t ControllerMidiMapping::DeleteConfig(const std::string& name)
{
    ClearMidiLearnSelection();
    return mConfigs.MidiConfigManager::DeleteConfig(name);
}

// Answers -1 both for an invalid controller and channel pair and for a pair without a parameter.
// The pair must be checked before Key is used as an index into the assignments.
std::int32_t ControllerMidiMapping::GetParamAssignedToController(std::int32_t controller,
                                                                 std::int32_t channel,
                                                                 bool otherConfiguration) const
{
    if (!JuceVelkaroLib::MidiAssignmentConfig::IsValidKey(controller, channel))
        return -1;
    return mConfigs.GetCurrentConfig(otherConfiguration)
        .mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(controller, channel)]
        .mParamId;
}

// Reads the parameter selected for learning. The reserved parameter decides when there is one; the
// learn target kept by the configurations is only the fallback. A missing object or a value that
// is not a float reads as -1, no selection.
std::int32_t ControllerMidiMapping::MIDICCAssignmentParamChanged()
{
    const std::int32_t selection =
        mReserved.mInternalIds[ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment];
    if (selection == -1)
        return mConfigs.GetLearnTarget();
    BaseParameter* param = mFindParameter(static_cast<std::uint32_t>(selection));
    if (param == nullptr)
        return -1;
    const ParamValue& value = param->GetValue();
    if (value.IsFloat())
        return static_cast<std::int32_t>(value.GetFloat());
    GetLogger().Log("midi", CLog::Debug,
                    "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
    return -1;
}

// The selection is kept in two places, the reserved parameter and the learn target, and both must
// be written: MIDICCAssignmentParamChanged reads the first if it exists and the second otherwise.
// The id travels as a float, which is exact for whole numbers up to 16777216.
void ControllerMidiMapping::SelectParamForMidiLearn(std::int32_t paramId)
{
    const std::int32_t selection =
        mReserved.mInternalIds[ReservedParamNames::kCurrentParamIdSelectedForMidiCCAssignment];
    if (selection != -1)
    {
        ParamValue value(static_cast<float>(paramId));
        mParams.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(selection), value);
    }
    mConfigs.SetLearnTarget(paramId);
}

void ControllerMidiMapping::ClearMidiLearnSelection()
{
    SelectParamForMidiLearn(-1);
}

// A missing switch, or one without a parameter object, reads as off, and any value above 0 as on.
bool ControllerMidiMapping::IsMidiLearnOn()
{
    const std::int32_t learn = mReserved.mInternalIds[ReservedParamNames::kMidiAssign];
    if (learn == -1)
        return false;
    BaseParameter* param = mFindParameter(static_cast<std::uint32_t>(learn));
    if (param == nullptr)
        return false;
    return param->GetValue().GetFloat() > 0.0f;
}

void ControllerMidiMapping::SetMidiLearnOn(bool on)
{
    const std::int32_t learn = mReserved.mInternalIds[ReservedParamNames::kMidiAssign];
    if (learn == -1)
        return;
    ParamValue value(on ? 1.0f : 0.0f);
    mParams.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(learn), value);
}

// Handles the touch of a parameter in three stages: the learn switch itself, then macro mapping,
// then MIDI learn. The mapping stage does not end the call, so one touch can both map a parameter
// and select it for learning.
void ControllerMidiMapping::SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn)
{
    const InstrumentParamDescProxy& proxy = mDescriptors;
    ParamMappingMgr& macros = mMacros;
    const std::int32_t learn = mReserved.mInternalIds[ReservedParamNames::kMidiAssign];
    // Touching the learn switch while learn is on clears the selection, so no earlier target
    // remains selected.
    if (learn != -1 && paramId == static_cast<std::uint32_t>(learn) && IsMidiLearnOn())
    {
        ClearMidiLearnSelection();
        return;
    }
    // The slot must be in range and mapped before its descriptor is looked up below.
    if (ParameterIds::GetSlot(paramId) >= ParameterIds::kSlotCount ||
        !proxy.IsSlotMapped(ParameterIds::GetSlot(paramId)))
        return;
    const ParamDescriptor& descriptor = proxy.GetDescriptor(paramId);
    if (macros.IsMappingMode())
    {
        // The mode switch itself is not a target.
        const std::int32_t modeId = mReserved.mIds[ReservedParamNames::kMapAssignModeOn];
        if (modeId != -1 && paramId == static_cast<std::uint32_t>(modeId))
            return;
        if (!ParameterIds::IsInternal(paramId) && descriptor.CanAutomate())
        {
            const std::int32_t source = macros.GetMappingSource();
            // The order of these tests matters: no source is ruled out before the value is used as
            // an id, and an unmapped slot before its descriptor is read. A source that is absent,
            // takes several mappings or is stepped keeps map-assign mode on after the touch.
            const bool toggles =
                source == ParamMappingMgr::kNoParam ||
                !proxy.IsSlotMapped(ParameterIds::GetSlot(static_cast<std::uint32_t>(source))) ||
                proxy.GetDescriptor(static_cast<std::uint32_t>(source)).mNbMapping > 1 ||
                macros.IsResolvedParamStepped(static_cast<std::uint32_t>(source));
            if (toggles)
                macros.AssignParamToEditedMacro(static_cast<std::int32_t>(paramId));
            else
            {
                // One control maps onto one parameter: the touch completes
                // the assignment and leaves map-assign mode.
                macros.AssignToCurrentMapped(static_cast<std::int32_t>(paramId));
                macros.SetMappingEditParam(false);
            }
        }
    }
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
    // Here the call drives the learn switch itself: selecting turns it on, removing turns it off.
    // A switch already in the wanted state is not written again.
    if (toggleLearn)
    {
        const bool on = IsMidiLearnOn();
        if (remove && on)
            SetMidiLearnOn(false);
        else if (!remove && !on)
            SetMidiLearnOn(true);
    }
    // Read afresh, since the step above may just have changed it. Without a learn switch this is
    // always off and the call ends here.
    if (!IsMidiLearnOn())
        return;
    // A controller and channel of -1 stand for removal: the parameter loses its assignment and the
    // host is notified.
    if (remove)
        SetMIDICCAssigned(paramId, -1, -1, false, true);
    else
        SelectParamForMidiLearn(static_cast<std::int32_t>(paramId));
}

// Edits the configuration, publishes the change through a reserved parameter, then restarts the
// host if asked. If the edit is refused it returns false, and nothing is published or restarted.
bool ControllerMidiMapping::SetMIDICCAssigned(std::uint32_t paramId, std::int32_t controller,
                                              std::int32_t channel, bool controllerConfiguration,
                                              bool notifyHost)
{
    // Runs before the edit, and so also for an edit that is then refused.
    mConfigs.OnCurrentConfigEdited(controllerConfiguration);
    if (!mConfigs.MidiConfigManager::SetMIDICCAssigned(paramId, controller, channel, controllerConfiguration,
                                                       true))
        return false;
    MidiAssignmentData change;
    change.mControllerConfiguration = controllerConfiguration ? 1 : 0;
    // A removal is published by parameter id alone; controller and channel keep the defaults of
    // MidiAssignmentData.
    if (controller == -1)
        change.mParamId = static_cast<std::int32_t>(paramId);
    else
    {
        change.mController = controller;
        change.mChannel = channel;
        if (JuceVelkaroLib::MidiAssignmentConfig::IsValidKey(controller, channel))
        {
            // Read back after the edit, so the published parameter, range and relative mode are
            // those the configuration now holds rather than the arguments. The local copy must
            // outlive the reference taken into it.
            const auto config = mConfigs.GetCurrentConfig(controllerConfiguration);
            const auto& assignment =
                config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(controller, channel)];
            change.mParamId = assignment.mParamId;
            if (assignment.mParamId != -1)
            {
                change.mMinimum = assignment.mMinimum;
                change.mMaximum = assignment.mMaximum;
                change.mRelative = assignment.mRelative ? 1 : 0;
            }
        }
    }
    const std::int32_t published = mReserved.mInternalIds[ReservedParamNames::kParamIdMidiAssignmentChanged];
    if (published != -1)
    {
        // The change is sent as the raw bytes of the struct, so whoever reads this parameter
        // depends on the layout of MidiAssignmentData.
        ParamValue value(&change, sizeof change);
        mParams.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(published), value);
    }
    // Comes last, so the configuration and the published change are already in place when the
    // restart is requested.
    if (notifyHost)
        mRestartHost();
    return true;
}

void ControllerMidiMapping::LoadMidiPreferenceFiles(const std::string& resourcesFolder)
{
    // The user's own file comes with the resources; the instance's last
    // configurations, read after it, replace those of the same names.
    for (const std::string& folder : {resourcesFolder, mPrivateFolder})
    {
        // An empty folder would otherwise turn into a path at the root of the file system.
        if (folder.empty())
            continue;
        const std::string path = folder + "/plugin.prefmidi.xml";
        // With an error code the check does not throw: a path that is missing or cannot be
        // examined counts as no file and is skipped.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            mConfigs.LoadMIDIConfigs(path);
    }
}

// Writes only to the instance's private folder, never to the resources folder, under the name
// LoadMidiPreferenceFiles looks for. Without a private folder nothing is saved.
void ControllerMidiMapping::SaveMidiPreferenceFile()
{
    if (!mPrivateFolder.empty())
        mConfigs.SaveMIDIConfigs(mPrivateFolder + "/plugin.prefmidi.xml");
}

} // namespace Velkaro::WrapperLib
