#pragma once

#include <string>

namespace Velkaro::Platform
{

// The platform's speech output as the GUI sees it: hand over one UTF-8 text
// and have it spoken now, cutting off whatever is still being said. Pacing,
// repetition rules and the on/off switch belong to the caller. GUI message
// thread only.
class ISpeaker
{
public:
    virtual ~ISpeaker() = default;

    // Never throws; a speaker that cannot speak drops the text.
    virtual void Say(const std::string& text) noexcept = 0;
};

} // namespace Velkaro::Platform
