/*
 * Supplies the names and tooltip entries that read-outs show for parameters. One table pairs
 * parameter suffixes with labels; looking up a single name and listing the names of all zones both
 * go through it and NameOf, so the two give the same text. ZamReadoutOf doesn't use the table: it
 * reads a bound controller and takes a ready name from its caller.
 */
#include "zam/src/controller/gui/ZamReadout.h"

#include "zam/src/controller/gui/ZamZoneBinding.h"

#include <cstddef>
#include <string>
#include <utility>

namespace Velkaro::Zam
{
namespace
{

struct ReadoutName
{
    const char* mSuffix;
    const char* mName;
    // False leaves the zone number out of the label.
    bool mNamesItsZone;
};

// For zone 3, "LowNote" gives "ZONE 3 LOW KEY", while "Simpler_Slot1_LoopStart" gives "LOOP START"
// for every zone.
constexpr ReadoutName kReadoutNames[] = {
    {"LowNote", "LOW KEY", true},
    {"HighNote", "HIGH KEY", true},
    {"RootNote", "ROOT NOTE", true},
    {"LowFadeNote", "LOW FADE", true},
    {"HighFadeNote", "HIGH FADE", true},
    {"LowVel", "LOW VELOCITY", true},
    {"HighVel", "HIGH VELOCITY", true},
    {"LowFadeVel", "LOW VELOCITY FADE", true},
    {"HighFadeVel", "HIGH VELOCITY FADE", true},
    {"Simpler_Slot1_TrimStart", "SAMPLE START", false},
    {"Simpler_Slot1_TrimStop", "SAMPLE END", false},
    {"Simpler_Slot1_LoopStart", "LOOP START", false},
    {"Simpler_Slot1_LoopStop", "LOOP END", false},
};

std::string NameOf(const ReadoutName& entry, int zone)
{
    return (entry.mNamesItsZone ? ZamZoneReadoutPrefix(zone) : std::string()) + entry.mName;
}

} // namespace

bool ZamReadoutOf(JuceVelkaroLib::DeclarativeUI::IViewControlled& view, std::uint32_t paramId,
                  std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries, const std::string& name)
{
    for (std::size_t i = 0; i < view.GetBindingCount(); ++i)
    {
        const JuceVelkaroLib::DeclarativeUI::ParameterBinding& bound = view.GetBinding(i);
        // A binding without a controller is passed over, so a later one with the same id can still
        // answer.
        if (bound.paramId != paramId || bound.controller == nullptr)
            continue;
        JuceVelkaroLib::ParamTooltipEntry entry;
        entry.paramId = bound.paramId;
        // A name from the caller wins over the controller's own.
        entry.title = name.empty() ? bound.controller->GetDisplayName() : name;
        entry.text = bound.controller->GetValueText();
        entry.kind = JuceVelkaroLib::DefaultTooltipKind.load();
        // The controller's value as a number with six decimals, such as "0.500000", beside the
        // formatted text above.
        entry.value = std::to_string(bound.controller->GetValue());
        entry.displayName = entry.title;
        // Appended after whatever the list already holds; when no binding matches, the list is
        // left untouched.
        entries.push_back(std::move(entry));
        return true;
    }
    return false;
}

std::string ZamZoneReadoutPrefix(int zone)
{
    // Ends in a space so a label can follow directly. Zone 0 or below gives no prefix.
    return zone > 0 ? "ZONE " + std::to_string(zone) + " " : std::string();
}

std::string ZamReadoutName(const std::string& suffix, int zone)
{
    for (const ReadoutName& entry : kReadoutNames)
        if (suffix == entry.mSuffix)
            return NameOf(entry, zone);
    return {};
}

std::vector<std::pair<std::string, std::string>> ZamReadoutNames()
{
    std::vector<std::pair<std::string, std::string>> names;
    // Zones count from 1, and the pairs come out zone by zone in table order, keyed by full
    // parameter name.
    for (int zone = 1; zone <= ZamZoneBinding::kZoneCount; ++zone)
        for (const ReadoutName& entry : kReadoutNames)
            names.emplace_back(ZamZoneBinding::ParamName(zone, entry.mSuffix), NameOf(entry, zone));
    return names;
}

} // namespace Velkaro::Zam
