#include <string>

#include <gtest/gtest.h>

#include "wrapperlib/src/params/HostApplicationDetector.h"
#include "wrapperlib/src/params/HostKind.h"

namespace
{

using Velkaro::WrapperLib::GetHostKindDisplayName;
using Velkaro::WrapperLib::HostApplicationDetector;
using Velkaro::WrapperLib::HostKind;

struct HostPathCase
{
    const char* path;
    const char* bundleName;
    HostKind expected;
};

class HostKindFromPath : public testing::TestWithParam<HostPathCase>
{
};

TEST_P(HostKindFromPath, MatchesTheFirstNeedleInOrder)
{
    const HostPathCase& c = GetParam();
    EXPECT_EQ(HostApplicationDetector::DetectFromPath(c.path, c.bundleName), c.expected) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostKindFromPath,
    testing::Values(HostPathCase{"", "", HostKind::Unknown},
                    HostPathCase{"/usr/bin/some-editor", "", HostKind::Unknown},
                    // No "/": the whole text is the file name.
                    HostPathCase{"reaper", "", HostKind::Reaper},
                    HostPathCase{"/opt/REAPER/REAPER", "", HostKind::Reaper},
                    // A trailing "/" leaves an empty file name: only path needles match.
                    HostPathCase{"/Applications/Reaper/", "", HostKind::Unknown},
                    HostPathCase{"/Applications/Studio One 5/", "", HostKind::StudioOne},
                    HostPathCase{"/Apps/Live 8.2/Contents/", "", HostKind::Live8},
                    // "Live 8 " is not "Live 8.": the plain file-name entry wins.
                    HostPathCase{"/Applications/Ableton Live 8 Suite.app/Contents/MacOS/Live", "",
                                 HostKind::LiveOther},
                    HostPathCase{"/Applications/Live 6.1/Live", "", HostKind::Live6},
                    HostPathCase{"/Applications/Live 7.0/Live", "", HostKind::Live7},
                    HostPathCase{"/home/u/Oliver", "", HostKind::LiveOther},
                    HostPathCase{"/usr/bin/Reflex", "", HostKind::FL},
                    HostPathCase{"/opt/Cubase 10/Cubase 10", "", HostKind::CubaseOther},
                    HostPathCase{"/opt/Cubase 7/Cubase 7", "", HostKind::Cubase7},
                    HostPathCase{"/opt/n/Nuendo 5.5", "", HostKind::Nuendo5},
                    HostPathCase{"/opt/n/Nuendo 12", "", HostKind::NuendoOther},
                    HostPathCase{"/opt/Wavelab 8/bin/wl", "", HostKind::Wavelab8},
                    HostPathCase{"/opt/x/WaveLab Pro", "", HostKind::WavelabOther},
                    HostPathCase{"/opt/Tracktion 3/t", "", HostKind::Tracktion3},
                    HostPathCase{"/opt/t/tracktion", "", HostKind::TracktionOther},
                    HostPathCase{"/usr/bin/bitwig-studio", "", HostKind::Bitwig},
                    HostPathCase{"/usr/bin/Mixbus32C", "", HostKind::Mixbus},
                    HostPathCase{"/usr/bin/Waveform 12", "", HostKind::Waveform},
                    HostPathCase{"/usr/local/bin/Tavorin", "", HostKind::VelkaroStandalone},
                    // Entry 4 comes before the product's own name.
                    HostPathCase{"/usr/local/bin/Tavorin Live", "", HostKind::LiveOther},
                    // Inside the Audio Unit hosting service the bundle name decides.
                    HostPathCase{"/System/Library/AUHostingServiceXPC_arrow", "Logic Pro", HostKind::Logic},
                    HostPathCase{"/x/auhostingservicexpc", "Live 8.1", HostKind::Live8},
                    HostPathCase{"/x/AUHostingServiceXPC", "", HostKind::Unknown}));

TEST(HostKindNames, DisplayNamesCoverEveryKindAndNothingElse)
{
    EXPECT_EQ(GetHostKindDisplayName(HostKind::Unknown), "Unknown Host");
    EXPECT_EQ(GetHostKindDisplayName(HostKind::FL), "FruityLoops");
    EXPECT_EQ(GetHostKindDisplayName(HostKind::VelkaroStandalone), "Velkaro Standalone");
    EXPECT_EQ(GetHostKindDisplayName(HostKind::Waveform), "Waveform");
    for (int kind = 0; kind <= 47; ++kind)
        EXPECT_FALSE(GetHostKindDisplayName(static_cast<HostKind>(kind)).empty()) << kind;
    EXPECT_EQ(GetHostKindDisplayName(static_cast<HostKind>(48)), "");
    EXPECT_EQ(GetHostKindDisplayName(static_cast<HostKind>(-1)), "");
}

TEST(HostDescription, UnknownHostIsDescribedByItsProgramName)
{
    EXPECT_EQ(HostApplicationDetector::GetHostDescription(HostKind::Unknown, "/usr/bin/my-daw"), "my-daw");
    EXPECT_EQ(HostApplicationDetector::GetHostDescription(HostKind::Unknown, "plainname"), "plainname");
    EXPECT_EQ(HostApplicationDetector::GetHostDescription(HostKind::Reaper, "/usr/bin/my-daw"), "Reaper");
}

TEST(HostDetection, TheTestProgramItselfIsNoKnownHost)
{
    // Runs against this process's real executable path.
    EXPECT_EQ(HostApplicationDetector::Detect(), HostKind::Unknown);
}

} // namespace
