// ctest-labels: tsan
// The synth's 121 host records row by row: name, form, range, steps, mapping
// shape, starting value and links. The plug-in's descriptors and stored
// presets address these records by name and read their values through these
// ranges, so a drifted row mis-scales a control without any other test
// noticing (the golden file only pins what the code already produces).
#include "engine/processor/SynthOwnParameters.h"
#include "engine/processor/Zam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Velkaro;
using namespace Velkaro::Processor;
using dsp::ModuleParameter;

namespace
{

enum class Form
{
    Identity,
    Discrete,
    Range,
};

struct OwnRow
{
    uint32_t first;
    std::vector<std::string> names;
    Form form;
    uint32_t countOrKind; // discrete: number of values; range: mapping kind
    float min;
    float max;
    float shapeA;
    float shapeB;
    float initialPlain;
};

std::vector<std::string> Numbered(const std::string& prefix, uint32_t from, uint32_t to,
                                  const std::string& suffix = "")
{
    std::vector<std::string> names;
    for (uint32_t i = from; i <= to; ++i)
        names.push_back(prefix + std::to_string(i) + suffix);
    return names;
}

std::vector<std::string> PerSource(const std::string& suffix)
{
    std::vector<std::string> names;
    for (const char* source : {"Velocity", "Keyboard", "AfterTouch", "PitchWheel", "ModWheel"})
        names.push_back(source + suffix);
    return names;
}

std::vector<std::string> EnableNames()
{
    std::vector<std::string> names;
    for (const std::string& source : PerSource(""))
        for (const std::string& name : Numbered(source + "ControlEnableZone", 1, 8))
            names.push_back(name);
    return names;
}

OwnRow Identity(uint32_t first, std::vector<std::string> names, float initial = 0.0f)
{
    return {first, std::move(names), Form::Identity, 0, 0.0f, 1.0f, 1.0f, 0.5f, initial};
}

OwnRow Discrete(uint32_t first, std::vector<std::string> names, uint32_t count)
{
    return {first, std::move(names), Form::Discrete, count, 0.0f, static_cast<float>(count - 1), 1.0f, 0.5f,
            0.0f};
}

OwnRow Bipolar(uint32_t first, std::vector<std::string> names, float initial)
{
    return {first, std::move(names), Form::Range, ModuleParameter::kLinear, -1.0f, 1.0f, 1.0f, 0.5f, initial};
}

// Starting values: the bipolar performance controls (pitch bend, the five
// control amounts) and the master tune and transpose start at their centre,
// where they do nothing. At the low end a fresh instance would play every
// note bent a whole range down, two octaves flat, and with every control
// routing inverted the moment a destination is chosen.
std::vector<OwnRow> HostRecordTable()
{
    return {
        Bipolar(0, {"VST3_PitchBend"}, 0.0f),
        Identity(1,
                 {"VST3_CtrlModWheel", "VST3_CtrlSustainOnOff", "VST3_CtrlAllNotesOff", "VST3_AfterTouch"}),
        Discrete(5, {"Panic", "PresetLoading"}, 2),
        Identity(7, {"GUI Visible"}),
        Discrete(8, {"MPE_Enabled"}, 2),
        {9, {"MPE_PitchRange"}, Form::Range, ModuleParameter::kLinear, 2.0f, 96.0f, 1.0f, 0.5f, 2.0f},
        Discrete(10, {"MPE_SlideMode"}, 3),
        Identity(11, {"MPE_GlobalBrightness"}),
        Discrete(12, {"MTS_HasMaster", "MTS_Retuning_Mode"}, 2),
        Bipolar(14, Numbered("MPE_PitchBend_", 0, 15), 0.0f),
        Identity(30, Numbered("MPE_Aftertouch_", 0, 15)),
        Identity(46, Numbered("MPE_Brightness_", 0, 15)),
        Discrete(62, {"ArpSeq_ArpSeqMode"}, 2),
        Discrete(63, {"ArpSeq_OctaveRepeat"}, 5),
        Discrete(64, {"ArpSeq_ArpMode"}, 7),
        Discrete(65, {"PitchWheelAmount"}, 25),
        {66, {"MasterVolume"}, Form::Range, 4, -60.0f, 0.0f, -3.0f, 0.5f, -60.0f},
        Identity(67, {"MasterTune", "MasterTranspose"}, 0.5f),
        Bipolar(69, PerSource("ControlAmount"), 0.0f),
        Identity(74, EnableNames()),
        Discrete(114, PerSource("ControlDest"), 17),
        Discrete(119, {"SelectedZone"}, 9),
        Discrete(120, {"Open Mode"}, 2),
    };
}

void CheckRecord(ModuleParameter& record, const OwnRow& row)
{
    switch (row.form)
    {
    case Form::Identity:
        EXPECT_EQ(record.GetKind(), ModuleParameter::kIdentity);
        for (const float n : {0.0f, 0.37f, 1.0f})
            EXPECT_FLOAT_EQ(record.NormalizedToPlain(n), n);
        break;
    case Form::Discrete:
    {
        const uint32_t count = row.countOrKind;
        EXPECT_EQ(record.GetKind(), ModuleParameter::kDiscrete);
        EXPECT_FLOAT_EQ(record.GetStepCount(), static_cast<float>(count));
        EXPECT_FLOAT_EQ(record.GetStep(), 1.0f);
        // Normalised n' plays value floor(n' * count), the top value reads
        // back as 1, and every value k reads back as k / (count - 1).
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(1.0f), row.max);
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(0.999f), row.max);
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(1.5f / static_cast<float>(count)), 1.0f);
        for (uint32_t k = 0; k < count; ++k)
            EXPECT_NEAR(record.PlainToNormalized(static_cast<float>(k)), static_cast<float>(k) / (count - 1),
                        1e-6f)
                << "value " << k;
        break;
    }
    case Form::Range:
    {
        EXPECT_EQ(record.GetKind(), row.countOrKind);
        const ModuleParameter reference("reference", row.countOrKind, false, row.min, row.max, row.shapeA,
                                        row.shapeB);
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(0.0f), row.min);
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(1.0f), row.max);
        for (const float n : {0.1f, 0.25f, 0.5f, 0.8f})
            EXPECT_FLOAT_EQ(record.NormalizedToPlain(n), reference.NormalizedToPlain(n)) << "shape at " << n;
        break;
    }
    }
    EXPECT_NEAR(record.GetPlainValue(), row.initialPlain, 1e-6f) << "starting value";
    EXPECT_NEAR(record.GetNormalizedValue(), record.PlainToNormalized(row.initialPlain), 1e-6f);
}

} // namespace

TEST(SynthHostRecords, EveryRowHasItsNameFormRangeAndStartingValue)
{
    auto synth = std::make_unique<Zam>();
    ASSERT_EQ(synth->GetOwnParameterCount(), SynthOwnParameters::kOwnCount);
    uint32_t next = 0;
    for (const OwnRow& row : HostRecordTable())
    {
        ASSERT_EQ(row.first, next) << "the table leaves a gap before own " << row.first;
        for (std::size_t i = 0; i < row.names.size(); ++i)
        {
            const uint32_t own = row.first + static_cast<uint32_t>(i);
            SCOPED_TRACE("own " + std::to_string(own) + " " + row.names[i]);
            ModuleParameter& record = synth->GetOwnParameterRecord(own);
            EXPECT_EQ(record.GetName(), row.names[i]);
            EXPECT_EQ(synth->GetParameterName(Zam::kMemberParameterCount + own), row.names[i]);
            CheckRecord(record, row);
        }
        next = row.first + static_cast<uint32_t>(row.names.size());
    }
    EXPECT_EQ(next, SynthOwnParameters::kOwnCount);
}

TEST(SynthHostRecords, OnlyTheRetuningModeIsLinkedToEveryZonesContinuousUpdate)
{
    auto synth = std::make_unique<Zam>();
    const std::vector<uint32_t> zones = {1500, 2962, 4424, 5886, 7348, 8810, 10272, 11734};
    for (uint32_t own = 0; own < SynthOwnParameters::kOwnCount; ++own)
    {
        const std::vector<uint32_t>& linked = synth->GetLinkedIndices(own);
        if (own == SynthOwnParameters::kMtsRetuningMode)
        {
            EXPECT_EQ(linked, zones);
            for (const uint32_t index : linked)
                EXPECT_EQ(synth->GetParameterName(index).substr(13), "_MTS_ContinuousUpdate") << index;
        }
        else
            EXPECT_TRUE(linked.empty()) << "own " << own;
    }
}
