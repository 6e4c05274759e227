// The preset toolbar's menus: the preset's information menu and the settings
// menu, how a menu opens under its button, and what each choice does.
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/preset/PresetLoader.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

// Fills the menu for the preset now loaded. The item numbers are the contract with
// HandlePresetInfoMenuResult, and BuildPresetRowMenu reuses 5 and 6 for the same actions, so a
// number changed here has to change in both answer handlers.
void BrowserToolbarPreset::BuildPresetInfoMenu(juce::PopupMenu& menu)
{
    PresetBrowserController& browser = RequireBrowser();
    const PresetDataId& id = mManager.GetCurrentPreset().mId;
    // A factory preset can normally only be saved under a new name. Sound design mode lifts that,
    // and so does a nonzero mPlaylistPreset. Save and Delete depend on this, while Save As is
    // offered in every case.
    const bool canSave = mManager.IsSoundDesignMode() || !id.mIsFactory || id.mPlaylistPreset != 0;
    if (canSave)
        menu.addItem(1, "Save");
    menu.addItem(2, "Save As");
    if (canSave && !id.mMadeFromSingle)
        menu.addItem(5, "Delete Preset");
    ProjectController& projects = browser.GetProjectController();
    const std::vector<std::string> list = projects.GetProjectList();
    // The controller is asked for only after HasPlaylistController has said yes, so the order of
    // these tests matters. The entry also needs a current project that is in the project list, and
    // at least one playlist to add to.
    if (browser.HasPlaylistController() &&
        std::find(list.begin(), list.end(), projects.GetCurrentProjectName()) != list.end() &&
        browser.GetPlaylistController().GetPlaylistCount() > 0)
        menu.addItem(6, "Add Preset To Playlist");
}

void BrowserToolbarPreset::OpenPresetInfoMenu()
{
    juce::PopupMenu menu;
    BuildPresetInfoMenu(menu);
    ShowMenuAsync(std::move(menu), nullptr,
                  [](BrowserToolbarPreset& self, int result) { self.HandlePresetInfoMenuResult(result); });
}

void BrowserToolbarPreset::HandlePresetInfoMenuResult(int result)
{
    switch (result)
    {
    case 1:
        SaveCurrentPreset();
        break;
    case 2:
        SavePreset(true, 0);
        break;
    case 5:
    {
        // Listeners of mDeletePreset run arbitrary code and may destroy the toolbar, so the
        // pointer is taken before the signal and tested after it. Without the test the
        // confirmation would run on a dead object.
        const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        mDeletePreset();
        if (self != nullptr)
            ConfirmDeleteCurrentPreset();
        break;
    }
    case 6:
        RequireBrowser().GetPlaylistController().AddPresetsToPlaylist({mManager.GetCurrentPresetData()}, -1,
                                                                      -1);
        mPresetAddedToPlaylist();
        break;
    // No item uses 0, the number JUCE reports for a menu closed without a choice, so a dismissed
    // menu ends here and does nothing.
    default:
        break;
    }
}

// Shared by the information menu and the settings menu. Once something is connected to mSave, the
// connected code does the whole save and SavePreset is not called from here.
void BrowserToolbarPreset::SaveCurrentPreset()
{
    // A GUI that connects nothing to "Save" still saves.
    if (mSave.empty())
        SavePreset(false, 0);
    else
        mSave(1);
}

void BrowserToolbarPreset::ConfirmDeleteCurrentPreset()
{
    ConfirmDeletePreset(GetToolbarPresetId(), std::string());
}

// Asks before deleting and leaves the deletion to the Ok button. An empty path means that the file
// is looked up from the id when the deletion runs; the row menu passes the path it has already
// found.
void BrowserToolbarPreset::ConfirmDeletePreset(const PresetDataId& id, const std::string& path)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    // The information menu also offers Delete for a factory preset with a nonzero mPlaylistPreset,
    // so the refusal is decided here, at the one place both menus pass through. In this branch no
    // button deletes.
    if (id.mIsFactory && !mManager.IsSoundDesignMode())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected preset");
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
    }
    else
    {
        mMessagePopup->SetMessage("Are you sure you want to delete preset " + id.mName + "?");
        juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        // The callback owns copies of id and path. The references may point into mMenuRow, which
        // the next row menu overwrites, and the question must still apply to the preset it named.
        mMessagePopup->SetButton(
            0, "Ok",
            [self, id, path]
            {
                if (self != nullptr)
                    self->DeletePresetFile(id, path);
                return true;
            },
            true, true);
        mMessagePopup->SetButton(
            1, "Cancel", [] { return true; }, true, true);
    }
    mMessagePopup->Show("delete");
}

bool BrowserToolbarPreset::DeleteCurrentPreset(const PresetDataId& id)
{
    return DeletePresetFile(id, std::string());
}

bool BrowserToolbarPreset::DeletePresetFile(const PresetDataId& id, const std::string& path)
{
    Guarded("DeleteCurrentPreset",
            [&]
            {
                PresetBrowserController& browser = RequireBrowser();
                // The path given by the caller wins; the lookup by id is made only for an empty
                // one. The results are refreshed after the deletion, since a refresh made earlier
                // would still list the preset.
                browser.DeletePresetAtPath(path.empty() ? browser.GetPresetFilePath(id, true) : path);
                browser.UpdateResults(true, true);
            });
    return true;
}

// --- the menu of a result row ------------------------------------------------

bool BrowserToolbarPreset::BuildPresetRowMenu(int row, juce::PopupMenu& menu)
{
    // Prepares the menu of one result row and remembers that row in mMenuRow for the answer.
    // Returns false, with the menu and mMenuRow untouched, when the row does not exist.
    PresetBrowserController& browser = RequireBrowser();
    const std::vector<PresetResultRow>& rows = browser.GetResultRows();
    // The sign is tested before the cast, because -1 converted to size_t becomes a huge number.
    // With 10 rows, 0 to 9 are accepted and 10 is refused.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return false;
    // A copy, not a reference or an index: the menu answers later, when the result list may have
    // been rebuilt or reordered. The delete, playlist and rename actions all work on this copy.
    mMenuRow = rows[static_cast<std::size_t>(row)];
    if (mMenuRow.mPath.empty())
        mMenuRow.mPath = browser.GetPresetFilePath(mMenuRow.mId, true);
    const PresetDataId& id = mMenuRow.mId;
    const PresetDataId& current = mManager.GetCurrentPreset().mId;
    // The row counts as the loaded preset when name, pack, factory flag and instrument agree.
    // Other fields of the id are not compared.
    const bool isCurrent = id.mName == current.mName && id.mPackName == current.mPackName &&
                           id.mIsFactory == current.mIsFactory && id.mInstrumentId == current.mInstrumentId;
    // Stricter than the rule of the information menu: a nonzero mPlaylistPreset does not make a
    // factory preset changeable here.
    const bool mayChange = mManager.IsSoundDesignMode() || !id.mIsFactory;
    if (isCurrent)
    {
        // Save and Save As act on the loaded preset, so they are offered only when the row is that
        // preset. Any other row gets just the items that work on mMenuRow.
        BuildPresetInfoMenu(menu);
        if (mayChange)
            menu.addItem(kItemRenamePreset, "Rename Preset");
        return true;
    }
    if (mayChange)
    {
        menu.addItem(kItemRenamePreset, "Rename Preset");
        menu.addItem(5, "Delete Preset");
    }
    ProjectController& projects = browser.GetProjectController();
    const std::vector<std::string> list = projects.GetProjectList();
    if (browser.HasPlaylistController() &&
        std::find(list.begin(), list.end(), projects.GetCurrentProjectName()) != list.end() &&
        browser.GetPlaylistController().GetPlaylistCount() > 0)
        menu.addItem(6, "Add Preset To Playlist");
    return true;
}

void BrowserToolbarPreset::OpenPresetRowMenu(int row)
{
    juce::PopupMenu menu;
    // A row can end up with no items at all, for instance a factory preset that is not loaded,
    // outside sound design mode and with no playlist. An empty menu is then not opened.
    if (!BuildPresetRowMenu(row, menu) || menu.getNumItems() == 0)
        return;
    ShowMenuAsync(std::move(menu), nullptr,
                  [](BrowserToolbarPreset& self, int result) { self.HandlePresetRowMenuResult(result); });
}

// Answers the row menu from mMenuRow. Saving goes on to the information menu's handler, because
// those items appear only when the row is the loaded preset; deleting and adding to a playlist
// must not go there, as that handler works on the loaded preset.
void BrowserToolbarPreset::HandlePresetRowMenuResult(int result)
{
    switch (result)
    {
    case 1:
    case 2:
        HandlePresetInfoMenuResult(result);
        break;
    case 5:
    {
        const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        mDeletePreset();
        if (self != nullptr)
            ConfirmDeletePreset(mMenuRow.mId, mMenuRow.mPath);
        break;
    }
    case 6:
    {
        // The row need not be the loaded preset, so its data is read from its file. If that fails
        // the playlist is left alone, the failure is logged and mPresetAddedToPlaylist is not
        // sent.
        PresetData data;
        if (mMenuRow.mPath.empty() || !IPresetManager::ReadPresetFile(mMenuRow.mPath, data, true))
        {
            GetLogger().Log("preset", CLog::Error, "Preset " + mMenuRow.mPath + " could not be read");
            break;
        }
        RequireBrowser().GetPlaylistController().AddPresetsToPlaylist({data}, -1, -1);
        mPresetAddedToPlaylist();
        break;
    }
    case kItemRenamePreset:
    {
        const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        // The number the dialog returns is ignored, since the renaming is done in
        // OnRenamePresetConfirmed. This callback only arranges for the dialog to be released;
        // destroying it right here would delete the object whose callback is still running.
        BuildRenamePresetDialog().ShowModal(
            [self](int)
            {
                // Released once its own callback has returned.
                juce::MessageManager::callAsync(
                    [self]
                    {
                        // Tested again in the posted call, because the toolbar may be destroyed
                        // between posting it and running it.
                        if (self != nullptr)
                            self->mRenamePresetDialog.reset();
                    });
            });
        break;
    }
    default:
        break;
    }
}

// Creates the dialog without showing it. The toolbar owns it through mRenamePresetDialog, so the
// returned reference is good only until that member is reset or assigned again.
OkCancelDialog& BrowserToolbarPreset::BuildRenamePresetDialog()
{
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    mRenamePresetDialog = std::make_unique<OkCancelDialog>(
        "Rename Preset", juce::String(),
        [self](VelkaroDialog& dialog) { return self != nullptr && self->OnRenamePresetConfirmed(dialog); },
        "Ok", "Cancel", false, OkCancelDialog::Callback(), "");
    mRenamePresetDialog->SetTitle("Rename Preset");
    mRenamePresetDialog->SetMessage("Please choose a new name for this preset :", 50);
    // The field starts with the name of the remembered row, so the user edits the present name
    // instead of typing it anew.
    mRenamePresetDialog->AddTextEditor(kRenamePresetField, "", mMenuRow.mId.mName, 25,
                                       OkCancelDialog::kTextFieldLength, OkCancelDialog::Callback(), false);
    return *mRenamePresetDialog;
}

// Returns false only when there is no browser controller. A refused renaming still returns true,
// and its reason is shown in the message popup.
bool BrowserToolbarPreset::OnRenamePresetConfirmed(VelkaroDialog& dialog)
{
    if (!mManager.HasPresetBrowserController())
        return false;
    dialog.CollectValues();
    std::string name = dialog.GetAttributeValue(kRenamePresetField);
    const auto first = name.find_first_not_of(" \t\r\n\v\f");
    const auto last = name.find_last_not_of(" \t\r\n\v\f");
    // Blanks are cut at both ends and kept inside. Two spaces, Warm Pad and a tab give first 2 and
    // last 9, so substr(2, 8) yields Warm Pad. A name of blanks only becomes empty; the test for
    // npos is needed because substr would throw on that position. Judging an empty name is left to
    // RenamePreset.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    std::string message;
    // RenamePreset stands first in the condition so that it runs even when there is no popup to
    // report to. It fills the message that is shown when it returns false.
    if (!RequireBrowser().RenamePreset(mMenuRow.mKey, name, message) && mMessagePopup != nullptr)
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Operation canceled");
        mMessagePopup->SetMessage(message);
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->Show("rename preset canceled");
    }
    return true;
}

// --- menus ---------------------------------------------------------------------

juce::PopupMenu::Options BrowserToolbarPreset::MenuOptions(Button* anchor, int maxColumns)
{
    // The with functions of the JUCE options return a changed copy, so each result has to be
    // assigned back. Without an anchor no target or width is set, and a column count of zero or
    // less leaves the default of JUCE.
    juce::PopupMenu::Options options;
    if (anchor != nullptr)
        options = options.withTargetComponent(anchor).withMinimumWidth(anchor->getWidth());
    if (maxColumns > 0)
        options = options.withMaximumNumColumns(maxColumns);
    return options;
}

void BrowserToolbarPreset::ShowMenuAsync(juce::PopupMenu menu, Button* anchor,
                                         std::function<void(BrowserToolbarPreset&, int)> answer,
                                         int maxColumns)
{
    const juce::PopupMenu::Options options = MenuOptions(anchor, maxColumns);
    // The button looks pressed while its menu is open. The answer made by MakeMenuAnswer releases
    // it, also when nothing was chosen.
    if (anchor != nullptr)
        anchor->SetToggleState(true);
    LaunchPopupMenu(menu, options, MakeMenuAnswer(anchor, std::move(answer)));
}

std::function<void(int)>
BrowserToolbarPreset::MakeMenuAnswer(Button* anchor, std::function<void(BrowserToolbarPreset&, int)> answer)
{
    // Toolbar and button are tracked separately, since either may be gone when the menu answers. A
    // null anchor gives an empty pointer, and the button is then simply skipped.
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    juce::Component::SafePointer<Button> button(anchor);
    return [self, button, answer = std::move(answer)](int result)
    {
        // A toolbar gone while the menu was open hears nothing.
        if (button != nullptr)
            button->SetToggleState(false);
        if (self == nullptr)
            return;
        BrowserToolbarPreset& toolbar = *self.getComponent();
        // The action runs through the toolbar's Guarded, so every menu answer made here is handled
        // in the same way.
        toolbar.Guarded("menu", [&] { answer(toolbar, result); });
    };
}

// The answer takes the list of banks with it. A chosen number is thus resolved against the names
// the menu showed, not against a list that may have changed while it was open.
std::function<void(int)> BrowserToolbarPreset::MakeSettingsMenuAnswer(std::vector<std::string> banks)
{
    return MakeMenuAnswer(mSettingsButton, [banks = std::move(banks)](BrowserToolbarPreset& self, int result)
                          { self.HandleSettingsMenuResult(result, banks); });
}

// Without a base address the result is empty, and the settings menu then opens no page.
std::string BrowserToolbarPreset::GetHelpPageAddress(bool faq) const
{
    if (mWebPageAddress.empty())
        return {};
    return mWebPageAddress + (faq ? "/faq" : "/resources");
}

// Builds the settings menu and hands the bank names back in banks, which the answer needs. Numbers
// from kFirstBankItem on are given out in sequence: banks, resolutions, two help pages, custom
// items. With 3 banks and 4 resolutions, the banks have offsets 0 to 2, the resolutions 3 to 6,
// the manual 7, the FAQ 8, and custom items start at 9. HandleSettingsMenuResult repeats this sum,
// so both must change together.
void BrowserToolbarPreset::BuildSettingsMenu(juce::PopupMenu& menu, std::vector<std::string>& banks)
{
    PresetBrowserController& browser = RequireBrowser();
    const bool soundDesign = mManager.IsSoundDesignMode();
    banks = browser.QueryPackNames(soundDesign ? 2 : 1, 2, kToolbarOwnInstrument);
    const int bankCount = static_cast<int>(banks.size());
    juce::PopupMenu exportBank;
    for (int i = 0; i < bankCount; ++i)
        exportBank.addItem(kFirstBankItem + i, banks[static_cast<std::size_t>(i)]);

    const bool hints = mShowShortcutHints || mHost == 1;
    juce::PopupMenu resize;
    resize.addItem(kItemZoomOut, std::string("Zoom Out") + (hints ? " (Cmd + Num-)" : ""));
    resize.addItem(kItemZoomIn, std::string("Zoom In") + (hints ? " (Cmd + Num+)" : ""));
    int resolutionCount = 0;
    // Without a UI builder the menu keeps the two zoom items and lists no resolutions. The count
    // stays 0, and the help pages follow directly after the banks.
    if (mUIBuilder != nullptr)
    {
        const auto& resolutions = mUIBuilder->GetResolutions();
        resolutionCount = static_cast<int>(resolutions.size());
        for (int j = 0; j < resolutionCount; ++j)
        {
            const std::string& name = resolutions[static_cast<std::size_t>(j)].name;
            // The tick goes to the resolution whose name equals the current one; the handler also
            // passes the name, not an index, to SetResolution.
            resize.addItem(kFirstBankItem + bankCount + j, name, true,
                           name == mUIBuilder->GetShared().mCurrentResolution);
        }
    }
    juce::PopupMenu exportMenu;
    exportMenu.addItem(kItemExportPreset, "Export Preset...");
    exportMenu.addSubMenu("Export Bank", exportBank);

    const std::string defaultPreset = browser.GetDefaultPresetPath();
    if (!defaultPreset.empty() && juce::File::createFileWithoutCheckingPath(defaultPreset).exists())
    {
        menu.addItem(kItemNewPreset, "New Preset...");
        menu.addSeparator();
    }
    // Turning saving off hides the import and export items too. The banks still take up their
    // numbers, so the numbering of the later items does not depend on this switch.
    if (mEnableSave)
    {
        // Unlike the information menu, which leaves Save out, this one shows it greyed for a
        // factory preset outside sound design mode. A nonzero mPlaylistPreset makes no difference
        // here.
        menu.addItem(kItemSave, soundDesign ? "Save (SD)" : "Save Preset",
                     soundDesign || !mManager.GetCurrentPreset().mId.mIsFactory);
        menu.addItem(kItemSaveAs, "Save Preset As...");
        menu.addItem(kItemImport, "Import...");
        menu.addSubMenu("Export", exportMenu);
        menu.addSeparator();
    }
    menu.addSubMenu("Resize Window", resize);
    if (mAudioSettingsEnabled)
        menu.addItem(kItemAudioSettings, "Audio Midi Settings");
    menu.addSeparator();
    menu.addItem(kItemTutorials, "Tutorials");
    const int manual = kFirstBankItem + bankCount + resolutionCount;
    juce::PopupMenu help;
    help.addItem(manual, "User Manual");
    help.addItem(manual + 1, "FAQ");
    menu.addSubMenu("Help", help);
    menu.addItem(kItemAbout, "About");
    menu.addSeparator();
    // The switch is offered wherever its marker file is, also while it is
    // off: hiding it then would leave no way to switch it on again.
    const bool switchable = mManager.HasSoundDesignMarker();
    if (switchable)
    {
        menu.addSeparator();
        menu.addItem(kItemSoundDesignMode, "Sound Designer Mode ", true, mManager.IsSoundDesignActive());
    }
    if (switchable || mManager.IsPresetValidatorMode())
        menu.addItem(kItemSoundDesignWindow, "Open Sound Design Window ");
    // The tutorial editor is an internal tool, offered where its marker
    // file is present.
    const std::string marker =
        CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Velkaro/tutoeditormode.txt";
    // A folder of that name does not count: the marker must be a file, and readable.
    if (juce::File::createFileWithoutCheckingPath(marker).existsAsFile() &&
        juce::File::createFileWithoutCheckingPath(marker).hasReadAccess())
        menu.addItem(kItemTutoEditorWindow, "Open Tuto Editor Window ");
    // Custom items get the first number after the FAQ. The same start, manual + 2, is passed to
    // HandleCustomMenuItem.
    AddCustomMenuItems(manual + 2, menu);
}

void BrowserToolbarPreset::ShowSettingsMenu()
{
    std::vector<std::string> banks;
    juce::PopupMenu menu;
    BuildSettingsMenu(menu, banks);
    juce::PopupMenu::Options options;
    if (mSettingsButton != nullptr)
    {
        mSettingsButton->SetToggleState(true);
        options = options.withTargetComponent(mSettingsButton).withMinimumWidth(mSettingsButton->getWidth());
    }
    // Opened here and not through ShowMenuAsync because the answer has to carry the banks.
    // MakeSettingsMenuAnswer still releases the button pressed above.
    LaunchPopupMenu(menu, options, MakeSettingsMenuAnswer(std::move(banks)));
}

void BrowserToolbarPreset::HandleSettingsMenuResult(int result, const std::vector<std::string>& banks)
{
    const int bankCount = static_cast<int>(banks.size());
    const int resolutionCount =
        mUIBuilder != nullptr ? static_cast<int>(mUIBuilder->GetResolutions().size()) : 0;
    // The sum of BuildSettingsMenu made again: banks come from the list the menu was built with,
    // but the resolutions are counted anew. The numbers agree only as long as that count has not
    // changed since the menu was built.
    const int manual = kFirstBankItem + bankCount + resolutionCount;
    // The fixed items are matched before the ranges, so their numbers must stay outside the
    // sequence that starts at kFirstBankItem. A clash would hide a bank or a resolution behind a
    // fixed action.
    switch (result)
    {
    case kItemSave:
        SaveCurrentPreset();
        return;
    case kItemSaveAs:
        SavePreset(true, 0);
        return;
    case kItemNewPreset:
    {
        // The menu answers later: the default preset is looked for again.
        const std::string path = RequireBrowser().GetDefaultPresetPath();
        BeforeNewPreset();
        RequireBrowser().LoadPresetFile(0, path, 0);
        return;
    }
    case kItemImport:
        Import(mPresetFilePattern);
        return;
    case kItemExportPreset:
        onExportPreset();
        return;
    case kItemAudioSettings:
        mOpenAudioSettings();
        return;
    case kItemAbout:
        mOpenAbout();
        return;
    case kItemTutorials:
        mTutoClicked();
        return;
    case kItemSoundDesignMode:
        mManager.SetSoundDesignActive(!mManager.IsSoundDesignActive());
        return;
    case kItemSoundDesignWindow:
        OpenToolWindow(ToolWindow::kSoundDesign);
        return;
    case kItemTutoEditorWindow:
        OpenToolWindow(ToolWindow::kTutoEditor);
        return;
    case kItemZoomIn:
        mZoomIn();
        return;
    case kItemZoomOut:
        mZoomOut();
        return;
    default:
        break;
    }
    if (result >= kFirstBankItem && result < kFirstBankItem + bankCount)
    {
        onExportPack(banks[static_cast<std::size_t>(result - kFirstBankItem)]);
        return;
    }
    if (result >= kFirstBankItem + bankCount && result < manual)
    {
        // The builder needs no null test here: without one the resolution count is 0 and this
        // range is empty.
        const auto& resolutions = mUIBuilder->GetResolutions();
        // With 3 banks, offset 5 from kFirstBankItem gives 5 - 3 = 2, the third resolution.
        const auto j = static_cast<std::size_t>(result - kFirstBankItem - bankCount);
        if (j < resolutions.size())
            mUIBuilder->SetResolution(resolutions[j].name);
        return;
    }
    if (result == manual || result == manual + 1)
    {
        const std::string address = GetHelpPageAddress(result == manual + 1);
        if (!address.empty())
            juce::URL(juce::String(address)).launchInDefaultBrowser();
        return;
    }
    // Whatever is left goes to the custom items, including 0 for a menu closed without a choice,
    // so HandleCustomMenuItem also receives numbers below the start it is given.
    HandleCustomMenuItem(manual + 2, result);
}

} // namespace Velkaro::JuceVelkaroLib
