// The check of typed item names and the messages that word its result.

#include <gtest/gtest.h>

#include <string>

#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"

namespace
{

using Velkaro::JuceVelkaroLib::GetItemNameError;
using Velkaro::JuceVelkaroLib::NameValidity;
using Velkaro::JuceVelkaroLib::ValidateItemName;

// One typed name and the single code expected for it. A name that breaks several rules still has
// one result, so such rows fix the order in which the rules are tried.
struct SNameCase
{
    std::string mName;
    NameValidity mExpected;
};

class ItemNameValidation : public testing::TestWithParam<SNameCase>
{
};

TEST_P(ItemNameValidation, GivesTheCodeOfTheFirstRuleTheNameBreaks)
{
    EXPECT_EQ(ValidateItemName(GetParam().mName), GetParam().mExpected)
        << "name \"" << GetParam().mName << "\"";
}

// Rows with two faults show the order: "aux " is reported for its space although aux is reserved,
// " .x." for its space before its dot, and "../up" for its dot before its slash. Reserved words
// match in either case and as the whole name, so CON.txt and CONSOLE pass, and the numbered ones
// take one digit from 1 to 9. The name with a zero byte passes its length 3 explicitly, as a plain
// literal would end at "a" and be valid. The length limit lies between 255 and 256.
INSTANTIATE_TEST_SUITE_P(
    Names, ItemNameValidation,
    testing::Values(SNameCase{"", NameValidity::Empty}, SNameCase{" ", NameValidity::StartsOrEndsWithSpace},
                    SNameCase{".", NameValidity::StartsOrEndsWithDot},
                    SNameCase{"..", NameValidity::StartsOrEndsWithDot},
                    SNameCase{"aux", NameValidity::Reserved}, SNameCase{"con", NameValidity::Reserved},
                    SNameCase{"Lpt5", NameValidity::Reserved}, SNameCase{"COM9", NameValidity::Reserved},
                    SNameCase{"aux ", NameValidity::StartsOrEndsWithSpace},
                    SNameCase{"CON.txt", NameValidity::Valid}, SNameCase{"CONSOLE", NameValidity::Valid},
                    SNameCase{"COM10", NameValidity::Valid}, SNameCase{"COM0", NameValidity::Valid},
                    SNameCase{"My Preset", NameValidity::Valid}, SNameCase{"Take 2.1", NameValidity::Valid},
                    SNameCase{"My Preset ", NameValidity::StartsOrEndsWithSpace},
                    SNameCase{" .x.", NameValidity::StartsOrEndsWithSpace},
                    SNameCase{"Preset.", NameValidity::StartsOrEndsWithDot},
                    SNameCase{"Caf\xC3\xA9 \xE2\x99\xAA", NameValidity::Valid},
                    SNameCase{"It's 100%", NameValidity::Valid},
                    // Names that would leave their folder, or that no file
                    // system here can hold.
                    SNameCase{"a/b", NameValidity::NotAllowed},
                    SNameCase{"../up", NameValidity::StartsOrEndsWithDot},
                    SNameCase{"a\\b", NameValidity::NotAllowed},
                    SNameCase{std::string("a\0b", 3), NameValidity::NotAllowed},
                    // Only the blank counts as a space; other bytes are kept.
                    SNameCase{"\tLead", NameValidity::Valid}, SNameCase{"Lead\t", NameValidity::Valid},
                    SNameCase{"Lead\n2", NameValidity::Valid}, SNameCase{"\x7F", NameValidity::Valid},
                    SNameCase{std::string(255, 'x'), NameValidity::Valid},
                    SNameCase{std::string(256, 'x'), NameValidity::NotAllowed}));

TEST(ItemNameError, WordsEachCodeForItsKind)
{
    struct SCase
    {
        const char* mKind;
        // A plain integer, so that the table can also hold 9 and -1. Both must give the same "not
        // allowed" wording as 6, so a code without a message of its own still yields text, while 0
        // gives an empty string.
        int32_t mCode;
        const char* mExpected;
    };
    const SCase cases[] = {
        {"preset", 0, ""},
        {"bank", 0, ""},
        {"preset", 1, "This preset name cannot be empty."},
        {"preset", 2, "This preset name cannot start or end with a space."},
        {"bank", 3, "This bank name cannot start or end with a dot."},
        {"playlist", 4, "This playlist name cannot be used because it's reserved by the system."},
        {"project", 5, "This project already exists."},
        {"bank", 6, "This bank name is not allowed."},
        {"playlist", 9, "This playlist name is not allowed."},
        {"preset", -1, "This preset name is not allowed."},
    };
    // The kind is pasted into the sentence as given. Code 5 speaks of the item itself, "This
    // project already exists.", where the other messages speak of its name.
    for (const SCase& c : cases)
        EXPECT_EQ(GetItemNameError(c.mKind, static_cast<NameValidity>(c.mCode)), c.mExpected)
            << c.mKind << " " << c.mCode;
}

} // namespace
