// The threads an instance starts in its host's process carry names of their
// own, so that a process list or a debugger tells them from the host's.
#include "BundleHost.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

std::string Comm(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string name;
    std::getline(in, name);
    return name;
}

// The process's threads by id, with their names.
std::map<std::string, std::string> Threads()
{
    std::map<std::string, std::string> threads;
    std::error_code error;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error))
        threads[task->path().filename().string()] = Comm(task->path() / "comm");
    return threads;
}

TEST(ProductThreads, EveryThreadOfALoadedInstanceHasANameOfItsOwn)
{
    // A thread nobody names shows under the name of the process (the host's).
    const std::string host = Comm("/proc/self/comm");
    const auto before = Threads();
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(48000.0, 512));
    const SStereo out = instance.Render(24000, 512, {NoteOn(69, 0.8f, 0)});
    ASSERT_GT(Peak(out.mLeft), 1e-4f);

    std::map<std::string, std::string> started;
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            started.clear();
            for (const auto& [id, name] : Threads())
                if (before.count(id) == 0)
                    started[id] = name;
            for (const auto& [id, name] : started)
                if (name == "Tavorin message")
                    return true;
            return false;
        }))
        << "no thread of the instance is named as its message thread";
    for (const auto& [id, name] : started)
        EXPECT_NE(name, host) << "thread " << id << " shows under the host's name";
}

} // namespace
