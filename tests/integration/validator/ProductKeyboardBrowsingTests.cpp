// A controller keyboard's browsing controls as a host passes them on: the
// musician's MIDI configuration assigns the keyboard's encoder and its
// push to the instrument's preset browsing parameters, and the host sends
// the controllers through the plug-in's MIDI mapping. A turn of the encoder
// moves through the browser's results from the preset playing, a push
// loads the preset reached, and the host's state then holds that preset.
#include "BundleHost.h"
#include "InstanceMidiConfig.h"
#include "ParameterTitles.h"

#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr Vst::CtrlNumber kEncoder = 20;
constexpr Vst::CtrlNumber kPush = 21;
// A relative encoder rests at 64: 65 is one step on, 63 one step back.
constexpr int kEncoderRest = 64;

// The name of the preset a host's state holds: the first text of the
// preset's identity, after the archive's header.
std::string PresetNameOf(const std::vector<char>& state)
{
    const std::string text(state.begin(), state.end());
    const std::size_t header = text.find("serialization::archive");
    if (header == std::string::npos)
        return {};
    std::istringstream in(text.substr(header));
    std::string token;
    // The archive's name, its version and the identity's class and
    // object marks.
    for (int i = 0; i < 6 && in >> token; ++i)
    {
    }
    std::size_t length = 0;
    if (!(in >> length))
        return {};
    in.get();
    std::string name(length, '\0');
    in.read(name.data(), static_cast<std::streamsize>(length));
    return in ? name : std::string();
}

// One instance whose MIDI configuration puts the keyboard's encoder and
// push on the preset browsing parameters, with the host's parameters for
// those two controllers.
class CKeyboardBrowsing
{
public:
    CKeyboardBrowsing() : mConfiguration(Assignments())
    {
        EXPECT_TRUE(mInstance.Start(kRate, kBlock, Vst::kRealtime));
        FUnknownPtr<Vst::IMidiMapping> mapping(mInstance.Controller());
        EXPECT_TRUE(mapping && mapping->getMidiControllerAssignment(0, 0, kEncoder, mEncoder) == kResultOk &&
                    mapping->getMidiControllerAssignment(0, 0, kPush, mPush) == kResultOk)
            << "the host finds no parameter for the keyboard's controllers";
    }

    // The encoder turned by `steps` detents, one controller message each.
    void Turn(int steps)
    {
        for (int i = 0; i < std::abs(steps); ++i)
            Send(mEncoder, kEncoderRest + (steps > 0 ? 1 : -1));
    }
    // The push pressed and released.
    void Push()
    {
        Send(mPush, 127);
        Send(mPush, 0);
    }
    std::string Playing() { return PresetNameOf(mInstance.GetState()); }

private:
    static std::string Assignments()
    {
        Vst::ParamID browse = Vst::kNoParamId;
        Vst::ParamID validate = Vst::kNoParamId;
        {
            CVst3Instance probe;
            browse = IdOfTitle(probe, "Navigate through presets");
            validate = IdOfTitle(probe, "Select Preset");
        }
        const auto assign = [](Vst::CtrlNumber controller, Vst::ParamID id)
        {
            return "<assignment controller=\"" + std::to_string(controller) + "\" channel=\"0\" paramid=\"" +
                   std::to_string(id) + "\"/>";
        };
        return assign(kEncoder, browse) + assign(kPush, validate);
    }
    void Send(Vst::ParamID helper, int dataByte)
    {
        EXPECT_EQ(mInstance.Controller()->setParamNormalized(helper, dataByte / 127.0), kResultOk);
        mInstance.Render(kBlock, kBlock, {});
    }

    CInstanceMidiConfig mConfiguration;
    CVst3Instance mInstance;
    Vst::ParamID mEncoder = Vst::kNoParamId;
    Vst::ParamID mPush = Vst::kNoParamId;
};

// Turns and pushes in order, each row naming the preset it must load: a
// name seen before is that preset again, a new name a preset none of the
// earlier rows loaded. Back one from the preset after the first is the
// first again; two on and one back is the one after the first.
TEST(ProductKeyboardBrowsing, TheEncoderMovesFromThePresetPlayingAndThePushLoadsThePresetReached)
{
    CKeyboardBrowsing keyboard;
    const std::string first = keyboard.Playing();
    ASSERT_FALSE(first.empty()) << "the state names no preset";
    // The browser's results fill in the background after start: until
    // they do, a turn and a push change nothing.
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            if (keyboard.Playing() != first)
                return true;
            keyboard.Turn(1);
            keyboard.Push();
            return keyboard.Playing() != first;
        }))
        << "the encoder and the push never loaded a preset";

    const struct
    {
        int mSteps;
        const char* mLoads;
    } rows[] = {{-1, "first"}, {2, "third"}, {-1, "second"}, {1, "third"}, {-2, "first"}};
    std::map<std::string, std::string> names = {{"first", first}, {"second", keyboard.Playing()}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.mSteps) + " steps, then the push");
        const std::string before = keyboard.Playing();
        keyboard.Turn(row.mSteps);
        EXPECT_EQ(keyboard.Playing(), before) << "the turn alone loaded a preset";
        keyboard.Push();
        const std::string loaded = keyboard.Playing();
        const auto known = names.find(row.mLoads);
        if (known != names.end())
        {
            EXPECT_EQ(loaded, known->second);
            continue;
        }
        for (const auto& [label, name] : names)
            EXPECT_NE(loaded, name) << "the push loaded the " << label << " preset again";
        names[row.mLoads] = loaded;
    }
}

} // namespace
