// The for directive: parsing a "for" element into its sources and stepping
// them. Both walks of the GUI XML (predefined styles and the preprocessing of
// element children) drive the same pass loop over these two operations.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace UIBuilderUtils
{

namespace
{

std::string NumberedName(const char* base, int k)
{
    return k >= 2 ? std::string(base) + std::to_string(k) : std::string(base);
}

bool IsLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

// An expression of "from" or "to" truncated to int; a value no int can hold
// (a division by zero, say) is refused rather than converted undefinedly.
int EvaluateInt(const Attribute& attribute, const NumericConstants& numericConstants)
{
    const std::string text = xml_tools::ValueOf(attribute);
    const double value = std::trunc(EvaluateExpression(text, numericConstants));
    if (!std::isfinite(value) || value > std::numeric_limits<int>::max() ||
        value < std::numeric_limits<int>::min())
        ThrowCException("<for>: " + xml_tools::NameOf(attribute) + " is not an integer in range: " + text,
                        {kUIBuilderUtilsSource});
    return static_cast<int>(value);
}

// The lines the loop's messages name after the source.
constexpr int kForNeedsFromAndToLine = 277;
constexpr int kForCountConflictLine = 309;
constexpr int kForWithoutSourceLine = 318;
constexpr int kForTextConstantExistsLine = 442;
constexpr int kForTextConstantConflictLine = 444;
constexpr int kForNumericConstantExistsLine = 449;
constexpr int kForNumericConstantConflictLine = 451;

void EndSource(const ForSource& source, TextConstants& textConstants, NumericConstants* numericConstants)
{
    textConstants.erase(source.placeholder);
    if (numericConstants != nullptr && !IsLetter(source.from))
        numericConstants->erase(source.placeholder);
}

template <typename Table>
void CheckPlaceholder(const std::string& placeholder, const Table& table, const char* equalSuffix,
                      int equalLine, int conflictLine)
{
    for (const auto& entry : table)
    {
        if (!ConstantNameOverlaps(placeholder, entry.first))
            continue;
        if (placeholder == entry.first)
            ThrowCException("<for>: constant " + placeholder + equalSuffix,
                            {kUIBuilderUtilsSource, equalLine});
        ThrowCException("Conflict in constant names in <for> node (one is a substring of the other): " +
                            placeholder + " vs " + entry.first + " ",
                        {kUIBuilderUtilsSource, conflictLine});
    }
}

} // namespace

std::vector<ForSource> ParseForNode(const Node& forNode, const NumericConstants& numericConstants)
{
    std::vector<ForSource> sources;
    long long previousCount = -1;
    for (int k = 1;; ++k)
    {
        const std::string srcName = NumberedName("src", k);
        const Attribute* src = forNode.first_attribute(srcName.c_str(), srcName.size());
        if (src == nullptr)
            break;

        ForSource source;
        source.placeholder = xml_tools::ValueOf(*src);
        const std::string fromName = NumberedName("from", k);
        const std::string toName = NumberedName("to", k);
        const Attribute* from = forNode.first_attribute(fromName.c_str(), fromName.size());
        const Attribute* to = forNode.first_attribute(toName.c_str(), toName.size());
        if (from == nullptr || to == nullptr)
            ThrowCException("<for>: " + srcName + " needs " + fromName + " and " + toName + ".",
                            {kUIBuilderUtilsSource, kForNeedsFromAndToLine});

        const Attribute* inclusive = forNode.first_attribute("inclusive");
        source.inclusive =
            inclusive == nullptr
                ? true
                : xml_tools::GetBoolWithConstants(inclusive, xml_tools::NameOf(forNode), numericConstants);
        const std::string incName = NumberedName("inc", k);
        source.step =
            GetAttributeInt(incName, &forNode, nullptr, 1, numericConstants, std::numeric_limits<int>::max());

        const std::string fromText = xml_tools::ValueOf(*from);
        const std::string toText = xml_tools::ValueOf(*to);
        long long span = 0;
        if (IsLetter(fromText) && IsLetter(toText))
        {
            const char first = fromText[0];
            const bool upper = std::isupper(static_cast<unsigned char>(first)) != 0;
            const auto last = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(toText[0]))
                                                      : std::tolower(static_cast<unsigned char>(toText[0])));
            source.from = std::string(1, first);
            source.to = std::string(1, last);
            source.descending = last < first;
            span = std::llabs(static_cast<long long>(last) - static_cast<long long>(first));
        }
        else
        {
            const int first = EvaluateInt(*from, numericConstants);
            const int last = EvaluateInt(*to, numericConstants);
            source.from = std::to_string(first);
            source.to = std::to_string(last);
            source.descending = last < first;
            span = std::llabs(static_cast<long long>(last) - static_cast<long long>(first));
        }

        // The loop ends only when the current value equals "to": a step below
        // 1 or one that jumps over "to" would run for ever (or divide by zero
        // in the count below), so such a source is refused here.
        if (source.step < 1 || span % source.step != 0)
            ThrowCException("<for>: " + incName + " of " + source.placeholder +
                                " must be at least 1 and lead from " + source.from + " to " + source.to +
                                " exactly (got " + std::to_string(source.step) + ").",
                            {kUIBuilderUtilsSource});

        sources.push_back(source);
        const long long count = (span + 1) / source.step;
        if (previousCount > 0 && previousCount != count)
            ThrowCException("<for>: All src must have the same number of values (" + std::to_string(count) +
                                " values for " + source.placeholder + " conflicts with " +
                                std::to_string(previousCount) + " for previous srcs.",
                            {kUIBuilderUtilsSource, kForCountConflictLine});
        previousCount = count;
    }
    if (sources.empty())
        ThrowCException("<for>: requires at least one src.", {kUIBuilderUtilsSource, kForWithoutSourceLine});
    return sources;
}

bool NextForValue(ForSource& source, TextConstants& textConstants, NumericConstants* numericConstants)
{
    const bool letter = IsLetter(source.from);
    if (source.current == source.to && !source.current.empty())
    {
        EndSource(source, textConstants, numericConstants);
        return false;
    }
    if (source.current.empty())
    {
        source.current = source.from;
        CheckPlaceholder(source.placeholder, textConstants, " must not exist !!", kForTextConstantExistsLine,
                         kForTextConstantConflictLine);
        if (numericConstants != nullptr)
            CheckPlaceholder(source.placeholder, *numericConstants, " must not exist !",
                             kForNumericConstantExistsLine, kForNumericConstantConflictLine);
        // Only reached with both tables empty: an empty name would become a
        // constant that every substitution matches.
        if (source.placeholder.empty())
            ThrowCException("<for>: src must not be empty.", {kUIBuilderUtilsSource});
        if (numericConstants != nullptr && !letter)
            (*numericConstants)[source.placeholder] = std::atoi(source.current.c_str());
    }
    else
    {
        const int delta = source.descending ? -source.step : source.step;
        if (letter)
        {
            source.current[0] = static_cast<char>(source.current[0] + delta);
        }
        else
        {
            // Never beyond "to": the parse made sure the step lands on it.
            const long long next = std::atoll(source.current.c_str()) + delta;
            source.current = std::to_string(next);
            if (numericConstants != nullptr)
                (*numericConstants)[source.placeholder] = static_cast<double>(next);
        }
    }
    if (!source.inclusive && source.current == source.to)
    {
        EndSource(source, textConstants, numericConstants);
        return false;
    }
    textConstants[source.placeholder] = source.current;
    return true;
}

std::vector<ForLoop> ForNodeGetListOfLoops(const Node& forNode, const SShared& context)
{
    return ParseForNode(forNode, context.mNumericConstants);
}

} // namespace UIBuilderUtils
