// LocalPresetManager's preset names: the handlers it tells of a target's
// name, and the name parameters it writes and follows.
#include "jucevelkarolib/src/actions/presets/LocalPresetManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

using Velkaro::ThrowCException;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

// ---------------------------------------------------------------- handler link

LocalPresetManager::GuiHandler::~GuiHandler()
{
    // Leaving the manager's list here keeps OnParameterChanged from calling a handler that no
    // longer exists.
    if (mManager != nullptr)
        mManager->RemoveHandler(this);
    mManager = nullptr;
}

void LocalPresetManager::AddHandler(GuiHandler* handler)
{
    if (handler == nullptr)
        return;
    // A handler has a single back pointer, so it must leave its former manager's list before it
    // moves. Otherwise that list would keep a pointer which the handler's destructor, reaching
    // only mManager, could not remove.
    if (handler->mManager != nullptr && handler->mManager != this)
        handler->mManager->RemoveHandler(handler);
    // Adding the same handler twice keeps one entry, so it is told once per change.
    if (std::find(mGuiHandlers.begin(), mGuiHandlers.end(), handler) == mGuiHandlers.end())
        mGuiHandlers.push_back(handler);
    handler->mManager = this;
}

void LocalPresetManager::RemoveHandler(GuiHandler* handler)
{
    // A null or unlisted handler matches nothing and leaves the list as it was.
    mGuiHandlers.erase(std::remove(mGuiHandlers.begin(), mGuiHandlers.end(), handler), mGuiHandlers.end());
    // The back pointer is cleared only if it points here, so a handler linked to another manager
    // keeps that link.
    if (handler != nullptr && handler->mManager == this)
        handler->mManager = nullptr;
}

// ---------------------------------------------------------------- preset names

void LocalPresetManager::SetPresetName(std::size_t target, const std::string& name)
{
    // The list is indexed by target, with -1 for a target without a name parameter. This is tested
    // before the cast below, which would turn -1 into 4294967295.
    if (target >= mPresetNameParamIds.size() || mPresetNameParamIds[target] == -1)
        return;
    const auto id = static_cast<std::uint32_t>(mPresetNameParamIds[target]);
    IParameterController* controller = BoundController(id);
    if (controller == nullptr)
        return;
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    // With a data size of 32, "Bass" becomes 4 bytes and 28 zeros, while a 40-byte name loses its
    // last 8. The zeros also overwrite what is left of a longer earlier name.
    bytes.resize(static_cast<std::size_t>(controller->GetDataSize()), 0);
    SetParamData(id, bytes, false);
}

std::string LocalPresetManager::GetPresetNameParam(std::size_t target)
{
    if (target >= mPresetNameParamIds.size() || mPresetNameParamIds[target] == -1)
        return {};
    IParameterController* controller =
        BoundController(static_cast<std::uint32_t>(mPresetNameParamIds[target]));
    return controller != nullptr ? controller->GetDataText() : std::string();
}

void LocalPresetManager::OnParameterChanged(std::uint32_t paramId)
{
    // Called from the parameters' notifications: nothing may leave it.
    DeclarativeUI::GuardGuiCallback(
        "OnParameterChanged", GetListenerName(),
        [&]
        {
            if (paramId == kNoParamId || mGuiHandlers.empty())
                return;
            // Ids are compared as signed numbers, the form in which the list holds them.
            const auto found = std::find(mPresetNameParamIds.begin(), mPresetNameParamIds.end(),
                                         static_cast<std::int32_t>(paramId));
            if (found == mPresetNameParamIds.end())
                return;
            // The position found is the target index: with {-1, 12, 40}, id 40 gives block 2.
            const auto block = static_cast<std::size_t>(found - mPresetNameParamIds.begin());
            const std::string name = GetPresetNameParam(block);
            // A handler may unlink itself (or another) while being told.
            const std::vector<GuiHandler*> handlers = mGuiHandlers;
            // The loop walks the copy, since an erase in mGuiHandlers would invalidate its
            // iterators. The lookup compares pointers without reading through them, so a handler
            // removed meanwhile is skipped; one added meanwhile waits for the next change.
            for (GuiHandler* handler : handlers)
                if (std::find(mGuiHandlers.begin(), mGuiHandlers.end(), handler) != mGuiHandlers.end())
                    handler->OnPresetChanged(block, name);
        });
}

} // namespace Velkaro::JuceVelkaroLib
