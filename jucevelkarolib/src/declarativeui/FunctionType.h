#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include <boost/signals2/signal.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The closed set of signatures a signal or a slot may have. Every signature
// returns nothing; a signal connects only to a slot of the same kind. The
// values are stored and compared, so they never change.
enum FunctionType : int
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_float = 3,
    e_void_string = 4,
    e_void_string_string = 5,
    e_void_string_int = 6,
    e_void_string_int_int = 7,
    e_void_double = 8,
    e_void_double_double = 9,
    e_void_double_int = 10,
};

inline constexpr int kFunctionTypeCount = 11;

// The enumerator name of a kind ("e_void_int" for 1); empty text for a value
// outside the set. Names the two ends in the signature-mismatch message.
const char* GetFunctionTypeName(int type) noexcept;

inline constexpr bool IsValidFunctionType(int type) noexcept
{
    return type >= 0 && type < kFunctionTypeCount;
}

// The signature of each kind; texts travel by constant reference.
template <FunctionType Type> struct FunctionSignature;

template <> struct FunctionSignature<e_void_void>
{
    using type = void();
};
template <> struct FunctionSignature<e_void_int>
{
    using type = void(int);
};
template <> struct FunctionSignature<e_void_int_int>
{
    using type = void(int, int);
};
template <> struct FunctionSignature<e_void_int_float>
{
    using type = void(int, float);
};
template <> struct FunctionSignature<e_void_string>
{
    using type = void(const std::string&);
};
template <> struct FunctionSignature<e_void_string_string>
{
    using type = void(const std::string&, const std::string&);
};
template <> struct FunctionSignature<e_void_string_int>
{
    using type = void(const std::string&, int);
};
template <> struct FunctionSignature<e_void_string_int_int>
{
    using type = void(const std::string&, int, int);
};
template <> struct FunctionSignature<e_void_double>
{
    using type = void(double);
};
template <> struct FunctionSignature<e_void_double_double>
{
    using type = void(double, double);
};
template <> struct FunctionSignature<e_void_double_int>
{
    using type = void(double, int);
};

// The signal type of a kind (every other template argument at its default)
// and its slot function type.
template <FunctionType Type> using SignalOf = boost::signals2::signal<typename FunctionSignature<Type>::type>;

template <FunctionType Type> using SlotFunctionOf = std::function<typename FunctionSignature<Type>::type>;

namespace detail
{
template <typename Signature, int Index = 0> constexpr int KindOfSignature() noexcept
{
    if constexpr (Index == kFunctionTypeCount)
        return -1;
    else if constexpr (std::is_same_v<Signature,
                                      typename FunctionSignature<static_cast<FunctionType>(Index)>::type>)
        return Index;
    else
        return KindOfSignature<Signature, Index + 1>();
}
} // namespace detail

// The kind whose signature is Signature; -1 for a signature outside the set.
template <typename Signature> inline constexpr int kFunctionTypeOf = detail::KindOfSignature<Signature>();

// Calls visitor.template operator()<Type>() for the kind named by a run-time
// value and returns its result; false for a value outside the set.
template <typename Visitor> bool VisitFunctionType(int type, Visitor&& visitor)
{
    switch (type)
    {
    case e_void_void:
        return visitor.template operator()<e_void_void>();
    case e_void_int:
        return visitor.template operator()<e_void_int>();
    case e_void_int_int:
        return visitor.template operator()<e_void_int_int>();
    case e_void_int_float:
        return visitor.template operator()<e_void_int_float>();
    case e_void_string:
        return visitor.template operator()<e_void_string>();
    case e_void_string_string:
        return visitor.template operator()<e_void_string_string>();
    case e_void_string_int:
        return visitor.template operator()<e_void_string_int>();
    case e_void_string_int_int:
        return visitor.template operator()<e_void_string_int_int>();
    case e_void_double:
        return visitor.template operator()<e_void_double>();
    case e_void_double_double:
        return visitor.template operator()<e_void_double_double>();
    case e_void_double_int:
        return visitor.template operator()<e_void_double_int>();
    default:
        return false;
    }
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

// The signal types of the set are instantiated once, in FunctionType.cpp:
// every GUI file holds some of them, and each compiling its own copy of the
// whole signal machinery cost more than the rest of a small file.
extern template class boost::signals2::signal<void()>;
extern template class boost::signals2::signal<void(int)>;
extern template class boost::signals2::signal<void(int, int)>;
extern template class boost::signals2::signal<void(int, float)>;
extern template class boost::signals2::signal<void(const std::string&)>;
extern template class boost::signals2::signal<void(const std::string&, const std::string&)>;
extern template class boost::signals2::signal<void(const std::string&, int)>;
extern template class boost::signals2::signal<void(const std::string&, int, int)>;
extern template class boost::signals2::signal<void(double)>;
extern template class boost::signals2::signal<void(double, double)>;
extern template class boost::signals2::signal<void(double, int)>;
