#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/DeclarativeUI/IParameterController.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Builds the GUI from the GUI XML. This part reads what comes before any
// widget exists: the constants and macros, the resolutions (and switches
// between them afterwards) and the predefined styles, with the files these
// sections include; it owns the build context every factory receives.
// One builder per processor slot; GUI message thread only.
class UIBuilder : public IParameterControllerGenerator
{
public:
    using Node = rapidxml::xml_node<char>;

    // Source location of the builder's exceptions.
    static constexpr const char* kSource = "jucevelkarolib/src/DeclarativeUI/UIBuilder";

    // rootView is not owned and may be null until the view exists.
    UIBuilder(SmartComponent* rootView, std::int32_t slotIndex);
    ~UIBuilder() override;

    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    SShared& GetShared() noexcept { return mShared; }
    const SShared& GetShared() const noexcept { return mShared; }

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

    void SetResolution(const std::string& name);
    void ApplyResolutionScale();
    void UpdateImageResolution();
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
    void SetHostNksCallbacks(bool on) noexcept { mShared.mHostNksCallbacks = on; }
    bool HasHostNksCallbacks() const noexcept { return mShared.mHostNksCallbacks; }

    // ---- Parameters ----

    // The base builder knows no parameters: the text read as a decimal id
    // (-1 when it is none). The plug-in's builder looks names up.
    virtual std::int32_t GetParamIdFromName(const std::string& componentName, const std::string& parameterText,
                                            bool& internal);

    // The base builder makes no controllers (null); the plug-in's builder does.
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t parameterId,
                                                                    SmartComponent* owner,
                                                                    IViewControlled* viewControlled) override;

protected:
    // Facts of the instance's preset manager, answered by the plug-in's
    // builder: the sound-design mode, and the preset browser's product-id
    // list (null when there is no preset browser controller).
    virtual bool IsSoundDesignMode() const;
    virtual const std::vector<std::string>* GetPresetBrowserProductIds() const;

private:
    void EnterSystemConstants();
    void ReadDoubleConstant(const Node& element, const std::string& name);
    void ReadColourConstant(const Node& element, const std::string& name);
    void ReadStringConstant(const Node& element, const std::string& name);
    // The "val" text of the child chosen by the "param" parameter's item.
    std::string ReadParameterChoice(const Node& element, const std::string& name);
    // The first parameter id of an element's "param" attribute.
    std::uint32_t ReadParameterId(const Node& element, const std::string& name);
    std::unique_ptr<IParameterController> MakeController(std::uint32_t parameterId);
    IParameterController* GetSizeController();

    const SResolution* FindResolution(const std::string& name, std::size_t* index = nullptr) const;
    // The display that shows the root view; false when there is none.
    bool FindRootDisplay(juce::Rectangle<int>& userArea, float& scale) const;

    SShared mShared;
    std::unique_ptr<IParameterController> mSizeController;
    bool mSettingResolution = false;
    bool mImageResolutionSwitching = true;
    std::uint32_t mConstantsLoadTime = 0;
    // Canonical paths of the included files being read, innermost last.
    std::vector<std::string> mOpenIncludes;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
