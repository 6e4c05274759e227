/*
 * Rewrites how one destination parameter presents itself whenever a source parameter moves to
 * another item. Create parses the element into mChildren and registers the object on the source as
 * its last step. From then on each source notification goes through ChooseChild, whose result
 * indexes mChildren, and the chosen child is pushed to the destination through the controller.
 * Nothing here changes mChildren after Create, so notifications only read it.
 */
#include "wrapperlib/src/actions/ParamInfoModifier.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <cmath>
#include <memory>

namespace Velkaro::WrapperLib
{

namespace
{

using InfoNode = rapidxml::xml_node<char>;

std::string InfoText(const rapidxml::xml_attribute<char>& attribute)
{
    return xml_tools::ValueOf(attribute);
}

// Whatever is wrong with a child is refused here by throwing. Create still holds the action in a
// unique_ptr at that point and has not registered it, so a refused child leaves no listener
// behind.
ParamInfoChild ReadInfoChild(const InfoNode& child, const JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const std::string element = xml_tools::NameOf(child);
    if (element != "child")
        ThrowCException("[DISCRETE PARAM CONVERTER] Unknown node " + element, {"Create"});
    const auto* name = child.first_attribute("name");
    UIBuilderUtils::CheckRequiredAttribute(name, ParamInfoModifier::kSource, __LINE__, "name", "");
    ParamInfoChild info;
    info.name = UIBuilderUtils::ResolveConstants(InfoText(*name), shared.mTextConstants);
    // The attribute's presence is what counts; its text is not read. Without a default the flag
    // has no effect, because ParamChanged resets only when hasDefault is set too.
    info.resetOnChange = child.first_attribute("reset_on_change") != nullptr;
    // Read before the defaults, since defaultvalmapped below is converted with this mapping.
    info.mapping = ContentLoader::ReadParamMapping(child, info.name);
    const auto* norm = child.first_attribute("defaultvalnorm");
    const auto* mapped = child.first_attribute("defaultvalmapped");
    if (norm != nullptr && mapped != nullptr)
        ThrowCException("Param " + info.name + ": can't have both defaultvalnorm and defaultvalmapped.",
                        {ParamInfoModifier::kSource});
    // A normalised default outside 0..1 would reach the host and the engine
    // as a value no parameter may hold: it is kept at the nearer end.
    if (norm != nullptr)
    {
        info.defaultValue = MappingTools::ParamMapping::ClampUnit(
            static_cast<float>(ActionUtils::ParseDouble(InfoText(*norm), "defaultvalnorm")));
        info.hasDefault = true;
    }
    else if (mapped != nullptr)
    {
        if (!info.mapping)
            ThrowCException("Param " + info.name + ": can't defaultvalmapped without a mapping.",
                            {ParamInfoModifier::kSource});
        // The number is in the units of this child's own mapping, not of the one the destination
        // has at the moment, so it is stored normalised and stays valid once ParamChanged has
        // installed that mapping.
        info.defaultValue = info.mapping->PlainToNormalized(
            static_cast<float>(ActionUtils::ParseDouble(InfoText(*mapped), "defaultvalmapped")));
        info.hasDefault = true;
    }
    if (const auto* unit = child.first_attribute("unit"))
        info.unit = InfoText(*unit);
    return info;
}

} // namespace

int ParamInfoModifier::ChooseChild(float value, std::size_t itemCount) noexcept
{
    if (itemCount == 0 || !std::isfinite(value))
        return -1;
    const double scaled = static_cast<double>(itemCount - 1) * static_cast<double>(value);
    if (scaled <= 0.0)
        return 0;
    // Both ends are settled before the rounding, so the cast to int at the bottom sees only
    // numbers inside the range, however large the value was.
    if (scaled >= static_cast<double>(itemCount - 1))
        return static_cast<int>(itemCount - 1);
    // For 11 items the host's 0.7 is about 0.69999999 as a float and scales to 6.9999999. Rounding
    // down gives 6; the gap to 7 is under 1e-4, so 7 is chosen.
    double k = std::floor(scaled);
    // A single-precision k / (n - 1) may land a hair below k.
    if (k + 1.0 - scaled < 1e-4)
        k += 1.0;
    return static_cast<int>(k);
}

ParamInfoModifier* ParamInfoModifier::Create(const void* nodePointer, const std::string&,
                                             ParamNameToId nameToId, IParamActionHost* controller,
                                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const InfoNode*>(nodePointer);
    if (node == nullptr || controller == nullptr)
        ThrowCException("[DISCRETE PARAM CONVERTER] no element or plug-in object", {"Create"});
    const auto* src = node->first_attribute("src");
    const auto* dest = node->first_attribute("dest");
    UIBuilderUtils::CheckRequiredAttribute(src, kSource, __LINE__, "src", "");
    UIBuilderUtils::CheckRequiredAttribute(dest, kSource, __LINE__, "dest", "");
    std::unique_ptr<ParamInfoModifier> action(new ParamInfoModifier());
    action->mController = controller;
    action->mSourceId = ActionUtils::ResolveParam(src, nameToId, shared);
    action->mDestinationId = ActionUtils::ResolveParam(dest, nameToId, shared);
    // The destination must exist before anything listens: a change of the
    // source would otherwise write to no parameter.
    controller->GetParamInterface(action->mDestinationId);
    // Children are kept in the order they are delivered, and that order alone ties them to the
    // source's items: the first child serves item 0. Their names are titles and are not compared
    // with item names.
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const InfoNode& child) { action->mChildren.push_back(ReadInfoChild(child, shared)); },
        UIBuilderUtils::kPublishNumbers);
    controller->GetParamInterface(action->mSourceId).AddListener(action.get());
    return action.release();
}

ParamInfoModifier::~ParamInfoModifier()
{
    // Also runs when Create throws after making the object, so it must cope with a registration
    // that was never made.
    ActionUtils::RemoveListenerQuietly(mController, mSourceId, this);
}

void ParamInfoModifier::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t)
{
    if (mController == nullptr || paramId != mSourceId)
        return;
    const ParamDescriptor source = mController->GetDescriptorProxy().GetDescriptor(mSourceId);
    const int k = ChooseChild(ActionUtils::ReadFloat(value), source.GetItemCount());
    // An item without a child of its own leaves the destination as it is.
    if (k < 0 || static_cast<std::size_t>(k) >= mChildren.size())
        return;
    const ParamInfoChild child = mChildren[static_cast<std::size_t>(k)];
    mController->SetParamName(mDestinationId, child.name);
    // A part the child leaves out is not written, so the destination keeps what it had from the
    // item before.
    if (child.mapping)
        mController->SetParamMapping(mDestinationId, *child.mapping);
    if (child.unit)
        mController->SetParamUnit(mDestinationId, *child.unit);
    if (child.hasDefault)
        mController->SetParamDefaultValue(mDestinationId, child.defaultValue);
    if (child.hasDefault && child.resetOnChange)
    {
        // The value goes last: anyone notified of the reset finds the new name, mapping, unit and
        // default already in place.
        ParamValue reset(child.defaultValue);
        mController->SetParamValue(ActionOrigin::kInternal, mDestinationId, reset);
    }
}

} // namespace Velkaro::WrapperLib
