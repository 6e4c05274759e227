#pragma once

// A bound for the harness's calls that wait without one of their own: a call
// into the plug-in that waits for its message thread (the editor's opening
// and closing, the plug-in object's start and end), the X server's answer to
// a request. Such a call runs under a CWatch; past its bound the program
// says which case waited for what, and aborts, so that the crash report
// shows every thread's stack instead of the run waiting without end.

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace Velkaro::ZamInputTests
{
class CWatch
{
public:
    // What a watch allows: twice the tests' wait bound, so that a wait with a
    // bound of its own inside the watched call fails by itself first.
    static constexpr std::chrono::milliseconds kBound = 2 * Testing::kWaitBound;

    // what: what the call waits for, as the message names it.
    explicit CWatch(std::string what, std::chrono::milliseconds bound = kBound)
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                           : std::string("(between the cases)");
        SWatcher& watcher = Watcher();
        const std::lock_guard<std::mutex> guard(watcher.mLock);
        mEntry = watcher.mWatched.insert(watcher.mWatched.end(), {std::move(name), std::move(what), bound,
                                                                  std::chrono::steady_clock::now() + bound});
        watcher.mChanged.notify_one();
    }

    ~CWatch()
    {
        SWatcher& watcher = Watcher();
        const std::lock_guard<std::mutex> guard(watcher.mLock);
        watcher.mWatched.erase(mEntry);
    }

    CWatch(const CWatch&) = delete;
    CWatch& operator=(const CWatch&) = delete;

private:
    struct SWatched
    {
        std::string mTest;
        std::string mWhat;
        std::chrono::milliseconds mBound;
        std::chrono::steady_clock::time_point mDeadline;
    };

    // One thread for the program, started at the first watch; it sleeps
    // until the nearest deadline or the next change.
    struct SWatcher
    {
        SWatcher()
            : mThread(
                  [this]
                  {
                      std::unique_lock<std::mutex> guard(mLock);
                      while (!mEnding)
                      {
                          auto nearest = mWatched.end();
                          for (auto it = mWatched.begin(); it != mWatched.end(); ++it)
                              if (nearest == mWatched.end() || it->mDeadline < nearest->mDeadline)
                                  nearest = it;
                          if (nearest == mWatched.end())
                          {
                              mChanged.wait(guard);
                              continue;
                          }
                          // A copy: the entry goes while the wait has let the lock go.
                          const auto deadline = nearest->mDeadline;
                          if (std::chrono::steady_clock::now() < deadline)
                          {
                              mChanged.wait_until(guard, deadline);
                              continue;
                          }
                          std::fprintf(
                              stderr, "[ HUNG     ] %s: waited more than %lld s for %s\n",
                              nearest->mTest.c_str(),
                              static_cast<long long>(
                                  std::chrono::duration_cast<std::chrono::seconds>(nearest->mBound).count()),
                              nearest->mWhat.c_str());
                          std::fflush(stderr);
                          std::abort();
                      }
                  })
        {
        }

        ~SWatcher()
        {
            {
                const std::lock_guard<std::mutex> guard(mLock);
                mEnding = true;
            }
            mChanged.notify_one();
            mThread.join();
        }

        std::mutex mLock;
        std::condition_variable mChanged;
        std::list<SWatched> mWatched;
        bool mEnding = false;
        std::thread mThread;
    };

    static SWatcher& Watcher()
    {
        static SWatcher watcher;
        return watcher;
    }

    std::list<SWatched>::iterator mEntry;
};

// fn(), under a watch for what.
template <typename Fn> decltype(auto) Watched(std::string what, Fn&& fn)
{
    const CWatch watch(std::move(what));
    return fn();
}
} // namespace Velkaro::ZamInputTests
