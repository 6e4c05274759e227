#pragma once

#include <string>
#include <string_view>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The start of a GUI log line that carries its location: the source file's
// base name, ":", the line, " [ ", the operation and " ] ".
inline std::string GuiLogLocation(std::string_view file, int line, std::string_view operation)
{
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    std::string text(file);
    text += ':';
    text += std::to_string(line);
    text += " [ ";
    text += operation;
    text += " ] ";
    return text;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
