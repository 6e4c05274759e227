#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Velkaro
{

// Text of the performance logger's periodic report: one line per column that
// received samples and the bar chart of a histogram column. Works on plain
// copies of a counter's figures, so it never touches the buffers the
// measuring threads write. Runs on the reporting thread only.
class PerfReport
{
public:
    // Units of a counter's printed durations; each step divides by 1000.
    static constexpr int32_t kNanoseconds = 0;
    static constexpr int32_t kMicroseconds = 1;
    static constexpr int32_t kMilliseconds = 2;

    // Histogram slots: bars 0..kMaxBars-1, then the samples at or above the
    // top of the range, then those below its bottom.
    static constexpr int32_t kMaxBars = 20;
    static constexpr int32_t kAboveRange = 20;
    static constexpr int32_t kBelowRange = 21;
    static constexpr int32_t kHistogramSlots = 22;

    // Glyph sets of the bar chart.
    static constexpr int32_t kFillBlock = 0;
    static constexpr int32_t kShaded = 1;
    static constexpr int32_t kAscii = 2;

    // One column's statistics over one period. A load column keeps budget
    // fractions (1 is 100 %) and counts the samples above the budget in
    // mFirstCount; a duration column keeps nanoseconds and counts its samples
    // in mFirstCount.
    struct ColumnFigures
    {
        bool mIsRatio = false;
        int64_t mMin = 0;
        int64_t mMax = 0;
        int64_t mTotal = 0;
        double mRatioMin = 0.0;
        double mRatioMax = 0.0;
        double mRatioTotal = 0.0;
        uint32_t mFirstCount = 0;
        uint32_t mSecondCount = 0;
    };

    // One histogram over one period with the settings it was counted with.
    struct HistogramFigures
    {
        std::array<uint32_t, kHistogramSlots> mCounts{};
        std::string mName;
        bool mIsRatio = false; // the histogram column holds load statistics
        int32_t mBarCount = 10;
        int32_t mHeight = 4;
        int32_t mCharset = kFillBlock;
        int32_t mUnit = kNanoseconds;
        int64_t mMinDuration = 0;
        int64_t mMaxDuration = 1000000;
        float mMinRatio = 0.0f;
        float mMaxRatio = 1.0f;
    };

    // Writes the line of one column, its name padded to nameWidth; a column
    // without samples writes nothing. Returns whether a line was written.
    static bool WriteColumnLine(std::ostream& out, const std::string& name, const ColumnFigures& figures,
                                std::size_t nameWidth, bool colour, int32_t unit);

    // Draws the bar chart; an empty histogram draws nothing. Returns whether
    // anything was drawn.
    static bool DrawHistogram(std::ostream& out, const HistogramFigures& histogram);

    // The duration in the unit: divided by 1000 once per unit step (integer
    // division), then "ns", "us" or "ms".
    static std::string FormatDuration(int64_t nanoseconds, int32_t unit);

    // "ns", "us" or "ms".
    static const char* GetUnitText(int32_t unit) noexcept;

    // The ANSI colour of a load line for its maximum in percent; empty below 10 %.
    static const char* GetLoadColour(double maxPercent) noexcept;

    // text centred in width characters (the extra space goes before it); a
    // longer text is returned whole.
    static std::string CentreText(const std::string& text, std::size_t width);

    static constexpr const char* kRed = "\x1b[1;31m";
    static constexpr const char* kYellow = "\x1b[1;33m";
    static constexpr const char* kGreen = "\x1b[1;32m";
    static constexpr const char* kReset = "\x1b[0m";
};

} // namespace Velkaro
