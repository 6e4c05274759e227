// tavorin-testhost: loads a VST3 bundle through the toolkit's VST3 hosting and
// reports, renders or photographs it. Everything runs on the main thread,
// which is the toolkit's message thread.

#include "tools/testhost/src/EditorSnapshot.h"
#include "tools/testhost/src/HostError.h"
#include "tools/testhost/src/HostOptions.h"
#include "tools/testhost/src/NoteSequence.h"
#include "tools/testhost/src/OfflineRenderer.h"

#include <chrono>
#include <thread>
#include "tools/testhost/src/PluginSession.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace Velkaro::TestHost
{
namespace
{
constexpr double kDefaultTailSeconds = 0.5;
constexpr double kDefaultSilentSeconds = 1.0;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

void Run(const CHostOptions& options)
{
    // Events and MIDI are read before the plug-in loads: a bad list costs nothing.
    CNoteSequence notes;
    if (options.mNoteList)
        notes = CNoteSequence::FromNoteList(*options.mNoteList);
    else if (options.mMidiFilePath)
        notes = CNoteSequence::FromMidiFile(*options.mMidiFilePath);

    CPluginSession session(options.mBundlePath, options.mSampleRate, options.mBlockSize);

    if (!options.mLoadStatePath.empty())
        session.LoadState(options.mLoadStatePath);
    for (const auto& setting : options.mSettings)
        session.SetParameter(setting);
    if (!options.mSettings.empty())
        session.DeliverParameterChanges();
    if (!options.mSaveStatePath.empty())
        session.SaveState(options.mSaveStatePath);

    session.Report(std::cout);
    if (options.mSettleSeconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(options.mSettleSeconds));

    switch (options.mCommand)
    {
    case ECommand::Info:
        break;
    case ECommand::Render:
    {
        const double duration = options.mDurationSeconds.value_or(
            notes.GetEvents().getNumEvents() > 0 ? notes.GetEndSeconds() + kDefaultTailSeconds : kDefaultSilentSeconds);
        std::vector<SScheduledChange> changes;
        for (const auto& automation : options.mAutomation)
            changes.push_back({&session.ResolveParameter(automation.mKey), static_cast<float>(automation.mValue),
                               automation.mSeconds});
        COfflineRenderer renderer(session.GetInstance(), options.mSampleRate, options.mBlockSize);
        const auto result =
            renderer.Render(notes, duration, options.mOutputPath, options.mWavFormat, std::move(changes));
        std::cout << "render seconds " << juce::String(static_cast<double>(result.mSamples) / options.mSampleRate, 6)
                  << " rate " << options.mSampleRate << " block " << options.mBlockSize << " channels "
                  << result.mChannels.size() << " file " << Quoted(options.mOutputPath) << "\n";
        for (size_t c = 0; c < result.mChannels.size(); ++c)
            std::cout << "channel " << c << " peak " << juce::String(result.mChannels[c].mPeak, 6) << " rms "
                      << juce::String(result.mChannels[c].mRms, 6) << "\n";
        break;
    }
    case ECommand::Snapshot:
    {
        CEditorSnapshot snapshot(session.GetInstance(), options.mOutputPath, options.mSnapshotWaitMs);
        const auto result = snapshot.Take();
        std::cout << "snapshot width " << result.mWidth << " height " << result.mHeight << " file "
                  << Quoted(options.mOutputPath) << "\n";
        break;
    }
    }
}
} // namespace
} // namespace Velkaro::TestHost

int main(int argc, char* argv[])
{
    using namespace Velkaro::TestHost;

    CHostOptions options;
    try
    {
        options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const CHostError& e)
    {
        std::cerr << "tavorin-testhost: " << e.what() << "\n";
        return static_cast<int>(e.GetCode());
    }
    if (options.mHelp)
    {
        std::cout << GetUsageText();
        return 0;
    }

    CEditorSnapshot::PrepareXlib();
    EExitCode code = EExitCode::Ok;
    {
        juce::ScopedJuceInitialiser_GUI toolkit;
        try
        {
            Run(options);
        }
        catch (const CHostError& e)
        {
            std::cerr << "tavorin-testhost: " << e.what() << "\n";
            code = e.GetCode();
        }
        catch (const std::exception& e)
        {
            std::cerr << "tavorin-testhost: unexpected error: " << e.what() << "\n";
            code = EExitCode::Failure;
        }
    }
    std::cout.flush();
    return static_cast<int>(code);
}
