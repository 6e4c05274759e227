#pragma once

#include "wrapperlib/interfaces/NameCharacters.h"

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

// The vocabulary shared by the framework's units (names, preset checks,
// tutorials, animations, the emulated machine's banks) and its version
// comparison. Built once, before first use, and never changed.
namespace Velkaro::WrapperLib
{

// What a typed name may contain (AllowedPresetNameChars, ExtraTextChars):
// wrapperlib/interfaces/NameCharacters.h, shared with the editor's boxes.

// The text elements a tutorial step shows, numbered 0 to 9.
inline const std::string TutorialTitle = "title";
inline const std::string TutorialHeader = "header";
inline const std::string TutorialBody = "body";
inline const std::string TutorialHeader2 = "header2";
inline const std::string TutorialBody2 = "body2";
inline const std::string TutorialHeader3 = "header3";
inline const std::string TutorialBody3 = "body3";
inline const std::string TutorialTips = "tips";
inline const std::string TutorialImage = "image";
inline const std::string TutorialMainTitle = "maintitle";
const std::unordered_map<int, std::string>& TutorialElementNames();
const std::unordered_map<int, int>& TutorialElementOrder();
const std::unordered_map<std::string, int>& TutorialElementIds();

// The animators' easing curve names, in curve-number order.
const std::array<std::string_view, 31>& EasingFunctionNames();

// The curve number of a name, as the animators' easing curves number them
// (jucevelkarolib/src/actions/layout/EasingCurves.h); 0 (linear) for an unknown name.
int GetEasingFunctionNumber(std::string_view name) noexcept;

const std::unordered_map<int, std::string>& SwitchStateNames();
const std::unordered_map<std::string, int>& SwitchStateIds();

// The names of the emulated machine's factory sound banks.
const std::set<std::string>& FactoryBankNames();
// The sound designers whose presets the validation knows.
const std::set<std::string>& SoundDesignerNames();
// The two versions of the older instrument whose widgets the editor still
// builds (the "legacy:" elements).
const std::set<std::string>& OtherInstrumentVersionNames();

// The maker's name (13 characters) and the product's licence notice (425
// characters). The binary holds both enciphered with the build's date and
// time; they are deciphered once, when first asked for.
const std::string& MakerSignature();
const std::string& LicenceNotice();

// The preferences file's vocabulary.
inline constexpr const char* kPrefParamElement = "param";
inline constexpr const char* kPrefGuiElement = "gui";
inline constexpr const char* kPrefGuiStringElement = "guiStr";
inline constexpr const char* kPrefNameAttribute = "name";
inline constexpr const char* kPrefValueAttribute = "value";
inline constexpr const char* kPrefDataAttribute = "data";
inline constexpr const char* kPrefFileSuffix = "/tmp/plugin.pref.xml";

// Versions "major.minor.patch" compared as numbers; each part is read as atoi
// reads it, missing parts are 0, a fourth part is ignored.
bool IsVersionLower(std::string_view version, int major, int minor, int patch);
bool IsVersionLower(std::string_view a, std::string_view b);

} // namespace Velkaro::WrapperLib
