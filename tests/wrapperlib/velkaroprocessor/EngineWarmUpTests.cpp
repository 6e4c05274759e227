// ctest-labels: tsan
#include "HostingFixtures.h"

#include "wrapperlib/src/velkaroprocessor/EngineWarmUp.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/TestEngineSetLog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace
{

using Velkaro::WrapperLib::EngineWarmUp;
using Velkaro::WrapperLib::PlugInsManager;
using Velkaro::WrapperLib::Testing::TestEngineFile;

std::string TestEnginePath(const std::string& variant)
{
    return std::string(TAVORIN_TEST_ENGINE_DIR) + "/" + TestEngineFile(variant);
}

// The processors the test engine library at path made and destroyed so
// far; none while the library is not loaded.
struct ProcessorCounts
{
    uint32_t mMade = 0;
    uint32_t mDestroyed = 0;

    // Counts run for as long as the library stays loaded, so a caller takes one reading before and
    // one after and compares the difference. A library without the log entry also gives zeros.
    static ProcessorCounts Of(const std::string& path)
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so taking a
        // count never loads it and cannot hide a warm-up that failed to.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr)
            return {};
        ProcessorCounts counts;
        if (auto* entry = reinterpret_cast<TestEngineSetLogEntry>(dlsym(library, "GetTestEngineSetLog")))
            counts = {entry()->mProcessorsMade.load(), entry()->mProcessorsDestroyed.load()};
        // Gives back the reference dlopen added just above; kept, it would hold the library loaded
        // and make the later check that it stays loaded pass by itself.
        dlclose(library);
        return counts;
    }
};

TEST(EngineWarmUp, MakesAndReleasesOneProcessorOnceHoweverOftenItIsStarted)
{
    const std::string path = TestEnginePath("good");
    // Earlier tests in the same process may have used this library: with 4 processors made before
    // and 5 after, the difference is the 1 expected.
    const ProcessorCounts before = ProcessorCounts::Of(path);
    EngineWarmUp warmUp;
    EXPECT_TRUE(warmUp.Start(path));
    EXPECT_FALSE(warmUp.Start(path));
    warmUp.Wait();
    // A finished warm-up still refuses a second start, as one not yet waited for does.
    EXPECT_FALSE(warmUp.Start(path));
    warmUp.Wait();

    const ProcessorCounts after = ProcessorCounts::Of(path);
    EXPECT_EQ(after.mMade - before.mMade, 1u);
    EXPECT_EQ(after.mDestroyed - before.mDestroyed, 1u);
    // The library stays loaded for the instance's own engines.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr);
    if (library != nullptr)
        dlclose(library);
}

TEST(EngineWarmUp, ALibraryThatGivesNoProcessorEndsTheWarmUpAndIsLogged)
{
    struct Case
    {
        const char* name;
        std::string path;
        const char* logged;
    };
    const Case cases[] = {
        {"missing file", std::string(TAVORIN_TEST_ENGINE_DIR) + "/libnotThere.so", "Library not found"},
        {"no entry", TestEnginePath("nosymbol"), "Factory Create Error"},
        {"no factory", TestEnginePath("nullfactory"), "Factory could not be created"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and log, so a message from an earlier case cannot satisfy
        // this one.
        Velkaro::Testing::TempRoot root;
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\n");
        EngineWarmUp warmUp;
        // Start accepts even a path with no file behind it; the failure shows only in the log,
        // which is read after Wait.
        EXPECT_TRUE(warmUp.Start(c.path));
        warmUp.Wait();
        EXPECT_TRUE(log.Contains("process", "error", c.logged));
    }
}

TEST(EngineWarmUp, StartsNothingWithoutAPath)
{
    EngineWarmUp warmUp;
    EXPECT_FALSE(warmUp.Start(std::string()));
    // Wait must return even though nothing was started.
    warmUp.Wait();
}

TEST(EngineWarmUp, FindsTheLibraryAsTheManagerDoes)
{
    const std::string folder = TAVORIN_TEST_ENGINE_DIR;
    struct Case
    {
        std::string file;
        bool found;
        std::string path;
    };
    const Case cases[] = {
        {TestEngineFile("good"), true, folder + "/" + TestEngineFile("good")},
        {"./" + TestEngineFile("good"), true, folder + "/" + TestEngineFile("good")},
        {"libnotThere.so", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string path;
        EXPECT_EQ(PlugInsManager::FindLibraryIn({folder}, c.file, path), c.found);
        // Compares the files rather than the spelling, since the "./" case may come back with the
        // dot kept. Cases not found are left out because equivalent throws when neither path
        // exists.
        if (c.found)
            EXPECT_TRUE(std::filesystem::equivalent(path, c.path)) << path;
    }
}

} // namespace
