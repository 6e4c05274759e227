// ctest-labels: tsan
// Which notes still sound after a MIDI sequence: the whole engine (sustain
// pedal, arpeggiator, zone voices) over one zone playing a looped tone with
// full sustain and a 1 ms release, driven through the processor interface.
#include "ToneEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;
namespace Own = Velkaro::Processor::SynthOwnParameters;

// Peak of the last 10 ms below this: nothing sounds.
constexpr float kSilent = 1e-4f;
// One voice of the tone stays far above this.
constexpr float kSounding = 1e-2f;

constexpr uint32_t kSustainIndex = Zam::kMemberParameterCount + Own::kSustain;
constexpr uint32_t kAllNotesOffIndex = Zam::kMemberParameterCount + Own::kAllNotesOff;

// Steps, each run as one engine block unless it says otherwise:
//   "on C N" / "off C N"  note-on (velocity 100) or note-off, channel C
//   "cc C N V"            controller N on channel C
//   "set I V"             flat record I to V (applies with the next step)
//   "pedal V"             the sustain record to V
//   "allnotesoff"         the All Notes Off record pulsed 1 then 0, as the plug-in sends it
//   "many C0 C1 ON|OFF"   one note event for each of keys 36..95 on each of
//                         channels C0..C1, at most 100 per block, in
//                         ascending order (ON) or descending (OFF)
//   "wait S"              S seconds of blocks
//   "sounding" / "silent" after 50 ms more, the last 10 ms of output must show
//                         at least one voice, or nothing
struct Sequence
{
    const char* name;
    const char* steps;
};

const Sequence kSequences[] = {
    {"TwoNoteOnsOnOneKeyThenOneNoteOff", "on 0 60 wait 0.1 on 0 60 wait 0.1 sounding off 0 60 silent"},
    {"SameKeyOnTwoChannelsEndsOneAtATime",
     "on 0 60 on 1 60 wait 0.1 off 1 60 sounding off 1 60 sounding off 0 60 silent"},
    {"SameKeyOnTwoChannelsStruckTwiceEach",
     "on 0 60 on 1 60 on 1 60 wait 0.1 off 1 60 sounding off 0 60 silent"},
    {"AllNotesOffControllerReleasesTheKeysOfItsChannel",
     "on 0 60 on 0 64 on 3 67 wait 0.1 cc 0 123 0 sounding cc 3 123 0 silent"},
    {"AllNotesOffRecordReleasesEveryKey", "on 0 60 on 0 64 on 3 67 wait 0.1 allnotesoff silent"},
    {"AllNotesOffSparesKeysStruckAfterIt",
     "on 0 60 wait 0.1 allnotesoff on 0 64 wait 0.1 sounding off 0 64 silent"},
    {"AllNotesOffUnderThePedalWaitsForItToRise",
     "pedal 1 on 0 60 on 0 64 wait 0.1 cc 0 123 0 sounding allnotesoff sounding pedal 0 silent"},
    {"PedalHoldsAKeyStruckTwiceUntilItRises",
     "pedal 1 on 0 60 off 0 60 on 0 60 off 0 60 wait 0.1 sounding pedal 0 silent"},
    {"KeyStruckAgainUnderThePedalSoundsOnAfterIt",
     "pedal 1 on 0 60 off 0 60 on 0 60 wait 0.1 pedal 0 sounding off 0 60 silent"},
    {"PedalHoldsThreeHundredSixtyKeysReleasedNewestFirst",
     "pedal 1 many 0 5 ON wait 0.1 many 0 5 OFF wait 0.1 sounding pedal 0 wait 0.2 silent"},
    // 12591 "ArpSeq_ArpSeqMode" (the arpeggiator on), 38 "ArpSeq_AllowDuplicatedNotes".
    {"ArpeggiatorWithDuplicatesTwoNoteOnsOnOneKeyThenOneNoteOff",
     "set 12591 1 set 38 1 on 0 60 wait 0.2 on 0 60 wait 0.2 sounding off 0 60 wait 0.5 silent"},
};

class NoteRelease : public ::testing::TestWithParam<Sequence>
{
};

TEST_P(NoteRelease, LeavesExactlyTheNotesStillHeld)
{
    ToneEngine engine;
    ASSERT_TRUE(engine.Load());
    engine.Render(0.1);
    ASSERT_LT(engine.RecentPeak(), kSilent) << "the engine sounds before any note";

    std::istringstream in(GetParam().steps);
    std::string word;
    int check = 0;
    while (in >> word)
    {
        int a = 0;
        int b = 0;
        int c = 0;
        double seconds = 0.0;
        float value = 0.0f;
        if (word == "on" && in >> a >> b)
            engine.Midi(static_cast<uint8_t>(0x90 | a), static_cast<uint8_t>(b), 100);
        else if (word == "off" && in >> a >> b)
            engine.Midi(static_cast<uint8_t>(0x80 | a), static_cast<uint8_t>(b), 0);
        else if (word == "cc" && in >> a >> b >> c)
            engine.Midi(static_cast<uint8_t>(0xB0 | a), static_cast<uint8_t>(b), static_cast<uint8_t>(c));
        else if (word == "set" && in >> a >> value)
        {
            engine.Set(static_cast<uint32_t>(a), value);
            continue;
        }
        else if (word == "pedal" && in >> value)
            engine.Set(kSustainIndex, value);
        else if (word == "allnotesoff")
        {
            engine.Set(kAllNotesOffIndex, 1.0f);
            engine.Set(kAllNotesOffIndex, 0.0f);
        }
        else if (word == "many" && in >> a >> b >> word)
        {
            const bool on = word == "ON";
            std::vector<int> keys;
            for (int channel = a; channel <= b; ++channel)
                for (int note = 36; note < 96; ++note)
                    keys.push_back(channel * 128 + note);
            if (!on)
                std::reverse(keys.begin(), keys.end());
            for (std::size_t i = 0; i < keys.size(); ++i)
            {
                const auto status = static_cast<uint8_t>((on ? 0x90 : 0x80) | (keys[i] / 128));
                engine.Midi(status, static_cast<uint8_t>(keys[i] % 128), on ? 100 : 0);
                if (i % 100 == 99)
                    engine.Block();
            }
        }
        else if (word == "wait" && in >> seconds)
        {
            engine.Render(seconds);
            continue;
        }
        else if (word == "sounding" || word == "silent")
        {
            engine.Render(0.05);
            ++check;
            if (word == "sounding")
                EXPECT_GT(engine.RecentPeak(), kSounding)
                    << "check " << check << ": the held notes went silent";
            else
                EXPECT_LT(engine.RecentPeak(), kSilent) << "check " << check << ": a note hangs";
            continue;
        }
        else
        {
            FAIL() << "bad step " << word;
        }
        engine.Block();
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, NoteRelease, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.name; });

} // namespace
