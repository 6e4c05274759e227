// The key lights of a controller keyboard under an NKS host.
#include "wrapperlib/src/vst3/collaborators/ControllerKeyLights.h"

#include "wrapperlib/interfaces/ParamValue.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::WrapperLib
{
namespace
{

// The key-light colours sent to an NKS host.
enum KeyColour : std::uint8_t
{
    kLowerZone = 1,
    kUpperZone = 6,
    kBassZone = 10,
    kNoZone = 16,
    kUnplayable = 17,
};

} // namespace

// The blocks run in a fixed order and several may send for one key, so a later block's colour
// follows an earlier one's. The split, bass and MIDI mode blocks run only for ids of their own.
void ControllerKeyLights::ShowKeyLights(std::uint32_t id, const ParamValue& value)
{
    if (mNotifier == nullptr)
        return;
    NKSHostNotifier& nks = *mNotifier;
    const auto& reserved = mReserved.mIds;
    const auto present = [&](std::size_t index) { return mCalls.readReservedValue(reserved[index]); };
    const auto colour = [&](int first, int last, std::uint8_t code)
    {
        // Both ends are clamped to the 128 MIDI keys, and a range whose last key lies below its
        // first sends nothing, so callers may pass an end of -1.
        for (int key = std::max(first, 0); key <= std::min(last, 127); ++key)
            nks.NotifyHost20(static_cast<std::uint8_t>(key), code);
    };
    // An absent row holds -1, which must be ruled out before the cast turns it into a large
    // unsigned id.
    const auto is = [&](std::size_t index)
    { return reserved[index] != -1 && id == static_cast<std::uint32_t>(reserved[index]); };

    // Not tied to id: the keys below the first playable note are sent again after every change.
    // Item 21 marks keys 0 to 20, item 0 marks none.
    if (reserved[ReservedParamNames::kFirstPlayableNote] != -1)
    {
        const auto first = static_cast<std::uint8_t>(
            mCalls.reservedItemIndex(reserved[ReservedParamNames::kFirstPlayableNote]));
        colour(0, static_cast<int>(first) - 1, kUnplayable);
    }
    // The note colours are 128 consecutive ids, so the distance from the first is the key. The
    // value, cut to a whole number, is the colour code itself.
    if (ReservedParamNames::InReservedRange(id, reserved[ReservedParamNames::kNoteColor1], 128))
        nks.NotifyHost20(static_cast<std::uint8_t>(
                             id - static_cast<std::uint32_t>(reserved[ReservedParamNames::kNoteColor1])),
                         static_cast<std::uint8_t>(static_cast<int>(value.GetFloat())));

    if (reserved[ReservedParamNames::kSplitPoint] != -1 &&
        (is(ReservedParamNames::kSplitPoint) || is(ReservedParamNames::kSplitMode)))
    {
        // Without a split mode parameter the split counts as on.
        const bool on =
            reserved[ReservedParamNames::kSplitMode] == -1 || present(ReservedParamNames::kSplitMode) != 0.0f;
        if (on)
        {
            // A value of 0.5 gives 64: keys 0 to 63 are lower, 64 to 127 upper. At 1.0 the split
            // is 128 and the upper range is empty.
            const int split = static_cast<int>(present(ReservedParamNames::kSplitPoint) * 128.0f);
            colour(0, split - 1, kLowerZone);
            colour(split, 127, kUpperZone);
        }
        else
            colour(0, 127, kNoZone);
    }

    if (reserved[ReservedParamNames::kBassOnOff] != -1 && reserved[ReservedParamNames::kGreyKeys] != -1 &&
        (is(ReservedParamNames::kBassOnOff) || is(ReservedParamNames::kGreyKeys)))
    {
        colour(0, 20, kUnplayable);
        if (present(ReservedParamNames::kBassOnOff) != 0.0f)
        {
            // Grey keys move the boundary: on, the lower zone is 21 to 59; off, 21 to 47.
            const int upper = present(ReservedParamNames::kGreyKeys) != 0.0f ? 60 : 48;
            colour(21, upper - 1, kLowerZone);
            colour(upper, 108, kUpperZone);
        }
        else
            colour(21, 108, kNoZone);
        colour(109, 127, kUnplayable);
    }

    if (reserved[ReservedParamNames::kMidiMode] == -1)
        return;
    // The value spans modes 0 to 4 in steps of 0.25; rounding keeps a value just under a step in
    // its mode.
    const auto mode = static_cast<int>(std::round(present(ReservedParamNames::kMidiMode) * 4.0f));
    const bool isMode = is(ReservedParamNames::kMidiMode);
    if (mode == 1)
    {
        if (reserved[ReservedParamNames::kLowerSplit] == -1 ||
            reserved[ReservedParamNames::kUpperSplit] == -1 ||
            !(isMode || is(ReservedParamNames::kLowerSplit) || is(ReservedParamNames::kUpperSplit)))
            return;
        // Every key is reset first, so those outside 36 to 84 stay unplayable once the zones are
        // painted over.
        colour(0, 127, kUnplayable);
        // Unsigned 8-bit on purpose: a split at 0 reads as 255, past every key.
        const auto lower = static_cast<std::uint8_t>(
            static_cast<int>(std::round(present(ReservedParamNames::kLowerSplit) * 129.0f)) - 1);
        const auto upper = static_cast<std::uint8_t>(
            static_cast<int>(std::round(present(ReservedParamNames::kUpperSplit) * 129.0f)) - 1);
        // With lower 48 and upper 72, the bass is 36 to 47, the lower zone 48 to 71, the upper 72
        // to 84. A lower of 255 is capped here, so the bass ends at 48 and the middle range is
        // empty.
        colour(36, std::min<int>(lower, 49) - 1, kBassZone);
        colour(std::max<int>(lower, 36), std::min<int>(upper, 85) - 1, kLowerZone);
        colour(std::max<int>(upper, 36), 84, kUpperZone);
        return;
    }
    if (!isMode)
        return;
    colour(0, 127, kUnplayable);
    if (mode == 2)
        colour(36, 48, kBassZone);
    else if (mode == 3)
        colour(36, 84, kLowerZone);
    else if (mode == 0 || mode == 4)
        colour(36, 84, kUpperZone);
    else
        colour(0, 127, kNoZone);
}

} // namespace Velkaro::WrapperLib
