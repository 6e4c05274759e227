/*
 * Exercises XMLDataLoader, which turns the value of a discrete source parameter into a choice
 * among XML files and writes the chosen file's connections as a 6-byte matrix into a destination
 * parameter. Tests write small files, build an xml_data_loader element over them, change Wave, and
 * compare the destination's bytes and the log. Wave has four values, so a buildable element needs
 * four existing files, and 0, 1/3, 2/3 and 1 choose them in order. A failed load must leave the
 * previous bytes in place, so the order of the value changes within a test matters. Some tests
 * call ParamChanged on the built action or the static ReadMatrix instead, to reach inputs that a
 * parameter change would not show as directly.
 */
#include "actions/ActionsFixture.h"

#include "wrapperlib/src/actions/XMLDataLoader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <regex>

namespace
{

using Velkaro::Testing::ActionsFixture;
using Velkaro::Testing::FixtureIds;

// Builds the expected matrix byte by byte. Appending characters keeps the zero bytes, which a C
// string literal would take as its end.
std::string LoaderBytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The change origins of the writes a parameter receives.
class WriteOrigins : public Velkaro::WrapperLib::IParamListener
{
public:
    // Ignores the id and the value: the length of the list counts the writes, and its entries tell
    // who made them.
    void ParamChanged(std::uint32_t, const Velkaro::WrapperLib::ParamValue&, std::int32_t origin) override
    {
        mOrigins.push_back(origin);
    }
    std::vector<std::int32_t> mOrigins;
};

class XMLDataLoaderTest : public ::testing::Test, public ActionsFixture
{
protected:
    // The order of the children is the order of the items the source value chooses from. Paths go
    // into the attribute unescaped, so they must not contain quotes or ampersands.
    std::string Element(const std::vector<std::string>& files, const std::string& dest = "SamplePath")
    {
        std::string body = "<rootnode><xml_data_loader src=\"Wave\" dest=\"" + dest + "\">";
        for (const auto& file : files)
            body += "<child path=\"" + file + "\"/>";
        return body + "</xml_data_loader></rootnode>";
    }
};

TEST_F(XMLDataLoaderTest, WritesTheChosenFilesConnectionMatrix)
{
    // The first file has another element before its rootnode and no connections, and still loads
    // as an empty matrix. The third lists the same source twice, which sets one bit once.
    const std::vector<std::string> files = {
        WriteFile("a0.xml", "<other/><rootnode/>"),
        WriteFile(
            "a1.xml",
            R"(<rootnode><dest id="0"><src id="1"/></dest><dest id="1"><src id="3"/></dest></rootnode>)"),
        WriteFile("a2.xml", R"(<rootnode><dest id="7"><src id="6"/><src id="6"/></dest></rootnode>)"),
        WriteFile("a3.xml", R"(<rootnode><dest id="8"><src id="1"/></dest></rootnode>)"),
    };
    Build(Element(files));
    WriteOrigins writes;
    // Attached after Build, so the list holds only writes made from here on.
    Controller().FindParameter(FixtureIds::kSamplePath)->AddListener(&writes);
    struct Case
    {
        float value;
        std::string expected;
    };
    // In a1.xml, destination 0 source 1 is bit 0, and destination 1 source 3 is bit 1 x 6 + 3 - 1
    // = 8, the lowest bit of the second byte. In a2.xml, destination 7 source 6 is bit 47, the top
    // bit of the last byte. The fourth row expects the third row's bytes because its load is
    // refused.
    const Case cases[] = {
        {0.0f, std::string(6, '\0')},
        {1.0f / 3.0f, LoaderBytes({0x01, 0x01, 0, 0, 0, 0})},
        {2.0f / 3.0f, LoaderBytes({0, 0, 0, 0, 0, 0x80})},
        {1.0f, LoaderBytes({0, 0, 0, 0, 0, 0x80})}, // destination 8 lies outside: nothing written
    };
    for (const auto& c : cases)
    {
        Set(FixtureIds::kWave, c.value);
        EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath), c.expected) << c.value;
    }
    // The refused fourth file leaves a log entry but no write, so four value changes give three
    // origins.
    EXPECT_TRUE(Logged("description", "error", "lies outside the 6-byte matrix"));
    // Each complete load is one write, made as the plug-in's own (origin 2).
    EXPECT_EQ(writes.mOrigins, (std::vector<std::int32_t>{2, 2, 2}));

    // The same value again reads nothing: an edited file is read on the next change.
    WriteFile("a2.xml", R"(<rootnode><dest id="0"><src id="2"/></dest></rootnode>)");
    Set(FixtureIds::kWave, 1.0f);
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath),
              LoaderBytes({0, 0, 0, 0, 0, 0x80}));
    // Going from 1 to 2/3 is a change, so the edited a2.xml is read from disk again: destination 0
    // source 2 is bit 1, hence 0x02.
    Set(FixtureIds::kWave, 2.0f / 3.0f);
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath),
              LoaderBytes({0x02, 0, 0, 0, 0, 0}));
    // The listener is a local that dies before the fixture's controller does, so it has to be
    // detached here.
    Controller().FindParameter(FixtureIds::kSamplePath)->RemoveListener(&writes);
}

TEST_F(XMLDataLoaderTest, LeavesTheDestinationAloneOnBadFiles)
{
    // The first file opens with a valid connection and fails on a destination without an id: a
    // load is all or nothing, so the valid part must not reach the parameter. The last file is
    // well formed and only fills the fourth place.
    const std::vector<std::string> files = {
        WriteFile("b0.xml",
                  R"(<rootnode><dest id="0"><src id="1"/></dest><dest><src id="2"/></dest></rootnode>)"),
        WriteFile("b1.xml", "<notroot/>"),
        WriteFile("b2.xml", R"(<rootnode><dest id="x"><src id="1"/></dest></rootnode>)"),
        WriteFile("b3.xml", "<rootnode/>"),
    };
    Build(Element(files));
    const std::string before = Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath);
    // The value 1 is left out on purpose: it would load the valid b3.xml and write six zero bytes.
    for (const float value : {0.0f, 1.0f / 3.0f, 2.0f / 3.0f})
    {
        Set(FixtureIds::kWave, value);
        EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath), before) << value;
    }
    EXPECT_TRUE(Logged("midi", "error", " Error on opening XML file : algorithm = "));
    EXPECT_TRUE(Logged("description", "error", "[XML] Error on parse XML data file "));

    // A second fixture gives the short destination its own controller and its own element.
    ActionsFixture shortDest;
    std::vector<std::string> same;
    for (int i = 0; i < 4; ++i)
        same.push_back(shortDest.WriteFile("c" + std::to_string(i) + ".xml", "<rootnode/>"));
    shortDest.Build(Element(same, "FixedData"));
    shortDest.Set(FixtureIds::kWave, 1.0f);
    EXPECT_EQ(Velkaro::Testing::DataOf(shortDest.Controller(), FixtureIds::kFixedData), "abcd")
        << "4 bytes cannot hold the matrix";
}

// An empty algorithm file is one that cannot be opened: nothing is written.
TEST_F(XMLDataLoaderTest, AnEmptyFileCannotBeOpened)
{
    const std::string full = WriteFile("h0.xml", R"(<rootnode><dest id="0"><src id="1"/></dest></rootnode>)");
    const std::string empty = WriteFile("h1.xml", "");
    Build(Element({full, empty, full, full}));
    // Loads a non-zero matrix first, so that clearing the destination on the failed load would
    // show.
    Set(FixtureIds::kWave, 0.0f);
    const std::string loaded = Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath);
    ASSERT_EQ(loaded, LoaderBytes({0x01, 0, 0, 0, 0, 0}));
    Set(FixtureIds::kWave, 1.0f / 3.0f);
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath), loaded);
    EXPECT_TRUE(Logged("midi", "error", " Error on opening XML file : algorithm = " + empty));
}

// A complete load into a destination that cannot take 6 bytes of data (a
// float parameter, data of a shorter fixed size) leaves it as it was.
TEST_F(XMLDataLoaderTest, ADestinationThatCannotTakeTheMatrixStaysAsItWas)
{
    struct Case
    {
        const char* dest;
        std::uint32_t id;
    };
    for (const Case& c : {Case{"Volume", FixtureIds::kVolume}, Case{"FixedData", FixtureIds::kFixedData}})
    {
        SCOPED_TRACE(c.dest);
        ActionsFixture fixture;
        // The same valid file stands in all four places, so a refusal can only come from the
        // destination.
        const std::string file =
            fixture.WriteFile("g.xml", R"(<rootnode><dest id="0"><src id="1"/></dest></rootnode>)");
        fixture.Build(Element({file, file, file, file}, c.dest));
        // Both readings are taken because one destination holds a float and the other holds data.
        const float value = fixture.Value(c.id);
        const std::string data = Velkaro::Testing::DataOf(fixture.Controller(), c.id);
        fixture.Set(FixtureIds::kWave, 1.0f);
        EXPECT_FLOAT_EQ(fixture.Value(c.id), value);
        EXPECT_EQ(Velkaro::Testing::DataOf(fixture.Controller(), c.id), data);
    }
}

TEST_F(XMLDataLoaderTest, RefusesElementsThatDoNotFitTheSource)
{
    const std::string file = WriteFile("d.xml", "<rootnode/>");
    struct Case
    {
        std::string body;
        std::string expected;
    };
    // A child whose file does not exist is not counted, so four children with one bad path are
    // reported as 3. The last three bodies also have too few children, yet report something else:
    // the source's kind, the tag names and the path attribute are checked before the count.
    const Case cases[] = {
        {Element({file, file, file}), "[XMLDataLoader] Number of child:  3 != Numbers of param values: 4"},
        {Element({file, file, file, file, file}),
         "[XMLDataLoader] Number of child:  5 != Numbers of param values: 4"},
        {Element({file, file, file, "/no/such/file.xml"}),
         "[XMLDataLoader] Number of child:  3 != Numbers of param values: 4"},
        {R"(<rootnode><xml_data_loader src="Volume" dest="SamplePath"/></rootnode>)",
         "[XMLDataLoader] SrcParam must be discrete: Volume"},
        {R"(<rootnode><xml_data_loader src="Wave" dest="SamplePath"><file/></xml_data_loader></rootnode>)",
         "[XMLDataLoader] Unknown node file"},
        {R"(<rootnode><xml_data_loader src="Wave" dest="SamplePath"><child/></xml_data_loader></rootnode>)",
         "Attribute (path) required not defined"},
    };
    for (const auto& c : cases)
    {
        ActionsFixture fixture;
        const std::string error = fixture.BuildError(c.body);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may carry more text.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.body << "\n gave: " << error;
    }

    // The file that is not found is named in a warning.
    ActionsFixture missing;
    // The returned error gives only the count, so it is dropped here and the log is checked for
    // the path.
    missing.BuildError(Element({file, file, file, "/no/such/file.xml"}));
    EXPECT_TRUE(missing.Logged("description", "warning", "File not found: /no/such/file.xml"));
}

// Every failure of a load is logged with the loader's source line and the
// notification it happened in, the file's path, and the category the kind of
// failure goes to; a data value on the source reads as 0.
TEST_F(XMLDataLoaderTest, LogsEachFailedLoadWithItsSourceAndFile)
{
    const std::vector<std::string> files = {
        WriteFile("e0.xml", R"(<rootnode><dest id="0"><src id="1"/></dest></rootnode>)"),
        WriteFile("e1.xml", "<notroot/>"),
        WriteFile("e2.xml", R"(<rootnode><dest id="x"><src id="1"/></dest></rootnode>)"),
        WriteFile("e3.xml", "<rootnode/>"),
    };
    Build(Element(files));
    const std::string before = Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath);
    // The file must exist while the element is built, or the child count would be wrong and the
    // build refused. Removing it afterwards makes the load itself fail.
    std::filesystem::remove(files[3]);
    // Puts a backslash before each regex special character, so that e3.xml becomes e3\.xml and its
    // dot matches only a dot.
    auto escaped = [](const std::string& text)
    { return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"); };
    // The source line number is matched as any digits, so edits to the loader do not break the
    // test.
    const std::string prefix = R"(XMLDataLoader:[0-9]+ \[ ParamChangedNotification \] )";
    struct Case
    {
        float value;
        const char* category;
        std::string pattern;
    };
    // Neighbouring values differ, so none is skipped as a repeat. The vanished file, the wrong
    // root element and the unreadable id lead to three different messages.
    const Case cases[] = {
        {1.0f, "description",
         prefix + R"(\[XML\] Error on parse algorithm file )" + escaped(files[3]) + "\\s*$"},
        {1.0f / 3.0f, "midi",
         prefix + " Error on opening XML file : algorithm = " + escaped(files[1]) + "\\s*$"},
        {2.0f / 3.0f, "description",
         prefix + R"(\[XML\] Error on parse XML data file )" + escaped(files[2]) + " : .+"},
    };
    for (const auto& c : cases)
    {
        Set(FixtureIds::kWave, c.value);
        EXPECT_TRUE(LoggedMatching(c.category, "error", std::regex(c.pattern))) << c.pattern;
    }
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath), before);

    // A data value reads as 0 and is not compared with the last value: after
    // item 0 was loaded, it loads item 0 again.
    Set(FixtureIds::kWave, 0.0f);
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath),
              LoaderBytes({0x01, 0, 0, 0, 0, 0}));
    WriteFile("e0.xml", R"(<rootnode><dest id="0"><src id="2"/></dest></rootnode>)");
    // Calling back() on an empty list is undefined, so the test stops here if no action was built.
    ASSERT_FALSE(Actions().empty());
    const std::uint8_t bytes[] = {1, 2, 3};
    Actions().back()->ParamChanged(FixtureIds::kWave, Velkaro::WrapperLib::ParamValue(bytes, sizeof bytes),
                                   2);
    EXPECT_TRUE(Logged("internal", "error", "GetFloat called on a ParamValue containing data."));
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath),
              LoaderBytes({0x02, 0, 0, 0, 0, 0}));

    // The value the data stood for is the last value: the same value again
    // reads nothing.
    WriteFile("e0.xml", R"(<rootnode><dest id="0"><src id="3"/></dest></rootnode>)");
    // A fresh read of the file would give source 3, bit 2, which is 0x04. The bytes staying at
    // 0x02 show that nothing was read.
    Actions().back()->ParamChanged(FixtureIds::kWave, Velkaro::WrapperLib::ParamValue(0.0f), 2);
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath),
              LoaderBytes({0x02, 0, 0, 0, 0, 0}));
    // Another parameter's change is none of the loader's business.
    Actions().back()->ParamChanged(FixtureIds::kVolume, Velkaro::WrapperLib::ParamValue(0.1f), 2);
    // Taken for the source, 0.1 would differ from the last value 0, choose item 0 and load 0x04.
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath),
              LoaderBytes({0x02, 0, 0, 0, 0, 0}));
}

// A value below 0, or one whose product with the item count leaves the 32-bit
// range, selects the first item, not the last.
TEST_F(XMLDataLoaderTest, ValuesOutsideTheItemsChooseTheFirst)
{
    // Only the first and last files hold connections, and different ones, so the bytes tell which
    // end was chosen; a middle item would give zeros.
    const std::vector<std::string> files = {
        WriteFile("f0.xml", R"(<rootnode><dest id="0"><src id="1"/></dest></rootnode>)"),
        WriteFile("f1.xml", "<rootnode/>"),
        WriteFile("f2.xml", "<rootnode/>"),
        WriteFile("f3.xml", R"(<rootnode><dest id="7"><src id="6"/></dest></rootnode>)"),
    };
    Build(Element(files));
    ASSERT_FALSE(Actions().empty());
    const std::string first = LoaderBytes({0x01, 0, 0, 0, 0, 0});
    const std::string last = LoaderBytes({0, 0, 0, 0, 0, 0x80});
    struct Case
    {
        float value;
        // Refers to the locals above instead of copying them, so they must outlive the table.
        const std::string& expected;
    };
    // Each 1 puts the last item's bytes back, so that a following choice of the first item is
    // visible. With four items, 1 gives 4, one past the last index, and still means the last item.
    // -0.3 gives -1.2, and 1e10 gives 4e10, beyond the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {-0.3f, first},
        {1.0f, last},
        {1e10f, first},
        {1.0f, last},
        {-1e10f, first},
        {1.0f, last},
        // Not a number is no new choice: the last load stays.
        {std::nanf(""), last},
    };
    for (const auto& c : cases)
    {
        Actions().back()->ParamChanged(FixtureIds::kWave, Velkaro::WrapperLib::ParamValue(c.value), 2);
        EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kSamplePath), c.expected) << c.value;
    }
}

// What one algorithm file makes of the matrix: bit destination x 6 + source
// - 1, least significant bit first; numbers read as standard decimal
// integers; a connection that has no bit of its own is refused rather than
// set on another connection's bit.
TEST_F(XMLDataLoaderTest, ReadsOneFileIntoTheMatrix)
{
    auto file = [](const std::string& dests) { return "<rootnode>" + dests + "</rootnode>"; };
    // Takes the ids as text, so that cases can pass signs, blanks and numbers too large for an
    // integer.
    auto connection = [](const std::string& d, const std::string& s)
    { return "<dest id=\"" + d + "\"><src id=\"" + s + "\"/></dest>"; };
    struct Case
    {
        const char* name;
        std::string text;
        bool read;
        std::string expected; // the matrix when read
    };
    // Several refused ids would land on another connection's bit if only the formula were applied.
    // Destination 0 source 7 gives bit 6, which is destination 1 source 1; destination 1 source 0
    // gives bit 5, destination 0 source 6; destination -1 source 7 gives bit 0. The id 4294967297
    // is 2^32 + 1, which cut to 32 bits would pass as source 1.
    const Case cases[] = {
        {"first bit", file(connection("0", "1")), true, LoaderBytes({0x01, 0, 0, 0, 0, 0})},
        {"source 6 of destination 0", file(connection("0", "6")), true, LoaderBytes({0x20, 0, 0, 0, 0, 0})},
        {"destination 1 begins at bit 6", file(connection("1", "1")), true,
         LoaderBytes({0x40, 0, 0, 0, 0, 0})},
        {"destination 1 source 3 is bit 8", file(connection("1", "3")), true,
         LoaderBytes({0, 0x01, 0, 0, 0, 0})},
        {"last bit", file(connection("7", "6")), true, LoaderBytes({0, 0, 0, 0, 0, 0x80})},
        {"blanks, sign and trailing text", file(connection(" +1", "3 sources")), true,
         LoaderBytes({0, 0x01, 0, 0, 0, 0})},
        {"connections add up", file(connection("0", "1") + connection("0", "2") + connection("7", "6")), true,
         LoaderBytes({0x03, 0, 0, 0, 0, 0x80})},
        {"other elements are skipped", file("<note/><dest id=\"0\"><mod id=\"9\"/><src id=\"2\"/></dest>"),
         true, LoaderBytes({0x02, 0, 0, 0, 0, 0})},
        {"no destinations", file(""), true, std::string(6, '\0')},
        {"source 7 has no bit", file(connection("0", "7")), false, ""},
        {"source 0 has no bit", file(connection("1", "0")), false, ""},
        {"negative destination", file(connection("-1", "7")), false, ""},
        {"destination 8 has no bits", file(connection("8", "1")), false, ""},
        {"source id beyond 32 bits", file(connection("0", "4294967297")), false, ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = WriteFile("matrix.xml", c.text);
        std::array<std::uint8_t, Velkaro::WrapperLib::XMLDataLoader::kMatrixBytes> matrix{};
        std::string error;
        bool read = false;
        // A file may be refused by a false result or by an exception. Both count as not read.
        try
        {
            read = Velkaro::WrapperLib::XMLDataLoader::ReadMatrix(path, matrix, error);
        }
        catch (const std::exception&)
        {
            read = false;
        }
        EXPECT_EQ(read, c.read) << c.name;
        // The matrix is compared only after a successful read; its content after a refusal is not
        // checked.
        if (read && c.read)
            EXPECT_EQ(std::string(matrix.begin(), matrix.end()), c.expected) << c.name;
    }
}

} // namespace
