// The plug-in object's one reader of actions files: it finds a slot's file,
// expands its preprocessing directives, builds every element's action by
// name into the slot's holders, follows includes and owns what it built.

#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/ActionsFileDocument.h"

#include "wrapperlib/src/actions/ModMatrixManager.h"
#include "wrapperlib/src/actions/ParamInfoModifier.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/ParamReseter.h"
#include "wrapperlib/src/actions/ParamSplitter.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"
#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/actions/XMLDataLoader.h"

#include "basictools/Paths.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace Velkaro::WrapperLib
{

namespace
{

constexpr const char* kActionsReaderSource = ActionsFileDocument::kReaderSource;

} // namespace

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

std::int32_t BaseController::TakeChangeOrigin()
{
    return static_cast<std::int32_t>(mListenerIds.Take());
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
        return FindHostParam(id);
    auto& list = mSlots[slot].mVstParameters;
    return index < list.size() ? list[index].get() : nullptr;
}

void BaseController::SelectVoiceLimiterInstrument(std::uint32_t slot, std::uint32_t instrumentId)
{
    if (slot < kSlotCount && mSlotActions[slot].mPolyLimiter != nullptr)
        mSlotActions[slot].mPolyLimiter->SetInstrument(instrumentId);
}

void BaseController::RestoreLockedPresetValues(std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    for (auto& action : mSlotActions[slot].mParamActions)
        if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
            lock->RestoreLockedValues();
}

void BaseController::DestroyParamActions(std::uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    auto& actions = mSlotActions[slot].mParamActions;
    while (!actions.empty())
        actions.pop_back();
    mSamplesPopup.ReleaseSamplesManager(slot);
}

std::string BaseController::GetUserContentFolder() const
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

void BaseController::CreateAndAddAllParamActions(std::uint32_t slot, const std::string& name)
{
    if (slot >= kSlotCount)
    {
        GetLogger().Log("internal", CLog::Error, kActionsReaderSource, ":", __LINE__, " [ ",
                        "CreateAndAddAllParamActions", " ] ", "Bad slot id ", slot);
        return;
    }
    std::string path;
    if (slot == 0)
        path = GetActionsXML();
    else if (!name.empty())
        CSingleton<Resources>::GetInstance()->FindFile(name + "_actions.xml", path, false);
    if (path.empty())
        return;
    try
    {
        ActionsFileDocument file;
        file.Load(path);
        JuceVelkaroLib::DeclarativeUI::SShared shared;
        shared.mSlotIndex = static_cast<std::int32_t>(slot);
        shared.mResourcesFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        mActionsIncludes.Start(path);
        BuildActionsNode(slot, file.mRoot, shared);
        mActionsIncludes.Clear();
    }
    catch (const std::exception& error)
    {
        mActionsIncludes.Clear();
        GetLogger().Log("description", CLog::Error, "[XML] Error on parse file ", path, " : ", error.what());
        throw;
    }
    catch (...)
    {
        mActionsIncludes.Clear();
        GetLogger().Log("description", CLog::Error, "[XML] Error on parse file ", path);
        throw;
    }
}

void BaseController::BuildActionsNode(std::uint32_t slot, const void* nodePointer,
                                      JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr || slot >= kSlotCount)
        return;
    SlotActions& holders = mSlotActions[slot];
    const ParamNameToId nameToId = GetFunParamNameToId(slot);
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const rapidxml::xml_node<char>& element)
        {
            const std::string elementName = xml_tools::NameOf(element);
            const auto append = [&holders](IParamAction* action)
            {
                if (action != nullptr)
                    holders.mParamActions.emplace_back(action);
            };
            if (elementName == "param_info_modifier")
                append(ParamInfoModifier::Create(&element, elementName, nameToId, this, shared));
            else if (elementName == "param_reseter")
                append(ParamReseter::Create(&element, elementName, nameToId, this, shared));
            else if (elementName == "param_linked")
                append(ParamLinked::Create(&element, elementName, nameToId, this, shared));
            else if (elementName == "preset_parameters_lock")
                append(PresetParametersLock::Create(element, elementName, nameToId, this, shared));
            else if (elementName == "modmatrixmanager")
                append(ModMatrixManager::Create(&element, elementName, nameToId, this, shared));
            else if (elementName == "xml_data_loader")
                append(XMLDataLoader::Create(&element, elementName, nameToId, this, shared));
            else if (elementName == "param_splitter")
                append(ParamSplitter::Create(&element, nameToId, this, shared));
            else if (elementName == "samplesmanager")
            {
                std::unique_ptr<SamplesManager> manager(SamplesManager::Create(
                    &element, "SamplesManager", nameToId, this, mSlots[slot].mInstrumentId, true));
                mSamplesPopup.ReleaseSamplesManager(slot);
                holders.mSamplesManager = std::move(manager);
                holders.mSamplesManager->RegisterUserSamplesFolder(GetUserContentFolder());
                if (auto* popup = mSamplesPopup.FindPopup())
                    popup->AddSamplesManager(holders.mSamplesManager.get());
                holders.mSamplesManager->SetPresetManager(mPresetManager.get());
            }
            else if (elementName == "poly_limiter")
            {
                std::unique_ptr<PolyLimiter> limiter(PolyLimiter::Create(&element, slot, this, shared));
                auto& holder = mSlotActions[limiter->GetSlot()].mPolyLimiter;
                if (holder == nullptr)
                    holder = std::move(limiter);
            }
            else if (elementName == "xmlfile_actions")
            {
                const auto* fileName = element.first_attribute("filename");
                UIBuilderUtils::CheckRequiredAttribute(fileName, kActionsReaderSource, __LINE__, "filename",
                                                       "");
                const std::string included = xml_tools::ValueOf(*fileName);
                std::string includedPath;
                if (!CSingleton<Resources>::GetInstance()->FindFile(included, includedPath, true))
                {
                    GetLogger().Log("description", CLog::Error, "[XML] Could not get file: ", included);
                    return;
                }
                // A file that includes itself, directly or through others,
                // would recurse without end.
                const std::string canonical = ActionsIncludeChain::CanonicalOf(includedPath);
                if (mActionsIncludes.Holds(canonical))
                    ThrowCException("[XML] Actions file included in itself: " + includedPath,
                                    {kActionsReaderSource});
                ActionsFileDocument file;
                file.Load(includedPath);
                mActionsIncludes.Enter(canonical);
                BuildActionsNode(slot, file.mRoot, shared);
                mActionsIncludes.Leave();
            }
            else
            {
                std::unique_ptr<IParamAction> action = CreateParamAction(slot, element, shared, nameToId);
                if (action == nullptr)
                    ThrowCException("Unknown action: " + elementName, {kActionsReaderSource});
                holders.mParamActions.push_back(std::move(action));
            }
        },
        UIBuilderUtils::kPublishNumbers | UIBuilderUtils::kForbidArrays);
}

} // namespace Velkaro::WrapperLib
