/*
 * Filters log lines by a threshold per category and writes them to standard output, to a file that
 * standard output is redirected into, and to an optional sink. Loading a configuration fills a new
 * Settings object, opens the output file and then publishes the object through an atomic pointer,
 * so the level checks here take no lock. Loads, writes and sink changes share one recursive mutex.
 * An output file, once open, stays open until the logger is destroyed, which also gives standard
 * output its own buffer back.
 */
#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <stdexcept>

#include "basictools/Paths.h"

namespace
{

// A name's index is its level number, used in both directions, so the order must follow the level
// constants.
constexpr const char* kLevelNames[CLog::kLevelCount] = {"debug", "info",   "notice", "warning",
                                                        "error", "except", "assert"};

// Configuration lines are read into a 256-byte buffer: at most 255 characters.
constexpr std::size_t kMaxConfigLine = 255;

constexpr const char* kBanner = "###################### ";

bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Runs of blanks and tabs count as one separator, so "  Audio   debug " gives exactly "Audio" and
// "debug".
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && IsBlankOrTab(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlankOrTab(line[i]))
            ++i;
        // Trailing blanks leave start at the end of the line; this test keeps an empty word out.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool StartsWith(const std::string& text, std::string_view prefix)
{
    // compare clips the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The match is exact and case-sensitive: "warning" gives 3, "Warning" gives -1.
int LevelFromName(const std::string& name)
{
    for (int level = 0; level < CLog::kLevelCount; ++level)
        if (name == kLevelNames[level])
            return level;
    return -1;
}

} // namespace

CLog::Output::~Output() = default;

CLog::CLog() : mStartTime(std::chrono::system_clock::now())
{
    // Publishes default settings at once, so level checks have an object to read before any
    // configuration is loaded.
    Publish(std::make_unique<Settings>());
    std::cout.clear();
}

CLog::~CLog()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Standard output must not keep pointing into the file stream that closes
    // and dies with this object.
    if (mSavedStdoutBuffer != nullptr)
    {
        // Flush while the stream still writes to the file, then swap the buffer, then close the
        // file.
        std::cout.flush();
        std::cout.rdbuf(mSavedStdoutBuffer);
        mSavedStdoutBuffer = nullptr;
    }
    if (mFileStream.is_open())
        mFileStream.close();
}

void CLog::LoadConfiguration(const std::string& path, bool verbose, bool reportMissing)
{
    LoadConfiguration(path, std::string(), verbose, reportMissing);
}

void CLog::LoadConfiguration(const std::string& path, const std::string& outputFileOverride, bool verbose,
                             bool reportMissing)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);

    // The new settings are built aside and published at the end: readers keep
    // the previous configuration until then instead of seeing none.
    auto settings = std::make_unique<Settings>();
    // Both references point into the object that is not published yet, so parsing can fill it
    // without disturbing readers.
    CategoryTable& table = settings->categories;
    bool& logInRelease = settings->logInRelease;

    if (path.empty())
    {
        std::cout << "#### Log conf file empty." << std::endl;
    }
    else
    {
        std::cout << std::left;
        if (verbose)
            std::cout << "## Config File : " << path << std::endl;

        std::ifstream file(path);
        if (!file.is_open())
        {
            if (reportMissing)
                std::cout << "Conf file " << path << " not found." << std::endl;
        }
        else
        {
            if (verbose)
                std::cout << kBanner << "\n## Log Conf parsing ## \n" << kBanner << std::endl;
            // Lives for one load and acts only on the lines after it: with "Audio error",
            // "DebugAllFlag 1", "Gui error", Audio keeps level 4 and Gui gets 0.
            int debugAll = 0;
            std::string line;
            while (std::getline(file, line))
            {
                // Whatever follows the first 255 characters of a long line is dropped.
                if (line.size() > kMaxConfigLine)
                    line.resize(kMaxConfigLine);
                ParseLine(line, table, debugAll, logInRelease, verbose);
            }
            if (verbose)
                std::cout << kBanner << std::endl;
        }
    }

    // Applied after parsing, so it beats an OutputFile line. The member keeps the name for later
    // loads that give none.
    if (!outputFileOverride.empty())
        mOutputFileName = outputFileOverride;

    std::string name = mOutputFileName;
    if (!name.empty())
    {
        // A bare name such as "run.log" goes to the desktop folder; a name holding either kind of
        // slash is used as it stands.
        if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        {
            std::string desktop;
            GetSpecialFolder(SpecialFolder::Desktop, desktop);
            name = desktop + "/" + name;
        }
        // The stamp follows the extension: "run.log" becomes "run.log_yyyy_Mmm_dd_hh-mm-ss".
        if (mExtendedFileName)
            name += "_" + MakeTimeStamp();
        if (verbose)
            std::cout << "## Final Output File : " << name << std::endl;
    }

    // fileOpen must be set before Publish, since other threads may read the settings without the
    // lock from then on.
    settings->fileOpen = OpenOutputFile(name, verbose);
    Publish(std::move(settings));
}

// Handles one configuration line with mMutex held by the caller. The first word is tried against
// the four setting names; any other word is taken as a category.
void CLog::ParseLine(const std::string& rawLine, CategoryTable& table, int& debugAll, bool& logInRelease,
                     bool verbose)
{
    std::string line;
    line.reserve(rawLine.size());
    // Dropping "\r" matters for files with CRLF line ends: "error\r" would match no level name.
    for (char c : rawLine)
        if (c != '\n' && c != '\r')
            line.push_back(c);

    // An empty line also counts as blank. Past this check the line has at least one word, so
    // line[0] and words[0] exist.
    bool onlyBlanks = true;
    for (char c : line)
        onlyBlanks = onlyBlanks && IsBlankOrTab(c);
    if (onlyBlanks)
        return;
    // Comment marks count only in the very first column.
    if (StartsWith(line, "//") || line[0] == '#')
        return;

    const std::vector<std::string> words = SplitWords(line);
    // Settings of the performance logger share the file and are read there.
    if (StartsWith(words[0], "PERF_"))
        return;
    // Comments after a setting are not supported: "Audio debug // note" has four words and is
    // ignored.
    if (words.size() != 2)
    {
        std::cout << "## WARNING : this line is ignored as not well-formed " << line << std::endl;
        return;
    }

    const std::string& key = words[0];
    const std::string& value = words[1];
    if (key == "OutputFile")
    {
        mOutputFileName = value;
        std::cout << "## OutputFile : " << value << std::endl;
    }
    else if (key == "ExtendedFilename")
    {
        // atoi turns text without a leading number into 0, so "1" switches this on while "true"
        // leaves it off.
        mExtendedFileName = std::atoi(value.c_str()) > 0;
        std::cout << "## ExtendedFilename : " << value << std::endl;
    }
    else if (key == "LogInRelease")
    {
        logInRelease = std::atoi(value.c_str()) > 0;
        std::cout << "## LogInRelease : " << value << std::endl;
    }
    else if (key == "DebugAllFlag")
    {
        debugAll = std::atoi(value.c_str());
        std::cout << "## DebugAllFlag : " << value << std::endl;
    }
    else
    {
        if (verbose)
            std::cout << "## Category : " << std::left << std::setw(12) << key << " level : " << value
                      << std::endl;
        // With DebugAllFlag above zero the threshold stays 0, the lowest level, and the level word
        // is not even checked.
        int threshold = 0;
        if (debugAll <= 0)
        {
            threshold = LevelFromName(value);
            if (threshold < 0)
            {
                std::cout << "Log level " << value << " not existing." << std::endl;
                // An unknown level name gives a stricter threshold than leaving the category out,
                // which means Warning.
                threshold = Error;
            }
        }
        // The first line naming a category wins.
        table.emplace(key, threshold);
    }
}

void CLog::Publish(std::unique_ptr<Settings> settings)
{
    // The release store makes the filled object visible to a thread that loads the pointer with
    // acquire.
    mSettings.store(settings.get(), std::memory_order_release);
    // The list owns every published object, the current one included. Replaced ones are kept
    // because a reader may still hold a reference to them.
    mRetiredSettings.push_back(std::move(settings));
}

// Uses the logger's start time, not the current time, so each load of the same logger gets the
// same stamp.
std::string CLog::MakeTimeStamp() const
{
    const std::time_t start = std::chrono::system_clock::to_time_t(mStartTime);
    char buffer[64] = {};
    if (ctime_r(&start, buffer) == nullptr)
        return std::string();
    std::string text(buffer);
    std::string stamp;
    for (char c : text)
    {
        if (c == '\n')
            continue;
        // Blanks and colons are replaced so that the stamp can be part of a file name.
        stamp.push_back(c == ' ' ? '_' : (c == ':' ? '-' : c));
    }
    // "Www_Mmm_dd_hh-mm-ss_yyyy" becomes "yyyy_Mmm_dd_hh-mm-ss".
    const std::size_t yearStart = stamp.rfind('_');
    const std::size_t weekdayEnd = stamp.find('_');
    if (yearStart == std::string::npos || weekdayEnd == yearStart)
        return stamp;
    // For that layout weekdayEnd is 3 and yearStart is 19, so the middle part is the 15 characters
    // from index 4.
    return stamp.substr(yearStart + 1) + "_" + stamp.substr(weekdayEnd + 1, yearStart - weekdayEnd - 1);
}

bool CLog::OpenOutputFile(const std::string& name, bool verbose)
{
    // A file already open is kept, so a later load naming another file does not switch to it.
    if (!mFileStream.is_open() && !name.empty())
    {
        // Create the file private to the user before the stream opens it.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            // The file exists by now, so this open only truncates it and leaves its permissions
            // alone.
            mFileStream.open(name, std::ios::out | std::ios::trunc);
            if (mFileStream.is_open())
                mOpenFileName = name;
        }
    }

    if (mFileStream.is_open())
    {
        // A second load finds standard output already redirected: the saved
        // buffer must stay the original one.
        if (mSavedStdoutBuffer == nullptr)
        {
            std::cout.flush();
            // From here on everything the process prints through std::cout lands in the file, not
            // only log lines.
            mSavedStdoutBuffer = std::cout.rdbuf(mFileStream.rdbuf());
        }
        std::cout << "#### Stdout redirected to file " << mOpenFileName << std::endl;
        return true;
    }
    if (verbose)
        std::cout << "#### Output file not open (" << name << ")" << std::endl;
    return false;
}

bool CLog::IsActive() const noexcept
{
    const Settings& settings = Current();
    return settings.logInRelease || settings.fileOpen;
}

namespace
{
// A category the configuration does not name gets Warning, so its debug, info and notice lines are
// dropped.
template <typename Table> int ThresholdIn(const Table& table, std::string_view category) noexcept
{
    const auto found = table.find(category);
    return found != table.end() ? found->second : CLog::Warning;
}
} // namespace

int CLog::GetThreshold(std::string_view category) const noexcept
{
    return ThresholdIn(Current().categories, category);
}

bool CLog::IsEnabled(const char* category, std::size_t length, int level) const noexcept
{
    // A null category is treated as the empty name, and its length is ignored so that the view
    // never spans a null pointer.
    return IsEnabled(std::string_view(category != nullptr ? category : "", category != nullptr ? length : 0),
                     level);
}

bool CLog::IsEnabled(std::string_view category, int level) const noexcept
{
    // One snapshot for the flags and the table.
    const Settings& settings = Current();
    if (!settings.logInRelease && !settings.fileOpen)
        return false;
    // With the threshold "warning" (3), an error (4) passes and a notice (2) does not.
    return level >= ThresholdIn(settings.categories, category);
}

const char* CLog::GetLevelName(int level) noexcept
{
    if (level < 0 || level >= kLevelCount)
        return "";
    return kLevelNames[level];
}

std::string CLog::FormatLine(std::string_view category, int level, const std::ostringstream& message) const
{
    // The string returned by str() lives until the end of the full expression, so the view stays
    // valid during the call.
    return FormatLine(category, level, std::string_view(message.str()));
}

std::string CLog::FormatLine(std::string_view category, int level, std::string_view message) const
{
    // Measured with the system clock, so setting the clock while running shifts the elapsed
    // milliseconds.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - mStartTime)
            .count();
    const void* thread = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(pthread_self()));

    std::ostringstream line;
    line << std::left;
    // setw gives minimum widths and holds for one item only; longer values are not cut, they push
    // the columns right.
    line << "[LOG] " << std::setw(6) << elapsed;
    line << " | " << std::setw(5) << thread;
    line << " | " << std::setw(15) << category;
    line << " | " << std::setw(6) << GetLevelName(level);
    line << " | " << message << "\n";
    return line.str();
}

void CLog::Write(std::string_view category, int level, const std::ostringstream& message)
{
    Write(category, level, std::string_view(message.str()));
}

// Does not test the level itself: callers that want filtering check IsEnabled first.
void CLog::Write(std::string_view category, int level, std::string_view message)
{
    // Formatted before taking the lock to keep the locked part short. Two threads' lines can
    // therefore appear out of order with their elapsed times.
    const std::string line = FormatLine(category, level, message);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    WriteLocked(level, line);
    Output* output = mOutput.load(std::memory_order_acquire);
    // Print runs with mMutex held: other threads' writes wait for it, while the recursive mutex
    // lets it call the logger on the same thread. The sink gets the line without colour codes.
    if (output != nullptr)
        output->Print(line);
}

void CLog::WriteLocked(int level, const std::string& line)
{
    if (mFileStream.is_open())
    {
        // Standard output was redirected when the file was opened, so this writes into the file.
        std::cout << line << std::flush;
    }
    else if (Current().logInRelease)
    {
        // Colours are used only on this path, which keeps escape codes out of the file: yellow for
        // warnings, red for errors, and a reset after every line.
        if (level == Warning)
            std::cout << "\x1b[1;33m";
        else if (level == Error)
            std::cout << "\x1b[1;31m";
        std::cout << line << "\x1b[0m" << std::flush;
    }
}

// Throws when the category lets Except through. With the threshold "assert" it does not throw but
// returns true; with logging inactive it returns false.
bool CLog::CheckAssert(std::string_view category, const std::string& message) const
{
    if (IsEnabled(category, Except))
        throw std::logic_error(message);
    return IsEnabled(category, Assert);
}

// Null removes the sink. The logger does not own it and never deletes it here.
void CLog::SetOutput(Output* output)
{
    // Taking the write lock means no Print on the previous sink is in flight
    // once this returns, so its owner may destroy it.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mOutput.store(output, std::memory_order_release);
}

CLog::Output* CLog::GetOutput() const noexcept
{
    return mOutput.load(std::memory_order_acquire);
}

std::string CLog::GetOutputFileName() const
{
    // The lock keeps a load on another thread from changing the name while it is copied.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mFileStream.is_open() ? mOpenFileName : std::string();
}

void LogInfo(const std::string& category, const std::string& message)
{
    // The logger is fetched on each call rather than kept, since the last Terminate destroys the
    // instance.
    GetLogger().Log(category, CLog::Info, message);
}

void LogNotice(const std::string& category, const std::string& message)
{
    GetLogger().Log(category, CLog::Notice, message);
}

void LogWarning(const std::string& category, const std::string& message)
{
    GetLogger().Log(category, CLog::Warning, message);
}

void LogError(const std::string& category, const std::string& message)
{
    GetLogger().Log(category, CLog::Error, message);
}
