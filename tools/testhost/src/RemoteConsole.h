#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <string>
#include <vector>

namespace Velkaro::TestHost
{
// The host as a standalone host of the plug-in: it announces itself, which
// makes the plug-in serve its remote console, and then sends command lines
// to that console over the local socket, as another program of the user
// would. Message thread only.
class CRemoteConsole
{
public:
    // Announces the host to the plug-in. Throws CHostError when the plug-in
    // offers no standalone-host link.
    explicit CRemoteConsole(juce::AudioPluginInstance& instance);

    // Sends one command line and waits for its reply. Throws CHostError when
    // the console cannot be reached or does not answer.
    std::string Execute(const std::string& line);

    // Every line in order, each reported as
    //   console "<line>" reply "<reply>"
    // with backslashes, double quotes and line breaks of both escaped.
    void ExecuteAll(const std::vector<std::string>& lines, std::ostream& out);
};
} // namespace Velkaro::TestHost
