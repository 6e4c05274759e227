// ctest-labels: tsan
// The synths of a process hold one copy of each parameter record's shape
// (name, kind, range, mapping): a further synth adds none, the last one's
// end frees them, and a synth made while another is destroyed is whole.
#include "dsplib/framework/ModuleParameter.h"
#include "engine/processor/Zam.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Velkaro::dsp::ModuleParameter;
using Velkaro::Processor::Zam;

namespace
{

// What a synth's records are, as text, so that it outlives the synth.
std::vector<std::string> Describe(const Zam& synth)
{
    std::vector<std::string> lines;
    for (uint32_t index = 0; index < Zam::kParameterCount; ++index)
    {
        const ModuleParameter* record = synth.FindParameterRecord(index);
        if (record == nullptr)
            continue;
        char text[200];
        std::snprintf(text, sizeof(text), "%u %s kind %u%s %.9g %.9g %.9g %g %g", index,
                      record->GetName().c_str(), record->GetKind(), record->IsInverted() ? " inverted" : "",
                      static_cast<double>(record->NormalizedToPlain(0.0f)),
                      static_cast<double>(record->NormalizedToPlain(0.37f)),
                      static_cast<double>(record->NormalizedToPlain(1.0f)),
                      static_cast<double>(record->GetStepCount()), static_cast<double>(record->GetStep()));
        lines.emplace_back(text);
    }
    return lines;
}

} // namespace

TEST(SharedParameterShapes, TwoSynthsSeeOneShapeOfEveryRecord)
{
    const std::size_t before = ModuleParameter::SharedShapeCount();
    auto first = std::make_unique<Zam>();
    const std::size_t withOne = ModuleParameter::SharedShapeCount();
    ASSERT_GT(withOne, before);
    auto second = std::make_unique<Zam>();
    EXPECT_EQ(ModuleParameter::SharedShapeCount(), withOne) << "a further synth made shapes of its own";
    std::size_t records = 0;
    for (uint32_t index = 0; index < Zam::kParameterCount; ++index)
    {
        const ModuleParameter* a = first->FindParameterRecord(index);
        const ModuleParameter* b = second->FindParameterRecord(index);
        ASSERT_EQ(a == nullptr, b == nullptr) << index;
        if (a == nullptr)
            continue;
        ++records;
        EXPECT_EQ(&a->GetShape(), &b->GetShape()) << index << " " << a->GetName();
    }
    EXPECT_GT(records, 1000u);
}

TEST(SharedParameterShapes, TheLastSynthsEndFreesTheShapes)
{
    const std::size_t before = ModuleParameter::SharedShapeCount();
    auto first = std::make_unique<Zam>();
    auto second = std::make_unique<Zam>();
    const std::size_t held = ModuleParameter::SharedShapeCount();
    first.reset();
    EXPECT_EQ(ModuleParameter::SharedShapeCount(), held) << "a living synth lost shapes";
    second.reset();
    EXPECT_EQ(ModuleParameter::SharedShapeCount(), before);
}

// Each round destroys the last synth on another thread while this one makes
// the next, so that a shape is asked for while its last holder lets it go.
TEST(SharedParameterShapes, ASynthMadeWhileAnotherIsDestroyedIsWhole)
{
    std::vector<std::string> expected;
    {
        Zam reference;
        expected = Describe(reference);
    }
    ASSERT_FALSE(expected.empty());
    auto last = std::make_unique<Zam>();
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        std::thread destroyer([going = std::move(last)]() mutable { going.reset(); });
        auto made = std::make_unique<Zam>();
        destroyer.join();
        const std::vector<std::string> got = Describe(*made);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]);
        last = std::move(made);
    }
}
