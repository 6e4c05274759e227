/*
 * Presents an edited parameter's name and value on the hardware display, in the UI's message line
 * and as speech. FormatParameterDisplay builds the text and arms two timers; timerCallback copies
 * it, puts in the engine's wording if there is any, and passes the result to the three outputs.
 * SendDisplayText goes to the display at once, without timers or speech. The strings these paths
 * share are guarded by mTextLock, which is not held during calls into the owner.
 */
#include "wrapperlib/src/midi/OutputHWDisplay.h"

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/params/VstParam.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include <algorithm>
#include <cstdio>

namespace Velkaro::WrapperLib
{

std::int64_t OutputHWDisplay::GetAwaitedTextParamId() const
{
    std::lock_guard<std::mutex> lock(mTextLock);
    return mTooltipTextParamId;
}

std::string OutputHWDisplay::GetDisplayText() const
{
    std::lock_guard<std::mutex> lock(mTextLock);
    return mDisplayText;
}

std::string OutputHWDisplay::GetMessageText() const
{
    std::lock_guard<std::mutex> lock(mTextLock);
    return mMessageText;
}

void OutputHWDisplay::SendDisplayText(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(mTextLock);
        mDisplayText = text;
        // Forgets any engine text still awaited, so a refresh already armed sends this text again
        // instead of replacing it.
        mTooltipTextParamId = -1;
    }
    SetHardwareDisplay(text);
}

void OutputHWDisplay::SetHardwareDisplay(const std::string& text)
{
    if (mOwner == nullptr)
        return;
    std::int32_t id = -1;
    if (!mOwner->GetReservedInternalParamId(ReservedParamNames::kHardwareDisplay, &id, 0) || id == -1)
        return;
    const auto displayId = static_cast<std::uint32_t>(id);
    // The size of the parameter's default value serves as its capacity: with 32 bytes there, a
    // text of 40 is cut to its first 32.
    const std::size_t capacity =
        mOwner->GetDescriptorProxy().GetDescriptor(displayId).mDefaultValue.GetSize();
    ParamValue bytes(text.data(), std::min(text.size(), capacity));
    mOwner->SetInternalParamValue(displayId, bytes);
}

void OutputHWDisplay::FormatParameterDisplay(std::uint32_t paramId, float value)
{
    if (mOwner == nullptr)
        return;
    IHardwareDisplayOwner& owner = *mOwner;
    const std::uint32_t slot = ParameterIds::GetSlot(paramId);
    // Checked before the descriptor is fetched, so an id with an unknown or unmapped slot leaves
    // the texts and timers as they were.
    if (slot >= ParameterIds::kSlotCount || !owner.GetDescriptorProxy().IsSlotMapped(slot))
        return;
    const ParamDescriptor& descriptor = owner.GetDescriptorProxy().GetDescriptor(paramId);
    std::string name = descriptor.mDisplayName;
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    std::string shown;
    std::int64_t awaited = -1;
    std::uint32_t update = 0;
    std::uint32_t text = 0;
    const auto& proxy = owner.GetDescriptorProxy();
    // Both parameters must exist before the engine is asked; otherwise awaited stays -1 and the
    // refresh uses the plug-in's own text.
    if (descriptor.mProcessorParamIndex >= 0 && proxy.FindFullParamIdByName(0, "ToolTipUpdate", update) &&
        proxy.FindFullParamIdByName(0, "ToolTipText", text))
    {
        // The engine writes its own text of some of its parameters: it is
        // asked, and the plug-in's text below stands until it answers with
        // one (it answers an empty text for the others).
        awaited = text;
        ParamValue index(static_cast<float>(descriptor.mProcessorParamIndex));
        owner.SetInternalParamValue(update, index);
    }
    // The order decides the wording: an unassigned MIDI helper shows no value even if it has a
    // parameter object, a VstParam formats its own value with its unit, and the rest print the
    // bare number, such as 0.25.
    if (!ParameterIds::IsInternal(paramId) && owner.IsMidiCCHelperUnassigned(paramId))
        shown = "Unassigned";
    else if (auto* visible = dynamic_cast<VstParam*>(owner.FindParameter(paramId)))
    {
        Steinberg::Vst::String128 host{};
        visible->toString(VstParam::ClampNormalized(value), host);
        shown = ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(host)));
        const std::string unit = ConvertUtf16ToUtf8(visible->GetHostUnits());
        if (!unit.empty())
            shown += " " + unit;
    }
    else
    {
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
        shown = number;
    }
    {
        std::lock_guard<std::mutex> lock(mTextLock);
        mTooltipTextParamId = awaited;
        mNameLine = (name + ":\n").substr(0, kLineLength);
        mShownName = name;
        mDisplayText = mNameLine + shown.substr(0, kLineLength);
        mMessageText = name + " " + shown;
        // The flag stays set until Speak takes it, so a further edit of the same parameter before
        // the refresh does not lose the announcement of its name.
        if (name != mLastName)
        {
            mLastName = name;
            mNameChanged = true;
        }
        // An engine text comes with the refresh; until then this edit has
        // no value to speak.
        mValueText = shown;
    }
    ArmTimers();
}

// The burst timer is left alone while it runs, since restarting it on each edit would put the
// refresh off for as long as edits keep coming. The settle timer is restarted for just that
// effect.
void OutputHWDisplay::ArmTimers()
{
    // At most every 100 ms during a burst of edits, and 500 ms after the
    // last one.
    if (!isTimerRunning(kBurstTimer))
        startTimer(kBurstTimer, kBurstMs);
    stopTimer(kSettleTimer);
    startTimer(kSettleTimer, kSettleMs);
}

void OutputHWDisplay::timerCallback(int timerID)
{
    // The timers repeat by themselves; stopping makes each a single shot until the next edit arms
    // it.
    stopTimer(timerID);
    if ((timerID != kBurstTimer && timerID != kSettleTimer) || mOwner == nullptr)
        return;
    std::string display;
    std::string message;
    std::string value;
    std::string nameLine;
    std::string name;
    std::int64_t awaited = -1;
    {
        std::lock_guard<std::mutex> lock(mTextLock);
        display = mDisplayText;
        message = mMessageText;
        value = mValueText;
        nameLine = mNameLine;
        name = mShownName;
        awaited = mTooltipTextParamId;
    }
    if (awaited != -1)
    {
        // The engine's text for the parameter, asked for by the edit, takes
        // the place of the plug-in's own when the engine wrote one.
        std::uint32_t size = 0;
        const void* data = nullptr;
        mOwner->GetParamData(static_cast<std::uint32_t>(awaited), &size, &data);
        const char* bytes = static_cast<const char*>(data);
        // The text ends at the first zero byte, or after size bytes when there is none.
        const std::string engineText =
            data == nullptr ? std::string() : std::string(bytes, std::find(bytes, bytes + size, '\0'));
        if (!engineText.empty())
        {
            // Only the local copies change, so GetDisplayText and GetMessageText keep returning
            // the plug-in's own wording.
            display = nameLine + engineText.substr(0, kLineLength);
            message = name + " " + engineText;
            value = engineText;
        }
    }
    SetHardwareDisplay(display);
    if (JuceVelkaroLib::DeclarativeUI::UIBuilder* builder = mOwner->GetUIBuilder(0))
        if (JuceVelkaroLib::MessageManager* line = builder->GetShared().mMessageManager)
            line->ShowNotificationText(message);
    Speak(value);
}

// Relies on the caller having checked mOwner for null.
void OutputHWDisplay::Speak(const std::string& value)
{
    JuceVelkaroLib::ITextToSpeechManager* found = mOwner->GetTextToSpeech();
    // Leaving here keeps mNameChanged set, so the name is still spoken at the first refresh after
    // speech is enabled.
    if (found == nullptr || !found->IsEnabled())
        return;
    JuceVelkaroLib::ITextToSpeechManager& speech = *found;
    std::string name;
    bool nameChanged = false;
    {
        std::lock_guard<std::mutex> lock(mTextLock);
        name = mLastName;
        nameChanged = mNameChanged;
        mNameChanged = false;
    }
    const auto now = std::chrono::steady_clock::now();
    // Measured between refreshes that reach this point, not from the last time the name was
    // spoken, so steady turning of one control does not repeat its name.
    const auto pause = now - mLastSpeechTime;
    mLastSpeechTime = now;
    if (nameChanged || pause > kNameRepeatPause)
        speech.Speak(name);
    // A later refresh within the delay replaces the value still waiting;
    // the same value twice is spoken once.
    if (!value.empty())
        speech.SpeakLater(value, kValueSpeechDelayMs);
}

} // namespace Velkaro::WrapperLib
