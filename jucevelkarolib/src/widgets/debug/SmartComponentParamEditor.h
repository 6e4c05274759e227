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
// SaveDisplayNames writes them into the user's copy of the contents file
// (the installed bundle is never written), which the plug-in reads in place
// of the shipped one; the running plug-in keeps its names until then.
class SmartComponentParamEditor : public DebugToolbarComponent
{
public:
    explicit SmartComponentParamEditor(const std::string& name);
    ~SmartComponentParamEditor() override;

    void Refresh() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // Keeps text as the waiting display name of the parameter last shown.
    void RecordDisplayName(const std::string& text);
    // Writes the waiting names as "display_name" attributes of the matching
    // "param" elements of the user's copy of the contents file (made from
    // the shipped file at the first save). False, keeping the names, when
    // the shipped file does not exist or a file cannot be read or written.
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
