#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Opens the system's file and folder choosers (one file, several files, one
// folder) from its slots or a click on its selector child, and reports the
// choice through "FileChanged", "MultiFileChanged", "FolderChanged" and
// "FileChangedVoid". The folder of the last accepted choice is kept in a
// data parameter (256 bytes, zero padded), where the next chooser opens.
// The choosers are asynchronous: the answer is handled when it comes, if the
// navigator still exists. Without a "param" nothing is written; a folder
// path that does not fit in the 256 bytes is not written either.
class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kPathBytes = 256;

    enum class Mode
    {
        kFile,
        kMultiFile,
        kFolder,
    };

    FileNavigator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  std::uint32_t paramId, bool hasParam, std::string wildcard);
    ~FileNavigator() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Open the chooser; the answer goes to OnChosen. False when one is open.
    bool OpenFileBrowser(bool notify);
    bool OpenMultiFileBrowser(bool notify);
    bool OpenFolderBrowser(bool notify);
    // A chooser's answer (empty when cancelled); true when accepted.
    bool OnChosen(Mode mode, const juce::Array<juce::File>& results, bool notify);

    const juce::File& GetStartFolder() const noexcept
    {
        return mUseDefaultPath ? mDefaultLocation : mCurrentLocation;
    }
    const juce::File& GetDefaultLocation() const noexcept { return mDefaultLocation; }
    const std::string& GetCurrentPath() const noexcept { return mCurrentPath; }
    void SetUseDefaultPath(bool on) noexcept { mUseDefaultPath = on; }

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;

private:
    bool Open(Mode mode, bool notify);
    void StoreFolder(const juce::File& chosen);

    DeclarativeUI::SmartComponent* mSelector = nullptr;
    std::string mSelectorName;
    std::string mFileTitle = "Please select a file to load...";
    std::string mMultiFileTitle = "Please select one or multiple files to load...";
    std::string mFolderTitle = "Please select a folder to load...";
    juce::File mDefaultLocation;
    juce::File mCurrentLocation;
    std::string mWildcard;
    std::string mCurrentPath;
    bool mUseDefaultPath = false;
    bool mHasParam;
    std::unique_ptr<juce::FileChooser> mChooser;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mFileChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mMultiFileChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mFolderChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mFileChangedVoid;
};

} // namespace Velkaro::JuceVelkaroLib
