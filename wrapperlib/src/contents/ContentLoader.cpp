/*
 * Reads one instrument's XML parameter file into that instrument's entry of the shared descriptor
 * array. ReadContent drives the work in a fixed order: version and flags, processors, constants,
 * item lists and mapping tables, then the host-visible parameters and last the internal ones. One
 * parsing helper serves both parameter walks and sends descriptors to the visible or the internal
 * list by a flag that is switched between them. Included files are parsed once and held in a cache
 * during the read. Errors inside ReadContent are logged and turned into a status instead of being
 * thrown to the caller.
 */
#include "wrapperlib/src/contents/ContentLoader.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlNodeIterator.h"
#include "basictools/xml/XmlTools.h"
#include "wrapperlib/src/params/CheckLog.h"
#include "wrapperlib/src/params/HostApplicationDetector.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

#include <filesystem>
#include <system_error>

namespace Velkaro::WrapperLib
{

namespace
{

template <typename... Args> void LogContent(int level, const Args&... args)
{
    GetLogger().Log("description", level, args...);
}

} // namespace

// ---- ParametersParsingHelper ----

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(ParameterDescriptors& target,
                                                                bool hostVisible, bool firstInstrument,
                                                                bool allowAssignableInternalParam,
                                                                bool midiAssignableByDefault)
    : mHostVisible(hostVisible), mFirstInstrument(firstInstrument),
      mAllowAssignableInternalParam(allowAssignableInternalParam),
      mMidiAssignableByDefault(midiAssignableByDefault), mPreCounts(101), mTarget(target)
{
}

ContentLoader::ParametersParsingHelper::~ParametersParsingHelper() = default;

void ContentLoader::ParametersParsingHelper::OnParameterRead(const ParamDescriptor&, const xml_tools::Node&)
{
}

uint32_t ContentLoader::ParametersParsingHelper::AddDescriptor(const ParamDescriptor& descriptor,
                                                               bool firstMidiHelper)
{
    // Works on a copy, because the other overload may fill in the display name and then moves the
    // descriptor away.
    return AddDescriptor(ParamDescriptor(descriptor), firstMidiHelper);
}

uint32_t ContentLoader::ParametersParsingHelper::AddDescriptor(ParamDescriptor&& descriptor,
                                                               bool firstMidiHelper)
{
    // Has to happen before the move below; both lists get the same fallback.
    if (descriptor.mDisplayName.empty())
        descriptor.mDisplayName = descriptor.mName;
    // ReadContent switches this flag between its two walks. On the internal path firstMidiHelper
    // has no effect.
    if (!mHostVisible)
        return mTarget.AddInternalDescriptor(std::move(descriptor));

    // The host's list puts every automatable parameter before the first
    // non-automatable one (the plug-in orders it by flag and rank when it
    // creates the parameters); a file that declares them mixed keeps its ids.
    return mTarget.AddVstDescriptor(std::move(descriptor), firstMidiHelper);
}

// ---- ContentLoader ----

ContentLoader::ContentLoader(uint32_t instrumentIndex, std::vector<std::string> controllerNames)
    : mInstrumentIndex(instrumentIndex), mControllerNames(std::move(controllerNames))
{
    // The array is not grown here. If this instrument has no entry yet, the pointer is left unset
    // by this code until ReadContent makes room.
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    if (instrumentIndex < array->GetCount())
        mInstrumentParamDesc = &array->GetAt(instrumentIndex);
}

ContentLoader::~ContentLoader()
{
    ClearContent();
}

// Clearing the item lists drops plain pointers and does not delete what they point to. References
// handed out by GetIncludedDocument end with the last line.
void ContentLoader::ClearContent()
{
    mItemLists.clear();
    mNumericConstants.clear();
    mTextConstants.clear();
    mIncludedDocuments.clear();
}

// Looks the entry up again and refreshes the stored pointer on each call. The entry has to exist
// already, which ReadContent ensures by resizing first.
ParameterDescriptors& ContentLoader::GetInstrumentParamDesc()
{
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    mInstrumentParamDesc = &array->GetAt(mInstrumentIndex);
    return *mInstrumentParamDesc;
}

// Gives null for an unknown name, so the caller has to test the result.
const ItemList* ContentLoader::FindItemList(const std::string& name) const
{
    const auto found = mItemLists.find(name);
    return found != mItemLists.end() ? found->second : nullptr;
}

// ReadContent gets its helper from here and uses that one object for both the visible and the
// internal walk.
std::unique_ptr<ContentLoader::ParametersParsingHelper>
ContentLoader::CreateParsingHelper(ParameterDescriptors& target, bool hostVisible, bool firstInstrument,
                                   bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    return std::make_unique<ParametersParsingHelper>(target, hostVisible, firstInstrument,
                                                     allowAssignableInternalParam, midiAssignableByDefault);
}

bool ContentLoader::IsFrameworkTestHost() const
{
    return CSingleton<Resources>::GetInstance()->IsWrapperTestHost();
}

HostKind ContentLoader::GetHostKind() const
{
    // Asks the detector on each call; no result is stored in the loader.
    return HostApplicationDetector::Detect();
}

bool ContentLoader::IsStudioOneHost() const
{
    return GetHostKind() == HostKind::StudioOne;
}

int ContentLoader::ReadContent(const std::string& context)
{
    mCallerText = context;
    CTiming timing("Read Parameter XML", 2, true);

    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    try
    {
        // Grows the array when needed and never shrinks it: index 2 with one entry gives max(1, 3)
        // = 3, while index 0 with four entries stays at 4. Widening the index before adding 1
        // avoids a 32-bit wrap.
        array->Resize(std::max<std::size_t>(array->GetCount(), std::size_t{mInstrumentIndex} + 1));
    }
    catch (const std::exception& error)
    {
        LogContent(CLog::Error, "[XML] Error on parse file ", mFile, " : ", error.what());
        return kFailed;
    }
    mInstrumentParamDesc = &array->GetAt(mInstrumentIndex);

    // Without a file name the read fails, but the array entry for this instrument exists from here
    // on.
    if (mFile.empty())
    {
        LogContent(CLog::Notice, "[XML] File not initialized, unlock and exit.");
        return kFailed;
    }

    // Kept apart from status because the end of the method treats this failure differently from a
    // thrown one.
    bool mandatoryFailed = false;
    int status = kRead;
    try
    {
        LogContent(CLog::Notice, "Parsing processor contents file ", mFile);
        // The nodes live in document and point into text, so mRoot and the element pointers below
        // are good only inside this try block.
        const auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        const xml_tools::Node* root = nullptr;
        // A file that fails to load leaves root null and is reported by the same check as a
        // missing rootnode.
        if (xml_tools::LoadFile(mFile, document, text, false))
            root = document->first_node("rootnode");
        xml_tools::ThrowNodeRequired(root, ContentLoader::kSource, __LINE__, "rootnode", "");
        mRoot = root;

        int major = 0;
        int minor = 0;
        int patch = 0;
        xml_tools::GetVersion(root, major, minor, patch);
        // The three parts are checked before any is stored, so a bad version changes nothing in
        // the descriptors. Values from 0 to 127 also fit the uint8_t casts below.
        if (major > 127 || major < 0)
            ThrowCException("Version major should be inferior to 127", {"ReadContent"});
        if (minor > 127 || minor < 0)
            ThrowCException("Version minor should be inferior to 127", {"ReadContent"});
        if (patch > 127 || patch < 0)
            ThrowCException("Version bugfix should be inferior to 127", {"ReadContent"});
        mInstrumentParamDesc->SetVersion(static_cast<uint8_t>(major), static_cast<uint8_t>(minor),
                                         static_cast<uint8_t>(patch));
        mInstrumentParamDesc->SetInstrumentVersionGenerated(
            xml_tools::OptionalAttributeValue(*root, "instrument_version_generated"));

        // These three flags are written only when their attribute is present; otherwise the member
        // keeps the value it had before this read.
        if (const xml_tools::Attribute* flag = root->first_attribute("brimsel_params"))
            mBrimselParams = xml_tools::GetBool(flag, "rootnode");
        if (const xml_tools::Attribute* flag = root->first_attribute("allow-assignable-internal-param"))
            mAllowAssignableInternalParam = xml_tools::GetBool(flag, "rootnode");
        if (const xml_tools::Attribute* flag = root->first_attribute("midi-assignable-by-default"))
            mMidiAssignableByDefault = xml_tools::GetBool(flag, "rootnode");

        // Has to be taken before the file's own processors are added. With three already listed
        // and two declared here, the search for the main one starts at index 3.
        const std::size_t firstOwnProcessor = CSingleton<ProcessorDescriptors>::GetInstance()->GetCount();
        if (IsMainInstrument())
        {
            ReadProcessorDescriptors(*root);
            // Runs as soon as the processors are listed, before a main one is chosen and before
            // any parameter is read.
            if (mProcessorsListed)
                mProcessorsListed();
        }
        // The main instrument's main processor is one it declares itself.
        ChooseMainProcessorName(*root, IsMainInstrument() ? firstOwnProcessor : 0);

        mNumericConstants.clear();
        if (!ParseConstants(root->first_node()))
            ThrowCException("[Param XML] Couldn't parse constants node.", {ContentLoader::kSource});

        // Fetched again because the callback above has run since the pointer was first taken.
        mInstrumentParamDesc = &GetInstrumentParamDesc();
        ReadItemLists(root, true);
        ReadMappingTables(root->first_node());

        // Both sections are required exactly once, and both are checked before the walks, so a
        // file that lacks one fails before its parameter tags are read.
        const xml_tools::Node* vst = root->first_node("vst");
        xml_tools::ThrowNodeRequired(vst, ContentLoader::kSource, __LINE__, "vst", "");
        if (vst->next_sibling("vst") != nullptr)
            ThrowCException("Only one vst node is allowed", {ContentLoader::kSource});
        const xml_tools::Node* internal = root->first_node("internal");
        xml_tools::ThrowNodeRequired(internal, ContentLoader::kSource, __LINE__, "internal", "");
        if (internal->next_sibling("internal") != nullptr)
            ThrowCException("Only one internal node is allowed", {ContentLoader::kSource});

        std::unique_ptr<ParametersParsingHelper> helper =
            CreateParsingHelper(*mInstrumentParamDesc, true, IsMainInstrument(),
                                mAllowAssignableInternalParam, mMidiAssignableByDefault);
        // Must follow ChooseMainProcessorName, which sets the name, and precede the walks that use
        // this helper.
        helper->mMainProcessorName = mMainProcessorName;

        // Counts first so that both lists can be reserved in one step. The room also covers
        // parameters the file does not declare: the reserved visible ones, the MIDI CC helpers for
        // the main instrument, and the automatic internal ones.
        const uint64_t vstCount = CountParamsTags(*vst, *helper);
        const uint64_t internalCount = CountParamsTags(*internal, *helper);
        const uint64_t vstRoom = vstCount + kReservedVstCount + (IsMainInstrument() ? kMidiCCHelperCount : 0);
        const uint64_t internalRoom = internalCount + kAutomaticInternalCount;
        mInstrumentParamDesc->Reserve(static_cast<std::size_t>(vstRoom),
                                      static_cast<std::size_t>(internalRoom));

        uint32_t runningId = 0xFFFFFFFFu;
        ReadAndInsertParamsTags(*vst, *helper, runningId, ParamTagContext{});

        CLog* log = &GetLogger();
        // Built before the reserved parameters are added, so this call's reserved ones are not in
        // it. The number is the position in the visible list and can have gaps: if entry 1 cannot
        // be automated, the lines read 0, 2 and so on.
        if (IsMainInstrument() && log->IsEnabled("parameters", CLog::Info))
        {
            std::string listing = "VST Parameters:\n";
            const auto& descriptors = mInstrumentParamDesc->GetVstDescriptors();
            for (std::size_t i = 0; i < descriptors.size(); ++i)
            {
                if ((descriptors[i].mVstFlags & ParamDescriptor::kVstCanAutomate) == 0)
                    continue;
                listing += std::to_string(i) + ": " + descriptors[i].mDisplayName + "\n";
            }
            log->Write("parameters", CLog::Info, listing);
        }

        // Has to come before the flag is switched, or these descriptors would land in the internal
        // list.
        AddReservedVstParameters(*helper);

        // From here on the same helper adds to the internal list. runningId is set back as well,
        // so the second walk does not continue from where the visible one ended.
        helper->mHostVisible = false;
        runningId = 0xFFFFFFFFu;
        ReadAndInsertParamsTags(*internal, *helper, runningId, ParamTagContext{});
        AddAutomaticInternalParameters(*helper);
        helper.reset();

        LogContent(CLog::Info, "[XML] Check Internal Params Mandatory.");
        // Comes last because the parameters it looks for may come from the file or from the
        // automatic step just before.
        if (!CheckVelkaroMandatoryParameterDescriptors())
        {
            LogContent(CLog::Notice, "[XML] CheckVelkaroMandatoryParameterDescriptors failed, exit.", mFile);
            mandatoryFailed = true;
            status = kFailed;
        }
    }
    catch (const std::exception& error)
    {
        // Descriptors and processors added before the failure are not taken back, so the entry can
        // be partly filled when kFailed is returned.
        LogContent(CLog::Error, "[XML] Error on parse file ", mFile, " : ", error.what());
        status = kFailed;
    }
    catch (...)
    {
        LogContent(CLog::Error, "[XML] Error on parse file ", mFile);
        status = kFailed;
    }
    // The document it pointed into was destroyed at the end of the try block.
    mRoot = nullptr;
    // The cached files are dropped after a good read and after an exception, but stay loaded when
    // only the mandatory check failed.
    if (!mandatoryFailed)
        mIncludedDocuments.clear();
    return status;
}

void ContentLoader::ReadProcessorDescriptors(const xml_tools::Node& root)
{
    ProcessorDescriptors* processors = CSingleton<ProcessorDescriptors>::GetInstance();
    const xml_tools::Node* first = root.first_node("processor");
    // A processor that is the only one in the file counts as main by default. With two or more,
    // none does unless its is_main says so.
    const bool defaultMain = first != nullptr && first == root.last_node("processor");
    for (xml_tools::XmlNodeIterator it(&root, "processor"); it; ++it)
    {
        const xml_tools::Node& element = *it;
        const xml_tools::Attribute* instance = element.first_attribute("instance");
        UIBuilderUtils::CheckRequiredAttribute(instance, ContentLoader::kSource, __LINE__, "instance", "");
        const xml_tools::Attribute* libName = element.first_attribute("libname");
        UIBuilderUtils::CheckRequiredAttribute(libName, ContentLoader::kSource, __LINE__, "libname", "");
        const xml_tools::Attribute* libPath = element.first_attribute("libpath");
        UIBuilderUtils::CheckRequiredAttribute(libPath, ContentLoader::kSource, __LINE__, "libpath", "");

        const std::string name = xml_tools::ValueOf(*instance);
        // With libpath "fx/space" and libname "Echo" this gives "fx/space/libEcho" plus the
        // library extension. The result is never empty, so only an empty instance name can reach
        // the else branch below.
        const std::string type = xml_tools::ValueOf(*libPath) + "/lib" + xml_tools::ValueOf(*libName) +
                                 ProcessorDescriptors::kLibraryExtension;
        bool isMain = defaultMain;
        if (const xml_tools::Attribute* main = element.first_attribute("is_main"))
            isMain = xml_tools::GetBool(main, "processor");
        // The list is shared, so a name added before this file was read clashes too. The throw
        // ends the whole read, while processors added earlier in the loop stay listed.
        if (processors->Contains(name))
            ThrowCException("Duplicate processor name " + name, {ContentLoader::kSource});
        if (!type.empty() && !name.empty())
        {
            processors->Add(type, name, isMain);
        }
        else
        {
            LogContent(CLog::Error, "empty id or type of descriptor");
            LogContent(CLog::Error,
                       "processor descriptor could not be added\n[LOG] ## instance_name = ", name);
        }
        LogContent(CLog::Info, "Processor : id=", name, ", name=", type);
    }
}

void ContentLoader::ChooseMainProcessorName(const xml_tools::Node& root, std::size_t firstCandidate)
{
    const xml_tools::Node* first = root.first_node("processor");
    // A sole processor is taken whatever its is_main says. Otherwise the first flagged entry from
    // firstCandidate on wins, even if later ones are flagged as well.
    if (first != nullptr && first == root.last_node("processor"))
    {
        mMainProcessorName = xml_tools::OptionalAttributeValue(*first, "instance");
        return;
    }
    const ProcessorDescriptors& processors = *CSingleton<ProcessorDescriptors>::GetInstance();
    for (std::size_t i = firstCandidate; i < processors.GetCount(); ++i)
    {
        if (processors.GetAt(i).mIsMain)
        {
            mMainProcessorName = processors.GetAt(i).mName;
            return;
        }
    }
    // Not fatal: the name is emptied and the caller goes on reading parameters.
    LogContent(CLog::Error, "ProcessorDescriptors: main processor not found.");
    mMainProcessorName.clear();
}

// The returned node belongs to the cache entry, so the reference is good only until
// mIncludedDocuments is cleared.
const xml_tools::Node& ContentLoader::GetIncludedDocument(const xml_tools::Node& includingElement)
{
    const xml_tools::Attribute* fileName = includingElement.first_attribute("filename");
    UIBuilderUtils::CheckRequiredAttribute(fileName, ContentLoader::kSource, __LINE__, "filename", "");
    const std::string name = xml_tools::ValueOf(*fileName);
    std::string found;
    if (!CSingleton<Resources>::GetInstance()->FindFile(name, found))
        ThrowCException("xml file '" + name + "' not found.", {ContentLoader::kSource});

    // The normalised path is the key, so "a.xml" and "sub/../a.xml" share one entry and one parse.
    // If normalising fails, the found path serves instead, at worst parsing a file again under
    // another spelling.
    std::error_code error;
    std::string key =
        std::filesystem::weakly_canonical(std::filesystem::absolute(found, error), error).string();
    if (error || key.empty())
        key = found;

    // The lookup creates an empty entry for a new key, and a null holder marks it as not loaded.
    // Both failure paths erase it; entry is a dangling reference after that and is not touched
    // again.
    IncludedDocument& entry = mIncludedDocuments[key];
    if (entry.mHolder == nullptr)
    {
        std::unique_ptr<xml_tools::XmlDocumentHolder> holder;
        bool loaded = false;
        try
        {
            loaded = xml_tools::LoadFileInPlace(found, holder, false);
        }
        catch (...)
        {
            // A later request of the same file tries again.
            mIncludedDocuments.erase(key);
            throw;
        }
        if (!loaded || holder == nullptr)
        {
            mIncludedDocuments.erase(key);
            ThrowCException("Failed to parse xml file '" + found + "'", {ContentLoader::kSource});
        }
        entry.mHolder = std::move(holder);
    }
    // A file that loads but has no root keeps its entry, so asking for it again throws here
    // without parsing it a second time.
    const xml_tools::Node* root = entry.mHolder->mFirstNode;
    if (root == nullptr)
        ThrowCException("xml file '" + found + "' has no root node.", {ContentLoader::kSource});
    return *root;
}

void ContentLoader::ReadIncludedDeclarations(const xml_tools::Node& root, bool constantsOnly)
{
    // The count reads an included file's constants, and every inclusion the
    // walk visits reads them again with its item lists and mapping tables:
    // an included file declares its constants with ignore-if-exists="1", and
    // a file whose lists or tables are included twice fails on the second.
    ParseConstants(root.first_node());
    // The counting pass stops here. Reading lists and tables in it would make the later walk their
    // second reading, which fails.
    if (constantsOnly)
        return;
    ReadItemLists(&root, false);
    ReadMappingTables(root.first_node());
}

} // namespace Velkaro::WrapperLib
