#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <juce_events/juce_events.h>

namespace Velkaro::JuceVelkaroLib
{

// The platform-independent rules of spoken accessibility messages: an on/off
// switch (off after construction), no repetition of the same text within
// five seconds, a context prefix spoken once before the next text, and
// delayed speech that waits for the estimated end of the previous utterance
// and then speaks only the latest text asked for. The platform output is
// SpeakText. GUI message thread only; no lock.
class ITextToSpeechManager : public juce::Timer
{
public:
    using Clock = std::chrono::system_clock;

    // A text is not repeated within this time.
    static constexpr std::chrono::microseconds kRepeatWindow{5000000};
    // Estimated duration of an utterance: per byte of text, plus a constant.
    static constexpr int kMillisecondsPerByte = 85;
    static constexpr int kUtteranceBaseMilliseconds = 300;

    ITextToSpeechManager();
    ~ITextToSpeechManager() override;

    ITextToSpeechManager(const ITextToSpeechManager&) = delete;
    ITextToSpeechManager& operator=(const ITextToSpeechManager&) = delete;

    void SetEnabled(bool enabled) noexcept { mEnabled = enabled; }
    bool IsEnabled() const noexcept { return mEnabled; }

    // Speaks at once (with the prefix when one is pending); ignored while
    // disabled and for a repetition of the last text within the window.
    void Speak(const std::string& text);
    // A different text becomes the prefix of the next spoken text.
    void SetPrefix(const std::string& text);
    // Replaces any waiting text and (re)starts the wait; ignored while
    // disabled.
    void SpeakLater(const std::string& text, int delayMilliseconds);

    void timerCallback() override;

    const std::string& GetLastText() const noexcept { return mLastText; }
    const std::optional<std::string>& GetPendingText() const noexcept { return mPendingText; }

protected:
    // The platform output: start speaking this text now.
    virtual void SpeakText(const std::string& text) = 0;
    // The system clock; a test double moves it by hand.
    virtual Clock::time_point Now() const;

private:
    std::string mLastText;
    Clock::time_point mLastTime{};
    std::string mPrefix;
    bool mPrefixPending = false;
    std::optional<std::string> mPendingText;
    bool mEnabled = false;
};

} // namespace Velkaro::JuceVelkaroLib
