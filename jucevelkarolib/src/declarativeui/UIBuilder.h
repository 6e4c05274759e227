#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{
class IMidiAssignmentManager;
}

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class Signals;
class Slots;
class ComponentFactoryRegistry;
class ActionFactoryRegistry;
class IInstanceContext;
class ITutorialRunner;
struct GuiElementRegistry;
struct TooltipSet;

// Builds the GUI from the GUI XML. This part reads what comes before any
// widget exists: the constants and macros, the resolutions (and switches
// between them afterwards) and the predefined styles, with the files these
// sections include; it owns the build context every factory receives.
//
// BuildUI then walks the shared components, the component tree (widgets made
// by element name through the ComponentFactoryRegistry it was handed, then
// the custom hook) and the actions (the ActionFactoryRegistry, then the
// custom hook, plus the "connect" and "multi_connect" wiring), and runs the
// after-build hooks of every component and action. Every failure of a build
// ends in BuildUI's result and GetLastError, never in the caller.
// One builder per processor slot; GUI message thread only.
class UIBuilder : public IParameterControllerGenerator
{
public:
    using Node = rapidxml::xml_node<char>;

    // Source location of the builder's exceptions.
    static constexpr const char* kSource = "jucevelkarolib/src/DeclarativeUI/UIBuilder";
    // The component-table name of the root view.
    static constexpr const char* kRootComponentName = "View Component";
    // Views of older instruments keep some original widgets: outside the
    // main editor, a build for an instrument the component table names
    // (ComponentFactoryRegistry::AddLegacyInstrument) makes an element from
    // the factory registered under this prefix followed by the element name,
    // when the table has one (the families register theirs).
    static constexpr const char* kLegacyElementPrefix = "legacy:";

    // rootView is not owned and may be null until the view exists.
    UIBuilder(SmartComponent* rootView, std::int32_t slotIndex);
    ~UIBuilder() override;

    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    SShared& GetShared() noexcept { return mShared; }
    const SShared& GetShared() const noexcept { return mShared; }

    // ---- The build ----

    // Reads the GUI file and builds everything it describes into the root
    // view. True when the look and feel and the constants were read without
    // a reported failure and nothing ended the build; otherwise
    // GetLastError tells why. Never throws. A path that is not absolute is
    // looked up in the resource folders, never in the working folder.
    bool BuildUI(const std::string& guiFile, const std::string& instrumentFolder,
                 bool registerResourceFolders);

    // The message of the last failed build; empty until one fails.
    const std::string& GetLastError() const noexcept { return mLastError; }
    // The owner's own message for the user (shown over the GUI after the
    // build, like a build error).
    void SetLastError(std::string error) { mLastError = std::move(error); }
    const std::string& GetGuiFile() const noexcept { return mGuiFile; }

    // The action named "TutorialAction" when the build made one that runs
    // tutorials, else null.
    ITutorialRunner* GetTutorialAction() const;

    // Runs every tutorial of the action named "TutorialAction" through all
    // its steps, so that a tutorial naming a missing component or signal
    // fails here rather than in front of the user. True without such an
    // action. The first failing tutorial ends the check: its name goes to
    // GetLastError ("[XML] Fail to load tutorial " + name) and no tutorial
    // is left running. Never throws.
    bool CheckTutorialsAreValid();

    // Owner flags, set before the build: bit value 2 makes unknown
    // parameter names an error, bit value 4 records the element names met.
    void SetBuildFlags(std::uint64_t flags) noexcept;
    std::uint64_t GetBuildFlags() const noexcept { return mBuildFlags; }

    // Enters the root view into the component table as "View Component".
    void SetRootView(SmartComponent* rootView);

    // Accumulated creation times per element name, in microseconds.
    const std::map<std::string, std::uint32_t>& GetComponentLoadTimes() const noexcept
    {
        return mComponentLoadTimes;
    }
    // The layouts made by the latest walk of an actions section (a nested
    // "actions" element starts the list again); they stay registered as
    // actions and are owned there.
    const std::vector<ISmartComponentListener*>& GetLayouts() const noexcept { return mLayouts; }
    const std::map<std::string, std::uint32_t>& GetActionLoadTimes() const noexcept
    {
        return mActionLoadTimes;
    }

    void BuildSharedComponentsNode(const Node* sharedComponents);

    // ---- Components ----

    // Builds node's children (after the preprocessing directives) into
    // parent. Failures throw CException; what was built stays in the tree.
    virtual bool BuildComponentsNode(const Node& node, SmartComponent& parent, int depth);
    virtual void BuildComponentNode(const Node& node, SmartComponent& parent, int depth);
    // An "xmlfile_component" element: the components (and styles, constants,
    // actions) of another GUI file. An include cycle throws.
    virtual void BuildXMLFileComponentNode(SmartComponent& parent, int depth, const Node& node);

    // The widget of an element: the factory table (the slider views among
    // its entries, then its instance factories when the builder has an
    // instance), then the custom hook. Null when nobody knows the name.
    // buildChildren is cleared for widgets that read their own.
    std::unique_ptr<SmartComponent> CreateComponent(const Node& node, const std::string& elementName,
                                                    const std::string& name, bool& buildChildren);

    // Adds a new widget to its parent (which owns it from then on), applies
    // the element's common attributes and enters it into the component
    // table. A name already in the table throws after the widget joined its
    // parent; the table keeps the first.
    SmartComponent& RegisterComponent(SmartComponent& parent, std::unique_ptr<SmartComponent> component,
                                      const Node& node);

    // Removes the styles a "predefined-styles" section defined.
    void CleanPredefinedStylesFromNode(const Node& styles);

    // The dispatch tables the builder uses, handed in by whoever opens the
    // editor (not owned, must outlive the builder). A null table, and the
    // tables of a builder never handed any, are the builder's own, which
    // hold the core's elements only.
    void SetFactoryRegistries(ComponentFactoryRegistry* components, ActionFactoryRegistry* actions);

    // The plug-in instance the instance factories of the component table
    // make their widgets for (not owned, must outlive the builder); null
    // (the default) leaves their elements unknown.
    void SetInstanceContext(IInstanceContext* instance) noexcept { mInstanceContext = instance; }

    // ---- Actions and wiring ----

    // Builds an "actions" section: action elements, "connect" and
    // "multi_connect". Failures throw CException; what was made stays.
    bool BuildActionsNode(const Node& node);

    // Wires a converter made by its factory to the element's "src"/"signal"
    // and "dest"/"slot" pairs; throws on a half pair, an end not found or a
    // refused connection. The converter factory of the actions section.
    void BuildDiscreteConverter(const Node& node, const std::string& title,
                                ISmartComponentListener& converter);

    // The four components whose connections only the main editor makes.
    static bool IsMainEditorOnlyComponent(const std::string& name);

    // The signal or slot registry of a named component, else of a named
    // action. Throws CException when there is none or the action has no
    // such registry.
    static Signals& GetSignals(const SShared& shared, const std::string& name);
    static Slots& GetSlots(const SShared& shared, const std::string& name);

    // Registers one listener on every component built so far (the previous
    // one is removed from them first); null only removes.
    void SetGlobalListener(ISmartComponentListener* listener);
    ISmartComponentListener* GetGlobalListener() const noexcept { return mGlobalListener; }
    // The same for the listener of an editing tool (the tutorial editor),
    // kept apart from the debug toolbar's global listener.
    void SetEditorListener(ISmartComponentListener* listener);
    ISmartComponentListener* GetEditorListener() const noexcept { return mEditorListener; }

    // Gives the keyboard focus to the preset browser's "searchbar"; logs
    // when there is no such component.
    void FocusSearchBar();

    // ---- Constants ----

    // Fills the numeric, text and colour constants from a "constants"
    // element; with reset, first the layout defaults and the constants the
    // system defines. False, after an error line, at an element it does not
    // know (the children after it are not read). Errors throw.
    bool BuildConstantsAndMacrosNode(const Node* constants, bool reset);

    // PW, PH, PXB, PXE, PYB, PYE and FILL back to 0; other entries stay.
    void SetDefaultConstants();

    // Adds entries; a name already present keeps its value.
    void AddNumericConstants(const std::map<std::string, double>& constants);

    // Microseconds spent reading constants so far.
    std::uint32_t GetConstantsLoadTime() const noexcept { return mConstantsLoadTime; }

    // ---- Resolutions ----

    // Reads and checks the resolution list (against the size parameter when
    // the GUI has one). Errors throw.
    void BuildResolutionsNode(const Node* resolutions);

    // Applies the current resolution's scale, size and font (main slot only).
    virtual void ApplyResolutionScale();
    // Switches to the resolution of that name; a call made while one runs is
    // ignored.
    virtual void SetResolution(const std::string& name);
    // Chooses the image set that reaches the current resolution on the
    // display showing the root view.
    virtual void UpdateImageResolution();
    void SelectResolutionForScreen();
    void SelectFittingResolution(int availableWidth, int availableHeight, float displayScale);
    bool SetNextResolution();
    bool SetPreviousResolution();

    const std::vector<SResolution>& GetResolutions() const noexcept { return mShared.mResolutions; }
    const std::string& GetCurrentResolution() const noexcept { return mShared.mCurrentResolution; }

    // Whether image sets follow the resolution and display; on by default.
    void SetImageResolutionSwitching(bool on) noexcept { mImageResolutionSwitching = on; }

    // ---- Predefined styles ----

    void BuildPredefinedStylesNode(const Node* styles);
    void BuildPredefinedStyleNode(const Node& style);
    void BuildPredefXmlFileNode(const Node& include);

    // ---- Included files ----

    // The "constants" and then the "resolutions" of the file an "xmlfile"
    // element names; a file that is not found is only logged.
    void ReadXMLFileConstants(const Node& include);

    // Marks a file as being read for as long as the returned object lives; a
    // file already being read (an include cycle) throws instead of recursing
    // for ever. Every reader of an included file holds one.
    class IncludeScope
    {
    public:
        IncludeScope(UIBuilder& builder, const std::string& path);
        ~IncludeScope();
        IncludeScope(const IncludeScope&) = delete;
        IncludeScope& operator=(const IncludeScope&) = delete;

    private:
        UIBuilder& mBuilder;
        std::string mPath;
    };

    // ---- Context ----

    SmartComponent* FindComponent(const std::string& name) const;
    // The component named by an attribute (text constants applied); null for
    // an absent optional attribute; an unknown name throws.
    SmartComponent* FindComponentForNode(const rapidxml::xml_attribute<char>* attribute,
                                         const std::string& attributeName, const std::string& context,
                                         bool required) const;

    void SetHosted(bool hosted) noexcept { mShared.mHosted = hosted; }
    void SetStandalone(bool standalone) noexcept { mShared.mStandalone = standalone; }
    void SetHostKind(std::int32_t kind) noexcept { mShared.mHostKind = kind; }
    void SetResourcesFolder(const std::string& folder) { mShared.mResourcesFolder = folder; }
    void SetSamplesManager(ISamplesManager* manager) noexcept { mShared.mSamplesManager = manager; }
    // The built GUI's missing-sample popup; null when it has none (or it is gone).
    SmartComponent* GetSampleMissingPopup() const noexcept;
    // The window resizers the build made, the destroyed ones left out.
    std::vector<SmartComponent*> GetWindowResizers() const;
    // The colour selector a "color_selector" shared section opened; null without.
    juce::Component* GetColorSelector() const noexcept { return mColorSelector.get(); }
    void SetHostNksCallbacks(bool on) noexcept { mShared.mHostNksCallbacks = on; }
    // The plug-in object's MIDI-learn interface, handed to the learn records
    // of parameter-bound widgets; not owned, may stay null (no assignments
    // shown). A manager whose assignment table is not kMidiChannels channels
    // of kMidiControllersPerChannel controllers is refused with a CException
    // and not kept: the learn records index that table with these limits.
    void SetMidiAssignmentManager(IMidiAssignmentManager* manager);
    static constexpr std::int32_t kMidiChannels = 16;
    static constexpr std::int32_t kMidiControllersPerChannel = 130;
    IMidiAssignmentManager* GetMidiAssignmentManager() const noexcept
    {
        return mShared.mMidiAssignmentManager;
    }
    bool HasHostNksCallbacks() const noexcept { return mShared.mHostNksCallbacks; }

    // ---- Parameters ----

    // The base builder knows no parameters: the text read as a decimal id
    // (-1 when it is none). The plug-in's builder looks names up.
    virtual std::int32_t GetParamIdFromName(const std::string& componentName,
                                            const std::string& parameterText, bool& internal);

    // The base builder writes no parameter-information file; the plug-in's
    // builder does.
    virtual void WriteParametersInfos();

    // The base builder makes no controllers (null); the plug-in's builder does.
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t parameterId,
                                                                    SmartComponent* owner,
                                                                    IViewControlled* viewControlled) override;

protected:
    // Hooks for the plug-in's and the product's builders, asked for what the
    // tables do not know.
    // A shared component this builder does not know; false ends the build.
    virtual bool BuildCustomNode(const Node& element);
    // A component element no factory of the table knows; null: unknown.
    virtual std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& name);
    // An action element no factory of the table knows; null: unknown.
    virtual std::unique_ptr<ISmartComponentListener> CreateCustomListener(const Node& node,
                                                                          const std::string& title);

    // Facts of the instance's preset manager, answered by the plug-in's
    // builder: the sound-design mode, and the preset browser's product-id
    // list (null when there is no preset browser controller).
    virtual bool IsSoundDesignMode() const;
    virtual const std::vector<std::string>* GetPresetBrowserProductIds() const;

private:
    // Listens to every registered component for its destruction.
    class RegistryWatcher : public ISmartComponentListener
    {
    public:
        explicit RegistryWatcher(SShared& shared);
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
        void ComponentBeingDeleted(SmartComponent* component) override;

    private:
        SShared& mShared;
    };

    void BuildRootSections(const Node& root);
    void RunAfterBuildHooks();
    void WriteUsedComponents() const;
    void HandleActionElement(const Node& element);
    void Connect(const Node& element);
    void MultiConnect(const Node& element);
    // Source or destination of a connection by name: components first, then
    // actions; null when neither has the registry.
    Signals* FindSignals(const std::string& name) const;
    Slots* FindSlots(const std::string& name) const;
    void WatchRegisteredComponent(SmartComponent* component);

    // The tooltip displays and managers the GUI XML asks for (a
    // "text_tooltip" or a "messagemanager" element among the components).
    void BuildTextTooltipNode(const Node& node);
    void BuildMessageManagerNode(const Node& node, SmartComponent& parent);
    // Adds the message manager to the component its "parent" names, once
    // every component exists.
    void AttachMessageManagerToItsParent();
    // Every built component with a "tooltip" text joins the text manager.
    void RegisterTextTooltip(SmartComponent& component);
    void DestroyTooltips();

    void EnterSystemConstants();
    void ReadDoubleConstant(const Node& element, const std::string& name);
    void ReadColourConstant(const Node& element, const std::string& name);
    void ReadStringConstant(const Node& element, const std::string& name);
    // The "val" text of the child chosen by the "param" parameter's item.
    std::string ReadParameterChoice(const Node& element, const std::string& name);
    // That choice when the element has "param", else its required "value".
    std::string ReadValueOrParameterChoice(const Node& element, const std::string& name);
    std::unique_ptr<IParameterController> MakeController(std::uint32_t parameterId);
    IParameterController* GetSizeController();

    // Loads a GUI file (the main one or an included one) as
    // xml_tools::LoadFile does, after refusing with a CException a file that
    // is not UTF-8 text: its texts become toolkit strings, which read a broken
    // sequence past its end. The user's copy of shipped is read in its place
    // while it is readable (GuiFileToRead).
    static bool LoadGuiFile(const std::string& shipped,
                            const std::unique_ptr<rapidxml::xml_document<char>>& document, std::string& text);

    // Opens the file an include element's "filename" names (a file that is
    // not found is only logged) and hands its "rootnode" to readRoot while
    // the file's IncludeScope is held. Defined and used in UIBuilder.cpp.
    // The two lines, when above 0, are those a missing "filename" and a file
    // without "rootnode" name in their messages.
    template <typename ReadRoot>
    void ReadIncludedFile(const Node& include, ReadRoot&& readRoot, int filenameLine = 0, int rootLine = 0);

    const SResolution* FindResolution(const std::string& name, std::size_t* index = nullptr) const;
    // The display that shows the root view; false when there is none.
    bool FindRootDisplay(juce::Rectangle<int>& userArea, float& scale) const;

    SShared mShared;
    std::unique_ptr<juce::Component> mColorSelector;
    std::unique_ptr<IParameterController> mSizeController;
    bool mSettingResolution = false;
    bool mImageResolutionSwitching = true;
    std::uint32_t mConstantsLoadTime = 0;
    // Canonical paths of the included files being read, innermost last.
    std::vector<std::string> mOpenIncludes;

    std::uint64_t mBuildFlags = 0;
    std::string mGuiFile;
    std::string mInstrumentFolder;
    std::string mLastError;
    std::map<std::string, std::uint32_t> mComponentLoadTimes;
    std::map<std::string, std::uint32_t> mActionLoadTimes;
    std::vector<ISmartComponentListener*> mLayouts;
    // The tables of a builder handed none: the core's elements.
    std::unique_ptr<GuiElementRegistry> mCoreElements;
    ComponentFactoryRegistry* mComponentFactories = nullptr;
    ActionFactoryRegistry* mActionFactories = nullptr;
    IInstanceContext* mInstanceContext = nullptr;
    ISmartComponentListener* mGlobalListener = nullptr;
    ISmartComponentListener* mEditorListener = nullptr;
    // The tooltip displays and their managers; the build context points at
    // them.
    std::unique_ptr<TooltipSet> mTooltips;
    std::string mMessageManagerParent;
    // Takes a component out of the table when it is destroyed, so no look-up
    // after the build reaches a dead widget. Declared last: it goes first.
    std::unique_ptr<RegistryWatcher> mRegistryWatcher;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
