/*
 * Copies the value of whichever group member changes to the other members. Create validates the
 * element member by member and registers the object only once the whole group is accepted. After
 * that ParamChanged is the single entry point: it either turns the link on or off or passes a
 * value on, and each copy goes out through Write, which may notify this object again. mBusy and
 * mBusyId stop those echoes, and mLinkActive decides whether member changes travel at all.
 */
#include "wrapperlib/src/actions/ParamLinked.h"

#include "wrapperlib/src/actions/ActionUtils.h"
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

#include <memory>

namespace Velkaro::WrapperLib
{

namespace
{

bool LinkedFlag(const rapidxml::xml_node<char>& node, const char* attribute)
{
    const auto* found = node.first_attribute(attribute);
    return found != nullptr && xml_tools::GetBool(found, xml_tools::NameOf(node));
}

} // namespace

ParamLinked* ParamLinked::Create(const void* nodePointer, const std::string&, ParamNameToId nameToId,
                                 IParamActionHost* controller, JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr)
        ThrowCException("[ParamLinked] no element", {"Create"});
    // Tested before the controller, so such an element gives null even without a plug-in object.
    // Callers have to accept a null result that is not an error.
    if (LinkedFlag(*node, "brimsel"))
        return nullptr;
    if (controller == nullptr)
        ThrowCException("[ParamLinked] no plug-in object", {"Create"});
    std::unique_ptr<ParamLinked> linked(new ParamLinked());
    linked->mController = controller;
    auto& proxy = controller->GetDescriptorProxy();
    // Resolved ahead of the members, because the check on reversed members further down needs to
    // know whether there is a switch.
    if (const auto* link = node->first_attribute("link"))
    {
        linked->mLinkSwitch = ActionUtils::ResolveParam(link, nameToId, shared);
        if (!proxy.GetDescriptor(linked->mLinkSwitch).mDefaultValue.IsFloat())
            ThrowCException("[ParamLinked] Link param must be a float param", {"Create"});
    }
    for (const auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string childName = xml_tools::NameOf(*child);
        if (childName != "param")
            ThrowCException("[ParamLinked] Unknown node " + childName, {"Create"});
        const auto* name = child->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(name, kSource, __LINE__, "name", "");
        LinkedParam member;
        member.mId = ActionUtils::ResolveParam(name, nameToId, shared);
        member.mReverse = LinkedFlag(*child, "reverse");
        member.mMaster = LinkedFlag(*child, "master");
        std::uint32_t slot = 0;
        proxy.GetSlotIdFromParamId(member.mId, slot);
        // Slot 0 admits internal ids only, and the extra conditions on reversed members apply to
        // the other slots alone.
        if (slot == 0)
        {
            if (!ParameterIds::IsInternal(member.mId))
                ThrowCException("ParamLinked must be used with internal parameters only", {kSource});
        }
        else if (member.mReverse)
        {
            ParamDescriptor& descriptor = proxy.GetDescriptor(member.mId);
            if (descriptor.mShouldBeSentToEngine)
                ThrowCException(
                    "Reversed ParamLinked must be used with vst non transmitted to processor only",
                    {kSource});
            if (descriptor.CanAutomate())
                ThrowCException("Reversed ParamLinked must be used with vst non automatable only", {kSource});
            // Only members already read are searched, so a master has to stand before its reversed
            // members in the element. If several are marked, the first one is taken.
            const LinkedParam* master = nullptr;
            for (const auto& earlier : linked->mMembers)
                if (earlier.mMaster)
                {
                    master = &earlier;
                    break;
                }
            if (master == nullptr)
                ThrowCException("Reversed ParamLinked must be associated with a master parameter", {kSource});
            proxy.SetReversedLinkMaster(member.mId, master->mId);
        }
        if (member.mReverse && linked->mLinkSwitch != kUnknownParamId)
            ThrowCException("[ParamLinked] reverse and link_param does not work well together", {kSource});
        linked->mMembers.push_back(member);
    }
    if (linked->mMembers.empty())
        ThrowCException("[ParamLinked] Found no parameters to link ", {"Create"});
    // Without a switch the link is on from the start. With one it starts off and waits for a
    // notification of a value above 0.
    linked->mLinkActive = linked->mLinkSwitch == kUnknownParamId;
    // Every parameter must exist before any registration: a refused element
    // leaves no listener behind.
    if (linked->mLinkSwitch != kUnknownParamId)
        controller->GetParamInterface(linked->mLinkSwitch);
    for (const auto& member : linked->mMembers)
        controller->GetParamInterface(member.mId);
    if (linked->mLinkSwitch != kUnknownParamId)
    {
        controller->GetParamInterface(linked->mLinkSwitch).AddListener(linked.get());
        // Noted only after AddListener has returned, so if a later registration throws, the
        // destructor removes exactly the ones that were made.
        linked->mListening.push_back(linked->mLinkSwitch);
    }
    for (const auto& member : linked->mMembers)
    {
        controller->GetParamInterface(member.mId).AddListener(linked.get());
        linked->mListening.push_back(member.mId);
    }
    return linked.release();
}

ParamLinked::~ParamLinked()
{
    for (const std::uint32_t id : mListening)
        ActionUtils::RemoveListenerQuietly(mController, id, this);
}

// The edit is opened and closed as the plug-in's own, while the value carries the origin of the
// change that caused it.
void ParamLinked::Write(std::uint32_t id, float value, std::int32_t origin)
{
    mController->BeginEdit(ActionOrigin::kInternal, id);
    ParamValue written(value);
    mController->SetParamValue(static_cast<std::uint32_t>(origin), id, written);
    mController->EndEdit(ActionOrigin::kInternal, id);
}

void ParamLinked::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    // When A is being handled and B is written, B's notification arrives here with another id and
    // stops. Without this test A and B would go on writing each other.
    if (mBusy && mBusyId != paramId)
        return;
    // Left as found: a notification of the same parameter nested in its own
    // handling does not end the outer one's guard.
    struct BusyScope
    {
        bool& busy;
        const bool wasBusy;
        ~BusyScope() { busy = wasBusy; }
    } scope{mBusy, mBusy};
    mBusy = true;
    // Needs no restoring on the way out: a nested call gets this far only with the same id.
    mBusyId = paramId;
    // Values are numbers here: data counts as 0, logged.
    const float v = ActionUtils::ReadFloat(value);
    // During a load the switch is recorded without the copy it would otherwise trigger, so a
    // preset that turns the link on keeps its own member values. A master goes on below and still
    // needs the link to be on.
    if (mController->IsLoadingPreset())
    {
        if (paramId == mLinkSwitch)
            mLinkActive = v > 0.0f;
        bool master = false;
        for (const auto& member : mMembers)
            master = master || (member.mId == paramId && member.mMaster);
        if (!master)
            return;
    }
    if (paramId == mLinkSwitch)
    {
        const bool active = v > 0.0f;
        // Only crossing zero counts: a switch going from 0.4 to 0.9 was on already, and nothing is
        // copied.
        if (active == mLinkActive)
            return;
        mLinkActive = active;
        if (!active)
            return;
        // Copied as it is, without 1 - v. That holds because Create refuses reversed members in a
        // group with a switch.
        const float first = ActionUtils::ReadParamFloat(*mController, mMembers.front().mId);
        const auto members = mMembers;
        for (const auto& member : members)
            Write(member.mId, first, origin);
        return;
    }
    if (!mLinkActive)
        return;
    bool reverse = false;
    for (const auto& member : mMembers)
        if (member.mId == paramId)
            reverse = member.mReverse;
    // Looping over a copy keeps the iteration independent of mMembers while Write calls out
    // through the controller.
    const auto members = mMembers;
    // The value is flipped only between members whose flags differ. If a reversed member moves to
    // 0.3, a plain one gets 0.7 and another reversed one gets 0.3.
    for (const auto& member : members)
        if (member.mId != paramId)
            Write(member.mId, member.mReverse != reverse ? 1.0f - v : v, origin);
}

} // namespace Velkaro::WrapperLib
