/*
 * Checks the text shown for a parameter, from the small lookups for division names, zones and LFO
 * indices up to the complete formatted line. A fake source holds the global values, the zones'
 * offsets and their LFO states; each formatting case alters a fresh one and then asks for the text
 * of one index. Open mode decides which voice parameters have a text, and the selected zone
 * decides whose offset is shown. With a nonzero offset the line reads base, offset, result, where
 * the result is the normalised base plus the offset, limited to 0 to 1 and turned back into a
 * display value.
 */
#include "engine/params/ParameterDisplayText.h"
#include "engine/params/VoiceParams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Velkaro::Processor;
namespace Text = Velkaro::Processor::ParameterDisplayText;

namespace
{

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// The values a tooltip reads, held directly: "GlobalParams", eight zones'
// "Offsets" and LFOs, and the two host records.
class FakeSource final : public IDisplayTextSource
{
public:
    // Zones whose offsets are all exactly 0 (a fresh "Offsets" holds the
    // low ends of its ranges, which are offsets too).
    FakeSource()
        : mGlobal("GlobalParams"), mOffsets(Text::kZoneCount, VoiceParams("Offsets")), mLfo(Text::kZoneCount)
    {
        for (VoiceParams& offsets : mOffsets)
            for (uint32_t i = 0; i < VoiceParams::kParameterCount; ++i)
                offsets.SetParameterPlain(i, 0.0f);
    }

    bool IsOpenMode() noexcept override { return mOpenMode; }
    float GetSelectedZone() noexcept override { return mSelectedZone; }
    VoiceParams& GetGlobalVoiceParams() noexcept override { return mGlobal; }
    // The zone must be below kZoneCount: at() throws otherwise, and an exception leaving a
    // noexcept function ends the whole test run. The same holds for GetZoneLfo.
    VoiceParams* GetZoneOffsets(uint32_t zone) noexcept override { return &mOffsets.at(zone); }
    // The first field picks synced or free, the second is the bar division and the third the rate
    // in Hz, as the cases below show: {true, 3, 4.25} gives "1 bar" and {false, 3, 4.25} gives
    // "4.25 Hz".
    ZoneLfoDisplay GetZoneLfo(uint32_t zone) noexcept override { return mLfo.at(zone); }

    VoiceParams mGlobal;
    std::vector<VoiceParams> mOffsets;
    std::vector<ZoneLfoDisplay> mLfo;
    bool mOpenMode = false;
    float mSelectedZone = 0.0f;
};

// Capacity may be at most 256, the size of the buffer, and at least 1. With 0 nothing would be
// written, not even a terminator, so that case has its own buffer in the last test.
std::string FormatText(uint32_t index, FakeSource& source, std::size_t capacity = 256)
{
    std::array<char, 256> buffer;
    // Filled with a visible character so that the string ends only where Format itself put a
    // terminator.
    buffer.fill('#');
    Text::Format(index, source, capacity, buffer.data());
    return std::string(buffer.data());
}

} // namespace

TEST(ParameterDisplayText, DivisionNamesFollowThirteenEqualSlicesOfTheKnob)
{
    struct Case
    {
        float normalized;
        const char* name;
    };
    // The slice is the whole part of 13 x value: 0.538 gives 6.99 and stays in slice 6, 0.54 gives
    // 7.02 and moves to slice 7. A value of 1 would give 13 and is held at 12, the last name;
    // negative values and NaN fall to slice 0.
    const Case cases[] = {
        {0.0f, "4 bars"},    {1.0f / 13.0f, "3 bars"}, {6.0f / 13.0f, "1/4 bar"},   {0.5f, "1/4 bar"},
        {0.538f, "1/4 bar"}, {0.54f, "1/6 bar"},       {12.5f / 13.0f, "1/32 bar"}, {1.0f, "1/32 bar"},
        {7.0f, "1/32 bar"},  {-0.5f, "4 bars"},        {kNotANumber, "4 bars"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Text::GetDivisionName(c.normalized), c.name) << c.normalized;
    // This lookup takes the slice number itself and limits it to 0 to 12 in the same way.
    EXPECT_STREQ(Text::GetBarDivisionName(3), "1 bar");
    EXPECT_STREQ(Text::GetBarDivisionName(-4), "4 bars");
    EXPECT_STREQ(Text::GetBarDivisionName(99), "1/32 bar");
    const char* const names[] = {"4 bars",   "3 bars",   "2 bars",  "1 bar",   "1/2 bar",
                                 "1/3 bar",  "1/4 bar",  "1/6 bar", "1/8 bar", "1/12 bar",
                                 "1/16 bar", "1/24 bar", "1/32 bar"};
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_STREQ(Text::GetBarDivisionName(i), names[i]) << i;
}

TEST(ParameterDisplayText, SelectedZoneZeroAndOneBothShowTheFirstZone)
{
    struct Case
    {
        float selected;
        uint32_t zone;
    };
    // Selections count from 1 and lose their fraction: 3.7 becomes 3, which is zone index 2. Since
    // 0 also maps to index 0, the result can be used directly as an index into the eight zones.
    const Case cases[] = {
        {0.0f, 0}, {1.0f, 0}, {1.9f, 0},   {2.0f, 1},  {3.7f, 2},
        {8.0f, 7}, {9.0f, 7}, {1.0e9f, 7}, {-3.0f, 0}, {kNotANumber, 0}, // never past the last zone
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::GetShownZone(c.selected), c.zone) << c.selected;
}

TEST(ParameterDisplayText, FindsEachZonesOwnLfoRateIndex)
{
    struct Case
    {
        uint32_t index;
        bool found;
        uint32_t zone;
    };
    // The rate indices start at 49 and lie 1462 apart, so zone 7 has 49 + 7 x 1462 = 10283. 11745
    // would be the ninth zone and must be rejected, as must the neighbours 48 and 50. Index 10 and
    // the largest uint32_t cover values far below and far above the range.
    const Case cases[] = {
        {49, true, 0},  {1511, true, 1}, {2973, true, 2},   {10283, true, 7},        {48, false, 0},
        {50, false, 0}, {10, false, 0},  {11745, false, 0}, {0xFFFFFFFFu, false, 0},
    };
    for (const auto& c : cases)
    {
        // 99 is no valid zone, so it shows that the output argument keeps its value when the index
        // isn't found.
        uint32_t zone = 99;
        EXPECT_EQ(Text::IsZoneLfoRateIndex(c.index, zone), c.found) << c.index;
        EXPECT_EQ(zone, c.found ? c.zone : 99u) << c.index;
    }
}

TEST(ParameterDisplayText, FormatsTheVoiceParametersAndZoneLfoRates)
{
    struct Case
    {
        const char* what;
        std::function<void(FakeSource&)> setup;
        uint32_t index;
        // Null means the expected text is built after formatting, from the values the source
        // holds.
        const char* text;
    };
    const Case cases[] = {
        // Outside open mode only the LFO rate has a text.
        {"lfo rate, fresh", [](FakeSource&) {}, 10, "0.10 Hz | 4 bars"},
        {"lfo rate, top", [](FakeSource& s) { s.mGlobal.SetParameter(10, 1.0f); }, 10, "10.00 Hz | 1/32 bar"},
        {"lfo rate, plain", [](FakeSource& s) { s.mGlobal.SetParameterPlain(10, 2.5f); }, 10,
         nullptr /* checked below */},
        {"cutoff, closed mode", [](FakeSource& s) { s.mGlobal.SetParameterPlain(0, 1000.0f); }, 0, ""},
        {"lfo delay, closed mode", [](FakeSource&) {}, 11, ""},

        // Open mode, no offset: the base value alone.
        {"cutoff",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameterPlain(0, 1000.0f);
         },
         0, "1000.00 Hz"},
        {"attack in ms",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameterPlain(6, 0.25f);
         },
         6, "250.0 ms"},
        {"just below a second",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             // The unit follows the value held and not the rounded number: 0.9995 is below 1, so
             // the text stays in ms although it reads 1000.0.
             s.mGlobal.SetParameterPlain(6, 0.9995f);
         },
         6, "1000.0 ms"},
        {"one second",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             // Exactly 1 already counts as seconds.
             s.mGlobal.SetParameterPlain(6, 1.0f);
         },
         6, "1.00 s"},
        {"dry/wet",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameter(12, 0.25f);
         },
         12, "25.00 %"},
        {"env amount scaled",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             // The display is 50 times the plain value: -0.5 x 50 = -25.
             s.mGlobal.SetParameterPlain(16, -0.5f);
         },
         16, "-25.00"},
        {"keyboard amount scaled",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameter(17, 0.5f);
         },
         17, "0.94"},
        {"keyboard amount scaled at its top",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             // Each text is rounded from its own exact value, so the 0.94 at half way isn't
             // precisely half of the 1.87 here.
             s.mGlobal.SetParameter(17, 1.0f);
         },
         17, "1.87"},
        {"resonance",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameter(1, 0.5f);
         },
         1, "0.50"},

        // Open mode with an offset of the first zone.
        {"resonance offset",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameter(1, 0.5f);
             s.mOffsets[0].SetParameter(1, 0.2f);
         },
         1, "(0.50) [Off:0.20] >> 0.70"},
        {"dry/wet offset",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameter(12, 0.25f);
             // The offset is printed as its plain value, without the unit of the base: 0.25 + 0.1
             // = 0.35 appears as 25 %, 0.10 and 35 %.
             s.mOffsets[0].SetParameterPlain(12, 0.1f);
         },
         12, "(25.00 %) [Off:0.10] >> 35.00 %"},
        {"dry/wet offset clamps at the top",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameter(12, 0.9f);
             // 0.9 + 0.5 = 1.4 is limited to 1.
             s.mOffsets[0].SetParameterPlain(12, 0.5f);
         },
         12, "(90.00 %) [Off:0.50] >> 100.00 %"},
        {"env amount offset, both scaled",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             // This case shows that the sum is made on the normalised scale. Normalised 0.25 is
             // plain -0.5, shown as -25; adding 0.25 gives 0.5, the middle of the range, which is
             // plain 0. Adding to the plain value would give -0.25, shown as -12.50. The offset
             // itself is printed unscaled.
             s.mGlobal.SetParameter(16, 0.25f);
             s.mOffsets[0].SetParameterPlain(16, 0.25f);
         },
         16, "(-25.00) [Off:0.25] >> 0.00"},
        {"attack offset to the top, ms then s",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameterPlain(6, 0.25f);
             // The offset's plain value is far above 1, so the sum ends at the top of the attack
             // range, 15 s, and the unit changes between base and result.
             s.mOffsets[0].SetParameter(6, 1.0f);
         },
         6, nullptr /* offset plain is 15: checked below */},
        {"attack offset to the bottom, s then ms",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mGlobal.SetParameterPlain(6, 2.0f);
             // The sum falls below 0 and ends at the bottom of the range, 1 ms. Subtracting one
             // second from the plain 2 s would have given 1.00 s instead.
             s.mOffsets[0].GetParameterRecord(6).SetPlainValue(-1.0f);
         },
         6, "(2.00 s) [Off:-1.00] >> 1.0 ms"},

        // The LFO rate in open mode reads the shown zone's LFO.
        {"lfo synced, no offset",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             // Without an offset the LFO supplies only the choice between division and Hz. The
             // value comes from the global record, still at its low end, so division 8 and 3.3 Hz
             // must not appear.
             s.mLfo[0] = {true, 8.0f, 3.3f};
         },
         10, "4 bars"},
        {"lfo free, no offset",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mLfo[0] = {false, 8.0f, 3.3f};
         },
         10, "0.10 Hz"},
        {"lfo synced with offset",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mLfo[0] = {true, 8.0f, 3.3f};
             // With an offset the base still comes from the global record, but the result is the
             // zone LFO's own value: division 8, "1/8 bar". The free case below ends in 3.30 Hz
             // for the same reason.
             s.mOffsets[0].SetParameter(10, 0.5f);
         },
         10, nullptr},
        {"lfo free with offset",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mLfo[0] = {false, 8.0f, 3.3f};
             s.mOffsets[0].SetParameter(10, 0.5f);
         },
         10, nullptr},

        // Zone selection.
        {"selected zone 1 is the first zone",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mSelectedZone = 1.0f;
             // The two zones get different offsets so that reading the wrong one would show as 30
             // % instead of 10 %.
             s.mOffsets[0].SetParameterPlain(12, 0.1f);
             s.mOffsets[1].SetParameterPlain(12, 0.3f);
         },
         12, "(0.00 %) [Off:0.10] >> 10.00 %"},
        {"selected zone 2",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mSelectedZone = 2.0f;
             s.mOffsets[0].SetParameterPlain(12, 0.1f);
             s.mOffsets[1].SetParameterPlain(12, 0.3f);
         },
         12, "(0.00 %) [Off:0.30] >> 30.00 %"},
        {"selected zone 8",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mSelectedZone = 8.0f;
             s.mOffsets[7].SetParameterPlain(12, 0.2f);
         },
         12, "(0.00 %) [Off:0.20] >> 20.00 %"},

        // Each zone's own LFO rate, whatever the open mode.
        {"zone 3 lfo synced",
         [](FakeSource& s) {
             // Division 3 is the fourth name, "1 bar". Index 2973 is 49 + 2 x 1462, and the text
             // needs neither open mode nor a selected zone.
             s.mLfo[2] = {true, 3.0f, 4.25f};
         },
         2973, "1 bar"},
        {"zone 3 lfo free",
         [](FakeSource& s) {
             s.mLfo[2] = {false, 3.0f, 4.25f};
         },
         2973, "4.25 Hz"},
        {"zone 3 lfo free, open",
         [](FakeSource& s)
         {
             s.mOpenMode = true;
             s.mLfo[2] = {false, 3.0f, 4.25f};
         },
         2973, "4.25 Hz"},
        {"zone 8 lfo division clamped",
         [](FakeSource& s) {
             // Division 40 is limited to 12, the last name.
             s.mLfo[7] = {true, 40.0f, 1.0f};
         },
         10283, "1/32 bar"},

        // Everything else is empty.
        {"arpeggiator", [](FakeSource& s) { s.mOpenMode = true; }, 20, ""},
        {"zone owned cutoff", [](FakeSource& s) { s.mOpenMode = true; }, 39, ""},
        {"host record", [](FakeSource& s) { s.mOpenMode = true; }, 12649, ""},
        {"pseudo-parameter", [](FakeSource&) {}, 12651, ""},
    };
    for (const auto& c : cases)
    {
        // A new source for every case, so no setting carries over to the next.
        FakeSource source;
        c.setup(source);
        const std::string text = FormatText(c.index, source);
        if (c.text != nullptr)
        {
            EXPECT_EQ(text, c.text) << c.what;
            continue;
        }
        // Cases whose numbers come from the exponential curves: the shape of
        // the text, with the numbers the records hold.
        const std::string what = c.what;
        char expected[256];
        // The label is the key here: renaming one of the first three in the table without changing
        // it here sends that case to the last branch, which expects the free LFO text. A further
        // case with a null text needs its own branch for the same reason.
        if (what == "lfo rate, plain")
            std::snprintf(expected, sizeof(expected), "2.50 Hz | %s",
                          Text::GetDivisionName(source.mGlobal.GetParameter(10)));
        else if (what == "attack offset to the top, ms then s")
            std::snprintf(expected, sizeof(expected), "(250.0 ms) [Off:%.2f] >> 15.00 s",
                          static_cast<double>(source.mOffsets[0].GetParamValue(6)));
        else if (what == "lfo synced with offset")
            std::snprintf(expected, sizeof(expected), "(4 bars) [Off:%.2f] >> 1/8 bar",
                          static_cast<double>(source.mOffsets[0].GetParamValue(10)));
        else
            std::snprintf(expected, sizeof(expected), "(0.10 Hz) [Off:%.2f] >> 3.30 Hz",
                          static_cast<double>(source.mOffsets[0].GetParamValue(10)));
        EXPECT_EQ(text, expected) << c.what;
    }
}

TEST(ParameterDisplayText, AnOffsetBelowZeroClampsTheResultAtTheLowEnd)
{
    FakeSource source;
    source.mOpenMode = true;
    source.mGlobal.SetParameter(VoiceParams::kFXDryWet, 0.25f);
    // 0.25 - 0.5 = -0.25 is limited to 0, while the offset is still printed with its full value.
    source.mOffsets[0].GetParameterRecord(VoiceParams::kFXDryWet).SetPlainValue(-0.5f);
    EXPECT_EQ(FormatText(VoiceParams::kFXDryWet, source), "(25.00 %) [Off:-0.50] >> 0.00 %");
}

TEST(ParameterDisplayText, CutsTheTextAtTheCapacity)
{
    FakeSource source;
    // The capacity includes the terminator: 5 leaves room for four characters of "0.10 Hz | 4
    // bars", and 1 for the terminator alone.
    EXPECT_EQ(FormatText(10, source, 5), "0.10");
    EXPECT_EQ(FormatText(10, source, 1), "");
    std::array<char, 4> untouched = {'a', 'b', 'c', '\0'};
    // With capacity 0 not even a terminator may be written, so the earlier contents must survive.
    Text::Format(10, source, 0, untouched.data());
    EXPECT_STREQ(untouched.data(), "abc");
}
