// The parameters a contents read adds by itself, and the checks of the
// parameters every main contents file must declare.
#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/HostKind.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

#include <array>
#include <utility>

namespace Velkaro::WrapperLib
{

namespace
{

template <typename... Args> void LogReserved(int level, const Args&... args)
{
    GetLogger().Log("description", level, args...);
}

// Pairs a parameter name with the controller number it answers to. Numbers from 0 to 127 are MIDI
// controller numbers; 128 and 129 lie past that range and are the VST3 numbers for aftertouch and
// pitch bend.
struct ReservedController
{
    const char* mName;
    int32_t mController;
};

// The count in the type has to follow the rows. A row too many does not compile, while a row too
// few compiles and leaves a last entry with a null name and controller 0, which
// AddReservedVstParameters would register like the others.
constexpr std::array<ReservedController, 14> kReservedControllers = {{
    {"VST3_PitchBend", 129},
    {"VST3_AfterTouch", 128},
    {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66},
    {"VST3_CtrlSoftPedalOnOff", 67},
    {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},
    {"VST3_CtrlBreath", 2},
    {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},
    {"VST3_CtrlOmniModeOff", 124},
    {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126},
    {"VST3_CtrlPolyModeOn", 127},
}};

// One row per parameter that AddReservedVstParameters turns into a read-only descriptor. Only what
// differs between the rows is held here; the flags they share are set in that loop.
struct NavigationParam
{
    const char* mName;
    const char* mDisplayName; // null: the name
    float mDefault;
    bool mMidiAssignable;
};

// As with kReservedControllers, the count must match the rows: a missing row would leave a null
// mName, and building a std::string from null is undefined.
constexpr std::array<NavigationParam, 16> kNavigationParams = {{
    {"Select Preset Timeout", nullptr, 0.5f, false},
    {"Browse Preset", "Navigate through presets", 0.5f, true},
    {"Validate Preset", "Select Preset", 0.5f, true},
    {"Browse Filter", "Navigate through filters", 0.5f, true},
    {"Validate Filter", "Add/Remove selected filter", 0.5f, true},
    {"Select Multi Filter", nullptr, 0.5f, false},
    {"Clear Filters", nullptr, 0.5f, false},
    {"Active Filter Preset", nullptr, 0.5f, false},
    {"Active Filter Category", nullptr, 0.5f, false},
    {"Browse Back", nullptr, 0.5f, false},
    {"SendValuesToMIDIController", nullptr, 0.5f, false},
    {"Previous Preset", nullptr, 0.0f, true},
    {"Next Preset", nullptr, 0.0f, true},
    {"Select MyrvanMk2 Filter", nullptr, 0.0f, false},
    {"Oct Minus", nullptr, 0.0f, false},
    {"Oct Plus", nullptr, 0.0f, false},
}};

// The settings every reserved and automatic parameter starts from.
ParamDescriptor ReservedDescriptor(const std::string& name, float defaultValue)
{
    // Only the name and the default are set. Everything else keeps what ParamDescriptor starts
    // with, so callers must state each flag they depend on.
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDefaultValue.SetFloat(defaultValue);
    return descriptor;
}

void ReservedNotStored(ParamDescriptor& descriptor)
{
    // Clears both kinds of storage, so the value is kept neither with the instance nor with a
    // sound. The preference file has its own flag, which is left alone.
    descriptor.mSavedInState = 0;
    descriptor.mSavedInPreset = 0;
}

// The channels' expression plays on in the instance: its state keeps it, so
// that an instance restored from the state plays and reads as this one. A
// preset is a sound and carries none.
void ReservedStateOnly(ParamDescriptor& descriptor)
{
    descriptor.mSavedInState = 1;
    descriptor.mSavedInPreset = 0;
}

void ReservedNoEngine(ParamDescriptor& descriptor)
{
    descriptor.mShouldBeSentToEngine = false;
}

// Routes the parameter to the main processor under the parameter's own name. mName must be final
// before this call, because it is copied here and a later rename would not reach
// mProcessorParamName.
void ReservedEngine(ParamDescriptor& descriptor, const ProcessorDescriptor& main)
{
    descriptor.mShouldBeSentToEngine = true;
    descriptor.mProcessorIndex = main.mIndex;
    descriptor.mProcessorParamName = descriptor.mName;
}

// Marks the descriptor as a list and hands back the list to fill. Callers add all items before
// they move the descriptor into the helper.
ItemList& ReservedList(ParamDescriptor& descriptor, ParameterDescriptors& tables)
{
    descriptor.mIsList = true;
    return descriptor.CreateItemList(tables);
}

void ReservedAddItem(ItemList& list, std::string name)
{
    // The value is the list size before the name goes in, so items count from 0: the first gets 0,
    // the second 1. Pushing the name first would shift every value up by one.
    list.mProcessorValues.push_back(static_cast<int32_t>(list.mItemNames.size()));
    list.mItemNames.push_back(std::move(name));
}

} // namespace

// Builds the program change parameter for one n, for example VST_ProgramChange0 for n = 0. It has
// no items yet; AddReservedVstParameters adds the 128 programs. All of them share unit 1, and none
// is stored or sent to the engine.
ParamDescriptor ContentLoader::MakeProgramChangeDescriptor(int n)
{
    ParamDescriptor descriptor = ReservedDescriptor("VST_ProgramChange" + std::to_string(n), 0.0f);
    descriptor.mVstFlags = ParamDescriptor::kVstIsProgramChange;
    descriptor.mVstUnitId = 1;
    ReservedNoEngine(descriptor);
    ReservedNotStored(descriptor);
    descriptor.mIgnoreOnLoad = 1;
    descriptor.mMidiAssignable = 0;
    return descriptor;
}

// Adds the fixed host-facing parameters in a set order: controllers, program changes, navigation,
// MPE and, for a main instrument, the controller helpers. ProcessorDescriptors must already hold
// the processor named by mMainProcessorName, since the MPE parameters are bound to its index.
void ContentLoader::AddReservedVstParameters(ParametersParsingHelper& helper)
{
    ParameterDescriptors& tables = helper.GetTarget();
    for (const ReservedController& controller : kReservedControllers)
        tables.AddReservedMidiControllerParam(controller.mName, controller.mController);

    LogReserved(CLog::Info, "[XML] Init Vst Reserved parameters.");

    // Sixteen lists of 128 items each. The items are named "0" to "127" and ReservedAddItem
    // numbers them from 0, so name and processor value agree: item "5" has value 5.
    for (int n = 0; n < 16; ++n)
    {
        ParamDescriptor descriptor = MakeProgramChangeDescriptor(n);
        ItemList& list = ReservedList(descriptor, tables);
        for (int item = 0; item < 128; ++item)
            ReservedAddItem(list, std::to_string(item));
        helper.AddDescriptor(std::move(descriptor), false);
    }

    for (const NavigationParam& row : kNavigationParams)
    {
        ParamDescriptor descriptor = ReservedDescriptor(row.mName, row.mDefault);
        // Lookups go by mName, so a friendlier text belongs here only. "Validate Preset" keeps
        // that name but is shown as "Select Preset"; a null display name falls back to the name
        // itself.
        descriptor.mDisplayName = row.mDisplayName != nullptr ? row.mDisplayName : row.mName;
        descriptor.mVstFlags = ParamDescriptor::kVstIsReadOnly;
        ReservedNoEngine(descriptor);
        ReservedNotStored(descriptor);
        descriptor.mIgnoreOnLoad = 1;
        descriptor.mMidiAssignable = row.mMidiAssignable ? 1 : 0;
        helper.AddDescriptor(std::move(descriptor), false);
    }

    const ProcessorDescriptor& main =
        CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(mMainProcessorName);
    // A result with an empty name is how a failed lookup shows. It has to be caught before the MPE
    // loop, which copies main.mIndex into each descriptor. The parameters added above are already
    // in the tables when this throws.
    if (main.mName.empty())
        ThrowCException("No main processor !", {ContentLoader::kSource});

    // Pitch bend rests in the middle; pressure and brightness rest at 0, or
    // a fresh instance would play every note with half aftertouch.
    struct MpeSeries
    {
        const char* mPrefix;
        int32_t mController;
        float mMin;
        // The default on the 0 to 1 scale, not in units of mMin. For pitch bend 0.5 is halfway,
        // which matches 0 in the range -1 to 1; for the other two 0 is the low end of 0 to 1.
        float mRest;
    };
    for (const MpeSeries series :
         {MpeSeries{"MPE_PitchBend_", 129, -1.0f, 0.5f}, MpeSeries{"MPE_Aftertouch_", 128, 0.0f, 0.0f},
          MpeSeries{"MPE_Brightness_", 74, 0.0f, 0.0f}})
    {
        // Channels count from 0 both in the name and in the controller registration, giving
        // MPE_PitchBend_0 to MPE_PitchBend_15. The controller helpers further down count channels
        // from 1 instead.
        for (int32_t channel = 0; channel < 16; ++channel)
        {
            ParamDescriptor descriptor =
                ReservedDescriptor(series.mPrefix + std::to_string(channel), series.mRest);
            descriptor.mVstFlags = ParamDescriptor::kVstIsHidden;
            ReservedEngine(descriptor, main);
            ReservedStateOnly(descriptor);
            descriptor.mIgnoreOnLoad = 1;
            descriptor.mMidiAssignable = 0;
            descriptor.mMapping.mMin = series.mMin;
            descriptor.mMapping.mMax = 1.0f;
            // The name is copied because the descriptor is moved away on the next line and its
            // mName can no longer be relied on when the controller is registered.
            const std::string name = descriptor.mName;
            helper.AddDescriptor(std::move(descriptor), false);
            tables.AddChannelMidiControllerParam(name, channel, series.mController);
        }
    }
    {
        // The single brightness parameter beside the sixteen per-channel ones. It uses the same
        // controller 74, but is registered with -1 in place of a channel from 0 to 15.
        ParamDescriptor descriptor = ReservedDescriptor("MPE_GlobalBrightness", 0.0f);
        descriptor.mVstFlags = ParamDescriptor::kVstIsHidden;
        ReservedEngine(descriptor, main);
        ReservedStateOnly(descriptor);
        descriptor.mIgnoreOnLoad = 1;
        descriptor.mMidiAssignable = 0;
        helper.AddDescriptor(std::move(descriptor), false);
        tables.AddChannelMidiControllerParam("MPE_GlobalBrightness", -1, 74);
    }
    // These two names already stand in kReservedControllers with the same numbers. Here they are
    // also entered in the channel table, under -1 like the global brightness.
    tables.AddChannelMidiControllerParam("VST3_PitchBend", -1, 129);
    tables.AddChannelMidiControllerParam("VST3_AfterTouch", -1, 128);

    if (IsMainInstrument())
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            // The bound of 130 takes in 128 and 129, so aftertouch and pitch bend get helpers as
            // well. Over 16 channels this makes 2080 parameters, named like "MIDI CC helper 74
            // [1]".
            for (int controller = 0; controller < 130; ++controller)
            {
                // A controller not moved yet reads 0, as the host sees it:
                // a state leaves it out.
                ParamDescriptor descriptor = ReservedDescriptor(
                    "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]",
                    0.0f);
                // A reset value of -1 lies outside the 0 to 1 range, so it differs from a
                // controller really standing at 0, which the default alone could not tell.
                descriptor.mResetValue = -1.0f;
                descriptor.mVstFlags = ParamDescriptor::kVstIsHidden;
                ReservedNoEngine(descriptor);
                // A controller's position is a host value like any other: an
                // instance restored from the state reads it as this one.
                ReservedStateOnly(descriptor);
                descriptor.mMidiAssignable = 0;
                helper.AddDescriptor(std::move(descriptor), true);
            }
        }
    }
    LogReserved(CLog::Info, "[XML] Init Vst Reserved parameters done.");
}

// Adds the parameters the wrapper needs for itself. The first five go through addUnlessDeclared
// and give way to a declaration of the same name; the later ones go straight to the helper without
// that lookup.
void ContentLoader::AddAutomaticInternalParameters(ParametersParsingHelper& helper)
{
    ParameterDescriptors& tables = helper.GetTarget();
    const ProcessorDescriptor& main =
        CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(mMainProcessorName);

    // The first five may still stand in older files: those keep their own.
    auto addUnlessDeclared = [&](ParamDescriptor&& descriptor)
    {
        // The test sees only what is in the tables by now, so file declarations must be read
        // before this method runs. A declared parameter wins as a whole: the descriptor built here
        // is dropped, flags and default included, with only a warning.
        if (tables.GetIdByName(descriptor.mName).has_value())
        {
            LogReserved(
                CLog::Warning, "Internal parameter ", descriptor.mName,
                " is automatically added on the ContentLoader - please remove it from the param xml file");
            return;
        }
        helper.AddDescriptor(std::move(descriptor), false);
    };
    // The common start: not MIDI assignable and not sent to the engine. A parameter the engine
    // needs must call ReservedEngine afterwards, as "GUI Visible" and "PolyLimiter" do.
    auto automatic = [](const std::string& name, float value)
    {
        ParamDescriptor descriptor = ReservedDescriptor(name, value);
        descriptor.mMidiAssignable = 0;
        ReservedNoEngine(descriptor);
        return descriptor;
    };
    // For values that report or steer the running session: they are not stored, and
    // mNotSetModified is set as well.
    auto notStoredNotModified = [](ParamDescriptor& descriptor)
    {
        ReservedNotStored(descriptor);
        descriptor.mNotSetModified = 1;
    };

    {
        ParamDescriptor descriptor = automatic("CPU", 0.0f);
        notStoredNotModified(descriptor);
        addUnlessDeclared(std::move(descriptor));
    }
    {
        // "All" takes value 0, so each later item's value equals its channel: "1" is 1 and "16" is
        // 16. An item put before or between them would break that match. The choice goes to the
        // preference file rather than to presets.
        ParamDescriptor descriptor = automatic("MIDI Channel", 0.0f);
        descriptor.mSavedInPreset = 0;
        descriptor.mSavedInPrefFile = 1;
        ItemList& list = ReservedList(descriptor, tables);
        ReservedAddItem(list, "All");
        for (int channel = 1; channel <= 16; ++channel)
            ReservedAddItem(list, std::to_string(channel));
        addUnlessDeclared(std::move(descriptor));
    }
    {
        ParamDescriptor descriptor = automatic("MIDI Assign", 0.0f);
        notStoredNotModified(descriptor);
        descriptor.mIgnoreOnLoad = 1;
        ItemList& list = ReservedList(descriptor, tables);
        ReservedAddItem(list, "Off");
        ReservedAddItem(list, "On");
        addUnlessDeclared(std::move(descriptor));
    }
    {
        ParamDescriptor descriptor = automatic("ParamIdMidiAssignmentChanged", 0.0f);
        // Replaces the float default that automatic set with a 24-byte data value, so this
        // parameter carries data and not a number.
        descriptor.mDefaultValue.SetData(nullptr, 24);
        notStoredNotModified(descriptor);
        descriptor.mIgnoreOnLoad = 1;
        addUnlessDeclared(std::move(descriptor));
    }
    {
        ParamDescriptor descriptor = automatic("CurrentParamIdSelectedForMidiCCAssignment", -1.0f);
        notStoredNotModified(descriptor);
        descriptor.mIgnoreOnLoad = 1;
        addUnlessDeclared(std::move(descriptor));
    }
    // Two series of 20, from __Mapped__0 to __HW_Mapped__19, 40 parameters in all. Their default
    // is the four bytes of the integer -1, not a float, so a reader must take it as int32_t. No
    // storage flag is touched, unlike most parameters around them.
    if (mBrimselParams)
    {
        const int32_t unmapped = -1;
        for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
        {
            for (int n = 0; n < 20; ++n)
            {
                ParamDescriptor descriptor = automatic(prefix + std::to_string(n), 0.0f);
                descriptor.mDefaultValue.SetData(&unmapped, sizeof unmapped);
                descriptor.mIsMappingParam = true;
                helper.AddDescriptor(std::move(descriptor), false);
            }
        }
    }
    {
        ParamDescriptor descriptor = automatic("MIDI Controller", 0.5f);
        ReservedNotStored(descriptor);
        descriptor.mIgnoreOnLoad = 1;
        descriptor.mVstFlags = ParamDescriptor::kVstIsReadOnly;
        ItemList& list = ReservedList(descriptor, tables);
        // mControllerNames must be filled before this point. "None" comes last, so its value is
        // the number of names: with three controllers it is 3, with none it is 0. Code that looks
        // for "None" cannot count on a fixed value.
        for (const std::string& controller : mControllerNames)
            ReservedAddItem(list, controller);
        ReservedAddItem(list, "None");
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("MidiControllerName", 0.0f);
        descriptor.mDefaultValue.SetData(nullptr, 32);
        // Only the preset flag is cleared; mSavedInState keeps its initial setting, which is why
        // ReservedNotStored is not used here.
        descriptor.mSavedInPreset = 0;
        descriptor.mNotSetModified = 1;
        descriptor.mVstFlags = ParamDescriptor::kVstIsReadOnly;
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("Hardware Display", 0.0f);
        descriptor.mDefaultValue.SetData(nullptr, 32);
        notStoredNotModified(descriptor);
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("Preview Mode", 0.0f);
        notStoredNotModified(descriptor);
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("Hardware MyrvanMk2 Filter Display", 0.0f);
        notStoredNotModified(descriptor);
        // "Off" is 0, and so button n has value n, up to "Btn9" with 9.
        ItemList& list = ReservedList(descriptor, tables);
        ReservedAddItem(list, "Off");
        for (int button = 1; button <= 9; ++button)
            ReservedAddItem(list, "Btn" + std::to_string(button));
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("Hardware MyrvanMk2 Filter Mode", 0.0f);
        notStoredNotModified(descriptor);
        ItemList& list = ReservedList(descriptor, tables);
        ReservedAddItem(list, "Category");
        ReservedAddItem(list, "Preset");
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("GUI Visible", 0.0f);
        notStoredNotModified(descriptor);
        // Has to follow automatic, which switched sending to the engine off; this turns it on
        // again and binds the parameter to the main processor.
        ReservedEngine(descriptor, main);
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("PluginHostType", 0.0f);
        notStoredNotModified(descriptor);
        // Sets just the processor-side name. ReservedEngine is not called, so
        // mShouldBeSentToEngine stays false and no processor index is assigned.
        descriptor.mProcessorParamName = descriptor.mName;
        ItemList& list = ReservedList(descriptor, tables);
        // One item per host the detector tells apart, in its order.
        for (std::int32_t kind = 0; kind <= kLargestHostKind; ++kind)
            ReservedAddItem(list, GetHostKindDisplayName(static_cast<HostKind>(kind)));
        helper.AddDescriptor(std::move(descriptor), false);
    }
    {
        ParamDescriptor descriptor = automatic("PolyLimiter", 0.0f);
        notStoredNotModified(descriptor);
        ReservedEngine(descriptor, main);
        ItemList& list = ReservedList(descriptor, tables);
        // "None" at 0 makes each value equal to its voice count: "8" is 8, and the last item is
        // 512, for 513 items in all.
        ReservedAddItem(list, "None");
        for (int voices = 1; voices <= 512; ++voices)
            ReservedAddItem(list, std::to_string(voices));
        helper.AddDescriptor(std::move(descriptor), false);
    }
}

// Checks the loaded parameters and also changes some of them, so it must run once the tables are
// filled. It returns false at the first failed check; changes made before that stay in place.
bool ContentLoader::CheckVelkaroMandatoryParameterDescriptors()
{
    ParameterDescriptors& tables = GetInstrumentParamDesc();
    // Overrides whatever the contents file declared for storage and loading, whichever parameter
    // is passed.
    auto notStoredIgnoredOnLoad = [&tables](uint32_t id)
    {
        ParamDescriptor& descriptor = tables.GetDescriptorForVelkaroMandatoryParameter(id);
        descriptor.mSavedInState = 0;
        descriptor.mSavedInPreset = 0;
        descriptor.mIgnoreOnLoad = 1;
    };

    // This parameter is optional: when it is absent, nothing is changed and the check goes on.
    if (const auto presetLoading = tables.GetIdByName("PresetLoading"))
        notStoredIgnoredOnLoad(*presetLoading);

    // A series must be 128 consecutive parameters named prefix1..prefix128.
    auto seriesComplete = [&tables](const std::string& prefix)
    {
        // The first member alone decides whether the series is in use. Without it the series
        // counts as not declared, which is allowed.
        const auto first = tables.GetIdByName(prefix + "1");
        if (!first)
            return true;
        for (uint32_t i = 0; i < 128; ++i)
        {
            // Ids must run on in the order of the names. If KeyboardNote1 has id 40, then i = 5
            // gives id 45, which must be KeyboardNote6. Validity is tested before GetDescriptor is
            // called, so the short-circuit order of the conditions matters.
            const uint32_t id = *first + i;
            // Never step from the host-visible into the internal list or past either.
            if ((id & ParameterDescriptors::kInternalBit) != (*first & ParameterDescriptors::kInternalBit) ||
                !tables.IsValidId(id) || tables.GetDescriptor(id).mName != prefix + std::to_string(i + 1))
                return false;
        }
        return true;
    };
    if (!seriesComplete("KeyboardNote"))
    {
        LogReserved(CLog::Error,
                    "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
                    "keyboard gui automatically");
        return false;
    }
    if (!seriesComplete("NoteColor"))
        return false;

    // Only a main instrument outside the framework's test host must have these two parameters;
    // elsewhere their absence is accepted and their flags stay as they are.
    if (IsMainInstrument() && !IsFrameworkTestHost())
    {
        for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
        {
            const auto id = tables.GetIdByName(name);
            if (!id)
            {
                LogReserved(CLog::Error, "[XML] Cannot find mandatory parameter ", name);
                return false;
            }
            // Both are momentary commands in MIDI, so a stored value must not be replayed when a
            // state or preset is loaded.
            notStoredIgnoredOnLoad(*id);
        }
    }
    return true;
}

} // namespace Velkaro::WrapperLib
