#include "basictools/ThreadName.h"

#include <pthread.h>

#include <array>
#include <cstring>

void NameCurrentThread(std::string_view name) noexcept
{
    std::size_t length = name.size() < kMaxThreadNameLength ? name.size() : kMaxThreadNameLength;
    // A cut falls before a sequence's lead byte, not among its continuation bytes.
    if (length < name.size())
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u)
            --length;
    std::array<char, kMaxThreadNameLength + 1> text{};
    std::memcpy(text.data(), name.data(), length);
    pthread_setname_np(pthread_self(), text.data());
}
