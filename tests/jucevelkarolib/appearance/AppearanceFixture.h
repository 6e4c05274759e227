/*
 * Gives the appearance tests a common set of includes, the toolkit test helpers under one
 * namespace, and a way to write a plain PNG of one colour.
 */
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
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace AppearanceTest
{

namespace fs = std::filesystem;
using ToolkitTest::Fixture;
using ToolkitTest::TestRoot;
using ToolkitTest::WriteFile;
using ToolkitTest::Xml;

inline void WritePng(const fs::path& path, juce::Colour colour, int width = 4, int height = 4)
{
    fs::create_directories(path.parent_path());
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::File file(path.string());
    // A juce::FileOutputStream continues at the end of an existing file, so an old picture has to
    // go first or the new PNG would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(image, stream));
}

} // namespace AppearanceTest
