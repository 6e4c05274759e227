#include "wrapperlib/src/Midi/OutputHWDisplay.h"

namespace Velkaro::WrapperLib
{

void OutputHWDisplay::SendDisplayText(const std::string& text)
{
    // The same text twice needs no second send.
    if (text == mText && !mPending)
        return;
    mText = text;
    mPending = true;
}

std::string OutputHWDisplay::TakePendingText()
{
    mPending = false;
    return mText;
}

} // namespace Velkaro::WrapperLib
