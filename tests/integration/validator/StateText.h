#pragma once
// The host's state of an instance as the plug-in writes it, opened as a
// host's session editor or a musician's text editor opens a saved session:
// a text archive whose last two maps hold the sound's values by name (the
// numbers, normalised) and its texts and records. A value set here is one
// the saved sound holds when the state goes back to an instance.
#include "wrapperlib/interfaces/PortableBinaryArchive.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Velkaro::PluginChecks
{

class CStateText
{
public:
    explicit CStateText(const std::vector<char>& bytes) : mText(bytes.begin(), bytes.end()) { Parse(); }

    // The two maps were found and read to the end of the archive.
    bool IsValid() const { return mValid; }
    // The sound's values and texts by name, as written.
    const std::map<std::string, std::string>& Numbers() const { return mNumbers; }
    const std::map<std::string, std::string>& Texts() const { return mTexts; }
    // What the archive holds before the two maps (the program's identity).
    const std::string& Head() const { return mHead; }

    void SetNumber(const std::string& name, float normalized)
    {
        char token[32];
        const auto result = std::to_chars(token, token + sizeof token, normalized);
        mNumbers[name] = std::string(token, result.ptr);
    }
    void SetText(const std::string& name, const std::string& bytes) { mTexts[name] = bytes; }

    std::vector<char> Bytes() const
    {
        std::string out = mHead + std::to_string(mNumbers.size()) + " 0 0 0";
        for (const auto& [name, value] : mNumbers)
            out += " " + std::to_string(name.size()) + " " + name + " " + value;
        out += " " + std::to_string(mTexts.size()) + " 0";
        for (const auto& [name, value] : mTexts)
            out += " " + std::to_string(name.size()) + " " + name + " " + std::to_string(value.size()) + " " +
                   value;
        out += mTail;
        return {out.begin(), out.end()};
    }

    // A zone's sample record as the samples manager stores it: the file's
    // absolute path, in no path table.
    static std::string SampleRecord(const std::string& path)
    {
        constexpr std::size_t kPathBytes = 256;
        char stored[kPathBytes] = {};
        const std::size_t kept = std::min(path.size(), kPathBytes - 1);
        std::memcpy(stored, path.data(), kept);
        WrapperLib::PortableBinaryArchive::Writer writer;
        writer.WritePreamble();
        writer.WriteRaw(stored, kPathBytes);
        writer.WriteInteger(static_cast<std::int64_t>(kept));
        writer.WriteInteger(0);
        writer.WriteInteger(-1);
        return writer.GetBytes();
    }

private:
    // The numbers' map opens with its count, its item version and the class
    // information of its first entry ("<count> 0 0 0"); the texts' map follows
    // it and ends the archive. Every place that opens so is tried until one
    // reads through to the end.
    void Parse()
    {
        for (std::size_t at = mText.find(" 0 0 0 "); at != std::string::npos;
             at = mText.find(" 0 0 0 ", at + 1))
        {
            std::size_t countStart = at;
            while (countStart > 0 && std::isdigit(static_cast<unsigned char>(mText[countStart - 1])) != 0)
                --countStart;
            if (countStart == at || countStart == 0 || mText[countStart - 1] != ' ')
                continue;
            const std::string count = mText.substr(countStart, at - countStart);
            if (AllDigits(count) && TryParse(std::stoull(count), at + 7))
            {
                mHead = mText.substr(0, countStart);
                mValid = true;
                return;
            }
        }
    }

    bool TryParse(std::size_t count, std::size_t at)
    {
        std::map<std::string, std::string> numbers;
        std::map<std::string, std::string> texts;
        std::size_t pos = at;
        for (std::size_t i = 0; i < count; ++i)
        {
            std::string name;
            std::string value;
            if (!ReadText(pos, name) || !ReadToken(pos, value))
                return false;
            numbers[name] = value;
        }
        std::string token;
        if (!ReadToken(pos, token) || !AllDigits(token))
            return false;
        const std::size_t textCount = std::stoull(token);
        if (!ReadToken(pos, token) || token != "0")
            return false;
        for (std::size_t i = 0; i < textCount; ++i)
        {
            std::string name;
            std::string value;
            if (!ReadText(pos, name) || !ReadText(pos, value))
                return false;
            texts[name] = value;
        }
        for (std::size_t i = pos; i < mText.size(); ++i)
            if (std::isspace(static_cast<unsigned char>(mText[i])) == 0)
                return false;
        mNumbers = std::move(numbers);
        mTexts = std::move(texts);
        mTail = mText.substr(pos);
        return true;
    }

    bool ReadToken(std::size_t& pos, std::string& token) const
    {
        while (pos < mText.size() && mText[pos] == ' ')
            ++pos;
        const std::size_t start = pos;
        while (pos < mText.size() && std::isspace(static_cast<unsigned char>(mText[pos])) == 0)
            ++pos;
        token = mText.substr(start, pos - start);
        return !token.empty();
    }

    bool ReadText(std::size_t& pos, std::string& text) const
    {
        std::string length;
        if (!ReadToken(pos, length) || !AllDigits(length) || pos >= mText.size())
            return false;
        const std::size_t count = std::stoull(length);
        ++pos; // the one space before the bytes
        if (count > mText.size() - pos)
            return false;
        text = mText.substr(pos, count);
        pos += count;
        return true;
    }

    static bool AllDigits(const std::string& token)
    {
        for (const char c : token)
            if (std::isdigit(static_cast<unsigned char>(c)) == 0)
                return false;
        return !token.empty() && token.size() < 12;
    }

    std::string mText;
    std::string mHead;
    std::string mTail;
    std::map<std::string, std::string> mNumbers;
    std::map<std::string, std::string> mTexts;
    bool mValid = false;
};

} // namespace Velkaro::PluginChecks
