/*
 * Keeps one zone's records of five performance controls, and of the pitch wheel's range, in step
 * with the shared settings. Create turns names into parameter ids, listens to them and derives
 * once. From then on ParamChanged decides whether a change calls for Derive, which reads the
 * shared ids through mEngineValues and writes the zone's through Show. Both sides are listened to,
 * so ParamChanged has to tell the zone's ids from the shared ones.
 */
#include "zam/src/controller/ZoneControlRoutes.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

#include "engine/params/DerivedVoiceValues.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <memory>

namespace Velkaro::Zam
{

namespace
{

// Each control's shared records and the zone's, in the engine's order.
struct RouteNames
{
    // Stem of three shared names: for zone 3, "Velocity" gives VelocityControlAmount,
    // VelocityControlEnableZone3 and VelocityControlDest.
    const char* mShared;
    const char* mZoneAmount; // nullptr: the zone has none
    const char* mZoneDestination;
};
// The spelling must match the parameter names letter for letter, and it differs between columns
// (AfterTouch but AftertouchControlAmount, PitchwheelControlAmount but PitchWheelControlDest). A
// name that does not resolve makes Create throw.
constexpr RouteNames kRouteNames[ZoneControlRoutes::kControlCount] = {
    {"Velocity", "VelocityControlAmount", "VelocityControlDest"},
    {"Keyboard", nullptr, "KeyboardControlDest"},
    {"AfterTouch", "AftertouchControlAmount", "AftertouchControlDest"},
    {"PitchWheel", "PitchwheelControlAmount", "PitchWheelControlDest"},
    {"ModWheel", "ModwheelControlAmount", "ModWheelControlDest"},
};

// The amounts' plain range, shared and the zone's alike.
constexpr float kAmountMin = -1.0f;
constexpr float kAmountMax = 1.0f;

} // namespace

using WrapperLib::IParamActionHost;
using WrapperLib::ParamValue;

ZoneControlRoutes* ZoneControlRoutes::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                             WrapperLib::ParamNameToId nameToId, IParamActionHost* controller,
                                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (controller == nullptr || !nameToId)
        ThrowCException("[ZoneControlRoutes] no plug-in object [" + name + "]", {"Create"});
    const long long number =
        ZoneNumberOf(node, shared, kSource, __LINE__, "zone_control_routes", "ZoneControlRoutes");
    const std::string prefix = "KeyboardZone" + std::to_string(number) + "_";
    const auto resolve = [&](const std::string& param)
    {
        const std::uint32_t id = nameToId(param);
        if (id == WrapperLib::kUnknownParamId ||
            !controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
            ThrowCException("[ZoneControlRoutes] not a float parameter: " + param, {"Create"});
        return id;
    };
    // Held by a unique_ptr because resolve throws on a bad name; the caller takes over the raw
    // pointer only at the end.
    std::unique_ptr<ZoneControlRoutes> routes(new ZoneControlRoutes(controller));
    for (std::size_t c = 0; c < kControlCount; ++c)
    {
        Route& route = routes->mRoutes[c];
        const std::string control = kRouteNames[c].mShared;
        route.mAmount = resolve(control + "ControlAmount");
        route.mEnable = resolve(control + "ControlEnableZone" + std::to_string(number));
        route.mDestination = resolve(control + "ControlDest");
        // The keyboard has no zone amount: its id stays kUnknownParamId, which the listening below
        // and Derive both skip.
        if (kRouteNames[c].mZoneAmount != nullptr)
            route.mZoneAmount = resolve(prefix + kRouteNames[c].mZoneAmount);
        route.mZoneDestination = resolve(prefix + kRouteNames[c].mZoneDestination);
    }
    routes->mPitchWheelAmount = resolve("PitchWheelAmount");
    routes->mZonePitchWheelAmount = resolve(prefix + "PitchWheelAmount");
    const auto listen = [&](std::uint32_t id)
    {
        if (id != WrapperLib::kUnknownParamId)
            routes->Listen(id);
    };
    for (const Route& route : routes->mRoutes)
        for (const std::uint32_t id :
             {route.mAmount, route.mEnable, route.mDestination, route.mZoneAmount, route.mZoneDestination})
            listen(id);
    listen(routes->mPitchWheelAmount);
    listen(routes->mZonePitchWheelAmount);
    routes->Derive();
    return routes.release();
}

void ZoneControlRoutes::ParamChanged(std::uint32_t paramId, const ParamValue&, std::int32_t origin)
{
    // Derive writes ids that this object listens to; without this return its own writes could set
    // off another derivation.
    if (IsWriting())
        return;
    bool shown = paramId == mZonePitchWheelAmount;
    for (const Route& route : mRoutes)
        shown = shown || paramId == route.mZoneAmount || paramId == route.mZoneDestination;
    // A change of a shared record derives again whatever its origin. A change of one of the zone's
    // own records does so only when PutsBack accepts the origin; otherwise the incoming value
    // stands.
    if (!shown || mEngineValues.PutsBack(origin))
        Derive();
}

void ZoneControlRoutes::Derive()
{
    namespace Derived = Processor::DerivedVoiceValues;
    for (const Route& route : mRoutes)
    {
        // The destination and the pitch wheel's range reach the zone as the
        // engine's numbers; the amount as a plain value.
        Show(route.mZoneDestination, mEngineValues.Of(route.mDestination));
        if (route.mZoneAmount == WrapperLib::kUnknownParamId)
            continue;
        // For an enabled zone a normalized 0.75 is the plain 0.5 and goes back as 0.75. For a
        // disabled one the amount is none, plain 0, which lies in the middle of the range and is
        // shown as 0.5.
        const float shared = Derived::LinearPlain(kAmountMin, kAmountMax, mEngineValues.Of(route.mAmount));
        const float amount = Derived::ZoneControlAmount(mEngineValues.Of(route.mEnable) > 0.5f, shared);
        Show(route.mZoneAmount, Derived::LinearNormalized(kAmountMin, kAmountMax, amount));
    }
    Show(mZonePitchWheelAmount, mEngineValues.Of(mPitchWheelAmount));
}

} // namespace Velkaro::Zam
