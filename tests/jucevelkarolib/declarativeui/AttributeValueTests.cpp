#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/AttributeValue.h"

namespace
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeKind;
using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeValue;

const std::string kReferencedText = "ref";
const double kTwoPow63 = 9223372036854775808.0;

enum class Thrown
{
    InvalidArgument,
    OutOfRange,
};

struct RefusalCase
{
    const char* name;
    std::function<AttributeValue()> value;
    std::function<void(const AttributeValue&)> convert;
    Thrown thrown;
    const char* message;
};

class AttributeValueRefusal : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(AttributeValueRefusal, ThrowsTheStandardExceptionWithTheExactText)
{
    const AttributeValue value = GetParam().value();
    try
    {
        GetParam().convert(value);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_EQ(GetParam().thrown, Thrown::InvalidArgument);
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_EQ(GetParam().thrown, Thrown::OutOfRange);
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

auto Make(AttributeValue value)
{
    return [value] { return value; };
}
auto Referenced()
{
    return [] { return AttributeValue(std::cref(kReferencedText)); };
}

const auto toBool = [](const AttributeValue& v) { (void)v.ToBool(); };
const auto toInt64 = [](const AttributeValue& v) { (void)v.ToInt64(); };
const auto toUInt64 = [](const AttributeValue& v) { (void)v.ToUInt64(); };
const auto toInt = [](const AttributeValue& v) { (void)v.ToInt(); };
const auto toUnsigned = [](const AttributeValue& v) { (void)v.ToUnsigned(); };
const auto toDouble = [](const AttributeValue& v) { (void)v.ToDouble(); };
const auto toFloat = [](const AttributeValue& v) { (void)v.ToFloat(); };
const auto toString = [](const AttributeValue& v) { (void)v.ToString(); };
const auto toStringView = [](const AttributeValue& v) { (void)v.ToStringView(); };
const auto toColour = [](const AttributeValue& v) { (void)v.ToColour(); };
// the implicit conversions follow the same rules
const auto implicitInt = [](const AttributeValue& v) { [[maybe_unused]] int i = v; };
const auto implicitString = [](const AttributeValue& v) { [[maybe_unused]] const std::string& s = v; };

constexpr auto IA = Thrown::InvalidArgument;
constexpr auto OR = Thrown::OutOfRange;
const juce::Colour kColour(0xFF102030u);

INSTANTIATE_TEST_SUITE_P(
    Conversions, AttributeValueRefusal,
    testing::Values(
        // numbers never become text or colours
        RefusalCase{"BoolToString", Make(true), toString, IA,
                    "Number attribute '1' can't implicitly convert to string. Use ToString()."},
        RefusalCase{"Int64ToStringView", Make(-3), toStringView, IA,
                    "Number attribute '-3' can't implicitly convert to string. Use ToString()."},
        RefusalCase{"DoubleToString", Make(0.5), implicitString, IA,
                    "Number attribute '0.500000' can't implicitly convert to string. Use ToString()."},
        RefusalCase{"UInt64ToColour", Make(7u), toColour, IA,
                    "Number attribute '7' can't convert to juce::Colour."},
        RefusalCase{"BoolToColour", Make(false), toColour, IA,
                    "Number attribute '0' can't convert to juce::Colour."},
        // owned texts
        RefusalCase{"TextToBool", Make(std::string("abc")), toBool, IA,
                    "std::string attribute 'abc' can't convert to bool."},
        RefusalCase{"TextToInt64", Make(std::string("abc")), toInt64, IA,
                    "std::string attribute 'abc' can't implicitly convert to int. Use ToInt()"},
        RefusalCase{"TextToInt", Make(std::string("abc")), implicitInt, IA,
                    "std::string attribute 'abc' can't implicitly convert to int. Use ToInt()"},
        RefusalCase{"TextToUInt64", Make(std::string("abc")), toUInt64, IA,
                    "std::string attribute 'abc' can't implicitly convert to unsigned. Use ToUnsigned()"},
        RefusalCase{"TextToDouble", Make(std::string("abc")), toDouble, IA,
                    "std::string attribute 'abc' can't implicitly convert to double. Use ToDouble()"},
        RefusalCase{"TextToColour", Make(std::string("abc")), toColour, IA,
                    "std::string attribute 'abc' can't implicitly convert to Colour. Use ToColour()"},
        // referenced texts: the int and unsigned texts lack "can't"
        RefusalCase{"ReferencedToBool", Referenced(), toBool, IA,
                    "std::string attribute 'ref' can't convert to bool."},
        RefusalCase{"ReferencedToInt64", Referenced(), toInt64, IA,
                    "std::string attribute 'ref' implicitly convert to int. Use ToInt()"},
        RefusalCase{"ReferencedToUnsigned", Referenced(), toUnsigned, IA,
                    "std::string attribute 'ref' implicitly convert to unsigned. Use ToUnsigned()"},
        RefusalCase{"ReferencedToFloat", Referenced(), toFloat, IA,
                    "std::string attribute 'ref' can't implicitly convert to double. Use ToDouble()"},
        RefusalCase{"ReferencedToColour", Referenced(), toColour, IA,
                    "std::string attribute 'ref' can't implicitly convert to Colour. Use ToColour()"},
        // colours
        RefusalCase{"ColourToBool", Make(juce::Colour(0xFF000000u)), toBool, IA,
                    "Colour attribute 'FF000000' can't convert to bool"},
        RefusalCase{"ColourToInt64", Make(kColour), toInt64, IA,
                    "Colour attribute 'FF102030' can't convert to int"},
        RefusalCase{"ColourToUInt64", Make(kColour), toUInt64, IA,
                    "Colour attribute 'FF102030' can't convert to int"},
        RefusalCase{"ColourToDouble", Make(kColour), toDouble, IA,
                    "Colour attribute 'FF102030' can't convert to double"},
        RefusalCase{"ColourToString", Make(juce::Colour(0x0A0B0C0Du)), toString, IA,
                    "Colour attribute '0A0B0C0D' can't implicitly convert to string. Use ToString()."},
        // ranges
        RefusalCase{"UInt64AboveInt64", Make(std::uint64_t{1} << 63), toInt64, OR,
                    "Attribute value '9223372036854775808' doesn't fit in an int64."},
        RefusalCase{"DoubleTwoPow63ToInt64", Make(kTwoPow63), toInt64, OR,
                    "Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        RefusalCase{"NaNToInt64", Make(std::nan("")), toInt64, OR,
                    "Attribute value 'nan' doesn't fit in an int64."},
        RefusalCase{"NegativeToUInt64", Make(-1), toUInt64, OR,
                    "Attribute value '-1' doesn't fit in an uint64."},
        RefusalCase{"NegativeToUnsignedChecks64BitsFirst", Make(-1), toUnsigned, OR,
                    "Attribute value '-1' doesn't fit in an uint64."},
        RefusalCase{"NegativeDoubleToUInt64", Make(-0.5), toUInt64, OR,
                    "Attribute value '-0.500000' doesn't fit in an uint64."},
        RefusalCase{"DoubleTwoPow64ToUInt64", Make(2.0 * kTwoPow63), toUInt64, OR,
                    "Attribute value '18446744073709551616.000000' doesn't fit in an uint64."},
        RefusalCase{"Int64AboveInt", Make(std::int64_t{4294967296}), toInt, OR,
                    "Attribute value '4294967296' doesn't fit in an int."},
        RefusalCase{"UInt64TwoPow31ToInt", Make(std::uint64_t{2147483648u}), toInt, OR,
                    "Attribute value '2147483648' doesn't fit in an int."},
        RefusalCase{"Int64BelowInt", Make(std::int64_t{-2147483649}), toInt, OR,
                    "Attribute value '-2147483649' doesn't fit in an int."},
        RefusalCase{"UInt64AboveUnsigned", Make(std::uint64_t{4294967296u}), toUnsigned, OR,
                    "Attribute value '4294967296' doesn't fit in an unsigned."},
        RefusalCase{"DoubleAboveFloat", Make(1e39), toFloat, OR,
                    "Attribute value '999999999999999939709166371603178586112.000000' "
                    "doesn't fit in a float."},
        RefusalCase{"NaNToFloat", Make(std::nan("")), toFloat, OR,
                    "Attribute value 'nan' doesn't fit in a float."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

struct KindCase
{
    AttributeValue value;
    AttributeValue::Index index;
    AttributeKind kind;
};

class AttributeValueStorage : public testing::TestWithParam<KindCase>
{
};

TEST_P(AttributeValueStorage, PlainValuesLandInTheirStorageAndKind)
{
    EXPECT_EQ(GetParam().value.GetIndex(), GetParam().index);
    EXPECT_EQ(GetParam().value.GetKind(), GetParam().kind);
}

enum SignedEnum : int
{
    Minus = -1
};
enum UnsignedEnum
{
    Zero,
    One
};

INSTANTIATE_TEST_SUITE_P(
    Construction, AttributeValueStorage,
    testing::Values(KindCase{true, AttributeValue::BoolIndex, AttributeKind::Bool},
                    KindCase{-5, AttributeValue::SignedIndex, AttributeKind::Int},
                    KindCase{std::int64_t{-5}, AttributeValue::SignedIndex, AttributeKind::Int},
                    KindCase{5u, AttributeValue::UnsignedIndex, AttributeKind::Unsigned},
                    KindCase{std::uint64_t{5}, AttributeValue::UnsignedIndex, AttributeKind::Unsigned},
                    KindCase{Minus, AttributeValue::SignedIndex, AttributeKind::Int},
                    KindCase{One, AttributeValue::UnsignedIndex, AttributeKind::Unsigned},
                    KindCase{1.5f, AttributeValue::DoubleIndex, AttributeKind::Double},
                    KindCase{"literal", AttributeValue::OwnedTextIndex, AttributeKind::String},
                    KindCase{std::string("owned"), AttributeValue::OwnedTextIndex, AttributeKind::String},
                    KindCase{AttributeValue(std::cref(kReferencedText)), AttributeValue::ReferencedTextIndex,
                             AttributeKind::String},
                    KindCase{juce::Colour(0x00FFFFFFu), AttributeValue::ColourIndex, AttributeKind::Colour}));

TEST(AttributeValue, NumbersConvertAcrossKindsWithinRange)
{
    EXPECT_EQ(AttributeValue(-kTwoPow63).ToInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(AttributeValue(-2.9).ToInt64(), -2);
    EXPECT_EQ(AttributeValue(std::int64_t{4294967296}).ToUInt64(), 4294967296u);
    EXPECT_EQ(AttributeValue(std::int64_t{-1}).ToInt(), -1);
    EXPECT_EQ(AttributeValue(std::int64_t{4294967295}).ToUnsigned(), 4294967295u);
    EXPECT_EQ(AttributeValue(std::int64_t{2147483647}).ToInt(), 2147483647);
    EXPECT_EQ(AttributeValue(true).ToUInt64(), 1u);
    EXPECT_EQ(AttributeValue(false).ToDouble(), 0.0);
    EXPECT_EQ(AttributeValue(std::numeric_limits<std::uint64_t>::max()).ToDouble(), 2.0 * kTwoPow63);
    EXPECT_EQ(AttributeValue(-0.0).ToUInt64(), 0u);
    EXPECT_EQ(AttributeValue(static_cast<double>(std::numeric_limits<float>::max())).ToFloat(),
              std::numeric_limits<float>::max());
    EXPECT_EQ(AttributeValue(64.0f / 255.0f).ToDouble(), static_cast<double>(64.0f / 255.0f));
    EXPECT_EQ(AttributeValue(kColour).ToColour(), kColour);
}

TEST(AttributeValue, DoublesAreTrueUnlessZeroOrNaN)
{
    EXPECT_TRUE(AttributeValue(0.5).ToBool());
    EXPECT_TRUE(AttributeValue(-1e-300).ToBool());
    EXPECT_FALSE(AttributeValue(-0.0).ToBool());
    EXPECT_FALSE(AttributeValue(0.0).ToBool());
    EXPECT_FALSE(AttributeValue(std::nan("")).ToBool());
    EXPECT_TRUE(AttributeValue(std::uint64_t{1} << 40).ToBool());
}

TEST(AttributeValue, TextsAreReadWithoutCopiesAndReferencesPointAtTheOwner)
{
    std::string owner = "abc";
    const AttributeValue referenced(std::cref(owner));
    EXPECT_EQ(&referenced.ToString(), &owner);
    owner = "changed";
    EXPECT_EQ(referenced.ToStringView(), "changed");
    const AttributeValue copy = referenced;
    EXPECT_EQ(&copy.ToString(), &owner);
}

struct EqualityCase
{
    const char* name;
    AttributeValue left;
    AttributeValue right;
    bool equal;
};

class AttributeValueEquality : public testing::TestWithParam<EqualityCase>
{
};

TEST_P(AttributeValueEquality, ComparesKindFirstThenValue)
{
    EXPECT_EQ(GetParam().left == GetParam().right, GetParam().equal);
    EXPECT_EQ(GetParam().right == GetParam().left, GetParam().equal);
}

const std::string kSameText = "same";

INSTANTIATE_TEST_SUITE_P(
    Values, AttributeValueEquality,
    testing::Values(
        EqualityCase{"OwnedEqualsReferenced", std::string("same"), AttributeValue(std::cref(kSameText)),
                     true},
        EqualityCase{"TextsDifferByBytes", std::string("same"), std::string("Same"), false},
        EqualityCase{"TextPrefixIsNotEqual", std::string("sam"), std::string("same"), false},
        EqualityCase{"TextNeverEqualsANumber", std::string("1"), 1, false},
        EqualityCase{"Int64OneIsNotUInt64One", 1, 1u, false}, EqualityCase{"BoolIsNotInt", true, 1, false},
        EqualityCase{"IntsByValue", -4, std::int64_t{-4}, true},
        EqualityCase{"DoublesByValue", 0.25, 0.25f, true}, EqualityCase{"ZerosOfBothSigns", 0.0, -0.0, true},
        EqualityCase{"TwoNaNs", std::nan(""), std::nan(""), true},
        // a NaN that equalled a number would stop that number from being copied
        EqualityCase{"NaNIsNotANumber", std::nan(""), 5.0, false},
        EqualityCase{"ColoursByArgb", juce::Colour(0x80112233u), juce::Colour(0x80112233u), true},
        EqualityCase{"ColoursDifferInAlpha", juce::Colour(0x80112233u), juce::Colour(0x81112233u), false}),
    [](const testing::TestParamInfo<EqualityCase>& info) { return info.param.name; });

} // namespace
