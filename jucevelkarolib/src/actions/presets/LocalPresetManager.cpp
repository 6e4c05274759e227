/*
 * Lists, loads, saves and removes XML preset files for groups of parameters called targets. Create
 * reads the targets from XML, binds the parameters they use and scans the preset folders. Loading
 * and saving both start by turning a target into mParamList, and a record in a file refers to a
 * position in that list, so its order must stay the same between the two. A preset index runs
 * through the factory names first and then the user names. Operations that fail return false and
 * leave a code in mErrorCode, which GetErrorMessage turns into text.
 */
#include "jucevelkarolib/src/actions/presets/LocalPresetManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

using Velkaro::ThrowCException;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;
using Node = LocalPresetManager::Node;
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kLocalPresetLogFile = "LocalPresetManager";

// Indexed by mErrorCode, so the order must match LocalPresetError. The text at 5 has no
// enumerator, which is why kAlreadyExisting is 6 and not 5.
const std::array<const char*, 11> kLocalPresetErrorTexts = {
    "No error.",
    "Could not load/save parameters.",
    "File not found.",
    "Could not open file.",
    "Corrupted file.",
    "Could not read file.",
    "Preset already existing. Please choose another name.",
    "Could not create file.",
    "Invalid file name.",
    "Could not write in file.",
    "Removing factory presets is not allowed.",
};

// Each value is a position in kLocalPresetErrorTexts. A new code needs its text at the same
// position, or GetErrorMessage returns an empty string or the text of another code.
enum LocalPresetError : std::int32_t
{
    kNoError = 0,
    kBadTarget = 1,
    kNotFound = 2,
    kCannotOpen = 3,
    kCorrupted = 4,
    kAlreadyExisting = 6,
    kCannotCreate = 7,
    kInvalidName = 8,
    kCannotWrite = 9,
    kFactoryProtected = 10,
};

// Leading blanks, an optional sign, then the digits up to the first other
// character; 0 when there are none.
long long LocalPresetLeadingInteger(const std::string& text)
{
    // The cast to unsigned char is needed because std::isspace and std::isdigit are undefined for
    // negative char values, which non-ASCII text can produce.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // One sign is taken: " -12abc" gives -12, while "--5" gives 0 because the second sign is not a
    // digit.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        // The value is at most 2^40 before each multiplication, so ten times that plus one digit
        // still fits in 64 bits.
        if (value > (1ll << 40))
            break; // far beyond any list; stops the overflow
    }
    return negative ? -value : value;
}

// A preset file is text anyone may edit: what it gives a value parameter is
// brought into the normalised range (NaN and below 0 to 0, above 1 to 1).
float LocalPresetNormalised(float value)
{
    // The test is written as >= because a comparison with NaN is false, which sends NaN to the 0
    // branch together with the negative values.
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// The longest leading decimal number of the text, independent of the C
// locale; 0 when there is none.
float LocalPresetLeadingFloat(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first. A minus sign is left for it to read.
    if (i < text.size() && text[i] == '+')
        ++i;
    float value = 0.0f;
    const char* begin = text.data() + i;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    // Text after the number is ignored, so "0.25abc" gives 0.25. A number too large or too small
    // for float reports an error and gives 0, like text without a number.
    return result.ec == std::errc() ? value : 0.0f;
}

std::string LocalPresetFormatValue(float value)
{
    // The file format's decimal point is "." whatever the process locale.
    return Velkaro::NumberText::Fixed(static_cast<double>(value), 6);
}

constexpr char kLocalPresetBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string LocalPresetEncodeBase64(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Each started group of three bytes takes four characters: 4 bytes reserve (4 + 2) / 3 * 4 =
    // 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const std::size_t left = bytes.size() - i;
        // Bytes missing from the last group count as zero, and '=' marks them in the output. The
        // single byte 77 gives the group 77 << 16, whose top two digits are 19 and 16, so the text
        // is "TQ==".
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) |
                                    (left > 1 ? std::uint32_t(bytes[i + 1]) << 8 : 0u) |
                                    (left > 2 ? std::uint32_t(bytes[i + 2]) : 0u);
        text.push_back(kLocalPresetBase64[(group >> 18) & 63]);
        text.push_back(kLocalPresetBase64[(group >> 12) & 63]);
        text.push_back(left > 1 ? kLocalPresetBase64[(group >> 6) & 63] : '=');
        text.push_back(left > 2 ? kLocalPresetBase64[group & 63] : '=');
    }
    return text;
}

// Gives the value 0 to 63 of one character, the inverse of kLocalPresetBase64. '=' also gives -1,
// so padding is refused wherever the decoder has not recognised it first.
int LocalPresetBase64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Decodes whole groups of four; false at the first malformed group, with
// the bytes of the groups before it in out.
bool LocalPresetDecodeBase64(const std::string& text, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (text.size() % 4 != 0)
    {
        // Decode what stands before the incomplete group, then report it.
        LocalPresetDecodeBase64(text.substr(0, text.size() / 4 * 4), out);
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 4)
    {
        // Padding is accepted in the last group alone. In an earlier group '=' has no digit value
        // and ends the decoding.
        const bool last = i + 4 == text.size();
        const int a = LocalPresetBase64Digit(text[i]);
        const int b = LocalPresetBase64Digit(text[i + 1]);
        // pad3 implies pad4, so "TQ==" yields one byte and a single '=' yields two. '=' in third
        // place followed by a digit is not padding and is refused.
        const bool pad3 = last && text[i + 2] == '=' && text[i + 3] == '=';
        const bool pad4 = last && text[i + 3] == '=';
        const int c = pad3 ? 0 : LocalPresetBase64Digit(text[i + 2]);
        const int d = pad4 ? 0 : LocalPresetBase64Digit(text[i + 3]);
        if (a < 0 || b < 0 || c < 0 || d < 0)
            return false;
        const std::uint32_t group =
            (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (!pad3)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (!pad4)
            out.push_back(static_cast<std::uint8_t>(group));
    }
    return true;
}

std::string LocalPresetWithSlash(const std::string& folder)
{
    // An empty folder stays empty, because adding a slash would turn a relative path into one from
    // the filesystem root.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// $XDG_DATA_HOME/Velkaro/Tavorin/ (re-rooted under TAVORIN_ROOT when set).
std::string LocalPresetUserDataRoot()
{
    return CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() + "/Velkaro/Tavorin/";
}

bool LocalPresetReadBool(const UIBuilderUtils::ElementReader& element, const char* attributeName,
                         const std::string& name, const DeclarativeUI::SShared& context)
{
    // An absent attribute counts as false; a present one may also be given through the numeric
    // constants.
    const Attribute* attribute = element.Find(attributeName);
    if (attribute == nullptr)
        return false;
    return xml_tools::GetBoolWithConstants(attribute, name, context.mNumericConstants);
}

// A name the plug-in does not know is refused: passed on, it would bind (and
// save into every preset) a parameter that does not exist.
std::uint32_t LocalPresetResolveParam(const std::string& parameterName, const std::string& name,
                                      DeclarativeUI::SShared& context)
{
    bool internal = false;
    // Without a lookup function the id is -1, so the name is refused in the same way as an unknown
    // one.
    const std::int32_t id = context.mGetParamId ? context.mGetParamId(name, parameterName, internal) : -1;
    if (id < 0)
        ThrowCException("Local Preset Manager : parameter " + parameterName + " not found.",
                        {LocalPresetManager::kSource});
    return static_cast<std::uint32_t>(id);
}

// The manager must bind the parameters of its targets itself, since BoundController searches the
// manager's own bindings and not those of the component.
void LocalPresetAppendBoundIds(IViewControlled& controlled, std::vector<std::uint32_t>& ids)
{
    for (std::size_t i = 0; i < controlled.GetBindingCount(); ++i)
        ids.push_back(controlled.GetBinding(i).paramId);
}

LocalPresetManager::TargetEntry LocalPresetComponentEntry(IViewControlled* controlled)
{
    LocalPresetManager::TargetEntry entry;
    entry.component = controlled;
    // A target may be an action with no place on screen. isGuiComponent records which kind it was,
    // because a null guiComponent alone could mean either an action or a component destroyed
    // later.
    if (auto* component = dynamic_cast<juce::Component*>(controlled))
    {
        entry.guiComponent = component;
        entry.isGuiComponent = true;
    }
    return entry;
}

void LocalPresetAddComponentTree(juce::Component& component,
                                 std::vector<LocalPresetManager::TargetEntry>& target,
                                 std::vector<std::uint32_t>& ids)
{
    // A component comes before its children, and children come in tree order. That order becomes
    // the parameter order of the target and so decides the positions written to files. Components
    // without bindings of their own are still searched for children.
    if (auto* controlled = dynamic_cast<IViewControlled*>(&component))
    {
        target.push_back(LocalPresetComponentEntry(controlled));
        LocalPresetAppendBoundIds(*controlled, ids);
    }
    for (juce::Component* child : component.getChildren())
        if (child != nullptr)
            LocalPresetAddComponentTree(*child, target, ids);
}

} // namespace

// ---------------------------------------------------------------- creation

LocalPresetManager::LocalPresetManager(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<std::uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mName(name),
      mGenerator(generator)
{
    // The three slots go through LoadGuarded. Previous and next wrap around: with 5 presets,
    // previous from 0 loads 4 and next from 4 loads 0. An empty list is left alone, which also
    // keeps the modulo from dividing by zero.
    RegisterSlot<void()>("LoadPrevious", DeclarativeUI::e_void_void,
                         [this]
                         {
                             const std::size_t count = GetPresetCount();
                             if (count == 0)
                                 return;
                             const std::size_t index =
                                 mCurrentPresetIdx == 0 ? count - 1 : mCurrentPresetIdx - 1;
                             LoadGuarded(index, "LoadPrevious");
                         });
    RegisterSlot<void()>("LoadNext", DeclarativeUI::e_void_void,
                         [this]
                         {
                             const std::size_t count = GetPresetCount();
                             if (count == 0)
                                 return;
                             LoadGuarded((mCurrentPresetIdx + 1) % count, "LoadNext");
                         });
    RegisterSlot<void(int)>("LoadIdx", DeclarativeUI::e_void_int,
                            [this](int index)
                            {
                                // The sign is tested before the cast, as a negative index would
                                // turn into a huge std::size_t. An index out of range is ignored
                                // without setting an error.
                                if (index >= 0 && static_cast<std::size_t>(index) < GetPresetCount())
                                    LoadGuarded(static_cast<std::size_t>(index), "LoadIdx");
                            });
}

LocalPresetManager::~LocalPresetManager()
{
    // Slots are released first, then the handlers forget this manager. A handler whose mManager
    // points to another manager by now keeps that pointer.
    ReleaseSlotConnections();
    for (GuiHandler* handler : mGuiHandlers)
        if (handler != nullptr && handler->mManager == this)
            handler->mManager = nullptr;
    mGuiHandlers.clear();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
LocalPresetManager::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context)
{
    if (node == nullptr)
        ThrowCException("Local Preset Manager : no element for " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, context);

    // Gathered before the manager exists, because its constructor needs the complete id list to
    // bind. targets and nameParamIds grow by one entry per controlled-block, so the same index
    // fits both.
    std::vector<std::vector<TargetEntry>> targets;
    std::vector<std::int32_t> nameParamIds;
    std::vector<std::uint32_t> ids;

    UIBuilderUtils::PreprocessXmlNode(
        *node, context, "controlled-block",
        [&](const Node& block)
        {
            targets.emplace_back();
            // The reference stays valid while the inner elements are read, since targets gets no
            // new block until this callback has returned.
            std::vector<TargetEntry>& target = targets.back();
            const std::string nameParam = UIBuilderUtils::GetAttributeString(
                "preset-name-param", &block, nullptr, context.mTextConstants, "");
            if (!nameParam.empty())
            {
                const std::uint32_t id = LocalPresetResolveParam(nameParam, name, context);
                ids.push_back(id);
                nameParamIds.push_back(static_cast<std::int32_t>(id));
            }
            else
                nameParamIds.push_back(-1);

            UIBuilderUtils::PreprocessXmlNode(
                block, context, "controlled",
                [&](const Node& controlled)
                {
                    // An empty value (after the constants) counts as not given.
                    const std::string componentName = UIBuilderUtils::GetAttributeString(
                        "name", &controlled, nullptr, context.mTextConstants, "");
                    const std::string paramName = UIBuilderUtils::GetAttributeString(
                        "param", &controlled, nullptr, context.mTextConstants, "");
                    if (!componentName.empty() && !paramName.empty())
                        ThrowCException(name + ": controlled can't have both 'name' and 'param' attribute.",
                                        {"LocalPresetManager", 718});
                    if (componentName.empty() && paramName.empty())
                        ThrowCException(name + ": controlled requires either 'name' or 'param' attribute.",
                                        {"LocalPresetManager", 715});
                    if (!paramName.empty())
                    {
                        // A parameter given directly leaves entry.component null, and
                        // AddTargetEntry uses that to tell it from a component or action.
                        TargetEntry entry;
                        const std::uint32_t id = LocalPresetResolveParam(paramName, name, context);
                        entry.paramId = static_cast<std::int32_t>(id);
                        ids.push_back(id);
                        target.push_back(entry);
                        return;
                    }
                    // Components are searched before actions, so a component hides an action of
                    // the same name, even when the component has no bindings to add.
                    if (SmartComponent* component = UIBuilderUtils::FindComponent(context, componentName))
                    {
                        const Attribute* recursive = controlled.first_attribute("recursive");
                        if (recursive != nullptr &&
                            xml_tools::GetBoolWithConstants(recursive, name, context.mNumericConstants))
                        {
                            LocalPresetAddComponentTree(*component, target, ids);
                            return;
                        }
                        if (auto* viewControlled = dynamic_cast<IViewControlled*>(component))
                        {
                            target.push_back(LocalPresetComponentEntry(viewControlled));
                            LocalPresetAppendBoundIds(*viewControlled, ids);
                        }
                        return;
                    }
                    if (auto* action = UIBuilderUtils::FindAction(context, componentName))
                        if (auto* viewControlled = dynamic_cast<IViewControlled*>(action))
                        {
                            target.push_back(LocalPresetComponentEntry(viewControlled));
                            LocalPresetAppendBoundIds(*viewControlled, ids);
                        }
                },
                0);
        },
        0);

    auto manager = std::make_unique<LocalPresetManager>(name, context.mGenerator, ids);
    manager->mTargets = std::move(targets);
    manager->mPresetNameParamIds = std::move(nameParamIds);

    // Given without its dot: scanning and path building put "." in front of it.
    manager->mExtension = reader.RequiredString("extension", name);
    const std::string path = reader.RequiredString("path", name);
    if (path.empty())
        ThrowCException("Local Preset Manager : The preset path is empty.", {kSource});
    manager->mShowSubfolders = LocalPresetReadBool(reader, "show-subfolders", name, context);
    manager->mSaveOnlyShownTargets = LocalPresetReadBool(reader, "save-only-shown-targets", name, context);
    manager->mSaveAllTargets = LocalPresetReadBool(reader, "save-all-targets", name, context);
    manager->mHistoryDescription = reader.String("history-description");
    manager->mReverseUndo = LocalPresetReadBool(reader, "reverse-undo", name, context);

    // The bundle's folders are read only; the user's presets are written
    // under the per-user data root.
    manager->mRootPath = LocalPresetWithSlash(context.mResourcesFolder) + path + "/";
    manager->mUserRootPath = LocalPresetUserDataRoot() + path + "/";
    std::error_code folderError;
    // A failure is logged and not thrown, so the presets can still be listed and loaded.
    // SavePreset tries to create the folder again.
    fs::create_directories(manager->mUserRootPath + "User", folderError);
    if (folderError)
        manager->LogError(__LINE__, "Create",
                          " Cannot create the folder " + manager->mUserRootPath +
                              "User : " + folderError.message());
    // Scanning depends on the root paths, the extension and mShowSubfolders, so it has to follow
    // all of them. Handlers are attached after it, when the name lists are filled.
    manager->ScanPresets();

    // rapidxml keeps attributes that repeat a name, so one element can list several handlers, each
    // in its own handler attribute.
    for (const Attribute* handler = node->first_attribute("handler"); handler != nullptr;
         handler = handler->next_attribute("handler"))
    {
        const std::string handlerName =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*handler), context.mTextConstants);
        const auto found = context.mComponents.find(handlerName);
        if (found == context.mComponents.end())
            ThrowCException("Local Preset Manager : handler " + handlerName + " not found.", {kSource});
        auto* guiHandler = dynamic_cast<GuiHandler*>(found->second);
        if (guiHandler == nullptr)
            ThrowCException("Local Preset Manager : handler " + handlerName + " not a GuiHandler.",
                            {kSource});
        manager->AddHandler(guiHandler);
    }

    // Text without leading digits reads as 0, which selects the first binding of each component.
    if (const Attribute* prioritary = node->first_attribute("prioritary-param"))
        manager->mPrioritaryParam =
            static_cast<std::int32_t>(LocalPresetLeadingInteger(xml_tools::ValueOf(*prioritary)));
    return manager;
}

// ---------------------------------------------------------------- listing

void LocalPresetManager::ScanFolder(const std::string& folder, const std::string& prefix,
                                    std::vector<std::string>& names)
{
    // The extension must match exactly, including upper and lower case. Names are collected
    // without it, because the path functions add it again.
    const std::string extension = "." + mExtension;
    std::error_code error;
    // The error_code forms make a missing or unreadable folder end the loop, with the names found
    // so far, instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code statusError;
        if (!it->is_regular_file(statusError))
            continue;
        const std::string fileName = it->path().filename().string();
        // The last dot is used, so a preset name may contain dots: with the extension "xml",
        // "Bass.v2.xml" is listed as "Bass.v2".
        const std::size_t dot = fileName.rfind('.');
        if (dot == std::string::npos || fileName.compare(dot, std::string::npos, extension) != 0)
            continue;
        names.push_back(prefix + fileName.substr(0, dot));
    }
}

void LocalPresetManager::ScanRoot(const std::string& folder, std::vector<std::string>& names,
                                  bool moveDefaultFirst)
{
    // Names directly in the folder come first, sorted. "Default" is then rotated to the front,
    // which keeps the others in order: Bass, Default, Pad becomes Default, Bass, Pad.
    ScanFolder(folder, "", names);
    std::sort(names.begin(), names.end());
    if (moveDefaultFirst)
        if (auto found = std::find(names.begin(), names.end(), "Default"); found != names.end())
            std::rotate(names.begin(), found, found + 1);
    if (!mShowSubfolders)
        return;
    // Marks where the subfolder names begin, so that the final sort leaves the top-level names and
    // a leading "Default" in place.
    const std::size_t before = names.size();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code statusError;
        // Subfolders are read one level deep. A file Kick in the folder Drums is listed as
        // "Drums/Kick", and its path can be built from that name.
        if (it->is_directory(statusError))
            ScanFolder(it->path().string(), it->path().filename().string() + "/", names);
    }
    std::sort(names.begin() + static_cast<std::ptrdiff_t>(before), names.end());
}

void LocalPresetManager::ScanPresets()
{
    // Both lists are rebuilt from disk, so an index kept across a scan may name a different preset
    // afterwards.
    mFactoryPresets.clear();
    mUserPresets.clear();
    std::error_code error;
    // Each folder is scanned on its own: a Factory folder removed from
    // outside must not hide the user's presets.
    if (fs::is_directory(mRootPath + "Factory", error))
        ScanRoot(mRootPath + "Factory", mFactoryPresets, true);
    // The user's own folder first, then the bundle's user presets that the
    // user's folder does not hold under the same name.
    if (fs::is_directory(mUserRootPath + "User", error))
        ScanRoot(mUserRootPath + "User", mUserPresets, false);
    if (fs::is_directory(mRootPath + "User", error))
    {
        // Bundled names are appended behind the user's own, in their own order. A name found in
        // both places is listed once, and UserPresetPath resolves it to the user's file.
        std::vector<std::string> bundled;
        ScanRoot(mRootPath + "User", bundled, false);
        for (std::string& name : bundled)
            if (std::find(mUserPresets.begin(), mUserPresets.end(), name) == mUserPresets.end())
                mUserPresets.push_back(std::move(name));
    }
}

std::string LocalPresetManager::UserPresetPath(const std::string& name, bool* inBundle) const
{
    // The user's file wins over a bundled one of the same name. When neither exists the user path
    // is returned all the same, so callers have to check that the file is there.
    const std::string own = mUserRootPath + "User/" + name + "." + mExtension;
    std::error_code error;
    // Reset at the start, so that the flag is defined on every return; callers that do not need it
    // pass null.
    if (inBundle != nullptr)
        *inBundle = false;
    if (fs::is_regular_file(own, error))
        return own;
    const std::string bundled = mRootPath + "User/" + name + "." + mExtension;
    if (fs::is_regular_file(bundled, error))
    {
        if (inBundle != nullptr)
            *inBundle = true;
        return bundled;
    }
    return own;
}

std::string LocalPresetManager::GetPresetPathFromIdx(std::size_t index)
{
    if (index >= GetPresetCount())
    {
        LogError(__LINE__, "GetPresetPathFromIdx", " Preset idx out of bounds.");
        mErrorCode = kNotFound;
        return {};
    }
    // The index is shifted for user presets: with 3 factory presets, index 4 is mUserPresets[1].
    const bool factory = index < mFactoryPresets.size();
    const std::string& name = factory ? mFactoryPresets[index] : mUserPresets[index - mFactoryPresets.size()];
    const std::string path =
        factory ? mRootPath + "Factory/" + name + "." + mExtension : UserPresetPath(name, nullptr);
    std::error_code error;
    // The lists can be older than the disk. A file gone since the last scan gives an empty path,
    // which LoadPreset and RemovePreset take as failure.
    if (fs::is_regular_file(path, error))
        return path;
    mErrorCode = kCorrupted;
    return {};
}

std::string LocalPresetManager::GetPresetNameFromIdx(std::size_t index)
{
    if (index >= GetPresetCount())
    {
        LogError(__LINE__, "GetPresetNameFromIdx", " Preset idx out of bounds.");
        mErrorCode = kNotFound;
        return {};
    }
    const bool factory = index < mFactoryPresets.size();
    std::string name = factory ? mFactoryPresets[index] : mUserPresets[index - mFactoryPresets.size()];
    // With subfolders shown, the folder part is cut from the name: "Drums/Kick" becomes "Kick".
    // Two presets in different folders can therefore return the same name.
    if (mShowSubfolders)
        if (const std::size_t slash = name.find('/'); slash != std::string::npos)
            name = name.substr(slash + 1);
    return name;
}

// ---------------------------------------------------------------- parameter list

IParameterController* LocalPresetManager::BoundController(std::uint32_t paramId)
{
    // Searches this manager's bindings and returns the controller of the first match. Null means
    // the parameter is not bound here or its binding has no controller.
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).paramId == paramId)
            return GetBinding(i).controller.get();
    return nullptr;
}

void LocalPresetManager::AddTargetEntry(const TargetEntry& entry)
{
    if (entry.component == nullptr)
    {
        // A parameter given directly has no visibility and counts as shown.
        mParamList.push_back(ParamEntry{static_cast<std::uint32_t>(entry.paramId), true});
        return;
    }
    // A component the tree has destroyed since the build has no values left.
    if (entry.isGuiComponent && entry.guiComponent == nullptr)
        return;
    // Hidden entries stay in the list with shown set to false instead of being left out. Positions
    // then do not depend on what is on screen, and SavePreset can skip hidden entries without
    // renumbering the rest.
    bool shown = true;
    if (mSaveOnlyShownTargets && entry.isGuiComponent)
        shown = entry.guiComponent->isShowing();
    for (std::size_t p = 0; p < entry.component->GetBindingCount(); ++p)
    {
        const ParamEntry param{entry.component->GetBinding(p).paramId, shown};
        // The chosen binding goes to the front of the whole list, not of its component. With 0
        // chosen and components holding a0, a1 and b0, b1, the result is b0, a0, a1, b1.
        if (static_cast<std::int64_t>(p) == mPrioritaryParam)
            mParamList.insert(mParamList.begin(), param);
        else
            mParamList.push_back(param);
    }
}

// Fills mParamList for LoadPreset and SavePreset, which must both use it so that positions agree.
// Whatever an earlier call left in the list is discarded.
bool LocalPresetManager::InitParamIdsFromTarget(std::size_t target)
{
    if (target >= mTargets.size())
    {
        LogError(__LINE__, "InitParamIdsFromTarget", " Trying to set param ids from an out of bounds target");
        mErrorCode = kBadTarget;
        return false;
    }
    mParamList.clear();
    // With mSaveAllTargets the target argument is still range checked, but each target goes into
    // the list in block order, so every preset covers all blocks.
    if (mSaveAllTargets)
    {
        for (const auto& entries : mTargets)
            for (const TargetEntry& entry : entries)
                AddTargetEntry(entry);
    }
    else
        for (const TargetEntry& entry : mTargets[target])
            AddTargetEntry(entry);
    // After this step each entry has a controller, which SavePreset relies on. Positions in a file
    // count the savable entries alone, so changing what is savable shifts the positions after it.
    mParamList.erase(std::remove_if(mParamList.begin(), mParamList.end(),
                                    [this](const ParamEntry& entry)
                                    {
                                        IParameterController* controller = BoundController(entry.id);
                                        return controller == nullptr || !controller->IsSavable();
                                    }),
                     mParamList.end());
    return true;
}

// ---------------------------------------------------------------- files

const Node* LocalPresetManager::OpenPreset(const std::string& path,
                                           const std::unique_ptr<rapidxml::xml_document<char>>& document,
                                           std::string& text)
{
    // Returns null on any failure. An empty path is logged but leaves mErrorCode as it was.
    if (path.empty())
    {
        LogError(__LINE__, "OpenPreset", " OpenPreset : specified path is empty.");
        return nullptr;
    }
    const Node* root = nullptr;
    try
    {
        // rapidxml nodes point into the document and the parsed text, so both belong to the caller
        // and must outlive the returned root.
        root = xml_tools::LoadRootNode(path, document, text, true);
    }
    catch (const std::exception& error)
    {
        // A damaged file is the user's data, not a programming error: it is
        // reported like any unreadable preset instead of ending the editor.
        LogError(__LINE__, "OpenPreset", std::string(" ") + error.what());
        root = nullptr;
    }
    if (root == nullptr)
    {
        LogError(__LINE__, "OpenPreset", " Error on opening XML file (" + path + ")");
        mErrorCode = kCannotOpen;
    }
    return root;
}

// Compares the count stored in the size node with the param nodes present, which catches a file
// that has lost or gained records: nb-params="12" with 11 param nodes is refused.
bool LocalPresetManager::IsPresetValid(const Node& root)
{
    const Node* size = root.first_node("size");
    if (size == nullptr)
    {
        LogError(__LINE__, "IsPresetValid", " Invalid preset : no size node found.");
        mErrorCode = kCorrupted;
        return false;
    }
    const Attribute* count = size->first_attribute("nb-params");
    if (count == nullptr)
    {
        LogError(__LINE__, "IsPresetValid", " Invalid preset : invalid size node format.");
        mErrorCode = kCorrupted;
        return false;
    }
    long long params = 0;
    for (const Node* param = root.first_node("param"); param != nullptr; param = param->next_sibling("param"))
        ++params;
    if (params != LocalPresetLeadingInteger(xml_tools::ValueOf(*count)))
    {
        LogError(__LINE__, "IsPresetValid",
                 " Invalid preset : inconsistent nb of param between size node and param nodes.");
        mErrorCode = kCorrupted;
        return false;
    }
    return true;
}

// A preset counts as factory by the flag inside the file, not by its folder. A missing node, a
// missing flag or any other text makes it a user preset, and unknown text is also logged.
bool LocalPresetManager::IsFactory(const Node& root)
{
    const Node* protection = root.first_node("protection");
    const Attribute* flag = protection != nullptr ? protection->first_attribute("flag") : nullptr;
    if (flag == nullptr)
        return false;
    const std::string value = xml_tools::ValueOf(*flag);
    if (value == "Factory")
        return true;
    if (value != "User")
        LogError(__LINE__, "IsFactory", " Unkonwn protection flag. Set to User by default");
    return false;
}

bool LocalPresetManager::LoadPreset(std::size_t index, std::size_t target)
{
    mErrorCode = kNoError;
    // Everything that can refuse the file comes before the undo step and the first parameter
    // change: target, path, XML, record count and missing values.
    if (!InitParamIdsFromTarget(target))
        return false;
    const std::string path = GetPresetPathFromIdx(index);
    if (path.empty())
        return false;
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    const Node* root = OpenPreset(path, document, text);
    if (root == nullptr || !IsPresetValid(*root))
        return false;

    struct Record
    {
        // A position in mParamList, not a parameter id. A record without an id takes its own place
        // in the file, counted from 0.
        long long position = 0;
        std::string value;
    };
    std::vector<Record> records;
    long long ordinal = 0;
    for (const Node* param = root->first_node("param"); param != nullptr;
         param = param->next_sibling("param"), ++ordinal)
    {
        const Attribute* value = param->first_attribute("value");
        if (value == nullptr)
            return false; // nothing has been touched yet
        const Attribute* id = param->first_attribute("id");
        records.push_back(Record{id != nullptr ? LocalPresetLeadingInteger(xml_tools::ValueOf(*id)) : ordinal,
                                 xml_tools::ValueOf(*value)});
    }

    WrapperLib::IUndoSystem* undo = nullptr;
    if (mGenerator != nullptr)
        if (IPresetManager* presets = mGenerator->GetPresetManager())
            undo = presets->GetUndoSystem();
    // A caller that already opened a step (a preset strip) keeps the load in
    // it: a nested step would close the caller's early.
    if (undo != nullptr && undo->IsTransactionOpen())
        undo = nullptr;
    // The step is named after the preset, for example "Load Kick" when no history description is
    // set.
    if (undo != nullptr)
        undo->BeginTransaction((mHistoryDescription.empty() ? std::string("Load") : mHistoryDescription) +
                                   " " + GetPresetNameFromIdx(index),
                               mReverseUndo);

    // Marks positions the file supplied, so that the reset to defaults further down passes over
    // them.
    std::vector<bool> written(mParamList.size(), false);
    for (std::size_t r = 0; r < records.size(); ++r)
    {
        const Record& record = records[r];
        // The sign is tested before the unsigned cast. Records beyond the list, as when the file
        // covers more parameters than the target, are ignored and the rest still load.
        if (record.position < 0 || static_cast<unsigned long long>(record.position) >= mParamList.size())
            continue;
        const std::size_t position = static_cast<std::size_t>(record.position);
        const std::uint32_t id = mParamList[position].id;
        IParameterController* controller = BoundController(id);
        if (controller == nullptr)
            continue;
        written[position] = true;
        if (!controller->IsData())
        {
            SetParamValue(id, true, LocalPresetNormalised(LocalPresetLeadingFloat(record.value)));
            continue;
        }
        std::vector<std::uint8_t> bytes;
        // Damaged data does not stop the load. The bytes decoded before the damage are used, and
        // the message names the parameter.
        if (!LocalPresetDecodeBase64(record.value, bytes))
            LogError(__LINE__, "LoadPreset",
                     " Error while reading preset (bad data for param index " + std::to_string(r) +
                         " - name " + controller->GetParamName() + ")");
        // Fits the data to the size the controller reports: longer data is cut and shorter data is
        // filled with zeros.
        bytes.resize(static_cast<std::size_t>(controller->GetDataSize()), 0);
        SetParamData(id, bytes, true);
    }
    // Values past the end of a shorter file go back to their defaults; a
    // position the file named is kept (a file saved with hidden entries
    // carries ids beyond its record count).
    for (std::size_t position = records.size(); position < mParamList.size(); ++position)
    {
        // A list of 5 and a file with records for 0, 2 and 4 check positions 3 and 4 here: 4 was
        // written and stays, 3 goes back to its default.
        if (written[position])
            continue;
        const std::uint32_t id = mParamList[position].id;
        IParameterController* controller = BoundController(id);
        // Data parameters have no default to fetch here, so they keep their current content.
        if (controller != nullptr && !controller->IsData())
            SetParamValue(id, true, LocalPresetNormalised(controller->GetDefaultValue()));
    }

    mParamList.clear();
    SetPresetName(target, GetPresetNameFromIdx(index));
    // The current target and index change after a complete load, so a refused file leaves the next
    // and previous slots counting from the old preset.
    mCurrentTarget = target;
    mCurrentPresetIdx = index;
    // Null here also stands for a step opened by the caller, which the caller has to end.
    if (undo != nullptr)
        undo->EndTransaction(false);
    return true;
}

bool LocalPresetManager::SavePreset(const std::string& name, std::size_t target, bool refuseExisting)
{
    mErrorCode = kNoError;
    // The name becomes one file name inside the User folder.
    if (const NameValidity validity = ValidateItemName(name); validity != NameValidity::Valid)
    {
        LogError(__LINE__, "SavePreset", " " + GetItemNameError("preset", validity));
        mErrorCode = kInvalidName;
        return false;
    }
    if (!InitParamIdsFromTarget(target))
    {
        // Replaces the kBadTarget set by InitParamIdsFromTarget, so a save reports that the file
        // could not be created.
        mErrorCode = kCannotCreate;
        return false;
    }
    const std::string userFolder = mUserRootPath + "User";
    std::error_code folderError;
    // Repeated at each save, since the folder may have been deleted after Create made it. An
    // existing folder is not an error.
    fs::create_directories(userFolder, folderError);
    if (folderError)
    {
        LogError(__LINE__, "SavePreset",
                 " Failed to create folder " + userFolder + " : " + folderError.message());
        mErrorCode = kCannotCreate;
        return false;
    }
    const std::string path = userFolder + "/" + name + "." + mExtension;
    std::error_code existsError;
    // symlink_status looks at the link itself, so a link whose target is gone also counts as
    // existing. A bundled name is refused too, because the new file would hide that preset in the
    // list. Without refuseExisting a user file of this name is written over.
    if (refuseExisting &&
        (fs::exists(fs::symlink_status(path, existsError)) ||
         fs::exists(fs::symlink_status(mRootPath + "User/" + name + "." + mExtension, existsError))))
    {
        mErrorCode = kAlreadyExisting;
        return false;
    }
    try
    {
        auto document = std::make_unique<rapidxml::xml_document<char>>();
        Node* root = xml_tools::CreateDocument(document);
        if (root == nullptr)
        {
            LogError(__LINE__, "SavePreset", " Error on creating XML document.");
            mErrorCode = kCannotCreate;
            return false;
        }
        xml_tools::AppendAttribute(document.get(), xml_tools::AppendNode(document.get(), "protection", root),
                                   "flag", "User");
        // Must equal the number of param nodes written below, or IsPresetValid would refuse the
        // file on loading.
        const auto shown = std::count_if(mParamList.begin(), mParamList.end(),
                                         [](const ParamEntry& entry) { return entry.shown; });
        xml_tools::AppendAttribute(document.get(), xml_tools::AppendNode(document.get(), "size", root),
                                   "nb-params", std::to_string(shown));
        for (std::size_t position = 0; position < mParamList.size(); ++position)
        {
            const ParamEntry& entry = mParamList[position];
            if (!entry.shown)
                continue;
            // Used without a null test, as InitParamIdsFromTarget has removed entries that have no
            // controller.
            IParameterController* controller = BoundController(entry.id);
            const std::string value = controller->IsData() ? LocalPresetEncodeBase64(controller->GetData())
                                                           : LocalPresetFormatValue(controller->GetValue());
            // The id is the position in the full list, hidden entries included. With 4 entries and
            // position 1 hidden, the ids are 0, 2 and 3 and nb-params is 3, so LoadPreset puts
            // each value back in its place.
            xml_tools::CreateAttribute(document.get(), "param", root, "id", std::to_string(position), "value",
                                       value);
        }
        if (!xml_tools::SaveFile(path, document))
        {
            LogError(__LINE__, "SavePreset", " Failed to save preset " + path);
            mErrorCode = kCannotCreate;
            return false;
        }
    }
    catch (const std::exception& error)
    {
        LogError(__LINE__, "SavePreset", "[XML] Error on write preset file " + path + " : " + error.what());
        mErrorCode = kCannotWrite;
        return false;
    }
    catch (...)
    {
        LogError(__LINE__, "SavePreset", "[XML] Error on write preset file " + path);
        mErrorCode = kCannotWrite;
        return false;
    }
    mParamList.clear();
    // The new file has to be scanned in before it has an index. Being sorted in, it can move the
    // presets behind it.
    ScanPresets();
    SetPresetName(target, name);
    return true;
}

// Refuses in stages before anything is deleted: the file must open as XML, must not carry the
// factory flag, and must lie under the user root. A bundled user preset is listed like the others
// but stops at the last of these.
bool LocalPresetManager::RemovePreset(std::size_t index)
{
    mErrorCode = kNoError;
    const std::string path = GetPresetPathFromIdx(index);
    if (path.empty())
        return false;
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    const Node* root = OpenPreset(path, document, text);
    if (root == nullptr)
        return false;
    if (IsFactory(*root))
    {
        mErrorCode = kFactoryProtected;
        return false;
    }
    std::string found;
    if (!CSingleton<Velkaro::Resources>::GetInstance()->FindFile(path, found))
    {
        mErrorCode = kCorrupted;
        return false;
    }
    // Only the user's own folder is ever written.
    if (!PathIsWithin(fs::path(mUserRootPath).lexically_normal(), fs::path(path).lexically_normal(), true))
    {
        LogError(__LINE__, "RemovePreset",
                 " " + path + " is part of the installation and cannot be removed.");
        mErrorCode = kCannotWrite;
        return false;
    }
    std::error_code error;
    // fs::remove returns false without an error when there was nothing to delete, so both results
    // are tested. In that case the log message has no system reason to add.
    if (!fs::remove(path, error) || error)
    {
        LogError(__LINE__, "RemovePreset",
                 " Cannot remove " + path + (error ? " : " + error.message() : std::string()));
        mErrorCode = kCannotWrite;
        return false;
    }
    ScanPresets();
    return true;
}

std::string LocalPresetManager::GetErrorMessage() const
{
    // The sign is tested before the cast. A code outside the table gives an empty text instead of
    // reading past its end.
    if (mErrorCode < 0 || static_cast<std::size_t>(mErrorCode) >= kLocalPresetErrorTexts.size())
        return {};
    return kLocalPresetErrorTexts[static_cast<std::size_t>(mErrorCode)];
}

// Loads into the target of the last successful load. The result is dropped here, so a caller
// learns of a failure from mErrorCode or the log.
void LocalPresetManager::LoadGuarded(std::size_t index, const char* slot)
{
    DeclarativeUI::GuardGuiCallback(slot, GetListenerName(), [&] { LoadPreset(index, mCurrentTarget); });
}

// Common path for the messages of this class: the caller passes its line and operation, and the
// category and file name are filled in here.
void LocalPresetManager::LogError(int line, const char* operation, const std::string& message)
{
    GetLogger().Log(kLogCategory, CLog::Error,
                    DeclarativeUI::GuiLogLocation(kLocalPresetLogFile, line, operation), message);
}

void RegisterLocalPresetActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    // The name is the key under which the registry holds Create, so XML that uses this action
    // depends on it.
    registry.Add("localpresetmanager", &LocalPresetManager::Create);
}

} // namespace Velkaro::JuceVelkaroLib
