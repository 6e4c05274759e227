#pragma once

#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib
{

// The content the product ships in its resources folder: the factory sample
// set (synthesised by scripts/make-factory-samples.py) and the "Init"
// factory preset, which plays zone 1 with a factory sample over the whole
// keyboard and velocity range. Every parameter the preset does not name
// takes its default from the processor contents file when it is applied.
//
// Layout inside the resources folder (Samples is the sample browser's root,
// Factory its factory family, one folder per bank):
//   Samples/Factory/Waveforms/Saw.wav, Square.wav, Triangle.wav, Sine.wav
//     (and the machine's 8-bit waveforms beside them)
//   Samples/Factory/Plucks, Pads, Basses, Noise, Drums/...
//   Presets/Tavorin/Factory/<pack>/<name>
//   Presets/Tavorin/presets.featured.xml
// Sample paths inside factory presets are relative to the resources folder
// ("Samples/Factory/Waveforms/Saw.wav"); ResolveFactorySamplePaths makes them
// absolute before a preset reaches the engine, which opens paths as given.
// Presets saved before the waveforms had their bank name the file directly
// in the family folder ("Samples/Factory/Saw.wav"); those still resolve.
// Older presets that name a shipped sample by its whole path in the bundle
// that saved them play this bundle's copy of it.
class FactoryContent
{
public:
    static constexpr char kInitPresetResource[] = "Presets/Tavorin/Factory/Basics/Init";
    static constexpr char kFactorySamplesFolder[] = "Samples/Factory/";
    static constexpr char kWaveformsBank[] = "Waveforms";
    static constexpr char kInitSampleResource[] = "Samples/Factory/Waveforms/Saw.wav";
    static constexpr char kZone1SamplePathParameter[] = "KeyboardZone1_SamplePath";

    static constexpr char kShowcaseBundleResource[] = "Bundles/Showcase.bundle";
    // The sound designer every factory preset names.
    static constexpr char kFactoryDesigner[] = "Tavorin";

    // The factory presets beyond Init that show what the engine does: zones
    // split and layered over the keyboard, a zone effect, the arpeggiator.
    // Each lies at Presets/Tavorin/Factory/<pack>/<name>.
    static std::vector<PresetData> MakeShowcasePresets();

    // The factory library beyond Init and the showcase, pack by pack
    // (Basics, Keys, Pads, Basses, Leads, Drums, Effects, Arpeggios): each
    // preset with its type, subtype and characteristics, playing the
    // machine's 8-bit samples (through its converter or as their own
    // frames), gain-staged so that a four-note chord at velocity 100 stays
    // below full scale.
    static std::vector<PresetData> MakeLibraryPresets();

    // Every factory preset the resources hold: Init, the showcase, the
    // library.
    static std::vector<PresetData> MakeFactoryPresets();

    // The featured list ("presets.featured.xml" beside the factory folder):
    // the presets' paths below the presets root, and the file's text.
    static std::vector<std::string> MakeFeaturedPresetPaths();
    static std::string MakeFeaturedListText();
    static constexpr char kFeaturedListResource[] = "Presets/Tavorin/presets.featured.xml";

    // The Init preset as the product defines it (written into the resources
    // by the archive writer, and checked against this by a test).
    static PresetData MakeInitPreset();

    // Reads the Init preset from the resources folder and resolves its
    // sample paths; false, with out untouched, when it is missing or damaged.
    static bool LoadInitPreset(PresetData& out);

    // Replaces every "..._SamplePath" text value that names a file of a
    // factory bank ("Samples/Factory/<bank>/<file>") by its absolute path in
    // the resources folder, when the file is there; a file named directly in
    // the family folder is looked for in the waveforms bank. A whole path
    // into some bundle's resources (".../Resources/Samples/Factory/...", an
    // older preset's, saved where that bundle was installed) names the file
    // by its part from "Samples/Factory/" on. A resolved
    // path without its "..._UserSample" record gets one that names the file
    // (absolute, no table). Other values are left as they are.
    static void ResolveFactorySamplePaths(PresetData& preset);
};

} // namespace Velkaro::JuceVelkaroLib
