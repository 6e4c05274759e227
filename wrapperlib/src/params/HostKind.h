#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

// The kind of program hosting the plug-in, derived from the executable path
// (HostApplicationDetector). The values are stable: "PluginHostType" carries
// kind x kHostKindScale, and usage statistics store the display names.
enum class HostKind : int32_t
{
    Unknown = 0,
    Live6 = 1,
    Live7 = 2,
    Live8 = 3,
    LiveOther = 4,
    AdobeAudition = 5,
    AdobePremiere = 6,
    Logic = 7,
    Ardour = 8,
    VelkaroStandalone = 9,
    Bitwig = 10,
    CakewalkSonar8 = 11,
    CakewalkSonarOther = 12,
    ProTools = 13,
    DigitalPerformer = 14,
    FL = 15,
    GarageBand = 16,
    MagixSamplitude = 17,
    MainStage = 18,
    Pyramix = 19,
    MuseReceptor = 20,
    Reaper = 21,
    Cubase4 = 22,
    Cubase5 = 23,
    Cubase5Bridged = 24,
    Cubase6 = 25,
    Cubase7 = 26,
    CubaseOther = 27,
    Nuendo3 = 28,
    Nuendo4 = 29,
    Nuendo5 = 30,
    NuendoOther = 31,
    Wavelab5 = 32,
    Wavelab6 = 33,
    Wavelab7 = 34,
    Wavelab8 = 35,
    WavelabOther = 36,
    SteinbergTestHost = 37,
    StudioOne = 38,
    Tracktion3 = 39,
    TracktionOther = 40,
    WaveBurner = 41,
    VBVSTScanner = 42,
    Mixbus = 43,
    Reason = 44,
    KompleteKontrol = 45,
    Maschine = 46,
    Waveform = 47,
};

inline constexpr int32_t kLargestHostKind = 47;

// Nearest float to 1/47: maps the largest kind onto 1.0 of a normalised
// parameter.
inline constexpr float kHostKindScale = 0.021276595f;

// Host application names that the wrapper programs report through the host
// context; compared whole and case-sensitively.
inline constexpr const char* kVst2WrapperHostName = "VST2 Wrapper";
inline constexpr const char* kAudioUnitWrapperHostName = "VST3-AU Wrapper";
inline constexpr const char* kStandaloneHostName = "Standalone Velkaro";
inline constexpr const char* kAaxWrapperHostName = "Velkaro AAX Wrapper";

// The display name of a kind ("Unknown Host" for Unknown); an empty text for
// a value outside 0..47.
std::string GetHostKindDisplayName(HostKind kind);

} // namespace Velkaro::WrapperLib
