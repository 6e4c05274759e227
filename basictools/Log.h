#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/Singleton.h"

// The process-wide logger. Every line has a category (free text) and a level;
// it is written only while logging is active and the category's threshold
// lets the level through. Reached through GetLogger() (basictools/Logger.h).
class CLog : public CSingleton<CLog>
{
public:
    // Levels in increasing order; the names are those of GetLevelName.
    enum Level : int
    {
        Debug = 0,
        Info = 1,
        Notice = 2,
        Warning = 3, // threshold of a category the configuration does not list
        Error = 4,   // threshold given for an unknown level name
        Except = 5,  // enabled: a failed assertion of the category throws
        Assert = 6,
    };
    static constexpr int kLevelCount = 7;

    // Optional sink that receives every written line, already formatted and
    // ending with its newline. Whoever installs a sink clears it (SetOutput
    // with null) before destroying it; SetOutput waits for a Print in flight.
    class Output
    {
    public:
        virtual void Print(const std::string& line) = 0;
        virtual ~Output();
    };

    CLog();
    ~CLog() override;

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Reads "log.conf": category thresholds, output file and console flags.
    // A second load replaces the table and the flags; an output file already
    // open stays open and in use. Echo lines go to standard output.
    void LoadConfiguration(const std::string& path, const std::string& outputFileOverride, bool verbose,
                           bool reportMissing);
    void LoadConfiguration(const std::string& path, bool verbose, bool reportMissing);

    // Whether a line of this category and level is written. Safe on the audio
    // thread: reads an immutable table published atomically, never allocates,
    // never blocks; an unknown category reads as threshold Warning.
    bool IsEnabled(const char* category, std::size_t length, int level) const noexcept;
    bool IsEnabled(std::string_view category, int level) const noexcept;

    // Streams every argument, in order and without separators, into one line
    // and writes it when IsEnabled agrees. Nothing is formatted otherwise.
    template <typename... Args> bool Log(std::string_view category, int level, const Args&... args)
    {
        const bool enabled = IsEnabled(category, level);
        if (enabled)
        {
            std::ostringstream message;
            (message << ... << args);
            Write(category, level, message);
        }
        return enabled;
    }

    // "[LOG] " elapsed ms | thread | category | level | message, newline.
    std::string FormatLine(std::string_view category, int level, const std::ostringstream& message) const;
    std::string FormatLine(std::string_view category, int level, std::string_view message) const;

    // Formats the line and sends it to the log file or the console (when
    // active) and to the sink. Lines of concurrent writers never interleave.
    void Write(std::string_view category, int level, const std::ostringstream& message);
    void Write(std::string_view category, int level, std::string_view message);

    // Throws std::logic_error with the message when level Except is enabled
    // for the category; otherwise answers whether level Assert is enabled.
    bool CheckAssert(std::string_view category, const std::string& message) const;

    // Reports a failed assertion as the whole program does it: an error line
    // on "internal", then CheckAssert("internal", condition).
    template <typename... Args>
    void AssertFailed(const char* condition, const char* file, int line, const Args&... text)
    {
        Log("internal", Error, "assert fail  => ", condition, "\n", "at file : ", file, ":", line, "\n",
            text...);
        CheckAssert("internal", condition);
    }

    void SetOutput(Output* output);
    Output* GetOutput() const noexcept;

    // Logging is active while console logging is on or the output file is open.
    bool IsActive() const noexcept;

    // The threshold the current table gives a category (Warning when absent).
    int GetThreshold(std::string_view category) const noexcept;

    // The output file in use, empty when none is open.
    std::string GetOutputFileName() const;

    // "debug" … "assert"; empty text for a number outside 0..6.
    static const char* GetLevelName(int level) noexcept;

private:
    using CategoryTable = std::map<std::string, int, std::less<>>;

    // Everything IsEnabled reads, published as one immutable snapshot so a
    // reader never sees the table of one configuration with the flags of
    // another.
    struct Settings
    {
        CategoryTable categories;
        bool logInRelease = false;
        bool fileOpen = false;
    };

    void Publish(std::unique_ptr<Settings> settings);
    const Settings& Current() const noexcept { return *mSettings.load(std::memory_order_acquire); }
    void ParseLine(const std::string& line, CategoryTable& table, int& debugAll, bool& logInRelease,
                   bool verbose);
    std::string MakeTimeStamp() const;
    bool OpenOutputFile(const std::string& name, bool verbose);
    void WriteLocked(int level, const std::string& line);

    std::atomic<Output*> mOutput{nullptr};

    // Readers load the current settings without a lock. Every snapshot ever
    // published is kept until the logger is destroyed, so a reader that
    // loaded an older pointer never reads freed memory. Configuration happens
    // a handful of times per process, so the kept snapshots stay few.
    std::atomic<const Settings*> mSettings{nullptr};
    std::vector<std::unique_ptr<const Settings>> mRetiredSettings;

    std::string mOutputFileName;
    bool mExtendedFileName = true;
    std::ofstream mFileStream;
    std::string mOpenFileName;
    // Standard output's own buffer, saved while it is redirected into the
    // file; put back before the file closes so nothing writes into a closed
    // or destroyed stream.
    std::streambuf* mSavedStdoutBuffer = nullptr;
    std::chrono::system_clock::time_point mStartTime;

    // Serialises configuration, output lines and sink changes. Recursive so a
    // sink may itself log from inside Print.
    mutable std::recursive_mutex mMutex;
};

// Convenience functions on the process-wide logger, levels info, notice,
// warning and error.
void LogInfo(const std::string& category, const std::string& message);
void LogNotice(const std::string& category, const std::string& message);
void LogWarning(const std::string& category, const std::string& message);
void LogError(const std::string& category, const std::string& message);

// Assertion: when the condition fails, logs "assert fail  => " + condition +
// "\n" + "at file : " + file + ":" + line + "\n" + the text pieces at error on
// "internal", then throws std::logic_error when "internal" has "except"
// enabled. The condition is evaluated once.
#define VELKARO_ASSERT(condition, ...)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            ::CSingleton<::CLog>::GetInstance()->AssertFailed(#condition, __FILE__,                          \
                                                              __LINE__ __VA_OPT__(, ) __VA_ARGS__);          \
    } while (0)
