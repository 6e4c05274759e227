#pragma once

#include "tools/testhost/src/HostOptions.h"
#include "tools/testhost/src/OfflineRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Steinberg::Vst
{
class IEditController;
}

#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

    // Prints the plug-in line and its buses, and with listParameters every
    // parameter.
    void Report(std::ostream& out, bool listParameters) const;

    // A path ending in ".vstpreset" is a VST3 preset file, as hosts write
    // them (component and controller state in one file); any other is the
    // state as the host keeps it in a session.
    void LoadState(const std::string& path);
    void SaveState(const std::string& path);

    // The state as the host stores it in a session, and its restore.
    juce::MemoryBlock GetState();
    void SetState(const juce::MemoryBlock& data);

    // Every parameter's value as the plug-in reports it, in host order, as a
    // host keeps them in a session.
    std::vector<double> GetReportedValues() const;
    // Gives every parameter a value kept by GetReportedValues, as a host that
    // restores its own controls of the plug-in does: the plug-in's controller
    // side learns them now; the changes returned carry them to its processor
    // in the first block the host plays.
    std::vector<SScheduledChange> WriteBackValues(const std::vector<double>& values);

    // Throws CHostError when no parameter matches the key.
    void SetParameter(const SParameterSetting& setting);
    juce::AudioProcessorParameter& ResolveParameter(const std::string& key) const;

    // A hosted plug-in's processor receives parameter changes with the next
    // processed block; one silent block hands them over so that state saved
    // afterwards reflects them.
    void DeliverParameterChanges();
    // Chooses a program of the plug-in's program list, as a host's preset
    // menu does (the change reaches the processor with the next block).
    void SelectProgram(int program);

private:
    static bool IsVstPresetFile(const std::string& path);
    // The plug-in's edit controller, null when the toolkit offers none.
    Steinberg::Vst::IEditController* GetEditController() const;
    juce::AudioProcessorParameter* FindParameter(const std::string& key) const;

    juce::AudioPluginFormatManager mFormats;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    double mSampleRate;
    int mBlockSize;
};
} // namespace Velkaro::TestHost
