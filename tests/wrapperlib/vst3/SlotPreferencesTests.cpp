// ctest-labels: tsan
// Every processor slot keeps its own preference file: part slots save theirs
// when the object terminates and get them back with their instrument.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>

#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/actions/PartSlotInstrument.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"
#include "wrapperlib/src/params/Preferences.h"

namespace
{

using namespace Velkaro;
using Testing::ControllerHandle;

// The part instrument's "Level" is a preference-file parameter for the case.
struct LevelInPreferences
{
    // Marks the parameter on construction and clears the mark on destruction. It keeps a reference
    // into the controller's descriptors, so it has to be destroyed before the controller, and any
    // save or load that depends on the mark has to run while it is alive.
    explicit LevelInPreferences(WrapperLib::BaseController& controller)
        : mDescriptor(controller.GetDescriptorProxy().GetDescriptor(Testing::PartSlotIds::kLevel))
    {
        mDescriptor.mSavedInPrefFile = 1;
    }
    ~LevelInPreferences() { mDescriptor.mSavedInPrefFile = 0; }
    WrapperLib::ParamDescriptor& mDescriptor;
};

TEST(SlotPreferences, APartSlotSavesItsOwnFileAndGetsItBackWithItsInstrument)
{
    Testing::TempRoot root("tavorin-slot-prefs");
    std::string slotFile;
    std::int32_t instrument = 0;
    {
        // The first controller lives in its own block so that it is gone before the second one
        // starts; the level can then reach the second only through the file.
        ControllerHandle first(true);
        Testing::RunOnMessageThread(
            [&]
            {
                // After the fixture's own instrument, which takes the first table.
                instrument = Testing::PartSlotInstrumentIndex();
                ASSERT_TRUE(first->CreateAndAddAllParameters(1, instrument));
                // Both controllers give slot 1 the same instrument id, so the second one stands
                // for the same instrument being loaded again.
                first->GetSlot(1).mInstrumentId = 53;
                LevelInPreferences flag(*first.controller);
                EXPECT_FALSE(first->GetPreferenceStores().LoadSlotPreferences(1)) << "no file yet";
                WrapperLib::ParamValue level(0.75f);
                ASSERT_TRUE(
                    first->SetParamValue(WrapperLib::InternalOrigin, Testing::PartSlotIds::kLevel, level));
                // The path is read before terminate() and kept outside the block, since the
                // controller is no longer there when the file is checked.
                slotFile = first->GetPreferenceStores().GetPreferences(1).GetFilePath();
                EXPECT_NE(slotFile, first->GetPreferenceStores().GetPreferences(0).GetFilePath());
                // Terminating is what writes the slot's file, and it happens inside the lambda
                // while the flag object still marks the level as a preference value.
                first->terminate();
            });
    }
    ASSERT_TRUE(std::filesystem::exists(slotFile));

    ControllerHandle second(true);
    Testing::RunOnMessageThread(
        [&]
        {
            // The file exists by now, yet loading fails: slot 1 of this controller has no
            // instrument until the parameters are added below.
            EXPECT_FALSE(second->GetPreferenceStores().LoadSlotPreferences(1))
                << "a slot without an instrument";
            ASSERT_TRUE(second->CreateAndAddAllParameters(1, instrument));
            second->GetSlot(1).mInstrumentId = 53;
            // The first flag cleared its mark when it went out of scope, so the mark is set again
            // before the load.
            LevelInPreferences flag(*second.controller);
            ASSERT_TRUE(second->GetPreferenceStores().LoadSlotPreferences(1));
            EXPECT_FLOAT_EQ(second->GetParamValue(Testing::PartSlotIds::kLevel), 0.75f);
            float ignored = 0.0f;
            auto& slot0 = second->GetPreferenceStores().GetPreferences(0);
            EXPECT_FALSE(slot0.GetGuiFloatPref("Level", ignored));
            // The emptiness test comes first because front() on an empty vector is undefined.
            EXPECT_TRUE(slot0.mParamValues.empty() || slot0.mParamValues.front().first != "Level")
                << "slot 0's file holds nothing of slot 1";
        });
}

// What the preference file keeps of a setting moved back to its default:
// the default itself, unless the parameter is marked "optimizesave", whose
// default leaves the file (an entry left from the earlier value would bring
// that value back at the next start).
TEST(SlotPreferences, ADefaultIsKeptUnlessTheParameterOptimisesItsSave)
{
    Testing::TempRoot root("tavorin-pref-optimize");
    struct Case
    {
        bool optimize;
        float last;
        bool kept;
    };
    // The parameter's default is 0. Only the pair of an optimised save and a last value of 0 drops
    // the entry; with 0.5 the entry stays whether or not the save is optimised.
    const Case cases[] = {{false, 0.0f, true}, {true, 0.0f, false}, {true, 0.5f, true}, {false, 0.5f, true}};
    for (const Case& c : cases)
    {
        ControllerHandle plugin(true);
        Testing::RunOnMessageThread(
            [&]
            {
                auto& descriptor =
                    plugin->GetDescriptorProxy().GetDescriptor(Testing::FixtureIds::kMidiChannel);
                descriptor.mSavedInPrefFile = 1;
                descriptor.mOptimizeSave = c.optimize ? 1 : 0;
                // Each case first moves the setting to 0.25, so that ending at 0 is a return to
                // the default and not a setting that was never touched.
                WrapperLib::ParamValue earlier(0.25f);
                WrapperLib::ParamValue last(c.last);
                ASSERT_TRUE(plugin->SetParamValue(WrapperLib::InternalOrigin,
                                                  Testing::FixtureIds::kMidiChannel, earlier));
                ASSERT_TRUE(plugin->SetParamValue(WrapperLib::PresetLoadOrigin,
                                                  Testing::FixtureIds::kMidiChannel, last));
                EXPECT_TRUE(plugin->StoreParamInPreferences(0, -1));
                // The marks are cleared once the store is done; the checks below read the file's
                // entries directly and no longer need them.
                descriptor.mSavedInPrefFile = 0;
                descriptor.mOptimizeSave = 0;
                WrapperLib::Preferences& prefs = plugin->GetPreferenceStores().GetPreferences(0);
                ASSERT_TRUE(prefs.Load()) << prefs.GetFilePath();
                // Entries are found by the parameter's name, not by its id.
                const auto entry =
                    std::find_if(prefs.mParamValues.begin(), prefs.mParamValues.end(),
                                 [](const auto& value) { return value.first == "MIDI Channel"; });
                ASSERT_EQ(entry != prefs.mParamValues.end(), c.kept) << c.optimize << " " << c.last;
                // The iterator may be end() when no entry is expected, so it is dereferenced only
                // in the kept cases, where the assertion above has proved it valid.
                if (c.kept)
                    EXPECT_EQ(entry->second, c.last);
                // All cases share one temporary root, so the file is removed to keep one case's
                // entry from being found by the next.
                std::filesystem::remove(prefs.GetFilePath());
            });
    }
}

TEST(SlotPreferences, AnEmptyPartSlotWritesNothingAndSucceeds)
{
    Testing::TempRoot root("tavorin-pref-empty");
    ControllerHandle plugin(true);
    Testing::RunOnMessageThread(
        [&]
        {
            // With no instrument in slot 2 there is nothing to store, which counts as success, not
            // as a failed write.
            EXPECT_TRUE(plugin->StoreParamInPreferences(2, -1));
            EXPECT_FALSE(
                std::filesystem::exists(plugin->GetPreferenceStores().GetPreferences(2).GetFilePath()));
        });
}

} // namespace
