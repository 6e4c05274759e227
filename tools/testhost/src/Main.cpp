// tavorin-testhost: loads a VST3 bundle through the toolkit's VST3 hosting and
// reports, renders or photographs it. Everything runs on the main thread,
// which is the toolkit's message thread.

#include "tools/testhost/src/EditorSnapshot.h"
#include "tools/testhost/src/HostError.h"
#include "tools/testhost/src/HostOptions.h"
#include "tools/testhost/src/LineStartTracker.h"
#include "tools/testhost/src/NoteSequence.h"
#include "tools/testhost/src/OfflineRenderer.h"
#include "tools/testhost/src/PluginSession.h"
#include "tools/testhost/src/RemoteConsole.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace Velkaro::TestHost
{
namespace
{
// Added after the last event when --duration is not given. The help text quotes this value and the
// next, so a change belongs there too.
constexpr double kDefaultTailSeconds = 0.5;
constexpr double kDefaultSilentSeconds = 1.0;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// "<stem>-<k><extension>" for instance k of several, the path itself for one.
std::string SnapshotPathOf(const std::string& path, int instance, int instances)
{
    if (instances == 1)
        return path;
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot counts as an extension only behind the last slash: "shots/a.png" for instance 2 gives
    // "shots/a-2.png", while "v1.0/a" has its dot in the directory and gives "v1.0/a-2".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    return stem + "-" + std::to_string(instance) + extension;
}

// Opens and closes the first instance's editor as often as asked, then
// photographs every instance's editor while the editors of all the others
// stay open, as a host shows several instances at once.
void TakeSnapshots(const CHostOptions& options, CPluginSession& first)
{
    for (int open = 0; open < options.mSnapshotReopen; ++open)
    {
        // Each cycle's object is gone before the next one starts. The path stays empty because
        // OpenAndClose writes no image.
        CEditorSnapshot cycle(first.GetInstance(), std::string(), 200);
        cycle.OpenAndClose();
    }

    // Declared ahead of the open editors, so that when an exception unwinds the function the
    // editors are destroyed before the plug-ins they belong to. The first instance is owned by the
    // caller.
    std::vector<std::unique_ptr<CPluginSession>> others;
    for (int k = 1; k < options.mSnapshotInstances; ++k)
        others.push_back(
            std::make_unique<CPluginSession>(options.mBundlePath, options.mSampleRate, options.mBlockSize));
    std::vector<juce::AudioPluginInstance*> instances{&first.GetInstance()};
    for (const auto& other : others)
        instances.push_back(&other->GetInstance());

    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> open(instances.size());
    const auto openEditor = [&](size_t k)
    {
        if (open[k] != nullptr)
            return;
        open[k].reset(instances[k]->createEditorIfNeeded());
        if (open[k] == nullptr)
            throw CHostError("instance " + std::to_string(k + 1) + " did not create its editor");
        // Shifted by 40 pixels per instance, so the third one is placed at (80, 80).
        open[k]->setTopLeftPosition(static_cast<int>(k) * 40, static_cast<int>(k) * 40);
        open[k]->addToDesktop(0);
        open[k]->setVisible(true);
    };
    const int count = static_cast<int>(instances.size());
    // With three instances, round 0 opens the second and third editor; round 1 opens the first and
    // closes the second; round 2 opens the second again and closes the third. A single instance
    // gets no editor from this loop and is left to CEditorSnapshot alone.
    for (size_t k = 0; k < instances.size(); ++k)
    {
        for (size_t j = 0; j < instances.size(); ++j)
            if (j != k)
                openEditor(j);
        // The instance to be photographed gives up its editor first: a JUCE processor has one
        // active editor at a time, and CEditorSnapshot opens its own.
        open[k].reset();
        const std::string path = SnapshotPathOf(options.mOutputPath, static_cast<int>(k) + 1, count);
        CEditorSnapshot snapshot(*instances[k], path, options.mSnapshotWaitMs,
                                 static_cast<float>(options.mSnapshotScale));
        const auto result = snapshot.Take();
        std::cout << "snapshot width " << result.mWidth << " height " << result.mHeight << " file "
                  << Quoted(path) << "\n";
    }
    open.clear();
}

// "<stem>-<phase><extension>".
std::string PhasePathOf(const std::string& path, const std::string& phase)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // Same rule as in SnapshotPathOf: "out.wav" gives "out-state.wav".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    return stem + "-" + phase + extension;
}

void PrintPhase(const std::string& phase, const std::string& path, const SRenderResult& result)
{
    std::cout << "roundtrip " << phase << " file " << Quoted(path) << "\n";
    for (size_t c = 0; c < result.mChannels.size(); ++c)
        std::cout << "roundtrip " << phase << " channel " << c << " peak "
                  << juce::String(result.mChannels[c].mPeak, 6) << " rms "
                  << juce::String(result.mChannels[c].mRms, 6) << "\n";
    // Puts the finished phase out at once; a crash of the plug-in in a later phase would otherwise
    // lose lines still in the buffer.
    std::cout.flush();
}

// Renders the first instance, keeps its state and the values it reports, as
// a host saves a session; then restores into new instances, as a host
// reopens it, and renders the same notes from each.
void RoundTrip(const CHostOptions& options, CPluginSession& first, const CNoteSequence& notes,
               double duration)
{
    const auto render =
        [&](CPluginSession& session, const std::string& phase, std::vector<SScheduledChange> changes = {})
    {
        const std::string path = PhasePathOf(options.mOutputPath, phase);
        COfflineRenderer renderer(session.GetInstance(), options.mSampleRate, options.mBlockSize);
        PrintPhase(phase, path,
                   renderer.Render(notes, duration, path, options.mWavFormat, std::move(changes)));
    };
    // Blocks this thread, and with it the message loop, so only work on other threads gets on
    // meanwhile.
    const auto settle = [&]
    {
        if (options.mSettleSeconds > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(options.mSettleSeconds));
    };
    render(first, "before");
    // State and values are read after the first render, so they describe the plug-in as playing
    // has left it.
    const juce::MemoryBlock state = first.GetState();
    const std::vector<double> reported = first.GetReportedValues();

    {
        CPluginSession restored(options.mBundlePath, options.mSampleRate, options.mBlockSize);
        restored.SetState(state);
        settle();
        render(restored, "state");
    }
    {
        // As a host restores its own controls of the plug-in's parameters
        // after the plug-in's state: the values reach the engine while it
        // plays, after the state has.
        CPluginSession restored(options.mBundlePath, options.mSampleRate, options.mBlockSize);
        restored.SetState(state);
        settle();
        // WriteBackValues turns the reported values into scheduled changes for the renderer. The
        // "state" phase passes none, so the write-back is the one step the two phases do not
        // share.
        render(restored, "write-back", restored.WriteBackValues(reported));
    }
}

// Carries out one command from start to end; a failure leaves as an exception, which main turns
// into the exit code.
void Run(const CHostOptions& options)
{
    // Events and MIDI are read before the plug-in loads: a bad list costs nothing.
    CNoteSequence notes;
    if (options.mNoteList)
        notes = CNoteSequence::FromNoteList(*options.mNoteList);
    else if (options.mMidiFilePath)
        notes = CNoteSequence::FromMidiFile(*options.mMidiFilePath);

    CPluginSession session(options.mBundlePath, options.mSampleRate, options.mBlockSize);

    // State, program and single parameters go in this order because a later one may overwrite what
    // an earlier one set: a --set value is applied on top of the program, and the program on top
    // of the loaded state.
    if (!options.mLoadStatePath.empty())
        session.LoadState(options.mLoadStatePath);
    if (options.mProgram)
        session.SelectProgram(*options.mProgram);
    for (const auto& setting : options.mSettings)
        session.SetParameter(setting);
    if (options.mProgram || !options.mSettings.empty())
        session.DeliverParameterChanges();
    session.Report(std::cout, options.mListParameters);
    // Notes ending at 2.0 s give 2.5 s, and no events give 1 s. Worked out before the console's
    // messages join at time 0, so these do not alter the length.
    const double duration = options.mDurationSeconds.value_or(
        notes.GetEvents().getNumEvents() > 0 ? notes.GetEndSeconds() + kDefaultTailSeconds
                                             : kDefaultSilentSeconds);
    if (options.mSettleSeconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(options.mSettleSeconds));
    if (!options.mConsoleLines.empty())
    {
        CRemoteConsole console(session.GetInstance());
        console.ExecuteAll(options.mConsoleLines, std::cout);
        // What the console played starts the render, in the order it came.
        for (const juce::MidiMessage& message : console.TakeMidi())
            notes.Add(message, 0.0);
    }
    // Saved as a host saves its session: after what the console loaded or set.
    if (!options.mSaveStatePath.empty())
        session.SaveState(options.mSaveStatePath);

    switch (options.mCommand)
    {
    case ECommand::Info:
        break;
    case ECommand::RoundTrip:
        RoundTrip(options, session, notes, duration);
        break;
    case ECommand::Render:
    {
        // The changes hold pointers to parameters obtained from the session, so the session has to
        // outlive the render, as it does here.
        std::vector<SScheduledChange> changes;
        for (const auto& automation : options.mAutomation)
            changes.push_back({&session.ResolveParameter(automation.mKey),
                               static_cast<float>(automation.mValue), automation.mSeconds});
        COfflineRenderer renderer(session.GetInstance(), options.mSampleRate, options.mBlockSize);
        const auto result =
            renderer.Render(notes, duration, options.mOutputPath, options.mWavFormat, std::move(changes));
        // The length printed comes from the samples rendered, not from the duration asked for:
        // 72000 samples at 48000 Hz print as 1.500000.
        std::cout << "render seconds "
                  << juce::String(static_cast<double>(result.mSamples) / options.mSampleRate, 6) << " rate "
                  << options.mSampleRate << " block " << options.mBlockSize << " channels "
                  << result.mChannels.size() << " file " << Quoted(options.mOutputPath) << "\n";
        for (size_t c = 0; c < result.mChannels.size(); ++c)
            std::cout << "channel " << c << " peak " << juce::String(result.mChannels[c].mPeak, 6) << " rms "
                      << juce::String(result.mChannels[c].mRms, 6) << "\n";
        break;
    }
    case ECommand::Snapshot:
        TakeSnapshots(options, session);
        break;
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
        // argv[0] is the program's name and is left out. The parse has its own try, so a bad
        // command line ends the process before Xlib, the toolkit or a plug-in is touched.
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
    // The plug-in shares the host's standard output.
    const CLineStartTracker lines(std::cout);
    {
        // The try sits inside the toolkit's lifetime: when Run throws, its session and editors are
        // destroyed on the way to the handlers, while the toolkit still exists. The enclosing
        // braces then shut the toolkit down while the tracker is still installed.
        juce::ScopedJuceInitialiser_GUI toolkit;
        try
        {
            Run(options);
        }
        catch (const CHostError& e)
        {
            // CHostError is also a std::exception, so its handler has to stand first; the general
            // one would turn its code into a plain failure.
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
