#pragma once

// Composes text archives token by token, for layouts this code never writes
// (older class versions, hostile counts and lengths).

#include <cstdint>
#include <string>

namespace Velkaro::Testing
{

class ArchiveTextBuilder
{
public:
    explicit ArchiveTextBuilder(unsigned libraryVersion = 10)
    {
        Text("serialization::archive");
        Number(libraryVersion);
    }

    ArchiveTextBuilder& Number(int64_t value)
    {
        Token(std::to_string(value));
        return *this;
    }

    ArchiveTextBuilder& Raw(const std::string& token)
    {
        Token(token);
        return *this;
    }

    ArchiveTextBuilder& Text(const std::string& text)
    {
        Number(static_cast<int64_t>(text.size()));
        Token(text);
        return *this;
    }

    // Class information: tracking level 0, then the class version.
    ArchiveTextBuilder& ClassInfo(unsigned version) { return Number(0).Number(version); }

    // An empty collection: class information when due, count 0, item version.
    ArchiveTextBuilder& EmptyCollection(bool withClassInfo, unsigned itemVersion = 0)
    {
        if (withClassInfo)
            ClassInfo(0);
        return Number(0).Number(itemVersion);
    }

    std::string Str() const { return mText + "\n"; }

private:
    void Token(const std::string& token)
    {
        if (!mText.empty())
            mText += ' ';
        mText += token;
    }

    std::string mText;
};

} // namespace Velkaro::Testing
