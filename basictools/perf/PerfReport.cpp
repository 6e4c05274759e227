/*
 * Turns a counter's figures into report text: a statistics line for one column, or a bar chart
 * built from character glyphs. Both writers build their output in a local string stream and pass
 * it on in one piece, so formatting flags set on the way stay off the caller's stream. Durations
 * remain nanoseconds until they are printed, when ToUnit scales them and GetUnitText supplies the
 * suffix.
 */
#include "basictools/perf/PerfReport.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

namespace Velkaro
{

namespace
{

// Glyphs of each charset, level 0 (empty) first, as UTF-8 text.
struct GlyphSet
{
    const char* const* mGlyphs;
    // Must equal the length of the table, since level mLevels - 1 is drawn for a full cell.
    int64_t mLevels;
};

constexpr const char* kFillBlockGlyphs[] = {" ",      "\u2581", "\u2582", "\u2583", "\u2584",
                                            "\u2585", "\u2586", "\u2587", "\u2588"};
constexpr const char* kShadedGlyphs[] = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
constexpr const char* kAsciiGlyphs[] = {" ", "_", ".", ":", "!", "|"};

GlyphSet GetGlyphSet(int32_t charset) noexcept
{
    switch (charset)
    {
    case PerfReport::kShaded:
        return {kShadedGlyphs, 5};
    case PerfReport::kAscii:
        return {kAsciiGlyphs, 6};
    default:
        return {kFillBlockGlyphs, 9};
    }
}

// Treats an unknown unit as nanoseconds. ToUnit and GetUnitText both go through it, so number and
// suffix agree: unit 7 prints 1500 as "1500ns".
int32_t ClampUnit(int32_t unit) noexcept
{
    return (unit < PerfReport::kNanoseconds || unit > PerfReport::kMilliseconds) ? PerfReport::kNanoseconds
                                                                                 : unit;
}

// Each step truncates towards zero: 1999999 ns is 1999 in microseconds and 1 in milliseconds.
int64_t ToUnit(int64_t nanoseconds, int32_t unit) noexcept
{
    for (int32_t step = 0; step < ClampUnit(unit); ++step)
        nanoseconds /= 1000;
    return nanoseconds;
}

// A float label rounded to the nearest integer and written without a
// fraction; done in double text form so huge ranges cannot overflow an integer.
std::string RoundedText(double value)
{
    std::ostringstream text;
    double rounded = std::round(value);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    text << std::fixed << std::setprecision(0) << rounded;
    return text.str();
}

std::string RightAligned(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The width holds for one output and is set each time. 9.5 becomes " 9.5", while 100.0 needs five
// characters and pushes the rest of the line right.
void WritePercent(std::ostream& out, double percent)
{
    out << std::right << std::fixed << std::setprecision(1) << std::setw(4) << percent;
}

} // namespace

const char* PerfReport::GetUnitText(int32_t unit) noexcept
{
    switch (ClampUnit(unit))
    {
    case kMicroseconds:
        return "us";
    case kMilliseconds:
        return "ms";
    default:
        return "ns";
    }
}

std::string PerfReport::FormatDuration(int64_t nanoseconds, int32_t unit)
{
    return std::to_string(ToUnit(nanoseconds, unit)) + GetUnitText(unit);
}

const char* PerfReport::GetLoadColour(double maxPercent) noexcept
{
    if (maxPercent >= 100.0)
        return kRed;
    if (maxPercent >= 40.0)
        return kYellow;
    if (maxPercent >= 10.0)
        return kGreen;
    return "";
}

std::string PerfReport::CentreText(const std::string& text, std::size_t width)
{
    if (text.size() >= width)
        return text;
    // For "10" in width 5, d is 3: two spaces go before and one after.
    const std::size_t d = width - text.size();
    return std::string((d + 1) / 2, ' ') + text + std::string(d / 2, ' ');
}

bool PerfReport::WriteColumnLine(std::ostream& out, const std::string& name, const ColumnFigures& figures,
                                 std::size_t nameWidth, bool colour, int32_t unit)
{
    std::ostringstream line;
    // Padded before the colour codes are added, as their bytes take no room on screen and would
    // upset the alignment.
    const std::string paddedName =
        name.size() >= nameWidth ? name : name + std::string(nameWidth - name.size(), ' ');
    if (figures.mIsRatio)
    {
        // This count is the divisor of the average. mFirstCount can't serve as the test: it is 0
        // for a load column that stayed within its budget.
        if (figures.mSecondCount == 0)
            return false;
        const double maxPercent = figures.mRatioMax * 100.0;
        const char* code = colour ? GetLoadColour(maxPercent) : "";
        const char* reset = colour ? kReset : "";
        line << code << paddedName << reset << "| Avg: ";
        WritePercent(line, figures.mRatioTotal / figures.mSecondCount * 100.0);
        line << "%, Min: ";
        WritePercent(line, figures.mRatioMin * 100.0);
        line << "%, Max: " << code;
        WritePercent(line, maxPercent);
        line << reset << "%. >100%: " << figures.mFirstCount << ", N: " << figures.mSecondCount << ".\n";
    }
    else
    {
        if (figures.mFirstCount == 0)
            return false;
        // The average is an integer division ahead of the unit conversion: 10000 ns over 3 samples
        // gives 3333, shown as "3us".
        line << paddedName << "| Avg: " << FormatDuration(figures.mTotal / figures.mFirstCount, unit)
             << ", Min: " << FormatDuration(figures.mMin, unit)
             << ", Max: " << FormatDuration(figures.mMax, unit) << ", N: " << figures.mFirstCount << ".\n";
    }
    out << line.str();
    return true;
}

bool PerfReport::DrawHistogram(std::ostream& out, const HistogramFigures& histogram)
{
    const auto& c = histogram.mCounts;
    // Taken over every slot, so samples outside the range scale the chart too, and a histogram
    // holding nothing else is still drawn.
    const int64_t highest = *std::max_element(c.begin(), c.end());
    if (highest == 0)
        return false;

    // The drawing needs at least one row and 1 to 20 bars, whatever was set.
    const int64_t barCount = std::clamp<int64_t>(histogram.mBarCount, 1, kMaxBars);
    const int64_t height = std::max<int64_t>(histogram.mHeight, 1);
    const GlyphSet glyphs = GetGlyphSet(histogram.mCharset);

    std::ostringstream text;
    if (!histogram.mName.empty())
        text << histogram.mName << ":\n";

    // No more rows than the highest count, which keeps perRow at 1 or more for the divisions in
    // cell. With height 4 and highest 10, perRow is 2 and the rows cover 8 counts, so 8, 9 and 10
    // look alike.
    const int64_t rows = std::min(height, highest);
    const int64_t perRow = highest / rows;

    std::string lo;
    std::string hi;
    std::string unitText;
    std::vector<std::string> lowerBounds(static_cast<std::size_t>(barCount));
    if (histogram.mIsRatio)
    {
        lo = RoundedText(histogram.mMinRatio * 100.0f);
        hi = RoundedText(histogram.mMaxRatio * 100.0f);
        unitText = "%";
        for (int64_t j = 0; j < barCount; ++j)
        {
            const float bound = ((histogram.mMaxRatio - histogram.mMinRatio) * static_cast<float>(j) /
                                     static_cast<float>(barCount) +
                                 histogram.mMinRatio) *
                                100.0f;
            lowerBounds[static_cast<std::size_t>(j)] = RoundedText(bound);
        }
    }
    else
    {
        lo = std::to_string(ToUnit(histogram.mMinDuration, histogram.mUnit));
        hi = std::to_string(ToUnit(histogram.mMaxDuration, histogram.mUnit));
        unitText = GetUnitText(histogram.mUnit);
        for (int64_t j = 0; j < barCount; ++j)
        {
            // 128-bit so that a range near the 64-bit limit times 20 cannot overflow.
            const __int128 span = static_cast<__int128>(histogram.mMaxDuration) - histogram.mMinDuration;
            // j stays below barCount, so bound fits back into 64 bits. From 0 to 1000000 with 10
            // bars, bar 3 starts at 300000.
            const __int128 bound = histogram.mMinDuration + span * j / barCount;
            lowerBounds[static_cast<std::size_t>(j)] =
                std::to_string(ToUnit(static_cast<int64_t>(bound), histogram.mUnit));
        }
    }

    const std::size_t cellWidth = std::max(lo.size(), hi.size());
    const std::string highestText = std::to_string(highest);
    // Fits the count with "|" and the unit with " |", so the vertical lines meet: 10 and "ns" give
    // max(3, 4) = 4.
    const std::size_t leftWidth = std::max(highestText.size() + 1, unitText.size() + 2);

    // One row's part of a bar, where d is what the count leaves above the rows below. With perRow
    // 100 and 9 levels, a count of 150 fills row 0 and gets level 50 * 9 / 100 = 4 in row 1.
    const auto cell = [&](int64_t count, int64_t row)
    {
        const int64_t d = count - row * perRow;
        int64_t level = 0;
        if (d < 1)
            level = 0;
        else if (d >= perRow)
            level = glyphs.mLevels - 1;
        else
        {
            level = d * glyphs.mLevels / perRow;
            if (row == 0 && level == 0)
                level = 1; // every non-zero count shows in the bottom row
        }
        std::string glyphText;
        for (std::size_t i = 0; i < cellWidth; ++i)
            glyphText += glyphs.mGlyphs[level];
        return glyphText;
    };

    for (int64_t row = rows - 1; row >= 0; --row)
    {
        text << RightAligned(row == rows - 1 ? highestText + "|" : std::string("|"), leftWidth);
        text << cell(c[kBelowRange], row) << ' ';
        for (int64_t j = 0; j < barCount; ++j)
            text << cell(c[static_cast<std::size_t>(j)], row) << ' ';
        text << cell(c[kAboveRange], row) << "|\n";
    }

    // Starting half a cell in puts each bound under the left edge of its bar. This half and the
    // one after hi add up to cellWidth (3 and 4 for 7), which lines up the closing "|" with the
    // rows.
    text << RightAligned(unitText + " |", leftWidth) << std::string(cellWidth / 2 + 1, ' ');
    for (const std::string& bound : lowerBounds)
        text << CentreText(bound, cellWidth) << ' ';
    text << CentreText(hi, cellWidth) << std::string((cellWidth + 1) / 2, ' ') << "|\n";

    out << text.str();
    return true;
}

} // namespace Velkaro
