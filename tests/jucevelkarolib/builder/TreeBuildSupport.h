#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

namespace BuilderTest
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::ActionFactoryRegistry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry;

inline const fs::path kTreeFixtures = fs::path(TAVORIN_TEST_DATA_DIR) / "builder" / "fixtures" / "tree";

// The fixture GUI copied into a fresh resources folder (so nothing is ever
// written beside the sources), a 4 x 4 swatch image for its image drawable,
// and a root view the GUI is built into. Builders dispatch on tables of
// their own: the library's elements plus whatever a test registers.
class TreeFixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        fs::copy(kTreeFixtures, mResources,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        juce::Image swatch(juce::Image::ARGB, 4, 4, true);
        swatch.clear(swatch.getBounds(), juce::Colour(0xFFFFD700));
        fs::create_directories(mResources / "bitmap");
        juce::File file((mResources / "bitmap" / "swatch.png").string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(swatch, stream);
        stream.flush();

        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(mComponents);
        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories(mActions);
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    void TearDown() override
    {
        // Actions first (the builder owns them), then the tree.
        mBuilder.reset();
        mRoot.reset();
        Fixture::TearDown();
    }

    std::string GuiPath(const std::string& name = "tree_gui.xml") const
    {
        return (mResources / name).string();
    }

    bool Build(const std::string& name = "tree_gui.xml")
    {
        return mBuilder->BuildUI(GuiPath(name), "", true);
    }

    // Writes a GUI file into the resources folder.
    void WriteGui(const std::string& name, const std::string& text) { WriteFile(mResources / name, text); }

    SmartComponent* Component(const std::string& name) const { return mBuilder->FindComponent(name); }

    ComponentFactoryRegistry mComponents;
    ActionFactoryRegistry mActions;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<TestBuilder> mBuilder;
};

} // namespace BuilderTest
