// The tutorial files: listing the folder and reading each file into a
// Tutorial and its steps.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SShared;

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// ReadTutorialFile logs this when no top-level loadpreset gives a path and no screen carries a
// preset attribute. It is a log line and not a refusal: the file still counts as read.
constexpr const char* kMissingPresetMessage = " Tutorials - A preset must be specified. Please add a node  : "
                                              "<loadpreset path=\"your_preset_path\" /> or "
                                              "use the Tuto Editor.";

// A zone's four attributes, checked in this order, each with the refusal of
// a zone that lacks it.
struct TutorialZoneAttribute
{
    const char* mName;
    const char* mMissing;
};
// The row order is also the order of the values ReadTutorialScreen stores, so row 0 fills
// values[0] and ends up as x. A further row would need a wider values array there and a change to
// the push into mZones.
constexpr TutorialZoneAttribute kZoneAttributes[] = {
    {"x", "[Tutorial] Mandatory Attribute x not found in zone node."},
    {"y", "[Tutorial] Mandatory Attribute y not found in zone node."},
    {"w", "[Tutorial] Mandatory Attribute w not found in zone node."},
    {"h", "[Tutorial] Mandatory Attribute h not found in zone node."},
};

// A decimal integer as the files write them: leading blanks and a sign, then
// digits up to the first other character; no digits read as 0.
std::int32_t TutorialLeadingInt(const std::string& text)
{
    // strtol saturates at the limits of long, which can be wider than 32 bits, so the clamp has to
    // come before the narrowing cast. "12px" gives 12, "abc" gives 0, and "3000000000" gives
    // 2147483647 rather than a wrapped negative number.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// The step number is the count of screens already completed in the file, so it is zero-based: a
// fault in the first screen is reported as "Step 0".
std::string TutorialStepError(std::size_t step, const std::string& name, const std::string& reason)
{
    return "Step " + std::to_string(step) + " fail in tuto " + name + ".\n" + reason;
}

// A "signal" child of a screen or a "set": one slot call.
TutorialSlotCall ReadTutorialSlotCall(const Node& node, const SShared& shared)
{
    // dest and slot go through the required-attribute reader, while a missing value simply becomes
    // an empty string. Text constants are handed in for all three.
    TutorialSlotCall call;
    call.mDestination =
        UIBuilderUtils::GetRequiredAttributeString("dest", &node, nullptr, shared.mTextConstants, "set");
    call.mSlot =
        UIBuilderUtils::GetRequiredAttributeString("slot", &node, nullptr, shared.mTextConstants, "set");
    call.mValue = UIBuilderUtils::GetAttributeString("value", &node, nullptr, shared.mTextConstants, "");
    return call;
}

// An element without the attribute counts as 0, which means shown. The numeric constants are
// passed along so that the number can come from a named constant.
int TutorialHideOf(const Node& node, const SShared& shared)
{
    return UIBuilderUtils::GetAttributeInt("hide", &node, nullptr, 0, shared.mNumericConstants);
}

// Reads one "screen" element into the pending step. hasPreset turns true
// when the screen names a preset.
void ReadTutorialScreen(const Node& screen, const Tutorial& tutorial, std::size_t stepNumber,
                        std::vector<std::uint32_t>& paramIds, SShared& shared, TutorialStep& step,
                        bool& hasPreset, bool& allStepsAreNext)
{
    // The condition is settled before anything else because the signal attributes and the closing
    // switch both depend on it. Without a cond attribute the step keeps the condition it already
    // holds; an unknown name throws and ends the reading of the file.
    if (const Attribute* cond = screen.first_attribute("cond"))
        if (!TutorialConditionFromName(xml_tools::ValueOf(*cond), step.mCondition))
            ThrowCException(
                TutorialStepError(stepNumber, tutorial.mName, "The specified condition is unknown\n"),
                {TutorialAction::kSource});

    // The tutorial's name is the fallback title, and it is also what later attribute reads receive
    // as their context. A title text is added for display when the attribute exists, so an
    // untitled screen has mTitle set but shows no title line.
    step.mTitle = tutorial.mName;
    if (const Attribute* title = screen.first_attribute("title"))
    {
        step.mTitle = UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), shared.mTextConstants);
        step.mTexts.push_back({TutorialTextStyle::kTitle, step.mTitle});
    }
    // The attribute's presence is what sets hasPreset, even if its value is empty. A preset that
    // an earlier "set" stored in this same pending step is overwritten here, because the screen is
    // read after it.
    if (screen.first_attribute("preset") != nullptr)
    {
        step.mPreset =
            UIBuilderUtils::GetAttributeString("preset", &screen, nullptr, shared.mTextConstants, "");
        hasPreset = true;
    }
    // Unlike the title, this text is stored as written, without resolving constants. It is pushed
    // before the body children are walked, so the order in mTexts is title, then text, then the
    // bodies in document order.
    if (const Attribute* text = screen.first_attribute("text"))
        step.mTexts.push_back({TutorialTextStyle::kBody, xml_tools::ValueOf(*text)});
    // Present is enough: the value is not read.
    if (screen.first_attribute("force-to-next") != nullptr)
        step.mForceToNext = true;
    // Only the leading digits count, so "1500ms" is stored as 1500.
    if (const Attribute* waiting = screen.first_attribute("waiting-time"))
        step.mWaitingTime = TutorialLeadingInt(xml_tools::ValueOf(*waiting));
    if (const Attribute* focus = screen.first_attribute("focus"))
    {
        step.mFocus = xml_tools::ValueOf(*focus);
        GetLogger().Log("gui", CLog::Notice, "[Tutorials] use of deprecated focus attribute on ",
                        tutorial.mName);
    }
    if (const Attribute* listeners = screen.first_attribute("listeners"))
        step.mListeners = xml_tools::ValueOf(*listeners);
    if (const Attribute* components = screen.first_attribute("components"))
        step.mComponents = xml_tools::ValueOf(*components);
    if (const Attribute* split = screen.first_attribute("split-zones"))
        step.mSplitZones = xml_tools::GetBoolWithConstants(split, "screen", shared.mNumericConstants);
    if (screen.first_attribute("param") != nullptr)
    {
        const ParametersAttributes read =
            ParametersAttributes::ReadParameterAttributes(screen, tutorial.mName, shared, "param");
        // A negative id means no parameter was found. Without this test the cast would turn -1
        // into 4294967295 and both the step and the shared id list would carry it.
        if (read.currentParamId >= 0)
        {
            step.mParamId = static_cast<std::uint32_t>(read.currentParamId);
            paramIds.push_back(step.mParamId);
        }
    }
    // A step that waits for a signal has to name both the source and the signal, so these go
    // through the required reader. This relies on mCondition and mTitle having been set above.
    if (step.mCondition == TutorialCondition::kSignal)
    {
        step.mSignalSource = UIBuilderUtils::GetRequiredAttributeString("src", &screen, nullptr,
                                                                        shared.mTextConstants, step.mTitle);
        step.mSignalName = UIBuilderUtils::GetRequiredAttributeString("signal", &screen, nullptr,
                                                                      shared.mTextConstants, step.mTitle);
    }
    if (const Attribute* visible = screen.first_attribute("forcefocuscompvisible"))
        step.mForceFocusVisible = xml_tools::GetBool(visible, "screen");

    // One pass over the children keeps texts and slot calls in document order. Comments and other
    // non-element nodes are passed over, as is an element whose hide is 1 or more; a hidden body
    // is not checked for its required attributes either.
    for (const Node* child = screen.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || TutorialHideOf(*child, shared) >= 1)
            continue;
        const std::string childName = xml_tools::NameOf(*child);
        if (childName == "body")
        {
            const Attribute* styleAttribute = child->first_attribute("style");
            const std::string styleName = xml_tools::ValueOr(styleAttribute);
            // Images are handled apart because they take their content from path, whereas the
            // other styles take it from text.
            if (styleName == "image")
            {
                step.mTexts.push_back({TutorialTextStyle::kImage,
                                       UIBuilderUtils::GetRequiredAttributeString(
                                           "path", child, nullptr, shared.mTextConstants, step.mTitle)});
                continue;
            }
            TutorialTextStyle style = TutorialTextStyle::kBody;
            // An unknown style is an error of content: the exception leaves ReadTutorialFile and
            // makes GetTutosAndParams stop and rethrow.
            if (!TutorialTextStyleFromName(styleName, style))
                throw std::out_of_range("unordered_map::at: key not found");
            step.mTexts.push_back({style, UIBuilderUtils::GetRequiredAttributeString(
                                              "text", child, nullptr, shared.mTextConstants, step.mTitle)});
        }
        else if (childName == "signal")
            step.mSlotCalls.push_back(ReadTutorialSlotCall(*child, shared));
    }

    // Zones get their own pass. All four attributes are demanded before hide is looked at, so even
    // a hidden zone throws when one is missing. For example x="10" y="20" w="300" h="40" becomes
    // the zone {10, 20, 300, 40}.
    for (const Node* zone = screen.first_node("zone"); zone != nullptr; zone = zone->next_sibling("zone"))
    {
        std::int32_t values[4] = {};
        for (std::size_t i = 0; i < std::size(kZoneAttributes); ++i)
        {
            const Attribute* attribute = zone->first_attribute(kZoneAttributes[i].mName);
            if (attribute == nullptr)
                throw std::runtime_error(kZoneAttributes[i].mMissing);
            values[i] = TutorialLeadingInt(xml_tools::ValueOf(*attribute));
        }
        if (TutorialHideOf(*zone, shared) == 0)
            step.mZones.push_back({values[0], values[1], values[2], values[3]});
    }

    // This check has to follow the reading of force-to-next, focus and listeners, since it tests
    // what they left in the step. allStepsAreNext is lowered here and not raised again, so one
    // screen with a condition other than kNext settles it for the whole list of files.
    switch (step.mCondition)
    {
    case TutorialCondition::kParamChangedOnly:
        allStepsAreNext = false;
        break;
    case TutorialCondition::kNext:
        break;
    default:
        // Such a step needs some way to move on: a forced next, the deprecated focus, or
        // listeners. Having one of the three is enough.
        if (!step.mForceToNext && step.mFocus.empty() && step.mListeners.empty())
            ThrowCException(
                TutorialStepError(stepNumber, tutorial.mName,
                                  "A condition has been specified to go to the next step but no listeners.\n"
                                  "Change components to listeners."),
                {TutorialAction::kSource});
        allStepsAreNext = false;
        break;
    }
}

// Reads one file into tutorial. False when the file is not a tutorial (it
// cannot be opened, or has no "rootnode"); errors of its content throw.
bool ReadTutorialFile(Tutorial& tutorial, bool& allStepsAreNext, bool& hasCategory,
                      std::vector<std::uint32_t>& paramIds, SShared& shared)
{
    const auto document = std::make_unique<xml_tools::Document>();
    // rapidxml nodes refer to the characters they were parsed from instead of copying them, so
    // this buffer stays in scope for as long as the document is walked.
    std::string text;
    try
    {
        if (!xml_tools::LoadFile(tutorial.mPath, document, text, true))
            return false;
    }
    catch (const std::exception& failure)
    {
        // The parser's own words name the place in the file; the caller only
        // hears that the reading failed.
        const std::string reason = failure.what();
        // The phrase is matched against the parser's own message, so this hint depends on its
        // exact wording. The general line below is logged in either case.
        if (reason.find("expected element name") != std::string::npos)
            GetLogger().Log(
                "gui", CLog::Error, DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "GetTutosAndParams"),
                " Error parsing the XML document, you might have too many closing brackets ", tutorial.mPath);
        GetLogger().Log("gui", CLog::Error, "[Tutorials] ", reason);
        throw std::exception();
    }
    const Node* root = document->first_node("rootnode");
    if (root == nullptr)
        return false;

    bool hasPreset = false;
    // Counts the screens finished so far and doubles as the index of the pending step. With the
    // elements loadpreset, set, screen, screen, the first three work on step 0, the last on step
    // 1, and mSteps ends with two entries.
    std::size_t completed = 0;
    for (const Node* child = root->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // A skipped element has no effect at all: it creates no pending step, adds no parameter
        // ids, and a skipped screen does not advance the step number.
        if (UIBuilderUtils::GetAttributeInt("skip", child, nullptr, 0, shared.mNumericConstants) >= 1)
            continue;
        const std::string name = xml_tools::NameOf(*child);
        // Close actions belong to the tutorial rather than to a step, so they are dealt with
        // before the resize below and go into a step object of their own.
        if (name == "set_on_close")
        {
            TutorialAction::ReadParameterSet(*child, paramIds, shared, tutorial.mCloseActions);
            continue;
        }
        // Every other element makes the pending step exist: a "set" fills the
        // step of the "screen" after it.
        if (tutorial.mSteps.size() < completed + 1)
            tutorial.mSteps.resize(completed + 1);
        // The reference is taken after the resize, which may move the vector's elements, and is
        // taken anew for each child. The functions that receive it must not grow mSteps, or it
        // would dangle.
        TutorialStep& pending = tutorial.mSteps[completed];
        if (name == "loadpreset")
        {
            if (const Attribute* path = child->first_attribute("path"))
                tutorial.mPreset = xml_tools::ValueOf(*path);
        }
        else if (name == "set")
            TutorialAction::ReadParameterSet(*child, paramIds, shared, pending);
        else if (name == "category")
        {
            if (const Attribute* title = child->first_attribute("title"))
                tutorial.mCategory = xml_tools::ValueOf(*title);
            // The flag reports that a category element was met, even one without a title; in that
            // case mCategory stays empty and GetTutosAndParams fills it in.
            hasCategory = true;
        }
        else if (name == "screen")
        {
            ReadTutorialScreen(*child, tutorial, completed, paramIds, shared, pending, hasPreset,
                               allStepsAreNext);
            ++completed;
        }
    }
    if (tutorial.mPreset.empty() && !hasPreset)
        // This line keeps its own category: log filters and readers select it by that name.
        GetLogger().Log("Tutorials", CLog::Error,
                        DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "GetTutosAndParams"),
                        kMissingPresetMessage);
    return true;
}

} // namespace

// Walks the folder and its subfolders and returns pairs of name and path, the name being the file
// name without ".xml". Names carry no folder, so files in different subfolders can share one. The
// order is whatever the file system yields; GetTutosAndParams sorts later.
std::vector<TutorialAction::TutorialFile> TutorialAction::ListTutorialFiles(const std::string& folder)
{
    std::vector<TutorialFile> files;
    std::error_code error;
    // The error-code overload reports a missing or unreachable folder as "not a directory" instead
    // of throwing. GetUserTutorialFolder's empty result therefore ends up here as an empty list.
    if (folder.empty() || !fs::is_directory(folder, error))
        return files;
    std::set<std::string> seen;
    // Errors are collected rather than thrown, and the first one ends the walk with the files
    // found up to then.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
    {
        const std::string path = it->path().string();
        // The length test comes first because size() - 4 is unsigned and would wrap for shorter
        // paths. The suffix match is case-sensitive, so "A.XML" is passed over. The insert stands
        // last, so only paths with the right ending are recorded in seen.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".xml") != 0 || !seen.insert(path).second)
            continue;
        const std::string fileName = it->path().filename().string();
        files.emplace_back(fileName.substr(0, fileName.size() - 4), path);
    }
    return files;
}

namespace
{

// Whether a user's copy parses and holds a "rootnode"; reason says why not.
bool UserCopyReads(const std::string& path, std::string& reason)
{
    // Makes the same two checks as ReadTutorialFile, loading and the presence of a rootnode, but
    // turns each failure into a reason instead of letting it escape.
    const auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    try
    {
        if (!xml_tools::LoadFile(path, document, text, true))
        {
            reason = "it cannot be read";
            return false;
        }
    }
    catch (const std::exception& failure)
    {
        reason = failure.what();
        return false;
    }
    if (document->first_node("rootnode") == nullptr)
    {
        reason = "it has no rootnode";
        return false;
    }
    return true;
}

} // namespace

// Maps a folder inside the resources folder to its per-user counterpart, or gives an empty string
// when there is none. With resources at "/app/res" and program data at "/data/", the folder
// "/app/res/tutos" becomes "/data/", then kUserRootFolder, then "tutos".
std::string TutorialAction::GetUserTutorialFolder(const std::string& folder)
{
    // Read anew at each call, so that a re-rooted special folder is followed.
    std::string programData;
    if (!GetSpecialFolder(SpecialFolder::ProgramData, programData))
        return "";
    // Trailing slashes are removed because the return line adds its own. A path of nothing but
    // slashes becomes empty and is refused just below.
    while (!programData.empty() && programData.back() == '/')
        programData.pop_back();
    const std::string bundle = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (programData.empty() || bundle.empty() || folder.compare(0, bundle.size(), bundle) != 0)
        return "";
    std::string relative = folder.substr(bundle.size());
    // Leading slashes go so that the rest is a relative path. If nothing remains, the folder was
    // the resources folder itself, which gets no counterpart.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    // A relative part that climbs out would reach outside the per-user root.
    if (relative.empty() || fs::path(relative).lexically_normal().string().rfind("..", 0) == 0)
        return "";
    return programData + "/" + kUserRootFolder + relative;
}

std::vector<TutorialAction::TutorialFile>
TutorialAction::ListTutorialFilesWithUserCopies(const std::string& folder)
{
    const std::string userFolder = GetUserTutorialFolder(folder);
    // User copies are gathered first, so they come ahead of the shipped files in the result.
    std::vector<TutorialFile> files = ListTutorialFiles(userFolder);
    // A user's copy that does not read as a tutorial any more (edited by
    // hand, cut short) gives way to the shipped file it would hide: a broken
    // copy must not take the tutorials, and the GUI, down with it.
    std::erase_if(files,
                  [](const TutorialFile& file)
                  {
                      std::string reason;
                      if (UserCopyReads(file.second, reason))
                          return false;
                      GetLogger().Log("gui", CLog::Error, "[Tutorials] ", file.second, " left out: ", reason,
                                      "; the shipped tutorial is read instead");
                      return true;
                  });
    // These sets are filled after the unreadable copies were erased. That order is what lets the
    // shipped "Intro" through when the user's "Intro" is broken.
    std::set<std::string> names;
    std::set<std::string> paths;
    for (const auto& [name, path] : files)
    {
        names.insert(name);
        paths.insert(path);
    }
    // A readable user copy hides a shipped file by name alone, whatever subfolder each is in. The
    // path test keeps a file from being listed twice should both folders lead to it. Shipped names
    // are not added to the sets, so two shipped files of the same name both stay.
    for (auto& file : ListTutorialFiles(folder))
        if (names.count(file.first) == 0 && paths.count(file.second) == 0)
            files.push_back(std::move(file));
    return files;
}

// The file list is taken by value because it is sorted here. The two flags are reset at the start,
// whereas tutorials and paramIds are appended to, so the caller decides whether they begin empty.
void TutorialAction::GetTutosAndParams(std::vector<TutorialFile> files, std::vector<Tutorial>& tutorials,
                                       bool& allStepsAreNext, bool& hasCategory,
                                       std::vector<std::uint32_t>& paramIds, SShared& shared)
{
    allStepsAreNext = true;
    hasCategory = false;
    std::string previousCategory;
    // Pairs compare by name, then by path, byte-wise.
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files)
    {
        // Name and path must be set before the read: the path is what gets loaded, and the name
        // serves as the default title and appears in the error texts.
        Tutorial tutorial;
        tutorial.mName = name;
        tutorial.mPath = path;
        try
        {
            // A file that is not a tutorial is dropped quietly and leaves previousCategory as it
            // was.
            if (!ReadTutorialFile(tutorial, allStepsAreNext, hasCategory, paramIds, shared))
                continue;
        }
        catch (const std::exception& failure)
        {
            // The whole reading ends here; the tutorials read so far stay.
            GetLogger().Log("gui", CLog::Error, "[Tutorials] reading stopped at ", path, ": ",
                            failure.what());
            throw;
        }
        // A file without a category joins that of the last tutorial read. If the first says
        // "Basics" and the second says nothing, both are in "Basics"; kDefaultCategory serves
        // until some file names one.
        if (tutorial.mCategory.empty())
            tutorial.mCategory = previousCategory.empty() ? kDefaultCategory : previousCategory;
        previousCategory = tutorial.mCategory;
        tutorials.push_back(std::move(tutorial));
    }
}

// Serves both "set" and "set_on_close"; the caller chooses the step that receives the result. It
// appends settings and slot calls, so several sets before one screen add up, while a later
// loadpreset replaces an earlier one.
void TutorialAction::ReadParameterSet(const Node& node, std::vector<std::uint32_t>& paramIds, SShared& shared,
                                      TutorialStep& step)
{
    const ParametersAttributes read =
        ParametersAttributes::ReadParameterAttributes(node, xml_tools::NameOf(node), shared, "param");
    // The list of ids takes precedence, and the single current id is used only when that list is
    // empty and the id is not negative.
    std::vector<std::uint32_t> ids = read.paramIds;
    if (ids.empty() && read.currentParamId >= 0)
        ids.push_back(static_cast<std::uint32_t>(read.currentParamId));
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        // The id is recorded before its setting is examined, so a parameter without a usable
        // setting still reaches the caller's list. Repeated ids are kept.
        paramIds.push_back(ids[i]);
        if (i >= read.paramNames.size())
            continue;
        // Ids and names are paired by index. "SetToMapped:0.5" has its colon at 11, giving mMapped
        // true and a value read from "0.5"; with another word before the colon mMapped is false.
        // Text without a colon adds no setting.
        const std::string& setting = read.paramNames[i];
        const std::size_t colon = setting.find(':');
        if (colon == std::string::npos)
            continue;
        TutorialParamSetting entry;
        entry.mParamId = ids[i];
        entry.mMapped = setting.compare(0, colon, "SetToMapped") == 0 && colon == 11;
        entry.mValue = Velkaro::NumberText::LeadingFloat(std::string_view(setting).substr(colon + 1));
        step.mParamSettings.push_back(entry);
    }
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName = xml_tools::NameOf(*child);
        if (childName == "signal")
            step.mSlotCalls.push_back(ReadTutorialSlotCall(*child, shared));
        else if (childName == "loadpreset")
            step.mPreset = UIBuilderUtils::GetRequiredAttributeString("path", child, nullptr,
                                                                      shared.mTextConstants, "set");
    }
}

// Drops a leading number from a file name: "01_Intro_More" gives "Intro", and "Intro_More" also
// gives "Intro", since only one piece is returned. A numbered name without an underscore, such as
// "12", comes back whole.
std::string TutorialAction::GetDisplayName(const std::string& name)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t bar = name.find('_', start);
        // A piece is pushed before the loop can end, so pieces holds at least one entry and
        // front() below is valid even for an empty name.
        pieces.push_back(name.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    const std::string& first = pieces.front();
    std::size_t i = 0;
    // The cast to unsigned char is needed because isspace and isdigit are undefined for negative
    // values, which a plain char can hold for non-ASCII bytes.
    while (i < first.size() && std::isspace(static_cast<unsigned char>(first[i])))
        ++i;
    if (i < first.size() && (first[i] == '+' || first[i] == '-'))
        ++i;
    // One digit after optional blanks and a sign is enough, so "-3_Scales" gives "Scales" and
    // "2nd_Take" gives "Take".
    const bool numbered = i < first.size() && std::isdigit(static_cast<unsigned char>(first[i]));
    if (!numbered)
        return first;
    return pieces.size() > 1 ? pieces[1] : name;
}

} // namespace Velkaro::JuceVelkaroLib
