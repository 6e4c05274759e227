#pragma once

#include "tools/testhost/src/HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <string>

namespace Velkaro::TestHost
{
// One loaded plug-in instance and what the host does to it before playing:
// state restore, parameter changes, state save. Message thread only.
class CPluginSession
{
public:
    // Loads the first plug-in of the bundle. Throws CHostError when the bundle
    // is missing, holds no plug-in, or the plug-in refuses to load.
    CPluginSession(const std::string& bundlePath, double sampleRate, int blockSize);
    ~CPluginSession();

    CPluginSession(const CPluginSession&) = delete;
    CPluginSession& operator=(const CPluginSession&) = delete;

    juce::AudioPluginInstance& GetInstance() noexcept { return *mInstance; }

    // Prints the plug-in line, its buses and its parameters.
    void Report(std::ostream& out) const;

    void LoadState(const std::string& path);
    void SaveState(const std::string& path);

    // Throws CHostError when no parameter matches the key.
    void SetParameter(const SParameterSetting& setting);
    juce::AudioProcessorParameter& ResolveParameter(const std::string& key) const;

    // A hosted plug-in's processor receives parameter changes with the next
    // processed block; one silent block hands them over so that state saved
    // afterwards reflects them.
    void DeliverParameterChanges();

private:
    juce::AudioProcessorParameter* FindParameter(const std::string& key) const;

    juce::AudioPluginFormatManager mFormats;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    double mSampleRate;
    int mBlockSize;
};
} // namespace Velkaro::TestHost
