#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Velkaro::TestHost
{
enum class ECommand
{
    Info,
    Render,
    Snapshot,
    RoundTrip
};

enum class EWavFormat
{
    Float32,
    Pcm24
};

// One "--set" request: a parameter chosen by index, name or id, and the
// normalised value to give it.
struct SParameterSetting
{
    std::string mKey;
    double mValue = 0.0;
};

// One "--automate" request: the parameter takes the value from the block
// that holds the given time on, while the render plays.
struct SParameterAutomation
{
    std::string mKey;
    double mValue = 0.0;
    double mSeconds = 0.0;
};

// The whole command line, checked. Parsing never touches JUCE or the plug-in,
// so every usage error is reported before anything loads.
struct CHostOptions
{
    ECommand mCommand = ECommand::Info;
    std::string mBundlePath;
    std::vector<SParameterSetting> mSettings;
    std::vector<SParameterAutomation> mAutomation;
    std::string mLoadStatePath;
    std::optional<int> mProgram;
    std::string mSaveStatePath;
    double mSampleRate = 48000.0;
    int mBlockSize = 512;
    std::optional<std::string> mNoteList;
    std::optional<std::string> mMidiFilePath;
    std::optional<double> mDurationSeconds;
    std::string mOutputPath;
    EWavFormat mWavFormat = EWavFormat::Float32;
    int mSnapshotWaitMs = 1000;
    // Editor opened and closed this many times before the snapshot.
    int mSnapshotReopen = 0;
    // Plug-in instances loaded at once, each with its editor open.
    int mSnapshotInstances = 1;
    // The content scale the host asks of the editor (1 is the plug-in's own
    // size), as a host does for a display's or the user's zoom.
    double mSnapshotScale = 1.0;
    double mSettleSeconds = 0.0;
    // "--console" lines, sent in order to the plug-in's remote console after
    // the host has announced itself as a standalone host.
    std::vector<std::string> mConsoleLines;
    // Every parameter is listed in the report: always for info, else only
    // with "--parameters" (the product has thousands).
    bool mListParameters = false;
    bool mHelp = false;
};

// Throws CHostError (usage) on any malformed or contradictory argument.
CHostOptions ParseHostOptions(const std::vector<std::string>& args);

const char* GetUsageText() noexcept;
} // namespace Velkaro::TestHost
