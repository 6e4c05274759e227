#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

// The split point learned from a key pressed while the Live tab is held:
// the key that last set or cleared it, with its velocity, and whether a
// learned split is in force. The same key pressed again clears the split.
// Message thread.
class SplitLearning
{
public:
    // The key of the last press with the same velocity: the press changes
    // nothing.
    bool Repeats(std::uint8_t key, float value) const { return key == mNote && value == mValue; }
    // A press of key at value: the answer is true when it clears the split,
    // false when it sets one at key.
    bool Take(std::uint8_t key, float value)
    {
        const bool clear = mSet && key == mNote;
        mSet = !clear;
        mNote = key;
        mValue = value;
        return clear;
    }
    void Reset() { *this = SplitLearning(); }
    bool IsSet() const { return mSet; }
    // 255: none.
    std::uint8_t GetNote() const { return mNote; }

private:
    bool mSet{false};
    std::uint8_t mNote{255};
    float mValue{0.0f};
};

} // namespace Velkaro::WrapperLib
