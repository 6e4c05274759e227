/*
 * Keeps four in-memory collections of named values and mirrors them in one XML file. The setters
 * and getters work on memory alone, while Load and Save move the whole content and need a path
 * that SetPrefFilePath has accepted. Numbers pass through to_chars and from_chars and data through
 * the Base64 pair, so the file does not depend on the locale. Load and Save log a failure and
 * return false instead of letting an exception out.
 */
#include "wrapperlib/src/params/Preferences.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <rapidxml/rapidxml.hpp>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlPrinter.h"
#include "basictools/xml/XmlTools.h"

namespace Velkaro::WrapperLib
{

namespace
{

// A character's index is its 6-bit value. EncodeBase64 indexes the table and DecodeBase64 searches
// it, so its order is part of the file format.
constexpr char kPrefBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void PrefLog(int level, const std::string& message)
{
    GetLogger().Log("gui", level, message);
}

void PrefWriteAttribute(std::ostream& out, const char* name, const std::string& value)
{
    out << ' ' << name << "=\"";
    WriteEscapedXmlText(out, value.data(), value.data() + value.size(), '\'');
    out << '"';
}

// Linear search by exact name, giving end() when there is none. Being a template, it serves the
// const getters and the setters alike. Insertions here call it first, which keeps a name from
// appearing twice in a vector.
template <class Entries> auto FindPrefEntry(Entries& entries, const std::string& name)
{
    return std::find_if(entries.begin(), entries.end(),
                        [&name](const auto& entry) { return entry.first == name; });
}

} // namespace

bool Preferences::SetPrefFilePath(const std::string& path)
{
    const std::string folder = GetParentFolder(path);
    if (folder.empty())
    {
        PrefLog(CLog::Error, "Preferences refused for a path without a folder: " + path);
        return false;
    }
    // For /a/b/c.bin, whose parent folder is /a/b, the file is /a/b/tmp/plugin.pref.xml. Nothing
    // is created on disk before Save.
    mFilePath = folder + kFileSuffix;
    return true;
}

// A known name is overwritten in place and a new one goes to the end, so Save writes entries in
// the order they were first set.
void Preferences::SetFloatPref(const std::string& name, float value)
{
    const auto found = FindPrefEntry(mParamValues, name);
    if (found != mParamValues.end())
        found->second = value;
    else
        mParamValues.emplace_back(name, value);
}

// value is left untouched when the name is missing, so a caller can put its default there
// beforehand.
bool Preferences::GetFloatPref(const std::string& name, float& value) const
{
    const auto found = FindPrefEntry(mParamValues, name);
    if (found == mParamValues.end())
        return false;
    value = found->second;
    return true;
}

void Preferences::SetDataPref(const std::string& name, const void* bytes, std::size_t count)
{
    const auto* begin = static_cast<const uint8_t*>(bytes);
    // Null or zero-length input stores an empty entry and does not remove an existing one. Longer
    // input is cut at kMaxDataBytes without a report; Load decodes with the same bound, so a
    // stored block of full size still reads back.
    std::vector<uint8_t> copy;
    if (count > 0 && begin != nullptr)
        copy.assign(begin, begin + std::min(count, kMaxDataBytes));
    const auto found = FindPrefEntry(mParamData, name);
    if (found != mParamData.end())
        found->second = std::move(copy);
    else
        mParamData.emplace_back(name, std::move(copy));
}

void Preferences::RemoveParamPref(const std::string& name)
{
    // The two lists are independent, so one name can have a number and a data entry at once; both
    // go.
    std::erase_if(mParamValues, [&name](const auto& entry) { return entry.first == name; });
    std::erase_if(mParamData, [&name](const auto& entry) { return entry.first == name; });
}

void Preferences::SetGuiFloatPref(const std::string& key, float value)
{
    mGuiValues[key] = value;
}

bool Preferences::GetGuiFloatPref(const std::string& key, float& value) const
{
    const auto found = mGuiValues.find(key);
    if (found == mGuiValues.end())
        return false;
    value = found->second;
    return true;
}

void Preferences::SetStringPref(const std::string& key, const std::string& value)
{
    mGuiTexts[key] = value;
}

bool Preferences::GetStringPref(const std::string& key, std::string& value) const
{
    const auto found = mGuiTexts.find(key);
    if (found == mGuiTexts.end())
        return false;
    value = found->second;
    return true;
}

std::vector<uint8_t> Preferences::FitToSize(const std::vector<uint8_t>& bytes, std::size_t size)
{
    // The smaller of the two sizes keeps the end iterator inside bytes. {1, 2, 3} becomes {1, 2}
    // for size 2 and {1, 2, 3, 0, 0} for size 5.
    std::vector<uint8_t> fitted(bytes.begin(),
                                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
    fitted.resize(size, 0);
    return fitted;
}

std::string Preferences::EncodeBase64(const std::vector<uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Three bytes become four characters, with missing bytes of the last group counted as 0 and
    // shown as '='. {1, 2} gives the triple 0x010200, the 6-bit values 0, 16, 8 and the text
    // "AQI=".
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const uint32_t a = bytes[i];
        const uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        out += kPrefBase64Alphabet[(triple >> 18) & 63];
        out += kPrefBase64Alphabet[(triple >> 12) & 63];
        out += i + 1 < bytes.size() ? kPrefBase64Alphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kPrefBase64Alphabet[triple & 63] : '=';
    }
    return out;
}

bool Preferences::DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes, std::size_t maxBytes)
{
    // buffer collects 6 bits per character and gives up a byte once 8 are waiting. For "AQI=" the
    // second character makes 12 bits and yields 1, the third makes 10 and yields 2, and the 2 bits
    // left over are dropped. Older bits shifted out of the top have already been used.
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text)
    {
        // Padding ends the data: what follows is not looked at, and text without padding decodes
        // just as well.
        if (c == '=')
            break;
        // The count of 64 leaves out the array's terminating zero, so a zero character in the text
        // is refused instead of being read as value 64.
        const char* position = std::char_traits<char>::find(kPrefBase64Alphabet, 64, c);
        if (position == nullptr)
            return false;
        buffer = (buffer << 6) | static_cast<uint32_t>(position - kPrefBase64Alphabet);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            // The bound counts what bytes already held, because decoding appends and does not
            // clear. On false, the bytes decoded so far remain.
            if (bytes.size() >= maxBytes)
                return false;
            bytes.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

std::string Preferences::FormatFloat(float value)
{
    std::array<char, 64> text{};
    // Without a precision argument to_chars gives the shortest text that reads back exactly, so
    // 0.1f becomes "0.1". It writes no terminating zero, hence the length taken from result.ptr.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

bool Preferences::Load()
{
    // Clearing comes before the file is opened, so a missing or oversized file leaves the store
    // empty, not at its previous content.
    mGuiTexts.clear();
    mParamValues.clear();
    mGuiValues.clear();
    mParamData.clear();
    std::ifstream in(mFilePath, std::ios::binary);
    if (mFilePath.empty() || !in)
    {
        PrefLog(CLog::Notice, " xml pref file not found : " + mFilePath);
        return false;
    }
    std::string text;
    try
    {
        std::ostringstream content;
        content << in.rdbuf();
        text = content.str();
        if (text.size() > kMaxFileBytes)
        {
            PrefLog(CLog::Error, " Error on opening preferences XML file : " + mFilePath + " (too large)");
            return false;
        }
        // rapidxml parses zero-terminated text in place and its nodes point into the buffer, so
        // text must stay alive and unchanged while document is in use.
        text.push_back('\0');
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        const rapidxml::xml_node<char>* root = document.first_node("rootnode");
        if (root == nullptr)
        {
            PrefLog(CLog::Error, " Error on opening preferences XML file : " + mFilePath);
            return false;
        }
        for (const auto* node = root->first_node(); node != nullptr; node = node->next_sibling())
        {
            if (node->type() != rapidxml::node_element)
                continue;
            const auto* name = node->first_attribute("name");
            // name is dereferenced right below, so this check has to come first.
            UIBuilderUtils::CheckRequiredAttribute(name, __FILE__, __LINE__, "name", "");
            const std::string key = xml_tools::ValueOf(*name);
            // Numbers and data are both saved as param elements; the presence of a data attribute
            // tells them apart, so it is tested before value is required.
            if (const auto* data = node->first_attribute("data"))
            {
                std::vector<uint8_t> bytes;
                // A failed decode is logged but does not end the load; the bytes decoded before
                // the fault are stored.
                if (!DecodeBase64(xml_tools::ValueOf(*data), bytes, kMaxDataBytes))
                    GetLogger().Log("Preferences ", CLog::Error,
                                    " Error while reading preference (bad data for data pref ", key, ")");
                // A name given twice keeps its last value.
                const auto found = FindPrefEntry(mParamData, key);
                if (found != mParamData.end())
                    found->second = std::move(bytes);
                else
                    mParamData.emplace_back(key, std::move(bytes));
                continue;
            }
            const auto* valueAttribute = node->first_attribute("value");
            UIBuilderUtils::CheckRequiredAttribute(valueAttribute, __FILE__, __LINE__, "value", "");
            const char* value = valueAttribute->value();
            const std::string element = xml_tools::NameOf(*node);
            // Texts are taken as they stand, before any number parsing.
            if (element == "guiStr")
            {
                mGuiTexts[key] = value;
                continue;
            }
            float number = 0.0f;
            const char* end = value + std::char_traits<char>::length(value);
            const char* start = value;
            // from_chars skips no leading blanks and accepts no plus sign, so both are stepped
            // over here: " +0.5" reads as 0.5.
            while (start < end && (*start == ' ' || *start == '\t'))
                ++start;
            if (start < end && *start == '+')
                ++start;
            // Text that is no number, or one out of float range, counts as 0. Characters after a
            // valid number are ignored.
            if (std::from_chars(start, end, number).ec != std::errc())
                number = 0.0f;
            // Elements of other names are passed over without an error.
            if (element == "param")
                SetFloatPref(key, number);
            else if (element == "gui")
                mGuiValues[key] = number;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        // Parse errors from rapidxml arrive here as exceptions.
        PrefLog(CLog::Error, "[XML] Error on parse preferences file " + mFilePath + " : " + error.what());
    }
    catch (...)
    {
        PrefLog(CLog::Error, "[XML] Error on parse preferences file " + mFilePath);
    }
    return false;
}

bool Preferences::Save() const
{
    if (mFilePath.empty())
    {
        PrefLog(CLog::Error, " Failed to save preferences on file " + mFilePath);
        return false;
    }
    try
    {
        // The document is built completely in memory first, so an exception while formatting
        // cannot touch the existing file.
        std::ostringstream out;
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
        const auto element =
            [&out](const char* kind, const std::string& name, const char* attribute, const std::string& value)
        {
            out << "\t<" << kind;
            PrefWriteAttribute(out, "name", name);
            PrefWriteAttribute(out, attribute, value);
            out << "/>\n";
        };
        for (const auto& [name, value] : mParamValues)
            element("param", name, "value", FormatFloat(value));
        for (const auto& [name, value] : mGuiValues)
            element("gui", name, "value", FormatFloat(value));
        for (const auto& [name, value] : mGuiTexts)
            element("guiStr", name, "value", value);
        for (const auto& [name, bytes] : mParamData)
            element("param", name, "data", EncodeBase64(bytes));
        out << "</rootnode>\n";

        const std::string folder = GetParentFolder(mFilePath);
        std::error_code error;
        // The error_code overload does not throw, and the code is not examined: the save is judged
        // by the text ReplaceFileContents returns, empty meaning success. The mode is set on every
        // save, so it also applies to a folder that already existed, but not to the folders above
        // it.
        std::filesystem::create_directories(folder, error);
        ::chmod(folder.c_str(), 0700);
        const std::string failure = ReplaceFileContents(mFilePath, out.str());
        if (!failure.empty())
        {
            PrefLog(CLog::Error, " Failed to save preferences on file " + mFilePath + " (" + failure + ")");
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        PrefLog(CLog::Error, "[XML] Error on write preferences file " + mFilePath + " : " + error.what());
    }
    catch (...)
    {
        PrefLog(CLog::Error, "[XML] Error on write preferences file " + mFilePath);
    }
    return false;
}

} // namespace Velkaro::WrapperLib
