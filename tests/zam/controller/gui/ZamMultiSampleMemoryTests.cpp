/*
 * Tests a sample memory element that loads the sample file named by a data parameter, covering raw
 * .joxwav files as well as ordinary ones. The fixture writes small sample files to disk, builds a
 * GUI from XML text, then puts a path in parameter 5 and notifies the builder. The tests then read
 * the slot's decoded sample, the message popup and, in one case, the captured log. A test has to
 * build the memory before it sets a path, because the notification goes through the builder made
 * there.
 */
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"
#include "zam/src/controller/gui/ZamComponentFactories.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::MultiSampleMemory;
using Velkaro::Zam::ZamMultiSampleMemory;

constexpr double kMachineRate = 27778.0;
constexpr double kToneHz = 440.0;

// A raw file of the machine: a 20-byte header whose bytes 4-7 give length,
// then the payload; a 440 Hz tone of count bytes in the machine's format.
std::string ZamMemoryRawFile(std::uint32_t length, std::size_t count)
{
    // These four bytes, the four length bytes and the twelve zeros below make up the 20-byte
    // header. Length and count are independent, so a header can promise more than the payload
    // holds.
    std::string file(4, '\x5A');
    // The length goes in low byte first: 27778 is 0x6C82 and is stored as 82 6C 00 00.
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<char>((length >> (8 * i)) & 0xFFu));
    file.append(12, '\x00');
    for (std::size_t n = 0; n < count; ++n)
    {
        const double x = std::sin(2.0 * M_PI * kToneHz * static_cast<double>(n) / kMachineRate);
        // Each payload byte is a sign and a magnitude, not two's complement: bit 7 marks a
        // negative value and the low bits hold the level. The scale of 100 keeps the level below
        // 128, so it can't spill into the sign bit. For example, -0.5 gives level 50 and byte
        // 0xB2.
        const auto level = static_cast<unsigned>(std::fabs(x) * 100.0);
        file.push_back(static_cast<char>((x < 0.0 ? 0x80u : 0u) | level));
    }
    return file;
}

class ZamMultiSampleMemoryTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        Velkaro::Zam::RegisterZamComponentFactories(mComponents);
        // The canonical form gives an absolute path without symbolic links. The tests look for
        // these same path strings in the popup and the log.
        mFolder = fs::canonical(mResources) / "samples";
        fs::create_directories(mFolder);
        WidgetTest::WidgetParam sample{"Sample"};
        sample.isData = true;
        // Parameter 5 is the one the XML in BuildMemory names as the sample path. It must be
        // marked as data or the build is refused, which the first test provokes on purpose.
        mTable.parameters[5] = sample;
        // One byte is one sample, so 27778 bytes at the machine's rate last one second, and the
        // 2778 bytes of the next file about 0.1 second.
        ToolkitTest::WriteFile(mFolder / "second.joxwav", ZamMemoryRawFile(27778, 27778));
        ToolkitTest::WriteFile(mFolder / "LOUD.JOXWAV", ZamMemoryRawFile(2778, 2778));
        // The header promises 12000 bytes but only 4000 follow.
        ToolkitTest::WriteFile(mFolder / "cut.joxwav", ZamMemoryRawFile(12000, 4000));
        ToolkitTest::WriteFile(mFolder / "huge.joxwav", ZamMemoryRawFile(0x7FFFFFFFu, 100));
        ToolkitTest::WriteFile(mFolder / "short.joxwav", "\x5A\x5A");
        ToolkitTest::WriteFile(mFolder / "wave.joxwav.txt", "not a sample");
        SampleFileTest::WriteWav(mFolder / "plain.wav", 2, 4410, 44100.0, [](int, int) { return 0.25f; });
    }

    // Returns the memory element, or null if the build fails or the first builder object is of
    // another type; mError is set only when the build fails. Each call replaces mBuilder, so a
    // pointer from an earlier call must not be used afterwards.
    ZamMultiSampleMemory* BuildMemory(const std::string& maxDuration)
    {
        const std::string text =
            R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)"
            R"(<zam_multi_sample_memory title="mem" memory-index="2" max-duration=")" +
            maxDuration +
            R"("><multiple_params param="5" title="a"/></zam_multi_sample_memory>)"
            R"(<components x="0" y="0" w="600" h="400">)"
            R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">)"
            R"(<button title="MessagePopup Title" x="10" y="10" w="280" h="20"/>)"
            R"(<label title="MessagePopup Message" x="10" y="40" w="280" h="50"/>)"
            R"(<button title="MessagePopup Buttons 1" x="10" y="110" w="80" h="30"/></message-popup>)"
            R"(</components></rootnode>)";
        ToolkitTest::WriteFile(mResources / "zam_memory_gui.xml", text);
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        // The registries must be handed over before BuildUI, since the builder finds the product's
        // element through them.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        if (!mBuilder->BuildUI((mResources / "zam_memory_gui.xml").string(), "", true))
        {
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        const auto& objects = mBuilder->GetShared().mBuilderObjects;
        return objects.empty() ? nullptr : dynamic_cast<ZamMultiSampleMemory*>(objects.front().get());
    }

    // Stores the path as plain bytes without a terminating zero, then notifies the builder. The
    // tests read the sample straight afterwards, so they rely on the load being finished when
    // Notify returns.
    void SetPath(const fs::path& path)
    {
        const std::string text = path.string();
        mTable.parameters[5].data.assign(text.begin(), text.end());
        mBuilder->Notify(5);
    }

    // A missing or hidden popup gives an empty string, which the tests take to mean that no error
    // was shown.
    std::string PopupText() const
    {
        auto* popup = Widget<MessagePopup>("MessagePopup");
        return popup != nullptr && popup->isVisible() ? popup->GetMessageWidget()->GetText() : std::string();
    }

    fs::path mFolder;
    std::string mError;
};

TEST_F(ZamMultiSampleMemoryTest, TheProductElementBuildsWithTheLibraryAttributes)
{
    ZamMultiSampleMemory* memory = BuildMemory("1500");
    ASSERT_NE(memory, nullptr) << mError;
    EXPECT_EQ(memory->GetMemoryIndex(), 2);
    EXPECT_EQ(memory->GetMaxDurationMs(), 1500u);
    EXPECT_EQ(memory->GetSlotCount(), 1u);

    mTable.parameters[5].isData = false;
    EXPECT_EQ(BuildMemory("1500"), nullptr);
    EXPECT_NE(mError.find("each sample path param must be a data"), std::string::npos) << mError;
}

// Raw files decode to one channel at the codec's output rate, capped by the
// duration limit; any other file is the library's.
TEST_F(ZamMultiSampleMemoryTest, RawFilesDecodeToTheOutputRateAndOtherFilesLoadAsBefore)
{
    struct Case
    {
        const char* file;
        const char* maxDuration;
        double seconds; // the expected length
        int channels;
        float rate;
    };
    // A limit of 0 leaves the one-second file whole, 500 ms halves it, and 6000 ms is longer than
    // any file here. The upper-case name checks that the extension is matched without regard to
    // case.
    const Case cases[] = {
        {"second.joxwav", "0", 1.0, 1, 48000.0f},   {"second.joxwav", "6000", 1.0, 1, 48000.0f},
        {"second.joxwav", "500", 0.5, 1, 48000.0f}, {"LOUD.JOXWAV", "6000", 0.1, 1, 48000.0f},
        {"plain.wav", "6000", 0.1, 2, 44100.0f},
    };
    for (const Case& c : cases)
    {
        ZamMultiSampleMemory* memory = BuildMemory(c.maxDuration);
        ASSERT_NE(memory, nullptr) << mError;
        SetPath(mFolder / c.file);
        const auto& sample = memory->GetSample(0);
        const std::string label = std::string(c.file) + " " + c.maxDuration;
        EXPECT_EQ(sample.mChannels, c.channels) << label;
        EXPECT_EQ(sample.mSampleRate, c.rate) << label;
        // The tolerance is ten frames. The 500 ms case, for example, expects 0.5 * 48000 = 24000.
        EXPECT_NEAR(static_cast<double>(sample.mFrames), c.seconds * c.rate, 10.0) << label;
        EXPECT_EQ(sample.mLeft.size(), sample.mFrames) << label;
        EXPECT_EQ(sample.mRight.size(), c.channels == 2 ? sample.mFrames : 0u) << label;
        EXPECT_EQ(PopupText(), "") << label;
        if (c.channels != 1)
            continue;
        // The decoded tone keeps its pitch: two sign changes a period, after
        // the decoder's high-pass has settled.
        int crossings = 0;
        // Skipping the first quarter of the one-second file leaves about 0.75 second, where 440 Hz
        // gives some 660 sign changes, and 660 / (2 * 0.75) is 440 again. Playing the bytes at
        // 48000 without conversion would measure about 760 Hz.
        const std::size_t settle = sample.mLeft.size() / 4;
        for (std::size_t i = settle + 1; i < sample.mLeft.size(); ++i)
            crossings += (sample.mLeft[i - 1] < 0.0f) != (sample.mLeft[i] < 0.0f) ? 1 : 0;
        const double measured = static_cast<double>(sample.mLeft.size() - settle - 1) / c.rate;
        EXPECT_NEAR(crossings / (2.0 * measured), kToneHz, 15.0) << label;
    }
}

// A raw file cut off inside its payload loads as the engine plays it: the
// header's full length, the missing part silent, no popup, and a warning line
// that names the file.
TEST_F(ZamMultiSampleMemoryTest, ACutOffRawFileLoadsWithItsMissingPartSilentAndALogLine)
{
    // The capture is created before the load so that it is in place when the warning is written.
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\nsamples debug\n");
    ZamMultiSampleMemory* memory = BuildMemory("6000");
    ASSERT_NE(memory, nullptr) << mError;
    const fs::path path = mFolder / "cut.joxwav";
    SetPath(path);
    const auto& sample = memory->GetSample(0);
    EXPECT_EQ(PopupText(), "");
    ASSERT_EQ(sample.mChannels, 1);
    EXPECT_NEAR(static_cast<double>(sample.mFrames), 12000.0 * 48000.0 / kMachineRate, 10.0);
    EXPECT_TRUE(log.Contains("samples", "warning", path.string()));
    EXPECT_TRUE(log.Contains("samples", "warning", "cut short"));
    EXPECT_TRUE(log.Contains("samples", "warning", "but the file holds 4000"));
    // The 4000 bytes present become 6911 output frames of about 20736. The rest is padding, and
    // its last quarter is roughly the final 3456 frames.
    const auto readFrames = static_cast<std::size_t>(4000.0 * 48000.0 / kMachineRate);
    float readPeak = 0.0f;
    for (std::size_t i = 0; i < readFrames; ++i)
        readPeak = std::max(readPeak, std::fabs(sample.mLeft[i]));
    // Without this lower bound, a sample that was silent throughout would also pass the silence
    // check below.
    EXPECT_GT(readPeak, 0.01f);
    float padPeak = 0.0f;
    // The last quarter of the padded part: the decoder's high-pass tail has
    // died away there.
    for (std::size_t i = sample.mLeft.size() - (sample.mLeft.size() - readFrames) / 4;
         i < sample.mLeft.size(); ++i)
        padPeak = std::max(padPeak, std::fabs(sample.mLeft[i]));
    EXPECT_LT(padPeak, 0.001f);
}

TEST_F(ZamMultiSampleMemoryTest, ARefusedRawFileEmptiesTheSlotAndSaysWhy)
{
    struct Case
    {
        const char* file;
        const char* reason;
    };
    // The huge file's header claims 2147483647 bytes, and it is refused rather than padded like
    // the cut-off one. The short file has two bytes, and the missing one is never written.
    const Case cases[] = {
        {"huge.joxwav", "above the limit of"},
        {"short.joxwav", "the file is shorter than its 20-byte header"},
        {"missing.joxwav", "not a regular file"},
    };
    for (const Case& c : cases)
    {
        ZamMultiSampleMemory* memory = BuildMemory("6000");
        ASSERT_NE(memory, nullptr) << mError;
        // A good file is loaded first, so the empty slot checked afterwards shows that the refusal
        // cleared it.
        SetPath(mFolder / "second.joxwav");
        ASSERT_EQ(memory->GetSample(0).mChannels, 1);
        SetPath(mFolder / c.file);
        EXPECT_EQ(memory->GetSample(0).mChannels, 0) << c.file;
        EXPECT_EQ(memory->GetSample(0).mFrames, 0u) << c.file;
        const std::string text = PopupText();
        EXPECT_NE(text.find((mFolder / c.file).string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    // A name that only contains the raw extension is no raw file: the
    // library's reader refuses it as it refuses any unreadable file.
    ZamMultiSampleMemory* memory = BuildMemory("6000");
    ASSERT_NE(memory, nullptr) << mError;
    SetPath(mFolder / "wave.joxwav.txt");
    EXPECT_EQ(memory->GetSample(0).mChannels, 0);
}

} // namespace
