/*
 * Checks how a builder reads a resolutions node and how it then switches between the listed sizes.
 * Read feeds a fragment to the node reader, after which the tests look at the list or ask for a
 * resolution by name, by step or by screen size. A switch touches the root's size, the shared
 * scale, the size parameter and the popup menu font, so the tests set the parameter up before
 * reading the list. The image manager and the look and feel are singletons, so what one test
 * leaves in them is still there for the next.
 */
#include <regex>
#include <string>
#include <vector>

#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"

namespace BuilderTest
{
namespace
{

class Resolutions : public Fixture
{
protected:
    // Calls the node reader directly, without building a whole GUI document. The parsed XML dies
    // when this returns while the tests read the list afterwards, so a list entry has to own its
    // text.
    void Read(TestBuilder& builder, const std::string& children)
    {
        Xml xml("<resolutions>" + children + "</resolutions>");
        builder.BuildResolutionsNode(xml.Root());
    }

    // The number in a name, not its width, is what scales are worked out from: 100% against the
    // last entry gives 100/150. Three entries also put 100% at index 1 of 0 to 2, a size parameter
    // value of exactly 0.5. Its path differs from its name, so the two can't be mixed up
    // unnoticed.
    static constexpr const char* kThree =
        "<r name='75%' w='750' h='450'/><r name='100%' path='200%' w='1000' h='600'/>"
        "<r name='150%' w='1500' h='900'/>";

    // Lives in the fixture so that it outlives the builders, which are locals of the test bodies
    // and are given its address.
    SmartComponent mRoot{"root"};
};

TEST_F(Resolutions, ReadsTheListInDocumentOrder)
{
    TestBuilder builder(&mRoot);
    // Sizes are expressions over the numeric constants, so BASE must exist before the node is
    // read. Here 500*2 gives 1000 and 500*1.2 gives 600.
    builder.GetShared().mNumericConstants["BASE"] = 500.0;
    Read(builder, "<r name='100%' w='BASE*2' h='BASE*1.2'/><r name='150%' path='200%' w='1500.9' h='900'/>");
    const auto& list = builder.GetResolutions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "100%");
    // An entry without a path attribute uses its name as the path.
    EXPECT_EQ(list[0].path, "100%");
    EXPECT_EQ(list[0].width, 1000);
    EXPECT_EQ(list[0].height, 600);
    EXPECT_EQ(list[1].path, "200%");
    // The fraction is cut off, not rounded: 1500.9 becomes 1500, not 1501.
    EXPECT_EQ(list[1].width, 1500);
}

TEST_F(Resolutions, ANumberOfOneDigitOrOfNineDigitsIsAName)
{
    TestBuilder builder(&mRoot);
    // These are the two ends of the accepted length: one digit and nine digits, each followed by
    // one character. That character need not be a percent sign, and a path may have a different
    // number of digits from its name.
    Read(builder, "<r name='5%' w='50' h='30'/><r name='100000000x' path='9%' w='1' h='1'/>");
    const auto& list = builder.GetResolutions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "5%");
    EXPECT_EQ(list[1].name, "100000000x");
    EXPECT_EQ(list[1].path, "9%");
}

TEST_F(Resolutions, RefusesEntriesThatCannotGiveAScale)
{
    struct Case
    {
        const char* children;
        std::string message;
        // A failure also names the source file it was raised in. A missing name is refused by the
        // builder itself, a missing w or h by the shared attribute helpers, hence the override in
        // those two cases.
        const char* file = kBuilderSource;
    } const cases[] = {
        {"<r w='1' h='1'/>", "Attribute (name) required not defined"},
        {"<r name='100%' h='1'/>", "Attribute (w) required not defined", kUtilsSource},
        {"<r name='100%' w='1'/>", "Attribute (h) required not defined", kUtilsSource},
        // The last resolution's number divides every scale factor.
        {"<r name='0%' w='1' h='1'/>",
         "Resolution 0% must be a positive number followed by one character (as 100%)."},
        {"<r name='big' w='1' h='1'/>",
         "Resolution big must be a positive number followed by one character (as 100%)."},
        {"<r name='100%' path='hd' w='1' h='1'/>",
         "Resolution hd must be a positive number followed by one character (as 100%)."},
        {"<r name='1x%' w='1' h='1'/>",
         "Resolution 1x% must be a positive number followed by one character (as 100%)."},
        // Ten digits could overflow the number.
        {"<r name='1000000000x' w='1' h='1'/>",
         "Resolution 1000000000x must be a positive number followed by one character (as 100%)."},
        {"<r name='%' w='1' h='1'/>",
         "Resolution % must be a positive number followed by one character (as 100%)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        // A fresh builder per case keeps entries of an earlier fragment from changing the outcome
        // of this one.
        TestBuilder builder(&mRoot);
        ExpectFailure([&] { Read(builder, c.children); }, c.message, c.file);
    }
}

TEST_F(Resolutions, ListMustMatchTheSizeParameter)
{
    // The first case holds the same names in another order, so the comparison goes position by
    // position and not by set. The second agrees on the first entry and differs only in the count.
    struct Case
    {
        std::vector<std::string> items;
        const char* children;
        std::string message;
    } const cases[] = {
        {{"75%", "100%"},
         "<r name='100%' w='1' h='1'/><r name='75%' w='1' h='1'/>",
         "The resolutions node doesn't match the size parameter: Got \"75%\" in param, \"100%\" in "
         "resolution node."},
        {{"75%"},
         "<r name='75%' w='1' h='1'/><r name='100%' w='1' h='1'/>",
         "The resolutions node doesn't match the size parameter: The number of resolutions is not the same."},
    };
    for (const Case& c : cases)
    {
        TestBuilder builder(&mRoot);
        // The key 7 is arbitrary, but it must equal mSizeParamId, which is how the builder finds
        // the size parameter among the others. The fields are the name, the items, the value and
        // the current item.
        builder.mParameters[7] = {"Size", c.items, 0.0f, c.items.front()};
        builder.GetShared().mSizeParamId = 7;
        ExpectFailure([&] { Read(builder, c.children); }, c.message, kBuilderSource);
    }

    // The image set of the last resolution is chosen before the list is
    // checked against the parameter.
    TestBuilder builder(&mRoot);
    // One item against two entries makes the list fail on its count, yet the last entry's path is
    // already in force by then.
    builder.mParameters[7] = {"Size", {"75%"}, 0.0f, "75%"};
    builder.GetShared().mSizeParamId = 7;
    ExpectFailure(
        [&] { Read(builder, "<r name='75%' w='1' h='1'/><r name='100%' path='300%' w='1' h='1'/>"); },
        "The resolutions node doesn't match the size parameter: The number of resolutions is not the same.",
        kBuilderSource);
    EXPECT_EQ(CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::GetInstance()->GetResolution(),
              "300%");
}

TEST_F(Resolutions, IncludedFileReplacesTheListAndEndsTheSection)
{
    WriteFile(mResources / "gui_xml" / "res.xml",
              "<rootnode><resolutions><r name='50%' w='500' h='300'/></resolutions></rootnode>");
    TestBuilder builder(&mRoot);
    // The entry after the xmlfile element is well formed and would be accepted by itself. It is
    // missing from the result because reading stops at the include.
    Read(builder, "<xmlfile filename='gui_xml/res.xml'/><r name='100%' w='1000' h='600'/>");
    ASSERT_EQ(builder.GetResolutions().size(), 1u);
    EXPECT_EQ(builder.GetResolutions()[0].name, "50%");
}

TEST_F(Resolutions, SetResolutionScalesAgainstTheLargestAndKeepsTheSizeParameterInStep)
{
    TestBuilder builder(&mRoot);
    builder.mParameters[7] = {"Size", {"75%", "100%", "150%"}, 0.0f, "75%"};
    builder.GetShared().mSizeParamId = 7;
    Read(builder, kThree);
    // 100% is index 1 of three, so the parameter moves to 1/2 = 0.5, and the scale becomes
    // 100/150, about 0.67.
    builder.SetResolution("100%");
    EXPECT_EQ(builder.GetCurrentResolution(), "100%");
    EXPECT_FLOAT_EQ(builder.GetShared().mScale, 100.0f / 150.0f);
    EXPECT_EQ(mRoot.getWidth(), 1000);
    EXPECT_EQ(mRoot.getHeight(), 600);
    EXPECT_FLOAT_EQ(builder.mParameters[7].value, 0.5f);
    auto* lookAndFeel = CSingleton<Velkaro::JuceVelkaroLib::VLookAndFeel>::GetInstance();
    // The expected height is computed from the default font, not from the current one, so scaling
    // does not pile up over repeated switches.
    EXPECT_FLOAT_EQ(lookAndFeel->getPopupMenuFont().getHeight(),
                    lookAndFeel->GetDefaultPopupMenuFont().getHeight() * 100.0f / 150.0f);

    // Another slot's builder switches the name and the parameter only.
    SmartComponent other("other");
    // The second argument is the slot. For slot 1 the shared scale stays at 1 and the root is
    // never sized, so its width remains 0.
    TestBuilder slotOne(&other, 1);
    Read(slotOne, kThree);
    slotOne.SetResolution("100%");
    EXPECT_FLOAT_EQ(slotOne.GetShared().mScale, 1.0f);
    EXPECT_EQ(other.getWidth(), 0);
}

// The size parameter's value is the resolution's index over the last index:
// with two resolutions the second is 1; a single one is 0, never 0 / 0.
TEST_F(Resolutions, SizeParameterValueIsTheIndexOverTheLastIndex)
{
    struct Case
    {
        std::vector<std::string> items;
        const char* children;
        const char* chosen;
        float value;
        int setValueCalls;
    };
    // In the first case the value goes from 0 to 1/1 = 1 with one call. In the other two the value
    // is already 0, and the parameter must not be set again, which the call count shows where the
    // value alone could not.
    const Case cases[] = {
        {{"100%", "200%"},
         "<r name='100%' w='100' h='100'/><r name='200%' w='200' h='200'/>",
         "200%",
         1.0f,
         1},
        {{"100%", "200%"},
         "<r name='100%' w='100' h='100'/><r name='200%' w='200' h='200'/>",
         "100%",
         0.0f,
         0},
        {{"100%"}, "<r name='100%' w='100' h='100'/>", "100%", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen + std::string(" of ") + std::to_string(c.items.size()));
        TestBuilder builder(&mRoot);
        builder.mParameters[7] = {"Size", c.items, 0.0f, c.items.front()};
        builder.GetShared().mSizeParamId = 7;
        Read(builder, c.children);
        builder.SetResolution(c.chosen);
        EXPECT_FLOAT_EQ(builder.mParameters[7].value, c.value);
        EXPECT_EQ(builder.mParameters[7].setValueCalls, c.setValueCalls);
    }
}

TEST_F(Resolutions, ASwitchAskedForWhileOneRunsIsIgnored)
{
    TestBuilder builder(&mRoot);
    builder.mParameters[7] = {"Size", {"75%", "100%", "150%"}, 0.0f, "75%"};
    builder.GetShared().mSizeParamId = 7;
    Read(builder, kThree);
    int calls = 0;
    // The parameter calls back from inside SetResolution, as a listener to the size parameter
    // might, and asks for a different resolution. Without a guard the inner switch would run in
    // the middle of the outer one.
    builder.mParameters[7].onSetValue = [&]
    {
        ++calls;
        builder.SetResolution("150%");
    };
    builder.SetResolution("100%");
    // A single call shows that the inner request never got as far as setting the parameter. The
    // name, width and value below all belong to the outer request.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(builder.GetCurrentResolution(), "100%");
    EXPECT_EQ(mRoot.getWidth(), 1000);
    EXPECT_FLOAT_EQ(builder.mParameters[7].value, 0.5f);

    // The guard is released afterwards.
    builder.mParameters[7].onSetValue = nullptr;
    // A guard left set would ignore this request too, and the width would stay at 1000.
    builder.SetResolution("150%");
    EXPECT_EQ(mRoot.getWidth(), 1500);
}

TEST_F(Resolutions, UnknownNameFallsBackToTheLastSizeAndStopsStepping)
{
    TestBuilder builder(&mRoot);
    Read(builder, kThree);
    // The size falls back to the last entry, 1500 wide, but the current name matches no entry.
    // Stepping therefore has no index to start from and refuses both ways.
    builder.SetResolution("");
    EXPECT_EQ(mRoot.getWidth(), 1500);
    EXPECT_FALSE(builder.SetNextResolution());
    EXPECT_FALSE(builder.SetPreviousResolution());
}

TEST_F(Resolutions, UnknownNameIsLoggedWithWhereItWasRefusedAnEmptyOneIsNot)
{
    TestBuilder builder(&mRoot);
    Read(builder, kThree);
    declarativeui_test::LogCapture log;
    builder.SetResolution("300%");
    builder.SetResolution("");
    const std::vector<std::string> errors = log.Messages("gui", "error");
    // Two unknown names were asked for and one error is expected: the empty one falls back
    // silently.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // The pattern accepts any source line number, so edits to the builder don't break the test.
    // The rest of the message must match in full.
    EXPECT_TRUE(std::regex_match(
        errors[0], std::regex("UIBuilder:[0-9]+ \\[ SetResolution \\] Resolution 300% not found in "
                              "UIBuilder")))
        << errors[0];
}

// The image set is the first whose number, over the display's scale, reaches
// the current resolution's: an equal one is taken.
TEST_F(Resolutions, ImageSetIsTheFirstThatReachesTheCurrentResolution)
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The set's number is divided by the display's scale, so at scale 2 another set would be the
    // first to reach 150.
    if (display == nullptr || display->scale != 1.0)
        GTEST_SKIP() << "the case is worked out for one display of scale 1";
    TestBuilder builder(&mRoot);
    Read(builder, "<r name='100%' w='100' h='100'/><r name='150%' w='150' h='150'/>"
                  "<r name='200%' w='200' h='200'/>");
    // 100 falls short of 150 and 150/1 equals it, so the 150% set is taken. A strict comparison
    // would skip on to 200%.
    builder.SetResolution("150%");
    EXPECT_EQ(CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::GetInstance()->GetResolution(),
              "150%");
}

TEST_F(Resolutions, StepsToNeighboursWithinTheList)
{
    TestBuilder builder(&mRoot);
    Read(builder, kThree);
    builder.SetResolution("75%");
    // A refused step returns false and leaves the current resolution alone, so the step up that
    // follows still starts from 75%.
    EXPECT_FALSE(builder.SetPreviousResolution());
    EXPECT_TRUE(builder.SetNextResolution());
    EXPECT_EQ(builder.GetCurrentResolution(), "100%");
    EXPECT_TRUE(builder.SetNextResolution());
    EXPECT_FALSE(builder.SetNextResolution());
    EXPECT_EQ(builder.GetCurrentResolution(), "150%");
    EXPECT_EQ(mRoot.getWidth(), 1500);
}

TEST_F(Resolutions, SelectsTheLargestThatFitsTheScreen)
{
    // The list used here is 1000x600, 1300x800 and 1600x1000. At 900x1100 and scale 2 the usable
    // width is 1800, so 1600 fits, and 1000 is below 1100: 150%. At 800x900 and scale 2 the width
    // is 1600, which the largest entry only equals, so 100% is chosen.
    struct Case
    {
        int width;
        int height;
        float scale;
        const char* expected;
    } const cases[] = {
        {1400, 900, 1.0f, "100%"}, {700, 400, 1.0f, "75%"}, // nothing fits: the first
        {900, 1100, 2.0f, "150%"}, // widths against the scaled width, heights unscaled
        {800, 900, 2.0f, "100%"},  {1400, 800, 1.0f, "75%"}, // a height equal to the screen's does not fit
        {1300, 900, 1.0f, "75%"},                            // nor does an equal width
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TestBuilder builder(&mRoot);
        Read(builder, "<r name='75%' w='1000' h='600'/><r name='100%' w='1300' h='800'/>"
                      "<r name='150%' w='1600' h='1000'/>");
        builder.SelectFittingResolution(c.width, c.height, c.scale);
        EXPECT_EQ(builder.GetCurrentResolution(), c.expected);
    }

    // The size parameter's current item wins when it fits.
    TestBuilder builder(&mRoot);
    builder.mParameters[7] = {"Size", {"75%", "100%", "150%"}, 0.0f, "75%"};
    builder.GetShared().mSizeParamId = 7;
    Read(builder, "<r name='75%' w='1000' h='600'/><r name='100%' w='1300' h='800'/>"
                  "<r name='150%' w='1600' h='1000'/>");
    // By size alone 1400x900 would give 100%, as in the first case above. The parameter's value of
    // 0 stands for 75%, which fits and is kept.
    builder.SelectFittingResolution(1400, 900, 1.0f);
    EXPECT_EQ(builder.GetCurrentResolution(), "75%");

    // An item as wide as the screen does not fit: the largest that does is
    // chosen instead.
    builder.mParameters[7].value = 0.5f;
    // A value of 0.5 stands for index 1, 100%, whose width of 1300 equals the screen's. The search
    // then finds 75%, 1000 wide, as the largest entry that is strictly smaller.
    builder.SelectFittingResolution(1300, 900, 1.0f);
    EXPECT_EQ(builder.GetCurrentResolution(), "75%");
}

} // namespace
} // namespace BuilderTest
