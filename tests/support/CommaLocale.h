#pragma once

// A host may set a numeric locale whose decimal point is a comma before it
// loads the plug-in. This scope makes one for the test: the system's own
// German locale when it is installed, else one compiled with localedef into a
// temporary folder (LOCPATH). Active() tells whether printf now writes 0.5 as
// "0,5"; a test that needs it skips when no such locale could be made. The
// previous locale and LOCPATH are put back at the end.

#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
        if (std::setlocale(LC_ALL, kName) == nullptr && Compile())
            std::setlocale(LC_ALL, kName);
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        mActive = std::string(probe) == "0,5";
        if (!mActive)
            Restore();
    }

    ~CommaLocale()
    {
        if (mActive)
            Restore();
        if (!mFolder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored);
        }
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return mActive; }

    static constexpr const char* kSkipMessage =
        "no locale with a decimal comma is installed and none could be made with localedef";

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    bool Compile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-locale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return false;
        mFolder = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + mFolder + "/" + kName + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        ::setenv("LOCPATH", mFolder.c_str(), 1);
        return true;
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
    std::string mFolder;
    bool mActive = false;
};

} // namespace Velkaro::Testing
