#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/VColour.h"
#include "jucevelkarolib/src/VFont.h"
#include "jucevelkarolib/src/VLookAndFeel.h"
#include "jucevelkarolib/src/VelkaroImageManager.h"

namespace AppearanceTest
{

namespace fs = std::filesystem;

// One temporary root per test program: TAVORIN_ROOT points at it before any
// singleton reads the special folders, so nothing touches the real home.
inline const fs::path& TestRoot()
{
    static const fs::path root = [] {
        fs::path path = fs::temp_directory_path() /
                        ("tavorin-appearance-" + std::to_string(static_cast<long long>(::getpid())));
        fs::remove_all(path);
        fs::create_directories(path);
        ::setenv("TAVORIN_ROOT", path.c_str(), 1);
        // Kept on the heap: the handler runs after function statics are gone.
        static const std::string* const removeAtExit = new std::string(path.string());
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(*removeAtExit, ignored);
        });
        return path;
    }();
    return root;
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WritePng(const fs::path& path, juce::Colour colour, int width = 4, int height = 4)
{
    fs::create_directories(path.parent_path());
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::File file(path.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(image, stream));
}

// A parsed XML text kept alive with its document.
struct Xml
{
    explicit Xml(const std::string& text) : mText(text + '\0') { mDocument.parse<0>(mText.data()); }
    rapidxml::xml_node<char>* Root() { return mDocument.first_node(); }

    std::string mText;
    rapidxml::xml_document<char> mDocument;
};

// The toolkit is up for the test; every appearance singleton is destroyed
// before it shuts down (they hold typefaces and images of the toolkit), and
// each test gets a fresh resources folder of its own.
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

    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mResources;
};

} // namespace AppearanceTest
