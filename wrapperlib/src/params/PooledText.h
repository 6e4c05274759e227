#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Velkaro::WrapperLib
{

// A text of a parameter descriptor that most descriptors leave empty or
// share with many others (a unit, a MIDI prefix, a mapping's name): one
// pointer into a process-wide pool that only grows, instead of a string of
// its own in each of some fifteen thousand descriptors. Reads as the
// std::string it holds (the empty string when unset); setting one locks the
// pool (the content loader and the message thread set them, never the audio
// thread). Texts stay valid until the process ends.
class PooledText
{
public:
    PooledText() noexcept = default;
    PooledText(std::string_view text) : mText(Intern(text)) {}

    PooledText& operator=(std::string_view text)
    {
        mText = Intern(text);
        return *this;
    }

    const std::string& Get() const noexcept { return mText != nullptr ? *mText : Empty(); }
    operator const std::string&() const noexcept { return Get(); }
    operator std::string_view() const noexcept { return Get(); }

    bool empty() const noexcept { return mText == nullptr; }
    std::size_t size() const noexcept { return Get().size(); }
    const char* c_str() const noexcept { return Get().c_str(); }
    void clear() noexcept { mText = nullptr; }

    friend bool operator==(const PooledText& a, std::string_view b) noexcept { return a.Get() == b; }
    friend bool operator==(const PooledText& a, const PooledText& b) noexcept { return a.mText == b.mText; }

private:
    static const std::string& Empty() noexcept
    {
        static const std::string empty;
        return empty;
    }

    // Null for the empty text.
    static const std::string* Intern(std::string_view text)
    {
        if (text.empty())
            return nullptr;
        // Never destroyed: descriptors may outlive the module's statics.
        static std::mutex* const mutex = new std::mutex();
        static auto* const pool = new std::unordered_set<std::string>();
        std::lock_guard<std::mutex> lock(*mutex);
        return &*pool->emplace(text).first;
    }

    const std::string* mText = nullptr;
};

} // namespace Velkaro::WrapperLib
