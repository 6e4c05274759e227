// ctest-labels: tsan
// The product through its VST2 entry as a host sees it: the can-do answers,
// a restored chunk that writes no automation, the values a host sets by
// index beside an older build's chunk, each parameter's whole name in its
// properties, the factory presets as the host's programs, and the note-offs
// behind more events than a block takes.

#include "BundleHost.h"

#include "platform/vst2/src/Vst2ParamText.h"

#include "basictools/ProductVersion.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

#include <fst/aeffectx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Steinberg::Vst::ParameterInfo;
using Velkaro::PluginChecks::CVst2Effect;

// What a VST2 host is offered, index by index: the parameters a VST3 host
// may automate (writable and marked automatable), in id order.
std::vector<ParameterInfo> OfferedToVst2Hosts(Velkaro::PluginChecks::CVst3Instance& vst3)
{
    std::vector<ParameterInfo> infos = vst3.Parameters();
    infos.erase(std::remove_if(infos.begin(), infos.end(),
                               [](const ParameterInfo& info)
                               {
                                   return (info.flags & ParameterInfo::kIsReadOnly) != 0 ||
                                          (info.flags & ParameterInfo::kCanAutomate) == 0;
                               }),
                infos.end());
    std::sort(infos.begin(), infos.end(),
              [](const ParameterInfo& a, const ParameterInfo& b) { return a.id < b.id; });
    return infos;
}

TEST(ProductVst2Host, CanDoAnswersIgnoreTheQuerysLetterCase)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    const struct
    {
        std::string mQuery;
        VstIntPtr mAnswer;
    } cases[] = {
        {"receiveVstMidiEvent", 1}, {"ReceiveVstMidiEvent", 1}, {"receivevstevents", 1},
        {"receiveVstTimeInfo", 1},  {"sendVstMidiEvent", -1},   {"sendVstEvents", -1},
        {"somethingElse", 0},
    };
    for (const auto& c : cases)
    {
        std::string query = c.mQuery;
        EXPECT_EQ(effect.Call(effCanDo, 0, 0, query.data()), c.mAnswer) << c.mQuery;
    }
}

TEST(ProductVst2Host, ARestoredChunkWritesNoAutomation)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(48000.0f, 512);
    const std::vector<char> chunk = effect.GetChunk(false);
    ASSERT_FALSE(chunk.empty());

    CVst2Effect::ResetHostCalls();
    ASSERT_TRUE(effect.SetChunk(chunk, false));
    EXPECT_EQ(CVst2Effect::HostCallCount(audioMasterAutomate), 0) << "restoring a state wrote automation";
}

// The host's record of a parameter's properties (opcode 56), as VST2 hosts
// lay it out.
struct SParamProperties
{
    float mSteps[3];
    char mLabel[64];
    int32_t mFlags;
    int32_t mMinInteger;
    int32_t mMaxInteger;
    int32_t mStepInteger;
    int32_t mLargeStepInteger;
    char mShortLabel[8];
    int16_t mLayout[4];
    char mCategoryLabel[24];
    char mFuture[16];
};
static_assert(sizeof(SParamProperties) == 152);
constexpr int kGetParameterProperties = 56;

std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

constexpr int32_t kPropertiesUseIntegerMinMax = 1 << 1;
constexpr int32_t kPropertiesUseFloatStep = 1 << 2;

// A parameter's properties carry its whole title, a short label that fits
// its field, and a choice's step between items in the normalised values
// every VST2 parameter takes: never a whole-number range, which hosts take
// as the values to send.
TEST(ProductVst2Host, PropertiesGiveEachParameterItsWholeName)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    // The VST2 index: the parameter's place among the offered ones.
    const struct
    {
        int mIndex;
        const char* mLabel;
        int32_t mSteps; // 0: not a choice
    } cases[] = {
        {0, "Global Filter Cutoff", 0},
        {27, "Zone 1 Filter Cutoff (Unlinked)", 0},
        {355, "FX1 Dry/Wet", 0},
        {354, "FX1 Effect Type", 11},
    };
    for (const auto& c : cases)
    {
        SParamProperties properties;
        std::memset(&properties, 'x', sizeof(properties));
        ASSERT_EQ(effect.Call(kGetParameterProperties, c.mIndex, 0, &properties), 1) << c.mLabel;
        EXPECT_EQ(FieldText(properties.mLabel, sizeof(properties.mLabel)), c.mLabel);
        EXPECT_LT(strnlen(properties.mShortLabel, sizeof(properties.mShortLabel)),
                  sizeof(properties.mShortLabel))
            << c.mLabel << ": the short label is not terminated in its field";
        EXPECT_EQ(std::memcmp(properties.mFuture, std::string(16, '\0').data(), 16), 0) << c.mLabel;
        EXPECT_EQ(properties.mFlags & kPropertiesUseIntegerMinMax, 0) << c.mLabel;
        EXPECT_EQ((properties.mFlags & kPropertiesUseFloatStep) != 0, c.mSteps != 0) << c.mLabel;
        if (c.mSteps != 0)
        {
            for (const float step : properties.mSteps)
                EXPECT_FLOAT_EQ(step, 1.0f / static_cast<float>(c.mSteps)) << c.mLabel;
        }
    }
    const VstIntPtr count = effect.Effect()->numParams;
    SParamProperties properties{};
    EXPECT_EQ(effect.Call(kGetParameterProperties, static_cast<int>(count), 0, &properties), 0);
    EXPECT_EQ(effect.Call(kGetParameterProperties, -1, 0, &properties), 0);
    EXPECT_EQ(effect.Call(kGetParameterProperties, 0, 0, nullptr), 0);
}

// The value a host sends for item `item` of a choice, from the choice's
// properties as hosts read them: the item's number itself over a
// whole-number range, otherwise that many of its steps.
float HostValueOfItem(const SParamProperties& properties, int item)
{
    if ((properties.mFlags & kPropertiesUseIntegerMinMax) != 0)
        return static_cast<float>(properties.mMinInteger + item);
    return static_cast<float>(item) * properties.mSteps[0];
}

// A text the effect writes into a host's buffer far larger than the ABI's
// eight bytes, and whether it wrote past the 64 bytes it may use.
struct SHostText
{
    std::string mText;
    bool mOverrun = false;
};

SHostText HostText(CVst2Effect& effect, int opcode, int index)
{
    char text[256];
    std::memset(text, 'x', sizeof(text));
    effect.Call(opcode, index, 0, text);
    SHostText out;
    out.mText.assign(text, strnlen(text, sizeof(text)));
    out.mOverrun = std::any_of(text + 64, text + sizeof(text), [](char c) { return c != 'x'; });
    return out;
}

std::string Ascii(const Steinberg::Vst::TChar* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out += static_cast<char>(*text);
    return out;
}

// A VST2 host reaches every item of a choice, each shown with the VST3
// entry's text for it: a host that steps through the items as the
// properties give them (set, then read back the shown text).
TEST(ProductVst2Host, EveryItemOfAChoiceIsReachedAndShownAsTheVst3EntryShowsIt)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    Velkaro::PluginChecks::CVst3Instance vst3;
    ASSERT_TRUE(vst3.IsValid());
    const std::vector<ParameterInfo> infos = OfferedToVst2Hosts(vst3);
    ASSERT_EQ(static_cast<size_t>(effect.Effect()->numParams), infos.size());
    for (const char* title :
         {"Master Transpose", "FX1 Effect Type", "FX1 Delay Delay Time Synced", "Zone 1 FX Effect Type"})
    {
        SCOPED_TRACE(title);
        const auto found =
            std::find_if(infos.begin(), infos.end(),
                         [&](const ParameterInfo& info) { return Ascii(info.title) == title; });
        ASSERT_NE(found, infos.end());
        ASSERT_GT(found->stepCount, 1);
        ASSERT_EQ(found->flags & ParameterInfo::kIsReadOnly, 0) << "a host never writes it";
        const int index = static_cast<int>(found - infos.begin());
        SParamProperties properties{};
        ASSERT_EQ(effect.Call(kGetParameterProperties, index, 0, &properties), 1);
        std::vector<std::string> shown;
        for (int item = 0; item <= found->stepCount; ++item)
        {
            effect.Effect()->setParameter(effect.Effect(), index, HostValueOfItem(properties, item));
            const SHostText text = HostText(effect, effGetParamDisplay, index);
            Steinberg::Vst::String128 ofItem{};
            ASSERT_EQ(
                vst3.Controller()->getParamStringByValue(
                    found->id, static_cast<double>(item) / static_cast<double>(found->stepCount), ofItem),
                Steinberg::kResultOk);
            EXPECT_EQ(text.mText, Ascii(ofItem)) << "item " << item;
            EXPECT_FALSE(text.mOverrun) << "item " << item;
            shown.push_back(text.mText);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(std::unique(shown.begin(), shown.end()) - shown.begin(), found->stepCount + 1)
            << "items the host cannot reach";
    }
}

// A VST3 text as UTF-8.
std::string Utf8(const Steinberg::Vst::TChar* text)
{
    std::string out;
    for (size_t i = 0; i < 128 && text[i] != 0; ++i)
    {
        char32_t code = static_cast<char16_t>(text[i]);
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
            out += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        else if (code < 0x10000)
            out += {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    }
    return out;
}

bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The longest start of a UTF-8 text within `bytes` bytes.
std::string Utf8Start(const std::string& text, size_t bytes)
{
    size_t length = std::min(bytes, text.size());
    while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

// The name a host reads in a parameter's properties: the whole name, one
// past the label's 63 bytes shortened as a short name is.
std::string PropertiesName(const std::string& title)
{
    return title.size() <= 63 ? title : Velkaro::Vst2::shortParamName(title, 63);
}

// A text the effect writes into a host's buffer, and whether it wrote past
// `limit` bytes and their end.
SHostText HostTextWithin(CVst2Effect& effect, int opcode, int index, size_t limit)
{
    char text[256];
    std::memset(text, 'x', sizeof(text));
    effect.Call(opcode, index, 0, text);
    SHostText out;
    out.mText.assign(text, strnlen(text, sizeof(text)));
    out.mOverrun = std::any_of(text + limit + 1, text + sizeof(text), [](char c) { return c != 'x'; });
    return out;
}

// The texts a VST2 host reads for each parameter fit what hosts hold (a
// name of 32 bytes, a unit and a shown value of 24, each with its end) as
// UTF-8, never cut inside a sequence. A name that does not fit is shortened
// so that its start still tells the control (the zone or slot first), and
// shortened names stay apart as the whole names are; the whole name, within
// 63 bytes, is in the properties' label.
TEST(ProductVst2Host, EveryParameterTextFitsTheHostsBufferAsUtf8)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    Velkaro::PluginChecks::CVst3Instance vst3;
    ASSERT_TRUE(vst3.IsValid());
    const std::vector<ParameterInfo> infos = OfferedToVst2Hosts(vst3);
    ASSERT_EQ(static_cast<size_t>(effect.Effect()->numParams), infos.size());
    struct SFault
    {
        size_t mCount = 0;
        std::string mFirst;
        void Note(const std::string& what)
        {
            if (mCount++ == 0)
                mFirst = what;
        }
    };
    SFault name, label, display, properties, start;
    std::map<std::string, std::vector<std::string>> byShortName;
    std::map<std::string, int> fullNames;
    size_t shortened = 0;
    size_t nonAsciiDisplays = 0;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        const int index = static_cast<int>(i);
        const std::string title = Utf8(infos[i].title);
        const SHostText shortName = HostTextWithin(effect, effGetParamName, index, 32);
        if (shortName.mOverrun || shortName.mText.size() > 32 || !IsUtf8(shortName.mText) ||
            shortName.mText.empty() || (title.size() <= 32 && shortName.mText != title))
            name.Note(shortName.mText + " for " + title);
        // The zone ("Zone 3") or effect slot ("FX2") it belongs to, kept first.
        const bool inZone = title.compare(0, 5, "Zone ") == 0;
        const bool inSlot = title.size() > 3 && title.compare(0, 2, "FX") == 0 &&
                            std::isdigit(static_cast<unsigned char>(title[2])) != 0;
        const std::string lead = inZone || inSlot ? title.substr(0, title.find(' ', inZone ? 5 : 0)) : "";
        if (shortName.mText.compare(0, lead.size(), lead) != 0)
            start.Note(shortName.mText + " for " + title);
        if (shortName.mText != title)
            ++shortened;
        byShortName[shortName.mText].push_back(title);
        ++fullNames[title];

        const SHostText unit = HostTextWithin(effect, effGetParamLabel, index, 24);
        if (unit.mOverrun || unit.mText.size() > 24 || !IsUtf8(unit.mText) ||
            unit.mText != Utf8Start(Utf8(infos[i].units), 24))
            label.Note(unit.mText + " for " + title);

        Steinberg::Vst::String128 shown{};
        ASSERT_EQ(vst3.Controller()->getParamStringByValue(
                      infos[i].id, vst3.Controller()->getParamNormalized(infos[i].id), shown),
                  Steinberg::kResultOk)
            << title;
        const SHostText value = HostTextWithin(effect, effGetParamDisplay, index, 24);
        if (value.mOverrun || value.mText.size() > 24 || !IsUtf8(value.mText) ||
            value.mText != Utf8Start(Utf8(shown), 24))
            display.Note(value.mText + " for " + title + " showing " + Utf8(shown));
        if (std::any_of(value.mText.begin(), value.mText.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            ++nonAsciiDisplays;

        // The record in a guard-filled buffer larger than it.
        alignas(SParamProperties) char guarded[sizeof(SParamProperties) + 64];
        std::memset(guarded, 'x', sizeof(guarded));
        ASSERT_EQ(effect.Call(kGetParameterProperties, index, 0, guarded), 1) << title;
        SParamProperties record;
        std::memcpy(&record, guarded, sizeof(record));
        const std::string whole = FieldText(record.mLabel, sizeof(record.mLabel));
        const std::string shortLabel = FieldText(record.mShortLabel, sizeof(record.mShortLabel));
        if (whole != PropertiesName(title) || !IsUtf8(whole) ||
            shortLabel.size() >= sizeof(record.mShortLabel) || !IsUtf8(shortLabel) ||
            strnlen(record.mCategoryLabel, sizeof(record.mCategoryLabel)) >= 24 ||
            std::any_of(guarded + sizeof(record), guarded + sizeof(guarded), [](char c) { return c != 'x'; }))
            properties.Note(whole + " for " + title);
    }
    EXPECT_EQ(name.mCount, 0u) << "names past 32 bytes, not UTF-8 or changed though they fit; the first: "
                               << name.mFirst;
    EXPECT_EQ(start.mCount, 0u) << "shortened names that lost their zone or slot; the first: "
                                << start.mFirst;
    EXPECT_EQ(label.mCount, 0u) << "the first: " << label.mFirst;
    EXPECT_EQ(display.mCount, 0u) << "the first: " << display.mFirst;
    EXPECT_EQ(properties.mCount, 0u) << "the first: " << properties.mFirst;
    EXPECT_GT(shortened, 0u);
    // No parameter offered shows a value beyond ASCII at its start; the
    // degree sign of one that does (in the chunk alone) is written by the
    // same conversion.
    if (nonAsciiDisplays == 0)
    {
        bool checked = false;
        for (const ParameterInfo& info : vst3.Parameters())
        {
            Steinberg::Vst::String128 shown{};
            vst3.Controller()->getParamStringByValue(info.id, vst3.Controller()->getParamNormalized(info.id),
                                                     shown);
            const std::string text = Utf8(shown);
            if (std::all_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                continue;
            char buffer[64];
            std::memset(buffer, 'x', sizeof(buffer));
            Velkaro::Vst2::copyUtf8ToHost(buffer, 25, Velkaro::Vst2::utf8FromVst3(shown));
            EXPECT_EQ(std::string(buffer), Utf8Start(text, 24)) << Utf8(info.title);
            checked = true;
            break;
        }
        EXPECT_TRUE(checked) << "no shown value beyond ASCII: the degree sign is not checked";
    }
    size_t merged = 0;
    std::string firstMerged;
    for (const auto& [shortName, titles] : byShortName)
        if (titles.size() > 1 && std::any_of(titles.begin(), titles.end(),
                                             [&](const std::string& title) { return fullNames[title] == 1; }))
            if (merged++ == 0)
                firstMerged = shortName + " for " + titles[0] + " and " + titles[1];
    EXPECT_EQ(merged, 0u) << "distinct parameters under one name; the first: " << firstMerged;
    // Every name the object has, offered or not, stays apart from the others
    // shortened to a host's name (32 bytes) and to the properties' label (63).
    for (const size_t room : {size_t{32}, size_t{63}})
    {
        std::map<std::string, std::string> titleOf;
        size_t together = 0;
        std::string firstTogether;
        for (const ParameterInfo& info : vst3.Parameters())
        {
            const std::string title = Utf8(info.title);
            const auto [at, added] = titleOf.emplace(Velkaro::Vst2::shortParamName(title, room), title);
            if (!added && at->second != title && together++ == 0)
                firstTogether = at->first + " for " + at->second + " and " + title;
        }
        EXPECT_EQ(together, 0u) << "in " << room << " bytes; the first: " << firstTogether;
    }

    const auto nameOf = [&](const char* title)
    {
        const auto found = std::find_if(infos.begin(), infos.end(),
                                        [&](const ParameterInfo& info) { return Utf8(info.title) == title; });
        return found == infos.end()
                   ? std::string("no parameter ") + title
                   : HostTextWithin(effect, effGetParamName, static_cast<int>(found - infos.begin()), 32)
                         .mText;
    };
    EXPECT_EQ(nameOf("Zone 1 Filter Cutoff (Unlinked)"), "Zone 1 Filter Cutoff (Unlinked)");
    // Names of parameters a VST2 host is not offered, shortened as they
    // would be shown.
    EXPECT_EQ(Velkaro::Vst2::shortParamName("Zone 1 FX Chorus Dry/Wet"), "Zone 1 FX Chorus Dry/Wet");
    EXPECT_EQ(
        Velkaro::Vst2::shortParamName("Zone 8 Modulations Control Dst15 Control Src8 Side Chain Amount"),
        "Zone 8 Mod CDst15 CSrc8 SC Amt");
}

// A name shortened to a host's room keeps its start in whole words: its
// words abbreviated first, then what still does not fit left off at the last
// whole word, a first word longer than the room cut between characters.
TEST(ProductVst2Host, AShortenedNameEndsAtAWholeWord)
{
    struct SCase
    {
        const char* mName;
        size_t mBytes;
        const char* mShortened;
    };
    const SCase cases[] = {
        {"Zone 1 Filter Cutoff (Unlinked)", 32, "Zone 1 Filter Cutoff (Unlinked)"},
        // One of the names past the properties' 63 bytes.
        {"Zone 1 Modulations Control Dst10 Control Src10 Side Chain Amount", 63,
         "Zone 1 Mod CDst10 CSrc10 SC Amt"},
        {"Zone 1 Modulations Control Dst10 Control Src10 Side Chain Amount", 20, "Zone 1 Mod CDst10"},
        {"Zone 1 Modulations Control Dst10 Control Src10 Side Chain Amount", 16, "Zone 1 Mod"},
        {"FX3 Stereo Panner Multiband Splitter Stereo", 14, "FX3 Panner"},
        {"Zone 2 Sample Grün Gain", 17, "Zone 2 Sample"},
        {"Übersteuerungsgrenze Zone 2", 5, "Über"},
        {"Übersteuerungsgrenze Zone 2", 1, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.mName) + " in " + std::to_string(c.mBytes));
        const std::string shortened = Velkaro::Vst2::shortParamName(c.mName, c.mBytes);
        EXPECT_EQ(shortened, c.mShortened);
        EXPECT_LE(shortened.size(), c.mBytes);
        EXPECT_TRUE(IsUtf8(shortened));
    }
}

// The effect's other texts fit the buffers hosts give for them, each ended
// within its field and UTF-8: the effect's name (32 bytes and the end), its
// vendor and product (64 bytes, end included), and every program's name
// (24 and the end), current and by index.
TEST(ProductVst2Host, EveryOtherTextFitsItsFieldAsUtf8)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    struct SCase
    {
        int mOpcode;
        int mIndex;
        size_t mLimit; // the bytes before the end
    };
    std::vector<SCase> cases = {
        {effGetEffectName, 0, 32},
        {effGetVendorString, 0, 63},
        {effGetProductString, 0, 63},
        {effGetProgramName, 0, 24},
    };
    const int programs = effect.Effect()->numPrograms;
    ASSERT_GT(programs, 1);
    for (int program = 0; program < programs; ++program)
        cases.push_back({effGetProgramNameIndexed, program, 24});
    for (const SCase& c : cases)
    {
        const SHostText text = HostTextWithin(effect, c.mOpcode, c.mIndex, c.mLimit);
        SCOPED_TRACE("opcode " + std::to_string(c.mOpcode) + ", index " + std::to_string(c.mIndex) + ": " +
                     text.mText);
        EXPECT_FALSE(text.mOverrun);
        EXPECT_LE(text.mText.size(), c.mLimit);
        EXPECT_FALSE(text.mText.empty());
        EXPECT_TRUE(IsUtf8(text.mText));
    }
}

constexpr float kRate = 48000.0f;
constexpr int kChunk = 12000;

// The dominant pitch of a held A3 once it sounds: the note is struck again
// each quarter second until it is heard (a program's samples load in the
// background while a real-time host plays on).
double PitchOnceHeard(CVst2Effect& effect)
{
    Velkaro::PluginChecks::SStereo out;
    const bool heard = Velkaro::Testing::WaitUntil(
        [&]
        {
            out = effect.Render(kChunk, 512, {{0, 57, 100, kChunk}});
            return Velkaro::PluginChecks::Rms(out.mLeft, kChunk / 2) > 3e-3f;
        });
    EXPECT_TRUE(heard) << "the note never sounded";
    return Velkaro::PluginChecks::DominantFrequency(out.mLeft, kRate, kChunk / 2, kChunk / 2);
}

// A VST2 host is offered exactly what a VST3 host may automate, in id order,
// and automates all of it: a host walks every parameter it is offered, keeps
// automation for only so many (Ardour its first 512 or so) and stores a lane
// of each in its session. Every other value travels in the chunk. Each index
// names its parameter (its whole title, its shown value for a value set
// through the index, that value read back), the masters are among them,
// and a value set through an index plays.
TEST(ProductVst2Host, OffersWhatVst3HostsAutomateInIdOrderAndEachIndexPlaysItsParameter)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(kRate, 512);
    Velkaro::PluginChecks::CVst3Instance vst3;
    ASSERT_TRUE(vst3.IsValid());
    const std::vector<ParameterInfo> offered = OfferedToVst2Hosts(vst3);
    ASSERT_GT(offered.size(), 0u);
    ASSERT_LE(offered.size(), 512u);
    ASSERT_EQ(static_cast<size_t>(effect.Effect()->numParams), offered.size());

    AEffect* fx = effect.Effect();
    size_t notAutomatable = 0;
    size_t misnamed = 0;
    size_t notReadBack = 0;
    std::string firstFault;
    const auto note = [&](size_t& count, const std::string& what)
    {
        if (count++ == 0 && firstFault.empty())
            firstFault = what;
    };
    for (size_t i = 0; i < offered.size(); ++i)
    {
        const int index = static_cast<int>(i);
        const std::string title = Utf8(offered[i].title);
        if (effect.Call(effCanBeAutomated, index) != 1)
            note(notAutomatable, title + ": not automatable");
        SParamProperties properties{};
        if (effect.Call(kGetParameterProperties, index, 0, &properties) != 1 ||
            FieldText(properties.mLabel, sizeof(properties.mLabel)) != PropertiesName(title))
            note(misnamed, title + " at index " + std::to_string(index) + " reads as " +
                               FieldText(properties.mLabel, sizeof(properties.mLabel)));
        // A value of the parameter's own (a choice's item), set through the
        // index: it reads back and shows as the VST3 entry shows it.
        const double value = offered[i].stepCount > 0 ? 1.0 / offered[i].stepCount : 0.25;
        fx->setParameter(fx, index, static_cast<float>(value));
        Steinberg::Vst::String128 shown{};
        vst3.Controller()->getParamStringByValue(offered[i].id, value, shown);
        if (std::fabs(fx->getParameter(fx, index) - static_cast<float>(value)) > 1e-6f ||
            HostText(effect, effGetParamDisplay, index).mText != Utf8Start(Utf8(shown), 24))
            note(notReadBack, title + " shows " + HostText(effect, effGetParamDisplay, index).mText +
                                  " for " + Utf8(shown));
    }
    EXPECT_EQ(notAutomatable, 0u) << firstFault;
    EXPECT_EQ(misnamed, 0u) << firstFault;
    EXPECT_EQ(notReadBack, 0u) << firstFault;
    for (const int outside : {static_cast<int>(offered.size()), -1})
    {
        EXPECT_EQ(effect.Call(effCanBeAutomated, outside), 0) << outside;
        EXPECT_EQ(fx->getParameter(fx, outside), 0.0f) << outside;
    }

    // What a musician automates first: the masters, the global filter and
    // envelopes, the performance controls' amounts and the effect mixes.
    std::map<std::string, int> indexOf;
    for (size_t i = 0; i < offered.size(); ++i)
        indexOf.emplace(Utf8(offered[i].title), static_cast<int>(i));
    for (const char* master :
         {"Master Volume", "Master Tune", "Master Transpose", "Global Filter Cutoff",
          "Global Filter Resonance", "Global Filter Env Attack", "Global Amp Env Release",
          "Mod Wheel Control Amount", "Global FX Dry/Wet", "FX1 Dry/Wet", "FX3 Dry/Wet"})
        EXPECT_EQ(indexOf.count(master), 1u) << master << " is not offered";
}

// The transpose a host sets through its index plays: a fresh effect's A3
// sounds an octave higher at +12 semitones.
TEST(ProductVst2Host, ATransposeSetThroughItsIndexPlays)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    // The VST3 instance goes before the effects: the last effect closed
    // takes the plug-in's message thread with it.
    int index = -1;
    double octaveUp = 0.0;
    {
        Velkaro::PluginChecks::CVst3Instance vst3;
        ASSERT_TRUE(vst3.IsValid());
        const std::vector<ParameterInfo> offered = OfferedToVst2Hosts(vst3);
        const auto transpose =
            std::find_if(offered.begin(), offered.end(),
                         [](const ParameterInfo& info) { return Utf8(info.title) == "Master Transpose"; });
        ASSERT_NE(transpose, offered.end());
        index = static_cast<int>(transpose - offered.begin());
        // Twelve steps (semitones) up from where it starts.
        Steinberg::Vst::IEditController& controller = *vst3.Controller();
        const double start =
            controller.normalizedParamToPlain(transpose->id, controller.getParamNormalized(transpose->id));
        octaveUp = controller.plainParamToNormalized(transpose->id, start + 12.0);
    }

    double pitch[2] = {};
    for (const bool transposed : {false, true})
    {
        CVst2Effect effect;
        ASSERT_TRUE(effect.IsValid());
        effect.Start(kRate, 512);
        AEffect* fx = effect.Effect();
        if (transposed)
        {
            fx->setParameter(fx, index, static_cast<float>(octaveUp));
            EXPECT_NEAR(fx->getParameter(fx, index), octaveUp, 1e-6);
        }
        pitch[transposed ? 1 : 0] = PitchOnceHeard(effect);
    }
    ASSERT_GT(pitch[0], 0.0);
    EXPECT_NEAR(pitch[1] / pitch[0], 2.0, 0.04) << pitch[0] << " Hz, then " << pitch[1] << " Hz";
}

// A host reopening a session restores the chunk, then plays its stored
// automation: every parameter the effect calls automatable takes the
// host's value then, each at both ends of its range.
TEST(ProductVst2Host, EveryAutomatableParameterTakesTheHostsValueAfterAReload)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    std::vector<char> chunk;
    {
        CVst2Effect saved;
        ASSERT_TRUE(saved.IsValid());
        saved.Start(48000.0f, 512);
        chunk = saved.GetChunk(false);
    }
    ASSERT_FALSE(chunk.empty());
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    ASSERT_TRUE(effect.SetChunk(chunk, false));
    effect.Start(48000.0f, 512);
    AEffect* fx = effect.Effect();
    size_t automatable = 0;
    std::vector<int> refused;
    for (const float end : {0.0f, 1.0f})
    {
        for (int index = 0; index < fx->numParams; ++index)
        {
            if (effect.Call(effCanBeAutomated, index) != 1)
                continue;
            automatable += end == 0.0f ? 1 : 0;
            fx->setParameter(fx, index, end);
            if (fx->getParameter(fx, index) != end)
                refused.push_back(index);
        }
        effect.Render(512, 512, {});
    }
    EXPECT_GT(automatable, 0u);
    EXPECT_TRUE(refused.empty()) << refused.size() << " writes refused, the first at index "
                                 << refused.front();
}

// A host reopening a session restores the chunk, then sets each value it
// stored by index beside it. Beside a chunk from a build that offered every
// parameter those indices named other parameters: until the first block the
// chunk's values stand, and the note still sounds with the master volume the
// host set to nothing. Beside today's chunk the host's values are its own,
// and after the first block every value the host sets applies.
TEST(ProductVst2Host, ValuesSetByIndexBesideAnOlderBuildsChunkLeaveTheChunksValues)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    std::vector<int> indices;
    int volume = -1;
    {
        Velkaro::PluginChecks::CVst3Instance vst3;
        ASSERT_TRUE(vst3.IsValid());
        const std::vector<ParameterInfo> offered = OfferedToVst2Hosts(vst3);
        for (const char* title : {"Master Volume", "Master Transpose", "Global Filter Cutoff"})
        {
            const auto found =
                std::find_if(offered.begin(), offered.end(),
                             [title](const ParameterInfo& info) { return Utf8(info.title) == title; });
            ASSERT_NE(found, offered.end()) << title;
            indices.push_back(static_cast<int>(found - offered.begin()));
        }
        volume = indices.front();
    }

    std::vector<char> today;
    {
        CVst2Effect saved;
        ASSERT_TRUE(saved.IsValid());
        saved.Start(kRate, 512);
        today = saved.GetChunk(false);
    }
    // The chunk as other builds wrote it: every text replaced by one of the
    // same length, so that the chunk reads the same otherwise.
    const auto rewritten = [&today](const std::string& from, const std::string& to)
    {
        EXPECT_EQ(from.size(), to.size());
        std::vector<char> bytes = today;
        int found = 0;
        for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); at != bytes.end();
             at = std::search(at, bytes.end(), from.begin(), from.end()), ++found)
            at = std::copy(to.begin(), to.end(), at);
        EXPECT_GT(found, 0) << "the chunk holds no " << from;
        return bytes;
    };
    const struct
    {
        const char* mWhat;
        std::vector<char> mChunk;
        bool mHostValuesApply;
    } cases[] = {
        // Builds before this one named no build in the chunk.
        {"an older build's chunk", rewritten("__STATE__RESERVED__BUILD", "__STATE__RESERVED__OTHER"), false},
        {"a chunk naming the build before", rewritten(TAVORIN_VERSION_FULL, "1.1.0.1553"), false},
        {"today's chunk", today, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        CVst2Effect effect;
        ASSERT_TRUE(effect.IsValid());
        effect.Start(kRate, 512);
        ASSERT_TRUE(effect.SetChunk(c.mChunk, false));
        AEffect* fx = effect.Effect();
        std::map<int, float> chunkValue;
        std::map<int, float> hostValue;
        for (const int index : indices)
        {
            chunkValue[index] = fx->getParameter(fx, index);
            hostValue[index] = index == volume ? 0.0f : (chunkValue[index] > 0.5f ? 0.0f : 1.0f);
            fx->setParameter(fx, index, hostValue[index]);
        }
        for (const int index : indices)
            EXPECT_EQ(fx->getParameter(fx, index), c.mHostValuesApply ? hostValue[index] : chunkValue[index])
                << "before the first block, index " << index;
        if (!c.mHostValuesApply)
            EXPECT_GT(PitchOnceHeard(effect), 0.0);
        else
            effect.Render(512, 512, {});
        for (const int index : indices)
            EXPECT_EQ(fx->getParameter(fx, index), c.mHostValuesApply ? hostValue[index] : chunkValue[index])
                << "after the first block, index " << index;

        // The host plays its own automation from then on.
        for (const int index : indices)
        {
            const float played = fx->getParameter(fx, index) > 0.5f ? 0.0f : 1.0f;
            fx->setParameter(fx, index, played);
            EXPECT_EQ(fx->getParameter(fx, index), played) << "played on index " << index;
        }
    }
}

// A program's name as the effect writes it into a host's buffer; the bytes
// past the ABI's 24 characters and their end show an overrun.
struct SProgramName
{
    VstIntPtr mAnswer = 0;
    std::string mName;
    bool mOverrun = false;
};

SProgramName ProgramName(CVst2Effect& effect, int opcode, int index)
{
    char text[64];
    std::memset(text, 'x', sizeof(text));
    SProgramName out;
    out.mAnswer = effect.Call(opcode, index, 0, text);
    out.mName.assign(text, strnlen(text, sizeof(text)));
    out.mOverrun =
        std::any_of(text + kVstMaxProgNameLen, text + sizeof(text), [](char c) { return c != 'x'; });
    return out;
}

// The side signal's energy against the mid's over a quarter second of A3,
// once it sounds (-300 dB: none, a mono sound). A program's samples load in
// the background while a real-time host plays on, and a note struck before
// its sample is there stays silent: the note is struck again each quarter
// second until it is heard. What still sounds from before (the engine hands
// out its sound one engine block late, so the end of the last program's note
// follows a program change) plays out first, so that it is not taken for the
// note.
double WidthDecibelsOnceHeard(CVst2Effect& effect)
{
    Velkaro::PluginChecks::SStereo out;
    const bool quiet = Velkaro::Testing::WaitUntil(
        [&]
        {
            out = effect.Render(kChunk, 512, {});
            return Velkaro::PluginChecks::Rms(out.mLeft) <= 3e-3f;
        });
    EXPECT_TRUE(quiet) << "what sounded before never played out";
    const bool heard = Velkaro::Testing::WaitUntil(
        [&]
        {
            out = effect.Render(kChunk, 512, {{0, 57, 100, kChunk - 1}});
            return Velkaro::PluginChecks::Rms(out.mLeft) > 3e-3f;
        });
    EXPECT_TRUE(heard) << "the note never sounded";
    double mid = 0.0;
    double side = 0.0;
    for (size_t i = 0; i < out.mLeft.size(); ++i)
    {
        mid += (out.mLeft[i] + out.mRight[i]) * (out.mLeft[i] + out.mRight[i]);
        side += (out.mLeft[i] - out.mRight[i]) * (out.mLeft[i] - out.mRight[i]);
    }
    return side > 0.0 && mid > 0.0 ? 10.0 * std::log10(side / mid) : -300.0;
}

// A VST2 host's program menu is the factory library, each preset under its
// name and pack, as the VST3 program list shows it; the effect starts at the
// initial preset's program, which its program-change parameter shows.
TEST(ProductVst2Host, ListsTheFactoryPresetsAsItsPrograms)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    EXPECT_EQ(effect.Effect()->numPrograms, 34);
    const struct
    {
        int mIndex;
        VstIntPtr mAnswer;
        const char* mName;
    } cases[] = {
        {0, 1, "Arp Bass (Arpeggios)"},       {5, 1, "Init (Basics)"},
        {8, 1, "Split Bass Lead (Basics)"},   {16, 1, "Chorus Strings (Effects)"},
        {33, 1, "Wind Pad (Pads)"},           {34, 0, "xxxxxxxxxxxxxxxxxxxxxxxxx"},
        {-1, 0, "xxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const auto& c : cases)
    {
        SProgramName name = ProgramName(effect, effGetProgramNameIndexed, c.mIndex);
        EXPECT_EQ(name.mAnswer, c.mAnswer) << c.mIndex;
        EXPECT_EQ(name.mName.substr(0, std::min<size_t>(name.mName.size(), 25)), c.mName) << c.mIndex;
        EXPECT_FALSE(name.mOverrun) << c.mIndex;
    }
    EXPECT_EQ(effect.Call(effGetProgram), 5);
    EXPECT_EQ(ProgramName(effect, effGetProgramName, 0).mName, "Init (Basics)");
    // Programs are chosen by the host's program calls: the program-change
    // parameter, which a VST3 host does not automate, is not offered as an
    // index (the chunk carries it).
    for (int i = 0; i < effect.Effect()->numParams; ++i)
        EXPECT_NE(HostText(effect, effGetParamName, i).mText, "VST_ProgramChange0")
            << "offered at index " << i;
    // A host's name for a program does not rename a factory preset.
    char renamed[] = "Renamed";
    effect.Call(effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(ProgramName(effect, effGetProgramName, 0).mName, "Init (Basics)");
}

// Choosing a program plays that preset: the effect shows the values the VST3
// entry shows for the same program (which plays the preset of its name), and
// the pad sounds wide where the initial preset is mono. A program outside the
// list changes nothing.
TEST(ProductVst2Host, AChosenProgramPlaysThatPreset)
{
    using Steinberg::Vst::ParameterInfo;
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(kRate, 512);
    EXPECT_EQ(WidthDecibelsOnceHeard(effect), -300.0) << "the initial preset is not mono";

    effect.Call(effSetProgram, 0, 33);
    EXPECT_EQ(effect.Call(effGetProgram), 33);
    EXPECT_EQ(ProgramName(effect, effGetProgramName, 0).mName, "Wind Pad (Pads)");
    for (const VstIntPtr outside : {34, -1, 1000})
    {
        effect.Call(effSetProgram, 0, outside);
        EXPECT_EQ(effect.Call(effGetProgram), 33) << outside;
    }

    // The same program through the VST3 entry; its values read back through
    // the state, which takes every change the host has sent.
    Velkaro::PluginChecks::CVst3Instance vst3;
    ASSERT_TRUE(vst3.IsValid());
    std::vector<ParameterInfo> infos = vst3.Parameters();
    const auto program = std::find_if(infos.begin(), infos.end(),
                                      [](const ParameterInfo& info)
                                      { return (info.flags & ParameterInfo::kIsProgramChange) != 0; });
    ASSERT_NE(program, infos.end());
    vst3.Controller()->setParamNormalized(program->id, 1.0);
    ASSERT_FALSE(vst3.GetState().empty());
    infos = OfferedToVst2Hosts(vst3);
    ASSERT_EQ(static_cast<size_t>(effect.Effect()->numParams), infos.size());
    size_t differing = 0;
    int first = -1;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        const float expected = static_cast<float>(vst3.Controller()->getParamNormalized(infos[i].id));
        if (std::fabs(effect.Effect()->getParameter(effect.Effect(), static_cast<int>(i)) - expected) >
                1e-6f &&
            differing++ == 0)
            first = static_cast<int>(i);
    }
    EXPECT_EQ(differing, 0u) << "values differ from the VST3 entry's, the first at index " << first;

    EXPECT_GT(WidthDecibelsOnceHeard(effect), -20.0) << "the pad plays as the initial preset does";
}

// Plays raw MIDI messages of three bytes at the start of one block.
void PlayMidi(CVst2Effect& effect, const std::vector<std::array<uint8_t, 3>>& messages)
{
    std::vector<VstMidiEvent> midi;
    for (const auto& bytes : messages)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        for (size_t i = 0; i < bytes.size(); ++i)
            e.midiData[i] = static_cast<char>(bytes[i]);
        midi.push_back(e);
    }
    std::vector<char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int>(midi.size());
    for (size_t i = 0; i < midi.size(); ++i)
        list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    effect.Call(effProcessEvents, 0, 0, list);
    effect.Render(512, 512, {});
}

// A MIDI program change the host plays chooses that program, on any channel
// and after a bank select that names no playlist, as a VST3 host's does: the
// effect shows the program and plays its preset. One past the list changes
// nothing.
TEST(ProductVst2Host, AMidiProgramChangePlaysThatProgram)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    const struct
    {
        const char* mName;
        std::vector<std::array<uint8_t, 3>> mMessages;
        VstIntPtr mProgram; // the program shown after it
        bool mWide;         // the Wind Pad plays, where Init is mono
    } cases[] = {
        {"program 33 on channel 1", {{0xC0, 33, 0}}, 33, true},
        {"program 33 on channel 6", {{0xC5, 33, 0}}, 33, true},
        {"bank select 120, then program 33", {{0xB0, 0, 120}, {0xB0, 32, 0}, {0xC0, 33, 0}}, 33, true},
        {"program 100, past the list", {{0xC0, 100, 0}}, 5, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CVst2Effect effect;
        ASSERT_TRUE(effect.IsValid());
        effect.Start(kRate, 512);
        ASSERT_EQ(effect.Call(effGetProgram), 5);
        ASSERT_EQ(WidthDecibelsOnceHeard(effect), -300.0) << "the initial preset is not mono";
        PlayMidi(effect, c.mMessages);
        if (c.mProgram != 5)
        {
            EXPECT_TRUE(
                Velkaro::Testing::WaitUntil([&] { return effect.Call(effGetProgram) == c.mProgram; }));
        }
        // The message thread takes what was played within milliseconds: a
        // change still to come would make this pass, never fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(effect.Call(effGetProgram), c.mProgram);
        // The preset's values reach the engine through the plug-in's queue.
        if (c.mWide)
        {
            EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return WidthDecibelsOnceHeard(effect) > -20.0; }))
                << "the pad plays as the initial preset does";
        }
        else
        {
            EXPECT_EQ(WidthDecibelsOnceHeard(effect), -300.0) << "the initial preset is not mono";
        }
    }
}

// A host restoring a session sets the effect's chunk and then may choose
// again the program it read when it saved: the restored sound stays, edits
// included, and the effect shows that program.
TEST(ProductVst2Host, ARestoredSessionKeepsItsSoundWhenTheHostChoosesItsProgramAgain)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    CVst2Effect first;
    ASSERT_TRUE(first.IsValid());
    first.Start(kRate, 512);
    first.Call(effSetProgram, 0, 33);
    first.Effect()->setParameter(first.Effect(), 0, 0.2f);
    first.Render(512, 512, {});
    const VstIntPtr saved = first.Call(effGetProgram);
    ASSERT_EQ(saved, 33);
    const std::vector<char> chunk = first.GetChunk(false);
    ASSERT_FALSE(chunk.empty());

    CVst2Effect second;
    ASSERT_TRUE(second.IsValid());
    second.Start(kRate, 512);
    ASSERT_TRUE(second.SetChunk(chunk, false));
    EXPECT_EQ(second.Call(effGetProgram), saved);
    second.Call(effSetProgram, 0, saved);
    EXPECT_NEAR(second.Effect()->getParameter(second.Effect(), 0), 0.2f, 1e-6f)
        << "choosing the saved program again replaced the restored state";
}

// The note-offs a host sends behind more events than the effect takes in one
// block (1024 poly pressure messages and more) end the held chord as they do
// alone: the level a second after them is the same.
TEST(ProductVst2Host, NoteOffsBehindAFloodOfEventsEndTheChord)
{
    // One root for the program: the instrument's process-wide objects keep
    // the folders of the first effect made.
    Velkaro::Testing::ProgramTempRoot("tavorin-vst2-host");
    constexpr uint8_t kChord[] = {57, 62, 66};
    const auto levelAfterTheNoteOffs = [&](int pressures)
    {
        CVst2Effect effect;
        EXPECT_TRUE(effect.IsValid());
        effect.Start(kRate, 512);
        std::vector<std::array<uint8_t, 3>> on;
        for (const uint8_t note : kChord)
            on.push_back({0x90, note, 100});
        PlayMidi(effect, on);
        const Velkaro::PluginChecks::SStereo held = effect.Render(static_cast<int>(kRate / 4), 512, {});
        std::vector<std::array<uint8_t, 3>> off;
        for (int i = 0; i < pressures; ++i)
            off.push_back({0xA0, static_cast<uint8_t>(i % 128), 0});
        for (const uint8_t note : kChord)
            off.push_back({0x80, note, 0});
        PlayMidi(effect, off);
        const Velkaro::PluginChecks::SStereo after = effect.Render(static_cast<int>(kRate), 512, {});
        const float heldLevel = Velkaro::PluginChecks::Rms(held.mLeft);
        EXPECT_GT(heldLevel, 1e-3f) << "the chord is not heard";
        return Velkaro::PluginChecks::Rms(after.mLeft, after.mLeft.size() / 2) / heldLevel;
    };
    const float alone = levelAfterTheNoteOffs(0);
    EXPECT_LT(alone, 0.05f) << "the chord does not end";
    EXPECT_LT(levelAfterTheNoteOffs(1100), alone + 0.01f) << "the chord sounds on after the flood";
}

} // namespace
