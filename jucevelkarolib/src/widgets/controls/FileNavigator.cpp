/*
 * Lets the user pick a file, several files or a folder in a chooser dialog and reports the choice
 * through signals. The slots, or a click on the optional selector child, lead to Open, which
 * launches the dialog; its callback hands the results to OnChosen. That checks them, has
 * StoreFolder write the parent folder into the bound data parameter, and then fires the signals.
 * OnParameterChanged goes the other way and turns the parameter's text into the current location.
 * While mChooser is set, a dialog counts as open and no second one starts.
 */
#include "jucevelkarolib/src/widgets/controls/FileNavigator.h"

#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

// mCurrentLocation is copied from mDefaultLocation, so the class has to declare mDefaultLocation
// first: members are initialised in declaration order, not in the order of this list.
FileNavigator::FileNavigator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             std::uint32_t paramId, bool hasParam, std::string wildcard)
    : SmartComponent(name), IViewControlled(generator, paramId, this),
      ISmartComponentListener(name + "_Listener"),
      mDefaultLocation(juce::File::getSpecialLocation(juce::File::userHomeDirectory)),
      mCurrentLocation(mDefaultLocation), mWildcard(std::move(wildcard)), mHasParam(hasParam)
{
    RegisterSlot<void()>("OpenFileBrowser", DeclarativeUI::e_void_void, [this] { OpenFileBrowser(true); });
    RegisterSlot<void()>("OpenMultiFileBrowser", DeclarativeUI::e_void_void,
                         [this] { OpenMultiFileBrowser(true); });
    RegisterSlot<void()>("OpenFolderBrowser", DeclarativeUI::e_void_void,
                         [this] { OpenFolderBrowser(true); });
    // Values above zero switch the default path on; zero and negative values switch it off.
    RegisterSlot<void(int)>("UseDefaultPath", DeclarativeUI::e_void_int,
                            [this](int on) { mUseDefaultPath = on > 0; });
    RegisterSignal("FileChanged", DeclarativeUI::e_void_string, &mFileChanged);
    RegisterSignal("MultiFileChanged", DeclarativeUI::e_void_string, &mMultiFileChanged);
    RegisterSignal("FolderChanged", DeclarativeUI::e_void_string, &mFolderChanged);
    RegisterSignal("FileChangedVoid", DeclarativeUI::e_void_void, &mFileChangedVoid);
}

FileNavigator::~FileNavigator()
{
    // The slots capture this, so their connections go before the members they use are destroyed.
    ReleaseSlotConnections();
    // Undoes the AddListener of UpdateAfterChildrenLoading, so that the selector keeps no pointer
    // to a destroyed listener.
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

std::unique_ptr<SmartComponent> FileNavigator::Create(const Node* node, const std::string& name,
                                                      DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for file_navigator " + name,
                        {"jucevelkarolib/src/widgets/FileNavigator"});
    std::uint32_t paramId = 0;
    // Records only that the attribute is present. StoreFolder relies on it, because the id alone
    // cannot show a missing parameter: 0 is also the starting value.
    const bool hasParam = node->first_attribute("param") != nullptr;
    if (hasParam)
    {
        const auto parameters =
            DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
        // A current parameter wins over the list; with -1 the first listed id is taken. If the
        // list is empty too, the id stays 0.
        if (parameters.currentParamId != -1)
            paramId = static_cast<std::uint32_t>(parameters.currentParamId);
        else if (!parameters.paramIds.empty())
            paramId = parameters.paramIds.front();
    }
    const auto* wildcard = node->first_attribute("wildcard");
    auto navigator = std::make_unique<FileNavigator>(name, shared.mGenerator, paramId, hasParam,
                                                     xml_tools::ValueOr(wildcard, "*"));

    // The constant has to be in the shared map before the loop below resolves the paths that may
    // use it. It stays there for whatever is built later with the same shared state.
    std::string programData;
    if (GetSpecialFolder(SpecialFolder::ProgramData, programData))
        shared.mTextConstants["__PROGRAM_DATA__"] = programData;
    // The attribute may be repeated, and the first usable path wins. With three entries of which
    // the first does not exist on this machine, the second is taken and the third is never looked
    // at. If none fits, the home folder from the constructor remains.
    for (const auto* path = node->first_attribute("default-path"); path != nullptr;
         path = path->next_attribute("default-path"))
    {
        const juce::File candidate(juce::String::fromUTF8(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*path), shared.mTextConstants).c_str()));
        // An empty path fails the absolute test. exists() holds for files as well as folders, so a
        // default path may name either.
        if (juce::File::isAbsolutePath(candidate.getFullPathName()) && candidate.exists())
        {
            navigator->mDefaultLocation = candidate;
            break;
        }
    }
    // An attribute that is absent leaves the field at its initial value; one that is present but
    // empty overwrites it.
    const auto text = [&](const char* attribute, std::string& field)
    {
        if (const auto* a = node->first_attribute(attribute))
            field = UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants);
    };
    text("file-navigator-title", navigator->mFileTitle);
    text("multifile-navigator-title", navigator->mMultiFileTitle);
    text("folder-navigator-title", navigator->mFolderTitle);
    text("selector-name", navigator->mSelectorName);
    return navigator;
}

// The selector is a child, so it can only be looked up once the children are loaded. Without a
// name, or when no child matches, dialogs open through the slots or direct calls alone.
void FileNavigator::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (mSelectorName.empty())
        return;
    mSelector = FindChild(mSelectorName, false, 0);
    if (mSelector != nullptr)
        mSelector->AddListener(this);
}

void FileNavigator::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mSelector)
        OpenFileBrowser(true);
}

bool FileNavigator::OpenFileBrowser(bool notify)
{
    return Open(Mode::kFile, notify);
}

bool FileNavigator::OpenMultiFileBrowser(bool notify)
{
    return Open(Mode::kMultiFile, notify);
}

bool FileNavigator::OpenFolderBrowser(bool notify)
{
    return Open(Mode::kFolder, notify);
}

// Returns false if a dialog is already open. True means that one was launched, not that something
// was chosen; the choice itself is handled in OnChosen.
bool FileNavigator::Open(Mode mode, bool notify)
{
    if (mChooser != nullptr)
        return false;
    const std::string& title = mode == Mode::kFile        ? mFileTitle
                               : mode == Mode::kMultiFile ? mMultiFileTitle
                                                          : mFolderTitle;
    mChooser = std::make_unique<juce::FileChooser>(juce::String::fromUTF8(title.c_str()), GetStartFolder(),
                                                   juce::String::fromUTF8(mWildcard.c_str()), true);
    int flags = juce::FileBrowserComponent::openMode;
    flags |= mode == Mode::kFolder ? juce::FileBrowserComponent::canSelectDirectories
                                   : juce::FileBrowserComponent::canSelectFiles;
    // Added on top of canSelectFiles, so multi-file mode still picks files and not folders.
    if (mode == Mode::kMultiFile)
        flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    // The component may be deleted while the dialog is open. The callback therefore holds a
    // SafePointer, which turns null in that case, instead of a bare this.
    const juce::Component::SafePointer<FileNavigator> self(this);
    LaunchFileChooser(*mChooser, flags,
                      [self, mode, notify](const juce::FileChooser& chooser)
                      {
                          if (self == nullptr)
                              return;
                          const juce::Array<juce::File> results = chooser.getResults();
                          GuardGuiCallback("FileChooser", self.getComponent(),
                                           [&] { self->OnChosen(mode, results, notify); });
                          // OnChosen runs signal handlers, after which the component may be gone,
                          // so self is tested again. The reset is what allows the next dialog;
                          // until then, a handler that calls Open gets false.
                          if (self != nullptr)
                              self->mChooser.reset();
                      });
    return true;
}

// Keeps the parent of the chosen entry, in folder mode too: the file /home/u/music/kick.wav gives
// /home/u/music, while choosing the folder /home/u/music gives /home/u.
void FileNavigator::StoreFolder(const juce::File& chosen)
{
    if (!mHasParam)
        return;
    const std::string folder = chosen.getParentDirectory().getFullPathName().toStdString();
    // A path that does not fit with its terminating zero would be read back
    // as another folder.
    if (folder.size() >= kPathBytes)
    {
        GetLogger().Log("gui", CLog::Error, "FileNavigator ", getName().toStdString(),
                        " : folder path too long to keep (", folder.size(), " bytes)");
        return;
    }
    IParameterController* controller = GetParameterController(kNoParamId);
    if (!controller->IsData())
    {
        GetLogger().Log("gui", CLog::Error, "FileNavigator ", getName().toStdString(),
                        " : its parameter holds no data; the folder is not kept");
        return;
    }
    // The block always has the full kPathBytes length and is filled with zeros, so the text ends
    // in a zero and nothing of a longer earlier path is left behind it.
    std::vector<std::uint8_t> bytes(kPathBytes, 0);
    std::copy(folder.begin(), folder.end(), bytes.begin());
    // BeginEdit and EndEdit enclose the write so that it forms one complete edit; the early
    // returns above come before it and leave no edit open.
    controller->BeginEdit();
    controller->SetData(bytes, true);
    controller->EndEdit();
}

// Returns true only if the choice was accepted. A rejected choice stores no folder and fires no
// signal, and an empty result list also leaves mCurrentPath as it was.
bool FileNavigator::OnChosen(Mode mode, const juce::Array<juce::File>& results, bool notify)
{
    if (results.isEmpty())
        return false;
    const juce::File first = results.getFirst();
    // An entry without a path clears the remembered path in the single-file and folder modes;
    // multi-file mode never touches mCurrentPath.
    if (first.getFullPathName().isEmpty())
    {
        if (mode != Mode::kMultiFile)
            mCurrentPath.clear();
        return false;
    }
    if (mode == Mode::kMultiFile)
    {
        std::string joined;
        for (const juce::File& file : results)
        {
            // One entry that is not an existing file rejects the whole selection, before anything
            // is stored or signalled.
            if (file.isDirectory() || !file.existsAsFile())
                return false;
            // Each path is followed by a semicolon, the last one too: two files give
            // "/a/x.wav;/a/y.wav;", so a receiver that splits the text meets an empty final part.
            joined += file.getFullPathName().toStdString() + ";";
        }
        // Only the first file decides the folder that is kept.
        StoreFolder(first);
        if (notify)
        {
            mMultiFileChanged(joined);
            mFileChangedVoid();
        }
        return true;
    }
    const bool accepted = mode == Mode::kFolder ? first.isDirectory() : first.existsAsFile();
    if (!accepted)
        return false;
    // The folder and mCurrentPath are updated before the signals, so handlers already find the new
    // state.
    StoreFolder(first);
    mCurrentPath = first.getFullPathName().toStdString();
    if (notify)
    {
        (mode == Mode::kFolder ? mFolderChanged : mFileChanged)(mCurrentPath);
        // Fires in all three modes, after the signal that carries the path, for receivers that
        // only need to know that something was chosen.
        mFileChangedVoid();
    }
    return true;
}

void FileNavigator::OnParameterChanged(std::uint32_t)
{
    GuardGuiCallback("OnParameterChanged", this,
                     [this]
                     {
                         IParameterController* controller = GetParameterController(kNoParamId);
                         if (!controller->IsData())
                             return;
                         const std::string text = controller->GetDataText();
                         // Empty text means that no folder has been kept, so the current location
                         // stays as it is.
                         if (!text.empty())
                             mCurrentLocation = juce::File(juce::String::fromUTF8(text.c_str()));
                     });
}

} // namespace Velkaro::JuceVelkaroLib
