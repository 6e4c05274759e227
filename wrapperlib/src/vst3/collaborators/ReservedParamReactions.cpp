#include "wrapperlib/src/vst3/collaborators/ReservedParamReactions.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"
#include "wrapperlib/src/vst3/collaborators/ControllerHardwareBrowsing.h"
#include "wrapperlib/src/vst3/collaborators/ControllerKeyLights.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"
#include "wrapperlib/src/vst3/collaborators/HardwareControllerOutput.h"
#include "wrapperlib/src/vst3/collaborators/HostRestartMarks.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/SplitLearning.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>

namespace Velkaro::WrapperLib
{
namespace
{

// The item a list value chooses; empty for a list without items.
std::string ItemNameOf(const ParamDescriptor& descriptor, const ParamValue& value)
{
    const auto& items = descriptor.GetItemNames();
    if (items.empty())
        return {};
    const auto count = static_cast<std::int32_t>(items.size());
    const auto index =
        std::clamp(static_cast<std::int32_t>(value.GetFloat() * static_cast<float>(count)), 0, count - 1);
    return items[static_cast<std::size_t>(index)];
}

} // namespace

void ReservedParamReactions::React(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    if (origin == MidiTakeoverOrigin)
        return;
    const auto& reserved = mParts.reserved.mIds;
    // The mapping manager mirrors the map-assign mode, whatever else reacts.
    if (IsReserved(ReservedParamNames::kMapAssignModeOn, id))
        mParts.mappings.SetMappingMode(value.GetFloat() > 0.0f);
    const std::int32_t controllerParam = mParts.reserved.mInternalIds[ReservedParamNames::kMidiController];
    const bool isControllerParam = controllerParam != -1 && id == static_cast<std::uint32_t>(controllerParam);
    // While learning, the next touched control is the learn target: only
    // the choice of hardware controller still acts.
    if (mCalls.isMidiLearnOn() && !isControllerParam)
        return;
    if (ReservedParamNames::InReservedRange(id, reserved[ReservedParamNames::kKeyboardNote1], 128))
    {
        ReactToKeyboardNote(id - static_cast<std::uint32_t>(reserved[ReservedParamNames::kKeyboardNote1]),
                            value.GetFloat());
        return;
    }
    ReactToChange(mParts.hardwareBrowsing.EffectiveBrowsingId(id), value, origin, isControllerParam);
}

void ReservedParamReactions::ReactToChange(std::uint32_t id, const ParamValue& value, std::int32_t origin,
                                           bool isControllerParam)
{
    using HardwareReaction = ControllerHardwareBrowsing::HardwareReaction;
    if (isControllerParam)
        ReactToControllerSelection(value, origin);
    else if (!ReactToEditorSetting(id, value, origin))
    {
        // A control of the keyboard a MIDI controller moved is the
        // hardware browsing's.
        const HardwareReaction hardware =
            origin == MidiControllerOrigin
                ? mParts.hardwareBrowsing.ReactToHardwareControl(id, value.GetFloat())
                : HardwareReaction::kNotHandled;
        if (hardware == HardwareReaction::kStop)
            return;
        if (hardware == HardwareReaction::kNotHandled)
            ReactToSetting(id, value);
    }
    // The key lights follow every change that got this far, a data value
    // (a controller's name, a display text) included.
    mParts.keyLights.ShowKeyLights(id, value);
}

bool ReservedParamReactions::IsReserved(std::size_t index, std::uint32_t id) const
{
    const auto& reserved = mParts.reserved.mIds;
    return reserved[index] != -1 && id == static_cast<std::uint32_t>(reserved[index]);
}

bool ReservedParamReactions::ReactToEditorSetting(std::uint32_t id, const ParamValue& value,
                                                  std::int32_t origin)
{
    JucedViewComp* const viewComp = mParts.editorGui.GetViewComp();
    if (IsReserved(ReservedParamNames::kGuiSize, id))
        ReactToGuiSize(id, value, origin);
    else if (IsReserved(ReservedParamNames::kAntiAliasing, id))
    {
        if (origin == InternalOrigin && viewComp != nullptr)
            viewComp->SetMultisampling(value.GetFloat() >= 0.5f);
    }
    else if (IsReserved(ReservedParamNames::kFrameLimiter, id))
    {
        if (origin == InternalOrigin && viewComp != nullptr)
        {
            const std::int32_t item = mCalls.reservedItemIndex(static_cast<std::int32_t>(id));
            viewComp->SetFrameRate(static_cast<unsigned>(std::max(item, 1)));
        }
    }
    else
        return false;
    return true;
}

void ReservedParamReactions::ReactToSetting(std::uint32_t id, const ParamValue& value)
{
    if (IsReserved(ReservedParamNames::kMidiTakeOverMode, id))
    {
        const std::int32_t item = mCalls.reservedItemIndex(static_cast<std::int32_t>(id));
        if (item >= 0 && item <= 2)
            mCalls.setTakeoverMode(item);
    }
    else if (IsReserved(ReservedParamNames::kMpeEnabled, id))
    {
        // MPE changes which parameters the host's controllers reach.
        const float present = mCalls.readReservedValue(static_cast<std::int32_t>(id));
        if (mParts.restartMarks.MpeChanged(present))
            mCalls.restartHost(Steinberg::Vst::kMidiCCAssignmentChanged);
    }
    else if (IsReserved(ReservedParamNames::kMultiCore, id))
        mParts.multiCoreEnabled.exchange(value.GetFloat() > 0.5f);
    else if (IsReserved(ReservedParamNames::kLatencyUpdated, id))
    {
        // The host is told once per rise of the mark.
        const bool high = mCalls.readReservedValue(static_cast<std::int32_t>(id)) > 0.5f;
        if (mParts.restartMarks.LatencyRose(high))
            mCalls.restartHost(Steinberg::Vst::kLatencyChanged);
    }
    else if (IsReserved(ReservedParamNames::kTextToSpeech, id) ||
             IsReserved(ReservedParamNames::kStartPage, id))
        ReactToBrowserSetting(id, value);
}

void ReservedParamReactions::ReactToBrowserSetting(std::uint32_t id, const ParamValue& value)
{
    // The browser speaks and opens on its start page; without a browser
    // (a GUI file without a database) there is nothing to tell.
    const auto& presetManager = mParts.presetManager;
    if (presetManager != nullptr && presetManager->HasPresetBrowserController())
    {
        auto& browser = presetManager->GetPresetBrowserController();
        if (IsReserved(ReservedParamNames::kTextToSpeech, id))
            browser.mSpeechOn = value.GetFloat() > 0.5f;
        else
            browser.SetStartPage(mCalls.reservedItemIndex(static_cast<std::int32_t>(id)));
    }
}

void ReservedParamReactions::ReactToGuiSize(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    // The user's zoom: the stored size follows it at once, so an editor
    // reopened in this session keeps it rather than the size the session
    // started with.
    if (origin != InternalOrigin && value.IsFloat())
        mParts.preferences.GetPreferences(0).SetFloatPref(mParts.descriptors.GetDescriptor(id).mName,
                                                          value.GetFloat());
    if (origin != InternalOrigin)
        return;
    if (auto* builder = mParts.editorGui.GetUIBuilder(0))
    {
        const ParamDescriptor& descriptor = mParts.descriptors.GetDescriptor(id);
        const auto& items = descriptor.GetItemNames();
        if (!items.empty())
        {
            const auto count = static_cast<std::int32_t>(items.size());
            const auto index = std::clamp(
                static_cast<std::int32_t>(value.GetFloat() * static_cast<float>(count)), 0, count - 1);
            builder->SetResolution(items[static_cast<std::size_t>(index)]);
        }
    }
    if (JucedBaseView* view = mParts.editorGui.GetPlugView())
        if (auto* content = view->GetContent())
            content->UpdateDisplayScale();
}

void ReservedParamReactions::ReactToKeyboardNote(std::uint32_t note, float value)
{
    const auto key = static_cast<std::uint8_t>(note);
    if (mParts.nksNotifier != nullptr)
        mParts.nksNotifier->NotifyHost19(key, value > 0.0f ? 1 : 0);
    mParts.splitLearning.LearnFromKey(key, value);
}

void ReservedParamReactions::ReactToControllerSelection(const ParamValue& value, std::int32_t origin)
{
    const std::int32_t id = mParts.reserved.mInternalIds[ReservedParamNames::kMidiController];
    const std::string name =
        ItemNameOf(mParts.descriptors.GetDescriptor(static_cast<std::uint32_t>(id)), value);
    mCalls.setControllerName(name);
    mParts.hardwareOutput.SetCurrentControllerByName(name);
    mCalls.setCurrentConfig(name);
    const std::int32_t nameId = mParts.reserved.mInternalIds[ReservedParamNames::kMidiControllerName];
    if (nameId != -1)
    {
        // The name fills the data parameter, cut or padded with zero bytes.
        const ParamDescriptor& nameDescriptor =
            mParts.descriptors.GetDescriptor(static_cast<std::uint32_t>(nameId));
        std::string bytes = name;
        bytes.resize(nameDescriptor.mDefaultValue.GetSize(), '\0');
        ParamValue data(bytes.data(), bytes.size());
        mCalls.setParamValue(static_cast<std::uint32_t>(origin), static_cast<std::uint32_t>(nameId), data);
    }
    // A standalone host that did not choose the controller itself learns
    // which MIDI port it uses.
    if (origin != static_cast<std::int32_t>(HostOrigin))
    {
        const std::string port = mParts.hardwareOutput.GetPortName();
        if (!port.empty())
            mCalls.tellStandaloneHost(1, port.c_str());
    }
    if (mParts.presetManager != nullptr && mParts.presetManager->HasPresetBrowserController())
        ShowFilteringMode();
}

void ReservedParamReactions::ShowFilteringMode()
{
    // A controller that switches between browsing presets and filters
    // shows which of the two it is on.
    auto& browser = mParts.presetManager->GetPresetBrowserController();
    browser.mFilteringModeSelectable = mParts.hardwareOutput.CanSelectFilteringMode();
    if (browser.mFilteringModeSelectable)
        mParts.presetManager->SetHardwareFilterMode(browser.mFilterBrowsing ? 0.0f : 1.0f);
}

} // namespace Velkaro::WrapperLib
