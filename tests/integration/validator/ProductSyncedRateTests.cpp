// The arpeggiator's rate in time with the host, as a host's generic editor
// shows it: the text the host reads for each division names the step length
// heard, at the test host's 120 beats a minute (a bar of two seconds).
// Heard through the VST3 entry of the built binary, step by step, by the
// level of each note's fundamental.
#include "HeardNotes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Velkaro::PluginChecks::HeardNotes;
using namespace Steinberg;

constexpr double kBarSeconds = 2.0;

std::string Narrow(const Vst::TChar* text)
{
    std::string out;
    for (const Vst::TChar* c = text; *c != 0; ++c)
        out += static_cast<char>(*c);
    return out;
}

// The bars a division's text names ("4 bars", "1 bar", "1/12 bar"); 0 for a
// text that names none.
double BarsOf(const std::string& text)
{
    int numerator = 0;
    int denominator = 0;
    char unit[8] = {};
    if (std::sscanf(text.c_str(), "%d/%d %7s", &numerator, &denominator, unit) == 3 && denominator > 0)
        return std::string(unit) == "bar" ? static_cast<double>(numerator) / denominator : 0.0;
    if (std::sscanf(text.c_str(), "%d %7s", &numerator, unit) == 2)
    {
        const std::string u(unit);
        if ((numerator == 1 && u == "bar") || (numerator > 1 && u == "bars"))
            return numerator;
    }
    return 0.0;
}

// The note each step of `step` seconds plays: the loudest of the three in the
// step's middle, 0 for a silent step.
std::vector<int> StepsHeard(const std::vector<float>& out, double step, int steps)
{
    std::vector<int> heard;
    for (int s = 0; s < steps; ++s)
    {
        int loudest = 0;
        double level = 0.0;
        for (const int note : kNotes)
        {
            const double l = LevelOf(out, (s + 0.2) * step, (s + 0.8) * step, note);
            if (l > level)
            {
                level = l;
                loudest = note;
            }
        }
        heard.push_back(level > 1e-3 ? loudest : 0);
    }
    return heard;
}

// Every division from a quarter to a sixteenth of a bar, triplets included:
// two keys held alternate at the length the host's text for it names.
TEST(ProductSyncedRate, TheDivisionTheHostShowsIsTheStepLengthHeard)
{
    CVst3Instance probe;
    ASSERT_TRUE(probe.IsValid());
    const Vst::ParamID rateId = IdOfTitle(probe, "Arp Rate Synced");
    ASSERT_NE(rateId, Vst::kNoParamId);
    int32 stepCount = 0;
    for (const Vst::ParameterInfo& info : probe.Parameters())
        if (info.id == rateId)
            stepCount = info.stepCount;
    ASSERT_GT(stepCount, 0) << "the synced rate is no list of divisions";

    int checked = 0;
    for (int32 item = 0; item <= stepCount; ++item)
    {
        const double normalized = static_cast<double>(item) / stepCount;
        Vst::String128 text{};
        ASSERT_EQ(probe.Controller()->getParamStringByValue(rateId, normalized, text), kResultOk);
        const std::string shown = Narrow(text);
        const double bars = BarsOf(shown);
        ASSERT_GT(bars, 0.0) << "item " << item << " reads \"" << shown << "\", which names no division";
        const double step = bars * kBarSeconds;
        if (step > 0.5 || step < 0.12)
            continue;
        SCOPED_TRACE("item " + std::to_string(item) + ", shown \"" + shown + "\"");

        CVst3Instance instance;
        ASSERT_TRUE(StartOffline(instance));
        std::vector<CVst3Instance::SParamPoint> points;
        const auto set = [&](const std::string& title, double value, bool plain)
        {
            const Vst::ParamID id = IdOfTitle(instance, title);
            const double n = plain ? instance.Controller()->plainParamToNormalized(id, value) : value;
            instance.Controller()->setParamNormalized(id, n);
            points.push_back({id, 0, n});
        };
        set("Arp On/Off", 1.0, false);
        set("Arp Midi Sync", 1.0, false);
        set("Arp Rate Synced", normalized, false);
        set("Global Amp Env Release", 0.01, true);
        constexpr int kSteps = 6;
        const SStereo out = instance.Render(Frame(kSteps * step), kBlock,
                                            {NoteOn(kLow, 0.8f, 0), NoteOn(kHigh, 0.8f, 0)}, points);
        EXPECT_EQ(StepsHeard(out.mLeft, step, kSteps),
                  (std::vector<int>{kLow, kHigh, kLow, kHigh, kLow, kHigh}));
        ++checked;
    }
    EXPECT_GE(checked, 5) << "fewer divisions between a quarter and a sixteenth of a bar than the list holds";
}

} // namespace
