/*
 * Builds cable sockets from GUI markup and checks how they count cables, when they paint and which
 * elements are refused. Each test passes its markup to Build, looks the widgets up by title and
 * works them directly, reading the count back through the const socket interface. SetUp fills the
 * parameter table beforehand, because the input socket names its parameters by number.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/cables/StackableCableInput.h"
#include "jucevelkarolib/src/widgets/cables/StackableCableOutput.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::StackableCableInput;
using Velkaro::JuceVelkaroLib::StackableCableOutput;

class StackableCableSocketTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[70] = WidgetParam{"dest", {"None", "Lfo"}, 0.0f};
        mTable.parameters[71] = WidgetParam{"amount", {}, 0.0f};
    }
};

TEST_F(StackableCableSocketTest, OutputsStackUpToTheirMaximum)
{
    // The first socket leaves out stack-max and holds one cable. The second gives it as an
    // expression, so "1+2" has to arrive as 3, the number of cables the loop below takes.
    ASSERT_TRUE(Build(R"(<stackable_cableoutput title="one" x="0" y="0" w="20" h="20" out-target="Lfo"/>)"
                      R"(<stackable_cableoutput title="three" x="30" y="0" w="20" h="20" out-target="Env" )"
                      R"(stack-max="1+2" cable-color="FF00FF00"/>)"))
        << mBuilder->GetLastError();
    auto* one = Widget<StackableCableOutput>("one");
    auto* three = Widget<StackableCableOutput>("three");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(one->CanTakeCable());
    // TakeCable answers the place the cable got, counted from 0, which is the count before the
    // call.
    EXPECT_EQ(one->TakeCable(), 0);
    EXPECT_FALSE(one->CanTakeCable());
    one->ReleaseCable();
    EXPECT_TRUE(one->CanTakeCable());
    for (int expected = 0; expected < 3; ++expected)
    {
        ASSERT_TRUE(three->CanTakeCable());
        EXPECT_EQ(three->TakeCable(), expected);
    }
    EXPECT_FALSE(three->CanTakeCable());
    // The routing sees the count through the socket interface.
    const Velkaro::JuceVelkaroLib::IStackableCableIO& socket = *three;
    EXPECT_EQ(socket.GetCount(), 3);
    three->ReleaseCable();
    EXPECT_EQ(socket.GetCount(), 2);
    EXPECT_TRUE(socket.CanTakeCable());
    EXPECT_EQ(three->GetOutTarget(), "Env");
    EXPECT_EQ(three->GetCableColour(), juce::Colour(0xFF00FF00u));
}

TEST_F(StackableCableSocketTest, AnInputHoldsOneCable)
{
    // The order of the two child elements matters: the first gives the main parameter, 70, and the
    // next the second one, 71.
    ASSERT_TRUE(
        Build(R"(<stackable_cableinput title="in" x="0" y="0" w="20" h="20" none-index="0" bypass-index="3">)"
              R"(<multiple_params param="70" title="d"/><multiple_params param="71" title="a"/>)"
              R"(</stackable_cableinput>)"))
        << mBuilder->GetLastError();
    auto* input = Widget<StackableCableInput>("in");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetParamId(), 70u);
    EXPECT_EQ(input->GetSecondParamId(), 71u);
    EXPECT_EQ(input->GetNoneIndex(), 0);
    EXPECT_EQ(input->GetBypassIndex(), 3);
    const Velkaro::JuceVelkaroLib::IStackableCableIO& socket = *input;
    EXPECT_EQ(socket.GetCount(), 0);
    EXPECT_EQ(input->TakeCable(), 0);
    EXPECT_FALSE(socket.CanTakeCable()) << "an input with a cable is not free";
    EXPECT_EQ(socket.GetCount(), 1);
    // Taking a cable on an occupied input answers 0 again and does not stack, so the single
    // release below brings the count back to 0.
    EXPECT_EQ(input->TakeCable(), 0);
    input->ReleaseCable();
    EXPECT_TRUE(input->CanTakeCable());
    EXPECT_EQ(socket.GetCount(), 0);
}

TEST_F(StackableCableSocketTest, SocketsDrawTheirRingOnlyWhileShown)
{
    ASSERT_TRUE(Build(R"(<stackable_cableoutput title="out" x="0" y="0" w="30" h="30" out-target="Lfo"/>)"));
    auto* output = Widget<StackableCableOutput>("out");
    ASSERT_NE(output, nullptr);
    // Each call paints into a new transparent image, so nothing from an earlier state remains.
    // With the centre at 15 and a radius of 10, the top of the ring lies at y = 5.
    auto ringPixel = [&]
    {
        juce::Image image(juce::Image::ARGB, 30, 30, true);
        juce::Graphics g(image);
        output->Paint(g);
        return image.getPixelAt(15, 5); // on the ring of diameter 20
    };
    EXPECT_EQ(ringPixel().getAlpha(), 0);
    output->mShown = true;
    const juce::Colour plain = ringPixel();
    EXPECT_GT(plain.getGreen(), plain.getRed()) << "outputs are green";
    output->mHighlighted = true;
    EXPECT_GT(ringPixel().getRed(), plain.getRed()) << "a highlighted ring is lighter";
}

TEST_F(StackableCableSocketTest, IncompleteElementsAreRefused)
{
    EXPECT_FALSE(Build(R"(<stackable_cableoutput title="out" x="0" y="0" w="20" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("out: stackable_cableoutput needs out-target"),
              std::string::npos);
    // A lone param attribute supplies one parameter, which is not enough for an input.
    EXPECT_FALSE(Build(R"(<stackable_cableinput title="in" x="0" y="0" w="20" h="20" param="70"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("in: stackable_cableinput needs two parameters"),
              std::string::npos);
}

} // namespace
