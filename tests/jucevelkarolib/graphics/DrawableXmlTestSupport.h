#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "../builder/BuilderTestSupport.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/graphics/IDrawable.h"

namespace DrawableXmlTest
{

namespace fs = std::filesystem;
using BuilderTest::ExpectFailure;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SShared;

// Writes a PNG of one colour.
inline void WritePng(const fs::path& path, juce::Colour colour, int width, int height)
{
    fs::create_directories(path.parent_path());
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::File file(path.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
}

// A fresh resources folder, a build context and parsed elements that live
// as long as the test.
class XmlFixture : public BuilderTest::Fixture
{
protected:
    // The first element of the text.
    const rapidxml::xml_node<char>* Element(const std::string& text)
    {
        mDocuments.emplace_back(std::make_unique<BuilderTest::Xml>(text));
        return mDocuments.back()->Root();
    }

    SShared mContext;

private:
    std::deque<std::unique_ptr<BuilderTest::Xml>> mDocuments;
};

// Paints into a transparent ARGB image of the host's size.
struct Painted
{
    Painted(Velkaro::JuceVelkaroLib::IDrawable& drawable, int width, int height)
        : image(juce::Image::ARGB, width, height, true)
    {
        juce::Graphics g(image);
        drawable.Paint(g);
    }

    bool Is(int x, int y, juce::Colour expected, int tolerance = 12) const
    {
        const juce::Colour c = image.getPixelAt(x, y);
        return std::abs(c.getAlpha() - expected.getAlpha()) <= tolerance &&
               std::abs(c.getRed() - expected.getRed()) <= tolerance &&
               std::abs(c.getGreen() - expected.getGreen()) <= tolerance &&
               std::abs(c.getBlue() - expected.getBlue()) <= tolerance;
    }
    bool IsClear(int x, int y) const { return image.getPixelAt(x, y).getAlpha() < 16; }

    juce::Image image;
};

} // namespace DrawableXmlTest
