#include <string>

#include <gtest/gtest.h>

#include "wrapperlib/src/params/FrameworkConstants.h"

namespace
{

using namespace Velkaro::WrapperLib;

TEST(FrameworkConstants, VersionComparison)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool lower;
    };
    const Case cases[] = {
        {"1.1.0.1552", "1.1.0", false},
        {"1.1.0", "1.1.0.1552", false},
        {"1.10", "1.9.5", false},
        {"1.9.5", "1.10", true},
        {"", "0.0.1", true},
        {"", "0.0.0", false},
        {"2", "2.0.0", false},
        {"2", "2.0.1", true},
        {" 3.1", "3.2", true},
        {"5.1.9", "5.2.0", true},
        {"5.2.0", "5.2.0", false},
        {"6", "5.9.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionLower(c.a, c.b), c.lower) << c.a << " < " << c.b;
    EXPECT_TRUE(IsVersionLower("1.0.9", 1, 1, 0));
    EXPECT_FALSE(IsVersionLower("1.1.0.1552", 1, 1, 0));
}

TEST(FrameworkConstants, Vocabulary)
{
    EXPECT_EQ(AllowedPresetNameChars.size(), 74u);
    EXPECT_EQ((std::string(AllowedPresetNameChars) + std::string(ExtraTextChars)).size(), 86u);
    // No character is both allowed in a name and refused in a text box.
    for (char c : ExtraTextChars)
        EXPECT_EQ(AllowedPresetNameChars.find(c), std::string::npos) << c;
    EXPECT_EQ(TutorialElementIds().size(), 10u);
    EXPECT_EQ(TutorialElementIds().at("maintitle"), 9);
    EXPECT_EQ(TutorialElementIds().count("footer"), 0u);
    for (const auto& [number, name] : TutorialElementNames())
        EXPECT_EQ(TutorialElementIds().at(name), number);
    EXPECT_EQ(EasingFunctionNames().front(), "Linear");
    EXPECT_EQ(EasingFunctionNames()[16], "CircularEaseIn");
    EXPECT_EQ(EasingFunctionNames().back(), "BounceEaseInOut");
    for (std::size_t i = 0; i < EasingFunctionNames().size(); ++i)
        EXPECT_EQ(GetEasingFunctionNumber(EasingFunctionNames()[i]), static_cast<int>(i));
    EXPECT_EQ(GetEasingFunctionNumber("BounceEaseInOut"), 30);
    EXPECT_EQ(GetEasingFunctionNumber("InQuad"), 1);
    EXPECT_EQ(GetEasingFunctionNumber("Wobble"), 0);
    EXPECT_EQ(SwitchStateIds().at(SwitchStateNames().at(2)), 2);
    EXPECT_EQ(FactoryBankNames().size(), 32u);
    EXPECT_EQ(*FactoryBankNames().begin(), "ANALOG");
    EXPECT_EQ(OtherInstrumentVersionNames().size(), 2u);
}

// The two enciphered texts come back whole, at their lengths, however the
// build's date and time keyed them.
TEST(FrameworkConstants, EncipheredTextsDecipherWhole)
{
    EXPECT_EQ(MakerSignature(), "Velkaro Audio");
    EXPECT_EQ(MakerSignature().size(), 13u);
    EXPECT_EQ(LicenceNotice().size(), 425u);
    EXPECT_EQ(LicenceNotice().rfind("Tavorin is licensed", 0), 0u);
    EXPECT_EQ(LicenceNotice().back(), '.');
    EXPECT_EQ(LicenceNotice().find('\0'), std::string::npos);
    EXPECT_EQ(&MakerSignature(), &MakerSignature()) << "deciphered again";
}

} // namespace
