// Migrating the values of presets that older versions of an instrument
// wrote. The rules are keyed by instrument and stored version; this
// product's presets need none, the mechanism serves the family's others.
#include "jucevelkarolib/src/preset/PresetData.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

enum class MigrationVersionTest
{
    // With this value mThreshold is not read. kUpTo includes the threshold itself, kBefore leaves
    // it out.
    kAny,
    kUpTo,
    kBefore,
};

enum class MigrationFactoryTest
{
    kAny,
    kFactoryOnly,
    kUserOnly,
};

// One rule: the instruments it is for, the stored versions and presets it
// applies to, and its edit of the values (under the part's name prefix).
struct MigrationRule
{
    // An empty list matches no instrument, so a rule has to name its instruments.
    std::vector<uint32_t> mInstruments;
    MigrationVersionTest mVersionTest = MigrationVersionTest::kAny;
    std::string mThreshold;
    MigrationFactoryTest mFactoryTest = MigrationFactoryTest::kAny;
    // Gets a working copy of the preset. Only changes to its parameter and string values are taken
    // over; anything else it alters is dropped.
    std::function<void(PresetData&, const std::string& prefix)> mEdit;
};

// In application order: value conversions, strict rescales, renames of
// another product's parameters, factory-preset fixes, mapping re-bases.
// No rule is for this product.
const std::vector<MigrationRule>& MigrationRules()
{
    static const std::vector<MigrationRule> rules;
    return rules;
}

// The instrument is that of the part being migrated, while MigratePreset passes the whole preset's
// identity as own. Version and factory flag therefore come from the preset, even for a part.
bool MigrationRuleApplies(const MigrationRule& rule, uint32_t instrument, const PresetDataId& own)
{
    bool forInstrument = false;
    for (const uint32_t id : rule.mInstruments)
        forInstrument = forInstrument || id == instrument;
    if (!forInstrument)
        return false;
    if (rule.mVersionTest == MigrationVersionTest::kUpTo &&
        !PresetData::StoredVersionUpTo(own.mInstrumentVersion, rule.mThreshold))
        return false;
    if (rule.mVersionTest == MigrationVersionTest::kBefore &&
        !PresetData::StoredVersionBefore(own.mInstrumentVersion, rule.mThreshold))
        return false;
    if (rule.mFactoryTest == MigrationFactoryTest::kFactoryOnly && !own.mIsFactory)
        return false;
    if (rule.mFactoryTest == MigrationFactoryTest::kUserOnly && own.mIsFactory)
        return false;
    return true;
}

bool IsAllDigits(const std::string& text)
{
    // An empty piece, as between two dots, is no number and is compared as text.
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::vector<std::string> SplitVersion(const std::string& version)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : version)
    {
        if (c == '.')
        {
            pieces.push_back(piece);
            piece.clear();
        }
        else
        {
            piece += c;
        }
    }
    // The last piece has no dot after it and is added here. "1.2." gives "1", "2" and an empty
    // piece, while an empty version gives no pieces at all.
    if (!version.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

// Returns -1, 0 or 1, comparing piece by piece: "1.10" comes after "1.9" because 10 and 9 are
// compared as numbers. If one version runs out first it is the lower, so "1.2" comes before
// "1.2.0".
int PresetData::CompareVersions(const std::string& a, const std::string& b)
{
    const std::vector<std::string> left = SplitVersion(a);
    const std::vector<std::string> right = SplitVersion(b);
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i)
    {
        const std::string& l = left[i];
        const std::string& r = right[i];
        if (IsAllDigits(l) && IsAllDigits(r))
        {
            // Compared without converting, so that no length overflows.
            const std::string ln = l.substr(std::min(l.find_first_not_of('0'), l.size()));
            // Leading zeros go, so "007" equals "7". For a piece of zeros only, find_first_not_of
            // returns npos; the min turns that into the size and substr yields an empty text
            // instead of throwing.
            const std::string rn = r.substr(std::min(r.find_first_not_of('0'), r.size()));
            // Without leading zeros the longer number is the larger. At equal length, text order
            // is number order.
            if (ln.size() != rn.size())
                return ln.size() < rn.size() ? -1 : 1;
            const int order = ln.compare(rn);
            if (order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        const int order = l.compare(r);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

// std::string compares its bytes as unsigned char, a proper prefix first.
bool PresetData::StoredVersionUpTo(const std::string& stored, const std::string& threshold)
{
    // Plain text order, unlike CompareVersions: "1.10" counts as up to "1.9" because '1' sorts
    // before '9'. Thresholds have to be chosen with that in mind.
    return stored.compare(threshold) <= 0;
}

bool PresetData::StoredVersionBefore(const std::string& stored, const std::string& threshold)
{
    return stored.compare(threshold) < 0;
}

// Slot 0 is the preset itself, slot n the part at mSlots[n - 1]; a higher slot throws. Rules run
// in list order, each on the result of the one before.
bool PresetData::MigratePreset(uint32_t slot)
{
    if (slot > mSlots.size())
        throw std::out_of_range("MigratePreset: part slot " + std::to_string(slot) + " of " +
                                std::to_string(mSlots.size()));
    const PresetDataId& part = slot == 0 ? mId : mSlots[slot - 1];
    const uint32_t instrument = part.mInstrumentId;
    const std::string prefix = slot == 0 ? std::string() : GetSlotName(slot, mId.mInstrumentId).mPrefix;
    PresetData* migrated = nullptr;
    PresetData copy;
    for (const MigrationRule& rule : MigrationRules())
    {
        if (!MigrationRuleApplies(rule, instrument, mId))
            continue;
        // The copy is made only once a rule applies. If an edit throws, the preset's own values
        // are still as they were.
        if (migrated == nullptr)
        {
            copy = *this;
            migrated = &copy;
        }
        rule.mEdit(*migrated, prefix);
    }
    if (migrated != nullptr)
    {
        mParameterValues = std::move(copy.mParameterValues);
        mStringValues = std::move(copy.mStringValues);
    }
    return true;
}

bool PresetData::NormaliseAndMigrate()
{
    // Normalising does not touch instrument, version or factory flag, so it has no influence on
    // which migration rules apply.
    mId.NormalisePresetTypes();
    MigratePreset(0);
    for (PresetDataId& part : mSlots)
        part.NormalisePresetTypes();
    for (uint32_t slot = 1; slot <= mSlots.size(); ++slot)
        MigratePreset(slot);
    return true;
}

// Turns ids from low to high, both included, into offsets with the top bit set: with low 100 and
// high 163, id 130 becomes 0x8000001E. Only names that begin with the bare prefix are handled, not
// those of a part slot.
void PresetData::RebaseMappedParameters(uint32_t low, uint32_t high)
{
    constexpr std::string_view kMapped = "__Mapped__";
    for (auto& [name, value] : mStringValues)
    {
        // The size test keeps the memcpy below within the text.
        if (name.compare(0, kMapped.size(), kMapped) != 0 || value.size() < sizeof(uint32_t))
            continue;
        uint32_t id = 0;
        std::memcpy(&id, value.data(), sizeof(id));
        // An id with all bits set is left alone even if high would include it.
        if (id == 0xFFFFFFFFu || id < low || id > high)
            continue;
        const uint32_t internal = (id - low) | 0x80000000u;
        value.assign(reinterpret_cast<const char*>(&internal), sizeof(internal));
    }
}

} // namespace Velkaro::JuceVelkaroLib
