// The instance's preset manager and the preset browser the GUI describes.
#include "wrapperlib/src/vst3/collaborators/ControllerPresetSide.h"

#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace Velkaro::WrapperLib
{

// Holds the preset manager from Open to Close and sets up its preset browser from the GUI's XML.
// Open has to come first, because CreatePresetBrowser uses the manager without testing for it. The
// browser controller itself is made by the createController callback, which must leave it attached
// to the manager. The refresh and popup calls may come at any stage and do nothing while the
// manager or its browser is absent.
ControllerPresetSide::ControllerPresetSide() = default;

ControllerPresetSide::~ControllerPresetSide() = default;

void ControllerPresetSide::Open(std::unique_ptr<PresetManager> manager,
                                JuceVelkaroLib::IPresetManager::IListener& listener,
                                const JuceVelkaroLib::PresetDataId& current, std::int32_t instrumentId,
                                const std::string& hostName, const std::string& version)
{
    mPresetManager = std::move(manager);
    // Close has to be given this same listener, since it removes the one it is passed.
    mPresetManager->AddListener(&listener);
    try
    {
        // A failure here is only logged: the root folder keeps the value it had, and the rest of
        // the set-up goes on.
        mPresetManager->mPresetsRootFolder = JuceVelkaroLib::IPresetManager::GetPresetsFolder();
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("preset", CLog::Error, "No presets folder: ", error.what());
    }
    mPresetManager->SetCurrentPresetId(current, instrumentId);
    mPresetManager->SetStatistic("Session", "AppName", "Tavorin");
    mPresetManager->SetStatistic("Session", "HostName", hostName);
    mPresetManager->SetStatistic("Session", "Version_Id", version);
}

void ControllerPresetSide::CreatePresetBrowser(
    const std::string& guiXml, std::int32_t instrumentId,
    const std::function<void(const std::string&, std::vector<std::string>)>& createController)
{
    // The document and its text are declared outside the try block because root, a plain pointer,
    // is still used after it.
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    xml_tools::Node* root = nullptr;
    try
    {
        if (!guiXml.empty())
            root = xml_tools::LoadRootNode(guiXml, document, text, true);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("init", CLog::Error, "Error when parsing xml file: ", error.what());
        root = nullptr;
    }
    // Reached for an empty path as well as for a failed parse. The call then ends without an
    // exception and without asking for a browser.
    if (root == nullptr)
    {
        GetLogger().Log("init", CLog::Error, "GUI XML file not found for database initialization ", guiXml);
        return;
    }

    std::string databasePath = mPresetManager->mPresetsRootFolder;
    // Root folders "p" and "p/" both lead to "p/db.db3".
    if (!databasePath.empty() && databasePath.back() != '/')
        databasePath += '/';
    databasePath += "db.db3";
    const std::string ownName =
        JuceVelkaroLib::GetInstrumentRowName(static_cast<std::uint32_t>(instrumentId));
    std::vector<std::string> names;
    // A database node with a list names the instruments itself; without a list it stands for the
    // instance's own instrument. With no node the own name is used if there is one, otherwise the
    // path is cleared and the callback gets an empty path and no names.
    if (const xml_tools::Node* database = root->first_node("database"))
    {
        if (const xml_tools::Attribute* listed = database->first_attribute("instruments"))
        {
            std::string list = xml_tools::ValueOf(*listed);
            std::size_t start = 0;
            // For "A,B" the first pass takes "A" and moves start to 2, and the second takes "B"
            // and stops. Blanks are kept, so "A, B" looks up " B". An empty list or a trailing
            // comma yields an empty name, which goes through the same lookup.
            while (true)
            {
                const std::size_t comma = list.find(',', start);
                const std::string name =
                    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // Either lookup may recognise the name. One unknown name ends the whole set-up
                // before createController is called.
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
    // Asked before createController, which may itself create the file and so hide that it was new.
    // With the error code, a failed check counts as not existing instead of throwing.
    const bool existed = !databasePath.empty() && std::filesystem::exists(databasePath, status);
    createController(databasePath, std::move(names));
    // The callback returns nothing, so its success can only be seen on the manager.
    if (!mPresetManager->HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mPresetManager->GetPresetBrowserController().SetDatabaseExisted(existed);
}

void ControllerPresetSide::RefreshPresetBrowserAfterGuiLoad()
{
    // A browser still filling its index refreshes itself when it is done.
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
        return;
    JuceVelkaroLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    if (browser.IsInitialisingDatabase())
        return;
    // Favourites, recent presets or the user's own: the list shows what the
    // musician asked for, which a refresh would replace.
    const auto& options = browser.GetResultOptions();
    if (options.mFavoritesOnly || options.mRecentlyOpenedOnly || options.mUserPresetsOnly)
        return;
    browser.UpdateSmartFilledControllers(false);
    browser.UpdateResults(true, true);
}

void ControllerPresetSide::SetBrowserBlockingPopups(const JuceVelkaroLib::DeclarativeUI::UIBuilder* builder)
{
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
        return;
    // The save dialog and the message box are modal over the browser: while
    // either shows, the keyboard must not load presets behind it.
    juce::Component* saveDialog = nullptr;
    juce::Component* messageBox = nullptr;
    if (builder != nullptr)
    {
        // A component that is not found, or is of another type, gives null here.
        saveDialog = dynamic_cast<JuceVelkaroLib::PresetSavePopup*>(
            builder->FindComponent(JuceVelkaroLib::PresetSavePopup::kName));
        messageBox = dynamic_cast<JuceVelkaroLib::MessagePopup*>(
            builder->FindComponent(JuceVelkaroLib::MessagePopup::kName));
    }
    // This runs without a builder too, passing two nulls, so the browser is not left with popups
    // of a GUI that is gone.
    mPresetManager->GetPresetBrowserController().SetBlockingPopups(saveDialog, messageBox);
}

void ControllerPresetSide::Close(JuceVelkaroLib::IPresetManager::IListener& listener,
                                 const std::function<void()>& beforeRelease)
{
    // The statistics and beforeRelease come first because both run while the manager still exists
    // and the listener is still registered. On a second Close the manager is null, so
    // beforeRelease is not called again.
    if (mPresetManager)
    {
        mPresetManager->WriteUsageStatistics();
        beforeRelease();
        mPresetManager->RemoveListener(&listener);
    }
    mPresetManager.reset();
}

} // namespace Velkaro::WrapperLib
