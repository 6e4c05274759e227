#include <set>
#include <string>

#include <gtest/gtest.h>

#include "wrapperlib/src/VST3/UnitConstants.h"

namespace
{

namespace W = Velkaro::WrapperLib;

TEST(UnitConstants, CharacterSetsHoldExactlyTheirCharacters)
{
    EXPECT_EQ(W::AllowedPresetNameCharacters.size(), 74u);
    EXPECT_EQ(std::set<char>(W::AllowedPresetNameCharacters.begin(), W::AllowedPresetNameCharacters.end()).size(),
              74u);
    EXPECT_EQ(W::ForbiddenPresetTextCharacters.size(), 12u);
    for (char c : W::ForbiddenPresetTextCharacters)
        EXPECT_EQ(W::AllowedPresetNameCharacters.find(c), std::string_view::npos) << c;
}

TEST(UnitConstants, ValidationMessagesSkipCodeThirty)
{
    EXPECT_EQ(W::ValidationMessages.size(), 35u);
    EXPECT_EQ(W::ValidationMessages.count(30), 0u);
    EXPECT_EQ(W::ValidationMessages.at(0), "Comment shoud start with a capital letter ");
    EXPECT_EQ(W::ValidationMessages.at(35), "Missing or Invalid instrument version");
}

TEST(UnitConstants, NumberedNamesMapBothWays)
{
    ASSERT_EQ(W::TutorialKeyByNumber.size(), 10u);
    for (const auto& [number, key] : W::TutorialKeyByNumber)
        EXPECT_EQ(W::TutorialNumberByKey.at(key), number);
    EXPECT_EQ(W::TutorialKeyByNumber.at(9), "maintitle");
    EXPECT_EQ(W::EasingNames.front(), "Linear");
    EXPECT_EQ(W::EasingNames.back(), "BounceEaseInOut");
    EXPECT_EQ(W::SwitchNumberByName.at(W::SwitchNameByNumber.at(2)), 2);
}

} // namespace
