/*
 * Exercises LocalPresetManager end to end: a test writes preset files, builds a small GUI from XML
 * with one or more managers in it, then drives those managers and checks parameters, files,
 * messages and logs. The fixture holds the shared state: a parameter table, a fake preset manager
 * given the table's log, and two folder roots, one for the installation and one for the user.
 * Files go to disk before the build, because building scans the folders; files written later need
 * ScanPresets before their index is used. A preset index counts factory presets first, then user
 * presets, so the files a test writes decide the indices it passes to LoadPreset and RemovePreset.
 */
#include "jucevelkarolib/src/actions/presets/LocalPresetManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::LocalPresetManager;
using WidgetTest::WidgetParam;

// Binary mode keeps line endings as they are on disk, so the text can be compared byte for byte. A
// file that can't be opened gives an empty string rather than an error, so a search in the result
// fails and shows the empty text.
std::string LpmReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The count goes into nb-params as given and is not checked against params. Tests rely on that to
// write files whose stated count disagrees with their "param" elements.
std::string LpmPresetFile(const std::string& flag, int count, const std::string& params)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><protection flag=\"" + flag +
           "\"/><size nb-params=\"" + std::to_string(count) + "\"/>" + params + "</rootnode>\n";
}

// Parameters 1..3 are values, 4 is an 8-byte data block, 9 holds the
// target's preset name (12 bytes); paramtext widgets "a" (1) and "b" (2)
// make the first target, parameters 3 and 4 the second.
class LocalPresetManagerTest : public WidgetTest::WidgetFixture
{
protected:
    // The base SetUp runs first because the lines after it use mBuilder. The table must be filled
    // before a test builds, since the XML refers to these parameters by id.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mBuilder->mPresetManager = &mPresets;
        // The 0.75 is the default that a reset must bring back. It differs from the 0.0 the value
        // starts with, so a test can tell a reset parameter from an untouched one.
        for (std::uint32_t id = 1; id <= 3; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id), {}, 0.0f, 0.75f};
        WidgetParam data{"blob"};
        data.isData = true;
        // The size of this vector is the parameter's fixed length: loaded data is cut or
        // zero-filled to 8 bytes, whatever the file holds.
        data.data = std::vector<std::uint8_t>(8, 0);
        mTable.parameters[4] = data;
        WidgetParam name{"name"};
        name.isData = true;
        name.data = std::vector<std::uint8_t>(12, 0);
        mTable.parameters[9] = name;
        // The installation's folder (Factory) and the per-user one (User).
        mRootPath = mResources.string() + "/" + mFolder + "/";
        // This lies below the program data folder that the Resources singleton reports, outside
        // the test's own resource folder. That is why it is removed both before and after a test.
        mUserRootPath = CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() +
                        "/Velkaro/Tavorin/" + mFolder + "/";
        // Leftovers of an interrupted run would change the preset lists and shift the indices. One
        // test also expects the installation's folder to be absent after a build.
        fs::remove_all(mRootPath);
        fs::remove_all(mUserRootPath);
    }

    void TearDown() override
    {
        fs::remove_all(mRootPath);
        fs::remove_all(mUserRootPath);
        WidgetFixture::TearDown();
    }

    // Gives nullptr when the build fails, so callers assert on it and print GetLastError. The
    // manager has two targets: index 0 holds parameters 1 and 2 through their widgets, index 1
    // holds parameters 3 and 4 directly. The pointer is looked up in the current mBuilder, so
    // fetch it again after Rebuild.
    LocalPresetManager* BuildManager(const std::string& attributes = "")
    {
        const std::string components = R"(<paramtext title="a" param="1" x="0" y="0" w="80" h="20"/>)"
                                       R"(<paramtext title="b" param="2" x="0" y="30" w="80" h="20"/>)";
        // The raw string stops inside the path attribute so that mFolder can be inserted. The next
        // piece closes the quote, and extra attributes follow before the tag ends.
        const std::string actions = R"(<localpresetmanager title="lpm" extension="xml" path=")" + mFolder +
                                    "\" " + attributes +
                                    R"(><controlled-block preset-name-param="9"><controlled name="a"/>)"
                                    R"(<controlled name="b"/></controlled-block>)"
                                    R"(<controlled-block><controlled param="3"/><controlled param="4"/>)"
                                    R"(</controlled-block></localpresetmanager>)";
        if (!Build(components, actions))
            return nullptr;
        return dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().mActions.at("lpm"));
    }

    // To place a "User/" file in the installation's folder instead, a test has to call
    // ToolkitTest::WriteFile with mRootPath itself, as this function sends that prefix to the user
    // root.
    void Write(const std::string& relative, const std::string& text)
    {
        ToolkitTest::WriteFile(fs::path(Where(relative)) / relative, text);
    }

    // User presets live under the per-user root, everything else in the
    // installation's folder.
    const std::string& Where(const std::string& relative) const
    {
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "User/Lead.xml" goes to the user root, "Factory/A.xml" to the installation.
        return relative.rfind("User/", 0) == 0 ? mUserRootPath : mRootPath;
    }

    float Value(std::uint32_t id) { return mTable.parameters[id].value; }

    // A fresh builder over an emptied root, for one more build in a test.
    void Rebuild()
    {
        // The new builder is constructed before the assignment destroys the old one, so both exist
        // over mRoot for a moment. Managers taken from the old builder must not be used after this
        // line.
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        // A new builder knows nothing of what was set on the previous one, so the registries and
        // the preset manager are handed over again before the next build.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->mPresetManager = &mPresets;
        mRoot->RemoveAllAttachedComponents();
    }

    // The same name serves as the path attribute of the element and as the last folder of both
    // roots. Changing it in one place keeps the three in step.
    std::string mFolder = "LocalPresetsUnderTest";
    // Both root strings end with a slash, so tests append "User/..." or "Factory/..." directly.
    // Code that needs the folder's plain name has to cut the slash off first.
    std::string mRootPath;
    std::string mUserRootPath;
    WidgetTest::FakePresetManager mPresets{mTable.log};
};

// Two managers read the same folders and differ in show-subfolders alone, so a difference between
// their lists comes from that attribute.
TEST_F(LocalPresetManagerTest, ListsFactoryThenUserPresetsInByteOrderWithDefaultFirst)
{
    Write("Factory/B.xml", LpmPresetFile("Factory", 0, ""));
    Write("Factory/Default.xml", LpmPresetFile("Factory", 0, ""));
    Write("Factory/A.xml", LpmPresetFile("Factory", 0, ""));
    // Must be a second file next to A.xml, so the expected list needs a file system that tells
    // upper and lower case apart. In byte order "a" comes after the capital letters, hence its
    // place behind "C.old".
    Write("Factory/a.xml", LpmPresetFile("Factory", 0, ""));
    // Appears in neither expected list: the extension is compared with its case, and "XML" is not
    // "xml".
    Write("Factory/Lead.XML", LpmPresetFile("Factory", 0, ""));
    Write("Factory/notes.txt", "x");
    // The extension is what follows the last dot.
    Write("Factory/C.old.xml", LpmPresetFile("Factory", 0, ""));
    // What follows the last dot here is "bak", so the file is left out although "xml" occurs in
    // its name.
    Write("Factory/D.xml.bak", LpmPresetFile("Factory", 0, ""));
    Write("Factory/Pads/Warm.xml", LpmPresetFile("Factory", 0, ""));
    // Lies two folders below Factory. Even the manager that shows subfolders goes down one level,
    // so "Lost" is in neither list.
    Write("Factory/Pads/Deep/Lost.xml", LpmPresetFile("Factory", 0, ""));
    Write("User/Mine.xml", LpmPresetFile("User", 0, ""));

    // Starts with the ">" that ends the opening tag, because both elements below are left open
    // after their path attribute.
    const std::string block =
        R"(><controlled-block><controlled param="1"/></controlled-block></localpresetmanager>)";
    ASSERT_TRUE(
        Build("", R"(<localpresetmanager title="flat" extension="xml" path=")" + mFolder + "\"" + block +
                      R"(<localpresetmanager title="nested" extension="xml" show-subfolders="1" path=")" +
                      mFolder + "\"" + block))
        << mBuilder->GetLastError();
    auto* flat = dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().mActions.at("flat"));
    auto* nested = dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().mActions.at("nested"));
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(nested, nullptr);
    // Plain byte order would put "Default" between "C.old" and "a"; it is moved to the front.
    EXPECT_EQ(flat->GetFactoryPresets(), (std::vector<std::string>{"Default", "A", "B", "C.old", "a"}));
    EXPECT_EQ(nested->GetFactoryPresets(),
              (std::vector<std::string>{"Default", "A", "B", "C.old", "a", "Pads/Warm"}));
    for (LocalPresetManager* manager : {flat, nested})
    {
        EXPECT_EQ(manager->GetUserPresets(), std::vector<std::string>{"Mine"});
        // The user preset takes the last index: 5 in the flat manager with five factory presets, 6
        // in the nested one with six.
        EXPECT_EQ(manager->GetPresetNameFromIdx(manager->GetPresetCount() - 1), "Mine");
        // An index equal to the count is already out of range. It gives an empty name and leaves
        // the message checked next, so the order of these two checks matters.
        EXPECT_EQ(manager->GetPresetNameFromIdx(manager->GetPresetCount()), "");
        EXPECT_EQ(manager->GetErrorMessage(), "File not found.");
    }
    // The list entry is "Pads/Warm", but the name looked up by index drops the folder.
    EXPECT_EQ(nested->GetPresetNameFromIdx(5), "Warm");
}

// Follows one preset through save, change and load, then does the same with a data block. Target 0
// covers the plain values, target 1 the value and block pair.
TEST_F(LocalPresetManagerTest, SavedTargetReloadsItsValuesInOneUndoTransaction)
{
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    // Building alone creates the user folder; no save has happened yet.
    EXPECT_TRUE(fs::is_directory(mUserRootPath + "User"));
    EXPECT_FALSE(fs::exists(mRootPath)) << "the installation is never written";

    mTable.parameters[1].value = 0.1f;
    mTable.parameters[2].value = 0.25f;
    ASSERT_TRUE(manager->SavePreset("Lead", 0, true)) << manager->GetErrorMessage();
    const std::string file = LpmReadWholeFile(mUserRootPath + "User/Lead.xml");
    EXPECT_NE(file.find(R"(flag="User")"), std::string::npos) << file;
    EXPECT_NE(file.find(R"(nb-params="2")"), std::string::npos) << file;
    // Values are written with six decimals, and the id is the entry's position in the target, not
    // the parameter's number: parameter 1 is stored as id 0.
    EXPECT_NE(file.find(R"(id="0" value="0.100000")"), std::string::npos) << file;
    EXPECT_NE(file.find(R"(id="1" value="0.250000")"), std::string::npos) << file;
    // No ScanPresets was called here, so a successful save has to bring the list up to date
    // itself.
    EXPECT_EQ(manager->GetUserPresets(), std::vector<std::string>{"Lead"});
    EXPECT_EQ(manager->GetPresetNameParam(0), "Lead");
    // "Lead" has four characters, yet the parameter must still hold 12 bytes afterwards.
    EXPECT_EQ(mTable.parameters[9].data.size(), 12u) << "the name keeps the parameter's size";

    mTable.parameters[1].value = 0.9f;
    mTable.parameters[2].value = 0.9f;
    // Clearing the log makes its first entry belong to the load, so the checks on the front and on
    // entries 1 and 2 hold by position.
    mTable.log.clear();
    ASSERT_TRUE(manager->LoadPreset(0, 0)) << manager->GetErrorMessage();
    EXPECT_FLOAT_EQ(Value(1), 0.1f);
    EXPECT_FLOAT_EQ(Value(2), 0.25f);
    // Four entries are the least a load of two values can give: begin, two sets, end. More may
    // follow the second set, but they must come before "undo end" so that one undo takes back the
    // whole load.
    ASSERT_GE(mTable.log.size(), 4u);
    EXPECT_EQ(mTable.log.front(), "undo begin");
    EXPECT_EQ(mTable.log[1], "set 1 0.100");
    EXPECT_EQ(mTable.log[2], "set 2 0.250");
    EXPECT_EQ(mTable.log.back(), "undo end");
    EXPECT_EQ(manager->GetCurrentPresetIdx(), 0u);

    // A data block is stored whole in Base64 and cut or filled on load.
    mTable.parameters[4].data = {'a', 'b', 'c', 0, 0, 0, 0, 'z'};
    mTable.parameters[3].value = 0.5f;
    ASSERT_TRUE(manager->SavePreset("Blob", 1, false));
    // The zero bytes in the middle show that the block is not treated as text ending at the first
    // zero. The eight bytes split into "abc", three zeros, and a zero with "z", which encode to
    // YWJj, AAAA and AHo=.
    EXPECT_NE(LpmReadWholeFile(mUserRootPath + "User/Blob.xml").find(R"(value="YWJjAAAAAHo=")"),
              std::string::npos);
    // The second record decodes to the two bytes "xy", shorter than the parameter; the six missing
    // bytes must become zeros.
    Write("User/Short.xml",
          LpmPresetFile("User", 2, R"(<param id="0" value="0.2"/><param id="1" value="eHk="/>)"));
    // The second record decodes to the ten characters "1234567890", of which the first eight fit.
    Write("User/Long.xml",
          LpmPresetFile("User", 2, R"(<param id="0" value="0.3"/><param id="1" value="MTIzNDU2Nzg5MA=="/>)"));
    manager->ScanPresets();
    ASSERT_EQ(manager->GetUserPresets(), (std::vector<std::string>{"Blob", "Lead", "Long", "Short"}));
    // Index 3 is "Short" and index 2 is "Long" in the sorted list above. Loading the short one
    // first shows that the long one replaces its zero filling too.
    ASSERT_TRUE(manager->LoadPreset(3, 1));
    EXPECT_EQ(mTable.parameters[4].data, (std::vector<std::uint8_t>{'x', 'y', 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(manager->LoadPreset(2, 1));
    EXPECT_EQ(mTable.parameters[4].data, (std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8'}));
    EXPECT_FLOAT_EQ(Value(3), 0.3f);
}

// The saved document, element by element: the declaration, then
// "protection", "size" and one "param" per shown entry whose id counts every
// entry of the list, hidden ones included.
TEST_F(LocalPresetManagerTest, ASavedFileHoldsProtectionSizeAndEachShownEntryInOrder)
{
    LocalPresetManager* manager = BuildManager(R"(save-only-shown-targets="1")");
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    // In JUCE a component is showing only when its topmost parent is on the desktop and visible.
    // The root therefore goes there before the visibility of "a" and "b" can make a difference.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // The interesting case is the first entry hidden and the second shown: the file says
    // nb-params=1, but its record keeps id=1. The count covers the records written, the id the
    // place in the full list. The value 0.1234567 shows the rounding to six decimals, 0.123457.
    const struct
    {
        float first;
        float second;
        bool firstShown;
        bool secondShown;
        std::vector<std::string> children;
    } cases[] = {
        {0.5f,
         0.25f,
         true,
         true,
         {"protection flag=User", "size nb-params=2", "param id=0 value=0.500000",
          "param id=1 value=0.250000"}},
        {1.0f,
         0.1234567f,
         true,
         true,
         {"protection flag=User", "size nb-params=2", "param id=0 value=1.000000",
          "param id=1 value=0.123457"}},
        {0.5f, 0.25f, true, false, {"protection flag=User", "size nb-params=1", "param id=0 value=0.500000"}},
        {0.5f, 0.25f, false, true, {"protection flag=User", "size nb-params=1", "param id=1 value=0.250000"}},
        {0.5f, 0.25f, false, false, {"protection flag=User", "size nb-params=0"}},
    };
    for (const auto& c : cases)
    {
        mTable.parameters[1].value = c.first;
        mTable.parameters[2].value = c.second;
        Component("a")->setVisible(c.firstShown);
        Component("b")->setVisible(c.secondShown);
        // With false as the last argument an existing "Saved" is replaced, which lets the cases
        // share one name. With true the second round would be refused as already existing.
        ASSERT_TRUE(manager->SavePreset("Saved", 0, false)) << manager->GetErrorMessage();

        std::string text = LpmReadWholeFile(mUserRootPath + "User/Saved.xml");
        // rapidxml parses in place: it changes this buffer, and the nodes' names and values point
        // into it. The string therefore has to be writable and outlive the document.
        rapidxml::xml_document<char> document;
        // Without this flag rapidxml skips the declaration, and the first node would be the root
        // element.
        document.parse<rapidxml::parse_declaration_node>(text.data());
        const rapidxml::xml_node<char>* declaration = document.first_node();
        ASSERT_NE(declaration, nullptr);
        ASSERT_EQ(declaration->type(), rapidxml::node_declaration);
        EXPECT_EQ(std::string(declaration->first_attribute("version")->value()), "1.0");
        EXPECT_EQ(std::string(declaration->first_attribute("encoding")->value()), "utf-8");
        const rapidxml::xml_node<char>* root = declaration->next_sibling();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(std::string(root->name()), "rootnode");
        std::vector<std::string> children;
        for (const auto* child = root->first_node(); child != nullptr; child = child->next_sibling())
        {
            std::string line = child->name();
            // Attributes are joined in file order, so the comparison fixes their order as well as
            // their values.
            for (const auto* attribute = child->first_attribute(); attribute != nullptr;
                 attribute = attribute->next_attribute())
                line += std::string(" ") + attribute->name() + "=" + attribute->value();
            children.push_back(line);
        }
        EXPECT_EQ(children, c.children) << text;
    }
    mRoot->removeFromDesktop();
}

// Only the preset without records puts the target back to its defaults. As soon as one record is
// present, an entry that no record reaches keeps the value it had before the load.
TEST_F(LocalPresetManagerTest, RecordsApplyByPositionAndMissingOnesGoBackToDefault)
{
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    struct Case
    {
        std::string file;
        float first;
        float second;
    };
    const Case cases[] = {
        // No id: its position among the "param" elements.
        {LpmPresetFile("User", 2, R"(<param value="0.4"/><param value="0.6"/>)"), 0.4f, 0.6f},
        // Every parameter hidden when saved: all back to their defaults.
        {LpmPresetFile("User", 0, ""), 0.75f, 0.75f},
        // Saved with the first entry hidden: that one keeps its value, the
        // named position is kept although it lies past the record count.
        {LpmPresetFile("User", 1, R"(<param id="1" value="0.2"/>)"), 0.0f, 0.2f},
        // An id at or beyond the end of the list is skipped.
        {LpmPresetFile("User", 2, R"(<param id="7" value="0.1"/><param id="0" value="0.3"/>)"), 0.3f, 0.0f},
        {LpmPresetFile("User", 2, R"(<param id="1" value="0.1"/><param id="2" value="0.3"/>)"), 0.0f, 0.1f},
    };
    for (const Case& c : cases)
    {
        Write("User/Case.xml", c.file);
        manager->ScanPresets();
        // Starting from 0.0 separates the outcomes: 0.0 afterwards means untouched, 0.75 means
        // reset to default, and another number came from the file.
        mTable.parameters[1].value = 0.0f;
        mTable.parameters[2].value = 0.0f;
        ASSERT_TRUE(manager->LoadPreset(0, 0)) << c.file;
        EXPECT_FLOAT_EQ(Value(1), c.first) << c.file;
        EXPECT_FLOAT_EQ(Value(2), c.second) << c.file;
    }
}

// The one factory file takes index 0, so the user files start at 1 in sorted order: Broken 1, Lead
// 2, NoCount 3, NoSize 4, NoValue 5, TooMany 6. Adding or renaming a file here shifts the indices
// used below.
TEST_F(LocalPresetManagerTest, RefusedOperationsLeaveTheirMessageAndChangeNothing)
{
    Write("Factory/Locked.xml", LpmPresetFile("Factory", 0, ""));
    // The last tag is left unfinished, so the file fails as XML, before its content can be judged.
    Write("User/Broken.xml", "<rootnode><size nb-params=\"1\"/");
    Write("User/Lead.xml", LpmPresetFile("User", 0, ""));
    Write("User/NoSize.xml", "<rootnode><param id=\"0\" value=\"0.5\"/></rootnode>");
    Write("User/NoCount.xml", "<rootnode><size/><param id=\"0\" value=\"0.5\"/></rootnode>");
    Write("User/TooMany.xml",
          LpmPresetFile("User", 2,
                        R"(<param id="0" value="0.5"/><param id="1" value="0.5"/><param value="1"/>)"));
    // The count of two is right and the first record is good, but the second has no value. The
    // load must fail without having written the first.
    Write("User/NoValue.xml", LpmPresetFile("User", 2, R"(<param id="0" value="0.5"/><param id="1"/>)"));
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(manager->GetUserPresets(),
              (std::vector<std::string>{"Broken", "Lead", "NoCount", "NoSize", "NoValue", "TooMany"}));
    mTable.log.clear();

    struct LoadCase
    {
        std::size_t index;
        std::size_t target;
        std::string message;
    };
    // NoValue at index 5 returns false while the message stays "No error.", so the return value is
    // what tells success. The pair 1 and 2 joins the broken file with a target that doesn't exist;
    // the message is about the parameters, which shows that the target is checked before the file
    // is opened. Index 7 is one past the end.
    const LoadCase loads[] = {
        {1, 0, "Could not open file."}, {4, 0, "Corrupted file."}, {3, 0, "Corrupted file."},
        {6, 0, "Corrupted file."},      {5, 0, "No error."},       {1, 2, "Could not load/save parameters."},
        {7, 0, "File not found."},
    };
    for (const LoadCase& c : loads)
    {
        EXPECT_FALSE(manager->LoadPreset(c.index, c.target)) << c.index;
        EXPECT_EQ(manager->GetErrorMessage(), c.message) << c.index;
    }
    // The streamed text is evaluated only when the expectation fails, that is, when the log has an
    // entry, so front() is not called on an empty log.
    EXPECT_TRUE(mTable.log.empty()) << "no parameter written, no transaction opened: " << mTable.log.front();

    struct SaveCase
    {
        std::string name;
        std::size_t target;
        std::string message;
    };
    fs::create_directories(mUserRootPath + "User/Folder.xml");
    // The name with a zero byte needs its length, 8, because a string built from the literal alone
    // would end after "Nul". "CON" is a reserved device name on Windows. Target 2 is one past the
    // two targets the manager has.
    const SaveCase saves[] = {
        {"", 0, "Invalid file name."},
        {"..", 0, "Invalid file name."},
        {"../Escaped", 0, "Invalid file name."},
        {"Sub/Name", 0, "Invalid file name."},
        {"Back\\Slash", 0, "Invalid file name."},
        {std::string("Nul\0Byte", 8), 0, "Invalid file name."},
        {"CON", 0, "Invalid file name."},
        {".hidden", 0, "Invalid file name."},
        {"Lead", 0, "Preset already existing. Please choose another name."},
        // Anything standing at the path counts, a folder too.
        {"Folder", 0, "Preset already existing. Please choose another name."},
        {"Other", 2, "Could not create file."},
    };
    for (const SaveCase& c : saves)
    {
        EXPECT_FALSE(manager->SavePreset(c.name, c.target, true)) << c.name;
        EXPECT_EQ(manager->GetErrorMessage(), c.message) << c.name;
    }
    // This is where "../Escaped" would have landed if it had been joined to the User folder
    // unchecked.
    EXPECT_FALSE(fs::exists(mUserRootPath + "Escaped.xml"));
    EXPECT_EQ(LpmReadWholeFile(mUserRootPath + "User/Lead.xml"), LpmPresetFile("User", 0, ""));

    // Index 0 is Locked, the only factory preset. The refusal must also leave its file on disk.
    EXPECT_FALSE(manager->RemovePreset(0));
    EXPECT_EQ(manager->GetErrorMessage(), "Removing factory presets is not allowed.");
    EXPECT_TRUE(fs::exists(mRootPath + "Factory/Locked.xml"));
}

// Each refusal leaves one line naming the file, the operation and the fault;
// a bad data block still gives the bytes decoded before the fault.
TEST_F(LocalPresetManagerTest, EveryFaultOfAFileIsLoggedUnderItsOperation)
{
    // The letter prefixes fix the sorted order, and there are no factory files, so A to F have the
    // indices 0 to 5 and index 6 is out of bounds.
    Write("User/A_NoSize.xml", "<rootnode><param id=\"0\" value=\"0.5\"/></rootnode>");
    Write("User/B_NoCount.xml", "<rootnode><size/><param id=\"0\" value=\"0.5\"/></rootnode>");
    Write("User/C_TooMany.xml",
          LpmPresetFile("User", 2,
                        R"(<param id="0" value="0.5"/><param id="1" value="0.5"/><param value="1"/>)"));
    // "QUJD" is a whole group and decodes to "ABC"; the "*" after it is not a Base64 character.
    // The load still succeeds, with the three bytes and zeros behind them.
    Write("User/D_BadData.xml",
          LpmPresetFile("User", 2, R"(<param id="0" value="0.5"/><param id="1" value="QUJD*"/>)"));
    // The flag is compared with its case: "factory" is not "Factory". It is reported as unknown
    // and the preset counts as a user preset, which is why it can be removed below.
    Write("User/E_OddFlag.xml", LpmPresetFile("factory", 0, ""));
    Write("User/F_NoRoot.xml", "<preset/>");
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(manager->GetUserPresets(), (std::vector<std::string>{"A_NoSize", "B_NoCount", "C_TooMany",
                                                                   "D_BadData", "E_OddFlag", "F_NoRoot"}));

    // Created after the build, so lines logged while building are not counted.
    declarativeui_test::LogCapture log;
    EXPECT_FALSE(manager->LoadPreset(0, 0));
    EXPECT_FALSE(manager->LoadPreset(1, 0));
    EXPECT_FALSE(manager->LoadPreset(2, 0));
    EXPECT_TRUE(manager->LoadPreset(3, 1));
    EXPECT_EQ(mTable.parameters[4].data, (std::vector<std::uint8_t>{'A', 'B', 'C', 0, 0, 0, 0, 0}));
    EXPECT_FALSE(manager->LoadPreset(5, 0));
    EXPECT_FALSE(manager->LoadPreset(6, 0));
    // Index 0 is the file without a size node again, but its line must still be counted once at
    // the end. The target that doesn't exist stops this call before the file is examined.
    EXPECT_FALSE(manager->LoadPreset(0, 2));
    // Stands last because removing index 4 moves the following preset down.
    EXPECT_TRUE(manager->RemovePreset(4));

    const std::string noRoot = " Error on opening XML file (" + mUserRootPath + "User/F_NoRoot.xml)";
    // The messages are matched letter for letter, including their leading space, so two spaces
    // follow the closing bracket in the searched text.
    const std::pair<const char*, std::string> lines[] = {
        {"IsPresetValid", " Invalid preset : no size node found."},
        {"IsPresetValid", " Invalid preset : invalid size node format."},
        {"IsPresetValid", " Invalid preset : inconsistent nb of param between size node and param nodes."},
        {"LoadPreset", " Error while reading preset (bad data for param index 1 - name blob)"},
        {"IsFactory", " Unkonwn protection flag. Set to User by default"},
        {"OpenPreset", noRoot},
        {"GetPresetPathFromIdx", " Preset idx out of bounds."},
        {"InitParamIdsFromTarget", " Trying to set param ids from an out of bounds target"},
    };
    for (const auto& [operation, message] : lines)
    {
        const std::string piece = std::string("[ ") + operation + " ] " + message;
        // A count of exactly one also catches a fault that is reported twice by nested calls.
        EXPECT_EQ(log.Count("Local Preset Manager", "error", piece), 1u) << piece;
        EXPECT_EQ(log.MessageOf(piece).rfind("LocalPresetManager:", 0), 0u) << log.MessageOf(piece);
    }
}

// The count of "param" elements must equal nb-params exactly, read as a
// leading integer; an unfinished Base64 group still applies the whole groups.
TEST_F(LocalPresetManagerTest, TheParamCountMustMatchAndDataKeepsItsWholeGroups)
{
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    const std::string two = R"(<param id="0" value="0.4"/><param id="1" value="0.6"/>)";
    // The two records stay the same and the stated count varies. A leading space, a plus sign and
    // trailing words are tolerated, as in " +2" and "2 params"; a number above or below two is
    // refused, and so is an empty text.
    const struct
    {
        std::string mCount;
        bool mLoads;
    } cases[] = {{"2", true}, {" +2", true}, {"2 params", true}, {"3", false}, {"1", false}, {"", false}};
    for (const auto& c : cases)
    {
        Write("User/Case.xml", "<rootnode><protection flag=\"User\"/><size nb-params=\"" + c.mCount + "\"/>" +
                                   two + "</rootnode>");
        manager->ScanPresets();
        EXPECT_EQ(manager->LoadPreset(0, 0), c.mLoads) << "nb-params=" << c.mCount;
        EXPECT_EQ(manager->GetErrorCode(), c.mLoads ? 0 : 4) << "nb-params=" << c.mCount;
    }

    // Padding counts only in the last group: before it, the group is a fault.
    for (const char* text : {"QUJDR", "QUJDRE", "QUJDREV", "QUJDQUI=QUJD", "QUJDQQ==QUJD"})
    {
        // The five texts share the good first group QUJD, "ABC". Three end in a group of one, two
        // or three characters; two have padding before the last group. Decoding stops at the
        // faulty group, so the QUJD at the end of the last two is not used either.
        Write("User/Case.xml",
              LpmPresetFile("User", 2,
                            std::string(R"(<param id="0" value="0.5"/><param id="1" value=")") + text +
                                R"("/>)"));
        manager->ScanPresets();
        // Filling with nines first shows that the five bytes after "ABC" are set to zero by the
        // load and were not simply zero already.
        mTable.parameters[4].data.assign(8, 9);
        // A new capture in each round keeps the count of one per text instead of adding up over
        // the loop.
        declarativeui_test::LogCapture log;
        EXPECT_TRUE(manager->LoadPreset(0, 1)) << text;
        EXPECT_EQ(mTable.parameters[4].data, (std::vector<std::uint8_t>{'A', 'B', 'C', 0, 0, 0, 0, 0}))
            << text;
        EXPECT_EQ(log.Count("Local Preset Manager", "error", "bad data for param index 1"), 1u) << text;
    }

    // The message counts the record's place in the file, not its id.
    Write("User/Case.xml",
          LpmPresetFile("User", 2, R"(<param id="1" value="QUJD*"/><param id="0" value="0.5"/>)"));
    manager->ScanPresets();
    declarativeui_test::LogCapture log;
    EXPECT_TRUE(manager->LoadPreset(0, 1));
    // The bad record has id 1 but comes first in the file, so the message says index 0. The name
    // still follows the id: entry 1 of this target is parameter 4, "blob".
    EXPECT_EQ(log.Count("Local Preset Manager", "error", "bad data for param index 0 - name blob"), 1u);
}

TEST_F(LocalPresetManagerTest, RemovesUserPresetsWhateverTheirUnknownFlag)
{
    Write("User/Old.xml", LpmPresetFile("factory", 0, ""));
    Write("User/Plain.xml", "<rootnode><size nb-params=\"0\"/></rootnode>");
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    EXPECT_TRUE(manager->RemovePreset(0));
    EXPECT_FALSE(fs::exists(mUserRootPath + "User/Old.xml"));
    // The list is already up to date without a scan, and "Plain" has moved to index 0, so the next
    // removal uses the same index.
    EXPECT_EQ(manager->GetUserPresets(), std::vector<std::string>{"Plain"});
    // No protection element: a user preset, and nothing to report.
    declarativeui_test::LogCapture log;
    EXPECT_TRUE(manager->RemovePreset(0));
    EXPECT_EQ(manager->GetPresetCount(), 0u);
    EXPECT_EQ(log.Count("Local Preset Manager", "error", "IsFactory"), 0u);
}

// Both roots may hold a User folder, and the manager shows them as one list. Reading may fall back
// to the installation; saving and removing must leave it alone.
TEST_F(LocalPresetManagerTest, TheInstallationIsReadAfterTheUserFolderAndNeverWritten)
{
    // A user preset shipped with the installation, one shadowed by the
    // user's own file of the same name.
    ToolkitTest::WriteFile(fs::path(mRootPath) / "User/Shipped.xml", LpmPresetFile("User", 0, ""));
    ToolkitTest::WriteFile(fs::path(mRootPath) / "User/Mine.xml", LpmPresetFile("User", 0, ""));
    // The record in this copy is what tells the two files apart: it gives 0.5, while the
    // installation's copy without records would give the default 0.75.
    Write("User/Mine.xml", LpmPresetFile("User", 1, R"(<param id="0" value="0.5"/>)"));
    Write("User/Gone.xml", LpmPresetFile("User", 0, ""));
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    // "Mine" exists in both roots but is listed once, which gives the indices Gone 0, Mine 1,
    // Shipped 2.
    ASSERT_EQ(manager->GetUserPresets(), (std::vector<std::string>{"Gone", "Mine", "Shipped"}));
    ASSERT_TRUE(manager->LoadPreset(1, 0)) << manager->GetErrorMessage();
    EXPECT_FLOAT_EQ(Value(1), 0.5f) << "the user's own file wins";
    ASSERT_TRUE(manager->LoadPreset(2, 0)) << manager->GetErrorMessage();

    // The name is taken although the file exists in the installation only; with true as the last
    // argument that is enough to refuse the save.
    EXPECT_FALSE(manager->SavePreset("Shipped", 0, true));
    EXPECT_EQ(manager->GetErrorMessage(), "Preset already existing. Please choose another name.");
    EXPECT_FALSE(manager->RemovePreset(2));
    EXPECT_EQ(manager->GetErrorMessage(), "Could not write in file.");
    EXPECT_TRUE(fs::exists(mRootPath + "User/Shipped.xml"));

    // A file gone since the scan is a failed delete, not a success.
    fs::remove(mUserRootPath + "User/Gone.xml");
    // The list was not scanned again, so index 0 still means "Gone" although its file is no longer
    // there.
    EXPECT_FALSE(manager->RemovePreset(0));
    EXPECT_EQ(manager->GetErrorMessage(), "Corrupted file.");
}

// The root string ends with a slash, which would name a folder, so the last character is cut
// wherever the blocking file is meant. The build has to succeed even though the user folder can't
// be made; the failure shows up at the first save.
TEST_F(LocalPresetManagerTest, AnUnwritableUserFolderIsReportedAndTheEditorStillBuilds)
{
    // A file where the per-user folder should be: it cannot be created.
    ToolkitTest::WriteFile(fs::path(mUserRootPath.substr(0, mUserRootPath.size() - 1)), "in the way");
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    EXPECT_FALSE(manager->SavePreset("Lead", 0, false));
    EXPECT_EQ(manager->GetErrorMessage(), "Could not create file.");
    EXPECT_EQ(LpmReadWholeFile(mUserRootPath.substr(0, mUserRootPath.size() - 1)), "in the way");
    // TearDown removes the path with its trailing slash, which doesn't name a plain file, so the
    // blocking file is deleted here.
    fs::remove(mUserRootPath.substr(0, mUserRootPath.size() - 1));
}

// The list is Default 0, A 1, B 2, Mine 3. Stepping back first must wrap to 3, stepping forward
// from there to 0, and once more to 1.
TEST_F(LocalPresetManagerTest, SlotsStepThroughTheListAndWrap)
{
    for (const char* name : {"Default", "A", "B"})
        Write(std::string("Factory/") + name + ".xml", LpmPresetFile("Factory", 0, ""));
    Write("User/Mine.xml", LpmPresetFile("User", 0, ""));
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    using VoidSlot = Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<
        Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void>;
    using IntSlot = Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<
        Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int>;
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry previous, next, byIndex;
    ASSERT_TRUE(manager->GetSlot("LoadPrevious", previous));
    ASSERT_TRUE(manager->GetSlot("LoadNext", next));
    ASSERT_TRUE(manager->GetSlot("LoadIdx", byIndex));
    // boost::any_cast needs the exact stored type and throws otherwise, so this line also checks
    // the slot's signature.
    boost::any_cast<VoidSlot>(previous.value)();
    EXPECT_EQ(manager->GetCurrentPresetIdx(), 3u);
    EXPECT_EQ(manager->GetPresetNameParam(0), "Mine");
    boost::any_cast<VoidSlot>(next.value)();
    EXPECT_EQ(manager->GetCurrentPresetIdx(), 0u);
    boost::any_cast<VoidSlot>(next.value)();
    EXPECT_EQ(manager->GetCurrentPresetIdx(), 1u);
    // Just below and just above the valid range 0 to 3. Unlike the stepping slots, the index slot
    // doesn't wrap: the current preset stays at 1.
    for (int outside : {-1, 4})
    {
        boost::any_cast<IntSlot>(byIndex.value)(outside);
        EXPECT_EQ(manager->GetCurrentPresetIdx(), 1u) << outside;
    }
    boost::any_cast<IntSlot>(byIndex.value)(2);
    EXPECT_EQ(manager->GetCurrentPresetIdx(), 2u);
}

TEST_F(LocalPresetManagerTest, CreationRefusesMalformedElements)
{
    struct Case
    {
        std::string element;
        std::string message;
    };
    // The two handler cases differ in what the name finds: "nobody" matches nothing, while "a" is
    // the paramtext built beside the manager, which exists but is not a GuiHandler.
    const Case cases[] = {
        {R"(<localpresetmanager title="m" extension="xml" path="x"><controlled-block>)"
         R"(<controlled name="a" param="1"/></controlled-block></localpresetmanager>)",
         "m: controlled can't have both 'name' and 'param' attribute."},
        {R"(<localpresetmanager title="m" extension="xml" path="x"><controlled-block>)"
         R"(<controlled/></controlled-block></localpresetmanager>)",
         "m: controlled requires either 'name' or 'param' attribute."},
        {R"(<localpresetmanager title="m" extension="xml" path=""><controlled-block>)"
         R"(<controlled param="1"/></controlled-block></localpresetmanager>)",
         "Local Preset Manager : The preset path is empty."},
        {R"(<localpresetmanager title="m" extension="xml" path="x" handler="nobody"><controlled-block>)"
         R"(<controlled param="1"/></controlled-block></localpresetmanager>)",
         "Local Preset Manager : handler nobody not found."},
        {R"(<localpresetmanager title="m" extension="xml" path="x" handler="a"><controlled-block>)"
         R"(<controlled param="1"/></controlled-block></localpresetmanager>)",
         "Local Preset Manager : handler a not a GuiHandler."},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh builder and an emptied root, so the components and error of one
        // failed build can't influence the next.
        Rebuild();
        EXPECT_FALSE(Build(R"(<paramtext title="a" param="1" x="0" y="0" w="80" h="20"/>)", c.element));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    // These elements use "x" as their path, outside mFolder, so TearDown doesn't reach a folder
    // made for them. remove_all does nothing when the path is absent.
    fs::remove_all(CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() +
                   "/Velkaro/Tavorin/x");
}

// Record ids in a preset are positions in this list, so the order checked here decides which
// parameter a stored value goes to.
TEST_F(LocalPresetManagerTest, PrioritaryParameterOfEachComponentStandsFirst)
{
    for (std::uint32_t id = 10; id <= 17; ++id)
    {
        mTable.parameters[id] = WidgetParam{"q" + std::to_string(id)};
        mTable.parameters[id].isData = true;
    }
    const std::string components =
        R"(<spectrum title="s1" x="0" y="0" w="90" h="40"><multiple_params param="10"/>)"
        R"(<multiple_params param="11"/><multiple_params param="12"/><multiple_params param="13"/></spectrum>)"
        R"(<spectrum title="s2" x="0" y="50" w="90" h="40"><multiple_params param="14"/>)"
        R"(<multiple_params param="15"/><multiple_params param="16"/><multiple_params param="17"/></spectrum>)";
    // The name "unknown" matches no component; it adds nothing to the target and doesn't make the
    // build fail.
    const std::string actions = R"(<localpresetmanager title="lpm" extension="xml" path=")" + mFolder +
                                R"(" prioritary-param="2"><controlled-block><controlled name="s1"/>)"
                                R"(<controlled name="unknown"/></controlled-block><controlled-block>)"
                                R"(<controlled name="s1"/><controlled name="s2"/></controlled-block>)"
                                R"(</localpresetmanager>)";
    ASSERT_TRUE(Build(components, actions)) << mBuilder->GetLastError();
    auto* manager = dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().mActions.at("lpm"));
    ASSERT_NE(manager, nullptr);
    // Reads the manager's current list at each call, so InitParamIdsFromTarget has to run before
    // it for the target in question.
    const auto ids = [&]
    {
        std::vector<std::uint32_t> list;
        for (const auto& entry : manager->GetParamList())
            list.push_back(entry.id);
        return list;
    };
    ASSERT_TRUE(manager->InitParamIdsFromTarget(0));
    // prioritary-param="2" counts from zero: in 10, 11, 12, 13 it picks 12, which moves to the
    // front while the others keep their order.
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{12, 10, 11, 13}));
    ASSERT_TRUE(manager->InitParamIdsFromTarget(1));
    // The pick of the second component, 16, goes to the front of the whole list, ahead of the 12
    // placed there by the first. The rest of s2 follows at the end.
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{16, 12, 10, 11, 13, 14, 15, 17}));
}

// Two results are compared: the targets, which keep views and parameters as written, and the
// bindings, which are flat over the blocks and hold parameter ids.
TEST_F(LocalPresetManagerTest, ControlledBlocksMakeTargetsAndBindEveryIdInTheOrderMet)
{
    const std::string components =
        R"(<paramtext title="a" param="1" x="0" y="0" w="80" h="20"/>)"
        R"(<smartcomponent title="box" x="100" y="0" w="200" h="100">)"
        R"(<paramtext title="c" param="3" x="0" y="0" w="80" h="20"/>)"
        R"(<smartcomponent title="inner" x="0" y="30" w="100" h="60">)"
        R"(<paramtext title="d" param="2" x="0" y="0" w="80" h="20"/></smartcomponent></smartcomponent>)";
    using Entry = std::pair<std::string, std::int32_t>; // view name or "", param id
    // In the first case the empty block yields an empty target with no name parameter, shown as
    // -1. The second block binds its name parameter 9 first, then 1, 3 and 1 again, as repeated
    // views are not merged. In the recursive case "c" comes before the deeper "d", giving 3 and 2.
    const struct
    {
        std::string blocks;
        std::vector<std::vector<Entry>> targets;
        std::vector<std::int32_t> nameParams;
        std::vector<std::uint32_t> bound;
    } cases[] = {
        // An empty block is still a target; a view named twice counts twice.
        {R"(<controlled-block/><controlled-block preset-name-param="9"><controlled name="a"/>)"
         R"(<controlled param="3"/><controlled name="a"/></controlled-block>)",
         {{}, {{"a", -1}, {"", 3}, {"a", -1}}},
         {-1, 9},
         {9, 1, 3, 1}},
        // Recursive: every nested view that binds, in child order.
        {R"(<controlled-block><controlled name="box" recursive="1"/></controlled-block>)",
         {{{"c", -1}, {"d", -1}}},
         {-1},
         {3, 2}},
        // Not recursive, a container binding nothing adds nothing; an
        // unknown name neither.
        {R"(<controlled-block><controlled name="box"/><controlled name="nobody"/><controlled param="2"/>)"
         R"(</controlled-block>)",
         {{{"", 2}}},
         {-1},
         {2}},
        // An empty value counts as not given.
        {R"(<controlled-block><controlled name="" param="1"/></controlled-block>)", {{{"", 1}}}, {-1}, {1}},
    };
    for (const auto& c : cases)
    {
        Rebuild();
        ASSERT_TRUE(Build(components, R"(<localpresetmanager title="lpm" extension="xml" path=")" + mFolder +
                                          "\">" + c.blocks + "</localpresetmanager>"))
            << c.blocks << "\n"
            << mBuilder->GetLastError();
        auto* manager = dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().mActions.at("lpm"));
        ASSERT_NE(manager, nullptr);
        std::vector<std::vector<Entry>> targets;
        for (const auto& target : manager->GetTargets())
        {
            // Added before the entries are read, so that an empty target also leaves its empty
            // list in the result.
            auto& entries = targets.emplace_back();
            for (const auto& entry : target)
            {
                // An entry made from a parameter has no component. The cast of a null pointer
                // gives null, and the entry is then recorded with an empty name and its parameter
                // id.
                auto* component = dynamic_cast<juce::Component*>(entry.component);
                entries.emplace_back(component != nullptr ? component->getName().toStdString() : "",
                                     entry.paramId);
            }
        }
        EXPECT_EQ(targets, c.targets) << c.blocks;
        EXPECT_EQ(manager->GetPresetNameParamIds(), c.nameParams) << c.blocks;
        std::vector<std::uint32_t> bound;
        for (std::size_t i = 0; i < manager->GetBindingCount(); ++i)
            bound.push_back(manager->GetBinding(i).paramId);
        EXPECT_EQ(bound, c.bound) << c.blocks;
    }
}

TEST_F(LocalPresetManagerTest, ControlledBlocksRefuseUnknownParametersAndAmbiguousEntries)
{
    // "12abc" must be refused as a whole and not read as 12, unlike the nb-params count, where
    // trailing text is tolerated. Two empty attributes count as neither being given. For
    // recursive="2" the check asks only that the message mentions the attribute.
    const struct
    {
        std::string block;
        std::string message;
    } cases[] = {
        {R"(<controlled-block><controlled param="nope"/></controlled-block>)",
         "Local Preset Manager : parameter nope not found."},
        {R"(<controlled-block><controlled param="12abc"/></controlled-block>)",
         "Local Preset Manager : parameter 12abc not found."},
        {R"(<controlled-block preset-name-param="nope"><controlled param="1"/></controlled-block>)",
         "Local Preset Manager : parameter nope not found."},
        {R"(<controlled-block><controlled name="" param=""/></controlled-block>)",
         "m: controlled requires either 'name' or 'param' attribute.(LocalPresetManager:715)"},
        {R"(<controlled-block><controlled name="a" param="1"/></controlled-block>)",
         "m: controlled can't have both 'name' and 'param' attribute.(LocalPresetManager:718)"},
        {R"(<controlled-block><controlled name="a" recursive="2"/></controlled-block>)", "recursive"},
    };
    for (const auto& c : cases)
    {
        Rebuild();
        EXPECT_FALSE(Build(R"(<paramtext title="a" param="1" x="0" y="0" w="80" h="20"/>)",
                           R"(<localpresetmanager title="m" extension="xml" path="x">)" + c.block +
                               "</localpresetmanager>"));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    fs::remove_all(CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() +
                   "/Velkaro/Tavorin/x");
}

// Out-of-range and unreadable numbers don't make the load fail; they are brought into 0 to 1
// instead. Infinity becomes 1, "nan" becomes 0, and for "0.5 volts" the leading number counts.
TEST_F(LocalPresetManagerTest, LoadedValuesStayNormalised)
{
    LocalPresetManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    const struct
    {
        const char* text;
        float value;
    } cases[] = {{"1.5", 1.0f},   {"-3", 0.0f},        {"nan", 0.0f}, {"inf", 1.0f},
                 {"0.25", 0.25f}, {"0.5 volts", 0.5f}, {"loud", 0.0f}};
    for (const auto& c : cases)
    {
        // The record has no id, so it applies by position to entry 0, which is parameter 1. That
        // value is not reset between cases: "loud" follows a 0.5, so its 0.0 shows that text
        // without a number is applied as zero and not skipped.
        Write("User/Case.xml", LpmPresetFile("User", 1, std::string(R"(<param value=")") + c.text + "\"/>"));
        manager->ScanPresets();
        ASSERT_TRUE(manager->LoadPreset(0, 0)) << c.text;
        EXPECT_FLOAT_EQ(Value(1), c.value) << c.text;
    }
}

} // namespace
