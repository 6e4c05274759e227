// ctest-labels: tsan
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "BasicToolsTestSupport.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"

using namespace basictools_test;
using Velkaro::Resources;

namespace
{

// Changes the working folder for the scope.
class ScopedWorkingFolder
{
public:
    // The old folder is stored in the initializer, before the body changes it. The working folder
    // belongs to the whole process, so other threads would see the change too.
    explicit ScopedWorkingFolder(const std::string& folder) : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};

// Looks for the part within single lines, so whatever stands before it in a log line does not
// matter. Callers end their part with a newline to pin down the end of the line.
bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(Resources, SearchFoldersFromTheBundleLayout)
{
    // Comparing whole vectors checks the order and the number of folders as well. Each folder
    // around the bundle is followed by its own resources subfolder, the two data folders come
    // next, and the product's program data folder closes the list.
    const std::vector<std::string> expected = {
        "/h/plugins/Tavorin.vst3/Contents/x86_64-linux/",
        "/h/plugins/Tavorin.vst3/Contents/x86_64-linux/resources/",
        "/h/plugins/",
        "/h/plugins/resources/",
        "/h/plugins/Tavorin.vst3/Contents/Resources/",
        "/h/plugins/Tavorin.vst3/Contents/Resources/resources/",
        "/data/resources/",
        "/h/plugins/Tavorin.vst3/data/resources/",
        "/pd/Velkaro/Tavorin/",
        "/pd/Velkaro/Tavorin/resources/",
    };
    EXPECT_EQ(Resources::MakeSearchFolders("/h/plugins/Tavorin.vst3/Contents/x86_64-linux/Tavorin.so", "/pd",
                                           "Tavorin", false),
              expected);

    // This path has fewer parents than the bundle layout climbs. The entries must still begin with
    // a separator, since a relative folder would make the search depend on the working folder.
    const std::vector<std::string> shortPath =
        Resources::MakeSearchFolders("/bin/tool", "/pd", "tool", false);
    for (const std::string& folder : shortPath)
    {
        EXPECT_FALSE(folder.empty());
        EXPECT_EQ(folder[0], '/') << folder;
    }
    // The same entry as for the bundle above, so a path that runs out of parents does not shift
    // the list.
    EXPECT_EQ(shortPath[6], "/data/resources/");
}

TEST(Resources, StartUpAndSearchFoldersAreLoggedUnderDescription)
{
    TempRoot root;
    CoutCapture quiet;
    // Must exist before the Resources object, because some of the lines checked below are written
    // while that object is constructed.
    ScopedGlobalLog log(root, "LogInRelease 1\ndescription debug\n");
    Resources resources;
    // Called for its log lines only, so the result is dropped.
    Resources::MakeSearchFolders("/h/plugins/Tavorin.vst3/Contents/x86_64-linux/Tavorin.so", "/pd", "Tavorin",
                                 true);
    resources.AddNewResourcesPath("/extra/");
    // The first three lines describe the running test program, hence basictools_tests as product
    // name, and the others come from the two calls above. Only their presence is checked, not
    // their order.
    const std::string lines[] = {
        "| info   | [CONF] ProgramData Path : " + root.Path() + "/.local/share/\n",
        "| notice | [CONF] GetDyLibFullPath filename:" + GetDyLibFullPath() + "\n",
        "| notice | [CONF] productname:basictools_tests\n",
        "| notice | [CONF] Get Current Binary Folder absolute "
        "path:/h/plugins/Tavorin.vst3/Contents/x86_64-linux/\n",
        "| notice | [CONF] Get Current Bundle absolute path:/h/plugins/\n",
        "| notice | [CONF] Get Current Bundle Resources path:/h/plugins/Tavorin.vst3/Contents/Resources/\n",
        "| notice | [CONF] Get Working copy resources folder:/data/resources/\n",
        "| notice | [CONF] Get Working copy resources folder:/h/plugins/Tavorin.vst3/data/resources/\n",
        "| notice | [CONF] Get Program Data Product Absolute path:/pd/Velkaro/Tavorin/\n",
        "| info   | AddNewResourcesPath : /extra/\n",
    };
    for (const std::string& line : lines)
        EXPECT_TRUE(Contains(log.Output().Lines(), "| description     " + line)) << line;
}

TEST(Resources, BundleDataAndSiblingFolders)
{
    struct BundleCase
    {
        std::string module, expected;
    };
    // A folder named data that directly holds the bundle or the binary decides: its parent is the
    // answer, as in the first and last rows. Otherwise the path climbs two levels above the folder
    // that holds the bundle: from /x/y/plugins to /x.
    const BundleCase bundles[] = {
        {"/x/data/Tavorin.vst3/Contents/x86_64-linux/Tavorin.so", "/x"},
        {"/x/y/plugins/Tavorin.vst3/Contents/x86_64-linux/Tavorin.so", "/x"},
        {"/x/data/bin/tool", "/x"}, // not a bundle: two levels above the binary's folder
        {"/x/y/data/libzamProcessor.so", "/x/y"},
    };
    for (const BundleCase& c : bundles)
        EXPECT_EQ(Resources::MakeBundleDataFolder(c.module), c.expected) << c.module;

    struct SiblingCase
    {
        std::string path, out;
        bool result;
    };
    // The result is true only if the folder holding the path is named exactly data; metadata does
    // not count. The output is written in both cases: the parent of data on success, otherwise the
    // holding folder itself.
    const SiblingCase siblings[] = {
        {"/a/b/data/file.xml", "/a/b", true},
        {"/a/b/other/file.xml", "/a/b/other", false},
        {"/a/data/sub/", "/a", true},
        {"/a/metadata/file", "/a/metadata", false},
    };
    for (const SiblingCase& c : siblings)
    {
        std::string out;
        EXPECT_EQ(Resources::GetSiblingDataFolder(c.path, out), c.result) << c.path;
        EXPECT_EQ(out, c.out) << c.path;
    }
}

TEST(Resources, ProgramDataAndProductNameComeFromTheModule)
{
    TempRoot root;
    Resources resources;
    // Comes without the trailing separator that GetSpecialFolder puts at the end of the same
    // folder.
    EXPECT_EQ(resources.GetProgramDataFolder(), root.Path() + "/.local/share");
    EXPECT_EQ(resources.GetProductName(), "basictools_tests");
    EXPECT_FALSE(resources.IsGuiLibraryTestHost());
    EXPECT_FALSE(resources.IsWrapperTestHost());

    // The list is closed by nullptr. Names have to match an entry as a whole: jucevelkarolib
    // begins like the first entry and is still refused, and so is an empty name.
    const char* const gui[] = {"jucevelkarolibtests", "libjucevelkarolibtests", "jucevelkarolib_tests",
                               nullptr};
    struct Case
    {
        std::string name;
        bool expected;
    };
    const Case cases[] = {{"jucevelkarolibtests", true},
                          {"libjucevelkarolibtests", true},
                          {"jucevelkarolib_tests", true},
                          {"jucevelkarolib", false},
                          {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Resources::IsTestHostName(c.name, gui), c.expected) << c.name;
}

TEST(Resources, SetResourcesFolderEndsWithSeparatorAndUnsetFolderLogs)
{
    TempRoot root;
    CoutCapture quiet;
    ScopedGlobalLog log(root, "LogInRelease 1\ndescription info\n");
    Resources resources;

    // Reading the folder before it is set is allowed: it gives an empty string and logs an error.
    EXPECT_EQ(resources.GetResourcesFolder(), "");
    EXPECT_TRUE(
        Contains(log.Output().Lines(), "| description     | error  | Resources Folder not yet defined\n"));

    struct Case
    {
        std::string given, stored;
    };
    // An empty folder stays empty. If a separator were added to it, it would turn into the root of
    // the file system.
    const Case cases[] = {{"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"", ""}};
    for (const Case& c : cases)
    {
        resources.SetResourcesFolder(c.given);
        EXPECT_EQ(resources.GetResourcesFolder(), c.stored) << c.given;
    }
}

TEST(Resources, SearchOrderAndMovingAFolderToTheFront)
{
    TempRoot root;
    // first is given with its separator and second without, so the checks below also show that a
    // missing one is added.
    const std::string first = root.MakeFolder("first") + "/";
    const std::string second = root.MakeFolder("second");
    root.WriteFile("first/both.txt", "1");
    root.WriteFile("second/both.txt", "2");
    root.WriteFile("second/only.txt", "2");

    Resources resources;
    resources.AddNewResourcesPath(second);
    // The folder added last is searched first and becomes the main resources folder.
    resources.AddNewResourcesPath(first);
    EXPECT_EQ(resources.GetResourcesFolder(), first);

    struct Case
    {
        std::string name, expectedFolder;
    };
    // both.txt lies in both folders, so the front one answers; only.txt has to be found further
    // back. An empty name finds the front folder itself.
    const Case cases[] = {{"both.txt", first}, {"only.txt", second + "/"}, {"", first}};
    for (const Case& c : cases)
    {
        std::string path;
        ASSERT_TRUE(resources.FindFile(c.name, path)) << c.name;
        EXPECT_EQ(path, c.expectedFolder + c.name);
        std::string folder;
        ASSERT_TRUE(resources.FindFileFolder(c.name, folder));
        EXPECT_EQ(folder, c.expectedFolder);
    }

    // Adding a folder again moves it to the front, without a second entry.
    resources.AddNewResourcesPath(second + "/");
    const std::vector<std::string> folders = resources.GetSearchFolders();
    // At least two, since the list may also hold folders that the object found on its own.
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[0], second + "/");
    EXPECT_EQ(folders[1], first);
    // second was added once without and once with its separator; a count of 1 shows that both
    // forms are taken as the same folder.
    EXPECT_EQ(std::count(folders.begin(), folders.end(), second + "/"), 1);
    std::string path;
    ASSERT_TRUE(resources.FindFile("both.txt", path));
    EXPECT_EQ(path, second + "/both.txt");

    // An empty path changes nothing.
    resources.AddNewResourcesPath("");
    // Equality covers the order too, so an empty path may not reorder anything either.
    EXPECT_EQ(resources.GetSearchFolders(), folders);
}

TEST(Resources, AbsoluteNamesAreTestedAsTheyAre)
{
    TempRoot root;
    const std::string file = root.WriteFile("abs.txt", "x");
    Resources resources;

    std::string out = "kept";
    EXPECT_TRUE(resources.FindFile(file, out));
    EXPECT_EQ(out, file);

    // The two misses differ: a missing absolute name empties the output, while a missing relative
    // one leaves it as it was.
    out = "kept";
    EXPECT_FALSE(resources.FindFile(root.Path() + "/missing.txt", out));
    EXPECT_EQ(out, "");

    out = "kept";
    EXPECT_FALSE(resources.FindFile("relative-missing.txt", out));
    EXPECT_EQ(out, "kept");
}

// A name beginning with "~" is a path of its own, never a resource name:
// even a resource folder holding such a path does not answer it.
TEST(Resources, TildeNamesAreNotLookedForInTheResourceFolders)
{
    TempRoot root;
    const std::string folder = root.MakeFolder("res") + "/";
    root.WriteFile("res/~/x", "x");
    std::string out = "kept";
    // The folder is passed both as the main one and in the list, and res/~/x does exist there, so
    // only the rule for "~" can make this fail. The output is emptied, as for a missing absolute
    // name.
    EXPECT_FALSE(Resources::SearchFile("~/x", out, false, folder, {folder}));
    EXPECT_EQ(out, "");
}

TEST(Resources, NeverSearchesTheWorkingFolder)
{
    TempRoot root;
    const std::string cwd = root.MakeFolder("cwd");
    root.WriteFile("cwd/here.txt", "x");
    root.WriteFile("cwd/~/x", "x");
    // Declared after root, so the previous working folder is back before root is destroyed.
    ScopedWorkingFolder inside(cwd);

    Resources resources; // no main resources folder set
    struct Case
    {
        std::string name;
    };
    // Each of these names would be found if it were opened relative to the working folder.
    const Case cases[] = {{"here.txt"}, {"~/x"}, {"./here.txt"}};
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_FALSE(resources.FindFile(c.name, out)) << c.name << " found as " << out;
    }
    std::string out;
    // An empty folder put before the name would leave the bare "here.txt", which does exist in the
    // working folder; such entries must not lead to a hit.
    EXPECT_FALSE(Resources::SearchFile("here.txt", out, false, "", {"", "relative/"}));
}

TEST(Resources, MissesAreLoggedAtTheRequestedLevel)
{
    TempRoot root;
    const std::string folder = root.MakeFolder("res") + "/";
    CoutCapture quiet;
    // At level info both the warnings and the info lines checked below get through.
    ScopedGlobalLog log(root, "LogInRelease 1\ndescription info\n");

    std::string out;
    // With true as third argument a miss is logged as a warning; the call with false further down
    // logs its miss only as info.
    EXPECT_FALSE(Resources::SearchFile("gone.txt", out, true, folder, {folder + "sub/"}));
    EXPECT_TRUE(
        Contains(log.Output().Lines(), "| warning | [CONF] File not found on " + folder + "sub/gone.txt\n"));
    EXPECT_FALSE(Resources::SearchFile("/abs/gone.txt", out, false, folder, {}));
    EXPECT_TRUE(Contains(log.Output().Lines(), "| info   | [CONF] File not found: /abs/gone.txt\n"));

    root.WriteFile("res/sub/here.txt", "x");
    EXPECT_TRUE(Resources::SearchFile("here.txt", out, true, folder, {folder + "sub/"}));
    // SearchFile gives the folder of a relative name, with its separator, and not the full path.
    EXPECT_EQ(out, folder + "sub/");
    EXPECT_TRUE(
        Contains(log.Output().Lines(), "| info   | [CONF] File found on " + folder + "sub/here.txt\n"));

    root.WriteFile("res/main.txt", "x");
    // main.txt is not in the listed subfolder, so this hit comes from the main folder.
    EXPECT_TRUE(Resources::SearchFile("main.txt", out, true, folder, {folder + "sub/"}));
    EXPECT_EQ(out, folder);
    EXPECT_TRUE(Contains(log.Output().Lines(), "| info   | [CONF] File found on " + folder + "main.txt\n"));
}

TEST(Resources, FolderChangesWhileOtherThreadsSearch)
{
    TempRoot root;
    const std::string a = root.MakeFolder("a");
    const std::string b = root.MakeFolder("b");
    root.WriteFile("a/f.txt", "a");
    root.WriteFile("b/f.txt", "b");
    Resources resources;
    // Added before the threads start, so that f.txt can be found from the very first search on.
    resources.AddNewResourcesPath(a);

    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> searchers;
    for (int t = 0; t < 3; ++t)
        searchers.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    std::string path;
                    if (!resources.FindFile("f.txt", path))
                        ++misses;
                }
            });
    for (int i = 0; i < 300; ++i)
    {
        // Each turn moves one folder to the front and makes the other the main one: for i = 0, b
        // goes to the front and a becomes main. Both hold f.txt, so a search has to succeed at
        // every moment in between, and a miss would mean that it saw a list in the middle of a
        // change.
        resources.AddNewResourcesPath(i % 2 == 0 ? b : a);
        resources.SetResourcesFolder(i % 2 == 0 ? a : b);
    }
    stop = true;
    // The threads use resources, stop and misses by reference, so they have to end before the
    // count is judged and these objects go out of scope.
    for (std::thread& searcher : searchers)
        searcher.join();
    EXPECT_EQ(misses.load(), 0);
}
