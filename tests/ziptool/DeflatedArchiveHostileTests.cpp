// ctest-labels: tsan
// Hostile and broken archives, made by Python's zipfile (then patched where a
// field must lie), each refused with nothing written outside the target
// folder and the target folder gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZipTestSupport.h"
#include "ziptool/src/DeflatedArchive.h"

using namespace ZipTestSupport;
using Velkaro::DeflatedArchive;
using Velkaro::DeflatedArchiveReadLimits;

namespace fs = std::filesystem;

namespace
{

// `z` is a zipfile.ZipFile open for writing (deflated); once it is closed the
// archive's bytes are in `data` (a bytearray) for the patch to change, with
// `local` and `central` the offsets of the first local and central headers.
const char* const kHostileArchiveScript = R"(
import struct, sys, zipfile
path = sys.argv[1]
z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
def entry(name, content=b'', mode=None):
    info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10))
    info.compress_type = zipfile.ZIP_DEFLATED
    if mode is not None:
        info.create_system = 3
        info.external_attr = mode << 16
    z.writestr(info, content)
entry('good/first.txt', b'first')
%BUILD%
z.close()
data = bytearray(open(path, 'rb').read())
local = data.find(b'PK\x03\x04', 1)
central = data.find(b'PK\x01\x02')
central = data.find(b'PK\x01\x02', central + 4)
%PATCH%
open(path, 'wb').write(bytes(data))
)";

// One row of the refusal table. `build` and `patch` are pasted into the script at its top level,
// so several Python lines are joined with "\n" and must start without indentation.
struct HostileArchiveCase
{
    // Names the case in every failure message, since all the cases run inside one test.
    const char* what;
    const char* build; // Python lines run with `z` open
    const char* patch; // Python lines run on `data`
    // Text the error log must hold, which ties the refusal to the check this case is meant to
    // reach.
    const char* message;
    // Entry count first, then total declared bytes. Rows that leave it out run with the type's own
    // defaults.
    DeflatedArchiveReadLimits limits = {};
};

// Replaces the first occurrence only. A marker that is not in the text makes `find` return npos,
// and `replace` then throws std::out_of_range.
void ReplaceMarker(std::string& text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
}

class DeflatedArchiveHostileTest : public ::testing::Test
{
protected:
    // A skip raised in SetUp keeps the test body from running, so a machine without Python reports
    // the tests as skipped rather than failed.
    void SetUp() override
    {
        if (RunCommand("command -v python3").mExitCode != 0)
            GTEST_SKIP() << "Python is not installed";
    }

    fs::path Path(const std::string& name) const { return mScratch.GetPath() / name; }

    // Fills the script's two markers, writes it to the scratch folder and runs it with `archive`
    // as its argument. The ASSERT leaves only this function, so a caller that goes on to use the
    // archive has to check HasFatalFailure() itself.
    void MakeArchive(const HostileArchiveCase& c, const fs::path& archive)
    {
        std::string script = kHostileArchiveScript;
        ReplaceMarker(script, "%BUILD%", c.build);
        ReplaceMarker(script, "%PATCH%", c.patch);
        WriteFile(Path("make.py"), script);
        // zipfile warns about a repeated name, which one case writes on purpose; `-W ignore` keeps
        // that quiet.
        const CommandResult made =
            RunCommand("python3 -W ignore " + Quote(Path("make.py")) + " " + Quote(archive));
        ASSERT_EQ(made.mExitCode, 0) << c.what << "\n" << made.mOutput;
    }

    ScratchFolder mScratch;
};

TEST_F(DeflatedArchiveHostileTest, RefusesHostileAndBrokenArchives)
{
    // The refused entries aim here: the jail is two levels below the scratch
    // folder so that "../" and "../../" both land inside it.
    const fs::path jail = Path("jail/inner");
    fs::create_directories(jail);
    const fs::path sentinel = Path("jail/sentinel.txt");
    WriteFile(sentinel, "untouched");
    // Not created here, as its absence is checked after each refusal. From jail/inner/out,
    // "../evil.txt" is jail/inner/evil.txt and "../../sentinel.txt" is the sentinel itself.
    const fs::path target = jail / "out";
    const std::string absolute = (Path("jail") / "absolute.txt").string();

    // The table keeps only a `const char*` into this string, so it has to outlive `cases`.
    const std::string absoluteBuild = "entry('" + absolute + "', b'x')";
    // good/first.txt is written ahead of each case's entries and counts towards the limits: 30
    // small files make 31 entries against 20, and three of 1000 bytes declare 3005 against 2000.
    // In the patches `local` and `central` are the headers of the case's own entry, the second in
    // the archive. A false size or CRC goes into both headers alike, because a change to one alone
    // is the separate disagreement case. For noise.bin the deflate stream starts at local + 39 (30
    // header bytes and a 9-byte name), so the overwritten bytes from local + 60 lie inside it.
    const HostileArchiveCase cases[] = {
        {"zip-slip", "entry('../evil.txt', b'x')", "", "would leave the folder"},
        {"zip-slip further down", "entry('good/../../../evil.txt', b'x')", "", "would leave the folder"},
        {"overwriting the sentinel", "entry('../../sentinel.txt', b'x')", "", "would leave the folder"},
        {"absolute name", absoluteBuild.c_str(), "", "would leave the folder"},
        {"backslash separator", "entry('..\\\\evil.txt', b'x')", "", "would leave the folder"},
        {"backslash inside a name", "entry('good\\\\evil.txt', b'x')", "", "would leave the folder"},
        {"drive letter", "entry('C:/evil.txt', b'x')", "", "would leave the folder"},
        {"symbolic link", "entry('link', b'../../sentinel.txt', 0o120777)", "", "is a link or a device"},
        {"character device", "entry('tty', b'', 0o020666)", "", "is a link or a device"},
        {"fifo", "entry('pipe', b'', 0o010644)", "", "is a link or a device"},
        {"repeated name", "entry('twice.txt', b'a')\nentry('twice.txt', b'b')", "", "appears twice"},
        {"too many entries",
         "for i in range(30): entry('many/%d.txt' % i, b'x')",
         "",
         "more than 20 entries",
         {20, 1 << 20}},
        {"declared total past the cap",
         "for i in range(3): entry('big/%d.bin' % i, bytes(1000))",
         "",
         "declare more than 2000 bytes",
         {100, 2000}},
        {"declared size lie (bomb)", "entry('bomb.bin', bytes(4 << 20))",
         "struct.pack_into('<I', data, local + 22, 100)\nstruct.pack_into('<I', data, central + 24, 100)",
         "inflates past its declared 100 bytes"},
        {"declared size too large", "entry('short.bin', b'abc' * 100)",
         "struct.pack_into('<I', data, local + 22, 400)\nstruct.pack_into('<I', data, central + 24, 400)",
         "not the declared 400"},
        {"wrong CRC", "entry('crc.bin', b'abc' * 100)",
         "struct.pack_into('<I', data, local + 14, 1234)\nstruct.pack_into('<I', data, central + 16, 1234)",
         "corrupt data or a wrong CRC"},
        {"directory and local header disagree", "entry('two.bin', b'abc' * 100)",
         "struct.pack_into('<I', data, central + 24, 299)", "does not match its local header"},
        {"encrypted entry", "entry('secret.bin', b'abc' * 100)",
         "data[local + 6] |= 1\ndata[central + 8] |= 1", "is encrypted"},
        {"corrupt deflate stream", "entry('noise.bin', bytes(range(256)) * 64)",
         "for i in range(local + 60, local + 90): data[i] = 0xff", "cannot be inflated"},
        {"truncated in the middle", "entry('half.bin', bytes(range(256)) * 64)", "del data[len(data) // 2:]",
         "no end record"},
        {"truncated in the directory", "entry('half.bin', bytes(range(256)) * 64)", "del data[central + 10:]",
         "no end record"},
        {"garbage", "", "data[:] = bytes((i * 7919) & 0xff for i in range(5000))", "no end record"},
        {"empty file", "", "data[:] = b''", "no end record"},
    };

    // The cases share the archive path, the target and the jail. Nothing clears the jail in
    // between, so a file that one case lets through is reported by the later ones too.
    for (const HostileArchiveCase& c : cases)
    {
        const fs::path archive = Path("hostile.zip");
        MakeArchive(c, archive);
        // Without its archive a case would be refused for the wrong reason, so the test stops
        // here.
        if (HasFatalFailure())
            return;
        LogCapture log(mScratch.GetPath());
        EXPECT_FALSE(DeflatedArchive::Extract(archive.string(), target.string(), c.limits)) << c.what;
        // Gathered only to show what was logged when the expected message is missing.
        std::string lines;
        for (const std::string& line : log.GetLines())
            lines += line + "\n";
        EXPECT_TRUE(log.Contains("common", "error", c.message)) << c.what << "\n" << lines;
        // good/first.txt is a valid entry in nearly every archive, so an extraction that stopped
        // at the bad entry and kept what it had already written would fail here.
        EXPECT_FALSE(fs::exists(target)) << c.what;
        // The listing below accepts the sentinel by its path alone; only its content shows whether
        // it was overwritten.
        EXPECT_EQ(ReadFile(sentinel), "untouched") << c.what;
        // Nothing but the sentinel and the (empty) inner folder next to it.
        for (const auto& entry : fs::recursive_directory_iterator(Path("jail")))
            EXPECT_TRUE(entry.path() == sentinel || entry.path() == jail) << c.what << ": " << entry.path();
        EXPECT_FALSE(fs::exists(absolute)) << c.what;
    }
}

// The same script with nothing hostile in it is accepted, so every refusal
// above comes from its own change.
TEST_F(DeflatedArchiveHostileTest, TheUnpatchedArchiveIsAccepted)
{
    // A nested file and a directory entry, marked by its trailing slash, with no patch applied.
    const HostileArchiveCase plain = {
        "plain", "entry('good/second.bin', bytes(range(256)) * 64)\nentry('good/sub/', b'')", "", ""};
    MakeArchive(plain, Path("plain.zip"));
    const fs::path target = Path("out");
    // Called without limits, so the defaults must admit this archive. The checks below read what
    // it extracted, hence the ASSERT.
    ASSERT_TRUE(DeflatedArchive::Extract(Path("plain.zip").string(), target.string()));
    EXPECT_EQ(ReadFile(target / "good/first.txt"), "first");
    // The same 16384 bytes as `bytes(range(256)) * 64` in the build line, so the two must change
    // together.
    std::string expected;
    for (int round = 0; round < 64; ++round)
        for (int value = 0; value < 256; ++value)
            expected.push_back(static_cast<char>(value));
    EXPECT_EQ(ReadFile(target / "good/second.bin"), expected);
    // No file lies in good/sub, so the folder can only come from its own entry.
    EXPECT_TRUE(fs::is_directory(target / "good/sub"));
}

} // namespace
