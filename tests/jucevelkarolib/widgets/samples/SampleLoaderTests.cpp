/*
 * Tests SampleLoader against a samples manager that records load requests instead of carrying them
 * out. BuildLoader creates the widget from XML, hands it the manager and connects its signals, so
 * that a call to a slot or load method leaves its traces in mSamples.mLoads, mSignals, the popup,
 * the status text and the short-name parameter 40. The duration and clearing rules are run as
 * tables of cases. Duration checks read the real WAV files written in SetUp, while paths such as
 * /samples/a.wav are plain strings that no test puts on disk.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "jucevelkarolib/src/widgets/samples/SampleLoader.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/CommaLocale.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ISamplesManager;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::SampleLoader;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Loads are recorded, not performed; each sample parameter's stored record
// is what the test puts in mSamples.
class RecordingSamplesManager : public ISamplesManager
{
public:
    bool AddPath(int, const std::string&, int&, int) override { return false; }
    bool SplitPath(const std::string&, std::string&, std::string&, int&) override { return false; }
    int ResolveAudioSample(const AudioSample& sample, std::string& outPath) override
    {
        outPath = sample.GetPath();
        return mResolveStatus;
    }
    bool SetPath(int, int, const std::string&, int) override { return false; }
    int ApplyAudioSample(const AudioSample&, unsigned int, bool, std::string&) override { return kNoSample; }
    // The request is logged and the record replaced even when mLoadStatus reports a failure, so
    // mLoads shows what was asked for, not what succeeded. Clearing is a load of the empty path
    // and appears as "30 <>". Listeners are not notified from here.
    int SetSampleFromPath(const std::string& path, unsigned int sampleId, bool) override
    {
        mLoads.push_back(std::to_string(sampleId) + " <" + path + ">");
        mSamples[sampleId] = AudioSample(path, 0, -1);
        return mLoadStatus;
    }
    int SetPathParameter(const std::string&, unsigned int) override { return kUnknownSample; }
    std::string GetDefaultSamplesFolder() override { return {}; }
    // An id without a record gives a default AudioSample, which is how the tests express that
    // nothing is loaded.
    AudioSample GetAudioSample(unsigned int id) override
    {
        const auto found = mSamples.find(id);
        return found == mSamples.end() ? AudioSample() : found->second;
    }
    const std::vector<unsigned int>& GetSampleParamIds() const override { return mIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }

    // Lets a test send a manager notification on its own, separate from a load.
    void Notify(unsigned int id, int status, const std::string& path) { NotifyListeners(id, status, path); }

    // The loader under test is bound to 30; 31 stands for a sample parameter that belongs to
    // someone else.
    std::vector<unsigned int> mIds{30, 31};
    std::vector<std::string> mExtensions{".wav"};
    std::map<unsigned int, AudioSample> mSamples;
    std::vector<std::string> mLoads;
    int mLoadStatus = kFound;
    int mResolveStatus = kFound;
};

constexpr const char* kPopup =
    R"(<message-popup title="MessagePopup" x="100" y="100" w="400" h="200" visible="0">)"
    R"(<button title="MessagePopup Title" x="0" y="0" w="400" h="30"/>)"
    R"(<smartcomponent title="MessagePopup Message" x="10" y="40" w="380" h="60"/>)"
    R"(<button title="MessagePopup Buttons 1" x="20" y="160" w="100" h="30"/>)"
    R"(</message-popup>)";

// The two-parameter form: 30 receives the sample and 40 its short name. It is passed as children,
// together with an empty params string, in place of the param attribute.
constexpr const char* kBothParams = R"(<multiple_params param="30" title="sample-object"/>)"
                                    R"(<multiple_params param="40" title="sample-short-name"/>)";

class SampleLoaderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[30] = WidgetParam{"Sample"};
        mTable.parameters[30].isData = true;
        mTable.parameters[40] = WidgetParam{"Short name"};
        mTable.parameters[40].isData = true;
        // The size of this data limits the short name to 8 bytes.
        mTable.parameters[40].data.assign(8, 0);
        WriteWav("half.wav", 500);
        WriteWav("long.wav", 1500);
    }

    // Mono 16-bit PCM at 8 kHz, silent.
    void WriteWav(const std::string& name, int milliseconds)
    {
        // 8 kHz means 8 frames per millisecond: 1500 ms gives 12000 frames and, at 2 bytes each,
        // 24000 data bytes.
        const std::uint32_t frames = static_cast<std::uint32_t>(milliseconds) * 8;
        const std::uint32_t dataBytes = frames * 2;
        std::ofstream out(mResources / name, std::ios::binary);
        // Shifting writes the low byte first whatever the byte order of the host, as WAV requires.
        const auto u32 = [&](std::uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        const auto u16 = [&](std::uint16_t v)
        {
            out.put(static_cast<char>(v & 0xFF));
            out.put(static_cast<char>(v >> 8));
        };
        out.write("RIFF", 4);
        // The RIFF size leaves out the first 8 bytes of the file, so the 44-byte header counts as
        // 36.
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        // Bytes per second: 8000 frames of 2 bytes.
        u32(16000);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        out << std::string(dataBytes, '\0');
    }

    std::string File(const std::string& name) const { return (mResources / name).string(); }

    // Returns nullptr and fills mLastError when the build fails, so tests of bad elements compare
    // with nullptr and then read the text. With its defaults it gives a loader on parameter 30 and
    // a popup to show refusals.
    SampleLoader* BuildLoader(const std::string& attributes, bool withPopup = true,
                              const std::string& params = R"(param="30")", const std::string& children = "")
    {
        // Each build starts from an empty tree.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        // Must come before Build, since the loader looks for the manager while it is being built
        // and the build fails without one.
        mBuilder->SetSamplesManager(mManager);
        const std::string xml = std::string(withPopup ? kPopup : "") +
                                R"(<sampleloader title="loader" x="0" y="0" w="80" h="20" )" + params + " " +
                                attributes + ">" + children + "</sampleloader>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        SampleLoader* loader = Widget<SampleLoader>("loader");
        if (loader != nullptr)
        {
            // Connected after Build, so anything emitted during construction is not in mSignals.
            // The three signals share one list, which makes their order testable.
            Connect(*loader, "SampleNameLoaded");
            Connect(*loader, "SampleNameLoadedNoExt");
            UI::SignalSlotEntry entry;
            // The gtest ASSERT macros need a function returning void, so a missing signal is not
            // reported here; it shows later as a missing "SampleLoaded" entry.
            if (loader->GetSignal("SampleLoaded", entry))
                boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                    ->connect([this] { mSignals.push_back("SampleLoaded"); });
        }
        return loader;
    }

    void Connect(SampleLoader& loader, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(loader.GetSignal(name, entry)) << name;
        // any_cast throws if the signal is stored with another signature, so the type named here
        // must match the loader's own.
        boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
            ->connect([this, name](const std::string& text)
                      { mSignals.push_back(name + " <" + text + ">"); });
    }

    // For slots that take one string. A slot without an argument, such as FileDeleted, needs its
    // own cast.
    static void CallSlot(SampleLoader& loader, const std::string& name, const std::string& argument)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(loader.GetSlot(name, entry)) << name;
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)(argument);
    }

    MessagePopup* Popup() const { return Widget<MessagePopup>("MessagePopup"); }

    RecordingSamplesManager mSamples;
    // A separate pointer, so that a test can set it to nullptr and build without a manager.
    ISamplesManager* mManager = &mSamples;
    std::vector<std::string> mSignals;
    std::string mLastError;
};

struct DurationCase
{
    const char* attributes;
    const char* file;
    const char* refusal; // empty: loaded
};

class SampleLoaderDurations : public SampleLoaderTest, public ::testing::WithParamInterface<DurationCase>
{
protected:
    // Shared by both duration tests, so that the locale is the one difference between them. A
    // refusal must stop before the manager is asked and before any signal is sent; a load must
    // leave the popup text empty.
    void ExpectTheCase()
    {
        SampleLoader* loader = BuildLoader(GetParam().attributes);
        ASSERT_NE(loader, nullptr) << mLastError;
        const std::string refusal = GetParam().refusal;
        EXPECT_EQ(loader->LoadFileChecked(File(GetParam().file)), refusal.empty());
        if (refusal.empty())
        {
            EXPECT_EQ(mSamples.mLoads, std::vector<std::string>{"30 <" + File(GetParam().file) + ">"});
            EXPECT_EQ(Popup()->GetMessageWidget()->GetText(), "") << "no refusal shown";
            return;
        }
        EXPECT_TRUE(mSamples.mLoads.empty()) << "nothing is loaded";
        EXPECT_TRUE(mSignals.empty());
        EXPECT_TRUE(Popup()->isVisible());
        EXPECT_EQ(Popup()->GetTitleWidget()->GetText(), "Error");
        EXPECT_EQ(Popup()->GetMessageWidget()->GetText(), refusal);
    }
};

TEST_P(SampleLoaderDurations, CheckedFilesLoadOnlyWithinTheLimits)
{
    ExpectTheCase();
}

// A host may run with a locale whose decimal point is a comma: the refusal
// still writes its seconds with a point.
TEST_P(SampleLoaderDurations, RefusalsReadTheSameUnderACommaLocale)
{
    // Must be alive before the loader formats its text, and is destroyed at the end of the test.
    // Where no such locale can be set, the test is skipped rather than passed.
    Velkaro::Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    ExpectTheCase();
}

// Both limits are inclusive: 1500 ms passes a maximum of 1500 and 500 ms a minimum of 500. A
// maximum of 0 is a real limit that refuses half.wav, unlike the 0 of MultiSampleMemory. The
// maximum of 1499 ms is written as 1 second, while minimums keep their fraction, as in 0.501 and
// 1.5. The trailing space is part of the compared text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleLoaderDurations,
    ::testing::Values(
        DurationCase{R"(max-duration="1500")", "long.wav", ""},
        DurationCase{R"(max-duration="1499")", "long.wav", "Sample is longer than 1 seconds "},
        DurationCase{R"(min-duration="500")", "half.wav", ""},
        DurationCase{R"(min-duration="501")", "half.wav", "Sample is shorter than 0.501 seconds "},
        DurationCase{R"(max-duration="0")", "half.wav", "Sample is longer than 0 seconds "},
        DurationCase{R"(min-duration="1500")", "half.wav", "Sample is shorter than 1.5 seconds "},
        DurationCase{R"(min-duration="1000")", "half.wav", "Sample is shorter than 1 seconds "},
        DurationCase{"", "long.wav", ""}));

TEST_F(SampleLoaderTest, AFileThatIsNoSampleIsRefused)
{
    SampleLoader* loader = BuildLoader("");
    ASSERT_NE(loader, nullptr) << mLastError;
    ToolkitTest::WriteFile(mResources / "notes.wav", "no sound in here");
    // Unreadable content, a missing file and an empty path take the same route to the popup.
    for (const std::string& path : {File("notes.wav"), File("missing.wav"), std::string()})
    {
        EXPECT_FALSE(loader->LoadFileChecked(path)) << path;
        // rfind with position 0 tests for a prefix; what follows the first sentence is left open.
        EXPECT_EQ(
            Popup()->GetMessageWidget()->GetText().rfind("An error happened while opening the sample. ", 0),
            0u)
            << Popup()->GetMessageWidget()->GetText();
    }
    EXPECT_TRUE(mSamples.mLoads.empty());
}

TEST_F(SampleLoaderTest, LoadingAnnouncesTheNameAndWritesTheShortName)
{
    SampleLoader* loader = BuildLoader("", true, "", kBothParams);
    ASSERT_NE(loader, nullptr) << mLastError;
    // The name without extension is "Strings Long", 12 characters, of which the first 8 fit,
    // including the space.
    CallSlot(*loader, "FileSelected", "/samples/Strings Long.wav");
    EXPECT_EQ(mSamples.mLoads, std::vector<std::string>{"30 </samples/Strings Long.wav>"});
    EXPECT_EQ(mSignals, (std::vector<std::string>{"SampleNameLoaded <Strings Long.wav>",
                                                  "SampleNameLoadedNoExt <Strings Long>", "SampleLoaded"}));
    EXPECT_EQ(std::string(mTable.parameters[40].data.begin(), mTable.parameters[40].data.end()), "Strings ")
        << "cut to the parameter's 8 bytes";
    EXPECT_EQ(loader->GetStatusText(), "");

    // Filled with 'x' so that the zero bytes expected after the name must have been written by the
    // loader. "pads" takes 4 of the 16 bytes and the other 12 are zeroed.
    mTable.parameters[40].data.assign(16, 'x');
    loader->SampleChanged(30, ISamplesManager::kFound, "/samples/pads/");
    EXPECT_EQ(mTable.parameters[40].data,
              (std::vector<std::uint8_t>{'p', 'a', 'd', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "a trailing slash names the folder; the rest is zero bytes";

    mSignals.clear();
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(loader->GetSlot("FileDeleted", entry));
    // Deleting is a load of the empty path, and the three signals are still sent, the names being
    // empty.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value)();
    EXPECT_EQ(mSamples.mLoads.back(), "30 <>");
    EXPECT_EQ(mSignals,
              (std::vector<std::string>{"SampleNameLoaded <>", "SampleNameLoadedNoExt <>", "SampleLoaded"}));
}

TEST_F(SampleLoaderTest, FailedLoadsShowErrorAndWriteNoShortName)
{
    SampleLoader* loader = BuildLoader("", true, "", kBothParams);
    ASSERT_NE(loader, nullptr) << mLastError;
    // With a failed LoadFile the short name stays at its 8 zero bytes, in contrast to the
    // notification further down.
    mSamples.mLoadStatus = ISamplesManager::kPathTooLong;
    loader->LoadFile("/samples/a.wav");
    EXPECT_EQ(loader->GetStatusText(), "Error");
    EXPECT_EQ(mTable.parameters[40].data, std::vector<std::uint8_t>(8, 0));
    // Follows an error on purpose: kNoSample has to remove the "Error" left by the previous load.
    mSamples.mLoadStatus = ISamplesManager::kNoSample;
    loader->LoadFile("");
    EXPECT_EQ(loader->GetStatusText(), "") << "nothing to do is no error";

    // Notifications reach the loader for any sample parameter, so it has to filter by its own id;
    // 31 must change nothing.
    mSamples.Notify(31, ISamplesManager::kNoFile, "/x.wav");
    EXPECT_EQ(loader->GetStatusText(), "") << "another sample parameter";
    mSamples.Notify(30, ISamplesManager::kNoFile, "/samples/gone.wav");
    EXPECT_EQ(loader->GetStatusText(), "Error");
    EXPECT_EQ(std::string(mTable.parameters[40].data.begin(), mTable.parameters[40].data.begin() + 4), "gone")
        << "the notification writes the short name even for an error";
    EXPECT_EQ(SampleLoader::StatusMessage(4), "Path doesn't exist on filesystem");
    // A code without a text gives an empty string.
    EXPECT_EQ(SampleLoader::StatusMessage(42), "");
}

TEST_F(SampleLoaderTest, EachLoadResultShowsAndLogsItsOwnText)
{
    SampleLoader* loader = BuildLoader("");
    ASSERT_NE(loader, nullptr) << mLastError;
    struct Case
    {
        int code;
        const char* status;
        const char* logged; // after the prefix; nullptr: nothing is logged
    };
    // The order matters, because the loader is kept from case to case: 0 comes after 1 and 9 after
    // 8, so both must clear an "Error" already shown. 11 and -1 have no text of their own but
    // still count as errors, logged with an empty reason.
    const Case cases[] = {
        {1, "Error", "Internal error"},
        {0, "", nullptr},
        {2, "Error", "Indexer not found"},
        {3, "Error", "Path not found in indexer"},
        {4, "Error", "Path doesn't exist on filesystem"},
        {5, "Error", "Invalid folder path format"},
        {6, "Error", "File not found on filesystem"},
        {7, "Error", "Invalid filename format"},
        {8, "Error", "Invalid node dependency"},
        {9, "", nullptr},
        {10, "Error", "Path to sample file is too long"},
        {11, "Error", ""},
        {-1, "Error", ""},
    };
    for (const Case& c : cases)
    {
        // Created inside the loop, so the count covers one call.
        declarativeui_test::LogCapture log;
        loader->ShowLoadResult(c.code);
        EXPECT_EQ(loader->GetStatusText(), c.status) << c.code;
        EXPECT_EQ(log.Count("internal", "error", "[SAMPLE LOADER]"), c.logged != nullptr ? 1u : 0u) << c.code;
        if (c.logged != nullptr)
            EXPECT_EQ(log.MessageOf("[SAMPLE LOADER]"),
                      std::string("[SAMPLE LOADER] Error loading sample: ") + c.logged);
    }
}

struct ClearCase
{
    const char* slot;
    // Empty means that no record is stored at all.
    const char* current; // the sample parameter 30's file
    const char* gone;
    bool cleared;
};

class SampleLoaderClears : public SampleLoaderTest, public ::testing::WithParamInterface<ClearCase>
{
};

TEST_P(SampleLoaderClears, ClearOnlyASampleThePathTakesAway)
{
    SampleLoader* loader = BuildLoader("");
    ASSERT_NE(loader, nullptr) << mLastError;
    if (*GetParam().current != '\0')
        mSamples.mSamples[30] = ISamplesManager::AudioSample(GetParam().current, 0, -1);
    CallSlot(*loader, GetParam().slot, GetParam().gone);
    // Looks at the first request and at parameter 30, so a clear of 31 would not be mistaken for
    // one of 30.
    EXPECT_EQ(!mSamples.mLoads.empty() && mSamples.mLoads.front() == "30 <>", GetParam().cleared);
}

// With no current sample, a path counts as a match and the clear goes ahead. The folder forms
// accept the sample's folder itself (/s/kit) or a path inside it (/s/kit/old.wav), but compare
// whole folder names: /s/kits does not match /s/kit, nor does /s/kit/b.wav match /s/k. A sample
// path without a folder, like a.wav, is cleared by /anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleLoaderClears,
    ::testing::Values(ClearCase{"ClearIfMatchCurrent", "/s/a.wav", "/s/a.wav", true},
                      ClearCase{"ClearIfMatchCurrent", "/s/a.wav", "/s/b.wav", false},
                      ClearCase{"ClearIfMatchCurrent", "", "/s/b.wav", true},
                      ClearCase{"ClearIfMatchCurrentFolder", "/s/kit/a.wav", "/s/kit", true},
                      ClearCase{"ClearIfMatchCurrentFolder", "/s/kit/a.wav", "/s/kit/old.wav", true},
                      ClearCase{"ClearIfMatchCurrentFolder", "/s/kit/a.wav", "/s/kits", false},
                      ClearCase{"ClearIfMatchCurrentFolder", "/s/k/a.wav", "/s/kit/b.wav", false},
                      ClearCase{"ClearIfMatchCurrentFolder", "a.wav", "/anything", true},
                      ClearCase{"ClearIfMatchAny", "/s/a.wav", "/s/a.wav", true},
                      ClearCase{"ClearIfMatchAnyFolder", "/s/kit/a.wav", "/t", false}));

TEST_F(SampleLoaderTest, TheAnyFormsTestEverySampleParameter)
{
    SampleLoader* loader = BuildLoader("");
    ASSERT_NE(loader, nullptr) << mLastError;
    // Both parameters get a record, so neither can match merely by being empty. The path belongs
    // to 31, which must be cleared although the loader is bound to 30, and 30 must be left alone.
    mSamples.mSamples[30] = ISamplesManager::AudioSample("/s/a.wav", 0, -1);
    mSamples.mSamples[31] = ISamplesManager::AudioSample("/s/b.wav", 0, -1);
    CallSlot(*loader, "ClearIfMatchAny", "/s/b.wav");
    EXPECT_EQ(mSamples.mLoads, std::vector<std::string>{"31 <>"});
}

TEST_F(SampleLoaderTest, AStoredSampleWhoseFileIsMissingShowsErrorOnceBuilt)
{
    // The record and the status have to be in place before the build, since no load or
    // notification follows and the error comes from building alone.
    mSamples.mSamples[30] = ISamplesManager::AudioSample("/gone/a.wav", 0, -1);
    mSamples.mResolveStatus = ISamplesManager::kNoFile;
    SampleLoader* loader = BuildLoader("");
    ASSERT_NE(loader, nullptr) << mLastError;
    EXPECT_EQ(loader->GetStatusText(), "Error");
}

TEST_F(SampleLoaderTest, ThePopupIsNeededOnlyWhenShown)
{
    EXPECT_EQ(BuildLoader("", false), nullptr);
    EXPECT_NE(mLastError.find("Mandatory component MessagePopup not found"), std::string::npos) << mLastError;

    // A maximum of 0 forces a refusal, which takes the loader through its reporting path while no
    // popup exists.
    SampleLoader* loader = BuildLoader(R"(show-message-popup="0" max-duration="0")", false);
    ASSERT_NE(loader, nullptr) << mLastError;
    EXPECT_FALSE(loader->LoadFileChecked(File("half.wav"))) << "refused, and logged without a popup";
    EXPECT_TRUE(mSamples.mLoads.empty());
}

TEST_F(SampleLoaderTest, BadElementsAreRefused)
{
    EXPECT_EQ(BuildLoader(R"(show-message-popup="yes")"), nullptr);
    EXPECT_NE(mLastError.find("required 0 or 1"), std::string::npos) << mLastError;
    EXPECT_EQ(BuildLoader("", true, ""), nullptr);
    EXPECT_NE(mLastError.find("no param id defined"), std::string::npos) << mLastError;
    // Comes last because BuildLoader hands this pointer to each later builder.
    mManager = nullptr;
    EXPECT_EQ(BuildLoader(""), nullptr);
    EXPECT_NE(mLastError.find("[SAMPLE LOADER] Unable to find samples manager"), std::string::npos)
        << mLastError;
}

} // namespace
