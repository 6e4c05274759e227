// A controller keyboard's browsing controls as a host passes them on: the
// musician's MIDI configuration assigns the keyboard's encoders and buttons
// to the instrument's preset browsing parameters, and the host sends the
// controllers through the plug-in's MIDI mapping. A turn of the preset
// encoder moves through the browser's results from the preset playing, its
// push loads the preset reached, and the host's state then holds that
// preset; the filter encoder and its push choose a type or a subtype that
// the preset encoder then stays within, until the filters are cleared; the
// next and previous buttons and the timed encoder load without a push; the
// category button and Browse Back move through the filters' levels, the
// filter snapshots and the two active-filter buttons held together leave
// the filters as they are, and the preset push held past a second likes
// the preset playing until it is held so again.
#include "BundleHost.h"
#include "InstanceMidiConfig.h"
#include "KeyboardHost.h"
#include "ParameterTitles.h"

#include "tests/support/KeyboardBrowsingControls.h"
#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using Velkaro::Testing::EControl;
using Velkaro::Testing::kControls;
using Velkaro::Testing::SControl;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Whether the preset the state holds is liked: the identity's flag after
// its name, pack, instrument, designer, legacy type, its legacy
// characteristics (the list's class marks, its count, its item version and
// its texts) and the factory flag.
bool LikedIn(const std::vector<char>& bytes)
{
    std::istringstream in;
    if (!SeekPresetIdentity(bytes, in))
        return false;
    std::string token;
    LengthPrefixedText(in);
    LengthPrefixedText(in);
    in >> token;
    LengthPrefixedText(in);
    LengthPrefixedText(in);
    std::size_t characteristics = 0;
    in >> token >> token >> characteristics >> token;
    for (std::size_t i = 0; i < characteristics; ++i)
        LengthPrefixedText(in);
    int factory = 0;
    int liked = 0;
    in >> factory >> liked;
    EXPECT_TRUE(in) << "the state's preset identity ends early";
    return liked != 0;
}

// One instance whose MIDI configuration puts the keyboard's controls on the
// browsing parameters, with the host's parameters for those controllers.
class CKeyboardBrowsing
{
public:
    CKeyboardBrowsing() : mConfiguration(KeyboardAssignmentsOfTheBundle())
    {
        EXPECT_TRUE(mInstance.Start(kRate, kBlock, Vst::kRealtime));
        mHelpers = KeyboardHelpers(mInstance);
        for (const SControl& control : kControls)
            mIds[control.mControl] = IdOfTitle(mInstance, control.mTitle);
    }

    void Turn(EControl encoder, int steps) { Velkaro::Testing::TurnEncoder(Sender(), encoder, steps); }
    void Press(EControl button) { Velkaro::Testing::PressButton(Sender(), button); }
    // The preset encoder turned and pushed; the preset then playing.
    SPreset Step(int steps)
    {
        Turn(EControl::kPresetEncoder, steps);
        Press(EControl::kPresetPush);
        return Playing();
    }
    // A control's controller sent once with that data byte.
    void Send(EControl control, int dataByte)
    {
        EXPECT_EQ(mInstance.Controller()->setParamNormalized(mHelpers[control], dataByte / 127.0), kResultOk);
        mInstance.Render(kBlock, kBlock, {});
    }
    void Hold(EControl button) { Velkaro::Testing::HoldButton(Sender(), button); }
    SPreset Playing() { return PresetOf(mInstance.GetState()); }
    std::vector<char> State() { return mInstance.GetState(); }
    // The host sets a state it saved, as it does when it opens a project.
    void SetState(const std::vector<char>& state) { EXPECT_EQ(mInstance.SetState(state), kResultOk); }
    // The value of the browsing parameter a control is assigned to, as the
    // host reads it.
    double ValueOf(EControl control) { return mInstance.Controller()->getParamNormalized(mIds[control]); }
    // The names of the presets the preset encoder reaches once the preset
    // mode takes its turns again, from the preset playing.
    std::set<std::string> Reached()
    {
        Press(EControl::kPresetMode);
        std::set<std::string> names;
        for (const SPreset& preset : StepThroughAll())
            names.insert(preset.mName);
        return names;
    }

    // Waits for the browser's results, which fill in the background after
    // start: until they do, a step changes nothing. True once a step
    // loaded another preset than the first.
    bool StepOnceResultsAreIn()
    {
        const std::string first = Playing().mName;
        return Velkaro::Testing::WaitUntil([&]
                                           { return Playing().mName != first || Step(1).mName != first; });
    }

    // The presets one step after another loads, from the one playing, until
    // a step loads one loaded before (the results go round) or nothing new
    // (the results end); in the order loaded.
    std::vector<SPreset> StepThroughAll()
    {
        std::vector<SPreset> loaded;
        std::set<std::string> seen;
        for (;;)
        {
            const SPreset next = Step(1);
            if (!seen.insert(next.mName).second)
                return loaded;
            loaded.push_back(next);
        }
    }

private:
    std::function<void(EControl, int)> Sender()
    {
        return [this](EControl control, int dataByte) { Send(control, dataByte); };
    }

    CInstanceMidiConfig mConfiguration;
    CVst3Instance mInstance;
    std::map<EControl, Vst::ParamID> mHelpers;
    std::map<EControl, Vst::ParamID> mIds;
};

// Turns and pushes in order, each row naming the preset it must load: a
// name seen before is that preset again, a new name a preset none of the
// earlier rows loaded. Back one from the preset after the first is the
// first again; two on and one back is the one after the first.
TEST(ProductKeyboardBrowsing, TheEncoderMovesFromThePresetPlayingAndThePushLoadsThePresetReached)
{
    CKeyboardBrowsing keyboard;
    const std::string first = keyboard.Playing().mName;
    ASSERT_FALSE(first.empty()) << "the state names no preset";
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";

    const struct
    {
        int mSteps;
        const char* mLoads;
    } rows[] = {{-1, "first"}, {2, "third"}, {-1, "second"}, {1, "third"}, {-2, "first"}};
    std::map<std::string, std::string> names = {{"first", first}, {"second", keyboard.Playing().mName}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.mSteps) + " steps, then the push");
        const std::string before = keyboard.Playing().mName;
        keyboard.Turn(EControl::kPresetEncoder, row.mSteps);
        EXPECT_EQ(keyboard.Playing().mName, before) << "the turn alone loaded a preset";
        keyboard.Press(EControl::kPresetPush);
        const std::string loaded = keyboard.Playing().mName;
        const auto known = names.find(row.mLoads);
        if (known != names.end())
        {
            EXPECT_EQ(loaded, known->second);
            continue;
        }
        for (const auto& [label, name] : names)
            EXPECT_NE(loaded, name) << "the push loaded the " << label << " preset again";
        names[row.mLoads] = loaded;
    }
}

// The filter encoder's first turn and its push choose the first type; a
// second turn and push inside it, one of that type's subtypes. The preset
// encoder then loads every preset of that type (or subtype) the unfiltered
// results hold, and none other; once the filters are cleared it reaches
// the others again.
TEST(ProductKeyboardBrowsing, AFilterChosenOnTheKeyboardKeepsThePresetEncoderWithinIt)
{
    CKeyboardBrowsing keyboard;
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
    const std::vector<SPreset> all = keyboard.StepThroughAll();
    std::set<std::string> types;
    for (const SPreset& preset : all)
        types.insert(preset.mType);
    ASSERT_GT(types.size(), 1u) << "the presets are all of one type";

    const struct
    {
        const char* mName;
        int mLevels;
    } rows[] = {{"a type", 1}, {"a subtype", 2}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        for (int level = 0; level < row.mLevels; ++level)
        {
            keyboard.Turn(EControl::kFilterEncoder, 1);
            keyboard.Press(EControl::kFilterPush);
        }
        keyboard.Press(EControl::kPresetMode);
        const std::vector<SPreset> filtered = keyboard.StepThroughAll();
        ASSERT_FALSE(filtered.empty());
        const SPreset& chosen = filtered.front();
        std::set<std::string> expected;
        for (const SPreset& preset : all)
            if (preset.mType == chosen.mType && (row.mLevels == 1 || preset.mSubtype == chosen.mSubtype))
                expected.insert(preset.mName);
        std::set<std::string> reached;
        for (const SPreset& preset : filtered)
            reached.insert(preset.mName);
        EXPECT_EQ(reached, expected) << "type " << chosen.mType << ", subtype " << chosen.mSubtype;
        EXPECT_LT(reached.size(), all.size()) << "the filter narrowed nothing";

        keyboard.Press(EControl::kClearFilters);
        std::set<std::string> afterClearing;
        for (size_t i = 0; i <= expected.size(); ++i)
            afterClearing.insert(keyboard.Step(1).mName);
        EXPECT_FALSE(
            std::includes(expected.begin(), expected.end(), afterClearing.begin(), afterClearing.end()))
            << "with the filters cleared the encoder still stays within " << chosen.mType;
    }
}

// The next and previous buttons load the neighbouring preset at once, each
// press one step from the preset playing, and the preset encoder turned on
// or back reaches the presets they load; a turn of the timed encoder loads
// the preset it reached once it has rested for a while.
TEST(ProductKeyboardBrowsing, TheNextAndPreviousButtonsAndTheTimedEncoderLoadTheNeighbouringPresets)
{
    CKeyboardBrowsing keyboard;
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
    const std::string first = keyboard.Playing().mName;
    keyboard.Press(EControl::kNext);
    const std::string second = keyboard.Playing().mName;
    EXPECT_NE(second, first) << "the next button loaded nothing";
    keyboard.Press(EControl::kNext);
    const std::string third = keyboard.Playing().mName;
    EXPECT_NE(third, second) << "the second press of the next button loaded nothing";
    EXPECT_NE(third, first);
    keyboard.Press(EControl::kPrevious);
    EXPECT_EQ(keyboard.Playing().mName, second) << "the previous button";
    keyboard.Press(EControl::kPrevious);
    EXPECT_EQ(keyboard.Playing().mName, first) << "the previous button, again";

    // The encoder turns the way the buttons step.
    EXPECT_EQ(keyboard.Step(1).mName, second) << "a turn on loaded another preset than the next button";
    EXPECT_EQ(keyboard.Step(-1).mName, first) << "a turn back loaded another preset than the previous button";

    keyboard.Turn(EControl::kTimedEncoder, 1);
    EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return keyboard.Playing().mName == second; }))
        << "the timed encoder's turn from " << first << " loaded " << keyboard.Playing().mName;
}

// The keyboard's further filter controls, each row on a fresh instance: a
// row's gestures in order, then the presets the preset encoder reaches
// from the preset playing. "The first type" is what the filter encoder's
// first turn and its push choose on an instance of its own; "all" is
// every preset the unfiltered results hold. The category button stands
// on the types level, on the type applied (else the first); Browse Back
// leaves a subtype for its type and a type for all the presets, the type
// it stood on pushed again; a backward turn past the subtypes' first
// entry leaves the type too; a backward turn on the first type ends the
// navigation and keeps what was applied. The multi-filter switch, a filter
// snapshot (an odd step of its control; an even one is no press) and the
// request to send the values to the keyboard choose no filter and load
// nothing, and leave a type chosen before as it was; the switch, refused,
// springs back. The two active-filter buttons held together, in either
// order, change no filter and load nothing: the preset encoder browses
// as before once the preset button is pressed again.
TEST(ProductKeyboardBrowsing, TheFurtherFilterControlsChooseOrLeaveAFilterAsTheEncoderAndPushDo)
{
    std::set<std::string> all;
    std::set<std::string> firstType;
    {
        CKeyboardBrowsing keyboard;
        ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
        for (const SPreset& preset : keyboard.StepThroughAll())
            all.insert(preset.mName);
        keyboard.Turn(EControl::kFilterEncoder, 1);
        keyboard.Press(EControl::kFilterPush);
        firstType = keyboard.Reached();
        ASSERT_FALSE(firstType.empty());
        ASSERT_LT(firstType.size(), all.size()) << "the first type narrowed nothing";
    }

    enum class EReaches
    {
        kAll,
        kFirstType,
    };
    // A control moved: an encoder turned by `mAmount` detents, a button
    // pressed and released, or a control's controller sent `mAmount` once
    // (a button held down with 127, let go with 0).
    enum class EMove
    {
        kTurn,
        kPress,
        kSend,
    };
    struct SGesture
    {
        EControl mControl;
        EMove mMove;
        int mAmount;
    };
    const SGesture firstTypeChosen[] = {{EControl::kFilterEncoder, EMove::kTurn, 1},
                                        {EControl::kFilterPush, EMove::kPress, 0}};
    const auto afterFirstType = [&](std::vector<SGesture> gestures)
    {
        gestures.insert(gestures.begin(), std::begin(firstTypeChosen), std::end(firstTypeChosen));
        return gestures;
    };
    const std::vector<SGesture> bothActiveFilterButtons = {{EControl::kPresetMode, EMove::kSend, 127},
                                                           {EControl::kFilterCategory, EMove::kSend, 127},
                                                           {EControl::kFilterCategory, EMove::kSend, 0},
                                                           {EControl::kPresetMode, EMove::kSend, 0}};
    const std::vector<SGesture> bothActiveFilterButtonsCategoryFirst = {
        {EControl::kFilterCategory, EMove::kSend, 127},
        {EControl::kPresetMode, EMove::kSend, 127},
        {EControl::kPresetMode, EMove::kSend, 0},
        {EControl::kFilterCategory, EMove::kSend, 0}};
    const struct
    {
        const char* mName;
        std::vector<SGesture> mGestures;
        EReaches mReaches;
        bool mLoadsNothing;
    } rows[] = {
        {"the category button, then the filter push",
         {{EControl::kFilterCategory, EMove::kPress, 0}, {EControl::kFilterPush, EMove::kPress, 0}},
         EReaches::kFirstType,
         false},
        {"a type chosen, then the filter encoder turned back past the first subtype",
         afterFirstType({{EControl::kFilterEncoder, EMove::kTurn, -1}}), EReaches::kAll, false},
        {"a subtype chosen, then Browse Back",
         afterFirstType({{EControl::kFilterEncoder, EMove::kTurn, 1},
                         {EControl::kFilterPush, EMove::kPress, 0},
                         {EControl::kBrowseBack, EMove::kPress, 0}}),
         EReaches::kFirstType, false},
        {"a type chosen, Browse Back, then the filter push",
         afterFirstType(
             {{EControl::kBrowseBack, EMove::kPress, 0}, {EControl::kFilterPush, EMove::kPress, 0}}),
         EReaches::kFirstType, false},
        {"a type chosen, the category button, then a turn back on the first type",
         afterFirstType(
             {{EControl::kFilterCategory, EMove::kPress, 0}, {EControl::kFilterEncoder, EMove::kTurn, -1}}),
         EReaches::kFirstType, false},
        {"the multi-filter switch", {{EControl::kMultiFilter, EMove::kSend, 127}}, EReaches::kAll, true},
        {"the first filter snapshot", {{EControl::kFilterSnapshot, EMove::kSend, 1}}, EReaches::kAll, true},
        {"the second filter snapshot, a type chosen before",
         afterFirstType({{EControl::kFilterSnapshot, EMove::kSend, 3}}), EReaches::kFirstType, false},
        {"an even step of the snapshot control, a type chosen before",
         afterFirstType({{EControl::kFilterSnapshot, EMove::kSend, 2}}), EReaches::kFirstType, false},
        {"the request to send the values to the keyboard",
         {{EControl::kSendValues, EMove::kPress, 0}},
         EReaches::kAll,
         true},
        {"both active-filter buttons, the preset button held first", bothActiveFilterButtons, EReaches::kAll,
         true},
        {"both active-filter buttons, the category button held first", bothActiveFilterButtonsCategoryFirst,
         EReaches::kAll, true},
        {"both active-filter buttons, a type chosen before", afterFirstType(bothActiveFilterButtons),
         EReaches::kFirstType, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        CKeyboardBrowsing keyboard;
        ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
        const std::string before = keyboard.Playing().mName;
        for (const SGesture& gesture : row.mGestures)
        {
            switch (gesture.mMove)
            {
            case EMove::kTurn:
                keyboard.Turn(gesture.mControl, gesture.mAmount);
                break;
            case EMove::kPress:
                keyboard.Press(gesture.mControl);
                break;
            case EMove::kSend:
                keyboard.Send(gesture.mControl, gesture.mAmount);
                break;
            }
        }
        if (row.mLoadsNothing)
        {
            EXPECT_EQ(keyboard.Playing().mName, before) << "the control loaded a preset";
        }
        if (row.mGestures.front().mControl == EControl::kMultiFilter)
        {
            EXPECT_EQ(keyboard.ValueOf(EControl::kMultiFilter), 0.0) << "the refused switch stayed on";
        }
        EXPECT_EQ(keyboard.Reached(), row.mReaches == EReaches::kAll ? all : firstType);
    }
}

// The preset push held longer than a second likes the preset playing, and
// held so again unlikes it; a brief push, or a hold while the filter
// encoder browses, likes nothing.
// The state the host keeps holds the mark; the preset playing stays.
TEST(ProductKeyboardBrowsing, ThePresetPushHeldPastASecondLikesThePresetPlaying)
{
    CKeyboardBrowsing keyboard;
    ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
    const std::string playing = keyboard.Playing().mName;
    ASSERT_FALSE(LikedIn(keyboard.State())) << "a preset just loaded is liked";

    const struct
    {
        const char* mName;
        bool mHeld;
        bool mFilterBrowsing;
        bool mLiked;
    } rows[] = {
        {"pushed briefly", false, false, false},
        {"held while the filters are browsed", true, true, false},
        {"held", true, false, true},
        {"held again", true, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        if (row.mFilterBrowsing)
            keyboard.Press(EControl::kFilterCategory);
        if (row.mHeld)
            keyboard.Hold(EControl::kPresetPush);
        else
            keyboard.Press(EControl::kPresetPush);
        if (row.mFilterBrowsing)
            keyboard.Press(EControl::kPresetMode);
        EXPECT_EQ(LikedIn(keyboard.State()), row.mLiked);
        EXPECT_EQ(keyboard.Playing().mName, playing);
    }
}

// A like from the held preset push stays with the preset until the push
// held again unlikes it: through the next brief push, which loads the
// preset again, another preset loaded and this one again, the host's
// state set in the instance it opens for a saved project, and in a second
// instance that steps to the preset on its own. Each row likes the preset
// playing, checks the like after what follows, then unlikes it and checks
// the unlike the same way (the other way round for a preset found liked).
TEST(ProductKeyboardBrowsing, ALikeFromTheHeldPresetPushLastsUntilItIsHeldAgain)
{
    // What follows the like; the state it returns holds the preset to check.
    using FFollowUp = std::function<std::vector<char>(CKeyboardBrowsing&)>;
    const struct
    {
        const char* mName;
        FFollowUp mFollowUp;
    } rows[] = {
        {"the next brief push",
         [](CKeyboardBrowsing& keyboard)
         {
             keyboard.Press(EControl::kPresetPush);
             return keyboard.State();
         }},
        {"another preset loaded and this one again",
         [](CKeyboardBrowsing& keyboard)
         {
             keyboard.Step(1);
             keyboard.Step(-1);
             return keyboard.State();
         }},
        {"the host's state set in another instance",
         [](CKeyboardBrowsing& keyboard)
         {
             CKeyboardBrowsing reopened;
             reopened.SetState(keyboard.State());
             return reopened.State();
         }},
        {"a second instance stepping to the preset",
         [](CKeyboardBrowsing&)
         {
             CKeyboardBrowsing second;
             EXPECT_TRUE(second.StepOnceResultsAreIn()) << "the second instance's keyboard loaded nothing";
             return second.State();
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        CKeyboardBrowsing keyboard;
        ASSERT_TRUE(keyboard.StepOnceResultsAreIn()) << "the encoder and the push never loaded a preset";
        const std::string liked = keyboard.Playing().mName;
        // Liked first, unless an earlier case left the preset liked.
        const bool first = !LikedIn(keyboard.State());
        for (const bool like : {first, !first})
        {
            SCOPED_TRACE(like ? "liked" : "unliked");
            keyboard.Hold(EControl::kPresetPush);
            if (LikedIn(keyboard.State()) != like)
            {
                ADD_FAILURE() << "the held push left the preset " << (like ? "unliked" : "liked");
                break;
            }
            const std::vector<char> after = row.mFollowUp(keyboard);
            EXPECT_EQ(PresetOf(after).mName, liked) << "what followed loaded another preset";
            EXPECT_EQ(LikedIn(after), like);
            EXPECT_EQ(LikedIn(keyboard.State()), like) << "in the instance that held the push";
        }
    }
}

// Two instances of a session, each with the keyboard's controls assigned:
// each steps from the preset it plays itself, and a step in one loads
// nothing in the other.
TEST(ProductKeyboardBrowsing, TwoInstancesEachStepFromThePresetTheyPlay)
{
    CKeyboardBrowsing left;
    CKeyboardBrowsing right;
    const std::string first = left.Playing().mName;
    ASSERT_EQ(right.Playing().mName, first) << "two fresh instances play different presets";
    ASSERT_TRUE(left.StepOnceResultsAreIn()) << "the first instance's keyboard never loaded a preset";
    ASSERT_TRUE(right.StepOnceResultsAreIn()) << "the second instance's keyboard never loaded a preset";
    const std::string second = left.Playing().mName;
    ASSERT_EQ(right.Playing().mName, second);

    const std::string fourth = left.Step(2).mName;
    EXPECT_NE(fourth, second);
    EXPECT_NE(fourth, first);
    EXPECT_EQ(right.Playing().mName, second) << "the first instance's step loaded a preset in the second";
    EXPECT_EQ(right.Step(-1).mName, first) << "the second instance stepped from another preset than its own";
    EXPECT_EQ(left.Playing().mName, fourth) << "the second instance's step loaded a preset in the first";
    EXPECT_EQ(left.Step(-1).mName, right.Step(2).mName)
        << "one step back from the fourth preset and two on from the first differ";
}

} // namespace
