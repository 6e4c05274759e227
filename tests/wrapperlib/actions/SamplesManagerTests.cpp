#include "actions/ActionsFixture.h"
#include "actions/PartSlotInstrument.h"

#include "wrapperlib/src/actions/SamplesManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"

#include <juce_events/juce_events.h>

#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;
using Velkaro::Testing::ActionsFixture;
using Velkaro::WrapperLib::FilePathIndexer;
using Velkaro::WrapperLib::ParamValue;
using Velkaro::WrapperLib::SamplesManager;
using namespace Velkaro::Testing::PartSlotIds;
using AudioSample = Velkaro::JuceVelkaroLib::ISamplesManager::AudioSample;

const char* const kManagerElement = R"(<samplesmanager ignore-export-ext=".aif">
  <indexer param="SamplesIndexer"/>
  <sample param="Zone1_UserSample" processor_param="Zone1_SamplePath" export-subfolder="Drums"/>
  <sample param="Zone2_UserSample" processor_param="Zone2_SamplePath"/>
</samplesmanager>)";

struct RecordingListener : Velkaro::JuceVelkaroLib::ISamplesManager::IListener
{
    struct Call
    {
        unsigned int id;
        int status;
        std::string path;
    };
    std::vector<Call> calls;
    void OnSampleChanged(unsigned int id, int status, const std::string& path) override
    {
        calls.push_back({id, status, path});
    }
};

class SamplesManagerTest : public ::testing::Test, public ActionsFixture
{
protected:
    SamplesManagerTest()
    {
        Controller().CreateAndAddAllParameters(1, Velkaro::Testing::PartSlotInstrumentIndex());
        Controller().GetSlot(1).mInstrumentId = 53;
        // The samples folder is found under the program-data folder the
        // process settled on; the test makes it and takes it away.
        mSamplesFolder = CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() +
                         "/Velkaro/Samples/Tavorin";
        mMadeFolder = !fs::exists(mSamplesFolder);
        fs::create_directories(mSamplesFolder);
        std::ofstream(mSamplesFolder + "/kick.wav") << "RIFF";
        mSamplesFolder = fs::canonical(mSamplesFolder).string();
    }
    ~SamplesManagerTest() override
    {
        std::error_code ignored;
        fs::remove(mSamplesFolder + "/kick.wav", ignored);
        if (mMadeFolder)
            fs::remove_all(mSamplesFolder, ignored);
    }

    std::string BuildSlot1(const std::string& body) { return BuildPartSlot(body); }
    SamplesManager* Manager() { return Controller().GetSlotActions(1).mSamplesManager.get(); }
    void CheckPopupFollowsManagers();
    std::string Data(std::uint32_t id) { return Velkaro::Testing::DataOf(Controller(), id); }
    void SetData(std::uint32_t id, const std::string& bytes)
    {
        ParamValue value(bytes.data(), bytes.size());
        Controller().SetParamValue(2, id, value);
    }
    std::string Scratch(const std::string& name, const std::string& text = "RIFF")
    {
        const std::string path = WriteFile(name, text);
        return fs::canonical(path).string();
    }

    std::string mSamplesFolder;
    bool mMadeFolder = false;
};

TEST_F(SamplesManagerTest, RefusesBadElementsBeforeRegisteringAnywhere)
{
    struct Case
    {
        std::string body;
        const char* expected;
    };
    const Case cases[] = {
        {R"(<samplesmanager><sample param="Zone1_UserSample" processor_param="Zone1_SamplePath"/></samplesmanager>)",
         "[SAMPLE MGR] Indexer count insufficient"},
        {R"(<samplesmanager><indexer param="SamplesIndexer"/><sample param="Zone1_UserSample"/></samplesmanager>)",
         "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
        {R"(<samplesmanager><indexer/></samplesmanager>)",
         "[SAMPLES MANAGER] missing param id for indexer indexer"},
        {R"(<samplesmanager><indexer param="SamplesIndexer"/><sampler/></samplesmanager>)",
         "[SAMPLES MANAGER] unknown tag name sampler"},
        {R"(<samplesmanager><indexer param="SamplesIndexer"/><sample param="Zone1_UserSample" processor_param="NoSuch"/></samplesmanager>)",
         "[SAMPLES MANAGER] unknown parameter NoSuch"},
    };
    for (const auto& c : cases)
    {
        const std::string error = BuildSlot1(c.body);
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.body << "\n gave: " << error;
        EXPECT_EQ(Manager(), nullptr);
        EXPECT_FALSE(Controller().FindParameter(kRecord1)->HasListeners()) << c.body;
    }
    Controller().GetSlot(1).mInstrumentId = 1;
    const std::string error = BuildSlot1(kManagerElement);
    EXPECT_EQ(
        error.rfind(
            "[SamplesManager] You need to add the current instrumentId to `JuceVelkaroLib::UsesSamples`", 0),
        0u)
        << error;
    EXPECT_FALSE(Controller().FindParameter(kRecord1)->HasListeners());
}

TEST_F(SamplesManagerTest, StoresSamplesRelativeToTheSamplesFolderOrAbsolute)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->GetDefaultSamplesFolder(), mSamplesFolder);
    EXPECT_EQ(Manager()->GetSampleExtensions(), std::vector<std::string>{".wav"});

    EXPECT_EQ(Manager()->SetSampleFromPath(mSamplesFolder + "/kick.wav", kRecord1, true), 0);
    AudioSample record = Manager()->GetAudioSample(kRecord1);
    EXPECT_EQ(record.GetPath(), "kick.wav");
    EXPECT_EQ(record.mIndexerId, 0);
    EXPECT_EQ(record.mEntryIndex, 0);
    EXPECT_EQ(Data(kPath1), mSamplesFolder + "/kick.wav" + std::string(1, '\0'));
    EXPECT_EQ(FilePathIndexer(Data(kIndexer).data(), Data(kIndexer).size()).GetEntries()[0].GetName(),
              mSamplesFolder);

    const std::string outside = Scratch("elsewhere/Snare.WAV");
    EXPECT_EQ(Manager()->SetSampleFromPath(outside, kRecord2, true), 0);
    record = Manager()->GetAudioSample(kRecord2);
    EXPECT_EQ(record.GetPath(), outside);
    EXPECT_EQ(record.mEntryIndex, -1);
    std::string resolved;
    EXPECT_EQ(Manager()->ResolveAudioSample(record, resolved), 0) << "upper-case extensions are accepted";

    const std::string aif = Scratch("elsewhere/pad.aif");
    EXPECT_EQ(Manager()->ResolveAudioSample(AudioSample(aif, 0, -1), resolved), 0)
        << "an absolute path outside every table is taken as it is";
    EXPECT_EQ(Manager()->ResolveAudioSample(AudioSample("pad.aif", 0, 0), resolved), 6);
    std::ofstream(mSamplesFolder + "/pad.aif") << "x";
    EXPECT_EQ(Manager()->ResolveAudioSample(AudioSample("pad.aif", 0, 0), resolved), 7);
    fs::remove(mSamplesFolder + "/pad.aif");
}

// The sample browser's banks: those the resources ship, else the
// instrument's samples folder.
TEST_F(SamplesManagerTest, TheSamplesRootIsTheResourcesSamplesFolder)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    ASSERT_NE(Manager(), nullptr);
    auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
    const std::string before = resources->GetResourcesFolder();
    const std::string shipped = fs::path(Scratch("resources/Samples/Factory/Waveforms/Saw.wav"))
                                    .parent_path()
                                    .parent_path()
                                    .parent_path()
                                    .string();
    resources->SetResourcesFolder(fs::path(shipped).parent_path().string());
    EXPECT_EQ(fs::canonical(Manager()->GetSamplesRoot()).string(), shipped);
    resources->SetResourcesFolder(before);
}

TEST_F(SamplesManagerTest, ReportsMissingFilesAndTooLongPathsHonestly)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    RecordingListener listener;
    Manager()->AddListener(&listener);

    std::string out;
    EXPECT_EQ(Manager()->ApplyAudioSample(AudioSample("gone.wav", 0, 0), kRecord1, true, out), 6);
    EXPECT_EQ(Data(kPath1), "");
    EXPECT_EQ(Manager()->ApplyAudioSample(AudioSample("x.wav", 0, 0), kIndexer, true, out), 1);
    EXPECT_EQ(Manager()->ApplyAudioSample(AudioSample("x.wav", 5, 0), kRecord1, true, out), 2);
    EXPECT_EQ(Manager()->ApplyAudioSample(AudioSample("", 0, 0), kRecord1, true, out), 9);

    // One path limit: the engine's 256 bytes with the terminator.
    const std::string deep =
        Scratch(std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(10, 'c') + ".wav");
    ASSERT_GT(deep.size(), 255u);
    EXPECT_EQ(Manager()->SetSampleFromPath(deep, kRecord1, true), 10);
    EXPECT_EQ(Data(kPath1), "");
    EXPECT_EQ(Manager()->SetPathParameter(std::string(256, 'p'), kPath2), 10);
    EXPECT_EQ(Manager()->SetPathParameter("", kPath2), 0);
    EXPECT_EQ(Data(kPath2), std::string(1, '\0'));
    Manager()->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, AnAbsoluteRecordNamingAFolderIsNoSample)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    // Outside every root: the record holds the whole path and no entry. A
    // folder there is no sample: the engine is given none and the sample
    // counts as missing. The first case leaves a path for the second to clear.
    const std::string wav = Scratch("outside/snare.WAV");
    const std::string folder = fs::path(wav).parent_path().string();
    const struct
    {
        std::string path;
        int status;
        std::string engine;
    } cases[] = {
        {wav, 0, wav},
        {folder, 7, ""},
    };
    RecordingListener listener;
    Manager()->AddListener(&listener);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // As a preset brings it: the record is written, the manager follows.
        listener.calls.clear();
        SetData(kRecord1, AudioSample(c.path, 0, -1).Serialize());
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].status, c.status);
        EXPECT_EQ(Data(kPath1), c.engine);
        std::string resolved;
        EXPECT_EQ(Manager()->ResolveAudioSample(AudioSample(c.path, 0, -1), resolved), c.status);
    }
    Manager()->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, KeepsRecordAndEnginePathInStep)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    RecordingListener listener;
    Manager()->AddListener(&listener);

    // A record written by a preset applies its file to the engine and
    // tells the listeners once, with the sample parameter's id.
    SetData(kRecord1, AudioSample("kick.wav", 0, 0).Serialize());
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].id, kRecord1);
    EXPECT_EQ(listener.calls[0].status, 0);
    EXPECT_EQ(listener.calls[0].path, mSamplesFolder + "/kick.wav");
    EXPECT_EQ(Data(kPath1), mSamplesFolder + "/kick.wav");

    // An engine path relative to the samples folder is written back in full
    // and the record follows; nobody is told.
    listener.calls.clear();
    const std::string relative = "kick.wav";
    SetData(kPath2, relative + '\0');
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(Data(kPath2), mSamplesFolder + "/kick.wav" + std::string(1, '\0'));
    EXPECT_EQ(Manager()->GetAudioSample(kRecord2).GetPath(), "kick.wav");
    Manager()->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, FindsAMissingSampleInTheUserFolder)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    const std::string content = fs::canonical(WriteFile("content/Samples/Tavorin/hat.wav", "RIFF"))
                                    .parent_path()
                                    .parent_path()
                                    .parent_path()
                                    .string();
    Manager()->RegisterUserSamplesFolder(content);
    std::string out;
    EXPECT_EQ(Manager()->ResolveAudioSample(AudioSample("hat.wav", 0, 0), out), 0);
    EXPECT_EQ(out, content + "/Samples/Tavorin/hat.wav");
}

// This machine's three roots: the resources' factory samples, the user
// samples folder, the default samples folder.
class SampleRootsTest : public SamplesManagerTest
{
protected:
    SampleRootsTest()
    {
        auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
        mResourcesBefore = resources->GetResourcesFolder();
        mFactorySaw = Scratch("resources/Samples/Factory/Waveforms/Saw.wav");
        resources->SetResourcesFolder(
            fs::path(mFactorySaw).parent_path().parent_path().parent_path().parent_path());
        mUserHat = Scratch("content/Samples/Tavorin/hat.wav");
    }
    ~SampleRootsTest() override
    {
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mResourcesBefore);
    }

    // The manager registers the factory root when it is built, the plug-in
    // object the user folder right after.
    void BuildWithRoots()
    {
        ASSERT_EQ(BuildSlot1(kManagerElement), "");
        Manager()->RegisterUserSamplesFolder(
            fs::path(mUserHat).parent_path().parent_path().parent_path().string());
    }

    std::string mResourcesBefore;
    std::string mFactorySaw;
    std::string mUserHat;
};

TEST_F(SampleRootsTest, AStateNamesEachSampleRelativeToItsRoot)
{
    BuildWithRoots();
    struct Case
    {
        std::string file;
        std::string stored; // the record's path in the state; the file itself when absolute
    };
    const std::string outside = Scratch("elsewhere/snare.wav");
    const Case cases[] = {
        {mFactorySaw, "Factory/Waveforms/Saw.wav"},
        {mUserHat, "hat.wav"},
        {mSamplesFolder + "/kick.wav", "kick.wav"},
        {outside, outside},
    };
    for (const Case& c : cases)
    {
        // Factory presets name their files absolutely, with no table.
        std::string value = AudioSample(c.file, 0, -1).Serialize();
        EXPECT_TRUE(Manager()->MakePortableStateValue(kRecord1, value)) << c.file;
        const AudioSample stored(value);
        EXPECT_EQ(stored.GetPath(), c.stored) << c.file;
        EXPECT_EQ(stored.mEntryIndex == -1, c.stored == c.file) << c.file;
        std::string found;
        EXPECT_EQ(Manager()->ResolveAudioSample(stored, found), 0) << c.file;
        EXPECT_EQ(fs::canonical(found).string(), c.file);
    }

    // The engine path is rebuilt from the record on load: a state leaves it
    // out while a record backs it, and keeps it when none does.
    ASSERT_EQ(Manager()->SetSampleFromPath(mFactorySaw, kRecord1, true), 0);
    std::string path = Data(kPath1);
    EXPECT_FALSE(Manager()->MakePortableStateValue(kPath1, path));
    path = Data(kPath2);
    EXPECT_TRUE(Manager()->MakePortableStateValue(kPath2, path));
    // The folder table names this machine's roots: a state leaves it out.
    std::string table = Data(kIndexer);
    EXPECT_NE(table.find(mSamplesFolder), std::string::npos) << "the table holds the roots";
    EXPECT_FALSE(Manager()->MakePortableStateValue(kIndexer, table));
}

TEST_F(SampleRootsTest, ASampleWhoseRecordedPlaceIsGoneIsFoundUnderThisMachinesRoots)
{
    BuildWithRoots();
    struct Case
    {
        AudioSample record;
        int status;
        std::string found; // empty: the recorded path itself is reported
    };
    const Case cases[] = {
        // Named relative to a root this machine's table no longer has.
        {AudioSample("Factory/Waveforms/Saw.wav", 0, 9), 0, mFactorySaw},
        {AudioSample("hat.wav", 0, 9), 0, mUserHat},
        // Absolute paths of states saved elsewhere: the moved bundle, another
        // user's folder.
        {AudioSample("/old/Tavorin.vst3/Contents/Resources/Samples/Factory/Waveforms/Saw.wav", 0, -1), 0,
         mFactorySaw},
        {AudioSample("/home/other/Documents/Velkaro/Samples/Tavorin/hat.wav", 0, -1), 0, mUserHat},
        // Nothing of the kind here, or a name reaching out of its root.
        {AudioSample("/old/Samples/Factory/Waveforms/Gone.wav", 0, -1), 3, ""},
        {AudioSample("/old/Samples/Factory/../Factory/Waveforms/Saw.wav", 0, -1), 3, ""},
        {AudioSample("Factory/../Factory/Waveforms/Saw.wav", 0, 9), 3, ""},
    };
    for (const Case& c : cases)
    {
        std::string found;
        EXPECT_EQ(Manager()->ResolveAudioSample(c.record, found), c.status) << c.record.GetPath();
        if (c.status == 0)
            EXPECT_EQ(fs::canonical(found).string(), c.found) << c.record.GetPath();
    }
}

TEST_F(SampleRootsTest, AnUnresolvableSampleIsLoggedAndTheListenersAreTold)
{
    BuildWithRoots();
    RecordingListener listener;
    Manager()->AddListener(&listener);
    SetData(kRecord1, AudioSample("/old/machine/Samples/Tavorin/gone.wav", 0, -1).Serialize());
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_NE(listener.calls[0].status, 0);
    EXPECT_EQ(Data(kPath1), "") << "the engine gets no path";
    EXPECT_TRUE(Logged("samples", "error", "/old/machine/Samples/Tavorin/gone.wav"));
    Manager()->RemoveListener(&listener);
}

// Old states name the engine's path alone, absolutely: a path that names no
// file is found under this machine's roots, or is reported missing.
TEST_F(SampleRootsTest, AnEnginePathOfAnotherPlaceIsFoundHereOrReported)
{
    BuildWithRoots();
    RecordingListener listener;
    Manager()->AddListener(&listener);
    SetData(kPath1, "/old/Tavorin.vst3/Contents/Resources/Samples/Factory/Waveforms/Saw.wav");
    EXPECT_EQ(fs::canonical(Data(kPath1)).string(), mFactorySaw);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].status, 0);

    listener.calls.clear();
    SetData(kPath2, "/old/Tavorin.vst3/Contents/Resources/Samples/Factory/Waveforms/Gone.wav");
    EXPECT_EQ(Data(kPath2), "");
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].id, kRecord2);
    EXPECT_NE(listener.calls[0].status, 0);
    EXPECT_TRUE(Logged("samples", "error", "Gone.wav"));

    // A path that names a file here stays as it is, and nobody is told.
    listener.calls.clear();
    SetData(kPath2, mUserHat);
    EXPECT_EQ(Data(kPath2), mUserHat);
    EXPECT_TRUE(listener.calls.empty());
    Manager()->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, ReloadedTablesNameThisMachinesFolderAndSurviveDamage)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    FilePathIndexer::Set foreign;
    foreign.push_back(std::make_unique<FilePathIndexer>(0, -1, 16));
    std::int32_t index = -1;
    FilePathIndexer::AddPath(foreign, 0, "/Volumes/Other/Samples/Tavorin", index, -1);
    SetData(kIndexer, foreign[0]->SerialiseIndexer());
    SetData(kRecord1, AudioSample("kick.wav", 0, 0).Serialize());
    // The preset manager's notification of a preset loaded into a slot.
    Velkaro::JuceVelkaroLib::IPresetManager presets;
    Manager()->SetPresetManager(&presets);
    ASSERT_EQ(presets.GetListeners().size(), 1u);
    for (auto* listener : presets.GetListeners())
        listener->CurrentPresetChanged();
    Manager()->SetPresetManager(nullptr);
    EXPECT_TRUE(presets.GetListeners().empty());
    EXPECT_EQ(Manager()->GetTables()[0]->GetEntries()[0].GetName(), mSamplesFolder);
    EXPECT_EQ(Data(kPath1), mSamplesFolder + "/kick.wav");

    for (const std::string& hostile : {std::string(4296, '\xFF'), std::string("serialization::archive"),
                                       foreign[0]->SerialiseIndexer().substr(0, 300)})
    {
        SetData(kIndexer, hostile);
        Manager()->OnPresetSlotsChanged();
        ASSERT_EQ(Manager()->GetTables().size(), 1u);
        EXPECT_EQ(Manager()->GetTables()[0]->GetIndexerId(), 0);
        EXPECT_EQ(Manager()->GetTables()[0]->GetEntries()[0].GetName(), mSamplesFolder);
    }
}

TEST_F(SamplesManagerTest, ASlotRebuildLeavesNoListener)
{
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    ASSERT_TRUE(Controller().FindParameter(kRecord1)->HasListener(Manager()));
    ASSERT_EQ(BuildSlot1(kManagerElement), "") << "a second element replaces the first";
    Controller().DestroyParamActions(1);
    for (const std::uint32_t id : {kRecord1, kPath1, kRecord2, kPath2})
        EXPECT_FALSE(Controller().FindParameter(id)->HasListeners()) << id;
}

// The editor's missing-sample popup lists the missing samples of every
// slot's manager from the moment the GUI stands, follows a manager that an
// actions file replaces and forgets one that is destroyed.
TEST_F(SamplesManagerTest, TheEditorsPopupFollowsTheSlotsSamplesManagers)
{
    WriteFile("fixture_gui.xml",
              "<rootnode><components x='0' y='0' w='400' h='300'>"
              "<sample-missing-popup title='SampleMissingPopup' x='0' y='0' w='300' h='200'>"
              "<smartcomponent title='SampleMissingPopup Top' x='0' y='0' w='300' h='40'/>"
              "<smartcomponent title='SampleMissingPopup Bottom' x='0' y='160' w='300' h='40'>"
              "<button title='SampleMissingPopup Ok Button' x='10' y='5' w='60' h='30'/>"
              "</smartcomponent></sample-missing-popup></components></rootnode>");
    // The plug-in layer's own message thread runs while the controller
    // lives: the GUI is touched only while holding it, never from a second
    // thread that claims to be the message thread.
    ASSERT_TRUE(
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock([this] { CheckPopupFollowsManagers(); }));
}

void SamplesManagerTest::CheckPopupFollowsManagers()
{
    Build("<rootnode/>");
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    SetData(kRecord1, AudioSample("gone.wav", 0, 0).Serialize());

    ASSERT_TRUE(Controller().LoadGui(false));
    auto* popup = Controller().FindSampleMissingPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Manager()->HasListener(popup));
    ASSERT_EQ(popup->GetRows().size(), 1u) << "the missing sample is listed at once";
    EXPECT_EQ(popup->GetRows()[0].sampleId, static_cast<int>(kRecord1));

    SamplesManager* first = Manager();
    ASSERT_EQ(BuildSlot1(kManagerElement), "");
    EXPECT_NE(Manager(), first);
    EXPECT_TRUE(Manager()->HasListener(popup)) << "the replacing manager is registered";

    Controller().DestroyParamActions(1);
    EXPECT_TRUE(popup->GetRows().empty()) << "a destroyed manager's samples leave the list";
    Controller().ReleaseGui();
}

} // namespace
