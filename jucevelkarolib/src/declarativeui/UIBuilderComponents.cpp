// The component tree of UIBuilder: the walk of components sections, the
// element dispatch, the registration of each widget and the inclusion of
// further GUI files.

#include <array>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/InstanceContext.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

using Velkaro::CException;
using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// These two stand as the source in some of the exceptions thrown by the methods of the same name;
// the others give kSource.
constexpr const char* kBuildComponentNode = "BuildComponentNode";
constexpr const char* kBuildXMLFileComponentNode = "BuildXMLFileComponentNode";
constexpr int kTimingInfo = 1;

// The lines the tree builder's messages name after their source.
constexpr int kNoTitleLine = 1739;
constexpr int kNoWidgetLine = 1749;
constexpr int kChildrenFailedLine = 1762;
constexpr int kDuplicateNameLine = 1533;
constexpr int kIncludeNoTitleLine = 1571;
constexpr int kIncludeWithChildrenLine = 1576;
constexpr int kIncludePathMissingLine = 1615;
constexpr int kIncludePathCaseLine = 1620;
constexpr int kIncludeRootLine = 1630;
constexpr int kIncludeNotFoundLine = 1687;
constexpr int kStyleNoTitleLine = 1200;
constexpr int kStyleUnknownElementLine = 1175;

// Children of a component element that belong to the widget itself.
constexpr std::array<const char*, 7> kWidgetOwnedElements = {
    "graphics", "multiple_params", "input-submenu", "output-submenu", "submenu", "signals", "point"};

template <std::size_t N> bool IsListed(const std::array<const char*, N>& list, const std::string& name)
{
    // The comparison is by content, exact and case-sensitive, because one side is a std::string.
    for (const char* entry : list)
        if (name == entry)
            return true;
    return false;
}

// Element times are 32-bit microsecond sums that wrap, as the statistics
// expect.
void AddElapsed(std::map<std::string, std::uint32_t>& times, const std::string& element, std::int64_t start)
{
    // An element seen for the first time starts from zero. The sum wraps after 2^32 microseconds,
    // about 71 minutes, which is well defined for unsigned values.
    times[element] += static_cast<std::uint32_t>(MonotonicMicroseconds() - start);
}

} // namespace

// Calls BuildComponentNode for the elements that the preprocessing hands out, and is called back
// by it for their children, so the two together walk the tree. Problems surface as exceptions; the
// return value is true whenever the walk finishes.
bool UIBuilder::BuildComponentsNode(const Node& node, SmartComponent& parent, int depth)
{
    UIBuilderUtils::PreprocessXmlNodeWith(
        node, mShared,
        [this, &parent, depth](const Node& element)
        {
            const std::string name = xml_tools::NameOf(element);
            // A params element makes no component. A nested components section is mere grouping:
            // its children get the same parent and the same depth as if they stood directly in the
            // outer one.
            if (name == "params")
                return;
            if (name == "components")
                BuildComponentsNode(element, parent, depth);
            else
                BuildComponentNode(element, parent, depth);
        },
        UIBuilderUtils::kPublishNumbers | UIBuilderUtils::kTimeArrays);
    return true;
}

void UIBuilder::BuildComponentNode(const Node& node, SmartComponent& parent, int depth)
{
    const std::string elementName = xml_tools::NameOf(node);
    // Recorded ahead of the early returns, so elements owned by a widget and file inclusions
    // appear in the list too.
    if (mShared.mRecordUsedComponents)
        mShared.mUsedComponents.insert(elementName);
    if (IsListed(kWidgetOwnedElements, elementName))
        return;
    // These three kinds leave before the title check and the timing. An included file's widgets
    // are timed one by one when they come through here themselves.
    if (elementName == "xmlfile_component")
    {
        BuildXMLFileComponentNode(parent, depth, node);
        return;
    }
    if (elementName == "text_tooltip")
    {
        BuildTextTooltipNode(node);
        return;
    }
    if (elementName == "messagemanager")
    {
        BuildMessageManagerNode(node, parent);
        return;
    }

    const std::int64_t start = MonotonicMicroseconds();
    const Attribute* title = node.first_attribute("title");
    if (title == nullptr)
        ThrowCException(elementName + ": Attribute (" + "title" + ") required not defined." +
                            " Parent: " + parent.getName().toStdString(),
                        {kSource, kNoTitleLine});
    const std::string name =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), mShared.mTextConstants);

    // CreateComponent clears this for widgets whose child elements must not be built as
    // components.
    bool buildChildren = true;
    std::unique_ptr<SmartComponent> created = CreateComponent(node, elementName, name, buildChildren);
    if (created == nullptr)
    {
        // Four spaces per level: an unknown element at depth 2 is reported after eight spaces and
        // "(2)".
        std::string indent;
        for (int level = 0; level < depth; ++level)
            indent += "    ";
        ThrowCException("[XML] " + indent + "(" + std::to_string(depth) + ") Node not existing " +
                            elementName + " title = " + name,
                        {kBuildComponentNode, kNoWidgetLine});
    }
    // Ownership goes to the parent here; the reference stays usable because the parent keeps the
    // widget.
    SmartComponent& component = RegisterComponent(parent, std::move(created), node);
    // The time is taken before the children are built and resumed at the hook below. Children add
    // to their own elements' entries, so the total over the elements does not count nested widgets
    // twice.
    AddElapsed(mComponentLoadTimes, elementName, start);

    if (buildChildren && !BuildComponentsNode(node, component, depth + 1))
        ThrowCException("[XML] Error to build children of node " + elementName + " title = " + name,
                        {kBuildComponentNode, kChildrenFailedLine});

    const std::int64_t hookStart = MonotonicMicroseconds();
    // Must follow the children, since the widget may look at them here.
    component.UpdateAfterChildrenLoading();
    RegisterTextTooltip(component);
    AddElapsed(mComponentLoadTimes, elementName, hookStart);
}

// Picks the factory in this order: a legacy entry, the ordinary entry, an instance factory, then
// the custom hook. The first entry found decides, even if its factory returns null; the later ones
// are not tried after it.
std::unique_ptr<SmartComponent> UIBuilder::CreateComponent(const Node& node, const std::string& elementName,
                                                           const std::string& name, bool& buildChildren)
{
    const bool mainEditor = mShared.mSlotIndex == 0;
    // The elements older instruments keep are the ones with a legacy entry.
    const bool legacy =
        !mainEditor && !elementName.empty() && mComponentFactories->IsLegacyInstrument(mInstrumentFolder);
    // Looked up under the prefixed name, and just for a slot other than 0 whose instrument folder
    // is listed as legacy. An element without such an entry falls back to the ordinary one.
    const ComponentFactoryRegistry::Entry* legacyEntry =
        legacy ? mComponentFactories->Find(kLegacyElementPrefix + elementName) : nullptr;
    if (const ComponentFactoryRegistry::Entry* entry =
            legacyEntry != nullptr ? legacyEntry
                                   : (elementName.empty() ? nullptr : mComponentFactories->Find(elementName)))
    {
        const unsigned options = entry->options;
        if (!mainEditor && (options & ComponentFactoryRegistry::kPlaceholderOutsideMainEditor) != 0)
        {
            // The placeholder keeps the requested name, so it is registered like the real widget
            // and can still be found, but the element's children are not built.
            buildChildren = false;
            return std::make_unique<SmartComponent>(name);
        }
        if ((options & ComponentFactoryRegistry::kChildrenNotWalked) != 0 ||
            (!mainEditor && (options & ComponentFactoryRegistry::kChildrenNotWalkedOutsideMainEditor) != 0))
            buildChildren = false;
        return entry->factory(&node, name, mShared);
    }
    // Instance factories need the context as an extra argument, so without one they are skipped
    // and the element goes on to the custom hook.
    if (mInstanceContext != nullptr && !elementName.empty())
        if (const ComponentFactoryRegistry::InstanceEntry* entry =
                mComponentFactories->FindInstanceFactory(elementName))
        {
            if ((entry->options & ComponentFactoryRegistry::kChildrenNotWalked) != 0)
                buildChildren = false;
            return entry->factory(&node, name, mShared, *mInstanceContext);
        }

    return CreateCustomComponent(node, name);
}

// Puts the widget into the tree, reads its attributes, hands it to its parent and enters it in the
// table, in that order. Widgets and the containers of included files both pass through here.
SmartComponent& UIBuilder::RegisterComponent(SmartComponent& parent,
                                             std::unique_ptr<SmartComponent> component, const Node& node)
{
    SmartComponent* raw = component.get();
    raw->setVisible(true);
    // JUCE's addChildComponent takes no ownership and does not change visibility, hence the
    // setVisible before it. The index -1 puts the widget in front of its siblings. Being in the
    // tree first lets the render context and the attributes draw on the parent.
    parent.addChildComponent(raw, -1);
    raw->InheritRenderContext();
    SetDefaultConstants();
    // A failure here destroys the widget, which leaves its parent with it.
    GetSmartComponentAttribute(&node, *raw, mShared);
    parent.AttachComponent(std::move(component));

    // Read back from the widget after its attributes were applied, so the table uses the name it
    // really carries.
    const std::string name = raw->getName().toStdString();
    SmartComponent* child = parent.FindChild(name, false, 0);
    // There is one table for the whole GUI, so a name must be unique across included files as
    // well, not just under one parent. The first holder keeps its entry.
    if (mShared.mComponents.count(name) != 0)
        ThrowCException("Component " + name + " already found.", {kSource, kDuplicateNameLine});
    mShared.mComponents[name] = child;
    WatchRegisteredComponent(child);
    return *raw;
}

void UIBuilder::BuildXMLFileComponentNode(SmartComponent& parent, int depth, const Node& node)
{
    const Attribute* title = node.first_attribute("title");
    UIBuilderUtils::CheckRequiredAttribute(title, kSource, kIncludeNoTitleLine, "title", "");
    const std::string name =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), mShared.mTextConstants);
    // The content comes from the named file, so child elements here are refused instead of being
    // dropped silently.
    if (xml_tools::HasChildElement(node))
        ThrowCException("XML File component " + name + " Should not have children",
                        {kBuildXMLFileComponentNode, kIncludeWithChildrenLine});

    const CTiming timer("XML File component " + name, kTimingInfo, true);
    const std::string filename =
        UIBuilderUtils::GetAttributeString("filename", &node, nullptr, mShared.mTextConstants, "");
    const bool mainEditor = mShared.mSlotIndex == 0;
    const unsigned includeOptions = mComponentFactories->FindIncludeOptions(filename);
    if (!mainEditor && (includeOptions & ComponentFactoryRegistry::kSkippedOutsideMainEditor) != 0)
    {
        parent.AttachComponent(std::make_unique<SmartComponent>(name));
        return;
    }

    std::string path;
    const bool found = CSingleton<Velkaro::Resources>::GetInstance()->FindFile(filename, path, true);
    auto* images = CSingleton<VelkaroImageManager>::GetInstance();
    // Checked on every build, apart from the image manager's record of the
    // paths it has checked.
    if (found && images->IsCaseCheckEnabled())
        VelkaroImageManager::CheckPathCaseAt(path, {kSource, kIncludePathMissingLine},
                                             {kSource, kIncludePathCaseLine});
    GetLogger().Log("gui", CLog::Info, "Read xmlfilecomponent ", path);
    if (!found)
        ThrowCException("File \"" + filename + "\" not found. Absolute path : " + path,
                        {kBuildXMLFileComponentNode, kIncludeNotFoundLine});

    // A file that (directly or not) includes itself is refused here instead
    // of recursing until the stack runs out.
    const IncludeScope scope(*this, path);
    // The nodes below point into these two, so both must last until the actions have been built.
    const auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    const Node* root = nullptr;
    // A load that reports false leaves root null, and the check below then throws with the path in
    // its message.
    if (LoadGuiFile(path, document, text))
        root = xml_tools::FirstChildElement(*document, "rootnode");
    xml_tools::ThrowNodeRequired(root, kSource, kIncludeRootLine, "rootnode in file " + path, "");

    // The file's constants and styles are read before its components, which may use them. The
    // second argument is false here and true for the main file.
    BuildConstantsAndMacrosNode(xml_tools::FirstChildElement(*root, "constants"), false);
    const Node* styles = xml_tools::FirstChildElement(*root, "predefined-styles");
    if (styles != nullptr)
        BuildPredefinedStylesNode(styles);

    const Node* components = xml_tools::FirstChildElement(*root, "components");
    if (components == nullptr)
        ThrowCException("XML File component " + name + ": no components section in file " + path,
                        {kBuildXMLFileComponentNode});
    // Attributes on the components section need a component to carry them, so a container with the
    // inclusion's title is registered and the widgets go into it. With no attributes the widgets
    // go straight into the outer parent, and no component bears the title.
    if (components->first_attribute() != nullptr)
    {
        SmartComponent& container =
            RegisterComponent(parent, std::make_unique<SmartComponent>(name), *components);
        BuildComponentsNode(*components, container, depth);
        // The container does not pass through BuildComponentNode, so the hook that method would
        // run after the children is called here.
        container.UpdateAfterChildrenLoading();
    }
    else
    {
        BuildComponentsNode(*components, parent, depth);
    }

    // The styles of an included file serve only that file's components.
    if (styles != nullptr)
        CleanPredefinedStylesFromNode(*styles);

    // Follows the file's components, as in the main build. Where the options skip the actions
    // outside slot 0, an empty component with the inclusion's title is attached instead.
    if (const Node* actions = xml_tools::FirstChildElement(*root, "actions"))
    {
        if (!mainEditor && (includeOptions & ComponentFactoryRegistry::kActionsSkippedOutsideMainEditor) != 0)
            parent.AttachComponent(std::make_unique<SmartComponent>(name));
        else
            BuildActionsNode(*actions);
    }
}

// Walks the section with the same preprocessing as the component walk and erases the styles by
// name. Styles brought in through a predef-xml-file element are passed over; an unknown element
// throws.
void UIBuilder::CleanPredefinedStylesFromNode(const Node& styles)
{
    UIBuilderUtils::PreprocessXmlNodeWith(
        styles, mShared,
        [this](const Node& element)
        {
            const std::string elementName = xml_tools::NameOf(element);
            if (elementName == "predefined-style")
            {
                const Attribute* title = element.first_attribute("title");
                UIBuilderUtils::CheckRequiredAttribute(title, kSource, kStyleNoTitleLine, "title", "");
                // A derived style ("name:base") is entered under its own name.
                const std::string resolved =
                    UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), mShared.mTextConstants);
                // "big:base" erases "big". Without a colon, find returns npos and the whole title
                // is the key.
                mShared.mStyles.Erase(resolved.substr(0, resolved.find(':')));
            }
            else if (elementName != "predef-xml-file")
                ThrowCException("predefined-styles    - Node not existing    " + elementName,
                                {kSource, kStyleUnknownElementLine});
        },
        0);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
