/*
 * Builds each oscillator module on its own and compares its parameter names, index by index, with
 * a fixed list. NamesCases supplies the factories and expected words, and the single test walks
 * through them. Position counts as well as spelling, so inserting, reordering or renaming a
 * parameter makes the test fail.
 */
#include "dsplib/generators/ModOsc.h"
#include "dsplib/oscillators/HarmonicOsc.h"
#include "dsplib/oscillators/PolyBlepPhaseGen.h"
#include "dsplib/oscillators/PolyBlepPostFilter.h"
#include "dsplib/oscillators/PolyBlepSaw.h"
#include "dsplib/oscillators/PolyBlepSine.h"
#include "dsplib/oscillators/PolyBlepSquare.h"
#include "dsplib/oscillators/PolyBlepTriangle.h"
#include "dsplib/oscillators/SubOsc.h"
#include "dsplib/oscillators/Unison.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// The library oscillators are not placed in the engine's module tree, so no
// engine-wide parameter listing holds their names: a preset or a host that
// addresses them by name relies on these exact words.
struct NamesCase
{
    std::string prefix; // module name and "_"
    // Construction is deferred until the test reaches the case, and the result is handed over as
    // an owned Module, so one loop can treat all the classes alike.
    std::function<std::unique_ptr<Module>()> make;
    // In index order: entry i is compared with GetParameterName(i).
    std::vector<std::string> names;
};

std::vector<NamesCase> NamesCases()
{
    // Shared by the square and triangle cases, so a change here alters what both expect. Case
    // matters: these two use "on", while PolyBlepSine uses "On".
    const std::vector<std::string> withWidth = {"on",         "HSSlave", "HSPhase0", "AAOn",
                                                "PulseWidth", "PWMOn",   "FMOn"};
    // Where a name is passed to the constructor, the prefix must repeat it: SubOsc("Sub") goes
    // with "Sub_". A new parameter has to be entered at the position where the module reports it.
    return {
        {"Sub_",
         [] { return std::make_unique<SubOsc>("Sub"); },
         {"Freq", "Coarse", "Quantize", "Scale", "Fine", "Waveform", "PW", "MasterTuneFactor", "KeyTrack",
          "Volume"}},
        {"PolyBlepPhaseGen_",
         [] { return std::make_unique<PolyBlepPhaseGen>(); },
         {"on", "frequency", "Phase0", "HSMaster", "HSSlave", "HSPhase0", "FMOn"}},
        {"PolyBlepSine_",
         [] { return std::make_unique<PolyBlepSine>(); },
         {"On", "HSSlave", "HSPhase0", "AAOn", "FMOn"}},
        {"PolyBlepSaw_",
         [] { return std::make_unique<PolyBlepSaw>(); },
         {"on", "HSSlave", "HSPhase0", "AAOn", "FMOn"}},
        {"PolyBlepSquare_", [] { return std::make_unique<PolyBlepSquare>(); }, withWidth},
        {"PolyBlepTriangle_", [] { return std::make_unique<PolyBlepTriangle>(); }, withWidth},
        {"PolyBlepPostFilter_", [] { return std::make_unique<PolyBlepPostFilter>(); }, {"On"}},
        {"Mod_",
         [] { return std::make_unique<ModOsc>("Mod"); },
         {"Freq", "Semitone", "Finetune", "Phase", "Waveform", "HardSyncMaster"}},
        {"Unison_",
         [] { return std::make_unique<Unison>(8); },
         {"Mode", "Voices", "Detune", "Stereo", "Chord", "Mix", "On"}},
        {"HarmonicOsc_",
         [] { return std::make_unique<HarmonicOsc>(); },
         {"HarmNb",
          "Limit",
          "AmpSmoother",
          "Tilt",
          "TiltOffset",
          "OddEven",
          "FormSection",
          "FormDepth",
          "FormAB",
          "FormA",
          "FormB",
          "HiPassOn",
          "LoPassOn",
          "Ratio",
          "FM",
          "SelEffect",
          "ClusterSelect",
          "ClusterWindow",
          "ClusterSize",
          "ClusterDW",
          "PartialSelect",
          "PartialWindow",
          "ParSeFM",
          "ParSeGain",
          "ShepSelect",
          "ShepWindow",
          "ShepPhi",
          "ShepGain",
          "SelStereo",
          "StereoOdd",
          "StereoEven",
          "StereoRndDepth",
          "StereoRndRate",
          "StereoPerDepth",
          "StereoPeriods",
          "Volume",
          "ModOscVolume",
          "ModOscWf",
          "ModOscTuningMode",
          "ModOscCoarse",
          "ModOscFreq",
          "ModOscFine",
          "Freq",
          "Coarse",
          "Fine",
          "Quantize",
          "Scale",
          "KeyTrack",
          "MasterTuneFactor"}},
    };
}

TEST(OscillatorParameterNames, AreTheModuleNameAndTheParameterNames)
{
    for (const NamesCase& c : NamesCases())
    {
        const std::unique_ptr<Module> module = c.make();
        // Checked before any name is read, so the loop stays within the module's own range and an
        // additional parameter at the end is noticed. A mismatch ends the whole test, leaving
        // later modules unchecked, whereas a wrong name is reported and the loop goes on.
        ASSERT_EQ(module->GetParameterCount(), c.names.size()) << c.prefix;
        // For the first case, index 0 must read "Sub_Freq" and index 9 "Sub_Volume".
        for (uint32_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(module->GetParameterName(i), c.prefix + c.names[i]) << c.prefix << i;
    }
}

} // namespace
} // namespace Velkaro::dsp
