#pragma once

// The plug-in object's edit history as a case's failure message shows it.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "zam/src/controller/ZamController.h"

#include <cstdint>
#include <string>

namespace Velkaro::ZamInputTests
{
// The edit history's steps as the history panel lists them (a step's changes
// joined by " | "), the current one marked: `0: "..."; 1 (current): "..."`.
inline std::string HistoryText(Zam::ZamController& controller)
{
    std::string text;
    ZamTests::OnMessageThread(
        [&]
        {
            const auto& history = controller.GetUndoSystem();
            const std::uint32_t count = history.GetTransactionCount();
            const auto current = static_cast<std::uint32_t>(history.GetCurrentTransactionNumber());
            for (std::uint32_t i = 0; i <= count; ++i)
                text += std::to_string(i) + (i == current ? " (current)" : "") + ": \"" +
                        history.GetTransactionDescription(i) + "\"" + (i < count ? "; " : "");
        });
    return text;
}
} // namespace Velkaro::ZamInputTests
