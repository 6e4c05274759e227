// The product editor's figures, from a host's createView on:
// - to the first painted picture of the product GUI: the GUI is built from
//   its XML (the view component and the builder are made anew each round),
//   the view is created, and the whole GUI is painted once (under 300 ms);
// - the same, then every page shown and painted in turn;
// - a page switch: a click on a page tab and the picture painted (under
//   50 ms);
// - a zone switch: a click on a zone tile, which moves the selected zone's
//   controls to that zone's parameters (under 5 ms).

#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "zam/src/controller/ZamController.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "pluginterfaces/gui/iplugview.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <iterator>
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

// The plug-in object, initialised on the bundle's resources; null (and the
// benchmark skipped) without them.
ZamController* OpenController(benchmark::State& state)
{
    const std::string resources = EditorBenchResources();
    if (!std::filesystem::exists(resources + "/Tavorin_gui.xml"))
    {
        state.SkipWithError("the product bundle is not built");
        return nullptr;
    }
    auto* controller = new ZamController();
    controller->SetXMLDescriptionFiles(resources + "/Tavorin");
    if (controller->initialize(nullptr) != Steinberg::kResultOk)
    {
        controller->release();
        state.SkipWithError("the plug-in object did not initialise");
        return nullptr;
    }
    return controller;
}

void CloseController(ZamController* controller)
{
    controller->terminate();
    controller->release();
}

// The whole GUI painted in software, as a first picture.
bool PaintWholeGui(ZamController& controller)
{
    auto* gui = controller.GetViewComp();
    if (gui == nullptr || gui->getNumChildComponents() == 0)
        return false;
    juce::Image image(juce::Image::ARGB, gui->getWidth(), gui->getHeight(), true);
    juce::Graphics g(image);
    gui->paintEntireComponent(g, true);
    benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    return true;
}

// A left click on the named component of the editor; false when none.
bool Click(ZamController& controller, const std::string& name)
{
    auto* builder = controller.GetUIBuilder(0);
    juce::Component* component = builder != nullptr ? builder->FindComponent(name) : nullptr;
    if (component == nullptr)
        return false;
    const juce::Point<float> at(4.0f, 4.0f);
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 component, component, juce::Time::getCurrentTime(), at,
                                 juce::Time::getCurrentTime(), 1, false);
    component->mouseDown(press);
    component->mouseUp(press.withNewPosition(at));
    return true;
}

const char* const kPageTabs[] = {"Page_Voice_Tab", "Page_Arp_Tab", "Page_Zones_Tab"};

void BM_EditorCreationToFirstPaint(benchmark::State& state)
{
    ZamController* controller = OpenController(state);
    if (controller == nullptr)
        return;
    for (auto _ : state)
    {
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock([&] { controller->ReleaseGui(); });
        Steinberg::IPlugView* view = controller->createView("editor");
        if (view == nullptr)
        {
            state.SkipWithError("no view");
            break;
        }
        bool painted = false;
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock([&] { painted = PaintWholeGui(*controller); });
        view->release();
        if (!painted)
        {
            state.SkipWithError("the product GUI was not built");
            break;
        }
    }
    CloseController(controller);
}
BENCHMARK(BM_EditorCreationToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditorCreationToEveryPagePainted(benchmark::State& state)
{
    ZamController* controller = OpenController(state);
    if (controller == nullptr)
        return;
    for (auto _ : state)
    {
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock([&] { controller->ReleaseGui(); });
        Steinberg::IPlugView* view = controller->createView("editor");
        if (view == nullptr)
        {
            state.SkipWithError("no view");
            break;
        }
        bool painted = false;
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
            [&]
            {
                painted = PaintWholeGui(*controller);
                for (const char* tab : kPageTabs)
                    painted = painted && Click(*controller, tab) && PaintWholeGui(*controller);
            });
        view->release();
        if (!painted)
        {
            state.SkipWithError("a page was not built");
            break;
        }
    }
    CloseController(controller);
}
BENCHMARK(BM_EditorCreationToEveryPagePainted)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageSwitch(benchmark::State& state)
{
    ZamController* controller = OpenController(state);
    if (controller == nullptr)
        return;
    Steinberg::IPlugView* view = controller->createView("editor");
    if (view == nullptr)
    {
        state.SkipWithError("no view");
        CloseController(controller);
        return;
    }
    std::size_t next = 0;
    for (auto _ : state)
    {
        bool switched = false;
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
            [&] {
                switched =
                    Click(*controller, kPageTabs[next % std::size(kPageTabs)]) && PaintWholeGui(*controller);
            });
        ++next;
        if (!switched)
        {
            state.SkipWithError("no page tab");
            break;
        }
    }
    view->release();
    CloseController(controller);
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ZoneSwitch(benchmark::State& state)
{
    ZamController* controller = OpenController(state);
    if (controller == nullptr)
        return;
    Steinberg::IPlugView* view = controller->createView("editor");
    if (view == nullptr)
    {
        state.SkipWithError("no view");
        CloseController(controller);
        return;
    }
    int zone = 0;
    for (auto _ : state)
    {
        bool switched = false;
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
            [&] { switched = Click(*controller, "Zone_" + std::to_string(zone % 8 + 1) + "_Select"); });
        ++zone;
        if (!switched)
        {
            state.SkipWithError("no zone tile");
            break;
        }
    }
    view->release();
    CloseController(controller);
}
BENCHMARK(BM_ZoneSwitch)->Unit(benchmark::kMillisecond)->Iterations(80);

} // namespace
