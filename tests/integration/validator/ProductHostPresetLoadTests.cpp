// A factory program the host chooses from its list is the host's unedited
// sound: the plug-in tells the host its values moved as a restart of the
// values, never as edits of the user's, and then names the program it
// loaded, so a host that marks its preset modified on every value a
// restart moves (Ardour does) takes the program as just loaded.
#include "ArdourNamedHost.h"
#include "BundleHost.h"
#include "HeardNotes.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <string>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using HeardNotes::kBlock;
using HeardNotes::kRate;

// The host's side: its edits, its restarts and the programs it is told of.
class CProgramWatcher final : public Vst::IComponentHandler, public Vst::IUnitHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override
    {
        ++mEdits;
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue) override
    {
        ++mEdits;
        mLastEdited.store(id);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0)
            ++mValuesChanged;
        return kResultOk;
    }
    tresult PLUGIN_API notifyUnitSelection(Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange(Vst::ProgramListID, int32 programIndex) override
    {
        // Told after the restart, as the values are in by then.
        mProgramAfterRestart.store(mValuesChanged.load() > 0 ? programIndex : -2);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Vst::IUnitHandler::iid, Vst::IUnitHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // beginEdit and performEdit calls, and the id of the last edit.
    std::atomic<int> mEdits{0};
    std::atomic<Vst::ParamID> mLastEdited{Vst::kNoParamId};
    std::atomic<int> mValuesChanged{0};
    // -1 before any notice; -2 for a notice that came before the restart.
    std::atomic<int32> mProgramAfterRestart{-1};
};

// A started instance under Ardour's name with the watcher as its host's
// side, its program-change parameter found; the start-up program's notice
// taken, so that what the watcher counts from here follows the load.
class ProductHostPresetLoad : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mInstance.IsValid());
        mInstance.Controller()->setComponentHandler(&mWatcher);
        ASSERT_TRUE(mInstance.Start(kRate, kBlock));
        int32 steps = 0;
        for (const Vst::ParameterInfo& info : mInstance.Parameters())
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
                mProgramId = info.id, steps = info.stepCount;
        ASSERT_NE(mProgramId, Vst::kNoParamId) << "no program change";
        ASSERT_LE(GetParam(), steps);
        mValue = static_cast<double>(GetParam()) / steps;

        // Ardour is told first the program the instance starts with.
        EXPECT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                mInstance.Render(kBlock, kBlock, {});
                return mWatcher.mProgramAfterRestart.load() != -1;
            }))
            << "the host is never told the start-up program";
        mWatcher.mProgramAfterRestart.store(-1);
        mWatcher.mValuesChanged.store(0);
        mWatcher.mEdits.store(0);
    }
    void TearDown() override { mInstance.Controller()->setComponentHandler(nullptr); }

    // The blocks that follow at the host's pace, while the engine reads back
    // what it derived from the program: the host hears of no edit.
    void ExpectNoEditsInTheBlocksAfter()
    {
        mInstance.PaceAtRealTime(true);
        mInstance.Render(static_cast<int>(2.0 * kRate), kBlock, {});
        EXPECT_EQ(mWatcher.mEdits.load(), 0)
            << "the program's values were sent as edits, last " << mWatcher.mLastEdited.load();
    }

    CArdourNamedHost mHost;
    CVst3Instance mInstance{static_cast<Vst::IHostApplication*>(&mHost)};
    CProgramWatcher mWatcher;
    Vst::ParamID mProgramId = Vst::kNoParamId;
    double mValue = 0.0;
};

// The host chooses a factory program as Ardour does from its preset menu:
// the program parameter's value to the controller and, in the next block,
// to the processor. Once the program's values are in, the host has been
// told so by a restart, then told the program's place in its list, and has
// had no edit.
TEST_P(ProductHostPresetLoad, AFactoryProgramLoadIsToldAsARestartAndTheProgramNotAsEdits)
{
    mInstance.Controller()->setParamNormalized(mProgramId, mValue);
    mInstance.Render(kBlock, kBlock, {}, {{mProgramId, 0, mValue}});
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            mInstance.Render(kBlock, kBlock, {});
            return mWatcher.mProgramAfterRestart.load() != -1;
        }))
        << "the host is never told the program";
    EXPECT_EQ(mWatcher.mProgramAfterRestart.load(), GetParam())
        << "-1: told nothing; -2: told before the values' restart";
    EXPECT_GT(mWatcher.mValuesChanged.load(), 0);
    ExpectNoEditsInTheBlocksAfter();
}

// A MIDI program change the host passes on in a block alone (the program
// parameter's value in the block, the controller not told): the program's
// values reach the host as a restart, and no edit follows, however long the
// host plays on.
TEST_P(ProductHostPresetLoad, AProgramChangeInTheBlocksAloneSendsTheHostNoEdit)
{
    mInstance.Render(kBlock, kBlock, {}, {{mProgramId, 0, mValue}});
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            mInstance.Render(kBlock, kBlock, {});
            return mWatcher.mValuesChanged.load() > 0;
        }))
        << "the host is never told the program's values";
    EXPECT_EQ(mWatcher.mEdits.load(), 0)
        << "the program change came back as edits, last " << mWatcher.mLastEdited.load();
    ExpectNoEditsInTheBlocksAfter();
}

INSTANTIATE_TEST_SUITE_P(FactoryPrograms, ProductHostPresetLoad, testing::Values(1, 3, 33));

} // namespace
