#pragma once

#include "wrapperlib/src/params/EditorParamLabels.h"
#include "wrapperlib/src/remote/IRemoteControlled.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;

// The parameters as the remote console names them: a slot's parameter by
// its name (slot 0 by its full name) as the console's id (slot * 1000000 +
// the id in the slot), what the console needs to know of one to show and
// set it, and every name of a slot, the shown name beside the own one where
// they differ. The names the editor shows come from its GUI files and, for
// the controls the product names in code, from their read-outs, as the edit
// history names them (a GUI file's label first). Message thread.
class ConsoleParamNames
{
public:
    // guiFolder: where the editor's GUI files are; empty for the product's own.
    explicit ConsoleParamNames(const InstrumentParamDescProxy& descriptors, std::string guiFolder = {})
        : mDescriptors(descriptors), mGuiFolder(std::move(guiFolder))
    {
    }

    ConsoleParamNames(const ConsoleParamNames&) = delete;
    ConsoleParamNames& operator=(const ConsoleParamNames&) = delete;

    // false for a slot without an instrument or a name it does not have.
    bool ResolveConsoleParam(std::uint32_t slot, const std::string& name, std::uint32_t& fullId) const;
    ConsoleParamInfo GetConsoleParamInfo(std::uint32_t fullId) const;
    std::vector<std::pair<std::string, std::uint32_t>> GetConsoleParamNames(std::uint32_t slot) const;
    std::vector<std::pair<std::string, std::uint32_t>> FindConsoleParamsNamed(std::uint32_t slot,
                                                                              const std::string& name) const;
    // The main slot's names shown on the editor's controls that mean one
    // parameter and are none of its ids or host names in any letter case.
    std::vector<std::pair<std::string, std::uint32_t>> GetConsoleEditorNames() const;
    // Replaces the names the product's controls give in code.
    void SetControlNames(const EditorParamLabels::ControlNames& controlNames);

private:
    // {name lowered, {parameter's name, name as shown}}
    using EditorNames = std::multimap<std::string, std::pair<std::string, std::string>>;
    // Made on the first look-up.
    const EditorNames& GetEditorNames() const;

    const InstrumentParamDescProxy& mDescriptors;
    std::string mGuiFolder;
    EditorParamLabels::ControlNames mControlNames;
    mutable std::optional<EditorNames> mEditorNames;
};

// The names the editor's GUI files (every ".xml" of folder) show for their
// controls: each element that binds a parameter ("param") and names it
// ("param-tooltip-name") gives {that name lowered, {the parameter's name,
// that name as written}}. Files that cannot be read give nothing.
std::multimap<std::string, std::pair<std::string, std::string>>
ReadEditorParamNames(const std::string& folder);

} // namespace Velkaro::WrapperLib
