#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "jucevelkarolib/src/declarativeui/AttributeValue.h"
#include "jucevelkarolib/src/declarativeui/AttributesHolder.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;

// Picks the adapter for a pointer to a member function or for a plain callable.
struct member_function_pointer_tag
{
};
struct classic_function_tag
{
};

namespace detail
{

// The kind a C++ type is reflected as.
template <typename T> constexpr AttributeKind KindOf() noexcept
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return AttributeKind::Bool;
    else if constexpr (std::is_enum_v<U>)
        return KindOf<std::underlying_type_t<U>>();
    else if constexpr (std::is_integral_v<U>)
        return std::is_signed_v<U> ? AttributeKind::Int : AttributeKind::Unsigned;
    else if constexpr (std::is_floating_point_v<U>)
        return AttributeKind::Double;
    else if constexpr (std::is_same_v<U, juce::Colour>)
        return AttributeKind::Colour;
    else
    {
        static_assert(std::is_convertible_v<U, std::string_view>, "type cannot be reflected as an attribute");
        return AttributeKind::String;
    }
}

// Wraps a value read from an object: a text reached by constant reference is
// referenced (index 5, no copy); a text by value is moved in (index 4).
template <typename R, typename V> AttributeValue MakeValue(V&& value)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, std::string> && std::is_lvalue_reference_v<R>)
        return AttributeValue(std::cref(static_cast<const std::string&>(value)));
    else if constexpr (std::is_same_v<U, std::string>)
        return AttributeValue(std::string(std::forward<V>(value)));
    else
        return AttributeValue(static_cast<U>(value));
}

// Converts a value to the type of a member or of a setter's parameter.
// Narrower integers are range-checked: a silent truncation would store a
// different value than the one written.
template <typename T> decltype(auto) ConvertTo(const AttributeValue& value)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return value.ToBool();
    else if constexpr (std::is_enum_v<U>)
        return static_cast<U>(ConvertTo<std::underlying_type_t<U>>(value));
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
    {
        if constexpr (sizeof(U) == sizeof(std::int64_t))
            return static_cast<U>(value.ToInt64());
        else
        {
            const int wide = value.ToInt();
            if (wide < std::numeric_limits<U>::min() || wide > std::numeric_limits<U>::max())
                throw std::out_of_range("Attribute value '" + std::to_string(wide) +
                                        "' doesn't fit in an int.");
            return static_cast<U>(wide);
        }
    }
    else if constexpr (std::is_integral_v<U>)
    {
        if constexpr (sizeof(U) == sizeof(std::uint64_t))
            return static_cast<U>(value.ToUInt64());
        else
        {
            const unsigned wide = value.ToUnsigned();
            if (wide > std::numeric_limits<U>::max())
                throw std::out_of_range("Attribute value '" + std::to_string(wide) +
                                        "' doesn't fit in an unsigned.");
            return static_cast<U>(wide);
        }
    }
    else if constexpr (std::is_same_v<U, float>)
        return value.ToFloat();
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<U>(value.ToDouble());
    else if constexpr (std::is_same_v<U, juce::Colour>)
        return value.ToColour();
    else if constexpr (std::is_same_v<U, std::string_view>)
        return value.ToStringView();
    else
    {
        static_assert(std::is_same_v<U, std::string>, "type cannot be written from an attribute");
        return value.ToString(); // a constant reference: no copy for a text parameter
    }
}

// A holder seen as the class C an adapter serves: a plain static conversion
// when C derives from AttributesHolder non-virtually, else a dynamic one that
// throws std::bad_cast when the object is no C (juce::Component, IDrawable).
template <typename C>
concept StaticallyReachable = std::is_base_of_v<AttributesHolder, C> &&
    requires(const AttributesHolder* holder)
{
    static_cast<const C*>(holder);
};

template <typename C> const C& As(const AttributesHolder& holder)
{
    if constexpr (StaticallyReachable<C>)
        return static_cast<const C&>(holder);
    else
        return dynamic_cast<const C&>(holder);
}

template <typename C> C& As(AttributesHolder& holder)
{
    if constexpr (StaticallyReachable<C>)
        return static_cast<C&>(holder);
    else
        return dynamic_cast<C&>(holder);
}

// Result and argument types of a non-generic callable or a member function.
template <typename F> struct CallableTraits : CallableTraits<decltype(&std::remove_cvref_t<F>::operator())>
{
};
template <typename R, typename... A> struct CallableTraits<R (*)(A...)>
{
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <typename R, typename... A> struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)>
{
};
template <typename R, typename K, typename... A> struct CallableTraits<R (K::*)(A...)>
{
    using Class = K;
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <typename R, typename K, typename... A>
struct CallableTraits<R (K::*)(A...) const> : CallableTraits<R (K::*)(A...)>
{
};
template <typename R, typename K, typename... A>
struct CallableTraits<R (K::*)(A...) noexcept> : CallableTraits<R (K::*)(A...)>
{
};
template <typename R, typename K, typename... A>
struct CallableTraits<R (K::*)(A...) const noexcept> : CallableTraits<R (K::*)(A...)>
{
};

template <typename F, std::size_t N>
using ArgumentOf = std::tuple_element_t<N, typename CallableTraits<F>::Arguments>;

} // namespace detail

// Per-class table from attribute name to how to read, write and parse that
// attribute. A derived class's table starts as a copy of its base class's
// and adds or replaces entries. Built once per class, then only read.
class AttributesMap
{
public:
    enum EntryFlag : std::uint32_t
    {
        Constant = 1u,
        NonCopyable = 2u,
        Image = 4u,
    };

    using Getter = std::function<AttributeValue(const AttributesHolder&)>;
    using Setter = std::function<void(AttributesHolder&, const AttributeValue&)>;
    // Attribute text and the name of the object that owns it (for messages).
    using Parser = std::function<AttributeValue(const std::string&, const std::string&)>;

    struct Entry
    {
        AttributeKind kind = AttributeKind::Bool;
        AttributeValue defaultValue;
        Getter getter;
        Setter setter;
        Parser parser;
        std::uint32_t flags = 0;
    };

    // Texts as keys; look-ups take a string view and build no text.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    using Table = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

    explicit AttributesMap(std::string elementName);
    AttributesMap(std::string elementName, const AttributesMap& base);

    const std::string& GetElementName() const noexcept { return mElementName; }
    const Table& GetEntries() const noexcept { return mEntries; }

    Entry& GetOrAddEntry(std::string_view name);
    const Entry* Find(std::string_view name) const noexcept;
    // Throws std::out_of_range "attribute " + name + " not found.".
    const Entry& Get(std::string_view name) const;

    // Sets on destination every copyable attribute of source whose value
    // differs, one by one (a setter sees the attributes set before it).
    // Between different classes only names of the same kind are copied.
    static void CopyAttributes(AttributesHolder& destination, const AttributesHolder& source);

    // ---- Builders: each stores one complete entry (replacing an inherited
    // one of the same name) and returns the map so that calls chain.

    template <typename C, typename T, typename D>
    AttributesMap& DefReadWrite(std::string_view name, T C::*member, D defaultValue)
    {
        return Store(name, MemberEntry(member, std::move(defaultValue), 0));
    }

    template <typename C, typename T, typename D, typename P>
    AttributesMap& DefReadWrite(std::string_view name, T C::*member, D defaultValue, P parse)
    {
        Entry entry = MemberEntry(member, std::move(defaultValue), 0);
        entry.parser = WrapParser(std::move(parse));
        return Store(name, std::move(entry));
    }

    template <typename C, typename T, typename D>
    AttributesMap& DefNonCopyable(std::string_view name, T C::*member, D defaultValue)
    {
        return Store(name, MemberEntry(member, std::move(defaultValue), NonCopyable));
    }

    template <typename G, typename S, typename D>
    AttributesMap& DefAccessors(std::string_view name, G getter, S setter, D defaultValue)
    {
        return Store(name, AccessorEntry(std::move(getter), std::move(setter), std::move(defaultValue)));
    }

    template <typename G, typename S, typename D, typename P>
    AttributesMap& DefAccessors(std::string_view name, G getter, S setter, D defaultValue, P parse)
    {
        Entry entry = AccessorEntry(std::move(getter), std::move(setter), std::move(defaultValue));
        entry.parser = WrapParser(std::move(parse));
        return Store(name, std::move(entry));
    }

    // A named image of a component: reads the path stored under the
    // attribute's name (empty text when none), writes through
    // AddImage(name, path, true). Component needs GetImages() (a range of
    // pairs name, path, in order) and AddImage(std::string, std::string, bool).
    template <typename Component = SmartComponent> AttributesMap& DefImage(std::string_view name)
    {
        Entry entry;
        entry.kind = AttributeKind::String;
        entry.defaultValue = AttributeValue(std::string());
        entry.flags = Image;
        const std::string imageName(name);
        entry.getter = [imageName](const AttributesHolder& holder)
        {
            const Component& component = detail::As<Component>(holder);
            for (const auto& image : component.GetImages())
                if (image.first == imageName)
                    return AttributeValue(std::string(image.second));
            return AttributeValue(std::string());
        };
        entry.setter = [imageName](AttributesHolder& holder, const AttributeValue& value)
        {
            const std::string& path = value.ToString();
            detail::As<Component>(holder).AddImage(imageName, path, true);
        };
        return Store(name, std::move(entry));
    }

    // A fixed value: reads give a copy, writes are ignored; never copied.
    AttributesMap& DefConstant(std::string_view name, AttributeValue value);

    // ---- Adapters.

    template <typename M>
    requires std::is_member_function_pointer_v<M>
    static Getter WrapGetter(M getter, member_function_pointer_tag)
    {
        using Traits = detail::CallableTraits<M>;
        using C = typename Traits::Class;
        using R = typename Traits::Result;
        return [getter](const AttributesHolder& holder)
        { return detail::MakeValue<R>(std::invoke(getter, detail::As<C>(holder))); };
    }

    // The callable receives the object as const C&.
    template <typename F> static Getter WrapGetter(F getter, classic_function_tag)
    {
        using C = std::remove_cvref_t<detail::ArgumentOf<F, 0>>;
        using R = typename detail::CallableTraits<F>::Result;
        return [getter = std::move(getter)](const AttributesHolder& holder)
        { return detail::MakeValue<R>(getter(detail::As<C>(holder))); };
    }

    template <typename M>
    requires std::is_member_function_pointer_v<M>
    static Setter WrapSetter(M setter, member_function_pointer_tag)
    {
        using Traits = detail::CallableTraits<M>;
        using C = typename Traits::Class;
        using P = detail::ArgumentOf<M, 0>;
        return [setter](AttributesHolder& holder, const AttributeValue& value)
        { std::invoke(setter, detail::As<C>(holder), detail::ConvertTo<P>(value)); };
    }

    // The callable receives C& and the value converted to its second parameter.
    template <typename F> static Setter WrapSetter(F setter, classic_function_tag)
    {
        using C = std::remove_cvref_t<detail::ArgumentOf<F, 0>>;
        using P = detail::ArgumentOf<F, 1>;
        return [setter = std::move(setter)](AttributesHolder& holder, const AttributeValue& value)
        { setter(detail::As<C>(holder), detail::ConvertTo<P>(value)); };
    }

    // A parse function of one text, or of two (use_two_strings: attribute
    // text and owner name); the result is stored like a getter's.
    template <typename F> static Parser WrapParser(F parse)
    {
        constexpr bool use_two_strings = std::is_invocable_v<F&, const std::string&, const std::string&>;
        return [parse = std::move(parse)](const std::string& text, const std::string& owner)
        {
            if constexpr (use_two_strings)
            {
                using R = std::invoke_result_t<F&, const std::string&, const std::string&>;
                return detail::MakeValue<std::remove_cvref_t<R>>(parse(text, owner));
            }
            else
            {
                using R = std::invoke_result_t<F&, const std::string&>;
                (void)owner;
                return detail::MakeValue<std::remove_cvref_t<R>>(parse(text));
            }
        };
    }

private:
    AttributesMap& Store(std::string_view name, Entry entry);

    template <typename C, typename T, typename D>
    static Entry MemberEntry(T C::*member, D defaultValue, std::uint32_t flags)
    {
        Entry entry;
        entry.kind = detail::KindOf<T>();
        entry.defaultValue = detail::MakeValue<T>(static_cast<T>(std::move(defaultValue)));
        entry.getter = [member](const AttributesHolder& holder)
        {
            // A text member is referenced, never copied.
            return detail::MakeValue<const T&>(detail::As<C>(holder).*member);
        };
        entry.setter = [member](AttributesHolder& holder, const AttributeValue& value)
        { detail::As<C>(holder).*member = detail::ConvertTo<T>(value); };
        entry.flags = flags;
        return entry;
    }

    template <typename G, typename S, typename D>
    static Entry AccessorEntry(G getter, S setter, D defaultValue)
    {
        Entry entry;
        entry.defaultValue = AttributeValue(std::move(defaultValue));
        entry.kind = entry.defaultValue.GetKind();
        if constexpr (std::is_member_function_pointer_v<G>)
            entry.getter = WrapGetter(getter, member_function_pointer_tag{});
        else
            entry.getter = WrapGetter(std::move(getter), classic_function_tag{});
        if constexpr (std::is_member_function_pointer_v<S>)
            entry.setter = WrapSetter(setter, member_function_pointer_tag{});
        else
            entry.setter = WrapSetter(std::move(setter), classic_function_tag{});
        return entry;
    }

    std::string mElementName;
    Table mEntries;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
