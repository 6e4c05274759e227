/*
 * Checks the action that answers how far the envelopes reach, which is the largest auto zoom value
 * among the editors it names. Each build creates two four-parameter editors, "one" and "two", and
 * a plain component that is no editor. The action is asked through its slot and answers through
 * its signal, so a test has to connect to the signal before it calls the slot.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/MultiEnvAutoZoom.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ADSREnvelope;
using Velkaro::JuceVelkaroLib::MultiEnvAutoZoom;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class MultiEnvAutoZoomTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 50; id < 58; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id), {}, 0.5f};
    }

    // Takes four parameter ids in a row, starting at the given one: 50 to 53 for "one" and 54 to
    // 57 for "two", which together are the eight that SetUp registers.
    static std::string Adsr(const std::string& title, std::uint32_t first)
    {
        std::string xml =
            R"(<adsrenvelope title=")" + title + R"(" x="0" y="0" w="300" h="100" linear-time="0">)";
        for (const char* role : {"attack", "decay", "sustain", "release"})
            xml += R"(<multiple_params param=")" + std::to_string(first++) + R"(" title=")" + role + R"("/>)";
        return xml + "</adsrenvelope>";
    }

    bool BuildWith(const std::string& action)
    {
        // The old builder holds a bare pointer to the root, so it is dropped before the root is
        // replaced.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // Makes ENV stand for the existing editor "one". The error case that names ENV still
        // expects it not to be found, which shows that a child's name is taken literally and not
        // looked up among the constants.
        mBuilder->GetShared().mTextConstants["ENV"] = "one";
        return Build(Adsr("one", 50) + Adsr("two", 54) +
                         R"(<smartcomponent title="label" x="0" y="0" w="1" h="1"/>)",
                     action);
    }
};

TEST_F(MultiEnvAutoZoomTest, DeclarationErrorsNameTheChild)
{
    const struct
    {
        const char* children;
        const char* message;
    } cases[] = {
        {R"(<item name="one"/>)", "[MultiEnvAutoZoom] Unknown node item, or missing name attribute"},
        {R"(<comp/>)", "[MultiEnvAutoZoom] Unknown node comp, or missing name attribute"},
        {R"(<comp name="nobody"/>)", "The component nobody has not been found."},
        {R"(<comp name="ENV"/>)", "The component ENV has not been found."},
        {R"(<comp name="label"/>)", "[MultiEnvAutoZoom] Node comp is not a DraggablePoint::Owner"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(
            BuildWith(std::string(R"(<multienvautozoom title="z">)") + c.children + "</multienvautozoom>"));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(MultiEnvAutoZoomTest, AnswersTheLargestLastPointPosition)
{
    ASSERT_TRUE(
        BuildWith(R"(<multienvautozoom title="z"><comp name="one"/><comp name="two"/></multienvautozoom>)"))
        << mBuilder->GetLastError();
    auto* zoom = dynamic_cast<MultiEnvAutoZoom*>(mBuilder->GetShared().mActions.at("z"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetOwnerCount(), 2u);
    std::vector<double> answers;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(zoom->GetSignal("SendLastPtPosition", entry));
    // The cast throws if the entry holds a signal of another signature, so it also checks the
    // declared type.
    boost::any_cast<UI::SignalOf<UI::e_void_double>*>(entry.value)
        ->connect([&](double v) { answers.push_back(v); });
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(zoom->GetSlot("LastPtPositionAsked", slot));

    const double one = Widget<ADSREnvelope>("one")->GetAutoZoomValue();
    const double two = Widget<ADSREnvelope>("two")->GetAutoZoomValue();
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(slot.value)();
    ASSERT_EQ(answers.size(), 1u);
    // The 0.0 is part of the rule: the answer has a floor of zero.
    EXPECT_DOUBLE_EQ(answers[0], std::max({0.0, one, two}));

    // An editor destroyed since the build is skipped.
    mRoot->RemoveAttachedComponent(Component("two"));
    zoom->LastPtPositionAsked();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_DOUBLE_EQ(answers[1], std::max(0.0, one));
}

TEST_F(MultiEnvAutoZoomTest, NoChildrenAnswerZero)
{
    ASSERT_TRUE(BuildWith(R"(<multienvautozoom title="z"/>)")) << mBuilder->GetLastError();
    auto* zoom = dynamic_cast<MultiEnvAutoZoom*>(mBuilder->GetShared().mActions.at("z"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetOwnerCount(), 0u);
    // With no editor to ask, the floor of zero is the whole answer.
    EXPECT_DOUBLE_EQ(zoom->LastPointPosition(), 0.0);
}

} // namespace
