// The slots' parameter actions: what the actions files build
// (ActionsFileReader) is owned here, with the look-ups the actions make.

#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"
#include "wrapperlib/src/actions/SamplesManager.h"

#include "basictools/Paths.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

#include <exception>
#include <memory>

namespace Velkaro::WrapperLib
{

ParamNameToId BaseController::GetFunParamNameToId(std::uint32_t slot) const
{
    return [this, slot](const std::string& name) -> std::uint32_t
    {
        std::uint32_t id = kUnknownParamId;
        if (slot >= kSlotCount || !mDescProxy.FindFullParamIdByName(slot, name, id))
            return kUnknownParamId;
        return id;
    };
}

// A change origin of its own for a listener that must recognise its
// writes: 10, 12, ... never 0 to 10 again after a wrap.
std::int32_t BaseController::TakeChangeOrigin()
{
    return static_cast<std::int32_t>(mCollab->mListenerIds.Take());
}

BaseParameter* BaseController::FindParameter(std::uint32_t id)
{
    const std::uint32_t slot = ParameterIds::GetSlot(id);
    const std::uint32_t index = ParameterIds::GetIndex(id);
    if (slot >= kSlotCount)
        return nullptr;
    if (ParameterIds::IsInternal(id))
    {
        auto& list = mSlots[slot].mInternalParameters;
        return index < list.size() ? list[index].get() : nullptr;
    }
    if (slot == 0)
        return mCollab->mHostParamTable.Find(id);
    auto& list = mSlots[slot].mVstParameters;
    return index < list.size() ? list[index].get() : nullptr;
}

// The instrument whose voice limits apply in a slot (0: none).
void BaseController::ActionSteps::SelectVoiceLimiterInstrument(BaseController& self, std::uint32_t slot,
                                                               std::uint32_t instrumentId)
{
    if (slot < kSlotCount && self.mCollab->mSlotActions[slot].mPolyLimiter != nullptr)
        self.mCollab->mSlotActions[slot].mPolyLimiter->SetInstrument(instrumentId);
}

// After a preset has been applied to a slot: every preset parameter lock
// of the slot, in list order, writes its locked values back.
void BaseController::RestoreLockedPresetValues(std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    for (auto& action : mCollab->mSlotActions[slot].mParamActions)
        if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
            lock->RestoreLockedValues();
}

// Whether the user has locked values of the slot against preset loads.
bool BaseController::ActionSteps::HasLockedPresetValues(BaseController& self, std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return false;
    for (auto& action : self.mCollab->mSlotActions[slot].mParamActions)
        if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get());
            lock != nullptr && lock->IsLocked())
            return true;
    return false;
}

// Destroys a slot's actions, the last first, while its parameters exist,
// then its samples manager (the voice limiter stays).
void BaseController::DestroyParamActions(std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    auto& actions = mCollab->mSlotActions[slot].mParamActions;
    while (!actions.empty())
        actions.pop_back();
    mCollab->mSamplesPopup.ReleaseSamplesManager(slot);
}

// The folder under which the user's own content (samples) lies.
std::string BaseController::ActionSteps::GetUserContentFolder()
{
    // The user's own samples live beside the user's documents, under the
    // maker's name: "<Documents>/Velkaro/Samples/<instrument>".
    std::string documents;
    if (!GetSpecialFolder(SpecialFolder::Documents, documents))
        return std::string();
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    return documents + "/Velkaro";
}

std::unique_ptr<IParamAction> BaseController::CreateParamAction(std::uint32_t,
                                                                const rapidxml::xml_node<char>&,
                                                                JuceVelkaroLib::DeclarativeUI::SShared&,
                                                                const ParamNameToId&)
{
    return nullptr;
}

// Builds one slot's actions from its actions file (slot 0: the file found
// beside the contents; slots 1 and 2: name + "_actions.xml"). A failure is
// logged with the file's path and passed on; what was built stays.
void BaseController::CreateAndAddAllParamActions(std::uint32_t slot, const std::string& name)
{
    mCollab->mActionsReader.ReadSlotFile(slot, name);
}

void BaseController::BuildActionsNode(std::uint32_t slot, const void* node,
                                      JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    mCollab->mActionsReader.BuildNode(slot, node, shared);
}

} // namespace Velkaro::WrapperLib
