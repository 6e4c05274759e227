// ctest-labels: tsan
// Work the plug-in object carries to the message thread: slot events posted
// from other threads, handled there one at a time, and dropped once the
// object is terminated.

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/ControllerMessage.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "platform/vst3/src/MessageThreadScope.h"
#include "tests/support/WaitUntil.h"
#include "tests/wrapperlib/PluginMessageThread.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using Ids = FixtureIds;

// Counts the notifications of one parameter and where they arrived.
class ThreadRecordingListener final : public WrapperLib::IParamListener
{
public:
    void ParamChanged(std::uint32_t, const WrapperLib::ParamValue&, std::int32_t source) override
    {
        const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || !manager->isThisTheMessageThread())
            mOffMessageThread.fetch_add(1);
        mLastSource.store(source);
        mCalls.fetch_add(1);
    }

    std::atomic<int> mCalls{0};
    std::atomic<int> mOffMessageThread{0};
    std::atomic<int> mLastSource{-1};
};

bool WaitFor(const std::function<bool()>& done)
{
    return Velkaro::Testing::WaitUntil(done);
}

class ControllerMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPlugin->IsInitialized());
        mPlugin->AddParamListener(Ids::kCutoff, &mListener);
    }
    void TearDown() override
    {
        if (mPlugin->IsInitialized())
            mPlugin->RemoveParamListener(Ids::kCutoff, &mListener);
    }

    TempRoot mRoot{"tavorin-messages"};
    ControllerHandle mPlugin{true};
    ThreadRecordingListener mListener;
};

TEST_F(ControllerMessages, ASlotEventFromAnotherThreadIsHandledOnTheMessageThread)
{
    std::thread loader([this] { EXPECT_TRUE(mPlugin->NotifySlotChanged(WrapperLib::InternalOrigin, 0)); });
    loader.join();
    ASSERT_TRUE(WaitFor([this] { return mListener.mCalls.load() >= 1; })) << "the posted event never arrived";
    EXPECT_EQ(mListener.mOffMessageThread.load(), 0);
    EXPECT_EQ(mListener.mLastSource.load(), static_cast<int>(WrapperLib::InternalOrigin));
}

TEST_F(ControllerMessages, OnTheMessageThreadTheEventIsHandledBeforeTheCallReturns)
{
    int seen = -1;
    ASSERT_TRUE(Vst3::MessageThreadScope::runWithMessageLock(
        [&]
        {
            const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            if (manager == nullptr || !manager->isThisTheMessageThread())
                return; // under the lock from another thread: posted, tested above
            mPlugin->NotifySlotChanged(WrapperLib::InternalOrigin, 0);
            seen = mListener.mCalls.load();
        }));
    if (seen != -1)
        EXPECT_EQ(seen, 1);
}

TEST_F(ControllerMessages, EventsAfterTerminateAreDropped)
{
    mPlugin->RemoveParamListener(Ids::kCutoff, &mListener);
    ASSERT_EQ(mPlugin->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(mPlugin->NotifySlotChanged(WrapperLib::PresetLoadOrigin, 0));
    EXPECT_FALSE(mPlugin->PostControllerMessage(1, 2, 0.0f));
    ASSERT_TRUE(DrainMessageThread()) << "the message thread did not run what was posted to it";
    EXPECT_EQ(mListener.mCalls.load(), 0);
}

TEST_F(ControllerMessages, APresetLoadRefreshesOnlyWhatPresetsCarry)
{
    auto& descriptor = mPlugin->GetDescriptorProxy().GetDescriptor(Ids::kCutoff);
    const auto saved = descriptor.mSavedInPreset;
    descriptor.mSavedInPreset = 0;
    std::thread loader([this] { mPlugin->NotifySlotChanged(WrapperLib::PresetLoadOrigin, 0); });
    loader.join();
    // A second, ordinary event proves the first one was handled (in order).
    std::thread refresher([this] { mPlugin->NotifySlotChanged(WrapperLib::InternalOrigin, 0); });
    refresher.join();
    // Both events were posted before the marker: once it has run, both have.
    ASSERT_TRUE(DrainMessageThread()) << "the message thread did not run what was posted to it";
    descriptor.mSavedInPreset = saved;
    EXPECT_EQ(mListener.mCalls.load(), 1) << "a parameter presets do not carry was refreshed by the load";
    EXPECT_EQ(mListener.mLastSource.load(), static_cast<int>(WrapperLib::InternalOrigin));
}

// A host-visible parameter whose load is optimised away is refreshed for
// reasons 1 and 4 only once its value has changed; any other reason
// refreshes it whatever its value.
TEST_F(ControllerMessages, RefreshesLeaveOutIgnoredParametersAndOptimisedOnesUntilChanged)
{
    auto& descriptor = mPlugin->GetDescriptorProxy().GetDescriptor(Ids::kCutoff);
    struct Restore
    {
        WrapperLib::ParamDescriptor& descriptor;
        decltype(descriptor.mOptimizeLoad) optimize;
        decltype(descriptor.mIgnoreOnLoad) ignore;
        ~Restore()
        {
            descriptor.mOptimizeLoad = optimize;
            descriptor.mIgnoreOnLoad = ignore;
        }
    } restore{descriptor, descriptor.mOptimizeLoad, descriptor.mIgnoreOnLoad};
    descriptor.mOptimizeLoad = 1;
    ASSERT_TRUE(descriptor.mSavedInPreset);
    const struct
    {
        bool changed;
        std::int32_t reason;
        int calls;
    } cases[] = {{false, 1, 0}, {false, 4, 0}, {false, 2, 1}, {true, 1, 1}, {true, 4, 1}, {true, 2, 1}};
    for (const auto& c : cases)
    {
        if (c.changed)
        {
            WrapperLib::ParamValue moved(0.25f);
            ASSERT_TRUE(mPlugin->SetParamValue(WrapperLib::HostOrigin, Ids::kCutoff, moved));
        }
        ASSERT_EQ(mPlugin->GetParameterById(Ids::kCutoff)->HasChanged(), c.changed);
        mListener.mCalls.store(0);
        mPlugin->RefreshSlotParameters(0, c.reason);
        EXPECT_EQ(mListener.mCalls.load(), c.calls) << "reason " << c.reason << " changed " << c.changed;
    }
    // A parameter that loads ignore is refreshed for no reason.
    descriptor.mIgnoreOnLoad = 1;
    for (const std::int32_t reason : {1, 2, 4})
    {
        mListener.mCalls.store(0);
        mPlugin->RefreshSlotParameters(0, reason);
        EXPECT_EQ(mListener.mCalls.load(), 0) << "ignored on load, reason " << reason;
    }
}

// Both events queue before the message thread reaches either: the load's
// refresh, which leaves out what presets do not carry, must not take the
// ordinary event's refresh with it.
TEST_F(ControllerMessages, AQueuedEventIsNotSwallowedByALoadQueuedBeforeIt)
{
    auto& descriptor = mPlugin->GetDescriptorProxy().GetDescriptor(Ids::kCutoff);
    const auto saved = descriptor.mSavedInPreset;
    descriptor.mSavedInPreset = 0;
    bool posted = false;
    // Holding the message lock keeps the message thread from dispatching.
    std::thread poster(
        [&]
        {
            Vst3::MessageThreadScope::runWithMessageLock(
                [&]
                {
                    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
                    if (manager == nullptr || manager->isThisTheMessageThread())
                        return;
                    mPlugin->NotifySlotChanged(WrapperLib::PresetLoadOrigin, 0);
                    mPlugin->NotifySlotChanged(WrapperLib::InternalOrigin, 0);
                    posted = true;
                });
        });
    poster.join();
    if (!posted)
        GTEST_SKIP() << "no separate message thread to hold";
    const bool arrived = WaitFor([this] { return mListener.mCalls.load() >= 1; });
    descriptor.mSavedInPreset = saved;
    ASSERT_TRUE(arrived) << "the ordinary event's refresh was lost";
    EXPECT_EQ(mListener.mLastSource.load(), static_cast<int>(WrapperLib::InternalOrigin));
}

// After a load into a multi while a part is selected, the selection moves to
// the one part that holds an instrument; with both, neither or a short list
// of parts it stays where it was.
TEST_F(ControllerMessages, ALoadIntoAMultiSelectsThePartThatHoldsAnInstrument)
{
    struct Case
    {
        std::vector<std::uint32_t> partInstruments;
        int selected;
        int expected;
    };
    const Case cases[] = {
        {{0, 53}, 1, 2}, {{53, 0}, 2, 1}, {{53, 53}, 2, 2}, {{0, 0}, 1, 1}, {{53}, 2, 2}, {{}, 1, 1},
    };
    // The load is handled at once only on the message thread, which the
    // plug-in object's own thread is: the cases run there, never on a second
    // thread posing as it (its timers would race this thread's teardown).
    const std::function<void()> body = [&]
    {
        auto* presets = mPlugin->GetPresetManager();
        ASSERT_NE(presets, nullptr);
        presets->SetPresetBrowserController(std::make_unique<JuceVelkaroLib::PresetBrowserController>(
            "", presets, std::vector<std::string>{}));
        for (const auto& c : cases)
        {
            auto& parts = presets->GetCurrentPresetRef().mSlots;
            parts.clear();
            for (const auto instrument : c.partInstruments)
            {
                JuceVelkaroLib::PresetDataId part;
                part.mInstrumentId = instrument;
                parts.push_back(part);
            }
            presets->SetCurrentSlot(c.selected);
            mPlugin->NotifySlotChanged(WrapperLib::PresetLoadOrigin, static_cast<std::uint32_t>(c.selected));
            EXPECT_EQ(presets->GetCurrentSlot(), c.expected)
                << c.partInstruments.size() << " parts, part " << c.selected << " selected";
        }
        presets->SetCurrentSlot(0);
    };
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* fn) -> void*
        {
            (*static_cast<const std::function<void()>*>(fn))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&body));
}

// The default-preset message reads the default preset of the pack its value
// picks and puts it into slot 0; a pack without one leaves slot 0 alone.
TEST_F(ControllerMessages, TheDefaultPresetMessageLoadsThePackItsValuePicks)
{
    namespace fs = std::filesystem;
    const std::function<void()> body = [&]
    {
        const fs::path product = fs::path(JuceVelkaroLib::IPresetManager::GetPresetsFolder()) / "Tavorin";
        // The presets folder is the whole program's: what this case writes
        // there goes again when it ends, or another case's browser over the
        // product's presets would list it too.
        struct Cleanup
        {
            fs::path mProduct;
            ~Cleanup()
            {
                std::error_code ignored;
                fs::remove(mProduct / "presets.featured.xml", ignored);
                fs::remove_all(mProduct / "Factory" / "Mono", ignored);
                fs::remove_all(mProduct / "Factory" / "Stereo", ignored);
            }
        } cleanup{product};
        fs::create_directories(product);
        std::ofstream(product / "presets.featured.xml")
            << "<rootnode><item path=\"Tavorin/Factory/Mono/Narrow\"/>"
               "<item path=\"Tavorin/Factory/Stereo/Wide\"/></rootnode>";
        for (const char* name : {"Narrow", "Wide"})
        {
            JuceVelkaroLib::PresetData preset;
            preset.mId.mName = name;
            preset.mId.mPackName = std::string(name) == "Wide" ? "Stereo" : "Mono";
            preset.mId.mInstrumentId = 53;
            const fs::path path = product / "Factory" / preset.mId.mPackName / name;
            ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), preset));
        }
        const struct
        {
            float value;
            bool removeStereo;
            const char* loaded;
        } cases[] = {
            {1.0f, false, "Wide"},   {0.0f, false, "Narrow"}, {0.75f, false, "Wide"},
            {0.5f, false, "Narrow"}, {1.0f, true, "Narrow"},
        };
        for (const auto& c : cases)
        {
            if (c.removeStereo)
                fs::remove(product / "Factory" / "Stereo" / "Wide");
            EXPECT_TRUE(mPlugin->PostControllerMessage(WrapperLib::eLoadMonoStereoDefaultPreset, 0, c.value));
            EXPECT_EQ(mPlugin->GetCurrentPresetId().mName, c.loaded)
                << "value " << c.value << (c.removeStereo ? ", no stereo preset" : "");
        }
    };
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* fn) -> void*
        {
            (*static_cast<const std::function<void()>*>(fn))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&body));
}

} // namespace
} // namespace Velkaro::Testing
