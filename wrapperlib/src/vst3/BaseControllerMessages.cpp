// Work carried to the message thread: slot events, loaded states and
// parameter changes posted from other threads.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/BaseControllerMessageListener.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/ControllerMessage.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <stdexcept>

namespace Velkaro::WrapperLib
{

namespace
{

// After a load into a multi while a part is selected: a multi whose load
// left only one part with an instrument selects that part; with both or
// neither, the selected part stays.
void FollowLoadedParts(PresetManager& presets)
{
    const auto& parts = presets.GetCurrentPreset().mSlots;
    if (parts.size() < 2)
    {
        GetLogger().Log("preset", CLog::Warning, "The loaded multi has ", parts.size(),
                        " part identities; the selected part stays");
        return;
    }
    int part = presets.GetCurrentSlot();
    const bool firstHasInstrument = parts[0].mInstrumentId != 0;
    const bool secondHasInstrument = parts[1].mInstrumentId != 0;
    if (!firstHasInstrument && secondHasInstrument)
        part = 2;
    else if (firstHasInstrument && !secondHasInstrument)
        part = 1;
    presets.SetCurrentSlot(part);
}

// The browser after a preset load into a slot: while a part is edited, a
// timed selection from the keyboard must not load over the preset just
// loaded; the slot's highlight is brought up to date.
void FollowLoadInBrowser(PresetManager& presets, std::int32_t slot)
{
    auto& browser = presets.GetPresetBrowserController();
    if (presets.GetCurrentSlot() != 0)
    {
        browser.stopTimer(JuceVelkaroLib::PresetBrowserController::kSelectionTimer);
        FollowLoadedParts(presets);
    }
    browser.SlotReloaded(slot);
}

// Which parameters a slot's refresh for the reason tells their listeners
// of: never those ignored on load; after a preset load what presets carry;
// for reason 1 all but the host-visible ones a load optimises away.
bool IsRefreshedFor(std::int32_t reason, const ParamDescriptor& descriptor, const BaseParameter& param,
                    bool hostVisible)
{
    if (descriptor.mIgnoreOnLoad)
        return false;
    const bool optimisedAway = hostVisible && descriptor.mOptimizeLoad && !param.HasChanged();
    if (reason == PresetLoadOrigin)
        return descriptor.mSavedInPreset && !optimisedAway;
    if (reason == 1)
        return !optimisedAway;
    return true;
}

} // namespace

void BaseController::MessageSteps::CreateMessageListener(BaseController& self)
{
    RunOnMessageThread(
        [&self]
        {
            self.mCollab->mPostedMessages.Reset();
            self.mMessageListener = std::make_unique<BaseControllerMessageListener>(self);
        });
}

void BaseController::MessageSteps::ReleaseMessageListener(BaseController& self)
{
    if (self.mMessageListener == nullptr)
        return;
    self.mMessageListener->Detach();
    RunOnMessageThread([&self] { self.mMessageListener.reset(); });
}

bool BaseController::MessageSteps::DeliverControllerMessage(BaseController& self, std::int32_t kind,
                                                            std::int32_t value, std::int32_t slot,
                                                            ParamValue paramValue)
{
    if (self.mMessageListener == nullptr || !self.mMessageListener->IsAttached())
    {
        GetLogger().Log("internal", CLog::Notice, "Controller message of kind ", kind,
                        " dropped: the plug-in object is not initialised");
        return false;
    }
    // A thread standing in for a message loop that does not run handles
    // the message itself: posted, it would never be handled.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread() && !Vst3::MessageThreadScope::isStandingIn())
    {
        self.mCollab->mPostedMessages.Posted();
        self.mMessageListener->postMessage(
            new PostMessageToMessageQueue(kind, value, slot, std::move(paramValue), true));
        return true;
    }
    const PostMessageToMessageQueue message(kind, value, slot, std::move(paramValue));
    self.mMessageListener->handleMessage(message);
    return true;
}

// Off the message thread the work is posted and the call returns at once;
// on it (or without a toolkit) it is done before the call returns. False
// when the message was dropped: before initialize or after terminate.
bool BaseController::PostControllerMessage(std::int32_t kind, std::int32_t value, float number)
{
    if (kind == eSlotChanged)
        return NotifySlotChanged(value, 0);
    return MessageSteps::DeliverControllerMessage(*this, kind, value, -1, ParamValue(number));
}

// Marks the slot (slot 0: every slot) changed and has its parameters
// refreshed on the message thread; reason 4 after a preset load.
bool BaseController::NotifySlotChanged(std::int32_t reason, std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return false;
    const auto mark = [this, reason](std::uint32_t s)
    {
        if (reason != PresetLoadOrigin)
            mSlots[s].mStateChangedBeyondPresets = true;
        mSlots[s].mStateChanged = true;
    };
    mark(slot);
    if (slot == 0)
        for (std::uint32_t s = 1; s < kSlotCount; ++s)
            mark(s);
    return MessageSteps::DeliverControllerMessage(*this, eSlotChanged, reason,
                                                  static_cast<std::int32_t>(slot), ParamValue(0.0f));
}

void BaseController::HandleControllerMessage(const PostMessageToMessageQueue& message)
{
    switch (message.mKind)
    {
    case eSetParamValue:
    {
        ParamValue value = message.mParamValue;
        SetParamValue(static_cast<std::uint32_t>(message.mValue), static_cast<std::uint32_t>(message.mSlot),
                      value);
        break;
    }
    case eStateLoaded:
        mCollab->mState.ApplyReceivedState();
        break;
    case eSlotChanged:
        MessageSteps::HandleSlotChanged(*this, message.mValue, message.mSlot);
        break;
    case eLoadMonoStereoDefaultPreset:
        MessageSteps::LoadMonoStereoDefaultPreset(*this, message.mParamValue.GetFloat());
        break;
    default:
        GetLogger().Log("internal", CLog::Warning, "Unknown controller message kind ", message.mKind);
        break;
    }
}

void BaseController::MessageSteps::HandleSlotChanged(BaseController& self, std::int32_t reason,
                                                     std::int32_t slot)
{
    if (slot < 0 || slot >= static_cast<std::int32_t>(kSlotCount))
        return;
    const auto which = static_cast<std::uint32_t>(slot);
    RefreshChangedSlots(self, reason, which);
    if (reason != PresetLoadOrigin)
        return;
    self.mParamMappingMgr.UpdateMacrosFromParameters(which);
    if (which == 0)
    {
        self.ResetTakeoverStates();
        self.mCollab->mSplitLearning.Reset();
    }
    // Without a browser there is no highlight to bring up to date.
    if (self.mPresetManager != nullptr && self.mPresetManager->HasPresetBrowserController())
        FollowLoadInBrowser(*self.mPresetManager, slot);
}

void BaseController::MessageSteps::RefreshChangedSlots(BaseController& self, std::int32_t reason,
                                                       std::uint32_t which)
{
    const auto pending = [&self, reason](std::uint32_t s)
    {
        return self.mSlots[s].mStateChanged.load() ||
               (reason != PresetLoadOrigin && self.mSlots[s].mStateChangedBeyondPresets.load());
    };
    if (which == 0)
    {
        for (std::uint32_t s = 0; s < kSlotCount; ++s)
            if (pending(s) && (s == 0 || self.mSlots[s].mInstrumentId != 0))
                self.RefreshSlotParameters(s, reason);
    }
    else if (pending(which))
        self.RefreshSlotParameters(which, reason);
}

// Reads the default preset of the "Mono" pack (value up to 0.5) or the
// "Stereo" pack (above) and applies it as the state of slot 0; false,
// with the state untouched, when there is none or it cannot be read.
bool BaseController::MessageSteps::LoadMonoStereoDefaultPreset(BaseController& self, float value)
{
    const std::string pack = value > 0.5f ? "Stereo" : "Mono";
    // A pack without a default preset is logged by the load; slot 0 keeps
    // what it plays.
    if (!self.LoadDefaultPreset(pack))
        return false;
    JuceVelkaroLib::PresetData preset = self.GetDefaultPresetRecord();
    return self.setStateFromPresetData(preset, false) == 0;
}

// Every parameter of the slot that the reason concerns tells its
// listeners its current value, with the reason as the change's origin
// (after a preset load only what presets carry).
void BaseController::RefreshSlotParameters(std::uint32_t slot, std::int32_t reason)
{
    if (slot >= kSlotCount)
        return;
    mSlots[slot].mStateChanged = false;
    if (reason != PresetLoadOrigin)
        mSlots[slot].mStateChangedBeyondPresets = false;
    if (!mDescProxy.IsSlotMapped(slot))
        return;
    // The internal parameters first, then the host-visible ones.
    for (const bool internal : {true, false})
    {
        const std::size_t count = GetParameterCountOfSlot(slot, !internal);
        for (std::uint32_t index = 0; index < count; ++index)
        {
            const std::uint32_t id = ParameterIds::Make(slot, index, internal);
            BaseParameter* param = FindParameter(id);
            if (param != nullptr && param->GetListenerCount() > 0 &&
                IsRefreshedFor(reason, mDescProxy.GetDescriptor(id), *param, !internal))
                param->NotifyListeners(param->GetValue(), reason);
        }
    }
}

// Warns in the GUI's message popup that the engine does not support the
// host's sample rate, and asks the host to read the latency again.
// Throws std::runtime_error when the GUI has no "MessagePopup".
void BaseController::ShowSampleRateWarning()
{
    mSampleRateSupported.store(false, std::memory_order_relaxed);
    if (auto* builder = GetUIBuilder(0))
    {
        const std::string name = JuceVelkaroLib::MessagePopup::kName;
        auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(builder->FindComponent(name));
        if (popup == nullptr)
            throw std::runtime_error("Mandatory component " + name + " not found");
        popup->Reset();
        popup->SetTitle("Warning");
        popup->SetMessage(
            "This audio engine doesn't support sample rates higher than 96kHz. The sound can be "
            "degraded.");
        popup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        popup->Show("sample rate");
    }
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
}

} // namespace Velkaro::WrapperLib
