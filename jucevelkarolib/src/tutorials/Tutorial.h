#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// What ends a tutorial step, read from a screen's "cond" by exact,
// case-sensitive name. The codes are stable: tutorial files and the
// tutorial editor name them.
enum class TutorialCondition : std::int32_t
{
    kMouseClick = 0,
    kMouseDown = 1,
    kMouseUp = 2,
    // A drag of a listened component changed the step's parameter, at mouse-up.
    kMouseDragged = 3,
    kMouseDrag = 4,
    kParamChangedOnly = 5,
    kSignal = 6,
    kNext = 7,
    kNone = 8,
};

// The look of one text item of a step, read from a body's "style".
enum class TutorialTextStyle : std::int32_t
{
    kTitle = 0,
    kHeader = 1,
    kBody = 2,
    kHeader2 = 3,
    kBody2 = 4,
    kHeader3 = 5,
    kBody3 = 6,
    kTips = 7,
    // The text is an image path under "bitmap/tutorials/".
    kImage = 8,
    kMainTitle = 9,
};

// The short names the tutorial editor and the file format use.
using TutoCondition = TutorialCondition;
using TutoStyle = TutorialTextStyle;

// The condition named by a "cond" text; false for a name the table lacks.
bool TutorialConditionFromName(const std::string& name, TutorialCondition& out);
// The style named by a "style" text; false for a name the table lacks (the
// empty text included).
bool TutorialTextStyleFromName(const std::string& name, TutorialTextStyle& out);
// The file's name of a style ("title" ... "maintitle"); "body" for a number
// outside the table.
const char* TutorialTextStyleName(TutorialTextStyle style);

// One parameter write of a step. A mapped value is in the parameter's own
// units (an item index for a discrete parameter), else it is normalised.
struct TutorialParamSetting
{
    std::uint32_t mParamId = 0;
    float mValue = 0.0f;
    bool mMapped = false;
};

// One slot call of a step: the destination component or action, its slot and
// the argument text, pieces separated by "|".
struct TutorialSlotCall
{
    std::string mDestination;
    std::string mSlot;
    std::string mValue;
};

struct TutorialText
{
    TutorialTextStyle mStyle = TutorialTextStyle::kBody;
    std::string mText;
};

// An extra highlighted rectangle, in unscaled GUI pixels.
struct TutorialZone
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

    friend bool operator==(const TutorialZone&, const TutorialZone&) = default;
};

struct TutorialStep
{
    static constexpr std::uint32_t kNoParam = 0xFFFFFFFFu;

    std::string mPreset;
    std::vector<TutorialParamSetting> mParamSettings;
    std::vector<TutorialSlotCall> mSlotCalls;
    std::string mTitle;
    std::vector<TutorialText> mTexts;
    // The older single-component highlight.
    std::string mFocus;
    TutorialCondition mCondition = TutorialCondition::kNone;
    // Names separated by ";": their mouse events end the step; highlighted too.
    std::string mListeners;
    // Names separated by ";": highlighted only.
    std::string mComponents;
    // Watched by the parameter conditions; kNoParam for none.
    std::uint32_t mParamId = kNoParam;
    bool mForceFocusVisible = false;
    bool mForceToNext = false;
    bool mSplitZones = false;
    // Milliseconds before moving on; negative: at once.
    std::int32_t mWaitingTime = 0;
    std::string mSignalSource;
    std::string mSignalName;
    std::vector<TutorialZone> mZones;
};

// One tutorial file.
struct Tutorial
{
    std::string mName;
    std::string mCategory;
    std::string mPath;
    // Loaded when the tutorial starts; empty: none.
    std::string mPreset;
    std::vector<TutorialStep> mSteps;
    // Run when the tutorial is closed: only its preset, parameter settings
    // and slot calls are used.
    TutorialStep mCloseActions;
};

} // namespace Velkaro::JuceVelkaroLib
