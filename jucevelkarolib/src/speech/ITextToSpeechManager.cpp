/*
 * Speaks texts at once or after a delay, dropping quick repeats and holding a delayed text back
 * until the previous one has had time to finish. Speak records the last text and its time; the
 * timer callback estimates from both how long to wait, then goes through Speak itself. A changed
 * prefix is spoken once, ahead of the next text.
 */
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

#include <exception>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

namespace Velkaro::JuceVelkaroLib
{

ITextToSpeechManager::ITextToSpeechManager() = default;

ITextToSpeechManager::~ITextToSpeechManager()
{
    stopTimer();
}

ITextToSpeechManager::Clock::time_point ITextToSpeechManager::Now() const
{
    return Clock::now();
}

void ITextToSpeechManager::Speak(const std::string& text)
{
    if (!mEnabled)
        return;
    const Clock::time_point now = Now();
    // A dropped repeat does not renew mLastTime, so the window runs from the last time the text
    // was really spoken.
    if (text == mLastText && now - mLastTime < kRepeatWindow)
        return;
    mLastTime = now;
    // Stored without the prefix, so that a repeat is recognised even when the first utterance
    // carried one.
    mLastText = text;
    const std::string spoken = mPrefixPending ? mPrefix + " " + text : text;
    mPrefixPending = false;
    SpeakText(spoken);
    GetLogger().Log("accessibility", CLog::Notice, "[Speak] ", text);
}

void ITextToSpeechManager::SetPrefix(const std::string& text)
{
    // Setting the same prefix again does not make it be spoken again.
    if (text == mPrefix)
        return;
    mPrefix = text;
    mPrefixPending = true;
}

void ITextToSpeechManager::SpeakLater(const std::string& text, int delayMilliseconds)
{
    if (!mEnabled)
        return;
    // There is one pending text: a later call replaces it and restarts the delay.
    mPendingText = text;
    stopTimer();
    startTimer(delayMilliseconds);
}

void ITextToSpeechManager::timerCallback()
{
    // Runs from the toolkit's timer dispatch: nothing may escape. A failed
    // text is dropped rather than retried at every tick.
    const bool ticked = DeclarativeUI::GuardGuiCallback(
        "timerCallback", nullptr,
        [this]
        {
            if (mPendingText)
            {
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Now() - mLastTime).count();
                const long long minimum =
                    static_cast<long long>(kMillisecondsPerByte) * static_cast<long long>(mLastText.size()) +
                    kUtteranceBaseMilliseconds;
                // Speech time is estimated from the byte length of the last text. If that gives
                // 900 ms and 300 have passed, the timer is set for the remaining 600 and the text
                // stays pending.
                if (minimum > elapsed)
                {
                    stopTimer();
                    startTimer(static_cast<int>(minimum - elapsed));
                    return;
                }
                Speak(*mPendingText);
            }
            // The timer repeats until stopped, so this makes the delayed text a single event.
            stopTimer();
        });
    // A failure leaves the guarded function before its own stopTimer, so the timer is stopped
    // here.
    if (!ticked)
        stopTimer();
}

} // namespace Velkaro::JuceVelkaroLib
