/*
 * Checks the path functions on plain strings, on folders taken from the environment and on real
 * files and links. The string tests are tables of argument and expected result and touch no file.
 * The special-folder tests first set or clear TAVORIN_ROOT, HOME and the XDG variables they depend
 * on, since these decide the answer. The module tests compare with what the system reports for the
 * running program and for a link made in a temporary folder.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "BasicToolsTestSupport.h"
#include "basictools/Paths.h"

using namespace basictools_test;

namespace
{

// Holds the function itself beside its argument, so that functions of different names share one
// table; the name as text serves only the failure message.
struct PathCase
{
    const char* function;
    std::function<std::string(const std::string&)> call;
    std::string argument;
    std::string expected;
};

} // namespace

TEST(Paths, PureFunctionsCutAndComposePaths)
{
    const auto parent = [](const std::string& p) { return GetParentFolder(p); };
    const auto fileName = [](const std::string& p) { return GetFileName(p); };
    const auto removeExt = [](const std::string& p) { return RemoveFileExtension(p); };
    const auto ext = [](const std::string& p) { return GetFileExtension(p); };
    const auto strip = [](const std::string& p) { return StripLibPrefix(p); };
    const auto trim = [](const std::string& p) { return RemoveTrailingSeparators(p); };
    const auto libName = [](const std::string& p) { return GetLibraryFileName(p); };

    // A backslash counts as a separator at the end of a path but not between elements: "a/b\\\\"
    // loses both and gives "a", while "a\\b" is one element and has no parent. An extension starts
    // at the last dot of the last element and includes it, so "dir.d/file" has none.
    const PathCase cases[] = {
        {"GetParentFolder", parent, "/a/b/c/", "/a/b"},
        {"GetParentFolder", parent, "/a", ""},
        {"GetParentFolder", parent, "abc", ""},
        {"GetParentFolder", parent, "/", ""},
        {"GetParentFolder", parent, "a\\b", ""},
        {"GetParentFolder", parent, "a/b\\\\", "a"},
        {"GetParentFolder", parent, "/x/Tavorin.vst3/Contents/x86_64-linux", "/x/Tavorin.vst3/Contents"},
        {"GetFileName", fileName, "a/b/", ""},
        {"GetFileName", fileName, "name.xml", "name.xml"},
        {"GetFileName", fileName, "/a/b.c", "b.c"},
        {"RemoveFileExtension", removeExt, "dir.d/file", "dir.d/file"},
        {"RemoveFileExtension", removeExt, "a/b.tar.gz", "a/b.tar"},
        {"RemoveFileExtension", removeExt, "Tavorin.so", "Tavorin"},
        {"GetFileExtension", ext, "a/b.tar.gz", ".gz"},
        {"GetFileExtension", ext, "dir.d/file", ""},
        {"GetFileExtension", ext, "noext", ""},
        {"GetFileExtension", ext, "trailing.", "."},
        {"StripLibPrefix", strip, "libzamProcessor", "zamProcessor"},
        {"StripLibPrefix", strip, "zamlib", "zamlib"},
        {"StripLibPrefix", strip, "lib", ""},
        {"StripLibPrefix", strip, "li", "li"},
        {"RemoveTrailingSeparators", trim, "a/b/\\/", "a/b"},
        {"RemoveTrailingSeparators", trim, "/\\/", ""},
        {"RemoveTrailingSeparators", trim, "a", "a"},
        {"GetLibraryFileName", libName, "zamProcessor", "libzamProcessor.so"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.call(c.argument), c.expected) << c.function << "(" << c.argument << ")";
    EXPECT_EQ(GetPathSeparator(), "/");
}

// Each result is fed into the next call. This works because a parent comes back without a trailing
// separator, so every step removes exactly one element.
TEST(Paths, RepeatedParentOfThePluginBinaryWalksOutOfTheBundle)
{
    std::string path = "/home/u/.vst3/Tavorin.vst3/Contents/x86_64-linux/Tavorin.so";
    const char* expected[] = {"/home/u/.vst3/Tavorin.vst3/Contents/x86_64-linux",
                              "/home/u/.vst3/Tavorin.vst3/Contents", "/home/u/.vst3/Tavorin.vst3",
                              "/home/u/.vst3"};
    for (const char* step : expected)
    {
        path = GetParentFolder(path);
        EXPECT_EQ(path, step);
    }
}

TEST(Paths, SpecialFoldersAreReRootedUnderTheTestRoot)
{
    TempRoot root;
    // The real XDG settings must not leak into a test run.
    ScopedEnv data("XDG_DATA_HOME", "/elsewhere/data");
    ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    const std::string r = root.Path();

    // Kinds 1 and 2 are accepted but have no folder: the call returns true and gives an empty
    // string.
    struct Case
    {
        unsigned kind;
        std::string expected;
    };
    const Case cases[] = {
        {0, r + "/.local/share/"}, {1, ""},      {2, ""},      {3, r + "/"},
        {4, r + "/Downloads/"},    {5, r + "/"}, {6, r + "/"}, {7, r + "/Documents/"},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand, so that an empty result has to be written and cannot be left over
        // from a fresh string.
        std::string out = "previous";
        EXPECT_TRUE(GetSpecialFolder(c.kind, out)) << c.kind;
        EXPECT_EQ(out, c.expected) << c.kind;
    }

    // Created only now: in the table above no kind gives a Desktop path, since the folder did not
    // exist yet.
    root.MakeFolder("Desktop");
    std::string desktop;
    EXPECT_TRUE(GetSpecialFolder(SpecialFolder::Desktop, desktop));
    EXPECT_EQ(desktop, r + "/Desktop/");

    std::string untouched = "previous";
    // The first number past the table is refused, and unlike kinds 1 and 2 it leaves the output as
    // it was.
    EXPECT_FALSE(GetSpecialFolder(8u, untouched));
    EXPECT_EQ(untouched, "previous");

    EXPECT_EQ(GetUserConfigFolder(), r + "/.config/Velkaro/");
    EXPECT_EQ(GetTempFolder(), r + "/tmp/");
}

TEST(Paths, SpecialFoldersFollowHomeAndXdgWithoutTestRoot)
{
    TempRoot home;
    // Cleared after home is set up, so that the answers come from HOME and XDG_DATA_HOME alone.
    ScopedEnv noRoot("TAVORIN_ROOT", nullptr);
    ScopedEnv homeEnv("HOME", home.Path().c_str());

    struct Case
    {
        const char* xdgData;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, home.Path() + "/.local/share/"},
        {"/opt/share", "/opt/share/"},
        {"relative/share", home.Path() + "/.local/share/"}, // relative XDG values are ignored
    };
    for (const Case& c : cases)
    {
        // Set anew for each row and restored at the end of the turn; nullptr stands for an unset
        // variable.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgData);
        std::string out;
        EXPECT_TRUE(GetSpecialFolder(SpecialFolder::ProgramData, out));
        EXPECT_EQ(out, c.expected) << (c.xdgData != nullptr ? c.xdgData : "(unset)");
    }
    std::string documents;
    GetSpecialFolder(SpecialFolder::Documents, documents);
    EXPECT_EQ(documents, home.Path() + "/Documents/");
    // Without a test root the temporary folder is the system's and does not follow HOME.
    EXPECT_EQ(GetTempFolder(), "/tmp/");
}

// With neither HOME nor a test root the functions still succeed and put a literal "~" where the
// home folder would be. Root does not depend on HOME and stays "/".
TEST(Paths, TildeStaysWhenHomeIsUnset)
{
    ScopedEnv noRoot("TAVORIN_ROOT", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    struct Case
    {
        SpecialFolder kind;
        const char* expected;
    };
    const Case cases[] = {
        {SpecialFolder::ProgramData, "~/.local/share/"},
        {SpecialFolder::Desktop, "~/Desktop/"},
        {SpecialFolder::Downloads, "~/Downloads/"},
        {SpecialFolder::Home, "~/"},
        {SpecialFolder::Root, "/"},
        {SpecialFolder::Documents, "~/Documents/"},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_TRUE(GetSpecialFolder(c.kind, out));
        EXPECT_EQ(out, c.expected) << static_cast<unsigned>(c.kind);
    }
}

TEST(Paths, OwnModuleAndHostAreThisTestProgram)
{
    char resolved[PATH_MAX];
    // On Linux /proc/self/exe is a link to the running program. If it cannot be resolved the
    // buffer holds nothing usable, so the test stops here.
    ASSERT_NE(::realpath("/proc/self/exe", resolved), nullptr);

    const std::string own = GetDyLibFullPath();
    // Must hold before own[0] is looked at.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0], '/');
    EXPECT_EQ(own.find("/./"), std::string::npos);
    // The basic tools are linked statically: the containing image is the program.
    EXPECT_EQ(own, std::string(resolved));

    const std::string host = GetHostFullPath();
    EXPECT_EQ(GetFileName(host), "basictools_tests");
}

TEST(Paths, ModulePathsResolveLinksAndDropDotSegments)
{
    TempRoot root;
    const std::string written = root.WriteFile("lib/Tavorin.so", "x");
    // The temporary folder may itself lie behind a link, so the expected path is resolved too
    // instead of being taken as written.
    const std::string file = std::filesystem::canonical(written).string();
    const std::string link = root.Path() + "/link.so";
    ASSERT_EQ(::symlink(written.c_str(), link.c_str()), 0);

    struct Case
    {
        std::string reported, expected;
    };
    // Only existing files can be resolved; for others the text is edited. In "/a/././b.so" the
    // first "/./" becomes "/", and the "./" after it is passed over, which leaves "/a/./b.so".
    // With three in a row the first and third go, and the result is the same.
    const Case cases[] = {
        {link, file},                                 // a link names the file it links to
        {root.Path() + "/lib/./Tavorin.so", file},    // resolved, no dot segment left
        {"/no/such/a/././b.so", "/no/such/a/./b.so"}, // unresolved: every second one stays
        {"/no/such/a/./././b.so", "/no/such/a/./b.so"},
        {"no/such/./b.so", "no/such/b.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveModulePath(c.reported), c.expected) << c.reported;
}

// A mere comparison of beginnings would take "/s/rootX" for a path inside "/s/root"; the match has
// to end at a separator or at the end of the path.
TEST(Paths, WithinComparesWholeElements)
{
    struct Case
    {
        const char* root;
        const char* path;
        // When true, the root itself does not count as within, whether or not it is written with a
        // trailing separator.
        bool strictly;
        bool within;
    };
    const Case cases[] = {
        {"/s/root", "/s/root/a.wav", true, true},   {"/s/root", "/s/root", false, true},
        {"/s/root", "/s/root", true, false},        {"/s/root/", "/s/root", true, false},
        {"/s/root/", "/s/root/User/x", true, true}, {"/s/root", "/s/rootX", false, false},
        {"/s/root", "/s/rootX/a", false, false},    {"/s/root", "/s", false, false},
        {"/s/root", "/t/root/a", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathIsWithin(c.root, c.path, c.strictly), c.within)
            << c.root << " " << c.path << " " << c.strictly;
}
