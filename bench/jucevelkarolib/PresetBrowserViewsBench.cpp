// The preset browser's views over the many-preset database, built from GUI
// XML through the real builder: the result list rebuilt from every result
// (20,000 rows); one settled keystroke of the search bar up to the results
// and the suggestions painted again; the information panel shown for 500
// selected presets; and a tag given to (then taken from) 200 selected
// presets and saved, their preset files rewritten.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "bench/jucevelkarolib/FilledPresetDatabase.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetInfoViewer.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "tests/jucevelkarolib/presetbrowser/PresetBrowserGuiXml.h"
#include "tests/support/IgnoreXErrors.h"

namespace
{

namespace fs = std::filesystem;
namespace Lib = Velkaro::JuceVelkaroLib;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
namespace Views = Velkaro::JuceVelkaroLib::PresetBrowserViewNames;
using Velkaro::Bench::Filled;
using Velkaro::Bench::FilterBenchPresetCount;

// A GUI built into a root view of its own, over the filled database's
// controller; the views detach themselves when it goes.
class BenchGui
{
public:
    explicit BenchGui(const std::string& body)
    {
        Velkaro::Testing::IgnoreXErrors();
        const fs::path resources = Filled().root / "resources";
        fs::create_directories(resources);
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(resources.string());
        const fs::path file = resources / "views_gui.xml";
        juce::File(file.string()).replaceWithText(BuilderTest::ViewsGui(body));
        UI::RegisterLibraryComponentFactories(mComponents);
        UI::RegisterLibraryActionFactories(mActions);
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mBuilder = std::make_unique<UI::UIBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = Filled().manager.get();
        mBuilt = mBuilder->BuildUI(file.string(), "", true);
    }
    ~BenchGui()
    {
        mBuilder.reset();
        mRoot.reset();
        Filled().browser->SetViewsAttached(false);
    }

    bool Built(benchmark::State& state) const
    {
        if (!mBuilt)
            state.SkipWithError(("the GUI was not built: " + mBuilder->GetLastError()).c_str());
        return mBuilt;
    }

    template <typename View> View* Find(const std::string& name) const
    {
        return dynamic_cast<View*>(mBuilder->FindComponent(name));
    }

    template <UI::FunctionType Type, typename... Args>
    static void CallSlot(UI::SmartComponent& view, const std::string& name, Args&&... args)
    {
        UI::SignalSlotEntry entry;
        if (view.GetSlot(name, entry))
            boost::any_cast<UI::SlotFunctionOf<Type>>(entry.value)(std::forward<Args>(args)...);
    }

    UI::SmartComponent& Root() const { return *mRoot; }

private:
    UI::ComponentFactoryRegistry mComponents;
    UI::ActionFactoryRegistry mActions;
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<UI::UIBuilder> mBuilder;
    bool mBuilt = false;
};

// What the user sees of a component, painted in software (a viewport
// paints the part of its content that shows).
void Paint(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()),
                      std::max(1, component.getHeight()), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    benchmark::DoNotOptimize(image.getPixelAt(0, 0));
}

void ClearBrowsing()
{
    Lib::PresetBrowserController& browser = *Filled().browser;
    browser.ResetFilters(false);
    browser.SetSearchText("");
    browser.UpdateResults(true, false);
}

void BM_BrowserRefreshResultList(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ClearBrowsing();
    BenchGui gui(BuilderTest::WindowElement("Browser"));
    if (!gui.Built(state))
        return;
    auto* window = gui.Find<Lib::PresetBrowser>("Browser");
    for (auto _ : state)
        window->RefreshResultList(false);
    state.counters["rows"] = static_cast<double>(Filled().browser->GetResultRows().size());
}
BENCHMARK(BM_BrowserRefreshResultList)->Unit(benchmark::kMillisecond);

// Each iteration is one keystroke once the bar's delay elapsed: the text
// grows a letter at a time and starts again; the bar shows its suggestions,
// the window runs the search, the list and the suggestion box are painted.
void BM_SearchBarSettledKeystrokeToRepaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ClearBrowsing();
    BenchGui gui(BuilderTest::WindowElement("Browser"));
    if (!gui.Built(state))
        return;
    auto* window = gui.Find<Lib::PresetBrowser>("Browser");
    auto* bar = gui.Find<Lib::SmartSearchBarPresetBrowser>(Views::kSearchBar);
    // The list is as high as its rows; what is seen is its view.
    UI::SmartComponent* listView = gui.Find<UI::SmartComponent>("PRL view");
    Lib::SearchResultDialog* box = bar->GetSuggestionBox();
    // As the browser's GUI connects them.
    UI::SignalSlotEntry changed;
    bar->GetSignal(Views::kSearchChanged, changed);
    boost::signals2::scoped_connection connection =
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(changed.value)
            ->connect([window] { BenchGui::CallSlot<UI::e_void_void>(*window, Views::kUpdateSearchBar); });
    const std::string word = "preset 12";
    std::size_t length = 0;
    for (auto _ : state)
    {
        length = length % word.size() + 1;
        bar->SetText(word.substr(0, length));
        bar->timerCallback();
        Paint(*listView);
        if (box != nullptr && box->isVisible())
            Paint(*box);
    }
    state.counters["presets"] = FilterBenchPresetCount();
    ClearBrowsing();
}
BENCHMARK(BM_SearchBarSettledKeystrokeToRepaint)->Unit(benchmark::kMillisecond);

// The panel beside its result list of every result, connected to the
// controller as the window would be; the first selected rows are selected
// and their presets get preset files of their own, so that saves rewrite
// them.
Lib::PresetInfoViewer* BuildPanel(BenchGui& gui, benchmark::State& state, int selected)
{
    if (!gui.Built(state))
        return nullptr;
    Lib::PresetBrowserController& browser = *Filled().browser;
    browser.SetViewsAttached(true);
    browser.SetPresetBrowser(&gui.Root());
    browser.UpdateResults(true, true);
    auto* list = gui.Find<Lib::PresetBrowserResultList>("results");
    std::vector<Lib::SBrowserRow> rows;
    for (const auto& result : browser.GetResultRows())
        rows.emplace_back(result, result.mId.mPackName, result.mId.mSoundDesigner);
    list->SetRows(rows);
    // The selected presets' files, where the preset manager keeps them.
    Lib::Database& db = browser.GetModel().GetDatabase();
    std::vector<int> selection;
    db.execute("BEGIN");
    for (int row = 0; row < selected && static_cast<std::size_t>(row) < browser.GetResultRows().size(); ++row)
    {
        const auto& result = browser.GetResultRows()[static_cast<std::size_t>(row)];
        Lib::PresetData data;
        data.mId = result.mId;
        data.mId.mInstrumentId = Lib::InstrumentIds::kThisProduct;
        const fs::path path = Filled().root / Lib::GetInstrumentName(data.mId.mInstrumentId) /
                              (data.mId.mIsFactory ? "Factory" : "User") / data.mId.mPackName /
                              data.mId.mName;
        fs::create_directories(path.parent_path());
        Lib::IPresetManager::WritePresetFile(path.string(), data);
        db.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?", {path.string(), result.mKey});
        selection.push_back(row);
    }
    db.execute("COMMIT");
    list->SetSelection(selection, false);
    auto* panel = gui.Find<Lib::PresetInfoViewer>("info");
    BenchGui::CallSlot<UI::e_void_void>(*panel, Views::kUpdateInfo);
    return panel;
}

void BM_InfoPanelRefreshWithSelection(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ClearBrowsing();
    BenchGui gui(BuilderTest::InfoGui(true));
    Lib::PresetInfoViewer* panel = BuildPanel(gui, state, static_cast<int>(state.range(0)));
    if (panel == nullptr)
        return;
    for (auto _ : state)
        BenchGui::CallSlot<UI::e_void_void>(*panel, Views::kUpdateInfo);
    state.counters["selected"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_InfoPanelRefreshWithSelection)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_InfoPanelSaveTagOfSelection(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ClearBrowsing();
    BenchGui gui(BuilderTest::InfoGui(true));
    Lib::PresetInfoViewer* panel = BuildPanel(gui, state, static_cast<int>(state.range(0)));
    if (panel == nullptr)
        return;
    int round = 0;
    for (auto _ : state)
    {
        BenchGui::CallSlot<UI::e_void_string_int>(*panel, Views::kAddOrRemoveTagsView, std::string("tag3"),
                                                  round++ % 2 == 0 ? 1 : 0);
        BenchGui::CallSlot<UI::e_void_void>(*panel, Views::kSaveChanges);
    }
    // The save keeps the selection: every round saved them all.
    state.counters["selected"] =
        static_cast<double>(gui.Find<Lib::PresetBrowserResultList>("results")->GetSelection().size());
}
BENCHMARK(BM_InfoPanelSaveTagOfSelection)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
