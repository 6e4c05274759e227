#include "jucevelkarolib/src/declarativeui/AttributeValue.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

// 2^63 and 2^64, exact in double precision.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

// Eight hex digits with alpha first, so opaque red reads "FFFF0000". Used for the exception
// messages.
std::string ColourText(juce::Colour colour)
{
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(colour.getARGB()));
    return text;
}

// The stored number as std::to_string writes it; a bool as 0 or 1.
std::string NumberText(const AttributeValue::Storage& storage)
{
    switch (storage.which())
    {
    case AttributeValue::BoolIndex:
        return boost::get<bool>(storage) ? "1" : "0";
    case AttributeValue::SignedIndex:
        return std::to_string(boost::get<std::int64_t>(storage));
    case AttributeValue::UnsignedIndex:
        return std::to_string(boost::get<std::uint64_t>(storage));
    case AttributeValue::DoubleIndex:
        // std::to_string writes six decimals: 0.5 reads "0.500000" and 1e-7 reads "0.000000".
        return std::to_string(boost::get<double>(storage));
    default:
        // Texts and colours end here; the callers pass only bools and numbers.
        return std::string();
    }
}

// Precondition: the storage holds one of the two texts. With another kind the second boost::get
// throws boost::bad_get. The reference points into the storage or at the text owned elsewhere.
const std::string& TextOf(const AttributeValue::Storage& storage)
{
    if (storage.which() == AttributeValue::OwnedTextIndex)
        return boost::get<std::string>(storage);
    return *boost::get<const std::string*>(storage);
}

// Being noreturn lets ToString end its default case without a return value.
[[noreturn]] void ThrowNumberNotText(const AttributeValue::Storage& storage)
{
    throw std::invalid_argument("Number attribute '" + NumberText(storage) +
                                "' can't implicitly convert to string. Use ToString().");
}

// Takes the number as text so that the unsigned and the double case of ToInt64 can share it.
[[noreturn]] void ThrowNoInt64(const std::string& number)
{
    throw std::out_of_range("Attribute value '" + number + "' doesn't fit in an int64.");
}

[[noreturn]] void ThrowNoUInt64(const std::string& number)
{
    throw std::out_of_range("Attribute value '" + number + "' doesn't fit in an uint64.");
}

} // namespace

// Both text storages map to String, so a table or a comparison need not know who owns the text.
AttributeKind AttributeValue::KindOfIndex(Index index) noexcept
{
    switch (index)
    {
    case BoolIndex:
        return AttributeKind::Bool;
    case SignedIndex:
        return AttributeKind::Int;
    case UnsignedIndex:
        return AttributeKind::Unsigned;
    case DoubleIndex:
        return AttributeKind::Double;
    case OwnedTextIndex:
    case ReferencedTextIndex:
        return AttributeKind::String;
    case ColourIndex:
        return AttributeKind::Colour;
    }
    // Reached only by an index outside the enumeration, which the variant never yields.
    return AttributeKind::Bool;
}

bool AttributeValue::IsText() const noexcept
{
    return GetKind() == AttributeKind::String;
}

// Any non-zero number is true, negative ones included. Texts are not parsed, so even "1" throws.
bool AttributeValue::ToBool() const
{
    switch (GetIndex())
    {
    case BoolIndex:
        return boost::get<bool>(mStorage);
    case SignedIndex:
        return boost::get<std::int64_t>(mStorage) != 0;
    case UnsignedIndex:
        return boost::get<std::uint64_t>(mStorage) != 0;
    case DoubleIndex:
    {
        const double value = boost::get<double>(mStorage);
        return value < 0.0 || value > 0.0; // NaN and both zeros give false
    }
    case OwnedTextIndex:
    case ReferencedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' can't convert to bool.");
    case ColourIndex:
        throw std::invalid_argument("Colour attribute '" + ColourText(boost::get<juce::Colour>(mStorage)) +
                                    "' can't convert to bool");
    }
    return false;
}

std::int64_t AttributeValue::ToInt64() const
{
    switch (GetIndex())
    {
    case BoolIndex:
        return boost::get<bool>(mStorage) ? 1 : 0;
    case SignedIndex:
        return boost::get<std::int64_t>(mStorage);
    case UnsignedIndex:
    {
        const std::uint64_t value = boost::get<std::uint64_t>(mStorage);
        // Compared while still unsigned: after the cast, 2^63 would be a negative number and pass
        // unnoticed.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            ThrowNoInt64(std::to_string(value));
        return static_cast<std::int64_t>(value);
    }
    case DoubleIndex:
    {
        const double value = boost::get<double>(mStorage);
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        // The upper bound is exclusive because the largest int64, 2^63 - 1, has no exact double
        // and would round up to 2^63.
        if (!(value >= -kTwoPow63 && value < kTwoPow63))
            ThrowNoInt64(std::to_string(value));
        // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. It is undefined
        // for a value out of range, so the check above must come first.
        return static_cast<std::int64_t>(value);
    }
    case OwnedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' can't implicitly convert to int. Use ToInt()");
    case ReferencedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' implicitly convert to int. Use ToInt()");
    case ColourIndex:
        throw std::invalid_argument("Colour attribute '" + ColourText(boost::get<juce::Colour>(mStorage)) +
                                    "' can't convert to int");
    }
    return 0;
}

std::uint64_t AttributeValue::ToUInt64() const
{
    switch (GetIndex())
    {
    case BoolIndex:
        return boost::get<bool>(mStorage) ? 1u : 0u;
    case SignedIndex:
    {
        const std::int64_t value = boost::get<std::int64_t>(mStorage);
        // Without this check -1 would wrap to 18446744073709551615.
        if (value < 0)
            ThrowNoUInt64(std::to_string(value));
        return static_cast<std::uint64_t>(value);
    }
    case UnsignedIndex:
        return boost::get<std::uint64_t>(mStorage);
    case DoubleIndex:
    {
        const double value = boost::get<double>(mStorage);
        // NaN is refused as in ToInt64. So is -0.5, although dropping its fraction would give 0,
        // while -0.0 equals 0.0 and passes.
        if (!(value >= 0.0 && value < kTwoPow64))
            ThrowNoUInt64(std::to_string(value));
        return static_cast<std::uint64_t>(value);
    }
    case OwnedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' can't implicitly convert to unsigned. Use ToUnsigned()");
    case ReferencedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' implicitly convert to unsigned. Use ToUnsigned()");
    case ColourIndex:
        throw std::invalid_argument("Colour attribute '" + ColourText(boost::get<juce::Colour>(mStorage)) +
                                    "' can't convert to int");
    }
    return 0;
}

int AttributeValue::ToInt() const
{
    const std::int64_t value = ToInt64();
    // The number fits only if it survives the trip through 32 bits. 2147483647 comes back
    // unchanged, but 2147483648 comes back as -2147483648, differs and throws.
    if (value != static_cast<std::int64_t>(static_cast<std::int32_t>(value)))
        throw std::out_of_range("Attribute value '" + std::to_string(value) + "' doesn't fit in an int.");
    return static_cast<int>(value);
}

unsigned AttributeValue::ToUnsigned() const
{
    const std::uint64_t value = ToUInt64();
    // 4294967295 is the last value accepted. Negative numbers never get here, as ToUInt64 has
    // thrown already.
    if (value > std::numeric_limits<std::uint32_t>::max())
        throw std::out_of_range("Attribute value '" + std::to_string(value) +
                                "' doesn't fit in an unsigned.");
    return static_cast<unsigned>(value);
}

double AttributeValue::ToDouble() const
{
    switch (GetIndex())
    {
    case BoolIndex:
        return boost::get<bool>(mStorage) ? 1.0 : 0.0;
    case SignedIndex:
        // Integers beyond 2^53 in magnitude may be rounded without an exception: 9007199254740993
        // becomes 9007199254740992.
        return static_cast<double>(boost::get<std::int64_t>(mStorage));
    case UnsignedIndex:
        return static_cast<double>(boost::get<std::uint64_t>(mStorage));
    case DoubleIndex:
        return boost::get<double>(mStorage);
    case OwnedTextIndex:
    case ReferencedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' can't implicitly convert to double. Use ToDouble()");
    case ColourIndex:
        throw std::invalid_argument("Colour attribute '" + ColourText(boost::get<juce::Colour>(mStorage)) +
                                    "' can't convert to double");
    }
    return 0.0;
}

float AttributeValue::ToFloat() const
{
    const double value = ToDouble();
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    // Refuses NaN and both infinities along with finite values that are too large. Lost precision
    // is accepted: 0.1 becomes the nearest float.
    if (!(value >= -largest && value <= largest))
        throw std::out_of_range("Attribute value '" + std::to_string(value) + "' doesn't fit in a float.");
    return static_cast<float>(value);
}

// Returns a reference, not a copy. An owned text lives as long as this value does and a referenced
// one as long as its owner, so a caller that keeps the text longer must copy it.
const std::string& AttributeValue::ToString() const
{
    switch (GetIndex())
    {
    case OwnedTextIndex:
    case ReferencedTextIndex:
        return TextOf(mStorage);
    case ColourIndex:
        throw std::invalid_argument("Colour attribute '" + ColourText(boost::get<juce::Colour>(mStorage)) +
                                    "' can't implicitly convert to string. Use ToString().");
    default:
        ThrowNumberNotText(mStorage);
    }
}

std::string_view AttributeValue::ToStringView() const
{
    // The view covers the same text as ToString, with the same lifetime and the same exceptions.
    return ToString();
}

juce::Colour AttributeValue::ToColour() const
{
    switch (GetIndex())
    {
    case ColourIndex:
        return boost::get<juce::Colour>(mStorage);
    case OwnedTextIndex:
    case ReferencedTextIndex:
        throw std::invalid_argument("std::string attribute '" + TextOf(mStorage) +
                                    "' can't implicitly convert to Colour. Use ToColour()");
    default:
        throw std::invalid_argument("Number attribute '" + NumberText(mStorage) +
                                    "' can't convert to juce::Colour.");
    }
}

bool operator==(const AttributeValue& left, const AttributeValue& right)
{
    // Signed 1 and unsigned 1 are therefore unequal, as are 1 and 1.0. Once the kinds agree, the
    // conversions below fit both sides and cannot throw.
    if (left.GetKind() != right.GetKind())
        return false;
    // Switching on the left index alone is enough: equal kinds mean equal indices, except for
    // texts, whose two cases share one comparison.
    switch (left.GetIndex())
    {
    case AttributeValue::BoolIndex:
        return left.ToBool() == right.ToBool();
    case AttributeValue::SignedIndex:
        return left.ToInt64() == right.ToInt64();
    case AttributeValue::UnsignedIndex:
        return left.ToUInt64() == right.ToUInt64();
    case AttributeValue::DoubleIndex:
    {
        // Two NaNs count as equal so that copying a NaN is not repeated
        // forever; a NaN never equals a number, or a copy would be skipped.
        const double a = left.ToDouble();
        const double b = right.ToDouble();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    case AttributeValue::OwnedTextIndex:
    case AttributeValue::ReferencedTextIndex:
        return left.ToStringView() == right.ToStringView();
    case AttributeValue::ColourIndex:
        return left.ToColour().getARGB() == right.ToColour().getARGB();
    }
    return false;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
