// How the plug-in's GUI builder turns a parameter name of the GUI text into
// a parameter id of its slot, and how a strict build refuses a name the
// slot does not have.

#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/gui/JucedUIBuilder.h"
#include "wrapperlib/src/gui/JucedViewComp.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::JucedUIBuilder;
using WrapperLib::JucedViewComp;

TEST(JucedUIBuilder, NamesResolveInTheSlotAndAStrictBuildRefusesAnUnknownOne)
{
    ControllerHandle plugin(true);
    struct Case
    {
        const char* name;
        bool strict;
        bool internalIn;
        std::uint32_t id;   // all bits set: none
        bool internalOut;   // the flag after a strict call
        const char* thrown; // nullptr: no exception
    };
    const Case cases[] = {
        {"Cutoff", true, true, FixtureIds::kCutoff, false, nullptr},
        {"CPU", true, false, FixtureIds::kCpu, true, nullptr},
        {"Nowhere", true, false, 0xFFFFFFFFu, false,
         "Vst Parameter (name:Nowhere,idx:-1) not defined for component Knob"
         "(wrapperlib/src/GUI/JucedUIBuilder:38)"},
        {"Nowhere", true, true, 0xFFFFFFFFu, true,
         "Internal Parameter (name:Nowhere,idx:-1) not defined for component Knob"
         "(wrapperlib/src/GUI/JucedUIBuilder:38)"},
        {"Nowhere", false, false, 0xFFFFFFFFu, false, nullptr},
    };
    RunOnMessageThread(
        [&]
        {
            JucedViewComp view;
            JucedUIBuilder builder(*plugin.controller, plugin->GetDescriptorProxy(),
                                   plugin->GetParamMappingMgr(), plugin->GetGuiElementRegistry(), &view, 0);
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.name) + (c.strict ? " strict" : " lenient"));
                builder.GetShared().mStrictParamIds = c.strict;
                bool internal = c.internalIn;
                try
                {
                    const std::int32_t id = builder.GetParamIdFromName("Knob", c.name, internal);
                    EXPECT_EQ(c.thrown, nullptr) << "no exception";
                    EXPECT_EQ(static_cast<std::uint32_t>(id), c.id);
                    if (c.strict)
                        EXPECT_EQ(internal, c.internalOut);
                }
                catch (const Velkaro::CException& error)
                {
                    ASSERT_NE(c.thrown, nullptr) << error.what();
                    EXPECT_STREQ(error.what(), c.thrown);
                }
            }
        });
}

} // namespace
} // namespace Velkaro::Testing
