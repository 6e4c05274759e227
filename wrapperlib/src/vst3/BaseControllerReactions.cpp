// How the plug-in object reacts to changes of its own reserved parameters
// (ReservedParamReactions): what only the object does of them, the choice of
// a hardware controller and split learning from a played key
// (SplitLearning).
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/StringUtils.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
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
        mReservedReactions.React(paramId, value, origin);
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
