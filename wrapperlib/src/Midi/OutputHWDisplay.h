#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

class BaseController;

// The text shown on the current controller keyboard's display (two lines
// separated by "\n"; empty clears it). The plug-in object embeds one. The
// text is kept until a hardware output takes it: with no controller output
// open nothing leaves the plug-in, and the pending text says so.
class OutputHWDisplay
{
public:
    explicit OutputHWDisplay(BaseController* owner) : mOwner(owner) {}
    OutputHWDisplay(const OutputHWDisplay&) = delete;
    OutputHWDisplay& operator=(const OutputHWDisplay&) = delete;

    void SendDisplayText(const std::string& text);
    // A parameter and its value as two lines: the parameter's name, ":\n",
    // and the value as the host shows it, with its unit ("Unassigned" for a
    // MIDI controller helper whose controller drives another parameter).
    // When slot 0 has "TOOLTIP_UPDATE" and "TOOLTIP_TEXT", an engine
    // parameter's text is asked of the engine instead (its index written to
    // "TOOLTIP_UPDATE"); the answer arrives through "TOOLTIP_TEXT".
    void FormatParameterDisplay(std::uint32_t paramId, float value);
    // The "TOOLTIP_TEXT" parameter awaited after an engine text request; -1
    // when none is.
    std::int64_t GetAwaitedTextParamId() const { return mAwaitedTextParamId; }

    // The last text asked for, and whether it still waits for an output.
    const std::string& GetDisplayText() const { return mText; }
    bool HasPendingText() const { return mPending; }

    // Called by the hardware output when it has shown the pending text.
    std::string TakePendingText();

    BaseController* GetOwner() const { return mOwner; }

private:
    BaseController* mOwner;
    std::string mText;
    bool mPending = false;
    std::int64_t mAwaitedTextParamId = -1;
};

} // namespace Velkaro::WrapperLib
