/*
 * Opens and lists MIDI outputs through JUCE and sends ALSA's error reports to the program's log.
 * Listing and opening first install the error handler, because either can make ALSA report; the
 * device manager's port listing uses the same function. The handler logs each source place once,
 * through a set guarded by a lock.
 */
#include "platform/midiports/MidiOutputPorts.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <alsa/asoundlib.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace Velkaro::Platform
{
namespace
{

// ALSA's reports by where they come from: a place that has reported once is
// not logged again.
std::mutex gAlsaReportLock;
// Built on first use, so the set exists whenever the handler asks for it. Callers hold
// gAlsaReportLock while they use it.
std::set<std::string>& AlsaReportedPlaces()
{
    static std::set<std::string> places;
    return places;
}

void LogAlsaError(const char* file, int line, const char* function, int error, const char* format, ...)
{
    // Longer texts are cut to 511 characters plus the terminator. With a null format the text
    // stays empty, and the place is still logged.
    char text[512] = {};
    if (format != nullptr)
    {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
    }
    // File and line form the key, so one place reporting a different text or error code later
    // counts as already reported.
    std::string place = std::string(file != nullptr ? file : "?") + ":" + std::to_string(line);
    {
        // insert tells in one step whether the place is new, so two threads cannot both log it.
        // The lock ends before the logging, which therefore holds up no other report.
        const std::lock_guard<std::mutex> guard(gAlsaReportLock);
        if (!AlsaReportedPlaces().insert(place).second)
            return;
    }
    std::string message = text;
    if (error != 0)
        message += std::string(": ") + snd_strerror(error);
    GetLogger().Log("midi", CLog::Warning, "ALSA lib ", place, ":(", function != nullptr ? function : "?",
                    ") ", message);
}

class ToolkitMidiOutputPort : public IMidiOutputPort
{
public:
    explicit ToolkitMidiOutputPort(std::unique_ptr<juce::MidiOutput> output) : mOutput(std::move(output)) {}

    void SendNow(const std::vector<std::vector<std::uint8_t>>& messages) override
    {
        juce::MidiBuffer block;
        int position = 0;
        // position counts the non-empty messages, which picks the call below: nothing for 0, a
        // plain send for 1, a block for more.
        for (const auto& bytes : messages)
            if (!bytes.empty())
                block.addEvent(bytes.data(), static_cast<int>(bytes.size()), position++);
        if (position == 1)
            mOutput->sendMessageNow(block.begin().operator*().getMessage());
        else if (position > 1)
            mOutput->sendBlockOfMessagesNow(block);
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

// ALSA stays loaded in a host that uses it after this library is unloaded:
// the handler is put back as it was when this library lets go, so ALSA never
// calls into code that is gone.
class AlsaErrorHandlerInstallation
{
public:
    // The current handler is saved in the initialiser, before the body replaces it; the other way
    // round would save LogAlsaError itself.
    AlsaErrorHandlerInstallation() : mPrevious(snd_lib_error) { snd_lib_error_set_handler(&LogAlsaError); }
    ~AlsaErrorHandlerInstallation()
    {
        // If someone has installed another handler since, it is left in place, as restoring ours
        // would discard theirs.
        if (snd_lib_error == &LogAlsaError)
            snd_lib_error_set_handler(mPrevious);
    }
    AlsaErrorHandlerInstallation(const AlsaErrorHandlerInstallation&) = delete;
    AlsaErrorHandlerInstallation& operator=(const AlsaErrorHandlerInstallation&) = delete;

private:
    snd_lib_error_handler_t mPrevious;
};

} // namespace

void InstallAlsaErrorHandler()
{
    // A function-local static is built once even when threads race here, so later calls cost
    // little, and its destructor restores the handler on unload or exit.
    static const AlsaErrorHandlerInstallation installation;
}

std::vector<std::string> MidiOutputPorts::GetOutputNames() const
{
    InstallAlsaErrorHandler();
    std::vector<std::string> names;
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        names.push_back(device.name.toStdString());
    return names;
}

std::shared_ptr<IMidiOutputPort> MidiOutputPorts::Open(int index) const
{
    InstallAlsaErrorHandler();
    const auto devices = juce::MidiOutput::getAvailableDevices();
    // The index is checked against the list just fetched, and both a bad index and a failed
    // opening give null.
    if (index < 0 || index >= devices.size())
        return nullptr;
    auto output = juce::MidiOutput::openDevice(devices[index].identifier);
    if (output == nullptr)
        return nullptr;
    return std::make_shared<ToolkitMidiOutputPort>(std::move(output));
}

} // namespace Velkaro::Platform
