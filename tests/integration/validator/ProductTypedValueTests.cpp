// A host's generic editor shows each parameter's value as text and takes a
// value typed into its entry field: the text the instrument gives for a value
// is taken back as the value it shows, a value typed by hand lands where it
// says, and a text that names no value is refused.
#include "BundleHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

std::string Narrow(const Vst::TChar* text)
{
    std::string out;
    for (const Vst::TChar* c = text; *c != 0; ++c)
        out += static_cast<char>(*c);
    return out;
}

std::vector<Vst::TChar> Wide(const std::string& text)
{
    std::vector<Vst::TChar> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

class ProductTypedValue : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mInstance.IsValid());
        ASSERT_TRUE(mInstance.Start(48000.0, 512));
    }

    std::string TextOf(Vst::ParamID id, double value)
    {
        Vst::String128 text{};
        EXPECT_EQ(mInstance.Controller()->getParamStringByValue(id, value, text), kResultOk) << id;
        return Narrow(text);
    }

    Vst::ParamID IdOfTitle(const std::string& title)
    {
        for (const Vst::ParameterInfo& info : mInstance.Parameters())
            if (Narrow(info.title) == title)
                return info.id;
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }

    CVst3Instance mInstance;
};

// The text shown for a value, typed back, is the value that shows the same
// text, for every parameter the host may write, at its ends and between.
TEST_F(ProductTypedValue, EveryParameterTakesBackTheTextItShows)
{
    int checked = 0;
    for (const Vst::ParameterInfo& info : mInstance.Parameters())
    {
        if ((info.flags & Vst::ParameterInfo::kIsReadOnly) != 0)
            continue;
        for (const double value : {0.0, 0.37, 1.0})
        {
            const std::string shown = TextOf(info.id, value);
            if (shown.empty())
                continue;
            SCOPED_TRACE(Narrow(info.title) + " at " + std::to_string(value) + ", shown \"" + shown + "\"");
            std::vector<Vst::TChar> typed = Wide(shown);
            Vst::ParamValue taken = -1.0;
            ASSERT_EQ(mInstance.Controller()->getParamValueByString(info.id, typed.data(), taken),
                      kResultTrue);
            EXPECT_GE(taken, 0.0);
            EXPECT_LE(taken, 1.0);
            EXPECT_EQ(TextOf(info.id, taken), shown);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no parameter shows a text";
}

// Values typed by hand: a number in the parameter's unit, with a comma for
// the decimal point or its unit after it; a list's item by its name; and
// texts that name no value, which are refused.
TEST_F(ProductTypedValue, AValueTypedByHandLandsWhereItSaysOrIsRefused)
{
    const struct
    {
        const char* mTitle;
        const char* mTyped;
        bool mTaken;
        // The text the taken value shows.
        const char* mShown;
    } rows[] = {
        {"Master Volume", "-6", true, "-6.0 dB"},
        {"Master Volume", "-12,5", true, "-12.5 dB"},
        {"Master Volume", "-3 dB", true, "-3.0 dB"},
        {"Master Volume", "loud", false, ""},
        {"Master Volume", "", false, ""},
        {"FX1 Delay Stereo Mode", "Off", true, "Off"},
        {"FX1 Delay Stereo Mode", "OFF", true, "Off"},
        {"FX1 Delay Stereo Mode", "99", false, ""},
        {"FX1 Delay Stereo Mode", "", false, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.mTitle) + ": \"" + row.mTyped + "\"");
        const Vst::ParamID id = IdOfTitle(row.mTitle);
        std::vector<Vst::TChar> typed = Wide(row.mTyped);
        Vst::ParamValue taken = -1.0;
        const tresult result = mInstance.Controller()->getParamValueByString(id, typed.data(), taken);
        EXPECT_EQ(result, row.mTaken ? kResultTrue : kResultFalse);
        if (row.mTaken)
        {
            EXPECT_EQ(TextOf(id, taken), row.mShown);
        }
    }
}

} // namespace
