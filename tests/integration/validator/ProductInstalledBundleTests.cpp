// The installed bundle is never written: a copy of the built bundle, made
// read-only (and compared file by file, since the tests run as root, who
// may write it anyway), hosts sessions through both entries, and keeps
// every byte.

#include "HostRunner.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A 64-bit FNV-1a hash of a file's bytes, read in large pieces: the
// sanitized plug-in binary is most of a gigabyte, too much to hold twice.
std::uint64_t ContentHash(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> piece(1 << 20);
    std::uint64_t hash = 14695981039346656037ull;
    while (in)
    {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::streamsize got = in.gcount();
        for (std::streamsize at = 0; at < got; ++at)
            hash =
                (hash ^ static_cast<unsigned char>(piece[static_cast<std::size_t>(at)])) * 1099511628211ull;
    }
    return hash;
}

// Every file and folder below folder with its permissions, and each file's
// size and content hash.
std::map<std::string, std::string> FolderContents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        std::string record =
            std::to_string(static_cast<unsigned>(entry.symlink_status().permissions())) + ":";
        if (entry.is_regular_file())
            record += std::to_string(entry.file_size()) + ":" + std::to_string(ContentHash(entry.path()));
        contents[fs::relative(entry.path(), folder).string()] = record;
    }
    return contents;
}

void RemoveWritePermissions(const fs::path& folder)
{
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), kWrite, fs::perm_options::remove);
    fs::permissions(folder, kWrite, fs::perm_options::remove);
}

void GiveBackOwnerWrite(const fs::path& folder)
{
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
}

// Sessions of this test program's own cases, run on the copy: instances
// through both entries, programs chosen, states saved and restored, a
// render without a display.
TEST(ProductInstalledBundle, SessionsNeverWriteTheReadOnlyBundle)
{
    Velkaro::Testing::TempRoot scratch("tavorin-installed");
    const fs::path bundle = scratch.GetPath() / "system" / "Tavorin.vst3";
    fs::create_directories(bundle.parent_path());
    fs::copy(TAVORIN_PRODUCT_BUNDLE_PATH, bundle, fs::copy_options::recursive);
    RemoveWritePermissions(bundle);
    const std::map<std::string, std::string> before = FolderContents(bundle);

    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string cases =
        "ProductVst2Host.AChosenProgramPlaysThatPreset:"
        "ProductVst2Host.ARestoredSessionKeepsItsSoundWhenTheHostChoosesItsProgramAgain:"
        "ProductHeadless.PlaysAndRefusesItsEditorWithoutADisplay";
    int status = -1;
    const std::string output = Velkaro::IntegrationTests::RunCommand(
        "TAVORIN_TEST=1 TAVORIN_CHECKED_PLUGIN='" + (bundle / "Contents/x86_64-linux/Tavorin.so").string() +
            "' timeout 240 '" + self.string() + "' --gtest_filter='" + cases + "' 2>&1",
        status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 3 tests"), std::string::npos) << output;
    EXPECT_EQ(FolderContents(bundle), before) << "the installed bundle was written";
    GiveBackOwnerWrite(bundle);
}

} // namespace
