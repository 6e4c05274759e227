#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

// One run of the external tutorial converter: a program outside the system
// that writes tutorial files for a document identifier. It runs as a child
// process started with an argument vector (never through a shell), into an
// empty staging folder of its own beside the tutorial folder, within a time
// limit; the message thread goes on meanwhile. Only once it has ended and
// every new ".xml" file it wrote reads as a tutorial are the installed
// tutorial files moved into a time-stamped backup folder and the new ones
// moved in: a failed, empty, hung or hostile run leaves the tutorial folder
// as it was. The token file is handed over by path and never read.
class TutoConverter
{
public:
    static constexpr const char* kProgramName = "parse_tuto";
    static constexpr const char* kTokenName = "token.json";
    static constexpr const char* kBackupPrefix = "tutorials_backup_";
    static constexpr int kDefaultTimeLimitMs = 5 * 60 * 1000;

    struct Result
    {
        bool success = false;
        std::string message;
        // File names moved into the tutorial folder, in name order.
        std::vector<std::string> installed;
        // Where the former tutorials went; empty when there were none.
        std::string backupFolder;
    };
    using Done = std::function<void(const Result&)>;

    // The converter's own folder below the program-data folder, with its
    // final "/".
    static std::string GetConverterFolder();

    TutoConverter() = default;
    // Ends a run still going (its child is killed); its callback never runs.
    ~TutoConverter();
    TutoConverter(const TutoConverter&) = delete;
    TutoConverter& operator=(const TutoConverter&) = delete;

    // Starts the program on the identifier; done runs on the message thread
    // once the files are installed or the run has failed. False, starting
    // nothing, while a run is going or when no staging folder can be made.
    bool Start(const std::string& program, const std::string& identifier, const std::string& token,
               const std::string& tutorialFolder, int timeLimitMs, Done done);
    bool IsRunning() const noexcept { return mRunning.load(); }

    // The installation step on its own: moves the valid new tutorials of the
    // staging folder into the tutorial folder, the former ones into a backup
    // folder beside it first. The staging folder is removed in every case.
    static Result Install(const std::string& staging, const std::string& tutorialFolder,
                          const std::string& timeStamp);

private:
    struct Shared;
    void Join();

    std::shared_ptr<Shared> mShared;
    std::thread mWorker;
    std::atomic<bool> mRunning{false};
};

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
