#include "wrapperlib/src/params/EditorParamLabels.h"

#include "wrapperlib/src/params/ParamDescriptor.h"

#include "basictools/Resources.h"
#include "basictools/xml/XMLReader.h"
#include "basictools/xml/XmlNodeIterator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Velkaro::WrapperLib
{
namespace
{

constexpr const char* kZonePrefix = "KeyboardZone";

void CollectLabels(const xml_tools::Node& parent, std::vector<std::pair<std::string, std::string>>& labels)
{
    for (xml_tools::XmlNodeIterator child(&parent, ""); child; ++child)
    {
        std::string param = xml_tools::OptionalAttributeValue(*child, "param");
        std::string shown = xml_tools::OptionalAttributeValue(*child, "param-tooltip-name");
        if (!param.empty() && !shown.empty())
            labels.emplace_back(std::move(param), std::move(shown));
        CollectLabels(*child, labels);
    }
}

// The zone of a zone's parameter (1 to 99) and the name after its prefix;
// 0 for the others.
int ZoneOf(const std::string& name, std::string& rest)
{
    const std::size_t prefix = std::char_traits<char>::length(kZonePrefix);
    if (name.compare(0, prefix, kZonePrefix) != 0)
        return 0;
    std::size_t at = prefix;
    int zone = 0;
    while (at < name.size() && at < prefix + 2 && std::isdigit(static_cast<unsigned char>(name[at])))
        zone = zone * 10 + (name[at++] - '0');
    if (zone == 0 || at == prefix || at >= name.size() || name[at] != '_')
        return 0;
    rest = name.substr(at);
    return zone;
}

bool EndsWith(const std::string& text, const char* tail)
{
    const std::size_t size = std::char_traits<char>::length(tail);
    return text.size() >= size && text.compare(text.size() - size, size, tail) == 0;
}

bool NamesAZone(const std::string& label)
{
    std::string lowered;
    for (const char c : label)
        lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lowered.find("zone") != std::string::npos;
}

} // namespace

std::vector<std::pair<std::string, std::string>> ReadEditorParamLabels(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> labels;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().extension() == ".xml" && entry->is_regular_file(error))
            files.push_back(entry->path());
    // In the same order wherever the folder lists them.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        const XMLReader reader(file.string());
        if (reader.IsOk())
            CollectLabels(*reader.GetRootNode(), labels);
    }
    return labels;
}

const std::string* EditorParamLabels::LabelOf(const std::string& name) const
{
    if (!mLabels)
    {
        std::string folder = mFolder;
        if (folder.empty())
        {
            const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
            folder = resources.empty() ? std::string() : resources + "gui_xml";
        }
        mLabels.emplace();
        // The first control that labels a parameter names it.
        if (!folder.empty())
            for (auto& [param, label] : ReadEditorParamLabels(folder))
                mLabels->emplace(std::move(param), std::move(label));
    }
    const auto found = mLabels->find(name);
    return found != mLabels->end() ? &found->second : nullptr;
}

void EditorParamLabels::SetControlNames(const ControlNames& controlNames)
{
    mControlNames = std::map<std::string, std::string>(controlNames.begin(), controlNames.end());
}

std::string EditorParamLabels::NameOf(const ParamDescriptor& descriptor) const
{
    if (std::optional<std::string> labelled = LabelledNameOf(descriptor))
        return *std::move(labelled);
    if (!descriptor.mDisplayName.empty())
        return descriptor.mDisplayName;
    return descriptor.mName;
}

std::optional<std::string> EditorParamLabels::LabelledNameOf(const ParamDescriptor& descriptor) const
{
    const std::string& name = descriptor.mName;
    std::string rest;
    const int zone = ZoneOf(name, rest);
    const std::string zoneText = zone != 0 ? "Zone " + std::to_string(zone) + " " : std::string();
    // A label that names its zone itself ("ZONE 3 EFFECT") is the whole
    // name, and never another zone's.
    if (const std::string* label = LabelOf(name))
        return NamesAZone(*label) ? *label : zoneText + *label;
    if (zone > 1)
        if (const std::string* label = LabelOf(kZonePrefix + std::string("1") + rest);
            label && !NamesAZone(*label))
            return zoneText + *label;
    if (const auto named = mControlNames.find(name); named != mControlNames.end())
        return NamesAZone(named->second) ? named->second : zoneText + named->second;
    if (zone != 0 && (EndsWith(rest, "_SamplePath") || EndsWith(rest, "_UserSample")))
        return zoneText + "Sample";
    return std::nullopt;
}

} // namespace Velkaro::WrapperLib
