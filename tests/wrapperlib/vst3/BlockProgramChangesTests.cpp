#include "tests/wrapperlib/velkaroprocessor/HostingFixtures.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/vst3/collaborators/BlockProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace Velkaro::WrapperLib;

// A program change held for the next block, or told the controller, is
// taken by the first block after a stretch of blocks that brought nothing
// (no list, or an empty one), with what it was held or told with; the
// blocks before and after it take none.
TEST(BlockProgramChanges, AChangeHeldOrToldAfterAnIdleStretchIsTakenByTheNextBlock)
{
    enum class Kind
    {
        Held,
        Told
    };
    for (const Kind kind : {Kind::Held, Kind::Told})
    {
        const char* what = kind == Kind::Held ? "held" : "told";
        InstrumentParamDescProxy descriptors;
        ReservedParamNames::ReservedIds ids{};
        ReservedParamNames::ReservedVstIds vstIds{};
        ReservedParamNames::ReservedInternalIds internalIds{};
        std::vector<VstParam*> hostParams;
        std::unique_ptr<PresetManager> presets;
        HostProgramChanges programs(descriptors, {ids, vstIds, internalIds}, hostParams, presets);
        BlockProgramChanges blocks(programs);
        Velkaro::WrapperLib::Testing::HostParameterChanges empty;
        for (int block = 0; block < 20; ++block)
            ASSERT_FALSE(blocks.TakeForBlock(block % 2 == 0 ? nullptr : &empty)) << what << " " << block;
        if (kind == Kind::Held)
            blocks.HoldForNextBlock(7, 0.25f, 3);
        else
            blocks.TellFromController(7, 0.25f, 3);
        const BlockProgramChanges::Change change = blocks.TakeForBlock(&empty);
        ASSERT_TRUE(change) << what << ": the block took no change";
        EXPECT_EQ(change.mTag, 7u) << what;
        EXPECT_EQ(change.mValue, 0.25f) << what;
        EXPECT_TRUE(change.mHeld) << what;
        EXPECT_EQ(change.mStamp, 3u) << what;
        EXPECT_FALSE(blocks.TakeForBlock(nullptr)) << what << ": the change was taken twice";
    }
}

} // namespace
