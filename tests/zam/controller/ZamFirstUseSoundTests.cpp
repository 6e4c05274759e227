// What a musician hears the first time a feature is switched on from Init:
// the sound is rendered by a plug-in object restored from the edited one's
// saved state, as a host reopening the session plays it.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"

#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

class ZamFirstUseSound : public ZamControllerFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        JuceVelkaroLib::PresetData preset;
        const std::string path = std::string(TAVORIN_SOURCE_DIR) + "/resources/" +
                                 JuceVelkaroLib::FactoryContent::kInitPresetResource;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true)) << path;
        OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(preset, 0)) << path; });
    }

    // A value set as the editor's control sets it (its actions follow).
    void Set(const std::string& name, float normalised)
    {
        WrapperLib::ParamValue value(normalised);
        mController->SetParamValue(2, IdOf(name), value);
    }

    // The notes rendered by a fresh plug-in object restored from the saved
    // state, once its first blocks have taken the state in.
    Stereo PlayRestored(const std::vector<SoundNote>& notes, double seconds)
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(mController->getComponentSideState(&stream), Steinberg::kResultOk);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        Stereo sound;
        auto* restored = new Zam::ZamController();
        restored->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
        if (restored->initialize(nullptr) == Steinberg::kResultOk)
        {
            EXPECT_EQ(restored->setComponentSideState(&stream), Steinberg::kResultOk);
            ZamStartProcessing(*restored);
            ZamPlay(*restored, {}, 0.1);
            sound = ZamPlay(*restored, notes, seconds);
            restored->terminate();
        }
        else
            ADD_FAILURE() << "the restored plug-in object did not start";
        restored->release();
        return sound;
    }
};

const std::vector<SoundNote> kTriadHeld{{60, 0.0, -1.0}, {64, 0.0, -1.0}, {67, 0.0, -1.0}};

// Switched on from Init, the arpeggiator steps through the held chord: a
// held C-E-G is heard as several of its notes one after another within
// three seconds, each a stretch of its own pitch, all three of them.
TEST_F(ZamFirstUseSound, TheArpeggiatorSwitchedOnFromInitStepsThroughTheHeldChord)
{
    Set("ArpSeq_ArpSeqMode", 1.0f);
    const Stereo sound = PlayRestored(kTriadHeld, 3.0);
    // Stretches of 40 ms: shorter than any step a musician sets by ear,
    // long enough for the fundamental of a note of the chord.
    const std::size_t stretch = static_cast<std::size_t>(0.04 * kRate);
    std::set<int> heard;
    for (std::size_t from = 0; from + stretch <= sound.mLeft.size(); from += stretch)
    {
        if (Db(sound.Rms(from, from + stretch)) < -50.0)
            continue;
        const double hz = EstimateFundamental(sound.mLeft, from, from + stretch);
        const int note = static_cast<int>(std::lround(69.0 + 12.0 * std::log2(hz / 440.0)));
        // A note of the chord, in its octave or the ones above it (the
        // chord sounding at once reads as its common root far below).
        if (note >= 60 && ((note - 60) % 12 == 0 || (note - 64) % 12 == 0 || (note - 67) % 12 == 0))
            heard.insert(note);
    }
    std::string notes;
    for (const int note : heard)
        notes += std::to_string(note) + " ";
    EXPECT_EQ(heard.size(), 3u) << "the chord's notes heard one after another: " << notes;
}

// The free rate's knob spans the rates an arpeggio is played at: a quarter
// of its travel steps about once a second, the middle a few times a second,
// three quarters a fast run, rather than leaving most of the travel to steps
// seconds apart.
TEST_F(ZamFirstUseSound, TheArpeggiatorsRateKnobSpansMusicalRatesOverItsTravel)
{
    struct TravelCase
    {
        double mTravel; // of the knob, 0 to 1
        double mLowestHz;
        double mHighestHz;
    };
    const TravelCase kTravel[] = {
        {0.25, 0.5, 2.0},
        {0.5, 4.0, 10.0},
        {0.75, 15.0, 30.0},
    };
    const std::uint32_t rate = IdOf("ArpSeq_RateUnSynced");
    for (const TravelCase& c : kTravel)
    {
        const double hz = mController->normalizedParamToPlain(rate, c.mTravel);
        EXPECT_GE(hz, c.mLowestHz) << "at " << c.mTravel << " of the knob's travel";
        EXPECT_LE(hz, c.mHighestHz) << "at " << c.mTravel << " of the knob's travel";
    }
}

// The zone's effect types, in the order of its type menu.
struct EffectCase
{
    const char* mType;
    int mIndex;
    bool mHeard; // the type changes the sound at its starting settings
};

const EffectCase kEffects[] = {
    {"Chorus", 1, true}, {"Phaser", 2, true}, {"Drive", 3, true}, {"Crusher", 4, true},
    {"Reverb", 5, true}, {"Delay", 6, true},  {"EQ", 7, false},   {"Filter", 8, false},
};

// An effect picked on Init's zone is heard at once, at settings that let
// the note through: the zone plays within a few dB of no effect, and each
// type but the flat equaliser changes the sound.
TEST_F(ZamFirstUseSound, AnEffectPickedOnInitsZoneIsHeardAtOnceAtItsStartingSettings)
{
    constexpr double kTypes = 8.0;
    constexpr double kLevelRangeDb = 6.0;
    constexpr double kHeardDifference = 0.05;
    const std::vector<SoundNote> note{{60, 0.05, 1.5}};
    Set("KeyboardZone1_FX_ModuleType", 0.0f);
    const Stereo none = PlayRestored(note, 2.0);
    const double noneDb = Db(none.Rms(0, none.mLeft.size()));
    ASSERT_GT(noneDb, -50.0) << "Init's zone is silent without an effect";
    for (const EffectCase& c : kEffects)
    {
        Set("KeyboardZone1_FX_ModuleType", static_cast<float>(c.mIndex / kTypes));
        const Stereo sound = PlayRestored(note, 2.0);
        const double db = Db(sound.Rms(0, sound.mLeft.size()));
        const double difference = RelativeDifference(sound, none);
        std::cout << "[ EFFECT   ] " << c.mType << ": " << db - noneDb << " dB against no effect, difference "
                  << difference << "\n";
        EXPECT_NEAR(db, noneDb, kLevelRangeDb)
            << c.mType << " plays the zone at " << db << " dB, no effect at " << noneDb << " dB";
        if (c.mHeard)
            EXPECT_GT(difference, kHeardDifference) << c.mType << " sounds as no effect does";
        else
            EXPECT_LT(difference, kHeardDifference) << c.mType << " is not flat at its starting settings";
    }
}

// A reverb or a delay picked on Init's zone is heard as one: it rings on
// after the key is let go, where the zone alone has died away (a single
// echo a thirty-second note behind reads as a thicker note, not as repeats).
TEST_F(ZamFirstUseSound, AReverbOrADelayPickedOnInitsZoneRingsOnAfterTheNote)
{
    struct RingCase
    {
        const char* mType;
        int mIndex;
    };
    const RingCase kRinging[] = {{"Reverb", 5}, {"Delay", 6}};
    constexpr double kTypes = 8.0;
    constexpr double kRingsWithinDb = 25.0;
    constexpr double kOff = 0.6;
    const std::vector<SoundNote> note{{60, 0.05, kOff}};
    // From when the zone's own release has died away on to the end.
    const auto tail = [&](const Stereo& sound)
    { return Db(sound.Rms(static_cast<std::size_t>((kOff + 0.4) * kRate), sound.mLeft.size())); };
    Set("KeyboardZone1_FX_ModuleType", 0.0f);
    const Stereo none = PlayRestored(note, 1.6);
    const double noteDb =
        Db(none.Rms(static_cast<std::size_t>(0.05 * kRate), static_cast<std::size_t>(kOff * kRate)));
    ASSERT_LT(tail(none), noteDb - kRingsWithinDb) << "the zone alone still sounds after its release";
    for (const RingCase& c : kRinging)
    {
        Set("KeyboardZone1_FX_ModuleType", static_cast<float>(c.mIndex / kTypes));
        const double tailDb = tail(PlayRestored(note, 1.6));
        std::cout << "[ TAIL     ] " << c.mType << ": " << tailDb - noteDb << " dB against the note\n";
        EXPECT_GT(tailDb, noteDb - kRingsWithinDb) << c.mType << " does not ring on after the note";
    }
}

} // namespace
} // namespace Velkaro::ZamTests
