// ctest-labels: tsan
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "basictools/Singleton.h"

namespace
{

// Running totals that are not reset, so a test reads them at its start and checks differences.
// They are atomic because the constructor may run on whichever thread first asks for the instance.
std::atomic<int> gPlainCreated{0};
std::atomic<int> gPlainDestroyed{0};

class PlainThing : public CSingleton<PlainThing>
{
public:
    PlainThing() { ++gPlainCreated; }
    ~PlainThing() override { ++gPlainDestroyed; }
};

// A net count, raised by the constructor and lowered by the destructor, so 0 means that no
// instance exists.
std::atomic<int> gCountedAlive{0};

class CountedThing : public CRefCountedSingleton<CountedThing>
{
public:
    CountedThing() { ++gCountedAlive; }
    ~CountedThing() override { --gCountedAlive; }
};

} // namespace

TEST(Singleton, ConcurrentFirstUseCreatesOneInstance)
{
    const int createdBefore = gPlainCreated.load();
    const int destroyedBefore = gPlainDestroyed.load();
    // Sized before the threads start: each thread writes only its own element, and the vector does
    // not move under them.
    std::vector<PlainThing*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CSingleton<PlainThing>::GetInstance(); });
    for (std::thread& thread : threads)
        thread.join();
    // Equal pointers collapse in the set, so eight threads that saw the same object give size 1.
    // The creation count then rules out a second instance that was made and dropped.
    EXPECT_EQ(std::set<PlainThing*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(gPlainCreated.load() - createdBefore, 1);

    // From here the pointers in seen dangle and must not be followed.
    CSingleton<PlainThing>::DestroyInstance();
    EXPECT_EQ(gPlainDestroyed.load() - destroyedBefore, 1);
    EXPECT_EQ(CSingleton<PlainThing>::PeekInstance(), nullptr);
    // A later use makes a fresh instance.
    EXPECT_NE(CSingleton<PlainThing>::GetInstance(), nullptr);
    EXPECT_EQ(gPlainCreated.load() - createdBefore, 2);
    CSingleton<PlainThing>::DestroyInstance();
}

TEST(Singleton, RefCountedInstanceLivesWhileReferenced)
{
    using Counted = CRefCountedSingleton<CountedThing>;
    EXPECT_EQ(gCountedAlive.load(), 0);
    {
        Counted::Ref first;
        EXPECT_EQ(gCountedAlive.load(), 1);
        EXPECT_NE(first.Get(), nullptr);
        {
            Counted::Ref second;
            EXPECT_EQ(second.Get(), first.Get());
            // Two handles count as two references to one object. When second goes, the count falls
            // to 1 and the object stays.
            EXPECT_EQ(Counted::GetRefCount(), 2);
        }
        EXPECT_EQ(gCountedAlive.load(), 1);
    }
    EXPECT_EQ(gCountedAlive.load(), 0);
    EXPECT_EQ(Counted::GetRefCount(), 0);
}

TEST(Singleton, DeferredRefTakesItsReferenceOnFirstUseOnly)
{
    using Counted = CRefCountedSingleton<CountedThing>;
    {
        Counted::DeferredRef deferred;
        EXPECT_FALSE(deferred.IsTaken());
        EXPECT_EQ(gCountedAlive.load(), 0);

        // The four threads share one DeferredRef, so together they must take one reference, not
        // four.
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&deferred] { deferred.Get(); });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_TRUE(deferred.IsTaken());
        EXPECT_EQ(Counted::GetRefCount(), 1);
        EXPECT_EQ(gCountedAlive.load(), 1);
    }
    EXPECT_EQ(gCountedAlive.load(), 0);
    {
        // Nothing was taken, so nothing may be given back: an unmatched release would upset the
        // count checked below.
        Counted::DeferredRef neverUsed;
    }
    EXPECT_EQ(Counted::GetRefCount(), 0);
}
