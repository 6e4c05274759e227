#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Velkaro::WrapperLib
{
class IStandaloneHostLink;
}

namespace Velkaro::TestHost
{

// The standalone-host link a loaded VST3 plug-in offers on its component
// (one reference, the caller's to release), or nullptr when it offers none.
WrapperLib::IStandaloneHostLink* FindStandaloneHostLink(juce::AudioPluginInstance& instance);

} // namespace Velkaro::TestHost
