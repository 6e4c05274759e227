#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/variant.hpp>

#include <juce_graphics/juce_graphics.h>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The kind an attribute table records; the two text storages are one kind.
enum class AttributeKind : std::int32_t
{
    Bool = 0,
    Int = 1,
    Unsigned = 2,
    Double = 3,
    String = 4,
    Colour = 5,
};

// A small typed attribute value. Storage index: 0 bool, 1 signed 64-bit,
// 2 unsigned 64-bit, 3 double, 4 owned text, 5 referenced text (the text
// belongs to the object the value was read from and must outlive the value),
// 6 colour. Conversions throw std::invalid_argument on a kind mismatch and
// std::out_of_range when the number does not fit; nothing parses text.
class AttributeValue
{
public:
    using Storage = boost::variant<bool, std::int64_t, std::uint64_t, double, std::string, const std::string*,
                                   juce::Colour>;

    enum Index : int
    {
        BoolIndex = 0,
        SignedIndex = 1,
        UnsignedIndex = 2,
        DoubleIndex = 3,
        OwnedTextIndex = 4,
        ReferencedTextIndex = 5,
        ColourIndex = 6,
    };

    AttributeValue() noexcept : mStorage(false) {}
    AttributeValue(bool value) noexcept : mStorage(value) {}

    template <std::signed_integral T>
    requires(!std::same_as<T, bool>) AttributeValue(T value)
    noexcept : mStorage(static_cast<std::int64_t>(value)) {}

    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) AttributeValue(T value)
    noexcept : mStorage(static_cast<std::uint64_t>(value)) {}

    // Enumerations follow the signedness of their underlying type.
    template <typename E>
    requires std::is_enum_v<E> AttributeValue(E value)
    noexcept : AttributeValue(static_cast<std::underlying_type_t<E>>(value)) {}

    AttributeValue(float value) noexcept : mStorage(static_cast<double>(value)) {}
    AttributeValue(double value) noexcept : mStorage(value) {}

    AttributeValue(std::string text) : mStorage(std::move(text)) {}
    // A literal would otherwise become a bool.
    AttributeValue(const char* text) : mStorage(std::string(text != nullptr ? text : "")) {}
    AttributeValue(std::string_view text) : mStorage(std::string(text)) {}

    // Refers to a text owned elsewhere, without copying it.
    AttributeValue(std::reference_wrapper<const std::string> text) noexcept : mStorage(&text.get()) {}

    AttributeValue(juce::Colour colour) noexcept : mStorage(colour) {}

    Index GetIndex() const noexcept { return static_cast<Index>(mStorage.which()); }
    AttributeKind GetKind() const noexcept { return KindOfIndex(GetIndex()); }
    bool IsText() const noexcept;

    static AttributeKind KindOfIndex(Index index) noexcept;

    bool ToBool() const;
    std::int64_t ToInt64() const;
    std::uint64_t ToUInt64() const;
    int ToInt() const;
    unsigned ToUnsigned() const;
    double ToDouble() const;
    float ToFloat() const;
    const std::string& ToString() const;
    std::string_view ToStringView() const;
    juce::Colour ToColour() const;

    operator bool() const { return ToBool(); }
    operator std::int64_t() const { return ToInt64(); }
    operator std::uint64_t() const { return ToUInt64(); }
    operator int() const { return ToInt(); }
    operator unsigned() const { return ToUnsigned(); }
    operator float() const { return ToFloat(); }
    operator double() const { return ToDouble(); }
    operator const std::string&() const { return ToString(); }
    operator std::string_view() const { return ToStringView(); }
    operator juce::Colour() const { return ToColour(); }

    // Equal when the kinds agree (an owned and a referenced text are one
    // kind) and the values do: numbers and colours by value, texts by bytes.
    // Two NaN doubles are equal, a NaN and a number are not.
    friend bool operator==(const AttributeValue& left, const AttributeValue& right);

    const Storage& GetStorage() const noexcept { return mStorage; }

private:
    Storage mStorage;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
