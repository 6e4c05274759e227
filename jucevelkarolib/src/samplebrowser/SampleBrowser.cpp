/*
 * Shows sample banks and their samples, and writes the path of the chosen file into the data
 * parameter of the current slot. Two places are tracked: the loaded one, worked out from the
 * parameter by PlaceLoadedSample, and the browsed one, which the lists display and which may
 * differ. List clicks arrive at OnBankSelected and OnSampleSelected; parameter changes arrive at
 * OnParameterChanged, and RefreshLists brings the lists in line with both places. Imports copy
 * files into a bank folder and then refresh, while removals delete first and refresh later through
 * a posted message. UpdateAfterChildrenLoading must have found the child lists before the lists
 * can show anything.
 */
#include "jucevelkarolib/src/samplebrowser/SampleBrowser.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/samplebrowser/SampleFiles.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;
using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

namespace
{

// A path stands in a line in double quotes, a quote or an ampersand inside
// it led by an ampersand, so that the line reads back to the one path.
std::string QuotedPath(const fs::path& path)
{
    std::string quoted = "\"";
    for (const char c : path.string())
    {
        // The ampersand is marked too, because otherwise a path that really holds an ampersand
        // before a quote would read like a marked quote. The path a"b&c is written as "a&"b&&c".
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + '"';
}

// The overload is picked by type: a std::string or a literal takes this template and passes
// through unchanged, while an fs::path takes the quoting overload. Wrap a path held in a string in
// fs::path to have it quoted.
template <typename Arg> const Arg& InLine(const Arg& arg)
{
    return arg;
}

std::string InLine(const fs::path& path)
{
    return QuotedPath(path);
}

// Every path argument is written in its quoted form.
template <typename... Args> void SampleBrowserLog(const Args&... args)
{
    GetLogger().Log("sample", CLog::Error, InLine(args)...);
}

// The pieces of text between separators; empty pieces kept.
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator)
{
    // "a;;b" gives "a", "" and "b", and empty text gives one empty piece, so the result has at
    // least one element.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

std::vector<std::string> SplitSkippingEmpty(const std::string& text, char separator)
{
    // "a;;b" gives "a" and "b"; text made of separators alone gives an empty vector.
    std::vector<std::string> pieces;
    for (std::string& piece : SplitKeepingEmpty(text, separator))
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    return pieces;
}

// Asked anew on each call, so a change of mode counts from the next import or removal on. It
// guards the writes to factory banks in ImportSample and OnSampleRemoved.
bool EditingFactoryContent()
{
    return IPresetManager::DetectSpecialModes().mSoundDesignActive;
}

} // namespace

// With one id, that parameter holds the sample path. With more, the first selects the slot and the
// rest hold one path each, so 5 ids mean 4 samples. Members initialise in declaration order:
// mSamplesRoot has to be declared ahead of mUserSamplesRoot, which may copy it after
// settings.samplesRoot has been moved from, and mBankSubfolder ahead of mSubfolderSuffix.
SampleBrowser::SampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds, Settings settings)
    : VTopLevelComponent(name, CenterOnOpening), IViewControlled(generator, paramIds, this),
      mSingleParam(paramIds.size() == 1),
      mNbSamples(static_cast<std::uint32_t>(paramIds.size() == 1 ? 1 : paramIds.size() - 1)),
      mSamplesRoot(std::move(settings.samplesRoot)),
      mUserSamplesRoot(settings.userSamplesRoot.empty() ? mSamplesRoot : std::move(settings.userSamplesRoot)),
      mDefaultBank(std::move(settings.defaultBank)), mDefaultSample(std::move(settings.defaultSample)),
      mDefaultUserBank(std::move(settings.defaultUserBank)),
      mBankSubfolder(std::move(settings.bankSubfolder)),
      mSubfolderSuffix(mBankSubfolder.empty() ? std::string() : "/" + mBankSubfolder)
{
    using namespace DeclarativeUI;
    RegisterSignal("FileNameChanged", e_void_string, &mFileNameChanged);
    RegisterSignal("OpenFolderNavigator", e_void_void, &mOpenFolderNavigator);
    RegisterSignal("OpenFileNavigator", e_void_void, &mOpenFileNavigator);
    RegisterSignal("RemovedSample", e_void_string, &mRemovedSample);
    RegisterSignal("RemovedFolder", e_void_string, &mRemovedFolder);
    RegisterSignal("SwitchedToFactoryBankList", e_void_int, &mSwitchedToFactoryBankList);
    // AddFolder and AddSample take one path and refresh at once; AddSamples and AddMultipleSamples
    // take a list separated by ';' and refresh after its last entry.
    RegisterSlot<void(const std::string&)>("AddFolder", e_void_string,
                                           [this](const std::string& path) { ImportFolder(path, true); });
    RegisterSlot<void(const std::string&)>(
        "AddSample", e_void_string, [this](const std::string& path) { ImportSample(path, true, true); });
    RegisterSlot<void(const std::string&)>("AddSamples", e_void_string,
                                           [this](const std::string& list) { AddSamples(list); });
    RegisterSlot<void(const std::string&)>("AddMultipleSamples", e_void_string,
                                           [this](const std::string& list) { AddMultipleSamples(list); });
    RegisterSlot<void()>("LoadPrevious", e_void_void, [this] { SelectNeighbourSample(-1); });
    RegisterSlot<void()>("LoadNext", e_void_void, [this] { SelectNeighbourSample(1); });
    RegisterSlot<void()>("LoadingFailed", e_void_void, [this] { ShowLoadingFailed(""); });
    RegisterSlot<void(const std::string&)>("LoadInSampleRoot", e_void_string,
                                           [this](const std::string& text) { LoadInSampleRoot(text); });
    RegisterSlot<void(int)>("ViewFactoryBankList", e_void_int,
                            [this](int value) { ViewFactoryBankList(value); });
}

SampleBrowser::~SampleBrowser()
{
    // The slots registered in the constructor capture this, so their connections are cut before
    // anything else is undone.
    ReleaseSlotConnections();
    // A button that was deleted earlier is null here, thanks to ComponentBeingDeleted, and is
    // skipped.
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(this);
    // The lists may still exist once this body has run; without an owner, a late selection or
    // removal cannot reach a browser that is being destroyed.
    if (mFactoryBankList != nullptr)
        mFactoryBankList->mOwner = nullptr;
    if (mUserBankList != nullptr)
        mUserBankList->mOwner = nullptr;
    if (mSampleList != nullptr)
        mSampleList->mOwner = nullptr;
}

std::unique_ptr<SmartComponent> SampleBrowser::Create(const Node* node, const std::string& name,
                                                      DeclarativeUI::SShared& shared)
{
    // Reads the settings, builds the browser and then checks its parameters, because the bindings
    // to check exist only once it is built. A failed check throws, and the unique_ptr frees the
    // half-checked browser.
    if (node == nullptr)
        ThrowCException("No element for samplebrowser " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    Settings settings;
    // Without a samples manager the root stays empty, and the last check of this method then
    // throws.
    if (shared.mSamplesManager != nullptr)
        settings.samplesRoot = shared.mSamplesManager->GetSamplesRoot();
    settings.userSamplesRoot = GetUserCopyOfResource("Samples");
    if (settings.userSamplesRoot.empty())
        ThrowCException("SampleBrowser : user samples folder not defined.", {kSource});
    const auto required = [&](const char* attribute) {
        return UIBuilderUtils::GetRequiredAttributeString(attribute, node, nullptr, shared.mTextConstants,
                                                          name);
    };
    settings.defaultBank = required("default-bank");
    settings.defaultSample = required("default-sample");
    settings.defaultUserBank = required("default-user-bank");
    settings.bankSubfolder =
        UIBuilderUtils::GetAttributeString("bank-subfolder", node, nullptr, shared.mTextConstants, "");

    auto browser = std::make_unique<SampleBrowser>(name, shared.mGenerator, ids, std::move(settings));
    // The slot parameter needs exactly one discrete value per sample parameter: with 5 ids it must
    // have 4 items. CurrentSampleParamId relies on this when it turns the item index into a
    // binding.
    if (!browser->mSingleParam)
    {
        IParameterController* slot = browser->GetBinding(0).controller.get();
        if (slot == nullptr || slot->GetItemCount() != static_cast<int>(browser->mNbSamples))
            ThrowCException("SampleBrowser : Invalid correspondance between current slot discrete values "
                            "and nb of samples.",
                            {kSource});
    }
    // Binding 0 is the slot selector when there are several parameters, so the sample paths begin
    // at 1; with a single parameter they begin at 0.
    for (std::size_t i = browser->mSingleParam ? 0 : 1; i < browser->GetBindingCount(); ++i)
    {
        IParameterController* sample = browser->GetBinding(i).controller.get();
        if (sample == nullptr || !sample->IsData())
            ThrowCException("SampleBrowser : Sample path param must be a data.", {kSource});
    }
    if (browser->mSamplesRoot.empty())
        ThrowCException("SampleBrowser : sample root folder not defined.", {kSource});
    return browser;
}

// Finds the children by this component's name plus a fixed suffix: a browser named "Browser" needs
// "Browser_SampleList", "Browser_Close" and so on. A missing child throws, so code that runs after
// loading can count on all of them having been there.
void SampleBrowser::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    const auto find = [&](const char* suffix, const char* message)
    {
        SmartComponent* child = FindChild(name + suffix, true, 0);
        if (child == nullptr)
            ThrowCException(message, {kSource});
        return child;
    };
    mFactoryBankList = dynamic_cast<SampleBankList*>(
        find("_FactoryBankList", "SampleBrowser : couldn't find sample factory bank list component."));
    // The lookup has already thrown for a missing child; a null here means that the child exists
    // but is of another class.
    if (mFactoryBankList == nullptr)
        ThrowCException("SampleBrowser : couldn't find sample factory bank list component.", {kSource});
    mUserBankList = dynamic_cast<SampleBankList*>(
        find("_UserBankList", "SampleBrowser : couldn't find sample user bank list component."));
    if (mUserBankList == nullptr)
        ThrowCException("SampleBrowser : couldn't find sample user bank list component.", {kSource});
    mSampleList = dynamic_cast<SampleList*>(
        find("_SampleList", "SampleBrowser : couldn't find sample list component."));
    if (mSampleList == nullptr)
        ThrowCException("SampleBrowser : couldn't find sample list component.", {kSource});
    mCloseButton = find("_Close", "SampleBrowser : couldn't find close button.");
    mImportFolderButton = find("_ImportFolder", "SampleBrowser : couldn't find import folder button.");
    mImportSampleButton = find("_ImportSample", "SampleBrowser : couldn't find import sample button.");

    // Both bank lists are of one class, and the two show flags make one the factory list and the
    // other the user list. The fields are set here, before any refresh, because the lists read
    // them while they fill.
    for (SampleBankList* list : {mFactoryBankList, mUserBankList})
    {
        list->mOwner = this;
        list->mDefaultUserBank = mDefaultUserBank;
        list->mBankSubfolder = mBankSubfolder;
        list->mUserFolder = mUserSamplesRoot;
        list->mShowFactoryBanks = list == mFactoryBankList;
        list->mShowUserBanks = list == mUserBankList;
    }
    mSampleList->mOwner = this;
    mSampleList->mDefaultSampleName = mDefaultSample;
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        button->AddListener(this);
    // The browser starts on the factory list, so there is a current list even before a sample has
    // been placed.
    mCurrentBankList = mFactoryBankList;
}

// Handles the current parameter as if it had just changed, which places the stored sample and
// fills the lists for the first time. The children must already be loaded.
void SampleBrowser::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    OnParameterChanged(CurrentSampleParamId());
    mMessagePopup = MessagePopup::FindMandatory(rootView);
}

void SampleBrowser::UpdateChildBounds()
{
    // The visible window shows the disk as it is now after every layout: the
    // top-level layout shows it again.
    VTopLevelComponent::UpdateChildBounds();
}

void SampleBrowser::Show(const std::string& reason)
{
    // Follows the loaded sample just when nothing has been browsed yet; otherwise the window opens
    // again on the bank the user left. Both lists are then refreshed by force, since files may
    // have changed while the window was hidden.
    if (mBrowsedListRoot.empty() || mBrowsedBank.empty())
        FollowLoadedSample();
    RefreshLists(true, true);
    SmartComponent::Show(reason);
}

void SampleBrowser::Hide(const std::string& reason)
{
    // Takes back the wish for keyboard focus that OnSampleSelected sets, so that a hidden browser
    // does not claim the arrow keys.
    setWantsKeyboardFocus(false);
    SmartComponent::Hide(reason);
}

// Returning true consumes the key. Other keys return false, so JUCE offers them to the parent
// components.
bool SampleBrowser::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        SelectNeighbourSample(-1);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        SelectNeighbourSample(1);
        return true;
    }
    return false;
}

void SampleBrowser::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    // The import buttons just emit signals; the chosen paths come in through the Add slots.
    if (component == mCloseButton)
        Hide("close");
    else if (component == mImportFolderButton)
        mOpenFolderNavigator();
    else if (component == mImportSampleButton)
        mOpenFileNavigator();
}

// Forgets the button, so that neither a click comparison nor the destructor uses a pointer to a
// deleted component.
void SampleBrowser::ComponentBeingDeleted(SmartComponent* component)
{
    if (component == mCloseButton)
        mCloseButton = nullptr;
    if (component == mImportFolderButton)
        mImportFolderButton = nullptr;
    if (component == mImportSampleButton)
        mImportSampleButton = nullptr;
}

// Gives the id of the parameter that holds the current slot's path, or kNoParamId when there is no
// binding or no slot controller. Item index 2 of the slot selector leads to binding 3, because
// binding 0 is the selector itself.
std::uint32_t SampleBrowser::CurrentSampleParamId() const
{
    if (GetBindingCount() == 0)
        return kNoParamId;
    if (mSingleParam)
        return GetBinding(0).paramId;
    IParameterController* slot = GetBinding(0).controller.get();
    if (slot == nullptr)
        return kNoParamId;
    return GetParamIdFromIdx(1 + static_cast<long long>(slot->GetItemIndex()));
}

// Looks through the sample bindings alone, not the slot selector. An unknown id gives an empty
// path, which PlaceLoadedSample takes as the default sample.
std::string SampleBrowser::ReadSamplePath(std::uint32_t paramId)
{
    for (std::size_t i = mSingleParam ? 0 : 1; i < GetBindingCount(); ++i)
        if (GetBinding(i).paramId == paramId && GetBinding(i).controller != nullptr)
        {
            // Read by the data's size: a block without terminator never reads
            // past its end, one with padding stops at the padding.
            const std::vector<std::uint8_t> data = GetBinding(i).controller->GetData();
            std::string path(data.begin(), data.end());
            const std::size_t nul = path.find('\0');
            if (nul != std::string::npos)
                path.resize(nul);
            return path;
        }
    return {};
}

void SampleBrowser::OnParameterChanged(std::uint32_t paramId)
{
    // With several parameters a slot change is a change of binding 0; with a single one there is
    // no selector, and kNoParamId stands for "read the current sample again".
    const bool slotChange =
        mSingleParam ? paramId == kNoParamId : GetBindingCount() > 0 && paramId == GetBinding(0).paramId;
    if (slotChange)
    {
        // The flag is up during the nested call, which handles the new slot's sample parameter.
        // That id is no slot change, so the nested call takes the path below and does not recurse
        // again.
        mSlotSwitching = true;
        const std::uint32_t current = CurrentSampleParamId();
        if (current != kNoParamId)
            OnParameterChanged(current);
        mSlotSwitching = false;
        return;
    }
    // A change in a slot other than the current one does not concern the lists and is dropped
    // here.
    const std::uint32_t current = CurrentSampleParamId();
    if (current == kNoParamId || paramId != current)
        return;
    PlaceLoadedSample(ReadSamplePath(paramId));
    // Switching slots keeps the bank the user browses; a new sample in the
    // current slot brings the lists to it.
    if (!(mSlotSwitching && !mSingleParam))
        FollowLoadedSample();
    RefreshLists(false, false);
    // Listeners get the word "Empty" instead of an empty name when there is neither a sample nor a
    // default sample name.
    mFileNameChanged(mLoadedSample.empty() ? std::string("Empty") : mLoadedSample);
}

// Turns a stored path into list root, bank and sample name. It only updates the loaded place;
// moving the lists there is up to FollowLoadedSample.
void SampleBrowser::PlaceLoadedSample(const std::string& path)
{
    if (path.empty())
    {
        // An empty path stands for the default sample in the default factory bank. Without a
        // default sample name, the loaded root and bank keep their earlier values and just the
        // sample name becomes empty.
        if (!mDefaultSample.empty())
        {
            mLoadedListRoot = FactoryRoot();
            mLoadedBank = mDefaultBank;
        }
        mLoadedSample = mDefaultSample;
        return;
    }
    // These values are the fallback for the early returns below: a file outside the known folders
    // keeps its own name but is placed in the default factory bank.
    mLoadedSample = fs::path(path).stem().string();
    mLoadedBank = mDefaultBank;
    mLoadedListRoot = FactoryRoot();
    // Inside means below the resolved root element by element; a path that
    // cannot be resolved counts as outside.
    fs::path relative = SampleFiles::RelativeInside(mUserSamplesRoot, path);
    // The per-user root counts only for paths under its "User" folder; anything else is measured
    // against the samples root, which holds the factory banks.
    if (relative.empty() || *relative.begin() != "User")
        relative = SampleFiles::RelativeInside(mSamplesRoot, path);
    std::vector<std::string> elements;
    for (const fs::path& element : relative)
        elements.push_back(element.string());
    // Family, bank and file make three elements, and a bank subfolder adds a fourth.
    // "User/Drums/kick.wav" gives family User and bank Drums; with the subfolder "Loops" the path
    // has to be "User/Loops/Drums/kick.wav". The elements are counted back from the file name.
    const std::size_t needed = mBankSubfolder.empty() ? 3 : 4;
    if (elements.size() < needed)
        return;
    const std::string& family = elements[elements.size() - needed];
    if (!mBankSubfolder.empty() && elements[elements.size() - 3] != mBankSubfolder)
        return;
    // The suffix makes the family comparable with the list roots: User with the subfolder "Loops"
    // becomes "User/Loops". Any other family keeps the fallback.
    const std::string listRoot = family + mSubfolderSuffix;
    if (listRoot != FactoryRoot() && listRoot != UserRoot())
        return;
    mLoadedListRoot = listRoot;
    mLoadedBank = elements[elements.size() - 2];
}

void SampleBrowser::FollowLoadedSample()
{
    SwitchBankList(mLoadedListRoot == FactoryRoot(), mLoadedBank);
}

// Changes the browsed place and announces it, but does not fill the lists; a RefreshLists has to
// follow for the change to show.
void SampleBrowser::SwitchBankList(bool factory, const std::string& bank)
{
    mBrowsedListRoot = factory ? FactoryRoot() : UserRoot();
    mCurrentBankList = factory ? mFactoryBankList : mUserBankList;
    mBrowsedBank = bank;
    // The signal may be connected back to ViewFactoryBankList. The flag makes that slot return at
    // once; otherwise it would replace mBrowsedBank with the list's old selection and refresh in
    // the middle of the switch.
    mEmittingListSwitch = true;
    mSwitchedToFactoryBankList(factory ? 1 : 0);
    mEmittingListSwitch = false;
}

// Brings both lists to the browsed place. The flags ask the bank list and the sample list, in that
// order, to read their folder again.
void SampleBrowser::RefreshLists(bool forceBanks, bool forceSamples)
{
    if (mCurrentBankList != nullptr)
    {
        mCurrentBankList->SetFolder(mSamplesRoot, forceBanks, true, false);
        mCurrentBankList->SetSelectedItem(mBrowsedBank);
    }
    mBrowsingFactory = mCurrentBankList != nullptr && mCurrentBankList == mFactoryBankList;
    if (mSampleList == nullptr)
        return;
    // The default sample gets a row in one place alone, the default factory bank, and just when it
    // has a name.
    const bool wantDefault = mBrowsingFactory && mBrowsedBank == mDefaultBank && !mDefaultSample.empty();
    // A bank name that is no single folder name would list another folder.
    if (SampleFiles::IsSingleElement(mBrowsedBank))
        mSampleList->SetFolder(FamilyFolder(mBrowsedListRoot) + "/" + mBrowsedBank, forceSamples,
                               mBrowsingFactory, wantDefault);
    // Root and bank must both match, because a factory bank and a user bank may share a name. In a
    // bank other than the loaded one no sample name is passed, so the loaded sample is not shown
    // there by mistake.
    if (mBrowsedListRoot == mLoadedListRoot && mBrowsedBank == mLoadedBank)
        mSampleList->SetSelectedItem(mLoadedSample);
    else
        mSampleList->SetSelectedItem("");
}

// Moves the browsed place alone; the loaded sample and the parameter stay as they are until a
// sample is chosen. The factory flag is not needed, as mBrowsedListRoot already tells the family.
void SampleBrowser::OnBankSelected(const std::string& name, bool)
{
    mBrowsedBank = name;
    RefreshLists(false, false);
}

// Checks the choice and writes it to the current slot's parameter. The default sample is stored as
// an empty path, which is how PlaceLoadedSample recognises it.
void SampleBrowser::OnSampleSelected(const std::string& path, bool isDefault)
{
    const std::string value = isDefault ? std::string() : path;
    // The limit counts bytes, not characters, so a path with multi-byte characters reaches it
    // sooner.
    if (value.size() > kMaxPathBytes)
    {
        SampleBrowserLog("The selected sample path is too long to be loaded. (", value, ").");
        ShowLoadingFailed("Sample path is too long.");
        return;
    }
    // A file the instrument cannot play leaves the slot as it was: the
    // parameter would name a sample that neither sounds nor draws.
    if (const std::string refusal = value.empty() ? std::string() : MultiSampleMemory::RefusalOf(value);
        !refusal.empty())
    {
        SampleBrowserLog("Refused the sample ", value, ": ", refusal);
        if (mMessagePopup != nullptr)
            MultiSampleMemory::ShowErrorIn(*mMessagePopup, refusal);
        // The list shows again the sample the slot keeps.
        RefreshLists(false, false);
        return;
    }
    const std::uint32_t id = CurrentSampleParamId();
    for (std::size_t i = mSingleParam ? 0 : 1; i < GetBindingCount(); ++i)
        if (GetBinding(i).paramId == id && GetBinding(i).controller != nullptr)
        {
            IParameterController* controller = GetBinding(i).controller.get();
            // BeginEdit and EndEdit enclose the write so that it counts as one complete edit. The
            // path is stored without a terminator, which ReadSamplePath allows for.
            controller->BeginEdit();
            controller->SetData(std::vector<std::uint8_t>(value.begin(), value.end()), true);
            controller->EndEdit();
            break;
        }
    // Takes the focus so that the arrow keys step through the samples from here on. JUCE gives
    // focus just to a component that wants it, so the wish must come first.
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
}

void SampleBrowser::OnSampleDoubleClicked(const std::string&)
{
    Hide("double click");
}

// Acts as a click on the row would; an index past the end does nothing. The index is set last
// because choosing a row can refresh the lists, which sets a selection by name.
void SampleBrowser::SelectRow(SampleBrowserList& list, std::size_t index)
{
    if (index >= list.GetItems().size())
        return;
    list.OnItemSelected(list.GetItems()[index].get());
    list.SetSelectedIndex(static_cast<std::int64_t>(index));
}

// Selects bank after bank in the given direction until one has samples. Each bank tried becomes
// the browsed one, which fills mSampleList for the check.
bool SampleBrowser::StepToBankWithSamples(int step)
{
    const auto banks = static_cast<std::int64_t>(mCurrentBankList->GetItems().size());
    if (banks == 0)
        return false;
    std::int64_t bank = mCurrentBankList->GetSelectedIndex();
    // One full round at most: with 3 banks and bank 2 selected, stepping forward tries 0, 1 and 2.
    // The starting bank comes last, so a lone bank with samples is found again. Without a valid
    // selection the search begins at bank 0.
    for (std::int64_t tried = 0; tried < banks; ++tried)
    {
        if (bank < 0 || bank >= banks)
            bank = 0;
        else if (step > 0)
            bank = (bank + 1) % banks;
        else
            bank = bank == 0 ? banks - 1 : bank - 1;
        SelectRow(*mCurrentBankList, static_cast<std::size_t>(bank));
        if (mSampleList == nullptr)
            return false;
        if (!mSampleList->GetItems().empty())
            return true;
    }
    return false;
}

// Moves to the next or previous sample, going on into neighbouring banks at either end of the
// list. Used by the arrow keys and by the LoadPrevious and LoadNext slots.
void SampleBrowser::SelectNeighbourSample(int step)
{
    // Steps count from the loaded sample, not from the bank being browsed, so the lists go back to
    // it first.
    if (mBrowsedListRoot != mLoadedListRoot || mBrowsedBank != mLoadedBank)
    {
        FollowLoadedSample();
        RefreshLists(false, false);
    }
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    const auto selected = static_cast<std::int32_t>(mSampleList->GetSelectedIndex());
    const auto count = static_cast<std::int32_t>(mSampleList->GetItems().size());
    // With 5 rows and row 4 selected, a step of 1 gives 5 and goes on to the next bank; row 0 with
    // a step of -1 gives -1 and goes to the previous one. With no selection (-1), a step of 1
    // gives row 0.
    const std::int32_t target = selected + step;
    if (target >= 0 && target < count)
    {
        SelectRow(*mSampleList, static_cast<std::size_t>(target));
        return;
    }
    if (!StepToBankWithSamples(target >= count ? 1 : -1))
        return;
    // At least 1 here, since StepToBankWithSamples returned true, so the remainder below has no
    // zero divisor.
    const auto rows = static_cast<std::int64_t>(mSampleList->GetItems().size());
    if (target >= count)
    {
        // A bank without a selection starts at row 0. If the search came round to the loaded bank,
        // its sample is selected again and the step goes on from there: row 4 of 5 leads to (4 +
        // 1) % 5 = 0.
        const std::int64_t now = mSampleList->GetSelectedIndex();
        SelectRow(*mSampleList, static_cast<std::size_t>(now < 0 ? 0 : (now + 1) % rows));
    }
    else
        SelectRow(*mSampleList, static_cast<std::size_t>(rows - 1));
}

// Deletes a bank folder and moves the places that pointed to it. The current list must be the user
// list, so factory banks cannot be removed this way.
void SampleBrowser::OnBankRemoved(const std::string& name)
{
    if (mCurrentBankList != mUserBankList)
        return;
    // The name is joined to the family path below, so it must be a single folder name; otherwise
    // the path could lead out of the family. The default user bank stays, as imports fall back on
    // it.
    if (!SampleFiles::IsSingleElement(name) || name == mDefaultUserBank)
    {
        SampleBrowserLog("Refused to remove the bank \"", name, "\": not a removable user bank.");
        return;
    }
    const std::string family = FamilyFolder(UserRoot());
    const std::string folder = family + "/" + name;
    // If the folder could not be removed, the browsed and loaded places stay unchanged and no
    // signal is sent.
    if (!SampleFiles::RemoveBankFolder(family, folder))
        return;
    if (name == mBrowsedBank)
        SwitchBankList(true, mDefaultBank);
    // The loaded sample went with its bank, so its name is cleared. The parameters are not written
    // here; the RemovedFolder signal tells its listeners which folder is gone.
    if (name == mLoadedBank && mLoadedListRoot == UserRoot())
    {
        mLoadedListRoot = FactoryRoot();
        mLoadedBank = mDefaultBank;
        mLoadedSample.clear();
    }
    // The call comes from the list itself. Posting the refresh lets that call finish before the
    // rows are rebuilt, and JUCE takes ownership of the message.
    postMessage(new SampleBrowserMessage(SampleBrowserMessage::kBankRemoved));
    mRemovedFolder(folder);
}

// Deletes one sample file if it lies in the user family, or in the factory family while factory
// content may be edited. Any other path is logged and left alone.
void SampleBrowser::OnSampleRemoved(const std::string& path)
{
    if (path.empty())
        return;
    const std::string user = FamilyFolder(UserRoot());
    const std::string factory = FamilyFolder(FactoryRoot());
    std::string family;
    if (SampleFiles::IsInside(user, path, true))
        family = user;
    else if (SampleFiles::IsInside(factory, path, true) && EditingFactoryContent())
        family = factory;
    else
    {
        SampleBrowserLog("Refused to remove ", fs::path(path), ": not a removable sample.");
        return;
    }
    if (!SampleFiles::RemoveSampleFile(family, path))
        return;
    // Posted for the same reason as in OnBankRemoved: the rows must not be rebuilt while one of
    // them is still handling the removal.
    postMessage(new SampleBrowserMessage(SampleBrowserMessage::kSampleRemoved));
    mRemovedSample(path);
}

// Does the refresh that a removal has put off, and forces just the list that lost an entry.
// Messages of another type are ignored.
void SampleBrowser::handleMessage(const juce::Message& message)
{
    const auto* browserMessage = dynamic_cast<const SampleBrowserMessage*>(&message);
    if (browserMessage == nullptr)
        return;
    if (browserMessage->mKind == SampleBrowserMessage::kBankRemoved)
        RefreshLists(true, false);
    else if (browserMessage->mKind == SampleBrowserMessage::kSampleRemoved)
        RefreshLists(false, true);
}

// Does nothing until InitAfterAllGUILoaded has found the popup. An empty reason gives "Failed to
// load sample."; otherwise the reason follows after a colon.
void SampleBrowser::ShowLoadingFailed(const std::string& reason)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Loading failed");
    mMessagePopup->SetMessage("Failed to load sample" + (reason.empty() ? std::string(".") : ": " + reason));
    mMessagePopup->SetButton(
        0, "OK", [] { return true; }, true, true);
    mMessagePopup->Show("loading failed");
}

// Expects "bank/sample" and looks in the family being browsed. Empty pieces are dropped, so
// "/Drums/kick/" works like "Drums/kick", while one piece or three are ignored without a message.
void SampleBrowser::LoadInSampleRoot(const std::string& text)
{
    const std::vector<std::string> pieces = SplitSkippingEmpty(text, '/');
    if (pieces.size() != 2 || !SampleFiles::IsSingleElement(pieces[0]) ||
        !SampleFiles::IsSingleElement(pieces[1]))
        return;
    // The bank has to be selected first, because the search below goes through the rows this puts
    // into mSampleList.
    OnBankSelected(pieces[0], false);
    if (pieces[1] == mDefaultSample)
    {
        OnSampleSelected(pieces[1], true);
        return;
    }
    // The parameter gets the listed file's full path, as a click writes it.
    const std::string folder = FamilyFolder(mBrowsedListRoot) + "/" + pieces[0];
    // If the list did not move to this bank, its rows belong to another folder and must not be
    // searched.
    if (mSampleList != nullptr && mSampleList->GetFolder() == folder)
        for (const auto& row : mSampleList->GetItems())
        {
            // A row's name holds the file's path. Both "kick" and "kick.wav" find kick.wav, and
            // the default row is passed over because it is handled above.
            const fs::path entry(row->getName().toStdString());
            if (!row->IsDefault() && (entry.stem() == pieces[1] || entry.filename() == pieces[1]))
            {
                OnSampleSelected(entry.string(), false);
                return;
            }
        }
    SampleBrowserLog("No sample ", pieces[1], " in the bank ", pieces[0], ".");
}

// Switches the list family from outside; a value above 0 means factory. The new list keeps the
// bank it had selected, or falls back to that family's default bank.
void SampleBrowser::ViewFactoryBankList(int value)
{
    if (mEmittingListSwitch)
        return;
    const bool factory = value > 0;
    mBrowsedListRoot = factory ? FactoryRoot() : UserRoot();
    mCurrentBankList = factory ? mFactoryBankList : mUserBankList;
    const std::string selected =
        mCurrentBankList != nullptr ? mCurrentBankList->GetSelectedName() : std::string();
    mBrowsedBank = !selected.empty() ? selected : factory ? mDefaultBank : mDefaultUserBank;
    RefreshLists(true, true);
}

// Copies the playable files of a folder into a new user bank and browses to it. Subfolders are not
// entered.
void SampleBrowser::ImportFolder(const std::string& path, bool refresh)
{
    std::error_code error;
    if (!fs::is_directory(path, error))
    {
        SampleBrowserLog(path, " is not a valid folder path.");
        return;
    }
    // A trailing separator leaves the file name empty: "/a/Kit/" is cut to its parent "/a/Kit",
    // which gives the bank name Kit.
    fs::path source = fs::path(path).lexically_normal();
    if (source.filename().empty())
        source = source.parent_path();
    const std::string name = source.filename().string();
    if (!SampleFiles::IsSingleElement(name))
    {
        SampleBrowserLog(path, " is not a valid folder path.");
        return;
    }
    const fs::path family = fs::path(mUserSamplesRoot) / "User";
    const fs::path users = mBankSubfolder.empty() ? family : family / mBankSubfolder;
    // A free name keeps the import from mixing with an existing bank. It may differ from the
    // source folder's name, so the code below goes on with bank, not name.
    const std::string bank = SampleFiles::FreeName(users, name, false);
    const fs::path target = users / bank;
    fs::create_directories(target, error);
    if (error)
    {
        SampleBrowserLog("Cannot create directory ", target, ": ", error.message());
        return;
    }
    // The conditional gives a temporary vector, which the const reference keeps alive until the
    // method ends.
    const std::vector<std::string>& extensions =
        mSampleList != nullptr ? mSampleList->mExtensions : std::vector<std::string>{".wav"};
    fs::directory_iterator entry(source, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        std::error_code typeError;
        if (!entry->is_regular_file(typeError))
            continue;
        const std::string extension = SampleFiles::LowerExtension(entry->path());
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            continue;
        const fs::path destination = target / entry->path().filename();
        // A failed copy is logged and the loop goes on, so one bad file does not stop the import.
        std::string copyError;
        if (!SampleFiles::CopyRegularFile(entry->path(), destination, copyError))
            SampleBrowserLog("Cannot copy ", entry->path(), " to ", destination, ": ", copyError);
    }
    if (error)
        SampleBrowserLog("Cannot read the folder ", source, ": ", error.message());
    // Done even without a refresh, so within AddMultipleSamples the files listed after a folder
    // are copied into the bank made for that folder.
    SwitchBankList(false, bank);
    if (refresh)
        RefreshLists(true, true);
}

// Copies one file into the browsed bank and, on request, loads the copy into the current slot.
void SampleBrowser::ImportSample(const std::string& path, bool refresh, bool select)
{
    const std::string name = fs::path(path).filename().string();
    if (!SampleFiles::IsSingleElement(name))
    {
        SampleBrowserLog(path, " is not a sample file path.");
        if (refresh)
            RefreshLists(false, true);
        return;
    }
    // The factory banks are only written while factory content may be edited.
    if (mBrowsedListRoot == FactoryRoot() && !EditingFactoryContent())
        SwitchBankList(false, mDefaultUserBank);
    // Checked after the possible switch above, because the browsed bank may have changed there. An
    // empty or compound name would put the file outside a bank.
    if (!SampleFiles::IsSingleElement(mBrowsedBank))
    {
        SampleBrowserLog("No bank to import ", fs::path(path), " into.");
        if (refresh)
            RefreshLists(false, true);
        return;
    }
    const fs::path target = fs::path(FamilyFolder(mBrowsedListRoot) + "/" + mBrowsedBank);
    std::error_code error;
    if (!fs::exists(target, error))
    {
        fs::create_directories(target, error);
        // Logged without returning; the copy below is still tried and reports its own failure.
        if (error)
            SampleBrowserLog("Cannot create directory ", target, ": ", error.message());
    }
    // An existing file of the same name is kept, as the copy gets a free name.
    const fs::path destination = target / SampleFiles::FreeName(target, name, true);
    std::string copyError;
    if (SampleFiles::CopyRegularFile(path, destination, copyError))
    {
        // The path of the copy is loaded, not that of the source, so the slot does not depend on
        // the place the file came from.
        if (select)
            OnSampleSelected(destination.string(), false);
    }
    else
        SampleBrowserLog("Cannot copy file ", fs::path(path), " to ", destination.string(), ": ", copyError);
    if (refresh)
        RefreshLists(false, true);
}

// One path is imported and loaded into the slot. Several, as in "a.wav;b.wav", are just copied,
// and the loaded sample stays.
void SampleBrowser::AddSamples(const std::string& list)
{
    const std::vector<std::string> pieces = SplitSkippingEmpty(list, ';');
    const bool single = pieces.size() == 1;
    for (const std::string& piece : pieces)
        ImportSample(piece, single, single);
    RefreshLists(false, true);
}

// Takes files and folders mixed; entries that cannot be examined or have another extension are
// passed over.
void SampleBrowser::AddMultipleSamples(const std::string& list)
{
    // Empty pieces are kept so that the index tells the last place in the text. "a.wav;b.wav"
    // loads b.wav, while a final ';' makes the last piece empty and loads nothing.
    const std::vector<std::string> pieces = SplitKeepingEmpty(list, ';');
    const std::vector<std::string>& extensions =
        mSampleList != nullptr ? mSampleList->mExtensions : std::vector<std::string>{".wav"};
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string& piece = pieces[i];
        if (piece.empty())
            continue;
        std::error_code error;
        const fs::file_status status = fs::status(piece, error);
        if (error)
            continue;
        if (fs::is_directory(status))
            ImportFolder(piece, false);
        else if (fs::is_regular_file(status) &&
                 std::find(extensions.begin(), extensions.end(), SampleFiles::LowerExtension(piece)) !=
                     extensions.end())
            ImportSample(piece, false, i + 1 == pieces.size());
    }
    // One forced refresh for the whole batch, since the imports above ran without their own and
    // may have added banks as well as samples.
    RefreshLists(true, true);
}

} // namespace Velkaro::JuceVelkaroLib
