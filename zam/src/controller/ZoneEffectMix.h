#pragma once

#include "zam/src/controller/DerivedValuesAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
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

// The "zone_effect_mix" action: an effect type with a mix that the user
// picks on a zone is heard at once. The zone's effect mix ("mix", the value
// the engine plays from the voice's dry/wet) at 0 % would let nothing of it
// through: the pick then brings the dry/wet the zone follows to "start"
// (the shared voice's "shared" while the zone's "link" is on, its own
// "owned" else). The picked type's own mix ("wet" of its "type" child, named
// by the type's item) takes the zone's mix, as the engine gives it, rather
// than the starting value the type's controls were put back to.
// Every value set is recorded for undo with the pick. Refreshes, preset
// loads, state restores, the host's changes, undo and redo, editor rebuilds
// and changes of many values under one open step of the history (a zone
// pasted) only record the type.
class ZoneEffectMix : public DerivedValuesAction
{
public:
    static constexpr const char* kSource = "zam/src/controller/ZoneEffectMix";

    struct SType
    {
        std::string mName;
        std::uint32_t mWetId;
    };

    // Throws CException for every error of the element.
    static ZoneEffectMix* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                 WrapperLib::ParamNameToId nameToId, WrapperLib::IParamActionHost* controller,
                                 JuceVelkaroLib::DeclarativeUI::SShared& shared);
    void ParamChanged(std::uint32_t paramId, const WrapperLib::ParamValue& value,
                      std::int32_t origin) override;

    const std::vector<SType>& GetTypes() const noexcept { return mTypes; }
    float GetStart() const noexcept { return mStart; }

private:
    explicit ZoneEffectMix(WrapperLib::IParamActionHost* controller) : DerivedValuesAction(controller) {}
    bool OnlyRecords(std::int32_t origin) const;
    float Normalised(std::uint32_t id) const;
    void Write(std::uint32_t id, float value, std::int32_t origin);

    std::uint32_t mSourceId{WrapperLib::kUnknownParamId};
    std::uint32_t mMixId{WrapperLib::kUnknownParamId};
    std::uint32_t mLinkId{WrapperLib::kUnknownParamId};
    std::uint32_t mSharedId{WrapperLib::kUnknownParamId};
    std::uint32_t mOwnedId{WrapperLib::kUnknownParamId};
    float mStart{0.5f};
    std::vector<SType> mTypes;
    float mLastSourceValue{-1.0f};
};

} // namespace Velkaro::Zam
