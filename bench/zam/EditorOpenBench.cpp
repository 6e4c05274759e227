// The product editor's figures, from a host's createView on:
// - to the first painted picture of the product GUI: the GUI is built from
//   its XML (the view component and the builder are made anew each round),
//   the view is created, and the whole GUI is painted once (under 300 ms);
// - the same, then every page shown and painted in turn;
// - from a host's attached() on a newly built view to its first frame
//   showing in the host's window, the host dispatching the plug-in through
//   the run loop it offers, as a Linux host does (create_ms: the view's
//   creation before it; first_ms: the process's first round);
// - a page switch: a click on a page tab and the picture painted (under
//   50 ms);
// - a zone switch: a click on a zone tile, which moves the selected zone's
//   controls to that zone's parameters (under 5 ms).

#include "bench/zam/EditorHostFrame.h"
#include "bench/zam/EditorHostWindow.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "zam/src/controller/ZamController.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "pluginterfaces/gui/iplugview.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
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
    auto* gui = controller.GetEditorGui().GetViewComp();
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

// How long a round waits for the first frame before it gives up.
constexpr auto kFirstFrameLimit = std::chrono::seconds(20);
// Reads the window now and then even without a damage report; seldom, since
// each read of the whole window takes the X server's time from the frame.
constexpr auto kUnreportedReadPeriod = std::chrono::milliseconds(250);

void BM_EditorAttachToFirstFrame(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Velkaro::ZamBench::CEditorHostWindow window;
    if (!window.GetError().empty())
    {
        state.SkipWithError(window.GetError().c_str());
        return;
    }
    ZamController* controller = OpenController(state);
    if (controller == nullptr)
        return;
    Velkaro::ZamBench::CEditorHostFrame frame([&](int width, int height) { window.Resize(width, height); });
    double createMs = 0.0;
    double firstMs = 0.0;
    double paintedShare = 0.0;
    int unreported = 0;
    for (auto _ : state)
    {
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock([&] { controller->ReleaseGui(); });
        const Clock::time_point creating = Clock::now();
        Steinberg::IPlugView* view = controller->createView("editor");
        createMs += std::chrono::duration<double, std::milli>(Clock::now() - creating).count();
        Steinberg::ViewRect size;
        if (view == nullptr || view->getSize(&size) != Steinberg::kResultOk)
        {
            state.SkipWithError("no view");
            if (view != nullptr)
                view->release();
            break;
        }
        window.Resize(size.getWidth(), size.getHeight());
        window.TakeDamage();
        view->setFrame(&frame);
        const Clock::time_point attaching = Clock::now();
        if (view->attached(reinterpret_cast<void*>(window.GetWindow()),
                           Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultOk)
        {
            state.SkipWithError("the view refused its window");
            view->setFrame(nullptr);
            view->release();
            break;
        }
        bool shown = false;
        Clock::time_point lastRead = attaching;
        Clock::time_point shownAt;
        while (!shown && Clock::now() - attaching < kFirstFrameLimit)
        {
            frame.RunOnce(5, window.GetConnectionFd());
            const bool damaged = window.TakeDamage();
            const Clock::time_point now = Clock::now();
            if (damaged || now - lastRead >= kUnreportedReadPeriod)
            {
                lastRead = now;
                shown = window.ShowsPicture();
                shownAt = now;
                if (shown && !damaged)
                    ++unreported;
            }
        }
        paintedShare += window.GetLastPaintedShare();
        const std::chrono::duration<double> toFrame = shownAt - attaching;
        // The process's first editor also starts the toolkit's OpenGL.
        if (firstMs == 0.0)
            firstMs = toFrame.count() * 1000.0;
        state.SetIterationTime(toFrame.count());
        view->removed();
        view->setFrame(nullptr);
        view->release();
        if (!shown)
        {
            state.SkipWithError("the editor's first frame never reached the window");
            break;
        }
    }
    const auto rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["create_ms"] = createMs / rounds;
    state.counters["first_ms"] = firstMs;
    state.counters["painted_share"] = paintedShare / rounds;
    state.counters["unreported"] = unreported;
    CloseController(controller);
}
BENCHMARK(BM_EditorAttachToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
