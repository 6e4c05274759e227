/*
 * Resolves a textual mapping tag to a shared curve and puts that curve, with its range, into a
 * parameter record. GetNamedMapping first looks for the exact tag in a process-wide table; on a
 * miss it splits off the type name, reads the numbers if the type is not one of the fixed ones,
 * asks PotardMappingCache for the curve and remembers the pointer. Failures throw before anything
 * is stored, so a bad tag is examined afresh on each call.
 */
#include "basictools/math/mapping/NamedPotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/PotardMappingCache.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace Velkaro::MappingTools
{

namespace
{

struct NamedMappingTable
{
    // Guards mCurves. GetNamedMapping holds it for its whole run, the cache request included, and
    // it is not recursive, so nothing reached from there may call GetNamedMapping again.
    std::mutex mMutex;
    // The key is the raw text: "X(2)" and "X(2.0)" get separate entries.
    std::unordered_map<std::string, const IPotardMapping*> mCurves;
};

// Never destroyed: parameter records keep their curve until process exit.
NamedMappingTable& GetNamedMappingTable()
{
    static NamedMappingTable* const table = new NamedMappingTable();
    return *table;
}

// The unit a mapping tag's errors name.
constexpr const char* kMappingTagSource = "basictools/math/mapping/PotardMappingUtils";

[[noreturn]] void ThrowMalformedMappingTag(const std::string& tag)
{
    ThrowCException("Not well formed mapping tag " + tag +
                        " - Expected: Type(Order,Center), where order is a float and type can be "
                        "X,InvX,Exp,BipolarExp,BipolarX",
                    {kMappingTagSource});
}

// strtof's reading of a leading number, without the locale.
float ReadMappingTagNumber(std::string_view text, const std::string& tag)
{
    // std::from_chars does not skip leading blanks, so that is done by hand.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    text.remove_prefix(i);
    // The sign is taken off here because std::from_chars rejects a leading '+'.
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text fails here, so "X()" is malformed, while characters after a valid number are
    // ignored. The isfinite test is needed because std::from_chars accepts "inf" and "nan".
    if (result.ec != std::errc() || result.ptr == text.data() || !std::isfinite(value))
        ThrowMalformedMappingTag(tag);
    return negative ? -value : value;
}

} // namespace

namespace PotardMappingUtils
{

void ParsePotardMapping(const std::string& tag, float& order, float& center)
{
    // The defaults go in first, so a tag with a single number keeps center 0.5. If the center is
    // malformed, the throw leaves order already changed.
    order = 1.0f;
    center = 0.5f;
    const std::size_t open = tag.find_last_of('(');
    if (open == std::string::npos)
        return;
    // The last character is taken to be the closing parenthesis.
    const std::size_t end = tag.size() - 1;
    // For "X(2)" open is 1 and end is 3, which leaves "2". If "(" is the last character, end
    // equals open and the empty text is then refused as a number.
    const std::string_view inner =
        end > open ? std::string_view(tag).substr(open + 1, end - open - 1) : std::string_view();
    const std::size_t comma = inner.find_last_of(',');
    if (comma == std::string_view::npos)
    {
        order = ReadMappingTagNumber(inner, tag);
        return;
    }
    order = ReadMappingTagNumber(inner.substr(0, comma), tag);
    center = ReadMappingTagNumber(inner.substr(comma + 1), tag);
}

const IPotardMapping* GetNamedMapping(const std::string& tag)
{
    NamedMappingTable& table = GetNamedMappingTable();
    std::lock_guard lock(table.mMutex);
    if (const auto found = table.mCurves.find(tag); found != table.mCurves.end())
        return found->second;

    const std::size_t open = tag.find_last_of('(');
    const std::string type = open == std::string::npos ? tag : tag.substr(0, open);
    PotardMappingCache& cache = PotardMappingCache::GetInstance();
    const IPotardMapping* curve = nullptr;

    struct Fixed
    {
        const char* mName;
        uint32_t mKind;
    };
    // These types take no numbers. They are settled before ParsePotardMapping runs, so text in
    // their parentheses is not read.
    for (const Fixed fixed :
         {Fixed{"PotA", PotardMappingType::FixedExponential},
          Fixed{"EnveloppeTime", PotardMappingType::EnveloppeTime},
          Fixed{"MixerTime", PotardMappingType::MixerTime}, Fixed{"VuMeter", PotardMappingType::VuMeter}})
    {
        if (type == fixed.mName)
            curve = cache.GetMapping(fixed.mKind, 1.0f, 0.5f);
    }
    if (curve == nullptr)
    {
        float order = 1.0f;
        float center = 0.5f;
        // Runs before the type is known, so a malformed number is reported ahead of an unknown
        // type, and even "linear(abc)" throws.
        ParsePotardMapping(tag, order, center);
        struct Shaped
        {
            const char* mName;
            uint32_t mKind;
            // These two flags say which numbers the type uses. Unused ones are replaced by 1 and
            // 0.5, so "X(2)" and "X(2,0.3)" make the same cache request.
            bool mOrder;
            bool mCenter;
        };
        for (const Shaped shaped :
             {Shaped{"linear", PotardMappingType::Linear, false, false},
              Shaped{"reverse", PotardMappingType::Reverse, false, false},
              Shaped{"X", PotardMappingType::Polynomial, true, false},
              Shaped{"InvX", PotardMappingType::InvPolynomial, true, false},
              Shaped{"Exp", PotardMappingType::Exponential, true, false},
              Shaped{"BipolarExp", PotardMappingType::BipolarExp, true, false},
              Shaped{"BipolarX", PotardMappingType::BipolarPolynomial, true, false},
              Shaped{"BipolarVariableCenterInvPow", PotardMappingType::BipolarVariableCenterInvPow, true,
                     true},
              Shaped{"Harmonic", PotardMappingType::Harmonic, true, false},
              Shaped{"PiecewiseLinear", PotardMappingType::PiecewiseLinear, true, false},
              Shaped{"Inverse", PotardMappingType::Inverse, true, true},
              Shaped{"StToFreq", PotardMappingType::SemiToneToFreq, true, true}})
        {
            if (type == shaped.mName)
            {
                curve = cache.GetMapping(shaped.mKind, shaped.mOrder ? order : 1.0f,
                                         shaped.mCenter ? center : 0.5f);
                break;
            }
        }
    }
    // Throwing ahead of the emplace keeps unresolved tags, and null curves, out of the table.
    if (curve == nullptr)
        ThrowCException("Potard Mapping not found " + tag, {kMappingTagSource});
    table.mCurves.emplace(tag, curve);
    return curve;
}

void SetupMappingFromName(ParamMapping& record, const std::string& tag, int32_t decimals, float minimum,
                          float maximum)
{
    // Must stay ahead of the assignments: this is the step that can throw, and the record must not
    // be left half filled.
    const IPotardMapping* curve = GetNamedMapping(tag);
    record.mMapping = curve;
    record.mMin = minimum;
    record.mMax = maximum;
    record.mSteps = decimals;
    record.mFineSteps = decimals;
    record.mInverted = false;
}

} // namespace PotardMappingUtils

} // namespace Velkaro::MappingTools
