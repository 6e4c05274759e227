/*
 * Evaluates arithmetic text by recursive descent, computing values while it reads and building no
 * tree. Control runs from evaluate through expression and term to factor, which goes back to
 * expression for parentheses and to itself for a minus. They all advance the shared position mPos;
 * each level returns at a character it doesn't handle and leaves it to its caller. What nobody
 * consumed is reported by evaluate.
 */
#include "wrapperlib/interfaces/ExpressionEvaluator.h"

#include <cmath>

#include "basictools/Exception.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Failure messages and the location (operation, line) each one reports; the
// callers and their logs know the failures by these.
constexpr const char* kUnknownCharacter = "Unknown character in expression ";
constexpr const char* kMismatchingParenthesis = "Mismatching parenthesis in expression";
constexpr const char* kUnexpectedEnd = "Unexpected end of expression ";
constexpr const char* kTooDeep = "Expression nested too deeply ";
constexpr int kEvaluateLine = 28;
constexpr int kConstantLine = 86;
constexpr int kParenthesisLine = 112;
constexpr int kEndLine = 120;
constexpr int kDepthLine = 121;

constexpr bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9'; // plain ASCII: bytes 128..255 are no digits
}

// Keeps the nesting count right however the nested call ends.
class NestingLevel
{
public:
    explicit NestingLevel(unsigned& depth) noexcept : mDepth(depth) { ++mDepth; }
    ~NestingLevel() { --mDepth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    unsigned& mDepth;
};

} // namespace

void ExpressionEvaluator::Fail(const char* message, const char* operation, int line) const
{
    ThrowCException(std::string(message).append(mText), {operation, line});
}

double ExpressionEvaluator::evaluate(const Constants& constants)
{
    // Position and depth start afresh here, so one object can evaluate repeatedly; the other
    // parsing methods continue from wherever mPos stands.
    mPos = 0;
    mDepth = 0;
    const double value = expression(constants);
    // Leftover text means the grammar stopped early: "1 2" stops at the 2, and "2)" fails here as
    // an unknown character, not as a mismatching parenthesis.
    if (mPos < mText.size())
        Fail(kUnknownCharacter, "evaluate", kEvaluateLine);
    return value;
}

double ExpressionEvaluator::expression(const Constants& constants)
{
    double value = term(constants);
    for (;;)
    {
        const char c = Peek();
        if (c == ' ')
            ++mPos;
        else if (c == '+')
        {
            ++mPos;
            value += term(constants);
        }
        else if (c == '-')
        {
            ++mPos;
            value -= term(constants);
        }
        else
            return value;
    }
}

double ExpressionEvaluator::term(const Constants& constants)
{
    double value = factor(constants);
    for (;;)
    {
        const char c = Peek();
        switch (c)
        {
        case ' ':
            ++mPos;
            continue;
        case '*':
            ++mPos;
            value *= factor(constants);
            continue;
        case '/':
            ++mPos;
            value /= factor(constants);
            continue;
        case '%':
            ++mPos;
            value = std::fmod(value, factor(constants));
            continue;
        case 'M':
        {
            ++mPos;
            const double right = factor(constants);
            // A comparison with NaN is false, so the right operand is then taken: "0/0 M 1" gives
            // 1, but "1 M (0/0)" gives NaN. The minimum below behaves alike.
            value = value > right ? value : right;
            continue;
        }
        case 'm':
        {
            ++mPos;
            const double right = factor(constants);
            value = value < right ? value : right;
            continue;
        }
        case '\\':
            ++mPos;
            // Rounds toward minus infinity, unlike the fmod above, which truncates: "-7\2" gives
            // -4, while "-7%2" gives -1.
            value = std::floor(value / factor(constants));
            continue;
        default:
            return value;
        }
    }
}

double ExpressionEvaluator::factor(const Constants& constants)
{
    // Leading plus signs are skipped in a loop and so use up no nesting depth.
    while (Peek() == ' ' || Peek() == '+')
        ++mPos;

    const char c = Peek();
    if (c == '-' || c == '(')
    {
        // Checked before the level is counted: 256 open levels are allowed and the next one fails.
        if (mDepth >= kMaxNesting)
            Fail(kTooDeep, "factor", kDepthLine);
        const NestingLevel level(mDepth);
        ++mPos;
        // The minus applies to one factor, so it binds tighter than any operator: "-2*3" is
        // (-2)*3. The level stays counted until the nested call returns.
        if (c == '-')
            return -factor(constants);
        const double value = expression(constants);
        if (Peek() != ')')
            Fail(kMismatchingParenthesis, "factor", kParenthesisLine);
        ++mPos;
        return value;
    }
    if (IsDigit(c) || c == '.')
        return Number();
    // Asks for the position, not the end character, because a '$' in the text itself looks the
    // same to Peek and may begin a constant's name.
    if (!AtEnd())
        return constant(constants);
    Fail(kUnexpectedEnd, "factor", kEndLine);
}

double ExpressionEvaluator::Number() noexcept
{
    double value = 0.0;
    while (IsDigit(Peek()))
        value = value * 10.0 + (Peek() - '0'), ++mPos;
    if (Peek() == '.')
    {
        // Digits are optional on both sides of the point: ".5" gives 0.5 and "." alone gives 0. A
        // second point ends the number, so "1.2.3" leaves ".3" unread.
        ++mPos;
        double weight = 0.1;
        while (IsDigit(Peek()))
        {
            value += (Peek() - '0') * weight;
            weight *= 0.1;
            ++mPos;
        }
    }
    return value;
}

double ExpressionEvaluator::constant(const Constants& constants)
{
    // The start is clamped because substr throws when it lies beyond the end.
    const std::string_view rest = mText.substr(mPos < mText.size() ? mPos : mText.size());
    // The table's order puts a name before every longer name it prefixes, so
    // the first match is the shortest one.
    for (const auto& [name, value] : constants)
    {
        // With both "a" and "ab" in the table, the text "ab" matches "a" and the "b" is left over.
        // An empty name would match everywhere without advancing, so it is passed over.
        if (!name.empty() && rest.starts_with(name))
        {
            mPos += name.size();
            return value;
        }
    }
    Fail(kUnknownCharacter, "constant", kConstantLine);
}

} // namespace Velkaro::WrapperLib
