// What a refresh after a preset or state change does with each slot's
// stored mappings: keep them or reset them, take the file's macro defaults,
// convert the ids of the old layout.

#include "wrapperlib/src/macros/SlotRefreshPlan.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::WrapperLib
{
namespace
{

using JuceVelkaroLib::PresetData;

// Copies the id's four bytes in the machine's own byte order, the raw form these tests give a
// stored mapping target. An id of -1 becomes four 0xFF bytes, which the cases below use for a line
// that holds no target.
std::string Target(int32_t id)
{
    std::string data(4, '\0');
    std::memcpy(data.data(), &id, 4);
    return data;
}

// The layout number goes into mMode. The factory, host-state, playlist and made-from-single fields
// keep their defaults, so a test sets just the ones it is about.
PresetData MultiPreset(int32_t layout, const std::string& lastVersion, uint32_t part1, uint32_t part2)
{
    PresetData preset;
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = layout;
    preset.mId.mBSVersionLast = lastVersion;
    preset.mId.mInstrumentPart1 = part1;
    preset.mId.mInstrumentPart2 = part2;
    return preset;
}

TEST(SlotRefreshPlan, MacroDataIsAMacroValueOrAStoredTargetOfTheFirstFourMacros)
{
    const struct
    {
        const char* what;
        const char* floatName;
        float value;
        const char* dataName;
        int32_t target;
        bool macroData;
    } cases[] = {
        {"nothing stored", nullptr, 0.0f, nullptr, 0, false},
        {"a macro value above 0", "__Macro2", 0.5f, nullptr, 0, true},
        {"a macro value of 0", "__Macro2", 0.0f, nullptr, 0, false},
        {"the fifth macro's value", "__Macro5", 0.5f, nullptr, 0, false},
        {"the fourth macro's value", "__Macro4", 0.5f, nullptr, 0, true},
        {"the last line of macro 3", nullptr, 0.0f, "Macro3_Mapped32", 7, true},
        {"a line past the last", nullptr, 0.0f, "Macro3_Mapped33", 7, false},
        {"the fifth macro's line", nullptr, 0.0f, "Macro5_Mapped1", 7, false},
        {"a free line", nullptr, 0.0f, "Macro1_Mapped1", -1, false},
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        // No std::string may be built from a null pointer, so the name is tested before it becomes
        // a key.
        if (c.floatName != nullptr)
            preset.mParameterValues[c.floatName] = c.value;
        if (c.dataName != nullptr)
            preset.mStringValues[c.dataName] = Target(c.target);
        // mId is left untouched, which makes this a single preset, and slot 0 is the main slot.
        const SlotRefreshPlan plan = SlotRefreshPlan::For(preset, 0);
        EXPECT_EQ(plan.mMacroData, c.macroData) << c.what;
        // In the main slot the two flags are opposites: stored macro data keeps the file's
        // defaults out, and without it they are applied.
        EXPECT_EQ(plan.mApplyMacroDefaults, !c.macroData) << c.what;
        EXPECT_TRUE(plan.mResetMappings) << c.what << ": the main slot always resets";
        EXPECT_FALSE(plan.mConvertLegacyIds) << c.what << ": a single preset converts nothing";
    }
}

TEST(SlotRefreshPlan, OnlyAMultiOfTheOldLayoutConvertsTheMainSlotsIds)
{
    // The version decides at 5.2.0: 5.1.9 converts, 5.2.0 does not, and an empty version counts as
    // old. The last two rows keep the old version but change one other condition, which alone must
    // stop the conversion.
    const struct
    {
        const char* version;
        bool madeFromSingle;
        uint32_t slot;
        bool convert;
    } cases[] = {
        {"5.1.9", false, 0, true}, {"", false, 0, true},      {"5.2.0", false, 0, false},
        {"6.0", false, 0, false},  {"5.1.9", true, 0, false}, {"5.1.9", false, 1, false},
    };
    for (const auto& c : cases)
    {
        // The parts hold different instruments, so a remap flag set for the wrong part would show.
        PresetData preset = MultiPreset(2, c.version, 22, 5);
        preset.mId.mMadeFromSingle = c.madeFromSingle;
        const SlotRefreshPlan plan = SlotRefreshPlan::For(preset, c.slot);
        EXPECT_EQ(plan.mConvertLegacyIds, c.convert) << c.version << " slot " << c.slot;
        // Only part 1 holds the instrument whose targets moved.
        EXPECT_EQ(plan.mRemapSlot1, c.convert) << c.version;
        EXPECT_FALSE(plan.mRemapSlot2) << c.version;
        // Slot 2's flag is off in every row, so here the combined answer has to follow slot 1's
        // flag.
        EXPECT_EQ(plan.RemapsOldMacroTargets(), c.convert) << c.version;
    }
    // Old version and the affected instrument in both parts: only the layout number, 0 instead of
    // 2, is left to prevent the conversion.
    EXPECT_FALSE(SlotRefreshPlan::For(MultiPreset(0, "5.1.9", 22, 22), 0).mConvertLegacyIds)
        << "a single-layout multi";
}

TEST(SlotRefreshPlan, APartKeepsItsHardwareMappingsUnlessAFactoryPresetWasLoaded)
{
    // Factory alone forces a reset. The last two rows add a host-state origin or a playlist number
    // to the same factory preset, and either one is enough to keep the mappings.
    const struct
    {
        const char* what;
        bool hardware;
        bool factory;
        bool fromHostState;
        int32_t playlist;
        bool reset;
    } cases[] = {
        {"no hardware target stored", false, false, false, 0, true},
        {"hardware targets of a user preset", true, false, false, 0, false},
        {"hardware targets of a factory preset", true, true, false, 0, true},
        {"a factory preset restored from the host state", true, true, true, 0, false},
        {"a factory preset of a playlist", true, true, false, 3, false},
    };
    for (const auto& c : cases)
    {
        // Version 6.0 is past the old layout, so no id conversion plays into these results.
        PresetData preset = MultiPreset(1, "6.0", 5, 5);
        // Without this entry the part has nothing to keep and resets, even for a user preset.
        if (c.hardware)
            preset.mStringValues["__HW_Mapped__19"] = Target(12);
        preset.mId.mIsFactory = c.factory;
        preset.mId.mFromHostState = c.fromHostState;
        preset.mId.mPlaylistPreset = c.playlist;
        EXPECT_EQ(SlotRefreshPlan::For(preset, 1).mResetMappings, c.reset) << c.what;
    }
}

TEST(SlotRefreshPlan, AKeptPartOfASingleLayoutTakesDefaultsOnlyWhenThePlayerFirstWroteIt)
{
    for (const bool firstWritten : {false, true})
    {
        // Layout 0 and slot 1: a part of a single-layout multi, unlike the layout 1 of the test
        // above.
        PresetData preset = MultiPreset(0, "6.0", 5, 0);
        // The stored hardware target keeps the mappings in both rounds, so the choice about
        // defaults is seen apart from a reset.
        preset.mStringValues["__HW_Mapped__0"] = Target(12);
        // A first version that is not empty marks the preset as first written by the player; the
        // empty string means it was not.
        preset.mId.mBSVersionFirst = firstWritten ? "5.0.0" : "";
        const SlotRefreshPlan plan = SlotRefreshPlan::For(preset, 1);
        EXPECT_FALSE(plan.mResetMappings);
        EXPECT_EQ(plan.mApplyMacroDefaults, firstWritten) << firstWritten;
    }
}

} // namespace
} // namespace Velkaro::WrapperLib
