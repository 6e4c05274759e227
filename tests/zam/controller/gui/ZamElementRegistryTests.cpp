// The element registry of the product's editor: one per plug-in object,
// filled when its first builder is made and handed to every builder it makes.
// Nothing of it reaches a builder that was not handed it.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/BuilderObject.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "zam/src/controller/gui/ZamComponentFactories.h"
#include "zam/src/controller/gui/ZamElementNames.h"
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::GuiElementRegistry;
namespace ZamNames = Zam::ZamElementNames;

using ZamElementRegistry = ZamEditorFixture;

TEST_F(ZamElementRegistry, TheEditorIsBuiltFromThePlugInObjectsOneRegistry)
{
    GuiElementRegistry& registry = mController->GetGuiElementRegistry();
    EXPECT_EQ(&mController->GetGuiElementRegistry(), &registry) << "the registry was made again";
    const auto& components = registry.mComponents;
    // The product's widgets beside the library's.
    for (const char* widget :
         {ZamNames::kVuMeter, ZamNames::kRounder, ZamNames::kSampleName, ZamNames::kZoneLed,
          ZamNames::kSampleMarkers, ZamNames::kKeyboardSelector, ZamNames::kVelocityViewer,
          ZamNames::kKeyboardZonesContainer, ZamNames::kKeyboardZonesBackground, ZamNames::kEnvelope,
          ZamNames::kSampleMemoryGauge, ZamNames::kMatrixAmount, "knob", "button"})
        EXPECT_TRUE(components.Contains(widget)) << widget;
    EXPECT_NE(components.FindInstanceFactory("param-selector"), nullptr) << "the framework's";
    EXPECT_TRUE(registry.mActions.Contains("layout")) << "the library's actions";
    EXPECT_NE(components.FindTopLevel(ZamNames::kMultiSampleMemory), nullptr);
    EXPECT_NE(components.FindSharedComponent(ZamNames::kMultiSampleMemory), nullptr);
    EXPECT_TRUE(components.IsLegacyInstrument(Zam::kLegacyInstrumentName));

    // The shipped GUI's sample memory is the registry's top-level entry at work.
    const auto& objects = mController->GetUIBuilder(0)->GetShared().mBuilderObjects;
    EXPECT_TRUE(std::any_of(objects.begin(), objects.end(),
                            [](const auto& object)
                            { return dynamic_cast<Zam::ZamMultiSampleMemory*>(object.get()) != nullptr; }));
}

// With the product's editor open, a builder that was handed no registry, or
// only the library's, still ignores the product's top-level sample memory.
TEST_F(ZamElementRegistry, ABuilderNotHandedTheRegistryKnowsNothingOfTheProduct)
{
    const std::filesystem::path path = mRoot.GetPath() / "zam_registry_gui.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>"
           "<zam_multi_sample_memory title=\"m\" memory-index=\"1\"/>"
           "<components x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></rootnode>\n";
    GuiElementRegistry library;
    JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(library.mComponents);
    JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories(library.mActions);
    struct Case
    {
        const char* label;
        GuiElementRegistry* registry;
    };
    for (const Case c : {Case{"no registry", nullptr}, Case{"the library's registry", &library}})
        OnMessageThread(
            [&]
            {
                JuceVelkaroLib::DeclarativeUI::SmartComponent root("root");
                root.setBounds(0, 0, 10, 10);
                JuceVelkaroLib::DeclarativeUI::UIBuilder builder(&root, 0);
                if (c.registry != nullptr)
                    builder.SetFactoryRegistries(&c.registry->mComponents, &c.registry->mActions);
                EXPECT_TRUE(builder.BuildUI(path.string(), std::string(), false))
                    << c.label << ": " << builder.GetLastError();
                EXPECT_TRUE(builder.GetShared().mBuilderObjects.empty())
                    << c.label << ": the product's sample memory was made";
            });
}

} // namespace
} // namespace Velkaro::ZamTests
