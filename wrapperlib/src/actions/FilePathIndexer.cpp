/*
 * Keeps tables of folder names whose entries can hang below entries of a parent table, stores them
 * as bytes and splits a full path into a known root and the rest. AddPath and SetPath normalise a
 * name as text before storing it; ReconstructPath climbs the parent links to rebuild a full path,
 * and SplitIndexedPath compares a path with each rebuilt root after CanonicalPath has resolved it
 * on disk. Tables find each other by indexer id within the set passed in, which owns them. An
 * entry with an empty name counts as free.
 */
#include "wrapperlib/src/actions/FilePathIndexer.h"

#include "wrapperlib/interfaces/PortableBinaryArchive.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Velkaro::WrapperLib
{

namespace
{

namespace Archive = PortableBinaryArchive;
namespace fs = std::filesystem;

// The samples manager's source is named in these lines: the tables are its.
constexpr const char* kIndexerLogSource = "wrapperlib/src/actions/SamplesManager";

// Clearing the whole field first ends the name with a zero and leaves no bytes of a longer old
// name, which SerialiseIndexer would write out, as it stores all 260. A name over 259 bytes is
// cut.
void CopyIndexerName(FilePathIndexer::PathNode& node, const std::string& name)
{
    std::memset(node.mName, 0, FilePathIndexer::PathNode::kNameBytes);
    const std::size_t kept = std::min(name.size(), FilePathIndexer::PathNode::kNameBytes - 1);
    std::memcpy(node.mName, name.data(), kept);
}

// A status error counts as absent, so CanonicalPath moves on to the parent folder instead of
// throwing.
bool IndexerPathExists(const std::string& path)
{
    std::error_code error;
    const auto status = fs::status(path, error);
    return !error && fs::exists(status);
}

} // namespace

std::string FilePathIndexer::PathNode::GetName() const
{
    return std::string(mName, ::strnlen(mName, kNameBytes));
}

FilePathIndexer::FilePathIndexer(std::int32_t indexerId, std::int32_t parentIndexerId, std::int32_t capacity)
    : mIndexerId(indexerId), mParentIndexerId(parentIndexerId),
      mCapacity(capacity > 0 ? capacity : kDefaultCapacity), mEntries(static_cast<std::size_t>(mCapacity))
{
}

FilePathIndexer::FilePathIndexer(const void* bytes, std::size_t count) : mEntries(kDefaultCapacity)
{
    // ReadStored may throw halfway. Header fields read by then are kept, while mEntries still
    // holds its sixteen free entries, because the stored list replaces it only at the very end.
    try
    {
        ReadStored(bytes, count);
    }
    catch (const Archive::Error& error)
    {
        GetLogger().Log(
            "parameters", CLog::Error,
            "[FILE PATH INDEXER]: Unable to deserialize indexer data, boost exception: ", error.what());
    }
    catch (const std::exception& error)
    {
        GetLogger().Log(
            "parameters", CLog::Error,
            "[FILE PATH INDEXER]: Unable to deserialize indexer data with error : ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("parameters", CLog::Error, "[FILE PATH INDEXER]: Unable to deserialize indexer data");
    }
    // Whatever was read, the table is consistent before anyone walks it.
    mCapacity = static_cast<std::int32_t>(mEntries.size());
    const std::int32_t most = std::min<std::int32_t>(kMaxPathCount, mCapacity);
    mPathCount = std::clamp(mPathCount, 0, most);
}

// Reads the fields in exactly the order and widths SerialiseIndexer writes them; a change to one
// needs the same change in the other.
void FilePathIndexer::ReadStored(const void* bytes, std::size_t count)
{
    Archive::Reader reader(bytes, count);
    reader.ReadPreamble();
    mPathCount = static_cast<std::int32_t>(reader.ReadInteger(4));
    mIndexerId = static_cast<std::int32_t>(reader.ReadInteger(4));
    mParentIndexerId = static_cast<std::int32_t>(reader.ReadInteger(4));
    mCapacity = static_cast<std::int32_t>(reader.ReadInteger(4));
    reader.ReadPreamble();
    // Two entries, for example, need at least 2 x 261 = 522 remaining bytes. The sign and the
    // upper limit are tested first, so the product cannot overflow.
    const std::int64_t entryCount = reader.ReadInteger(8);
    // Each stored entry takes at least 261 bytes: a count the bytes cannot
    // hold is refused before anything is allocated for it.
    if (entryCount < 0 || entryCount > kMaxStoredEntries ||
        static_cast<std::uint64_t>(entryCount) * (PathNode::kNameBytes + 1) > reader.GetRemaining())
        throw Archive::Error("input stream error");
    // The value is dropped, but it has to be read to reach the entries; SerialiseIndexer writes 0
    // in this place.
    reader.ReadInteger(4);
    std::vector<PathNode> entries(static_cast<std::size_t>(entryCount));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // The preamble stands before the first entry only, and an empty list has none.
        if (i == 0)
            reader.ReadPreamble();
        entries[i].mParentEntry = static_cast<std::int32_t>(reader.ReadInteger(4));
        reader.ReadRaw(entries[i].mName, PathNode::kNameBytes);
        // The raw bytes may hold no terminator, so the last one is forced to zero.
        entries[i].mName[PathNode::kNameBytes - 1] = '\0';
    }
    mEntries = std::move(entries);
}

std::string FilePathIndexer::SerialiseIndexer() const
{
    Archive::Writer writer;
    writer.WritePreamble();
    writer.WriteInteger(mPathCount);
    writer.WriteInteger(mIndexerId);
    writer.WriteInteger(mParentIndexerId);
    writer.WriteInteger(mCapacity);
    writer.WritePreamble();
    // The cast gives the count the eight bytes ReadStored expects, unlike the four-byte fields
    // around it.
    writer.WriteInteger(static_cast<std::int64_t>(mEntries.size()));
    writer.WriteInteger(0);
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        if (i == 0)
            writer.WritePreamble();
        writer.WriteInteger(mEntries[i].mParentEntry);
        writer.WriteRaw(mEntries[i].mName, PathNode::kNameBytes);
    }
    return writer.GetBytes();
}

std::string FilePathIndexer::JoinPaths(const std::string& first, const std::string& second)
{
    if (second.empty())
        return first;
    if (first.empty())
        return second;
    // A leading slash in second does not make it replace first, as the append of std::filesystem
    // would: "a" and "/b" give "a/b".
    if (first.back() == '/' || second.front() == '/')
        return first.back() == '/' && second.front() == '/' ? first + second.substr(1) : first + second;
    return first + "/" + second;
}

// Works on the text alone and never asks the file system, so links are not followed.
// "/a/./b//../c" becomes "/a/c" and "../x" stays as it is. A relative path that cancels out gives
// an empty string, or "." when it began with ".".
std::string FilePathIndexer::NormalisePath(const std::string& path)
{
    if (path.empty())
        return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string> parts;
    bool startsWithDot = false;
    std::size_t at = 0;
    bool firstComponent = true;
    // The bound includes the size, so a trailing slash yields one last empty part, which is
    // ignored.
    while (at <= path.size())
    {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        if (firstComponent && !absolute && part == ".")
            startsWithDot = true;
        if (!part.empty())
            firstComponent = false;
        if (part == "..")
        {
            // A ".." removes a real folder name only; after another ".." it is kept, so "../.."
            // stays two levels up.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            // Above the root there is nothing: "/.." is "/".
            else if (!absolute)
                parts.push_back("..");
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        at = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        result += (i == 0 ? "" : "/") + parts[i];
    if (result.empty() && startsWithDot)
        return ".";
    return result;
}

// Cuts the path into the longest leading part that exists, which is resolved on disk, and a rest
// that is only tidied as text. If just /data exists and links to /mnt/d, /data/kits/new.wav splits
// into /data and kits/new.wav and gives /mnt/d/kits/new.wav.
std::string FilePathIndexer::CanonicalPath(const std::string& path)
{
    std::string head = path;
    std::string tail;
    while (!head.empty() && !IndexerPathExists(head))
    {
        const fs::path asPath(head);
        std::string last = asPath.filename().string();
        // A trailing slash leaves an empty file name; the "." standing in for it is dropped by
        // NormalisePath below.
        tail = JoinPaths(last.empty() ? std::string(".") : last, tail);
        const std::string parent = asPath.parent_path().string();
        // The parent of a root is the root itself, so without this exit an unreachable root would
        // loop forever.
        if (parent == head)
            break;
        head = parent;
    }
    tail = NormalisePath(tail);
    std::error_code error;
    if (!head.empty() && IndexerPathExists(head))
    {
        const fs::path canonical = fs::canonical(fs::absolute(head, error), error);
        if (!error)
            return JoinPaths(canonical.string(), tail);
    }
    // Reached when no part exists or resolving failed. An empty path stays empty, and a relative
    // rest is placed below the current folder.
    if (tail.empty() || tail.front() == '/')
        return tail;
    const fs::path cwd = fs::canonical(fs::current_path(error), error);
    return JoinPaths(cwd.string(), tail);
}

// Compares exactly and gives the first match, so callers pass a normalised name. An empty name
// finds the first free entry, which is how AddPath picks its place.
std::int32_t FilePathIndexer::FindEntry(const FilePathIndexer& table, const std::string& name)
{
    if (name.size() > kMaxFindLength)
        return -1;
    for (std::size_t i = 0; i < table.mEntries.size(); ++i)
        if (table.mEntries[i].GetName() == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The set keeps ownership: the pointer is good only while the set holds that table. With duplicate
// ids the first one wins.
FilePathIndexer* FilePathIndexer::FindTable(const Set& set, std::int32_t indexerId)
{
    for (const auto& table : set)
        if (table != nullptr && table->mIndexerId == indexerId)
            return table.get();
    return nullptr;
}

// Go by the return value: outIndex becomes -1 for an overlong path or a full count, but is left
// untouched when the table is unknown or no entry is free.
bool FilePathIndexer::AddPath(Set& set, std::int32_t indexerId, const std::string& path,
                              std::int32_t& outIndex, std::int32_t parentEntry)
{
    FilePathIndexer* table = FindTable(set, indexerId);
    if (table == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "Unable to find indexer with id ", indexerId,
                        kIndexerLogSource, __LINE__);
        return false;
    }
    if (path.size() > kMaxAddLength || table->mPathCount >= kMaxPathCount)
    {
        outIndex = -1;
        return false;
    }
    const std::string normal = NormalisePath(path);
    const std::int32_t existing = FindEntry(*table, normal);
    // The same name under the same parent is reused without raising the count; under another
    // parent it is a different folder and gets its own entry.
    if (existing != -1 && table->mEntries[static_cast<std::size_t>(existing)].mParentEntry == parentEntry)
    {
        outIndex = existing;
        return true;
    }
    const std::int32_t free = FindEntry(*table, std::string());
    if (free == -1)
        return false;
    PathNode& node = table->mEntries[static_cast<std::size_t>(free)];
    CopyIndexerName(node, normal);
    node.mParentEntry = parentEntry;
    outIndex = free;
    ++table->mPathCount;
    return true;
}

bool FilePathIndexer::SetPath(Set& set, std::int32_t indexerId, std::int32_t index, const std::string& path,
                              std::int32_t parentEntry)
{
    FilePathIndexer* table = FindTable(set, indexerId);
    if (table == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "Unable to find indexer with id ", indexerId,
                        kIndexerLogSource, __LINE__);
        return false;
    }
    // Only entries below the path count can be replaced: with a count of 3, index 2 is accepted
    // and 3 refused. New ones go through AddPath.
    if (index < 0 || path.size() > kMaxSetLength || index >= table->mPathCount ||
        static_cast<std::size_t>(index) >= table->mEntries.size())
        return false;
    if (path.empty())
        table->mPathCount = std::max(0, table->mPathCount - 1);
    PathNode& node = table->mEntries[static_cast<std::size_t>(index)];
    CopyIndexerName(node, NormalisePath(path));
    node.mParentEntry = parentEntry;
    return true;
}

// Climbs from the entry to its root, putting each name in front of what is gathered so far:
// "drums" with parent entry 0, where the parent table holds "/lib", gives "/lib/drums". outPath is
// written only on status 0.
int FilePathIndexer::ReconstructPath(const Set& set, const FilePathIndexer& start, std::int32_t index,
                                     std::string& outPath)
{
    if (index < 0 || index >= start.mPathCount || static_cast<std::size_t>(index) >= start.mEntries.size())
        return 3;
    std::string accumulated;
    const FilePathIndexer* table = &start;
    std::int32_t entry = index;
    // A chain longer than the set has tables loops back on itself.
    for (std::size_t links = 0; links <= set.size(); ++links)
    {
        // The entry is in range here: the first was tested above the loop, later ones just before
        // they are taken at its end.
        const PathNode& node = table->mEntries[static_cast<std::size_t>(entry)];
        accumulated = JoinPaths(node.GetName(), accumulated);
        if (accumulated.size() > kMaxReconstructedLength)
            return 3;
        if (node.mParentEntry == -1)
        {
            // A root without a name is a free entry, and the gathered text would lack its
            // beginning.
            if (node.mName[0] == '\0')
                return 3;
            outPath = accumulated;
            return 0;
        }
        if (table->mParentIndexerId == -1)
            return 8;
        const FilePathIndexer* parent = FindTable(set, table->mParentIndexerId);
        if (parent == nullptr)
            return 2;
        if (node.mParentEntry < 0 || node.mParentEntry >= parent->mPathCount ||
            static_cast<std::size_t>(node.mParentEntry) >= parent->mEntries.size())
            return 3;
        entry = node.mParentEntry;
        table = parent;
    }
    return 2;
}

// Roots are resolved on disk but path is compared as given, so the caller should pass a canonical
// path. The first matching entry wins, not the longest: with /a at 0 and /a/b at 1, /a/b/c gives
// root /a, rest b/c and index 0.
bool FilePathIndexer::SplitIndexedPath(const Set& set, const FilePathIndexer& table, const std::string& path,
                                       std::string& outRoot, std::string& outRelative, std::int32_t& outIndex)
{
    for (std::int32_t i = 0; i < table.mPathCount; ++i)
    {
        std::string rebuilt;
        if (ReconstructPath(set, table, i, rebuilt) != 0)
        {
            GetLogger().Log("internal", CLog::Error, "Unable to reconstruct path ", i, " for indexer ",
                            table.mIndexerId, kIndexerLogSource, __LINE__);
            // One broken entry must not hide the later ones, so the search goes on.
            continue;
        }
        const std::string root = CanonicalPath(rebuilt);
        // A root matches a whole leading folder only: /a/b holds /a/b/c,
        // never /a/bc.
        if (root.empty() || path.size() < root.size() || path.compare(0, root.size(), root) != 0 ||
            (path.size() > root.size() && root.back() != '/' && path[root.size()] != '/'))
            continue;
        outRoot = root;
        // A path equal to the root leaves an empty rest with a valid index; no match is told apart
        // by index -1.
        outRelative = path.substr(root.size());
        if (!outRelative.empty() && outRelative.front() == '/')
            outRelative.erase(0, 1);
        outIndex = i;
        return true;
    }
    outRoot.clear();
    outRelative = path;
    outIndex = -1;
    return false;
}

// Counts the parent links that can be followed: 0 for a table without parent, 1 for its child. The
// set size bounds the count, so a cycle ends too.
int FilePathIndexer::IndexerDepth(const Set& set, const FilePathIndexer& table)
{
    int depth = 0;
    const FilePathIndexer* current = &table;
    while (current->mParentIndexerId != -1 && static_cast<std::size_t>(depth) < set.size())
    {
        const FilePathIndexer* parent = FindTable(set, current->mParentIndexerId);
        if (parent == nullptr)
            break;
        ++depth;
        current = parent;
    }
    return depth;
}

} // namespace Velkaro::WrapperLib
