/*
 * Keeps a set of follower parameters at the value of one source parameter. Create reads the ids
 * from the XML node, checks them, listens to them and aligns them once before it hands the object
 * over. From then on ParamChanged decides which changes lead to Follow, which copies the source's
 * value to each follower.
 */
#include "zam/src/controller/LinkedValues.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <memory>

namespace Velkaro::Zam
{

using WrapperLib::IParamActionHost;
using WrapperLib::ParamValue;

LinkedValues* LinkedValues::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                   WrapperLib::ParamNameToId nameToId, IParamActionHost* controller,
                                   JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (controller == nullptr)
        ThrowCException("[LinkedValues] no plug-in object [" + name + "]", {"Create"});
    const auto isFloat = [controller](std::uint32_t id)
    {
        // The unknown id is ruled out first, so no descriptor is asked for it. Lists are refused
        // because Follow copies the plain number, without the conversion a list's item needs.
        return id != WrapperLib::kUnknownParamId &&
               controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat() &&
               !controller->GetDescriptorProxy().GetDescriptor(id).mIsList;
    };
    const auto* src = node.first_attribute("src");
    UIBuilderUtils::CheckRequiredAttribute(src, kSource, __LINE__, "src", "");
    const std::uint32_t sourceId = WrapperLib::ActionUtils::ResolveParam(src, nameToId, shared);
    if (!isFloat(sourceId))
        ThrowCException("[LinkedValues] src must be a float parameter: " + xml_tools::ValueOf(*src),
                        {"Create"});
    // Held by a unique_ptr until the end, so a child that fails its check below frees the
    // half-built object when it throws.
    std::unique_ptr<LinkedValues> links(new LinkedValues(controller, sourceId));
    UIBuilderUtils::PreprocessXmlNode(
        node, shared, "param",
        [&](const rapidxml::xml_node<char>& param)
        {
            const auto* paramName = param.first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(paramName, kSource, __LINE__, "name", "");
            const std::uint32_t id = WrapperLib::ActionUtils::ResolveParam(paramName, nameToId, shared);
            if (!isFloat(id))
                ThrowCException("[LinkedValues] param must be a float parameter: " +
                                    xml_tools::ValueOf(*paramName),
                                {"operator()"});
            links->mFollowers.push_back(id);
        },
        UIBuilderUtils::kPublishNumbers);
    // Listening starts only after each child has passed its check, and covers the followers too,
    // since ParamChanged must hear when one of them is overwritten.
    links->Listen(sourceId);
    for (const std::uint32_t id : links->mFollowers)
        links->Listen(id);
    // The values may already differ at this point and no change would announce that, so they are
    // aligned once here.
    links->Follow();
    return links.release();
}

void LinkedValues::ParamChanged(std::uint32_t paramId, const ParamValue&, std::int32_t origin)
{
    // Without this, the action's own writes could start Follow again from inside its loop.
    if (IsWriting())
        return;
    // A follower's own edit (the editor's, the plug-in's) stays; a stale
    // read-back, a state or preset value is put back.
    if (paramId == mSourceId || mEngineValues.PutsBack(origin))
        Follow();
}

void LinkedValues::Follow()
{
    // As the engine links them: each follower takes the control's
    // normalised value itself.
    const ParamValue& source = mController->GetParamInterface(mSourceId).GetValue();
    if (!source.IsFloat())
        return;
    for (const std::uint32_t id : mFollowers)
        ShowNumber(id, source.GetFloat());
}

} // namespace Velkaro::Zam
