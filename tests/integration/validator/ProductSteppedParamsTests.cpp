// A host's generic editor and its automation over the instrument's stepped
// controls: a switch reads as its two states, a list as its items, a control
// played in whole steps reports its steps, and a value the host sets between
// two steps reads and plays the step it falls in.
#include "BundleHost.h"
#include "ParameterTitles.h"
#include "ShippedContentsLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::PluginChecks;
using namespace Steinberg;

std::string Narrow(const Vst::TChar* text)
{
    std::u16string wide;
    for (const Vst::TChar* c = text; *c != 0; ++c)
        wide.push_back(static_cast<char16_t>(*c));
    std::string out;
    for (const char16_t c : wide)
    {
        // The item texts are ASCII but for the degree sign and the like.
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The host-visible parameters the shipped contents give items, by their
// titles: the item texts (empty texts where the contents count numbered
// steps instead) in step order.
std::map<std::string, std::vector<std::string>> ContentsItemsByTitle()
{
    // One parameter a line, its items inside it.
    const auto quoted = [](const std::string& line, const std::string& key, std::size_t from)
    {
        const std::size_t at = line.find(key + "=\"", from);
        if (at == std::string::npos)
            return std::string();
        const std::size_t begin = at + key.size() + 2;
        return line.substr(begin, line.find('"', begin) - begin);
    };
    std::map<std::string, std::vector<std::string>> found;
    for (const std::string& line : ShippedParamLines())
    {
        const std::string title = quoted(line, "display_name", 0);
        std::vector<std::string> items;
        for (std::size_t at = line.find("<item "); at != std::string::npos; at = line.find("<item ", at + 1))
        {
            if (line.compare(at, 12, "<item text=\"") == 0)
                items.push_back(Unescaped(quoted(line, "text", at)));
            else if (const std::string nb = quoted(line, "nb", at); !nb.empty())
                items.resize(items.size() + std::stoul(nb));
        }
        if (!title.empty() && !items.empty())
            found[Unescaped(title)] = items;
    }
    return found;
}

class ProductSteppedParams : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mInstance.IsValid()); }

    std::string TextOf(Vst::ParamID id, double value)
    {
        Vst::String128 text{};
        EXPECT_EQ(mInstance.Controller()->getParamStringByValue(id, value, text), kResultOk) << id;
        return Narrow(text);
    }

    const Vst::ParameterInfo* InfoOf(const std::string& title)
    {
        if (mInfos.empty())
            mInfos = mInstance.Parameters();
        for (const Vst::ParameterInfo& info : mInfos)
            if (TitleOf(info) == title)
                return &info;
        ADD_FAILURE() << "no parameter " << title;
        return nullptr;
    }

    CVst3Instance mInstance;
    std::vector<Vst::ParameterInfo> mInfos;
};

// The named controls a musician finds in a host's list: what each shows for
// a value the host sets, and the steps the host offers.
TEST_F(ProductSteppedParams, TheNamedControlsShowTheirStepsTexts)
{
    struct SCase
    {
        const char* mTitle;
        double mValue;
        const char* mText;
        int32 mSteps;
    };
    const SCase cases[] = {
        {"Arp Midi Sync", 0.0, "Off", 1},
        {"Arp Midi Sync", 1.0, "On", 1},
        {"Arp Midi Sync", 0.7, "On", 1},
        {"Zone 1 FX EQ LP On", 0.0, "Off", 1},
        {"Zone 1 FX EQ LP On", 1.0, "On", 1},
        {"Zone 3 FX EQ HP On", 0.2, "Off", 1},
        {"Zone 1 FX EQ Peak On1", 1.0, "On", 1},
        {"Zone 1 Sample Loop On", 1.0, "On", 1},
        {"Velocity Control Enable Zone1", 1.0, "On", 1},
        {"Zone 1 Sample Coarse", 0.5, "0 st", 48},
        {"Zone 1 Sample Coarse", 0.62, "+6 st", 48},
        {"Zone 1 Sample Coarse", 0.0, "-24 st", 48},
        {"Zone 1 Sample Coarse", 1.0, "+24 st", 48},
        {"Zone 2 Sample Coarse", 0.5, "0 st", 48},
        {"Zone 8 Sample Coarse", 0.25, "-12 st", 48},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.mTitle) + " at " + std::to_string(c.mValue));
        const Vst::ParameterInfo* info = InfoOf(c.mTitle);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->stepCount, c.mSteps);
        EXPECT_EQ(TextOf(info->id, c.mValue), c.mText);
    }
}

// Every stepped parameter shows a text at each of its steps and the same
// text anywhere between it and the next; one the contents give items
// reports one step an item and shows the items; and no on/off control reads
// as a number.
TEST_F(ProductSteppedParams, EveryListShowsAnItemForEachStepAndBetweenSteps)
{
    const std::map<std::string, std::vector<std::string>> lists = ContentsItemsByTitle();
    ASSERT_FALSE(lists.empty());
    const std::regex onOff(".*( On[0-9]*| Midi Sync| Enable Zone[0-9])");
    for (const Vst::ParameterInfo& info : mInstance.Parameters())
    {
        const std::string title = TitleOf(info);
        SCOPED_TRACE(title);
        const auto found = lists.find(title);
        if (found == lists.end())
            EXPECT_FALSE(std::regex_match(title, onOff)) << "a switch shown as a number";
        else
            ASSERT_EQ(info.stepCount, static_cast<int32>(found->second.size()) - 1);
        const bool program = (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0;
        const int32 count = info.stepCount + 1;
        if (count < 2)
            continue;
        for (int32 k = 0; k < count; ++k)
        {
            const std::string atStep = TextOf(info.id, static_cast<double>(k) / (count - 1));
            EXPECT_FALSE(atStep.empty()) << "step " << k;
            if (found != lists.end() && !found->second[static_cast<std::size_t>(k)].empty())
            {
                EXPECT_EQ(atStep, found->second[static_cast<std::size_t>(k)]) << "step " << k;
            }
            // The step's band of values, as a host maps them: k / count up
            // to (k + 1) / count. A host's program list chooses the nearer
            // program instead, in its text and in the program it loads.
            if (program)
                continue;
            for (const double within : {0.1, 0.5, 0.9})
                EXPECT_EQ(TextOf(info.id, (k + within) / count), atStep) << "between step " << k;
        }
    }
}

// Host automation of the transposition between two steps plays the step it
// shows, not a pitch between semitones.
TEST_F(ProductSteppedParams, AutomatedTranspositionPlaysTheStepItShows)
{
    constexpr double kRate = 48000.0;
    ASSERT_TRUE(mInstance.Start(kRate, 512));
    const Vst::ParameterInfo* coarse = InfoOf("Zone 1 Sample Coarse");
    ASSERT_NE(coarse, nullptr);
    struct SCase
    {
        double mValue;
        const char* mText;
        double mSemitones;
    };
    // Of -24 .. +24, 0.62 would be +5.76 semitones and 0.635 +6.48; each
    // plays the whole step it shows.
    const SCase cases[] = {{0.62, "+6 st", 6.0}, {0.635, "+7 st", 7.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        ASSERT_EQ(TextOf(coarse->id, c.mValue), c.mText);
        const int frames = 24000;
        const SStereo out = mInstance.Render(frames, 512, {NoteOn(69, 0.8f, 0), NoteOff(69, frames - 512)},
                                             {{coarse->id, 0, c.mValue}});
        ASSERT_TRUE(mInstance.AllProcessCallsSucceeded());
        const double hz = DominantFrequency(out.mLeft, kRate, 4800, 16384);
        const double semitones = 12.0 * std::log2(hz / 440.0);
        EXPECT_NEAR(semitones, c.mSemitones, 0.15) << hz << " Hz";
        // The note's release ends before the next case's note.
        mInstance.Render(static_cast<int>(kRate), 512, {});
    }
}

} // namespace
