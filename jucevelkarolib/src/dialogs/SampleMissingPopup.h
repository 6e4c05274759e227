#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// Lists the user samples that loaded presets refer to but that cannot be
// found, one row per sample, and lets the user point each at a file again
// ("Locate") or copy a file into the expected folder ("Reimport"). It listens
// to the samples managers, shows itself when a row is added or updated and
// hides itself when the last row goes.
//
// The file dialog is asynchronous: a row click posts a message, the message
// opens the dialog, and the answer is applied in its callback once the popup
// is known to be alive and a row still holds the expected path. Reimport
// writes only inside the user-samples folder (UserSampleImport). Rows that do
// not fit the parent scroll, so the OK button always stays on screen.
// GUI message thread only.
class SampleMissingPopup : public VTopLevelComponent,
                           public ISamplesManager::IListener,
                           public juce::MessageListener
{
public:
    static constexpr const char* kTitle = "SampleMissingPopup";
    static constexpr std::uint32_t kPopupFlags = CenterOnOpening | DarkenParent;
    // A row is this high at the width the XML gives.
    static constexpr float kRowDesignHeight = 100.0f;

    struct Row
    {
        int sampleId = 0;
        std::string path;
    };

    explicit SampleMissingPopup(const std::string& name);
    ~SampleMissingPopup() override;

    // The factory of the element "sample-missing-popup".
    static std::unique_ptr<SampleMissingPopup> Create(const Node* node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);

    void AddSamplesManager(ISamplesManager* manager);
    void RemoveSamplesManager(ISamplesManager* manager);

    void OnSampleChanged(unsigned int sampleParamId, int status, const std::string& path) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void handleMessage(const juce::Message& message) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

    bool IsReimportMode() const noexcept { return mReimport; }
    void SetReimportMode(bool reimport) noexcept { mReimport = reimport; }
    const std::vector<Row>& GetRows() const noexcept { return mRows; }
    Button* GetRowButton(std::size_t index) const { return mButtons.at(index).get(); }
    TextBox* GetRowTextBox(std::size_t index) const { return mTextBoxes.at(index).get(); }
    Button* GetOkButton() const noexcept { return mOkButton; }
    juce::Viewport& GetRowsViewport() noexcept { return mRowsViewport; }
    // The folder reimported files go below; the user-samples folder unless
    // set.
    void SetSamplesFolder(std::string folder) { mSamplesFolder = std::move(folder); }
    std::string GetSamplesFolder() const;
    // Why the last Locate or Reimport was refused; empty when it was not.
    const std::string& GetLastRefusal() const noexcept { return mLastRefusal; }
    // The height that shows every row, before it is limited to the parent.
    int GetWantedHeight(std::size_t rowCount) const;

    void SetTextBoxStyle(juce::Colour text, juce::Colour background, const juce::Font& font);
    void SetButtonStyle(juce::Colour text, juce::Colour background, juce::Colour hover,
                        const juce::Font& font);

protected:
    // Opens the file dialog without waiting; answer runs later on the message
    // thread with the chosen file, or with a default File when cancelled.
    // Never called again for an answer after the popup is destroyed.
    virtual void ChooseFile(const juce::String& title, const juce::File& start, const juce::String& filter,
                            std::function<void(const juce::File&)> answer);

    void LocateSample(int sampleId, const std::string& expectedPath);
    void ApplyChosenFile(const std::string& expectedPath, const juce::File& chosen);

private:
    struct Registration
    {
        ISamplesManager* manager = nullptr;
        std::vector<unsigned int> ids;
    };
    struct LocateMessage;

    ISamplesManager* FindManager(int sampleId) const;
    void ApplyStatus(int sampleId, int status, const std::string& path);
    void RemoveRow(int sampleId);
    void AddRow(int sampleId, const std::string& path);
    int LimitedHeight(std::size_t rowCount) const;
    void Refuse(const std::string& why);

    bool mReimport = false;
    std::vector<Row> mRows;
    std::vector<std::unique_ptr<Button>> mButtons;
    std::vector<std::unique_ptr<TextBox>> mTextBoxes;
    std::vector<Registration> mManagers;
    float mTopRatio = 0.0f;
    float mBottomRatio = 0.0f;
    float mRowRatio = 0.0f;
    float mTextBoxFontRatio = 1.0f;
    float mButtonFontRatio = 1.0f;
    DeclarativeUI::SmartComponent* mTop = nullptr;
    DeclarativeUI::SmartComponent* mBottom = nullptr;
    Button* mOkButton = nullptr;
    bool mInLayout = false;
    juce::Colour mTextBoxTextColour{0x00000000u};
    juce::Colour mTextBoxBackground{0x00000000u};
    juce::Font mTextBoxFont;
    juce::Colour mButtonTextColour{0x00000000u};
    juce::Colour mButtonBackground{0x00000000u};
    juce::Colour mButtonHover{0x00000000u};
    juce::Font mButtonFont;
    bool mNotified = false;
    std::string mSamplesFolder;
    std::string mLastRefusal;
    juce::Viewport mRowsViewport;
    juce::Component mRowsContent;
    // Open dialogs; each is released once it has answered.
    struct OpenChooser
    {
        std::unique_ptr<juce::FileChooser> chooser;
        std::shared_ptr<bool> answered;
    };
    std::list<OpenChooser> mChoosers;
};

// Adds the "sample-missing-popup" element to the builder's table.
void RegisterSampleMissingPopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
