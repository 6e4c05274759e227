// From a host's createView to the first painted picture of the product GUI:
// the GUI is built from its XML (the view component and the builder are made
// anew each round), the view is created, and the whole GUI is painted once.
// The figure to keep under is 300 ms.

#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "zam/src/controller/ZamController.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "pluginterfaces/gui/iplugview.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

using Velkaro::Zam::ZamController;

// The bundle's resources beside this program's build folder.
std::string EditorBenchResources()
{
    char buffer[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    const auto build = std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length)))
                           .parent_path()
                           .parent_path();
    return (build / "Tavorin.vst3" / "Contents" / "Resources").string();
}

void BM_EditorCreationToFirstPaint(benchmark::State& state)
{
    const std::string resources = EditorBenchResources();
    if (!std::filesystem::exists(resources + "/Tavorin_gui.xml"))
    {
        state.SkipWithError("the product bundle is not built");
        return;
    }
    auto* controller = new ZamController();
    controller->SetXMLDescriptionFiles(resources + "/Tavorin");
    if (controller->initialize(nullptr) != Steinberg::kResultOk)
    {
        controller->release();
        state.SkipWithError("the plug-in object did not initialise");
        return;
    }
    for (auto _ : state)
    {
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock([&] { controller->ReleaseGui(); });
        Steinberg::IPlugView* view = controller->createView("editor");
        if (view == nullptr)
        {
            state.SkipWithError("no view");
            break;
        }
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
            [&]
            {
                auto* gui = controller->GetViewComp();
                if (gui == nullptr || gui->getNumChildComponents() == 0)
                {
                    state.SkipWithError("the product GUI was not built");
                    return;
                }
                juce::Image image(juce::Image::ARGB, gui->getWidth(), gui->getHeight(), true);
                juce::Graphics g(image);
                gui->paintEntireComponent(g, true);
                benchmark::DoNotOptimize(image.getPixelAt(10, 10));
            });
        view->release();
    }
    controller->terminate();
    controller->release();
}
BENCHMARK(BM_EditorCreationToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
