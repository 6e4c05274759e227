// The whole-GUI build of UIBuilder: BuildUI, the shared components, the
// after-build hooks and the record of element names, plus the component
// table's upkeep after the build.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/BuilderUtilityComponentFactories.h"
#include "jucevelkarolib/src/declarativeui/ColorSelector.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ISearchField.h"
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
namespace fs = std::filesystem;

// Location of the build's own log lines: the module, not the source path.
constexpr const char* kLogModule = "UIBuilder";
// Bits tested by SetBuildFlags: a flags word of 4 turns on the recording of used components and
// leaves strict parameter ids off, while 6 turns on both.
constexpr std::uint64_t kStrictParamIdsFlag = 2u;
constexpr std::uint64_t kRecordUsedComponentsFlag = 4u;
constexpr int kTimingNotice = 2;

// Rounds down, so 1999 microseconds come out as 1. The 32-bit result is wide enough for about 49
// days.
std::uint32_t Milliseconds(std::uint64_t microseconds)
{
    return static_cast<std::uint32_t>(microseconds / 1000u);
}

// The folder of a path ("" without one) and its name without the part from
// the last "." (taken only when it comes after the last "/").
std::string FolderOf(const std::string& path)
{
    // "/gui/main.xml" gives "/gui". A file straight under the root, such as "/main.xml", gives the
    // same empty string as a name without a slash.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string StemOf(const std::string& path)
{
    // Cutting the folder off first keeps a dot in a folder name out of the search: "/gui.v2/main"
    // gives "main". Just the last dot counts, so "/gui/main.v2.xml" gives "main.v2".
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool IsReadableFile(const std::string& path)
{
    // The error_code overload turns a missing file into false instead of an exception. The
    // regular-file test is needed beside the open because a directory can open as a stream on some
    // systems; the open then shows whether this process may read the file.
    std::error_code error;
    return fs::is_regular_file(path, error) && std::ifstream(path, std::ios::binary).good();
}

} // namespace

// ---- Component table upkeep ----

UIBuilder::RegistryWatcher::RegistryWatcher(SShared& shared)
    : ISmartComponentListener("UIBuilder component table"), mShared(shared)
{
}

// The table holds raw pointers it does not own, so a dying component has to be taken out here. The
// scan compares pointers over the whole table, which also covers a component entered under several
// names. erase hands back the next valid entry; stepping on from an erased one would be undefined.
void UIBuilder::RegistryWatcher::ComponentBeingDeleted(SmartComponent* component)
{
    for (auto entry = mShared.mComponents.begin(); entry != mShared.mComponents.end();)
        entry = entry->second == component ? mShared.mComponents.erase(entry) : std::next(entry);
    // BuildRootSections tests for a null root view before it builds, so clearing the pointer turns
    // a later build into a reported error rather than a use of a destroyed component.
    if (mShared.mRootView == component)
        mShared.mRootView = nullptr;
}

// SetRootView and RegisterComponent call this right after entering a component in the table; the
// watcher is what removes the entry when the component goes. A null component, or a builder
// without a watcher, is passed over.
void UIBuilder::WatchRegisteredComponent(SmartComponent* component)
{
    if (component != nullptr && mRegistryWatcher != nullptr)
        component->AddListener(mRegistryWatcher.get());
}

// The root view sits in the same table as the built components, so the after-build hooks reach it
// too, and a widget with the root's name is refused as a duplicate. A second call replaces the
// entry; null removes it.
void UIBuilder::SetRootView(SmartComponent* rootView)
{
    mShared.mRootView = rootView;
    if (rootView == nullptr)
    {
        mShared.mComponents.erase(kRootComponentName);
        return;
    }
    mShared.mComponents[kRootComponentName] = rootView;
    WatchRegisteredComponent(rootView);
}

// The whole word is replaced, not merged: calling this with 0 switches both options off again.
// mBuildFlags keeps the bits that are not tested here as well.
void UIBuilder::SetBuildFlags(std::uint64_t flags) noexcept
{
    mBuildFlags = flags;
    mShared.mStrictParamIds = (flags & kStrictParamIdsFlag) != 0;
    mShared.mRecordUsedComponents = (flags & kRecordUsedComponentsFlag) != 0;
}

// Either argument may be null, and then the builder's own registry stands in for that side alone.
// The own registry is created and filled the first time it is needed and kept afterwards, so
// repeated calls do not register the core factories twice.
void UIBuilder::SetFactoryRegistries(ComponentFactoryRegistry* components, ActionFactoryRegistry* actions)
{
    if ((components == nullptr || actions == nullptr) && mCoreElements == nullptr)
    {
        mCoreElements = std::make_unique<GuiElementRegistry>();
        RegisterCoreComponentFactories(mCoreElements->mComponents);
        RegisterBuilderUtilityComponentFactories(mCoreElements->mComponents);
    }
    // These are plain pointers: a registry passed in stays the caller's and has to outlive the
    // builds that use it.
    mComponentFactories = components != nullptr ? components : &mCoreElements->mComponents;
    mActionFactories = actions != nullptr ? actions : &mCoreElements->mActions;
}

SmartComponent* UIBuilder::GetSampleMissingPopup() const noexcept
{
    return mShared.mSampleMissingPopup.getComponent();
}

// ---- BuildUI ----

bool UIBuilder::BuildUI(const std::string& guiFile, const std::string& instrumentFolder,
                        bool registerResourceFolders)
{
    const CTiming timer("BuildUI", kTimingNotice, true);
    // Set before anything can fail, and replaced by the resolved path once the file is found.
    // WriteUsedComponents derives the folder and name of its list from it.
    mGuiFile = guiFile;
    mInstrumentFolder = instrumentFolder;

    // Both start false, so a file that cannot be opened makes BuildUI return false without an
    // exception; the reason is left in mLastError.
    bool lookAndFeelRead = false;
    bool constantsRead = false;

    // A relative name would otherwise be opened in whatever folder the host
    // happens to run in.
    std::string path = guiFile;
    if (!path.empty() && path[0] != '/')
    {
        // A failed search empties the path, which leads into the error branch below. The message
        // there names the file as the caller gave it, not the emptied path.
        std::string found;
        path = CSingleton<Velkaro::Resources>::GetInstance()->FindFile(guiFile, found, true) ? found
                                                                                             : std::string();
    }

    if (path.empty() || !IsReadableFile(path))
    {
        mLastError = "[XML] File not existing " + guiFile;
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogModule, __LINE__, "BuildUI"), mLastError);
    }
    else
    {
        mGuiFile = path;
        GetLogger().Log("gui", CLog::Notice, "[XML] Parse file ", path);
        // The folders have to be known before the parse, because included GUI files are looked up
        // through the same Resources object while the components are built.
        if (registerResourceFolders)
        {
            auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
            if (instrumentFolder.empty())
                resources->AddNewResourcesPath(FolderOf(path));
            else
            {
                // Base is three levels above the file. For "/a/b/c/d/e/gui.xml" and instrument
                // "inst" it is "/a/b/c", so the first folder is "/a/b/c/inst/resources" and the
                // second, taken two levels higher, is "/a/inst/resources". When the folder right
                // above base is called "data", as in "/a/data/c/d/e/gui.xml", both are
                // "/a/data/c/inst/resources".
                const fs::path base = fs::path(path).parent_path().parent_path().parent_path();
                const std::string a = base.string() + "/" + instrumentFolder + "/" + "resources";
                const fs::path above = base.parent_path();
                const std::string b = above.filename() == "data" ? a
                                                                 : above.parent_path().string() + "/" +
                                                                       instrumentFolder + "/" + "resources";
                GetLogger().Log("init", CLog::Notice,
                                "[BuildUI Slot] Brimsel : instrument_resources_path : ", b);
                resources->AddNewResourcesPath(b);
                resources->AddNewResourcesPath(a);
            }
        }

        bool failed = false;
        try
        {
            // Document and text live until the end of this try block. rapidxml nodes point into
            // the parsed buffer instead of copying it, so objects that survive the build must hold
            // copies of the names and values they need, not nodes.
            const auto document = std::make_unique<rapidxml::xml_document<char>>();
            std::string text;
            bool loaded = false;
            try
            {
                loaded = LoadGuiFile(path, document, text);
            }
            catch (const std::exception& error)
            {
                // This adds a hint for one parser message, recognised by its text including the
                // quotes. The bare throw passes the same exception on to the outer handler, which
                // records the failure.
                if (std::string(error.what()).find("\"expected element name\"") != std::string::npos)
                    GetLogger().Log(
                        "gui", CLog::Error, GuiLogLocation(kLogModule, __LINE__, "BuildUI"),
                        " Error parsing the XML document, you might have too many closing brackets ", path);
                throw;
            }
            // A load that reports false and a document without a rootnode element end alike: root
            // is null, the error is logged, and the required-node check ends the build before root
            // is dereferenced.
            const Node* root = loaded ? xml_tools::FirstChildElement(*document, "rootnode") : nullptr;
            if (root == nullptr)
                GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogModule, __LINE__, "BuildUI"),
                                " Error on opening XML document ", path);
            xml_tools::ThrowNodeRequired(root, kSource, __LINE__, "rootnode", "");

            // VLookAndFeel is a singleton shared by the slots, so slot 0 alone initialises it. For
            // another slot the test short-circuits and the look and feel counts as read.
            lookAndFeelRead =
                mShared.mSlotIndex != 0 || CSingleton<VLookAndFeel>::GetInstance()->InitFromXML(
                                               xml_tools::FirstChildElement(*root, "lookandfeel"), mShared);
            // Constants come before the other sections because titles and attributes there are
            // resolved against them. A false result does not stop the build; it just makes BuildUI
            // return false at the end.
            constantsRead =
                BuildConstantsAndMacrosNode(xml_tools::FirstChildElement(*root, "constants"), true);
            BuildRootSections(*root);
        }
        catch (const std::exception& error)
        {
            // Exceptions from the whole build end here and do not reach the caller. Components
            // registered before the throw stay in the table.
            failed = true;
            mLastError = "[XML] Error on parse file " + path + " : " + error.what();
        }
        catch (...)
        {
            failed = true;
            mLastError = "[XML] Error on parse file " + path;
        }
        if (failed)
        {
            // The constants may already have been read when a later section threw. Clearing this
            // one flag is enough to make the combined result false.
            lookAndFeelRead = false;
            GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogModule, __LINE__, "BuildUI"), mLastError);
        }
    }

    // Runs after a failed build as well, with the names recorded up to the failure.
    if (mShared.mRecordUsedComponents)
        WriteUsedComponents();
    return lookAndFeelRead && constantsRead;
}

// Runs the sections in a fixed order, whatever their order in the file: styles before the widgets,
// actions after the widgets, and the hooks last, once both tables are filled. An exception in a
// section skips the rest and is handled by BuildUI.
void UIBuilder::BuildRootSections(const Node& root)
{
    BuildResolutionsNode(xml_tools::FirstChildElement(root, "resolutions"));
    BuildPredefinedStylesNode(xml_tools::FirstChildElement(root, "predefined-styles"));
    // Objects of an earlier build are destroyed before new ones are made.
    // BuildSharedComponentsNode appends to the same list later, so the clearing must stay ahead of
    // both.
    mShared.mBuilderObjects.clear();
    for (const Node* child = root.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const auto* factory = mComponentFactories->FindTopLevel(xml_tools::NameOf(*child));
        // Elements without a top-level factory are passed over silently, since sections such as
        // components and actions are siblings in this loop and are handled by name elsewhere. A
        // factory may also return nothing, and then nothing is stored.
        if (factory == nullptr)
            continue;
        if (auto object = (*factory)(*child, mShared))
            mShared.mBuilderObjects.push_back(std::move(object));
    }
    {
        const CTiming timer("BuildSharedComponentsNode", kTimingNotice, true);
        BuildSharedComponentsNode(xml_tools::FirstChildElement(root, "sharedcomponents"));
    }
    {
        const CTiming timer("BuildComponentsNode", kTimingNotice, true);
        const Node* components = xml_tools::FirstChildElement(root, "components");
        xml_tools::ThrowNodeRequired(components, kSource, __LINE__, "components", "");
        SmartComponent* rootView = mShared.mRootView;
        if (rootView == nullptr)
            ThrowCException("No root view to build the components into", {kSource});
        // Set before the attributes below are read, so that these can already refer to the two
        // constants. A zero side leaves its constant as it was: a view of 800 by 0 sets PW to 800
        // and does not touch PH.
        if (rootView->getParentComponent() == nullptr)
        {
            if (rootView->getWidth() != 0)
                mShared.mNumericConstants["PW"] = rootView->getWidth();
            if (rootView->getHeight() != 0)
                mShared.mNumericConstants["PH"] = rootView->getHeight();
        }
        // The section's own attributes apply to the root view itself, before its children are
        // built into it.
        GetSmartComponentAttribute(components, *rootView, mShared);
        BuildComponentsNode(*components, *rootView, 0);
    }
    AttachMessageManagerToItsParent();
    if (const Node* actions = xml_tools::FirstChildElement(root, "actions"))
        BuildActionsNode(*actions);
    RunAfterBuildHooks();
}

void UIBuilder::RunAfterBuildHooks()
{
    // Hooks may build or destroy components: walk a copy of the names and
    // look each one up again.
    std::vector<std::string> names;
    for (const auto& entry : mShared.mComponents)
        names.push_back(entry.first);
    {
        const CTiming timer("InitAfterAllGUILoaded", kTimingNotice, true);
        // A name whose component went away during an earlier hook finds null and is skipped.
        // Components added by a hook are not in the copied list and get no call from this loop.
        for (const std::string& name : names)
            if (SmartComponent* component = FindComponent(name))
                component->InitAfterAllGUILoaded(mShared.mRootView);
        // Collected after the component hooks have run, so actions those hooks created are
        // included.
        std::vector<std::string> actions;
        for (const auto& entry : mShared.mActions)
            actions.push_back(entry.first);
        for (const std::string& name : actions)
            if (ISmartComponentListener* action = UIBuilderUtils::FindAction(mShared, name))
                action->InitAfterAllGUILoaded(mShared.mRootView);
    }
    {
        // A second pass, so that this hook runs when the first one has finished for the components
        // and the actions alike. It uses the names gathered at the start.
        const CTiming timer("InitAsynchronouslyAtTheEnd (not asynchronous for now)", kTimingNotice, true);
        for (const std::string& name : names)
            if (SmartComponent* component = FindComponent(name))
                component->InitAsynchronouslyAtTheEnd();
    }

    // Summed in microseconds and rounded once at the end: three entries of 900 print as 0 ms
    // apiece, but the total prints as 2 ms. Constants are reported separately and are not part of
    // it.
    std::uint64_t total = 0;
    for (const auto* times : {&mComponentLoadTimes, &mActionLoadTimes})
        for (const auto& entry : *times)
        {
            GetLogger().Log("timing", CLog::Info, "[", entry.first,
                            "] BuildUI Loading time : ", Milliseconds(entry.second), " ms.");
            total += entry.second;
        }
    GetLogger().Log("timing", CLog::Info,
                    "[CONSTANTS] BuildUI Loading time : ", Milliseconds(GetConstantsLoadTime()), " ms.");
    GetLogger().Log("timing", CLog::Info, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", Milliseconds(total),
                    " ms.");
    GetLogger().Log("timing", CLog::Notice, "[IMAGES] BuildUI Loading time : ",
                    CSingleton<VelkaroImageManager>::GetInstance()->GetLoadingTime(), " ms.");
    GetLogger().Log("timing", CLog::Notice, "[XML] Parse file OK. (", mShared.mComponents.size(),
                    " Components)");
}

void UIBuilder::WriteUsedComponents() const
{
    // For "/gui/main.xml" the list goes to "/gui/usedcomponents_main.csv".
    const std::string file = FolderOf(mGuiFile) + "/" + "usedcomponents_" + StemOf(mGuiFile) + ".csv";
    GetLogger().Log("description", CLog::Notice, "Record all used components on file ", file);
    if (file.empty() || file[0] != '/')
        return; // never into the working folder
    // Written beside and renamed over, so a failed write leaves the old list.
    const std::string temporary = file + ".tmp" + std::to_string(static_cast<long long>(::getpid()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        // A comma follows each name, the last one included: "knob,slider,".
        for (const std::string& name : mShared.mUsedComponents)
            out << name << ',';
        // Buffered data may not reach the disk until the close, so the stream is tested after it.
        // Testing earlier could let a truncated list replace the good one.
        out.close();
        if (!out)
        {
            std::remove(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0)
        std::remove(temporary.c_str());
}

// ---- Shared components ----

void UIBuilder::BuildSharedComponentsNode(const Node* sharedComponents)
{
    // The section is optional. Its elements are matched against the built-in names first, then the
    // factory table, then BuildCustomNode, so a factory registered under a built-in name is not
    // reached from here.
    if (sharedComponents == nullptr)
        return;
    for (const Node* child = sharedComponents->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (mShared.mRecordUsedComponents)
            mShared.mUsedComponents.insert(element);
        if (element == "debugtoolbar")
            mShared.mDebugToolbar = true;
        else if (element == "predef-xml-file")
            BuildPredefXmlFileNode(*child);
        else if (element == "predefined-style")
            BuildPredefinedStyleNode(*child);
        else if (element == "dialog_midi_assign")
            continue;
        else if (element == "color_selector")
        {
            // A second color_selector element replaces the first, whose selector is destroyed by
            // the assignment.
            auto selector = std::make_unique<ColorSelector>(true);
            selector->ShowAsBuilt();
            mColorSelector = std::move(selector);
        }
        // Accepted so that a GUI written for them still builds, but said
        // aloud: nothing stands behind them yet.
        else if (element == "text_tooltip" || element == "messagemanager")
            GetLogger().Log("gui", CLog::Warning,
                            GuiLogLocation(kLogModule, __LINE__, "BuildSharedComponentsNode"),
                            "sharedcomponent ", element, " is not available in this version: the GUI has no ",
                            element == "text_tooltip" ? "text tooltips" : "message overlay");
        // Shared objects the table has (the product's sample memories) are
        // kept with the top-level ones.
        else if (const auto* factory = mComponentFactories->FindSharedComponent(element))
        {
            // The list owns the object until the next build clears it.
            if (auto object = (*factory)(*child, mShared))
                mShared.mBuilderObjects.push_back(std::move(object));
        }
        else if (!BuildCustomNode(*child))
            ThrowCException("sharedcomponent - Node not existing " + element, {kSource});
    }
}

// ---- After the build ----

namespace
{

// Moves one listener slot to another listener over every component built.
void SwapListener(std::map<std::string, SmartComponent*>& registry, ISmartComponentListener*& slot,
                  ISmartComponentListener* listener)
{
    // Without this test, setting the same listener again would detach and reattach it on the whole
    // table.
    if (listener == slot)
        return;
    // Walking a copy means that a listener call which changes the table cannot invalidate the
    // iteration.
    std::vector<SmartComponent*> components;
    for (const auto& entry : registry)
        if (entry.second != nullptr)
            components.push_back(entry.second);
    if (slot != nullptr)
        for (SmartComponent* component : components)
            component->RemoveListener(slot);
    // The slot is a reference to the builder's member, so this assignment is what the next swap
    // will detach. A null listener just detaches the old one.
    slot = listener;
    if (listener != nullptr)
        for (SmartComponent* component : components)
            component->AddListener(listener);
}

} // namespace

// Reaches the components in the table at the time of the call; RegisterComponent itself attaches
// nothing but the registry watcher. The editor listener has its own slot and is not affected.
void UIBuilder::SetGlobalListener(ISmartComponentListener* listener)
{
    SwapListener(mShared.mComponents, mGlobalListener, listener);
}

void UIBuilder::SetEditorListener(ISmartComponentListener* listener)
{
    SwapListener(mShared.mComponents, mEditorListener, listener);
}

std::vector<SmartComponent*> UIBuilder::GetWindowResizers() const
{
    std::vector<SmartComponent*> resizers;
    // Entries whose component no longer exists yield null and are left out, so callers receive
    // non-null pointers.
    for (const auto& resizer : mShared.mWindowResizers)
        if (SmartComponent* live = resizer.getComponent())
            resizers.push_back(live);
    return resizers;
}

void UIBuilder::FocusSearchBar()
{
    // Only the preset browser's search field takes the keyboard; any other
    // component of that name is left alone.
    SmartComponent* searchBar = FindComponent("searchbar");
    if (searchBar == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(kLogModule, __LINE__, "FocusSearchBar"),
                        "No component called searchbar");
        return;
    }
    // The cast gives null for a component that is not a search field, and the call then does
    // nothing, without a log line.
    if (auto* field = dynamic_cast<ISearchField*>(searchBar))
        field->StartTypingSearch();
}

// ---- Hooks ----

bool UIBuilder::BuildCustomNode(const Node&)
{
    // The default claims the element, so BuildSharedComponentsNode accepts unknown names without a
    // word. An override that returns false brings about its "Node not existing" exception.
    return true;
}

// Last resort of CreateComponent. Null means the element is unknown, and BuildComponentNode then
// throws; an override hands ownership of its widget to the caller.
std::unique_ptr<SmartComponent> UIBuilder::CreateCustomComponent(const Node&, const std::string&)
{
    return nullptr;
}

std::unique_ptr<ISmartComponentListener> UIBuilder::CreateCustomListener(const Node&, const std::string&)
{
    return nullptr;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
