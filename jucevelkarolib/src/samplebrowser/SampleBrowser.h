#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/samplebrowser/SampleBankList.h"
#include "jucevelkarolib/src/samplebrowser/SampleList.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;

// What a removal asks the window to rebuild once the removing call (and the
// list callback behind it) has returned.
class SampleBrowserMessage : public juce::Message
{
public:
    enum Kind : std::int32_t
    {
        kBankRemoved = 0,
        kSampleRemoved = 1,
    };
    explicit SampleBrowserMessage(std::int32_t kind) : mKind(kind) {}
    std::int32_t mKind;
};

// The window in which the user chooses the sample of a sample slot. Banks
// are folders under the samples root's "Factory" and "User" folders (one
// optional subfolder level between), samples are the files in them. The
// window shows one bank list at a time and the samples of the browsed bank;
// choosing one writes its path into the current slot's sample-path data
// parameter and the window follows that parameter back. It also steps to
// neighbour samples (arrow keys), deletes user banks and samples, and
// imports files and folders into the user banks.
//
// One parameter: that is the sample parameter. Several: the first is a
// discrete slot parameter with one value per following sample parameter.
// Removals only ever act strictly inside the user banks (the factory banks
// too while factory content may be edited); names from slots and disk are
// single path elements, so nothing outside the samples root is written or
// deleted. GUI message thread only.
class SampleBrowser : public VTopLevelComponent,
                      public DeclarativeUI::IViewControlled,
                      public SampleBankList::Owner,
                      public SampleList::Owner,
                      public juce::MessageListener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/SampleBrowser/SampleBrowser";
    // The longest sample path a zone keeps: the samples manager hands the
    // engine's 256 bytes the path with its terminator, and a saved state's
    // sample record holds as much, so a path of 256 bytes would play now and
    // be lost when the session is loaded again.
    static constexpr std::size_t kMaxPathBytes = 255;

    struct Settings
    {
        std::string samplesRoot;
        // Where the user banks live and imports go: the per-user copy of the
        // samples folder (the installed one is never written). Empty: the
        // samples root itself.
        std::string userSamplesRoot;
        std::string defaultBank;
        std::string defaultSample;
        std::string defaultUserBank;
        std::string bankSubfolder;
    };

    SampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& paramIds, Settings settings);
    ~SampleBrowser() override;

    // The factory of the element "samplebrowser".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    void Show(const std::string& reason) override;
    void Hide(const std::string& reason) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void handleMessage(const juce::Message& message) override;

    void OnBankSelected(const std::string& name, bool isFactoryBank) override;
    void OnBankRemoved(const std::string& name) override;
    void OnSampleSelected(const std::string& path, bool isDefault) override;
    void OnSampleRemoved(const std::string& path) override;
    void OnSampleDoubleClicked(const std::string& name) override;

    // The bodies of the slots of the same names.
    void SelectNeighbourSample(int step);
    void ShowLoadingFailed(const std::string& reason);
    void LoadInSampleRoot(const std::string& text);
    void ViewFactoryBankList(int value);
    void ImportFolder(const std::string& path, bool refresh);
    void ImportSample(const std::string& path, bool refresh, bool select);
    void AddSamples(const std::string& list);
    void AddMultipleSamples(const std::string& list);

    const std::string& GetLoadedListRoot() const noexcept { return mLoadedListRoot; }
    const std::string& GetLoadedBank() const noexcept { return mLoadedBank; }
    const std::string& GetLoadedSample() const noexcept { return mLoadedSample; }
    const std::string& GetBrowsedListRoot() const noexcept { return mBrowsedListRoot; }
    const std::string& GetBrowsedBank() const noexcept { return mBrowsedBank; }
    bool IsBrowsingFactory() const noexcept { return mBrowsingFactory; }
    SampleBankList* GetCurrentBankList() const noexcept { return mCurrentBankList; }
    SampleBankList* GetFactoryBankList() const noexcept { return mFactoryBankList; }
    SampleBankList* GetUserBankList() const noexcept { return mUserBankList; }
    SampleList* GetSampleList() const noexcept { return mSampleList; }

private:
    std::string FactoryRoot() const { return "Factory" + mSubfolderSuffix; }
    std::string UserRoot() const { return "User" + mSubfolderSuffix; }
    // The folder of a list root's banks: the user's below the per-user
    // samples folder, the factory's below the installed one.
    std::string FamilyFolder(const std::string& listRoot) const
    {
        return (listRoot == UserRoot() ? mUserSamplesRoot : mSamplesRoot) + "/" + listRoot;
    }
    // The id of the current sample parameter; kNoParamId when the slot
    // parameter names no bound position.
    std::uint32_t CurrentSampleParamId() const;
    std::string ReadSamplePath(std::uint32_t paramId);
    void PlaceLoadedSample(const std::string& path);
    void FollowLoadedSample();
    void SwitchBankList(bool factory, const std::string& bank);
    void RefreshLists(bool forceBanks, bool forceSamples);
    // Selects row index of list as a click does, then marks it selected.
    static void SelectRow(SampleBrowserList& list, std::size_t index);
    // Moves the bank list by step until a bank with samples is reached, at
    // most once around; false when every bank is empty.
    bool StepToBankWithSamples(int step);

    bool mSingleParam;
    std::uint32_t mNbSamples;
    std::string mSamplesRoot;
    std::string mUserSamplesRoot;
    std::string mLoadedListRoot;
    std::string mLoadedBank;
    std::string mLoadedSample;
    std::string mBrowsedListRoot;
    std::string mBrowsedBank;
    bool mBrowsingFactory = false;
    std::string mDefaultBank;
    std::string mDefaultSample;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::string mSubfolderSuffix;
    SampleBankList* mCurrentBankList = nullptr;
    SampleList* mSampleList = nullptr;
    SampleBankList* mFactoryBankList = nullptr;
    SampleBankList* mUserBankList = nullptr;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    bool mSlotSwitching = false;
    bool mEmittingListSwitch = false;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mFileNameChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenFolderNavigator;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenFileNavigator;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mRemovedSample;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mRemovedFolder;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSwitchedToFactoryBankList;
};

} // namespace Velkaro::JuceVelkaroLib
