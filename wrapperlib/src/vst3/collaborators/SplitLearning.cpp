/*
 * Decides from one key press whether to set, move or clear the keyboard split, and writes the
 * result as four range parameters scaled to 0..1. LearnFromKey filters the press, Take updates the
 * remembered key and gives the decision, then the ranges and the display text follow. The
 * remembered state changes only in Take and Reset, so a range edited elsewhere is not noticed
 * here.
 */
#include "wrapperlib/src/vst3/collaborators/SplitLearning.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamRows.h"

#include "basictools/StringUtils.h"

#include <algorithm>

namespace Velkaro::WrapperLib
{

void SplitLearning::LearnFromKey(std::uint8_t key, float value)
{
    if (!mMappings.IsSlotButtonHeld(0) || value <= 0.0f)
        return;
    const auto& reserved = mReserved.Ids(0);
    const std::int32_t low1 = reserved[ReservedParamNames::kSlot1LowNote];
    const std::int32_t high1 = reserved[ReservedParamNames::kSlot1HighNote];
    const std::int32_t low2 = reserved[ReservedParamNames::kSlot2LowNote];
    const std::int32_t high2 = reserved[ReservedParamNames::kSlot2HighNote];
    // Checked before anything is changed: set casts the id to unsigned, which would turn -1 into a
    // huge id.
    if (low1 == -1 || high1 == -1 || low2 == -1 || high2 == -1)
        return;
    if (mPresetManager != nullptr)
        mPresetManager->IncrementUsageStatistic("HW", "SplitPoint");
    // Releasing Live after this press must not switch the edited part.
    mMappings.SetSlotTransferDone(true);
    // Has to run before Take, which overwrites the remembered key and velocity it compares with.
    if (Repeats(key, value))
        return;
    const auto set = [this](std::int32_t id, float number)
    {
        ParamValue v(number);
        mParams.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(id), v);
    };
    // Key 60 as a new split ends part 1 at 59/127 and starts part 2 at 60/127.
    if (Take(key, value))
    {
        // Both parts span the whole keyboard again.
        set(low1, 0.0f);
        set(high1, 1.0f);
        set(low2, 0.0f);
        set(high2, 1.0f);
        mDisplay.SendDisplayText("Split Point:\nOff");
        return;
    }
    set(low1, 0.0f);
    // A split at the lowest key leaves part 1 that key, never a note below 0.
    set(high1, static_cast<float>(std::max(static_cast<int>(key) - 1, 0)) / 127.0f);
    set(low2, static_cast<float>(key) / 127.0f);
    set(high2, 1.0f);
    mDisplay.SendDisplayText("Split Point:\n" + GetNoteName(key));
}

bool SplitLearning::Take(std::uint8_t key, float value)
{
    // With no split, key 60 sets one; 60 again clears it, and a later 60 sets it anew. Key 64
    // while 60 is in force moves the split.
    const bool clear = mSplitLearnSet && key == mSplitLearnNote;
    mSplitLearnSet = !clear;
    mSplitLearnNote = key;
    mSplitLearnValue = value;
    return clear;
}

void SplitLearning::Reset()
{
    mSplitLearnSet = false;
    // MIDI keys end at 127, so no real key can match this.
    mSplitLearnNote = 255;
    mSplitLearnValue = 0.0f;
}

} // namespace Velkaro::WrapperLib
