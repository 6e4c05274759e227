// The system's MIDI output ports over the ALSA sequencer: a port of the
// test's own, found among the outputs by part of its name, receives exactly
// the bytes sent, together and in order; where aseqdump is installed it
// confirms them from outside the process. Without a sequencer (no
// /dev/snd/seq, as in CI) the tests skip and say so. ALSA's own error
// reports never reach the terminal: they are logged, once per place.

#include "platform/midiports/MidiOutputPorts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

#include <alsa/asoundlib.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

// A control change, a two-line display message and an RPN value: the kinds
// of message the controller actions send.
const std::vector<Bytes> kMessages = {
    {0xB0, 0x07, 0x64}, {0xF0, 0x00, 0x5A, 0x4D, 0x7F, 0x42, 0x02, 0x00, 0x20, 0x41, 0x42, 0xF7},
    {0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00},
    {0xB0, 0x06, 0x40}, {0xB0, 0x26, 0x00},
};

bool HasSequencer()
{
    return std::filesystem::exists("/dev/snd/seq");
}

#define SKIP_WITHOUT_SEQUENCER()                                                                             \
    if (!HasSequencer())                                                                                     \
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing): MIDI ports not tested"

class Collector : public juce::MidiInputCallback
{
public:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto* data = message.getRawData();
        mReceived.emplace_back(data, data + message.getRawDataSize());
        mArrived.notify_all();
    }
    std::vector<Bytes> WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mArrived.wait_for(lock, std::chrono::seconds(3), [&] { return mReceived.size() >= count; });
        return mReceived;
    }

private:
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<Bytes> mReceived;
};

int IndexContaining(const std::vector<std::string>& names, const std::string& part)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].find(part) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

// What the process writes on its standard error while `run` runs.
template <typename Run> std::string StandardErrorOf(const std::filesystem::path& folder, Run run)
{
    const std::filesystem::path file = folder / "stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int captured = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(captured, STDERR_FILENO);
    ::close(captured);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t LinesContaining(const std::vector<std::string>& lines, const std::string& piece)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                  [&](const std::string& line)
                                                  { return line.find(piece) != std::string::npos; }));
}

TEST(MidiOutputPorts, AlsaErrorsGoToTheLogOncePerPlaceAndNeverToTheTerminal)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    const TempRoot root("tavorin-alsa-errors");
    LogCapture log(root.GetPath(), "LogInRelease 1\nmidi debug\n");
    const Platform::MidiOutputPorts ports;
    // Listing the ports opens the sequencer, which fails where there is none;
    // listing them again reports the same failure from the same place.
    const std::string printed =
        StandardErrorOf(root.GetPath(),
                        [&]
                        {
                            for (int i = 0; i < 3; ++i)
                                ports.GetOutputNames();
                            // Two reports from one place of ALSA's, as
                            // its error macro makes them.
                            for (int i = 0; i < 2; ++i)
                                snd_lib_error("tavorin_test_seq.c", 17, "test_open", -ENOENT,
                                              "open %s failed", "/dev/snd/seq");
                        });
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(LinesContaining(log.GetLines(), "tavorin_test_seq.c:17"), 1u);
    EXPECT_TRUE(
        log.Contains("midi", "warning",
                     "ALSA lib tavorin_test_seq.c:17:(test_open) open /dev/snd/seq failed: No such file "
                     "or directory"));
    // The real failure of a machine without a sequencer: at most one line,
    // whichever test of this process met it first.
    if (!HasSequencer())
        EXPECT_LE(LinesContaining(log.GetLines(), "seq_hw.c"), 1u);
}

TEST(MidiOutputPorts, AVirtualPortOfTheTestReceivesTheBytesInOrder)
{
    SKIP_WITHOUT_SEQUENCER();
    const juce::ScopedJuceInitialiser_GUI toolkit;
    const std::string name = "TavorinPortTest " + std::to_string(::getpid());
    Collector collector;
    auto input = juce::MidiInput::createNewDevice(name, &collector);
    ASSERT_NE(input, nullptr) << "the sequencer refused a virtual port";
    input->start();

    const Platform::MidiOutputPorts ports;
    const int index = IndexContaining(ports.GetOutputNames(), std::to_string(::getpid()));
    ASSERT_GE(index, 0) << "the test's own port is not among the outputs";
    EXPECT_EQ(ports.Open(-1), nullptr);
    EXPECT_EQ(ports.Open(static_cast<int>(ports.GetOutputNames().size())), nullptr);
    auto output = ports.Open(index);
    ASSERT_NE(output, nullptr);
    output->SendNow({kMessages.front()});
    output->SendNow({kMessages.begin() + 1, kMessages.end()});
    EXPECT_EQ(collector.WaitFor(kMessages.size()), kMessages);
    input->stop();
}

TEST(MidiOutputPorts, AnOutsideDumperSeesTheSameMessages)
{
    SKIP_WITHOUT_SEQUENCER();
    if (!std::filesystem::exists("/usr/bin/aseqdump"))
        GTEST_SKIP() << "aseqdump (alsa-utils) is not installed: the outside check is not made";
    const juce::ScopedJuceInitialiser_GUI toolkit;
    juce::ChildProcess dumper;
    ASSERT_TRUE(dumper.start(juce::StringArray{"timeout", "-s", "INT", "3", "/usr/bin/aseqdump"}));
    // The dumper's port appears once it runs.
    const Platform::MidiOutputPorts ports;
    int index = -1;
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            index = IndexContaining(ports.GetOutputNames(), "aseqdump");
            return index >= 0;
        }))
        << "aseqdump's port did not appear";
    auto output = ports.Open(index);
    ASSERT_NE(output, nullptr);
    output->SendNow(kMessages);
    const std::string dump = dumper.readAllProcessOutput().toStdString();
    for (const char* seen : {"controller 7, value 100", "F0 00 5A 4D 7F 42 02 00 20 41 42 F7",
                             "controller 101, value 0", "controller 38, value 0"})
        EXPECT_NE(dump.find(seen), std::string::npos) << seen << "\nin:\n" << dump;
}

} // namespace
} // namespace Velkaro::Testing
