/*
 * Gives tests a controller whose parameters come from tables built in code. Constructing a
 * FixtureController fills the shared tables of instrument 0 on first use, and its LoadContents
 * reports success without reading a file. ControllerHandle carries one such object from creation
 * to release, and the free functions pass its state and data as strings. The ids are the positions
 * at which the fill adds its descriptors, so a change to that order must be matched in the
 * constants.
 */
#pragma once

// A plug-in object over a small instrument of our own, described in code so
// that the tests do not depend on the product's contents file: a few
// host-visible values, a list, the 2080 MIDI CC helpers, and internal
// parameters including reserved ones and a data parameter.

#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include "tests/support/TempRoot.h"

#include "public.sdk/source/common/memorystream.h"

#include <string>
#include <utility>
#include <vector>

namespace Velkaro::Testing
{

struct FixtureIds
{
    static constexpr uint32_t kVolume = 0;
    static constexpr uint32_t kCutoff = 1;
    static constexpr uint32_t kWave = 2;
    static constexpr uint32_t kNotInState = 3;
    // Helper i has id 4 + i, so the run ends at 2083, and the hardware test moves CC 7 through
    // kFirstHelper + 7.
    static constexpr uint32_t kFirstHelper = 4;
    // Internal parameters count from 0 again with the top bit set: SamplePath, the fourth one
    // added, is 0x80000003.
    static constexpr uint32_t kInternal = 0x80000000u;
    static constexpr uint32_t kCpu = kInternal | 0;
    static constexpr uint32_t kSlotActive1 = kInternal | 1;
    static constexpr uint32_t kSlotActive2 = kInternal | 2;
    static constexpr uint32_t kSamplePath = kInternal | 3;
    static constexpr uint32_t kFixedData = kInternal | 4;
    static constexpr uint32_t kMidiChannel = kInternal | 5;
    // The reserved settings follow (256 key entries and 26 more).
    // The hardware controller choice and its filter mode come last.
    static constexpr uint32_t kMidiController = kInternal | 288;
    static constexpr uint32_t kHardwareFilterMode = kInternal | 289;
    static constexpr uint32_t kHardwareDisplay = kInternal | 290;
    static constexpr uint32_t kMapControllerTab = kInternal | 291;
    static constexpr uint32_t kFirstPlayableNote = kInternal | 292;
    // One past the last internal entry, 292, so it names no parameter; adding an internal
    // descriptor means moving it up.
    static constexpr uint32_t kNoInternal = kInternal | 293;
};

// Fills the process-wide tables of instrument 0 once; every controller of the
// test program maps its slot 0 onto them.
inline void FillFixtureInstrument()
{
    using WrapperLib::ParamDescriptor;
    // A local static is initialised once, even when several threads arrive together; a second run
    // would add all the descriptors again.
    static const bool filled = []
    {
        auto& tables = CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0);
        const auto visible = [&tables](const std::string& name, float value, bool inState)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = WrapperLib::ParamValue(value);
            d.mSavedInState = inState ? 1 : 0;
            tables.AddVstDescriptor(d, false);
        };
        visible("Volume", 0.8f, true);
        visible("Cutoff", 0.5f, true);
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = "Wave";
            d.mIsList = true;
            // The hardware test relies on there being four names: it describes two items for Wave
            // and expects the error to set 2 against 4.
            d.CreateItemList(tables).mItemNames = {"Saw", "Square", "Triangle", "Noise"};
            d.mDefaultValue = WrapperLib::ParamValue(0.0f);
            tables.AddVstDescriptor(d, false);
        }
        // This is the kNotInState entry, id 3: visible to the host but left out of the saved
        // state.
        visible("Meter", 0.0f, false);
        for (uint32_t i = 0; i < 2080; ++i)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = "MIDI CC helper " + std::to_string(i);
            d.mDefaultValue = WrapperLib::ParamValue(0.0f);
            d.mSavedInState = 0;
            tables.AddVstDescriptor(d, true);
        }
        // Unlike the setting helper further down, this leaves mSavedInPreset as the descriptor has
        // it by default.
        const auto internal =
            [&tables](const std::string& name, WrapperLib::ParamValue value, bool inState, bool variable)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = value;
            d.mSavedInState = inState ? 1 : 0;
            d.mVariableSize = variable ? 1 : 0;
            tables.AddInternalDescriptor(d);
        };
        internal("CPU", WrapperLib::ParamValue(0.0f), false, false);
        internal("SlotActive1", WrapperLib::ParamValue(0.0f), false, false);
        internal("SlotActive2", WrapperLib::ParamValue(0.0f), false, false);
        // The length travels beside the bytes: 8 covers init.wav without its terminator.
        internal("SamplePath", WrapperLib::ParamValue("init.wav", 8), true, true);
        internal("FixedData", WrapperLib::ParamValue("abcd", 4), true, false);
        internal("MIDI Channel", WrapperLib::ParamValue(0.0f), true, false);
        // The reserved settings the plug-in object reacts to, after every
        // entry above so their ids stay; none is stored anywhere.
        const auto setting = [&tables](const std::string& name, std::vector<std::string> items)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = WrapperLib::ParamValue(0.0f);
            d.mSavedInState = 0;
            d.mSavedInPreset = 0;
            // With no names, the entry gets no item list and mIsList keeps its default.
            if (!items.empty())
            {
                d.mIsList = true;
                d.CreateItemList(tables).mItemNames = std::move(items);
            }
            tables.AddInternalDescriptor(d);
        };
        // The runs follow one another, not interleaved: KeyboardNote1 is internal entry 6,
        // NoteColor1 is 134 and NoteColor128 is 261.
        for (const char* run : {"KeyboardNote", "NoteColor"})
            for (int n = 1; n <= 128; ++n)
                setting(run + std::to_string(n), {});
        // These 21 names take internal entries 262 to 282, and the five settings after them 283 to
        // 287, which puts MIDI Controller at 288.
        for (const char* name : {"ControllerTabSelect1",
                                 "ControllerTabSelect2",
                                 "ControllerTabSelect3",
                                 "LatencyUpdated",
                                 "Split Mode",
                                 "Split Point",
                                 "Bass On/Off",
                                 "Grey Keys",
                                 "Lower Split",
                                 "Upper Split",
                                 "MIDI Mode",
                                 "Slot1_LowNote",
                                 "Slot1_HighNote",
                                 "Slot2_LowNote",
                                 "Slot2_HighNote",
                                 "MapAssignModeOn",
                                 "MPE_Enabled",
                                 "Mono",
                                 "MonoInput",
                                 "MonoOutput",
                                 "TextToSpeech"})
            setting(name, {});
        setting("CurrentMapAssignTargetParamId", {});
        setting("FrameLimiter", {"1", "30", "60", "120"});
        setting("MIDITakeOverMode", {"Jump", "Pickup", "Scale", "Relative"});
        setting("MIDI Assign", {"Off", "On"});
        setting("Slot1_TransposeOctave", {"-2", "-1", "0", "+1", "+2"});
        // Three items spread over 0 to 1, so the hardware tests choose KB with 0.5 and Other with
        // 1.
        setting("MIDI Controller", {"", "KB", "Other"});
        setting("Hardware MyrvanMk2 Filter Mode", {"Category", "Preset"});
        // The controller keyboard's display text, 32 bytes.
        const std::string blank(32, '\0');
        // The size must be given explicitly, since text made of zero bytes would otherwise measure
        // as empty.
        internal("Hardware Display", WrapperLib::ParamValue(blank.data(), blank.size()), false, false);
        // The tab the mapping editor shows.
        setting("MapControllerTab", {"Main", "Part 1", "Part 2"});
        // A list whose contents file gave it no items.
        setting("FirstPlayableNote", {});
        return true;
    }();
    (void)filled;
}

class FixtureController final : public WrapperLib::BaseController
{
public:
    // The fill runs after the base constructor but before a caller can reach initialize.
    FixtureController() { FillFixtureInstrument(); }

protected:
    bool LoadContents() override { return true; }
};

// Owns one reference; initialises on request, terminates when still
// initialised, then releases.
struct ControllerHandle
{
    FixtureController* controller = new FixtureController();

    ControllerHandle() = default;
    // Passing false leaves the object uninitialised, as the default constructor does, for tests
    // that call initialize themselves.
    explicit ControllerHandle(bool initialise)
    {
        if (initialise)
            controller->initialize(nullptr);
    }
    ~ControllerHandle()
    {
        // A test may have ended the instance itself, as the display refresh test does, so
        // terminate is not called a second time.
        if (controller->IsInitialized())
            controller->terminate();
        controller->release();
    }
    // A copy would release the same single reference twice.
    ControllerHandle(const ControllerHandle&) = delete;
    ControllerHandle& operator=(const ControllerHandle&) = delete;

    FixtureController* operator->() const { return controller; }
};

// A failed save and an empty state both come back as an empty string. Building from pointer and
// size keeps zero bytes inside the state.
inline std::string StateOf(WrapperLib::BaseController& controller)
{
    Steinberg::MemoryStream stream;
    if (controller.getComponentSideState(&stream) != Steinberg::kResultOk)
        return {};
    return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
}

inline Steinberg::tresult SetStateFrom(WrapperLib::BaseController& controller, const std::string& bytes)
{
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
    // Writing leaves the position at the end, so without going back to the start the controller
    // would find nothing to read.
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return controller.setComponentSideState(&stream);
}

// Returns a copy of the bytes, cut by size and not at the first zero, so a blank Hardware Display
// can come back as 32 zero bytes. A null pointer gives an empty string.
inline std::string DataOf(WrapperLib::BaseController& controller, uint32_t id)
{
    uint32_t size = 0;
    const void* data = nullptr;
    controller.GetParamData(id, &size, &data);
    return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
}

} // namespace Velkaro::Testing
