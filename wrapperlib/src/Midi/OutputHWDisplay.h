#pragma once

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
};

} // namespace Velkaro::WrapperLib
