#pragma once

// The plug-in object over the fixture instrument, with an actions file
// written by the test into a scratch TAVORIN_ROOT and built for slot 0.

#include "support/LogCapture.h"
#include "vst3/ControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

namespace Velkaro::Testing
{

class ActionsFixture
{
public:
    ActionsFixture()
        : mRoot("actions"), mLog(mRoot.GetPath(), "LogInRelease 1\ninternal debug\ndescription debug\n")
    {
        mHandle = std::make_unique<ControllerHandle>(true);
    }

    // Writes name (relative to the scratch root) and answers its full path.
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = mRoot.GetPath() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Makes text slot 0's actions file and builds it.
    void Build(const std::string& text)
    {
        WriteFile("fixture.xml", "<rootnode/>");
        WriteFile("fixture_actions.xml", text);
        Controller().SetXMLDescriptionFiles((mRoot.GetPath() / "fixture.xml").string());
        Controller().CreateAndAddAllParamActions(0, std::string());
    }

    // Builds and answers the exception's text, "" when nothing was thrown.
    std::string BuildError(const std::string& text)
    {
        try
        {
            Build(text);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }

    // Slot 1's actions file (body inside its rootnode) built; the error's
    // text, "" when nothing was thrown.
    std::string BuildPartSlot(const std::string& body)
    {
        const std::string path = WriteFile("part_actions.xml", "<rootnode>" + body + "</rootnode>");
        const std::string base = (std::filesystem::path(path).parent_path() / "part").string();
        try
        {
            Controller().CreateAndAddAllParamActions(1, base);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }

    WrapperLib::BaseController& Controller() { return *mHandle->controller; }
    std::vector<std::unique_ptr<WrapperLib::IParamAction>>& Actions()
    {
        return Controller().GetSlotActions(0).mParamActions;
    }
    float Value(std::uint32_t id) { return Controller().GetParamValue(id); }
    void Set(std::uint32_t id, float value, std::uint32_t origin = 2)
    {
        WrapperLib::ParamValue v(value);
        Controller().SetParamValue(origin, id, v);
    }
    bool Logged(const std::string& category, const std::string& level, const std::string& piece) const
    {
        return mLog.Contains(category, level, piece);
    }
    // A line of the category and level (by name) whose text matches pattern.
    bool LoggedMatching(const std::string& category, const std::string& level,
                        const std::regex& pattern) const
    {
        for (const std::string& line : mLog.GetLines())
            if (line.find(" | " + category + " ") != std::string::npos &&
                line.find(" | " + level + " ") != std::string::npos && std::regex_search(line, pattern))
                return true;
        return false;
    }
    std::size_t ListenerCount(std::uint32_t id)
    {
        std::size_t count = 0;
        for (auto& action : Actions())
            if (Controller().FindParameter(id)->HasListener(action.get()))
                ++count;
        return count;
    }

private:
    TempRoot mRoot;
    LogCapture mLog;
    std::unique_ptr<ControllerHandle> mHandle;
};

} // namespace Velkaro::Testing
