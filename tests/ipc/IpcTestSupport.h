/*
 * Drives a socket server from a separate Python process, so its wire format is checked by a peer
 * that shares no C++ code with it. A test fills a PeerPlan; RunPeer turns it into JSON, passes the
 * script path, the socket path and that JSON through the shell, and returns the printed text for
 * comparison with an expected string. Two quoting layers keep the data whole on the way: JsonQuote
 * for the frame texts, then ShellQuote for each argument.
 */
#pragma once

#include "support/TempRoot.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace Velkaro::Testing
{

// One frame as the independent peer writes it: the text, and a length to put
// in front instead of the text's own.
struct PeerChunk
{
    std::string mText;
    std::optional<int> mLength;
};

struct PeerPlan
{
    std::vector<PeerChunk> mChunks;
    bool mSplit = false;
    // Goes out as JSON null when unset, like a chunk's missing length.
    std::optional<int> mUid;
    bool mCloseAfterSend = false;
    int mWaitMs = 500;
};

inline std::string JsonQuote(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\b')
            out += "\\b";
        else if (c == '\f')
            out += "\\f";
        else if (c < 0x20 || c >= 0x80)
        {
            // Six characters and the terminator, 7 of the 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// A single quote can't stand inside single quotes, so it closes them, adds an escaped quote and
// opens them again: it's becomes 'it'\''s'.
inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the Python peer against the socket; its output: "connected 0|1",
// one "reply <source> <key> <json body>" per frame received, "closed 0|1".
inline std::string RunPeer(const std::string& socketPath, const PeerPlan& plan)
{
    std::string json = "{\"chunks\": [";
    for (std::size_t i = 0; i < plan.mChunks.size(); ++i)
    {
        json +=
            (i ? ", " : "") + std::string("{\"text\": ") + JsonQuote(plan.mChunks[i].mText) +
            ", \"length\": " + (plan.mChunks[i].mLength ? std::to_string(*plan.mChunks[i].mLength) : "null") +
            "}";
    }
    json += "], \"split\": " + std::string(plan.mSplit ? "true" : "false") +
            ", \"uid\": " + (plan.mUid ? std::to_string(*plan.mUid) : "null") +
            ", \"close_after_send\": " + (plan.mCloseAfterSend ? "true" : "false") +
            ", \"wait_ms\": " + std::to_string(plan.mWaitMs) + "}";
    const std::string script = std::string(TAVORIN_TEST_DATA_DIR) + "/frame_peer.py";
    // The closing 2>&1 brings Python's error text into the output, so a failed run shows its cause
    // in the comparison.
    const std::string command =
        "python3 -c " +
        ShellQuote("import json, subprocess, sys\n"
                   "out = json.loads(subprocess.run([sys.executable, sys.argv[1], "
                   "sys.argv[2], sys.argv[3]], capture_output=True, text=True, "
                   "timeout=60).stdout)\n"
                   "print('connected', int(out['connected']))\n"
                   "for r in out['replies']:\n"
                   "    print('reply', r['source'], r['key'], json.dumps(r['body']))\n"
                   "print('closed', int(out['closed']))\n") +
        " " + ShellQuote(script) + " " + ShellQuote(socketPath) + " " + ShellQuote(json) + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    // Read to the end before pclose, which waits for the child.
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), got);
    ::pclose(pipe);
    return output;
}

} // namespace Velkaro::Testing
