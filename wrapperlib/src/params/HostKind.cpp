#include "wrapperlib/src/params/HostKind.h"

#include <array>

namespace Velkaro::WrapperLib
{

namespace
{

constexpr std::array<const char*, kLargestHostKind + 1> kHostKindDisplayNames = {
    "Unknown Host",
    "Ableton Live 6",
    "Ableton Live 7",
    "Ableton Live 8",
    "Ableton Live",
    "Adobe Audition",
    "Adobe Premiere",
    "Apple Logic",
    "Ardour",
    "Velkaro Standalone",
    "Bitwig Studio",
    "Cakewalk Sonar 8",
    "Cakewalk Sonar",
    "ProTools",
    "DigitalPerformer",
    "FruityLoops",
    "Garage Band",
    "Magix Samplitude",
    "Main Stage",
    "Pyramix",
    "Muse Receptor",
    "Reaper",
    "Steinberg Cubase 4",
    "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged",
    "Steinberg Cubase 6",
    "Steinberg Cubase 7",
    "Steinberg Cubase",
    "Steinberg Nuendo 3",
    "Steinberg Nuendo 4",
    "Steinberg Nuendo 5",
    "Steinberg Nuendo",
    "Steinberg Wavelab 5",
    "Steinberg Wavelab 6",
    "Steinberg Wavelab 7",
    "Steinberg Wavelab 8",
    "Steinberg Wavelab",
    "Steinberg TestHost",
    "Studio One",
    "Tracktion 3",
    "Tracktion",
    "WaveBurner",
    "VBVSTScanner",
    "Mixbus",
    "Reason",
    "Komplete Kontrol",
    "Maschine",
    "Waveform",
};

} // namespace

std::string GetHostKindDisplayName(HostKind kind)
{
    const auto index = static_cast<int32_t>(kind);
    if (index < 0 || index > kLargestHostKind)
        return std::string();
    return kHostKindDisplayNames[static_cast<size_t>(index)];
}

} // namespace Velkaro::WrapperLib
