/*
 * Speaks a text by loading the speech client library on the first Say, opening one connection and
 * sending texts over it. Start runs once at most; when it fails, Fail clears the function pointers
 * and logs the reason, and the null mConnection makes later calls return early.
 */
#include "platform/speech/SpeechDispatcherSpeaker.h"

#include <exception>
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::Platform
{

namespace
{
constexpr const char* kCategory = "accessibility";
}

SpeechDispatcherSpeaker::SpeechDispatcherSpeaker(std::string libraryName)
    : mLibraryName(std::move(libraryName))
{
}

SpeechDispatcherSpeaker::~SpeechDispatcherSpeaker()
{
    // The connection closes before the library does, since mClose points into it.
    if (mConnection != nullptr && mClose != nullptr)
        mClose(mConnection);
    mConnection = nullptr;
    mLibrary.Close();
}

void SpeechDispatcherSpeaker::Say(const std::string& text) noexcept
{
    if (!mStarted)
    {
        // Set before the attempt, so a failed start is not tried again.
        mStarted = true;
        if (!Start())
            return;
    }
    if (mConnection == nullptr)
        return;
    // Cancel first: a new message replaces the one being spoken, it does not
    // queue behind it.
    mCancel(mConnection);
    if (mSay(mConnection, kPriorityText, text.c_str()) < 0)
    {
        // Say is noexcept, so an exception from the log would end the process if it left here.
        try
        {
            GetLogger().Log(kCategory, CLog::Debug, "[Speak] speech-dispatcher refused a text");
        }
        catch (...)
        {
        }
    }
}

bool SpeechDispatcherSpeaker::Start() noexcept
{
    if (!mLibrary.Load(mLibraryName))
    {
        Fail("library " + mLibraryName + " not loaded: " + mLibrary.GetLastError());
        return false;
    }
    mOpen = reinterpret_cast<OpenFunction>(mLibrary.GetFunction("spd_open"));
    mSay = reinterpret_cast<SayFunction>(mLibrary.GetFunction("spd_say"));
    mCancel = reinterpret_cast<CancelFunction>(mLibrary.GetFunction("spd_cancel"));
    mClose = reinterpret_cast<CloseFunction>(mLibrary.GetFunction("spd_close"));
    if (mOpen == nullptr || mSay == nullptr || mCancel == nullptr || mClose == nullptr)
    {
        // The reason is built, with the loader's error in it, before the library is closed.
        Fail("library " + mLibraryName + " lacks a function: " + mLibrary.GetLastError());
        mLibrary.Close();
        return false;
    }
    mConnection = mOpen(kClientName, "main", nullptr, kModeSingle);
    if (mConnection == nullptr)
    {
        Fail("no connection to the speech server");
        mLibrary.Close();
        return false;
    }
    return true;
}

// Where Start goes on to close the library, this leaves no pointer into it behind.
void SpeechDispatcherSpeaker::Fail(const std::string& reason) noexcept
{
    mFailed = true;
    mOpen = nullptr;
    mSay = nullptr;
    mCancel = nullptr;
    mClose = nullptr;
    try
    {
        GetLogger().Log(kCategory, CLog::Warning, "[Speak] speech is off: ", reason);
    }
    catch (const std::exception&)
    {
    }
}

} // namespace Velkaro::Platform
