// How the plug-in object reacts to changes of its own reserved parameters:
// GUI settings, the takeover and MPE modes, the latency mark, split learning
// from a played key (SplitLearning), and the key lights of a controller
// keyboard under an NKS host (ControllerKeyLights).
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/StringUtils.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Velkaro::WrapperLib
{
namespace
{

float ReactionFloat(const ParamValue& value)
{
    if (value.IsFloat())
        return value.GetFloat();
    GetLogger().Log("internal", CLog::Error, "GetFloat called on a ParamValue containing data.");
    return 0.0f;
}

bool InRange(std::uint32_t id, std::int32_t first, std::uint32_t count)
{
    return first != -1 && id >= static_cast<std::uint32_t>(first) &&
           id - static_cast<std::uint32_t>(first) < count;
}

} // namespace

bool BaseController::IsNksHost() const
{
    return mNKSHostNotifier != nullptr && mNKSHostNotifier->HostSupportsNKSCallbacks();
}

void BaseController::ShowHardwareDisplayText(const std::string& text)
{
    mOutputHWDisplay.SendDisplayText(text);
}

void BaseController::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    // The change came from whoever set the parameter; a failing reaction
    // must not reach them (the host, the GUI, a controller).
    try
    {
        ReactToReservedChange(paramId, value, origin);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "reaction to parameter ", paramId,
                        " failed: ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "reaction to parameter ", paramId, " failed");
    }
}

void BaseController::ReactToReservedChange(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    if (origin == MidiTakeoverOrigin)
        return;
    const auto& reserved = mReservedRows.Ids(0);
    const auto is = [&](std::size_t index)
    { return reserved[index] != -1 && id == static_cast<std::uint32_t>(reserved[index]); };
    // The mapping manager mirrors the map-assign mode, whatever else reacts.
    if (is(ReservedParamNames::kMapAssignModeOn))
        mParamMappingMgr.SetMappingMode(ReactionFloat(value) > 0.0f);
    const std::int32_t controllerParam = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
    const bool isControllerParam = controllerParam != -1 && id == static_cast<std::uint32_t>(controllerParam);
    // While learning, the next touched control is the learn target: only
    // the choice of hardware controller still acts.
    if (IsMidiLearnOn() && !isControllerParam)
        return;

    if (InRange(id, reserved[ReservedParamNames::kKeyboardNote1], 128))
    {
        ReactToKeyboardNote(id - static_cast<std::uint32_t>(reserved[ReservedParamNames::kKeyboardNote1]),
                            ReactionFloat(value));
        return;
    }
    id = mHardwareBrowsing.EffectiveBrowsingId(id);
    HardwareReaction hardware = HardwareReaction::kNotHandled;
    if (isControllerParam)
        ReactToControllerSelection(value, origin);
    else if (is(ReservedParamNames::kGuiSize))
    {
        // The user's zoom: the stored size follows it at once, so an editor
        // reopened in this session keeps it rather than the size the
        // session started with.
        if (origin != InternalOrigin && value.IsFloat())
            GetPreferences(0).SetFloatPref(mDescProxy.GetDescriptor(id).mName, value.GetFloat());
        if (origin == InternalOrigin)
        {
            if (auto* builder = GetUIBuilder(0))
            {
                const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(id);
                const auto& items = descriptor.GetItemNames();
                if (!items.empty())
                {
                    const auto count = static_cast<std::int32_t>(items.size());
                    const auto index = std::clamp(
                        static_cast<std::int32_t>(ReactionFloat(value) * static_cast<float>(count)), 0,
                        count - 1);
                    builder->SetResolution(items[static_cast<std::size_t>(index)]);
                }
            }
            if (GetPlugView() != nullptr)
                if (auto* content = GetPlugView()->GetContent())
                    content->UpdateDisplayScale();
        }
    }
    else if (is(ReservedParamNames::kAntiAliasing))
    {
        if (origin == InternalOrigin && GetViewComp() != nullptr)
            GetViewComp()->SetMultisampling(ReactionFloat(value) >= 0.5f);
    }
    else if (is(ReservedParamNames::kFrameLimiter))
    {
        if (origin == InternalOrigin && GetViewComp() != nullptr)
        {
            const std::int32_t item = ReservedItemIndex(static_cast<std::int32_t>(id));
            GetViewComp()->SetFrameRate(static_cast<unsigned>(std::max(item, 1)));
        }
    }
    else if (origin == MidiControllerOrigin &&
             (hardware = mHardwareBrowsing.ReactToHardwareControl(id, ReactionFloat(value))) !=
                 HardwareReaction::kNotHandled)
    {
        // A keyboard control: done above.
        if (hardware == HardwareReaction::kStop)
            return;
    }
    else if (is(ReservedParamNames::kMidiTakeOverMode))
    {
        const std::int32_t item = ReservedItemIndex(static_cast<std::int32_t>(id));
        if (item >= 0 && item <= 2)
            SetGlobalTakeoverMode(item);
    }
    else if (is(ReservedParamNames::kMpeEnabled))
    {
        // MPE changes which parameters the host's controllers reach.
        const float present = ReadReservedValue(static_cast<std::int32_t>(id));
        if (mHostRestartMarks.MpeChanged(present) && componentHandler != nullptr)
            componentHandler->restartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
    }
    else if (is(ReservedParamNames::kMultiCore))
        mMultiCoreEnabled.exchange(ReactionFloat(value) > 0.5f);
    else if (is(ReservedParamNames::kLatencyUpdated))
    {
        // The host is told once per rise of the mark.
        const bool high = ReadReservedValue(static_cast<std::int32_t>(id)) > 0.5f;
        if (mHostRestartMarks.LatencyRose(high) && componentHandler != nullptr)
            componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
    }
    else if (is(ReservedParamNames::kTextToSpeech) || is(ReservedParamNames::kStartPage))
    {
        // The browser speaks and opens on its start page; without a browser
        // (a GUI file without a database) there is nothing to tell.
        if (mPresetManager != nullptr && mPresetManager->HasPresetBrowserController())
        {
            auto& browser = mPresetManager->GetPresetBrowserController();
            if (is(ReservedParamNames::kTextToSpeech))
                browser.mSpeechOn = ReactionFloat(value) > 0.5f;
            else
                browser.SetStartPage(ReservedItemIndex(static_cast<std::int32_t>(id)));
        }
    }
    // The key lights follow every change that got this far, a data value
    // (a controller's name, a display text) included.
    mKeyLights.ShowKeyLights(id, value);
}

void BaseController::ReactToKeyboardNote(std::uint32_t note, float value)
{
    const auto key = static_cast<std::uint8_t>(note);
    if (mNKSHostNotifier != nullptr)
        mNKSHostNotifier->NotifyHost19(key, value > 0.0f ? 1 : 0);
    mSplitLearning.LearnFromKey(key, value);
}

void BaseController::ReactToControllerSelection(const ParamValue& value, std::int32_t origin)
{
    const std::int32_t id = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(id));
    const auto& items = descriptor.GetItemNames();
    std::string name;
    if (!items.empty())
    {
        const auto count = static_cast<std::int32_t>(items.size());
        const auto index = std::clamp(
            static_cast<std::int32_t>(ReactionFloat(value) * static_cast<float>(count)), 0, count - 1);
        name = items[static_cast<std::size_t>(index)];
    }
    SetControllerName(name);
    mHardwareOutput.SetCurrentControllerByName(name);
    SetCurrentControllerConfig(name);
    const std::int32_t nameId = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiControllerName];
    if (nameId != -1)
    {
        // The name fills the data parameter, cut or padded with zero bytes.
        const ParamDescriptor& nameDescriptor = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(nameId));
        std::string bytes = name;
        bytes.resize(nameDescriptor.mDefaultValue.GetSize(), '\0');
        ParamValue data(bytes.data(), bytes.size());
        SetParamValue(static_cast<std::uint32_t>(origin), static_cast<std::uint32_t>(nameId), data);
    }
    // A standalone host that did not choose the controller itself learns
    // which MIDI port it uses.
    if (origin != static_cast<std::int32_t>(HostOrigin))
    {
        const std::string port = GetHardwareControllerPortName();
        if (!port.empty())
            Notify(1, port.c_str());
    }
    if (mPresetManager != nullptr && mPresetManager->HasPresetBrowserController())
    {
        // A controller that switches between browsing presets and filters
        // shows which of the two it is on.
        auto& browser = mPresetManager->GetPresetBrowserController();
        browser.mFilteringModeSelectable = mHardwareOutput.CanSelectFilteringMode();
        if (browser.mFilteringModeSelectable)
            mPresetManager->SetHardwareFilterMode(browser.mFilterBrowsing ? 0.0f : 1.0f);
    }
}

} // namespace Velkaro::WrapperLib
