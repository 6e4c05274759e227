// ctest-labels: tsan
#include "wrapperlib/src/velkaroprocessor/FeedbackStreamBuffer.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using Velkaro::WrapperLib::FeedbackStreamBuffer;

// The number of values is a fifth of the rate, for example 48000 * 0.2 = 9600. Zero and negative
// rates give a buffer that holds nothing.
TEST(FeedbackStreamBuffer, HoldsTwoHundredMillisecondsOfTheRate)
{
    struct Case
    {
        float rate;
        std::size_t maxValues;
    };
    const Case cases[] = {{48000.0f, 9600}, {44100.0f, 8820}, {96000.0f, 19200}, {0.0f, 0}, {-5.0f, 0}};
    for (const auto& c : cases)
    {
        FeedbackStreamBuffer buffer;
        buffer.SetSampleRate(c.rate);
        EXPECT_EQ(buffer.GetMaxValues(), c.maxValues) << c.rate;
    }
}

TEST(FeedbackStreamBuffer, MakesOneQueuePerRateChange)
{
    FeedbackStreamBuffer buffer;
    EXPECT_EQ(buffer.GetMaxValues(), 0u);
    buffer.SetSampleRate(44100.0f);
    // The same rate again keeps the queue, so values waiting in it are not lost when the host
    // repeats its setup.
    buffer.SetSampleRate(44100.0f);
    EXPECT_EQ(buffer.GetQueueGeneration(), 1u);
    // NaN compares unequal even to itself, so a plain test for a changed rate would take it as
    // new. It must leave both the queue and the rate as they were.
    buffer.SetSampleRate(std::nanf(""));
    EXPECT_EQ(buffer.GetQueueGeneration(), 1u);
    EXPECT_EQ(buffer.GetSampleRate(), 44100.0f);
    buffer.SetSampleRate(48000.0f);
    EXPECT_EQ(buffer.GetQueueGeneration(), 2u);
}

TEST(FeedbackStreamBuffer, DropsWhatDoesNotFitAndKeepsTheOrder)
{
    FeedbackStreamBuffer buffer;
    const float none = 1.0f;
    EXPECT_EQ(buffer.Push(&none, 1), 0u) << "no queue before the first sizing";
    buffer.SetSampleRate(50.0f); // capacity 11: 10 values
    std::vector<float> values(15);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    // When the queue is full the newest values are dropped: 0 to 9 are kept, 10 to 14 are lost,
    // and the return value tells how many went in.
    EXPECT_EQ(buffer.Push(values.data(), values.size()), 10u);
    std::vector<float> out(20, -1.0f);
    EXPECT_EQ(buffer.Pop(out.data(), 4), 4u);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 3.0f);
    // Wrap around the end of the ring.
    EXPECT_EQ(buffer.Push(values.data() + 10, 5), 4u);
    // Six values were left after the pop and four places were free, so 10 to 13 went in and 14 was
    // dropped.
    EXPECT_EQ(buffer.GetReadyCount(), 10u);
    EXPECT_EQ(buffer.Pop(out.data(), 20), 10u);
    const float expected[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]);
    EXPECT_EQ(buffer.Pop(out.data(), 20), 0u);
}

TEST(FeedbackStreamBuffer, PushAndPopAllocateNothing)
{
    FeedbackStreamBuffer buffer;
    buffer.SetSampleRate(44100.0f);
    std::vector<float> block(735, 0.25f);
    // The vectors are made before the counter starts. Twenty rounds of 735 values are 14700 in
    // all, more than the 8820 the queue holds, so its end is passed as well.
    std::vector<float> out(8820);
    Velkaro::Testing::ScopedAllocationCount count;
    for (int round = 0; round < 20; ++round)
    {
        buffer.Push(block.data(), block.size());
        buffer.Pop(out.data(), out.size());
    }
    EXPECT_EQ(count.GetCount(), 0u);
}

// The audio thread keeps pushing and the message thread keeps reading while
// the rate changes: no queue is freed under either (ThreadSanitizer and ASan
// see it), and every value read is one that was pushed.
TEST(FeedbackStreamBuffer, ReplacesTheQueueWhileProducerAndConsumerRun)
{
    FeedbackStreamBuffer buffer;
    buffer.SetSampleRate(8000.0f);
    std::atomic<bool> stop{false};
    // The consumer only sets a flag, and the check is made on the main thread after the join.
    std::atomic<bool> bad{false};
    std::thread producer(
        [&]
        {
            float block[64];
            for (float& v : block)
                v = 0.5f;
            // The result of Push is ignored because a full or freshly replaced queue is normal
            // here.
            while (!stop.load())
                buffer.Push(block, 64);
        });
    std::thread consumer(
        [&]
        {
            float out[256];
            while (!stop.load())
            {
                const std::size_t n = buffer.Pop(out, 256);
                for (std::size_t i = 0; i < n; ++i)
                    if (out[i] != 0.5f)
                        bad = true;
            }
        });
    // Neighbouring rates differ, also from the last back to the first and from the initial 8000 to
    // 44100. Each of the 40 calls thus makes a new queue, which with the first one gives
    // generation 41.
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 8000.0f};
    for (int round = 0; round < 40; ++round)
        buffer.SetSampleRate(rates[round % 5]);
    stop = true;
    producer.join();
    consumer.join();
    EXPECT_FALSE(bad.load());
    EXPECT_EQ(buffer.GetQueueGeneration(), 41u);
}

} // namespace
