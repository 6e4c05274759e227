/*
 * Holds the printable names of the signature kinds and the single instantiation of each signal
 * type that the header declares extern.
 */
#include "jucevelkarolib/src/declarativeui/FunctionType.h"

#include <array>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// Indexed by enumerator value, so the order must follow FunctionType: entry 3 is e_void_int_float.
constexpr std::array<const char*, kFunctionTypeCount> kFunctionTypeNames = {
    "e_void_void",   "e_void_int",           "e_void_int_int",    "e_void_int_float",
    "e_void_string", "e_void_string_string", "e_void_string_int", "e_void_string_int_int",
    "e_void_double", "e_void_double_double", "e_void_double_int",
};
} // namespace

const char* GetFunctionTypeName(int type) noexcept
{
    // The range test comes before the index, so -1 or 11 gives empty text instead of reading
    // outside the array.
    return IsValidFunctionType(type) ? kFunctionTypeNames[static_cast<std::size_t>(type)] : "";
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

// Each line pairs with an extern template declaration in the header; a signature declared there
// but absent here would leave its users with unresolved symbols at link time.
template class boost::signals2::signal<void()>;
template class boost::signals2::signal<void(int)>;
template class boost::signals2::signal<void(int, int)>;
template class boost::signals2::signal<void(int, float)>;
template class boost::signals2::signal<void(const std::string&)>;
template class boost::signals2::signal<void(const std::string&, const std::string&)>;
template class boost::signals2::signal<void(const std::string&, int)>;
template class boost::signals2::signal<void(const std::string&, int, int)>;
template class boost::signals2::signal<void(double)>;
template class boost::signals2::signal<void(double, double)>;
template class boost::signals2::signal<void(double, int)>;
