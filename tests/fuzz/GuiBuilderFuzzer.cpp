// GUI XML files through the declarative builder: the input is the GUI file,
// built with the library's widgets and actions into a root view, with no
// parameters behind it. Oracles: BuildUI never lets an exception out, and a
// build it reports as failed names its reason; the tree it leaves behind is
// torn down cleanly. Allocation cap and time bound: -rss_limit_mb=2048
// -malloc_limit_mb=512 -timeout=300 (the preprocessing loops of a GUI file
// may legitimately repeat an element a few thousand times).

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

namespace DUI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// A GUI with no processor behind it: no parameter has a controller.
class UnboundBuilder : public DUI::UIBuilder
{
public:
    using UIBuilder::UIBuilder;
    std::unique_ptr<DUI::IParameterController> CreateParameterController(std::uint32_t, DUI::SmartComponent*,
                                                                         DUI::IViewControlled*) override
    {
        return nullptr;
    }
};

struct GuiToolkit
{
    GuiToolkit()
    {
        resources = Velkaro::Fuzz::ScratchFolder() + "/resources";
        std::filesystem::create_directories(resources);
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(resources);
        DUI::RegisterLibraryComponentFactories(components);
        DUI::RegisterLibraryActionFactories(actions);
    }
    // Up for the whole run; never torn down, as the fuzzing engine leaves
    // by exit() from anywhere.
    juce::ScopedJuceInitialiser_GUI* juce = new juce::ScopedJuceInitialiser_GUI;
    std::string resources;
    DUI::ComponentFactoryRegistry components;
    DUI::ActionFactoryRegistry actions;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GuiToolkit* const toolkit = new GuiToolkit;
    const std::string path = Velkaro::Fuzz::WriteScratchFile("resources/gui.xml", data, size);

    auto root = std::make_unique<DUI::SmartComponent>("root");
    bool built = false;
    std::string error;
    {
        UnboundBuilder builder(root.get(), 0);
        builder.SetFactoryRegistries(&toolkit->components, &toolkit->actions);
        try
        {
            built = builder.BuildUI(path, "", true);
        }
        catch (const std::exception& thrown)
        {
            FUZZ_EXPECT(false, std::string("BuildUI let an exception out: ") + thrown.what());
        }
        catch (...)
        {
            FUZZ_EXPECT(false, "BuildUI let an exception out");
        }
        error = builder.GetLastError();
        // The builder owns the actions, which refer to the tree: it goes first.
    }
    FUZZ_EXPECT(built || !error.empty(), "a failed build without a reason");
    root.reset();
    return 0;
}
