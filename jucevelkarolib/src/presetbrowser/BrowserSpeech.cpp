/*
 * Builds the speech object when it is first needed and hands it the current on/off flag and prefix
 * before each text is spoken.
 */
#include "jucevelkarolib/src/presetbrowser/BrowserSpeech.h"

#include "jucevelkarolib/src/speech/TextToSpeechManager.h"

namespace Velkaro::JuceVelkaroLib
{

BrowserSpeech::BrowserSpeech() = default;

BrowserSpeech::~BrowserSpeech() = default;

ITextToSpeechManager& BrowserSpeech::GetTextToSpeechManager()
{
    if (!mTextToSpeech)
        mTextToSpeech = std::make_unique<TextToSpeechManager>();
    // Repeated on each call because mSpeechOn is a public field: setting it does not reach the
    // speech object.
    mTextToSpeech->SetEnabled(mSpeechOn);
    return *mTextToSpeech;
}

void BrowserSpeech::SetTextToSpeechManager(std::unique_ptr<ITextToSpeechManager> manager)
{
    // A null manager makes the next GetTextToSpeechManager build the default one.
    mTextToSpeech = std::move(manager);
}

void BrowserSpeech::Announce(const std::string& prefix, const std::string& name)
{
    if (prefix != mSpokenPrefix)
    {
        mSpokenPrefix = prefix;
        mSpokenPrefixChanged = true;
    }
    ITextToSpeechManager& speech = GetTextToSpeechManager();
    speech.SetPrefix(mSpokenPrefix);
    speech.Speak(name);
}

} // namespace Velkaro::JuceVelkaroLib
