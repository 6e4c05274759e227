// The factory library as a musician auditions it: every preset loaded as the
// preset menu loads it, a four-note chord and a low note played on it. The
// library fails on a preset that is silent, that clips, that is mono where
// its sound is meant to be wide, that sits away from the library's loudness,
// or that sounds like another preset; and on one that ignores how it is
// played: its velocity, the bend and mod wheels, and pressure where its info
// says it answers it.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"

#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

// How each preset is auditioned and what a musician expects of it.
struct LibraryCase
{
    const char* mPreset; // <pack>/<name>
    std::vector<int> mChord;
    int mLowNote;
    bool mWide; // pads, strings, keys through a chorus or a delay
};

void PrintTo(const LibraryCase& c, std::ostream* out)
{
    *out << c.mPreset;
}

const std::vector<int> kLibraryTriad = {55, 60, 64, 67};
const std::vector<int> kLibraryBassChord = {36, 40, 43, 48};
const std::vector<int> kLibraryKitHits = {36, 38, 42, 46};

const LibraryCase kLibraryCases[] = {
    {"Basics/Init", kLibraryTriad, 48, false},
    {"Basics/Split Bass Lead", kLibraryTriad, 48, false},
    {"Basics/Layered Organ", kLibraryTriad, 48, false},
    {"Effects/Chorus Strings", kLibraryTriad, 48, true},
    {"Arpeggios/Arp Pulse", kLibraryTriad, 48, false},
    {"Basics/Eight-Bit Saw", kLibraryTriad, 48, false},
    {"Basics/Raw Pulse", kLibraryTriad, 48, false},
    {"Basics/Thin Pulse", kLibraryTriad, 48, false},
    {"Keys/Plucked Keys", kLibraryTriad, 48, false},
    {"Keys/Electric Tines", kLibraryTriad, 48, true},
    {"Keys/Mallets", kLibraryTriad, 48, false},
    {"Keys/Drawbar Organ", kLibraryTriad, 48, true},
    {"Keys/Harp Strings", kLibraryTriad, 48, true},
    {"Pads/Warm Pad", kLibraryTriad, 48, true},
    {"Pads/String Machine", kLibraryTriad, 48, true},
    {"Pads/Glass Pad", kLibraryTriad, 48, true},
    {"Pads/Eight-Bit Choir", kLibraryTriad, 48, true},
    {"Pads/Wind Pad", kLibraryTriad, 48, true},
    {"Basses/Saw Bass", kLibraryBassChord, 36, false},
    {"Basses/Square Bass", kLibraryBassChord, 36, false},
    {"Basses/Sub Bass", kLibraryBassChord, 36, false},
    {"Basses/Plucked Bass", kLibraryBassChord, 36, false},
    {"Leads/Square Lead", kLibraryTriad, 48, false},
    {"Leads/Pulse Lead", kLibraryTriad, 48, false},
    {"Leads/Vox Lead", kLibraryTriad, 48, false},
    {"Leads/Saw Square Lead", kLibraryTriad, 48, false},
    {"Drums/Machine Kit", kLibraryKitHits, 36, false},
    {"Drums/Raw Kit", kLibraryKitHits, 36, false},
    {"Effects/Echo Pluck", kLibraryTriad, 48, true},
    {"Effects/Hall Pad", kLibraryTriad, 48, true},
    {"Effects/Noise Sweep", kLibraryTriad, 48, false},
    {"Arpeggios/Arp Pluck", kLibraryTriad, 48, true},
    {"Arpeggios/Arp Bass", kLibraryBassChord, 36, false},
    {"Arpeggios/Arp Glass", kLibraryTriad, 48, true},
};

// The loudness of a sound: the loudest 400 ms window's RMS over both
// channels, windows 100 ms apart (a momentary loudness without weighting).
double MomentaryLoudnessDb(const Stereo& sound)
{
    const auto window = static_cast<std::size_t>(0.4 * kRate);
    const auto hop = static_cast<std::size_t>(0.1 * kRate);
    double loudest = 0.0;
    for (std::size_t from = 0; from + window <= sound.mLeft.size(); from += hop)
        loudest = std::max(loudest, sound.Rms(from, from + window));
    return Db(loudest);
}

// The side's energy against the mid's, in dB: minus infinity (here -200)
// for a sound exactly mono.
double WidthDb(const Stereo& sound)
{
    double mid = 0.0, side = 0.0;
    for (std::size_t i = 0; i < sound.mLeft.size(); ++i)
    {
        const double m = 0.5 * (double(sound.mLeft[i]) + sound.mRight[i]);
        const double s = 0.5 * (double(sound.mLeft[i]) - sound.mRight[i]);
        mid += m * m;
        side += s * s;
    }
    if (side == 0.0 || mid == 0.0)
        return -200.0;
    return 10.0 * std::log10(side / mid);
}

// An in-place radix-2 transform of a power-of-two length.
void LibraryFft(std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(length));
        for (std::size_t start = 0; start < n; start += length)
        {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const std::complex<double> even = x[start + k];
                const std::complex<double> odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
            }
        }
    }
}

// A picture of a sound that owes nothing to its phase: the energy of
// third-octave bands from 50 Hz over 2048-sample frames of the mid, in dB.
std::vector<double> SoundPrint(const Stereo& sound)
{
    constexpr std::size_t kFrame = 2048;
    constexpr int kBands = 27;
    std::vector<double> print;
    std::vector<std::complex<double>> spectrum(kFrame);
    for (std::size_t from = 0; from + kFrame <= sound.mLeft.size(); from += kFrame)
    {
        for (std::size_t i = 0; i < kFrame; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kFrame));
            spectrum[i] = hann * 0.5 * (double(sound.mLeft[from + i]) + sound.mRight[from + i]);
        }
        LibraryFft(spectrum);
        for (int band = 0; band < kBands; ++band)
        {
            const double low = 50.0 * std::pow(2.0, band / 3.0);
            const double high = low * std::pow(2.0, 1.0 / 3.0);
            double energy = 0.0;
            for (auto bin = static_cast<std::size_t>(low * kFrame / kRate);
                 bin <= static_cast<std::size_t>(high * kFrame / kRate) && bin < kFrame / 2; ++bin)
                energy += std::norm(spectrum[bin]);
            print.push_back(10.0 * std::log10(energy + 1e-9));
        }
    }
    return print;
}

// The notes a print steps through: frames whose loudest band is another
// than the last frame's (a held chord keeps its loudest band, an arpeggio
// moves it with every note of another pitch class or octave).
int CountSteps(const std::vector<double>& print)
{
    constexpr std::size_t kBands = 27;
    int steps = 0;
    std::size_t last = kBands;
    for (std::size_t frame = 0; frame + kBands <= print.size(); frame += kBands)
    {
        const auto begin = print.begin() + static_cast<std::ptrdiff_t>(frame);
        const auto loudest = static_cast<std::size_t>(std::max_element(begin, begin + kBands) - begin);
        if (last != kBands && loudest != last)
            ++steps;
        last = loudest;
    }
    return steps;
}

// The mean distance of two prints in dB.
double PrintDistanceDb(const std::vector<double>& a, const std::vector<double>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += std::fabs(a[i] - b[i]);
    return n > 0 ? sum / double(n) : 0.0;
}

class FactoryLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        mController = new Zam::ZamController();
        mController->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
        ASSERT_EQ(mController->initialize(nullptr), Steinberg::kResultOk);
        ZamStartProcessing(*mController);
        mAtRest = {{ControllerId(Steinberg::Vst::kPitchBend), 0.5},
                   {ControllerId(Steinberg::Vst::kCtrlModWheel), 0.0},
                   {ControllerId(Steinberg::Vst::kAfterTouch), 0.0}};
    }

    void TearDown() override
    {
        if (mController->IsInitialized())
            mController->terminate();
        mController->release();
    }

    // Loads a factory preset as the preset menu does and lets the zones'
    // samples load with the wheels and pressure at rest, then plays the
    // notes from a fresh start with the controls given.
    Stereo PlayPreset(const std::string& preset, const std::vector<SoundNote>& notes, double seconds,
                      const std::vector<SoundControl>& controls = {}, double tempo = 0.0)
    {
        JuceVelkaroLib::PresetData data;
        const std::string path =
            std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/" + preset;
        EXPECT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, data, false, true)) << path;
        OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(data, 0)) << path; });
        ZamPlay(*mController, {}, 0.1, mAtRest);
        return ZamPlay(*mController, notes, seconds, controls, tempo);
    }

    // The host parameter a MIDI controller reaches, as a host's routing
    // asks for it.
    Steinberg::Vst::ParamID ControllerId(Steinberg::Vst::CtrlNumber controller)
    {
        return ZamControllerParamId(*mController, controller);
    }

    Zam::ZamController* mController = nullptr;
    // The bend wheel centred, the mod wheel and pressure at none.
    std::vector<SoundControl> mAtRest;
};

struct Audition
{
    std::string mPreset;
    double mChordPeakDb;
    double mNotePeakDb;
    double mLoudnessDb;
    double mWidthDb;
    std::vector<double> mChordPrint;
    std::vector<double> mNotePrint;
};

// Every factory preset: its chord heard and below full scale, its low note
// at the library's loudness, wide where marked, and no two presets alike.
TEST_F(FactoryLibrary, EveryPresetIsAudibleUnclippedLevelledWideWhereMarkedAndItsOwnSound)
{
    std::set<std::string> listed;
    for (const LibraryCase& c : kLibraryCases)
        listed.insert(c.mPreset);
    for (const JuceVelkaroLib::PresetData& preset : JuceVelkaroLib::FactoryContent::MakeFactoryPresets())
        EXPECT_EQ(listed.count(preset.mId.mPackName + "/" + preset.mId.mName), 1u)
            << preset.mId.mPackName << "/" << preset.mId.mName << " has no case";

    // The library's loudness and how far a preset may sit from it; a preset
    // is wide when its side carries at least this much of its mid; two
    // presets are alike when their prints lie this close.
    constexpr double kLoudnessDb = -24.0;
    constexpr double kLoudnessToleranceDb = 1.0;
    constexpr double kWideDb = -20.0;
    constexpr double kAlikeDb = 2.0;
    // An arpeggio steps at least twice a second while its chord is held
    // (2.45 s).
    constexpr int kFewestArpeggioSteps = 5;

    std::vector<Audition> auditions;
    for (const LibraryCase& c : kLibraryCases)
    {
        SCOPED_TRACE(c.mPreset);
        std::vector<SoundNote> chord;
        for (const int pitch : c.mChord)
            chord.push_back({pitch, 0.05, 2.5});
        const Stereo chordSound = PlayPreset(c.mPreset, chord, 3.0);
        const Stereo noteSound = PlayPreset(c.mPreset, {{c.mLowNote, 0.05, 2.5}}, 3.0);
        Audition a{
            c.mPreset,           Db(chordSound.Peak()),  Db(noteSound.Peak()), MomentaryLoudnessDb(noteSound),
            WidthDb(chordSound), SoundPrint(chordSound), SoundPrint(noteSound)};
        std::printf("%-26s chord peak %6.1f dBFS  note peak %6.1f dBFS  loudness %6.1f dB  width %7.1f dB  "
                    "new notes %d\n",
                    c.mPreset, a.mChordPeakDb, a.mNotePeakDb, a.mLoudnessDb, a.mWidthDb,
                    CountSteps(a.mChordPrint));
        RecordProperty(std::string(c.mPreset) + " loudness dB", std::to_string(a.mLoudnessDb));
        RecordProperty(std::string(c.mPreset) + " width dB", std::to_string(a.mWidthDb));
        EXPECT_GT(chordSound.Rms(0, chordSound.mLeft.size()), 1e-3) << "silent";
        EXPECT_LT(a.mChordPeakDb, 0.0) << "the chord clips";
        EXPECT_NEAR(a.mLoudnessDb, kLoudnessDb, kLoudnessToleranceDb) << "away from the library's loudness";
        if (c.mWide)
            EXPECT_GT(a.mWidthDb, kWideDb) << "mono where a wide sound is expected";
        if (std::string(c.mPreset).starts_with("Arpeggios/"))
            EXPECT_GE(CountSteps(a.mChordPrint), kFewestArpeggioSteps) << "the arpeggio hardly steps";
        auditions.push_back(std::move(a));
    }

    for (std::size_t i = 0; i < auditions.size(); ++i)
        for (std::size_t j = i + 1; j < auditions.size(); ++j)
        {
            const double chord = PrintDistanceDb(auditions[i].mChordPrint, auditions[j].mChordPrint);
            const double note = PrintDistanceDb(auditions[i].mNotePrint, auditions[j].mNotePrint);
            if (std::min(chord, note) < 2.0 * kAlikeDb)
                std::printf("closest: %s ~ %s: chord %.2f dB, note %.2f dB\n", auditions[i].mPreset.c_str(),
                            auditions[j].mPreset.c_str(), chord, note);
            EXPECT_GT(std::max(chord, note), kAlikeDb)
                << auditions[i].mPreset << " sounds like " << auditions[j].mPreset;
            EXPECT_GT(note, 0.0) << auditions[i].mPreset << "'s low note is " << auditions[j].mPreset << "'s";
        }
}

// The presets without one pitch to measure, with the note their bend is
// heard against: a bend of two semitones plays the note two keys up.
struct UnpitchedCase
{
    const char* mPreset;
    int mNote;
};
const UnpitchedCase kUnpitchedCases[] = {
    {"Drums/Machine Kit", 47},
    {"Drums/Raw Kit", 47},
    {"Effects/Noise Sweep", 48},
};

double CentsBetween(double from, double to)
{
    return 1200.0 * std::log2(to / from);
}

// Every factory preset but Init plays as an instrument: louder at each of
// velocities 20, 64 and 127, up at least two semitones at full bend, another
// sound with the mod wheel up, and with pressure when its info says so; its
// info says what the wheel does. One test a preset, so that the presets are
// played side by side.
class FactoryLibraryPreset : public FactoryLibrary, public testing::WithParamInterface<LibraryCase>
{
};

TEST_P(FactoryLibraryPreset, AnswersVelocityTheWheelsAndPressure)
{
    const LibraryCase& c = GetParam();
    const Steinberg::Vst::ParamID bend = ControllerId(Steinberg::Vst::kPitchBend);
    const Steinberg::Vst::ParamID wheel = ControllerId(Steinberg::Vst::kCtrlModWheel);
    const Steinberg::Vst::ParamID pressure = ControllerId(Steinberg::Vst::kAfterTouch);
    // A render another than the other: the difference's rms against the
    // louder at least this.
    constexpr double kAudible = 0.05;
    // The pitch measured within this of the bend.
    constexpr double kCentsTolerance = 10.0;
    const auto info = [](const std::string& preset)
    {
        for (const JuceVelkaroLib::PresetData& data : JuceVelkaroLib::FactoryContent::MakeFactoryPresets())
            if (data.mId.mPackName + "/" + data.mId.mName == preset)
                return data.mId.mComment;
        return std::string();
    };

    const std::string comment = info(c.mPreset);
    EXPECT_NE(comment.find("wheel"), std::string::npos) << "the info does not say what the wheel does";

    std::vector<double> levels;
    for (const float velocity : {1.0f, 20.0f, 64.0f, 127.0f})
        levels.push_back(
            MomentaryLoudnessDb(PlayPreset(c.mPreset, {{c.mLowNote, 0.05, 1.0, velocity / 127.0f}}, 1.2)));
    EXPECT_GT(levels[2], levels[1] + 1.0) << "velocity 64 is no louder than 20";
    EXPECT_GT(levels[3], levels[2] + 1.0) << "velocity 127 is no louder than 64";

    const UnpitchedCase* unpitched = nullptr;
    for (const UnpitchedCase& u : kUnpitchedCases)
        if (std::string(u.mPreset) == c.mPreset)
            unpitched = &u;
    double cents = 0.0;
    if (unpitched != nullptr)
    {
        const Stereo bent = PlayPreset(c.mPreset, {{unpitched->mNote, 0.05, 1.0}}, 1.2, {{bend, 1.0}});
        const Stereo up = PlayPreset(c.mPreset, {{unpitched->mNote + 2, 0.05, 1.0}}, 1.2);
        EXPECT_LT(RelativeDifference(bent, up), kAudible) << "full bend does not play two keys up";
        EXPECT_GT(RelativeDifference(bent, PlayPreset(c.mPreset, {{unpitched->mNote, 0.05, 1.0}}, 1.2)),
                  kAudible)
            << "the bend does nothing";
        cents = 200.0;
    }
    else
    {
        // A stretch inside the first arpeggio step, before a plucked
        // note has faded.
        const auto from = static_cast<std::size_t>(0.07 * kRate);
        const auto to = static_cast<std::size_t>(0.17 * kRate);
        // The bent note is measured against the note two keys up, not
        // against the unbent one: a chorus's wet voice beats against the
        // dry one by an amount that depends on the pitch, which moves a
        // single channel's estimate by several cents either way, but two
        // notes at the same pitch through the same effects beat alike.
        const Stereo up = PlayPreset(c.mPreset, {{62, 0.05, 1.0}}, 1.2);
        const Stereo bent = PlayPreset(c.mPreset, {{60, 0.05, 1.0}}, 1.2, {{bend, 1.0}});
        cents = 200.0 + CentsBetween(EstimateFundamental(up.mLeft, from, to),
                                     EstimateFundamental(bent.mLeft, from, to));
        EXPECT_GE(cents, 200.0 - kCentsTolerance) << "full bend is less than two semitones";
    }

    const int note = unpitched != nullptr ? unpitched->mNote : 60;
    const Stereo still = PlayPreset(c.mPreset, {{note, 0.05, 1.5}}, 1.6, {{wheel, 0.0}});
    const Stereo wheeled = PlayPreset(c.mPreset, {{note, 0.05, 1.5}}, 1.6, {{wheel, 1.0}});
    EXPECT_GT(RelativeDifference(still, wheeled), kAudible) << "the mod wheel does nothing";
    const bool pressed = comment.find("ressure") != std::string::npos;
    if (pressed)
    {
        const Stereo light = PlayPreset(c.mPreset, {{note, 0.05, 1.5}}, 1.6, {{pressure, 0.0}});
        const Stereo heavy = PlayPreset(c.mPreset, {{note, 0.05, 1.5}}, 1.6, {{pressure, 1.0}});
        EXPECT_GT(RelativeDifference(light, heavy), kAudible) << "pressure does nothing";
    }
    std::printf("%-26s velocity 1..127 %5.1f dB  bend %6.0f cents  wheel %s  pressure %s\n", c.mPreset,
                levels[3] - levels[0], cents, comment.c_str(), pressed ? "yes" : "no");
}

std::vector<LibraryCase> LibraryCasesButInit()
{
    std::vector<LibraryCase> cases;
    for (const LibraryCase& c : kLibraryCases)
        if (std::string(c.mPreset) != "Basics/Init")
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FactoryPresets, FactoryLibraryPreset, testing::ValuesIn(LibraryCasesButInit()),
                         [](const auto& info)
                         {
                             std::string name = info.param.mPreset;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The time from a short note's onset to its first echo, in seconds: the
// onsets are the 5 ms frames of either channel at least 6 dB louder than
// 10 ms before; the echo is the earliest, over both channels, that comes
// more than 50 ms after the first.
double FirstEchoDelay(const Stereo& sound)
{
    const auto frame = static_cast<std::size_t>(0.005 * kRate);
    const auto onsets = [&](const std::vector<float>& channel)
    {
        std::vector<double> levels;
        for (std::size_t from = 0; from + frame <= channel.size(); from += frame)
        {
            double sum = 0.0;
            for (std::size_t i = from; i < from + frame; ++i)
                sum += double(channel[i]) * channel[i];
            levels.push_back(10.0 * std::log10(sum / double(frame) + 1e-12));
        }
        std::vector<double> times;
        for (std::size_t i = 2; i < levels.size(); ++i)
            if (levels[i] > -80.0 && levels[i] > levels[i - 2] + 6.0)
                times.push_back(double(i * frame) / kRate);
        return times;
    };
    std::vector<double> times = onsets(sound.mLeft);
    for (const double t : onsets(sound.mRight))
        times.push_back(t);
    std::sort(times.begin(), times.end());
    if (times.empty())
        return 0.0;
    for (const double t : times)
        if (t > times.front() + 0.05)
            return t - times.front();
    return 0.0;
}

// The presets whose echo follows the host's tempo, with the bars between a
// note and its first echo, at 90 BPM as at 140.
struct SyncedEchoCase
{
    const char* mPreset;
    int mNote;
    double mBars;
};
const SyncedEchoCase kSyncedEchoCases[] = {
    {"Effects/Echo Pluck", 60, 1.0 / 8.0},
    {"Leads/Pulse Lead", 60, 1.0 / 8.0},
};

TEST_F(FactoryLibrary, SyncedEchoesFollowTheHostsTempo)
{
    for (const SyncedEchoCase& c : kSyncedEchoCases)
        for (const double tempo : {90.0, 140.0})
        {
            SCOPED_TRACE(std::string(c.mPreset) + " at " + std::to_string(tempo) + " BPM");
            const double expected = c.mBars * 4.0 * 60.0 / tempo;
            const Stereo sound = PlayPreset(c.mPreset, {{c.mNote, 0.05, 0.1}}, 2.0, {}, tempo);
            const double spacing = FirstEchoDelay(sound);
            std::printf("%-22s %5.0f BPM: echoes %.1f ms apart, %.1f ms expected\n", c.mPreset, tempo,
                        1000.0 * spacing, 1000.0 * expected);
            // Within the onsets' frame.
            EXPECT_NEAR(spacing, expected, 0.006);
        }
}

} // namespace
} // namespace Velkaro::ZamTests
