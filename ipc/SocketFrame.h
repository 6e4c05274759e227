#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkaro::IPC
{

// Text frames of the socket transport: a little-endian signed 32-bit length,
// then "source:<name>\n", an optional "reply:0|1\n", and "message:" or
// "notif:" followed by the body.
struct FrameHeader
{
    std::string mSource;
    bool mExpectsReply = false;
    bool mNotification = false;
    std::size_t mBodyOffset = 0;
};

// Longest frame text each side reads: a server only takes command lines, a
// client may receive long listings. A negative or longer length closes the
// connection before any of the text is read.
inline constexpr int32_t kServerMaxFrameLength = 64 * 1024;
inline constexpr int32_t kClientMaxFrameLength = 16 * 1024 * 1024;

// false when the frame is malformed (no "source" line, a "reply" value other
// than 0 or 1, a key other than "message" and "notif").
bool ParseHeader(const std::string& frame, FrameHeader& header);

// The body line by line, joined again with "\n": empty lines before the first
// non-empty one are skipped and one final "\n" is dropped.
std::string ReadBody(const std::string& frame, std::size_t offset);

// Length prefix + text.
std::string MakeClientFrame(const std::string& source, bool expectsReply, const std::string& text);
std::string MakeServerFrame(const std::string& source, bool notification, const std::string& text);

} // namespace Velkaro::IPC
