// The preset toolbar's transfers: importing preset, project and playlist
// files, and exporting a preset or a pack.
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
namespace
{
// Shared by the preset and the bank export. The last flag makes the chooser ask before an existing
// file is replaced.
constexpr int kToolbarSaveFlags = juce::FileBrowserComponent::saveMode |
                                  juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting;
}

// Opens the chooser that the caller has just put in mFileChooser and passes the chosen file on.
// The chooser lives in a member because it must outlast this call while the user decides. The
// pointer in what is kept, not the text, so it has to be a string literal or something that lives
// as long.
void BrowserToolbarPreset::ChooseFileThen(const char* what, int flags,
                                          std::function<void(const juce::File&)> onChosen)
{
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    LaunchFileChooser(*mFileChooser, flags,
                      [self, what, onChosen = std::move(onChosen)](const juce::FileChooser& chooser)
                      {
                          // Nothing of the toolbar is touched before this test. That is why
                          // callers may capture a plain this in onChosen: it is not called once
                          // the toolbar is gone.
                          if (self == nullptr)
                              return;
                          const juce::File chosen = chooser.getResult();
                          BrowserToolbarPreset& toolbar = *self.getComponent();
                          toolbar.Guarded(what,
                                          [&]
                                          {
                                              // JUCE returns an empty file when the chooser is
                                              // cancelled. The wait popup put up by the caller is
                                              // then closed, since no success or error message
                                              // will replace it.
                                              if (chosen == juce::File())
                                                  toolbar.ClosePopup();
                                              else
                                                  onChosen(chosen);
                                          });
                      });
}

// --- import --------------------------------------------------------------------

void BrowserToolbarPreset::Import(const std::string& pattern)
{
    const std::string patterns = ToolbarImportPatterns(pattern, mManager.HasSysexImporter());
    // Shown before the chooser opens, so the popup is already up when the chosen file is
    // processed. Each way out has to replace or close it: ImportFile with its messages,
    // ChooseFileThen on cancel.
    ShowWaitPopup("Import", "Importing, please wait . . .");
    mFileChooser = std::make_unique<juce::FileChooser>("Import", mLastFolder, juce::String(patterns));
    ChooseFileThen("Import",
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   [this](const juce::File& chosen) { ImportFile(chosen.getFullPathName().toStdString()); });
}

// Imports one file according to its kind and returns whether that worked. Failed branches show
// their error and return at once; the successful ones meet again after the switch, where the
// success message and the refresh are done once for all kinds.
bool BrowserToolbarPreset::ImportFile(const std::string& path)
{
    const juce::File file = juce::File::createFileWithoutCheckingPath(path);
    // Remembered before the import is tried, so the next chooser starts in this folder even if the
    // file turns out to be unusable.
    mLastFolder = file.getParentDirectory();
    std::vector<std::string> leftOut;
    // The bank the presets came in, when they went into a bank of their own
    // because presets of their names were stored there already.
    std::string movedFrom;
    std::string storedIn;
    // Shows the error, logs it with the given channel and detail, and returns false so that a
    // branch can hand the result straight back. The detail goes to the log only; the user sees
    // just the path.
    const auto importError = [&](const std::string& channel, const std::string& detail)
    {
        ShowError("An error occured while importing " + path);
        LogError(channel, "BrowserToolbarPreset:" + std::to_string(__LINE__) +
                              " [ Import ] An error occured while importing " + path + detail);
        return false;
    };
    PresetBrowserController& browser = RequireBrowser();
    switch (ClassifyToolbarImport(path))
    {
    case ToolbarImportKind::kSysex:
    {
        // Success is judged by the presets that came out. A file that does not exist leaves the
        // list empty and ends in the same message as one that cannot be converted, but is not
        // counted in the statistics.
        std::vector<PresetData> presets;
        if (file.existsAsFile())
        {
            mManager.IncrementUsageStatistic("Preset", "Import Sysex");
            mManager.ImportSysex(path, presets, file.getFileName().toStdString());
        }
        if (presets.empty())
        {
            ShowError("The Sysex file could not be converted.");
            return false;
        }
        break;
    }
    case ToolbarImportKind::kProject:
        if (!browser.GetProjectController().ImportProject(path))
            return importError("playlist", "");
        break;
    case ToolbarImportKind::kPlaylistBundle:
        if (!ImportPlaylistBundle(browser.GetPlaylistController(), path))
            return importError("playlist", "");
        break;
    case ToolbarImportKind::kPreset:
    {
        mManager.IncrementUsageStatistic("Preset", "Import Files");
        std::vector<PresetData> presets;
        // The throw below is meant for the catch of this same block, so a refused import and an
        // exception from the import or from selecting the packs are reported in one way, with the
        // reason in the log.
        try
        {
            // The bundle import stores what it read; entries that are no
            // readable preset are named to the user once the rest is in.
            if (!mManager.Import(path, presets, &leftOut, &movedFrom) ||
                (presets.empty() && !leftOut.empty()))
                throw std::runtime_error("the file holds no preset that could be imported");
            if (!movedFrom.empty())
                storedIn = presets.front().mId.mPackName;
            // One pack name is collected for each preset, so three presets of one bank give the
            // same name three times. The browser window is optional: without one the packs are
            // still selected, and only the bank name and image are not sent.
            if (!presets.empty() && mSelectAfterImport)
            {
                std::vector<std::string> packs;
                for (const PresetData& preset : presets)
                    packs.push_back(preset.mId.mPackName);
                browser.GetPacksController().SetSelectedItems(packs, true);
                if (IPresetBrowserView* window = browser.GetBrowserWindow())
                    window->EmitBankNameAndImage(presets.front().mId.mPackName);
            }
        }
        catch (const std::exception& error)
        {
            return importError("preset", std::string(" : ") + error.what());
        }
        break;
    }
    }
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Import");
        std::string message = "Presets imported successfully.";
        // The first name brings the heading, later ones a comma: two entries a and b read as Left
        // out, not readable as presets: a, b. A bundle with 3 good entries and 2 unreadable ones
        // therefore counts as imported and names the two; if none of its entries is readable it
        // has failed above.
        for (std::size_t i = 0; i < leftOut.size(); ++i)
            message += (i == 0 ? "\nLeft out, not readable as presets: " : ", ") + leftOut[i];
        if (!storedIn.empty())
            message += "\nThe bank " + movedFrom +
                       " already holds presets of these names: the copies are in the bank " + storedIn + ".";
        mMessagePopup->SetMessage(message);
        juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        mMessagePopup->SetButton(
            0, "Ok",
            [self]
            {
                // mImportSuccessful is sent when the user presses Ok, not when the import ends, so
                // the toolbar may be gone by then. Without a message popup the signal is not sent.
                if (self != nullptr)
                    self->mImportSuccessful();
                return true;
            },
            true, true);
        mMessagePopup->Show("import");
    }
    // The import may have brought new banks, so the filter views are rebuilt along with the
    // results. This does not wait for the popup to be answered.
    browser.RebuildFilterViews();
    browser.UpdateResults(true, true);
    return true;
}

bool BrowserToolbarPreset::ImportPlaylistBundle(PlaylistController& playlists, const std::string& bundlePath)
{
    return playlists.ImportPlaylist(bundlePath);
}

// --- export --------------------------------------------------------------------

std::string BrowserToolbarPreset::GetExportPresetFileName(const juce::Time& time) const
{
    const PresetData& current = mManager.GetCurrentPreset();
    const PresetDataId& id = current.mId;
    uint32_t instrument = id.mInstrumentId;
    // For these three instrument numbers the name is taken from a part or a slot. Number 60 in
    // mode 1 with both parts set gives kToolbarOwnInstrument. In another mode, parts 12 and 7 give
    // 12, and parts 0 and 7 give 7. With no part set the first nonzero slot decides: slots 0 and 9
    // give 9. Fewer than two slots give 0. Number 50 never takes the first case, even with both
    // parts set.
    if (instrument == 1 || instrument == 50 || instrument == 60)
    {
        if (id.mMode == 1 && (instrument == 60 || instrument == 1) && id.mInstrumentPart1 != 0 &&
            id.mInstrumentPart2 != 0)
            instrument = kToolbarOwnInstrument;
        else if (id.mInstrumentPart1 != 0)
            instrument = id.mInstrumentPart1;
        else if (id.mInstrumentPart2 != 0)
            instrument = id.mInstrumentPart2;
        else if (current.mSlots.size() < 2)
            instrument = 0;
        else
            instrument = current.mSlots[0].mInstrumentId != 0 ? current.mSlots[0].mInstrumentId
                                                              : current.mSlots[1].mInstrumentId;
    }
    // The instrument's table name: no suffix, no generation.
    const std::string instrumentName = instrument >= 67 ? std::string() : GetInstrumentRowName(instrument);
    // From instrument 67 on the name part is empty and no table row is asked for, so the file name
    // then begins with _Preset_.
    return instrumentName + "_Preset_" + id.mName + "_" + MakeExportTimeStamp(time);
}

std::string BrowserToolbarPreset::GetExportPackFileName(const std::string& pack, const juce::Time& time) const
{
    return GetInstrumentName(kToolbarOwnInstrument) + "_Bank_" + pack + "_" + MakeExportTimeStamp(time);
}

void BrowserToolbarPreset::onExportPreset()
{
    const PresetDataId& id = mManager.GetCurrentPreset().mId;
    const std::string title = "Export Preset " + std::string(id.mIsFactory ? "Factory" : "User") + "/" +
                              id.mPackName + "/" + id.mName;
    ShowWaitPopup("Export Preset", "Exporting , please wait . . .");
    // The extension is added to the proposal already, so the chooser shows the name the file will
    // really get.
    const juce::File proposed = ExportTarget(
        mLastFolder.getChildFile(juce::String(GetExportPresetFileName(juce::Time::getCurrentTime()))));
    mFileChooser =
        std::make_unique<juce::FileChooser>(juce::String(title), proposed, juce::String(mPresetFilePattern));
    // The title and the proposed name belong to the preset loaded when the chooser opens.
    // ExportPresetTo asks for the current preset again once a file is chosen.
    ChooseFileThen("onExportPreset", kToolbarSaveFlags,
                   [this](const juce::File& chosen) { ExportPresetTo(chosen); });
}

namespace
{
// The chooser proposes the last folder, which may be gone or, the first
// time, a standard folder this user never made: the export makes it.
bool MakeExportFolder(const juce::File& target)
{
    // An existing folder is accepted as it is; otherwise it is created together with any parents
    // it lacks. The exports do not test the result: what the user is told depends on Export, which
    // runs next.
    const juce::File folder = target.getParentDirectory();
    return folder.isDirectory() || folder.createDirectory().wasOk();
}
} // namespace

void BrowserToolbarPreset::ShowExported(const std::string& title, const juce::File& target)
{
    // The wait popup of the export is still open at this point. With no message popup to take its
    // place, it has to be closed here.
    if (mMessagePopup == nullptr)
    {
        ClosePopup();
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage("Exported to " + target.getFullPathName().toStdString());
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMessagePopup->Show("export");
}

// Appends the extension instead of replacing what follows the last dot, so with extension xyz the
// name Pad.v2 becomes Pad.v2.xyz and keeps its v2. A name that already has the extension, in upper
// or lower case, comes back unchanged, so it does no harm that the function runs on the proposal
// and again on the chosen file.
juce::File BrowserToolbarPreset::ExportTarget(const juce::File& chosen) const
{
    if (mExtension.empty() || chosen.hasFileExtension(juce::String(mExtension)))
        return chosen;
    return chosen.getSiblingFile(chosen.getFileName() + "." + juce::String(mExtension));
}

bool BrowserToolbarPreset::ExportPresetTo(const juce::File& chosen)
{
    const juce::File target = ExportTarget(chosen);
    // Export takes a list, so the single preset is copied into one. It is the preset as loaded,
    // whereas ExportPackTo reads its presets from their files.
    std::vector<PresetData> presets{mManager.GetCurrentPreset()};
    mLastFolder = target.getParentDirectory();
    MakeExportFolder(target);
    mManager.IncrementUsageStatistic("Preset", "Export Preset");
    if (!mManager.Export(target.getFullPathName().toStdString(), presets))
    {
        ShowError("An error occured while exporting the preset(s).");
        return false;
    }
    ShowExported("Export Preset", target);
    return true;
}

void BrowserToolbarPreset::onExportPack(const std::string& pack)
{
    const PresetDataId& id = mManager.GetCurrentPreset().mId;
    ShowWaitPopup("Export Bank", "Exporting, please wait . . .");
    const std::string title = "Export Bank " + std::string(id.mIsFactory ? "Factory" : "User") + "/" + pack;
    const juce::File proposed = ExportTarget(
        mLastFolder.getChildFile(juce::String(GetExportPackFileName(pack, juce::Time::getCurrentTime()))));
    mFileChooser =
        std::make_unique<juce::FileChooser>(juce::String(title), proposed, juce::String(mPresetFilePattern));
    // The pack name is captured by value. The reference comes from the bank list held by the
    // menu's answer, which may be gone long before the user has chosen a file.
    ChooseFileThen("onExportPack", kToolbarSaveFlags,
                   [this, pack](const juce::File& chosen) { ExportPackTo(pack, chosen); });
}

bool BrowserToolbarPreset::ExportPackTo(const std::string& pack, const juce::File& chosen)
{
    const juce::File target = ExportTarget(chosen);
    PresetBrowserController& browser = RequireBrowser();
    // Collects the bank's presets anew when the file is chosen, so the export reflects the bank at
    // that moment and not when the menu was opened.
    const std::vector<PresetDataId> ids =
        browser.QueryPresetsOfPack(2, pack, mManager.IsSoundDesignMode() ? 2 : 1, "", kToolbarOwnInstrument);
    std::vector<PresetData> presets;
    // A preset that cannot be read is left out and named: an empty record
    // in its place would import as a preset without a name or a sound.
    std::string unread;
    for (const PresetDataId& id : ids)
    {
        PresetData data;
        const std::string path = browser.GetPresetFilePath(id, true);
        // An empty path is caught first, so no read is tried without a file. Both cases are logged
        // with the preset's name, and the loop goes on with the rest.
        if (path.empty() || !IPresetManager::ReadPresetFile(path, data, true))
        {
            LogError("preset", "BrowserToolbarPreset [ onExportPack ] the preset " + id.mName +
                                   " of the bank " + pack +
                                   " could not be read and is left out of the export");
            unread += (unread.empty() ? "" : ", ") + id.mName;
            continue;
        }
        presets.push_back(std::move(data));
    }
    mLastFolder = target.getParentDirectory();
    MakeExportFolder(target);
    mManager.IncrementUsageStatistic("Preset", "Export Bank");
    if (!mManager.Export(target.getFullPathName().toStdString(), presets))
    {
        ShowError("An error occured while exporting the bank.");
        return false;
    }
    // The file has been written by now, so false here means an incomplete export, not an absent
    // one. Of 10 presets with one unreadable, 9 are in the file and the message names the tenth.
    // The success popup is skipped so that it does not cover that message.
    if (!unread.empty())
    {
        ShowError("The bank was exported without the presets that could not be read: " + unread);
        return false;
    }
    ShowExported("Export Bank", target);
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
