#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetPopupMenu.h"
#include "jucevelkarolib/src/presetbrowser/PresetResultRow.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class MessagePopup;
class OkCancelDialog;
class VelkaroDialog;
class PlaylistController;
class PresetBrowserController;
class PresetSavePopup;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
class UIBuilder;
struct SShared;
} // namespace DeclarativeUI

// The kinds of file the toolbar's import tells apart, by the extension
// alone (letter case ignored).
enum class ToolbarImportKind
{
    kPreset,
    kSysex,
    kProject,
    kPlaylistBundle,
};
// ".syx", ".vplst" / ".bsconcert", ".bsplaylist", else a preset file.
ToolbarImportKind ClassifyToolbarImport(const std::string& path);
// The import's file patterns, ";"-separated: the preset pattern, the playlist
// bundle, project and concert bundle patterns, then "*.syx" when sysex banks
// can be converted.
std::string ToolbarImportPatterns(const std::string& presetPattern, bool sysex);

// "%Y%m%d_%Hh%M" of the local time given (the export file names' stamp).
std::string MakeExportTimeStamp(const juce::Time& time = juce::Time::getCurrentTime());

// The preset toolbar of the browser (element "browser_toolbar_preset"): the
// current preset's name with its modified mark, previous and next, save and
// save as, the settings menu (import, export, window size, help), and the
// preset list of the name button. It turns the preset manager's
// notifications into named signals for the GUI description.
//
// One toolbar is the main one (slot 0); a toolbar of part n of a multi
// preset (slot n) shows that part and has no children of its own.
//
// Menus and file choosers are asynchronous: their answer arrives later and
// is dropped when the toolbar went away meanwhile; whatever they need is
// looked up again when they answer. Nothing thrown leaves a click, a timer,
// a slot or a menu answer (logged). GUI message thread only.
class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public SavePopupListener,
                             public juce::MultiTimer
{
public:
    static constexpr const char* kElement = "browser_toolbar_preset";
    static constexpr const char* kPresetNameButton = "Toolbar_Preset_Preset";
    static constexpr const char* kSettingsButton = "Toolbar_Settings_Button";
    static constexpr const char* kNextButton = "Toolbar_Preset_Next";
    static constexpr const char* kPreviousButton = "Toolbar_Preset_Previous";
    static constexpr const char* kBanner = "Toolbar_banner";
    static constexpr const char* kPlaylistBundleExtension = ".bsplaylist";
    // The instrument ids of the product's own presets and of the player's.
    static constexpr uint32_t kToolbarOwnInstrument = 53;
    static constexpr uint32_t kToolbarPlayerInstrument = 60;
    static constexpr const char* kCorruptedFilesMessage =
        "Some critical files are corrupted. Please reinstall your plugin.";
    // The glyphs of the icon font prepared for the toolbar's menus, in the
    // order of mMenuIcons.
    static constexpr std::array<juce::juce_wchar, 12> kMenuIconGlyphs = {
        0xEA1C, 0xEA1C, 0xEA1A, 0xEA1B, 0xEA1B, 0xEA12, 0xE90E, 0xE914, 0xE90F, 0xE982, 0xEA12, 0xE9F5};
    // Timer 0 loads the preset a burst of steps ended on, 10 ms after the
    // last one.
    static constexpr int kReloadTimer = 0;
    static constexpr int kReloadTimerMs = 10;
    // The fixed ids of the settings menu; the bank, resolution, help and
    // custom ids follow from kFirstBankItem on.
    enum SettingsItem : int
    {
        kItemSave = 1,
        kItemSaveAs = 2,
        kItemNewPreset = 3,
        kItemImport = 4,
        kItemExportPreset = 5,
        kItemAudioSettings = 6,
        kItemAbout = 7,
        kItemTutorials = 9,
        kItemSoundDesignMode = 11,
        kItemSoundDesignWindow = 12,
        kItemTutoEditorWindow = 13,
        kItemZoomIn = 15,
        kItemZoomOut = 16,
        kFirstBankItem = 17,
    };

    // The tool windows the settings menu opens are made elsewhere (the
    // tutorial and sound-design tools); the composition root hands their
    // makers in. Given the preset manager, the shortcut-hint flag and the
    // main display's size, and the callback that the window's close button
    // calls: it forgets and deletes the window once the click is over.
    enum class ToolWindow
    {
        kSoundDesign,
        kTutoEditor,
    };
    // The builder of the GUI the toolbar belongs to may be null; the
    // tutorial editor picks its engine, overlay and component table there.
    using ToolWindowMaker = std::function<std::unique_ptr<juce::Component>(
        IPresetManager&, bool showHints, int width, int height, std::function<void()> onClose,
        DeclarativeUI::UIBuilder* builder)>;
    static void SetToolWindowMaker(ToolWindow kind, ToolWindowMaker maker);

    BrowserToolbarPreset(const std::string& name, IPresetManager& manager, const std::string& extension = {},
                         bool showShortcutHints = false, int host = 0, unsigned slot = 0);
    ~BrowserToolbarPreset() override;

    // The factory of the element; the GUI must give it the preset manager.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // The attributes both toolbars read.
    void ReadToolbarAttributes(const Node* node, DeclarativeUI::SShared& shared);
    // Either toolbar of an element: make is handed the element's file
    // extension once the GUI has given the preset manager, then the toolbar
    // reads its attributes.
    using ToolbarMaker = std::function<std::unique_ptr<BrowserToolbarPreset>(const std::string& extension)>;
    static std::unique_ptr<DeclarativeUI::SmartComponent>
    CreateOfElement(const char* element, const Node* node, const std::string& name,
                    DeclarativeUI::SShared& shared, const ToolbarMaker& make);

    // Finds the four buttons (CException "Missing at least one mandatory
    // button" when one is missing) and the optional banner; main toolbar
    // only.
    void UpdateAfterChildrenLoading() override;
    // Finds the save popup and the message popup (runtime errors when
    // missing); main toolbar only. Then shows the current preset.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    // The buttons' clicks.
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // --- the preset manager's notifications -------------------------------
    void PresetManagerChanged() override { RefreshAll(); }
    void CurrentPresetChanged() override;
    void CurrentPresetRestored() override { OnPresetLoaded(); }
    void PresetLoadingEnded() override { OnPresetLoaded(); }
    void PresetSelected(const PresetDataId& id, int slot, int index) override;
    void PresetManagerGone(IPresetManager& manager) override;

    virtual void RefreshAll();
    virtual void OnPresetLoaded();
    virtual void OnAllPresetsLoaded() { mPresetLoadedAllDone(); }
    // The name display after a change notification (see the .cpp).
    virtual void OnCurrentPresetChanged(const PresetDataId& id, int partIndex, int secondIndex);
    // The outcome of a preset load: 0 loaded, otherwise the preset loader's
    // code, which is kept until the next load, logged and shown with the
    // file's path (when given).
    void OnPresetLoadResult(int code, const std::string& path = {});
    // Says that a load replaced the unsaved edits of the preset named, and
    // that UNDO brings them back (only while the toolbar is visible).
    void ShowEditsNotKept(const std::string& presetName);
    // What the popup of a failed load (a preset loader's code) says; the
    // file on a line of its own after it, when given: a preset file of the
    // presets root as its name and bank ("Lead" in the user bank "Mine"),
    // any other by its path.
    static std::string LoadFailureText(int code, const std::string& path = {},
                                       const std::string& presetsRoot = {});
    int GetLastLoadResult() const { return mLastLoadResult; }
    virtual void EmitCurrentPresetName();
    // Runs at the end of every load, once the name went out.
    virtual void AfterPresetLoaded() {}
    // Given the element's "instruments-img-path", resolved, when it has one.
    virtual void SetInstrumentsImagePath(const std::string& /*path*/) {}
    // The identity the toolbar shows: part n's for a part toolbar whose
    // preset has n parts, else the current preset's.
    PresetDataId GetToolbarPresetId() const;
    // The text the name button shows for name within width pixels of font:
    // cut at the end, "..." and the mark when it does not fit.
    static std::string FitPresetName(const std::string& name, const std::string& mark, const juce::Font& font,
                                     int width);

    // --- previous and next --------------------------------------------------
    virtual bool HandleNextPreset() { return false; }
    virtual bool HandlePreviousPreset() { return false; }
    void StepPreset(bool next);
    // Shows the browser's selection at once and loads it when the reload
    // timer expires; each call starts the timer anew.
    void ReloadAfterStep();
    void timerCallback(int timerId) override;
    // Slot "NewPresetToLoad".
    void LoadPresetFromSlot(const std::string& path, int slot);
    const std::string& GetPendingPresetPath() const { return mPendingPresetPath; }

    // --- saving ---------------------------------------------------------------
    // Saves the current preset (partIndex 0) or part partIndex in place
    // when that is allowed, else opens the save popup.
    void SavePreset(bool saveAs, int partIndex);
    // Save as a menu offers it: through what the GUI connects to "Save",
    // else in place.
    void SaveCurrentPreset();
    void OnSaveValidated(const PresetDataId& id) override;
    void OnSavePopupClosed() override;
    int GetSavedPartIndex() const { return mSavedPartIndex; }
    // The preset information panel's menu; its answer goes to
    // HandlePresetInfoMenuResult.
    void OpenPresetInfoMenu();
    void BuildPresetInfoMenu(juce::PopupMenu& menu);
    void HandlePresetInfoMenuResult(int result);
    // Asks, with Ok and Cancel, before DeleteCurrentPreset deletes the
    // toolbar's preset; a factory preset is refused outside sound design.
    void ConfirmDeleteCurrentPreset();
    bool DeleteCurrentPreset(const PresetDataId& id);
    // The same question for the preset stored at path (the toolbar's own
    // preset's file when path is empty).
    void ConfirmDeletePreset(const PresetDataId& id, const std::string& path);
    bool DeletePresetFile(const PresetDataId& id, const std::string& path);
    // The menu of a result row's preset (a right-click on the row), which
    // loads nothing: Save and Save As when the row is the current preset,
    // Rename Preset and Delete Preset where the preset may be changed (a
    // user preset, or any in sound design), Add Preset To Playlist. Each
    // choice acts on the row as it was when the menu opened.
    void OpenPresetRowMenu(int row);
    // False when row is no result row; the row is kept for the answer.
    bool BuildPresetRowMenu(int row, juce::PopupMenu& menu);
    void HandlePresetRowMenuResult(int result);
    // The naming dialog of Rename Preset, and its Ok: the browser renames
    // the preset in its bank, a refusal is shown under "Operation canceled".
    OkCancelDialog& BuildRenamePresetDialog();
    bool OnRenamePresetConfirmed(VelkaroDialog& dialog);
    OkCancelDialog* GetRenamePresetDialog() const noexcept { return mRenamePresetDialog.get(); }
    static constexpr const char* kRenamePresetField = "presetRename";
    static constexpr int kItemRenamePreset = 7;

    // --- settings menu ------------------------------------------------------
    void ShowSettingsMenu();
    // Builds the menu; P banks and R resolutions go to counts.
    void BuildSettingsMenu(juce::PopupMenu& menu, std::vector<std::string>& banks);
    void HandleSettingsMenuResult(int result, const std::vector<std::string>& banks);
    // What the settings menu's answer runs: the toggle of the settings
    // button goes off, and the result is handled only while the toolbar
    // lives.
    std::function<void(int)> MakeSettingsMenuAnswer(std::vector<std::string> banks);
    virtual void AddCustomMenuItems(int /*firstFreeId*/, juce::PopupMenu& /*menu*/) {}
    virtual void HandleCustomMenuItem(int /*firstFreeId*/, int /*chosenId*/) {}
    virtual void BeforeNewPreset() {}
    void OpenToolWindow(ToolWindow kind);
    juce::Component* GetToolWindow(ToolWindow kind) const;
    // Deletes the tool window of that kind, if any.
    void CloseToolWindow(ToolWindow kind);
    // Detaches the tutorial editor from the builder's components, then
    // deletes its window.
    void CloseTutoEditorWindow();
    // Base address of the web pages of the help menu, the product's own
    // pages unless set; empty opens none.
    void SetWebPageAddress(std::string address) { mWebPageAddress = std::move(address); }
    // The address a help item opens ("" when there is no base address).
    std::string GetHelpPageAddress(bool faq) const;

    // --- import and export ------------------------------------------------
    // Asks for a file, then ImportFile.
    void Import(const std::string& pattern);
    // Imports one chosen file by its kind; true on success (the popup tells
    // the user either way).
    bool ImportFile(const std::string& path);
    // Every playlist of the bundle into the instrument's playlists.
    static bool ImportPlaylistBundle(PlaylistController& playlists, const std::string& bundlePath);
    void onExportPreset();
    void onExportPack(const std::string& pack);
    // The writes behind the dialogs, given the chosen file.
    bool ExportPresetTo(const juce::File& chosen);
    bool ExportPackTo(const std::string& pack, const juce::File& chosen);
    // The proposed names, without folder.
    std::string GetExportPresetFileName(const juce::Time& time) const;
    // The file an export writes for the one chosen: the chosen name with the
    // preset extension after it when it does not end with that already.
    juce::File ExportTarget(const juce::File& chosen) const;
    std::string GetExportPackFileName(const std::string& pack, const juce::Time& time) const;
    const juce::File& GetLastFolder() const { return mLastFolder; }

    // --- the name button's preset list ------------------------------------
    virtual void OpenPresetList();
    // The menu OpenPresetList shows, the loaded preset ticked; false without
    // a browser's database to list from.
    bool BuildPresetList(juce::PopupMenu& menu);
    void HandlePresetListChoice(int result);
    const PresetPopupMenu& GetPresetPopupMenu() const { return mPresetPopupMenu; }

    // Emits "TutoClicked".
    void OnTutorialClicked() { mTutoClicked(); }

    IPresetManager& GetPresetManager() const { return mManager; }
    unsigned GetSlot() const { return mSlot; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    bool IsInlineDelete() const { return mInlineDelete; }
    bool IsSaveEnabled() const { return mEnableSave; }
    bool IsSelectAfterImport() const { return mSelectAfterImport; }
    bool IsPlaylistIOShown() const { return mShowPlaylistIO; }
    const std::string& GetPresetFilePattern() const { return mPresetFilePattern; }
    Button* GetPresetNameButton() const { return mPresetNameButton; }
    Button* GetSettingsButton() const { return mSettingsButton; }
    Button* GetNextButton() const { return mNextButton; }
    Button* GetPreviousButton() const { return mPreviousButton; }
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    PresetSavePopup* GetSavePopup() const;
    void SetUIBuilder(DeclarativeUI::UIBuilder* builder) { mUIBuilder = builder; }
    // The icons prepared for the menus (glyphs of kMenuIconGlyphs in the
    // look-and-feel's icon font once the children are loaded).
    const std::array<juce::DrawableText, 12>& GetMenuIcons() const { return mMenuIcons; }

protected:
    // The browser controller; std::runtime_error "The preset Browser
    // Controller hasn't been created yet" while there is none.
    PresetBrowserController& RequireBrowser() const;
    // Runs work, logging what it throws: nothing leaves a GUI callback.
    void Guarded(const char* what, const std::function<void()>& work) noexcept;
    // Opens mFileChooser with flags; once the musician answers, and while the
    // toolbar still exists, closes the wait popup on a cancel or hands the
    // chosen file to onChosen, guarded under the name what.
    void ChooseFileThen(const char* what, int flags, std::function<void(const juce::File&)> onChosen);
    void ShowError(const std::string& message);
    // A finished export says where its file went.
    void ShowExported(const std::string& title, const juce::File& target);
    void ShowWaitPopup(const std::string& title, const std::string& message);
    void ClosePopup();
    void ResetBannerImages();
    // The menu is shown for the button (at least as wide), toggled on while
    // it is open, in at most maxColumns columns when that is above 0; the
    // answer runs only while the toolbar lives.
    void ShowMenuAsync(juce::PopupMenu menu, Button* anchor,
                       std::function<void(BrowserToolbarPreset&, int)> answer, int maxColumns = 0);
    static juce::PopupMenu::Options MenuOptions(Button* anchor, int maxColumns);
    std::function<void(int)> MakeMenuAnswer(Button* anchor,
                                            std::function<void(BrowserToolbarPreset&, int)> answer);

    IPresetManager& mManager;
    bool mManagerGone = false;
    unsigned mSlot = 0;
    Button* mPresetNameButton = nullptr;
    Button* mSettingsButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    DeclarativeUI::SmartComponent* mBanner = nullptr;
    std::string mBannerImageName;
    MessagePopup* mMessagePopup = nullptr;
    // The row the row menu was opened for, and the rename dialog it opened.
    PresetResultRow mMenuRow;
    std::unique_ptr<OkCancelDialog> mRenamePresetDialog;
    // The popup may go first when the GUI is torn down.
    juce::Component::SafePointer<PresetSavePopup> mSavePopup;
    std::string mPendingPresetPath;
    int mSavedPartIndex = 0;
    bool mInlineDelete = false;
    bool mAudioSettingsEnabled = false;
    juce::File mLastFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    bool mEnableSave = true;
    bool mSelectAfterImport = true;
    std::string mExtension;
    std::string mPresetFilePattern;
    std::string mPlaylistFilePattern;
    PresetPopupMenu mPresetPopupMenu;
    std::array<juce::DrawableText, 12> mMenuIcons;
    DeclarativeUI::UIBuilder* mUIBuilder = nullptr;
    bool mShowPlaylistIO = true;
    bool mShowShortcutHints = false;
    int mHost = 0;
    std::string mWebPageAddress;
    std::unique_ptr<juce::Component> mSoundDesignWindow;
    std::unique_ptr<juce::Component> mTutoEditorWindow;
    std::unique_ptr<juce::FileChooser> mFileChooser;
    int mLastLoadResult = 0;
    // The start signal of the load under way, whose stop must match it:
    // by the time the preset is loaded the loader has let it go.
    enum class LoadStart
    {
        kNone,
        kSingle,
        kMulti,
    };
    LoadStart mLoadStarted = LoadStart::kNone;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mCustomItemClicked;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mLoadAnyPreset;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mLoadPresetFromPlaylist;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mLoadPreset;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mLoadPresetMulti;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mChangeCurrentPresetName;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mChangeCurrentPresetMultiName;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mStartLoadPresetMulti;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mStopLoadPresetMulti;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mStartLoadPreset;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mStopLoadPreset;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenAudioSettings;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenAbout;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mImportSuccessful;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSave;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mSaveDone;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTutoClicked;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mZoomIn;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mZoomOut;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mPresetLoadedAllDone;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mDeletePreset;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mPresetAddedToPlaylist;

private:
    static std::string LoadFailureReason(int code);
    bool IsPendingMultiWhole() const;
};

// The reduced toolbar (element "simple_browser_toolbar_preset"): its name
// button filters the browser's results by one bank or one type, or clears
// the filter, or (with "inline-delete") deletes the current preset.
class SimpleBrowserToolbarPreset : public BrowserToolbarPreset
{
public:
    static constexpr const char* kElement = "simple_browser_toolbar_preset";
    using BrowserToolbarPreset::BrowserToolbarPreset;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void OpenPresetList() override;
    // The menu and its answer; banks and types are those the menu listed.
    void BuildFilterMenu(juce::PopupMenu& menu, std::vector<std::string>& banks,
                         std::vector<std::string>& types);
    void HandleFilterMenuResult(int result, const std::vector<std::string>& banks,
                                const std::vector<std::string>& types);
    int GetFilterMode() const { return mFilterMode; }
    // Where and how wide the filter menu opens: on the name button, in at
    // most kFilterMenuColumns columns.
    juce::PopupMenu::Options GetFilterMenuOptions() const
    {
        return MenuOptions(mPresetNameButton, kFilterMenuColumns);
    }
    static constexpr int kDeleteCurrentItem = -2;
    static constexpr int kFilterMenuColumns = 5;

private:
    int mFilterMode = 0;
};

void RegisterBrowserToolbarPresetFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
