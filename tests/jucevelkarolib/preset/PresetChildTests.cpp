// Copying and loading the values of one child (voice) of the edited preset
// into another, through the parameter bridge and as one undoable change.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"

#include "BankParamWrapper.h"
#include "RecordingUndoSystem.h"

using namespace Velkaro::JuceVelkaroLib;
using PresetTestSupport::BankWrapper;
using PresetTestSupport::RecordingUndoSystem;

namespace
{

namespace fs = std::filesystem;

// Answers every identity with one preset file.
class OneFileBrowser : public PresetBrowserController
{
public:
    OneFileBrowser(IPresetManager* manager, std::string path)
        : PresetBrowserController("", manager, {}), mPath(std::move(path))
    {
    }
    // The work is stopped here and not left to the base destructor, because by then mPath is gone
    // and a virtual call no longer reaches the override below.
    ~OneFileBrowser() override { StopBackgroundWork(); }
    std::string GetPresetFilePath(const PresetDataId&, bool) const override { return mPath; }
    std::string mPath;
};

// The overrides write to mLoadingLog, so the order of loading, recording and resetting can be
// compared as text. Transactions are logged apart from them, in mUndo.
class ChildPresetManager : public IPresetManager
{
public:
    // The wrapper works on the caller's map, so the map must outlive the manager, and the tests
    // read their results straight from it. With withWrapper false the wrapper pointer stays null,
    // which is the state the throwing test needs.
    ChildPresetManager(std::map<std::string, float>& bank, bool withWrapper)
    {
        if (withWrapper)
            mPresetParamWrapper = std::make_unique<BankWrapper>(bank, *this);
        mCurrentPreset.mId.mName = "Kit";
        mCurrentPreset.mId.mPackName = "Pack";
        mCurrentPreset.mId.mInstrumentId = 13;
    }
    // The cast is unchecked, so it is valid only for a manager built with withWrapper true.
    BankWrapper& Wrapper() { return static_cast<BankWrapper&>(*mPresetParamWrapper); }
    void SetPresetLoading(bool loading, int slot) override
    {
        mLoadingLog.push_back((loading ? "on " : "off ") + std::to_string(slot));
    }
    void BeginUndoablePresetChange(int) override { mLoadingLog.push_back("record"); }
    void ResetUndoSnapshot() override { mLoadingLog.push_back("reset snapshot"); }
    Velkaro::WrapperLib::IUndoSystem* GetUndoSystem() const override { return &mUndo; }
    void UseBrowser(const std::string& path)
    {
        mPresetBrowserController = std::make_unique<OneFileBrowser>(this, path);
    }
    // Makes part slot 2 of a multi the edited part, playing instrument 13.
    void EditPartTwo()
    {
        // Slots count from 1 while mSlots counts from 0, so slot 2 is mSlots[1]. The host, the
        // slot entry, the current slot and the wrapper's prefix have to name the same part.
        mCurrentPreset.mId.mInstrumentId = 60;
        mCurrentPreset.mSlots.assign(2, PresetDataId());
        mCurrentPreset.mSlots[1].mName = "Kit";
        mCurrentPreset.mSlots[1].mInstrumentId = 13;
        mCurrentPreset.mSlotPresetLists.assign(2, {});
        mCurrentSlot = 2;
        Wrapper().mSlotPrefix = "_Slot2_";
    }

    std::vector<std::string> mLoadingLog;
    // Mutable because GetUndoSystem() is const yet hands out a pointer through which transactions
    // are opened.
    mutable RecordingUndoSystem mUndo;
};

class PresetChildren : public ::testing::Test
{
protected:
    // Marks the test's thread as the JUCE message thread, so that checks for that thread hold
    // while the manager runs.
    void SetUp() override { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
    // Declared before mManager, which is built with a reference to it and is destroyed first.
    std::map<std::string, float> mBank{
        {"Voice1_Cutoff", 0.1f}, {"Voice2_Cutoff", 0.2f}, {"Voice3_Cutoff", 0.3f}, {"Global", 0.9f}};
    ChildPresetManager mManager{mBank, true};
};

TEST_F(PresetChildren, CopyGivesTheTargetChildTheSourcesValuesInEveryPartSlot)
{
    // Slot 0 has to come first: EditPartTwo() turns the shared manager into a multi and nothing
    // turns it back. The bank and the log start afresh in both passes.
    for (const int slot : {0, 2})
    {
        SCOPED_TRACE(slot);
        mBank = {{"Voice1_Cutoff", 0.1f}, {"Voice2_Cutoff", 0.2f}, {"Voice3_Cutoff", 0.3f}, {"Global", 0.9f}};
        mManager.mLoadingLog.clear();
        if (slot == 2)
            mManager.EditPartTwo();
        // Children count from 0 here but from 1 in the parameter names, so 0 to 2 copies Voice1 to
        // Voice3 and turns 0.3 into 0.1.
        EXPECT_TRUE(mManager.CopyChildParametersWhileLoading(0, 2));
        EXPECT_EQ(mBank, (std::map<std::string, float>{{"Voice1_Cutoff", 0.1f},
                                                       {"Voice2_Cutoff", 0.2f},
                                                       {"Voice3_Cutoff", 0.1f},
                                                       {"Global", 0.9f}}));
        EXPECT_EQ(mManager.Wrapper().mSelection, "child");
        const std::string s = std::to_string(slot);
        EXPECT_EQ(mManager.mLoadingLog, (std::vector<std::string>{"on " + s, "off " + s}));
        EXPECT_TRUE(mManager.mUndo.mLog.empty()) << "a copy opens no transaction of its own";
    }
}

TEST_F(PresetChildren, ConvertingToMultiWithCopyFillsEveryChildAsOneUndoableChange)
{
    // With true the values of child 0 go to the other children, so Voice2 moves from 0.2 to 0.1.
    // Instrument 13 has 12 parts, hence 12 slots, the last of them carrying the old preset's name.
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.mId.mMode, 1);
    ASSERT_EQ(current.mSlots.size(), 12u);
    EXPECT_EQ(current.mSlots[11].mName, "Kit");
    EXPECT_FLOAT_EQ(mBank.at("Voice2_Cutoff"), 0.1f);
    EXPECT_FLOAT_EQ(mBank.at("Voice3_Cutoff"), 0.1f);
    EXPECT_FLOAT_EQ(mBank.at("Global"), 0.9f) << "child 0's other parameters are not children's";
    EXPECT_EQ(mManager.mUndo.mLog, (std::vector<std::string>{"begin Convert to Multi", "end"}));
    EXPECT_EQ(mManager.mLoadingLog.front(), "record");
    EXPECT_EQ(mManager.mLoadingLog.back(), "reset snapshot");

    // Inside a transaction already open, none of its own.
    ChildPresetManager nested(mBank, true);
    // A count above 0 stands for a transaction opened by someone else. The conversion then neither
    // begins one nor records the change itself.
    nested.mUndo.mOpen = 1;
    nested.ConvertCurrentEditedPresetFromSingleToMulti(false);
    EXPECT_TRUE(nested.mUndo.mLog.empty());
    EXPECT_EQ(nested.mLoadingLog.size(), 0u);
}

TEST_F(PresetChildren, LoadingAChildFromAFileSetsOnlyTheTargetChild)
{
    Velkaro::Testing::TempRoot root("tavorin-child-load");
    const fs::path path = fs::path(root.GetPath()) / "Presets" / "Tavorin" / "User" / "Pack" / "Drums";
    PresetData stored;
    stored.mId.mName = "Drums";
    stored.mId.mPackName = "Pack";
    stored.mId.mInstrumentId = 13;
    stored.mParameterValues = {{"Voice1_Cutoff", 0.44f}, {"Voice2_Cutoff", 0.66f}};
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), stored));
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    mManager.mUndo.mLog.clear();
    mManager.UseBrowser(path.string());

    struct Case
    {
        int mSource;
        float mLoaded;
    };
    // Source 1 reads Voice2, 0.66, and source -1 falls back to the first child, 0.44. Target 2
    // writes Voice3 in both passes, over what was there before.
    for (const Case& c : {Case{1, 0.66f}, Case{-1, 0.44f}})
    {
        SCOPED_TRACE(c.mSource);
        mManager.mUndo.mLog.clear();
        EXPECT_TRUE(mManager.LoadPresetFromFile(stored.mId, c.mSource, 2));
        EXPECT_FLOAT_EQ(mBank.at("Voice3_Cutoff"), c.mLoaded);
        EXPECT_FLOAT_EQ(mBank.at("Voice1_Cutoff"), 0.1f);
        EXPECT_FLOAT_EQ(mBank.at("Voice2_Cutoff"), 0.2f);
        EXPECT_EQ(mManager.GetCurrentPreset().mSlots[2].mName, "Drums");
        EXPECT_EQ(mManager.GetCurrentPreset().mSlots[1].mName, "Kit");
        // The transaction's name counts children from 1, so target 2 is called Single 3.
        EXPECT_EQ(mManager.mUndo.mLog, (std::vector<std::string>{"begin Single 3 Load : Drums", "end"}));
    }

    // A preset without a file gives the target child its defaults.
    mManager.UseBrowser("");
    // Voice3 still holds 0.44 from the last pass, so 0.5 can only come from this load, which
    // succeeds although there is no file.
    EXPECT_TRUE(mManager.LoadPresetFromFile(stored.mId, 1, 2));
    EXPECT_FLOAT_EQ(mBank.at("Voice3_Cutoff"), 0.5f);
}

TEST_F(PresetChildren, WithoutAWrapperTheLoadThrowsAndClosesWhatItOpened)
{
    ChildPresetManager bare(mBank, false);
    EXPECT_ANY_THROW(bare.LoadPresetFromFile(bare.GetCurrentPreset().mId, 0, 1));
    // The closing entry is there although the call threw, so the loading flag and the transaction
    // are released on the way out of an exception too.
    EXPECT_EQ(bare.mLoadingLog, (std::vector<std::string>{"on 0", "off 0"}));
    EXPECT_EQ(bare.mUndo.mLog, (std::vector<std::string>{"begin Single 2 Load : Kit", "end"}));
    EXPECT_ANY_THROW(bare.CopyChildParametersWhileLoading(0, 1));
    EXPECT_EQ(bare.mLoadingLog.back(), "off 0");

    bare.mLoadingLog.clear();
    bare.mUndo.mLog.clear();
    EXPECT_ANY_THROW(bare.ConvertCurrentEditedPresetFromSingleToMulti(true));
    EXPECT_EQ(bare.mLoadingLog, (std::vector<std::string>{"record", "reset snapshot"}));
    EXPECT_EQ(bare.mUndo.mLog, (std::vector<std::string>{"begin Convert to Multi", "end"}));
}

} // namespace
