#include <dlfcn.h>
#include <gtest/gtest.h>

#include "basictools/DynamicLibrary.h"

namespace
{
using CosFunction = double (*)(double);
using ProbeFunction = int (*)(int);

// Whether the probe library is in the process now, without loading it.
bool ProbeIsLoaded()
{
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
    const Case cases[] = {
        {"MissingFile", "/nonexistent/libnothing.so", false, "/nonexistent/libnothing.so"},
        {"MissingSystemName", "libtavorin_no_such_library.so.9", false, "libtavorin_no_such_library.so.9"},
        {"RelativePathAgainstWorkingFolder", "./libm.so.6", false, "relative"},
        {"NestedRelativePath", "lib/libm.so.6", false, "relative"},
        {"EmptyPath", "", false, "empty"},
        {"BundleMode", "/usr/lib/Some.bundle", true, "bundle"},
    };
    for (const Case& c : cases)
    {
        DynamicLibrary library;
        EXPECT_FALSE(library.Load(c.path, c.asBundle)) << c.name;
        EXPECT_FALSE(library.IsLoaded()) << c.name;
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
    EXPECT_NE(library.GetLastError().find("/nonexistent/a.so"), std::string::npos);
    EXPECT_NE(library.GetLastError().find("/nonexistent/b.so"), std::string::npos);
    EXPECT_FALSE(library.LoadFirstOf({}));
}

TEST(DynamicLibrary, BindsLazilyAndUnloadsOnClose)
{
    ASSERT_FALSE(ProbeIsLoaded());
    {
        DynamicLibrary library;
        // The probe calls a function defined nowhere: an eager load refuses it.
        ASSERT_TRUE(library.Load(TAVORIN_LAZY_BINDING_PROBE)) << library.GetLastError();
        auto answer = reinterpret_cast<ProbeFunction>(library.GetFunction("TavorinProbeAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(0), 42);
        EXPECT_TRUE(ProbeIsLoaded());

        library.Close();
        EXPECT_FALSE(ProbeIsLoaded());
        ASSERT_TRUE(library.Load(TAVORIN_LAZY_BINDING_PROBE));
    }
    // Destruction closes it as well.
    EXPECT_FALSE(ProbeIsLoaded());
}
