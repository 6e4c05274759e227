#pragma once

#include <cstdint>
#include <memory>

namespace Velkaro::WrapperLib
{

class IParamManager;
class OutputHWDisplay;
class ParamMappingMgr;
class PresetManager;
class ReservedParamRows;

// The split point learned from a key pressed while the Live tab is held:
// the key sets a split there (part 1 below it, part 2 from it up), the same
// key pressed again clears it (both parts over the whole keyboard), and the
// controller's display shows the split. Holds the key that last set or
// cleared it, with its velocity, and whether a learned split is in force.
// Message thread.
class SplitLearning
{
public:
    // mappings holds the Live tab's state, reserved slot 0's part ranges,
    // params sets them, display is the controller's; presetManager is the
    // preset manager's owner (its usage statistics).
    SplitLearning(ParamMappingMgr& mappings, const ReservedParamRows& reserved, IParamManager& params,
                  OutputHWDisplay& display, const std::unique_ptr<PresetManager>& presetManager)
        : mMappings(mappings), mReserved(reserved), mParams(params), mDisplay(display),
          mPresetManager(presetManager)
    {
    }

    SplitLearning(const SplitLearning&) = delete;
    SplitLearning& operator=(const SplitLearning&) = delete;

    // A key of the keyboard display at value (0: released): learns or clears
    // the split while the Live tab is held, and releasing the tab then does
    // not switch the edited part. Nothing without the four part ranges.
    void LearnFromKey(std::uint8_t key, float value);
    // Forgets the learned split (a preset was loaded).
    void Reset();
    bool IsSet() const { return mSplitLearnSet; }
    // 255: none.
    std::uint8_t GetNote() const { return mSplitLearnNote; }

private:
    // The key of the last press with the same velocity: the press changes
    // nothing.
    bool Repeats(std::uint8_t key, float value) const
    {
        return key == mSplitLearnNote && value == mSplitLearnValue;
    }
    // A press of key at value: the answer is true when it clears the split,
    // false when it sets one at key.
    bool Take(std::uint8_t key, float value);

    ParamMappingMgr& mMappings;
    const ReservedParamRows& mReserved;
    IParamManager& mParams;
    OutputHWDisplay& mDisplay;
    const std::unique_ptr<PresetManager>& mPresetManager;

    bool mSplitLearnSet{false};
    std::uint8_t mSplitLearnNote{255};
    float mSplitLearnValue{0.0f};
};

} // namespace Velkaro::WrapperLib
