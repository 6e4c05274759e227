#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/info/ParamLabel.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ParamLabel;

class ParamLabelTest : public WidgetFixture
{
protected:
    ParamLabel* BuildLabel(const std::string& attributes)
    {
        mTable.parameters[7] = WidgetParam{"Depth"};
        // Each build starts from an empty tree.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        if (!Build(R"(<param-label title="label" x="0" y="0" w="80" h="20" param="7" )" + attributes + "/>"))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<ParamLabel>("label");
    }
    std::string mLastError;
};

struct LabelCase
{
    const char* attributes;
    float value;
    const char* text;
};

class ParamLabelTexts : public ParamLabelTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(ParamLabelTexts, ShowTheValueMappedOntoTheRangeThenTheUnit)
{
    ParamLabel* label = BuildLabel(GetParam().attributes);
    ASSERT_NE(label, nullptr) << mLastError;
    mBuilder->Change(7, GetParam().value);
    EXPECT_EQ(label->GetText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamLabelTexts,
                         ::testing::Values(LabelCase{R"(min-val="0" max-val="100" unit="%")", 0.5f, "50 %"},
                                           LabelCase{R"(min-val="0" max-val="100" unit="%")", 0.999f, "99 %"},
                                           LabelCase{R"(min-val="0" max-val="100")", 0.5f, "50 "},
                                           LabelCase{R"(min-val="10" max-val="-10")", 0.25f, "5 "},
                                           LabelCase{R"(min-val="-10" max-val="0")", 0.05f, "-9 "},
                                           LabelCase{R"(min-val="abc" max-val="8")", 0.5f, "4 "}));

TEST_F(ParamLabelTest, ShowsTheCurrentValueOnceBuilt)
{
    mTable.parameters[7].value = 0.25f;
    Build(R"(<param-label title="label" x="0" y="0" w="80" h="20" param="7" min-val="0" max-val="8"/>)");
    ASSERT_NE(Widget<ParamLabel>("label"), nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(Widget<ParamLabel>("label")->GetText(), "2 ");
}

TEST_F(ParamLabelTest, AMissingBoundIsRefused)
{
    for (const char* attributes : {R"(min-val="0")", R"(max-val="100")"})
    {
        EXPECT_EQ(BuildLabel(attributes), nullptr) << attributes;
        EXPECT_NE(mLastError.find("required not defined"), std::string::npos) << mLastError;
    }
}

} // namespace
