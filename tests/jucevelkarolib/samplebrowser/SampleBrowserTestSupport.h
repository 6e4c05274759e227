#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "jucevelkarolib/src/samplebrowser/SampleBrowser.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace SampleBrowserTest
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::ISamplesManager;
using Velkaro::JuceVelkaroLib::SampleBrowser;

// A samples manager that only knows its samples root.
class RootOnlySamplesManager : public ISamplesManager
{
public:
    std::string mRoot;

    bool AddPath(int, const std::string&, int&, int) override { return false; }
    bool SplitPath(const std::string&, std::string&, std::string&, int&) override { return false; }
    int ResolveAudioSample(const AudioSample&, std::string&) override { return kNoTable; }
    bool SetPath(int, int, const std::string&, int) override { return false; }
    int ApplyAudioSample(const AudioSample&, unsigned int, bool, std::string&) override { return kNoTable; }
    int SetSampleFromPath(const std::string&, unsigned int, bool) override { return kNoTable; }
    int SetPathParameter(const std::string&, unsigned int) override { return kNoTable; }
    std::string GetDefaultSamplesFolder() override { return mRoot; }
    std::string GetSamplesRoot() override { return mRoot; }
    AudioSample GetAudioSample(unsigned int) override { return {}; }
    const std::vector<unsigned int>& GetSampleParamIds() const override { return mIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }

private:
    std::vector<unsigned int> mIds;
    std::vector<std::string> mExtensions{".wav"};
};

// A samples tree in a temporary folder: Factory/Bank1 (Kick, Snare),
// Factory/Bank2 (Hat), Factory/Empty, User/Default (empty), User/Drums
// (a, b), a sentinel file beside the root and the popup and browser
// elements the GUI needs. Parameter 5 is the single sample parameter; 4 is
// a two-value slot parameter over the sample parameters 5 and 6.
class SampleBrowserFixture : public WidgetTest::WidgetFixture
{
protected:
    static constexpr std::uint32_t kSlot = 4;
    static constexpr std::uint32_t kSample = 5;
    static constexpr std::uint32_t kSecondSample = 6;

    void SetUp() override;
    void TearDown() override;

    // The popup and a browser element named "sb" with the given parameter
    // attributes and extra attributes; its lists sit in zoomable components.
    // parameters: the element's parameter attributes; children: its
    // multiple_params children (slot mode).
    static std::string BrowserXml(const std::string& parameters, const std::string& attributes = "",
                                  const std::string& listAttributes = "", const std::string& children = "");
    SampleBrowser* BuildBrowser(const std::string& parameters = R"(param="5")",
                                const std::string& attributes = "", const std::string& listAttributes = "",
                                const std::string& children = "");
    // The multiple_params children of a slot parameter and its samples.
    static std::string SlotChildren(std::uint32_t slot, std::uint32_t first, std::uint32_t second);
    // A fresh root and builder, for a second build in one test.
    void NewBuilder();

    std::string Path(const std::string& relative) const { return (mSamples / relative).string(); }
    std::string SamplePath() const;
    // Writes a value into parameter id as the plug-in side would.
    void SetSamplePath(std::uint32_t id, const std::string& path);
    static std::vector<std::string> RowNames(const Velkaro::JuceVelkaroLib::SampleBrowserList& list);

    fs::path mSamples;
    fs::path mOutside;
    RootOnlySamplesManager mManager;
    SampleBrowser* mBrowser = nullptr;
    // Signals of the browser, in order: "name value".
    std::vector<std::string> mSignals;
};

void WriteBytes(const fs::path& path, const std::string& bytes = "RIFF");
// A short sound mono WAV, one the instrument plays.
void WriteSound(const fs::path& path);
std::string ReadBytes(const fs::path& path);

} // namespace SampleBrowserTest
