/*
 * Turns a slot's XML actions file into action objects kept in the slots' holders. ReadSlotFile
 * finds and loads the file, starts the include chain and passes the root to the buildNode
 * callback; BuildNode walks a node's children and picks a builder by element name. An
 * xmlfile_actions element loads another document and sends its root through the same callback, so
 * includes nest by recursion. The include chain spans that whole recursion: ReadSlotFile starts
 * and clears it, while ReadIncludedFile adds and removes its own entry.
 */
#include "wrapperlib/src/vst3/collaborators/ActionsFileReader.h"

#include "wrapperlib/src/actions/ModMatrixManager.h"
#include "wrapperlib/src/actions/ParamInfoModifier.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/ParamReseter.h"
#include "wrapperlib/src/actions/ParamSplitter.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"
#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/actions/XMLDataLoader.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/vst3/collaborators/ControllerDescriptionFiles.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/SamplesMissingPopupLink.h"
#include "wrapperlib/src/vst3/tables/ActionsFileDocument.h"

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"

#include <exception>

namespace Velkaro::WrapperLib
{

namespace
{

constexpr const char* kActionsReaderSource = ActionsFileDocument::kReaderSource;

} // namespace

void ActionsFileReader::ReadSlotFile(std::uint32_t slot, const std::string& name)
{
    // The slot indexes arrays of kSlotCount entries later on, so a bad one is logged and dropped
    // before any lookup.
    if (slot >= ParameterIds::kSlotCount)
    {
        GetLogger().Log("internal", CLog::Error, kActionsReaderSource, ":", __LINE__, " [ ",
                        "CreateAndAddAllParamActions", " ] ", "Bad slot id ", slot);
        return;
    }
    std::string path;
    // Slot 0 ignores name. For another slot the name "Foo" looks up "Foo_actions.xml"; an empty
    // name, or a search that leaves path empty, ends in the quiet return below.
    if (slot == 0)
        path = mParts.files.GetActionsXML();
    else if (!name.empty())
        CSingleton<Resources>::GetInstance()->FindFile(name + "_actions.xml", path, false);
    if (path.empty())
        return;
    try
    {
        // rapidxml nodes point into their document's memory, so file has to outlive the whole
        // buildNode call.
        ActionsFileDocument file;
        file.Load(path);
        Shared shared;
        shared.mSlotIndex = static_cast<std::int32_t>(slot);
        shared.mResourcesFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        // Has to come before the build: with the outermost file already in the chain, an include
        // that leads back to it is refused.
        mIncludes.Start(path);
        mCalls.buildNode(slot, file.mRoot, shared);
        mIncludes.Clear();
    }
    catch (const std::exception& error)
    {
        // An exception skips the Leave of the includes still open, so the chain is emptied here
        // before the error is passed on.
        mIncludes.Clear();
        GetLogger().Log("description", CLog::Error, "[XML] Error on parse file ", path, " : ", error.what());
        throw;
    }
    catch (...)
    {
        mIncludes.Clear();
        GetLogger().Log("description", CLog::Error, "[XML] Error on parse file ", path);
        throw;
    }
}

void ActionsFileReader::BuildNode(std::uint32_t slot, const void* nodePointer, Shared& shared)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr || slot >= ParameterIds::kSlotCount)
        return;
    SlotActions& holders = mParts.actions[slot];
    const ParamNameToId nameToId = mCalls.nameToId(slot);
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const rapidxml::xml_node<char>& element)
        {
            const std::string elementName = xml_tools::NameOf(element);
            // Framework names are tried first and createParamAction last, so a product action that
            // reuses a name handled here is not created.
            if (BuildFrameworkAction(slot, element, elementName, nameToId, shared))
                return;
            if (elementName == "samplesmanager")
                BuildSamplesManager(slot, element, nameToId);
            else if (elementName == "poly_limiter")
            {
                // The limiter reports its own slot, which decides the holder instead of the slot
                // being read. The first limiter of a slot stays; a later one is destroyed at the
                // end of this branch.
                std::unique_ptr<PolyLimiter> limiter(
                    PolyLimiter::Create(&element, slot, &mParts.host, shared));
                auto& holder = mParts.actions[limiter->GetSlot()].mPolyLimiter;
                if (holder == nullptr)
                    holder = std::move(limiter);
            }
            else if (elementName == "xmlfile_actions")
                ReadIncludedFile(slot, element, shared);
            else
            {
                std::unique_ptr<IParamAction> action =
                    mCalls.createParamAction(slot, element, shared, nameToId);
                // Null means that no builder knows the name. The throw ends the read of the slot,
                // but actions appended earlier stay in the holders.
                if (action == nullptr)
                    ThrowCException("Unknown action: " + elementName, {kActionsReaderSource});
                holders.mParamActions.push_back(std::move(action));
            }
        },
        UIBuilderUtils::kPublishNumbers | UIBuilderUtils::kForbidArrays);
}

bool ActionsFileReader::BuildFrameworkAction(std::uint32_t slot, const rapidxml::xml_node<char>& element,
                                             const std::string& elementName, const ParamNameToId& nameToId,
                                             Shared& shared)
{
    IParamActionHost* const host = &mParts.host;
    IParamAction* action = nullptr;
    if (elementName == "param_info_modifier")
        action = ParamInfoModifier::Create(&element, elementName, nameToId, host, shared);
    else if (elementName == "param_reseter")
        action = ParamReseter::Create(&element, elementName, nameToId, host, shared);
    else if (elementName == "param_linked")
        action = ParamLinked::Create(&element, elementName, nameToId, host, shared);
    else if (elementName == "preset_parameters_lock")
        action = PresetParametersLock::Create(element, elementName, nameToId, host, shared);
    else if (elementName == "modmatrixmanager")
        action = ModMatrixManager::Create(&element, elementName, nameToId, host, shared);
    else if (elementName == "xml_data_loader")
        action = XMLDataLoader::Create(&element, elementName, nameToId, host, shared);
    else if (elementName == "param_splitter")
        action = ParamSplitter::Create(&element, nameToId, host, shared);
    else
        return false;
    // The holder takes ownership of the raw pointer. A null one adds nothing, yet the name still
    // counts as handled, so the caller does not report an unknown action.
    if (action != nullptr)
        mParts.actions[slot].mParamActions.emplace_back(action);
    return true;
}

void ActionsFileReader::BuildSamplesManager(std::uint32_t slot, const rapidxml::xml_node<char>& element,
                                            const ParamNameToId& nameToId)
{
    SlotActions& holders = mParts.actions[slot];
    std::unique_ptr<SamplesManager> manager(SamplesManager::Create(
        &element, "SamplesManager", nameToId, &mParts.host, mParts.slots[slot].mInstrumentId, true));
    // The popup has to let go of the slot's current manager before the assignment below destroys
    // it. Unlike with the poly limiter, a later samplesmanager element replaces the earlier one.
    mParts.samplesPopup.ReleaseSamplesManager(slot);
    holders.mSamplesManager = std::move(manager);
    holders.mSamplesManager->RegisterUserSamplesFolder(mCalls.userContentFolder());
    if (auto* popup = mParts.samplesPopup.FindPopup())
        popup->AddSamplesManager(holders.mSamplesManager.get());
    // Passes whatever the owner holds at this moment, which is null while no preset manager
    // exists.
    holders.mSamplesManager->SetPresetManager(mParts.presetManager.get());
}

void ActionsFileReader::ReadIncludedFile(std::uint32_t slot, const rapidxml::xml_node<char>& element,
                                         Shared& shared)
{
    const auto* fileName = element.first_attribute("filename");
    UIBuilderUtils::CheckRequiredAttribute(fileName, kActionsReaderSource, __LINE__, "filename", "");
    const std::string included = xml_tools::ValueOf(*fileName);
    std::string includedPath;
    // A missing include is only logged and the elements after it are still built, whereas a cycle
    // throws.
    if (!CSingleton<Resources>::GetInstance()->FindFile(included, includedPath, true))
    {
        GetLogger().Log("description", CLog::Error, "[XML] Could not get file: ", included);
        return;
    }
    // A file that includes itself, directly or through others, would recurse
    // without end.
    const std::string canonical = ActionsIncludeChain::CanonicalOf(includedPath);
    // While A includes B the chain holds A and B, so B including A throws. Once B is finished it
    // has left the chain, so A may include it again, which builds its actions a second time.
    if (mIncludes.Holds(canonical))
        ThrowCException("[XML] Actions file included in itself: " + includedPath, {kActionsReaderSource});
    ActionsFileDocument file;
    file.Load(includedPath);
    // Entered only after the load succeeded, so each entry stands for a file whose nodes are being
    // built. The nested build gets the caller's Shared by reference, not a fresh one.
    mIncludes.Enter(canonical);
    mCalls.buildNode(slot, file.mRoot, shared);
    mIncludes.Leave();
}

} // namespace Velkaro::WrapperLib
