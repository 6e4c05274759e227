#pragma once

#include <string>

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace wrapperlib_test
{

// The log lines written while it lives, under a configuration that enables
// the given categories ("category level" lines), in a private TAVORIN_ROOT.
class LogLines
{
public:
    explicit LogLines(const std::string& categories)
        : mRoot("tavorin-wrapperlog"), mCapture(mRoot.GetPath(), "LogInRelease 1\n" + categories)
    {
    }

    bool Contains(const std::string& category, const std::string& level, const std::string& piece) const
    {
        return mCapture.Contains(category, level, piece);
    }
    bool ContainsText(const std::string& piece) const
    {
        for (const std::string& line : mCapture.GetLines())
            if (line.find(piece) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> GetLines() const { return mCapture.GetLines(); }
    void Clear() { mCapture.Clear(); }

private:
    Velkaro::Testing::TempRoot mRoot;
    Velkaro::Testing::LogCapture mCapture;
};

} // namespace wrapperlib_test
