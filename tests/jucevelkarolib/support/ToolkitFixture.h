#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "platform/toolkit/ToolkitScope.h"
#include "tests/support/TempRoot.h"

namespace ToolkitTest
{

namespace fs = std::filesystem;

// One temporary root for the GUI test program: TAVORIN_ROOT points at it
// before any singleton reads the special folders, so nothing touches the
// real home.
inline const fs::path& TestRoot()
{
    return Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib");
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A parsed XML text kept alive with its document.
struct Xml
{
    explicit Xml(const std::string& text) : mText(text + '\0') { mDocument.parse<0>(mText.data()); }
    rapidxml::xml_node<char>* Root() { return mDocument.first_node(); }
    const rapidxml::xml_node<char>* Root() const { return mDocument.first_node(); }

    std::string mText;
    rapidxml::xml_document<char> mDocument;
};

// The toolkit is up for the test; every appearance singleton is destroyed
// before it shuts down (they hold typefaces and images of the toolkit), a
// fade still running and any window left on the desktop end before the
// display closes, and each test gets a fresh resources folder of its own.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        mResources = TestRoot() / ("resources-" + std::to_string(++counter));
        fs::create_directories(mResources);
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mResources.string());
    }

    void TearDown() override
    {
        CSingleton<Velkaro::JuceVelkaroLib::VLookAndFeel>::DestroyInstance();
        CSingleton<Velkaro::JuceVelkaroLib::VFont>::DestroyInstance();
        CSingleton<Velkaro::JuceVelkaroLib::VColour>::DestroyInstance();
        CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::DestroyInstance();
    }

    Velkaro::Platform::ToolkitScope mJuce;
    fs::path mResources;
};

} // namespace ToolkitTest
