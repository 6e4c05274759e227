// Values of presets saved by older instrument versions: a value parameter's
// stored position is read under the mapping of the preset's version and
// given today's position for the same plain value.

#include <gtest/gtest.h>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/vst3/collaborators/PresetParamWrapper.h"

namespace
{

using namespace Velkaro;

// Builds one row of a parameter's version list: from this major version on, a stored position
// between 0 and 1 spans min to max, or max to min when inverted. Fields not set here keep their
// defaults.
WrapperLib::VersionedItemList Entry(int32_t major, float min, float max, bool inverted = false)
{
    WrapperLib::VersionedItemList entry;
    entry.mMajor = major;
    entry.mMapping.mMin = min;
    entry.mMapping.mMax = max;
    entry.mMapping.mInverted = inverted;
    return entry;
}

TEST(PresetParamWrapper, VersionedMappingsGiveTheSamePlainValueTodaysPosition)
{
    JuceVelkaroLib::PresetData preset;
    preset.mId.mName = "Old";
    // Each row is worked through the plain value. A stored 0.5 under 0..100 is 50, which is 0.25
    // of 0..200, or 0.75 when today's range is inverted. A stored 0.25 on an inverted 0..100 is
    // 75, hence 0.375. Version 2.1.0 already uses the second entry, so its position stays.
    const struct
    {
        const char* what;
        std::vector<WrapperLib::VersionedItemList> entries;
        std::string version;
        float stored, expected;
    } cases[] = {
        {"the older range applies", {Entry(1, 0, 100), Entry(2, 0, 200)}, "1.5.0", 0.5f, 0.25f},
        {"the newest applying entry wins", {Entry(1, 0, 100), Entry(2, 0, 200)}, "2.1.0", 0.5f, 0.5f},
        {"today's knob runs backwards", {Entry(1, 0, 100), Entry(2, 0, 200, true)}, "1.0.0", 0.5f, 0.75f},
        {"the older knob ran backwards", {Entry(1, 0, 100, true), Entry(2, 0, 200)}, "1.0.0", 0.25f, 0.375f},
        {"a plain value beyond today's range is clamped",
         {Entry(1, 0, 400), Entry(2, 0, 200)},
         "1.0.0",
         1.0f,
         1.0f},
        {"no entry applies: kept", {Entry(1, 0, 100), Entry(2, 0, 200)}, "0.9.0", 0.3f, 0.3f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WrapperLib::ParamDescriptor descriptor;
        descriptor.mName = "Cutoff";
        // The last entry doubles as today's mapping, so the order of the list matters: older
        // majors come first.
        descriptor.mVersionedItemLists = c.entries;
        float stored = c.stored;
        // The value is converted in place, so each case works on its own copy of the stored
        // position.
        WrapperLib::PresetParamWrapper::ConvertVersionedMapping(preset, descriptor, c.version, stored);
        EXPECT_NEAR(stored, c.expected, 1e-6f);
    }
}

TEST(PresetParamWrapper, AVersionNoEntryCoversIsLoggedAndKept)
{
    JuceVelkaroLib::PresetData preset;
    preset.mId.mName = "Old";
    WrapperLib::ParamDescriptor descriptor;
    descriptor.mName = "Cutoff";
    descriptor.mVersionedItemLists = {Entry(1, 0, 100), Entry(2, 0, 200)};
    Testing::TempRoot root("tavorin-presetwrapper");
    // The capture has to exist before the conversion runs, because the message is looked for in
    // what was logged meanwhile.
    Testing::LogCapture log(root.GetPath(), "LogInRelease 1\npreset debug\n");
    float stored = 0.3f;
    WrapperLib::PresetParamWrapper::ConvertVersionedMapping(preset, descriptor, "0.9.0", stored);
    // Exact equality is intended: a position that went through a mapping and back could differ by
    // rounding, an untouched one cannot.
    EXPECT_EQ(stored, 0.3f);
    EXPECT_TRUE(
        log.Contains("preset", "error",
                     "| Preset [Old] was saved with version '0.9.0', which is not found in versionned "
                     "descriptor for param Cutoff\n"));
}

} // namespace
