#include "zam/src/controller/EngineValues.h"

#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::Zam
{

const EngineValues::Kind& EngineValues::KindOf(std::uint32_t id)
{
    if (const auto found = mKinds.find(id); found != mKinds.end())
        return found->second;
    Kind kind;
    kind.mList = mController.GetDescriptorProxy().GetDescriptor(id).mIsList;
    WrapperLib::HostingParamInfo info;
    if (kind.mList && mController.GetHostingParams().Describe(id, info))
    {
        kind.mDescribed = true;
        kind.mEngine = info.engine;
    }
    return mKinds.emplace(id, kind).first->second;
}

float EngineValues::Shown(std::uint32_t id)
{
    const WrapperLib::ParamValue& value = mController.GetParamInterface(id).GetValue();
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

float EngineValues::Of(std::uint32_t id)
{
    const float shown = Shown(id);
    const float value = std::isfinite(shown) ? std::clamp(shown, 0.0f, 1.0f) : 0.0f;
    const Kind& kind = KindOf(id);
    if (!kind.mList)
        return value;
    Processor::ParamValueChange packet{};
    const WrapperLib::PlugInHandler* handler =
        mController.GetPlugInsManager() ? mController.GetPlugInsManager()->GetHandler(0) : nullptr;
    if (handler == nullptr || !kind.mDescribed ||
        handler->MakeParameterPacket(kind.mEngine, packet, value) !=
            WrapperLib::PlugInHandler::PacketStatus::Ok)
        return value;
    return packet.mValue;
}

void EngineValues::Show(std::uint32_t id, float engineValue)
{
    float value = engineValue;
    const Kind& kind = KindOf(id);
    if (kind.mList)
    {
        const WrapperLib::PlugInHandler* handler =
            mController.GetPlugInsManager() ? mController.GetPlugInsManager()->GetHandler(0) : nullptr;
        if (handler == nullptr || !kind.mDescribed)
            return;
        value = handler->ScaleIProcessorValueToParam(kind.mEngine, engineValue);
    }
    if (Shown(id) == value)
        return;
    WrapperLib::ParamValue shown(value);
    mController.SetParamValue(WrapperLib::ActionOrigin::kProcessor, id, shown);
}

} // namespace Velkaro::Zam
