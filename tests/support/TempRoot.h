#pragma once

// Tests never reach the real home folder: every special folder is re-rooted
// under TAVORIN_ROOT, and these helpers point it at a fresh temporary folder.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Velkaro::Testing
{

// A fresh folder under the system's temporary folder, named
// "<prefix>-XXXXXX", set as TAVORIN_ROOT for the scope. At the end the
// previous TAVORIN_ROOT (or its absence) is put back and the folder is
// removed with everything in it.
class TempRoot
{
public:
    explicit TempRoot(const std::string& prefix = "tavorin")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary TAVORIN_ROOT");
        mPath = pattern;
        if (const char* old = ::getenv("TAVORIN_ROOT"))
            mOldRoot = old;
        ::setenv("TAVORIN_ROOT", mPath.c_str(), 1);
    }

    ~TempRoot()
    {
        if (mOldRoot)
            ::setenv("TAVORIN_ROOT", mOldRoot->c_str(), 1);
        else
            ::unsetenv("TAVORIN_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::filesystem::path& GetPath() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
    std::optional<std::string> mOldRoot;
};

// One TempRoot for the whole test program, made on first use (before any
// singleton reads the special folders) and removed when the program exits.
inline const std::filesystem::path& ProgramTempRoot(const std::string& prefix = "tavorin")
{
    static const std::filesystem::path root = [&prefix]
    {
        // Kept on the heap: the exit handler runs after function statics are
        // gone.
        static TempRoot* const program = new TempRoot(prefix);
        std::atexit([] { delete program; });
        return program->GetPath();
    }();
    return root;
}

// Points the system's temporary folder (TMPDIR) at a fresh folder
// "<prefix>-XXXXXX" inside it for the rest of the program, and removes that
// folder with everything in it when the program exits: a scratch folder a
// case leaves behind (one re-created after its removal by an object that
// resolved its path before, one of a case that failed half-way) goes with
// it. Child processes inherit it. Call once, before any other exit handler
// is registered, so that it runs after them.
inline void UseProgramScratchFolder(const std::string& prefix)
{
    static std::string scratch;
    if (!scratch.empty())
        return;
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create the program's scratch folder");
    scratch = pattern;
    ::setenv("TMPDIR", scratch.c_str(), 1);
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        });
}

} // namespace Velkaro::Testing
