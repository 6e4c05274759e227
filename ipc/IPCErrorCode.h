#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::IPC
{

// The result of every client operation. True when it is an error; two values
// are equal when their codes are, whatever their texts.
class IPCErrorCode
{
public:
    enum Code : int32_t
    {
        NoError = 0,
        OtherError = 1,
        ConnectionError = 2,
        Timeout = 3,
        Busy = 4,
        NoPendingRequest = 5,
        MalformedMessage = 6,
    };

    IPCErrorCode(int32_t code = NoError) : mCode(code) {}
    virtual ~IPCErrorCode() = default;
    IPCErrorCode(const IPCErrorCode&) = default;
    IPCErrorCode& operator=(const IPCErrorCode&) = default;

    explicit operator bool() const { return mCode != NoError; }
    bool operator==(const IPCErrorCode& other) const { return mCode == other.mCode; }
    bool operator!=(const IPCErrorCode& other) const { return mCode != other.mCode; }

    int32_t mCode;
    std::string mMessage;
};

// Every success the library returns is a copy of this value.
extern const IPCErrorCode kIPCNoError;

} // namespace Velkaro::IPC
