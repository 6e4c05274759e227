// MIDI controllers a host hands over as the values of their helper
// parameters.
#include "wrapperlib/src/vst3/collaborators/HostControllerInput.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/widgets/tooltips/GuiTooltips.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"
#include "wrapperlib/src/vst3/collaborators/ControllerHardwareBrowsing.h"
#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace Velkaro::WrapperLib
{
using namespace Steinberg;

namespace
{

// The host's delivery time of the value being applied, for as long as it is.
class DeliveredAt
{
public:
    DeliveredAt(ControllerHardwareBrowsing& browsing, std::chrono::steady_clock::time_point delivered)
        : mBrowsing(browsing)
    {
        mBrowsing.SetDeliveryTime(delivered);
    }
    ~DeliveredAt() { mBrowsing.SetDeliveryTime(std::nullopt); }
    DeliveredAt(const DeliveredAt&) = delete;
    DeliveredAt& operator=(const DeliveredAt&) = delete;

private:
    ControllerHardwareBrowsing& mBrowsing;
};

} // namespace

tresult HostControllerInput::SetHelperFromHost(std::uint32_t helperId, double value)
{
    auto* helper = mCalls.findHostParam(helperId);
    if (helper == nullptr)
        return kResultFalse;
    const std::int64_t first = mHelpers.GetMidiCCHelperId(0, 0);
    const auto offset = static_cast<std::int32_t>(static_cast<std::int64_t>(helperId) - first);
    const std::int32_t controller =
        offset % static_cast<std::int32_t>(ParameterIds::kMidiControllersPerChannel);
    const std::int32_t channel = offset / static_cast<std::int32_t>(ParameterIds::kMidiControllersPerChannel);
    tresult result = kResultOk;
    // The keyboard's gestures are timed from here: the message thread may
    // come to the value long after the host handed it over.
    const auto delivered = std::chrono::steady_clock::now();
    mCalls.onMessageThread(
        [&]
        {
            if (mCalls.lateCopyReplaced)
                value = mCalls.lateCopyReplaced(helperId, value);
            // A bank select that repeats the value the helper holds (a host
            // writing back the controls it saved) does not let the program
            // written back after it load that program again.
            const bool repeated = helper->getNormalized() == value;
            const bool bankSelected = mPrograms.IsBankSelected();
            const bool bankChoosesPlaylist = mPrograms.BankChoosesPlaylist();
            helper->setNormalized(value);
            mHelpers.SetUnassigned(helperId, false);
            GetLogger().Log("midi", CLog::Info, "setParamNormalized", "[", __LINE__,
                            "] MidiAssignment Parameter: midi cc ", controller, " chan ", channel, " val ",
                            value);
            const DeliveredAt timed(mBrowsing, delivered);
            result = ApplyControllerFromHost(controller, channel, static_cast<float>(value));
            if (controller == 0 && repeated)
                mPrograms.SetBankSelected(bankSelected, bankChoosesPlaylist);
        });
    return result;
}

tresult HostControllerInput::ApplyControllerFromHost(std::int32_t controller, std::int32_t channel,
                                                     float value)
{
    const auto dataByte = static_cast<std::uint8_t>(std::lround(value * 127.0f));
    switch (controller)
    {
    case 6:
    case 38:
    case 98:
    case 99:
    case 100:
    case 101:
        // Registered and non-registered parameter numbers, assembled byte
        // by byte; a complete one reaches the parameter the MIDI
        // configuration assigns to its number.
        if (mMidiRPN.ProcessCC(controller, dataByte, channel))
            return ApplyRpnFromHost();
        break;
    case 32:
        return kResultOk;
    case 0:
    {
        GetLogger().Log("midi", CLog::Notice, "Midi message catch to select a bank ", controller, " chan ",
                        channel, " val ", value);
        const std::int32_t filter = MidiChannelFilterIndex();
        if ((filter == 0 || filter == channel + 1) && mPresets != nullptr)
        {
            mPresets->IncrementUsageStatistic("Preset", "CC MSB");
            mPrograms.SetBankSelected(true);
            if (!mPresets->HasPresetBrowserController())
                throw std::runtime_error("The preset Browser Controller hasn't been created yet");
            // A bank is one of the playlists; one outside them changes nothing.
            JuceVelkaroLib::PresetBrowserController& browser = mPresets->GetPresetBrowserController();
            const auto bank = static_cast<std::int32_t>(std::lround(value * 127.0));
            if (browser.HasPlaylistController())
            {
                JuceVelkaroLib::PlaylistController& playlists = browser.GetPlaylistController();
                if (bank >= 0 && static_cast<std::size_t>(bank) < playlists.GetPlaylists().size())
                {
                    playlists.SetCurrentPlaylistIndex(bank);
                    mPrograms.SetBankSelected(true, true);
                }
            }
        }
        return kResultOk;
    }
    default:
        break;
    }
    LearnControllerIfLearning(controller, channel);
    std::int32_t target = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool relative = false;
    std::int32_t mode = 0;
    if (!mConfigs.GetAssignment(controller, channel, target, minimum, maximum, relative, mode) || target < 0)
    {
        // Named by the helper parameter the host moved.
        GetLogger().Log("midi", CLog::Info, " Param midi ", mHelpers.GetMidiCCHelperId(controller, channel),
                        " not assigned");
        return kResultOk;
    }
    const auto id = static_cast<std::uint32_t>(target);
    // A browse encoder's controller rests in the middle, so its next turn
    // reads as a step again.
    if (target == mReserved.mVstIds[ReservedParamNames::kBrowsePreset] ||
        target == mReserved.mVstIds[ReservedParamNames::kBrowseFilter])
        if (const std::int64_t helper = mHelpers.GetMidiCCHelperId(controller, channel); helper >= 0)
            if (VstParam* rest = mCalls.findHostParam(static_cast<std::uint32_t>(helper)))
                rest->setNormalized(0.5);
    const float scaled = minimum + value * (maximum - minimum);
    float apply = scaled;
    if (mode == 3)
        mConfigs.ApplyTakeover(0, controller, channel, mode, apply, scaled);
    else if (relative)
    {
        const float present = mParams.GetParamValue(id);
        if (mCalls.findParameter(id) == nullptr || !mCalls.findParameter(id)->GetValue().IsFloat())
            return kResultFalse;
        // 64/127 is the centre of a relative encoder.
        apply = present + (value - 0.503937f) * (maximum - minimum);
        const float low = std::min(minimum, maximum);
        const float high = std::max(minimum, maximum);
        apply = std::clamp(apply, low, high);
    }
    else
    {
        BaseParameter* param = mCalls.findParameter(id);
        if (param == nullptr || !param->GetValue().IsFloat())
            return kResultFalse;
        float taken = mParams.GetParamValue(id);
        const bool follows = mConfigs.ApplyTakeover(0, controller, channel, mode, taken, scaled);
        ParamValue shown(scaled);
        mParams.SetParamValue(MidiTakeoverOrigin, id, shown);
        if (!follows)
            return kResultOk;
        apply = taken;
    }
    ParamValue number(apply);
    mParams.SetParamValue(MidiControllerOrigin, id, number);
    // A controller that shows values gets the parameter on its display; so
    // does any controller while the speech settings switch is armed (from
    // construction until the keyboard's speech menu first closes).
    // The controller's display takes over from the editor's tooltips and
    // parameter overlay, which would otherwise show a stale value.
    // The keyboard's own browsing, octave and value-sending controls write
    // their result on the display themselves: their name and value shown
    // after it would replace the preset or filter they reached.
    const auto first = std::next(mReserved.mVstIds.begin(), ReservedParamNames::kSelectPresetTimeout);
    const auto last = std::next(mReserved.mVstIds.begin(), ReservedParamNames::kSelectMyrvanMk2Filter + 1);
    const bool keyboardControl = std::find(first, last, target) != last;
    if (!keyboardControl && ((mOutput && mOutput->HasDisplayValues()) || mBrowsing.IsSpeechMenuArmed()))
    {
        for (const auto& builder : mEditor.Builders())
            if (builder != nullptr)
            {
                JuceVelkaroLib::GuiTooltips::Hide(*builder, JuceVelkaroLib::GuiTooltips::kHideDelayMs);
                JuceVelkaroLib::GuiTooltips::ReleaseOverlayParameter(*builder);
            }
        mDisplay.FormatParameterDisplay(id, apply);
    }
    return kResultOk;
}

std::int32_t HostControllerInput::MidiChannelFilterIndex()
{
    // Index 0 lets every channel through, n only channel n - 1.
    return std::max(mCalls.reservedItemIndex(mReserved.mInternalIds[ReservedParamNames::kMidiChannel]), 0);
}

void HostControllerInput::LearnControllerIfLearning(std::int32_t controller, std::int32_t channel)
{
    const std::int32_t selected = mConfigs.GetLearnTarget();
    if (selected < 0)
        return;
    const std::int32_t learnSwitch = mReserved.mInternalIds[ReservedParamNames::kMidiAssign];
    if (learnSwitch == -1 || mParams.GetParamValue(static_cast<std::uint32_t>(learnSwitch)) <= 0.0f)
        return;
    if (!mCalls.canLearn())
        return;
    std::int32_t assignedController = -1;
    std::int32_t assignedChannel = -1;
    if (mConfigs.GetControllerForParam(static_cast<std::uint32_t>(selected), assignedController,
                                       assignedChannel) &&
        assignedController == controller && assignedChannel == channel)
        return;
    mConfigs.SetMIDICCAssigned(static_cast<std::uint32_t>(selected), controller, channel, false);
}

namespace
{

// A data byte as the RPN log lines show it: seven binary digits.
std::string RpnBits(std::uint8_t byte)
{
    std::string bits;
    for (int bit = 6; bit >= 0; --bit)
        bits.push_back(((byte >> bit) & 1) != 0 ? '1' : '0');
    return bits;
}

} // namespace

tresult HostControllerInput::ApplyRpnFromHost()
{
    const MidiRPN::RpnMessage message = mMidiRPN.GetMessage();
    if (mMidiRPN.GetNumberMSB() >= 128 || mMidiRPN.GetDataMSB() >= 128)
        GetLogger().Log("midi", CLog::Warning, "RPN/NRPN message creation problem after concatenation");
    std::int32_t id = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    // Unassigned: the assembler keeps its number for the next data byte.
    if (!mConfigs.GetRpnAssignment(message.mIsNrpn, message.mNumber, message.mChannel, id, minimum,
                                   maximum) ||
        id < 0)
        return kResultFalse;
    const std::uint32_t target = static_cast<std::uint32_t>(id);
    const std::uint32_t slot = ParameterIds::GetSlot(target);
    if (slot >= ParameterIds::kSlotCount || !mDescriptors.IsSlotMapped(slot))
        return kResultFalse;
    const ParamDescriptor& descriptor = mDescriptors.GetDescriptor(target);
    const float scale = descriptor.mRpnScaleFactor != 0.0f && std::isfinite(descriptor.mRpnScaleFactor)
                            ? descriptor.mRpnScaleFactor
                            : 1.0f;
    const float normalised =
        descriptor.mMapping.PlainToNormalized(MidiRPN::SignedValue(message.mValue) / scale);
    GetLogger().Log("midi", CLog::Notice, "<== MSB : ", RpnBits(mMidiRPN.GetDataMSB()),
                    " LSB : ", RpnBits(mMidiRPN.GetDataLSB()), " / Param : ", target,
                    " / ValueNorm : ", normalised, " / Data Received : ", message.mValue);
    mMidiRPN.Clear();
    ParamValue number(normalised);
    mParams.SetParamValue(MidiControllerOrigin, target, number);
    return kResultOk;
}

} // namespace Velkaro::WrapperLib
