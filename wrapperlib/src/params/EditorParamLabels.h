#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class ParamDescriptor;

// The labels the editor's GUI files (every ".xml" of folder, in name order)
// show for their controls: each element that binds a parameter ("param") and
// names it ("param-tooltip-name") gives {the parameter's name, that label},
// in the order the files hold them. Files that cannot be read give nothing.
std::vector<std::pair<std::string, std::string>> ReadEditorParamLabels(const std::string& folder);

// A parameter as the musician knows it from the editor, for the lines of
// the edit history: the label its control shows ("TRANSPOSE"), after the
// zone it belongs to ("Zone 2 TRANSPOSE"; the editor shows a zone's controls
// under zone 1's names). A parameter no GUI file labels takes the name its
// control's read-out gives it where the product names it in code ("ZONE 1
// LOW KEY"); one no control names keeps the name the host shows, a zone's
// sample is that zone's "Sample", and the rest keep their own name. The
// labels are read from the GUI files on the first look-up. Message thread.
class EditorParamLabels
{
public:
    // {a parameter's name, the name its control's read-out shows}, for the
    // controls that name their parameters in code rather than in the GUI
    // files.
    using ControlNames = std::vector<std::pair<std::string, std::string>>;

    // folder: where the GUI files are; empty for the product's own.
    explicit EditorParamLabels(std::string folder = {}, const ControlNames& controlNames = {})
        : mFolder(std::move(folder)), mControlNames(controlNames.begin(), controlNames.end())
    {
    }

    // Replaces the names the product's controls give in code.
    void SetControlNames(const ControlNames& controlNames);

    std::string NameOf(const ParamDescriptor& descriptor) const;
    // As NameOf, when a control of the editor labels the parameter (its
    // zone's sample included); nothing otherwise.
    std::optional<std::string> LabelledNameOf(const ParamDescriptor& descriptor) const;

private:
    const std::string* LabelOf(const std::string& name) const;

    std::string mFolder;
    std::map<std::string, std::string> mControlNames;
    mutable std::optional<std::map<std::string, std::string>> mLabels;
};

} // namespace Velkaro::WrapperLib
