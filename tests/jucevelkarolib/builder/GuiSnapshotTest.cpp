/*
 * Builds the fixture GUI, paints it into an image and compares that pixel by pixel with a stored
 * PNG. When the stored file is missing the test fails, unless an environment variable asks for it
 * to be written, in which case the test is skipped. A difference above the tolerance leaves the
 * drawing in the binary directory for inspection.
 */
#include <cstdlib>

#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"

namespace BuilderTest
{
namespace
{

// Pixels may differ by this much per channel (anti-aliasing of the line).
constexpr int kChannelTolerance = 8;

// Takes the largest difference of any one channel, not a sum. The strict comparison keeps the
// first pixel, row by row, that reaches the worst value; equal images leave where untouched. The
// loops follow a's size, so the caller checks first that both sizes agree.
int WorstChannelDifference(const juce::Image& a, const juce::Image& b, juce::Point<int>& where)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y);
            const juce::Colour q = b.getPixelAt(x, y);
            const int d = std::max({std::abs(p.getAlpha() - q.getAlpha()), std::abs(p.getRed() - q.getRed()),
                                    std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
            if (d > worst)
            {
                worst = d;
                where = {x, y};
            }
        }
    return worst;
}

void WritePngFile(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // JUCE's file stream appends to a file that exists, so the old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
}

using GuiSnapshotTest = TreeFixture;

TEST_F(GuiSnapshotTest, FixtureGuiPaintsAsTheStoredPicture)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    mRoot->setVisible(true);

    // Cleared to transparent, so unpainted areas compare equal between runs.
    juce::Image image(juce::Image::ARGB, mRoot->getWidth(), mRoot->getHeight(), true);
    {
        juce::Graphics g(image);
        mRoot->paintEntireComponent(g, true);
    }

    const juce::File stored(juce::String(TAVORIN_TEST_DATA_DIR) + "/builder/fixtures/tree/tree_gui.png");
    if (!stored.existsAsFile())
    {
        const char* update = std::getenv("TAVORIN_UPDATE_SNAPSHOTS");
        // An existing picture is not replaced here; to renew it, delete it first.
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
    const juce::File actual(juce::String(TAVORIN_BINARY_DIR) + "/tree_gui.actual.png");
    if (worst > kChannelTolerance)
        WritePngFile(image, actual);
    EXPECT_LE(worst, kChannelTolerance) << "first worst pixel at " << where.x << "," << where.y << "; the drawing is "
                                        << actual.getFullPathName();
}

} // namespace
} // namespace BuilderTest
