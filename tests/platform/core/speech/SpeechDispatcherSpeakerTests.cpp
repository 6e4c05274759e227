/*
 * Checks how the speaker behaves when its speech library cannot be used: it fails at the first
 * text, writes a single warning and drops the later texts. A log output that keeps the
 * accessibility lines is in place before the speaker is made, so the tests can count what was
 * written. The parameterized test runs once per unusable library; a second test shows that a
 * speaker which says nothing neither fails nor logs.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "platform/speech/SpeechDispatcherSpeaker.h"
#include "tests/support/LogCapture.h"

namespace
{

using Velkaro::Platform::SpeechDispatcherSpeaker;

// Collects the lines of category "accessibility" under a configuration that
// enables it, in a private TAVORIN_ROOT; undoes both at the end.
class AccessibilityLines : public CLog::Output
{
public:
    AccessibilityLines() : mConfiguration("tavorin-speech", "LogInRelease 1\naccessibility debug\n")
    {
        // mConfiguration is a member, so the configuration is in force before this body runs.
        // Destruction goes the other way: the output is taken off first, then the members go, so
        // the logger is not left with a pointer to a dead collector.
        GetLogger().SetOutput(this);
    }

    ~AccessibilityLines() override { GetLogger().SetOutput(nullptr); }

    void Print(const std::string& line) override
    {
        if (line.find("accessibility") != std::string::npos)
            mLines.push_back(line);
    }

    std::vector<std::string> mLines;

private:
    Velkaro::Testing::ScopedLogConfiguration mConfiguration;
};

struct SpeechDispatcherSpeakerUnusableLibrary
{
    const char* label;
    const char* library;
    const char* reason; // a piece of the one warning line
};

class SpeechDispatcherSpeakerUnavailable
    : public ::testing::TestWithParam<SpeechDispatcherSpeakerUnusableLibrary>
{
};

TEST_P(SpeechDispatcherSpeakerUnavailable, LogsOnceAndDropsEveryText)
{
    AccessibilityLines lines;
    // Declared after the collector, the speaker is destroyed before it, so a line logged on its
    // way out still finds a live output.
    SpeechDispatcherSpeaker speaker(GetParam().library);
    EXPECT_FALSE(speaker.HasFailed()) << "nothing may be loaded before the first text";

    speaker.Say("Cutoff 50 %");
    speaker.Say("Cutoff 51 %");
    speaker.Say("Preset Init");

    EXPECT_TRUE(speaker.HasFailed());
    EXPECT_FALSE(speaker.IsConnected());
    // Three texts give one line. This has to be an ASSERT, since the checks below index mLines[0],
    // which an empty list does not have.
    ASSERT_EQ(lines.mLines.size(), 1u);
    EXPECT_NE(lines.mLines[0].find("warning"), std::string::npos) << lines.mLines[0];
    EXPECT_NE(lines.mLines[0].find("[Speak] speech is off: "), std::string::npos) << lines.mLines[0];
    EXPECT_NE(lines.mLines[0].find(GetParam().reason), std::string::npos) << lines.mLines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, SpeechDispatcherSpeakerUnavailable,
    ::testing::Values(
        SpeechDispatcherSpeakerUnusableLibrary{"Absent", "libtavorin-no-such-speech.so.2", "not loaded"},
        // A real library without the client functions.
        SpeechDispatcherSpeakerUnusableLibrary{"WithoutTheFunctions", "libm.so.6", "lacks a function"},
        // A relative path is never resolved against the working folder.
        SpeechDispatcherSpeakerUnusableLibrary{"RelativePath", "lib/libspeechd.so.2", "not loaded"}),
    [](const ::testing::TestParamInfo<SpeechDispatcherSpeakerUnusableLibrary>& info)
    { return std::string(info.param.label); });

TEST(SpeechDispatcherSpeaker, ConstructingAndDestroyingWithoutSpeakingLoadsNothing)
{
    AccessibilityLines lines;
    {
        SpeechDispatcherSpeaker speaker("libtavorin-no-such-speech.so.2");
        EXPECT_FALSE(speaker.HasFailed());
    }
    EXPECT_TRUE(lines.mLines.empty());
}

} // namespace
