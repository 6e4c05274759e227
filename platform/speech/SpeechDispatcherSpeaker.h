#pragma once

#include <string>

#include "basictools/DynamicLibrary.h"
#include "platform/speech/ISpeaker.h"

namespace Velkaro::Platform
{

// Speaks through the system's speech-dispatcher client library, loaded at
// run time. The library and the connection are opened on the first Say, so an
// instance that never speaks costs nothing. When the library, one of its
// functions or the connection is missing, that is logged once on
// "accessibility" and every later Say is dropped silently: speech is an aid,
// never a reason for the editor to fail.
class SpeechDispatcherSpeaker : public ISpeaker
{
public:
    static constexpr const char* kLibraryName = "libspeechd.so.2";
    static constexpr const char* kClientName = "Tavorin";

    // libraryName is the name or absolute path handed to the loader.
    explicit SpeechDispatcherSpeaker(std::string libraryName = kLibraryName);
    ~SpeechDispatcherSpeaker() override;

    SpeechDispatcherSpeaker(const SpeechDispatcherSpeaker&) = delete;
    SpeechDispatcherSpeaker& operator=(const SpeechDispatcherSpeaker&) = delete;

    void Say(const std::string& text) noexcept override;

    // True once the connection is open; false before the first Say and after
    // a failed start.
    bool IsConnected() const noexcept { return mConnection != nullptr; }
    // True after the first Say found the library or the connection missing.
    bool HasFailed() const noexcept { return mFailed; }

private:
    // The client library's C interface, written from its documented
    // prototypes. The connection is opaque to us.
    struct Connection;
    using OpenFunction = Connection* (*)(const char* clientName, const char* connectionName,
                                         const char* userName, int mode);
    using SayFunction = int (*)(Connection* connection, int priority, const char* text);
    using CancelFunction = int (*)(Connection* connection);
    using CloseFunction = void (*)(Connection* connection);

    // Values of the library's connection-mode and priority enumerations.
    static constexpr int kModeSingle = 0;
    static constexpr int kPriorityText = 3;

    bool Start() noexcept;
    void Fail(const std::string& reason) noexcept;

    std::string mLibraryName;
    DynamicLibrary mLibrary;
    OpenFunction mOpen = nullptr;
    SayFunction mSay = nullptr;
    CancelFunction mCancel = nullptr;
    CloseFunction mClose = nullptr;
    Connection* mConnection = nullptr;
    bool mStarted = false;
    bool mFailed = false;
};

} // namespace Velkaro::Platform
