#pragma once

// Compares a rendered image with a PNG stored beside the tests. A missing
// stored picture fails the test, unless TAVORIN_UPDATE_SNAPSHOTS=1 asks for
// it to be written (then the test is skipped, so a fresh picture is never
// taken for a pass). On a mismatch the drawing is written into the build
// folder under actualName for a look.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace SnapshotComparison
{

// Largest difference over every channel of every pixel, and where it is.
inline int WorstChannelDifference(const juce::Image& a, const juce::Image& b, juce::Point<int>& where)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y);
            const juce::Colour q = b.getPixelAt(x, y);
            const int d =
                std::max({std::abs(p.getAlpha() - q.getAlpha()), std::abs(p.getRed() - q.getRed()),
                          std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
            if (d > worst)
            {
                worst = d;
                where = {x, y};
            }
        }
    return worst;
}

inline void WritePngFile(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
}

// The X server's pointer is shared by every program on it: test programs run
// side by side, and a drag in another one can leave the pointer over this
// one's window, where a hovered control paints differently. For a component
// on screen, its window is told the pointer has moved off it, so every
// hovered component has had its mouse-exit. Call on the message thread in
// the same call that paints, where no later pointer event can come between.
inline void TakePointerOffWindow(juce::Component& component)
{
    juce::ComponentPeer* peer = component.getPeer();
    if (peer == nullptr)
        return;
    const juce::Component& window = peer->getComponent();
    peer->handleMouseEvent(
        juce::MouseInputSource::InputSourceType::mouse,
        {static_cast<float>(window.getWidth() + 8), static_cast<float>(window.getHeight() + 8)},
        juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

// The component and everything in it, with nothing hovered, painted over
// background into a picture of its size. Call on the message thread.
inline juce::Image PaintWithNothingHovered(juce::Component& component, bool ignoreAlphaLevel,
                                           juce::Colour background = juce::Colours::transparentBlack)
{
    TakePointerOffWindow(component);
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    if (!background.isTransparent())
        g.fillAll(background);
    component.paintEntireComponent(g, ignoreAlphaLevel);
    return image;
}

// Call from a test body with ASSERT_NO_FATAL_FAILURE or as its last step.
inline void ExpectMatchesStoredPicture(const juce::Image& image, const juce::File& stored,
                                       const std::string& actualName, int channelTolerance)
{
    if (!stored.existsAsFile())
    {
        const char* update = std::getenv("TAVORIN_UPDATE_SNAPSHOTS");
        if (update != nullptr && std::string(update) == "1")
        {
            WritePngFile(image, stored);
            GTEST_SKIP() << "snapshot written to " << stored.getFullPathName();
        }
        FAIL() << "missing snapshot " << stored.getFullPathName()
               << " (run once with TAVORIN_UPDATE_SNAPSHOTS=1 to write it)";
    }

    const juce::Image expected = juce::ImageFileFormat::loadFrom(stored);
    ASSERT_TRUE(expected.isValid());
    ASSERT_EQ(expected.getBounds(), image.getBounds());
    juce::Point<int> where;
    const int worst = WorstChannelDifference(expected, image, where);
    const juce::File actual(juce::String(TAVORIN_BINARY_DIR) + "/" + actualName);
    if (worst > channelTolerance)
        WritePngFile(image, actual);
    EXPECT_LE(worst, channelTolerance) << "first worst pixel at " << where.x << "," << where.y
                                       << "; the drawing is " << actual.getFullPathName();
}

} // namespace SnapshotComparison
