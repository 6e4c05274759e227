/*
 * Converts between the value a parameter shows and the number the engine uses for it. Parameters
 * that are no list pass through in both directions, while lists go through engine handler 0 with
 * the engine record looked up for the id. When that lookup or conversion fails, reading falls back
 * to the shown value and showing leaves the parameter alone.
 */
#include "zam/src/controller/EngineValues.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::Zam
{

bool EngineValues::IsList(std::uint32_t id)
{
    if (const auto found = mLists.find(id); found != mLists.end())
        return found->second;
    return mLists.emplace(id, mController.GetDescriptorProxy().GetDescriptor(id).mIsList).first->second;
}

bool EngineValues::EngineOf(std::uint32_t id, WrapperLib::EngineParamRef& engine) const
{
    WrapperLib::HostingParamInfo info;
    if (!mController.GetHostingParams().Describe(id, info))
        return false;
    engine = info.engine;
    return true;
}

bool EngineValues::PutsBack(std::int32_t origin) const
{
    return origin == WrapperLib::ActionOrigin::kProcessor || WrapperLib::ActionOrigin::IsRefresh(origin) ||
           mController.IsApplyingState() || mController.IsLoadingPreset();
}

float EngineValues::Shown(std::uint32_t id)
{
    const WrapperLib::ParamValue& value = mController.GetParamInterface(id).GetValue();
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

float EngineValues::Of(std::uint32_t id)
{
    const float shown = Shown(id);
    // Clamping alone would let a NaN through, since comparisons with it are false. NaN and
    // infinities become 0, and 1.3 becomes 1.
    const float value = std::isfinite(shown) ? std::clamp(shown, 0.0f, 1.0f) : 0.0f;
    if (!IsList(id))
        return value;
    Processor::ParamValueChange packet{};
    WrapperLib::EngineParamRef engine;
    const WrapperLib::PlugInHandler* handler = mController.GetEngineHandler(0);
    // The order matters: EngineOf fills the record that MakeParameterPacket reads, and the
    // packet's value counts only when the status is Ok.
    if (handler == nullptr || !EngineOf(id, engine) ||
        handler->MakeParameterPacket(engine, packet, value) != WrapperLib::PlugInHandler::PacketStatus::Ok)
        return value;
    return packet.mValue;
}

bool EngineValues::IsOn(std::uint32_t id)
{
    // Its items are the engine's 0 and 1 in that order, so the shown item is
    // the engine's value.
    return Shown(id) > 0.5f;
}

void EngineValues::Show(std::uint32_t id, float engineValue)
{
    float value = engineValue;
    if (IsList(id))
    {
        WrapperLib::EngineParamRef engine;
        const WrapperLib::PlugInHandler* handler = mController.GetEngineHandler(0);
        // A list's engine number can't stand in for its shown value, so without a handler or
        // record nothing is written.
        if (handler == nullptr || !EngineOf(id, engine))
            return;
        value = handler->ScaleIProcessorValueToParam(engine, engineValue);
    }
    ShowNumber(id, value);
}

void EngineValues::ShowNumber(std::uint32_t id, float value)
{
    // The comparison is exact, so even a tiny difference is written. A value that is no float
    // reads as 0 here.
    if (Shown(id) == value)
        return;
    WrapperLib::ParamValue shown(value);
    mController.SetParamValue(WrapperLib::ActionOrigin::kProcessor, id, shown);
}

} // namespace Velkaro::Zam
