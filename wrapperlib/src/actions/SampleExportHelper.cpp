/*
 * Turns a "samplesmanager" element into a ParamActionSpec and holds the file and name routines
 * that go with moving samples in and out of bundles. GetAllParametersAndExtensions starts a fresh
 * spec, looks up the folders and then hands the element to ReadSamplesManagerElement, which
 * SamplesManager::Create also calls directly. A mistake in the element ends in ThrowCException,
 * while a file that cannot be read merely counts as different. The functions keep no state between
 * calls, so they can be used in any order.
 */
#include "wrapperlib/src/actions/SampleExportHelper.h"

#include "basictools/Exception.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "wrapperlib/src/actions/FilePathIndexer.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Velkaro::WrapperLib::SampleExportHelper
{

namespace
{

// A missing attribute reads as empty text, which AppendListFields in turn splits into no fields at
// all.
std::string ExportAttributeText(const rapidxml::xml_attribute<char>* attribute)
{
    return attribute == nullptr ? std::string() : xml_tools::ValueOf(*attribute);
}

} // namespace

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The cheap size test comes first, so a file of another length is refused without being read. A
// missing or unreadable file gives false rather than an exception.
bool FilesAreIdentical(const std::string& path, const std::string& bytes, std::size_t size)
{
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize != size || bytes.size() != size)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Poco::MD5Engine fileDigest;
    char block[8192];
    while (in)
    {
        // The last block usually comes up short and sets the stream's fail state, which ends the
        // loop. The bytes it did deliver are counted by gcount and still have to reach the digest.
        in.read(block, sizeof block);
        if (in.gcount() > 0)
            fileDigest.update(block, static_cast<unsigned>(in.gcount()));
    }
    return Poco::DigestEngine::digestToHex(fileDigest.digest()) == DigestOf(bytes);
}

std::string DigestOf(const std::string& bytes)
{
    Poco::MD5Engine digest;
    digest.update(bytes.data(), static_cast<unsigned>(bytes.size()));
    return Poco::DigestEngine::digestToHex(digest.digest());
}

std::string AppendNumberSuffix(const std::string& path, int number)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::string suffix = "_" + std::to_string(number);
    // A dot inside a folder name is no extension: "kit.v1/kick" with 2 gives "kit.v1/kick_2".
    // Neither is a leading dot: "dir/.kick" gives "dir/.kick_2". Without any slash, slash + 1
    // wraps round to 0, so the last test covers a bare ".kick" too.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

void AppendListFields(std::vector<std::string>& out, const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        // With "a;;b" the fields are "a", "" and "b": an empty field in the middle is kept. When
        // no ";" is left, find gives npos and the minimum takes the rest of the text; at then
        // passes the end and stops the loop.
        const std::size_t end = std::min(text.find(';', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

// Unknown attributes are skipped, but an unknown child throws. The lists are appended to, except
// the extensions, which are replaced at the end.
void ReadSamplesManagerElement(ParamActionSpec& spec, const rapidxml::xml_node<char>& node)
{
    for (const auto* attribute = node.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string name = xml_tools::NameOf(*attribute);
        const std::string value = ExportAttributeText(attribute);
        if (name == "ignore-export-ext")
            AppendListFields(spec.mIgnoredExportExtensions, value);
        else if (name == "ignore-export-folders")
            AppendListFields(spec.mIgnoredExportFolders, value);
        else if (name == "full-inapp-export")
            spec.mFullInAppExport = std::atoi(value.c_str()) > 0;
    }
    // The extensions of all indexers go into one common list; they are not kept per indexer.
    std::vector<std::string> extensions;
    for (const auto* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string tag = xml_tools::NameOf(*child);
        if (tag == "indexer")
        {
            AppendListFields(extensions, ExportAttributeText(child->first_attribute("extension")));
            const auto* param = child->first_attribute("param");
            if (param == nullptr)
                ThrowCException("[SAMPLES MANAGER] missing param id for indexer " + tag,
                                {"GetAllParametersAndExtensions"});
            spec.mIndexerParamNames.push_back(ExportAttributeText(param));
        }
        else if (tag == "sample")
        {
            const auto* param = child->first_attribute("param");
            const auto* processor = child->first_attribute("processor_param");
            if (param == nullptr || processor == nullptr)
                ThrowCException("[SAMPLES MANAGER] missing param id for sample and/or processor path " + tag,
                                {"GetAllParametersAndExtensions"});
            // These three lists grow together, so one position names a sample parameter, its
            // processor parameter and its subfolder. A missing subfolder is pushed as empty text
            // to keep the positions in step.
            spec.mSampleParamNames.push_back(ExportAttributeText(param));
            spec.mProcessorParamNames.push_back(ExportAttributeText(processor));
            spec.mExportSubfolders.push_back(ExportAttributeText(child->first_attribute("export-subfolder")));
        }
        else
            ThrowCException("[SAMPLES MANAGER] unknown tag name " + tag, {"GetAllParametersAndExtensions"});
    }
    spec.mExtensions.clear();
    for (const auto& extension : extensions)
        spec.mExtensions.push_back(LowerCase(extension));
    if (spec.mExtensions.empty())
        spec.mExtensions.push_back(".wav");
}

void GetAllParametersAndExtensions(ParamActionSpec& spec, const rapidxml::xml_node<char>* node,
                                   int instrumentId)
{
    if (node == nullptr)
        ThrowCException("No samplesmanager node.", {kSource});
    // A spec used before would otherwise keep its old names, since the reader below appends to the
    // lists.
    spec = ParamActionSpec();
    std::string name = JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrumentId));
    spec.mSamplesFolder = JuceVelkaroLib::ISamplesManager::GetSamplesFolder(name);
    std::string factory;
    std::error_code error;
    if (CSingleton<Resources>::GetInstance()->FindFile("Samples", factory) &&
        std::filesystem::is_directory(factory, error))
        spec.mFactoryFolder = FilePathIndexer::CanonicalPath(factory);
    ReadSamplesManagerElement(spec, *node);
}

} // namespace Velkaro::WrapperLib::SampleExportHelper
