#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// A small preset system of its own for a part of the editor. Each
// "controlled-block" of the element is a target: a group of parameters given
// by parameter names and by components whose bound parameters it takes. The
// manager lists the preset files of the installation's root/"Factory", the
// per-user root/"User" and then the installation's root/"User", loads a
// listed preset into a target (one undo transaction), saves a target as a
// user preset and removes user presets; failures leave a code for
// GetErrorMessage and never throw.
//
// A preset file is a "rootnode" document: "protection" (flag "User" or
// "Factory"), "size" (nb-params) and one "param" (id = position in the
// target's parameter list, value = "%f" of the value, or the Base64 of the
// whole data block) per saved parameter.
//
// Preset browsers implement GuiHandler: the manager links them at creation
// and tells them when the preset-name parameter of a target changes. The
// link is kept on both sides and cleared by whichever goes first. GUI
// message thread only.
class LocalPresetManager : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;

    static constexpr const char* kSource = "jucevelkarolib/src/actions/presets/LocalPresetManager";
    static constexpr const char* kLogCategory = "Local Preset Manager";

    class GuiHandler
    {
    public:
        GuiHandler() = default;
        virtual ~GuiHandler();
        GuiHandler(const GuiHandler&) = delete;
        GuiHandler& operator=(const GuiHandler&) = delete;

        // The name shown for a target changed (load, save, or the name
        // parameter was set from elsewhere).
        virtual void OnPresetChanged(std::size_t /*targetIndex*/, const std::string& /*name*/) {}

        // Null until a manager linked itself, and again once it is gone.
        LocalPresetManager* mManager = nullptr;
    };

    // One member of a target: a bound component (or action), or a parameter.
    struct TargetEntry
    {
        DeclarativeUI::IViewControlled* component = nullptr;
        // Set for a GUI component, so a component destroyed before the
        // manager is skipped instead of being read.
        juce::Component::SafePointer<juce::Component> guiComponent;
        bool isGuiComponent = false;
        std::int32_t paramId = -1;
    };

    struct ParamEntry
    {
        std::uint32_t id = 0;
        bool shown = true;
    };

    LocalPresetManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::uint32_t>& paramIds);
    ~LocalPresetManager() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context);

    void ScanPresets();
    std::string GetPresetPathFromIdx(std::size_t index);
    std::string GetPresetNameFromIdx(std::size_t index);
    bool InitParamIdsFromTarget(std::size_t target);
    bool LoadPreset(std::size_t index, std::size_t target);
    bool SavePreset(const std::string& name, std::size_t target, bool refuseExisting);
    bool RemovePreset(std::size_t index);
    std::string GetErrorMessage() const;
    // The text cut or filled with zero bytes to the name parameter's data
    // size, written without notification; nothing for a target without one.
    void SetPresetName(std::size_t target, const std::string& name);
    // The name parameter's text; empty for a target without one.
    std::string GetPresetNameParam(std::size_t target);

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // Unlinks a handler (its destructor does).
    void RemoveHandler(GuiHandler* handler);
    void AddHandler(GuiHandler* handler);

    std::size_t GetPresetCount() const noexcept { return mFactoryPresets.size() + mUserPresets.size(); }
    const std::vector<std::string>& GetFactoryPresets() const noexcept { return mFactoryPresets; }
    const std::vector<std::string>& GetUserPresets() const noexcept { return mUserPresets; }
    const std::vector<std::int32_t>& GetPresetNameParamIds() const noexcept { return mPresetNameParamIds; }
    const std::vector<ParamEntry>& GetParamList() const noexcept { return mParamList; }
    // The installation's root (Factory, and User presets shipped with it):
    // read only. The per-user root holds the User folder presets are saved in.
    const std::string& GetRootPath() const noexcept { return mRootPath; }
    const std::string& GetUserRootPath() const noexcept { return mUserRootPath; }
    std::size_t GetTargetCount() const noexcept { return mTargets.size(); }
    const std::vector<std::vector<TargetEntry>>& GetTargets() const noexcept { return mTargets; }
    std::int32_t GetErrorCode() const noexcept { return mErrorCode; }
    std::size_t GetCurrentTarget() const noexcept { return mCurrentTarget; }
    std::size_t GetCurrentPresetIdx() const noexcept { return mCurrentPresetIdx; }

private:
    // Reads a preset's document; null (and a code) when it cannot.
    const Node* OpenPreset(const std::string& path,
                           const std::unique_ptr<rapidxml::xml_document<char>>& document, std::string& text);
    bool IsPresetValid(const Node& root);
    bool IsFactory(const Node& root);
    void AddTargetEntry(const TargetEntry& entry);
    void ScanFolder(const std::string& folder, const std::string& prefix, std::vector<std::string>& names);
    void ScanRoot(const std::string& folder, std::vector<std::string>& names, bool moveDefaultFirst);
    DeclarativeUI::IParameterController* BoundController(std::uint32_t paramId);
    // The user's own file of a listed user preset, else the bundle's; the
    // user's path when neither exists.
    std::string UserPresetPath(const std::string& name, bool* inBundle) const;
    void LogError(int line, const char* operation, const std::string& message);
    // A slot's load: a failure is logged, never thrown back to the caller.
    void LoadGuarded(std::size_t index, const char* slot);

    std::string mName;
    std::vector<std::vector<TargetEntry>> mTargets;
    std::vector<std::int32_t> mPresetNameParamIds;
    std::string mExtension;
    std::string mRootPath;
    std::string mUserRootPath;
    std::string mHistoryDescription;
    bool mShowSubfolders = false;
    bool mSaveOnlyShownTargets = false;
    bool mSaveAllTargets = false;
    bool mReverseUndo = false;
    std::vector<ParamEntry> mParamList;
    std::int32_t mPrioritaryParam = -1;
    std::vector<std::string> mFactoryPresets;
    std::vector<std::string> mUserPresets;
    std::int32_t mErrorCode = 0;
    std::vector<GuiHandler*> mGuiHandlers;
    std::size_t mCurrentTarget = 0;
    std::size_t mCurrentPresetIdx = 0;
    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
};

// The library's local-preset action element ("localpresetmanager").
void RegisterLocalPresetActionFactories(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
