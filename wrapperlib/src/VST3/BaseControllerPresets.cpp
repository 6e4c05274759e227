// The plug-in object's side of presets and preferences: its preset manager,
// values that a preset or the preference file gives to parameters, and
// where the per-slot preference stores (ControllerPreferences) lie in the
// user's configuration folder.
#include "wrapperlib/src/VST3/BaseController.h"

#include <filesystem>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParameterIds.h"
#include "wrapperlib/src/Params/ParameterUndoableChange.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/actions/SamplesManager.h"

namespace Velkaro::WrapperLib
{

void BaseController::SetReservedInternalValue(const std::string& name, std::uint32_t slot, float value)
{
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return;
    std::uint32_t id = 0;
    if (!mDescProxy.FindFullParamIdByName(slot, name, id))
        return;
    ParamValue number(value);
    SetParamValue(InternalOrigin, id, number);
}

std::vector<std::uint32_t> BaseController::GetMidiAssignableParamIds(std::int32_t part)
{
    if (mPresetManager && mPresetManager->GetPresetParamWrapper() != nullptr)
        return mPresetManager->GetMidiAssignableParamIds(part);
    return mMidiMapping.GetMidiAssignableParamIds(part);
}

bool BaseController::SetParamFromPreset(std::uint32_t id, ParamValue value, bool optimize)
{
    const std::uint32_t slot = ParameterIds::GetSlot(id);
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(id);
    BaseParameter* param = GetParameterById(id);
    if (param == nullptr || !ValidateValue(descriptor, id, value))
        return false;
    if (optimize && ParameterUndoableChange::AreSameValues(param->GetValue(), value))
        return true;
    param->StoreValue(value);
    param->SetValue(value, PresetLoadOrigin);
    mParamLinks.NoteLinkCondition(id);
    param->NotifyListeners(value, PresetLoadOrigin);
    PushParamToProcessor(id, value);
    return true;
}

void BaseController::OnPresetLoaded(std::int32_t)
{
    if (mPresetManager)
        mState.SetCurrentPresetId(mPresetManager->GetCurrentPreset().mId);
    mState.SetPresetModified(mPresetManager ? mPresetManager->IsModified() : false);
    if (componentHandler != nullptr && IsInitialized() && !IsApplyingState())
        componentHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
}

void BaseController::CreatePresetSide()
{
    mPresetManager = std::make_unique<PresetManager>(this);
    mPresetManager->AddListener(this);
    try
    {
        mPresetManager->mPresetsRootFolder = JuceVelkaroLib::IPresetManager::GetPresetsFolder();
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("preset", CLog::Error, "No presets folder: ", error.what());
    }
    mPresetManager->SetCurrentPresetId(mState.GetCurrentPresetId(), kThisInstrumentId);
    mPresetManager->SetStatistic("Session", "AppName", "Tavorin");
    mPresetManager->SetStatistic("Session", "HostName", mHostApplicationName);
    mPresetManager->SetStatistic("Session", "Version_Id", kPluginVersion);
    // The samples managers follow the preset manager's loads.
    for (SlotActions& actions : mSlotActions)
        if (actions.mSamplesManager)
            actions.mSamplesManager->SetPresetManager(mPresetManager.get());
    // Preferences live in the user's own configuration folder.
    const std::string base = GetUserConfigFolder() + "Tavorin/";
    mPreferences.PlaceFiles(base);
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        LoadSlotPreferences(slot);
}

void BaseController::CreatePresetBrowserController(const std::string& databasePath,
                                                   std::vector<std::string> instrumentNames)
{
    std::unique_ptr<JuceVelkaroLib::PresetBrowserController> browser =
        mPresetManager->CreatePresetBrowserController(databasePath, std::move(instrumentNames));
    // The factory presets the product ships stay in its resources; the
    // presets folder holds the user's own. Both are known before the manager
    // takes the controller and starts its one update pass over them.
    const std::string shipped = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (!shipped.empty())
        browser->SetShippedPresetsFolder(shipped + "Presets");
    mPresetManager->SetPresetBrowserController(std::move(browser));
}

void BaseController::CreatePresetBrowser()
{
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    xml_tools::Node* root = nullptr;
    try
    {
        if (!mGUIXML.empty())
            root = xml_tools::LoadRootNode(mGUIXML, document, text, true);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("init", CLog::Error, "Error when parsing xml file: ", error.what());
        root = nullptr;
    }
    if (root == nullptr)
    {
        GetLogger().Log("init", CLog::Error, "GUI XML file not found for database initialization ", mGUIXML);
        return;
    }

    std::string databasePath = mPresetManager->mPresetsRootFolder;
    if (!databasePath.empty() && databasePath.back() != '/')
        databasePath += '/';
    databasePath += "db.db3";
    const std::string ownName =
        JuceVelkaroLib::GetInstrumentRowName(static_cast<std::uint32_t>(kThisInstrumentId));
    std::vector<std::string> names;
    if (const xml_tools::Node* database = root->first_node("database"))
    {
        if (const xml_tools::Attribute* listed = database->first_attribute("instruments"))
        {
            std::string list = xml_tools::ValueOf(*listed);
            std::size_t start = 0;
            while (true)
            {
                const std::size_t comma = list.find(',', start);
                const std::string name =
                    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (JuceVelkaroLib::GetInstrumentIdFromTableName(name) == 0 &&
                    JuceVelkaroLib::GetInstrumentIdFromName(name) == 0)
                    ThrowCException("Error: Unknown instrument name '" + name + "' in gui xml. ");
                names.push_back(name);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        else
        {
            if (JuceVelkaroLib::GetInstrumentIdFromTableName(ownName) == 0)
                ThrowCException("Error: Unknown default instrument name '" + ownName +
                                "' for browser config. ");
            names.push_back(ownName);
        }
    }
    else if (!ownName.empty())
        names.push_back(ownName);
    else
        databasePath.clear();

    std::error_code status;
    const bool existed = !databasePath.empty() && std::filesystem::exists(databasePath, status);
    CreatePresetBrowserController(databasePath, std::move(names));
    if (!mPresetManager->HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mPresetManager->GetPresetBrowserController().SetDatabaseExisted(existed);
}

void BaseController::ReleasePresetSide()
{
    // The history's preset changes refer to the manager. A walk resumed on
    // the message thread may be running one of them: the clear waits for it.
    RunOnMessageThread([this] { mUndoSystem.ClearHistory(); });
    for (SlotActions& actions : mSlotActions)
        if (actions.mSamplesManager)
            actions.mSamplesManager->SetPresetManager(nullptr);
    // The browser's timers fire on the message thread and write preferences
    // there (a legacy playlist import records that it ran): the statistics
    // and preference files are written under the message lock, and the
    // manager is freed there, so no timer callback can still be changing
    // what is saved or reading what is freed.
    RunOnMessageThread(
        [this]
        {
            if (mPresetManager)
            {
                mPresetManager->WriteUsageStatistics();
                for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
                    if (mDescProxy.IsSlotMapped(slot))
                        SavePreferences(slot);
                mPresetManager->RemoveListener(this);
            }
            mPresetManager.reset();
        });
}

} // namespace Velkaro::WrapperLib
