// The macro expression evaluator: the input is the expression text, with a
// fixed table of constants. Oracles: a refused text throws CException and
// nothing else (no other exception, no crash, no stack exhaustion past the
// nesting limit); evaluating the same text twice gives the same value; an
// accepted text in parentheses gives the same value unless that one level
// more passes the nesting limit. Allocation cap and time bound:
// -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basictools/Exception.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wrapperlib/interfaces/ExpressionEvaluator.h"

namespace
{

using Velkaro::WrapperLib::ExpressionEvaluator;

const ExpressionEvaluator::Constants& FuzzConstants()
{
    static const ExpressionEvaluator::Constants constants = {
        {"a", 1.0}, {"ab", 2.5}, {"pi", 3.141592653589793}, {"big", 1e308}, {"tiny", 5e-324}, {"neg", -2.0},
    };
    return constants;
}

// The value, or nothing when the text is refused; the refusal's message.
std::optional<double> Evaluate(std::string_view text, std::string& message)
{
    try
    {
        ExpressionEvaluator evaluator(text);
        return evaluator.evaluate(FuzzConstants());
    }
    catch (const Velkaro::CException& error)
    {
        message = error.what();
        return std::nullopt;
    }
}

bool SameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    const std::optional<double> value = Evaluate(text, message);
    std::string again;
    const std::optional<double> second = Evaluate(text, again);
    FUZZ_EXPECT(value.has_value() == second.has_value(), "the same text accepted once and refused once");
    if (!value)
    {
        FUZZ_EXPECT(message == again, "the same text refused with two messages");
        return 0;
    }
    FUZZ_EXPECT(SameDouble(*value, *second), "the same text gave two values");

    std::string nestedMessage;
    const std::optional<double> nested = Evaluate("(" + text + ")", nestedMessage);
    if (!nested)
    {
        FUZZ_EXPECT(nestedMessage.find("nested too deeply") != std::string::npos,
                    "an accepted text is refused in parentheses: " + nestedMessage);
        return 0;
    }
    FUZZ_EXPECT(SameDouble(*value, *nested), "an accepted text has another value in parentheses");
    return 0;
}
