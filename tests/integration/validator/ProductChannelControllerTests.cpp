// A host that asks the plug-in's MIDI mapping where a controller of a given
// channel goes, as it does before it passes controllers on: with the MPE
// zone of a restored state switched on, a note channel's slide controller
// has a parameter of that channel's own; without it, the controller's helper.
#include "BundleHost.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

std::string TitleOf(Vst::IEditController& controller, Vst::ParamID id)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk || info.id != id)
            continue;
        std::string title;
        for (const Vst::TChar* c = info.title; *c != 0 && c < info.title + 128; ++c)
            title += static_cast<char>(*c);
        return title;
    }
    return "(no host parameter)";
}

// A single preset's state holding only the MPE switch.
std::string StateWithMpe(bool on)
{
    return std::string(
               "22 serialization::archive 10 0 2 0 2 5 State 5 STATE 53 0  7 Unknown 0 0 0 0 0 0 0  0 0 ") +
           " 0 0 0 0 0 0 0 7 0 0 1 0 0 0 11 MPE_Enabled " + (on ? "1" : "0") + " 0 0 0 0\n";
}

void Restore(CVst3Instance& instance, const std::string& state)
{
    for (const bool toController : {false, true})
    {
        MemoryStream stream;
        int32 written = 0;
        stream.write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), &written);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        const tresult result = toController ? instance.Controller()->setComponentState(&stream)
                                            : instance.Component()->setState(&stream);
        EXPECT_EQ(result, kResultOk) << (toController ? "controller" : "component");
    }
}

TEST(ProductChannelController, ANoteChannelsSlideHasItsOwnParameterInAnMpeZone)
{
    const struct
    {
        bool mMpe;
        const char* mExpected;
    } rows[] = {{true, "MPE_Brightness_3"}, {false, "MIDI CC helper 74 [4]"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mMpe ? "MPE on" : "MPE off");
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        Restore(instance, StateWithMpe(row.mMpe));
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping);
        Vst::ParamID id = Vst::kNoParamId;
        ASSERT_EQ(mapping->getMidiControllerAssignment(0, 3, 74, id), kResultOk);
        EXPECT_EQ(TitleOf(*instance.Controller(), id), row.mExpected);
    }
}

} // namespace
