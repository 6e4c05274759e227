/*
 * Builds an effect-pedals board from markup against a table of test parameters, then checks which
 * pedals, effects and cables it shows, where they stand and what it logs. SetUp has to fill the
 * table and write the cable pictures before BuildBoard parses the markup. Tests then feed values
 * through mBuilder->Change and read the outcome from the board, from its titled children and from
 * mTable.log, where the board's own parameter writes appear. Builder and root are shared fixture
 * state, so a test that builds the board repeatedly replaces both first.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/effects/EffectPedals.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::EffectPedals;
using Names = std::vector<std::string>;

// Output mode 140, pedal 141 (none, a, b, c, d), four slots 142 .. 145
// (none, e1, e2, e3): positions 0 (the pedal) to 4. Three pedal and four
// effect pictures; every cable picture exists.
class EffectPedalsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[140] = WidgetParam{"mode", {"direct", "normal"}, 1.0f};
        mTable.parameters[141] = WidgetParam{"pedal", {"none", "a", "b", "c", "d"}, 0.0f};
        for (std::uint32_t id = 142; id < 146; ++id)
            mTable.parameters[id] =
                WidgetParam{"slot" + std::to_string(id), {"none", "e1", "e2", "e3"}, 0.0f};
        std::vector<std::string> files = {"in1", "nostomp", "nostompd"};
        for (int i = 1; i <= 5; ++i)
            for (const char* stem : {"out", "dout", "link"})
                files.push_back(stem + std::to_string(i));
        juce::Image picture(juce::Image::ARGB, 12, 6, true);
        picture.clear(picture.getBounds(), juce::Colours::orange);
        for (const std::string& file : files)
        {
            const auto path = mResources / "gui" / (file + ".png");
            ToolkitTest::WriteFile(path, "");
            juce::File out(path.string());
            // FileOutputStream continues at the end of a file that exists, so the placeholder goes
            // first and the PNG starts at byte 0. The stream is local to the loop body, so it is
            // flushed and closed before the next picture.
            out.deleteFile();
            juce::FileOutputStream stream(out);
            juce::PNGImageFormat().writeImageToStream(picture, stream);
        }
    }

    // A new root and builder, for a board built again in the same test.
    void StartAgain()
    {
        // The builder holds a raw pointer to the root, so it has to go before the root is
        // replaced.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    // folder: where the cable pictures lie, under the resources folder.
    EffectPedals* BuildBoard(const std::string& folder = "gui")
    {
        std::string children;
        // Order counts here: the output mode comes first, then the pedal, then the four slots.
        for (std::uint32_t id = 140; id < 146; ++id)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        for (int i = 0; i < 3; ++i)
            children +=
                R"(<smartcomponent title="Pedal )" + std::to_string(i) + R"(" x="10" y="60" w="40" h="40"/>)";
        for (int i = 0; i < 4; ++i)
            children +=
                R"(<smartcomponent title="Effect )" + std::to_string(i) + R"(" x="0" y="60" w="40" h="40"/>)";
        // The five slots are the pedal position plus the four effect slots, and 5 x 100 fills the
        // width of 500. The picture attributes are path prefixes: "/in" ends up as in1.png, while
        // "/nostomp" gets only the extension.
        const bool built =
            Build(R"(<effect-pedals title="board" x="0" y="0" w="500" h="120" nb-slots="5" slot-width="100")"
                  R"( cable-in-img-path=")" +
                  folder + R"(/in" cable-out-img-path=")" + folder + R"(/out" cable-direct-out-img-path=")" +
                  folder + R"(/dout" cable-link-img-path=")" + folder + R"(/link" cable-nostomp-img-path=")" +
                  folder + R"(/nostomp" cable-nostomp-direct-img-path=")" + folder + R"(/nostompd">)" +
                  children + "</effect-pedals>");
        // A fatal ASSERT needs a void function, so a failed build is recorded here and the null
        // result lets the caller stop.
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<EffectPedals>("board") : nullptr;
    }
};

TEST_F(EffectPedalsTest, CablesJoinTheActivePositionsFromInputToOutput)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    // The mode starts at 1.0, "normal", so this is not the direct variant of the cable.
    EXPECT_EQ(board->VisibleCables(), (Names{"No Stomp Cable"})) << "nothing on the board";
    EXPECT_EQ(board->getIndexOfChildComponent(board->FindCable("No Stomp Cable")), 0) << "behind everything";

    // Values are normalised over the item list: 0.5 of five items is index 2, and 0.9 of four
    // items is index 3.
    mBuilder->Change(141, 0.5f); // pedal b
    mBuilder->Change(143, 0.9f); // slot 2: e3
    mBuilder->Change(145, 0.3f); // slot 4: e1
    mBuilder->Change(140, 0.0f); // direct output
    // A slot's position is its parameter id minus 141, so 143 gives 2 and 145 gives 4. The in
    // cable goes to the first active position, the out cable leaves the last, and links join
    // neighbours in this list, skipping the empty 1 and 3.
    EXPECT_EQ(board->GetActivePositions(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(board->VisibleCables(),
              (Names{"In Cable 0", "Out Cable 4 (direct)", "Link Cable 0 to 2", "Link Cable 2 to 4"}));
    EXPECT_TRUE(Component("Pedal 2")->isVisible());
    EXPECT_FALSE(Component("Pedal 1")->isVisible());
    EXPECT_TRUE(Component("Effect 3")->isVisible());
    // The effect's own x in the markup is 0; the added 10 equals the x of the pedals.
    EXPECT_EQ(Component("Effect 3")->getX(), 2 * 100 + 10) << "slot 2 at twice the slot width";
    EXPECT_TRUE(Component("Effect 0")->isVisible()) << "an empty slot shows the first effect child";

    // Cleared so that the exact comparison below sees only what the board writes in answer to the
    // next change.
    mTable.log.clear();
    mBuilder->Change(142, 0.9f); // e3 into slot 1 as well
    EXPECT_EQ(mTable.log, (GestureLog{"set 143 0.000"})) << "an effect stands in one slot";

    // The slot width is kept as 100 / 500 = 0.2 of the board, so at 1000 it becomes 200. The
    // offset of 10 does not grow with it.
    board->setSize(1000, 120);
    EXPECT_EQ(Component("Effect 3")->getX(), 200 + 10) << "slot 1 at the slot width, which is a fraction";
}

// A 500-pixel board with 100-pixel slots (sw 100), the first pedal at
// (10, 60) and 40 wide, pictures of 12 x 6: every cable where the board's
// geometry puts it.
TEST_F(EffectPedalsTest, CablesArePlacedFromTheSlotWidthAndTheFirstPedal)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    // Worked through: In Cable 0 has y = 60 + 16 - 6 = 70. Link Cable 1 to 3 has x = 0.2 * 1 * 500
    // + 50 - 50 = 100 and y = 60 - 25 = 35. Out Cable 0 has y = 60 - 33 - 12 = 15, with the third
    // of the slot width cut to a whole number. No Stomp Cable has x = 233 + 128 = 361.
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {"In Cable 0", {0, 70, 12, 6}},               // y0 + sw / 6 - ph
        {"In Cable 2", {200, 70, 12, 6}},             // f p W
        {"Link Cable 1 to 3", {100, 35, 12, 6}},      // f p W + (x0 + w0) - sw / 2, y0 - sw / 4
        {"Out Cable 0", {0, 15, 32, 16}},             // x0 + w0 - sw / 2, y0 - sw / 3 - 12, pw + 20, ph + 10
        {"No Stomp Cable", {361, 48, 32, 16}},        // trunc(sw / 3 + 2 f W) + 128, 2 sw / 5 + 8
        {"No Stomp Direct Cable", {358, 48, 32, 16}}, // trunc(2 f W + 30) + 128
    };
    for (const auto& c : cases)
    {
        // Only the no stomp cable is visible on this empty board, yet hidden cables can be found
        // and already have their bounds.
        SmartComponent* cable = board->FindCable(c.name);
        ASSERT_NE(cable, nullptr) << c.name;
        EXPECT_EQ(cable->getBounds(), c.bounds) << c.name;
    }
}

TEST_F(EffectPedalsTest, IndexesThatNameNoPictureShowNone)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    // The value 1.0 picks item 4, beyond the children "Pedal 0" to "Pedal 2".
    mBuilder->Change(141, 1.0f); // pedal d: no fourth picture
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Component("Pedal " + std::to_string(i))->isVisible());
    // Position 0 counts as active because a pedal is chosen, whether or not it has a picture, so
    // the cables still run through it.
    EXPECT_EQ(board->GetActivePositions(), (std::vector<int>{0}));
    EXPECT_EQ(board->VisibleCables(), (Names{"In Cable 0", "Out Cable 0"}));
}

TEST_F(EffectPedalsTest, AMissingPictureIsLoggedWithItsPathAndTheSiteThatFoundIt)
{
    const struct Case
    {
        const char* file;
        const char* message;
        // The number that ends the log message, which tells apart the checks made in the same
        // method.
        int site;
    } cases[] = {
        {"in1", "There is no background image for the IN cable ", 2},
        {"link4", "There is no background image for the link cable ", 3},
        {"out5", "There is no background image for the out cable ", 4},
        {"dout3", "There is no background image for the direct out cable ", 5},
        {"nostomp", "There is no background image for the no stomp cable ", 6},
        {"nostompd", "There is no background image for the no stomp direct cable ", 7},
    };
    for (const Case& c : cases)
    {
        // Every picture but one, in a folder of its own: no other resources
        // folder the toolkit searches holds that name.
        const std::string folder = std::string("pedals-without-") + c.file;
        std::filesystem::create_directories(mResources / folder);
        for (const auto& entry : std::filesystem::directory_iterator(mResources / "gui"))
            if (entry.path().stem() != c.file)
                std::filesystem::copy_file(entry.path(), mResources / folder / entry.path().filename());
        StartAgain();
        // The capture has to exist before the build, since the messages are logged while the board
        // is being built. A missing picture does not make the build fail.
        declarativeui_test::LogCapture log;
        ASSERT_NE(BuildBoard(folder), nullptr) << c.file;
        // For in1 this gives "There is no background image for the IN cable
        // pedals-without-in1/in1.png UpdateAfterChildrenLoading 2".
        const std::string expected = std::string(c.message) + folder + "/" + c.file + ".png" +
                                     " UpdateAfterChildrenLoading " + std::to_string(c.site);
        // At least one rather than exactly one, as several cables can share a picture: in1 is the
        // only one for the in cables.
        EXPECT_GE(log.Count("init", "error", expected), 1u) << c.file << ": " << log.MessageOf(c.message);
    }
}

TEST_F(EffectPedalsTest, ABoardWithoutPedalsSaysSo)
{
    declarativeui_test::LogCapture log;
    // An empty pedal list is logged, but the board is still built. With one slot, the mode and
    // pedal parameters are enough.
    ASSERT_TRUE(
        Build(R"(<effect-pedals title="bare" x="0" y="0" w="500" h="120" nb-slots="1" slot-width="100">)"
              R"(<multiple_params param="140"/><multiple_params param="141"/></effect-pedals>)"))
        << mBuilder->GetLastError();
    EXPECT_EQ(log.Count("init", "error", "The list of pedals is empty  UpdateAfterChildrenLoading 1"), 1u)
        << log.MessageOf("The list of pedals");
}

TEST_F(EffectPedalsTest, RequiredAttributesAndParameters)
{
    // Both parameters are present, so the absent nb-slots is what stops this build; the second
    // markup has its attributes but only one parameter.
    EXPECT_FALSE(Build(R"(<effect-pedals title="a" x="0" y="0" w="50" h="50" slot-width="10">)"
                       R"(<multiple_params param="140"/><multiple_params param="141"/></effect-pedals>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (nb-slots) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_FALSE(Build(R"(<effect-pedals title="b" x="0" y="0" w="50" h="50" nb-slots="1" slot-width="10")"
                       R"( param="140"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("needs an output mode and a pedal parameter"), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
