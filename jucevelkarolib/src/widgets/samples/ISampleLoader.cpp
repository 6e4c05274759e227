/*
 * Turns paths arriving through slots into sample loads, with an optional check of the file in
 * front. The checked route opens the file, takes its frame count and rate, and hands the path to
 * the derived class's LoadFile only when the duration fits; otherwise it ends in ReportRefusal.
 * ShowLoadResult leaves its verdict in mStatusText, which LoadFileChecked reads back as its own
 * result, so LoadFile has to report through ShowLoadResult before returning for that result to
 * describe this load.
 */
#include "jucevelkarolib/src/widgets/samples/ISampleLoader.h"

#include <cstdio>
#include <exception>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Singleton.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/MandatoryComponent.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "sndfile/SndFileLibrary.h"

namespace Velkaro::JuceVelkaroLib
{

ISampleLoader::ISampleLoader(const std::string& name, ISamplesManager* samplesManager)
    : Button(name, true), mSamplesManager(samplesManager)
{
    // Later code, the destructor included, uses the pointer untested. Throwing here means the
    // destructor never runs with a null manager.
    if (mSamplesManager == nullptr)
        ThrowCException("[SAMPLE LOADER] Unable to find samples manager", {"ISampleLoader"});
    mSamplesManager->AddListener(this);
    RegisterSignal<void()>("SampleLoaded", DeclarativeUI::e_void_void, &mSampleLoaded);
    RegisterSlot<void(const std::string&)>("FileSelected", DeclarativeUI::e_void_string,
                                           [this](const std::string& path) { LoadFile(path); });
    RegisterSlot<void(const std::string&)>("FileSelectedChecked", DeclarativeUI::e_void_string,
                                           [this](const std::string& path) { LoadFileChecked(path); });
    // A deletion travels as an empty path, so every LoadFile override has to accept one as a
    // request to clear.
    RegisterSlot<void()>("FileDeleted", DeclarativeUI::e_void_void, [this] { LoadFile(std::string()); });
}

ISampleLoader::~ISampleLoader()
{
    // Pairs with the AddListener in the constructor; without it the manager would be left with a
    // pointer to a destroyed listener.
    mSamplesManager->RemoveListener(this);
    mMessagePopup = nullptr;
    mSampleFile.Close();
}

MessagePopup* ISampleLoader::GetMessagePopup() const noexcept
{
    // The safe pointer reads null once the popup component is gone, and the cast of null is null,
    // so callers test the result each time.
    return dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
}

void ISampleLoader::InitAfterAllGUILoaded(juce::Component* rootView)
{
    Button::InitAfterAllGUILoaded(rootView);
    // Returning here leaves the popup pointer null, which sends refusals to the log.
    // SetShowMessagePopup therefore has to be called before this step to have that effect.
    if (!mShowMessagePopup)
        return;
    const auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    if (root == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + MessagePopup::kName + " not found");
    mMessagePopup = &DeclarativeUI::FindMandatoryComponent<MessagePopup>(*root, MessagePopup::kName);
}

std::string ISampleLoader::SecondsText(std::uint64_t milliseconds)
{
    std::string result = Velkaro::NumberText::Fixed(static_cast<double>(milliseconds) * 0.001, 6);
    // The decimal point stops the stripping, so zeros of the whole part survive: 10000 ms goes
    // from "10.000000" to "10." and then to "10".
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

void ISampleLoader::ReportRefusal(const std::string& message)
{
    if (MessagePopup* popup = GetMessagePopup())
    {
        popup->Reset();
        popup->SetTitle("Error");
        popup->SetMessage(message);
        popup->Show("sample loader");
        return;
    }
    GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "LoadFileChecked"),
                    getName().toStdString(), " : ", message);
}

bool ISampleLoader::LoadFileChecked(const std::string& path)
{
    bool opened = false;
    std::string libraryError;
    try
    {
        opened = mSampleFile.Open(path, SFM_READ);
        if (!opened)
            if (const auto library = SndFileLibrary::Get(); library->ErrorText != nullptr)
                libraryError = library->ErrorText(nullptr);
    }
    catch (const std::exception& error)
    {
        libraryError = error.what();
    }
    // An empty path opens nothing: it is no sample either.
    if (!opened || path.empty() || mSampleFile.GetFrames() <= 0 || mSampleFile.GetSampleRate() <= 0)
    {
        mSampleFile.Close();
        ReportRefusal("An error happened while opening the sample. " + libraryError);
        return false;
    }
    // The test above leaves both values at 1 or more, so the casts lose no sign and the division
    // below has a valid divisor.
    const auto frames = static_cast<std::uint64_t>(mSampleFile.GetFrames());
    const auto rate = static_cast<std::uint64_t>(mSampleFile.GetSampleRate());
    mSampleFile.Close();
    // Guards frames * 1000 against wrapping. The division truncates: 22050 frames at 44100 Hz give
    // 500 ms, while 44099 frames give 999 ms and miss a minimum of 1000.
    const bool fits = frames <= kNoLimit / 1000;
    const std::uint64_t duration = fits ? frames * 1000 / rate : kNoLimit;
    if (fits && mMinDuration <= duration && duration <= mMaxDuration)
    {
        LoadFile(path);
        return mStatusText.empty();
    }
    // A frame count too large to multiply is treated as too long.
    if (!fits || duration > mMaxDuration)
        ReportRefusal("Sample is longer than " + std::to_string(mMaxDuration / 1000) + " seconds ");
    else
        ReportRefusal("Sample is shorter than " + SecondsText(mMinDuration) + " seconds ");
    return false;
}

std::string ISampleLoader::StatusMessage(int status)
{
    switch (status)
    {
    case 1:
        return "Internal error";
    case 2:
        return "Indexer not found";
    case 3:
        return "Path not found in indexer";
    case 4:
        return "Path doesn't exist on filesystem";
    case 5:
        return "Invalid folder path format";
    case 6:
        return "File not found on filesystem";
    case 7:
        return "Invalid filename format";
    case 8:
        return "Invalid node dependency";
    case 10:
        return "Path to sample file is too long";
    default:
        return std::string();
    }
}

void ISampleLoader::ShowLoadResult(int status)
{
    // Having no sample counts as success, so clearing a parameter shows no error. For other codes
    // the widget gets only the word "Error"; the detail goes to the log.
    if (status == ISamplesManager::kFound || status == ISamplesManager::kNoSample)
        mStatusText.clear();
    else
    {
        mStatusText = "Error";
        GetLogger().Log("internal", CLog::Error,
                        "[SAMPLE LOADER] Error loading sample: ", StatusMessage(status));
    }
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
