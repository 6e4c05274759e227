#pragma once

// A host may set a numeric locale whose decimal point is a comma before it
// loads the plug-in. This scope makes one for the test: the system's own
// German locale when it is installed, else one compiled with localedef into a
// temporary folder (LOCPATH) once per program. Active() tells whether printf now writes 0.5 as
// "0,5"; a test that needs it skips when no such locale could be made. The
// previous locale and LOCPATH are put back at the end.

#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>
#include <system_error>

namespace Velkaro::Testing
{

class CommaLocale
{
public:
    CommaLocale() : mPrevious(std::setlocale(LC_ALL, nullptr))
    {
        if (const char* old = ::getenv("LOCPATH"))
            mOldLocPath = old;
        if (std::setlocale(LC_ALL, kName) == nullptr)
        {
            const std::string& folder = CompiledFolder();
            if (!folder.empty())
            {
                ::setenv("LOCPATH", folder.c_str(), 1);
                std::setlocale(LC_ALL, kName);
            }
        }
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        mActive = std::string(probe) == "0,5";
        if (!mActive)
            Restore();
    }

    ~CommaLocale()
    {
        if (mPreviousGlobal)
            std::locale::global(*mPreviousGlobal);
        if (mActive)
            Restore();
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return mActive; }

    // Makes the locale the global one of the C++ streams too, as a host that
    // calls std::locale::global does; put back at the end.
    void AlsoForStreams()
    {
        if (mActive && !mPreviousGlobal)
            mPreviousGlobal = std::locale::global(std::locale(kName));
    }

    static constexpr const char* kSkipMessage =
        "no locale with a decimal comma is installed and none could be made with localedef";

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    // The locale compiled once per test program into a temporary folder,
    // removed as the program ends; empty when it could not be made.
    struct Compiled
    {
        Compiled()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-locale-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr)
                return;
            mFolder = pattern;
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + mFolder + "/" + kName + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                mUsable = false;
        }
        ~Compiled()
        {
            if (mFolder.empty())
                return;
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored);
        }
        std::string mFolder;
        bool mUsable = true;
    };

    static const std::string& CompiledFolder()
    {
        static const Compiled compiled;
        static const std::string none;
        return compiled.mUsable ? compiled.mFolder : none;
    }

    void Restore()
    {
        std::setlocale(LC_ALL, mPrevious.c_str());
        if (mOldLocPath)
            ::setenv("LOCPATH", mOldLocPath->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }

    std::string mPrevious;
    std::optional<std::string> mOldLocPath;
    std::optional<std::locale> mPreviousGlobal;
    bool mActive = false;
};

} // namespace Velkaro::Testing
