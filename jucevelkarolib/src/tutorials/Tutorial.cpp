/*
 * Translates the condition and style names found in tutorial files into enum values, and styles
 * back into their names. Two constant tables hold the pairs, and each lookup walks its table from
 * the top until a row matches. The two readers write their output only when they return true, so
 * after a false the caller's value is unchanged.
 */
#include "jucevelkarolib/src/tutorials/Tutorial.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The size must equal the number of rows: a spare row would hold a null name, which the string
// comparison cannot take. kNone has no row, so the text "none" is refused.
constexpr std::array<std::pair<const char*, TutorialCondition>, 8> kConditionNames = {{
    {"mouseClick", TutorialCondition::kMouseClick},
    {"mouseDown", TutorialCondition::kMouseDown},
    {"mouseUp", TutorialCondition::kMouseUp},
    {"mouseDragged", TutorialCondition::kMouseDragged},
    {"mouseDrag", TutorialCondition::kMouseDrag},
    {"paramChangedOnly", TutorialCondition::kParamChangedOnly},
    {"signal", TutorialCondition::kSignal},
    {"next", TutorialCondition::kNext},
}};

// Serves both directions, so changing a text here changes what is read as well as what
// TutorialTextStyleName returns.
constexpr std::array<std::pair<const char*, TutorialTextStyle>, 10> kStyleNames = {{
    {"title", TutorialTextStyle::kTitle},
    {"header", TutorialTextStyle::kHeader},
    {"body", TutorialTextStyle::kBody},
    {"header2", TutorialTextStyle::kHeader2},
    {"body2", TutorialTextStyle::kBody2},
    {"header3", TutorialTextStyle::kHeader3},
    {"body3", TutorialTextStyle::kBody3},
    {"tips", TutorialTextStyle::kTips},
    {"image", TutorialTextStyle::kImage},
    {"maintitle", TutorialTextStyle::kMainTitle},
}};

} // namespace

bool TutorialConditionFromName(const std::string& name, TutorialCondition& out)
{
    // An empty "cond" is as good as none.
    if (name.empty())
    {
        out = TutorialCondition::kNone;
        return true;
    }
    for (const auto& [text, condition] : kConditionNames)
        if (name == text)
        {
            out = condition;
            return true;
        }
    return false;
}

bool TutorialTextStyleFromName(const std::string& name, TutorialTextStyle& out)
{
    for (const auto& [text, style] : kStyleNames)
        if (name == text)
        {
            out = style;
            return true;
        }
    return false;
}

// The returned pointer is to a string literal and never needs freeing.
const char* TutorialTextStyleName(TutorialTextStyle style)
{
    for (const auto& [text, entry] : kStyleNames)
        if (entry == style)
            return text;
    return "body";
}

} // namespace Velkaro::JuceVelkaroLib
