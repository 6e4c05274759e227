#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace Velkaro::WrapperLib
{

// Evaluates a short arithmetic text to a double, with named constants.
// Grammar: expression = term {"+" term | "-" term}; term = factor {op factor}
// with op one of * / % M (max) m (min) \ (floor of the quotient), all of one
// precedence, left to right; factor = {" " | "+"} ("-" factor | number |
// "(" expression ")" | constant). Blanks are the space character only.
// Arithmetic is plain IEEE double: "1/0" is +inf, "0/0" NaN, and a number
// too long for a double becomes +inf; nothing of that raises.
// Failures throw Velkaro::CException naming the whole text. Built on the
// caller's stack around a text that must outlive it; allocates nothing but a
// failure's message. One thread per object; the table is only read.
class ExpressionEvaluator
{
public:
    using Constants = std::map<std::string, double>;

    // Each "(" and each unary minus nests one level deeper; beyond this the
    // evaluation fails instead of exhausting the stack on hostile input.
    static constexpr unsigned kMaxNesting = 256;

    explicit ExpressionEvaluator(std::string_view text) noexcept : mText(text) {}

    double evaluate(const Constants& constants);

    double expression(const Constants& constants);
    double term(const Constants& constants);
    double factor(const Constants& constants);
    double constant(const Constants& constants);

private:
    char Peek() const noexcept { return mPos < mText.size() ? mText[mPos] : mEndChar; }
    bool AtEnd() const noexcept { return mPos >= mText.size(); }
    double Number() noexcept;
    [[noreturn]] void Fail(const char* message, const char* operation, int line) const;

    // Yielded at the end of the text; starts nothing in the grammar.
    char mEndChar = '$';
    std::string_view mText;
    std::size_t mPos = 0;
    unsigned mDepth = 0;
};

} // namespace Velkaro::WrapperLib
