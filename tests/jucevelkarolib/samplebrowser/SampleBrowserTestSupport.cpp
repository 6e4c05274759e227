/*
 * Builds the disk tree, parameter table and widget XML that the sample browser tests run against,
 * and turns the browser's reactions into strings they can compare. SetUp lays out the samples
 * folder and gives the builder a manager rooted there. BuildBrowser then builds the XML and
 * connects recorders that append the browser's signals to mSignals, while SetSamplePath and
 * SamplePath write and read the parameter bytes behind it. The browser pointer is borrowed from
 * the widget tree, so it is cleared before that tree goes.
 */
#include "tests/jucevelkarolib/samplebrowser/SampleBrowserTestSupport.h"

#include "basictools/UserDataRoot.h"
#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"

#include <fstream>
#include <iterator>

namespace SampleBrowserTest
{

namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // Opening the stream truncates, so a second call on the same path replaces the file. It closes
    // on return, and the caller can load or read the file at once.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void WriteSound(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    // 441 frames at 44100 Hz last 10 ms, well above the 1 ms under which a sample is refused.
    // Fifty frames at 0.5 and fifty at -0.5 make a 441 Hz square wave.
    SampleFileTest::WriteWav(path, 1, 441, 44100.0,
                             [](int, int frame) { return frame % 100 < 50 ? 0.5f : -0.5f; });
}

std::string ReadBytes(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, so a check on its contents fails
    // without an exception.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SampleBrowserFixture::SetUp()
{
    WidgetFixture::SetUp();
    const fs::path base = fs::canonical(mResources);
    // The user banks live in the per-user copy of the samples folder; here
    // the samples root is that copy too, so that one folder holds both
    // families (the product case keeps them apart). The program's root is
    // shared by its cases: each starts from an empty one.
    fs::remove_all(GetUserCopyOfResource("Samples"));
    fs::create_directories(GetUserCopyOfResource("Samples"));
    // canonical needs an existing folder, hence the creation first. It resolves links, so paths
    // built from mSamples can be compared as plain strings with what the browser writes.
    mSamples = fs::canonical(GetUserCopyOfResource("Samples"));
    mOutside = base / "outside";
    for (const char* file : {"Factory/Bank1/Kick.wav", "Factory/Bank1/Snare.wav", "Factory/Bank2/Hat.wav",
                             "User/Drums/a.wav", "User/Drums/b.wav"})
        WriteSound(mSamples / file);
    // Banks without a file: the arrow keys must skip the first, and the second is the default user
    // bank that BrowserXml names.
    fs::create_directories(mSamples / "Factory/Empty");
    fs::create_directories(mSamples / "User/Default");
    WriteBytes(mOutside / "sentinel.wav", "keep");
    mManager.mRoot = mSamples.string();
    mBuilder->SetSamplesManager(&mManager);
    // Two values, one for each of the two sample parameters; the browser refuses to build when the
    // counts differ.
    mTable.parameters[kSlot] = WidgetTest::WidgetParam{"Slot", {"A", "B"}};
    for (std::uint32_t id : {kSample, kSecondSample})
    {
        WidgetTest::WidgetParam sample{"Sample"};
        // Without this mark the browser rejects the parameter as a sample path.
        sample.isData = true;
        mTable.parameters[id] = sample;
    }
}

void SampleBrowserFixture::TearDown()
{
    mBrowser = nullptr;
    WidgetFixture::TearDown();
}

std::string SampleBrowserFixture::SlotChildren(std::uint32_t slot, std::uint32_t first, std::uint32_t second)
{
    std::string children;
    for (const std::uint32_t id : {slot, first, second})
        children += R"(<multiple_params param=")" + std::to_string(id) + R"(" title="p)" +
                    std::to_string(id) + R"("/>)";
    return children;
}

// Parameters, manager and recorded signals outlive the call; only the widget tree and its builder
// are replaced.
void SampleBrowserFixture::NewBuilder()
{
    mBrowser = nullptr;
    // The builder was given a raw pointer to the old root, so it goes before that root is
    // destroyed.
    mBuilder.reset();
    mRoot = std::make_unique<WidgetTest::SmartComponent>("root");
    mRoot->setBounds(0, 0, 600, 400);
    mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mBuilder->SetSamplesManager(&mManager);
}

// Empty attributes stand for the default bank and sample names, so a test that wants no default
// sample passes the whole attribute set with default-sample="". The listAttributes text goes into
// all three lists alike.
std::string SampleBrowserFixture::BrowserXml(const std::string& parameters, const std::string& attributes,
                                             const std::string& listAttributes, const std::string& children)
{
    const std::string list = R"( x="0" y="0" w="100" h="300" )" + listAttributes;
    return R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">
  <button title="MessagePopup Title" x="10" y="10" w="280" h="20"/>
  <label title="MessagePopup Message" x="10" y="40" w="280" h="50"/>
  <button title="MessagePopup Buttons 1" x="10" y="110" w="80" h="30"/>
  <button title="MessagePopup Buttons 2" x="100" y="110" w="80" h="30"/>
</message-popup>
<samplebrowser title="sb" )" +
           parameters + " " +
           (attributes.empty()
                ? std::string(R"(default-bank="Bank1" default-sample="Init" default-user-bank="Default")")
                : attributes) +
           R"( x="0" y="0" w="400" h="300" hide="1">)" + children + R"(
  <zoomablecomponent title="sb_FactoryView" attached_comp="sb_FactoryBankList" x="0" y="0" w="100" h="300" zooming="0">
    <samplebanklist title="sb_FactoryBankList")" +
           list + R"(/>
  </zoomablecomponent>
  <zoomablecomponent title="sb_UserView" attached_comp="sb_UserBankList" x="100" y="0" w="100" h="300" zooming="0">
    <samplebanklist title="sb_UserBankList")" +
           list + R"(/>
  </zoomablecomponent>
  <zoomablecomponent title="sb_SampleView" attached_comp="sb_SampleList" x="200" y="0" w="200" h="300" zooming="0">
    <samplelist title="sb_SampleList" x="0" y="0" w="200" h="300" )" +
           listAttributes + R"(/>
  </zoomablecomponent>
  <button title="sb_Close" x="380" y="0" w="20" h="20"/>
  <button title="sb_ImportFolder" x="0" y="280" w="20" h="20"/>
  <button title="sb_ImportSample" x="30" y="280" w="20" h="20"/>
</samplebrowser>)";
}

SampleBrowser* SampleBrowserFixture::BuildBrowser(const std::string& parameters,
                                                  const std::string& attributes,
                                                  const std::string& listAttributes,
                                                  const std::string& children)
{
    // A failed build is reported here with the builder's own error, and the null result lets the
    // caller's ASSERT_NE stop the test.
    if (!Build(BrowserXml(parameters, attributes, listAttributes, children)))
    {
        ADD_FAILURE() << mBuilder->GetLastError();
        return nullptr;
    }
    mBrowser = Widget<SampleBrowser>("sb");
    if (mBrowser == nullptr)
        return nullptr;
    for (const char* name : {"FileNameChanged", "RemovedSample", "RemovedFolder"})
    {
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(mBrowser->GetSignal(name, entry));
        // The cast must name the exact signal type, or boost throws. The captured name points to a
        // string literal, so it stays valid for as long as the connection does.
        boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
            ->connect([this, name](const std::string& text)
                      { mSignals.push_back(std::string(name) + " " + text); });
    }
    for (const char* name : {"OpenFolderNavigator", "OpenFileNavigator"})
    {
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(mBrowser->GetSignal(name, entry));
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
            ->connect([this, name] { mSignals.push_back(name); });
    }
    // Connected after the build, so nothing emitted while the browser is being created reaches
    // mSignals.
    UI::SignalSlotEntry entry;
    EXPECT_TRUE(mBrowser->GetSignal("SwitchedToFactoryBankList", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([this](int factory)
                  { mSignals.push_back("SwitchedToFactoryBankList " + std::to_string(factory)); });
    return mBrowser;
}

std::string SampleBrowserFixture::SamplePath() const
{
    const auto& data = mTable.parameters.at(kSample).data;
    return std::string(data.begin(), data.end());
}

void SampleBrowserFixture::SetSamplePath(std::uint32_t id, const std::string& path)
{
    // The bytes are stored without a terminator, and before Notify, so that a listener reading the
    // parameter during the call finds the new path.
    mTable.parameters[id].data.assign(path.begin(), path.end());
    mBuilder->Notify(id);
}

std::vector<std::string>
SampleBrowserFixture::RowNames(const Velkaro::JuceVelkaroLib::SampleBrowserList& list)
{
    std::vector<std::string> names;
    // A row is named by its path: ".../Bank1/Kick.wav" gives "Kick.wav", while the default row's
    // "Init" has no folder part and stays as it is.
    for (const auto& row : list.GetItems())
        names.push_back(fs::path(row->getName().toStdString()).filename().string());
    return names;
}

} // namespace SampleBrowserTest
