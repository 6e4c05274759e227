/*
 * Draws the export page and turns its buttons into background work. A click hands a task to the
 * controller; the bodies written here gather presets or messages from it, build the whole text in
 * memory and write it with one WriteTextFile call. Progress and outcome go back through the
 * controller's status, not through return values. Each body asks the controller for the export
 * folder when it runs, so a folder stored by UseExportFolder counts for tasks that read it
 * afterwards.
 */
#include "jucevelkarolib/src/sounddesign/TabExport.h"

#include <algorithm>

#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Controller = SoundDesignerModeController;

// An id at or beyond kCount yields an empty name; the test must come before the lookup, since the
// id is used directly as an index.
std::string TableNameOf(uint32_t instrumentId)
{
    return instrumentId < InstrumentIds::kCount ? InstrumentTable()[instrumentId].mName : std::string();
}

// The characteristics as one cell: each category's values joined by ",",
// the categories (in byte order) by ", ".
std::string StylesOf(const std::map<std::string, std::vector<std::string>>& characteristics)
{
    // Category names are not written, only their values. With {"Genre": ["Pop", "Rock"], "Mood":
    // ["Dark"]} the cell becomes "Pop,Rock, Dark".
    std::string styles;
    for (const auto& [category, values] : characteristics)
    {
        // Tests the text so far, not the position in the map, so leading categories without values
        // leave no separator at the front.
        if (!styles.empty())
            styles += ", ";
        for (std::size_t i = 0; i < values.size(); ++i)
            styles += (i == 0 ? "" : ",") + values[i];
    }
    return styles;
}

// The comment goes into its cell with every comma taken out; the blanks
// around them stay.
std::string CommentWithoutCommas(std::string comment)
{
    // std::remove only moves the kept characters forward and returns their new end; erase then
    // cuts off the leftover tail. "warm, wide" becomes "warm wide".
    comment.erase(std::remove(comment.begin(), comment.end(), ','), comment.end());
    return comment;
}

} // namespace

TabExport::TabExport(SoundDesignerModeController& controller) : mController(&controller)
{
    // The buttons share one look-and-feel owned by this page, which the destructor has to take
    // away from them again.
    for (juce::TextButton* button :
         {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellButton, &mSelectFolderButton})
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff47464d));
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(0xffffffff));
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    mFolderLabel.setJustificationType(juce::Justification::centred);
    mFolderLabel.setText("Export Folder: " + controller.GetExportFolder(), juce::dontSendNotification);
    addAndMakeVisible(mFolderLabel);
    controller.AddObserver(this);
}

void TabExport::OnStateChanged(int32_t&)
{
    const bool idle = !mController->IsTaskActive();
    // The folder button is left out on purpose of this list, so a folder can be chosen while a
    // task runs.
    for (juce::TextButton* button :
         {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellButton})
        button->setEnabled(idle);
}

TabExport::~TabExport()
{
    // mLookAndFeel is declared after the buttons and is therefore destroyed before them. Without
    // this reset they would still refer to it at that moment, which JUCE asserts against.
    for (juce::TextButton* button :
         {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellButton, &mSelectFolderButton})
        button->setLookAndFeel(nullptr);
}

void TabExport::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void TabExport::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    juce::TextButton* row[] = {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellButton};
    // Multiplying before dividing spreads the rounding over the row instead of piling it up at the
    // right edge. For W = 803 the buttons start at 0, 160, 321, 481 and 642, each 160 wide.
    for (int k = 0; k < 5; ++k)
        row[k]->setBounds(k * W / 5, H / 16, W / 5, H / 16);
    mFolderLabel.setBounds(0, 0, W / 2, H / 32);
    mSelectFolderButton.setBounds(W / 2, 0, W / 2, H / 32);
}

void TabExport::buttonClicked(juce::Button* button)
{
    Controller* controller = mController;
    if (button == &mYamlButton)
        controller->RunTask([controller] { controller->ExportPackToYamlFormat(); });
    else if (button == &mInAppButton)
        controller->RunTask([controller] { controller->ExportPackToInAppFormat(); });
    else if (button == &mCsvButton)
        controller->RunTask([this] { ExportPackToCsv(); });
    else if (button == &mCommentsButton)
        controller->RunTask([this] { ExportPackComments(); });
    else if (button == &mSpellButton)
        controller->RunTask([this] { ExportSpellIssues(); });
    else if (button == &mSelectFolderButton)
    {
        // The chooser is a member because the dialog outlives this call: its result arrives later
        // in the callback, and a local chooser would be gone by then.
        mFileChooser = std::make_unique<juce::FileChooser>("Choose a directory...", juce::File(), "*", true);
        // The page can be deleted while the dialog is open; the safe pointer then turns null and
        // the callback does nothing.
        juce::Component::SafePointer<TabExport> self(this);
        LaunchFileChooser(*mFileChooser,
                          juce::FileBrowserComponent::openMode |
                              juce::FileBrowserComponent::canSelectDirectories,
                          [self](const juce::FileChooser& chooser)
                          {
                              // A dismissed dialog gives an empty path, which leaves the stored
                              // folder as it was.
                              const juce::String chosen = chooser.getResult().getFullPathName();
                              if (self != nullptr && chosen.isNotEmpty())
                                  self->UseExportFolder(chosen.toStdString());
                          });
    }
}

void TabExport::UseExportFolder(const std::string& path)
{
    mFolderLabel.setText("Export path: " + path, juce::dontSendNotification);
    mController->GetPresetManager().SetTextPreference(Controller::kExportFolderPreference, path, false);
    // Read back from the controller instead of reusing path, so the status names the folder that
    // the exports will get.
    const std::string folder = mController->GetExportFolder();
    mController->SetStatus("New path : " + folder, Controller::kStatusSuccess);
    mController->NotifyStateChanged();
}

void TabExport::ExportPackToCsv()
{
    using namespace SoundDesignText;
    const std::string pack = mController->GetCurrentPack();
    mController->SetStatus("Exporting " + pack + " to CSV", Controller::kStatusSuccess);
    const std::vector<Controller::ListedPreset> presets = mController->GetListedPresets();
    const std::string folder = mController->GetExportFolder();
    // Without this test the path would start with "/" and point at the root of the file system.
    if (folder.empty())
    {
        mController->SetStatus("Export cancelled", Controller::kStatusNotice);
        return;
    }
    const std::string path = folder + "/" + PackFileComponent(pack) + ".csv";
    std::string text = CsvRecord({"Preset", "Designer", "Bank", "Instrument", "Type", "Comment", "Styles"});
    bool cancelled = false;
    std::size_t unread = 0;
    for (const auto& [id, file] : presets)
    {
        // A fresh object for each pass, so the characteristics of one preset cannot end up in the
        // row of the next.
        PresetData preset;
        if (file.empty() || !IPresetManager::ReadPresetFile(file, preset, true, true))
        {
            ++unread;
            continue;
        }
        // Checked once per readable preset, after its file is read and before its row is added:
        // the preset at hand is dropped, the rows before it stay in text.
        if (mController->IsCancelRequested())
        {
            cancelled = true;
            break;
        }
        // Only the styles come from the file just read; the other cells come from the listed id.
        text += CsvRecord({id.mName, id.mSoundDesigner, id.mPackName, TableNameOf(id.mInstrumentId), id.mType,
                           CommentWithoutCommas(id.mComment), StylesOf(preset.mId.mCharacteristics)});
        // The division is safe for an empty pack, because the loop body then never runs. With 4
        // presets each row adds 0.25.
        mController->AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    // Also reached after a cancel, so the file then holds the header and the rows gathered so far.
    // A failed write is reported ahead of both the cancel and the unread presets.
    if (!WriteTextFile(path, text))
    {
        mController->SetStatus("Error when trying to open file", Controller::kStatusFailure);
        return;
    }
    if (cancelled)
    {
        mController->SetProgress(1.0);
        mController->SetStatus("Export cancelled", Controller::kStatusNotice);
        return;
    }
    // A preset that could not be read has no row: the table says less than
    // the pack holds.
    if (unread != 0)
    {
        // Reported as a failure although the file was written. One unread preset gives "without 1
        // preset that could not be read", three give "3 presets".
        mController->SetStatus("Exported to CSV without " + std::to_string(unread) + " preset" +
                                   (unread == 1 ? "" : "s") + " that could not be read",
                               Controller::kStatusFailure);
        return;
    }
    mController->SetStatus("Successfully exported to CSV", Controller::kStatusSuccess);
}

void TabExport::ExportPackComments()
{
    mController->SetStatus("Exporting comments to text", Controller::kStatusSuccess);
    const std::vector<PresetDataId> presets = mController->GetPresetsOfPack();
    const std::string folder = mController->GetExportFolder();
    if (folder.empty())
    {
        mController->SetStatus("Export cancelled", Controller::kStatusNotice);
        return;
    }
    const std::string path =
        folder + "/" + SoundDesignText::PackFileComponent(mController->GetCurrentPack()) + "_COMMENTS.txt";
    std::string text;
    for (const PresetDataId& id : presets)
    {
        // Commas stay in the comment here, since the text has no cells; a blank line separates the
        // entries.
        text += "[" + id.mName + "] " + id.mComment + "\n\n";
        mController->AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    // Brings the bar to its end even for an empty pack, where the loop adds nothing, or when the
    // added fractions do not sum to exactly 1.
    mController->SetProgress(1.0);
    if (!SoundDesignText::WriteTextFile(path, text))
    {
        mController->SetStatus("Error when trying to open file", Controller::kStatusFailure);
        return;
    }
    mController->SetStatus("Successfully exported comments to text", Controller::kStatusSuccess);
}

void TabExport::ExportSpellIssues()
{
    mController->SetStatus("Exporting spell issues to text", Controller::kStatusSuccess);
    const std::string folder = mController->GetExportFolder();
    if (folder.empty())
    {
        mController->SetStatus("Export cancelled", Controller::kStatusNotice);
        return;
    }
    // The name carries no pack, so exports made for different packs into one folder share this
    // path.
    const std::string path = folder + "/preset_spell_issues.txt";
    std::string text;
    for (const std::string& message : mController->GetSpellFindingMessages())
        text += message + "\n";
    mController->SetProgress(1.0);
    if (!SoundDesignText::WriteTextFile(path, text))
    {
        mController->SetStatus("Error when trying to open file", Controller::kStatusFailure);
        return;
    }
    mController->SetStatus("Successfully exported spell issues to text", Controller::kStatusSuccess);
}

} // namespace Velkaro::JuceVelkaroLib
