// The view component's own command slots: each is there under its name, runs
// quietly while the component is in no editor, and keeps whatever its body
// throws from the toolkit, logging it under the slot's name.

#include "tests/wrapperlib/PluginMessageThread.h"

#include "wrapperlib/src/gui/JucedViewComp.h"

#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::JucedViewComp;

// Calls the slot without arguments named name; false when there is none.
bool CallSlot(JucedViewComp& view, const char* name)
{
    JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    if (!view.GetSlot(name, entry))
        return false;
    boost::any_cast<std::function<void()>>(entry.value)();
    return true;
}

TEST(JucedViewComp, CommandSlotsRunQuietlyOutsideAnEditorAndKeepWhatTheyThrow)
{
    TempRoot root("tavorin-view-comp-slots");
    LogCapture log(root.GetPath(), "LogInRelease 1\ngui notice\n");
    RunOnMessageThread(
        [&]
        {
            JucedViewComp view;
            bool automapped = false;
            view.SetHooks({[&] { automapped = true; }, {}});
            for (const char* name : {"OpenAudioSettings", "OpenAbout", "OptimizeSize", "Automap",
                                     "FocusSearchBar", "ZoomIn", "ZoomOut"})
            {
                EXPECT_TRUE(CallSlot(view, name)) << name;
                EXPECT_FALSE(log.Contains("gui", "error", "")) << name;
            }
            EXPECT_TRUE(automapped) << "the Automap slot runs the plug-in's automap";

            view.SetHooks({[] { throw std::runtime_error("no mapping to automap"); }, {}});
            EXPECT_NO_THROW(CallSlot(view, "Automap"));
            EXPECT_TRUE(log.Contains("gui", "error", "[ Automap ] exception: no mapping to automap"))
                << (log.GetLines().empty() ? std::string("nothing logged") : log.GetLines().back());
        });
}

} // namespace
} // namespace Velkaro::Testing
