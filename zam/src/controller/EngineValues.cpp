#include "zam/src/controller/EngineValues.h"

#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::Zam::EngineValues
{

namespace
{

float Shown(WrapperLib::BaseController& controller, std::uint32_t id)
{
    const WrapperLib::ParamValue& value = controller.GetParamInterface(id).GetValue();
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

const WrapperLib::PlugInHandler* EngineOf(WrapperLib::BaseController& controller)
{
    return controller.GetPlugInsManager() ? controller.GetPlugInsManager()->GetHandler(0) : nullptr;
}

} // namespace

float Of(WrapperLib::BaseController& controller, std::uint32_t id)
{
    const float shown = Shown(controller, id);
    const float value = std::isfinite(shown) ? std::clamp(shown, 0.0f, 1.0f) : 0.0f;
    if (!controller.GetDescriptorProxy().GetDescriptor(id).mIsList)
        return value;
    WrapperLib::HostingParamInfo info;
    Processor::ParamValueChange packet{};
    const WrapperLib::PlugInHandler* handler = EngineOf(controller);
    if (handler == nullptr || !controller.GetHostingParams().Describe(id, info) ||
        handler->MakeParameterPacket(info.engine, packet, value) !=
            WrapperLib::PlugInHandler::PacketStatus::Ok)
        return value;
    return packet.mValue;
}

void Show(WrapperLib::BaseController& controller, std::uint32_t id, float engineValue)
{
    float value = engineValue;
    if (controller.GetDescriptorProxy().GetDescriptor(id).mIsList)
    {
        WrapperLib::HostingParamInfo info;
        const WrapperLib::PlugInHandler* handler = EngineOf(controller);
        if (handler == nullptr || !controller.GetHostingParams().Describe(id, info))
            return;
        value = handler->ScaleIProcessorValueToParam(info.engine, engineValue);
    }
    if (Shown(controller, id) == value)
        return;
    WrapperLib::ParamValue shown(value);
    controller.SetParamValue(WrapperLib::ActionOrigin::kProcessor, id, shown);
}

} // namespace Velkaro::Zam::EngineValues
