#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "jucevelkarolib/src/host/IStandaloneHost.h"

#include <ostream>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{
class IStandaloneHostLink;
}

namespace Velkaro::TestHost
{
// The host as a standalone host of the plug-in: it announces itself, which
// makes the plug-in serve its remote console, and then sends command lines
// to that console over the local socket, as another program of the user
// would. It also hears the plug-in as its standalone host: the MIDI that a
// console command plays ("note", "cc", "midi") is kept for the render that
// follows. Message thread only.
class CRemoteConsole final : public JuceVelkaroLib::IStandaloneHost
{
public:
    // Announces the host to the plug-in. Throws CHostError when the plug-in
    // offers no standalone-host link.
    explicit CRemoteConsole(juce::AudioPluginInstance& instance);
    // Lets go of the plug-in's link: the plug-in tells this host no more.
    ~CRemoteConsole() override;
    CRemoteConsole(const CRemoteConsole&) = delete;
    CRemoteConsole& operator=(const CRemoteConsole&) = delete;

    void OnPluginNotification(int32_t kind, const char* text) override;
    // The MIDI messages the plug-in sent since the last call, in order.
    std::vector<juce::MidiMessage> TakeMidi();

    // Sends one command line and waits for its reply. Throws CHostError when
    // the console cannot be reached or does not answer.
    std::string Execute(const std::string& line);

    // Every line in order, each reported as
    //   console "<line>" reply "<reply>"
    // with backslashes, double quotes and line breaks of both escaped.
    void ExecuteAll(const std::vector<std::string>& lines, std::ostream& out);

private:
    WrapperLib::IStandaloneHostLink* mLink = nullptr;
    std::vector<juce::MidiMessage> mMidi;
};
} // namespace Velkaro::TestHost
