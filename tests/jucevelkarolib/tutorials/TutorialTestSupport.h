#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/NullUndoSystem.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace TutorialTest
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::TutorialAction;

// The edit history as far as a tutorial touches it: recording on or off and
// how often it was cleared.
class RecordingUndo final : public Velkaro::Testing::NullUndoSystem
{
public:
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    void ClearHistory() override { ++mClears; }

    bool mEnabled = true;
    int mClears = 0;
};

// A preset manager with preferences in memory, an edit history, and loads
// that are recorded by preset name instead of reaching parameters.
class TutorialPresetManager : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    bool GetFloatPreference(const std::string& name, float& value) const override
    {
        const auto found = mPreferences.find(name);
        if (found == mPreferences.end())
            return false;
        value = found->second;
        return true;
    }
    void SetFloatPreference(const std::string& name, bool save, float value) override
    {
        mPreferences[name] = value;
        if (save)
            ++mSaves;
    }
    Velkaro::WrapperLib::IUndoSystem* GetUndoSystem() const override { return &mUndo; }
    bool Load(Velkaro::JuceVelkaroLib::PresetData& preset, int slot) override
    {
        mLoads.push_back(preset.mId.mName + "@" + std::to_string(slot));
        return true;
    }

    std::map<std::string, float> mPreferences;
    int mSaves = 0;
    std::vector<std::string> mLoads;
    mutable RecordingUndo mUndo;
};

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture folder of this program's tutorials tests.
inline fs::path FixturesFolder()
{
    return fs::path(TAVORIN_TEST_DATA_DIR) / "tutorials" / "fixtures";
}

// A message popup named prefix + "MessagePopup", with the children the
// popup looks up.
inline std::string MessagePopupXml(const std::string& prefix, int y)
{
    const std::string name = prefix + "MessagePopup";
    return "<message-popup title=\"" + name + "\" x=\"100\" y=\"" + std::to_string(y) +
           "\" w=\"300\" h=\"150\">"
           "<button title=\"" +
           name +
           " Title\" x=\"0\" y=\"0\" w=\"300\" h=\"20\"/>"
           "<smartcomponent title=\"" +
           name +
           " Message\" x=\"0\" y=\"30\" w=\"300\" h=\"60\"/>"
           "<button title=\"" +
           name +
           " Buttons 1\" x=\"0\" y=\"100\" w=\"90\" h=\"20\"/>"
           "<button title=\"" +
           name +
           " Buttons 2\" x=\"100\" y=\"100\" w=\"90\" h=\"20\"/>"
           "<button title=\"" +
           name +
           " Buttons 3\" x=\"200\" y=\"100\" w=\"90\" h=\"20\"/>"
           "</message-popup>";
}

} // namespace TutorialTest
