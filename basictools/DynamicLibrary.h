#pragma once

#include <string>
#include <vector>

// One shared library or bundle loaded at run time. Owns its handle: Close
// and the destructor release it. Used by one thread at a time; the owner
// keeps it for as long as functions resolved from it are in use. Loader-mode
// diagnostics stay in the record (GetLastError); bundle-mode lookups print
// theirs on standard output; nothing here logs.
//
// A bundle is a folder in the platform's bundle layout: the binary of
// "/x/Name.ext" is "/x/Name.ext/Contents/x86_64-linux/Name.so".
class DynamicLibrary
{
public:
    // System library names tried after the maker's own folder.
    static constexpr const char* kSndFileSystemName = "libsndfile.so.1";
    static constexpr const char* kSqliteSystemName = "libsqlite3.so.0";

    DynamicLibrary() = default;
    ~DynamicLibrary();

    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens path with lazy binding. An absolute path is opened as it is; a bare
    // library name (no "/") is searched by the system loader; a relative path
    // holding a "/" is refused, since it would resolve against the working
    // folder. In bundle mode path names the bundle folder, which must be
    // absolute; a failure there leaves no error text. A handle already held
    // is not released: Close first.
    bool Load(const std::string& path, bool asBundle = false);

    // Tries each candidate with Load in order until one opens (the maker's
    // folder first, then the system name). On failure the error text lists
    // every candidate's error, one per line.
    bool LoadFirstOf(const std::vector<std::string>& candidates);

    // Address of the exported symbol, or null with the loader's message kept
    // in the error text. In bundle mode, with callBundleEntry, the bundle's
    // "bundleEntry" is called first (on every such call) with the bundle's
    // handle: absent, the lookup goes on; answering false, the bundle is
    // released and the result is null. A missing symbol is printed there and
    // leaves the error text as it was.
    void* GetFunction(const std::string& name, bool callBundleEntry = true);

    void Close();

    const std::string& GetLastError() const noexcept { return mError; }
    void* GetHandle() const noexcept { return mHandle; }
    bool IsBundle() const noexcept { return mIsBundle; }
    bool IsLoaded() const noexcept { return mHandle != nullptr; }

private:
    void* GetBundleFunction(const std::string& name, bool callBundleEntry);

    void* mHandle = nullptr;
    bool mIsBundle = false;
    std::string mError;
};
