// ctest-labels: tsan
// The process's pool of values held alike: equal values are one, the last
// holder frees it, and a value shared while its last holder lets it go on
// another thread comes whole.
#include "basictools/SharedValuePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::atomic<int> gLiveTexts{0};

// A text that counts its living copies.
struct CountedText
{
    explicit CountedText(std::string text) : mText(std::move(text)) { ++gLiveTexts; }
    CountedText(const CountedText& other) : mText(other.mText) { ++gLiveTexts; }
    CountedText(CountedText&& other) noexcept : mText(std::move(other.mText)) { ++gLiveTexts; }
    ~CountedText() { --gLiveTexts; }
    bool operator==(const CountedText& other) const { return mText == other.mText; }

    std::string mText;
};

struct TextHash
{
    std::size_t operator()(const CountedText& text) const { return std::hash<std::string>{}(text.mText); }
};

// Every text in one bucket: equality alone tells them apart.
struct OneBucket
{
    std::size_t operator()(const CountedText&) const { return 7; }
};

} // namespace

TEST(SharedValuePool, EqualValuesAreOneAndOthersTheirOwn)
{
    Velkaro::SharedValuePool<CountedText, OneBucket> pool;
    const auto a = pool.Share(CountedText("alpha"));
    const auto b = pool.Share(CountedText("alpha"));
    const auto c = pool.Share(CountedText("beta"));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(c->mText, "beta");
    EXPECT_EQ(pool.LiveCount(), 2u);
}

TEST(SharedValuePool, TheLastHolderFreesTheValue)
{
    const int before = gLiveTexts.load();
    Velkaro::SharedValuePool<CountedText, TextHash> pool;
    auto first = pool.Share(CountedText("held"));
    auto second = pool.Share(CountedText("held"));
    EXPECT_EQ(gLiveTexts.load(), before + 1);
    first.reset();
    EXPECT_EQ(pool.LiveCount(), 1u);
    EXPECT_EQ(second->mText, "held");
    second.reset();
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(gLiveTexts.load(), before);
    // Asked for again, it is made again.
    EXPECT_EQ(pool.Share(CountedText("held"))->mText, "held");
}

TEST(SharedValuePool, AValueSharedWhileItsLastHolderLetsItGoComesWhole)
{
    const int before = gLiveTexts.load();
    Velkaro::SharedValuePool<CountedText, OneBucket> pool;
    const std::vector<std::string> texts = {"one", "two", "three"};
    std::atomic<int> wrong{0};
    const auto churn = [&](int offset)
    {
        for (int i = 0; i < 20000; ++i)
        {
            const std::string& text = texts[static_cast<std::size_t>(i + offset) % texts.size()];
            const auto held = pool.Share(CountedText(text));
            if (held->mText != text)
                ++wrong;
        }
    };
    std::thread other(churn, 1);
    churn(0);
    other.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(gLiveTexts.load(), before);
}
