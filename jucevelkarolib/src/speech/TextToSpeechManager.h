#pragma once

#include <memory>

#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "platform/speech/ISpeaker.h"

namespace Velkaro::JuceVelkaroLib
{

// The text-to-speech manager of this platform: the shared rules, spoken
// through a platform speaker (speech-dispatcher unless another is given).
class TextToSpeechManager : public ITextToSpeechManager
{
public:
    TextToSpeechManager();
    explicit TextToSpeechManager(std::unique_ptr<Platform::ISpeaker> speaker);
    ~TextToSpeechManager() override;

protected:
    void SpeakText(const std::string& text) override;

private:
    std::unique_ptr<Platform::ISpeaker> mSpeaker;
};

} // namespace Velkaro::JuceVelkaroLib
