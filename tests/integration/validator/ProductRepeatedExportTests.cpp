// One session exported again and again renders the same samples, whatever
// way the host came to the export and however long it waited before it: set
// up offline from the start, or after idle real-time blocks (no notes, the
// transport standing, as a host processes while a session sits open) and
// then offline block by block, or after the processing is switched off and
// on, or a second export of the instance that exported already, with the
// export's blocks cut as the idle ones were or otherwise, from the song's
// start or rolling ahead of it, the musical position exact or rounded to the
// host's ticks. Sounds
// through a chorus in a global or a zone slot, factory presets with
// modulated effects and an arpeggio, and automation of the master volume
// and a slot's mix; each export is held to the first, sample for sample.
#include "BundleHost.h"
#include "ParameterTitles.h"
#include "ProgramParam.h"

#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr int kBlock = 512;

std::string Text(const Vst::TChar* text)
{
    std::string result;
    for (const Vst::TChar* c = text; *c != 0; ++c)
        result += static_cast<char>(*c);
    return result;
}

// The index of the factory program whose name starts with `name` in the
// host's program menu; -1 when there is none.
int ProgramIndexOf(CVst3Instance& instance, const std::string& name)
{
    FUnknownPtr<Vst::IUnitInfo> units(instance.Controller());
    if (!units || units->getProgramListCount() <= 0)
        return -1;
    Vst::ProgramListInfo list{};
    if (units->getProgramListInfo(0, list) != kResultOk)
        return -1;
    for (int32 i = 0; i < list.programCount; ++i)
    {
        Vst::String128 title{};
        if (units->getProgramName(list.id, i, title) == kResultOk && Text(title).rfind(name, 0) == 0)
            return i;
    }
    return -1;
}

// The normalised value of the choice shown as `shown` of a stepped
// parameter; -1 when it offers none.
double ChoiceValue(CVst3Instance& instance, Vst::ParamID id, const std::string& shown)
{
    for (const Vst::ParameterInfo& info : instance.Parameters())
    {
        if (info.id != id || info.stepCount <= 0)
            continue;
        for (int32 step = 0; step <= info.stepCount; ++step)
        {
            const double value = static_cast<double>(step) / info.stepCount;
            Vst::String128 text{};
            if (instance.Controller()->getParamStringByValue(id, value, text) == kResultOk &&
                Text(text) == shown)
                return value;
        }
    }
    return -1.0;
}

// A session's state: a factory program chosen from the host's list (none
// when empty), then values set by title (a choice by its shown text).
struct SSetting
{
    const char* mTitle;
    double mValue;
    const char* mChoice;
};

struct SState
{
    std::vector<char> mBytes;
    // Values the controller reads once it has taken the state in.
    std::vector<std::pair<Vst::ParamID, double>> mReadBack;
};

SState SessionState(double rate, const std::string& program, const std::vector<SSetting>& settings)
{
    SState state;
    CVst3Instance source;
    EXPECT_TRUE(source.IsValid());
    EXPECT_TRUE(source.Start(rate, kBlock, Vst::kOffline));
    if (!program.empty())
    {
        const int index = ProgramIndexOf(source, program);
        EXPECT_GE(index, 0) << "no factory program " << program;
        const SProgramParam param = ProgramParamOf(source);
        // An offline block waits for the load.
        source.Render(kBlock, kBlock, {}, {{param.mId, 0, param.ValueOf(index)}});
        EXPECT_NEAR(source.Controller()->getParamNormalized(param.mId), param.ValueOf(index), 1e-6)
            << program << " is not chosen";
        state.mReadBack.emplace_back(param.mId, param.ValueOf(index));
    }
    for (const SSetting& setting : settings)
    {
        const Vst::ParamID id = IdOfTitle(source, setting.mTitle);
        double value = setting.mValue;
        if (setting.mChoice != nullptr)
        {
            value = ChoiceValue(source, id, setting.mChoice);
            EXPECT_GE(value, 0.0) << setting.mTitle << " offers no " << setting.mChoice;
        }
        source.Controller()->setParamNormalized(id, value);
        source.Flush({{id, 0, value}});
        state.mReadBack.emplace_back(id, value);
    }
    source.Render(kBlock, kBlock, {});
    // As the source reads them once set (a choice may move another value).
    for (auto& [id, value] : state.mReadBack)
        value = source.Controller()->getParamNormalized(id);
    state.mBytes = source.GetState();
    return state;
}

// What a session plays: its state, its MIDI and its automation (points by
// parameter title).
struct SAutomationPoint
{
    const char* mTitle;
    int mFrame;
    double mValue;
};

struct SSession
{
    const char* mName;
    std::string mProgram;
    std::vector<SSetting> mSettings;
    std::vector<int> mPitches;
    std::vector<SAutomationPoint> mAutomation;
    double mRate = 48000.0;
};

// How the host came to the export.
enum class EPath
{
    kOfflineFromSetUp,           // the reference
    kIdleThenOfflineByBlock,     // idle real-time blocks, then offline block by block
    kIdleThenSetUpOffline,       // idle real-time blocks, processing off, set up offline
    kIdleProcessingToggled,      // idle, setProcessing off and on, then offline by block
    kIdleReactivated,            // idle, processing and activation off and on, offline by block
    kIdleWhileMessageThreadRuns, // idle until the message thread served a state load
    kSecondExportAfterIdle,      // exported once, idle, exported again
    kRealTimeRoll,               // idle real-time blocks, then the export in real time
    kSecondRealTimeExport,       // exported in real time, idle, exported again
    kStateSetWhileIdle,          // the state set while real-time blocks run
    kValuesSentAgainWhileIdle,   // idle, then every value the controller reads sent again
};

struct SWait
{
    const char* mName;
    EPath mPath;
    int mIdleBlocks;
    int mCopyLag = 0; // blocks after which the controller hears what a block sent
    // How the host cuts the export: its blocks, and a shorter first one (0:
    // a whole block), as a host cuts its first rolling cycle where its
    // position count left it.
    int mExportBlock = kBlock;
    int mFirstBlock = 0;
    // Each block also sends every automated line's value at its first and
    // last frames, as a host that plays its lines sample-accurately does:
    // then where the blocks fall leaves the line as it is, so exports cut
    // otherwise are held to a reference that sends the lines so too.
    bool mLineEnds = false;
    // The export's blocks come at real time, so the plug-in's message
    // thread runs its ticks between them.
    bool mPaced = false;
    // Frames the host rolls ahead of the song before it (as one that
    // compensates the plug-in's latency does); they are left out.
    int mPreRoll = 0;
    // The host's musical position is rounded to this many ticks a quarter
    // (0: exact), as a host that counts its time in ticks reports it.
    int mMusicTicks = 0;
};

const SWait kWaits[] = {
    {"offline from the set-up", EPath::kOfflineFromSetUp, 0, 0},
    {"offline from the set-up, the controller told a block late", EPath::kOfflineFromSetUp, 0, 1},
    {"offline from the set-up, the controller told 3 blocks late", EPath::kOfflineFromSetUp, 0, 3},
    {"1 idle real-time block, then offline by block", EPath::kIdleThenOfflineByBlock, 1},
    {"300 idle real-time blocks, then offline by block", EPath::kIdleThenOfflineByBlock, 300, 2},
    {"300 idle real-time blocks, then set up offline", EPath::kIdleThenSetUpOffline, 300},
    {"37 idle blocks, processing switched off and on", EPath::kIdleProcessingToggled, 37},
    {"211 idle blocks, switched off and on as a locate flushes", EPath::kIdleReactivated, 211},
    {"idle while the message thread serves the state", EPath::kIdleWhileMessageThreadRuns, 20},
    {"in real time from the set-up", EPath::kRealTimeRoll, 0}, // the real-time reference
    {"300 idle real-time blocks, then rolling in real time", EPath::kRealTimeRoll, 300},
    {"2000 idle real-time blocks, then rolling in real time", EPath::kRealTimeRoll, 2000},
    {"a second real-time export 2000 idle blocks after the first", EPath::kSecondRealTimeExport, 2000},
    {"a second export after 113 idle blocks", EPath::kSecondExportAfterIdle, 113},
    {"the state set while 150 idle blocks run", EPath::kStateSetWhileIdle, 150},
    {"every value sent again after 40 idle blocks", EPath::kValuesSentAgainWhileIdle, 40},
    {"30 idle blocks, then offline at real time, the controller told 2 blocks late",
     EPath::kIdleThenOfflineByBlock, 30, 2, kBlock, 0, false, true},
    {"30 idle blocks, then rolling in real time at real time, the controller told 2 blocks late",
     EPath::kRealTimeRoll, 30, 2, kBlock, 0, false, true},
    // The reference of the exports whose blocks fall elsewhere.
    {"offline from the set-up, the lines' ends sent", EPath::kOfflineFromSetUp, 0, 0, kBlock, 0, true},
    {"offline from a set-up for blocks of 1024", EPath::kOfflineFromSetUp, 0, 0, 1024, 0, true},
    {"offline from the set-up, the first block cut to 16 frames", EPath::kOfflineFromSetUp, 0, 0, kBlock, 16,
     true},
    {"300 idle real-time blocks, then offline in blocks of 333, the first of 100",
     EPath::kIdleThenOfflineByBlock, 300, 0, 333, 100, true},
    // A host that rolls ahead of the song.
    {"offline, rolling 16 frames ahead of the song", EPath::kOfflineFromSetUp, 0, 0, kBlock, 0, true, false,
     16},
    {"300 idle real-time blocks, then offline rolling 300 frames ahead of the song",
     EPath::kIdleThenOfflineByBlock, 300, 0, kBlock, 0, true, false, 300},
    // As a DAW's command-line export rolls: ahead of the song by what its
    // first cycles leave, in blocks of its own, the first cut short.
    {"offline in blocks of 1024, rolling 752 frames ahead of the song, the first block of 704",
     EPath::kOfflineFromSetUp, 0, 0, 1024, 704, true, false, 752},
    {"300 idle real-time blocks, then offline in blocks of 1024, rolling 768 frames ahead, the first of 720",
     EPath::kIdleThenOfflineByBlock, 300, 0, 1024, 720, true, false, 768},
    // The same, the host's musical position rounded to its ticks: by
    // another amount wherever its blocks start.
    {"offline in blocks of 1024, rolling 752 frames ahead, the musical position in 1920 ticks a quarter",
     EPath::kOfflineFromSetUp, 0, 0, 1024, 704, true, false, 752, 1920},
    {"offline in blocks of 1024, rolling 1024 frames ahead, the musical position in 1920 ticks a quarter",
     EPath::kOfflineFromSetUp, 0, 0, 1024, 976, true, false, 1024, 1920},
};

class CExport
{
public:
    CExport(const SSession& session, const SState& state) : mSession(session), mState(state)
    {
        for (const int pitch : session.mPitches)
        {
            mNotes.push_back(NoteOn(pitch, 0.8f, Frame(0.1)));
            mNotes.push_back(NoteOff(pitch, Frame(1.2)));
        }
    }

    int Frame(double seconds) const { return static_cast<int>(seconds * mSession.mRate); }
    int Frames() const { return Frame(2.5); }

    SStereo Run(const SWait& wait)
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        const double rate = mSession.mRate;
        const int maxBlock = std::max(kBlock, wait.mExportBlock);
        switch (wait.mPath)
        {
        case EPath::kOfflineFromSetUp:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kOffline));
            break;
        case EPath::kIdleThenOfflineByBlock:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            instance.SetProcessMode(Vst::kOffline);
            break;
        case EPath::kIdleThenSetUpOffline:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kOffline));
            break;
        case EPath::kIdleProcessingToggled:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            instance.Processor()->setProcessing(false);
            instance.Processor()->setProcessing(true);
            Idle(instance, wait.mIdleBlocks);
            instance.SetProcessMode(Vst::kOffline);
            break;
        case EPath::kIdleReactivated:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            instance.Processor()->setProcessing(false);
            instance.Component()->setActive(false);
            instance.Component()->setActive(true);
            instance.Processor()->setProcessing(true);
            instance.SetProcessMode(Vst::kOffline);
            break;
        case EPath::kIdleWhileMessageThreadRuns:
        {
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            // Real-time blocks go on until the message thread has served
            // the load: the controller reads the state's values back.
            int blocks = 0;
            EXPECT_TRUE(Velkaro::Testing::WaitUntil(
                [&]
                {
                    Idle(instance, 1);
                    return ++blocks >= wait.mIdleBlocks && StateValuesRead(instance);
                }));
            instance.SetProcessMode(Vst::kOffline);
            break;
        }
        case EPath::kSecondExportAfterIdle:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kOffline));
            Export(instance, kWaits[0]);
            instance.SetProcessMode(Vst::kRealtime);
            Idle(instance, wait.mIdleBlocks);
            instance.SetProcessMode(Vst::kOffline);
            break;
        case EPath::kSecondRealTimeExport:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Export(instance, kWaits[0]);
            Idle(instance, wait.mIdleBlocks);
            break;
        case EPath::kRealTimeRoll:
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            break;
        case EPath::kValuesSentAgainWhileIdle:
        {
            // As a host that restores its own copy of the plug-in's controls
            // once the session has loaded sends each value again, unchanged.
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks);
            std::vector<CVst3Instance::SParamPoint> values;
            for (const Vst::ParameterInfo& info : instance.Parameters())
                if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
                    values.push_back({info.id, 0, instance.Controller()->getParamNormalized(info.id)});
            EXPECT_TRUE(instance.Flush(values));
            Idle(instance, wait.mIdleBlocks);
            instance.SetProcessMode(Vst::kOffline);
            break;
        }
        case EPath::kStateSetWhileIdle:
            EXPECT_TRUE(instance.Start(rate, maxBlock, Vst::kRealtime));
            Idle(instance, wait.mIdleBlocks / 2);
            EXPECT_EQ(instance.SetState(mState.mBytes), kResultOk);
            Idle(instance, wait.mIdleBlocks / 2);
            instance.SetProcessMode(Vst::kOffline);
            break;
        }
        instance.PaceAtRealTime(wait.mPaced);
        instance.RoundMusicalPositionToTicks(wait.mMusicTicks);
        SStereo out = Export(instance, wait);
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        return out;
    }

private:
    // Blocks with no notes, the transport standing where it is.
    static void Idle(CVst3Instance& instance, int blocks)
    {
        instance.SetRolling(false);
        instance.Render(blocks * kBlock, kBlock, {});
    }

    // The controller reads the session's values (the message thread has
    // taken the state in).
    bool StateValuesRead(CVst3Instance& instance) const
    {
        for (const auto& [id, value] : mState.mReadBack)
            if (std::fabs(instance.Controller()->getParamNormalized(id) - value) > 1e-6)
                return false;
        return true;
    }

    // The value of the automated line of `id` at `frame`: straight between
    // its points, held before the first and after the last.
    static double LineValue(const std::vector<CVst3Instance::SParamPoint>& points, Vst::ParamID id, int frame)
    {
        const CVst3Instance::SParamPoint* before = nullptr;
        const CVst3Instance::SParamPoint* after = nullptr;
        for (const CVst3Instance::SParamPoint& p : points)
        {
            if (p.mId != id)
                continue;
            if (p.mFrame <= frame && (before == nullptr || p.mFrame >= before->mFrame))
                before = &p;
            if (p.mFrame > frame && (after == nullptr || p.mFrame < after->mFrame))
                after = &p;
        }
        if (before == nullptr)
            return after->mValue;
        if (after == nullptr)
            return before->mValue;
        return before->mValue + (after->mValue - before->mValue) * (frame - before->mFrame) /
                                    static_cast<double>(after->mFrame - before->mFrame);
    }

    // The points a block of `n` frames from `start` sends, each id's in
    // order, framed from the block's start.
    static std::vector<CVst3Instance::SParamPoint>
    BlockPoints(const std::vector<CVst3Instance::SParamPoint>& points, int start, int n, bool lineEnds)
    {
        std::vector<Vst::ParamID> ids;
        for (const CVst3Instance::SParamPoint& p : points)
            if (std::find(ids.begin(), ids.end(), p.mId) == ids.end())
                ids.push_back(p.mId);
        std::vector<CVst3Instance::SParamPoint> block;
        for (const Vst::ParamID id : ids)
        {
            std::vector<CVst3Instance::SParamPoint> own;
            for (const CVst3Instance::SParamPoint& p : points)
                if (p.mId == id && p.mFrame >= start && p.mFrame < start + n)
                    own.push_back({id, p.mFrame - start, p.mValue});
            std::sort(own.begin(), own.end(),
                      [](const auto& a, const auto& b) { return a.mFrame < b.mFrame; });
            if (lineEnds && (own.empty() || own.front().mFrame != 0))
                own.insert(own.begin(), {id, 0, LineValue(points, id, start)});
            if (lineEnds && own.back().mFrame != n - 1)
                own.push_back({id, n - 1, LineValue(points, id, start + n - 1)});
            block.insert(block.end(), own.begin(), own.end());
        }
        return block;
    }

    // The export: the transport jumps to the session's start and rolls,
    // block by block, cut as `wait` says. As a host that shows its
    // automation on the plug-in's controls, each value a block sent reaches
    // the controller too, the wait's lag in blocks later, from the host's
    // own thread.
    SStereo Export(CVst3Instance& instance, const SWait& wait)
    {
        const int lag = wait.mCopyLag;
        std::vector<CVst3Instance::SParamPoint> points;
        for (const SAutomationPoint& point : mSession.mAutomation)
            points.push_back({IdOfTitle(instance, point.mTitle), Frame(point.mFrame / 1000.0), point.mValue});
        instance.Locate(-wait.mPreRoll);
        instance.SetRolling(true);
        SStereo out;
        std::vector<std::vector<CVst3Instance::SParamPoint>> sent;
        for (int start = -wait.mPreRoll, n = 0; start < Frames(); start += n)
        {
            const int length =
                start == -wait.mPreRoll && wait.mFirstBlock > 0 ? wait.mFirstBlock : wait.mExportBlock;
            n = std::min(length, Frames() - start);
            std::vector<Vst::Event> events;
            for (Vst::Event e : mNotes)
                if (e.sampleOffset >= start && e.sampleOffset < start + n)
                {
                    e.sampleOffset -= start;
                    events.push_back(e);
                }
            std::vector<CVst3Instance::SParamPoint> block = BlockPoints(points, start, n, wait.mLineEnds);
            const SStereo part = instance.Render(n, n, events, block);
            // The pre-roll's frames are no part of the song.
            const auto from = static_cast<std::ptrdiff_t>(std::clamp(-start, 0, n));
            out.mLeft.insert(out.mLeft.end(), part.mLeft.begin() + from, part.mLeft.end());
            out.mRight.insert(out.mRight.end(), part.mRight.begin() + from, part.mRight.end());
            sent.push_back(std::move(block));
            const int copied = static_cast<int>(sent.size()) - 1 - lag;
            if (copied >= 0)
                for (const CVst3Instance::SParamPoint& p : sent[static_cast<size_t>(copied)])
                    instance.Controller()->setParamNormalized(p.mId, p.mValue);
        }
        return out;
    }

    const SSession& mSession;
    const SState& mState;
    std::vector<Vst::Event> mNotes;
};

double Db(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-30));
}

// The largest difference between two renders in dB re the reference's peak,
// and the first frame that differs (-1 when none does).
struct SDifference
{
    double mDb = -1000.0;
    int mFirst = -1;
};

SDifference Compare(const SStereo& reference, const SStereo& render)
{
    SDifference result;
    const float peak = std::max(Peak(reference.mLeft), Peak(reference.mRight));
    float worst = 0.0f;
    const std::vector<float>* channels[2][2] = {{&reference.mLeft, &render.mLeft},
                                                {&reference.mRight, &render.mRight}};
    for (const auto& pair : channels)
    {
        const std::vector<float>& a = *pair[0];
        const std::vector<float>& b = *pair[1];
        if (a.size() != b.size())
            return {0.0, 0};
        for (size_t i = 0; i < a.size(); ++i)
        {
            const float d = std::fabs(a[i] - b[i]);
            if (d > 0.0f && (result.mFirst < 0 || static_cast<int>(i) < result.mFirst))
                result.mFirst = static_cast<int>(i);
            worst = std::max(worst, d);
        }
    }
    if (worst > 0.0f)
        result.mDb = Db(worst / std::max(peak, 1e-30f));
    return result;
}

const std::vector<int> kChord = {57, 64, 69};

SSession Sessions(const std::string& name)
{
    // An effect in the first global slot, or in the first zone's slot.
    for (const char* effect :
         {"Reverb", "Delay", "Chorus", "Flanger", "Phaser", "Drive", "Compressor", "Crusher"})
        if (name == std::string("Global") + effect)
            return {effect,
                    "",
                    {{"FX1 Effect Type", 0.0, effect},
                     {"Global FX Dry/Wet", 1.0, nullptr},
                     {"FX1 Dry/Wet", 0.7, nullptr}},
                    kChord,
                    {}};
    for (const char* effect : {"Reverb", "Delay", "Chorus", "Phaser", "Drive", "Crusher"})
        if (name == std::string("Zone") + effect)
            return {effect, "", {{"Zone 1 FX Effect Type", 0.0, effect}}, kChord, {}};
    if (name == "ChorusStrings")
        return {"Chorus Strings", "Chorus Strings", {}, kChord, {}};
    if (name == "HallPad")
        return {"Hall Pad", "Hall Pad", {}, kChord, {}};
    if (name == "Automation")
    {
        // Steps, and lines a point every 10 ms as a host sends them.
        SSession automated{
            "Master Volume and FX1 Dry/Wet automated over a chorus",
            "",
            {{"FX1 Effect Type", 0.0, "Chorus"}, {"Global FX Dry/Wet", 1.0, nullptr}},
            kChord,
            {{"FX1 Dry/Wet", 0, 0.8}, {"Master Volume", 0, 0.9}, {"Master Volume", 1500, 0.6}}};
        for (int ms = 300; ms <= 900; ms += 10)
            automated.mAutomation.push_back({"FX1 Dry/Wet", ms, 0.8 - 0.6 * (ms - 300) / 600.0});
        for (int ms = 600; ms <= 1100; ms += 10)
            automated.mAutomation.push_back({"Master Volume", ms, 0.9 - 0.3 * (ms - 600) / 500.0});
        return automated;
    }
    SSession arpeggio{"Arp Pulse", "Arp Pulse", {}, {60, 64, 67}, {}};
    if (name == "ArpeggioAt44100")
        arpeggio.mRate = 44100.0;
    else if (name == "ArpeggioAt96000")
        arpeggio.mRate = 96000.0;
    return arpeggio;
}

// The waits of a session run in three cases, each within a case's time even
// under the address checker on a loaded machine: the offline ones whose
// blocks fall where the reference's do, the real-time ones (held to the
// first of them), and those that send the lines' ends (blocks cut
// elsewhere, held to the first of them).
enum class EWaits
{
    kBlocksAsTheReference,
    kRealTime,
    kLineEndsSent,
};

bool IsRealTime(const SWait& wait)
{
    return wait.mPath == EPath::kRealTimeRoll || wait.mPath == EPath::kSecondRealTimeExport;
}

EWaits WaitsOf(const SWait& wait)
{
    return wait.mLineEnds     ? EWaits::kLineEndsSent
           : IsRealTime(wait) ? EWaits::kRealTime
                              : EWaits::kBlocksAsTheReference;
}

class ProductRepeatedExport : public testing::TestWithParam<std::tuple<const char*, EWaits>>
{
};

TEST_P(ProductRepeatedExport, EveryExportRendersTheSameSamplesHoweverLongTheHostWaited)
{
    const SSession session = Sessions(std::get<0>(GetParam()));
    SCOPED_TRACE(session.mName);
    const EWaits waits = std::get<1>(GetParam());
    const SState state = SessionState(session.mRate, session.mProgram, session.mSettings);
    ASSERT_FALSE(state.mBytes.empty());
    CExport exporter(session, state);
    const SStereo reference = exporter.Run(kWaits[0]);
    ASSERT_GT(Rms(reference.mLeft, exporter.Frame(0.1), exporter.Frame(1.2)), 1e-3)
        << "the session is silent";
    // An export in real time is held to the first real-time one: its values
    // glide from the state's as a performance's do, where an offline run
    // starts on them. One whose blocks send the lines' ends is held to the
    // first such.
    SStereo realTimeReference;
    SStereo lineEndsReference;
    for (size_t k = 1; k < std::size(kWaits); ++k)
    {
        const SWait& wait = kWaits[k];
        if (WaitsOf(wait) != waits)
            continue;
        SCOPED_TRACE(wait.mName);
        SStereo render = exporter.Run(wait);
        const bool realTime = IsRealTime(wait);
        SStereo* held = realTime ? &realTimeReference : wait.mLineEnds ? &lineEndsReference : nullptr;
        if (held != nullptr && held->mLeft.empty())
        {
            *held = std::move(render);
            continue;
        }
        const SDifference difference = Compare(held != nullptr ? *held : reference, render);
        // A line's value between two of the points a block sent is read in
        // single precision, as the plug-in takes the host's values: blocks
        // cut elsewhere read it between other points, which may round it
        // otherwise in its last bit.
        const bool cutElsewhere = wait.mExportBlock != kBlock || wait.mFirstBlock != 0 || wait.mPreRoll != 0;
        if (cutElsewhere && !session.mAutomation.empty())
            EXPECT_LT(difference.mDb, -120.0) << "differs from frame " << difference.mFirst;
        else
            EXPECT_EQ(difference.mFirst, -1) << "differs from frame " << difference.mFirst << " by up to "
                                             << difference.mDb << " dB re the peak";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProductRepeatedExport, ProductRepeatedExport,
    testing::Combine(
        testing::Values("GlobalReverb", "GlobalDelay", "GlobalChorus", "GlobalFlanger", "GlobalPhaser",
                        "GlobalDrive", "GlobalCompressor", "GlobalCrusher", "ZoneReverb", "ZoneDelay",
                        "ZoneChorus", "ZonePhaser", "ZoneDrive", "ZoneCrusher", "ChorusStrings", "HallPad",
                        "Automation", "ArpeggioAt44100", "ArpeggioAt48000", "ArpeggioAt96000"),
        testing::Values(EWaits::kBlocksAsTheReference, EWaits::kRealTime, EWaits::kLineEndsSent)),
    [](const testing::TestParamInfo<std::tuple<const char*, EWaits>>& info)
    {
        std::string n(std::get<0>(info.param));
        n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
        switch (std::get<1>(info.param))
        {
        case EWaits::kBlocksAsTheReference:
            return n + "_BlocksAsTheReference";
        case EWaits::kRealTime:
            return n + "_RealTime";
        case EWaits::kLineEndsSent:
            break;
        }
        return n + "_LineEndsSent";
    });

} // namespace
