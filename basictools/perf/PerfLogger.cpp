/*
 * Times named columns of work and prints their statistics at intervals from a background thread.
 * Settings come from the environment and from log.conf; CreateCounter hands the histogram settings
 * to a counter that has the chosen column and starts the reporter with the first counter. Start
 * and Stop turn ticks into a sample, which AddSample adds to the active one of two buffers; the
 * reporter swaps the buffers, pauses and prints the retired one. Sampling takes no lock, so a
 * column must be timed by one thread at a time. Where both are needed, the logger's mutex is taken
 * before a counter's.
 */
#include "basictools/perf/PerfLogger.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "basictools/NumberText.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/ThreadName.h"

namespace Velkaro
{

namespace
{

// Enough for the single figures, because the order between emptying a buffer and filling it comes
// from the acquire and release accesses to the active buffer index.
constexpr auto kRelaxed = std::memory_order_relaxed;

// 2 to the 63rd: the first double that no signed 64-bit integer holds.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Lets one 64-bit atomic hold either nanoseconds or a ratio. The bits must go back through
// FromBits before they are compared or added, since they are not the number itself.
int64_t ToBits(double value) noexcept
{
    return std::bit_cast<int64_t>(value);
}

double FromBits(int64_t bits) noexcept
{
    return std::bit_cast<double>(bits);
}

void PrintLine(std::ostream& messages, const std::string& line)
{
    // The endl flushes, so a settings message is out even if the process ends soon after.
    messages << line << std::endl;
}

// Leading digits with an optional sign, as a decimal integer; 0 when there
// are none. Saturates instead of overflowing.
int64_t ReadInteger(const std::string& text) noexcept
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int64_t>(value);
}

int32_t ClampToInt32(int64_t value) noexcept
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Splits "12.5ms" into 12.5 and "ms" the way the standard conversion reads
// the number; no number reads as 0 with the whole text as unit.
void SplitNumberAndUnit(const std::string& text, double& number, std::string& unit)
{
    std::size_t used = 0;
    number = Velkaro::NumberText::LeadingDouble(text, &used);
    if (used == 0)
        number = 0.0;
    // The unit is taken as it stands, without trimming or folding case, so "MS" does not match
    // "ms" later on.
    unit = text.substr(used);
}

// The unit of a tick depends on the platform: processor time-stamp counts on x86, nanoseconds of
// the steady clock elsewhere. Callers must scale by the rate that Calibrate measures, which comes
// out near 0.001 microseconds per tick in the second case.
int64_t ReadTicksNow() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<int64_t>(__rdtsc());
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

} // namespace

// ---------------------------------------------------------------------------
// Statistics records

void PerfLogger::ColumnStats::MakeEmptyDuration() noexcept
{
    mIsRatio.store(false, kRelaxed);
    // The largest value, so that the first smaller sample replaces it. The maximum starts at 0, so
    // a column with only negative samples would keep 0 there.
    mMin.store(INT64_MAX, kRelaxed);
    mMax.store(0, kRelaxed);
    mTotal.store(0, kRelaxed);
    mFirstCount.store(0, kRelaxed);
    mSecondCount.store(0, kRelaxed);
}

void PerfLogger::ColumnStats::MakeEmptyLoad() noexcept
{
    // From here on the minimum, maximum and total are bit patterns of doubles. Each reader has to
    // look at mIsRatio before it interprets them.
    mIsRatio.store(true, kRelaxed);
    mMin.store(ToBits(std::numeric_limits<double>::max()), kRelaxed);
    mMax.store(ToBits(0.0), kRelaxed);
    mTotal.store(ToBits(0.0), kRelaxed);
    mFirstCount.store(0, kRelaxed);
    mSecondCount.store(0, kRelaxed);
}

// Loads the fields one after another, so they belong together only when nobody writes the buffer
// meanwhile. The reporter therefore reads the buffer that SwitchBuffers has just retired.
PerfReport::ColumnFigures PerfLogger::ColumnStats::Read() const noexcept
{
    PerfReport::ColumnFigures figures;
    figures.mIsRatio = mIsRatio.load(kRelaxed);
    const int64_t min = mMin.load(kRelaxed);
    const int64_t max = mMax.load(kRelaxed);
    const int64_t total = mTotal.load(kRelaxed);
    if (figures.mIsRatio)
    {
        figures.mRatioMin = FromBits(min);
        figures.mRatioMax = FromBits(max);
        figures.mRatioTotal = FromBits(total);
    }
    else
    {
        figures.mMin = min;
        figures.mMax = max;
        figures.mTotal = total;
    }
    figures.mFirstCount = mFirstCount.load(kRelaxed);
    figures.mSecondCount = mSecondCount.load(kRelaxed);
    return figures;
}

// ---------------------------------------------------------------------------
// Settings

PerfLogger::ConfigurationLines PerfLogger::ParseConfiguration(std::istream& in)
{
    ConfigurationLines lines;
    std::string line;
    while (std::getline(in, line))
    {
        // getline leaves the carriage return of a file with Windows line ends, which would
        // otherwise become part of an unquoted value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t wordStart = line.find_first_not_of(" \t\v\f");
        if (wordStart == std::string::npos)
            continue;
        std::size_t wordEnd = line.find_first_of(" \t\v\f", wordStart);
        if (wordEnd == std::string::npos)
            wordEnd = line.size();
        const std::string word = line.substr(wordStart, wordEnd - wordStart);
        // Lines whose first word lacks the PERF_ prefix are skipped without a message, so the file
        // may hold settings for other readers.
        if (word[0] == '#' || word[0] == '/' || word.size() < 5 || word.compare(0, 5, "PERF_") != 0)
            continue;

        std::size_t valueStart = line.find_first_not_of(" \t", wordEnd);
        std::string value;
        if (valueStart != std::string::npos)
        {
            // Quotes let a value contain spaces, # or /, as a column name may. Without a closing
            // quote the value runs to the end of the line.
            if (line[valueStart] == '"')
            {
                ++valueStart;
                const std::size_t quote = line.find('"', valueStart);
                value = line.substr(valueStart,
                                    quote == std::string::npos ? std::string::npos : quote - valueStart);
            }
            else
            {
                // An unquoted value stops at a blank or at a comment sign: PERF_HISTO_MAX 5ms #
                // peak stores "5ms". A comment sign in first place leaves the value empty.
                const std::size_t valueEnd = line.find_first_of(" \t#/", valueStart);
                value = line.substr(valueStart, valueEnd == std::string::npos ? std::string::npos
                                                                              : valueEnd - valueStart);
            }
        }
        // A key given twice keeps its last value, and a key without a value is stored as empty
        // rather than left out.
        lines[word] = value;
    }
    return lines;
}

PerfLogger::ConfigurationLines PerfLogger::ReadConfigurationFile()
{
    return ReadConfigurationFile(GetDyLibFullPath());
}

PerfLogger::ConfigurationLines PerfLogger::ReadConfigurationFile(const std::string& modulePath)
{
    // Tries the resource search first, then the folder of the binary, then the folder two levels
    // above that one. The first file that opens is used alone, even if it holds no settings; the
    // files are never merged.
    std::string path;
    if (CSingleton<Resources>::GetInstance()->FindFile("log.conf", path, false))
    {
        std::ifstream file(path);
        if (file)
            return ParseConfiguration(file);
    }
    const std::string binaryFolder = GetParentFolder(modulePath);
    {
        std::ifstream file(binaryFolder + "/" + "log.conf");
        if (file)
            return ParseConfiguration(file);
    }
    {
        std::ifstream file(GetParentFolder(GetParentFolder(binaryFolder)) + "/" + "log.conf");
        if (file)
            return ParseConfiguration(file);
    }
    // No file is a normal case: ReadSettings then works from the environment and the defaults.
    return {};
}

std::optional<std::string> PerfLogger::GetEnvironment(const std::string& name)
{
    // A variable set to an empty text is returned as an empty string, not as nullopt. ReadSettings
    // relies on that difference when it decides whether to look in the file.
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// Returns false after printing a message and leaves nanoseconds untouched, so the caller has to
// supply its own fallback.
bool PerfLogger::ParseDuration(double value, const std::string& unit, int64_t& nanoseconds,
                               std::ostream& messages)
{
    const auto tooBig = [&]
    {
        std::ostringstream line;
        line << "PerfLogger error: " << value << unit << " is too big for a measure duration.";
        PrintLine(messages, line.str());
        return false;
    };
    // Outside this range (or NaN) the conversion to an integer is undefined.
    if (!(value < kTwoTo63 && value >= -kTwoTo63))
        return tooBig();

    int64_t multiplier = 0;
    if (unit == "s")
        multiplier = 1000000000;
    else if (unit == "ns")
        multiplier = 1;
    else if (unit == "us")
        multiplier = 1000;
    else if (unit == "ms")
        multiplier = 1000000;
    else
    {
        PrintLine(messages,
                  "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, "
                  "ns, us, ms, s.");
        return false;
    }

    const int64_t whole = static_cast<int64_t>(value);
    // Tests by division, because the product itself could overflow. For seconds the limit is
    // 9223372036, the whole number of times 1000000000 fits into INT64_MAX.
    if (whole > INT64_MAX / multiplier || whole < INT64_MIN / multiplier)
        return tooBig();
    nanoseconds = whole * multiplier;
    return true;
}

// Reads each key from the environment first and from the file second. A bad value prints a message
// and falls back to something usable instead of failing, so the result can always be used.
PerfLoggerConf PerfLogger::ReadSettings(const ConfigurationLines& lines, const EnvironmentLookup& environment,
                                        std::ostream& messages)
{
    const auto read = [&](const char* key) -> std::optional<std::string>
    {
        // An empty lookup function means that only the file counts.
        if (environment)
        {
            // A variable that is set but empty still wins over the file, so an empty PERF_HISTO in
            // the environment switches off a histogram that the file asks for.
            if (std::optional<std::string> value = environment(key))
                return value;
        }
        const auto found = lines.find(key);
        if (found != lines.end())
            return found->second;
        return std::nullopt;
    };

    PerfLoggerConf conf;
    // Only the exact text "1" enables the logger, while for the colour below only the exact text
    // "0" disables it.
    if (const auto value = read("PERF_LOGGER"))
        conf.mEnabled = (*value == "1");
    if (const auto value = read("PERF_LOGGER_COLOR"))
        conf.mColour = (*value != "0");
    if (const auto value = read("PERF_HISTO"))
        conf.mHistogramColumn = *value;
    // Without a histogram column the remaining keys have no use, so they are not read and cause no
    // messages.
    if (conf.mHistogramColumn.empty())
        return conf;

    // The bar arithmetic and the drawing need 1 to 20 bars and one row at least.
    const auto readClamped = [&](const char* key, int32_t fallback, int32_t low, int32_t high)
    {
        const auto value = read(key);
        if (!value || value->empty())
            return fallback;
        // Text without leading digits reads as 0 and is then raised to the lower limit with a
        // message: PERF_HISTO_HEIGHT abc gives a height of 1.
        const int64_t number = ReadInteger(*value);
        const int32_t clamped = ClampToInt32(std::clamp<int64_t>(number, low, high));
        if (clamped != number)
        {
            std::ostringstream line;
            line << "PerfLogger error: " << key << " " << *value << " is out of range " << low << ".." << high
                 << ", using " << clamped << ".";
            PrintLine(messages, line.str());
        }
        return clamped;
    };
    conf.mHeight = readClamped("PERF_HISTO_HEIGHT", conf.mHeight, 1, std::numeric_limits<int32_t>::max());
    conf.mBarCount = readClamped("PERF_HISTO_NB_BARS", conf.mBarCount, 1, PerfReport::kMaxBars);

    if (const auto value = read("PERF_HISTO_CHARSET"))
    {
        if (value->empty() || *value == "FillBlock")
            conf.mCharset = PerfReport::kFillBlock;
        else if (*value == "Shaded")
            conf.mCharset = PerfReport::kShaded;
        else if (*value == "Ascii")
            conf.mCharset = PerfReport::kAscii;
        else
        {
            PrintLine(messages, "PerfLogger error: unknown PERF_HISTO_CHARSET : " + *value);
            conf.mCharset = PerfReport::kFillBlock;
        }
    }

    const std::string minText = read("PERF_HISTO_MIN").value_or(std::string());
    const std::string maxText = read("PERF_HISTO_MAX").value_or(std::string());
    if (minText.empty() || maxText.empty())
    {
        PrintLine(messages,
                  "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not "
                  "empty.");
        // The fallback ranges are 0 to 1 ms for durations and 0 to 100 % for loads. Both are set
        // because it depends on the column's budget, not known here, which of them GetBar will
        // use.
        conf.mMinDuration = 0;
        conf.mMaxDuration = 1000000;
        conf.mMinRatio = 0.0f;
        conf.mMaxRatio = 1.0f;
        return conf;
    }

    double minNumber = 0.0;
    double maxNumber = 0.0;
    std::string minUnit;
    std::string maxUnit;
    SplitNumberAndUnit(minText, minNumber, minUnit);
    SplitNumberAndUnit(maxText, maxNumber, maxUnit);
    // The unit of the minimum decides which kind of range is read; the other kind keeps its
    // defaults.
    if (minUnit == "%")
    {
        if (maxUnit != "%")
        {
            PrintLine(messages,
                      "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.");
            maxNumber = 100.0;
        }
        // Percentages become fractions here, so 80% is stored as 0.8, the same scale as sample
        // divided by budget in GetBar.
        const float minRatio = static_cast<float>(minNumber * 0.01);
        const float maxRatio = static_cast<float>(maxNumber * 0.01);
        // A non-finite bound would make every bar computation meaningless.
        if (!std::isfinite(minRatio) || !std::isfinite(maxRatio))
        {
            PrintLine(messages,
                      "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must be finite numbers.");
            conf.mMinRatio = 0.0f;
            conf.mMaxRatio = 1.0f;
        }
        else
        {
            conf.mMinRatio = minRatio;
            conf.mMaxRatio = maxRatio;
        }
    }
    else
    {
        int64_t nanoseconds = 0;
        // The condition is evaluated before its result, so nanoseconds is read only after a
        // successful parse. Each bound falls back on its own.
        conf.mMinDuration = ParseDuration(minNumber, minUnit, nanoseconds, messages) ? nanoseconds : 0;
        conf.mMaxDuration = ParseDuration(maxNumber, maxUnit, nanoseconds, messages) ? nanoseconds : 1000000;
    }
    return conf;
}

// ---------------------------------------------------------------------------
// The logger

PerfLogger::PerfLogger() : PerfLogger(ReadSettings(ReadConfigurationFile(), &GetEnvironment), kReportPeriodMs)
{
}

// A negative period becomes 0, and with a period of 0 CreateCounter never starts the reporter
// thread.
PerfLogger::PerfLogger(const PerfLoggerConf& settings, int64_t reportPeriodMs)
    : PerfLoggerConf(settings), mReportPeriodMs(std::max<int64_t>(reportPeriodMs, 0))
{
}

PerfLogger::~PerfLogger()
{
    {
        // The flag is set under the mutex that the reporter holds while it tests its predicate.
        // Otherwise the notification could fall between that test and the wait, and the join below
        // would last a full period.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStopRequested.exchange(true);
    }
    mWake.notify_all();
    // Joined before mMutex is taken, because the reporter needs that mutex to finish its round;
    // holding it here would deadlock.
    if (mReporter.joinable())
        mReporter.join();

    // Counters of an owner-made logger that outlive it must not reach back.
    std::lock_guard<std::mutex> lock(mMutex);
    for (Counter* counter : mCounters)
        counter->mLogger = nullptr;
}

std::unique_ptr<PerfLogger::Counter> PerfLogger::AddCounter(const std::vector<std::string>& columnNames,
                                                            int32_t unit)
{
    // Keeps the process-wide logger alive during the call. By the time it is released the new
    // counter holds a reference of its own, so the logger lives as long as its last counter.
    const CRefCountedSingleton<PerfLogger>::Ref temporary;
    return temporary->CreateCounter(columnNames, unit);
}

std::unique_ptr<PerfLogger::Counter> PerfLogger::CreateCounter(const std::vector<std::string>& columnNames,
                                                               int32_t unit)
{
    uint32_t histogramIndex = kNoColumn;
    if (!mHistogramColumn.empty())
    {
        // With duplicate names the first matching column gets the histogram. A counter without
        // such a column simply has none.
        const auto found = std::find(columnNames.begin(), columnNames.end(), mHistogramColumn);
        if (found != columnNames.end())
            histogramIndex = static_cast<uint32_t>(found - columnNames.begin());
    }

    // Declared before the lock below, so that on an exception the lock is released first. The
    // counter's destructor calls Unregister, which takes the same mutex.
    std::unique_ptr<Counter> counter(new Counter(*this, columnNames, unit, mEnabled));
    // Only counters of the process-wide logger own a reference to it. A logger made by an owner is
    // not kept alive by its counters.
    if (PeekInstance() == this)
        counter->mLoggerRef.emplace();
    // The first call in the process sleeps, so it comes before the lock; otherwise reports and
    // other counters would have to wait for it.
    counter->Calibrate();

    std::lock_guard<std::mutex> lock(mMutex);
    mCounters.push_back(counter.get());
    if (mCounters.size() == 1 && !mReporter.joinable() && mEnabled && mReportPeriodMs != 0)
    {
        // Cleared before the thread starts, since RunReporter would leave after one round if it
        // found the flag set.
        mStopRequested.store(false);
        try
        {
            mReporter = std::thread(
                [this]
                {
                    NameCurrentThread("Tavorin perf");
                    RunReporter();
                });
        }
        catch (...)
        {
            mStopRequested.store(true);
            // The counter is about to be destroyed with the exception, so its raw pointer must not
            // stay in the list.
            mCounters.pop_back();
            throw;
        }
    }

    // The counter is already in the list here, but the reporter cannot see it half configured,
    // because SwitchBuffers and WriteReport wait for the mutex held here.
    if (histogramIndex != kNoColumn)
    {
        counter->mHistogramIndex = histogramIndex;
        counter->mHistogramEnabled = true;
        // Clamped again because a logger can be built from settings that never went through
        // ReadSettings.
        counter->mBarCount = std::clamp<int32_t>(mBarCount, 1, PerfReport::kMaxBars);
        counter->mHeight = std::max<int32_t>(mHeight, 1);
        counter->mMinDuration = mMinDuration;
        counter->mMaxDuration = mMaxDuration;
        counter->mMinRatio = mMinRatio;
        counter->mMaxRatio = mMaxRatio;
        counter->mCharset = (mCharset >= PerfReport::kFillBlock && mCharset <= PerfReport::kAscii)
                                ? mCharset
                                : PerfReport::kFillBlock;
        // Reversed or equal bounds would send each sample to the below or above slot and leave the
        // bars empty, so the first are swapped and the second widened.
        if (counter->mMinRatio > counter->mMaxRatio)
            std::swap(counter->mMinRatio, counter->mMaxRatio);
        else if (counter->mMinRatio == counter->mMaxRatio)
            counter->mMaxRatio = counter->mMinRatio + 1.0f;
        if (counter->mMaxDuration < counter->mMinDuration)
            std::swap(counter->mMinDuration, counter->mMaxDuration);
        else if (counter->mMaxDuration == counter->mMinDuration)
            counter->mMaxDuration = counter->mMinDuration + 1;
        // Clearing the active buffer is enough, since SwitchBuffers empties the other one before
        // it comes into use.
        for (auto& count : counter->mHistogram[static_cast<std::size_t>(GetActiveBuffer())])
            count.store(0, kRelaxed);
    }
    return counter;
}

void PerfLogger::Unregister(Counter* counter)
{
    // Waits for a switch or report in progress, so the reporter never works on a counter whose
    // destruction has gone past this call.
    std::lock_guard<std::mutex> lock(mMutex);
    mCounters.erase(std::remove(mCounters.begin(), mCounters.end(), counter), mCounters.end());
}

bool PerfLogger::IsReporting() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReporter.joinable() && !mStopRequested.load();
}

// Returns the index of the buffer just retired, which is the one to report.
int32_t PerfLogger::SwitchBuffers()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const int32_t active = mActiveBuffer.load(std::memory_order_acquire);
    const int32_t inactive = 1 - active;
    // Emptied before it is published: a writer that sees the new index through its acquire load
    // also sees the cleared figures. Doing it afterwards could wipe fresh samples.
    for (Counter* counter : mCounters)
        counter->EmptyBuffer(inactive);
    mActiveBuffer.exchange(inactive, std::memory_order_acq_rel);
    return active;
}

bool PerfLogger::WriteReport(std::ostream& out, int32_t buffer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The longest name over all counters sets one width, so that the columns of different counters
    // line up.
    std::size_t nameWidth = 0;
    for (const Counter* counter : mCounters)
        nameWidth = std::max(nameWidth, counter->GetLongestNameLength());

    bool printed = false;
    // Report stands first in the expression on purpose; with printed in front, the short circuit
    // would skip each counter after the first that printed.
    for (const Counter* counter : mCounters)
        printed = counter->Report(out, buffer, nameWidth, mColour) || printed;
    if (printed)
        out << '\n';
    return printed;
}

void PerfLogger::RunReporter()
{
    do
    {
        // A report that cannot be formatted (out of memory) skips its period;
        // an exception must not end the process from this thread.
        try
        {
            const int32_t reported = SwitchBuffers();
            // An AddSample call that loaded the old index just before the switch may still be
            // writing to the retired buffer. The pause gives it time to finish before the figures
            // are read.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The report is put together in memory first, so an exception while formatting leaves
            // no partial report on the console.
            std::ostringstream text;
            if (WriteReport(text, reported))
                std::cout << text.str() << std::flush;
        }
        catch (...)
        {
        }
        std::unique_lock<std::mutex> lock(mWakeMutex);
        // The predicate ends the wait at once when a stop was requested before it began, and it
        // also ignores spurious wake-ups.
        mWake.wait_for(lock, std::chrono::milliseconds(mReportPeriodMs),
                       [this] { return mStopRequested.load(); });
    } while (!mStopRequested.load());
}

// ---------------------------------------------------------------------------
// Counters

PerfLogger::Counter::Counter(PerfLogger& logger, const std::vector<std::string>& columnNames, int32_t unit,
                             bool enabled)
    : mUnit((unit >= PerfReport::kNanoseconds && unit <= PerfReport::kMilliseconds)
                ? unit
                : PerfReport::kNanoseconds),
      mActiveBufferRef(&logger.mActiveBuffer), mStats{std::vector<ColumnStats>(columnNames.size()),
                                                      std::vector<ColumnStats>(columnNames.size())},
      mColumns(columnNames.size()), mEnabled(enabled), mLogger(&logger)
{
    for (std::size_t i = 0; i < columnNames.size(); ++i)
        mColumns[i].mName = columnNames[i];
}

PerfLogger::Counter::~Counter()
{
    // Unregistered first, while the logger is certain to exist if mLogger is set; releasing the
    // reference below may destroy it.
    if (mLogger != nullptr)
        mLogger->Unregister(this);
    // The last reference destroys the process-wide logger, which joins its reporter.
    mLoggerRef.reset();
}

void PerfLogger::Counter::Calibrate()
{
    // The tick rate is the machine's: measured once per process, so that
    // every further counter (one per plug-in instance) costs no wait. The
    // first one's wait holds its instance's start: each end of the window
    // reads the ticks between two clock reads close together, so a thread
    // taken off its core between the reads cannot skew the rate, and a
    // window of 2 ms gives it to a few parts in a hundred thousand.
    static const double microsecondsPerTick = []
    {
        struct Stamp
        {
            uint64_t mTicks = 0;
            std::chrono::steady_clock::time_point mTime;
        };
        const auto read = []
        {
            Stamp stamp;
            // Retries up to 16 times until the two clock reads lie less than 5 microseconds apart.
            // If none do, the last attempt is used, so calibration ends even on a busy machine.
            for (int attempt = 0; attempt < 16; ++attempt)
            {
                const auto before = std::chrono::steady_clock::now();
                stamp.mTicks = ReadTicks();
                const auto after = std::chrono::steady_clock::now();
                // The midpoint is the best estimate of when the ticks were read, as that happened
                // somewhere between the two clock reads.
                stamp.mTime = before + (after - before) / 2;
                if (after - before < std::chrono::microseconds(5))
                    break;
            }
            return stamp;
        };
        const Stamp first = read();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Stamp last = read();
        const double micros = std::chrono::duration<double, std::micro>(last.mTime - first.mTime).count();
        // The sleep may last longer than asked, so the measured time is divided, not the nominal
        // one: 6000000 ticks in 2000 microseconds give about 0.000333. Ticks that did not advance
        // give 0, and the counter then keeps the rate it already had.
        return last.mTicks > first.mTicks ? micros / static_cast<double>(last.mTicks - first.mTicks) : 0.0;
    }();
    if (microsecondsPerTick > 0.0)
        mMicrosecondsPerTick = microsecondsPerTick;
}

void PerfLogger::Counter::SetColumnName(uint32_t column, const std::string& name)
{
    // This is the counter's own mutex, which guards the names against a report running on the
    // other thread. The column index is not checked.
    std::lock_guard<std::mutex> lock(mMutex);
    mColumns[column].mName = name;
}

std::string PerfLogger::Counter::GetColumnName(uint32_t column) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mColumns[column].mName;
}

void PerfLogger::Counter::SetBudget(uint32_t column, int64_t budget) noexcept
{
    Column& c = mColumns[column];
    const int64_t old = c.mBudget.load(kRelaxed);
    ColumnStats& stats =
        mStats[static_cast<std::size_t>(mActiveBufferRef->load(std::memory_order_acquire))][column];
    // Statistics restart only when the column changes between having a budget and having none.
    // Going from one positive budget to another keeps the ratios already gathered, each relative
    // to the budget of its time.
    if (old <= 0 && budget > 0)
        stats.MakeEmptyLoad();
    else if (old > 0 && budget <= 0)
        stats.MakeEmptyDuration();
    c.mBudget.store(budget, kRelaxed);
}

uint64_t PerfLogger::Counter::ReadTicks() noexcept
{
    return static_cast<uint64_t>(ReadTicksNow());
}

void PerfLogger::Counter::Start(uint32_t column) noexcept
{
    mColumns[column].mStartTicks = ReadTicks();
}

int64_t PerfLogger::Counter::Stop(uint32_t column) noexcept
{
    Column& c = mColumns[column];
    // Time carried over from before counts towards this sample, and is recorded even if the column
    // was not started.
    int64_t sample = c.mCarry;
    // A start value of 0 means that the column is not running.
    if (c.mStartTicks != 0)
    {
        const uint64_t now = ReadTicks();
        // Ticks read on another core may lag; a negative span counts as none.
        const uint64_t elapsed = now > c.mStartTicks ? now - c.mStartTicks : 0;
        // At 0.000333 microseconds per tick, 3000 ticks come to about 1000 ns.
        const double nanoseconds = static_cast<double>(elapsed) * 1000.0 * mMicrosecondsPerTick;
        // A span too large for the integer type becomes half its maximum, which leaves room for
        // the carried time in the sum.
        sample += nanoseconds < kTwoTo63 ? static_cast<int64_t>(nanoseconds) : INT64_MAX / 2;
    }
    // Nothing was measured, so no sample is counted; a Stop without a Start thus leaves the
    // statistics alone.
    if (sample == 0)
    {
        c.mStartTicks = 0;
        return 0;
    }
    AddSample(column, sample);
    return sample;
}

// AddSample uses the result directly as an index into the histogram, so the codes for below and
// above the range must be slots of their own beside the bars. The lower bound belongs to the
// range, the upper one does not.
int32_t PerfLogger::Counter::GetBar(int64_t sample, int64_t budget) const noexcept
{
    if (budget > 0)
    {
        const double r = static_cast<double>(sample) / static_cast<double>(budget);
        if (r < mMinRatio)
            return PerfReport::kBelowRange;
        if (r >= mMaxRatio)
            return PerfReport::kAboveRange;
        const double span = static_cast<float>(mMaxRatio - mMinRatio);
        // With 10 bars over 0..1, a sample of 250 against a budget of 1000 has r = 0.25 and lands
        // in bar 2.
        const auto bar = static_cast<int32_t>((r - mMinRatio) * mBarCount / span);
        // The float span may round below the true one and push r onto the next bar.
        return std::clamp<int32_t>(bar, 0, mBarCount - 1);
    }
    if (sample < mMinDuration)
        return PerfReport::kBelowRange;
    if (sample >= mMaxDuration)
        return PerfReport::kAboveRange;
    // 0 <= offset < span here. A range wider than a twentieth of the 64-bit
    // span would overflow offset * bars, so only such ranges take the slower
    // 128-bit division.
    const __int128 offset = static_cast<__int128>(sample) - mMinDuration;
    const __int128 span = static_cast<__int128>(mMaxDuration) - mMinDuration;
    // Multiplying before dividing keeps the bars even: with 10 bars over 0..1000000 ns, a sample
    // of 250000 gives 2500000 / 1000000, which is bar 2.
    if (span <= INT64_MAX / PerfReport::kMaxBars)
        return static_cast<int32_t>(static_cast<int64_t>(offset) * mBarCount / static_cast<int64_t>(span));
    return static_cast<int32_t>(offset * mBarCount / span);
}

void PerfLogger::Counter::AddSample(uint32_t column, int64_t sample) noexcept
{
    Column& c = mColumns[column];
    if (mEnabled)
    {
        // Loaded once, so that the figures and the histogram count of a sample go into the same
        // buffer even if the reporter switches meanwhile.
        const auto buffer = static_cast<std::size_t>(mActiveBufferRef->load(std::memory_order_acquire));
        ColumnStats& s = mStats[buffer][column];
        // Also read once: the kind of statistics, the ratio and the bar all have to follow from
        // the same budget.
        const int64_t budget = c.mBudget.load(kRelaxed);
        const bool isLoad = budget > 0;
        // A budget change that raced a buffer switch leaves this buffer with
        // the other kind of statistics; restart it rather than mix the two.
        if (s.mIsRatio.load(kRelaxed) != isLoad)
        {
            if (isLoad)
                s.MakeEmptyLoad();
            else
                s.MakeEmptyDuration();
        }
        if (isLoad)
        {
            // For loads the first count holds the samples over budget and the second count holds
            // all samples; for durations the first count holds all samples. A sample of 1200
            // against a budget of 1000 adds 1.2 to the total and 1 to both counts.
            if (sample > budget)
                s.mFirstCount.store(s.mFirstCount.load(kRelaxed) + 1, kRelaxed);
            const double r = static_cast<double>(sample) / static_cast<double>(budget);
            // A separate load and store suffices because a column has one writer at a time; two
            // threads sampling the same column would lose updates.
            s.mTotal.store(ToBits(FromBits(s.mTotal.load(kRelaxed)) + r), kRelaxed);
            if (r < FromBits(s.mMin.load(kRelaxed)))
                s.mMin.store(ToBits(r), kRelaxed);
            if (r > FromBits(s.mMax.load(kRelaxed)))
                s.mMax.store(ToBits(r), kRelaxed);
            s.mSecondCount.store(s.mSecondCount.load(kRelaxed) + 1, kRelaxed);
        }
        else
        {
            if (sample < s.mMin.load(kRelaxed))
                s.mMin.store(sample, kRelaxed);
            if (sample > s.mMax.load(kRelaxed))
                s.mMax.store(sample, kRelaxed);
            // Saturate: a total past the 64-bit range would be undefined, and a
            // pinned total still reads as "huge" in the report.
            int64_t total = 0;
            if (__builtin_add_overflow(s.mTotal.load(kRelaxed), sample, &total))
                total =
                    sample > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
            s.mTotal.store(total, kRelaxed);
            s.mFirstCount.store(s.mFirstCount.load(kRelaxed) + 1, kRelaxed);
        }
        if (mHistogramEnabled && column == mHistogramIndex)
        {
            std::atomic<uint32_t>& count =
                mHistogram[buffer][static_cast<std::size_t>(GetBar(sample, budget))];
            count.store(count.load(kRelaxed) + 1, kRelaxed);
        }
    }
    // Done even when statistics are disabled, so that the next Stop does not count this span or
    // its carried time again.
    c.mStartTicks = 0;
    c.mCarry = 0;
}

std::string PerfLogger::Counter::FormatDuration(int64_t nanoseconds) const
{
    return PerfReport::FormatDuration(nanoseconds, mUnit);
}

PerfReport::ColumnFigures PerfLogger::Counter::GetFigures(int32_t buffer, uint32_t column) const noexcept
{
    return mStats[static_cast<std::size_t>(buffer)][column].Read();
}

PerfReport::HistogramFigures PerfLogger::Counter::GetHistogram(int32_t buffer) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The mutex is not recursive, so Report, which already holds it, calls the locked variant
    // directly.
    return GetHistogramLocked(buffer);
}

PerfReport::HistogramFigures PerfLogger::Counter::GetHistogramLocked(int32_t buffer) const
{
    PerfReport::HistogramFigures histogram;
    const auto b = static_cast<std::size_t>(buffer);
    // Copies each slot, including those for samples outside the range, and not just the bars in
    // use.
    for (std::size_t i = 0; i < histogram.mCounts.size(); ++i)
        histogram.mCounts[i] = mHistogram[b][i].load(kRelaxed);
    if (mHistogramEnabled)
    {
        histogram.mName = mColumns[mHistogramIndex].mName;
        histogram.mIsRatio = mStats[b][mHistogramIndex].mIsRatio.load(kRelaxed);
    }
    histogram.mBarCount = mBarCount;
    histogram.mHeight = mHeight;
    histogram.mCharset = mCharset;
    histogram.mUnit = mUnit;
    histogram.mMinDuration = mMinDuration;
    histogram.mMaxDuration = mMaxDuration;
    histogram.mMinRatio = mMinRatio;
    histogram.mMaxRatio = mMaxRatio;
    return histogram;
}

void PerfLogger::Counter::EmptyBuffer(int32_t buffer) noexcept
{
    const auto b = static_cast<std::size_t>(buffer);
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        // The kind is chosen from the budget at this moment, which is how a budget change reaches
        // the buffer that SetBudget did not touch.
        if (mColumns[i].mBudget.load(kRelaxed) >= 1)
            mStats[b][i].MakeEmptyLoad();
        else
            mStats[b][i].MakeEmptyDuration();
    }
    for (auto& count : mHistogram[b])
        count.store(0, kRelaxed);
}

std::size_t PerfLogger::Counter::GetLongestNameLength() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t longest = 0;
    for (const Column& column : mColumns)
        longest = std::max(longest, column.mName.size());
    return longest;
}

bool PerfLogger::Counter::Report(std::ostream& out, int32_t buffer, std::size_t nameWidth, bool colour) const
{
    // Held for the whole report, so a rename cannot change a name while it is being written.
    // Sampling goes on, as it does not take this mutex.
    std::lock_guard<std::mutex> lock(mMutex);
    bool printed = false;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
        printed =
            PerfReport::WriteColumnLine(out, mColumns[i].mName, GetFigures(buffer, static_cast<uint32_t>(i)),
                                        nameWidth, colour, mUnit) ||
            printed;
    if (mHistogramEnabled)
        printed = PerfReport::DrawHistogram(out, GetHistogramLocked(buffer)) || printed;
    return printed;
}

// ---------------------------------------------------------------------------

PerfLogger::ScopedTimer::ScopedTimer(Counter& counter, uint32_t column) noexcept
    : mCounter(counter), mColumn(column)
{
    // With kNoColumn the timer does nothing, so a caller can switch off a measurement without
    // changing the scope. The counter is held by reference and has to outlive the timer.
    if (mColumn != kNoColumn)
        mCounter.Start(mColumn);
}

PerfLogger::ScopedTimer::~ScopedTimer()
{
    // Runs on each way out of the scope, including an exception, so a started column is also
    // stopped.
    if (mColumn != kNoColumn)
        mCounter.Stop(mColumn);
}

} // namespace Velkaro
