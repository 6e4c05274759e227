/*
 * Reads typed values from the attributes of XML nodes and looks up styles, constants, components
 * and actions by name. A reader first searches the node, then its optional style; strings go
 * through constant replacement, while numbers are evaluated as expressions in double precision,
 * converted to the wanted type and tested against an inclusive maximum. Optional readers return
 * the caller's default when the attribute is absent, and required ones report an error with the
 * caller's context. The functions keep no state of their own: constants, styles and registries
 * come in as arguments.
 */
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/graphics/DrawableImage.h"
#include "jucevelkarolib/src/graphics/DrawableLine.h"
#include "jucevelkarolib/src/graphics/VDrawable.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace UIBuilderUtils
{

namespace
{

// The positions the readers' messages have always named: the lines of the
// generic readers, of the double readers, of the string reader and of the
// drawable copy, and the place of a missing string constant.
constexpr int kConstAliasLine = 789;
// These values go into exceptions as reported positions and do not follow the layout of this
// source, so moving code does not call for changing them.
constexpr int kRequiredStringLine = 610;
constexpr int kGenericMissingLine = 362;
constexpr int kGenericRequiredTooBigLine = 367;
constexpr int kGenericTooBigLine = 396;
constexpr int kRequiredDoubleMissingLine = 660;
constexpr int kRequiredDoubleTooBigLine = 664;
constexpr int kDoubleTooBigLine = 680;
constexpr int kCopyDrawableLine = 2115;

// Quotes the attribute as written, not the evaluated result, so the message shows the expression
// that has to be corrected. The line comes from the calling check and tells the different refusals
// apart.
[[noreturn]] void ThrowNotANumber(const std::string& name, const Attribute& attribute, int line)
{
    ThrowCException("attribute " + name + " is not a number in range: " + xml_tools::ValueOf(attribute),
                    {kUIBuilderUtilsSource, line});
}

// The number text of a message: integers plainly, floats and doubles with six
// decimals (std::to_string does both).
template <typename T> std::string NumberText(T value)
{
    // Six fixed decimals mean that 0.5 prints as 0.500000 and 0.0000001 as 0.000000, so a very
    // small value can look like zero in a message.
    return std::to_string(value);
}

// Converts an evaluated double to T without undefined behaviour: a value that
// T cannot hold (NaN, an infinity, an integer beyond 64 bits) is refused.
// A float keeps an infinity, so that the bound test reports it as too big.
template <typename T> T Convert(double value, const std::string& name, const Attribute& attribute)
{
    if constexpr (std::is_same_v<T, float>)
    {
        // NaN has to be refused here or in CheckFinite, because every comparison with it is false
        // and the maximum test would let it through.
        if (std::isnan(value))
            ThrowNotANumber(name, attribute, __LINE__);
        // Casting a double outside the float range is undefined, so it is mapped to infinity by
        // hand. For example, 1e39 becomes infinity and then exceeds any finite maximum.
        if (value > static_cast<double>(std::numeric_limits<float>::max()))
            return std::numeric_limits<float>::infinity();
        // A value such as -1e39 becomes negative infinity, which passes the maximum test and is
        // refused afterwards by CheckFinite.
        if (value < -static_cast<double>(std::numeric_limits<float>::max()))
            return -std::numeric_limits<float>::infinity();
        return static_cast<float>(value);
    }
    else
    {
        // Fractions are cut towards zero before any range test: 2.9 gives 2, and both 0.9 and -0.9
        // give 0.
        const double truncated = std::trunc(value);
        // 2^63 is exactly representable; every double below it converts.
        constexpr double kLimit = 9223372036854775808.0;
        // The limits are asymmetric because -2^63 fits a signed 64-bit integer while 2^63 does
        // not. The same test applies to unsigned targets, so they too accept nothing from 2^63
        // upwards.
        if (!std::isfinite(truncated) || truncated >= kLimit || truncated < -kLimit)
            ThrowNotANumber(name, attribute, __LINE__);
        // The signed 64-bit value is the common intermediate step for all integer types. For a
        // 64-bit unsigned target, -1 becomes 18446744073709551615, which is above any smaller
        // maximum.
        const auto wide = static_cast<std::int64_t>(truncated);
        if constexpr (std::is_same_v<T, int>)
        {
            // Without this test 3000000000 would typically wrap to -1294967296 and slip under the
            // maximum. It is therefore reported as not in range, not as too big.
            if (wide > std::numeric_limits<int>::max() || wide < std::numeric_limits<int>::min())
                ThrowNotANumber(name, attribute, __LINE__);
            return static_cast<int>(wide);
        }
        else
        {
            // Unsigned values wrap from the signed conversion on purpose: a
            // negative text then fails the bound test with a visible value.
            return static_cast<T>(static_cast<std::uint64_t>(wide));
        }
    }
}

// A float or double that still is no finite number after the bound test (an
// infinity below the bound, as from -1/0) is refused.
template <typename T> void CheckFinite(T value, const std::string& name, const Attribute& attribute)
{
    // Integer types compile to an empty function, which lets the generic readers call this for
    // every type. For doubles, which do not pass through Convert, this is also the place where NaN
    // is caught.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            ThrowNotANumber(name, attribute, __LINE__);
}

// Evaluation happens in double whatever T is, so integers above 2^53 can lose their last digits:
// 9007199254740993 arrives as 9007199254740992. Only numeric constants are available to the
// expression; text constants are not replaced first.
template <typename T>
T ReadNumber(const std::string& name, const Attribute& attribute, const NumericConstants& numericConstants)
{
    return Convert<T>(EvaluateExpression(xml_tools::ValueOf(attribute), numericConstants), name, attribute);
}

} // namespace

// Tells whether one name occurs inside the other, in either direction. "W" and "WIDTH" overlap,
// since replacing "W" in a text would also hit the start of "WIDTH"; "ROW" and "COL" do not. Equal
// names overlap as well.
bool ConstantNameOverlaps(const std::string& a, const std::string& b)
{
    // An empty name is contained in every string, so it counts as overlapping with anything.
    if (a.empty() || b.empty())
        return true;
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// Replaces in place, from left to right, and returns whether at least one occurrence was found,
// even if the replacement equals the search text.
bool StringReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (search.empty())
        return false;
    bool replaced = false;
    std::size_t at = 0;
    while ((at = text.find(search, at)) != std::string::npos)
    {
        text.replace(at, search.size(), replacement);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again. With "a" to "aa", "aba" becomes "aaba" with the search going on at
        // 2, then "aabaa", and the loop ends.
        at += replacement.size();
        replaced = true;
    }
    return replaced;
}

// The evaluator is built anew for each call and nothing is cached, so a changed constant takes
// effect at the next read.
double EvaluateExpression(const std::string& text, const NumericConstants& numericConstants)
{
    Velkaro::WrapperLib::ExpressionEvaluator evaluator(text);
    return evaluator.evaluate(numericConstants);
}

// The node's own attribute takes precedence over the style's. Presence decides, not content: an
// empty attribute on the node still hides the one in the style. The result is null when neither
// has it, and it points into the XML tree, so it must not outlive that tree.
const Attribute* FindAttribute(const std::string& name, const Node* node, const Node* style)
{
    // A null node is an error even for optional attributes, while a null style just means that
    // there is no fallback. Callers rely on this when they dereference the node afterwards.
    if (node == nullptr)
        ThrowCException("Node null when accessing to attribute " + name, {kUIBuilderUtilsSource});
    if (const Attribute* own = node->first_attribute(name.c_str(), name.size()))
        return own;
    // Only this one level is searched; a style named by the style itself is not followed.
    if (style != nullptr)
        return style->first_attribute(name.c_str(), name.size());
    return nullptr;
}

// Returns null only for a missing attribute. A style that is named but unknown is an error, so a
// misspelt name does not silently lose its settings.
const Node* GetPredefinedStyle(const Attribute* styleAttribute,
                               const Velkaro::JuceVelkaroLib::DeclarativeUI::PredefinedStyleTable& styles,
                               const TextConstants& textConstants)
{
    if (styleAttribute == nullptr)
        return nullptr;
    const std::string written = xml_tools::ValueOf(*styleAttribute);
    // The name is tried as written first, so a style whose name happens to contain a constant's
    // name is found before any replacement can alter it.
    if (const Node* style = styles.Find(written))
        return style;
    if (const Node* style = styles.Find(ResolveConstants(written, textConstants)))
        return style;
    // Names the text as written, before constants are replaced, so that it can be found again in
    // the XML.
    ThrowCException("Style " + written + " not existing", {kUIBuilderUtilsSource});
}

// Looks up one constant by its exact, whole name and fails if it is unknown, unlike
// ResolveConstants, which takes a whole text.
std::string GetConstStringAlias(const SShared& context, const std::string& name)
{
    const auto found = context.mTextConstants.find(name);
    if (found == context.mTextConstants.end())
        ThrowCException("String constant is missing : " + name, {"GetConstStringAlias", kConstAliasLine});
    return found->second;
}

std::unique_ptr<Velkaro::JuceVelkaroLib::IDrawable>
CopyDrawable(const Velkaro::JuceVelkaroLib::IDrawable& drawable)
{
    using namespace Velkaro::JuceVelkaroLib;
    // Any other drawable with a drawable part (a component, say) is copied
    // as that part alone: what a derived class adds is not part of the copy.
    if (const auto* image = dynamic_cast<const DrawableImage*>(&drawable))
        return std::make_unique<DrawableImage>(*image);
    // The first cast that matches decides the type of the copy, so the order of these tests
    // matters for an object that fits more than one of them.
    if (const auto* plain = dynamic_cast<const VDrawable*>(&drawable))
        return std::make_unique<VDrawable>(*plain);
    if (const auto* line = dynamic_cast<const DrawableLine*>(&drawable))
        return std::make_unique<DrawableLine>(*line);
    ThrowCException("Can't copy drawable " + drawable.GetTitle() + ": Unknown drawable type.",
                    {"CopyDrawable", kCopyDrawableLine});
}

// An unknown name gives null rather than an exception, and the caller has to test for it. The
// pointer is not owned by the caller.
Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent* FindComponent(const SShared& context,
                                                                      const std::string& name)
{
    const auto found = context.mComponents.find(name);
    return found != context.mComponents.end() ? found->second : nullptr;
}

// Same contract as FindComponent, but for the registered actions: null when the name is unknown,
// and no transfer of ownership.
Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener* FindAction(const SShared& context,
                                                                            const std::string& name)
{
    const auto found = context.mActions.find(name);
    return found != context.mActions.end() ? found->second : nullptr;
}

// Constants are replaced only in text that comes from the XML. The default is returned exactly as
// passed in, so a constant's name inside it stays as it is.
std::string GetAttributeString(const std::string& name, const Node* node, const Node* style,
                               const TextConstants& textConstants, const std::string& defaultValue)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    return ResolveConstants(xml_tools::ValueOf(*attribute), textConstants);
}

std::string GetRequiredAttributeString(const std::string& name, const Node* node, const Node* style,
                                       const TextConstants& textConstants, const std::string& context)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    // Must come before the dereference below, which relies on this check not returning for a null
    // attribute.
    CheckRequiredAttribute(attribute, kUIBuilderUtilsSource, kRequiredStringLine, name, context);
    return ResolveConstants(xml_tools::ValueOf(*attribute), textConstants);
}

bool GetAttributeBool(const std::string& name, const Node* node, const Node* style, bool defaultValue,
                      const NumericConstants& numericConstants)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    // The node can be dereferenced here because FindAttribute has already refused a null one. Its
    // name is passed even if the attribute was found in the style.
    return xml_tools::GetBoolWithConstants(attribute, xml_tools::NameOf(*node), numericConstants);
}

// Finds, evaluates, converts and then bounds the value, in that order. Since an integer is
// truncated before the test, 100.9 passes as int with a maximum of 100, but fails as float. There
// is no lower bound, so a negative int or float is accepted, and the default is returned without
// being compared with the maximum.
template <typename T>
T GetAttribute(const std::string& name, const Node* node, const Node* style, T defaultValue,
               const NumericConstants& numericConstants, T maximum)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    const T value = ReadNumber<T>(name, *attribute, numericConstants);
    // The maximum itself is allowed: with a maximum of 100, 100 is returned and 150 gives "too
    // big: 150 (max 100)".
    if (value > maximum)
        ThrowCException("attribute " + name + " too big: " + NumberText(value) + " (max " +
                            NumberText(maximum) + ")",
                        {kUIBuilderUtilsSource, kGenericTooBigLine});
    // Comes after the maximum test so that positive infinity gets the clearer "too big" message
    // whenever the maximum is finite.
    CheckFinite(value, name, *attribute);
    return value;
}

// Follows the same steps as GetAttribute, but absence is an error and the context is put in front
// of the "too big" message, so the reader can tell which element was meant.
template <typename T>
T GetRequiredAttribute(const std::string& name, const Node* node, const Node* style,
                       const NumericConstants& numericConstants, T maximum, const std::string& context)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    CheckRequiredAttribute(attribute, kUIBuilderUtilsSource, kGenericMissingLine, name, context);
    const T value = ReadNumber<T>(name, *attribute, numericConstants);
    if (value > maximum)
        ThrowCException(context + ": attribute " + name + " too big: " + NumberText(value) + " (max " +
                            NumberText(maximum) + ")",
                        {kUIBuilderUtilsSource, kGenericRequiredTooBigLine});
    CheckFinite(value, name, *attribute);
    return value;
}

// The templates are defined in this source file, so other translation units can link only to the
// types instantiated here. A new number type needs a line in this group and one in the group for
// required attributes; double has its own readers instead.
template int GetAttribute<int>(const std::string&, const Node*, const Node*, int, const NumericConstants&,
                               int);
template std::uint32_t GetAttribute<std::uint32_t>(const std::string&, const Node*, const Node*,
                                                   std::uint32_t, const NumericConstants&, std::uint32_t);
template std::uint64_t GetAttribute<std::uint64_t>(const std::string&, const Node*, const Node*,
                                                   std::uint64_t, const NumericConstants&, std::uint64_t);
template float GetAttribute<float>(const std::string&, const Node*, const Node*, float,
                                   const NumericConstants&, float);
template int GetRequiredAttribute<int>(const std::string&, const Node*, const Node*, const NumericConstants&,
                                       int, const std::string&);
template std::uint32_t GetRequiredAttribute<std::uint32_t>(const std::string&, const Node*, const Node*,
                                                           const NumericConstants&, std::uint32_t,
                                                           const std::string&);
template std::uint64_t GetRequiredAttribute<std::uint64_t>(const std::string&, const Node*, const Node*,
                                                           const NumericConstants&, std::uint64_t,
                                                           const std::string&);
template float GetRequiredAttribute<float>(const std::string&, const Node*, const Node*,
                                           const NumericConstants&, float, const std::string&);

// The named wrappers fix the number type, so an argument of another type is converted to it
// instead of selecting a different instantiation.
int GetAttributeInt(const std::string& name, const Node* node, const Node* style, int defaultValue,
                    const NumericConstants& numericConstants, int maximum)
{
    return GetAttribute<int>(name, node, style, defaultValue, numericConstants, maximum);
}

// Reads the full 64-bit width, so a caller that stores the result in a smaller type should pass a
// maximum that fits it.
std::uint64_t GetAttributeUInt(const std::string& name, const Node* node, const Node* style,
                               std::uint64_t defaultValue, const NumericConstants& numericConstants,
                               std::uint64_t maximum)
{
    return GetAttribute<std::uint64_t>(name, node, style, defaultValue, numericConstants, maximum);
}

float GetAttributeFloat(const std::string& name, const Node* node, const Node* style, float defaultValue,
                        const NumericConstants& numericConstants, float maximum)
{
    return GetAttribute<float>(name, node, style, defaultValue, numericConstants, maximum);
}

int GetRequiredAttributeInt(const std::string& name, const Node* node, const Node* style,
                            const NumericConstants& numericConstants, int maximum, const std::string& context)
{
    return GetRequiredAttribute<int>(name, node, style, numericConstants, maximum, context);
}

std::uint64_t GetRequiredAttributeUInt(const std::string& name, const Node* node, const Node* style,
                                       const NumericConstants& numericConstants, std::uint64_t maximum,
                                       const std::string& context)
{
    return GetRequiredAttribute<std::uint64_t>(name, node, style, numericConstants, maximum, context);
}

// Finds the style itself from the node's "predefined-style" attribute, so callers need only the
// node and the shared state. The bound is inclusive and the attribute is required, either on the
// node or in that style.
std::uint64_t GetBoundedAttribute(const std::string& name, const Node* node, const SShared& shared,
                                  std::uint64_t bound, const std::string& context)
{
    // A null node skips the style lookup, and the error then comes from FindAttribute with the
    // attribute's name in it.
    const Node* style = node == nullptr ? nullptr
                                        : GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                             shared.mStyles, shared.mTextConstants);
    return GetRequiredAttribute<std::uint64_t>(name, node, style, shared.mNumericConstants, bound, context);
}

// Unlike GetBoundedAttribute, this expects the caller to have looked up the style already.
float GetBoundedFloatAttribute(const std::string& name, const Node* node, const Node* style,
                               const NumericConstants& numericConstants, float maximum,
                               const std::string& context)
{
    return GetRequiredAttribute<float>(name, node, style, numericConstants, maximum, context);
}

// The constants come before the default here, whereas the int and float readers take them after
// it. The default and the maximum are adjacent doubles, so swapping them compiles without an
// error.
double GetAttributeDouble(const std::string& name, const Node* node, const Node* style,
                          const NumericConstants& numericConstants, double defaultValue, double maximum)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    // No conversion is needed for a double, so the value skips Convert and its range checks; the
    // two tests below are the only ones.
    const double value = EvaluateExpression(xml_tools::ValueOf(*attribute), numericConstants);
    if (value > maximum)
        ThrowCException("attribute " + name + " too big: " + NumberText(value) + " (max " +
                            NumberText(maximum) + ")",
                        {kUIBuilderUtilsSource, kDoubleTooBigLine});
    CheckFinite(value, name, *attribute);
    return value;
}

double GetRequiredAttributeDouble(const std::string& name, const Node* node, const Node* style,
                                  const NumericConstants& numericConstants, double maximum,
                                  const std::string& context)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    CheckRequiredAttribute(attribute, kUIBuilderUtilsSource, kRequiredDoubleMissingLine, name, context);
    const double value = EvaluateExpression(xml_tools::ValueOf(*attribute), numericConstants);
    if (value > maximum)
        ThrowCException(context + ": attribute " + name + " too big: " + NumberText(value) + " (max " +
                            NumberText(maximum) + ")",
                        {kUIBuilderUtilsSource, kRequiredDoubleTooBigLine});
    // Catches NaN and negative infinity, neither of which is greater than the maximum.
    CheckFinite(value, name, *attribute);
    return value;
}

// The flag separates a missing attribute from one that is written as 0: the first gives {false,
// 0.0}, the second {true, 0.0}. There is no maximum, so any finite value is accepted.
std::pair<bool, double> GetOptionalAttributeDouble(const std::string& name, const Node* node,
                                                   const Node* style,
                                                   const NumericConstants& numericConstants)
{
    const Attribute* attribute = FindAttribute(name, node, style);
    if (attribute == nullptr)
        return {false, 0.0};
    const double value = EvaluateExpression(xml_tools::ValueOf(*attribute), numericConstants);
    // With no maximum test before it, this check refuses infinities of both signs as well as NaN.
    CheckFinite(value, name, *attribute);
    return {true, value};
}

} // namespace UIBuilderUtils
