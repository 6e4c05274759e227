#pragma once

#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// The sample side of an instrument as the export and import of preset
// bundles need it, from a live samples manager or read from its element.
struct ParamActionSpec
{
    std::vector<std::string> mIndexerParamNames;
    std::vector<std::string> mSampleParamNames;
    std::vector<std::string> mProcessorParamNames;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    std::vector<std::string> mExportSubfolders;
    std::string mSamplesFolder;
    // The root of the samples shipped with the product: every machine has
    // them, so a preset names them and carries none.
    std::string mFactoryFolder;
    bool mFullInAppExport{false};
    // The accepted sample extensions (lower case, with the dot; ".wav" when
    // none is configured): nothing else travels in or out of a bundle.
    std::vector<std::string> mExtensions;
};

namespace SampleExportHelper
{

inline constexpr const char* kSource = "wrapperlib/src/actions/SampleExportHelper";

// Reads a "samplesmanager" element: its attributes, then its "indexer" and
// "sample" children in document order. Names are taken as written.
void GetAllParametersAndExtensions(ParamActionSpec& spec, const rapidxml::xml_node<char>* node,
                                   int instrumentId);
// The same reading without the samples folder look-up (the samples
// manager's own Create).
void ReadSamplesManagerElement(ParamActionSpec& spec, const rapidxml::xml_node<char>& node);
// ";"-separated fields: "" gives none, a trailing ";" no empty last field.
void AppendListFields(std::vector<std::string>& out, const std::string& text);
std::string LowerCase(std::string text);
// True when the file has exactly size bytes and the MD5 digest of the bytes.
bool FilesAreIdentical(const std::string& path, const std::string& bytes, std::size_t size);
// The lowercase hexadecimal MD5 digest of the bytes.
std::string DigestOf(const std::string& bytes);
// dir/kick.wav with 2 gives dir/kick_2.wav; no extension: the suffix at the end.
std::string AppendNumberSuffix(const std::string& path, int number);

} // namespace SampleExportHelper
} // namespace Velkaro::WrapperLib
