#pragma once

#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"

namespace Velkaro::JuceVelkaroLib
{

// The browser controller's eight filter columns; the bank list is a second
// banks column whose items the controller loads on their own (it can hold
// the user's banks only).
struct PresetBrowserFilterColumns
{
    PacksController mPacks;
    FilterTypesController mTypes;
    FilterSubtypesController mSubtypes;
    FilterCharacteristicsController mCharacteristics;
    FilterVariationsController mVariations;
    FilterTagsController mTags;
    FilterDesignersController mDesigners;
    PacksController mBankList;
};

} // namespace Velkaro::JuceVelkaroLib
