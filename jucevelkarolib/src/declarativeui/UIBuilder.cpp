/*
 * Reads a GUI description's constants, resolutions and predefined styles from rapidxml nodes into
 * the shared state mShared, and applies the chosen resolution to the root view, the images and the
 * popup menu font. Constants go first: resolution sizes and style titles are resolved against the
 * constant tables, and the "__SIZE__" constant names the parameter that the resolution list is
 * checked against. Any of these sections can pull in another file, and all such reads pass through
 * ReadIncludedFile, which refuses cycles. Malformed input mostly ends in a thrown CException, so
 * entries read before the error stay in the tables.
 */
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/BuilderTooltipHooks.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiFileUserCopy.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IWindowResizer.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

using Attribute = rapidxml::xml_attribute<char>;
using Node = rapidxml::xml_node<char>;

// Reserved by the parameter-block selector action, which substitutes it in
// the texts it handles: no text constant may overlap it.
constexpr const char* kBlockIndexMacro = "BLOCK_IDX";
// This name and "__SIZE__" are intercepted by ReadStringConstant: they set shared state and are
// not stored as text constants.
constexpr const char* kSkinConstant = "__SKIN__";
constexpr const char* kSizeConstant = "__SIZE__";
// Names that are given the value 0 at construction and again on each reset, so an expression can
// use them before a layout has supplied values.
constexpr const char* kLayoutDefaults[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};
// Bounds for the scaled popup menu font height in ApplyResolutionScale.
constexpr float kMinFontHeight = 0.1f;
constexpr float kMaxFontHeight = 10000.0f;
// The lines an "xmlfile" element's messages name after their source.
constexpr int kXmlFileNoFilenameLine = 1544;
constexpr int kXmlFileRootLine = 1552;

// "ignore-if-exists" protects an existing name only when it is exactly "1".
bool IgnoreIfExists(const Node& element)
{
    const Attribute* ignore = element.first_attribute("ignore-if-exists");
    return ignore != nullptr && xml_tools::ValueOf(*ignore) == "1";
}

// The refusal of a name that overlaps one of the table's, message first.
constexpr const char* kConstantConflict = "Conflict in constant names (one is a substring of the other): ";
constexpr const char* kColourConstantConflict =
    "Conflict in color constant names (one is a substring of the other): ";

// Compares the name with every entry of one table, whatever type its values have. Callers run it
// before storing, so a refused name leaves the table as it was.
template <typename Table>
void CheckConstantName(const std::string& name, const Table& table, const char* message)
{
    for (const auto& entry : table)
        if (UIBuilderUtils::ConstantNameOverlaps(name, entry.first))
            ThrowCException(message + name + " vs " + entry.first + " ", {UIBuilder::kSource});
}

// The id of an element's "param" reference, as every bound widget reads it.
std::uint32_t ParameterIdOf(const rapidxml::xml_node<char>& element, const std::string& name, SShared& shared)
{
    // The attribute is passed on even when it is absent, which leaves that case to
    // ReadParamIdAttribute.
    return static_cast<std::uint32_t>(
        ParametersAttributes::ReadParamIdAttribute(element, name, element.first_attribute("param"), shared)
            .currentParamId);
}

constexpr const char* kResolutionCountMismatch =
    "The resolutions node doesn't match the size parameter: The number of resolutions is not the same.";

// The number of a resolution name or path: every character but the last is
// a decimal digit and the number is above 0 (it divides the scale factor).
int ResolutionNumber(const std::string& text)
{
    // At most 10 characters means at most 9 digits, so the largest number, 999999999, fits an int
    // and atoi can't overflow. At least 2 characters means one digit before the suffix.
    bool valid = text.size() >= 2 && text.size() <= 10;
    // The last character is dropped without being looked at: "100%" gives 100, but "1000" gives
    // 100 too. "12.5%" is refused because the point is not a digit. The cast is needed because
    // isdigit is undefined for negative char values.
    for (std::size_t i = 0; valid && i + 1 < text.size(); ++i)
        valid = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // Text that failed the checks becomes 0 and so shares the exception below with "0%".
    const int number = valid ? std::atoi(text.substr(0, text.size() - 1).c_str()) : 0;
    if (number <= 0)
        ThrowCException("Resolution " + text +
                            " must be a positive number followed by one character (as 100%).",
                        {UIBuilder::kSource});
    return number;
}

// Gives different spellings of one file the same text, so "gui/../gui/a.xml" and "gui/a.xml"
// compare equal in the include check. The weak form accepts paths whose last parts don't exist; if
// the file system reports an error, the path is used as given.
std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace

// ---- Construction ----

UIBuilder::UIBuilder(SmartComponent* rootView, std::int32_t slotIndex)
{
    // The layout names must be in the table before any expression is evaluated.
    SetDefaultConstants();
    mShared.mRootView = rootView;
    mShared.mSlotIndex = slotIndex;
    mShared.mResourcesFolder = CSingleton<Velkaro::Resources>::GetInstance()->GetResourcesFolder();
    // Images named under "__SHARED__" (the instruments' pictures) are found in
    // the maker's shared folder.
    CSingleton<VelkaroImageManager>::GetInstance()->GetSharedFolder();
    mShared.mGenerator = this;
    // The callback holds a bare pointer to this builder, so it must not be called once the builder
    // is gone.
    mShared.mGetParamId = [this](const std::string& component, const std::string& text, bool& internal)
    { return GetParamIdFromName(component, text, internal); };
    mShared.mStandalone = juce::JUCEApplicationBase::isStandaloneApp();
    SetFactoryRegistries(nullptr, nullptr);
    mRegistryWatcher = std::make_unique<RegistryWatcher>(mShared);
    SetRootView(rootView);
}

UIBuilder::~UIBuilder()
{
    // They hold parameter controllers this builder made.
    mShared.mBuilderObjects.clear();
    DestroyTooltips();
    // The actions are owned through the table; components belong to the tree.
    for (auto& entry : mShared.mActions)
    {
        // The pointer is cleared after the delete so that the table, which outlives this loop,
        // holds no dangling entry. A null action is harmless to delete.
        delete entry.second;
        entry.second = nullptr;
    }
}

// Null is accepted and leaves the builder without a manager. A manager whose layout doesn't match
// the two constants is refused before the assignment, so the previous one stays in place.
void UIBuilder::SetMidiAssignmentManager(IMidiAssignmentManager* manager)
{
    if (manager != nullptr &&
        !manager->IsAssignmentLayoutSupported(kMidiChannels, kMidiControllersPerChannel))
        ThrowCException(
            "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 "
            "side",
            {"UIBuilder"});
    mShared.mMidiAssignmentManager = manager;
}

// ---- Constants ----

void UIBuilder::SetDefaultConstants()
{
    // Assignment rather than insertion: a reset brings these names back to 0 whatever value they
    // had.
    for (const char* name : kLayoutDefaults)
        mShared.mNumericConstants[name] = 0.0;
}

void UIBuilder::AddNumericConstants(const std::map<std::string, double>& constants)
{
    // An existing name keeps its value, because insert doesn't overwrite. While "PW" is in the
    // table as 0, passing "PW" = 100 changes nothing.
    for (const auto& entry : constants)
        mShared.mNumericConstants.insert(entry);
}

// Uses emplace throughout, so a name that is already in the table keeps its value, also when a
// reset calls this again. The two product counts are entered for slot 0 alone, and not at all when
// there is no product list.
void UIBuilder::EnterSystemConstants()
{
    auto& numbers = mShared.mNumericConstants;
    if (mShared.mSlotIndex == 0)
        if (const std::vector<std::string>* productIds = GetPresetBrowserProductIds())
        {
            // One more than the list's length, duplicates included. The ids "12", "12" and "30"
            // give INSTRUMENTS_NB = 4, while VARIATIONS_NB counts the set {0, 12, 30} and gives 3.
            numbers.emplace("INSTRUMENTS_NB", static_cast<double>(productIds->size() + 1));
            // The base variation 0 always counts, listed or not.
            std::set<long> distinct{0};
            // atol gives 0 for text that isn't a number, so such an id falls together with the
            // base variation.
            for (const std::string& text : *productIds)
                distinct.insert(std::atol(text.c_str()));
            numbers.emplace("VARIATIONS_NB", static_cast<double>(distinct.size()));
        }
    numbers.emplace("__HOSTED__", mShared.mHosted ? 1.0 : 0.0);
    numbers.emplace("SOUND_DESIGN_MODE", IsSoundDesignMode() ? 1.0 : 0.0);
}

// Reads the children in document order, so a constant can refer to those above it. A null node
// counts as success, after the reset if one was asked for. An unknown element is logged and stops
// the reading with false; the constants before it remain. Other errors throw.
bool UIBuilder::BuildConstantsAndMacrosNode(const Node* constants, bool reset)
{
    const auto start = std::chrono::steady_clock::now();
    const auto addElapsed = [this, start]
    {
        mConstantsLoadTime += static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count());
    };
    // Included files are read with reset false; otherwise an include in the middle of a list would
    // put the layout names back to 0.
    if (reset)
    {
        SetDefaultConstants();
        EnterSystemConstants();
    }
    if (constants == nullptr)
    {
        addElapsed();
        return true;
    }

    for (const Node* child = constants->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (element == "xmlfile")
        {
            // Handled before the name check because an include carries a "filename", not a "name".
            ReadXMLFileConstants(*child);
            continue;
        }
        const Attribute* nameAttribute = child->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(nameAttribute, kSource, __LINE__, "name", "");
        const std::string name = xml_tools::ValueOf(*nameAttribute);
        // The rule applies to all three kinds of constant. An empty name gets the same message.
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            ThrowCException("Constants can't begin with a '-' or a number: " + name, {kSource});

        if (element == "double")
            ReadDoubleConstant(*child, name);
        else if (element == "color")
            ReadColourConstant(*child, name);
        else if (element == "string")
            ReadStringConstant(*child, name);
        else
        {
            GetLogger().Log("gui", CLog::Error,
                            GuiLogLocation(kSource, __LINE__, "BuildConstantsAndMacrosNode"),
                            "[XML] Constants Node not existing ", element, " title = ", name);
            return false;
        }
    }
    addElapsed();
    return true;
}

void UIBuilder::ReadDoubleConstant(const Node& element, const std::string& name)
{
    auto& numbers = mShared.mNumericConstants;
    // Tested before the value is read, so a skipped element can't raise an error through its value
    // or parameter.
    if (numbers.count(name) != 0 && IgnoreIfExists(element))
        return;
    // A parameter without items has no value children (else the count check
    // refuses it): its value is 0. An empty value child is an expression.
    const bool withoutValues =
        element.first_attribute("param") != nullptr && !xml_tools::HasChildElement(element);
    // Called even when there are no value children, because the count check inside it must still
    // run: a parameter that has items then throws instead of quietly becoming 0.
    const std::string text = ReadValueOrParameterChoice(element, name);
    // The expression sees the table as it is now and the result is stored as a plain number, so a
    // later change to a constant it names has no effect on this one.
    const double value = withoutValues ? 0.0 : UIBuilderUtils::EvaluateExpression(text, numbers);
    // An infinity or NaN (a division by zero) would spread into every
    // expression that names the constant.
    if (!std::isfinite(value))
        ThrowCException("Constant " + name + " is not a finite number: " + text, {kSource});
    CheckConstantName(name, numbers, kConstantConflict);
    // Reached after all checks have passed, so a failed element never leaves a partial entry.
    numbers[name] = value;
}

void UIBuilder::ReadColourConstant(const Node& element, const std::string& name)
{
    auto& colours = mShared.mColourConstants;
    if (colours.count(name) != 0 && IgnoreIfExists(element))
        return;
    // Checked against the colour table alone; a colour may share its name with a numeric or text
    // constant.
    CheckConstantName(name, colours, kColourConstantConflict);
    // Unlike the other two kinds, a colour can't be chosen through a parameter: "value" is
    // required.
    const Attribute* value = element.first_attribute("value");
    UIBuilderUtils::CheckRequiredAttribute(value, kSource, __LINE__, "value", "");
    colours[name] = VColour::ResolveColour(mShared, xml_tools::ValueOf(*value));
}

void UIBuilder::ReadStringConstant(const Node& element, const std::string& name)
{
    auto& texts = mShared.mTextConstants;
    if (texts.count(name) != 0 && IgnoreIfExists(element))
        return;
    CheckConstantName(name, texts, kConstantConflict);
    if (UIBuilderUtils::ConstantNameOverlaps(name, kBlockIndexMacro))
        ThrowCException("Constant " + name + " conflicts with macro " + kBlockIndexMacro +
                            " reserved by ParamBlockSelector.",
                        {kSource});

    // From here the two reserved names return early. Their effect is on mShared, so they can't be
    // substituted in later texts through this table.
    if (name == kSkinConstant)
    {
        // A "value" attribute wins over "param". Without it the skin is the current text of the
        // parameter, read once through a controller that is dropped straight away.
        std::string skin;
        if (const Attribute* value = element.first_attribute("value"))
            skin = xml_tools::ValueOf(*value);
        else
            skin = MakeController(ParameterIdOf(element, name, mShared))->GetValueText();
        mShared.mSkin = skin;
        CSingleton<VelkaroImageManager>::GetInstance()->SetSkin(skin);
        GetLogger().Log("gui", CLog::Notice, "[XML] Set Current skin to ", skin);
        return;
    }
    if (name == kSizeConstant)
    {
        // The id must be stored before GetSizeController runs, as that call uses it to make the
        // controller. From then on the resolution code treats the size as bound to a parameter. A
        // "value" attribute is not looked at here.
        mShared.mSizeParamId = ParameterIdOf(element, name, mShared);
        mShared.mSizeText = GetSizeController()->GetValueText();
        return;
    }

    // Constants inside the text are replaced now, with the entries read so far, and the finished
    // text is stored.
    texts[name] = UIBuilderUtils::ResolveConstants(ReadValueOrParameterChoice(element, name), texts);
}

// "param" takes precedence: when it is present, a "value" attribute is ignored and the text comes
// from the element's children.
std::string UIBuilder::ReadValueOrParameterChoice(const Node& element, const std::string& name)
{
    if (element.first_attribute("param") != nullptr)
        return ReadParameterChoice(element, name);
    const Attribute* value = element.first_attribute("value");
    UIBuilderUtils::CheckRequiredAttribute(value, kSource, __LINE__, "value", "");
    return xml_tools::ValueOf(*value);
}

// Picks the "val" of the child whose position equals the parameter's current item. With three
// items, the index at 1 and the values "10", "20" and "30", the result is "20". The controller
// lives for this call only, so the constant doesn't follow later changes of the parameter.
std::string UIBuilder::ReadParameterChoice(const Node& element, const std::string& name)
{
    const std::unique_ptr<IParameterController> controller =
        MakeController(ParameterIdOf(element, name, mShared));
    const int itemCount = controller->GetItemCount();
    const int itemIndex = controller->GetItemIndex();
    std::string chosen;
    int children = 0;
    // Runs through all children even after the match, since the total is needed for the count
    // check and every child must have its "val". Nodes that aren't elements, such as comments,
    // don't count as positions.
    for (const Node* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        const Attribute* val = child->first_attribute("val");
        UIBuilderUtils::CheckRequiredAttribute(val, kSource, __LINE__, "val", "");
        if (children == itemIndex)
            chosen = xml_tools::ValueOf(*val);
        ++children;
    }
    // A parameter without items matches an element without children and gives an empty text.
    if (children != itemCount)
        ThrowCException("Number of values node of constant " + name +
                            " doesn't match with nb of discrete values of param " +
                            controller->GetDisplayName() + " : " + std::to_string(children) + " vs " +
                            std::to_string(itemCount) + " ",
                        {kSource});
    return chosen;
}

// Turns a null result into an exception, so callers can use the controller without testing it.
std::unique_ptr<IParameterController> UIBuilder::MakeController(std::uint32_t parameterId)
{
    std::unique_ptr<IParameterController> controller =
        CreateParameterController(parameterId, nullptr, nullptr);
    if (!controller)
        ThrowCException("No parameter controller for parameter id " + std::to_string(parameterId), {kSource});
    return controller;
}

// The builder keeps ownership of the returned controller. If making it throws, nothing is stored
// and the next call tries again.
IParameterController* UIBuilder::GetSizeController()
{
    // Made once and kept bound to its first parameter.
    if (!mSizeController)
        mSizeController = MakeController(mShared.mSizeParamId);
    return mSizeController.get();
}

// ---- Included files ----

UIBuilder::IncludeScope::IncludeScope(UIBuilder& builder, const std::string& path)
    : mBuilder(builder), mPath(CanonicalPath(path))
{
    // This list holds the files being read right now, outermost first. The same file may be
    // included twice in a row, because the first scope has removed its entry by then; a file that
    // includes itself, directly or through others, is refused.
    auto& open = mBuilder.mOpenIncludes;
    if (std::find(open.begin(), open.end(), mPath) != open.end())
    {
        // Spells out the way to the repeated file, as in "a.xml -> b.xml -> a.xml is already being
        // read", with canonical paths.
        std::string chain;
        for (const std::string& entry : open)
            chain += entry + " -> ";
        ThrowCException("Include cycle: " + chain + mPath + " is already being read", {kSource});
    }
    // Comes last: a constructor that throws gets no destructor call, so each pop answers exactly
    // one completed push.
    open.push_back(mPath);
}

UIBuilder::IncludeScope::~IncludeScope()
{
    // Scopes are local objects of nested calls and end in reverse order, so the last entry is this
    // scope's own, also when an exception unwinds them.
    mBuilder.mOpenIncludes.pop_back();
}

// Checks the encoding first and parses afterwards. The caller supplies both the document and the
// text because rapidxml nodes point into the parsed characters instead of copying them, so both
// must live as long as the nodes are used.
bool UIBuilder::LoadGuiFile(const std::string& shipped,
                            const std::unique_ptr<rapidxml::xml_document<char>>& document, std::string& text)
{
    // A developer's saved positions live in the user's copy of the file.
    const std::string path = GuiFileToRead(shipped);
    std::ifstream in(path, std::ios::binary);
    // This copy serves the check alone; LoadFile is given the path, not these bytes. A file that
    // can't be opened gives no bytes, passes the loop and is left to LoadFile. The parentheses
    // around the first iterator keep the line from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The toolkit's check ends at a zero byte; every stretch between them is
    // checked.
    for (std::size_t at = 0; at < bytes.size();)
    {
        // When no zero byte is left, find gives npos and the minimum is the size. For "ab", a zero
        // byte and "cd", the stretches are 0 to 2 and 3 to 5; then at becomes 6 and the loop ends.
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        // The length is tested first because isValidString takes an int, and a longer stretch
        // would be cut by the cast.
        if (end - at > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            !juce::CharPointer_UTF8::isValidString(bytes.data() + at, static_cast<int>(end - at)))
            ThrowCException("The file is not UTF-8 text: " + path, {kSource});
        at = end + 1;
    }
    return xml_tools::LoadFile(path, document, text, false);
}

// Opens the file named by "filename" and hands its "rootnode" to readRoot. A file that can't be
// found is skipped without an exception, while a missing attribute, a failed load or a missing
// root node is an error. A line argument of 0 or less makes the message name the line here.
template <typename ReadRoot>
void UIBuilder::ReadIncludedFile(const Node& include, ReadRoot&& readRoot, int filenameLine, int rootLine)
{
    const Attribute* filename = include.first_attribute("filename");
    UIBuilderUtils::CheckRequiredAttribute(filename, kSource, filenameLine > 0 ? filenameLine : __LINE__,
                                           "filename", "");
    std::string path;
    const bool found =
        CSingleton<Velkaro::Resources>::GetInstance()->FindFile(xml_tools::ValueOf(*filename), path, true);
    GetLogger().Log("gui", CLog::Info, "Read xmlfilecomponent ", path);
    if (!found)
        return;

    // The scope and the document outlive readRoot: it reads nodes of both.
    const IncludeScope scope(*this, path);
    // The nodes passed to readRoot belong to this document and are gone when this function
    // returns, so readRoot must copy whatever it wants to keep.
    const auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    // Stays null both when loading fails and when the file has no "rootnode", so the check below
    // covers both cases and readRoot gets a real node.
    const Node* root = nullptr;
    if (LoadGuiFile(path, document, text))
        root = document->first_node("rootnode");
    xml_tools::ThrowNodeRequired(root, kSource, rootLine > 0 ? rootLine : __LINE__,
                                 "rootnode in file " + path, "");
    readRoot(*root);
}

void UIBuilder::ReadXMLFileConstants(const Node& include)
{
    ReadIncludedFile(
        include,
        [this](const Node& root)
        {
            // The constants must come before the resolutions: widths and heights may use them, and
            // "__SIZE__" among them decides whether the list is matched with a parameter.
            BuildConstantsAndMacrosNode(xml_tools::FirstChildElement(root, "constants"), false);
            BuildResolutionsNode(xml_tools::FirstChildElement(root, "resolutions"));
        },
        kXmlFileNoFilenameLine, kXmlFileRootLine);
}

// ---- Resolutions ----

void UIBuilder::BuildResolutionsNode(const Node* resolutions)
{
    auto& list = mShared.mResolutions;
    // Emptied even for a null node, so the list always comes from the node read last and never
    // mixes two sources.
    list.clear();
    if (resolutions == nullptr)
        return;
    for (const Node* child = resolutions->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        if (xml_tools::NameOf(*child) == "xmlfile")
        {
            // The included file's list replaces this one; nothing after it is read.
            ReadXMLFileConstants(*child);
            break;
        }
        const Attribute* name = child->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(name, kSource, __LINE__, "name", "");
        SResolution resolution;
        resolution.name = xml_tools::ValueOf(*name);
        const Attribute* path = child->first_attribute("path");
        // "path" selects the image set and is the same as the name when left out.
        resolution.path = xml_tools::ValueOr(path, resolution.name);
        // Called for the check alone. Refusing a bad name or path here means that the later
        // conversions, done while the window is being resized, can't throw for an entry of this
        // list.
        ResolutionNumber(resolution.name);
        ResolutionNumber(resolution.path);
        resolution.width = UIBuilderUtils::GetRequiredAttributeInt(
            "w", child, nullptr, mShared.mNumericConstants, std::numeric_limits<int>::max(), "");
        resolution.height = UIBuilderUtils::GetRequiredAttributeInt(
            "h", child, nullptr, mShared.mNumericConstants, std::numeric_limits<int>::max(), "");
        list.push_back(resolution);
    }

    // Without a size parameter there is nothing to match, and the list is accepted as read.
    if (mShared.mSizeParamId == SShared::kNoParameterId)
        return;
    const std::vector<std::string>& items = GetSizeController()->GetItemNames();
    // Starts with the images of the last entry, which is also the base that ApplyResolutionScale
    // measures the others against.
    if (!list.empty())
        CSingleton<VelkaroImageManager>::GetInstance()->SetResolution(list.back().path);
    if (items.size() != list.size())
        ThrowCException(kResolutionCountMismatch, {kSource});
    // Names must agree position by position, not just as a set: SetResolution turns a list index
    // into a parameter value, and SelectFittingResolution uses the parameter's item index in the
    // list.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] != list[i].name)
            ThrowCException("The resolutions node doesn't match the size parameter: Got \"" + items[i] +
                                "\" in param, \"" + list[i].name + "\" in resolution node.",
                            {kSource});
}

// Gives the first entry with this exact name, or null with index left untouched. The pointer goes
// into the vector and is invalid once the resolutions are read again.
const SResolution* UIBuilder::FindResolution(const std::string& name, std::size_t* index) const
{
    const auto& list = mShared.mResolutions;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
        {
            if (index != nullptr)
                *index = i;
            return &list[i];
        }
    return nullptr;
}

void UIBuilder::SetResolution(const std::string& name)
{
    // A size-parameter listener may call back while this runs: ignored.
    if (mSettingResolution)
        return;
    // Must be cleared on every way out, the exception included; if it stayed set, all later calls
    // would return at once.
    mSettingResolution = true;
    try
    {
        // Stored even when the name isn't in the list. FindResolution then finds no current entry,
        // so the next and previous steps return false.
        mShared.mCurrentResolution = name;
        std::size_t index = 0;
        // An unknown name falls back to the size of the last entry, with no scaling and no change
        // of the parameter. An empty name does the same without the log entry.
        if (FindResolution(name, &index) == nullptr)
        {
            if (!name.empty())
                GetLogger().Log("gui", CLog::Error, GuiLogLocation(kSource, __LINE__, "SetResolution"),
                                "Resolution ", name, " not found in UIBuilder");
            if (!mShared.mResolutions.empty() && mShared.mRootView != nullptr)
                mShared.mRootView->SetSize(mShared.mResolutions.back().width,
                                           mShared.mResolutions.back().height);
        }
        else
        {
            if (mShared.mSizeParamId != SShared::kNoParameterId)
            {
                IParameterController* size = GetSizeController();
                const int count = size->GetItemCount();
                // Spreads the items evenly over 0 to 1: with 5 items, index 2 gives 2 / 4 = 0.5. A
                // single item gives 0 and avoids a division by zero.
                const float wanted =
                    count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
                // The parameter is left alone when it already has the value, as when the change of
                // resolution came from the parameter itself.
                if (size->GetValue() != wanted)
                    size->SetValue(false, wanted);
            }
            UpdateImageResolution();
            ApplyResolutionScale();
            // The new base size holds no extra part of an unfolded panel.
            for (SmartComponent* resizer : GetWindowResizers())
                if (auto* extra = dynamic_cast<IWindowResizer*>(resizer))
                    extra->ApplyExtraSize();
        }
    }
    catch (...)
    {
        mSettingResolution = false;
        throw;
    }
    mSettingResolution = false;
}

// Scales relative to the last list entry, whose factor is 1: with "50%", "100%" and "200%",
// choosing "100%" gives 100 / 200 = 0.5. Does nothing outside slot 0 or when the current name
// isn't in the list. A current entry also means that the list isn't empty, so back() is valid.
void UIBuilder::ApplyResolutionScale()
{
    const SResolution* current = FindResolution(mShared.mCurrentResolution);
    if (current == nullptr || mShared.mSlotIndex != 0)
        return;
    // Names were checked to be positive numbers when the list was read.
    const float factor = static_cast<float>(ResolutionNumber(current->name)) /
                         static_cast<float>(ResolutionNumber(mShared.mResolutions.back().name));
    mShared.mScale = factor;
    if (mShared.mRootView != nullptr)
    {
        if (RenderContext* context = mShared.mRootView->GetRenderContext())
            context->scale = factor;
        // The size comes from the entry's own width and height, not from the factor, so the two
        // need not agree exactly.
        mShared.mRootView->SetSize(current->width, current->height);
    }
    auto* lookAndFeel = CSingleton<VLookAndFeel>::GetInstance();
    // Starts from the default font, not the current one, so repeated changes don't multiply: a
    // default height of 16 at factor 0.5 gives 8 every time.
    juce::Font font = lookAndFeel->GetDefaultPopupMenuFont();
    font.setHeight(std::clamp(font.getHeight() * factor, kMinFontHeight, kMaxFontHeight));
    lookAndFeel->SetPopupMenuFont(font);
}

// Finds the display the root view is on. On false, when there is no root view or no display, both
// outputs are unchanged.
bool UIBuilder::FindRootDisplay(juce::Rectangle<int>& userArea, float& scale) const
{
    if (mShared.mRootView == nullptr)
        return false;
    // Adding up the positions of the view and all its parents gives the view's corner in the
    // coordinates of the outermost window's desktop.
    juce::Point<int> point;
    for (const juce::Component* component = mShared.mRootView; component != nullptr;
         component = component->getParentComponent())
        point += component->getPosition();

    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
        return false;
    const juce::Displays::Display* chosen = nullptr;
    // Searches from the last display to the first and stops at the first hit.
    for (int i = displays.size() - 1; i >= 0 && chosen == nullptr; --i)
        if (displays.getReference(i).totalArea.contains(point))
            chosen = &displays.getReference(i);
    if (chosen == nullptr)
    {
        // The corner lies on no display, as when a window is dragged partly off the screen: the
        // display with the nearest centre is taken. On equal distances the one with the higher
        // index stays, since the comparison is strict.
        int best = std::numeric_limits<int>::max();
        for (int i = displays.size() - 1; i >= 0; --i)
        {
            const int distance =
                static_cast<int>(displays.getReference(i).totalArea.getCentre().getDistanceFrom(point));
            if (chosen == nullptr || distance < best)
            {
                best = distance;
                chosen = &displays.getReference(i);
            }
        }
    }
    userArea = chosen->userArea;
    scale = static_cast<float>(chosen->scale);
    return true;
}

// Chooses the images for the current resolution on the root view's display. Leaves them as they
// are when the resolution or the display is unknown.
void UIBuilder::UpdateImageResolution()
{
    const SResolution* current = FindResolution(mShared.mCurrentResolution);
    if (current == nullptr)
        return;
    const int wanted = ResolutionNumber(current->name);
    juce::Rectangle<int> userArea;
    float scale = 1.0f;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones; the
    // loop divides by it.
    if (!FindRootDisplay(userArea, scale) || !(scale > 0.0f))
        return;
    // Takes the first entry whose path number, divided by the display scale, reaches the wanted
    // number. At "100%" on a display of scale 2, a "100%" path gives 50 and is passed over, and a
    // "200%" path gives 100 and is taken. The smallest sufficient set is found when the list is in
    // ascending order; if none suffices, the images don't change.
    for (const SResolution& resolution : mShared.mResolutions)
        if (static_cast<float>(ResolutionNumber(resolution.path)) * (1.0f / scale) >=
            static_cast<float>(wanted))
        {
            // With switching off, the search still ends here but the image manager isn't told.
            if (mImageResolutionSwitching)
                CSingleton<VelkaroImageManager>::GetInstance()->SetResolution(resolution.path);
            return;
        }
}

void UIBuilder::SelectResolutionForScreen()
{
    juce::Rectangle<int> userArea;
    float scale = 1.0f;
    // When no display is found, the resolution stays as it is.
    if (FindRootDisplay(userArea, scale))
        SelectFittingResolution(userArea.getWidth(), userArea.getHeight(), scale);
}

// Keeps the size parameter's current choice if it fits, otherwise picks from the list. An empty
// list changes nothing.
void UIBuilder::SelectFittingResolution(int availableWidth, int availableHeight, float displayScale)
{
    const auto& list = mShared.mResolutions;
    if (list.empty())
        return;
    if (mShared.mSizeParamId != SShared::kNoParameterId)
    {
        const int index = GetSizeController()->GetItemIndex();
        // The negative test must come before the cast, which would turn -1 into a huge number. The
        // fit is strict, so a size equal to the available area is refused.
        if (index >= 0 && static_cast<std::size_t>(index) < list.size() &&
            list[index].width < availableWidth && list[index].height < availableHeight)
        {
            SetResolution(list[index].name);
            return;
        }
    }
    // Widths are compared with the scaled width, heights with the height.
    std::string choice = list.front().name;
    // No early exit: the last fitting entry wins, which is the largest in an ascending list. With
    // 1500 x 900 at scale 1 and the sizes 500 x 400, 1000 x 800 and 2000 x 1600, the second is
    // chosen. If none fits, the first entry stays.
    for (const SResolution& resolution : list)
        if (static_cast<float>(resolution.width) < static_cast<float>(availableWidth) * displayScale &&
            resolution.height < availableHeight)
            choice = resolution.name;
    SetResolution(choice);
}

// Moves one place down the list. False at the last entry, or when the current name isn't in the
// list.
bool UIBuilder::SetNextResolution()
{
    std::size_t index = 0;
    if (FindResolution(mShared.mCurrentResolution, &index) == nullptr ||
        index + 1 >= mShared.mResolutions.size())
        return false;
    SetResolution(mShared.mResolutions[index + 1].name);
    return true;
}

bool UIBuilder::SetPreviousResolution()
{
    std::size_t index = 0;
    // Index 0 must be refused here, since index - 1 on an unsigned type would wrap around.
    if (FindResolution(mShared.mCurrentResolution, &index) == nullptr || index == 0)
        return false;
    SetResolution(mShared.mResolutions[index - 1].name);
    return true;
}

// ---- Predefined styles ----

void UIBuilder::BuildPredefinedStylesNode(const Node* styles)
{
    // A null node is allowed, so an included file without styles is not an error.
    if (styles == nullptr)
        return;
    for (const Node* child = styles->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (element == "predef-xml-file")
            BuildPredefXmlFileNode(*child);
        else if (element == "predefined-style")
            BuildPredefinedStyleNode(*child);
        else if (element == "array")
        {
            // Each pass puts its aliases among the text constants, and the "predefined-styles"
            // child is copied with them and read by this same method. Nested arrays and loops
            // therefore work inside the copy.
            for (const UIBuilderUtils::AliasMap& pass :
                 UIBuilderUtils::ReplaceNodeGetListOfAliasMap(*child, mShared))
            {
                UIBuilderUtils::ApplyAliasMap(pass.mAliases, mShared.mTextConstants);
                const Node* itemStyles = xml_tools::FirstChildElement(*pass.mElement, "predefined-styles");
                xml_tools::ThrowNodeRequired(itemStyles, kSource, __LINE__, "predefined-styles", "");
                // The copy lives only while it is read: the style table keeps
                // copies of its own.
                rapidxml::xml_document<char> document;
                const Node* copy = xml_tools::CopyNode(&document, "predefined-styles", nullptr, itemStyles,
                                                       mShared.mTextConstants);
                BuildPredefinedStylesNode(copy);
            }
        }
        else if (element == "for")
        {
            std::vector<UIBuilderUtils::ForSource> sources =
                UIBuilderUtils::ParseForNode(*child, mShared.mNumericConstants);
            // All sources advance together, one value a round, and the loop ends as soon as one
            // runs out: sources of 3 and 5 values give 3 rounds. The test comes before the
            // reading, so an empty source means no round at all.
            for (;;)
            {
                bool ended = false;
                for (UIBuilderUtils::ForSource& source : sources)
                    if (!UIBuilderUtils::NextForValue(source, mShared.mTextConstants,
                                                      &mShared.mNumericConstants))
                        ended = true;
                if (ended)
                    break;
                // A new document for each round frees the previous copy. The children of the "for"
                // element are then read as if they stood directly in a styles node.
                rapidxml::xml_document<char> document;
                const Node* copy =
                    xml_tools::CopyNode(&document, "for", nullptr, child, mShared.mTextConstants);
                BuildPredefinedStylesNode(copy);
            }
        }
        else
            ThrowCException("predefined-styles    - Node not existing    " + element, {kSource});
    }
}

void UIBuilder::BuildPredefinedStyleNode(const Node& style)
{
    const Attribute* title = style.first_attribute("title");
    UIBuilderUtils::CheckRequiredAttribute(title, kSource, __LINE__, "title", "");
    const std::string resolved =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), mShared.mTextConstants);
    // The first colon separates the name from its base: "knob:big" makes "knob" derived from
    // "big". Without a colon, substr up to npos takes the whole title.
    const std::size_t colon = resolved.find(':');
    const std::string name = resolved.substr(0, colon);
    bool entered = false;
    if (colon == std::string::npos)
    {
        entered = mShared.mStyles.Insert(name, style);
    }
    else
    {
        const std::string base = resolved.substr(colon + 1);
        // The base must already be in the table, so it has to stand above its derived styles or in
        // a file included before them.
        const Node* baseNode = mShared.mStyles.Find(base);
        if (baseNode == nullptr)
            ThrowCException("Style    " + base + " not found in predefined styles so " + name +
                                " can't inherits from",
                            {kSource});
        entered = mShared.mStyles.InsertDerived(name, *baseNode, style);
    }
    // Both insertions report a name that is already taken, and a duplicate is an error instead of
    // replacing the earlier style.
    if (!entered)
        ThrowCException("Style    " + name + " already found    in predefined styles", {kSource});
}

void UIBuilder::BuildPredefXmlFileNode(const Node& include)
{
    // Passes no line numbers, so messages name the lines in ReadIncludedFile. A styles file that
    // includes itself is stopped by the same scope check as the constants files.
    ReadIncludedFile(include, [this](const Node& root)
                     { BuildPredefinedStylesNode(xml_tools::FirstChildElement(root, "predefined-styles")); });
}

// ---- Context ----

SmartComponent* UIBuilder::FindComponent(const std::string& name) const
{
    return UIBuilderUtils::FindComponent(mShared, name);
}

// Null comes back in one case, an absent attribute that isn't required. An attribute that is
// present must name an existing component, also when required is false.
SmartComponent* UIBuilder::FindComponentForNode(const rapidxml::xml_attribute<char>* attribute,
                                                const std::string& attributeName, const std::string& context,
                                                bool required) const
{
    if (required)
        UIBuilderUtils::CheckRequiredAttribute(attribute, kSource, __LINE__, attributeName, "");
    if (attribute == nullptr)
        return nullptr;
    const std::string name =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), mShared.mTextConstants);
    SmartComponent* component = FindComponent(name);
    if (component == nullptr)
        ThrowCException("Widget (" + name + ") not found on node " + context, {kSource});
    return component;
}

// ---- Parameters ----

std::int32_t UIBuilder::GetParamIdFromName(const std::string&, const std::string& parameterText, bool&)
{
    // strtol sets errno on overflow but doesn't clear it, so an old ERANGE would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(parameterText.c_str(), &end, 10);
    // The whole text must be one decimal number that fits 32 bits: "42" gives 42, while "42a", an
    // empty text and "3000000000" give -1. The explicit limits matter where long has 64 bits and
    // strtol itself reports no overflow. The text "-1" can't be told from a failure.
    if (parameterText.empty() || *end != '\0' || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return -1;
    return static_cast<std::int32_t>(value);
}

void UIBuilder::WriteParametersInfos() {}

// Makes no controller for any id; when this version is the one called, MakeController throws for
// each bound constant.
std::unique_ptr<IParameterController> UIBuilder::CreateParameterController(std::uint32_t, SmartComponent*,
                                                                           IViewControlled*)
{
    return nullptr;
}

bool UIBuilder::IsSoundDesignMode() const
{
    // Makes EnterSystemConstants enter SOUND_DESIGN_MODE as 0.
    return false;
}

const std::vector<std::string>* UIBuilder::GetPresetBrowserProductIds() const
{
    // Null means no product list, so INSTRUMENTS_NB and VARIATIONS_NB are not entered.
    return nullptr;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
