/*
 * Reacts to the pick of an effect type on a zone by setting the mixes that decide how much of the
 * effect is heard. Create reads the element into parameter ids, a start value and a list of types,
 * and listens to the type parameter alone. ParamChanged lets OnlyRecords sort real picks from
 * changes that are merely remembered, finds the picked type by its item name and sets its values
 * through Write. mLastSourceValue ties the two paths together: both update it, so a repeated value
 * is no new pick.
 */
#include "zam/src/controller/ZoneEffectMix.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/actions/ParamReseter.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <cmath>
#include <memory>

namespace Velkaro::Zam
{

using WrapperLib::IParamActionHost;
using WrapperLib::ParamValue;
using WrapperLib::UndoSystem;

namespace
{
// Turns one attribute into a parameter id or throws: the attribute must be there, must name a
// known parameter, and that parameter's default must be a float, since these ids are read and
// written as floats. It serves the element itself and its "type" children.
std::uint32_t MixActionFloatParam(const rapidxml::xml_node<char>& node, const char* attribute,
                                  const WrapperLib::ParamNameToId& nameToId, IParamActionHost& controller,
                                  JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* named = node.first_attribute(attribute);
    UIBuilderUtils::CheckRequiredAttribute(named, ZoneEffectMix::kSource, __LINE__, attribute, "");
    const std::uint32_t id = WrapperLib::ActionUtils::ResolveParam(named, nameToId, shared);
    if (id == WrapperLib::kUnknownParamId ||
        !controller.GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
        ThrowCException("[ZoneEffectMix] " + std::string(attribute) +
                            " must be a float parameter: " + xml_tools::ValueOf(*named),
                        {"Create"});
    return id;
}
} // namespace

ZoneEffectMix* ZoneEffectMix::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                     WrapperLib::ParamNameToId nameToId, IParamActionHost* controller,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (controller == nullptr)
        ThrowCException("[ZoneEffectMix] no plug-in object [" + name + "]", {"Create"});
    // A throw from any check below frees the half-built action; ownership passes to the caller
    // with release.
    std::unique_ptr<ZoneEffectMix> action(new ZoneEffectMix(controller));
    action->mSourceId = MixActionFloatParam(node, "src", nameToId, *controller, shared);
    action->mMixId = MixActionFloatParam(node, "mix", nameToId, *controller, shared);
    action->mLinkId = MixActionFloatParam(node, "link", nameToId, *controller, shared);
    action->mSharedId = MixActionFloatParam(node, "shared", nameToId, *controller, shared);
    action->mOwnedId = MixActionFloatParam(node, "owned", nameToId, *controller, shared);
    if (const auto* start = node.first_attribute("start"))
    {
        const float value = std::stof(xml_tools::ValueOf(*start));
        // Written as a negation so that NaN is refused too. Zero is refused because this value
        // exists to lift a mix of zero.
        if (!(value > 0.0f && value <= 1.0f))
            ThrowCException("[ZoneEffectMix] start must lie in (0, 1]: " + xml_tools::ValueOf(*start),
                            {"Create"});
        action->mStart = value;
    }
    const auto& items = controller->GetDescriptorProxy().GetDescriptor(action->mSourceId).GetItemNames();
    UIBuilderUtils::PreprocessXmlNode(
        node, shared, "type",
        [&](const rapidxml::xml_node<char>& type)
        {
            const auto* typeName = type.first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(typeName, kSource, __LINE__, "name", "");
            const std::string item = xml_tools::ValueOf(*typeName);
            // A misspelt name is refused here; in ParamChanged it would match no item and the pick
            // would silently do nothing.
            bool known = false;
            for (const auto& candidate : items)
                known = known || candidate == item;
            if (!known)
                ThrowCException("[ZoneEffectMix] no type item named " + item, {"operator()"});
            // Duplicate names are accepted, but ParamChanged stops at the first match, so the
            // order of the entries decides.
            action->mTypes.push_back({item, MixActionFloatParam(type, "wet", nameToId, *controller, shared)});
        },
        UIBuilderUtils::kPublishNumbers);
    // The mixes and the link are read at the moment of a pick instead, so changing them alone sets
    // off nothing.
    action->Listen(action->mSourceId);
    return action.release();
}

bool ZoneEffectMix::OnlyRecords(std::int32_t origin) const
{
    // The host's change of the type comes with its own values of the mixes;
    // a change of many values at once (a zone pasted onto another, which
    // then plays as the first) is no pick of a type.
    const UndoSystem& history = mController->GetUndoSystem();
    if (mController->IsLoadingPreset() || mController->IsApplyingState() ||
        WrapperLib::ActionOrigin::IsRefresh(origin) || origin == WrapperLib::HostOrigin ||
        history.IsApplying() || history.IsTransactionOpen())
        return true;
    // One slot with its editor under construction is enough, whichever slot it is.
    for (std::uint32_t s = 0; s < IParamActionHost::kSlotCount; ++s)
        if (mController->IsBuildingSlotGui(s))
            return true;
    return false;
}

float ZoneEffectMix::Normalised(std::uint32_t id) const
{
    return WrapperLib::ActionUtils::ReadFloat(mController->GetParamInterface(id).GetValue());
}

void ZoneEffectMix::Write(std::uint32_t id, float value, std::int32_t origin)
{
    // Recorded under the origin of the pick, so that undoing it takes these
    // values back with it; the write itself is the plug-in's own.
    ParamValue written(value);
    mController->ApplyParamChange(origin, id, written, false);
    mController->SetParamValue(WrapperLib::ActionOrigin::kInternal, id, written);
}

void ZoneEffectMix::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    if (paramId != mSourceId)
        return;
    const float v = WrapperLib::ActionUtils::ReadFloat(value);
    if (OnlyRecords(origin))
    {
        // Remembered although nothing is written: once a preset has set the type to 0.4, a later
        // notification of 0.4 is no change and leaves the mixes alone.
        mLastSourceValue = v;
        return;
    }
    // The last value starts at -1, outside the normalized 0..1, so a first pick counts as a
    // change. NaN compares unequal even to itself and needs its own test.
    if (v == mLastSourceValue || std::isnan(v))
        return;
    mLastSourceValue = v;
    const auto& items = mController->GetDescriptorProxy().GetDescriptor(mSourceId).GetItemNames();
    const int k = WrapperLib::ParamReseter::ChooseItem(v, items.size());
    if (k < 0)
        return;
    // A picked item without an entry in mTypes matches nothing here and leaves all mixes as they
    // are.
    for (const SType& type : mTypes)
    {
        if (type.mName != items[static_cast<std::size_t>(k)])
            continue;
        float mix = Normalised(mMixId);
        if (!(mix > 0.0f))
        {
            // The local copy takes the start value as well, because mMixId itself is not written
            // here and the type's own mix below needs the new value. With the link on and a start
            // of 0.5, a mix of 0 writes 0.5 to the shared value and to the type's own; a mix of
            // 0.3 writes only 0.3 to the type's own.
            mix = mStart;
            Write(Normalised(mLinkId) > 0.5f ? mSharedId : mOwnedId, mStart, origin);
        }
        Write(type.mWetId, mix, origin);
        return;
    }
}

} // namespace Velkaro::Zam
