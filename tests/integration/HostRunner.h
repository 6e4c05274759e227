#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
struct SHostRun
{
    int mExitCode = -1;
    std::string mStdout;
    std::string mStderr;
};

// A fresh folder for one test, removed afterwards. The host and the plug-ins
// it loads see it as TAVORIN_ROOT, so nothing reaches the real home folder.
class CScratchFolder
{
public:
    // In the system's temporary folder, or in parent when one is given.
    explicit CScratchFolder(const std::filesystem::path& parent = {});
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& GetPath() const noexcept { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

// A folder for scratch folders on the file system of the given bundle, so
// that CopyBundle can link its files instead of copying them.
std::filesystem::path BesideTheBundle(const std::filesystem::path& bundle);

// A copy of a bundle at to, for a test that installs or moves one. Its files
// are hard links to the bundle's where both lie on one file system (a
// sanitized bundle is close to a gigabyte, and tests run side by side), and
// copies elsewhere: the copy's files are read, never written.
void CopyBundle(const std::filesystem::path& from, const std::filesystem::path& to);

// Runs the test host with the given arguments and waits for it. Its working
// folder and TAVORIN_ROOT are the scratch folder.
SHostRun RunHost(const CScratchFolder& scratch, const std::vector<std::string>& args);
// RunHost with entries ("NAME=value") added to the host's environment, each
// in place of an inherited one of the same name.
SHostRun RunHostWithEnvironment(const CScratchFolder& scratch, const std::vector<std::string>& args,
                                const std::vector<std::string>& environment);
// RunHost with the host confined to one processor that spinners (processes
// that only spin) share with it, as on a machine loaded past its processors;
// the host's threads named lateThread (when given) get a low priority as
// soon as they appear, so they come to their work later than any other.
SHostRun RunHostOnABusyProcessor(const CScratchFolder& scratch, const std::vector<std::string>& args,
                                 const std::string& lateThread = {}, int spinners = 1);

// Runs a shell command (for the image tools) and returns its stdout; the exit
// code goes to exitCode.
std::string RunCommand(const std::string& command, int& exitCode);

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

// The value after "<key> " on the first report line starting with linePrefix,
// e.g. ValueAfter(out, "channel 0 ", "peak"); empty when absent.
std::string ValueAfter(const std::string& report, const std::string& linePrefix, const std::string& key);

// All report lines starting with prefix.
std::vector<std::string> LinesStartingWith(const std::string& report, const std::string& prefix);

// The console's reply to a line in the host's report ("console "<line>"
// reply "<reply>"", both escaped), unescaped; nullopt when the report holds
// no reply to it.
std::optional<std::string> ConsoleReply(const std::string& report, const std::string& line);

// Whether a saved state (an archive the host wrote with --save-state) names
// this preset of this bank as the one the instance holds.
bool StateHoldsPreset(const std::string& state, const std::string& name, const std::string& bank);
} // namespace Velkaro::IntegrationTests
