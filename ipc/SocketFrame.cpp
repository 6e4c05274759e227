#include "ipc/SocketFrame.h"

#include "platform/xpc/LocalSocket.h"

namespace Velkaro::IPC
{
namespace
{

std::string WithLength(const std::string& text)
{
    unsigned char length[4];
    Platform::PutFrameLength(static_cast<int32_t>(text.size()), length);
    std::string frame(reinterpret_cast<const char*>(length), 4);
    frame += text;
    return frame;
}

} // namespace

bool ParseHeader(const std::string& frame, FrameHeader& header)
{
    const std::size_t firstEnd = frame.find('\n');
    if (firstEnd == std::string::npos || firstEnd < 7 || frame.compare(0, 6, "source") != 0)
        return false;
    header.mSource = frame.substr(7, firstEnd - 7);
    header.mExpectsReply = false;
    std::size_t position = firstEnd + 1;
    std::size_t colon = frame.find(':', position);
    if (colon == std::string::npos)
        return false;
    std::string key = frame.substr(position, colon - position);
    if (key == "reply")
    {
        const std::size_t lineEnd = frame.find('\n', colon + 1);
        if (lineEnd == std::string::npos)
            return false;
        const std::string value = frame.substr(colon + 1, lineEnd - colon - 1);
        if (value != "0" && value != "1")
            return false;
        header.mExpectsReply = value == "1";
        position = lineEnd + 1;
        colon = frame.find(':', position);
        if (colon == std::string::npos)
            return false;
        key = frame.substr(position, colon - position);
    }
    if (key != "message" && key != "notif")
        return false;
    header.mNotification = key == "notif";
    header.mBodyOffset = colon + 1;
    return true;
}

std::string ReadBody(const std::string& frame, std::size_t offset)
{
    std::string body;
    bool started = false;
    std::size_t position = offset;
    while (position < frame.size())
    {
        std::size_t end = frame.find('\n', position);
        if (end == std::string::npos)
            end = frame.size();
        const std::string line = frame.substr(position, end - position);
        position = end + 1;
        if (!started && line.empty())
            continue;
        if (started)
            body += '\n';
        body += line;
        started = true;
    }
    return body;
}

std::string MakeClientFrame(const std::string& source, bool expectsReply, const std::string& text)
{
    return WithLength("source:" + source + "\nreply:" + (expectsReply ? "1" : "0") + "\nmessage:" + text);
}

std::string MakeServerFrame(const std::string& source, bool notification, const std::string& text)
{
    return WithLength("source:" + source + "\n" + (notification ? "notif:" : "message:") + text);
}

} // namespace Velkaro::IPC
