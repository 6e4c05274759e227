#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// One row of the fixed catalogue of the maker's products, indexed by the
// instrument id that presets and the preset database store.
struct InstrumentInfo
{
    std::string mName;      // base name
    uint32_t mVersion = 0;  // generation, shown from 2 on
    std::string mShortName; // lower-case short name
    int32_t mKind = 0;      // 5 marks an effect product
    std::string mSuffix;    // between the name and the generation number
    std::string mWebSlug;   // path segment of the product's web pages
};

// The variations of one instrument as the instrument lists read them: the
// parameter that selects the variation and the variation names in order.
struct InstrumentVariation
{
    bool mEnabled = false;
    std::string mParameterName;
    std::vector<std::string> mNames;
};
using InstrumentVariationMap = std::map<uint32_t, InstrumentVariation>;
// The process-wide table of the catalogue; an instrument without a row has
// one variation, named after the instrument.
const InstrumentVariationMap& InstrumentVariations();

// The two global effect types a multi preset takes from the instrument of
// its first part, by the instrument's base name.
using EffectSelectorMap = std::map<std::string, std::pair<int32_t, int32_t>>;
// The process-wide table; an instrument without a row selects no effects.
const EffectSelectorMap& EffectSelectors();

// The prefix that parameters of a part of a multi preset carry, and the
// part's label for the user.
struct SlotName
{
    std::string mPrefix;
    std::string mLabel;
};

struct InstrumentListEntry
{
    int32_t mPosition = 0;
    std::string mLabel;
};

namespace InstrumentIds
{
constexpr uint32_t kNone = 0;
constexpr uint32_t kPresetPlayer = 1;
constexpr uint32_t kMultiHost = 50;
constexpr uint32_t kThisProduct = 53;
constexpr uint32_t kPresetPlayer2 = 60;
constexpr uint32_t kCount = 67; // also "any instrument" in preset queries
constexpr int32_t kEffectKind = 5;

// The instruments whose presets can hold part slots.
constexpr bool IsMultiHost(uint32_t id)
{
    return id == kPresetPlayer || id == kMultiHost || id == kPresetPlayer2;
}
} // namespace InstrumentIds

// The 67 rows, built on first use and never changed afterwards.
const std::vector<InstrumentInfo>& InstrumentTable();

std::string GetInstrumentName(uint32_t id);
// A row's base name and generation; empty and 0 past the last row.
std::string GetInstrumentRowName(uint32_t id);
uint32_t GetInstrumentRowValue(uint32_t id);
uint32_t GetInstrumentIdFromName(const std::string& displayName);
uint32_t GetInstrumentIdFromTableName(const std::string& name);
int32_t GetInstrumentKind(uint32_t id);
std::string GetInstrumentWebSlug(uint32_t id);
std::vector<uint32_t> GetEffectInstrumentIds();
bool IsEffectProduct();
// The product's web pages: the maker's pages prefix and its slug; its
// resources and FAQ pages lie below.
std::string GetProductPagesAddress(uint32_t id);
std::string GetProductResourcesPageAddress(uint32_t id);
std::string GetProductFaqPageAddress(uint32_t id);
std::string GetPlayerFactoryPackName();

// The kind of this product's own row: 1 for an instrument, kEffectKind for
// an effect.
int32_t ProductKind();
// The preset player's product name, the display name of instrument 1.
const std::string& PresetPlayerName();
// The preset types of the browser's types column, in the order shown.
const std::vector<std::string>& PresetTypeOrder();
// Pairs of ids that name one instrument (an older id, then its newer one).
const std::map<uint32_t, uint32_t>& InstrumentIdPairs();

// The preset browser's instrument column: one entry for all instruments, then
// one per listed instrument, or one per variation of an instrument whose
// variations are enabled in the given table. The list holds instrument ids
// in decimal; a text that does not begin with a number throws
// std::invalid_argument.
int32_t CountInstrumentListEntries(const std::vector<std::string>& ids,
                                   const InstrumentVariationMap& variations = {});
InstrumentListEntry GetInstrumentListEntry(const std::vector<std::string>& ids, uint32_t id,
                                           int32_t variation, const InstrumentVariationMap& variations = {});

SlotName GetSlotName(uint32_t part, uint32_t hostInstrumentId);

} // namespace Velkaro::JuceVelkaroLib
