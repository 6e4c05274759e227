// Which contents file an instrument reads: the shipped one, or the user's
// own copy of it (a developer's edits, which never go into the installed
// bundle) when that copy reads as a contents file of the same version.

#include "wrapperlib/src/vst3/collaborators/ControllerDescriptionFiles.h"

#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Velkaro::Testing
{
namespace
{

namespace fs = std::filesystem;

class ContentsFileChoice : public testing::Test
{
protected:
    // The resources folder is held by a process-wide singleton, so the old value is kept for
    // TearDown; without that, later tests would look in this fixture's temporary folder.
    void SetUp() override
    {
        mPreviousFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        fs::create_directories(Shipped().parent_path());
        // The unnamed stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(Shipped()) << "<rootnode version=\"1.1.0\" instrument_version_generated=\"1.1.0.7\">"
                                    "<vst/><internal/></rootnode>\n";
        std::ofstream(Shipped().parent_path() / "Tavorin_gui.xml") << "<rootnode/>\n";
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(Shipped().parent_path().string());
    }
    void TearDown() override { CSingleton<Resources>::GetInstance()->SetResourcesFolder(mPreviousFolder); }

    fs::path Shipped() const { return mRoot.GetPath() / "bundle" / "Resources" / "Tavorin.xml"; }

    TempRoot mRoot{"tavorin-contents-choice"};
    std::string mPreviousFolder;
};

TEST_F(ContentsFileChoice, TheUsersCopyIsReadOnlyWhenItReadsAsAContentsFileOfTheShippedVersion)
{
    struct Case
    {
        const char* what;
        const char* copy; // null: no copy
        bool copyRead;
    };
    const Case cases[] = {
        {"no copy", nullptr, false},
        {"a copy of this version",
         "<rootnode version=\"1.1.0\" "
         "instrument_version_generated=\"1.1.0.7\"><vst/><internal/></rootnode>\n",
         true},
        {"a copy of an older build",
         "<rootnode version=\"1.1.0\" instrument_version_generated=\"1.1.0.6\"/>\n", false},
        {"a copy without versions", "<rootnode><vst/><internal/></rootnode>\n", false},
        {"a copy cut short", "<rootnode><vst>", false},
        {"a copy without a rootnode", "<other/>\n", false},
    };
    // The user's copy has the shipped file's name but lies under the user data root, not in the
    // bundle.
    const fs::path copy = fs::path(GetUserDataRoot()) / "Tavorin.xml";
    for (const Case& c : cases)
    {
        // Clears what the previous case wrote; removing a file that is not there is no error, so
        // the first case passes here too.
        fs::remove(copy);
        if (c.copy != nullptr)
        {
            fs::create_directories(copy.parent_path());
            std::ofstream(copy) << c.copy;
        }
        // A new object for each case, so no earlier choice can carry over.
        WrapperLib::ControllerDescriptionFiles files;
        files.Locate("Tavorin");
        // The shipped path is expected here even when the copy is the one read. Both sides are
        // normalised so that spelling differences such as doubled separators do not count.
        EXPECT_EQ(fs::path(files.GetParamXML()).lexically_normal(), Shipped().lexically_normal())
            << c.what << ": the resources stay the shipped ones";
        EXPECT_EQ(fs::path(files.GetContentsXMLToRead()).lexically_normal(),
                  (c.copyRead ? copy : Shipped()).lexically_normal())
            << c.what;
    }
}

// The controllers file beside the contents file: the product's own when it
// opens, else the common one, else none.
TEST_F(ContentsFileChoice, TheControllersFileIsTheProductsOwnThenTheCommonOne)
{
    const fs::path folder = Shipped().parent_path() / "controllers";
    const fs::path own = folder / "controllers.prefmidi.xml";
    const fs::path common = folder / "controllers-common.prefmidi.xml";
    struct Case
    {
        const char* what;
        bool ownThere;
        bool commonThere;
        // Points at the paths declared above, which outlive the loop.
        const fs::path* chosen; // null: none
    };
    const Case cases[] = {
        {"both", true, true, &own},
        {"only the common one", false, true, &common},
        {"neither", false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both files go with the folder, which is then made again because an ofstream does not
        // create missing directories.
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.ownThere)
            std::ofstream(own) << "<rootnode/>\n";
        if (c.commonThere)
            std::ofstream(common) << "<rootnode/>\n";
        WrapperLib::ControllerDescriptionFiles files;
        files.Locate("Tavorin");
        // Finding neither file is reported as an empty string, not as the path of a missing file.
        if (c.chosen == nullptr)
            EXPECT_EQ(files.GetControllersMidiXML(), "") << c.what;
        else
            EXPECT_EQ(fs::path(files.GetControllersMidiXML()).lexically_normal(),
                      c.chosen->lexically_normal())
                << c.what;
    }
}

} // namespace
} // namespace Velkaro::Testing
