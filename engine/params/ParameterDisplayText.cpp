#include "engine/params/ParameterDisplayText.h"

#include "engine/params/VoiceParams.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Velkaro::Processor::ParameterDisplayText
{

namespace
{

constexpr const char* kBarDivisionNames[kBarDivisionCount] = {
    "4 bars",  "3 bars",  "2 bars",   "1 bar",    "1/2 bar",  "1/3 bar",  "1/4 bar",
    "1/6 bar", "1/8 bar", "1/12 bar", "1/16 bar", "1/24 bar", "1/32 bar",
};

enum class Unit
{
    None,
    Hertz,
    Seconds,
    Percent,
};

struct VoiceParamDisplay
{
    Unit mUnit;
    float mScale; // applied to shown values, never to the offset
};

// By voice-parameter index. The LFO rate (10) has its own formats.
constexpr VoiceParamDisplay kVoiceDisplay[VoiceParams::kParameterCount] = {
    {Unit::Hertz, 1.0f},   {Unit::None, 1.0f},    {Unit::Seconds, 1.0f}, {Unit::Seconds, 1.0f},
    {Unit::None, 1.0f},    {Unit::Seconds, 1.0f}, {Unit::Seconds, 1.0f}, {Unit::Seconds, 1.0f},
    {Unit::None, 1.0f},    {Unit::Seconds, 1.0f}, {Unit::Hertz, 1.0f},   {Unit::Seconds, 1.0f},
    {Unit::Percent, 1.0f}, {Unit::None, 1.0f},    {Unit::None, 1.0f},    {Unit::None, 1.0f},
    {Unit::None, 50.0f},   {Unit::None, 1.87f},   {Unit::None, 1.0f},    {Unit::None, 1.0f},
};

const char* UnitText(Unit unit) noexcept
{
    switch (unit)
    {
    case Unit::Hertz:
        return "Hz";
    case Unit::Percent:
        return "%";
    case Unit::Seconds:
        return "s";
    case Unit::None:
        break;
    }
    return "";
}

// A value as printed: times below one second read in milliseconds with one
// decimal, everything else with two.
struct ShownValue
{
    double mValue;
    int mPrecision;
    const char* mUnit;
};

ShownValue Show(float value, Unit unit) noexcept
{
    if (unit == Unit::Seconds && value < 1.0f)
        return {static_cast<double>(std::ceil(value * 1000.0f)), 1, "ms"};
    return {static_cast<double>(value), 2, UnitText(unit)};
}

// The formats of a value with a unit, alone and with an offset. A value shown
// in milliseconds prints with one decimal: the precision digit of its
// conversion becomes 1; the offset always keeps two.
constexpr char kUnitFormat[] = "%.2f %s";
constexpr char kUnitOffsetFormat[] = "(%.2f %s) [Off:%.2f] >> %.2f %s";

template <std::size_t N> struct Format
{
    char mText[N];
};

// A copy of format whose conversion-th "%." conversion (counted from 0)
// prints with the given number of decimals (0 to 9).
template <std::size_t N>
Format<N> WithPrecision(Format<N> format, uint32_t conversion, int precision) noexcept
{
    uint32_t seen = 0;
    for (std::size_t i = 0; i + 2 < N; ++i)
    {
        if (format.mText[i] != '%' || format.mText[i + 1] != '.')
            continue;
        if (seen++ == conversion)
        {
            format.mText[i + 2] = static_cast<char>('0' + precision);
            break;
        }
    }
    return format;
}

template <std::size_t N> Format<N> CopyFormat(const char (&text)[N]) noexcept
{
    Format<N> format{};
    for (std::size_t i = 0; i < N; ++i)
        format.mText[i] = text[i];
    return format;
}

// A division index held as a plain float; NaN and out-of-range values are
// clamped before the conversion, which would be undefined for them.
const char* BarDivisionFromPlain(float plain) noexcept
{
    if (!(plain > 0.0f))
        return kBarDivisionNames[0];
    return GetBarDivisionName(
        static_cast<int32_t>(std::min(plain, static_cast<float>(kBarDivisionCount - 1))));
}

void Clear(std::size_t capacity, char* buffer) noexcept
{
    if (capacity > 0)
        buffer[0] = '\0';
}

void FormatZoneLfo(const ZoneLfoDisplay& lfo, std::size_t capacity, char* buffer) noexcept
{
    if (lfo.mSynced)
        std::snprintf(buffer, capacity, "%s", BarDivisionFromPlain(lfo.mSyncedDivision));
    else
        std::snprintf(buffer, capacity, "%.2f Hz", static_cast<double>(lfo.mFreeRate));
}

void FormatVoiceParam(uint32_t i, IDisplayTextSource& source, std::size_t capacity, char* buffer) noexcept
{
    VoiceParams& global = source.GetGlobalVoiceParams();
    const float g = global.GetParamValue(i);
    const float gn = global.GetParameter(i);

    if (!source.IsOpenMode())
    {
        if (i == VoiceParams::kLFORate)
            std::snprintf(buffer, capacity, "%.2f Hz | %s", static_cast<double>(g), GetDivisionName(gn));
        else
            Clear(capacity, buffer);
        return;
    }

    const uint32_t zone = GetShownZone(source.GetSelectedZone());
    VoiceParams* offsets = source.GetZoneOffsets(zone);
    const float o = offsets != nullptr ? offsets->GetParamValue(i) : 0.0f;
    const double od = static_cast<double>(o);

    if (i == VoiceParams::kLFORate)
    {
        const ZoneLfoDisplay lfo = source.GetZoneLfo(zone);
        if (lfo.mSynced)
        {
            const char* name = GetDivisionName(gn);
            if (o == 0.0f)
                std::snprintf(buffer, capacity, "%s", name);
            else
                std::snprintf(buffer, capacity, "(%s) [Off:%.2f] >> %s", name, od,
                              BarDivisionFromPlain(lfo.mSyncedDivision));
        }
        else if (o == 0.0f)
            std::snprintf(buffer, capacity, "%.2f Hz", static_cast<double>(g));
        else
            std::snprintf(buffer, capacity, "(%.2f Hz) [Off:%.2f] >> %.2f Hz", static_cast<double>(g), od,
                          static_cast<double>(lfo.mFreeRate));
        return;
    }

    const VoiceParamDisplay& display = kVoiceDisplay[i];
    const float resultNormalized = std::min(std::max(gn + o, 0.0f), 1.0f);
    const float r = global.GetParameterRecord(i).NormalizedToPlain(resultNormalized) * display.mScale;
    const float gs = g * display.mScale;

    if (display.mUnit == Unit::None)
    {
        if (o == 0.0f)
            std::snprintf(buffer, capacity, "%.2f", static_cast<double>(r));
        else
            std::snprintf(buffer, capacity, "(%.2f) [Off:%.2f] >> %.2f", static_cast<double>(gs), od,
                          static_cast<double>(r));
        return;
    }

    const ShownValue base = Show(gs, display.mUnit);
    if (o == 0.0f)
    {
        const auto format = WithPrecision(CopyFormat(kUnitFormat), 0, base.mPrecision);
        std::snprintf(buffer, capacity, format.mText, base.mValue, base.mUnit);
        return;
    }
    const ShownValue result = Show(r, display.mUnit);
    auto format = WithPrecision(CopyFormat(kUnitOffsetFormat), 0, base.mPrecision);
    format = WithPrecision(format, 2, result.mPrecision);
    std::snprintf(buffer, capacity, format.mText, base.mValue, base.mUnit, od, result.mValue, result.mUnit);
}

} // namespace

const char* GetBarDivisionName(int32_t index) noexcept
{
    return kBarDivisionNames[std::clamp<int32_t>(index, 0, kBarDivisionCount - 1)];
}

const char* GetDivisionName(float normalized) noexcept
{
    // NaN and negative values select the first division; the product is
    // clamped as a float so a huge value cannot overflow the conversion.
    const float scaled = normalized * static_cast<float>(kBarDivisionCount);
    if (!(scaled > 0.0f))
        return kBarDivisionNames[0];
    return GetBarDivisionName(static_cast<int32_t>(std::min(scaled, static_cast<float>(kBarDivisionCount))));
}

uint32_t GetShownZone(float selectedZone) noexcept
{
    // A value above 8 would name a zone that does not exist; it shows the
    // last one instead of reading past the zones.
    if (!(selectedZone >= 2.0f))
        return 0;
    const float zone = std::min(std::trunc(selectedZone), static_cast<float>(kZoneCount)) - 1.0f;
    return static_cast<uint32_t>(zone);
}

bool IsZoneLfoRateIndex(uint32_t index, uint32_t& zone) noexcept
{
    if (index < kFirstZoneIndex)
        return false;
    const uint32_t relative = index - kFirstZoneIndex;
    const uint32_t z = relative / kZoneParameterCount;
    if (z >= kZoneCount || relative % kZoneParameterCount != kZoneOwnedLfoRate)
        return false;
    zone = z;
    return true;
}

void Format(uint32_t index, IDisplayTextSource& source, std::size_t capacity, char* buffer) noexcept
{
    if (capacity == 0 || buffer == nullptr)
        return;
    if (index < VoiceParams::kParameterCount)
    {
        FormatVoiceParam(index, source, capacity, buffer);
        return;
    }
    uint32_t zone = 0;
    if (IsZoneLfoRateIndex(index, zone))
    {
        FormatZoneLfo(source.GetZoneLfo(zone), capacity, buffer);
        return;
    }
    Clear(capacity, buffer);
}

} // namespace Velkaro::Processor::ParameterDisplayText
