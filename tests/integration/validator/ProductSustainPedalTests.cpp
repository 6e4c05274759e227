// A host's sustain pedal (controller 64, sent as the parameter the plug-in
// maps it to) held while notes play: heard through the VST3 entry of the
// built binary, by the level of each note's fundamental.
#include "HeardNotes.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Velkaro::PluginChecks::HeardNotes;
using namespace Steinberg;

struct SPedalCase
{
    const char* mName;
    std::vector<Vst::Event> mKeys;
    double mPedalDown;
    double mPedalUp;
    std::vector<SHeard> mHeard;
};

// Every key goes down at the start; the pedal goes down before any key is
// let go. A key let go while the pedal is down sounds on until the pedal is
// lifted; one still down when the pedal is lifted sounds on until its own
// note-off; one pressed and let go while the pedal is down is held as well.
TEST(ProductSustainPedal, KeysLetGoWhileThePedalIsDownSoundUntilItIsLifted)
{
    const std::set<int> all = {kLow, kMid, kHigh};
    const SPedalCase cases[] = {
        {"every key let go under the pedal",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOn(kHigh, 0.8f, 0), NoteOff(kLow, Frame(0.3)),
          NoteOff(kMid, Frame(0.3)), NoteOff(kHigh, Frame(0.3))},
         0.1,
         0.8,
         {{0.15, 0.28, all}, {0.4, 0.78, all}, {0.9, 1.18, {}}}},
        {"one key still down when the pedal is lifted",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOn(kHigh, 0.8f, 0), NoteOff(kLow, Frame(0.3)),
          NoteOff(kMid, Frame(0.3)), NoteOff(kHigh, Frame(1.0))},
         0.1,
         0.6,
         {{0.15, 0.28, all}, {0.35, 0.58, all}, {0.7, 0.98, {kHigh}}, {1.1, 1.18, {}}}},
        {"a key pressed and let go under the pedal",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, Frame(0.2)), NoteOff(kMid, Frame(0.3)),
          NoteOff(kLow, Frame(0.9))},
         0.1,
         0.6,
         {{0.02, 0.1, {kLow}}, {0.35, 0.58, {kLow, kMid}}, {0.7, 0.88, {kLow}}, {1.0, 1.18, {}}}},
        {"no pedal: each key ends at its note-off",
         {NoteOn(kLow, 0.8f, 0), NoteOn(kMid, 0.8f, 0), NoteOff(kLow, Frame(0.3)), NoteOff(kMid, Frame(0.6))},
         -1.0,
         -1.0,
         {{0.1, 0.28, {kLow, kMid}}, {0.4, 0.58, {kMid}}, {0.7, 1.18, {}}}},
    };
    for (const SPedalCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        // A short release, so that a note let go is silent a moment later.
        Edit(instance, {{"Global Amp Env Release", 0.02}});
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping);
        Vst::ParamID pedal = Vst::kNoParamId;
        ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, Vst::kCtrlSustainOnOff, pedal), kResultOk);
        std::vector<CVst3Instance::SParamPoint> points;
        if (c.mPedalDown >= 0.0)
            points = {{pedal, Frame(c.mPedalDown), 1.0}, {pedal, Frame(c.mPedalUp), 0.0}};
        const SStereo out = instance.Render(Frame(1.2), kBlock, c.mKeys, points);
        ExpectHeard(out.mLeft, c.mHeard);
    }
}

} // namespace
