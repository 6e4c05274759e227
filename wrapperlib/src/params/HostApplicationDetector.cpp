#include "wrapperlib/src/params/HostApplicationDetector.h"

#include <algorithm>
#include <array>
#include <locale>

#include "basictools/Paths.h"

namespace Velkaro::WrapperLib
{

namespace
{

enum class HostSearchField
{
    Path,
    FileName,
};

struct HostNeedle
{
    const char* needle;
    HostSearchField field;
    HostKind kind;
};

// Order matters: numbered versions come before the plain product word, and
// the product's own name is tried last, so a host whose name also holds ours
// is still recognised as itself.
constexpr std::array<HostNeedle, 35> kHostNeedles = {{
    {"Live 6.", HostSearchField::Path, HostKind::Live6},
    {"Live 7.", HostSearchField::Path, HostKind::Live7},
    {"Live 8.", HostSearchField::Path, HostKind::Live8},
    {"Live", HostSearchField::FileName, HostKind::LiveOther},
    {"Adobe Premiere", HostSearchField::FileName, HostKind::AdobePremiere},
    {"Logic", HostSearchField::FileName, HostKind::Logic},
    {"Pro Tools", HostSearchField::FileName, HostKind::ProTools},
    {"Nuendo 3", HostSearchField::FileName, HostKind::Nuendo3},
    {"Nuendo 4", HostSearchField::FileName, HostKind::Nuendo4},
    {"Nuendo 5", HostSearchField::FileName, HostKind::Nuendo5},
    {"Nuendo", HostSearchField::FileName, HostKind::NuendoOther},
    {"Cubase 4", HostSearchField::FileName, HostKind::Cubase4},
    {"Cubase 5", HostSearchField::FileName, HostKind::Cubase5},
    {"Cubase 6", HostSearchField::FileName, HostKind::Cubase6},
    {"Cubase 7", HostSearchField::FileName, HostKind::Cubase7},
    {"Cubase", HostSearchField::FileName, HostKind::CubaseOther},
    {"Wavelab 7", HostSearchField::Path, HostKind::Wavelab7},
    {"Wavelab 8", HostSearchField::Path, HostKind::Wavelab8},
    {"Wavelab", HostSearchField::FileName, HostKind::WavelabOther},
    {"WaveBurner", HostSearchField::FileName, HostKind::WaveBurner},
    {"Digital Performer", HostSearchField::FileName, HostKind::DigitalPerformer},
    {"reaper", HostSearchField::FileName, HostKind::Reaper},
    {"Studio One", HostSearchField::Path, HostKind::StudioOne},
    {"Tracktion 3", HostSearchField::Path, HostKind::Tracktion3},
    {"Tracktion", HostSearchField::FileName, HostKind::TracktionOther},
    {"FL", HostSearchField::FileName, HostKind::FL},
    {"Bitwig", HostSearchField::FileName, HostKind::Bitwig},
    {"GarageBand", HostSearchField::FileName, HostKind::GarageBand},
    {"MainStage", HostSearchField::FileName, HostKind::MainStage},
    {"Mixbus", HostSearchField::FileName, HostKind::Mixbus},
    {"Reason", HostSearchField::FileName, HostKind::Reason},
    {"Komplete Kontrol", HostSearchField::FileName, HostKind::KompleteKontrol},
    {"Maschine", HostSearchField::FileName, HostKind::Maschine},
    {"Waveform", HostSearchField::FileName, HostKind::Waveform},
    {"Tavorin", HostSearchField::FileName, HostKind::VelkaroStandalone},
}};

constexpr const char* kAudioUnitHostingService = "AUHostingServiceXPC";

std::string UpperCasedForHostMatch(const std::string& text)
{
    const std::locale locale;
    std::string result(text);
    for (char& c : result)
        c = std::toupper(c, locale);
    return result;
}

bool ContainsIgnoringCase(const std::string& upperHaystack, const char* needle)
{
    return upperHaystack.find(UpperCasedForHostMatch(needle)) != std::string::npos;
}

std::string FileNameOfHostPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

HostKind HostApplicationDetector::Detect()
{
    // No main bundle on this platform: the hosting-service case cannot occur,
    // and its bundle name would be empty.
    static const HostKind kind = DetectFromPath(GetHostFullPath());
    return kind;
}

HostKind HostApplicationDetector::DetectFromPath(const std::string& fullPath, const std::string& bundleName)
{
    std::string path = fullPath;
    std::string fileName = FileNameOfHostPath(path);
    if (ContainsIgnoringCase(UpperCasedForHostMatch(path), kAudioUnitHostingService))
    {
        path = bundleName;
        fileName = bundleName;
    }
    const std::string upperPath = UpperCasedForHostMatch(path);
    const std::string upperFileName = UpperCasedForHostMatch(fileName);
    for (const HostNeedle& entry : kHostNeedles)
    {
        const std::string& haystack = entry.field == HostSearchField::Path ? upperPath : upperFileName;
        if (ContainsIgnoringCase(haystack, entry.needle))
            return entry.kind;
    }
    return HostKind::Unknown;
}

std::string HostApplicationDetector::GetHostDescription(HostKind kind)
{
    return GetHostDescription(kind, GetHostFullPath());
}

std::string HostApplicationDetector::GetHostDescription(HostKind kind, const std::string& path)
{
    if (kind != HostKind::Unknown)
        return GetHostKindDisplayName(kind);
    return FileNameOfHostPath(path);
}

} // namespace Velkaro::WrapperLib
