/*
 * Checks the parameter mapping manager without a plug-in behind it: each case builds one from
 * three null pointers. The cases cover its answers while nothing is mapped, the reading of its
 * configuration, the selection of slots, and the flags it keeps for edits, transferred ids and
 * held tabs. Only the configuration case needs a temporary root and a log capture, because it
 * tells a fresh read from a skipped one by the logged lines.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace
{

using Velkaro::WrapperLib::ParamMappingMgr;

// Both pieces must stand in the same line; the match is case-sensitive.
bool Logged(const Velkaro::Testing::LogCapture& log, const std::string& piece)
{
    for (const std::string& line : log.GetLines())
        if (line.find("macro") != std::string::npos && line.find(piece) != std::string::npos)
            return true;
    return false;
}

TEST(ParamMappingMgr, NothingIsMappedBeforeMappingFamiliesExist)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // An arbitrary start value, to show that failed lookups leave the output argument untouched.
    uint32_t id = 77;
    EXPECT_FALSE(manager.FindMappingFamily(12, id));
    EXPECT_FALSE(manager.FindMappingTarget(12, id, 0));
    EXPECT_EQ(id, 77u);
    EXPECT_FALSE(manager.IsMacroMapped(0));
    EXPECT_TRUE(manager.IsResolvedParamPlain(12));
    // Both lists start with one entry, which tells the two calls apart: CopyBaseValues keeps its
    // entry, while ComputeMappedValues empties its list.
    std::vector<ParamMappingMgr::BaseValue> base{{1, 0.5f}};
    manager.CopyBaseValues(base);
    EXPECT_EQ(base.size(), 1u);
    std::vector<ParamMappingMgr::MappedValue> mapped{{3, 0.1f}};
    manager.ComputeMappedValues(5, 0.7f, mapped);
    EXPECT_TRUE(mapped.empty());
}

TEST(ParamMappingMgr, ConfigIsReadOnceUntilShutdown)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmacro debug\n");
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    EXPECT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    EXPECT_TRUE(Logged(log, "No param mapping file : "));
    // Cleared so that any line found after the second load must come from that load.
    log.Clear();
    EXPECT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    EXPECT_TRUE(log.GetLines().empty());
    manager.Shutdown();
    EXPECT_FALSE(manager.IsConfigLoaded());
    EXPECT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    EXPECT_TRUE(Logged(log, "No param mapping file : "));
}

TEST(ParamMappingMgr, SlotSelectionAndEditFlags)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // Instrument id 0 selects 53 instead, whereas id 1 below is taken as it is.
    manager.SelectSlot(0, 0);
    EXPECT_EQ(manager.GetCurrentInstrumentId(), 53u);
    manager.SelectSlot(2, 1);
    EXPECT_EQ(manager.GetCurrentSlot(), 2u);
    EXPECT_EQ(manager.GetCurrentInstrumentId(), 1u);
    // Id 60 is refused as a whole: the slot stays at 2 too.
    manager.SelectSlot(3, 60);
    EXPECT_EQ(manager.GetCurrentSlot(), 2u);

    EXPECT_FALSE(manager.IsAnyMappingEdit());
    manager.SetMappingEdit(1, true);
    EXPECT_TRUE(manager.IsMappingEdit(1));
    EXPECT_TRUE(manager.IsAnyMappingEdit());
    // Slot 5 is out of range, so the flag isn't kept.
    manager.SetMappingEdit(5, true);
    EXPECT_FALSE(manager.IsMappingEdit(5));
    manager.ResetSlot(1);
    EXPECT_FALSE(manager.IsAnyMappingEdit());
}

TEST(ParamMappingMgr, TransferredIdsAndTabGestures)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // The result tells whether the id was already there: false the first time, true on the repeat.
    EXPECT_FALSE(manager.AddTransferredId(4));
    EXPECT_TRUE(manager.AddTransferredId(4));
    manager.ClearTransferredIds();
    EXPECT_FALSE(manager.AddTransferredId(4));

    manager.SetTabHeld(1, true);
    EXPECT_FALSE(manager.IsTabGestureConsumed());
    // A second tab pressed while the first is still held consumes the gesture; one tab alone does
    // not.
    manager.SetTabHeld(2, true);
    EXPECT_TRUE(manager.IsTabGestureConsumed());
    EXPECT_TRUE(manager.IsTabHeld(2));
    manager.SetTabHeld(2, false);
    EXPECT_FALSE(manager.IsTabHeld(2));
}

} // namespace
