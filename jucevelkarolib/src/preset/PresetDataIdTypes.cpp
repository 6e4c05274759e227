// Bringing a preset identity's classification into the present taxonomy:
// types and subtypes from the legacy type and characteristics, retired type
// names, tags that became characteristics, the factory's characteristic
// clean-up and the characteristics filed by type.
#include "jucevelkarolib/src/preset/PresetDataId.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using TextMap = std::map<std::string, std::string>;

// Keyed by legacy characteristic. The preset's own order decides when several keys match, not the
// order here: a bass with Dark then Hard becomes "Sub Bass", with Hard then Dark "Hard Bass".
const TextMap BassSubtypes = {{"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
                              {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"}};
const TextMap LeadSubtypes = {{"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"},  {"Dark", "Soft Lead"},
                              {"Ensemble", "Poly Lead"},   {"Funky", "Solo Lead"},    {"Hard", "Hard Lead"},
                              {"Quiet", "Soft Lead"},      {"Short", "Plucked Lead"}, {"Simple", "Solo Lead"},
                              {"Soft", "Soft Lead"}};
// "Ambient Pad" is a lasting result for user presets only. NormalisePresetTypes later turns it
// into "Atmosphere" or "Classic Synth Pad" for factory presets.
const TextMap PadSubtypes = {
    {"Acid", "Bright Pad"},      {"Aggressive", "Bright Pad"},  {"Ambient", "Ambient Pad"},
    {"Bizarre", "Evolving Pad"}, {"Bright", "Bright Pad"},      {"Complex", "Evolving Pad"},
    {"Dark", "Ambient Pad"},     {"Digital", "Bright Pad"},     {"Hard", "Bright Pad"},
    {"Long", "Ambient Pad"},     {"Quiet", "Ambient Pad"},      {"Simple", "Ambient Pad"},
    {"Soft", "Ambient Pad"},     {"Soundtrack", "Evolving Pad"}};
const TextMap SfxSubtypes = {{"Ambient", "Ambient SFX"}, {"Noise", "Noise"}, {"Soundtrack", "Soundtrack"}};
const TextMap StringsSubtypes = {
    {"Ensemble", "String Ensemble"}, {"Long", "Bowed Strings"}, {"Short", "Plucked Strings"}};
// Looked up once per preset. No replacement is itself a key, so a second run changes nothing more.
// The keys also mark old type names that must not be mistaken for subtypes before they are
// renamed.
const TextMap TypeRenames = {{"Percussive", "Drums"}, {"Percussion", "Drums"},  {"Brass", "Brass & Winds"},
                             {"Lead", "Synth Lead"},  {"SFX", "Sound Effects"}, {"Guitar", "Keys"}};

// Maps a tag to the characteristic it becomes. The table is built on the first call and shared
// afterwards.
const TextMap& LegacyTagRenames()
{
    static const TextMap renames = []
    {
        TextMap table;
        // These map to themselves, and the entries still matter: being found here is what takes a
        // tag out of mTags. A tag that is absent from the table stays a tag.
        for (const char* kept :
             {"Chiptune",  "Cinematic", "Reversed",    "Synthwave", "Techno",     "Dubstep",  "Experimental",
              "Acoustic",  "Clean",     "Atmospheric", "Berlin",    "Detroit",    "Filtered", "Harsh",
              "Kick",      "Lofi",      "Punchy",      "Random",    "Rise",       "Sad",      "Soundscapes",
              "60s",       "80s",       "90s",         "70s",       "Bass Music", "Gated",    "Glitch",
              "Hoover",    "Melodic",   "Minimal",     "Modern",    "Reese",      "Sharp",    "Stab",
              "Transient", "Industrial"})
            table[kept] = kept;
        // Some of these results are rewritten again for factory presets: "Trap" gives "Hip Hop /
        // Trap" here and "Hip Hop/Trap" after the clean-up, while "Arp" gives "Arpeggio", which
        // the clean-up removes.
        table["Trap"] = "Hip Hop / Trap";
        table["Arp"] = "Arpeggio";
        table["Bladerunner"] = "Soundtrack";
        table["Choir"] = "Synth Choir";
        table["Noisy"] = "Noise";
        table["Saturated"] = "Distorted";
        table["Wind"] = "Woodwind";
        return table;
    }();
    return renames;
}

// An empty replacement removes the characteristic.
const TextMap FactoryCharacteristicRenames = {{"Soundscapes", "Soundscape"},
                                              {"Sequence", "Sequence/Loop"},
                                              {"Overdrive", "Distorted"},
                                              {"Pop/Rock", "Pop"},
                                              {"Hip Hop / Trap", "Hip Hop/Trap"},
                                              {"Aggressive", ""},
                                              {"Arpeggio", ""},
                                              {"Kick", ""},
                                              {"Synth Choir", ""},
                                              {"Woodwind", ""},
                                              {"Initial", ""},
                                              {"Long", ""},
                                              {"Phase", ""},
                                              {"Quiet", ""}};

// Instruments and effects of the family whose presets always take one type
// and subtype; none of them is this product.
const std::map<uint32_t, std::pair<std::string, std::string>> kFixedTypeRows;

bool HasCharacteristic(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The subtype of the first characteristic, in list order, that the table has.
void FillSubtypeFromTable(PresetDataId& id, const TextMap& table)
{
    // When nothing matches, mSubtype is left as it was, so a preset with no known characteristic
    // keeps its empty subtype.
    for (const std::string& characteristic : id.mLegacyCharacteristics)
    {
        const auto found = table.find(characteristic);
        if (found != table.end())
        {
            id.mSubtype = found->second;
            return;
        }
    }
}

// Runs only while the subtype is empty. The choice rests on mLegacyType, not mType, so a type set
// separately does not alter which table is used. A legacy type without a branch changes nothing.
void FillFromLegacyType(PresetDataId& id)
{
    const std::string& legacy = id.mLegacyType;
    if (legacy == "Bass")
        FillSubtypeFromTable(id, BassSubtypes);
    else if (legacy == "Brass")
    {
        // This makes mType differ from mLegacyType, so the caller then looks it up in the
        // taxonomy. The name must exist there, otherwise it would be moved into mSubtype and
        // replace the value set on the next line.
        id.mType = "Brass & Winds";
        id.mSubtype = "Synth Brass";
    }
    else if (legacy == "Keys")
        id.mSubtype =
            HasCharacteristic(id.mLegacyCharacteristics, "Funky") ? "Plucked Keys" : "Classic Synth Keys";
    else if (legacy == "Lead")
        FillSubtypeFromTable(id, LeadSubtypes);
    else if (legacy == "Pad")
        FillSubtypeFromTable(id, PadSubtypes);
    else if (legacy == "Organ")
        id.mSubtype = "Synth Organ";
    else if (legacy == "Sequence")
    {
        // Works on a copy so that the displayed name keeps its case. The name is tested before the
        // characteristics: "My ARP 3" becomes "Arpeggio" even when the preset also has "Noise".
        std::string lower = id.mName;
        // The unsigned char parameter is needed because tolower is undefined for negative values,
        // which bytes of non-ASCII names can be where char is signed.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("arp") != std::string::npos)
            id.mSubtype = "Arpeggio";
        else if (HasCharacteristic(id.mLegacyCharacteristics, "Noise"))
            id.mSubtype = "Noise Sequence";
    }
    else if (legacy == "SFX")
    {
        id.mType = "Sound Effects";
        FillSubtypeFromTable(id, SfxSubtypes);
    }
    else if (legacy == "Strings")
        FillSubtypeFromTable(id, StringsSubtypes);
}

} // namespace

bool PresetDataId::IsEffectInstrument(uint32_t instrumentId)
{
    // The range test comes first, so GetInstrumentKind is not asked about an id above 66; such an
    // id counts as no effect.
    return instrumentId <= 66 && GetInstrumentKind(instrumentId) == InstrumentIds::kEffectKind;
}

// The order of steps matters. The subtype is derived before tags join the legacy characteristics,
// so a tag cannot influence that lookup. The factory clean-up follows the tags in order to clean
// what they added, and filing by type comes last so that it sees the final list. The result is
// true on every path.
bool PresetDataId::NormalisePresetTypes()
{
    // A type taken from here equals mLegacyType, so it passes the unknown-type check below unless
    // FillFromLegacyType changes it.
    if (mType.empty())
        mType = mLegacyType;
    const bool effect = IsEffectInstrument(mInstrumentId);
    const PresetTaxonomy::Table& types =
        effect ? PresetTaxonomy::GetEffectTypes() : PresetTaxonomy::GetInstrumentTypes();

    // A preset that already has a subtype, or is named "Default", skips the derivation. Its type
    // can still be renamed below.
    if (mSubtype.empty() && mName != "Default")
    {
        const auto fixed = kFixedTypeRows.find(mInstrumentId);
        if (fixed != kFixedTypeRows.end())
        {
            mType = fixed->second.first;
            mSubtype = fixed->second.second;
        }
        else if (!effect && !mLegacyCharacteristics.empty())
        {
            FillFromLegacyType(*this);
        }
        // A type that is neither in the taxonomy nor waiting to be renamed is taken to be a
        // subtype, with the category as its type. With legacy type "Keys", type "Foo" and category
        // "Bass", the result is type "Bass" and subtype "Foo", replacing any subtype found above.
        if (mType != mLegacyType && types.count(mType) == 0 && TypeRenames.count(mType) == 0)
        {
            mSubtype = mType;
            mType = mCategory;
        }
    }

    // Comes after the swap so that a category moved into mType is renamed too: "Lead" ends as
    // "Synth Lead".
    const auto renamed = TypeRenames.find(mType);
    if (renamed != TypeRenames.end())
        mType = renamed->second;

    std::vector<std::string> keptTags;
    for (const std::string& tag : mTags)
    {
        const auto replacement = LegacyTagRenames().find(tag);
        if (replacement == LegacyTagRenames().end())
        {
            keptTags.push_back(tag);
            continue;
        }
        // The check is on the new name, not the tag: "Noisy" adds nothing when "Noise" is already
        // listed. The tag is dropped in both cases.
        if (!HasCharacteristic(mLegacyCharacteristics, replacement->second))
            mLegacyCharacteristics.push_back(replacement->second);
    }
    mTags = std::move(keptTags);

    if (mIsFactory)
    {
        std::vector<std::string> cleaned;
        for (const std::string& characteristic : mLegacyCharacteristics)
        {
            // One lookup per entry, so replacements are not looked up again. Overdrive, Distorted
            // and Long give Distorted twice, and the duplicate goes below.
            const auto replacement = FactoryCharacteristicRenames.find(characteristic);
            if (replacement == FactoryCharacteristicRenames.end())
                cleaned.push_back(characteristic);
            else if (!replacement->second.empty())
                cleaned.push_back(replacement->second);
        }
        // std::unique drops only neighbouring equals, so the sort has to come first. Factory lists
        // therefore lose their stored order.
        std::sort(cleaned.begin(), cleaned.end());
        cleaned.erase(std::unique(cleaned.begin(), cleaned.end()), cleaned.end());
        mLegacyCharacteristics = std::move(cleaned);
        // Reads the cleaned list, which includes characteristics made from tags: a "Bladerunner"
        // tag has become "Soundtrack" by now and leads to "Atmosphere".
        if (mSubtype == "Ambient Pad")
            mSubtype =
                HasCharacteristic(mLegacyCharacteristics, "Soundtrack") ? "Atmosphere" : "Classic Synth Pad";
    }

    // Skipped when characteristics are already filed, so a repeated call does not append them a
    // second time.
    if (mCharacteristics.empty() && !mLegacyCharacteristics.empty())
    {
        const PresetTaxonomy::Table& byType = effect ? PresetTaxonomy::GetEffectCharacteristics()
                                                     : PresetTaxonomy::GetInstrumentCharacteristics();
        for (const std::string& characteristic : mLegacyCharacteristics)
        {
            // The fallback type for a characteristic that no taxonomy type lists, so that none is
            // lost.
            std::string type = "Characteristics";
            for (const auto& [candidate, names] : byType)
            {
                // The first type listing the name wins, and the break keeps it from being filed
                // under several types.
                if (HasCharacteristic(names, characteristic))
                {
                    type = candidate;
                    break;
                }
            }
            AppendToStringListMap(characteristic, type, mCharacteristics);
        }
    }
    return true;
}

void AppendToStringListMap(const std::string& value, const std::string& key,
                           std::map<std::string, std::vector<std::string>>& map)
{
    // Creates the list with the first value of a key. Duplicates are not filtered, so a value
    // passed twice is stored twice.
    const auto found = map.find(key);
    if (found != map.end())
        found->second.push_back(value);
    else
        map.emplace(key, std::vector<std::string>{value});
}

} // namespace Velkaro::JuceVelkaroLib
