/*
 * Drives a drag source through a small subclass whose selection is as many default-built presets
 * as the test asks for, so vector sizes alone tell which capture is held. The first test changes
 * the selection between captures. The second sets the drag-ended callback and pumps messages until
 * it has run.
 */
#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace
{

using Velkaro::JuceVelkaroLib::IPresetDragSource;
using Velkaro::JuceVelkaroLib::PresetData;

// A source whose selection is a number of presets the test sets.
class CountingDragSource final : public IPresetDragSource
{
public:
    std::vector<PresetData> GetSelectedPresets() override { return std::vector<PresetData>(selected); }
    int GetSelectedCount() override { return static_cast<int>(selected); }
    std::size_t selected = 0;
};

class PresetDragSourceTest : public ToolkitTest::Fixture
{
};

TEST_F(PresetDragSourceTest, TheFirstCaptureOfADragWinsUntilCleared)
{
    CountingDragSource source;
    EXPECT_EQ(source.GetSingleSelectedPreset(), "");
    source.selected = 2;
    source.BeginDrag();
    // The selection grows during the drag, yet the second BeginDrag keeps the first capture of 2.
    // The 5 presets are taken once ClearDraggedPresets has run.
    source.selected = 5;
    source.BeginDrag();
    EXPECT_TRUE(source.IsDragging());
    EXPECT_EQ(source.GetDraggedPresets().size(), 2u);
    source.ClearDraggedPresets();
    EXPECT_FALSE(source.IsDragging());
    EXPECT_TRUE(source.GetDraggedPresets().empty());
    source.BeginDrag();
    EXPECT_EQ(source.GetDraggedPresets().size(), 5u);
}

TEST_F(PresetDragSourceTest, TheDragEndedCallbackRunsOnceLater)
{
    CountingDragSource source;
    // Without a callback set, the call must simply return.
    source.DragEnded();
    int runs = 0;
    source.mOnDragEnded = [&runs] { ++runs; };
    source.DragEnded();
    // The first call has already taken the callback, so this one posts no second run.
    source.DragEnded();
    EXPECT_EQ(runs, 0) << "posted, not run inside the call";
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return runs > 0; })) << "the posted callback runs";
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(static_cast<bool>(source.mOnDragEnded));
}

} // namespace
