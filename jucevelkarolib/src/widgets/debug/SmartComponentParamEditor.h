#pragma once

#include <map>
#include <string>

#include "jucevelkarolib/src/widgets/debug/DebugToolbarComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The debug toolbar's parameter tool: for the target's current parameter it
// shows the parameter's name ("param"), its value ("val") and its display
// name ("display_name"), and takes a new display name typed there (kept on
// Return or when the field loses the focus). The names wait in memory until
// SaveDisplayNames writes them into the contents file of the resources
// folder; the running plug-in keeps its names until that file is read again.
class SmartComponentParamEditor : public DebugToolbarComponent
{
public:
    explicit SmartComponentParamEditor(const std::string& name);
    ~SmartComponentParamEditor() override;

    void OnTargetChanged() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // Keeps text as the waiting display name of the parameter last shown.
    void RecordDisplayName(const std::string& text);
    // Writes the waiting names as "display_name" attributes of the matching
    // "param" elements of the contents file. False, keeping the names, when
    // the file does not exist or cannot be read or written.
    bool SaveDisplayNames();

    const std::map<std::string, std::string>& GetPendingNames() const noexcept
    {
        return mPendingDisplayNames;
    }
    const std::string& GetCurrentParamName() const noexcept { return mCurrentParamName; }

private:
    std::string mCurrentParamName;
    std::map<std::string, std::string> mPendingDisplayNames;
};

} // namespace Velkaro::JuceVelkaroLib
