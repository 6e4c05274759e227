#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "basictools/Singleton.h"
#include "basictools/perf/PerfReport.h"

namespace Velkaro
{

// Settings of the performance logger, from the environment or the "PERF_"
// lines of "log.conf". Values that the bar arithmetic cannot take are
// clamped when they are read, so every counter sees 1 to 20 bars, at least one
// row and a known charset.
struct PerfLoggerConf
{
    bool mEnabled = false;          // "PERF_LOGGER"
    bool mColour = true;            // "PERF_LOGGER_COLOR"
    std::string mHistogramColumn;   // "PERF_HISTO": the column drawn as a histogram; empty for none
    int32_t mBarCount = 10;         // "PERF_HISTO_NB_BARS", 1..20
    int32_t mHeight = 4;            // "PERF_HISTO_HEIGHT", rows of the drawing, at least 1
    int64_t mMinDuration = 0;       // "PERF_HISTO_MIN" of a duration column, nanoseconds
    int64_t mMaxDuration = 1000000; // "PERF_HISTO_MAX" of a duration column, nanoseconds
    float mMinRatio = 0.0f;         // "PERF_HISTO_MIN" of a load column, fraction of the budget
    float mMaxRatio = 100.0f;       // "PERF_HISTO_MAX" of a load column (100 is 10000 %)
    int32_t mCharset = PerfReport::kFillBlock; // "PERF_HISTO_CHARSET"
};

// Timing of audio-thread code without disturbing it. Code under measurement
// owns a Counter with named columns and records samples into it without a
// lock; a reporting thread switches all counters between two statistics
// buffers every period and prints the period just ended (PerfReport).
// The logger is a reference-counted singleton: it lives while a counter (or
// AddCounter's temporary reference) exists, and its reporter runs while it
// lives and "PERF_LOGGER" is 1.
class PerfLogger : public CRefCountedSingleton<PerfLogger>, public PerfLoggerConf
{
public:
    class Counter;
    class ScopedTimer;

    // One column of a counter. Start/Stop fields belong to the measuring
    // thread; a cache line of its own keeps threads that measure neighbouring
    // columns from slowing each other down.
    struct alignas(64) Column
    {
        std::string mName;               // guarded by the counter's mutex
        uint64_t mStartTicks = 0;        // time-stamp counter at Start; 0 when not started
        int64_t mCarry = 0;              // nanoseconds added to the next sample
        std::atomic<int64_t> mBudget{0}; // nanoseconds; above 0 makes a load column
    };

    // Statistics of one column in one buffer. Written by the measuring thread
    // (active buffer) and emptied and read by the reporter (inactive buffer),
    // so every field is a relaxed atomic: plain loads and stores on x86, and
    // a sample that straddles a buffer switch costs accuracy, never memory
    // safety. A load column keeps doubles in the same three slots. One cache
    // line per column, as for Column.
    struct alignas(64) ColumnStats
    {
        std::atomic<bool> mIsRatio{false};
        std::atomic<int64_t> mMin{INT64_MAX};
        std::atomic<int64_t> mMax{0};
        std::atomic<int64_t> mTotal{0};
        std::atomic<uint32_t> mFirstCount{0};  // samples (duration) or samples above the budget (load)
        std::atomic<uint32_t> mSecondCount{0}; // samples of a load column

        void MakeEmptyDuration() noexcept;
        void MakeEmptyLoad() noexcept;
        PerfReport::ColumnFigures Read() const noexcept;
    };

    using ConfigurationLines = std::map<std::string, std::string>;
    // Value of an environment variable; nullopt when it is not set.
    using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

    static constexpr int64_t kReportPeriodMs = 2000;
    static constexpr uint32_t kNoColumn = UINT32_MAX;

    // The singleton's constructor: reads the settings (ReadSettings over the
    // environment and ReadConfigurationFile) and reports every kReportPeriodMs.
    PerfLogger();
    // A logger of its own with given settings; a period of 0 never starts the
    // reporter, so the owner drives SwitchBuffers and WriteReport itself.
    PerfLogger(const PerfLoggerConf& settings, int64_t reportPeriodMs);
    ~PerfLogger() override;

    PerfLogger(const PerfLogger&) = delete;
    PerfLogger& operator=(const PerfLogger&) = delete;

    // A new counter registered with the process-wide logger (created on first
    // use); it keeps the logger alive. unit: PerfReport::kNanoseconds,
    // kMicroseconds or kMilliseconds. Takes about 10 ms (tick calibration):
    // never call it on the audio thread. Throws when the reporter thread
    // cannot be started.
    static std::unique_ptr<Counter> AddCounter(const std::vector<std::string>& columnNames,
                                               int32_t unit = PerfReport::kNanoseconds);

    // A new counter registered with this logger; the counter must not outlive it.
    std::unique_ptr<Counter> CreateCounter(const std::vector<std::string>& columnNames,
                                           int32_t unit = PerfReport::kNanoseconds);

    // Reads "PERF_" entries: each line's first word that begins with "PERF_"
    // (and is at least 5 characters long) takes the rest of the line as its
    // value: blanks skipped, then a double-quoted text or the text up to a
    // blank, "#" or "/". Other lines are skipped; a later key replaces an
    // earlier one.
    static ConfigurationLines ParseConfiguration(std::istream& in);

    // The entries of "log.conf" from the resource folders, else beside the
    // own binary, else three folders above it; none without a readable file.
    static ConfigurationLines ReadConfigurationFile();

    // The same search, with modulePath standing for the own binary.
    static ConfigurationLines ReadConfigurationFile(const std::string& modulePath);

    // Each setting from the environment when set (even to an empty text),
    // else from lines, else its default. Bad values are reported on messages
    // and replaced as the setting's comment says.
    static PerfLoggerConf ReadSettings(const ConfigurationLines& lines, const EnvironmentLookup& environment,
                                       std::ostream& messages = std::cout);

    // The process environment.
    static std::optional<std::string> GetEnvironment(const std::string& name);

    // value in unit ("s", "ms", "us", "ns") as whole nanoseconds, the value
    // truncated to a whole number of the unit first. False, with a message,
    // for another unit or a result outside the signed 64-bit range.
    static bool ParseDuration(double value, const std::string& unit, int64_t& nanoseconds,
                              std::ostream& messages = std::cout);

    // One reporting cycle in two halves. SwitchBuffers empties the inactive
    // buffer of every counter, makes it the active one and returns the buffer
    // that was active until then. WriteReport appends that buffer's lines and
    // histograms (and a final line end when it wrote anything) and returns
    // whether it wrote anything. The reporter waits 1 ms between the two so
    // that samples still being added to the old buffer finish.
    int32_t SwitchBuffers();
    bool WriteReport(std::ostream& out, int32_t buffer);

    int32_t GetActiveBuffer() const noexcept { return mActiveBuffer.load(std::memory_order_acquire); }
    int64_t GetReportPeriodMs() const noexcept { return mReportPeriodMs; }

    // Whether the reporting thread is running.
    bool IsReporting() const;

private:
    friend class Counter;

    void Unregister(Counter* counter);
    void RunReporter();

    int64_t mReportPeriodMs;
    std::thread mReporter;
    std::atomic<bool> mStopRequested{true};
    std::atomic<int32_t> mActiveBuffer{0};

    // Guards the counter list, the buffer switch and the report.
    mutable std::mutex mMutex;
    std::vector<Counter*> mCounters; // live counters in creation order; not owned

    // Lets the destructor wake the reporter from its period wait at once.
    std::mutex mWakeMutex;
    std::condition_variable mWake;
};

// Per-column statistics of one section of measured code. Start, Stop and
// AddSample run on the measuring thread without a lock and without
// allocating; one thread measures a given column at a time. Column indices
// are not checked.
class PerfLogger::Counter
{
public:
    ~Counter();

    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    void SetColumnName(uint32_t column, const std::string& name);
    std::string GetColumnName(uint32_t column) const;
    uint32_t GetColumnCount() const noexcept { return static_cast<uint32_t>(mColumns.size()); }

    // budget in nanoseconds: above 0 makes a load column (samples reported as
    // a share of the budget), otherwise a duration column. Changing the kind
    // restarts the column's statistics in the active buffer.
    void SetBudget(uint32_t column, int64_t budget) noexcept;

    void Start(uint32_t column) noexcept;
    // Records the time since Start plus the carry and returns it in
    // nanoseconds; a sample of 0 is not recorded.
    int64_t Stop(uint32_t column) noexcept;
    void AddSample(uint32_t column, int64_t nanoseconds) noexcept;

    static uint64_t ReadTicks() noexcept;

    // nanoseconds in the counter's unit, e.g. "12us".
    std::string FormatDuration(int64_t nanoseconds) const;

    int32_t GetUnit() const noexcept { return mUnit; }
    bool IsEnabled() const noexcept { return mEnabled; }
    bool HasHistogram() const noexcept { return mHistogramEnabled; }
    uint32_t GetHistogramIndex() const noexcept { return mHistogramIndex; }
    double GetMicrosecondsPerTick() const noexcept { return mMicrosecondsPerTick; }

    // Copies of one buffer's figures, as the reporter reads them.
    PerfReport::ColumnFigures GetFigures(int32_t buffer, uint32_t column) const noexcept;
    PerfReport::HistogramFigures GetHistogram(int32_t buffer) const;

private:
    friend class PerfLogger;

    Counter(PerfLogger& logger, const std::vector<std::string>& columnNames, int32_t unit, bool enabled);

    void Calibrate();
    void EmptyBuffer(int32_t buffer) noexcept;
    std::size_t GetLongestNameLength() const;
    bool Report(std::ostream& out, int32_t buffer, std::size_t nameWidth, bool colour) const;
    PerfReport::HistogramFigures GetHistogramLocked(int32_t buffer) const;
    int32_t GetBar(int64_t sample, int64_t budget) const noexcept;

    int32_t mUnit;
    std::atomic<int32_t>* mActiveBufferRef;
    std::array<std::vector<ColumnStats>, 2> mStats;
    std::vector<Column> mColumns;
    mutable std::mutex mMutex; // guards the column names against the reporter
    double mMicrosecondsPerTick = 1.0;
    bool mEnabled;
    std::array<std::array<std::atomic<uint32_t>, PerfReport::kHistogramSlots>, 2> mHistogram{};
    uint32_t mHistogramIndex = 0;
    bool mHistogramEnabled = false;
    int32_t mBarCount = 10;
    int32_t mHeight = 4;
    int64_t mMinDuration = 0;
    int64_t mMaxDuration = 1000000;
    float mMinRatio = 0.0f;
    float mMaxRatio = 100.0f;
    int32_t mCharset = PerfReport::kFillBlock;
    PerfLogger* mLogger;
    // Keeps the process-wide logger alive; empty for a counter of a logger
    // made by its owner.
    std::optional<CRefCountedSingleton<PerfLogger>::Ref> mLoggerRef;
};

// Starts a column when made and stops it when it ends; kNoColumn measures nothing.
class PerfLogger::ScopedTimer
{
public:
    ScopedTimer(Counter& counter, uint32_t column) noexcept;
    ~ScopedTimer();

    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    Counter& mCounter;
    uint32_t mColumn;
};

} // namespace Velkaro
