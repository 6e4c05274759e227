// ctest-labels: tsan
#include <gtest/gtest.h>

#include "wrapperlib/src/params/InternalParam.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescription.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/VstParam.h"

#include "tests/support/HostParamText.h"

#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Velkaro::MappingTools::ParamMapping;
using Velkaro::Testing::HostTextOf;
using Velkaro::WrapperLib::InternalParam;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParameterDescription;
using Velkaro::WrapperLib::ParameterDescriptors;
using Velkaro::WrapperLib::SharedParameterDescriptions;
using Velkaro::WrapperLib::VstParam;

// What one instance's content loader reads for a small instrument: a
// cutoff in Hz, a wave choice and a mix in "%". Each instance owns its own
// descriptors and item lists, as instances do.
struct Instrument
{
    ParameterDescriptors tables;
    std::vector<ParamDescriptor> descriptors;

    Instrument()
    {
        ParamDescriptor cutoff;
        cutoff.mDisplayName = "Cutoff";
        cutoff.mUnit = "Hz";
        cutoff.mMapping.mMin = 20.0f;
        cutoff.mMapping.mMax = 20000.0f;
        cutoff.mDefaultValue.SetFloat(0.75f);
        cutoff.mVstUnitId = 3;
        descriptors.push_back(cutoff);
        ParamDescriptor wave;
        wave.mDisplayName = "Wave";
        wave.mIsList = true;
        wave.CreateItemList(tables).mItemNames = {"Saw", "Square", "Noise"};
        descriptors.push_back(wave);
        ParamDescriptor mix;
        mix.mDisplayName = "Mix";
        mix.mUnit = "%";
        mix.mDefaultValue.SetFloat(0.5f);
        descriptors.push_back(mix);
    }
};

using Table = std::shared_ptr<const SharedParameterDescriptions>;

Steinberg::IPtr<VstParam> ParamOf(const Table& table, std::size_t index)
{
    return Steinberg::owned(
        new VstParam(static_cast<std::uint32_t>(index), SharedParameterDescriptions::At(table, index)));
}

TEST(SharedParameterDescriptions, InstancesOfOneInstrumentShareOneTable)
{
    const Instrument one;
    const Instrument other;
    const Table first = SharedParameterDescriptions::For(one.descriptors);
    const Table second = SharedParameterDescriptions::For(other.descriptors);
    ASSERT_EQ(first, second);
    ASSERT_EQ(first->Size(), 3u);
    // Two instances' parameters read one description, and the same as a
    // parameter made on its own from the same fields.
    const auto wave = ParamOf(first, 1);
    const auto otherWave = ParamOf(second, 1);
    EXPECT_EQ(&wave->GetDescription(), &otherWave->GetDescription());
    EXPECT_EQ(wave->GetItems(), (std::vector<std::string>{"Saw", "Square", "Noise"}));
    EXPECT_EQ(HostTextOf(*otherWave, 0.5), "Square");
    const auto cutoff = ParamOf(first, 0);
    const auto alone =
        Steinberg::owned(new VstParam(0, false, "Cutoff", "Hz", ParamDescriptor::kVstCanAutomate, 0.75f, {},
                                      3, one.descriptors[0].mMapping));
    const auto a = cutoff->GetInfo();
    const auto b = alone->GetInfo();
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(a.title)),
              std::u16string(reinterpret_cast<const char16_t*>(b.title)));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(a.units)), u"Hz");
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.unitId, 3);
    EXPECT_EQ(a.defaultNormalizedValue, 0.75);
    EXPECT_EQ(HostTextOf(*cutoff, 0.5), HostTextOf(*alone, 0.5));
}

// An instrument whose descriptors differ anywhere a parameter reads gets a
// table of its own.
TEST(SharedParameterDescriptions, AnyDifferenceMakesATableOfItsOwn)
{
    struct Case
    {
        const char* what;
        std::function<void(Instrument&)> change;
    };
    const std::vector<Case> cases = {
        {"name", [](Instrument& i) { i.descriptors[2].mDisplayName = "Blend"; }},
        {"units", [](Instrument& i) { i.descriptors[0].mUnit = "kHz"; }},
        {"item text",
         [](Instrument& i) {
             i.descriptors[1].CreateItemList(i.tables).mItemNames = {"Saw", "Square", "Sine"};
         }},
        {"range", [](Instrument& i) { i.descriptors[0].mMapping.mMax = 18000.0f; }},
        {"steps", [](Instrument& i) { i.descriptors[0].mMapping.mSteps = 12; }},
        {"inverted", [](Instrument& i) { i.descriptors[0].mMapping.mInverted = true; }},
        {"default", [](Instrument& i) { i.descriptors[2].mDefaultValue.SetFloat(0.25f); }},
        {"host flags", [](Instrument& i) { i.descriptors[0].mVstFlags = 0; }},
        {"host unit", [](Instrument& i) { i.descriptors[0].mVstUnitId = 4; }},
        {"list", [](Instrument& i) { i.descriptors[1].mIsList = false; }},
        {"count", [](Instrument& i) { i.descriptors.pop_back(); }},
    };
    const Instrument plain;
    const Table shared = SharedParameterDescriptions::For(plain.descriptors);
    for (const Case& c : cases)
    {
        Instrument changed;
        c.change(changed);
        const Table own = SharedParameterDescriptions::For(changed.descriptors);
        EXPECT_NE(own, shared) << c.what;
        // And the changed instrument's second instance shares the changed one.
        EXPECT_EQ(SharedParameterDescriptions::For(changed.descriptors), own) << c.what;
    }
}

TEST(SharedParameterDescriptions, TheLastParameterFreesItsTable)
{
    const Instrument instrument;
    std::weak_ptr<const SharedParameterDescriptions> seen;
    {
        Steinberg::IPtr<VstParam> first;
        {
            const Table table = SharedParameterDescriptions::For(instrument.descriptors);
            seen = table;
            first = ParamOf(table, 0);
        }
        auto second = ParamOf(SharedParameterDescriptions::For(instrument.descriptors), 2);
        second = nullptr;
        // One parameter still holds it.
        EXPECT_FALSE(seen.expired());
        EXPECT_EQ(first->GetName(), "Cutoff");
    }
    EXPECT_TRUE(seen.expired());
    // The next instance makes it anew, whole.
    const Table again = SharedParameterDescriptions::For(instrument.descriptors);
    ASSERT_EQ(again->Size(), 3u);
    EXPECT_EQ((*again)[1].mItems->size(), 3u);
    EXPECT_EQ(ParamOf(again, 2)->GetName(), "Mix");
}

// Instances made on one thread while another destroys its own: each gets a
// whole table, the one still living or a new one.
TEST(SharedParameterDescriptions, AnInstanceMadeWhileAnotherIsDestroyedIsWhole)
{
    const Instrument instrument;
    std::atomic<bool> done{false};
    std::thread destroying(
        [&]
        {
            while (!done.load())
            {
                Table table = SharedParameterDescriptions::For(instrument.descriptors);
                auto param = ParamOf(table, 1);
                table.reset();
                param = nullptr;
            }
        });
    for (int round = 0; round < 2000; ++round)
    {
        const Table table = SharedParameterDescriptions::For(instrument.descriptors);
        ASSERT_EQ(table->Size(), 3u) << round;
        const auto wave = ParamOf(table, 1);
        ASSERT_EQ(wave->GetItemCount(), 3u) << round;
        ASSERT_EQ((*table)[0].mName, "Cutoff") << round;
        ASSERT_EQ((*table)[2].mUnits.Get(), "%") << round;
    }
    done = true;
    destroying.join();
}

// What one instance changes on its parameter stays its own.
TEST(SharedParameterDescriptions, ChangesStayWithTheParameterThatMadeThem)
{
    const Instrument instrument;
    const Table table = SharedParameterDescriptions::For(instrument.descriptors);
    const auto changed = ParamOf(table, 0);
    const auto other = ParamOf(table, 0);
    changed->SetName("Brightness");
    changed->SetUnits("kHz");
    changed->SetDefaultValue(0.25f);
    ParamMapping narrower = instrument.descriptors[0].mMapping;
    narrower.mMax = 1000.0f;
    changed->SetMapping(narrower);
    EXPECT_EQ(changed->GetName(), "Brightness");
    EXPECT_EQ(changed->GetUnits(), "kHz");
    EXPECT_EQ(changed->GetDefaultValue(), 0.25f);
    EXPECT_EQ(changed->GetHostDefault(), 0.25);
    EXPECT_EQ(changed->GetMapping().mMax, 1000.0f);
    EXPECT_EQ(other->GetName(), "Cutoff");
    EXPECT_EQ(other->GetUnits(), "Hz");
    EXPECT_EQ(other->GetDefaultValue(), 0.75f);
    EXPECT_EQ(other->GetHostDefault(), 0.75);
    EXPECT_EQ(other->GetMapping().mMax, 20000.0f);
    EXPECT_EQ(HostTextOf(*other, 1.0), "20000 Hz");
    // A new instance made now starts as described.
    EXPECT_EQ(ParamOf(SharedParameterDescriptions::For(instrument.descriptors), 0)->GetName(), "Cutoff");
    // Changed back, it reads the description's name and units again; its
    // own mapping stays.
    changed->SetName("Cutoff");
    changed->SetUnits("Hz");
    changed->SetDefaultValue(0.75f);
    EXPECT_EQ(changed->GetName(), "Cutoff");
    EXPECT_EQ(changed->GetUnits(), "Hz");
    EXPECT_EQ(changed->GetDefaultValue(), 0.75f);
    EXPECT_EQ(changed->GetHostDefault(), 0.75);
    EXPECT_EQ(changed->GetMapping().mMax, 1000.0f);
    changed->SetUnits("");
    EXPECT_EQ(changed->GetUnits(), "");

    // Internal parameters share theirs alike.
    InternalParam internal(9, SharedParameterDescriptions::At(table, 1));
    internal.SetName("Shape");
    EXPECT_EQ(InternalParam(9, SharedParameterDescriptions::At(table, 1)).GetName(), "Wave");
}

// An instrument has some fifteen thousand host parameters per instance: what
// a parameter object holds of its own (its values and marks, no copy of what
// its description holds) is what each further instance costs for them.
TEST(SharedParameterDescriptions, AParameterOfATableHoldsLittleOfItsOwn)
{
    const Instrument instrument;
    const Table table = SharedParameterDescriptions::For(instrument.descriptors);
    constexpr std::size_t kCount = 3000;
    std::vector<Steinberg::IPtr<VstParam>> params;
    params.reserve(kCount);
    const std::size_t before = mallinfo2().uordblks;
    for (std::size_t i = 0; i < kCount; ++i)
        params.push_back(ParamOf(table, i % table->Size()));
    const std::size_t perParameter = (mallinfo2().uordblks - before) / kCount;
    // One allocation of the allocator's 96-byte size: a word more on the
    // object would make it 112.
    EXPECT_LE(perParameter, 96u) << "heap bytes per parameter: " << perParameter;
}

} // namespace
