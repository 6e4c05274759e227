#pragma once
// A host passing a controller keyboard's browsing controls on to an instance
// of the bundle: the configuration assigning every control, the host's
// parameters for the keyboard's controllers, and the preset the host's state
// then holds.
#include "BundleHost.h"
#include "ParameterTitles.h"

#include "tests/support/KeyboardBrowsingControls.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::PluginChecks
{

// The configuration's assignments of every control, to the host parameters
// a first instance lists under their titles.
inline std::string KeyboardAssignmentsOfTheBundle()
{
    CVst3Instance probe;
    return Testing::KeyboardAssignments([&](const char* title) { return IdOfTitle(probe, title); });
}

// The host's parameter for each control's controller, as the instance's
// MIDI mapping names it.
inline std::map<Testing::EControl, Steinberg::Vst::ParamID> KeyboardHelpers(CVst3Instance& instance)
{
    std::map<Testing::EControl, Steinberg::Vst::ParamID> helpers;
    Steinberg::FUnknownPtr<Steinberg::Vst::IMidiMapping> mapping(instance.Controller());
    for (const Testing::SControl& control : Testing::kControls)
    {
        Steinberg::Vst::ParamID helper = Steinberg::Vst::kNoParamId;
        EXPECT_TRUE(mapping && mapping->getMidiControllerAssignment(0, 0, control.mController, helper) ==
                                   Steinberg::kResultOk)
            << "the host finds no parameter for the controller of " << control.mTitle;
        helpers[control.mControl] = helper;
    }
    return helpers;
}

// A preset as the host's state holds it: its name, the first text of the
// preset's identity after the archive's header, and its type and subtype
// among the identity's attributes.
struct SPreset
{
    std::string mName;
    std::string mType;
    std::string mSubtype;
};

inline std::string LengthPrefixedText(std::istream& in)
{
    std::size_t length = 0;
    if (!(in >> length))
        return {};
    in.get();
    std::string text(length, '\0');
    in.read(text.data(), static_cast<std::streamsize>(length));
    return in ? text : std::string();
}

inline std::string AttributeOf(const std::string& state, const std::string& key)
{
    const std::string marker = " " + std::to_string(key.size()) + " " + key + " ";
    const std::size_t at = state.find(marker);
    if (at == std::string::npos)
        return {};
    std::istringstream in(state.substr(at + marker.size() - 1));
    return LengthPrefixedText(in);
}

// The state's text from the preset's identity on: past the archive's name,
// its version and the identity's class and object marks
// archive; false without one.
inline bool SeekPresetIdentity(const std::vector<char>& bytes, std::istringstream& in)
{
    const std::string state(bytes.begin(), bytes.end());
    const std::size_t header = state.find("serialization::archive");
    if (header == std::string::npos)
        return false;
    in.str(state.substr(header));
    std::string token;
    for (int i = 0; i < 6 && in >> token; ++i)
    {
    }
    return true;
}

inline SPreset PresetOf(const std::vector<char>& bytes)
{
    std::istringstream in;
    if (!SeekPresetIdentity(bytes, in))
        return {};
    const std::string state(bytes.begin(), bytes.end());
    return {LengthPrefixedText(in), AttributeOf(state, "Type"), AttributeOf(state, "Subtype")};
}

} // namespace Velkaro::PluginChecks
