#include "jucevelkarolib/src/speech/TextToSpeechManager.h"

#include <utility>

#include "platform/speech/SpeechDispatcherSpeaker.h"

namespace Velkaro::JuceVelkaroLib
{

TextToSpeechManager::TextToSpeechManager() : mSpeaker(std::make_unique<Platform::SpeechDispatcherSpeaker>())
{
}

TextToSpeechManager::TextToSpeechManager(std::unique_ptr<Platform::ISpeaker> speaker)
    : mSpeaker(std::move(speaker))
{
}

TextToSpeechManager::~TextToSpeechManager()
{
    // The timer must not fire into a speaker that is gone.
    stopTimer();
}

void TextToSpeechManager::SpeakText(const std::string& text)
{
    if (mSpeaker)
        mSpeaker->Say(text);
}

} // namespace Velkaro::JuceVelkaroLib
