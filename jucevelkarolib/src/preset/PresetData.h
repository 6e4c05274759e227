#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetParamWrapper;

// One preset: the parameter values and text or data values of the
// instrument by parameter name, its identity and, for a multi preset, the
// identities and preset lists of its part slots. Every stored form of a
// preset (preset file, bundle entry, host state) is one text archive of one
// PresetData.
class PresetData
{
public:
    static constexpr unsigned kArchiveVersion = 7;
    static constexpr unsigned kNewestReadableVersion = 9;

    // Copies instrument and variation of part slots 1 and 2 into mId; only
    // for the multi-capable instruments 1, 50 and 60.
    void RefreshPartInstruments();
    // Slot 0 is the preset itself; 1 and 2 are its part slots (0 when the
    // slot does not exist).
    uint32_t GetInstrumentOfSlot(unsigned slot) const;

    // Sets mId's variation index from the value of the instrument's
    // variation parameter (0 when the instrument has no entry or the preset
    // lacks the parameter); instrument 7 switches to multi for any variation
    // above 0.
    static void DeriveVariationIndex(PresetData& preset, const InstrumentVariationMap& variations);

    // Stamps every identity of the preset (its own, its part slots', their
    // preset lists') with the version its instrument reports.
    static void RefreshVersions(IPresetParamWrapper& wrapper, PresetData& preset);

    // Normalises every identity and migrates every part (the preset itself
    // first), as every reader of a whole preset does. Always true; throws
    // what MigratePreset throws.
    bool NormaliseAndMigrate();
    // Rewrites the values of part `slot` (0: the preset itself) that an
    // older version of its instrument wrote. The rules work on a copy that
    // replaces the values only when every rule succeeded. Throws
    // std::out_of_range for a slot past the part slots, or for a rule that
    // needs a value the preset lacks; the preset is then unchanged.
    bool MigratePreset(uint32_t slot);
    // Versions compared piece by piece between the dots: numbers as
    // numbers, other pieces as text, a missing piece first. <0, 0, >0.
    static int CompareVersions(const std::string& a, const std::string& b);
    // The migration rules' tests of the stored version against a rule's
    // threshold. Stored versions compare as byte strings, a proper prefix
    // first, never split into numbers: "10.0" is before "9.0", as the
    // thresholds of the family's rules were written for.
    static bool StoredVersionUpTo(const std::string& stored, const std::string& threshold);
    static bool StoredVersionBefore(const std::string& stored, const std::string& threshold);
    // Parameter-mapping entries ("__Mapped__" n) that map an id within
    // [low, high] become internal ids counted from low.
    void RebaseMappedParameters(uint32_t low, uint32_t high);

    // Non-finite values cannot be stored; they are set to 0 in the record.
    void ZeroNonFiniteValues();

    // Part slots. Each refusal is a log line and false, the record unchanged.
    // Makes this record a two-part multi of instrument 60 whose part slot
    // `slot` holds what it was, its values under the part's name prefix.
    bool ConvertPresetToBrimselSlot(unsigned slot, int32_t mode);
    // Empties part slot `slot` of a multi: its identity, list and values.
    bool RemoveSlot(unsigned slot);
    // Makes this record the preset held in part slot `slot`.
    bool ConvertBrimselSlotToPluginSingle(unsigned slot);
    // Of the values keeps only part slot `slot`'s, without the part's name
    // prefix (part 2's hardware control numbers back to part 1's range).
    void TakePartValues(unsigned slot);
    // Keeps only the values of child x (voice, patch, program), renamed as
    // child y's; refusals are log lines, the record unchanged.
    void ConvertPresetChildXToChildY(int32_t x, int32_t y);
    // The global effect selectors of a multi of instrument 60 from part
    // slot 1's instrument; false for any other preset.
    bool SetEffectSelectorsFromPart(const EffectSelectorMap& selectors = EffectSelectors());
    // The variation index of the preset (level 0) or of part slot 1 or 2
    // from the instrument's variation parameter. false when the preset
    // lacks that parameter; true, unchanged, for an instrument without
    // variations.
    bool UpdateVariationIndex(int32_t level, const InstrumentVariationMap& variations);
    uint32_t GetMainInstrument() const;
    uint32_t GetFirstPartInstrument() const;
    // 2 for the multi-capable instruments and 7, 12 for 13, 10 for 26, else 0.
    static uint32_t GetPartCount(uint32_t instrumentId);
    // The number a "__HW_Mapped__" value holds; -1 (none) for fewer than 4
    // bytes.
    static int32_t ReadHardwareMappedNumber(const std::string& value);
    static std::string WriteHardwareMappedNumber(int32_t number);

    // Removes the macro entries of part `slot` (0: the preset itself): all
    // four macros or macro macroIndex + 1 alone; with keepMappedSlots only
    // the mapping slots that map nothing (a target shorter than 4 bytes maps
    // nothing). true when anything was removed.
    bool RemoveMacrosParameters(uint32_t slot, bool keepMappedSlots, uint64_t macroIndex, bool singleMacro);

    template <class Archive> void serialize(Archive& ar, const unsigned int version)
    {
        if constexpr (Archive::is_saving::value)
        {
            ar& mId& mSlots& mSlotPresetLists;
            ZeroNonFiniteValues();
            ar& mParameterValues& mStringValues;
        }
        else
        {
            LoadHead(ar, version);
            ar& mSlots;
            if (version >= 3)
                ar& mSlotPresetLists;
            ar& mParameterValues& mStringValues;
            if (version == 0)
                MoveNumericStringValues();
        }
    }

    std::map<std::string, float> mParameterValues;
    std::map<std::string, std::string> mStringValues;
    PresetDataId mId;
    std::vector<PresetDataId> mSlots;
    std::vector<std::vector<PresetDataId>> mSlotPresetLists;

protected:
    // Version check, the version-0 preamble and the identity: all that an
    // identity-only read needs.
    template <class Archive> void LoadHead(Archive& ar, const unsigned int version)
    {
        if (version > kNewestReadableVersion)
            throw PresetArchiveError("PresetData version " + std::to_string(version) +
                                     " is too high. Can't read preset.");
        if (version == 0)
        {
            uint8_t b1 = 0, b2 = 0, b3 = 0;
            int32_t mode = 0;
            bool unused = false;
            ar& b1& b2& b3& mode& unused;
            ar& mId;
            mId.mAuxFlag2 = b1;
            mId.mAuxFlag1 = b2;
            mId.mAuxFlag3 = b3;
            mId.mMode = mode < 2 ? mode : 1;
        }
        else
        {
            ar& mId;
        }
    }

    // Version-0 presets kept numbers as texts: a value that begins with a
    // float becomes a parameter value.
    void MoveNumericStringValues();
};

// Reads only the identity of a preset archive; never written.
class PresetDataParseHelper : public PresetData
{
public:
    template <class Archive> void serialize(Archive& ar, const unsigned int version)
    {
        static_assert(!Archive::is_saving::value, "PresetDataParseHelper is read only");
        LoadHead(ar, version);
    }
};

} // namespace Velkaro::JuceVelkaroLib

BOOST_CLASS_VERSION(Velkaro::JuceVelkaroLib::PresetData, 7)
BOOST_CLASS_TRACKING(Velkaro::JuceVelkaroLib::PresetData, boost::serialization::track_never)
BOOST_CLASS_VERSION(Velkaro::JuceVelkaroLib::PresetDataParseHelper, 7)
BOOST_CLASS_TRACKING(Velkaro::JuceVelkaroLib::PresetDataParseHelper, boost::serialization::track_never)
