#pragma once

#include "basictools/MultiThreadLoader.h"
#include "basictools/math/mapping/ParamMapping.h"
#include "basictools/xml/XmlTools.h"
#include "wrapperlib/src/params/HostKind.h"
#include "wrapperlib/src/params/ItemList.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/VersionTriple.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkaro::WrapperLib
{

// Reads one instrument's processor contents file (and the files it includes)
// into the process-wide ProcessorDescriptors and into that instrument's
// descriptor tables in InstrumentParamDescArray, adding the parameters the
// framework itself needs. Used through MultiThreadLoader::Load, which reads
// each path once per process:
//
//     ContentLoader loader(0, controllerNames);
//     if (loader.Load(contentsFilePath, hostApplicationName) == MultiThreadLoader::kFailed) ...
//     const ParameterDescriptors& tables = loader.GetInstrumentParamDesc();
//
// A read never throws: every failure is logged on "description" and gives
// kFailed. The loader's own tables (constants, item-list names, included
// documents) live only as long as the loader.
class ContentLoader : public MultiThreadLoader
{
public:
    using NumericConstants = std::map<std::string, double>;
    using TextConstants = std::map<std::string, std::string>;

    // Parameters the read appends to each list (counted in the reservation).
    static constexpr std::size_t kReservedVstCount = 81;
    static constexpr std::size_t kMidiCCHelperCount = 2080;
    static constexpr std::size_t kAutomaticInternalCount = 54;
    static constexpr int kMaxItemLength = 256;
    // The source a contents file's errors name, whichever of the loader's
    // files raises them.
    static constexpr const char* kSource = "wrapperlib/src/VelkaroProcessor/ContentLoader";

    // The state of one read through which every descriptor enters the tables.
    class ParametersParsingHelper
    {
    public:
        ParametersParsingHelper(ParameterDescriptors& target, bool hostVisible, bool firstInstrument,
                                bool allowAssignableInternalParam, bool midiAssignableByDefault);
        virtual ~ParametersParsingHelper();
        ParametersParsingHelper(const ParametersParsingHelper&) = delete;
        ParametersParsingHelper& operator=(const ParametersParsingHelper&) = delete;

        // Called after each parameter element; does nothing here.
        virtual void OnParameterRead(const ParamDescriptor& descriptor, const xml_tools::Node& element);

        // Gives an empty display name the name and appends the descriptor to
        // the list of the current mode.
        uint32_t AddDescriptor(const ParamDescriptor& descriptor, bool firstMidiHelper);
        uint32_t AddDescriptor(ParamDescriptor&& descriptor, bool firstMidiHelper);

        ParameterDescriptors& GetTarget() noexcept { return mTarget; }

        bool mHostVisible;
        bool mFirstInstrument;
        bool mAllowAssignableInternalParam;
        bool mMidiAssignableByDefault;
        std::string mMainProcessorName;
        // Parameters each list, block and included root declares.
        std::unordered_map<const xml_tools::Node*, uint64_t> mPreCounts;

    private:
        ParameterDescriptors& mTarget;
    };

    // What the blocks around a parameter element hand down to it.
    struct ParamTagContext
    {
        std::string mNamePrefix;
        std::string mDisplayNamePrefix;
        std::string mProcessorNamePrefix;
        bool mSeparator = true;
        bool mKeepProcessorName = false;
    };

    ContentLoader(uint32_t instrumentIndex, std::vector<std::string> controllerNames);
    ~ContentLoader() override;

    // Frees the read's tables: item-list names, both constant tables and the
    // included-document cache.
    void ClearContent();

    // Called once the main instrument's file has listed its processors,
    // before the rest of it is read (not for a file whose read fails before
    // that point, nor for another instrument's file).
    void SetProcessorsListedCall(std::function<void()> call) { mProcessorsListed = std::move(call); }

    // The tables of the loader's instrument (created on first use).
    ParameterDescriptors& GetInstrumentParamDesc();
    uint32_t GetInstrumentIndex() const noexcept { return mInstrumentIndex; }

    // ---- The readers, each usable on its own (the tests drive them so) ----

    // Reads the first "constants" element among node and its following
    // siblings; false when a child is neither "double" nor "string".
    bool ParseConstants(const xml_tools::Node* firstChild);
    // True when a or b is empty or one occurs inside the other.
    static bool ConstantNameOverlaps(const std::string& a, const std::string& b);

    void ReadItemLists(const xml_tools::Node* root, bool clear);
    ItemList& ReadUnversionnedItemList(const xml_tools::Node& element, const std::string& owner,
                                       bool processorValuesRequired);
    ItemList& GetPrecomputedFromToList(ItemList* target, const xml_tools::Node& element,
                                       const std::string& owner, int32_t& counter);

    void ReadMappingTables(const xml_tools::Node* firstChild);

    // The value mapping of an element's attributes, or nothing when it has
    // none of "mapping", "mapping-min", "mapping-max", "mapping-table".
    static std::optional<MappingTools::ParamMapping> ReadParamMapping(const xml_tools::Node& element,
                                                                      const std::string& context);

    void ReadParamTag(ParamDescriptor& descriptor, const xml_tools::Node& element, bool hostVisible,
                      const ParamTagContext& context, const std::string& defaultProcessorInstance,
                      bool allowAssignableInternalParam, bool midiAssignableByDefault);
    static uint32_t CheckParamId(const xml_tools::Node& element, const std::string& name, uint32_t previousId,
                                 uint32_t listBase);

    void ReadAndInsertParamsTags(const xml_tools::Node& element, ParametersParsingHelper& helper,
                                 uint32_t& runningId, const ParamTagContext& context);
    uint64_t CountParamsTags(const xml_tools::Node& element, ParametersParsingHelper& helper);
    static std::string ResolveBlockIndices(const std::string& text, const std::string& context,
                                           int32_t offset);
    std::vector<std::string> FindBlockNameList(const std::string& blockName, int64_t count,
                                               const std::string& listName) const;

    // The root of an included file, parsed once per read.
    const xml_tools::Node& GetIncludedDocument(const xml_tools::Node& includingElement);

    static ParamDescriptor MakeProgramChangeDescriptor(int n);
    void AddAutomaticInternalParameters(ParametersParsingHelper& helper);

    NumericConstants& GetNumericConstants() noexcept { return mNumericConstants; }
    TextConstants& GetTextConstants() noexcept { return mTextConstants; }
    const ItemList* FindItemList(const std::string& name) const;

    // The host application's name given to the read.
    const std::string& GetCallerText() const noexcept { return mCallerText; }
    void SetCallerText(const std::string& text) { mCallerText = text; }

protected:
    int ReadContent(const std::string& context) override;

    virtual std::unique_ptr<ParametersParsingHelper>
    CreateParsingHelper(ParameterDescriptors& target, bool hostVisible, bool firstInstrument,
                        bool allowAssignableInternalParam, bool midiAssignableByDefault);

    // The framework's own test program need not declare the all-notes-off and
    // all-sounds-off controls.
    virtual bool IsFrameworkTestHost() const;

    // The program hosting the plug-in, as the controller detects it.
    virtual HostKind GetHostKind() const;

    // The main instrument (index 0) declares the processors and gets the
    // MIDI CC helpers and the mandatory controls.
    virtual bool IsMainInstrument() const { return mInstrumentIndex == 0; }

private:
    struct IncludedDocument
    {
        std::unique_ptr<xml_tools::XmlDocumentHolder> mHolder;
    };

    void ReadProcessorDescriptors(const xml_tools::Node& root);
    void ChooseMainProcessorName(const xml_tools::Node& root, std::size_t firstCandidate);
    void AddReservedVstParameters(ParametersParsingHelper& helper);
    bool CheckVelkaroMandatoryParameterDescriptors();
    void ReadIncludedDeclarations(const xml_tools::Node& root, bool constantsOnly);
    // ReadParamTag's table of named attribute readers.
    class ParamTagReader;
    void ReadParamTagItems(ParamDescriptor& descriptor, const xml_tools::Node& element);
    void ReadParamTagData(ParamDescriptor& descriptor, const xml_tools::Node& element, bool hostVisible);
    void ReadParamTagVstFlags(ParamDescriptor& descriptor, const xml_tools::Node& element, bool hostVisible);
    void ReadMappingRoleFlag(ParamDescriptor& descriptor, const xml_tools::Node& element,
                             const char* attribute, bool& roleFlag, const xml_tools::Attribute* mappableParam,
                             const xml_tools::Attribute* mappingIndex);
    VersionTriple ResolveVersion(const std::string& text) const;
    double Evaluate(const std::string& text) const;
    bool IsStudioOneHost() const;

    uint32_t mInstrumentIndex;
    std::vector<std::string> mControllerNames;
    std::function<void()> mProcessorsListed;
    std::unordered_map<std::string, ItemList*> mItemLists;
    NumericConstants mNumericConstants;
    TextConstants mTextConstants;
    std::map<std::string, IncludedDocument> mIncludedDocuments;
    ParameterDescriptors* mInstrumentParamDesc = nullptr;
    const xml_tools::Node* mRoot = nullptr;
    std::string mCallerText;
    std::string mMainProcessorName;
    bool mBrimselParams = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;
};

} // namespace Velkaro::WrapperLib
