/*
 * Runs an external converter program that writes tutorial files, then puts them in place of the
 * present ones. Start makes a staging folder and a worker thread, which spawns the program and
 * polls it until it ends, times out or is cancelled. The worker then posts to the message thread,
 * where Install checks the staged files, backs up the old ones and moves the new ones in, before
 * the done callback gets the result. Worker and callback share a small state object that outlives
 * the converter, and the destructor cancels through it.
 */
#include "jucevelkarolib/src/tutorials/TutoConverter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "basictools/ThreadName.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kConverterNoFileMessage =
    "Error parsing the tutorial, no file were generated. Check the Tuto ID.";

// How the wait for the program finished. kEnded says nothing about success: the exit status is not
// examined, and Install judges by the files found.
enum class ConverterOutcome
{
    kEnded,
    kNotStarted,
    kTimedOut,
    kCancelled,
};

bool ConverterEndsWithXml(const std::string& name)
{
    // The comparison is case-sensitive, and a bare ".xml" is refused because a name must be longer
    // than the ending.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

// A new tutorial file: a plain file (no link, which could point anywhere)
// directly in the staging folder, not hidden, named ".xml".
bool ConverterIsCandidate(const fs::directory_entry& entry)
{
    std::error_code error;
    const std::string name = entry.path().filename().string();
    // symlink_status does not follow links, so a link shows up as a link and fails the test for a
    // regular file.
    return fs::symlink_status(entry.path(), error).type() == fs::file_type::regular && !error &&
           !name.empty() && name.front() != '.' && ConverterEndsWithXml(name);
}

// Why the file is no tutorial; empty when it reads as one.
std::string ConverterTutorialFault(const fs::path& path)
{
    // A parser exception becomes the fault text, so a malformed file is reported like any other
    // fault.
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        if (!xml_tools::LoadFile(path.string(), document, text, true))
            return "it cannot be read";
        if (document->first_node("rootnode") == nullptr)
            return "it has no \"rootnode\" element";
        return "";
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
}

// Starts the program with exactly these arguments (empty ones too), its
// output and errors to /dev/null; the pid, or -1. posix_spawn runs nothing of
// ours between the fork and the exec, which a child of a process with many
// threads must not (a lock another thread held at the fork stays held).
pid_t ConverterSpawn(const std::vector<std::string>& arguments)
{
    // The pointers lead into the caller's strings, which must stay unchanged until posix_spawn
    // returns. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a usable path to the
    // program.
    const int failure = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failure == 0 ? pid : -1;
}

// True once the child has ended (it is then reaped).
bool ConverterHasEnded(pid_t child)
{
    int status = 0;
    // With WNOHANG the result is 0 while the child runs. An error other than EINTR, such as no
    // such child, counts as ended, since further polling could not learn more.
    const pid_t result = ::waitpid(child, &status, WNOHANG);
    return result == child || (result < 0 && errno != EINTR);
}

// Returns the base name if it is free, else tries numbered ones: with "b" and "b_2" taken, the
// result is "b_3".
std::string ConverterFreeFolderName(const fs::path& base)
{
    std::error_code error;
    fs::path candidate = base;
    for (int suffix = 2; fs::exists(candidate, error) && suffix < 10000; ++suffix)
        candidate = base.string() + "_" + std::to_string(suffix);
    return candidate.string();
}

} // namespace

// State held jointly by the converter, its worker and the posted callback. The running pointer
// leads into the converter itself, so it may be followed only after cancelled was found false on
// the message thread; this relies on the converter being destroyed on that thread.
struct TutoConverter::Shared
{
    std::atomic<bool> cancelled{false};
    std::atomic<bool>* running = nullptr;
};

std::string TutoConverter::GetConverterFolder()
{
    return CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Velkaro/" + kProgramName + "/";
}

TutoConverter::~TutoConverter()
{
    // Set before joining: the worker sees it at its next poll, about 20 ms later, and kills the
    // program, so the join need not last until the time limit.
    if (mShared != nullptr)
        mShared->cancelled = true;
    Join();
}

void TutoConverter::Join()
{
    if (mWorker.joinable())
        mWorker.join();
}

bool TutoConverter::Start(const std::string& program, const std::string& identifier, const std::string& token,
                          const std::string& tutorialFolder, int timeLimitMs, Done done)
{
    // Running lasts until the posted callback has finished installing, not just until the program
    // ends, so two runs cannot overlap on the tutorial folder.
    if (mRunning.load())
        return false;
    // The previous worker may have ended but still be joinable, and assigning to a joinable
    // std::thread terminates the process.
    Join();
    std::error_code error;
    // Staging is made beside the tutorial folder, normally on the same file system, because the
    // rename in Install cannot cross file systems.
    const fs::path parent = fs::path(tutorialFolder).parent_path();
    fs::create_directories(parent, error);
    std::string pattern = (parent / ".tuto_convert_XXXXXX").string();
    // mkdtemp replaces the six X characters in the string itself, so pattern then holds the real
    // folder name.
    if (mkdtemp(pattern.data()) == nullptr)
    {
        LogError("tutorials", "[TutoConverter] no staging folder can be made beside " + tutorialFolder);
        return false;
    }
    const std::string staging = pattern;

    mShared = std::make_shared<Shared>();
    mShared->running = &mRunning;
    mRunning = true;
    // The lambdas capture this copy instead of the converter, because the posted callback can run
    // after the converter is gone.
    const std::shared_ptr<Shared> shared = mShared;
    mWorker = std::thread(
        [shared, program, identifier, token, staging, tutorialFolder, timeLimitMs, done = std::move(done)]
        {
            NameCurrentThread("Tavorin tutconv");
            ConverterOutcome outcome = ConverterOutcome::kEnded;
            const pid_t child =
                ConverterSpawn({program, "-id", identifier, "-o", staging + "/", "-token", token});
            if (child <= 0)
                outcome = ConverterOutcome::kNotStarted;
            else
            {
                // The steady clock keeps the limit unaffected by changes of the system time.
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
                while (!ConverterHasEnded(child))
                {
                    if (shared->cancelled.load())
                    {
                        outcome = ConverterOutcome::kCancelled;
                        break;
                    }
                    if (std::chrono::steady_clock::now() >= deadline)
                    {
                        outcome = ConverterOutcome::kTimedOut;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                // The child has not been reaped on this path, so the pid is still its own. SIGKILL
                // cannot be caught, and the blocking wait that follows reaps the child, leaving no
                // zombie and no writer in the staging folder.
                if (outcome != ConverterOutcome::kEnded)
                {
                    ::kill(child, SIGKILL);
                    int status = 0;
                    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
                    {
                    }
                }
            }
            // The flag is read again because cancellation can arrive after the program ended by
            // itself, when the outcome is still kEnded. The staging folder is removed here because
            // no callback will be posted to do it.
            if (outcome == ConverterOutcome::kCancelled || shared->cancelled.load())
            {
                std::error_code ignored;
                fs::remove_all(staging, ignored);
                return;
            }
            juce::MessageManager::callAsync(
                [shared, staging, tutorialFolder, outcome, timeLimitMs, done]
                {
                    std::error_code ignored;
                    // The converter may have been destroyed between posting and running; then
                    // neither its running flag nor the done callback may be touched.
                    if (shared->cancelled.load())
                    {
                        fs::remove_all(staging, ignored);
                        return;
                    }
                    Result result;
                    try
                    {
                        if (outcome == ConverterOutcome::kEnded)
                            result = Install(staging, tutorialFolder, TutoEditorController::GetTimeStamp());
                        else
                        {
                            fs::remove_all(staging, ignored);
                            // Cancelled runs have returned already, so what is not a timeout here
                            // is a failed start. The limit is rounded up to whole seconds, with at
                            // least one: 1500 ms reads as 2 seconds.
                            result.message =
                                outcome == ConverterOutcome::kTimedOut
                                    ? "The parser did not finish within " +
                                          std::to_string(std::max(1, (timeLimitMs + 999) / 1000)) +
                                          " seconds; the tutorials were left as they were."
                                    : std::string(
                                          "The parser could not be started; the tutorials were left as "
                                          "they were.");
                        }
                    }
                    catch (const std::exception& error)
                    {
                        // Install may have thrown partway, so its result is discarded and a fresh
                        // one carries only the error message.
                        fs::remove_all(staging, ignored);
                        result = Result{};
                        result.message = std::string("Error parsing the tutorial: ") + error.what();
                    }
                    *shared->running = false;
                    // Called after the running flag is cleared, so the callback can itself call
                    // Start again.
                    if (done)
                        done(result);
                });
        });
    return true;
}

// Works in stages so that a failure costs as little as possible: the staged files are all checked
// before the tutorial folder is touched, and the old files are all copied before one is removed. A
// failure up to the end of the backup leaves the old tutorials in place.
TutoConverter::Result TutoConverter::Install(const std::string& staging, const std::string& tutorialFolder,
                                             const std::string& timeStamp)
{
    Result result;
    std::error_code error;
    // Deletes the staging folder on every way out of Install, exceptions included, along with
    // files that were not moved.
    struct StagingRemover
    {
        std::string path;
        ~StagingRemover()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remover{staging};

    std::vector<std::string> names;
    for (fs::directory_iterator it(staging, error), end; !error && it != end; it.increment(error))
        if (ConverterIsCandidate(*it))
            names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting makes the reported file and the installed list the
    // same from run to run.
    std::sort(names.begin(), names.end());
    if (names.empty())
    {
        result.message = kConverterNoFileMessage;
        return result;
    }
    // One faulty file rejects the whole set, so a partly valid conversion installs nothing.
    for (const std::string& name : names)
        if (const std::string fault = ConverterTutorialFault(fs::path(staging) / name); !fault.empty())
        {
            result.message = "The parser wrote " + name + ", which is no tutorial (" + fault +
                             "); the tutorials were left as they were.";
            return result;
        }

    const fs::path folder(tutorialFolder);
    if (!fs::is_directory(folder, error))
    {
        error.clear();
        fs::create_directories(folder, error);
        if (error)
        {
            result.message = "The tutorial folder " + tutorialFolder + " cannot be created.";
            return result;
        }
    }

    // The former files go to the backup folder whole before any is removed.
    std::vector<fs::path> former;
    bool hasTutorial = false;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        const fs::file_type type = fs::symlink_status(it->path(), typeError).type();
        // Subfolders are neither backed up nor removed.
        if (typeError || type == fs::file_type::directory)
            continue;
        former.push_back(it->path());
        hasTutorial = hasTutorial || (type == fs::file_type::regular &&
                                      ConverterEndsWithXml(it->path().filename().string()));
    }
    // One regular ".xml" file is enough to back up and remove all former files, other kinds
    // included. Without one, the files stay where they are and no backup folder is made.
    if (hasTutorial)
    {
        const fs::path backup =
            ConverterFreeFolderName(folder.parent_path() / (std::string(kBackupPrefix) + timeStamp));
        fs::create_directory(backup, error);
        for (const fs::path& file : former)
        {
            if (error)
                break;
            // Links are copied as links, so the backup does not depend on their targets being
            // readable.
            fs::copy(file, backup / file.filename(), fs::copy_options::copy_symlinks, error);
        }
        // Covers both a failed folder creation and a failed copy. The incomplete backup is
        // deleted, and the originals have not been touched yet.
        if (error)
        {
            std::error_code ignored;
            fs::remove_all(backup, ignored);
            result.message = "The tutorials could not be backed up (" + error.message() +
                             "); the tutorials were left as they were.";
            return result;
        }
        for (const fs::path& file : former)
        {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        result.backupFolder = backup.string();
    }

    for (const std::string& name : names)
    {
        // A rename replaces an existing file of the same name.
        fs::rename(fs::path(staging) / name, folder / name, error);
        if (error)
        {
            // Files moved earlier in the loop stay installed and listed. If the second of three
            // fails, installed holds the first, success is not set, and the message names the
            // backup folder when there is one.
            result.message = "The tutorial " + name + " could not be installed (" + error.message() + ").";
            if (!result.backupFolder.empty())
                result.message += " The former tutorials are in " + result.backupFolder + ".";
            return result;
        }
        result.installed.push_back(name);
    }
    result.success = true;
    result.message = "Tutorials successfully parsed";
    return result;
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
