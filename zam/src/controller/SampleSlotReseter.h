#pragma once

#include "zam/src/controller/DerivedValuesAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}
namespace Velkaro::WrapperLib
{
class IParamActionHost;
}

namespace Velkaro::Zam
{

// The "sample_slot_reseter" action: when the user puts another sample into a
// zone's sample slot, the zone's playback settings that only make sense for
// the old sample (its start point, for one) go back to their starting values.
// Element: "src" names the slot's sample path (data) parameter; each "param"
// child names a float parameter to reset, optionally to "defaultvalnorm"
// (clamped to 0..1) instead of its descriptor's starting value. An optional
// "root-note" names the zone's root key (128 steps): a new sample file that
// carries its own root (the sampler data of a wave file) sets it, so the
// sample plays at its pitch on that key; a file without one leaves the key
// as it was. Every value set is recorded for undo with the sample's change.
// Refreshes, preset loads, state restores and editor rebuilds
// only record the path.
class SampleSlotReseter : public DerivedValuesAction
{
public:
    static constexpr const char* kSource = "zam/src/controller/SampleSlotReseter";

    static SampleSlotReseter* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                     WrapperLib::ParamNameToId nameToId,
                                     WrapperLib::IParamActionHost* controller,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared);
    void ParamChanged(std::uint32_t paramId, const WrapperLib::ParamValue& value,
                      std::int32_t origin) override;

    std::uint32_t GetSourceId() const noexcept { return mSourceId; }
    const std::vector<std::pair<std::uint32_t, float>>& GetResets() const noexcept { return mResets; }
    std::uint32_t GetRootNoteId() const noexcept { return mRootNoteId; }
    // The sample root's normalised value the engine derives from a key's.
    static float SampleRootOfKey(float keyNormalized) noexcept;

private:
    SampleSlotReseter(WrapperLib::IParamActionHost* controller, std::uint32_t sourceId)
        : DerivedValuesAction(controller), mSourceId(sourceId)
    {
    }
    bool OnlyRecords(std::int32_t origin) const;
    // Sets the root key from the sample file's own root note, when it has one.
    void TakeRootNoteOf(const std::vector<std::uint8_t>& path, std::int32_t origin);
    void Write(std::uint32_t id, WrapperLib::ParamValue value, std::int32_t origin);
    // Shows the sample root the zone's key gives, when it shows another.
    void KeepSampleRootOfKey();

    std::uint32_t mSourceId;
    std::vector<std::pair<std::uint32_t, float>> mResets;
    std::uint32_t mRootNoteId{WrapperLib::kUnknownParamId};
    std::uint32_t mSampleRootId{WrapperLib::kUnknownParamId};
    std::vector<std::uint8_t> mLastPath;
    bool mHasLastPath{false};
};

} // namespace Velkaro::Zam
