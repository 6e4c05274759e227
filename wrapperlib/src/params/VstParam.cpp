#include "wrapperlib/src/params/VstParam.h"

#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>

namespace Velkaro::WrapperLib
{
namespace
{

using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

constexpr std::size_t kVstTextUnits = 127;

void CopyToString128(const std::u16string& text, String128 out)
{
    const std::size_t count = text.size() < kVstTextUnits ? text.size() : kVstTextUnits;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<TChar>(text[i]);
    out[count] = 0;
}

std::u16string FromTChar(const TChar* text)
{
    std::u16string out;
    for (std::size_t i = 0; text[i] != 0 && i < 4096; ++i)
        out.push_back(static_cast<char16_t>(text[i]));
    return out;
}

// A pan kept as 0 (left) to 1 (right) around 0.5 (centre).
constexpr const char* kPanUnits = "pan";
// A level kept as a linear gain (1 is unity), read in decibels.
constexpr const char* kGainUnits = "gain";
// The quietest level a gain reads in decibels; below it, silence.
constexpr double kSilentGain = 1e-5;

std::string GainText(double plain)
{
    if (!(plain >= kSilentGain))
        return "-inf dB";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1lf dB", 20.0 * std::log10(plain));
    return text;
}

// The process's one copy of a list of names a parameter chooses among (the
// instances of a process list the same programs). As the unit texts, the
// pool only grows and is never destroyed.
const std::vector<std::string>* InternedChoices(const std::vector<std::string>& names)
{
    static std::mutex* const mutex = new std::mutex();
    static auto* const pool = new std::set<std::vector<std::string>>();
    std::lock_guard<std::mutex> lock(*mutex);
    return &*pool->insert(names).first;
}

// The side and how far out, in hundredths of the way: "L 50", "C", "R 100".
std::string PanText(double plain)
{
    const double amount = std::round((plain - 0.5) * 200.0);
    if (amount == 0.0)
        return "C";
    char text[32];
    std::snprintf(text, sizeof(text), "%s %.0f", amount < 0.0 ? "L" : "R", std::fabs(amount));
    return text;
}

// A pan as shown or typed: "C" (or "centre"), a side with how far out
// ("L 50", "50R", "right 100"; a side alone is all the way out), or a bare
// number from -100 (left) to 100 (right).
bool ReadPan(const std::string& typed, double& plain)
{
    std::string text;
    for (const char c : typed)
        text.push_back(c == ',' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const auto letter = text.find_first_of("abcdefghijklmnopqrstuvwxyz");
    double amount = 0.0;
    bool number = false;
    for (std::size_t start = 0; start < text.size() && !number; ++start)
    {
        const char* begin = text.c_str() + start;
        char* end = nullptr;
        amount = std::strtod(begin, &end);
        number = end != begin && std::isfinite(amount);
    }
    double side = 1.0;
    if (letter != std::string::npos)
    {
        const char first = text[letter];
        if (first == 'c' && !number)
        {
            plain = 0.5;
            return true;
        }
        if (first != 'l' && first != 'r')
            return false;
        side = first == 'l' ? -1.0 : 1.0;
        amount = number ? std::fabs(amount) : 100.0;
    }
    else if (!number)
    {
        return false;
    }
    const double shift = std::clamp(side * amount, -100.0, 100.0) / 200.0;
    plain = 0.5 + shift;
    return true;
}

bool IsTimeInSeconds(const std::string& units)
{
    return units.compare(0, 4, "s-ms") == 0;
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::u16string Trimmed(const std::u16string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.substr(first, last - first);
}

int DecimalsForMagnitude(double plain)
{
    const double magnitude = std::fabs(plain);
    if (magnitude >= 100.0)
        return 0;
    if (magnitude >= 10.0)
        return 1;
    if (magnitude >= 1.0)
        return 2;
    return 3;
}

} // namespace

VstParam::VstParam(std::uint32_t id, bool isList, const std::string& displayName, const std::string& units,
                   std::int32_t vstFlags, float defaultValue, const std::vector<std::string>& items,
                   Steinberg::Vst::UnitID unitId, const MappingTools::ParamMapping& mapping)
    : VstParam(id, ParameterDescription::Make(displayName, isList, items, units, defaultValue, vstFlags,
                                              unitId, mapping))
{
}

VstParam::VstParam(std::uint32_t id, ParameterDescriptionHold description)
    : BaseParameter(id, std::move(description))
{
    // The host treats the default as a normalised value: one outside 0..1
    // would be restored by a host "reset" as an impossible value.
    const float defaultValue = GetDescription().mDefaultValue;
    mValue.SetFloat(defaultValue);
    mNormalized = ClampNormalized(defaultValue);
    Publish(mNormalized);
}

void VstParam::SetMapping(const MappingTools::ParamMapping& mapping)
{
    GetChanges().mMapping = mapping;
}

void VstParam::ChooseAmong(const std::vector<std::string>& names)
{
    if (names.size() > 1)
        GetChanges().mChoices = InternedChoices(names);
    else if (Choices() != nullptr)
        GetChanges().mChoices = nullptr;
}

const std::vector<std::string>& VstParam::HostItems() const noexcept
{
    const std::vector<std::string>* choices = Choices();
    return choices != nullptr ? *choices : GetItems();
}

void VstParam::SetHostDefault(double value)
{
    // Only a host default other than the default's needs a record.
    const double hostDefault = ClampNormalized(value);
    if (hostDefault != ClampNormalized(GetDefaultValue()))
        GetChanges().mHostDefault = hostDefault;
    else if (FindChanges() != nullptr)
        GetChanges().mHostDefault.reset();
}

std::int32_t VstParam::GetStepCount() const noexcept
{
    const auto count = static_cast<std::uint32_t>(HostItems().size());
    return count == 0 ? 0 : static_cast<std::int32_t>(count) - 1;
}

Steinberg::Vst::ParameterInfo VstParam::GetInfo() const
{
    Steinberg::Vst::ParameterInfo info{};
    info.id = GetId();
    const std::u16string title = ConvertUtf8ToUtf16(GetName());
    CopyToString128(title, info.title);
    CopyToString128(title, info.shortTitle);
    CopyToString128(GetHostUnits(), info.units);
    info.stepCount = GetStepCount();
    info.defaultNormalizedValue = GetHostDefault();
    info.unitId = GetUnitId();
    info.flags = GetFlags();
    return info;
}

// An amount shown in "%" whose plain range is a fraction (0..1, -1..1, or a
// size up to twice the room): the host shows and types the percentage, the
// engine keeps the fraction. A fine tune in "ct" is kept in semitones.
double VstParam::DisplayScaleOf(const std::string& units, const MappingTools::ParamMapping& mapping) noexcept
{
    if (units == "%")
        return std::fabs(mapping.mMax) <= 2.0f && std::fabs(mapping.mMin) <= 2.0f ? 100.0 : 1.0;
    return units == "ct" ? 100.0 : 1.0;
}

// "s-ms" and "ms-s" are two-unit time displays, shown by their first unit.
std::string VstParam::ShownUnitText(const std::string& units)
{
    if (units.compare(0, 4, "s-ms") == 0)
        return "s";
    if (units.compare(0, 4, "ms-s") == 0)
        return "ms";
    if (units == "deg")
        return "\u00b0";
    if (units == kPanUnits)
        return {};
    if (units == kGainUnits)
        return "dB";
    return units;
}

std::string VstParam::ScaledValueText(double plain, const std::string& units,
                                      const MappingTools::ParamMapping& mapping)
{
    if (units == kPanUnits)
        return PanText(plain);
    if (units == kGainUnits)
        return GainText(plain);
    const double scale = DisplayScaleOf(units, mapping);
    if (scale == 1.0)
        return {};
    const double shown = plain * scale;
    // Cents and percents to a tenth at most: finer than an ear tells apart.
    const int decimals = std::min(1, DecimalsForMagnitude(shown));
    char text[64];
    std::snprintf(text, sizeof(text), "%.*lf %s", decimals, shown, units.c_str());
    return text;
}

double VstParam::ClampNormalized(double value) noexcept
{
    if (!(value == value))
        return 0.0;
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// Some fifteen thousand of these per instance, each its own allocation: 88
// bytes take the allocator's 96-byte size, a word more would take 112.
static_assert(sizeof(VstParam) <= 88);

namespace
{

// The applies under way on this thread, the innermost first.
thread_local const VstParam::QueuedApply* tInnermostApply = nullptr;

} // namespace

void VstParam::Publish(double value) noexcept
{
    // A host value published since the applies (this one included) began
    // is newer than what is stored: it stays, and its own apply follows.
    std::uint32_t covered = 0;
    for (const QueuedApply* apply = tInnermostApply; apply != nullptr; apply = apply->mOuter)
        if (&apply->mParam == this)
        {
            covered = apply->mCovers;
            break;
        }
    if (mWaitingPublishes.load(std::memory_order_acquire) == covered)
        mPublished.store(value, std::memory_order_release);
}

void VstParam::ForgetQueuedHostValues() noexcept
{
    QueuedApply::Uncover(*this, mWaitingPublishes.exchange(0, std::memory_order_acq_rel));
    Publish(mNormalized);
}

VstParam::QueuedApply::QueuedApply(VstParam& param) noexcept
    : mParam(param), mCovers(param.mWaitingPublishes.load(std::memory_order_acquire)), mOuter(tInnermostApply)
{
    tInnermostApply = this;
}

VstParam::QueuedApply::~QueuedApply()
{
    tInnermostApply = mOuter;
    // The host values published up to the apply's start are applied; one
    // published later is still queued.
    if (static_cast<std::int32_t>(mCovers) > 0)
    {
        mParam.mWaitingPublishes.fetch_sub(mCovers, std::memory_order_acq_rel);
        Uncover(mParam, mCovers);
    }
}

void VstParam::QueuedApply::Uncover(const VstParam& param, std::uint32_t count) noexcept
{
    for (const QueuedApply* apply = tInnermostApply; apply != nullptr; apply = apply->mOuter)
        if (&apply->mParam == &param)
            apply->mCovers -= count;
}

const ParamValue& VstParam::GetValue()
{
    mValue.SetFloat(static_cast<float>(mNormalized));
    return mValue;
}

void VstParam::SetValue(const ParamValue& value, std::int32_t source)
{
    const double normalized = ClampNormalized(value.GetFloat());
    if (source == 0 || source == 1)
    {
        // The host made this change: store it silently, never echo it back.
        // The host's own double stays when it already says the same float,
        // so the host reads back exactly what it set.
        if (static_cast<float>(mNormalized) != static_cast<float>(normalized))
            mNormalized = normalized;
        Publish(mNormalized);
        return;
    }
    setNormalized(normalized);
}

bool VstParam::setNormalized(Steinberg::Vst::ParamValue value)
{
    const double normalized = ClampNormalized(value);
    const bool changed = normalized != mNormalized;
    if (changed)
    {
        mNormalized = normalized;
        // As any object that may have dependents: they hear of the change.
        FObject::changed();
    }
    Publish(mNormalized);
    return changed;
}

void VstParam::SetName(const std::string& name)
{
    const std::string text = name.empty() ? std::string("Undefined") : name;
    BaseParameter::SetName(text);
}

void VstParam::SetDefaultValue(float value)
{
    BaseParameter::SetDefaultValue(value);
    // The host default follows the default.
    if (FindChanges() != nullptr)
        GetChanges().mHostDefault.reset();
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue valueNormalized) const
{
    if (const std::vector<std::string>* choices = Choices(); choices != nullptr)
        return std::round(ClampNormalized(valueNormalized) * static_cast<double>(choices->size() - 1));
    if (IsList())
    {
        const double n = static_cast<double>(GetItemCount());
        if (n < 1.0)
            return 0.0;
        const double product = n * valueNormalized;
        // NaN and products outside the int range count as the lowest index.
        const double lowest = static_cast<double>(std::numeric_limits<int>::min());
        const double highest = static_cast<double>(std::numeric_limits<int>::max());
        int index = (product == product && product >= lowest && product <= highest)
                        ? static_cast<int>(product)
                        : std::numeric_limits<int>::min();
        const int last = static_cast<int>(n) - 1;
        index = index < last ? index : last;
        return index > 0 ? index : 0;
    }
    return GetMapping().NormalizedToPlain(static_cast<float>(valueNormalized));
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue plainValue) const
{
    if (const std::vector<std::string>* choices = Choices(); choices != nullptr)
    {
        const double last = static_cast<double>(choices->size() - 1);
        const double index = plainValue == plainValue ? std::clamp(std::trunc(plainValue), 0.0, last) : 0.0;
        return index / last;
    }
    if (IsList())
    {
        const std::uint32_t n = GetItemCount();
        if (n <= 1)
            return 0.0;
        if (!(plainValue == plainValue))
            return 0.0;
        const double clampedPlain = plainValue < -1e9 ? -1e9 : (plainValue > 1e9 ? 1e9 : plainValue);
        // Never above 1: an index past the last item would reach the host as
        // an impossible normalised value.
        return ClampNormalized(static_cast<float>(static_cast<int>(clampedPlain)) /
                               static_cast<float>(n - 1));
    }
    return GetMapping().PlainToNormalized(static_cast<float>(plainValue));
}

void VstParam::toString(Steinberg::Vst::ParamValue valueNormalized, String128 string) const
{
    if (string == nullptr)
        return;
    string[0] = 0;
    const double plain = toPlain(valueNormalized);
    if (IsList() || Choices() != nullptr)
    {
        const auto& items = HostItems();
        const auto index = static_cast<std::size_t>(plain);
        CopyToString128(index < items.size() ? ConvertUtf8ToUtf16(items[index]) : std::u16string(), string);
        return;
    }
    const std::string& units = GetUnits();
    char text[96];
    if (const std::string scaled = ScaledValueText(plain, units, GetMapping()); !scaled.empty())
        std::snprintf(text, sizeof(text), "%s", scaled.c_str());
    else if (IsTimeInSeconds(units) && std::fabs(plain) < 1.0)
        std::snprintf(text, sizeof(text), "%.1lf ms", plain * 1000.0);
    else if (IsTimeInSeconds(units))
        std::snprintf(text, sizeof(text), "%.2lf s", plain);
    else if (units == "dB")
        std::snprintf(text, sizeof(text), "%.1lf dB", plain);
    else if (units.empty())
        std::snprintf(text, sizeof(text), "%.*lf", DecimalsForMagnitude(plain), plain);
    else
        std::snprintf(text, sizeof(text), "%.*lf %s", DecimalsForMagnitude(plain), plain,
                      VstParam::ShownUnitText(units).c_str());
    CopyToString128(ConvertUtf8ToUtf16(text), string);
}

bool VstParam::fromString(const TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const
{
    if (string == nullptr)
        return false;
    const std::u16string text = FromTChar(string);
    if (IsList() || Choices() != nullptr)
    {
        if (text.empty())
            return false;
        const auto& items = HostItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (ConvertUtf8ToUtf16(items[i]) == text)
            {
                valueNormalized = toNormalized(static_cast<double>(i));
                return true;
            }
        // Typed by hand: any case, and a number without its unit ("440" for
        // "440 Hz").
        const std::u16string typed = Trimmed(text);
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const std::u16string item = ConvertUtf8ToUtf16(items[i]);
            if (SameIgnoringCase(item, typed) ||
                (!typed.empty() && item.size() > typed.size() && item.compare(0, typed.size(), typed) == 0 &&
                 item[typed.size()] == u' '))
            {
                valueNormalized = toNormalized(static_cast<double>(i));
                return true;
            }
        }
        // Otherwise the number of an item; a text that is neither names none.
        const std::string narrow = ConvertUtf16ToUtf8(text);
        char* end = nullptr;
        const long number = std::strtol(narrow.c_str(), &end, 10);
        if (end == narrow.c_str() || number < 0 || number > GetStepCount())
            return false;
        valueNormalized = toNormalized(static_cast<double>(number));
        return true;
    }
    std::string narrow = ConvertUtf16ToUtf8(text);
    if (GetUnits() == kPanUnits)
    {
        double plain = 0.5;
        if (!ReadPan(narrow, plain))
            return false;
        valueNormalized = toNormalized(plain);
        return true;
    }
    const auto comma = narrow.find(',');
    if (comma != std::string::npos)
        narrow[comma] = '.';
    const bool gain = GetUnits() == kGainUnits;
    if (gain && narrow.find("inf") != std::string::npos)
    {
        valueNormalized = toNormalized(0.0);
        return true;
    }
    // Skip what cannot begin a number until something does.
    for (std::size_t start = 0; start < narrow.size(); ++start)
    {
        const char* begin = narrow.c_str() + start;
        char* end = nullptr;
        double plain = std::strtod(begin, &end);
        if (end != begin && std::isfinite(plain))
        {
            // A time shown in milliseconds may come back in them.
            if (IsTimeInSeconds(GetUnits()) && std::strstr(end, "ms") != nullptr)
                plain /= 1000.0;
            plain /= DisplayScaleOf(GetUnits(), GetMapping());
            // A level comes back in decibels.
            if (gain)
                plain = std::pow(10.0, plain / 20.0);
            valueNormalized = toNormalized(plain);
            return true;
        }
    }
    return false;
}

} // namespace Velkaro::WrapperLib
