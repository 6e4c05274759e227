#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "jucevelkarolib/src/widgets/DebugToolbarComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The debug toolbar's parameter tool: shows the id of the parameter the
// target is bound to ("param") and takes a display name for it
// ("display_name", kept on Return). The names wait in memory until saved.
class SmartComponentParamEditor : public DebugToolbarComponent
{
public:
    explicit SmartComponentParamEditor(const std::string& name);

    void OnTargetChanged() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    // Writes the waiting names into the contents file. No file is known to
    // this tool yet: it answers false and keeps them.
    bool SaveDisplayNames();
    const std::map<std::uint32_t, std::string>& GetPendingNames() const noexcept { return mPending; }

private:
    // The target's first bound parameter, if it has one.
    bool TargetParam(std::uint32_t& id) const;

    std::map<std::uint32_t, std::string> mPending;
};

} // namespace Velkaro::JuceVelkaroLib
