#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "sndfile/SndFile.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;

// A button that puts a sample file handed to it through its slots into a
// sample parameter: "FileSelected" (string) loads, "FileSelectedChecked"
// (string) first checks that the file opens and that its duration lies in
// [min-duration, max-duration] ms, "FileDeleted" clears. Failures of the
// check go to the editor's "MessagePopup" (or, without one, to the log);
// every load attempt emits "SampleLoaded". Derived widgets say where a file
// is loaded. GUI message thread only.
class ISampleLoader : public Button, public ISamplesManager::IListener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/ISampleLoader";
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    // Throws CException without a samples manager.
    ISampleLoader(const std::string& name, ISamplesManager* samplesManager);
    ~ISampleLoader() override;

    // Checks the file, then loads it; true when it was loaded without error.
    virtual bool LoadFileChecked(const std::string& path);
    virtual void LoadFile(const std::string& path) = 0;
    // Codes 0 and 9 clear the status text; any other sets "Error" and logs.
    virtual void ShowLoadResult(int status);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    void SetDurationLimits(std::uint64_t minimumMs, std::uint64_t maximumMs) noexcept
    {
        mMinDuration = minimumMs;
        mMaxDuration = maximumMs;
    }
    std::uint64_t GetMinDuration() const noexcept { return mMinDuration; }
    std::uint64_t GetMaxDuration() const noexcept { return mMaxDuration; }
    void SetShowMessagePopup(bool show) noexcept { mShowMessagePopup = show; }
    bool GetShowMessagePopup() const noexcept { return mShowMessagePopup; }
    const std::string& GetStatusText() const noexcept { return mStatusText; }
    MessagePopup* GetMessagePopup() const noexcept;

    // The message a status code is logged with; empty for an unknown code.
    static std::string StatusMessage(int status);
    // A minimum duration as the refusal shows it: 500 gives "0.5", 1000 "1".
    static std::string SecondsText(std::uint64_t milliseconds);

protected:
    ISamplesManager& GetSamplesManager() const noexcept { return *mSamplesManager; }
    void EmitSampleLoaded() { mSampleLoaded(); }

private:
    // The refusal of a checked file: in the popup when there is one, else
    // in the log, so nothing is lost without a popup.
    void ReportRefusal(const std::string& message);

    SndFile mSampleFile;
    std::uint64_t mMaxDuration = kNoLimit;
    std::uint64_t mMinDuration = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessagePopup;
    bool mShowMessagePopup = true;
    ISamplesManager* mSamplesManager;
    std::string mStatusText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mSampleLoaded;
};

} // namespace Velkaro::JuceVelkaroLib
