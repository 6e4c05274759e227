#pragma once
// The shipped contents file as a case reads it: one parameter a line, its
// attributes with the file's entities.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::PluginChecks
{

// An attribute's text with the file's five entities as plain characters.
inline std::string Unescaped(std::string text)
{
    for (const auto& [entity, plain] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), plain);
    return text;
}

// The "<param " lines of the bundle's contents file, in file order.
inline std::vector<std::string> ShippedParamLines()
{
    std::ifstream in(std::filesystem::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Tavorin.xml");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("<param ", 0) == 0)
            lines.push_back(std::move(line));
    return lines;
}

} // namespace Velkaro::PluginChecks
