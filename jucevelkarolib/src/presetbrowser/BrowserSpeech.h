#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

namespace Velkaro::JuceVelkaroLib
{

class ITextToSpeechManager;

// The spoken feedback of browsing, loading and hardware edits: the speech,
// made on first use, the prefix spoken before the next text, and the signals
// of the speech settings menu. Message thread only.
class BrowserSpeech
{
public:
    BrowserSpeech();
    ~BrowserSpeech();
    BrowserSpeech(const BrowserSpeech&) = delete;
    BrowserSpeech& operator=(const BrowserSpeech&) = delete;

    // The speech, made on first use; it speaks while mSpeechOn is set.
    ITextToSpeechManager& GetTextToSpeechManager();
    void SetTextToSpeechManager(std::unique_ptr<ITextToSpeechManager> manager);
    // The spoken prefix becomes prefix (marked changed when it differs),
    // then name is spoken.
    void Announce(const std::string& prefix, const std::string& name);

    // The browser view shows and hides its speech settings menu on these;
    // the keyboard's speech menu emits them.
    boost::signals2::signal<void()> mOpenSpeechMenuSignal;
    boost::signals2::signal<void()> mCloseSpeechMenuSignal;

    // The speech speaks only while this is set.
    bool mSpeechOn = false;
    std::string mSpokenPrefix;
    bool mSpokenPrefixChanged = false;

private:
    std::unique_ptr<ITextToSpeechManager> mTextToSpeech;
};

} // namespace Velkaro::JuceVelkaroLib
