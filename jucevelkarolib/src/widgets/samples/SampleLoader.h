#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/widgets/samples/ISampleLoader.h"

namespace Velkaro::JuceVelkaroLib
{

// "sampleloader": loads files into its "sample-object" parameter through the
// samples manager, announces the file name ("SampleNameLoaded", and without
// extension "SampleNameLoadedNoExt"), writes the short name into the
// optional "sample-short-name" data parameter, and clears a sample whose
// file or folder went away ("ClearIfMatchCurrent", "ClearIfMatchAny" and
// their "Folder" forms, each taking the path that went).
class SampleLoader : public ISampleLoader, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/SampleLoader";
    static constexpr std::size_t kSampleObject = 0;
    static constexpr std::size_t kSampleShortName = 1;

    SampleLoader(const std::string& name, ISamplesManager* samplesManager,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& paramNames);
    ~SampleLoader() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void LoadFile(const std::string& path) override;
    virtual void SampleChanged(std::uint32_t paramId, int status, const std::string& path);
    // Nothing here; the product's sample-name widget fills it in.
    virtual void OnParamValueChanged(std::uint32_t paramId);

    void OnSampleChanged(unsigned int sampleParamId, int status, const std::string& path) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;

    // Clears the sample of paramId when it has no file, or when the path
    // that went holds its file (in folder mode: its folder) as a run of
    // whole components.
    void ClearIfMatch(std::uint32_t paramId, const std::string& path, bool folderMode);

    // The short name of a path: the last component (trailing separators
    // skipped) without its extension.
    static std::string ShortName(const std::string& path);
    // Whether part's components appear, in order and adjacent, among
    // text's; an empty part is in nothing.
    static bool ContainsComponents(const std::string& text, const std::string& part);

private:
    void LoadInto(std::uint32_t paramId, const std::string& path);
    void WriteShortName(const std::string& path);

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSampleNameLoaded;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSampleNameLoadedNoExt;
};

} // namespace Velkaro::JuceVelkaroLib
