#pragma once

// The product's plug-in object over the resources in the source tree,
// initialised without a host, for tests that go through the real object.

#include "zam/src/controller/ZamController.h"

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "wrapperlib/src/vst3/EditorSettling.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"
#include "tests/wrapperlib/PluginMessageThread.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velkaro::ZamTests
{

// Runs fn under the toolkit's message lock (on the message thread itself
// when called there). The lock is granted only once the message thread has
// finished what it is doing, so the wait for it is bounded: a message thread
// that is blocked, or starved for kWaitBound, fails the call with that named,
// and every later call fails at once instead of waiting its own bound.
inline void OnMessageThread(const std::function<void()>& fn)
{
    static std::atomic<bool> stuck{false};
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
    {
        ASSERT_TRUE(Vst3::MessageThreadScope::runWithMessageLock(fn));
        return;
    }
    ASSERT_FALSE(stuck.load()) << "the message thread is still stuck: an earlier call of the test waited "
                               << Testing::kWaitBound.count() << " s for its lock";
    // The lock lives on until the message thread has let its blocking
    // message go: it is deleted by a message queued behind it.
    auto* lock = new juce::MessageManager::Lock();
    std::mutex watchLock;
    std::condition_variable wake;
    bool entered = false;
    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> guard(watchLock);
            if (!wake.wait_for(guard, Testing::kWaitBound, [&] { return entered; }))
                lock->abort();
        });
    const bool gained = lock->tryEnter();
    {
        const std::lock_guard<std::mutex> guard(watchLock);
        entered = true;
    }
    wake.notify_one();
    watchdog.join();
    if (!gained)
    {
        stuck = true;
        juce::MessageManager::callAsync([lock] { delete lock; });
        FAIL() << "the message thread did not give the test its lock within " << Testing::kWaitBound.count()
               << " s: it is blocked or starved";
    }
    try
    {
        fn();
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "a call on the message thread threw: " << e.what();
    }
    catch (...)
    {
        ADD_FAILURE() << "a call on the message thread threw";
    }
    lock->exit();
    juce::MessageManager::callAsync([lock] { delete lock; });
}

// A left-button mouse event at (x, y) of a component.
inline juce::MouseEvent ZamMouseAt(juce::Component& component, float x = 4.0f, float y = 4.0f,
                                   juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> at(x, y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, modifiers, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), 1, false);
}

// The mouse enters, presses and releases at (x, y), as a click does.
inline void ZamClick(juce::Component& component, float x = 4.0f, float y = 4.0f)
{
    component.mouseEnter(ZamMouseAt(component, x, y));
    component.mouseDown(ZamMouseAt(component, x, y));
    component.mouseUp(ZamMouseAt(component, x, y));
}

// A press at from, a drag to to and a release there, with the pointer moved
// over from first, as a hand drags.
inline void ZamDrag(juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    const auto event = [&](juce::Point<float> at)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &component, &component, juce::Time::getCurrentTime(), from,
                                juce::Time::getCurrentTime(), 1, false);
    };
    component.mouseEnter(event(from));
    component.mouseMove(event(from));
    component.mouseDown(event(from));
    component.mouseDrag(event(to));
    component.mouseUp(event(to));
}

class ZamControllerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The presets folder (and the preset database beside it) is this
        // process's own: without the maker's folder it would fall back to one
        // beside the source resources, shared by every test process at once.
        const std::string presets =
            CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Velkaro/Presets";
        std::filesystem::create_directories(presets);
        ForgetEarlierCasesPlaylists(presets + "/db.db3");
        CreateController();
    }

    // The user's folders are the case's own while the database is the
    // process's: the playlists an earlier case left in it are that case's
    // user data. A fresh user's instrument with no playlist file takes the
    // database's playlists for its own and makes projects of them, so every
    // case starts with none (the index of the presets stays).
    static void ForgetEarlierCasesPlaylists(const std::string& database)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(database, error))
            return;
        JuceVelkaroLib::Database connection(database, false);
        ASSERT_EQ(connection.execute("DELETE FROM Preset_Playlists; DELETE FROM Playlists;"), 0)
            << "the playlists earlier cases left in " << database << " stay";
    }

    // A fresh plug-in object in place of the current one, as a host that
    // restarts makes.
    void Restart()
    {
        mController->terminate();
        mController->release();
        CreateController();
    }

    void CreateController()
    {
        mController = new Zam::ZamController();
        mController->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
        ASSERT_EQ(mController->initialize(nullptr), Steinberg::kResultOk);
    }

    void TearDown() override
    {
        if (mController->IsInitialized())
            mController->terminate();
        mController->release();
    }

    // The id of a parameter of slot 0 by name; fails the test when absent.
    // The plug-in object's side of the saved state, and a restore of it.
    std::string State()
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(mController->getComponentSideState(&stream), Steinberg::kResultOk);
        return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
    }

    void SetState(const std::string& bytes)
    {
        Steinberg::MemoryStream stream;
        Steinberg::int32 written = 0;
        stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(mController->setComponentSideState(&stream), Steinberg::kResultOk);
    }

    std::uint32_t IdOf(const std::string& name) const
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(mController->GetDescriptorProxy().FindParamIdByName(0, name, id)) << name;
        return id;
    }

    // The full id (slot and parameter) of a parameter of slot 0 by name.
    std::uint32_t FullIdOf(const std::string& name) const
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(mController->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }

    // Every zone's parameter values, as the instrument plays them, in
    // full-id order from zone 1's first to zone 8's last.
    std::vector<float> AllZoneValues() const
    {
        const std::uint32_t first = FullIdOf("KeyboardZone1_Owned_FilterFreq");
        const std::uint32_t last = FullIdOf("KeyboardZone8_MTS_ContinuousUpdate");
        std::vector<float> values;
        values.reserve(last - first + 1);
        for (std::uint32_t id = first; id <= last; ++id)
            values.push_back(mController->GetParamValue(id));
        return values;
    }

    // The presets root is the test's own (the factory packs come from the
    // product's resources, saves stay here) and the database indexes both.
    // The root and the index change on the message thread, where the
    // browser's timers read them; the wait for the index is off it.
    void IndexPresetLibrary()
    {
        std::filesystem::create_directories(mPresets);
        auto* presets = mController->GetPresetManager();
        ASSERT_NE(presets, nullptr);
        auto& browser = presets->GetPresetBrowserController();
        OnMessageThread(
            [&]
            {
                presets->mPresetsRootFolder = mPresets.string();
                browser.PopulateDatabase(true, true, false);
            });
        ASSERT_TRUE(browser.WaitForDatabase(Testing::kWaitBound))
            << "the preset database was not indexed within " << Testing::kWaitBound.count() << " s";
    }

    // A component of the main editor's GUI by name; a test fails on a name
    // the GUI lacks.
    template <typename T> T* Find(const std::string& name)
    {
        auto* found = dynamic_cast<T*>(mController->GetUIBuilder(0)->FindComponent(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Everything posted to the message thread so far has run.
    static void DrainMessages()
    {
        ASSERT_TRUE(Testing::DrainMessageThread())
            << "the message thread did not run what was posted to it within " << Testing::kWaitBound.count()
            << " s";
    }

    // Waits until the editor has settled for a picture of an empty history:
    // the editor says it has (DescribeUnsettledEditor: no preset loading, no
    // posted update unhandled, no history edit open, its OpenGL layer drawn
    // when it has one) and the history is unchanged across a pass of the
    // message thread (every update posted so far has run); then the history
    // is cleared. Whether a change of the test outside an edit gesture
    // becomes a step depends on how long after the start's load it comes
    // (for a while after a clear the history takes only gestures and preset
    // loads), and the footer's UNDO follows a change made off
    // the message thread through a posted update, which the clear's own
    // update follows before the next call here paints.
    ::testing::AssertionResult SettleWithAnEmptyHistory()
    {
        const auto deadline = std::chrono::steady_clock::now() + Testing::kWaitBound;
        auto& history = mController->GetUndoSystem();
        std::pair<std::uint32_t, std::int32_t> seen{0u, -1};
        std::string state;
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::string unsettled;
            std::pair<std::uint32_t, std::int32_t> now;
            OnMessageThread(
                [&]
                {
                    unsettled = WrapperLib::DescribeUnsettledEditor(mController->GetSettlingLink());
                    now = {history.GetTransactionCount(), history.GetCurrentTransactionNumber()};
                });
            state = (unsettled.empty() ? std::string("the editor settled; ") : unsettled) +
                    std::to_string(now.first) + " steps in the history";
            if (unsettled.empty() && now == seen)
            {
                OnMessageThread([&] { history.ClearHistory(); });
                return ::testing::AssertionSuccess();
            }
            seen = now;
            auto ran = std::make_shared<std::promise<void>>();
            std::future<void> passed = ran->get_future();
            juce::MessageManager::callAsync([ran] { ran->set_value(); });
            if (passed.wait_until(deadline) != std::future_status::ready)
                break;
        }
        return ::testing::AssertionFailure()
               << "the editor did not settle (as it says, and the history still) within "
               << Testing::kWaitBound.count() << " s: still " << state;
    }

    // The sample file a zone plays, as its path parameter holds it.
    std::string SamplePathOf(int zone) const
    {
        const std::uint32_t id = IdOf("KeyboardZone" + std::to_string(zone) + "_SamplePath");
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(id, &size, &data);
        if (data == nullptr)
            return {};
        const auto* bytes = static_cast<const char*>(data);
        return std::string(bytes, strnlen(bytes, size));
    }

    Testing::TempRoot mRoot{"tavorin-zam"};
    Zam::ZamController* mController = nullptr;
    std::filesystem::path mPresets = mRoot.GetPath() / "Presets";
};

// The plug-in object with its editor open on the shipped GUI.
class ZamEditorFixture : public ZamControllerFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        OpenEditor();
    }
    void OpenEditor()
    {
        mView = mController->createView("editor");
        ASSERT_NE(mView, nullptr);
        ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    }
    void TearDown() override
    {
        if (mView != nullptr)
            mView->release();
        ZamControllerFixture::TearDown();
    }

    Steinberg::IPlugView* mView = nullptr;
};

} // namespace Velkaro::ZamTests
