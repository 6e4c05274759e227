/*
 * Runs MultiSampleMemory against real sound files and checks what its slots hold afterwards. SetUp
 * writes the files and the parameter table, BuildMemory turns a short XML text into a widget whose
 * slots 0 and 1 follow parameters 5 and 6, and SetPath stores a path and notifies the builder,
 * which makes the widget load or empty the slot. Tests then read the slot through GetSample,
 * refusals through PopupText and callbacks through RecordingListener. The memory belongs to
 * mBuilder, so its pointer is good until that builder is reset or replaced.
 */
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::MultiSampleMemory;

using SampleFileTest::SndfileInfoFrames;

// Keeps the reported slots in order, so a test compares the whole history rather than a final
// state. mSlot and mMemory come from the base type.
struct RecordingListener : MultiSampleMemory::Listener
{
    void OnSampleChanged(std::uint64_t slot) override { changed.push_back(slot); }
    void OnMemoryDeleted() override { ++deleted; }
    std::vector<std::uint64_t> changed;
    int deleted = 0;
};

class MultiSampleMemoryTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // canonical throws when the path does not exist, so mResources must be on disk by now. The
        // spelling of mFolder matters too, because popup texts are compared with paths built from
        // it.
        mFolder = fs::canonical(mResources) / "wavs";
        fs::create_directories(mFolder);
        for (std::uint32_t id : {5u, 6u})
        {
            WidgetTest::WidgetParam sample{"Sample"};
            sample.isData = true;
            mTable.parameters[id] = sample;
        }
        mTable.parameters[7] = WidgetTest::WidgetParam{"Level"};
        const auto silent = [](int, int) { return 0.25f; };
        // A constant left channel and a falling right one make swapped or mixed channels visible.
        // 4410 frames at 44100 Hz last 100 ms.
        SampleFileTest::WriteWav(mFolder / "stereo.wav", 2, 4410, 44100.0,
                                 [](int c, int i)
                                 { return c == 0 ? 0.5f : -static_cast<float>(i) / 4410.0f; });
        // These two files straddle the 1 ms minimum: 44 / 44100 s is 0.998 ms and 45 / 44100 s is
        // 1.02 ms.
        SampleFileTest::WriteWav(mFolder / "44.wav", 1, 44, 44100.0, silent);
        SampleFileTest::WriteWav(mFolder / "45.wav", 1, 45, 44100.0, silent);
        // One frame of exactly 1 ms.
        SampleFileTest::WriteWav(mFolder / "1k-1.wav", 1, 1, 1000.0, silent);
        // Ten seconds, so the default limit of 6000 ms cuts it.
        SampleFileTest::WriteWav(mFolder / "ten.wav", 1, 441000, 44100.0, silent);
        SampleFileTest::WriteWav(mFolder / "four.wav", 4, 4410, 44100.0, silent);
        ToolkitTest::WriteFile(mFolder / "text.wav", "this is no sound file");
    }

    // Builds a GUI holding the popup and one memory over parameters 5 and 6.
    MultiSampleMemory* BuildMemory(const std::string& attributes)
    {
        // The attributes are pasted into the start tag as they are, so callers must pass
        // well-formed XML attributes.
        const std::string text =
            R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)"
            R"(<multi_sample_memory title="mem" )" +
            attributes +
            R"(><multiple_params param="5" title="a"/><multiple_params param="6" title="b"/></multi_sample_memory>)"
            R"(<components x="0" y="0" w="600" h="400">)"
            R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">)"
            R"(<button title="MessagePopup Title" x="10" y="10" w="280" h="20"/>)"
            R"(<label title="MessagePopup Message" x="10" y="40" w="280" h="50"/>)"
            R"(<button title="MessagePopup Buttons 1" x="10" y="110" w="80" h="30"/></message-popup>)"
            R"(</components></rootnode>)";
        ToolkitTest::WriteFile(mResources / "memory_gui.xml", text);
        if (!mBuilder->BuildUI((mResources / "memory_gui.xml").string(), "", true))
        {
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        const auto& objects = mBuilder->GetShared().mBuilderObjects;
        // The memory is expected as the first builder object. An empty list or another type there
        // gives nullptr without setting mError.
        return objects.empty() ? nullptr : dynamic_cast<MultiSampleMemory*>(objects.front().get());
    }

    // Stores the path as raw bytes without a terminating zero, then notifies. The widget reacts to
    // the notification; writing the table alone leaves the slot as it was.
    void SetPath(std::uint32_t id, const std::string& path)
    {
        mTable.parameters[id].data.assign(path.begin(), path.end());
        mBuilder->Notify(id);
    }

    // A missing popup, a hidden one and a visible one without text all give an empty string.
    std::string PopupText() const
    {
        auto* popup = Widget<MessagePopup>("MessagePopup");
        return popup != nullptr && popup->isVisible() ? popup->GetMessageWidget()->GetText() : std::string();
    }

    fs::path mFolder;
    std::string mError;
};

TEST_F(MultiSampleMemoryTest, TheElementNeedsAnIndexAndDataParameters)
{
    EXPECT_EQ(BuildMemory(R"(memory-index="1")")->GetMaxDurationMs(), 6000u);
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // 2147483648 is 2^31, one more than a signed 32-bit integer can hold.
    const Case cases[] = {
        {"", "Attribute (memory-index) required"},
        {R"(memory-index="2147483648")", "memory-index is not a number in range"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildMemory(c.attributes), nullptr);
        EXPECT_NE(mError.find(c.error), std::string::npos) << mError;
    }
    // Parameter 6 is the second path, so this shows that the check goes past the first one. The
    // expected text includes the source path and number in parentheses and must match them
    // exactly.
    mTable.parameters[6].isData = false;
    EXPECT_EQ(BuildMemory(R"(memory-index="1")"), nullptr);
    EXPECT_NE(mError.find("MultiSampleMemory : each sample path param must be a data."
                          "(jucevelkarolib/src/widgets/samples/MultiSampleMemory:28)"),
              std::string::npos)
        << mError;
}

TEST_F(MultiSampleMemoryTest, LoadsFramesUpToTheDurationLimit)
{
    struct Case
    {
        const char* file;
        const char* maxDuration;
        // -2 means the whole file, with the count taken from SndfileInfoFrames.
        long long frames; // -1: refused
    };
    // The limit is in milliseconds and 0 switches it off. At 44100 Hz, 6000 ms gives 264600
    // frames, 1500 ms gives 66150 and 500 ms gives 22050; shorter files keep their own length.
    const Case cases[] = {
        {"ten.wav", "6000", 264600}, {"ten.wav", "0", -2},    {"ten.wav", "1500", 66150},
        {"ten.wav", "500", 22050},   {"45.wav", "6000", 45},  {"44.wav", "6000", -1},
        {"stereo.wav", "6000", -2},  {"1k-1.wav", "6000", 1},
    };
    for (const Case& c : cases)
    {
        // A new builder per case gives a new memory, so a slot filled by the previous case cannot
        // satisfy this one.
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        MultiSampleMemory* memory =
            BuildMemory(std::string(R"(memory-index="1" max-duration=")") + c.maxDuration + "\"");
        ASSERT_NE(memory, nullptr) << mError;
        SetPath(5, (mFolder / c.file).string());
        const long long expected = c.frames == -2 ? SndfileInfoFrames(mFolder / c.file) : c.frames;
        if (expected < 0)
        {
            EXPECT_EQ(memory->GetSample(0).mChannels, 0) << c.file;
            EXPECT_EQ(PopupText(), (mFolder / c.file).string() + " length is less than 1ms.");
            continue;
        }
        EXPECT_EQ(static_cast<long long>(memory->GetSample(0).mFrames), expected)
            << c.file << " " << c.maxDuration;
        EXPECT_EQ(static_cast<long long>(memory->GetSample(0).mLeft.size()), expected);
    }
}

TEST_F(MultiSampleMemoryTest, StereoIsSplitIntoItsChannels)
{
    MultiSampleMemory* memory = BuildMemory(R"(memory-index="1")");
    ASSERT_NE(memory, nullptr) << mError;
    SetPath(6, (mFolder / "stereo.wav").string());
    const auto& sample = memory->GetSample(1);
    EXPECT_EQ(sample.mChannels, 2);
    EXPECT_EQ(sample.mSampleRate, 44100.0f);
    ASSERT_EQ(sample.mRight.size(), 4410u);
    EXPECT_FLOAT_EQ(sample.mLeft[100], 0.5f);
    // The ramp gives -100 / 4410, about -0.0227, at frame 100.
    EXPECT_NEAR(sample.mRight[100], -100.0f / 4410.0f, 1e-6f);
    EXPECT_EQ(memory->GetSample(0).mChannels, 0);
}

TEST_F(MultiSampleMemoryTest, ListenersHearEveryLoadAndClearOfTheirSlot)
{
    MultiSampleMemory* memory = BuildMemory(R"(memory-index="3")");
    ASSERT_NE(memory, nullptr) << mError;
    RecordingListener first;
    first.mSlot = 0;
    RecordingListener every;
    memory->AddListener(&first, 0);
    // Registering the same listener twice for one slot must have no effect; otherwise the counts
    // for first below would double.
    memory->AddListener(&first, 0);
    memory->AddListener(&every, MultiSampleMemory::kAllSlots);
    const std::string stereo = (mFolder / "stereo.wav").string();
    SetPath(5, stereo);
    SetPath(5, stereo);
    SetPath(6, stereo);
    SetPath(5, "");
    SetPath(5, "");
    // Loading the same path again is reported again, while clearing an empty slot is silent. The
    // five calls therefore give load 0, load 0, load 1, clear 0 and nothing; first misses the one
    // for slot 1.
    EXPECT_EQ(first.changed, (std::vector<std::uint64_t>{0, 0, 0}));
    EXPECT_EQ(every.changed, (std::vector<std::uint64_t>{0, 0, 1, 0}));
    EXPECT_EQ(memory->GetSample(0).mFrames, 0u);
    EXPECT_EQ(memory->GetSample(0).mSampleRate, 44100.0f);

    // mMemory is set by hand so that the nullptr check below proves something: destroying the
    // memory has to reset it. A listener on kAllSlots is told of the deletion once for each of the
    // two slots.
    first.mMemory = memory;
    every.mMemory = memory;
    mBuilder.reset();
    EXPECT_EQ(first.deleted, 1);
    EXPECT_EQ(every.deleted, 2) << "once per slot";
    EXPECT_EQ(every.mMemory, nullptr);
}

// Whether the memory holds what its parameters name, as the editor's
// settling asks: a path changed but not yet heard is not held; a file that
// cannot be shown is held as the empty slot it leaves.
TEST_F(MultiSampleMemoryTest, SaysWhetherItHoldsWhatItsParametersName)
{
    MultiSampleMemory* memory = BuildMemory(R"(memory-index="1")");
    ASSERT_NE(memory, nullptr) << mError;
    EXPECT_TRUE(memory->HoldsWhatItsParametersName()) << "no path, nothing held";
    const std::string stereo = (mFolder / "stereo.wav").string();
    // Written straight into the table instead of through SetPath, so that the state between the
    // change and its notification can be seen.
    mTable.parameters[6].data.assign(stereo.begin(), stereo.end());
    EXPECT_FALSE(memory->HoldsWhatItsParametersName()) << "a path not heard yet";
    mBuilder->Notify(6);
    EXPECT_TRUE(memory->HoldsWhatItsParametersName());
    SetPath(5, (mFolder / "text.wav").string());
    EXPECT_EQ(memory->GetSample(0).mChannels, 0);
    EXPECT_TRUE(memory->HoldsWhatItsParametersName()) << "a file that cannot be shown";
    mTable.parameters[6].data.clear();
    EXPECT_FALSE(memory->HoldsWhatItsParametersName()) << "a path cleared but not heard yet";
}

TEST_F(MultiSampleMemoryTest, AFileThatCannotBeShownEmptiesTheSlot)
{
    MultiSampleMemory* memory = BuildMemory(R"(memory-index="1")");
    ASSERT_NE(memory, nullptr) << mError;
    RecordingListener listener;
    memory->AddListener(&listener, 0);
    struct Case
    {
        const char* file;
        std::string popup; // "" none
    };
    const Case cases[] = {
        {"four.wav",
         (mFolder / "four.wav").string() + " has 4 channels: only mono and stereo samples can be loaded."},
        {"text.wav", ""},
        {"missing.wav", ""},
    };
    for (const Case& c : cases)
    {
        // Hides the popup left by the four-channel case; its text would otherwise be read as the
        // result of the next case, which expects none.
        if (auto* popup = Widget<MessagePopup>("MessagePopup"))
            popup->setVisible(false);
        // Fills the slot first, so that the empty slot afterwards is the work of the failed load.
        SetPath(5, (mFolder / "45.wav").string());
        ASSERT_EQ(memory->GetSample(0).mFrames, 45u);
        listener.changed.clear();
        SetPath(5, (mFolder / c.file).string());
        EXPECT_EQ(memory->GetSample(0).mChannels, 0) << c.file;
        EXPECT_TRUE(memory->GetSample(0).mLeft.empty()) << c.file;
        // The refused path is still remembered although the slot is empty.
        EXPECT_EQ(memory->GetPath(0), (mFolder / c.file).string());
        EXPECT_EQ(listener.changed, (std::vector<std::uint64_t>{0})) << c.file;
        EXPECT_EQ(PopupText(), c.popup) << c.file;
    }
    // The listener is a local and the memory lives on in mBuilder, so it must be unregistered
    // before it goes out of scope.
    memory->RemoveListener(&listener, 0);
}

} // namespace
