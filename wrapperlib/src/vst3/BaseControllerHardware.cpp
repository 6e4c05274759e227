// The plug-in object's hardware controller and console side: the remote
// console's entries, the standalone host's messages and the controller
// keyboard's calls (the output itself is HardwareControllerOutput's).
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/EditorSettling.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>

namespace Velkaro::WrapperLib
{
namespace
{

// What has not settled in the editor, asked on its message thread; empty
// when settled, and then what was left to paint is painted before the
// answer.
std::string DescribeUnsettledAfterPainting(BaseController& controller)
{
    std::string unsettled = "the editor's message thread cannot be reached";
    Vst3::MessageThreadScope::runWithMessageLock(
        [&]
        {
            unsettled = DescribeUnsettledEditor(controller.GetSettlingLink());
            if (auto* view = controller.GetEditorGui().GetViewComp(); unsettled.empty() && view != nullptr)
                if (auto* peer = view->getPeer())
                    peer->performAnyPendingRepaintsNow();
        });
    return unsettled;
}

} // namespace

JuceVelkaroLib::IPresetManager* BaseController::GetPresetManagerInterface() const
{
    return mPresetManager.get();
}

// A standalone host attaches: it is told the MIDI port of the current
// hardware controller.
void BaseController::SetStandaloneHost(JuceVelkaroLib::IStandaloneHost* host)
{
    StandaloneHostNotifier::SetStandaloneHost(host);
    const std::string port = mCollab->mHardwareOutput.GetPortName();
    if (!port.empty())
        Notify(1, port.c_str());
}

// Kind 0 with a port name: the controller described for that port
// becomes current; kind 1: a new remote console; kind 2: the host asks
// whether the editor has settled, and is told at once, as notification
// kind 3, what has not (DescribeUnsettledEditor; empty when settled).
void BaseController::OnStandaloneHostMessage(std::int32_t kind, const char* text)
{
    try
    {
        if (kind == 1)
        {
            // The new console exists before the previous one goes.
            auto console = std::make_unique<RemoteController>(&mCollab->mConsoleLink, "Tavorin.control");
            mRemoteController = std::move(console);
            return;
        }
        if (kind == 2)
        {
            Notify(3, DescribeUnsettledAfterPainting(*this).c_str());
            return;
        }
        if (kind == 0)
            mCollab->mHardwareOutput.SelectFromPort(text);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "standalone host message ", kind, " failed: ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "standalone host message ", kind,
                        " failed: unknown exception");
    }
}

std::string BaseController::FormatHardwareDisplayName(const JuceVelkaroLib::HardwareDisplayName& record,
                                                      bool modified, bool bracketed)
{
    return ControllerHardwareBrowsing::FormatHardwareDisplayName(record, modified, bracketed);
}

void BaseController::ShiftPartOctave(std::int32_t part, std::int32_t delta)
{
    mCollab->mHardwareBrowsing.ShiftPartOctave(part, delta);
}

float BaseController::EmulateToggleButton(std::uint32_t paramId, float value)
{
    return mCollab->mHardwareBrowsing.EmulateToggleButton(paramId, value);
}

std::int32_t BaseController::DecodeRelativeEncoder(std::uint32_t paramId, float value)
{
    return mCollab->mHardwareBrowsing.DecodeRelativeEncoder(paramId, value);
}

} // namespace Velkaro::WrapperLib
