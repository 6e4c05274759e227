#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <set>
#include <string>

namespace Poco::Zip
{
class Compress;
}

namespace Velkaro
{

struct DeflatedArchiveWriteOptions
{
    // Every entry dated 1980-01-01 00:00, so that the same files always
    // give the same bytes; otherwise files keep their modification time
    // and streamed entries get the current time.
    bool mFixedTime = false;
    // Bytes the caller expects to add in all; past the 32-bit fields of
    // the format the archive is written with ZIP64 records. WriteFolder
    // computes it itself.
    uint64_t mExpectedBytes = 0;
    // The level entries are deflated at. Every inflater reads them all, and
    // the entries' flags say which was used.
    enum class Level
    {
        // zlib's maximum (9).
        Maximum,
        // zlib's default (6): several times faster on large folders for a
        // few percent more bytes.
        Default,
        // zlib's fastest (1): about twice as fast again, for a fifth more
        // bytes; for archives that are written as often as they are read.
        Fastest,
    };
    Level mLevel = Level::Maximum;
};

// What DeflatedArchive::Extract accepts at most; the directory is checked against both
// before anything is inflated.
struct DeflatedArchiveReadLimits
{
    uint64_t mMaxEntries = 20000;
    uint64_t mMaxTotalBytes = uint64_t(2) << 30; // declared uncompressed size of all entries
};

// Writes and reads ZIP archives whose entries are deflated, at the maximum
// level unless the options ask for the default one (empty files are stored,
// as other tools expect). Stored-only preset bundles stay with ZipFile.
//
// Writing: Create, then AddFile / AddDirectory any number of times, then
// Commit. The archive is written to a temporary file beside the target and
// renamed over it only when complete, so a failed or abandoned write leaves
// the target as it was and no temporary file behind. A failed AddFile or
// AddDirectory drops the whole archive (Commit then returns false): a
// half-made bundle is never committed. WriteFolder does all of it for one
// folder.
//
// Reading: Extract checks the whole directory of the archive before it
// writes anything, then inflates every entry into a folder it creates.
//
// Every failure logs one line under "common" and returns false; no
// exception leaves this class. One thread at a time.
class DeflatedArchive
{
public:
    using WriteOptions = DeflatedArchiveWriteOptions;
    using ReadLimits = DeflatedArchiveReadLimits;

    DeflatedArchive();
    // Abandons an archive that was created and not committed.
    ~DeflatedArchive();

    DeflatedArchive(const DeflatedArchive&) = delete;
    DeflatedArchive& operator=(const DeflatedArchive&) = delete;

    // Starts an archive that Commit will place at archivePath. False when one
    // is already open or the temporary file cannot be created.
    bool Create(const std::string& archivePath, const WriteOptions& options = {});

    // Adds the whole stream, from its current position to its end, under
    // name ("folder/file.ext", '/' separated, relative). A name already in
    // the archive is refused.
    bool AddFile(const std::string& name, std::istream& content);

    // Adds every file and folder under folder, each named by its path
    // relative to folder behind prefix (empty, or ending in '/'), in byte
    // order of the names. Refuses links and special files rather than follow
    // or drop them silently.
    bool AddDirectory(const std::string& folder, const std::string& prefix = "");

    // Finishes the archive and renames it over the target.
    bool Commit();

    // Drops the archive being written and its temporary file.
    void Abandon();

    // Create + AddDirectory(folder) + Commit.
    static bool WriteFolder(const std::string& folder, const std::string& archivePath,
                            WriteOptions options = {});

    // Inflates the archive into folder, which must not exist yet (its parent
    // must). Refused before anything is written: names that are absolute,
    // hold "..", a backslash or a drive letter; links and devices; repeated
    // names; more entries or more declared bytes than the limits; encrypted
    // entries; a directory that does not match the local headers. An entry
    // that inflates to more or fewer bytes than it declares, or with a wrong
    // CRC, fails the extraction. On any failure the folder is removed.
    static bool Extract(const std::string& archivePath, const std::string& folder,
                        const ReadLimits& limits = {});

private:
    bool Fail(const std::string& message);

    std::string mArchivePath;
    std::string mTemporaryPath;
    WriteOptions mOptions;
    std::unique_ptr<std::ofstream> mOutput;
    std::unique_ptr<Poco::Zip::Compress> mCompress;
    // Names added so far: Poco would write a repeated name as a second local
    // header that its directory then forgets, a broken archive.
    std::set<std::string> mNames;
};

} // namespace Velkaro
