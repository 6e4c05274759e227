/*
 * Checks run-time loading through DynamicLibrary against real binaries: the system maths library
 * and two probe binaries whose paths come from TAVORIN_ macros. Plain mode is covered first, where
 * failures are read back through GetLastError, then bundle mode, where misses are printed on
 * standard output and the error text stays empty. Whether a binary is really mapped is asked of
 * the dynamic loader itself, so unloading is observed and not taken from IsLoaded alone. Reference
 * counts are process-wide, so a handle left open by one test would disturb the residency checks of
 * another.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "basictools/DynamicLibrary.h"

namespace
{
using CosFunction = double (*)(double);
using ProbeFunction = int (*)(int);

// Whether the probe library is in the process now, without loading it.
bool ProbeIsLoaded()
{
    // RTLD_NOLOAD gives a handle only when the library is already mapped, but that handle still
    // counts as a reference. It has to be closed again below, or asking the question would itself
    // keep the probe loaded and the checks after Close would fail.
    void* handle = ::dlopen(TAVORIN_LAZY_BINDING_PROBE, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}
} // namespace

TEST(DynamicLibrary, LoadsResolvesAndClosesARealLibrary)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    ASSERT_TRUE(library.Load("libm.so.6")) << library.GetLastError();
    EXPECT_FALSE(library.IsBundle());

    auto cosine = reinterpret_cast<CosFunction>(library.GetFunction("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(library.GetFunction("no_such_symbol_anywhere"), nullptr);
    // Copied here because the comparison after Close needs the text as it stood at the failure.
    // The successful lookup of "sin" in between must not clear it either.
    const std::string error = library.GetLastError();
    EXPECT_NE(error.find("no_such_symbol_anywhere"), std::string::npos) << error;
    // A failed lookup leaves the handle usable.
    EXPECT_NE(library.GetFunction("sin"), nullptr);

    library.Close();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetLastError(), error); // the error text stays
    EXPECT_EQ(library.GetFunction("cos"), nullptr);
}

TEST(DynamicLibrary, FailsCleanlyWithAnErrorText)
{
    struct Case
    {
        const char* name;
        std::string path;
        bool asBundle;
        std::string errorPart;
    };
    // A path without a slash goes to the system loader, so its error carries the name looked for.
    // One with a slash that is not absolute is refused as relative, even though "./libm.so.6" ends
    // in a name the loader can find.
    const Case cases[] = {
        {"MissingFile", "/nonexistent/libnothing.so", false, "/nonexistent/libnothing.so"},
        {"MissingSystemName", "libtavorin_no_such_library.so.9", false, "libtavorin_no_such_library.so.9"},
        {"RelativePathAgainstWorkingFolder", "./libm.so.6", false, "relative"},
        {"NestedRelativePath", "lib/libm.so.6", false, "relative"},
        {"EmptyPath", "", false, "empty"},
    };
    for (const Case& c : cases)
    {
        DynamicLibrary library;
        EXPECT_FALSE(library.Load(c.path, c.asBundle)) << c.name;
        EXPECT_FALSE(library.IsLoaded()) << c.name;
        // The mode is the one asked for, even though the load failed.
        EXPECT_EQ(library.IsBundle(), c.asBundle) << c.name;
        EXPECT_NE(library.GetLastError().find(c.errorPart), std::string::npos)
            << c.name << ": " << library.GetLastError();
    }
}

TEST(DynamicLibrary, LoadFirstOfTriesTheMakerFolderThenTheSystemName)
{
    DynamicLibrary library;
    ASSERT_TRUE(library.LoadFirstOf({"/nonexistent/Velkaro/Shared/libm.so", "libm.so.6"}));
    EXPECT_NE(library.GetFunction("cos"), nullptr);
    library.Close();

    EXPECT_FALSE(library.LoadFirstOf({"/nonexistent/a.so", "/nonexistent/b.so"}));
    // When no candidate loads, the text keeps the failure of each one, not just the last.
    EXPECT_NE(library.GetLastError().find("/nonexistent/a.so"), std::string::npos);
    EXPECT_NE(library.GetLastError().find("/nonexistent/b.so"), std::string::npos);
    EXPECT_FALSE(library.LoadFirstOf({}));
}

TEST(DynamicLibrary, BindsLazilyAndUnloadsOnClose)
{
    // Must hold first: if something else had the probe mapped, the checks for unloading further
    // down could not succeed.
    ASSERT_FALSE(ProbeIsLoaded());
    {
        DynamicLibrary library;
        // The probe calls a function defined nowhere: an eager load refuses it.
        ASSERT_TRUE(library.Load(TAVORIN_LAZY_BINDING_PROBE)) << library.GetLastError();
        auto answer = reinterpret_cast<ProbeFunction>(library.GetFunction("TavorinProbeAnswer"));
        ASSERT_NE(answer, nullptr);
        // Under lazy binding an undefined function is looked up only when it is called, so an
        // answer of 42 also shows that the argument 0 does not lead to that call.
        EXPECT_EQ(answer(0), 42);
        EXPECT_TRUE(ProbeIsLoaded());

        library.Close();
        EXPECT_FALSE(ProbeIsLoaded());
        // Loaded again on the same object and left open on purpose, so that the end of the scope
        // has something to close.
        ASSERT_TRUE(library.Load(TAVORIN_LAZY_BINDING_PROBE));
    }
    // Destruction closes it as well.
    EXPECT_FALSE(ProbeIsLoaded());
}

namespace
{

// A lookup's result with what it printed on standard output.
struct Lookup
{
    void* address;
    std::string printed;
};

Lookup LookUp(DynamicLibrary& library, const char* name, bool callBundleEntry)
{
    testing::internal::CaptureStdout();
    void* address = library.GetFunction(name, callBundleEntry);
    // Pushes out what C stdio still buffers, so the text belongs to this lookup and not to a later
    // capture.
    std::fflush(stdout);
    return {address, testing::internal::GetCapturedStdout()};
}

} // namespace

// Bundle mode opens the binary inside a bundle folder; a lookup with the
// entry flag starts the bundle through its "bundleEntry" first, every time.
// Lookups print their misses and leave the error text alone.
TEST(DynamicLibrary, BundleModeStartsTheBundleThroughItsEntryBeforeALookup)
{
    // A second reference keeps the binary in the process, so the entry's
    // answer and call count stay readable after the record released it.
    const std::string binary = std::string(TAVORIN_BUNDLE_PROBE) + "/Contents/x86_64-linux/BundleProbe.so";
    void* keep = ::dlopen(binary.c_str(), RTLD_LAZY);
    ASSERT_NE(keep, nullptr) << ::dlerror();
    // These point into the mapped binary's own data. The bundle opened in each case shares that
    // mapping, so a value written here is what the entry returns, and its count can be read back.
    int* answer = static_cast<int*>(::dlsym(keep, "TavorinBundleEntryAnswer"));
    int* calls = static_cast<int*>(::dlsym(keep, "TavorinBundleEntryCalls"));
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(calls, nullptr);

    struct Case
    {
        const char* name;
        int entryAnswer;
        bool callEntry;
        const char* symbol;
        int lookups;
        bool found;
        int entryCalls;
        bool loadedAfter;
        std::string printed; // by the last lookup
    };
    // With EntryAgrees two lookups give two entry calls, as the entry is not remembered as done.
    // EntryLeftOut sets the answer to 0 without harm, since nothing asks for it. With EntryRefuses
    // the same 0 makes the lookup return null and also closes the library, hence loadedAfter is
    // false.
    const Case cases[] = {
        {"EntryAgrees", 1, true, "TavorinBundleProbeAnswer", 2, true, 2, true, ""},
        {"EntryLeftOut", 0, false, "TavorinBundleProbeAnswer", 1, true, 0, true, ""},
        {"MissingFunction", 1, true, "TavorinNoSuchFunction", 1, false, 1, true,
         "Function not found TavorinNoSuchFunction\n"},
        {"EntryRefuses", 0, true, "TavorinBundleProbeAnswer", 1, false, 1, false,
         "FAILED what happened here ??? \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicLibrary bundle;
        // A trailing separator names the same folder.
        ASSERT_TRUE(bundle.Load(std::string(TAVORIN_BUNDLE_PROBE) + "/", true));
        EXPECT_TRUE(bundle.IsBundle());
        *answer = c.entryAnswer;
        *calls = 0;
        Lookup lookup{};
        for (int i = 0; i < c.lookups; ++i)
            lookup = LookUp(bundle, c.symbol, c.callEntry);
        EXPECT_EQ(lookup.address != nullptr, c.found);
        EXPECT_EQ(*calls, c.entryCalls);
        EXPECT_EQ(bundle.IsLoaded(), c.loadedAfter);
        EXPECT_EQ(lookup.printed, c.printed);
        EXPECT_EQ(bundle.GetLastError(), "");
    }
    ::dlclose(keep);
}

TEST(DynamicLibrary, BundleModeGoesOnWithoutAnEntryAndFailsWithoutAnErrorText)
{
    // The lazy-binding probe as the binary of a bundle that has no entry.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-bundle-XXXXXX").string();
    // mkdtemp fills in the name inside pattern and returns a pointer to that same buffer, so
    // pattern has to outlive root.
    const char* root = ::mkdtemp(pattern.data());
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder = std::filesystem::path(root) / "Lazy.bundle";
    std::filesystem::create_directories(folder / "Contents" / "x86_64-linux");
    // The binary is found by the bundle's own name: Lazy.bundle holds Lazy.so.
    std::filesystem::create_symlink(TAVORIN_LAZY_BINDING_PROBE,
                                    folder / "Contents" / "x86_64-linux" / "Lazy.so");
    {
        DynamicLibrary bundle;
        ASSERT_TRUE(bundle.Load(folder.string(), true));
        const Lookup lookup = LookUp(bundle, "TavorinProbeAnswer", true);
        EXPECT_NE(lookup.address, nullptr);
        EXPECT_EQ(lookup.printed, "Bundle Entry not found\n");
    }
    // Runs after the bundle has been closed. Only the link is removed; the probe it points to
    // stays.
    std::filesystem::remove_all(root);

    for (const std::string path :
         {"/nonexistent/Some.bundle", "Some.bundle", "relative/Some.bundle", "", "/"})
    {
        DynamicLibrary bundle;
        EXPECT_FALSE(bundle.Load(path, true)) << path;
        EXPECT_FALSE(bundle.IsLoaded()) << path;
        EXPECT_TRUE(bundle.IsBundle()) << path;
        EXPECT_EQ(bundle.GetLastError(), "") << path;
        // A lookup with the entry flag has to be harmless on a bundle that never loaded: it
        // returns null.
        EXPECT_EQ(LookUp(bundle, "TavorinProbeAnswer", true).address, nullptr) << path;
    }
}
