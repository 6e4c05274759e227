// Moving presets into and out of the part slots of a multi preset.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

using namespace Velkaro::JuceVelkaroLib;

namespace
{

// Builds a preset of a plain instrument with one parameter and one mapped entry. The number is
// stored as bytes in a string, so it has to go through WriteHardwareMappedNumber() and be read
// back with its counterpart.
PresetData SinglePreset(int32_t hardwareNumber)
{
    PresetData preset;
    preset.mId.mName = "Lead";
    preset.mId.mPackName = "Pack";
    preset.mId.mInstrumentId = 53;
    preset.mId.mVariationIndex = 4;
    preset.mParameterValues["X"] = 0.5f;
    preset.mStringValues["__HW_Mapped__1"] = PresetData::WriteHardwareMappedNumber(hardwareNumber);
    return preset;
}

TEST(PresetDataSlots, ASingleGoesIntoAPartAndComesBackWhole)
{
    struct Case
    {
        unsigned mSlot;
        int32_t mNumber;
        int32_t mStoredNumber;
    };
    // Going into part 2 raises a mapped number by 20, so 3 is stored as 23. -1 means no mapping
    // and stays -1, and part 1 adds nothing.
    for (const Case& c : {Case{2, 3, 23}, Case{2, -1, -1}, Case{1, 3, 3}})
    {
        SCOPED_TRACE(c.mSlot);
        PresetData preset = SinglePreset(c.mNumber);
        // The second argument becomes the preset's mode, while the instrument becomes the host's,
        // 60, and the old identity moves into the slot entry.
        ASSERT_TRUE(preset.ConvertPresetToBrimselSlot(c.mSlot, 2));
        const std::string prefix = "_Slot" + std::to_string(c.mSlot) + "_";
        EXPECT_EQ(preset.mId.mInstrumentId, 60u);
        EXPECT_EQ(preset.mId.mMode, 2);
        EXPECT_EQ(preset.mId.mInstrumentVersion, "5");
        ASSERT_EQ(preset.mSlots.size(), 2u);
        EXPECT_EQ(preset.mSlots[c.mSlot - 1].mName, "Lead");
        EXPECT_TRUE(preset.mSlots[2 - c.mSlot].mName.empty());
        EXPECT_FLOAT_EQ(preset.mParameterValues.at(prefix + "X"), 0.5f);
        EXPECT_EQ(PresetData::ReadHardwareMappedNumber(preset.mStringValues.at(prefix + "__HW_Mapped__1")),
                  c.mStoredNumber);
        EXPECT_EQ(c.mSlot == 2 ? preset.mId.mInstrumentPart2 : preset.mId.mInstrumentPart1, 53u);

        // The way back starts from mode 1, as a multi. In mode 0 part 2 would be refused, as the
        // next test shows.
        preset.mId.mMode = 1;
        ASSERT_TRUE(preset.ConvertBrimselSlotToPluginSingle(c.mSlot));
        EXPECT_EQ(preset.mId.mName, "Lead");
        EXPECT_EQ(preset.mId.mInstrumentId, 53u);
        EXPECT_FLOAT_EQ(preset.mParameterValues.at("X"), 0.5f);
        EXPECT_EQ(PresetData::ReadHardwareMappedNumber(preset.mStringValues.at("__HW_Mapped__1")), c.mNumber);
    }
}

TEST(PresetDataSlots, RefusalsLeaveThePresetAsItWas)
{
    PresetData preset = SinglePreset(3);
    const PresetData before = preset;
    EXPECT_FALSE(preset.ConvertPresetToBrimselSlot(0, 2));
    EXPECT_FALSE(preset.ConvertPresetToBrimselSlot(3, 2));
    EXPECT_FALSE(preset.RemoveSlot(1)) << "only a multi host's preset has parts";
    EXPECT_FALSE(preset.ConvertBrimselSlotToPluginSingle(1));
    EXPECT_EQ(preset.mParameterValues, before.mParameterValues);
    EXPECT_EQ(preset.mStringValues, before.mStringValues);
    EXPECT_EQ(preset.mId.mInstrumentId, 53u);

    ASSERT_TRUE(preset.ConvertPresetToBrimselSlot(1, 0));
    EXPECT_FALSE(preset.ConvertBrimselSlotToPluginSingle(2)) << "part 2 of a single is refused";
}

TEST(PresetDataSlots, ConversionsLogTheirLines)
{
    struct Case
    {
        unsigned slot;
        const char* level;
        const char* line;
    };
    // Slot 0 gives only an info line, slot 3 an error. Slot 1 is valid: its conversion goes on,
    // and the line about VERSION_STRING is logged along the way.
    const Case cases[] = {
        {0, "info", "Cannot load a preset on slot 0 p : Lead"},
        {3, "error",
         "[ ConvertPresetToBrimselSlot ] Cannot convert on slot bigger than 2 (brimsel slots nb)p : Lead"},
        {1, "error", "[ ConvertPresetToBrimselSlot ] VERSION_STRING not defined !"},
    };
    Velkaro::Testing::TempRoot folder("tavorin-slots-log");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        // The capture has to exist before the conversion runs. The preset channel is set to debug
        // so that the info line of slot 0 passes the level.
        Velkaro::Testing::LogCapture log(folder.GetPath(), "LogInRelease 1\npreset debug\n");
        PresetData preset = SinglePreset(3);
        preset.ConvertPresetToBrimselSlot(c.slot, 2);
        EXPECT_TRUE(log.Contains("preset", c.level, c.line));
    }
}

TEST(PresetDataSlots, RemovingAPartKeepsTheOtherPartAndGlobals)
{
    PresetData preset;
    preset.mId.mInstrumentId = 60;
    preset.mId.mInstrumentPart1 = 53;
    preset.mId.mInstrumentPart1VariationIdx = 2;
    preset.mSlots.resize(2);
    preset.mSlots[0].mName = "P1";
    preset.mSlotPresetLists = {{PresetDataId()}, {}};
    // The prefix in a name decides whose value it is: _Slot1_ goes with part 1, _Slot2_ stays, and
    // a name with no prefix belongs to the whole preset.
    preset.mParameterValues = {{"_Slot1_A", 0.1f}, {"_Slot2_A", 0.2f}, {"FX1_SELECTOR", 0.3f}};
    ASSERT_TRUE(preset.RemoveSlot(1));
    EXPECT_EQ(preset.mParameterValues.count("_Slot1_A"), 0u);
    EXPECT_EQ(preset.mParameterValues.count("_Slot2_A"), 1u);
    EXPECT_EQ(preset.mParameterValues.count("FX1_SELECTOR"), 1u);
    EXPECT_EQ(preset.mId.mInstrumentPart1, 0u);
    EXPECT_EQ(preset.mId.mInstrumentPart1VariationIdx, -1);
    EXPECT_TRUE(preset.mSlots[0].mName.empty());
    EXPECT_TRUE(preset.mSlotPresetLists[0].empty());
}

TEST(PresetDataSlots, HardwareMappedValuesShorterThanFourBytesReadAsNone)
{
    EXPECT_EQ(PresetData::ReadHardwareMappedNumber(""), -1);
    // The length is passed because the bytes include a null character, at which a plain literal
    // would end.
    EXPECT_EQ(PresetData::ReadHardwareMappedNumber(std::string("\x05\x00", 2)), -1);
    EXPECT_EQ(PresetData::ReadHardwareMappedNumber(std::string("\x05\x00\x00", 3)), -1);
    EXPECT_EQ(PresetData::ReadHardwareMappedNumber(PresetData::WriteHardwareMappedNumber(-7)), -7);
    PresetData preset;
    preset.mStringValues["__HW_Mapped__2"] = std::string("\x05", 1);
    // Part 2 would add 20 to a readable number. One byte cannot be read as a number, so the value
    // moves to the new name with its bytes untouched. Three underscores follow Slot2 because the
    // prefix ends in one and the key starts with two.
    ASSERT_TRUE(preset.ConvertPresetToBrimselSlot(2, 2));
    EXPECT_EQ(preset.mStringValues.at("_Slot2___HW_Mapped__2"), std::string("\x05", 1)) << "left as stored";
}

TEST(PresetDataSlots, PartCountsAndMainInstrument)
{
    // A count of 0 marks an instrument without parts. 13 has 12, the number of slots its
    // conversion to a multi creates.
    for (const auto& [instrument, parts] :
         std::vector<std::pair<uint32_t, uint32_t>>{{7, 2}, {13, 12}, {26, 10}, {53, 0}, {61, 0}, {60, 2}})
        EXPECT_EQ(PresetData::GetPartCount(instrument), parts) << instrument;
    PresetData multi;
    multi.mId.mInstrumentId = 60;
    multi.mId.mMode = 1;
    multi.mId.mInstrumentPart1 = 12;
    multi.mId.mInstrumentPart2 = 14;
    // With both parts filled the answer is neither of them but 53. Once part 1 is 0, the remaining
    // part's instrument, 14, is given.
    EXPECT_EQ(multi.GetMainInstrument(), 53u);
    multi.mId.mInstrumentPart1 = 0;
    EXPECT_EQ(multi.GetMainInstrument(), 14u);
}

TEST(PresetDataSlots, ChildValuesMoveOnlyForInstrumentsWithChildren)
{
    PresetData voices;
    voices.mId.mInstrumentId = 13;
    voices.mParameterValues = {{"Voice1_Cutoff", 0.2f}, {"Voice2_Cutoff", 0.7f}, {"Global", 0.9f}};
    voices.mStringValues = {{"Voice1_Name", "one"}, {"Voice2_Name", "two"}};

    PresetData same = voices;
    same.ConvertPresetChildXToChildY(1, 1);
    EXPECT_EQ(same.mParameterValues, voices.mParameterValues) << "identical children: only a log line";

    PresetData plain = voices;
    plain.mId.mInstrumentId = 53;
    plain.ConvertPresetChildXToChildY(1, 3);
    EXPECT_EQ(plain.mParameterValues, voices.mParameterValues) << "no children: the maps stay";

    // Children count from 0, so 1 to 3 renames Voice2 to Voice4. Everything else is dropped,
    // Voice1 and Global included, leaving a preset that holds just the moved child. The identity
    // keeps its instrument.
    voices.ConvertPresetChildXToChildY(1, 3);
    EXPECT_EQ(voices.mParameterValues, (std::map<std::string, float>{{"Voice4_Cutoff", 0.7f}}));
    EXPECT_EQ(voices.mStringValues, (std::map<std::string, std::string>{{"Voice4_Name", "two"}}));
    EXPECT_EQ(voices.mId.mInstrumentId, 13u);
}

TEST(PresetDataSlots, EffectSelectorsComeFromTheFirstPartsInstrument)
{
    PresetData single = SinglePreset(3);
    single.mSlots.resize(2);
    EXPECT_FALSE(single.SetEffectSelectorsFromPart());
    EXPECT_EQ(single.mParameterValues.count("FX1_SELECTOR"), 0u);

    PresetData multi;
    multi.mId.mInstrumentId = 60;
    EXPECT_FALSE(multi.SetEffectSelectorsFromPart()) << "no part slot";
    multi.mSlots.resize(2);
    // The entry holds positions that are divided by 8 to make a parameter value: 3 gives 0.375 and
    // 8 gives 1.0.
    const EffectSelectorMap selectors{{GetInstrumentRowName(12), {3, 8}}};
    for (const auto& [instrument, first, second] : std::vector<std::tuple<uint32_t, float, float>>{
             {0, 0.0f, 0.0f}, {12, 0.375f, 1.0f}, {14, 0.0f, 0.0f}})
    {
        // The same preset is used in each pass, so 14, which has no entry in the map, has to
        // overwrite the values of 12 with 0 and not leave them.
        multi.mSlots[0].mInstrumentId = instrument;
        ASSERT_TRUE(multi.SetEffectSelectorsFromPart(selectors));
        EXPECT_FLOAT_EQ(multi.mParameterValues.at("FX1_SELECTOR"), first) << instrument;
        EXPECT_FLOAT_EQ(multi.mParameterValues.at("FX2_SELECTOR"), second) << instrument;
    }
}

TEST(PresetDataSlots, VariationIndexFollowsTheVariationParameter)
{
    const InstrumentVariationMap variations{{12, {true, "Variation", {"a", "b", "c", "d"}}},
                                            {14, {true, "Kind", {}}}};
    struct Case
    {
        // Level 0 is the preset's own instrument; 1 and 2 are its parts, whose parameter carries
        // the slot prefix.
        int32_t mLevel;
        uint32_t mInstrument;
        std::string mName;
        float mValue;
        int32_t mIndex;
    };
    // With four names 0.3 gives 1, 0.6 gives 2 and 1.0 the last, 3, while -0.2 is held to 0.
    // Instrument 14 has an empty list of names, where 0.8 gives 0.
    for (const Case& c : {Case{0, 12, "Variation", 1.0f, 3}, Case{0, 12, "Variation", 0.3f, 1},
                          Case{0, 12, "Variation", -0.2f, 0}, Case{1, 12, "_Slot1_Variation", 0.6f, 2},
                          Case{2, 12, "_Slot2_Variation", 0.3f, 1}, Case{0, 14, "Kind", 0.8f, 0}})
    {
        SCOPED_TRACE(c.mName + " " + std::to_string(c.mValue));
        PresetData preset;
        preset.mId.mInstrumentId = c.mLevel == 0 ? c.mInstrument : 60;
        preset.mId.mInstrumentPart1 = c.mInstrument;
        preset.mId.mInstrumentPart2 = c.mInstrument;
        preset.mSlots.resize(2);
        preset.mParameterValues[c.mName] = c.mValue;
        ASSERT_TRUE(preset.UpdateVariationIndex(c.mLevel, variations));
        const int32_t found = c.mLevel == 0   ? preset.mId.mVariationIndex
                              : c.mLevel == 1 ? preset.mId.mInstrumentPart1VariationIdx
                                              : preset.mId.mInstrumentPart2VariationIdx;
        EXPECT_EQ(found, c.mIndex);
        // A part's index is kept twice, in the preset's identity and in the slot entry, and the
        // two have to agree.
        if (c.mLevel != 0)
            EXPECT_EQ(preset.mSlots[static_cast<std::size_t>(c.mLevel - 1)].mVariationIndex, c.mIndex);
    }

    PresetData missing;
    missing.mId.mInstrumentId = 12;
    missing.mId.mVariationIndex = 2;
    // A missing parameter is a failure and an instrument without variations is not, but both leave
    // the index at 2. DeriveVariationIndex() differs: it sets 0 in both cases.
    EXPECT_FALSE(missing.UpdateVariationIndex(0, variations)) << "the parameter is missing";
    missing.mId.mInstrumentId = 53;
    EXPECT_TRUE(missing.UpdateVariationIndex(0, variations)) << "no variations";
    EXPECT_EQ(missing.mId.mVariationIndex, 2);
}

TEST(PresetDataSlots, DualMultiNeedsModeOneAndBothPartInstruments)
{
    PresetDataId id;
    id.mInstrumentId = 60;
    id.mMode = 1;
    id.mInstrumentPart1 = 12;
    id.mInstrumentPart2 = 14;
    EXPECT_TRUE(id.IsDualMulti());
    // Each change breaks a single condition: the mode, the host or the second part.
    for (const auto& change :
         std::vector<std::function<void(PresetDataId&)>>{[](PresetDataId& i) { i.mMode = 2; },
                                                         [](PresetDataId& i) { i.mInstrumentId = 50; },
                                                         [](PresetDataId& i) { i.mInstrumentPart2 = 0; }})
    {
        PresetDataId changed = id;
        change(changed);
        EXPECT_FALSE(changed.IsDualMulti());
    }
    EXPECT_EQ(GetInstrumentRowName(60), "Brimsel");
    EXPECT_EQ(GetInstrumentRowValue(60), 2u);
    EXPECT_EQ(GetInstrumentRowName(67), "");
    EXPECT_EQ(GetInstrumentRowValue(67), 0u);
}

} // namespace

namespace
{

// Two spellings are in play: __Macro1 leads the macro's own value and its name, while Macro1
// without underscores leads the values of its mapping slots. The slot prefix goes in front of
// either, as in _Slot2___Macro1.
PresetData MacroPreset(const std::string& prefix)
{
    PresetData preset;
    for (int m = 1; m <= 4; ++m)
    {
        const std::string macro = prefix + "Macro" + std::to_string(m);
        preset.mParameterValues[prefix + "__Macro" + std::to_string(m)] = 0.5f;
        preset.mStringValues[prefix + "__Macro" + std::to_string(m) + "_Name"] = "M";
        preset.mParameterValues[macro + "_Amount1"] = 0.3f;
        preset.mParameterValues[macro + "_Env1_PointX32"] = 0.3f;
        preset.mParameterValues[macro + "_Amount2"] = 0.3f;
        // Three kinds of target for the keeping of mapped slots: 17 is a mapping, -1 is none, and
        // the third holds 17 in its first byte but is two bytes long, too short to be read.
        preset.mStringValues[macro + "_Mapped1"] = PresetData::WriteHardwareMappedNumber(17);
        preset.mStringValues[macro + "_Mapped2"] = PresetData::WriteHardwareMappedNumber(-1);
        preset.mStringValues[macro + "_Mapped3"] = std::string("\x11\x00", 2);
        preset.mParameterValues[macro + "_Amount3"] = 0.3f;
        // The last mapping slot, every value of it, without a target.
        for (const char* value : {"_Amount36", "_MinValue36", "_MaxValue36", "_BaseValue36", "_TotalValue36",
                                  "_Env36_LastActivePointIndex", "_Env36_PointX1", "_Env36_PointY32"})
            preset.mParameterValues[macro + value] = 0.3f;
    }
    // The tables run from 0 to 19, so entries at both ends are set here and 20 below lies just
    // outside.
    preset.mStringValues[prefix + "__HW_Mapped__0"] = PresetData::WriteHardwareMappedNumber(2);
    preset.mStringValues[prefix + "__HW_Mapped__19"] = PresetData::WriteHardwareMappedNumber(2);
    preset.mStringValues[prefix + "__Mapped__19"] = PresetData::WriteHardwareMappedNumber(2);
    // Past the last slot, point and table entry: never a macro's.
    preset.mParameterValues[prefix + "Macro1_Amount37"] = 0.3f;
    preset.mParameterValues[prefix + "Macro1_Env1_PointY33"] = 0.3f;
    preset.mStringValues[prefix + "__Mapped__20"] = PresetData::WriteHardwareMappedNumber(2);
    preset.mParameterValues["Cutoff"] = 0.4f;
    return preset;
}

TEST(PresetDataMacros, RemovalCoversTheChosenMacrosAndKeepsMappedSlotsOnRequest)
{
    // The arguments are the part slot, whether mapped slots are kept, the macro's index from 0 and
    // whether only that macro is meant. A preset with nothing to remove gives false.
    PresetData empty;
    EXPECT_FALSE(empty.RemoveMacrosParameters(0, false, 0, false));

    PresetData all = MacroPreset("");
    EXPECT_TRUE(all.RemoveMacrosParameters(0, false, 0, false));
    // Slot 37 and point 33 stay because removal stops at slot 36 and point 32 and does not take
    // everything that begins with Macro1.
    EXPECT_EQ(all.mParameterValues,
              (std::map<std::string, float>{
                  {"Cutoff", 0.4f}, {"Macro1_Amount37", 0.3f}, {"Macro1_Env1_PointY33", 0.3f}}));
    EXPECT_EQ(all.mStringValues.size(), 1u);
    EXPECT_EQ(all.mStringValues.count("__Mapped__20"), 1u);

    PresetData one = MacroPreset("");
    EXPECT_TRUE(one.RemoveMacrosParameters(0, false, 3, true));
    EXPECT_EQ(one.mParameterValues.count("__Macro4"), 0u);
    EXPECT_EQ(one.mParameterValues.count("__Macro3"), 1u);
    EXPECT_EQ(one.mStringValues.count("__HW_Mapped__0"), 1u) << "single macros leave the mapped tables";
    {
        // Macros count to four: a fifth is refused whatever the preset holds.
        Velkaro::Testing::TempRoot folder("tavorin-macro-log");
        Velkaro::Testing::LogCapture log(folder.GetPath(), "LogInRelease 1\npreset debug\n");
        one.mParameterValues["__Macro5"] = 0.5f;
        EXPECT_FALSE(one.RemoveMacrosParameters(0, false, 4, true));
        EXPECT_EQ(one.mParameterValues.count("__Macro5"), 1u);
        EXPECT_TRUE(
            log.Contains("preset", "error", "[ RemoveMacrosParameters ] Cannot remove macro at index 4"));
    }

    PresetData kept = MacroPreset("");
    // Keeping follows the target: slot 1 points to 17, so its amount and its envelope points stay
    // together. The macro's own value and the mapped tables stay as well, unlike in the full
    // removal above.
    EXPECT_TRUE(kept.RemoveMacrosParameters(0, true, 0, false));
    EXPECT_EQ(kept.mParameterValues.count("Macro1_Amount1"), 1u) << "slot 1 maps id 17";
    EXPECT_EQ(kept.mParameterValues.count("Macro1_Env1_PointX32"), 1u);
    EXPECT_EQ(kept.mParameterValues.count("Macro1_Amount2"), 0u) << "slot 2 maps nothing";
    EXPECT_EQ(kept.mParameterValues.count("Macro1_Amount3"), 0u) << "a 2-byte target maps nothing";
    EXPECT_EQ(kept.mParameterValues.count("Macro4_Env36_PointY32"), 0u) << "no target maps nothing";
    EXPECT_EQ(kept.mParameterValues.count("__Macro1"), 1u);
    EXPECT_EQ(kept.mStringValues.count("__Mapped__19"), 1u);
}

TEST(PresetDataMacros, APartSlotTouchesOnlyItsPrefixedNames)
{
    PresetData multi = MacroPreset("_Slot2_");
    // Adds the same names without a prefix, which must be left alone. The loop may use the
    // temporary preset because the range binds directly to its member, which keeps the whole
    // object alive.
    for (const auto& [name, value] : MacroPreset("").mParameterValues)
        multi.mParameterValues[name] = value;
    // The slot argument selects the prefixed names because 60 is a host with parts. For 53 below
    // the same argument falls back to the plain names.
    multi.mId.mInstrumentId = 60;
    EXPECT_TRUE(multi.RemoveMacrosParameters(2, false, 0, false));
    EXPECT_EQ(multi.mParameterValues.count("_Slot2___Macro1"), 0u);
    EXPECT_EQ(multi.mParameterValues.count("__Macro1"), 1u);

    PresetData own = MacroPreset("");
    own.mId.mInstrumentId = 53;
    EXPECT_TRUE(own.RemoveMacrosParameters(2, false, 0, false)) << "this instrument has no part prefixes";
    EXPECT_EQ(own.mParameterValues.count("__Macro1"), 0u);
}

} // namespace
