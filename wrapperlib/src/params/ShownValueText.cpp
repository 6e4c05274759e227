/*
 * Turns a normalized parameter value into the text shown for it. ShownValueText tries item names
 * first, then a value scaled to another unit, then percents, and last the plain number; the last
 * two get their unit from TextWithUnit. Time units are handled there too, switching between
 * seconds and milliseconds by size. The number helpers use the classic locale, so the decimal
 * separator is a point everywhere they read or write.
 */
#include "wrapperlib/src/params/ShownValueText.h"

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/VstParam.h"

#include "basictools/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace Velkaro::WrapperLib
{
namespace
{

std::string FixedText(double value, int precision)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(precision) << value;
    return out.str();
}

bool ReadNumber(const std::string& text, double& value)
{
    // Reads a leading number and ignores what follows it.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail();
}

// The precisions a time unit may carry: "s-ms prec-S-M" (seconds S,
// milliseconds M digits). A position without a digit keeps the default.
void TimeUnitPrecisions(const std::string& unit, int& seconds, int& milliseconds)
{
    seconds = 3;
    milliseconds = 0;
    // The length test must come first: compare throws for a start position beyond the end, as with
    // a bare "s-ms". "s-ms prec-1-2" gives 1 and 2, while "s-ms prec-1" leaves milliseconds at 0.
    if (unit.size() < 11 || unit.compare(5, 5, "prec-") != 0)
        return;
    // isdigit is undefined for negative values other than EOF, hence the cast.
    if (std::isdigit(static_cast<unsigned char>(unit[10])))
        seconds = unit[10] - '0';
    if (unit.size() > 12 && unit[11] == '-' && std::isdigit(static_cast<unsigned char>(unit[12])))
        milliseconds = unit[12] - '0';
}

// The decimals FloatToString gives a value by its magnitude.
int FloatDecimals(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude >= 100.0f)
        return 0;
    if (magnitude >= 10.0f)
        return 1;
    if (magnitude >= 1.0f)
        return 2;
    // Values below 0.0005, zero included, get 2 decimals; 0.25 gets 3.
    return magnitude >= 0.0005f ? 3 : 2;
}

} // namespace

std::string DescriptorUnit(const ParamDescriptor& descriptor)
{
    const std::string& unit = descriptor.mUnit;
    return unit == "noUnit" ? std::string() : unit;
}

std::string TextWithUnit(const std::string& number, const std::string& unit)
{
    // The first part of the unit names what number is kept in: "s-ms" means seconds, "ms-s"
    // milliseconds.
    const bool secondsFirst = unit.rfind("s-ms", 0) == 0;
    const bool millisecondsFirst = unit.rfind("ms-s", 0) == 0;
    if (secondsFirst || millisecondsFirst)
    {
        double value = 0.0;
        if (!ReadNumber(number, value))
            return number;
        int secondsPrecision = 3;
        int millisecondsPrecision = 0;
        TimeUnitPrecisions(unit, secondsPrecision, millisecondsPrecision);
        const double seconds = secondsFirst ? value : value * 0.001;
        // With default precisions 1500 in "ms-s" reads "1.500 s" and 0.25 in "s-ms" reads "250
        // ms". The choice precedes rounding, so 0.9996 seconds reads "1000 ms".
        if (seconds >= 1.0)
            return FixedText(seconds, secondsPrecision) + " s";
        return FixedText(seconds * 1000.0, millisecondsPrecision) + " ms";
    }
    const std::string shown = VstParam::ShownUnitText(unit);
    if (shown.empty())
        return number;
    return number + " " + shown;
}

std::string ShownValueText(const ParamDescriptor& descriptor, float normalized)
{
    const std::string unit = DescriptorUnit(descriptor);
    const auto& items = descriptor.GetItemNames();
    if (!items.empty())
    {
        // With 4 items, 0.5 gives index 2, and 1.0 gives 4, which the clamp brings back to 3. A
        // non-finite product selects item 0, since converting it to long would be undefined.
        const float product = normalized * static_cast<float>(items.size());
        const long index = std::clamp<long>(std::isfinite(product) ? static_cast<long>(product) : 0L, 0L,
                                            static_cast<long>(items.size()) - 1);
        const std::string& item = items[static_cast<std::size_t>(index)];
        const std::string shownUnit = VstParam::ShownUnitText(unit);
        return shownUnit.empty() ? item : item + " " + shownUnit;
    }
    const float plain = descriptor.mMapping.NormalizedToPlain(normalized);
    // A value shown in another unit than it is kept in reads as the host
    // shows it.
    if (std::string scaled = VstParam::ScaledValueText(plain, unit, descriptor.mMapping); !scaled.empty())
        return scaled;
    // Percents to a tenth at most, as the scaled ones: 0 reads "0.0 %" as 50
    // reads "50.0 %".
    if (unit == "%")
        return TextWithUnit(FloatToString(plain, std::min(1, FloatDecimals(plain))), unit);
    // The -1 leaves the number of decimals to FloatToString.
    return TextWithUnit(FloatToString(plain, -1), unit);
}

} // namespace Velkaro::WrapperLib
