/*
 * Runs the MIDI configuration selector of the toolbar: a menu to save, delete, import, export and
 * choose configurations, and a label showing the current one. Set-up takes two steps: its own
 * children are looked up after they load, the popups under the root view once the whole GUI
 * exists. Switching away from a modified configuration goes through a save popup or a message
 * popup, with the switch held back as a function until the user answers. The assignment manager
 * holds the configurations; the toolbar forwards their assignments as records through the
 * assignment-data parameter.
 */
#include "jucevelkarolib/src/midilearn/VelkaroToolbarMidiConfig.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "wrapperlib/interfaces/MidiAssignmentData.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Reserved names are compared exactly, so "default" in lower case is an ordinary name. The menu
// offers neither saving under the current name nor deleting while a reserved configuration is
// current.
constexpr const char* kReservedDefault = "Default";
constexpr const char* kReservedEmpty = "Empty";
constexpr const char* kSaveAsTitle = "Save Current Config As... ";
constexpr const char* kUnsavedTitle = "Unsaved changes will be lost when loading a new MIDI config.";
constexpr const char* kUnsavedLabel = "Enter a name to save the config or discard the changes";
constexpr std::size_t kMaxConfigNameLength = MidiConfigData::kMaxNameLength;
constexpr int kNameEditTimerMs = 500;

// An id of -1, meaning no such parameter, turns into the largest unsigned value here, so
// WriteAssignment tests the signed id before it uses the result.
std::uint32_t AssignmentDataParamId(IMidiAssignmentManager& manager)
{
    return static_cast<std::uint32_t>(manager.GetAssignmentDataParamId());
}

std::string ComponentText(DeclarativeUI::SmartComponent* component)
{
    return component != nullptr ? component->GetText() : std::string();
}

} // namespace

// The base classes are built before the members, so the parameter id is taken from the manager
// argument; mAssignmentManager has no value yet at that point.
VelkaroToolbarMidiConfig::VelkaroToolbarMidiConfig(const std::string& name, std::string extension,
                                                   IMidiAssignmentManager& manager,
                                                   DeclarativeUI::SShared& shared)
    : SmartComponent(name), IViewControlled(shared.mGenerator, AssignmentDataParamId(manager), this),
      ISmartComponentListener(name + "_Listener"), mExtension(std::move(extension)),
      mAssignmentManager(&manager)
{
    mAssignmentManager->AddListener(this);
}

VelkaroToolbarMidiConfig::~VelkaroToolbarMidiConfig()
{
    stopTimer();
    mAssignmentManager->RemoveListener(this);
    // The loop runs over a copy, since taking the listener off a component may change the watched
    // collection while it is being walked.
    for (DeclarativeUI::SmartComponent* watched : std::vector<DeclarativeUI::SmartComponent*>(
             GetWatchedComponents().begin(), GetWatchedComponents().end()))
        watched->RemoveListener(this);
    if (mNameEditor != nullptr)
        mNameEditor->RemoveEditorListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
VelkaroToolbarMidiConfig::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The check comes before the reference is formed below, and the constructor already calls the
    // manager while it sets up its bases.
    if (shared.mMidiAssignmentManager == nullptr)
        ThrowCException("A toolbar_midiconfig needs the plug-in's MIDI assignment manager: " + name);
    std::string extension =
        UIBuilderUtils::GetAttributeString("extension", node, nullptr, shared.mTextConstants, "");
    return std::make_unique<VelkaroToolbarMidiConfig>(name, std::move(extension),
                                                      *shared.mMidiAssignmentManager, shared);
}

void VelkaroToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // A missing or differently typed child gives null, and the button then simply goes unwatched.
    mMenuButton = dynamic_cast<Button*>(FindChild("Toolbar_MidiConfig_MidiMenu", true, 0));
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigNameLabel = FindChild("Toolbar_MidiConfig_ConfigName", true, 0);
}

void VelkaroToolbarMidiConfig::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    mSavePopup = root != nullptr ? root->FindChild("MidiSavePopup", true, 0) : nullptr;
    // A root that is not a SmartComponent ends up as a null popup too, so after this check root is
    // known to be non-null and can be used untested for the message popup.
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component midiconfig save popup not found");

    mNameEditor = dynamic_cast<TextBox*>(mSavePopup->FindChild("Save MidiConfig Name Editor", true, 0));
    if (mNameEditor != nullptr)
    {
        // Two registrations for two kinds of event: the editor one brings Return and Escape, the
        // component one brings clicks and the notice of deletion.
        mNameEditor->AddEditorListener(this);
        mNameEditor->AddListener(this);
    }
    const auto watchButton = [this](const char* name)
    {
        auto* button = dynamic_cast<Button*>(mSavePopup->FindChild(name, true, 0));
        if (button != nullptr)
            button->AddListener(this);
        return button;
    };
    mOkButton = watchButton("MidiConfig Save Buttons Ok");
    mCancelButton = watchButton("MidiConfig Save Buttons Cancel");
    mDiscardButton = watchButton("MidiConfig Save Buttons Discard");
    mSaveLabel = mSavePopup->FindChild("Save MidiConfig Name Label", false, 0);
    mSaveTitle = mSavePopup->FindChild("MidiConfig_Save_Title", false, 0);
    for (DeclarativeUI::SmartComponent* watched : {mSaveLabel, mSaveTitle})
        if (watched != nullptr)
            watched->AddListener(this);
    // The original texts are kept because OpenPopupSaveConfig overwrites them;
    // RestoreMidiSavePopupDefaultState puts them back for a plain save.
    mDefaultSaveLabel = ComponentText(mSaveLabel);
    mDefaultSaveTitle = ComponentText(mSaveTitle);

    mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild(MessagePopup::kName, true, 0));
    if (mMessagePopup == nullptr)
    {
        LogError("gui", std::string(MessagePopup::kName) + " not found in VelkaroToolbarMidiConfig");
        throw std::runtime_error(std::string("Mandatory component ") + MessagePopup::kName +
                                 " not found in VelkaroToolbarMidiConfig");
    }
    UpdateConfigNameLabel();
    PublishAssignments();
}

// Nothing is read back from the assignment-data parameter; the label follows the assignment
// callbacks instead.
void VelkaroToolbarMidiConfig::OnParameterChanged(std::uint32_t) {}

void VelkaroToolbarMidiConfig::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    // Null must be turned away first, since a button that was not found is null too and would
    // match it.
    if (component == nullptr)
        return;
    if (component == mMenuButton)
        onMidiConfigsButtonClicked();
    else if (component == mCancelButton)
    {
        // A timer still pending would put the name editor into edit mode after the popup has gone.
        stopTimer();
        if (mNameEditor != nullptr)
            mNameEditor->SetText("");
        mSavePopup->Hide("");
    }
    else if (component == mOkButton)
    {
        stopTimer();
        // The popup goes first because CheckNameAndSave may open the message popup. The typed name
        // stays in the editor, from which the save reads it.
        mSavePopup->Hide("");
        CheckNameAndSave();
    }
    else if (component == mDiscardButton)
    {
        stopTimer();
        mSavePopup->Hide("");
        // Run from a copy, so the function stays alive even if the member is assigned again while
        // it runs.
        const auto action = mAfterSaveAction;
        action();
    }
    else if (component != mNameEditor && component != mSaveLabel && component != mSaveTitle)
        LogError("gui", std::string("assert fail  => false\nat file : ") + __FILE__ + ":" +
                            std::to_string(__LINE__) +
                            "\n [ onSmartComponentClicked ] No widgets contains the event");
}

void VelkaroToolbarMidiConfig::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mNameEditor && mNameEditor != nullptr)
        mNameEditor->RemoveEditorListener(this);
    // One of the watched components is going: none of them is used again.
    mMenuButton = nullptr;
    // After this ComponentClicked no longer recognises any button, and the save popup is not
    // opened again, because both ways into it require mNameEditor.
    mDiscardButton = nullptr;
    mCancelButton = nullptr;
    mOkButton = nullptr;
    mSaveTitle = nullptr;
    mSaveLabel = nullptr;
    mNameEditor = nullptr;
}

void VelkaroToolbarMidiConfig::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return follows the Ok button's path: hide first, then check the name.
    if (mSavePopup != nullptr)
        mSavePopup->Hide("");
    CheckNameAndSave();
}

void VelkaroToolbarMidiConfig::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Clearing the text and hiding is a cancel: a waiting mAfterSaveAction is kept but not run, so
    // the current configuration stays selected.
    if (mNameEditor != nullptr)
        mNameEditor->SetText("");
    if (mSavePopup != nullptr)
        mSavePopup->Hide("");
}

void VelkaroToolbarMidiConfig::timerCallback()
{
    // A JUCE timer repeats until stopped; this makes it a single shot that runs half a second
    // after the popup opens.
    stopTimer();
    if (mNameEditor != nullptr)
        mNameEditor->SetEditMode(true);
}

void VelkaroToolbarMidiConfig::OnAssignmentChanged(int32_t, int32_t, int32_t, float, float)
{
    UpdateConfigNameLabelOnMessageThread();
}

void VelkaroToolbarMidiConfig::OnAssignmentRangeChanged(int32_t, int32_t, float, float)
{
    UpdateConfigNameLabelOnMessageThread();
}

void VelkaroToolbarMidiConfig::UpdateConfigNameLabelOnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        UpdateConfigNameLabel();
        return;
    }
    // A controller learned inside the host's parameter call: the label
    // follows on the message thread, unless the toolbar is gone by then.
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<VelkaroToolbarMidiConfig>(this)]
        {
            if (self != nullptr)
                DeclarativeUI::GuardGuiCallback("UpdateConfigNameLabel", self.getComponent(),
                                                [&] { self->UpdateConfigNameLabel(); });
        });
}

bool VelkaroToolbarMidiConfig::IsReservedName(const std::string& name) const
{
    return name == kReservedDefault || name == kReservedEmpty;
}

template <typename Visit> void VelkaroToolbarMidiConfig::ForEachAssignment(Visit&& visit) const
{
    // Pairs are visited by controller, then channel. The locals are set anew for each pair, so one
    // that the manager leaves unwritten keeps paramId -1 and is skipped.
    for (std::int32_t controller = 0;
         controller < static_cast<std::int32_t>(MidiAssignmentConfig::kNbControllersPerChannel); ++controller)
        for (std::int32_t channel = 0; channel < static_cast<std::int32_t>(MidiAssignmentConfig::kNbChannels);
             ++channel)
        {
            std::int32_t paramId = -1;
            float minimum = 0.0f;
            float maximum = 1.0f;
            bool relative = false;
            std::int32_t takeover = 0;
            mAssignmentManager->GetAssignment(controller, channel, paramId, minimum, maximum, relative,
                                              takeover, 0);
            if (paramId != -1)
                visit(paramId, controller, channel, minimum, maximum, relative);
        }
}

void VelkaroToolbarMidiConfig::WriteAssignment(std::int32_t paramId, std::int32_t controller,
                                               std::int32_t channel, float minimum, float maximum,
                                               bool relative)
{
    WrapperLib::MidiAssignmentData change;
    change.mParamId = paramId;
    change.mController = controller;
    change.mChannel = channel;
    change.mMinimum = minimum;
    change.mMaximum = maximum;
    change.mRelative = relative ? 1 : 0;
    // The record travels as its raw bytes, so a reader must use the same MidiAssignmentData
    // layout.
    std::vector<std::uint8_t> data(sizeof change);
    std::memcpy(data.data(), &change, sizeof change);
    // A plug-in without the assignment-data parameter has no widget to tell.
    const std::uint32_t dataParamId = AssignmentDataParamId(*mAssignmentManager);
    if (mAssignmentManager->GetAssignmentDataParamId() == -1 ||
        GetParameterController(dataParamId) == nullptr)
        return;
    SetParamData(dataParamId, data, true);
}

void VelkaroToolbarMidiConfig::UpdateConfigNameLabel()
{
    if (mConfigNameLabel == nullptr)
        return;
    std::string text = mAssignmentManager->GetCurrentConfigName();
    // A configuration named "Live" shows as "Live*" while it has unsaved changes.
    if (mAssignmentManager->IsCurrentConfigModified())
        text += "*";
    mConfigNameLabel->SetText(text);
    mConfigNameLabel->repaint();
}

void VelkaroToolbarMidiConfig::PublishAssignments()
{
    ForEachAssignment([this](std::int32_t paramId, std::int32_t controller, std::int32_t channel,
                             float minimum, float maximum, bool relative)
                      { WriteAssignment(paramId, controller, channel, minimum, maximum, relative); });
    // The views of the whole configuration (the learn list) read it again.
    mAssignmentManager->NotifyCurrentConfigChanged();
}

// Each assignment gets a record with controller and channel -1, and a last record carries no
// parameter at all, even when nothing was assigned. The pairs come from the current configuration,
// so this has to run before another one is selected.
void VelkaroToolbarMidiConfig::ClearAssignmentsDisplay()
{
    ForEachAssignment([this](std::int32_t paramId, std::int32_t, std::int32_t, float, float, bool)
                      { WriteAssignment(paramId, -1, -1, 0.0f, 1.0f, false); });
    WriteAssignment(-1, -1, -1, 0.0f, 1.0f, false);
}

juce::PopupMenu VelkaroToolbarMidiConfig::BuildMenu()
{
    const std::string current = mAssignmentManager->GetCurrentConfigName();
    const bool modified = mAssignmentManager->IsCurrentConfigModified();
    const std::vector<std::string> names = mAssignmentManager->GetConfigNames();
    const bool reserved = IsReservedName(current);

    juce::PopupMenu menu;
    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveAs, kSaveAsTitle, true, false);
    // Save keeps the current name, so it needs a change to store and a name that is not reserved;
    // delete needs only the latter and a non-empty list.
    menu.addItem(kSave, "Save Current Config", modified && !reserved, false);
    menu.addItem(kDelete, "Delete Current Config", !names.empty() && !reserved, false);
    menu.addSeparator();
    menu.addItem(kImport, "Import Config", true, false);
    menu.addItem(kExport, "Export Current Config", !names.empty(), false);
    menu.addSeparator();
    for (std::size_t index = 0; index < names.size(); ++index)
    {
        // Keeps the id sum below within int: the largest index let through gives an id of the
        // maximum int minus 1.
        if (index > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1 - kFirstConfigId))
        {
            LogError("midi", "Could not add midi config to the popup");
            break;
        }
        // The tick marks the current configuration only while it is unmodified, in step with the
        // label's asterisk.
        menu.addItem(kFirstConfigId + static_cast<int>(index), juce::String::fromUTF8(names[index].c_str()),
                     true, names[index] == current && !modified);
    }
    return menu;
}

void VelkaroToolbarMidiConfig::onMidiConfigsButtonClicked()
{
    ForEachAssignment(
        [this](std::int32_t paramId, std::int32_t controller, std::int32_t channel, float, float, bool)
        {
            LogNotice("midi", "[Current midi config] CC" + std::to_string(controller) + "-Ch" +
                                  std::to_string(channel) + ":" +
                                  mAssignmentManager->GetParamNameForId(static_cast<std::uint32_t>(paramId)));
        });
    // The menu's names are the ones its entries were numbered by.
    const std::vector<std::string> names = mAssignmentManager->GetConfigNames();
    juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
    auto options = juce::PopupMenu::Options();
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton);
    LaunchPopupMenu(BuildMenu(), options,
                    [self, names](int id)
                    {
                        if (self == nullptr)
                            return;
                        // Ids from kFirstConfigId up are list positions, the rest are commands or
                        // 0 for a dismissed menu. Example: kFirstConfigId + 2 picks the third
                        // name. The copied list keeps that true if the configurations change while
                        // the menu is open.
                        if (id >= kFirstConfigId)
                        {
                            const auto index = static_cast<std::size_t>(id - kFirstConfigId);
                            if (index < names.size())
                                self->ChooseConfig(names[index]);
                            return;
                        }
                        self->HandleMenuChoice(id);
                    });
}

void VelkaroToolbarMidiConfig::ChooseConfig(const std::string& name)
{
    juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
    // The switch is packed up with its own copy of the name because it may run much later, from a
    // popup button.
    auto change = [self, name]
    {
        if (self == nullptr)
            return;
        // The old assignments are cleared while their configuration is still current, since
        // ClearAssignmentsDisplay reads them from the manager.
        self->ClearAssignmentsDisplay();
        // A failed selection is only logged; the steps after it still run and show whatever
        // configuration the manager then has as current.
        if (!self->mAssignmentManager->SetCurrentConfig(name))
            LogError("midi", "The MIDI configuration \"" + name + "\" is no longer in the list");
        self->UpdateConfigNameLabel();
        self->PublishAssignments();
    };
    if (!mAssignmentManager->IsCurrentConfigModified())
        change();
    else
        OpenPopupSaveConfig(std::move(change));
}

void VelkaroToolbarMidiConfig::HandleMenuChoice(int id)
{
    switch (id)
    {
    case kSaveAs:
        if (mSavePopup != nullptr && mNameEditor != nullptr)
        {
            // The reset empties the editor and drops any switch left from an earlier
            // unsaved-changes popup, so it has to come before the name is filled in.
            RestoreMidiSavePopupDefaultState();
            mSavePopup->Show("");
            mNameEditor->SetText(mAssignmentManager->GetCurrentConfigName());
            startTimer(kNameEditTimerMs);
        }
        break;
    case kSave:
        mAssignmentManager->CommitCurrentConfig();
        UpdateConfigNameLabel();
        break;
    case kDelete:
        if (mMessagePopup != nullptr)
        {
            juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
            mMessagePopup->Reset();
            mMessagePopup->SetTitle("Delete Current Config");
            mMessagePopup->SetMessage("Are you sure you want to delete this config?");
            mMessagePopup->SetButton(
                0, "Ok", [self] { return self == nullptr || self->DeleteCurrentConfig(); }, true, true);
            mMessagePopup->SetButton(
                1, "Cancel", [] { return true; }, true, true);
            mMessagePopup->Show("");
        }
        break;
    case kImport:
    {
        // The chooser is a member because JUCE needs the object to live until its asynchronous
        // dialog has answered.
        mFileChooser = std::make_unique<juce::FileChooser>("Import MIDI Configuration File ", juce::File(),
                                                           GetFilePattern());
        juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
        LaunchFileChooser(
            *mFileChooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [self](const juce::FileChooser& chooser)
            {
                const juce::File file = chooser.getResult();
                // An empty file is the answer of a cancelled dialog.
                if (self == nullptr || file == juce::File())
                    return;
                if (!self->mAssignmentManager->ImportMIDIConfigFromFile(file.getFullPathName().toStdString()))
                    LogError("midi", "Could not import the MIDI configuration file " +
                                         file.getFullPathName().toStdString());
            });
        break;
    }
    case kExport:
    {
        mFileChooser = std::make_unique<juce::FileChooser>(
            "Export MIDI Configuration", juce::File::getSpecialLocation(juce::File::userHomeDirectory),
            GetFilePattern());
        juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
        LaunchFileChooser(*mFileChooser,
                          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [self](const juce::FileChooser& chooser)
                          {
                              const juce::File file = chooser.getResult();
                              if (self == nullptr || file == juce::File())
                                  return;
                              // The export replaces an existing file whole (the old one
                              // stays until the new one is written); an empty folder of
                              // that name is removed, any other folder is left alone and
                              // the export fails instead.
                              if (file.isDirectory())
                                  file.deleteFile();
                              // The exported configuration takes its name from the file, without
                              // folder or extension: "Stage.cfg" gives "Stage".
                              if (!self->mAssignmentManager->ExportCurrentMIDIConfigOnFile(
                                      file.getFullPathName().toStdString(),
                                      file.getFileNameWithoutExtension().toStdString()))
                                  LogError("midi", "Could not export the MIDI configuration to " +
                                                       file.getFullPathName().toStdString());
                          });
        break;
    }
    default:
        break;
    }
}

std::string VelkaroToolbarMidiConfig::GetFilePattern() const
{
    // An extension of "cfg" gives "*.cfg"; with no extension all files are offered.
    return mExtension.empty() ? std::string("*") : "*." + mExtension;
}

void VelkaroToolbarMidiConfig::RestoreMidiSavePopupDefaultState()
{
    if (mSaveTitle != nullptr)
        mSaveTitle->SetText(mDefaultSaveTitle);
    if (mSaveLabel != nullptr)
        mSaveLabel->SetText(mDefaultSaveLabel);
    if (mNameEditor != nullptr)
        mNameEditor->SetText("");
    // A plain save has no pending switch, so there is nothing to discard changes for.
    if (mDiscardButton != nullptr)
        mDiscardButton->setVisible(false);
    // A function that does nothing rather than an empty one: the callers run it untested, and
    // calling an empty std::function throws.
    mAfterSaveAction = [] {};
}

void VelkaroToolbarMidiConfig::OpenPopupSaveConfig(std::function<void()> action)
{
    const std::string current = mAssignmentManager->GetCurrentConfigName();
    // A reserved configuration cannot be saved under its own name, so the user must type one in
    // the save popup; otherwise a save-or-discard question is enough.
    if (IsReservedName(current))
    {
        if (mSavePopup == nullptr || mNameEditor == nullptr)
            return;
        if (mSaveTitle != nullptr)
            mSaveTitle->SetText(kUnsavedTitle);
        if (mSaveLabel != nullptr)
            mSaveLabel->SetText(kUnsavedLabel);
        if (mDiscardButton != nullptr)
            mDiscardButton->setVisible(true);
        mAfterSaveAction = std::move(action);
        mSavePopup->Show("");
        // The prefilled name is the reserved one, so confirming it unchanged is turned down by
        // CheckNameAndSave.
        mNameEditor->SetText(current);
        startTimer(kNameEditTimerMs);
        return;
    }
    if (mMessagePopup == nullptr)
        return;
    juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kUnsavedTitle);
    mMessagePopup->SetMessage("Would you like to save your current MIDI config ?");
    mMessagePopup->SetButton(
        1, "Save",
        [self, current, action]
        {
            if (self == nullptr)
                return true;
            // The save uses the name read when the popup opened. The stored copy is not selected
            // here, because the action goes on to select the configuration the user chose.
            MidiConfigData copy = self->mAssignmentManager->GetCurrentConfig(false);
            copy.mName = current.substr(0, kMaxConfigNameLength);
            self->mAssignmentManager->AddOrReplaceConfig(copy.mName, copy);
            action();
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        0, "Discard",
        [action]
        {
            action();
            return true;
        },
        true, true);
    mMessagePopup->Show("");
}

void VelkaroToolbarMidiConfig::CheckNameAndSave()
{
    const std::string name = mNameEditor != nullptr ? mNameEditor->GetValue() : std::string();
    if (mMessagePopup == nullptr)
        return;
    // After this message the save popup stays closed and mAfterSaveAction is not run, so a waiting
    // switch does not take place.
    if (IsReservedName(name))
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle(kSaveAsTitle);
        mMessagePopup->SetMessage("This config name is reserved");
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->Show("");
        return;
    }
    if (mAssignmentManager->HasConfig(name))
    {
        juce::Component::SafePointer<VelkaroToolbarMidiConfig> self(this);
        mMessagePopup->Reset();
        mMessagePopup->SetTitle(kSaveAsTitle);
        mMessagePopup->SetMessage("This config name is already in use. Overwrite ?");
        mMessagePopup->SetButton(
            0, "Overwrite",
            [self]
            {
                if (self == nullptr)
                    return true;
                // The name is read from the editor again at this point, so its text has to stay
                // untouched until the user answers.
                self->SaveCurrentConfigAs();
                const auto after = self->mAfterSaveAction;
                after();
                return true;
            },
            true, true);
        mMessagePopup->SetButton(
            1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->Show("");
        return;
    }
    // An unused name is saved at once, then the waiting action runs; for a plain save that action
    // does nothing.
    SaveCurrentConfigAs();
    const auto after = mAfterSaveAction;
    after();
}

bool VelkaroToolbarMidiConfig::SaveCurrentConfigAs()
{
    const std::string name =
        (mNameEditor != nullptr ? mNameEditor->GetValue() : std::string()).substr(0, kMaxConfigNameLength);
    if (name.empty())
    {
        LogError("midi", "A MIDI configuration needs a name; nothing was saved");
        return true;
    }
    MidiConfigData copy = mAssignmentManager->GetCurrentConfig(false);
    copy.mName = name;
    // Saving is what settles the changes, so the stored copy must not carry over the modified mark
    // of the working one.
    copy.mModified = false;
    // Storing comes before selecting, because SetCurrentConfig finds a configuration by its name.
    mAssignmentManager->AddOrReplaceConfig(name, copy);
    mAssignmentManager->SetCurrentConfig(name);
    UpdateConfigNameLabel();
    return true;
}

bool VelkaroToolbarMidiConfig::DeleteCurrentConfig()
{
    // The display is emptied while the configuration to delete is still current; after the
    // deletion its assignments can no longer be listed.
    ClearAssignmentsDisplay();
    mAssignmentManager->DeleteConfig(mAssignmentManager->GetCurrentConfigName());
    // The manager falls back on "Empty"; the toolbar goes on with "Default".
    ClearAssignmentsDisplay();
    mAssignmentManager->SetCurrentConfig(kReservedDefault);
    UpdateConfigNameLabel();
    // The assignments of "Default" are sent only now that it has been selected, since
    // PublishAssignments reads the manager's current configuration.
    PublishAssignments();
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
