/*
 * Supplies the JOIN text for queries over preset rows aliased pi. Get returns one fragment, and
 * ResultJoins chains those the result list needs in a fixed order. Each fragment ends in a space
 * so that they can be concatenated, and brings its own table aliases, so it may stand only once in
 * a statement.
 */
#include "jucevelkarolib/src/presetbrowser/PresetQueryJoins.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

namespace Velkaro::JuceVelkaroLib::PresetQueryJoins
{

std::string Get(Fragment fragment)
{
    // A preset without a type, a variation or a designer row is still a
    // preset of the list: those joins keep it.
    switch (fragment)
    {
    case Fragment::kTypes:
        return "LEFT OUTER JOIN Types_V2 t ON t.key_id = pi.type_v2 ";
    case Fragment::kSubtypes:
        return "LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 ";
    case Fragment::kInstruments:
        // An inner join: a preset whose instrument key matches no row drops out of the list, as
        // with the packs below.
        return "INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
    case Fragment::kPacks:
        return "INNER JOIN Packs p ON p.key_id = pi.pack ";
    case Fragment::kVariations:
        return "LEFT OUTER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id "
               "LEFT OUTER JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id "
               "LEFT OUTER JOIN Variations v2 ON v2.key_id = pi.instrument_variation_part2_key_id ";
    case Fragment::kDesigners:
        return "LEFT OUTER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";
    case Fragment::kTags:
        // A preset with three tags comes back as three rows from this join.
        return "LEFT OUTER JOIN  Preset_Tags pt ON pt.preset_key = pi.key_id LEFT OUTER JOIN Tags ta ON "
               "ta.key_id = pt.tag_key ";
    case Fragment::kFeatured:
        // The instrument test belongs to the ON clause; in a WHERE clause it would drop the
        // presets that are not featured.
        return "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = " +
               std::to_string(InstrumentIds::kThisProduct) + " ";
    }
    return {};
}

std::string ResultJoins()
{
    std::string joins;
    // No tags: the search column looks them up itself.
    for (const Fragment fragment :
         {Fragment::kTypes, Fragment::kSubtypes, Fragment::kInstruments, Fragment::kPacks,
          Fragment::kVariations, Fragment::kDesigners, Fragment::kFeatured})
        joins += Get(fragment);
    return joins;
}

} // namespace Velkaro::JuceVelkaroLib::PresetQueryJoins
