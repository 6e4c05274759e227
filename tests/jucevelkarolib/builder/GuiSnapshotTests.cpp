#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"

namespace BuilderTest
{
namespace
{

// Pixels may differ by this much per channel (anti-aliasing of the line).
constexpr int kChannelTolerance = 8;

using GuiSnapshotTest = TreeFixture;

TEST_F(GuiSnapshotTest, FixtureGuiPaintsAsTheStoredPicture)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    mRoot->setVisible(true);

    const juce::Image image = SnapshotComparison::PaintWithNothingHovered(*mRoot, true);

    SnapshotComparison::ExpectMatchesStoredPicture(
        image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/builder/fixtures/tree/tree_gui.png"),
        "tree_gui.actual.png", kChannelTolerance);
}

} // namespace
} // namespace BuilderTest
