#pragma once

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class UIBuilder;
}

namespace Velkaro::WrapperLib
{

class PresetManager;

// The instance's preset manager, from initialize to terminate, with the
// preset browser that the GUI XML's "database" element describes. The other
// collaborators are handed its owner (empty before Open and after Close).
// Message thread.
class ControllerPresetSide
{
public:
    ControllerPresetSide();
    ~ControllerPresetSide();

    ControllerPresetSide(const ControllerPresetSide&) = delete;
    ControllerPresetSide& operator=(const ControllerPresetSide&) = delete;

    const std::unique_ptr<PresetManager>& Owner() const { return mPresetManager; }

    // Takes the instance's manager: listener hears of its changes, the
    // presets folder is the user's, the current preset is current's (of the
    // instrument instrumentId), and the usage statistics name the session.
    void Open(std::unique_ptr<PresetManager> manager, JuceVelkaroLib::IPresetManager::IListener& listener,
              const JuceVelkaroLib::PresetDataId& current, std::int32_t instrumentId,
              const std::string& hostName, const std::string& version);
    // The preset browser of guiXml's "database" element, made through
    // createController (database path, instrument names); without a
    // readable GUI XML there is none and the instance goes on without it.
    // Throws CException for an unknown instrument name.
    void CreatePresetBrowser(
        const std::string& guiXml, std::int32_t instrumentId,
        const std::function<void(const std::string&, std::vector<std::string>)>& createController);
    // After the main GUI was built: the browser's filters and results are
    // filled anew for the views the new GUI holds.
    void RefreshPresetBrowserAfterGuiLoad();
    // Hands the browser controller the dialogs of the builder's GUI that
    // stop the keyboard's browsing (null builder: none).
    void SetBrowserBlockingPopups(const JuceVelkaroLib::DeclarativeUI::UIBuilder* builder);
    // Writes the usage statistics, runs beforeRelease, stops listener
    // hearing and frees the manager.
    void Close(JuceVelkaroLib::IPresetManager::IListener& listener,
               const std::function<void()>& beforeRelease);

private:
    std::unique_ptr<PresetManager> mPresetManager;
};

} // namespace Velkaro::WrapperLib
