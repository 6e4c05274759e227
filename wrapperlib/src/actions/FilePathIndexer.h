#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// A small table of known folders kept in a data parameter, so that a user
// sample can be stored relative to one of its entries and stays valid when
// the folders live elsewhere on another machine. An entry holds a complete
// path (a root, parent entry -1) or a path relative to an entry of the
// parent table; a full path is rebuilt by joining names along that chain.
//
// Stored tables come from presets, states and bundles, so a table read from
// bytes is made consistent before anyone walks it: at most 4096 entries,
// every name terminated, the path count inside 0..min(16, entries), and the
// capacity equal to the entry count. Walks over parent links stop after as
// many links as there are tables (a cycle ends as "no parent").
class FilePathIndexer
{
public:
    struct PathNode
    {
        static constexpr std::size_t kNameBytes = 260;
        std::int32_t mParentEntry = -1;
        char mName[kNameBytes] = {};
        std::string GetName() const;
    };
    using Set = std::vector<std::unique_ptr<FilePathIndexer>>;

    static constexpr std::int32_t kDefaultCapacity = 16;
    // Adding stops at this many paths, whatever the capacity.
    static constexpr std::int32_t kMaxPathCount = 16;
    static constexpr std::size_t kMaxAddLength = 258;
    static constexpr std::size_t kMaxSetLength = 259;
    static constexpr std::size_t kMaxFindLength = 260;
    // Beyond this a stored entry list is refused: a table is a few kB.
    static constexpr std::int64_t kMaxStoredEntries = 4096;
    // A rebuilt path longer than this is refused (status 3) rather than
    // grown without end through long chains.
    static constexpr std::size_t kMaxReconstructedLength = 4096;

    // Capacity 0 or less becomes 16.
    FilePathIndexer(std::int32_t indexerId, std::int32_t parentIndexerId, std::int32_t capacity);
    // Reads a stored form; failures are logged ("parameters", error) and
    // leave what was read (indexer id -1 when nothing could be).
    FilePathIndexer(const void* bytes, std::size_t count);
    virtual ~FilePathIndexer() = default;

    FilePathIndexer(const FilePathIndexer&) = default;
    FilePathIndexer& operator=(const FilePathIndexer&) = default;

    std::int32_t GetPathCount() const noexcept { return mPathCount; }
    std::int32_t GetIndexerId() const noexcept { return mIndexerId; }
    std::int32_t GetParentIndexerId() const noexcept { return mParentIndexerId; }
    std::int32_t GetCapacity() const noexcept { return mCapacity; }
    const std::vector<PathNode>& GetEntries() const noexcept { return mEntries; }

    // The stored form: the table in the portable binary archive, header included.
    std::string SerialiseIndexer() const;

    // --- path algorithms over a table set ---------------------------------
    static std::string NormalisePath(const std::string& path);
    static std::string CanonicalPath(const std::string& path);
    // The usual append: one "/" between, none doubled.
    static std::string JoinPaths(const std::string& first, const std::string& second);
    static std::int32_t FindEntry(const FilePathIndexer& table, const std::string& name);
    static FilePathIndexer* FindTable(const Set& set, std::int32_t indexerId);
    static bool AddPath(Set& set, std::int32_t indexerId, const std::string& path, std::int32_t& outIndex,
                        std::int32_t parentEntry);
    static bool SetPath(Set& set, std::int32_t indexerId, std::int32_t index, const std::string& path,
                        std::int32_t parentEntry);
    // 0, or the status 2 (no parent table), 3 (bad entry) or 8 (entry names
    // a parent but the table has none).
    static int ReconstructPath(const Set& set, const FilePathIndexer& table, std::int32_t index,
                               std::string& outPath);
    static bool SplitIndexedPath(const Set& set, const FilePathIndexer& table, const std::string& path,
                                 std::string& outRoot, std::string& outRelative, std::int32_t& outIndex);
    static int IndexerDepth(const Set& set, const FilePathIndexer& table);

private:
    void ReadStored(const void* bytes, std::size_t count);

    std::int32_t mPathCount{0};
    std::int32_t mIndexerId{-1};
    std::int32_t mParentIndexerId{-1};
    std::int32_t mCapacity{kDefaultCapacity};
    std::vector<PathNode> mEntries;
};

} // namespace Velkaro::WrapperLib
