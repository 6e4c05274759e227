#include "jucevelkarolib/src/preset/FactoryContent.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// A stepped parameter of 0..steps-1 at the given step, normalised.
float FactoryStep(int step, int steps)
{
    return static_cast<float>(step) / static_cast<float>(steps - 1);
}

constexpr std::size_t kSamplePathSuffixLength = 11; // "_SamplePath"
// The folder of an installed bundle that holds its resources.
constexpr std::string_view kBundleResourcesFolder = "/Resources/";

bool FactoryEndsWithSamplePath(const std::string& name)
{
    constexpr std::string_view suffix = "_SamplePath";
    static_assert(kSamplePathSuffixLength == 11);
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool FactoryIsOnePathElement(const std::string& text)
{
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\\') == std::string::npos;
}
PresetData FactoryShowcasePreset(const std::string& pack, const std::string& name, const std::string& type)
{
    PresetData preset;
    PresetDataId& id = preset.mId;
    id.mName = name;
    id.mPackName = pack;
    id.mInstrumentId = InstrumentIds::kThisProduct;
    id.mSoundDesigner = FactoryContent::kFactoryDesigner;
    id.mIsFactory = true;
    id.mInstrumentVersion = PresetDataId::kProductVersion;
    id.mVariationIndex = 0;
    id.mType = type;
    return preset;
}

// The zone level of a preset with one zone sounding per note: a saw chord of
// four notes at any velocity peaks below full scale.
constexpr float kFactoryZoneLevel = 0.40393f; // -12 dB
// Two zones layered on every note: each 6 dB lower.
constexpr float kFactoryLayeredZoneLevel = 0.34088f; // -18 dB
// Amplifier release times (normalised): about 70 ms, 150 ms and 0.6 s.
constexpr float kFactoryShortRelease = 0.3f;
constexpr float kFactoryMediumRelease = 0.4f;
constexpr float kFactoryLongRelease = 0.6f;

// One zone answering the notes low..high at every velocity, in tune, with
// all 32 voices, looping its sample while held and while it releases (the
// waveforms are short loops: without the loop in the release a note stops
// at the sample's end, whatever the release time), centred, at the level
// given.
void FactoryZoneOf(PresetData& preset, int zone, int low, int high, const std::string& bank,
                   const std::string& sample, int rootNote, bool loops, float level)
{
    const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
    preset.mParameterValues[prefix + "LowNote"] = FactoryStep(low, 128);
    preset.mParameterValues[prefix + "HighNote"] = FactoryStep(high, 128);
    preset.mParameterValues[prefix + "LowVel"] = FactoryStep(0, 128);
    preset.mParameterValues[prefix + "HighVel"] = FactoryStep(127, 128);
    preset.mParameterValues[prefix + "MasterTune"] = FactoryStep(40, 81);
    preset.mParameterValues[prefix + "Polyphony"] = FactoryStep(10, 11);
    preset.mParameterValues[prefix + "RootNote"] = FactoryStep(rootNote, 128);
    preset.mParameterValues[prefix + "Loop"] = FactoryStep(loops ? 1 : 0, 2);
    preset.mParameterValues[prefix + "LoopInRelease"] = FactoryStep(loops ? 1 : 0, 2);
    preset.mParameterValues[prefix + "VCA_Amp"] = level;
    preset.mParameterValues[prefix + "VCA_Pan"] = 0.5f;
    // The zone's effect is a chorus, its mix the shared effect dry/wet.
    preset.mParameterValues[prefix + "FX_ModuleType"] = FactoryStep(1, 9);
    preset.mParameterValues[prefix + "FX_Chorus_Voices"] = FactoryStep(2, 3);
    preset.mParameterValues[prefix + "FX_Chorus_StereoMode"] = FactoryStep(1, 2);
    preset.mStringValues[prefix + "SamplePath"] =
        std::string(FactoryContent::kFactorySamplesFolder) + bank + "/" + sample;
}

void FactoryZone(PresetData& preset, int zone, int low, int high, const std::string& sample, float level)
{
    FactoryZoneOf(preset, zone, low, high, FactoryContent::kWaveformsBank, sample, 69, true, level);
}

// A zone the preset leaves empty, as a musician finds it when choosing a
// sample for it: at the level of a sounding zone, centred, with all 32
// voices and rooted at C4 (60). Its key and velocity ranges stay closed, so
// it sounds only once they are opened on the key strip.
void FactoryIdleZone(PresetData& preset, int zone)
{
    const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
    preset.mParameterValues[prefix + "Polyphony"] = FactoryStep(10, 11);
    preset.mParameterValues[prefix + "RootNote"] = FactoryStep(60, 128);
    preset.mParameterValues[prefix + "VCA_Amp"] = kFactoryZoneLevel;
    preset.mParameterValues[prefix + "VCA_Pan"] = 0.5f;
}

// Every zone follows the synth's shared voice settings (plus its offsets,
// all zero), which the editor's filter, envelope and LFO knobs edit: an open
// filter, full sustain and the amplifier release given.
void FactoryVoice(PresetData& preset, float release)
{
    for (int zone = 1; zone <= 8; ++zone)
        preset.mParameterValues["KeyboardZone" + std::to_string(zone) + "_Link"] = FactoryStep(1, 2);
    preset.mParameterValues["GlobalParams_FilterFreq"] = 1.0f;
    preset.mParameterValues["GlobalParams_FilterEnvS"] = 1.0f;
    preset.mParameterValues["GlobalParams_FilterEnvR"] = release;
    preset.mParameterValues["GlobalParams_VCAEnvS"] = 1.0f;
    preset.mParameterValues["GlobalParams_VCAEnvR"] = release;
}

// The global chain the editor's effect knobs turn up: a delay, a reverb and
// a chorus one after the other, each dry until its knob moves. A slot's
// "Dry_Wet" sets the mix of whichever effect it holds.
void FactoryEffects(PresetData& preset)
{
    preset.mParameterValues["FX_Enable"] = FactoryStep(1, 2);
    preset.mParameterValues["FX1_ModuleType"] = FactoryStep(2, 12);
    preset.mParameterValues["FX1_Dry_Wet"] = 0.0f;
    preset.mParameterValues["FX1_Delay_DelayTimeMs"] = 0.75f;
    preset.mParameterValues["FX1_Delay_Feedback"] = 0.35f;
    preset.mParameterValues["FX2_ModuleType"] = FactoryStep(1, 12);
    preset.mParameterValues["FX2_Dry_Wet"] = 0.0f;
    preset.mParameterValues["FX2_Dattorro_Decay"] = 0.6f;
    preset.mParameterValues["FX2_Dattorro_E_Size"] = 0.5f;
    preset.mParameterValues["FX3_ModuleType"] = FactoryStep(3, 12);
    preset.mParameterValues["FX3_Dry_Wet"] = 0.0f;
    preset.mParameterValues["FX3_Chorus_StereoMode"] = FactoryStep(1, 2);
    preset.mParameterValues["FX3_Chorus_Depth"] = 0.3f;
    preset.mParameterValues["FX3_Chorus_Freq"] = 0.3f;
}

// ---- The factory library: the packs beyond the showcase ----

// The normalised position of a knob of exponential law over low..high.
// Rounded to five places, so the files the writer makes do not hang on the
// last bits of the maths library.
float FactoryExponential(double plain, double low, double high, double shape)
{
    const double n = std::log(1.0 + (plain - low) / (high - low) * (std::exp(shape) - 1.0)) / shape;
    return static_cast<float>(std::round(std::clamp(n, 0.0, 1.0) * 100000.0) / 100000.0);
}
float FactoryDecibels(double db)
{
    return FactoryExponential(db, -80.0, 12.0, -3.0);
}
float FactoryDecaySeconds(double seconds)
{
    return FactoryExponential(seconds, 0.001, 9.0, 6.76);
}
float FactoryAttackSeconds(double seconds)
{
    return FactoryExponential(seconds, 0.0001, 15.0, 6.76);
}
float FactoryCutoffHertz(double hertz)
{
    return FactoryExponential(hertz, 65.0, 20000.0, 3.35);
}

// The gain staging of the library: one zone sounding per note at -12 dB
// (each sample peaks at -6 dBFS: a four-note chord stays below full scale,
// and so do the effects' tails on top of it); two zones layered on every
// note at -18 dB each.
constexpr double kLibrarySingleDb = -12.0;
constexpr double kLibraryLayeredDb = -18.0;

// The machine's two DAC modes: through the modelled 8-bit converter, or the
// file's own frames.
constexpr int kThroughConverter = 0;
constexpr int kOwnFrames = 1;

// One factory sample: its bank, file, root note and whether it sustains.
struct FactorySample
{
    const char* mBank;
    const char* mFile;
    int mRootNote;
    bool mLoops;
};

// The samples scripts/make-factory-samples.py writes, by the name the
// presets use.
namespace Samples
{
constexpr FactorySample kSaw8{"Waveforms", "Saw8.wav", 69, true};
constexpr FactorySample kSquare8{"Waveforms", "Square8.wav", 69, true};
constexpr FactorySample kPulse25{"Waveforms", "Pulse25.wav", 69, true};
constexpr FactorySample kPulse12{"Waveforms", "Pulse12.wav", 69, true};
constexpr FactorySample kOrgan{"Waveforms", "Organ.wav", 69, true};
constexpr FactorySample kVox{"Waveforms", "Vox.wav", 57, true};
constexpr FactorySample kPluck{"Plucks", "Pluck.wav", 69, false};
constexpr FactorySample kEPiano{"Plucks", "EPiano.wav", 69, false};
constexpr FactorySample kMallet{"Plucks", "Mallet.wav", 69, false};
constexpr FactorySample kHarp{"Plucks", "Harp.wav", 69, false};
constexpr FactorySample kWarmPad{"Pads", "WarmPad.wav", 57, true};
constexpr FactorySample kStrings{"Pads", "Strings.wav", 57, true};
constexpr FactorySample kGlass{"Pads", "Glass.wav", 57, true};
constexpr FactorySample kChoir{"Pads", "Choir.wav", 57, true};
constexpr FactorySample kSawBass{"Basses", "SawBass.wav", 45, true};
constexpr FactorySample kSquareBass{"Basses", "SquareBass.wav", 45, true};
constexpr FactorySample kSubBass{"Basses", "SubBass.wav", 33, true};
constexpr FactorySample kPluckBass{"Basses", "PluckBass.wav", 45, false};
constexpr FactorySample kWhite{"Noise", "White.wav", 60, true};
constexpr FactorySample kWind{"Noise", "Wind.wav", 60, true};
constexpr FactorySample kKick{"Drums", "Kick.wav", 36, false};
constexpr FactorySample kSnare{"Drums", "Snare.wav", 38, false};
constexpr FactorySample kClap{"Drums", "Clap.wav", 39, false};
constexpr FactorySample kClosedHat{"Drums", "ClosedHat.wav", 42, false};
constexpr FactorySample kOpenHat{"Drums", "OpenHat.wav", 46, false};
constexpr FactorySample kTom{"Drums", "Tom.wav", 47, false};
} // namespace Samples

// A zone of the library playing a factory sample over low..high, in tune
// (its root note is the sample's), looping where the sample sustains,
// through the DAC mode given.
void LibraryZone(PresetData& preset, int zone, int low, int high, const FactorySample& sample, double db,
                 int dacMode = kThroughConverter)
{
    FactoryZoneOf(preset, zone, low, high, sample.mBank, sample.mFile, sample.mRootNote, sample.mLoops,
                  FactoryDecibels(db));
    preset.mParameterValues["KeyboardZone" + std::to_string(zone) + "_DACMode"] = FactoryStep(dacMode, 2);
}

// A drum zone: one key, the hit at its own pitch.
void LibraryDrum(PresetData& preset, int zone, const FactorySample& sample, int dacMode)
{
    LibraryZone(preset, zone, sample.mRootNote, sample.mRootNote, sample, kLibrarySingleDb, dacMode);
}

// The shared voice of a library preset: amplifier and filter envelopes
// (seconds), the filter's cutoff (Hz), resonance and envelope amount
// (-1..1).
struct LibraryVoice
{
    double mAttack = 0.0001;
    double mDecay = 0.3;
    double mSustain = 1.0;
    double mRelease = 0.15;
    double mCutoff = 20000.0;
    double mResonance = 0.0;
    double mEnvelopeAmount = 0.0;
    double mFilterDecay = 0.3;
    double mFilterSustain = 1.0;
};

void LibraryShape(PresetData& preset, const LibraryVoice& voice)
{
    FactoryVoice(preset, FactoryDecaySeconds(voice.mRelease));
    auto& values = preset.mParameterValues;
    values["GlobalParams_VCAEnvA"] = FactoryAttackSeconds(voice.mAttack);
    values["GlobalParams_VCAEnvD"] = FactoryDecaySeconds(voice.mDecay);
    values["GlobalParams_VCAEnvS"] = static_cast<float>(voice.mSustain);
    values["GlobalParams_FilterFreq"] = FactoryCutoffHertz(voice.mCutoff);
    values["GlobalParams_FilterRes"] = static_cast<float>(voice.mResonance);
    values["GlobalParams_FilterEnvAmt"] = static_cast<float>((voice.mEnvelopeAmount + 1.0) / 2.0);
    values["GlobalParams_FilterEnvD"] = FactoryDecaySeconds(voice.mFilterDecay);
    values["GlobalParams_FilterEnvS"] = static_cast<float>(voice.mFilterSustain);
}

PresetData LibraryPreset(const std::string& pack, const std::string& name, const std::string& type,
                         const std::string& subtype, std::vector<std::string> characteristics,
                         std::vector<std::string> styles)
{
    PresetData preset = FactoryShowcasePreset(pack, name, type);
    preset.mId.mSubtype = subtype;
    characteristics.insert(characteristics.begin(), "Vintage Factory");
    preset.mId.mCharacteristics["Characteristics"] = std::move(characteristics);
    if (!styles.empty())
        preset.mId.mCharacteristics["Styles"] = std::move(styles);
    return preset;
}

// One zone over the whole keyboard with the voice and the dry effect chain.
PresetData LibraryOneZone(const std::string& pack, const std::string& name, const std::string& type,
                          const std::string& subtype, std::vector<std::string> characteristics,
                          std::vector<std::string> styles, const FactorySample& sample,
                          const LibraryVoice& voice, int dacMode = kThroughConverter)
{
    PresetData preset =
        LibraryPreset(pack, name, type, subtype, std::move(characteristics), std::move(styles));
    LibraryZone(preset, 1, 0, 127, sample, kLibrarySingleDb, dacMode);
    LibraryShape(preset, voice);
    FactoryEffects(preset);
    return preset;
}

// Two zones over the whole keyboard, layered.
PresetData LibraryLayer(const std::string& pack, const std::string& name, const std::string& type,
                        const std::string& subtype, std::vector<std::string> characteristics,
                        std::vector<std::string> styles, const FactorySample& first,
                        const FactorySample& second, const LibraryVoice& voice)
{
    PresetData preset =
        LibraryPreset(pack, name, type, subtype, std::move(characteristics), std::move(styles));
    LibraryZone(preset, 1, 0, 127, first, kLibraryLayeredDb);
    LibraryZone(preset, 2, 0, 127, second, kLibraryLayeredDb);
    LibraryShape(preset, voice);
    FactoryEffects(preset);
    return preset;
}

PresetData LibraryKit(const std::string& name, int dacMode, std::vector<std::string> characteristics)
{
    PresetData kit =
        LibraryPreset("Drums", name, "Drums", "Drum Kit", std::move(characteristics), {"Percussive"});
    LibraryDrum(kit, 1, Samples::kKick, dacMode);
    LibraryDrum(kit, 2, Samples::kSnare, dacMode);
    LibraryDrum(kit, 3, Samples::kClap, dacMode);
    LibraryDrum(kit, 4, Samples::kClosedHat, dacMode);
    LibraryDrum(kit, 5, Samples::kOpenHat, dacMode);
    // Toms tuned up a semitone a key from 47.
    LibraryZone(kit, 6, 47, 50, Samples::kTom, kLibrarySingleDb, dacMode);
    LibraryShape(kit, {.mRelease = 0.3});
    FactoryEffects(kit);
    return kit;
}

// The arpeggiator's steps follow the host's tempo: the synced rate's item
// ("1 bar" 0 .. "1/64 bar" 11; "1/8 bar" 5, "1/12 bar" 6, "1/16 bar" 7).
constexpr int kArpSyncedRates = 12;
constexpr int kArpEighths = 5;
constexpr int kArpTripletEighths = 6;
constexpr int kArpSixteenths = 7;

// The arpeggiator on (both its own records and the synth's), the pattern
// and the octaves given, stepping at the synced rate given.
void LibraryArpeggio(PresetData& preset, int pattern, int octaves, int syncedRate)
{
    auto& values = preset.mParameterValues;
    values["ArpSeq_ArpSeqMode"] = FactoryStep(1, 2);
    values["ArpSeq_OffOn"] = FactoryStep(1, 2);
    values["ArpSeq_ArpMode"] = FactoryStep(pattern, 7);
    values["ArpSeq_Pattern"] = FactoryStep(pattern, 7);
    values["ArpSeq_OctaveRepeat"] = FactoryStep(octaves - 1, 5);
    values["ArpSeq_OctaveRange"] = FactoryStep(octaves - 1, 5);
    values["ArpSeq_MidiSync"] = 1.0f;
    values["ArpSeq_RateSynced"] = FactoryStep(syncedRate, kArpSyncedRates);
}

// The zones that play a sample.
std::vector<std::string> LibrarySoundingZones(const PresetData& preset)
{
    std::vector<std::string> prefixes;
    for (int zone = 1; zone <= 8; ++zone)
    {
        const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
        if (preset.mStringValues.count(prefix + "SamplePath") != 0)
            prefixes.push_back(prefix);
    }
    return prefixes;
}

// Every sounding zone's chorus swept (depth in ms over its 0..10 ms range,
// the sweep's rate normalised), its two channels a quarter cycle apart, at
// the mix given (the editor's DRY/WET knob, which every zone's mix follows).
void LibraryChorus(PresetData& preset, double depthMs, float rate, float mix)
{
    for (const std::string& prefix : LibrarySoundingZones(preset))
    {
        preset.mParameterValues[prefix + "FX_Chorus_Depth"] = static_cast<float>(depthMs / 10.0);
        preset.mParameterValues[prefix + "FX_Chorus_Freq"] = rate;
        preset.mParameterValues[prefix + "FX_Chorus_DryWet"] = mix;
    }
    preset.mParameterValues["GlobalParams_FXDryWet"] = mix;
}

// The global delay turned up at the mix given, its right echo a fifth
// longer than its left, so the repeats spread over the stereo image.
void LibraryWideDelay(PresetData& preset, float mix)
{
    preset.mParameterValues["FX1_Dry_Wet"] = mix;
    preset.mParameterValues["FX1_Delay_StereoWidth"] = 1.0f;
}

// The global delay bouncing its repeats from side to side.
void LibraryPingPongDelay(PresetData& preset, float mix)
{
    preset.mParameterValues["FX1_Dry_Wet"] = mix;
    preset.mParameterValues["FX1_Delay_StereoMode"] = FactoryStep(1, 2);
    preset.mParameterValues["FX1_Delay_StereoWidthPP"] = 1.0f;
}

// The global delay's time follows the host's tempo: the synced time's item
// ("1/32 bar" 0 .. "8 bars" 8; "1/16 bar" 1, "1/8 bar" 2).
constexpr int kDelaySyncedTimes = 9;
constexpr int kDelaySixteenths = 1;
constexpr int kDelayEighths = 2;

void LibrarySyncedDelay(PresetData& preset, int syncedTime)
{
    preset.mParameterValues["FX1_Delay_MidiSync"] = FactoryStep(1, 2);
    preset.mParameterValues["FX1_Delay_DelayTimeSynced"] = FactoryStep(syncedTime, kDelaySyncedTimes);
}

// The level of a zone's knob (dB) from its normalised position: the
// inverse of FactoryDecibels.
double FactoryDecibelsOf(float normalised)
{
    constexpr double kLow = -80.0, kHigh = 12.0, kShape = -3.0;
    return kLow + (kHigh - kLow) * (std::exp(kShape * normalised) - 1.0) / (std::exp(kShape) - 1.0);
}

// Every sounding zone of the preset raised (or lowered) by the same number
// of decibels: the library's levelling, so that a low note of every preset
// is as loud as Init's and a four-note chord stays below full scale.
void LibraryLevel(PresetData& preset, double db)
{
    for (const std::string& prefix : LibrarySoundingZones(preset))
    {
        float& level = preset.mParameterValues[prefix + "VCA_Amp"];
        level = FactoryDecibels(FactoryDecibelsOf(level) + db);
    }
}

// The library's levelling: how many decibels each preset's zones sit above
// (or below) their staging, measured so that a low note of every preset is
// as loud as Init's (its loudest 400 ms, -24 dBFS) and a four-note chord at
// velocity 100 stays below full scale. Presets not listed keep their
// staging, but for what their velocity takes away at velocity 100.
struct LibraryLevelTrim
{
    const char* mName;
    double mDb;
};
constexpr LibraryLevelTrim kLibraryLevelTrims[] = {
    {"Layered Organ", -2.1}, {"Chorus Strings", -1.1}, {"Arp Pulse", -4.8},      {"Eight-Bit Saw", 0.7},
    {"Raw Pulse", 3.9},      {"Thin Pulse", 5.5},      {"Plucked Keys", 2.7},    {"Electric Tines", -0.8},
    {"Mallets", 7.8},        {"Drawbar Organ", -1.7},  {"Harp Strings", -4.6},   {"Warm Pad", -2.0},
    {"String Machine", 4.8}, {"Glass Pad", -3.9},      {"Eight-Bit Choir", 2.1}, {"Wind Pad", 5.0},
    {"Saw Bass", -1.7},      {"Square Bass", -4.8},    {"Sub Bass", -2.2},       {"Plucked Bass", 3.7},
    {"Square Lead", -4.3},   {"Pulse Lead", 6.6},      {"Vox Lead", 3.2},        {"Machine Kit", 6.6},
    {"Raw Kit", 5.7},        {"Echo Pluck", 2.7},      {"Hall Pad", 5.8},        {"Noise Sweep", 1.6},
    {"Arp Pluck", 0.3},      {"Arp Bass", 3.7},        {"Arp Glass", -3.9},
};

// How a preset answers its player. Velocity sets the level (and, for a
// filtered sound, its brightness); the bend wheel spans the semitones given;
// the mod wheel and pressure reach the destination given (an item of the
// synth's "Control Dest" lists) by the amount given (-1..1).
enum LibraryControlDest
{
    kDestNone = 0,
    kDestCutoff = 3,
    kDestVibrato = 14,
};
constexpr int kControlDests = 17;
constexpr int kBendSemitones = 25;

struct LibraryTouch
{
    double mVelocityToAmp;
    double mVelocityToFilter;
    int mBend;
    int mWheelDest;
    double mWheelAmount;
    int mPressureDest;
    double mPressureAmount;
};

// Vibrato at 5.5 Hz, the rate of the shared LFO (0.1..10 Hz).
constexpr double kLibraryVibratoHertz = 5.5;

void LibraryControl(PresetData& preset, const std::string& source, int dest, double amount)
{
    auto& values = preset.mParameterValues;
    values[source + "ControlDest"] = FactoryStep(dest, kControlDests);
    values[source + "ControlAmount"] = static_cast<float>((amount + 1.0) / 2.0);
    for (int zone = 1; zone <= 8; ++zone)
        values[source + "ControlEnableZone" + std::to_string(zone)] = FactoryStep(1, 2);
}

const char* LibraryDestName(int dest, double amount)
{
    switch (dest)
    {
    case kDestCutoff:
        return amount > 0.0 ? "opens the filter" : "darkens the sound";
    case kDestVibrato:
        return "adds vibrato";
    default:
        return "does nothing";
    }
}

void LibraryPlaying(PresetData& preset, const LibraryTouch& touch)
{
    auto& values = preset.mParameterValues;
    values["GlobalParams_VelVCAAmt"] = static_cast<float>(touch.mVelocityToAmp);
    if (touch.mVelocityToFilter > 0.0)
        values["GlobalParams_VelFilterAmt"] = static_cast<float>(touch.mVelocityToFilter);
    values["PitchWheelAmount"] = FactoryStep(touch.mBend, kBendSemitones);
    LibraryControl(preset, "ModWheel", touch.mWheelDest, touch.mWheelAmount);
    if (touch.mWheelDest == kDestVibrato || touch.mPressureDest == kDestVibrato)
        values["GlobalParams_LFORate"] = FactoryExponential(kLibraryVibratoHertz, 0.1, 10.0, 2.0);
    std::string info = std::string("Velocity sets the level") +
                       (touch.mVelocityToFilter > 0.0 ? " and the brightness" : "") +
                       "; the bend wheel spans " + std::to_string(touch.mBend) +
                       " semitones; the mod wheel " + LibraryDestName(touch.mWheelDest, touch.mWheelAmount);
    if (touch.mPressureDest != kDestNone)
    {
        LibraryControl(preset, "AfterTouch", touch.mPressureDest, touch.mPressureAmount);
        info += "; pressure ";
        info += LibraryDestName(touch.mPressureDest, touch.mPressureAmount);
    }
    const auto synced = values.find("FX1_Delay_MidiSync");
    const auto mix = values.find("FX1_Dry_Wet");
    if (synced != values.end() && synced->second > 0.5f && mix != values.end() && mix->second > 0.0f)
        info += "; the echoes follow the host's tempo";
    preset.mId.mComment = info + ".";
}

// Each preset's touch: struck and plucked sounds answer velocity most,
// held ones less; leads bend an octave; pressure deepens the vibrato of
// pads and leads.
constexpr LibraryTouch kStruck{0.8, 0.0, 2, kDestVibrato, 0.5, kDestNone, 0.0};
constexpr LibraryTouch kStruckFiltered{0.8, 0.3, 2, kDestVibrato, 0.5, kDestNone, 0.0};
constexpr LibraryTouch kHeld{0.6, 0.0, 2, kDestVibrato, 0.5, kDestNone, 0.0};
constexpr LibraryTouch kPad{0.6, 0.3, 2, kDestVibrato, 0.5, kDestVibrato, 0.5};
constexpr LibraryTouch kLead{0.6, 0.0, 12, kDestVibrato, 0.5, kDestVibrato, 0.5};
constexpr LibraryTouch kFilteredLead{0.6, 0.3, 12, kDestVibrato, 0.5, kDestVibrato, 0.5};
constexpr LibraryTouch kKit{0.8, 0.0, 2, kDestCutoff, -0.6, kDestNone, 0.0};
constexpr LibraryTouch kSweep{0.6, 0.3, 2, kDestCutoff, 0.6, kDestNone, 0.0};

struct LibraryTouchOf
{
    const char* mName;
    const LibraryTouch& mTouch;
};
const LibraryTouchOf kLibraryTouches[] = {
    {"Split Bass Lead", kHeld},
    {"Layered Organ", kHeld},
    {"Chorus Strings", kHeld},
    {"Arp Pulse", kStruck},
    {"Eight-Bit Saw", kStruckFiltered},
    {"Raw Pulse", kHeld},
    {"Thin Pulse", kHeld},
    {"Plucked Keys", kStruck},
    {"Electric Tines", kStruck},
    {"Mallets", kStruckFiltered},
    {"Drawbar Organ", kHeld},
    {"Harp Strings", kStruck},
    {"Warm Pad", kPad},
    {"String Machine", kHeld},
    {"Glass Pad", kPad},
    {"Eight-Bit Choir", kPad},
    {"Wind Pad", kPad},
    {"Saw Bass", kStruckFiltered},
    {"Square Bass", kStruckFiltered},
    {"Sub Bass", kStruckFiltered},
    {"Plucked Bass", kStruckFiltered},
    {"Square Lead", kLead},
    {"Pulse Lead", kFilteredLead},
    {"Vox Lead", kLead},
    {"Saw Square Lead", kFilteredLead},
    {"Machine Kit", kKit},
    {"Raw Kit", kKit},
    {"Echo Pluck", kStruck},
    {"Hall Pad", kPad},
    {"Noise Sweep", kSweep},
    {"Arp Pluck", kStruck},
    {"Arp Bass", kStruckFiltered},
    {"Arp Glass", kStruck},
};

void LibraryPlayAll(std::vector<PresetData>& presets)
{
    for (PresetData& preset : presets)
        for (const LibraryTouchOf& touch : kLibraryTouches)
            if (preset.mId.mName == touch.mName)
                LibraryPlaying(preset, touch.mTouch);
}

// The velocity the library's levels are measured at.
constexpr double kLibraryLevelVelocity = 100.0;

// How far below full velocity's level a note at the levelling velocity
// plays: the amplifier's gain falls linearly with velocity by the preset's
// "GlobalParams_VelVCAAmt" at velocity 0.
double LibraryVelocityDropDb(const PresetData& preset)
{
    const auto found = preset.mParameterValues.find("GlobalParams_VelVCAAmt");
    if (found == preset.mParameterValues.end())
        return 0.0;
    const double depth = static_cast<double>(found->second);
    return -20.0 * std::log10(1.0 - depth * (1.0 - kLibraryLevelVelocity / 127.0));
}

void LibraryLevelAll(std::vector<PresetData>& presets)
{
    for (PresetData& preset : presets)
    {
        double db = LibraryVelocityDropDb(preset);
        for (const LibraryLevelTrim& trim : kLibraryLevelTrims)
            if (preset.mId.mName == trim.mName)
                db += trim.mDb;
        if (db != 0.0)
            LibraryLevel(preset, db);
    }
}

// The banks of the library, in their order.
// Basics: the machine's waveforms, through its converter and raw.
void AddLibraryBasics(std::vector<PresetData>& presets, const LibraryVoice& plain)
{
    using namespace Samples;
    presets.push_back(LibraryOneZone("Basics", "Eight-Bit Saw", "Keys", "Classic Synth Keys", {"Lo-Fi"},
                                     {"Digital"}, kSaw8,
                                     {.mRelease = 0.15,
                                      .mCutoff = 3500.0,
                                      .mResonance = 0.25,
                                      .mEnvelopeAmount = 0.5,
                                      .mFilterDecay = 0.4,
                                      .mFilterSustain = 0.4}));
    presets.push_back(LibraryOneZone("Basics", "Raw Pulse", "Synth Lead", "Poly Lead", {"Lo-Fi", "Bright"},
                                     {"Digital"}, kPulse25, plain, kOwnFrames));
    presets.push_back(LibraryOneZone("Basics", "Thin Pulse", "Synth Lead", "Poly Lead", {"Bright"},
                                     {"Digital"}, kPulse12, {.mAttack = 0.02, .mRelease = 0.25}));
}

// Keys: the struck ones fade while held, the electric and plucked
// ones spread by their chorus or the echo.
void AddLibraryKeys(std::vector<PresetData>& presets, const LibraryVoice& plain, const LibraryVoice& struck)
{
    using namespace Samples;
    presets.push_back(LibraryOneZone("Keys", "Plucked Keys", "Keys", "Plucked Keys", {"Bright"},
                                     {"Percussive"}, kPluck, struck));
    PresetData tines =
        LibraryOneZone("Keys", "Electric Tines", "Electric Piano", "Tine Piano", {"Warm"}, {"Percussive"},
                       kEPiano, {.mDecay = 1.5, .mSustain = 0.5, .mRelease = 0.5});
    LibraryChorus(tines, 2.5, 0.25f, 0.5f);
    presets.push_back(tines);
    presets.push_back(
        LibraryOneZone("Keys", "Mallets", "Keys", "Plucked Keys", {"Warm"}, {"Percussive"}, kMallet,
                       {.mDecay = 0.6, .mSustain = 0.0, .mRelease = 0.3, .mCutoff = 5000.0}, kOwnFrames));
    // A fast sweep, as of a rotating speaker.
    PresetData organ = LibraryOneZone("Keys", "Drawbar Organ", "Organ", "Synth Organ", {"Warm"},
                                      {"Sustained"}, kOrgan, plain);
    LibraryChorus(organ, 1.5, 0.75f, 0.5f);
    presets.push_back(organ);
    PresetData harp = LibraryOneZone("Keys", "Harp Strings", "Strings", "Plucked Strings", {"Warm"},
                                     {"Acoustic"}, kHarp, {.mRelease = 0.8});
    LibraryChorus(harp, 2.0, 0.2f, 0.35f);
    harp.mParameterValues["FX2_Dry_Wet"] = 0.3f;
    presets.push_back(harp);
}

// Pads: slow attacks, long releases, each through its chorus.
void AddLibraryPads(std::vector<PresetData>& presets, const LibraryVoice& pad)
{
    using namespace Samples;
    PresetData warm = LibraryOneZone("Pads", "Warm Pad", "Pad", "Classic Synth Pad", {"Warm"}, {"Sustained"},
                                     kWarmPad, pad);
    LibraryChorus(warm, 4.0, 0.2f, 0.6f);
    presets.push_back(warm);
    PresetData strings = LibraryOneZone("Pads", "String Machine", "Strings", "String Ensemble", {"Warm"},
                                        {"Analog", "Sustained"}, kStrings, {.mAttack = 0.2, .mRelease = 0.8});
    LibraryChorus(strings, 5.0, 0.45f, 0.8f);
    presets.push_back(strings);
    PresetData glass = LibraryOneZone("Pads", "Glass Pad", "Pad", "Bright Pad", {"Bright"}, {"Evolving"},
                                      kGlass, pad, kOwnFrames);
    LibraryChorus(glass, 3.0, 0.15f, 0.5f);
    presets.push_back(glass);
    PresetData choir =
        LibraryOneZone("Pads", "Eight-Bit Choir", "Vocal", "Choir", {"Lo-Fi"}, {"Sustained"}, kChoir, pad);
    LibraryChorus(choir, 3.0, 0.3f, 0.6f);
    presets.push_back(choir);
    // The wind a breath under the glass, which carries the pitch.
    PresetData wind =
        LibraryLayer("Pads", "Wind Pad", "Pad", "Atmosphere", {"Dark"}, {"Evolving"}, kGlass, kWind, pad);
    wind.mParameterValues["KeyboardZone2_VCA_Amp"] = FactoryDecibels(kLibraryLayeredDb - 8.0);
    LibraryChorus(wind, 4.0, 0.1f, 0.5f);
    presets.push_back(wind);
}

// Basses: from A2 (and A1 for the sub), one octave below the leads.
void AddLibraryBasses(std::vector<PresetData>& presets, const LibraryVoice& bass)
{
    using namespace Samples;
    presets.push_back(LibraryOneZone("Basses", "Saw Bass", "Bass", "Digital Bass", {"Punchy"}, {"Digital"},
                                     kSawBass, bass));
    presets.push_back(LibraryOneZone("Basses", "Square Bass", "Bass", "Hard Bass", {"Punchy"}, {"Digital"},
                                     kSquareBass,
                                     {.mRelease = 0.1,
                                      .mCutoff = 900.0,
                                      .mResonance = 0.35,
                                      .mEnvelopeAmount = 0.6,
                                      .mFilterDecay = 0.2,
                                      .mFilterSustain = 0.2},
                                     kOwnFrames));
    presets.push_back(
        LibraryOneZone("Basses", "Sub Bass", "Bass", "Sub Bass", {"Dark"}, {"Sustained"}, kSubBass, bass));
    presets.push_back(LibraryOneZone("Basses", "Plucked Bass", "Bass", "Plucked Bass", {"Punchy"},
                                     {"Percussive"}, kPluckBass,
                                     {.mRelease = 0.1,
                                      .mCutoff = 1200.0,
                                      .mEnvelopeAmount = 0.5,
                                      .mFilterDecay = 0.25,
                                      .mFilterSustain = 0.0}));
}

// Leads.
void AddLibraryLeads(std::vector<PresetData>& presets)
{
    using namespace Samples;
    presets.push_back(LibraryOneZone("Leads", "Square Lead", "Synth Lead", "Solo Lead", {"Bright"},
                                     {"Digital"}, kSquare8, {.mRelease = 0.2}));
    PresetData pulseLead =
        LibraryOneZone("Leads", "Pulse Lead", "Synth Lead", "Hard Lead", {"Bright"}, {"Digital"}, kPulse12,
                       {.mRelease = 0.2,
                        .mCutoff = 1500.0,
                        .mResonance = 0.5,
                        .mEnvelopeAmount = 0.7,
                        .mFilterDecay = 0.35,
                        .mFilterSustain = 0.2},
                       kOwnFrames);
    LibraryPingPongDelay(pulseLead, 0.25f);
    LibrarySyncedDelay(pulseLead, kDelayEighths);
    presets.push_back(pulseLead);
    presets.push_back(LibraryOneZone("Leads", "Vox Lead", "Synth Lead", "Soft Lead", {"Warm"}, {"Sustained"},
                                     kVox, {.mAttack = 0.05, .mRelease = 0.3}));
    // The saw on the left of the square, each a little off centre.
    PresetData sawSquare = LibraryLayer("Leads", "Saw Square Lead", "Synth Lead", "Poly Lead", {"Bright"},
                                        {"Digital"}, kSaw8, kSquare8, {.mRelease = 0.2, .mCutoff = 6000.0});
    sawSquare.mParameterValues["KeyboardZone1_VCA_Pan"] = 0.3f;
    sawSquare.mParameterValues["KeyboardZone2_VCA_Pan"] = 0.7f;
    presets.push_back(sawSquare);
}

// Drums: one kit through the converter, bright, in a small room, its
// hats spread; one raw, tuned down and darker, dry.
void AddLibraryDrums(std::vector<PresetData>& presets)
{
    using namespace Samples;
    PresetData machineKit = LibraryKit("Machine Kit", kThroughConverter, {"Punchy"});
    machineKit.mParameterValues["KeyboardZone4_VCA_Pan"] = 0.35f;
    machineKit.mParameterValues["KeyboardZone5_VCA_Pan"] = 0.65f;
    machineKit.mParameterValues["FX2_Dry_Wet"] = 0.2f;
    presets.push_back(machineKit);
    PresetData rawKit = LibraryKit("Raw Kit", kOwnFrames, {"Lo-Fi"});
    LibraryShape(rawKit, {.mRelease = 0.3, .mCutoff = 3000.0});
    // Each hit three semitones down ("MasterTranspose" -24 .. +24 st).
    for (int zone = 1; zone <= 6; ++zone)
        rawKit.mParameterValues["KeyboardZone" + std::to_string(zone) + "_MasterTranspose"] =
            FactoryStep(24 - 3, 49);
    presets.push_back(rawKit);
}

// Effects: the global chain's delay, reverb and chorus turned up.
void AddLibraryEffects(std::vector<PresetData>& presets, const LibraryVoice& struck)
{
    using namespace Samples;
    PresetData echo = LibraryOneZone("Effects", "Echo Pluck", "Keys", "Plucked Keys", {"Bright"},
                                     {"Percussive"}, kPluck, struck);
    LibraryWideDelay(echo, 0.35f);
    LibrarySyncedDelay(echo, kDelayEighths);
    presets.push_back(echo);
    // A darker, slower pad deep in the reverb.
    PresetData hall = LibraryOneZone("Effects", "Hall Pad", "Pad", "Atmosphere", {"Warm"}, {"Sustained"},
                                     kWarmPad, {.mAttack = 0.8, .mRelease = 2.0, .mCutoff = 2500.0});
    hall.mParameterValues["FX2_Dry_Wet"] = 0.6f;
    hall.mParameterValues["FX2_Dattorro_Decay"] = 0.85f;
    presets.push_back(hall);
    PresetData sweep =
        LibraryOneZone("Effects", "Noise Sweep", "Sound Effects", "Noise", {"Dark"}, {"Evolving"}, kWhite,
                       {.mAttack = 0.3, .mRelease = 0.8, .mCutoff = 800.0, .mResonance = 0.4});
    sweep.mParameterValues["GlobalParams_LFOFilterAmt"] = 0.5f;
    sweep.mParameterValues["GlobalParams_LFORate"] = 0.3f;
    sweep.mParameterValues["FX2_Dry_Wet"] = 0.3f;
    presets.push_back(sweep);
}

// Arpeggios, stepping with the host's tempo.
void AddLibraryArpeggios(std::vector<PresetData>& presets, const LibraryVoice& struck)
{
    using namespace Samples;
    PresetData arpPluck = LibraryOneZone("Arpeggios", "Arp Pluck", "Sequence", "Arpeggio", {"Bright"},
                                         {"Percussive"}, kPluck, struck);
    LibraryArpeggio(arpPluck, 0, 2, kArpSixteenths);
    LibraryPingPongDelay(arpPluck, 0.25f);
    LibrarySyncedDelay(arpPluck, kDelaySixteenths);
    presets.push_back(arpPluck);
    // A plucked sequence bass, up and down over two octaves.
    PresetData arpBass =
        LibraryOneZone("Arpeggios", "Arp Bass", "Sequence", "Arpeggio", {"Punchy"}, {"Digital"}, kSawBass,
                       {.mDecay = 0.25,
                        .mSustain = 0.3,
                        .mRelease = 0.08,
                        .mCutoff = 700.0,
                        .mResonance = 0.3,
                        .mEnvelopeAmount = 0.6,
                        .mFilterDecay = 0.15,
                        .mFilterSustain = 0.0});
    LibraryArpeggio(arpBass, 5, 2, kArpSixteenths);
    presets.push_back(arpBass);
    PresetData arpGlass = LibraryOneZone("Arpeggios", "Arp Glass", "Sequence", "Arpeggio", {"Bright"},
                                         {"Evolving"}, kGlass, {.mRelease = 0.5});
    LibraryArpeggio(arpGlass, 2, 3, kArpTripletEighths);
    LibraryChorus(arpGlass, 3.0, 0.2f, 0.4f);
    arpGlass.mParameterValues["FX2_Dry_Wet"] = 0.3f;
    presets.push_back(arpGlass);
}

} // namespace

PresetData FactoryContent::MakeInitPreset()
{
    // The starting point of a new sound.
    PresetData preset = FactoryShowcasePreset("Basics", "Init", "Custom");
    preset.mId.mSubtype = "Init";
    preset.mId.mComment =
        "One saw over the whole keyboard, the effects dry: a starting point for a new sound.";
    FactoryZone(preset, 1, 0, 127, "Saw.wav", kFactoryZoneLevel);
    for (int zone = 2; zone <= 8; ++zone)
        FactoryIdleZone(preset, zone);
    FactoryVoice(preset, kFactoryShortRelease);
    FactoryEffects(preset);
    return preset;
}

std::vector<PresetData> FactoryContent::MakeShowcasePresets()
{
    std::vector<PresetData> presets;

    // Bass below middle C, lead above: two zones split at note 60.
    PresetData split = FactoryShowcasePreset("Basics", "Split Bass Lead", "Synth Lead");
    split.mId.mSubtype = "Solo Lead";
    FactoryZone(split, 1, 0, 59, "Saw.wav", kFactoryZoneLevel);
    FactoryZone(split, 2, 60, 127, "Square.wav", kFactoryZoneLevel);
    FactoryVoice(split, kFactoryMediumRelease);
    FactoryEffects(split);
    presets.push_back(split);

    // Two zones over the whole keyboard sounding together.
    PresetData layer = FactoryShowcasePreset("Basics", "Layered Organ", "Organ");
    layer.mId.mSubtype = "Synth Organ";
    FactoryZone(layer, 1, 0, 127, "Sine.wav", kFactoryLayeredZoneLevel);
    FactoryZone(layer, 2, 0, 127, "Triangle.wav", kFactoryLayeredZoneLevel);
    FactoryVoice(layer, kFactoryShortRelease);
    FactoryEffects(layer);
    presets.push_back(layer);

    // Zone 1 through its chorus, mostly wet, with a long release.
    PresetData chorus = FactoryShowcasePreset("Effects", "Chorus Strings", "Strings");
    chorus.mId.mSubtype = "String Ensemble";
    FactoryZone(chorus, 1, 0, 127, "Saw.wav", kFactoryZoneLevel);
    FactoryVoice(chorus, kFactoryLongRelease);
    FactoryEffects(chorus);
    LibraryChorus(chorus, 3.5, 0.3f, 0.7f);
    presets.push_back(chorus);

    // The arpeggiator on, up and down over two octaves. The synth's own
    // arpeggiator records (on/off, pattern, octaves) set the arpeggiator's
    // switches whenever they are applied, so the preset names both.
    PresetData arp = FactoryShowcasePreset("Arpeggios", "Arp Pulse", "Sequence");
    arp.mId.mSubtype = "Arpeggio";
    FactoryZone(arp, 1, 0, 127, "Square.wav", kFactoryZoneLevel);
    FactoryVoice(arp, kFactoryShortRelease);
    FactoryEffects(arp);
    // Eighth notes of the host's tempo.
    LibraryArpeggio(arp, 2, 2, kArpEighths);
    presets.push_back(arp);
    LibraryPlayAll(presets);
    LibraryLevelAll(presets);
    return presets;
}

std::vector<PresetData> FactoryContent::MakeLibraryPresets()
{
    std::vector<PresetData> presets;
    const LibraryVoice plain;
    const LibraryVoice struck{.mRelease = 0.4};
    const LibraryVoice pad{.mAttack = 0.35, .mRelease = 1.2, .mCutoff = 6000.0};
    const LibraryVoice bass{.mRelease = 0.1, .mCutoff = 2500.0};

    AddLibraryBasics(presets, plain);
    AddLibraryKeys(presets, plain, struck);
    AddLibraryPads(presets, pad);
    AddLibraryBasses(presets, bass);
    AddLibraryLeads(presets);
    AddLibraryDrums(presets);
    AddLibraryEffects(presets, struck);
    AddLibraryArpeggios(presets, struck);
    LibraryPlayAll(presets);
    LibraryLevelAll(presets);
    return presets;
}

std::vector<PresetData> FactoryContent::MakeFactoryPresets()
{
    std::vector<PresetData> presets{MakeInitPreset()};
    for (std::vector<PresetData> part : {MakeShowcasePresets(), MakeLibraryPresets()})
        for (PresetData& preset : part)
            presets.push_back(std::move(preset));
    return presets;
}

std::vector<std::string> FactoryContent::MakeFeaturedPresetPaths()
{
    // The showcase first, then one preset of each pack the library adds.
    return {"/Tavorin/Factory/Basics/Layered Organ",   "/Tavorin/Factory/Arpeggios/Arp Pulse",
            "/Tavorin/Factory/Effects/Chorus Strings", "/Tavorin/Factory/Basics/Split Bass Lead",
            "/Tavorin/Factory/Keys/Electric Tines",    "/Tavorin/Factory/Pads/Warm Pad",
            "/Tavorin/Factory/Basses/Saw Bass",        "/Tavorin/Factory/Leads/Square Lead",
            "/Tavorin/Factory/Drums/Machine Kit"};
}

std::string FactoryContent::MakeFeaturedListText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!-- The featured presets of the product, in the order the browser shows\n"
                       "     them: each path lies below the presets root and begins with \"/\". -->\n"
                       "<rootnode>\n";
    for (const std::string& path : MakeFeaturedPresetPaths())
        text += "  <item path=\"" + path + "\"/>\n";
    return text + "</rootnode>\n";
}

bool FactoryContent::LoadInitPreset(PresetData& out)
{
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile(kInitPresetResource, path, true))
    {
        GetLogger().Log("preset", CLog::Error, "The factory preset ", kInitPresetResource,
                        " is missing from the resources");
        return false;
    }
    PresetData read;
    // The reader resolves the factory sample paths.
    if (!IPresetManager::ReadPresetFile(path, read, false, true))
        return false;
    out = std::move(read);
    return true;
}

void FactoryContent::ResolveFactorySamplePaths(PresetData& preset)
{
    constexpr std::string_view folder = kFactorySamplesFolder;
    std::vector<std::pair<std::string, std::string>> recordsToAdd;
    for (auto& [name, value] : preset.mStringValues)
    {
        if (!FactoryEndsWithSamplePath(name))
            continue;
        // An older preset names a shipped sample by its whole path in the
        // bundle that saved it, which may be gone or another version: the
        // part from the resources' factory folder on names it here.
        std::string named = value;
        if (!value.empty() && value.front() == '/')
        {
            const std::size_t at = value.rfind(std::string(kBundleResourcesFolder) + kFactorySamplesFolder);
            if (at == std::string::npos)
                continue;
            named = value.substr(at + kBundleResourcesFolder.size());
        }
        if (named.compare(0, folder.size(), folder) != 0)
            continue;
        // Only a bank and a file, or a file alone, each one path element:
        // nothing stored in a preset may reach outside the resources.
        const std::string rest = named.substr(folder.size());
        const std::size_t slash = rest.find('/');
        const std::string bank = slash == std::string::npos ? std::string() : rest.substr(0, slash);
        const std::string file = slash == std::string::npos ? rest : rest.substr(slash + 1);
        if (!FactoryIsOnePathElement(file) || (slash != std::string::npos && !FactoryIsOnePathElement(bank)))
            continue;
        const std::string resource =
            slash == std::string::npos ? std::string(folder) + kWaveformsBank + "/" + file : named;
        std::string found;
        if (!CSingleton<Resources>::GetInstance()->FindFile(resource, found, true))
            continue;
        value = found;
        // The samples manager plays what a zone's sample record names and
        // clears a path that no record backs, so a factory preset that
        // names only the path gets the record of the file it now names.
        const std::string record = name.substr(0, name.size() - kSamplePathSuffixLength) + "_UserSample";
        if (preset.mStringValues.count(record) == 0)
            recordsToAdd.emplace_back(record, ISamplesManager::AudioSample(found, 0, -1).Serialize());
    }
    for (auto& [record, stored] : recordsToAdd)
        preset.mStringValues.emplace(std::move(record), std::move(stored));
}

} // namespace Velkaro::JuceVelkaroLib
